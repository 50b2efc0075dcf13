#pragma once
// The dispatch clock: real time by default. Tests install the test clock, which never
// moves by itself; advancing it fires every due timer and `after` block in time order.
// The limits of the main run loop (runMainLoopFor/Until) stay real time, so waiting for
// a loopback peer works under either clock.
//
//   gcd::TestClockScope clock;  // in a test; the real clock again when it goes
//   bool fired = false;
//   gcd::after(std::chrono::seconds(30), gcd::mainQueue(), [&] { fired = true; });
//   clock.advance(std::chrono::seconds(30));  // on the main thread: fired on return
#include "dispatch/Queue.h"

#include <optional>
#include <string_view>

namespace gcd {

// Wall-clock seconds since 1970-01-01 00:00:00 UTC: the system's, moved by the setting
// "KVX_CLOCK" when it is in the environment (see setClockFromEnvironment).
double now();
// The system's own wall clock, whatever KVX_CLOCK says (log stamps, certificates' validity).
double systemNow();

// KVX_CLOCK="2026-12-26T10:00[:SS][Z|+HH:MM|-HH:MM][@ANCHOR]" sets where this process's wall
// clock stands: at that moment (Beijing time when no zone is given) at the real moment ANCHOR
// (seconds since 1970), running on from there. Without an anchor the first reader anchors it
// at its own real time and writes the anchored form back into the environment, so every
// process started from this one (the demo servers) keeps the very same clock. Called early in
// main (before threads) by the programs that start others; now() calls it too. Returns false
// (and the system's clock stays) when the value cannot be read.
bool setClockFromEnvironment();
// The seconds since 1970 a KVX_CLOCK moment names (without its anchor), or nullopt.
std::optional<double> parseClockMoment(std::string_view text);
// Seconds on a clock that only moves forward (timers and `after` use it).
double monotonicNow();

// 2024-01-01 00:00:00 UTC: the default start of the test clock.
inline constexpr double kDefaultTestClockStart = 1704067200.0;

class TestClock {
 public:
  // Moves both clocks forward by d, firing each due timer and `after` block at its
  // moment, earliest first (ties in submission order). Blocks already queued run first,
  // before the clocks move. Blocks for the main queue run on
  // the calling thread when it is the main thread; blocks of the other queues have run
  // (and the main queue is empty again) before the next one fires and before return.
  // advance(0s) fires what is due now. A block that stays busy holds each settling step
  // for at most 5 s of real time (reported on stderr). Callable from any thread; off the
  // main thread, main-queue blocks are only posted.
  void advance(Duration d);
  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> d) {
    advance(toDuration(d));
  }
  // Sets the wall clock (as if the user changed the system time); fires nothing.
  void setNow(double secondsSince1970);
  double now() const;
  double monotonicNow() const;
};

// Installs the test clock (or restarts it when already installed) at the given wall time.
TestClock& useTestClock(double startSecondsSince1970 = kDefaultTestClockStart);
// Restores the real clock.
void useRealClock();
bool testClockActive();

// RAII form for a test or fixture.
class TestClockScope {
 public:
  explicit TestClockScope(double startSecondsSince1970 = kDefaultTestClockStart)
      : clock_(&useTestClock(startSecondsSince1970)) {}
  ~TestClockScope() { useRealClock(); }
  TestClockScope(const TestClockScope&) = delete;
  TestClockScope& operator=(const TestClockScope&) = delete;

  TestClock& operator*() const { return *clock_; }
  TestClock* operator->() const { return clock_; }
  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> d) const {
    clock_->advance(toDuration(d));
  }

 private:
  TestClock* clock_;
};

}  // namespace gcd
