/*
 * Raises a shared flag and schedules its end on the main queue; the first end to run lowers it and
 * tells the delegate.
 */
#include "PLWATimer.h"

#include <chrono>

#include "dispatch/Queue.h"

namespace {
std::shared_ptr<PLWATimer>& plwaTimerShared() {
  static std::shared_ptr<PLWATimer> t;
  return t;
}
}  // namespace

std::shared_ptr<PLWATimer> PLWATimer::shareInstance() {
  auto& t = plwaTimerShared();
  if (!t) t = std::make_shared<PLWATimer>();
  return t;
}

void PLWATimer::resetForTests() { plwaTimerShared().reset(); }

void PLWATimer::beginTimer() {
  running_ = true;
  // A weak pointer, so a waiting task does not keep a timer alive after resetForTests.
  std::weak_ptr<PLWATimer> weak = shareInstance();
  gcd::after(std::chrono::seconds(static_cast<int>(kLockSeconds)), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    bool wasRunning = self->running_;
    self->running_ = false;
    if (!wasRunning) return;
    if (auto d = self->delegate_.lock()) d->plwaTimerBegin();
  });
}
