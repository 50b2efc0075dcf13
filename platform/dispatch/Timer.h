#pragma once
// Timer sources: a handler run on a queue after a start delay and then, when an
// interval is given, every interval. The holder owns the timer: destroying or
// reassigning it cancels. A cancelled timer never runs its handler again, even when a
// firing was already on its way to the queue.
//
//   gcd::TimerSource refresh_;  // a member: the timer ends with its owner
//   refresh_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(5), gcd::seconds(5), [this] { reload(); });
//   refresh_.cancel();          // no handler runs after this, not even one already queued
#include "dispatch/Queue.h"

namespace gcd {

namespace detail {
struct TimerState;
}

// Interval of a timer that fires once.
inline constexpr Duration kOneShot = Duration::zero();

class TimerSource {
 public:
  TimerSource() = default;
  // Creates the timer and starts it: first firing after start, then every interval
  // (kOneShot: once).
  TimerSource(QueuePtr queue, Duration start, Duration interval, Block handler);
  template <class R1, class P1, class R2, class P2>
  TimerSource(QueuePtr queue, std::chrono::duration<R1, P1> start,
              std::chrono::duration<R2, P2> interval, Block handler)
      : TimerSource(std::move(queue), toDuration(start), toDuration(interval), std::move(handler)) {}
  ~TimerSource();
  TimerSource(TimerSource&& other) noexcept;
  TimerSource& operator=(TimerSource&& other) noexcept;
  TimerSource(const TimerSource&) = delete;
  TimerSource& operator=(const TimerSource&) = delete;

  // Restarts the schedule from now.
  void setTimer(Duration start, Duration interval);
  void setHandler(Block handler);
  void cancel();
  // Suspensions nest; a firing due while suspended is delivered once on the last resume.
  void suspend();
  void resume();

  bool isValid() const { return state_ != nullptr; }
  explicit operator bool() const { return isValid(); }
  bool isCancelled() const;
  bool isSuspended() const;

 private:
  std::shared_ptr<detail::TimerState> state_;
};

}  // namespace gcd
