#pragma once
// The start-up view: the start picture (or a tapped-through advertisement), a tip text
// under a busy ring, a skip button with a one-second count-down, and a one-shot time-out
// timer for the step that is waiting. Every timer runs on the main queue's clock, so a
// test advances time instead of waiting. It reports to its delegate only.
//
//   auto v = std::make_shared<kvxInitView>(frame);
//   v->setKvxdelegate(screen);
//   v->setTipText("正在初始化数据...");
//   v->setupInitTimerWithTimeout(10);   // kvxInitViewTimeOut(view) once, unless replaced
//   v->setJumpBtnText();                // the count-down; OnADTimeOut(true) when it ends
#include <memory>
#include <string>

#include "dispatch/Timer.h"
#include "ui/Controls.h"

class kvxInitView;

class kvxInitViewDelegate {
 public:
  virtual ~kvxInitViewDelegate() = default;
  virtual void kvxInitViewTimeOut(kvxInitView& /*view*/) {}
  // true when the count-down ran out, false when the skip button was tapped.
  virtual void OnADTimeOut(bool /*countDownEnded*/) {}
  virtual void OnADURLClick(const std::string& /*address*/) {}
};

class kvxInitView : public ui::View {
 public:
  // The launch picture and screen code by device and screen (tablet by orientation; phone
  // 414 x 736 "204", 375 x 667 "203", 640 x 1136 pixels "202", else "Default.png" "201").
  struct LaunchPicture {
    std::string picture, code;
  };
  static LaunchPicture launchPicture();
  // Reads the launch picture on a background queue, for the next start-up view to show
  // without reading it itself (a 750 x 1334 picture takes a hundredth of a second and more).
  static void prepareLaunchPicture();
  // The advertisement address: the setting "kvxiniturl" filled with the information
  // server's host, port and the screen code (empty setting: empty address).
  static std::string advertisementAddress(const std::string& code);

  explicit kvxInitView(const cg::Rect& frame);
  ~kvxInitView() override;
  std::string className() const override { return "kvxInitView"; }

  void setKvxdelegate(const std::shared_ptr<kvxInitViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<kvxInitViewDelegate> kvxdelegate() const { return delegate_.lock(); }

  void setTipText(const std::string& text);
  const std::string& tipText() const;
  // Replaces a running time-out with a new one-shot timer; shows the busy ring.
  void setupInitTimerWithTimeout(double seconds);
  // Stops the time-out and hides the busy ring.
  void endInitTimer();
  bool isInitTimerRunning() const { return initTimerRunning_; }
  // Starts the skip button's count-down (once; a second call leaves it running).
  void setJumpBtnText();
  // Seconds the count-down starts from.
  void setJumpSeconds(int seconds) { jumpSeconds_ = seconds; }
  int jumpSecondsLeft() const { return left_; }
  // The advertisement picture and where a tap on it leads (empty: a tap does nothing).
  void setAdvertisement(cg::ImagePtr picture, const std::string& address);

  const LaunchPicture& picture() const { return launch_; }
  const std::string& nsADURL() const { return adAddress_; }
  ui::Button* jumpButton() const { return jump_.get(); }
  ui::Label* tipLabel() const { return tip_.get(); }
  ui::ImageView* pictureView() const { return picture_.get(); }
  ui::ActivityIndicatorView* busyRing() const { return busy_.get(); }

  void layoutSubviews() override;

 private:
  void tick();
  void skip();
  std::weak_ptr<kvxInitViewDelegate> delegate_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Label> tip_;
  std::shared_ptr<ui::ActivityIndicatorView> busy_;
  std::shared_ptr<ui::Button> jump_;
  gcd::TimerSource initTimer_;
  bool initTimerRunning_ = false;
  gcd::TimerSource jumpTimer_;
  int jumpSeconds_ = 1;
  int left_ = 0;
  bool counting_ = false;
  std::string adAddress_;
  LaunchPicture launch_;
};
