#pragma once
// The status banner: a short text floating above every screen in a window of its own at the
// status-bar level, either a 20-point strip at the top (position 0) or a 35-point bar at the
// bottom of the current screen with a close button (position 1). A long text scrolls one
// line every 5 seconds and the banner closes after the last; a tap on the text tells the
// delegate. One shared banner.
//
// Main thread only; the delegate is held weakly.
//
//   kvxStatusBar::kvxShowMessageInStatus("行情连接已恢复");  // the top strip, default colours
//   kvxStatusBar::kvxShowMessageInStatusBar(text, background, colour, 10, owner, 1);  // the bottom bar
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dispatch/Timer.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"
#include "ui/Window.h"

class kvxStatusBar;

class kvxStatusBarDelegate {
 public:
  virtual ~kvxStatusBarDelegate() = default;
  // The banner's text was tapped (nullptr when sent by the text view itself).
  virtual void kvxStatusBarClicked(kvxStatusBar* /*banner*/) {}
};

class kvxUITextViewStatusBar : public ui::TextView {
 public:
  using ui::TextView::TextView;
  std::string className() const override { return "kvxUITextViewStatusBar"; }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  std::shared_ptr<kvxStatusBarDelegate> kvxDelegate() const { return kvxDelegate_.lock(); }
  void setKvxDelegate(std::weak_ptr<kvxStatusBarDelegate> d) { kvxDelegate_ = std::move(d); }

 private:
  std::weak_ptr<kvxStatusBarDelegate> kvxDelegate_;
};

class kvxStatusBar : public ui::View, public kvxStatusBarDelegate {
 public:
  explicit kvxStatusBar(const cg::Rect& frame);
  ~kvxStatusBar() override;
  std::string className() const override { return "kvxStatusBar"; }

  static std::shared_ptr<kvxStatusBar> sharedView();
  static void resetForTests();
  // The view whose bottom edge the bottom bar sits on (the current screen); the key window
  // until the page router supplies it.
  static void setCurrentScreenViewProvider(std::function<ui::View*()> provider);

  static void kvxShowMessageInStatus(const std::string& text);
  static void kvxShowMessageInStatusBar(const std::string& text, const cg::Color& bgColor, const cg::Color& txtColor,
                                        double fTimeOut, std::weak_ptr<kvxStatusBarDelegate> delegate);
  static void kvxShowMessageInStatusBar(const std::string& text, const cg::Color& bgColor, const cg::Color& txtColor,
                                        double fTimeOut, std::weak_ptr<kvxStatusBarDelegate> delegate,
                                        int32_t nPosition);
  // The text under "alert" in the payload's "aps" dictionary; nothing without one.
  static void kvxShowPushInfoInStatusBar(const ns::Dictionary& userInfo, const cg::Color& bgColor,
                                         const cg::Color& txtColor, double fTimeOut,
                                         std::weak_ptr<kvxStatusBarDelegate> delegate, int32_t nPosition);
  static void dismiss();

  // A null text does nothing; the text colour argument is not used (the text is white).
  void showWithStatus(const ns::Value& text, const cg::Color& barColor, const cg::Color& textColor);
  void onTick();
  void kvxDismiss();
  void kvxStatusBarClicked(kvxStatusBar* banner) override;
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override {}

  int32_t nPosition() const { return nPosition_; }
  void setNPosition(int32_t p) { nPosition_ = p; }
  const ui::WindowPtr& overlayWindowIfMade() const { return overlayWindow_; }
  ui::WindowPtr overlayWindow();
  ui::ViewPtr topBar();
  std::shared_ptr<kvxUITextViewStatusBar> stringLabel();
  // Position 1 only; nullptr otherwise.
  std::shared_ptr<ui::Button> pBtnClick();
  std::shared_ptr<kvxStatusBarDelegate> kvxDelegate() const { return kvxDelegate_.lock(); }
  void setKvxDelegate(std::weak_ptr<kvxStatusBarDelegate> d) { kvxDelegate_ = std::move(d); }
  const ns::Dictionary& kvxUserInfo() const { return kvxUserInfo_; }
  void setKvxUserInfo(ns::Dictionary d) { kvxUserInfo_ = std::move(d); }

  static double rotation();
  static cg::Size rotatedSize();

 private:
  void handleRoration();
  cg::Rect barFrame() const;
  cg::Rect closeFrame() const;
  void scheduleTick();

  int32_t nPosition_ = 0;
  ui::WindowPtr overlayWindow_;
  ui::ViewPtr topBar_;
  std::shared_ptr<kvxUITextViewStatusBar> stringLabel_;
  std::weak_ptr<kvxStatusBarDelegate> kvxDelegate_;
  std::shared_ptr<ui::Button> pBtnClick_;
  ns::Dictionary kvxUserInfo_;
  gcd::TimerSource tick_;
  gcd::TimerSource timeOut_;
  ns::ObserverToken rotationObserver_;
};
