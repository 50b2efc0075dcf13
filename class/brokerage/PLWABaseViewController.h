#pragma once
// The base of the brokerage's own screens, apart from the framework's screen base and
// title bar: a status strip (44 points on a screen exactly 812 high, else 20), a 44-point
// header (PLWAHeaderView) with back and search buttons and a centred title, and a paged
// scroll view as the content area down to the screen's foot (34 points kept free at 812).
// Every load switches the brokerage theme to its white scheme. The header's left button
// pops the screen; subclasses handle the right one by overriding clickedHeaderWithButton.
// PLWANewsWebViewController (PLWANewsWebViewController.h) is the simplest screen on it.
//
// Promises: main queue only; the pieces are built once, in the load step; the header holds
// its delegate weakly, and a header without delegate ignores taps.
//
//   class MyScreen : public PLWABaseViewController {
//     void viewDidLoad() override {
//       PLWABaseViewController::viewDidLoad();        // strip, header, content
//       setTitlename("我的页面");
//       contentView()->addSubview(myTable);
//     }
//     void clickedHeaderWithButton(ui::Button& b) override {
//       if (&b == navBarView()->rightButton().get()) openSearch();
//       else PLWABaseViewController::clickedHeaderWithButton(b);
//     }
//   };
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

class PLWAHeaderViewDelegate {
 public:
  virtual ~PLWAHeaderViewDelegate() = default;
  virtual void clickedHeaderWithButton(ui::Button& /*button*/) {}
  virtual void selectedSegmentControlIndex(int64_t /*index*/) {}
};

// The header's two-segment switch: white on the header colour, the selected segment's
// title in the header colour.
class PLWAHeaderSegmentedControl : public ui::SegmentedControl {
 public:
  using ui::SegmentedControl::SegmentedControl;
  std::string className() const override { return "UISegmentedControl"; }
  std::optional<cg::Color> selectedTitleColor, normalTitleColor;
  void drawRect(const cg::Rect& rect) override;
};

class PLWAHeaderView : public ui::View {
 public:
  static constexpr double kHeight = 44;
  explicit PLWAHeaderView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "PLWAHeaderView"; }

  // Kind 1: the title; kind 4: the two-segment switch; others: the two buttons only. Each
  // call rebuilds the subviews from nothing (a title set before is lost).
  int32_t headerType() const { return headerType_; }
  void setHeaderType(int32_t kind);

  // Actions of the buttons and of the switch.
  void left_rightBtnSelected(ui::Button& button);
  void segmentSelectedIndex(ui::SegmentedControl& control);

  std::shared_ptr<PLWAHeaderViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLWAHeaderViewDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<ui::Button>& rightButton() const { return rightButton_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<PLWAHeaderSegmentedControl>& mySegmentController() const { return mySegmentController_; }
  void setBackgroundView(std::shared_ptr<ui::View> v) { backgroundView_ = std::move(v); }
  void setLeftButton(std::shared_ptr<ui::Button> b) { leftButton_ = std::move(b); }
  void setRightButton(std::shared_ptr<ui::Button> b) { rightButton_ = std::move(b); }
  void setTitleLabel(std::shared_ptr<ui::Label> l) { titleLabel_ = std::move(l); }
  void setMySegmentController(std::shared_ptr<PLWAHeaderSegmentedControl> s) { mySegmentController_ = std::move(s); }

 private:
  std::shared_ptr<ui::Button> makeButton(const cg::Rect& frame, uint32_t imageType);
  int32_t headerType_ = 0;
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::Button> leftButton_, rightButton_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<PLWAHeaderSegmentedControl> mySegmentController_;
  std::weak_ptr<PLWAHeaderViewDelegate> delegate_;
};

class PLWABaseViewController : public ui::ViewController, public PLWAHeaderViewDelegate {
 public:
  PLWABaseViewController() = default;
  std::string className() const override { return "PLWABaseViewController"; }

  void viewDidLoad() override;
  // The header is the screen's own: the platform's bar stays hidden over it, also when a
  // screen with the framework's bar was popped back to this one (that pop shows the bar
  // for screens it does not know).
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // The strip, the header (kind 1, this screen its delegate) and the content area.
  virtual void createMainUI();
  ui::StatusBarStyle preferredStatusBarStyle() const { return ui::StatusBarStyle::LightContent; }
  // The left button pops this screen (animated); other buttons do nothing here.
  void clickedHeaderWithButton(ui::Button& button) override;

  const std::string& titlename() const { return titlename_; }
  // Keeps the title and shows it in the header's title label.
  void setTitlename(const std::string& title);
  const std::shared_ptr<ui::View>& statusView() const { return statusView_; }
  const std::shared_ptr<PLWAHeaderView>& navBarView() const { return navBarView_; }
  const std::shared_ptr<ui::ScrollView>& contentView() const { return contentView_; }
  void setStatusView(std::shared_ptr<ui::View> v) { statusView_ = std::move(v); }
  void setNavBarView(std::shared_ptr<PLWAHeaderView> v) { navBarView_ = std::move(v); }
  void setContentView(std::shared_ptr<ui::ScrollView> v) { contentView_ = std::move(v); }

 private:
  std::shared_ptr<ui::View> statusView_;
  std::shared_ptr<PLWAHeaderView> navBarView_;
  std::string titlename_;
  std::shared_ptr<ui::ScrollView> contentView_;
};
