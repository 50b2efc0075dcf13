#pragma once
// The trade logins' shared five-minute timer: one process-wide instance that, after
// beginTimer, waits 300 seconds and then clears its running mark and tells its delegate.
// The trade logins use it as the lock window after repeated failed logins, in which a
// verification code is required whatever login screen is open and however often it is
// reopened.
//
// Promises: each beginTimer schedules its own delay on a serial queue of its own
// ("PLWATimer"), on the dispatch clock; none is cancelled by a later one, so two calls
// within five minutes tell the delegate twice, and the first expiry clears the mark. The
// mark changes and the delegate hears plwaTimerBegin on the main queue only. The delegate
// is held weakly: a delegate that went away is not told. Call it from the main queue.
//
//   PLWATimer::shareInstance()->setDelegate(form);   // form: a PLWATimerDelegate
//   PLWATimer::shareInstance()->beginTimer();
//   if (PLWATimer::shareInstance()->isTimer()) ...   // a code is required
#include <memory>

class PLWATimerDelegate {
 public:
  virtual ~PLWATimerDelegate() = default;
  // The delay ran out (main queue).
  virtual void plwaTimerBegin() {}
};

class PLWATimer {
 public:
  static constexpr double kLockSeconds = 300;
  static std::shared_ptr<PLWATimer> shareInstance();
  // Tests: a new instance on the next shareInstance; delays still pending are dropped.
  static void resetForTests();

  std::shared_ptr<PLWATimerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLWATimerDelegate> d) { delegate_ = std::move(d); }
  bool isTimer() const { return isTimer_; }
  void setIsTimer(bool running) { isTimer_ = running; }
  void beginTimer();

 private:
  bool isTimer_ = false;
  std::weak_ptr<PLWATimerDelegate> delegate_;
};
