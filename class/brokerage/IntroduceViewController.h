#pragma once
// The one-picture introduction shown on a first run: the picture "jieshao1-568@2x.png"
// over the whole screen with a one-dot page indicator, no scrolling. A tap on the picture
// makes the account-opening web screen, in its own navigation controller, the key window's
// root for good (both made by name: "QuvelWebViewController" and
// "QuvelWebViewNavigationViewController"). Nothing in the app opens it by itself; a host
// that wants it makes it with the screen it would have shown.
//
// Promises: main queue only; the tap does nothing while the account-opening screens are
// not registered (the introduction then stays).
//
//   auto intro = IntroduceViewController::initWithRootViewController(home);
//   ui::setRootViewController(*window, intro);
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class IntroduceViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr const char* kPictureFormat = "jieshao%d-568@2x.png";
  static std::shared_ptr<IntroduceViewController> initWithRootViewController(ui::ViewControllerPtr root);
  std::string className() const override { return "IntroduceViewController"; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotate() const override { return false; }
  // The tap on the picture.
  void action();

  const ui::ViewControllerPtr& rootViewController() const { return rootViewController_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }

 private:
  IntroduceViewController() = default;
  ui::ViewControllerPtr rootViewController_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<ui::ImageView> pictureView_;
};
