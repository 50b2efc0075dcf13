#pragma once
// The base of the account-opening screens (the photo capture screen builds on it): a plain
// screen in portrait only with the account-opening title bar across its top, which reports
// its buttons here (empty hooks for subclasses), and a pop-over of its own. Main queue only.
//
//   class CaptureScreen : public kvxkhBaseUIViewController {
//     bool onTitleBtnLeft() override { dismissViewControllerAnimated(true); return true; }
//   };
#include <cstdint>
#include <memory>

#include "kvxkhTitleView.h"
#include "ui/ViewController.h"

class kvxkhBaseUIViewController : public ui::ViewController,
                                  public kvxkhTitleViewdelegate,
                                  public ui::PopoverControllerDelegate {
 public:
  std::string className() const override { return "kvxkhBaseUIViewController"; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  // Portrait either way up; rotates only to portrait, never by itself.
  unsigned supportedInterfaceOrientations() const override {
    return ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown;
  }
  bool shouldAutorotate() const override { return false; }
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return o == ui::InterfaceOrientation::Portrait;
  }

  // Status bar layout before every layout and appearance; subclasses adjust it.
  virtual void layoutstatusbar() { ++statusBarLayouts_; }
  int64_t statusBarLayouts() const { return statusBarLayouts_; }

  bool onTitleBtnLeft() override { return true; }
  bool onTitleBtnRight() override { return true; }

  // Closes a shown pop-over at once, then shows the screen in a new one from the rectangle.
  void PopViewController(const ui::ViewControllerPtr& vc, const cg::Rect& rect);
  void PopViewControllerDismiss();
  void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

  bool bRunByURL = false;
  std::weak_ptr<ns::Object> kvxdelegate;
  const std::shared_ptr<ui::PopoverController>& popoverVC() const { return popoverVC_; }
  // The title bar (the kvxkhTitleView property).
  const std::shared_ptr<kvxkhTitleView>& titleView() const { return titleView_; }

 private:
  std::shared_ptr<kvxkhTitleView> titleView_;
  std::shared_ptr<ui::PopoverController> popoverVC_;
  int64_t statusBarLayouts_ = 0;
};
