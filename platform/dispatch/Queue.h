#pragma once
// Queues: the main queue (served by the main thread's run loop), serial queues with
// labels, and the global concurrent queue. Blocks run one at a time, in FIFO order,
// on a serial queue; a block that throws is logged to stderr and the queue goes on.
//
//   auto q = gcd::createSerialQueue("kvx.cache");
//   gcd::async(q, [rows] { writeCache(rows); });              // later, one block at a time
//   gcd::sync(q, [&] { copy = table; });                      // waits; inline when already on q
//   gcd::after(gcd::seconds(0.5), gcd::mainQueue(), [weak] {  // on the dispatch clock
//     if (auto s = weak.lock()) s->refresh();
//   });
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace gcd {

using Block = std::function<void()>;
using Duration = std::chrono::nanoseconds;

template <class Rep, class Period>
constexpr Duration toDuration(std::chrono::duration<Rep, Period> d) {
  return std::chrono::duration_cast<Duration>(d);
}
// Seconds as the callers keep them (double) to a duration.
inline Duration seconds(double s) { return toDuration(std::chrono::duration<double>(s)); }

namespace detail {
struct QueueCore;
}

class Queue {
 public:
  explicit Queue(std::shared_ptr<detail::QueueCore> core);
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  const std::string& label() const;
  bool isMain() const;
  bool isConcurrent() const;

  const std::shared_ptr<detail::QueueCore>& core() const { return core_; }

 private:
  std::shared_ptr<detail::QueueCore> core_;
};
using QueuePtr = std::shared_ptr<Queue>;

// The queue of the main thread; its blocks run when the main thread runs the loop.
QueuePtr mainQueue();
// The concurrent queue of default priority.
QueuePtr globalQueue();
// A new serial queue. Pending blocks keep running after the last holder lets go.
QueuePtr createSerialQueue(std::string label);

// Runs fn on q later. Never runs inline.
void async(const QueuePtr& q, Block fn);
// Like async, but when q is a serial queue with no block running, pending or waiting,
// and the caller does not hold it, fn runs at once on the calling thread (holding q, as
// sync would). For short blocks that never wait, where the hop would cost more than the
// block: the caller pays for fn instead of a thread wake-up.
void asyncOrRunNow(const QueuePtr& q, Block fn);
// Runs fn on q and waits for it. Inline when the caller already holds q (it runs on q,
// or in a sync block nested in a block of q), so re-entry never deadlocks. Onto the
// main queue from another thread, fn runs on the main thread once it serves the loop.
void sync(const QueuePtr& q, const Block& fn);
// Runs fn on q once delay has passed on the dispatch clock (see Clock.h). Blocks due
// at the same moment run in the order they were submitted. A delay of 0 or less is async.
void after(Duration delay, const QueuePtr& q, Block fn);
template <class Rep, class Period>
void after(std::chrono::duration<Rep, Period> delay, const QueuePtr& q, Block fn) {
  after(toDuration(delay), q, std::move(fn));
}

// True when the calling code holds q (runs on it, inline or nested in a sync).
bool isCurrent(const QueuePtr& q);
// Label of the innermost queue the caller runs on; "" on a thread outside any queue.
std::string currentQueueLabel();

// Queue-specific values: a key (any address) set on a queue; getSpecific(key) reads
// it from the queues the calling code holds, innermost first (nullptr when none has it).
void setSpecific(const QueuePtr& q, const void* key, void* value);
void* getSpecific(const QueuePtr& q, const void* key);
void* getSpecific(const void* key);

// Once-only initialiser: the first caller runs fn, concurrent callers wait for it.
// A throwing fn is logged and leaves the flag unset, so a later call tries again.
class OnceFlag {
 public:
  constexpr OnceFlag() = default;
  OnceFlag(const OnceFlag&) = delete;
  OnceFlag& operator=(const OnceFlag&) = delete;

 private:
  friend void once(OnceFlag& flag, const Block& fn);
  std::atomic<bool> done_{false};
  std::mutex mutex_;
};
void once(OnceFlag& flag, const Block& fn);

// --- Main thread and its run loop ---------------------------------------------------
// The main thread is the thread that started the process (in tests, the test thread).
bool isMainThread();

// Serves the main queue (blocks, timer handlers, sync requests from other threads) for
// the given real time. Re-entrant: a main-queue block may run the loop itself. Only on
// the main thread; elsewhere it returns at once.
void runMainLoopFor(Duration d);
template <class Rep, class Period>
void runMainLoopFor(std::chrono::duration<Rep, Period> d) {
  runMainLoopFor(toDuration(d));
}
// Serves the main queue until pred holds or the real-time limit passes; returns pred().
bool runMainLoopUntil(const std::function<bool()>& pred, Duration limit);
template <class Rep, class Period>
bool runMainLoopUntil(const std::function<bool()>& pred, std::chrono::duration<Rep, Period> limit) {
  return runMainLoopUntil(pred, toDuration(limit));
}
// Runs the main-queue blocks pending now without waiting; returns how many ran. What the
// main loop's pump has ready runs first, unless servePump is false (a host whose wait has
// just served it).
size_t drainMainQueue(bool servePump = true);
// For a host with its own event loop: called (on any thread) after a block was put on
// the main queue, so the host can wake and drain it.
void setMainQueueWakeHandler(std::function<void()> wake);

// Test support: cancels every timer and pending `after` block, waits (briefly) for the
// other queues to go idle, drops the blocks left on the main queue, clears the main and
// global queues' specific values and restores the real clock. Test programs run it
// before and after every test.
void resetForTests();

}  // namespace gcd
