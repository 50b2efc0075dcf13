/*
 * Hands out one mutex-guarded timer and runs each delay on a queue of its own, then moves to the
 * main queue to end it.
 */
#include "PLWATimer.h"

#include <chrono>
#include <mutex>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"

namespace {

std::shared_ptr<PLWATimer>& plwaTimerShared() {
  static std::shared_ptr<PLWATimer> t;
  return t;
}

std::mutex& plwaTimerMutex() {
  static std::mutex m;
  return m;
}

[[maybe_unused]] const bool kPLWATimerReset = gcd::registerTestReset("PLWATimer", [] { PLWATimer::resetForTests(); });

}  // namespace

std::shared_ptr<PLWATimer> PLWATimer::shareInstance() {
  // Made once, whichever thread asks first.
  std::lock_guard<std::mutex> lock(plwaTimerMutex());
  auto& t = plwaTimerShared();
  if (!t) t = std::make_shared<PLWATimer>();
  return t;
}

void PLWATimer::resetForTests() {
  std::lock_guard<std::mutex> lock(plwaTimerMutex());
  plwaTimerShared().reset();
}

void PLWATimer::beginTimer() {
  isTimer_ = true;
  // The blocks hold the timer weakly, so a pending delay does not keep a dropped instance alive.
  std::weak_ptr<PLWATimer> weak = shareInstance();
  auto queue = gcd::createSerialQueue("PLWATimer");
  gcd::after(std::chrono::seconds(static_cast<int>(kLockSeconds)), queue, [weak] {
    gcd::async(gcd::mainQueue(), [weak] {
      auto self = weak.lock();
      if (!self) return;
      // The mark falls before the delegate is told, so a delegate that calls beginTimer at once
      // keeps its new mark.
      self->isTimer_ = false;
      if (auto d = self->delegate_.lock()) d->plwaTimerBegin();
    });
  });
}
