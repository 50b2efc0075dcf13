#include "dispatch/Clock.h"

#include "dispatch/DispatchInternal.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace gcd {
namespace detail {
namespace {

std::atomic<bool> gTestActive{false};
std::atomic<int64_t> gTestMonotonic{0};  // nanoseconds
std::atomic<int64_t> gTestWall{0};       // nanoseconds since 1970
std::mutex gTestMutex;                   // serialises moves of the test clock

int64_t realMonotonic() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int64_t monotonicNanos() { return gTestActive.load() ? gTestMonotonic.load() : realMonotonic(); }

void moveTestClockTo(int64_t monotonic) {
  std::lock_guard lk(gTestMutex);
  int64_t delta = monotonic - gTestMonotonic.load();
  if (delta <= 0) return;
  gTestMonotonic.fetch_add(delta);
  gTestWall.fetch_add(delta);
}

void setTestClockActive(bool active, double startSecondsSince1970) {
  {
    std::lock_guard lk(gTestMutex);
    if (active) {
      // The test clock's monotonic time continues from the real one, so timers already
      // scheduled keep their remaining time.
      if (!gTestActive.load()) gTestMonotonic.store(realMonotonic());
      gTestWall.store(static_cast<int64_t>(startSecondsSince1970 * 1e9));
    }
    gTestActive.store(active);
  }
  clockModeChanged();
}

}  // namespace detail

double now() {
  if (detail::gTestActive.load()) return static_cast<double>(detail::gTestWall.load()) / 1e9;
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double monotonicNow() { return static_cast<double>(detail::monotonicNanos()) / 1e9; }

void TestClock::setNow(double secondsSince1970) {
  std::lock_guard lk(detail::gTestMutex);
  detail::gTestWall.store(static_cast<int64_t>(secondsSince1970 * 1e9));
}

double TestClock::now() const { return gcd::now(); }
double TestClock::monotonicNow() const { return gcd::monotonicNow(); }

TestClock& useTestClock(double startSecondsSince1970) {
  static TestClock clock;
  detail::setTestClockActive(true, startSecondsSince1970);
  return clock;
}

void useRealClock() { detail::setTestClockActive(false, 0); }

bool testClockActive() { return detail::gTestActive.load(); }

}  // namespace gcd
