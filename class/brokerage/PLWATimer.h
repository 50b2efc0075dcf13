#pragma once
// The one shared lock timer of the trade logins: after repeated failed logins a window of
// 300 seconds runs in which a verification code is required, whatever login screen is open
// and however often it is reopened. Each beginTimer schedules its own end on the main queue
// (dispatch clock); the first end clears the mark and tells the delegate. Main queue only.
//
//   PLWATimer::shareInstance()->setDelegate(form);   // form: a PLWATimerDelegate
//   PLWATimer::shareInstance()->beginTimer();
//   if (PLWATimer::shareInstance()->isTimer()) ...   // a code is required
#include <memory>

class PLWATimerDelegate {
 public:
  virtual ~PLWATimerDelegate() = default;
  virtual void plwaTimerBegin() {}
};

class PLWATimer {
 public:
  static constexpr double kLockSeconds = 300;
  static std::shared_ptr<PLWATimer> shareInstance();
  static void resetForTests();

  void setDelegate(std::weak_ptr<PLWATimerDelegate> d) { delegate_ = std::move(d); }
  bool isTimer() const { return running_; }
  void beginTimer();

 private:
  bool running_ = false;
  std::weak_ptr<PLWATimerDelegate> delegate_;
};
