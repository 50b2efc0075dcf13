/*
 * Supplies wall-clock and monotonic time, either real or from a test clock that moves only when
 * told. Wall time normally is the system's plus a fixed offset taken from KVX_CLOCK; while the
 * test clock is active, both times come from atomics instead. Readers take no lock, and gTestMutex
 * orders the writers. The KVX_CLOCK value is parsed to a moment and paired with a real-time
 * anchor, and the difference of the two is the offset.
 */
#include "dispatch/Clock.h"

#include "dispatch/DispatchInternal.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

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
  // Worked out under the lock, so two movers cannot both add the same step. From 100 to 130 adds
  // 30 to both clocks; a later call for 120 gives -10 and changes nothing. The wall clock gets the
  // step, not the target, because setNow may have set it apart.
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
    // Stored last: a reader that sees the test clock active must find its times already in place.
    gTestActive.store(active);
  }
  // Called with gTestMutex released, so nothing it reaches can block on a lock this thread holds.
  clockModeChanged();
}

}  // namespace detail

namespace {

// Seconds added to the system's clock (KVX_CLOCK); read once.
double clockOffset() {
  // The anchoring must come before getenv, so that the value read here already has its '@'. A
  // moment of 1798250400 anchored at 1798250000 gives an offset of 400 s.
  static const double offset = [] {
    setClockFromEnvironment();
    const char* value = std::getenv("KVX_CLOCK");
    if (!value || !*value) return 0.0;
    std::string_view text(value);
    const size_t at = text.rfind('@');
    auto moment = parseClockMoment(text.substr(0, at));
    if (!moment || at == std::string_view::npos) return 0.0;
    const double anchor = std::strtod(std::string(text.substr(at + 1)).c_str(), nullptr);
    return anchor > 0 ? *moment - anchor : 0.0;
  }();
  return offset;
}

}  // namespace

std::optional<double> parseClockMoment(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
  const std::string s(text);
  // The separator is matched but not counted, so a full match gives 5, and only then is used set.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d%n", &y, &mo, &d, &h, &mi, &used) < 5) return std::nullopt;
  std::string_view rest = text.substr(static_cast<size_t>(used));
  if (rest.size() >= 3 && rest[0] == ':') {
    int n = 0;
    if (std::sscanf(std::string(rest).c_str(), ":%2d%n", &sec, &n) < 1) return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  int zoneMinutes = 8 * 60;  // Beijing: the demo market's zone
  if (rest == "Z") {
    zoneMinutes = 0;
  } else if (!rest.empty()) {
    int zh = 0, zm = 0, n = 0;
    // n leaves out the sign, hence the + 1: for "+01:00" n is 5 and the size 6. Any text after the
    // zone makes them differ and is refused.
    if ((rest[0] != '+' && rest[0] != '-') ||
        std::sscanf(std::string(rest.substr(1)).c_str(), "%2d:%2d%n", &zh, &zm, &n) < 2 ||
        static_cast<size_t>(n) + 1 != rest.size() || zh > 14 || zm > 59)
      return std::nullopt;
    zoneMinutes = (rest[0] == '-' ? -1 : 1) * (zh * 60 + zm);
  }
  using namespace std::chrono;
  // ok() refuses days the calendar lacks, such as 30 February.
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  const auto days = sys_days{ymd}.time_since_epoch().count();
  // Local time east of UTC is ahead, so the zone is subtracted. 2026-12-26T10:00 at +08:00 is
  // 20813 days * 86400 + 36000 - 28800 = 1798250400.
  return static_cast<double>(days) * 86400.0 + h * 3600.0 + mi * 60.0 + sec - zoneMinutes * 60.0;
}

bool setClockFromEnvironment() {
  static std::mutex mu;
  std::lock_guard lk(mu);
  const char* value = std::getenv("KVX_CLOCK");
  if (!value || !*value) return false;
  std::string text(value);
  const size_t at = text.rfind('@');
  // Without an '@', at is npos and substr takes the whole text.
  if (!parseClockMoment(std::string_view(text).substr(0, at))) {
    std::fprintf(stderr, "KVX_CLOCK: cannot read \"%s\" (2026-12-26T10:00, Beijing time); the system's clock is used\n",
                 value);
    return false;
  }
  // An existing anchor is left alone, so a child process keeps its parent's clock.
  if (at != std::string::npos) return true;
  char anchored[64];
  // This has to be systemNow: now() can lead through clockOffset back into this function, whose
  // lock is already held.
  std::snprintf(anchored, sizeof anchored, "@%.3f", systemNow());
  text += anchored;
  ::setenv("KVX_CLOCK", text.c_str(), 1);
  return true;
}

double systemNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double now() {
  // KVX_CLOCK's offset is not added here, so a test reads exactly the time it set.
  if (detail::gTestActive.load()) return static_cast<double>(detail::gTestWall.load()) / 1e9;
  return systemNow() + clockOffset();
}

double monotonicNow() { return static_cast<double>(detail::monotonicNanos()) / 1e9; }

// The monotonic clock stays put, so deadlines counted on it do not shift.
void TestClock::setNow(double secondsSince1970) {
  std::lock_guard lk(detail::gTestMutex);
  detail::gTestWall.store(static_cast<int64_t>(secondsSince1970 * 1e9));
}

double TestClock::now() const { return gcd::now(); }
double TestClock::monotonicNow() const { return gcd::monotonicNow(); }

// The object holds no state of its own, so one instance serves every caller. A repeated call sets
// the wall time again but lets the monotonic time stand.
TestClock& useTestClock(double startSecondsSince1970) {
  static TestClock clock;
  detail::setTestClockActive(true, startSecondsSince1970);
  return clock;
}

void useRealClock() { detail::setTestClockActive(false, 0); }

bool testClockActive() { return detail::gTestActive.load(); }

}  // namespace gcd
