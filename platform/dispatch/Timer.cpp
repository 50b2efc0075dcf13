/*
 * Keeps delayed blocks and timer firings in one heap ordered by due time, and posts each to its
 * queue when its time comes. On the real clock a detached thread pops the entries; under the test
 * clock that thread sleeps and TestClock::advance pops them on its caller's thread. A repeating
 * timer has its next entry added when the current one fires. Changing or cancelling a timer leaves
 * its old entry in the heap, where a generation number makes it worthless once popped. Where both
 * locks are needed, the timer's is taken before the service's, and handlers run with neither held.
 */
#include "dispatch/Timer.h"

#include "dispatch/Clock.h"
#include "dispatch/DispatchInternal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <thread>
#include <vector>

namespace gcd {
namespace detail {

struct TimerState {
  std::mutex m;
  std::shared_ptr<QueueCore> queue;
  Block handler;
  int64_t interval = 0;  // nanoseconds; 0: one-shot
  // Raised by setTimer and cancel. A heap entry carries the value it was made with and is dropped
  // on firing if the two differ.
  uint64_t generation = 0;
  uint64_t epoch = 0;
  bool cancelled = false;
  int suspendCount = 0;
  bool pending = false;   // fired while suspended
  bool inFlight = false;  // a firing is on the queue, not yet run
};

namespace {

// Bumped by every reset: timers made before it are dead.
std::atomic<uint64_t> gEpoch{1};

struct Entry {
  int64_t due = 0;
  uint64_t seq = 0;
  std::shared_ptr<QueueCore> queue;  // `after`
  Block fn;
  std::shared_ptr<TimerState> timer;  // timer source
  uint64_t generation = 0;
};

// The standard heap functions put the largest element in front, so "later" as the order brings the
// earliest there. Equal due times fall back to seq, which keeps submission order.
struct Later {
  bool operator()(const Entry& a, const Entry& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
};

struct Service {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Entry> heap;  // min-heap on (due, seq)
  uint64_t seq = 0;
  bool threadStarted = false;
};

void serviceThread();

// Leaked on purpose: the timer thread is detached and may outlive static destruction.
Service& service() {
  static auto* s = new Service;
  return *s;
}

void addLocked(Service& s, Entry e) {
  e.seq = ++s.seq;
  s.heap.push_back(std::move(e));
  std::push_heap(s.heap.begin(), s.heap.end(), Later{});
  if (!s.threadStarted) {
    // Set under the service lock, so just one thread is ever started, with the first entry added.
    s.threadStarted = true;
    std::thread(serviceThread).detach();
  }
  s.cv.notify_all();
}

Entry popLocked(Service& s) {
  std::pop_heap(s.heap.begin(), s.heap.end(), Later{});
  Entry e = std::move(s.heap.back());
  s.heap.pop_back();
  return e;
}

bool alive(const TimerState& t) { return !t.cancelled && t.epoch == gEpoch.load(); }

// Builds the block that runs the handler; with t->m held.
Block deliveryLocked(const std::shared_ptr<TimerState>& t) {
  if (t->inFlight) return nullptr;  // firings coalesce while one is waiting on the queue
  t->inFlight = true;
  return [t] {
    Block h;
    {
      std::lock_guard lk(t->m);
      // Cleared before the handler runs, so a firing that comes due during a long handler is
      // queued rather than swallowed.
      t->inFlight = false;
      if (!alive(*t)) return;
      // Copied so that the handler runs unlocked: it may cancel or replace its own timer, which
      // takes this lock and empties the stored handler.
      h = t->handler;
    }
    if (h) h();
  };
}

void fire(Entry e, bool testClock) {
  if (!e.timer) {
    postAsync(e.queue, std::move(e.fn));
    return;
  }
  const auto& t = e.timer;
  Block deliver;
  std::shared_ptr<QueueCore> queue;
  {
    std::lock_guard lk(t->m);
    if (!alive(*t) || t->generation != e.generation) return;
    if (t->interval > 0) {
      int64_t next = e.due + t->interval;
      if (!testClock) {
        // Late on the real clock: skip the missed periods, keep the phase.
        int64_t now = monotonicNanos();
        // With next = 20, interval = 10 and now = 35 this adds (15 / 10 + 1) * 10 = 20, giving 40:
        // the first multiple past now. With next equal to now it adds one period.
        if (next <= now) next += ((now - next) / t->interval + 1) * t->interval;
      }
      Entry again;
      again.due = next;
      again.timer = t;
      again.generation = e.generation;
      auto& s = service();
      std::lock_guard slk(s.m);
      addLocked(s, std::move(again));
    }
    if (t->suspendCount > 0) {
      t->pending = true;
      return;
    }
    deliver = deliveryLocked(t);
    queue = t->queue;
  }
  if (deliver) postAsync(queue, std::move(deliver));
}

void serviceThread() {
  auto& s = service();
  std::unique_lock lk(s.m);
  for (;;) {
    // Under the test clock even overdue entries stay put, since advance alone may fire them. Every
    // wake-up goes through all the checks again.
    if (testClockActive() || s.heap.empty()) {
      s.cv.wait(lk);
      continue;
    }
    const int64_t now = monotonicNanos();
    const int64_t due = s.heap.front().due;
    if (due > now) {
      s.cv.wait_for(lk, std::chrono::nanoseconds(due - now));
      continue;
    }
    Entry e = popLocked(s);
    // fire takes the timer's lock and may take this one to add the next period, so it must be
    // released first.
    lk.unlock();
    fire(std::move(e), false);
    lk.lock();
  }
}

}  // namespace

void clockModeChanged() {
  auto& s = service();
  {
    // Taking the lock, if only briefly, makes sure the service thread is either asleep already or
    // has yet to check the mode. Otherwise the notify could fall between its check and its wait
    // and be lost.
    std::lock_guard lk(s.m);
  }
  s.cv.notify_all();
}

void resetTimersAndClock() {
  auto& s = service();
  std::vector<Entry> dropped;
  {
    std::lock_guard lk(s.m);
    dropped.swap(s.heap);
    gEpoch.fetch_add(1);
  }
  dropped.clear();  // captured values die outside the lock
  useRealClock();
}

}  // namespace detail

using detail::TimerState;

void after(Duration delay, const QueuePtr& q, Block fn) {
  if (!q) return;
  if (delay <= Duration::zero()) {
    async(q, std::move(fn));
    return;
  }
  detail::Entry e;
  e.queue = q->core();
  e.fn = std::move(fn);
  auto& s = detail::service();
  std::lock_guard lk(s.m);
  // Read under the lock, so that among equal delays from several threads due time and seq grow
  // together.
  e.due = detail::monotonicNanos() + delay.count();
  detail::addLocked(s, std::move(e));
}

void TestClock::advance(Duration d) {
  if (!testClockActive()) {
    std::fprintf(stderr, "gcd: advance without the test clock installed\n");
    return;
  }
  auto& s = detail::service();
  // Work already under way happens at the present moment: a block a socket or a queue
  // has yet to run would otherwise read the clock after the move, and a deadline it sets
  // would land past the target however little real time it lagged.
  detail::settle();
  const int64_t target = detail::monotonicNanos() + std::max<int64_t>(0, d.count());
  // The front is looked up afresh after each firing, so entries added by a handler join this
  // advance if due by the target, the target itself included.
  for (;;) {
    detail::Entry e;
    {
      std::lock_guard lk(s.m);
      if (s.heap.empty() || s.heap.front().due > target) break;
      e = detail::popLocked(s);
    }
    detail::moveTestClockTo(e.due);
    detail::fire(std::move(e), true);
    detail::settle();
  }
  detail::moveTestClockTo(target);
  detail::settle();
}

TimerSource::TimerSource(QueuePtr queue, Duration start, Duration interval, Block handler)
    : state_(std::make_shared<TimerState>()) {
  if (!queue) queue = globalQueue();
  state_->queue = queue->core();
  state_->handler = std::move(handler);
  state_->epoch = detail::gEpoch.load();
  setTimer(start, interval);
}

TimerSource::~TimerSource() { cancel(); }

TimerSource::TimerSource(TimerSource&& other) noexcept : state_(std::move(other.state_)) {}

TimerSource& TimerSource::operator=(TimerSource&& other) noexcept {
  if (this != &other) {
    // The old timer is cancelled before its state is let go, because heap entries share that state
    // and would keep it firing.
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void TimerSource::setTimer(Duration start, Duration interval) {
  if (!state_) return;
  std::lock_guard lk(state_->m);
  if (!detail::alive(*state_)) return;
  ++state_->generation;
  state_->interval = std::max<int64_t>(0, interval.count());
  state_->pending = false;
  detail::Entry e;
  e.timer = state_;
  e.generation = state_->generation;
  auto& s = detail::service();
  std::lock_guard slk(s.m);
  e.due = detail::monotonicNanos() + std::max<int64_t>(0, start.count());
  detail::addLocked(s, std::move(e));
}

void TimerSource::setHandler(Block handler) {
  if (!state_) return;
  Block old;
  std::lock_guard lk(state_->m);
  old.swap(state_->handler);
  state_->handler = std::move(handler);
}

void TimerSource::cancel() {
  if (!state_) return;
  Block old;  // the handler's captures die outside the lock
  std::lock_guard lk(state_->m);
  state_->cancelled = true;
  ++state_->generation;
  old.swap(state_->handler);
}

void TimerSource::suspend() {
  if (!state_) return;
  std::lock_guard lk(state_->m);
  ++state_->suspendCount;
}

void TimerSource::resume() {
  if (!state_) return;
  Block deliver;
  std::shared_ptr<detail::QueueCore> queue;
  {
    std::lock_guard lk(state_->m);
    if (state_->suspendCount == 0) return;
    // Only the last resume delivers, and only if a firing was missed. With two suspends, the first
    // resume takes the count to 1 and returns.
    if (--state_->suspendCount > 0 || !state_->pending) return;
    state_->pending = false;
    if (!detail::alive(*state_)) return;
    deliver = detail::deliveryLocked(state_);
    queue = state_->queue;
  }
  if (deliver) detail::postAsync(queue, std::move(deliver));
}

bool TimerSource::isCancelled() const {
  if (!state_) return true;
  std::lock_guard lk(state_->m);
  return !detail::alive(*state_);
}

bool TimerSource::isSuspended() const {
  if (!state_) return false;
  std::lock_guard lk(state_->m);
  return state_->suspendCount > 0;
}

}  // namespace gcd
