#pragma once
// The first-launch guide: six full-screen pages swiped through, with a start button on the
// last. Finishing it (the button, or dragging past the last page) records the version that
// saw it in the user defaults and runs the completion block once the guide has slid away.
// A page whose picture is an animated GIF plays it once, at three times its speed.
//
// Main thread only; the guide and the help overlay are process-wide, reset by the tests.
//
//   WZGuideViewController::showWithcompletion_([] { startTheApp(); });  // once it slid away
//   kvxUIHelperImageView::kvxShowHelperView(picture, "kvxPersonal-left");  // once per key and version
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class WZGuideViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr int64_t kPageTagBase = 4660;
  static constexpr int64_t kEnterButtonTag = 30872;

  std::string className() const override { return "WZGuideViewController"; }
  WZGuideViewController();

  static std::shared_ptr<WZGuideViewController> sharedGuide();
  static void resetForTests();
  static void showWithcompletion_(std::function<void()> block);
  static void show();
  static void hide();
  // The screen on top of the current navigation stack, told that it disappeared when the
  // guide shows; supplied by the application object.
  static void setTopScreenProvider(std::function<ui::ViewControllerPtr()> provider);

  cg::Rect onscreenFrame() const;
  cg::Rect offscreenFrame() const;
  void showGuide();
  void hideGuide();
  void pressEnterButton(ui::Button* button);
  void pressCheckButton(ui::Button* button);
  // Whether the last page's consent box is ticked (true before the pages are built).
  bool consented() const;
  static constexpr const char* kConsentMissingText = "请先阅读并同意《用户服务协议》";
  void didAnimationShow(int64_t page);
  double UmeHeightWithHeight(double h);

  void viewDidLoad() override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

  bool animating() const { return animating_; }
  const std::shared_ptr<ui::PageControl>& pagecontroll() const { return pagecontroll_; }
  const std::shared_ptr<ui::ScrollView>& pageScroll() const { return pageScroll_; }
  const std::vector<std::string>& imageNameArray() const { return imageNameArray_; }
  void setImageNameArray(std::vector<std::string> names) { imageNameArray_ = std::move(names); }
  const std::function<void()>& blockcomple() const { return blockcomple_; }
  void setBlockcomple(std::function<void()> b) { blockcomple_ = std::move(b); }
  int64_t nPreIndex() const { return nPreIndex_; }
  const std::shared_ptr<ui::Button>& enterButton() const { return enterButton_; }

 private:
  void guideShown();
  void guideHidden();
  int64_t currentPage(const ui::ScrollView& scrollView) const;

  bool animating_ = false;
  std::shared_ptr<ui::PageControl> pagecontroll_;
  std::shared_ptr<ui::ScrollView> pageScroll_;
  std::vector<std::string> imageNameArray_;
  std::function<void()> blockcomple_;
  int64_t nPreIndex_ = -1;
  std::shared_ptr<ui::Button> enterButton_;
  std::shared_ptr<ui::Button> checkButton_;
};

// The one-time help overlay: a picture over everything, once per screen key and
// application version, until it is tapped. The record of shown keys lives in the documents
// folder ("kvxUIHelperRcord.plist").
class kvxUIHelperImageView : public ui::View {
 public:
  std::string className() const override { return "kvxUIHelperImageView"; }
  explicit kvxUIHelperImageView(const cg::Rect& frame);

  static std::shared_ptr<kvxUIHelperImageView> getShareInstance();
  static void resetForTests();
  // Shows the picture for the screen key unless that key's help was shown already.
  static void kvxShowHelperView(const std::string& imageName, const std::string& className);
  static void kvxHelperViewDismiss();

  // Shows the picture now.
  void kvxShowHelperViewOnOverlay(const std::string& imageName, const std::string& className);
  void kvxDismiss();
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

  const std::string& nsImageName() const { return nsImageName_; }
  const std::string& nsClassName() const { return nsClassName_; }
  ui::WindowPtr overlaywindow();
  const ui::WindowPtr& overlaywindowIfMade() const { return overlaywindow_; }
  std::shared_ptr<ui::ImageView> pImageView();
  static double rotation();
  static cg::Size rotatedSize();

 private:
  void versionCheck();
  std::string nsImageName_, nsClassName_;
  ui::WindowPtr overlaywindow_;
  std::shared_ptr<ui::ImageView> pImageView_;
};
