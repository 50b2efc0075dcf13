#include "dispatch/Queue.h"
#include "dispatch/QueueHold.h"
#include "dispatch/MainLoopPump.h"

#include "dispatch/TestReset.h"

#include "dispatch/DispatchInternal.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <iterator>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace gcd {
namespace detail {

enum class Kind { Main, Serial, Concurrent };

// A thread waiting in sync() for its turn on a queue.
struct SyncRequest {
  const Block* fn = nullptr;
  // Queues the waiting thread holds; the main thread holds them too while it runs fn.
  std::vector<QueueCore*> callerStack;
  bool granted = false;  // serial queue: the caller now owns the queue
  bool done = false;     // main queue: fn has run on the main thread
};

struct Item {
  Block fn;
  SyncRequest* sync = nullptr;
  bool shortBlock = false;  // from asyncOrRunNow: short, never waits
};

struct QueueCore {
  QueueCore(Kind k, std::string l) : kind(k), label(std::move(l)) {}

  const Kind kind;
  const std::string label;

  std::mutex m;
  std::condition_variable cv;
  std::deque<Item> items;
  bool busy = false;           // serial: a block runs or a sync caller owns the queue
  bool closing = false;        // serial: the last holder let go
  bool threadStarted = false;  // serial: its worker thread exists
  bool heldForTests = false;   // serial: starts nothing until let go (holdQueueForTests)
  long heldBlocks = 0;         // serial, held: its async blocks, left out of gOutstanding
  int threads = 0;             // concurrent: worker threads
  int idle = 0;                // concurrent: idle workers

  std::mutex specificsMutex;
  std::vector<std::pair<const void*, void*>> specifics;
};

namespace {

constexpr int kMaxConcurrentThreads = 64;

// The process's first thread is the main thread: this runs during static initialisation.
const std::thread::id gMainThreadId = std::this_thread::get_id();

// Queues the current thread holds, innermost last. The main thread also holds the main
// queue whenever it runs (not listed). Kept in the thread's own storage, with no heap block
// and no destructor: the queues' threads run until the process ends, and what they hold must
// not be a block the leak check at exit finds owned by no one.
class QueueStack {
 public:
  static constexpr size_t kCapacity = 64;
  QueueCore* const* begin() const { return items_; }
  QueueCore* const* end() const { return items_ + size_; }
  std::reverse_iterator<QueueCore* const*> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<QueueCore* const*> rend() const { return std::reverse_iterator(begin()); }
  bool empty() const { return size_ == 0; }
  QueueCore* back() const { return items_[size_ - 1]; }
  // Beyond the capacity a queue is counted but not listed: only that deep a nesting loses
  // the check that a sync onto a queue the thread holds is refused.
  void push(QueueCore* c) {
    if (depth_ < kCapacity) items_[size_++] = c;
    else if (depth_ == kCapacity) std::fprintf(stderr, "gcd: more than %zu queues held by one thread\n", kCapacity);
    ++depth_;
  }
  void pop() {
    --depth_;
    if (depth_ < kCapacity) --size_;
  }

 private:
  QueueCore* items_[kCapacity];
  size_t size_ = 0;
  size_t depth_ = 0;
};
static_assert(std::is_trivially_destructible_v<QueueStack>);
thread_local QueueStack tlsStack;

struct StackPush {
  explicit StackPush(QueueCore* c) { tlsStack.push(c); }
  explicit StackPush(const std::vector<QueueCore*>& cs) : count(cs.size()) {
    for (auto* c : cs) tlsStack.push(c);
  }
  ~StackPush() {
    for (size_t i = 0; i < count; ++i) tlsStack.pop();
  }
  StackPush(const StackPush&) = delete;
  StackPush& operator=(const StackPush&) = delete;
  size_t count = 1;
};

// Leaked on purpose: detached queue threads may outlive static destruction.
const std::shared_ptr<QueueCore>& mainCorePtr() {
  static auto* p = new std::shared_ptr<QueueCore>(std::make_shared<QueueCore>(Kind::Main, "main"));
  return *p;
}
QueueCore& mainCore() { return *mainCorePtr(); }

// Outstanding blocks of queues other than the main queue (posted, not yet finished).
std::atomic<long> gOutstanding{0};
// Threads waiting on the main queue's condition for work or for a finished block.
std::atomic<int> gMainWaiters{0};
uint64_t gMainGeneration = 0;  // under mainCore().m

// Leaked on purpose, as the main queue is: the timer thread may still wake the main loop
// while the statics are destroyed at exit.
std::mutex& wakeMutex() {
  static auto* m = new std::mutex();
  return *m;
}
std::function<void()>& wakeHandler() {  // under wakeMutex()
  static auto* w = new std::function<void()>();
  return *w;
}
// The foreign event source the main loop serves beside the main queue (under wakeMutex()).
std::shared_ptr<MainLoopPump>& mainPump() {
  static auto* p = new std::shared_ptr<MainLoopPump>();
  return *p;
}

std::shared_ptr<MainLoopPump> currentPump() {
  std::lock_guard lk(wakeMutex());
  return mainPump();
}

void wakePump() {
  if (auto p = currentPump(); p && p->wake) p->wake();
}

void logThrow(const QueueCore& c, const char* what) {
  std::fprintf(stderr, "gcd: block on queue \"%s\" threw: %s\n", c.label.c_str(), what);
}

void runGuarded(const QueueCore& c, const Block& fn) {
  try {
    if (fn) fn();
  } catch (const std::exception& e) {
    logThrow(c, e.what());
  } catch (...) {
    logThrow(c, "unknown exception");
  }
}

void wakeMainWaiters() {
  auto& mc = mainCore();
  {
    std::lock_guard lk(mc.m);
    ++gMainGeneration;
  }
  mc.cv.notify_all();
  wakePump();
}

// The main loop is woken when the other queues have gone idle, not after every block: a
// chain of hops between worker queues would otherwise wake it once per hop. A waiting
// loop still looks at its condition at least every few milliseconds (waitMainActivity).
void workerBlockDone() {
  if (gOutstanding.fetch_sub(1) == 1 && gMainWaiters.load() > 0) wakeMainWaiters();
}

void callWake() {
  wakePump();
  std::function<void()> w;
  {
    std::lock_guard lk(wakeMutex());
    w = wakeHandler();
  }
  if (!w) return;
  try {
    w();
  } catch (...) {
    std::fprintf(stderr, "gcd: main-queue wake handler threw\n");
  }
}

bool holds(const QueueCore* c) {
  if (c == &mainCore() && std::this_thread::get_id() == gMainThreadId) return true;
  return std::find(tlsStack.begin(), tlsStack.end(), c) != tlsStack.end();
}

// The thread carries its queue's label (its last 15 bytes, the end telling queues
// apart), so profilers and debuggers show which queue a thread serves.
void nameThread(const std::string& label) {
  std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
  pthread_setname_np(pthread_self(), name.c_str());
}

void serialThread(std::shared_ptr<QueueCore> c) {
  nameThread(c->label);
  std::unique_lock lk(c->m);
  for (;;) {
    c->cv.wait(lk, [&] {
      return (!c->busy && !c->heldForTests && !c->items.empty()) || (c->closing && c->items.empty() && !c->busy);
    });
    if (c->items.empty()) {
      // Closing with nothing left. A timer or `after` block may still post here later:
      // it starts a new thread.
      c->threadStarted = false;
      break;
    }
    Item it = std::move(c->items.front());
    c->items.pop_front();
    c->busy = true;
    if (it.sync) {
      // Hand the queue to the waiting caller; it clears busy when done.
      it.sync->granted = true;
      c->cv.notify_all();
      continue;
    }
    lk.unlock();
    {
      StackPush p(c.get());
      runGuarded(*c, it.fn);
    }
    it.fn = nullptr;  // captures die before the block counts as finished
    workerBlockDone();
    lk.lock();
    c->busy = false;
  }
}

void concurrentThread(QueueCore* c) {
  nameThread(c->label);
  std::unique_lock lk(c->m);
  for (;;) {
    ++c->idle;
    c->cv.wait(lk, [&] { return !c->items.empty(); });
    --c->idle;
    Item it = std::move(c->items.front());
    c->items.pop_front();
    lk.unlock();
    {
      StackPush p(c);
      runGuarded(*c, it.fn);
    }
    it.fn = nullptr;
    workerBlockDone();
    lk.lock();
  }
}

// Runs one item of the main queue on the main thread; false when there was none.
// onlySync: serve only sync requests (the main thread is itself waiting in a sync).
bool runOneMainItem(bool onlySync = false) {
  auto& mc = mainCore();
  Item it;
  {
    std::lock_guard lk(mc.m);
    if (onlySync) {
      auto pos = std::find_if(mc.items.begin(), mc.items.end(), [](const Item& i) { return i.sync != nullptr; });
      if (pos == mc.items.end()) return false;
      it = std::move(*pos);
      mc.items.erase(pos);
    } else {
      if (mc.items.empty()) return false;
      it = std::move(mc.items.front());
      mc.items.pop_front();
    }
  }
  if (it.sync) {
    {
      StackPush p(it.sync->callerStack);
      runGuarded(mc, *it.sync->fn);
    }
    {
      std::lock_guard lk(mc.m);
      it.sync->done = true;
    }
    mc.cv.notify_all();
  } else {
    runGuarded(mc, it.fn);
  }
  return true;
}

bool mainQueueEmpty() {
  auto& mc = mainCore();
  std::lock_guard lk(mc.m);
  return mc.items.empty();
}

// Waits on the main queue's condition until an item arrives, a worker block finishes,
// or the deadline (capped at a short slice, for conditions changed by foreign threads).
// untilIdle: also stop once no block of another queue is outstanding.
void waitMainActivity(std::chrono::steady_clock::time_point deadline, bool untilIdle = false) {
  auto& mc = mainCore();
  auto limit = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
  if (auto pump = currentPump(); pump && pump->waitAtMost && !untilIdle) {
    // The pump's own wait ends on its events, on a main-queue post (wake) or at the limit.
    {
      std::lock_guard lk(mc.m);
      if (!mc.items.empty()) return;
    }
    gMainWaiters.fetch_add(1);
    pump->waitAtMost(std::max(Duration(0), std::chrono::duration_cast<Duration>(limit - std::chrono::steady_clock::now())));
    gMainWaiters.fetch_sub(1);
    return;
  }
  std::unique_lock lk(mc.m);
  gMainWaiters.fetch_add(1);
  uint64_t gen = gMainGeneration;
  mc.cv.wait_until(lk, limit, [&] {
    return !mc.items.empty() || gen != gMainGeneration || (untilIdle && gOutstanding.load() == 0);
  });
  gMainWaiters.fetch_sub(1);
}

void syncMainFromWorker(const Block& fn) {
  auto& mc = mainCore();
  SyncRequest req;
  req.fn = &fn;
  req.callerStack.assign(tlsStack.begin(), tlsStack.end());
  {
    std::unique_lock lk(mc.m);
    mc.items.push_back(Item{nullptr, &req});
    mc.cv.notify_all();
  }
  callWake();
  std::unique_lock lk(mc.m);
  mc.cv.wait(lk, [&] { return req.done; });
}

void ensureSerialThreadLocked(const std::shared_ptr<QueueCore>& c) {
  if (c->threadStarted) return;
  c->threadStarted = true;
  std::thread(serialThread, c).detach();
}

// Lets go of a serial queue taken by a caller (sync, asyncOrRunNow). The queue's thread
// is woken only when it has something to do: blocks posted meanwhile, or its end. A
// wake-up for nothing costs the thread a round of the scheduler.
void releaseHeld(QueueCore& c) {
  bool wake;
  {
    std::lock_guard lk(c.m);
    c.busy = false;
    wake = !c.items.empty() || c.closing;
  }
  if (wake) c.cv.notify_all();
}

// Lets go of a serial queue taken by asyncOrRunNow. Short blocks that other threads queued
// meanwhile (asyncOrRunNow found the queue held) run here first, as the queue's thread
// would run them next: the holder is at hand, the thread would have to be woken. Up to
// the first other block, which is left to the thread, in order.
void releaseHeldAfterShortBlock(QueueCore& c) {
  constexpr int kMostTakenOver = 32;  // then the queue's thread takes the rest
  for (int taken = 0;; ++taken) {
    Item it;
    {
      std::unique_lock lk(c.m);
      if (taken == kMostTakenOver || c.items.empty() || !c.items.front().shortBlock || c.heldForTests) {
        lk.unlock();
        releaseHeld(c);
        return;
      }
      it = std::move(c.items.front());
      c.items.pop_front();
    }
    {
      StackPush p(&c);
      runGuarded(c, it.fn);
    }
    it.fn = nullptr;
    workerBlockDone();
  }
}

void syncSerial(const std::shared_ptr<QueueCore>& c, const Block& fn) {
  const bool onMain = std::this_thread::get_id() == gMainThreadId;
  {
    std::unique_lock lk(c->m);
    if (!c->busy && c->items.empty() && !c->heldForTests) {
      c->busy = true;
    } else {
      SyncRequest req;
      c->items.push_back(Item{nullptr, &req});
      ensureSerialThreadLocked(c);
      c->cv.notify_all();
      if (!onMain) {
        c->cv.wait(lk, [&] { return req.granted; });
      } else {
        // The block we wait for may itself wait for the main queue: keep serving its
        // sync requests meanwhile.
        while (!req.granted) {
          lk.unlock();
          while (runOneMainItem(true)) {
          }
          lk.lock();
          if (!req.granted) c->cv.wait_for(lk, std::chrono::milliseconds(1), [&] { return req.granted; });
        }
      }
    }
  }
  {
    StackPush p(c.get());
    runGuarded(*c, fn);
  }
  releaseHeld(*c);
}

void clearSpecifics(QueueCore& c) {
  std::lock_guard lk(c.specificsMutex);
  c.specifics.clear();
}

}  // namespace

void postAsync(const std::shared_ptr<QueueCore>& c, Block fn, bool shortBlock) {
  switch (c->kind) {
    case Kind::Main: {
      {
        std::lock_guard lk(c->m);
        c->items.push_back(Item{std::move(fn), nullptr});
        ++gMainGeneration;
      }
      c->cv.notify_all();
      callWake();
      return;
    }
    case Kind::Serial: {
      std::lock_guard lk(c->m);
      if (c->heldForTests) {
        ++c->heldBlocks;
      } else {
        gOutstanding.fetch_add(1);
      }
      c->items.push_back(Item{std::move(fn), nullptr, shortBlock});
      ensureSerialThreadLocked(c);
      // A busy queue's holder takes the block next, or wakes the thread when it lets go.
      if (!c->busy) c->cv.notify_all();
      return;
    }
    case Kind::Concurrent: {
      gOutstanding.fetch_add(1);
      std::lock_guard lk(c->m);
      c->items.push_back(Item{std::move(fn), nullptr});
      if (static_cast<int>(c->items.size()) > c->idle && c->threads < kMaxConcurrentThreads) {
        ++c->threads;
        std::thread(concurrentThread, c.get()).detach();
      } else {
        c->cv.notify_one();
      }
      return;
    }
  }
}

void settle() {
  const bool onMain = std::this_thread::get_id() == gMainThreadId;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (onMain) {
      size_t n = 0;
      while (n < 100000 && runOneMainItem()) ++n;
    }
    if (gOutstanding.load() == 0 && (!onMain || mainQueueEmpty())) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "gcd: queues still busy after 5 s of test-clock settling\n");
      return;
    }
    waitMainActivity(deadline, true);
  }
}

}  // namespace detail

using detail::Kind;
using detail::QueueCore;

Queue::Queue(std::shared_ptr<QueueCore> core) : core_(std::move(core)) {}

Queue::~Queue() {
  if (core_->kind != Kind::Serial) return;
  {
    std::lock_guard lk(core_->m);
    core_->closing = true;
  }
  core_->cv.notify_all();
}

const std::string& Queue::label() const { return core_->label; }
bool Queue::isMain() const { return core_->kind == Kind::Main; }
bool Queue::isConcurrent() const { return core_->kind == Kind::Concurrent; }

QueuePtr mainQueue() {
  static auto* q = new QueuePtr(std::make_shared<Queue>(detail::mainCorePtr()));
  return *q;
}

QueuePtr globalQueue() {
  static auto* q =
      new QueuePtr(std::make_shared<Queue>(std::make_shared<QueueCore>(Kind::Concurrent, "global.default")));
  return *q;
}

QueuePtr createSerialQueue(std::string label) {
  return std::make_shared<Queue>(std::make_shared<QueueCore>(Kind::Serial, std::move(label)));
}

void async(const QueuePtr& q, Block fn) {
  if (!q) return;
  detail::postAsync(q->core(), std::move(fn));
}

void asyncOrRunNow(const QueuePtr& q, Block fn) {
  if (!q) return;
  const std::shared_ptr<QueueCore> c = q->core();
  if (c->kind == Kind::Serial && !detail::holds(c.get())) {
    bool taken = false;
    {
      std::lock_guard lk(c->m);
      if (!c->busy && c->items.empty() && !c->heldForTests) taken = c->busy = true;
    }
    if (taken) {
      {
        detail::StackPush p(c.get());
        detail::runGuarded(*c, fn);
      }
      fn = nullptr;  // captures die while the block still holds the queue
      detail::releaseHeldAfterShortBlock(*c);
      return;
    }
  }
  detail::postAsync(c, std::move(fn), /*shortBlock=*/true);
}

void sync(const QueuePtr& q, const Block& fn) {
  if (!q) return;
  // The queue lives until the call returns even if the caller's last reference goes while
  // fn runs (a block that ends the caller's wait can let it drop the queue).
  const std::shared_ptr<QueueCore> c = q->core();
  if (detail::holds(c.get())) {
    detail::runGuarded(*c, fn);
    return;
  }
  switch (c->kind) {
    case Kind::Concurrent: {
      detail::StackPush p(c.get());
      detail::runGuarded(*c, fn);
      return;
    }
    case Kind::Main:
      detail::syncMainFromWorker(fn);
      return;
    case Kind::Serial:
      detail::syncSerial(c, fn);
      return;
  }
}

bool isCurrent(const QueuePtr& q) { return q && detail::holds(q->core().get()); }

std::string currentQueueLabel() {
  if (!detail::tlsStack.empty()) return detail::tlsStack.back()->label;
  if (isMainThread()) return detail::mainCore().label;
  return "";
}

void setSpecific(const QueuePtr& q, const void* key, void* value) {
  if (!q || !key) return;
  auto& c = *q->core();
  std::lock_guard lk(c.specificsMutex);
  for (auto& [k, v] : c.specifics) {
    if (k == key) {
      v = value;
      return;
    }
  }
  c.specifics.emplace_back(key, value);
}

namespace {
bool findSpecific(QueueCore& c, const void* key, void*& out) {
  std::lock_guard lk(c.specificsMutex);
  for (auto& [k, v] : c.specifics) {
    if (k == key) {
      out = v;
      return v != nullptr;
    }
  }
  return false;
}
}  // namespace

void* getSpecific(const QueuePtr& q, const void* key) {
  void* v = nullptr;
  if (q && key) findSpecific(*q->core(), key, v);
  return v;
}

void* getSpecific(const void* key) {
  if (!key) return nullptr;
  void* v = nullptr;
  for (auto it = detail::tlsStack.rbegin(); it != detail::tlsStack.rend(); ++it) {
    if (findSpecific(**it, key, v)) return v;
  }
  if (isMainThread() && findSpecific(detail::mainCore(), key, v)) return v;
  return nullptr;
}

void once(OnceFlag& flag, const Block& fn) {
  if (flag.done_.load(std::memory_order_acquire)) return;
  std::lock_guard lk(flag.mutex_);
  if (flag.done_.load(std::memory_order_relaxed)) return;
  try {
    if (fn) fn();
    flag.done_.store(true, std::memory_order_release);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gcd: once initialiser threw: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "gcd: once initialiser threw\n");
  }
}

bool isMainThread() { return std::this_thread::get_id() == detail::gMainThreadId; }

bool runMainLoopUntil(const std::function<bool()>& pred, Duration limit) {
  if (!isMainThread()) {
    std::fprintf(stderr, "gcd: the main loop runs only on the main thread\n");
    return pred && pred();
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pump = detail::currentPump();
  for (;;) {
    if (pred && pred()) return true;
    if (pump && pump->dispatchReady && pump->dispatchReady() && pred && pred()) return true;
    if (detail::runOneMainItem()) {
      if (std::chrono::steady_clock::now() >= deadline) return pred && pred();
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) return pred && pred();
    detail::waitMainActivity(deadline);
  }
}

void runMainLoopFor(Duration d) { runMainLoopUntil(nullptr, d); }

size_t drainMainQueue(bool servePump) {
  if (!isMainThread()) return 0;
  if (auto pump = servePump ? detail::currentPump() : nullptr; pump && pump->dispatchReady) pump->dispatchReady();
  size_t pending;
  {
    auto& mc = detail::mainCore();
    std::lock_guard lk(mc.m);
    pending = mc.items.size();
  }
  size_t n = 0;
  while (n < pending && detail::runOneMainItem()) ++n;
  return n;
}

void setMainLoopPump(std::shared_ptr<MainLoopPump> pump) {
  std::lock_guard lk(detail::wakeMutex());
  detail::mainPump() = std::move(pump);
}

bool hasMainLoopPump() { return detail::currentPump() != nullptr; }

std::shared_ptr<MainLoopPump> mainLoopPump() { return detail::currentPump(); }

void setMainQueueWakeHandler(std::function<void()> wake) {
  std::lock_guard lk(detail::wakeMutex());
  detail::wakeHandler() = std::move(wake);
}

namespace {
// The queues held now: resetForTests lets go of them.
std::mutex gHeldQueuesMutex;
std::vector<std::shared_ptr<detail::QueueCore>> gHeldQueues;

void holdCore(const std::shared_ptr<QueueCore>& c, bool hold) {
  {
    std::lock_guard registry(gHeldQueuesMutex);
    auto it = std::find(gHeldQueues.begin(), gHeldQueues.end(), c);
    if (hold && it == gHeldQueues.end()) gHeldQueues.push_back(c);
    if (!hold && it != gHeldQueues.end()) gHeldQueues.erase(it);
  }
  bool idle = false;
  {
    std::lock_guard lk(c->m);
    if (c->heldForTests == hold) return;
    c->heldForTests = hold;
    if (hold) {
      // The blocks waiting now are kept too; one running goes on and counts until it ends.
      c->heldBlocks = std::count_if(c->items.begin(), c->items.end(), [](const detail::Item& i) { return !i.sync; });
      idle = detail::gOutstanding.fetch_sub(c->heldBlocks) == c->heldBlocks;
    } else {
      detail::gOutstanding.fetch_add(c->heldBlocks);
      c->heldBlocks = 0;
    }
  }
  if (hold) {
    if (idle && detail::gMainWaiters.load() > 0) detail::wakeMainWaiters();
  } else {
    c->cv.notify_all();
  }
}
}  // namespace

void holdQueueForTests(const QueuePtr& q, bool hold) {
  if (!q || q->core()->kind != Kind::Serial) {
    std::fprintf(stderr, "gcd: only a serial queue can be held\n");
    return;
  }
  holdCore(q->core(), hold);
}

void resetForTests() {
  {
    std::vector<std::shared_ptr<detail::QueueCore>> held;
    {
      std::lock_guard registry(gHeldQueuesMutex);
      held = gHeldQueues;
    }
    for (auto& c : held) holdCore(c, false);
  }
  detail::resetTimersAndClock();
  auto& mc = detail::mainCore();
  const bool onMain = isMainThread();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Let blocks still running on other queues finish; the ones waiting for the main
  // queue are served so they can.
  while (detail::gOutstanding.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    if (onMain) {
      while (detail::runOneMainItem(true)) {
      }
    }
    detail::waitMainActivity(deadline, true);
  }
  if (detail::gOutstanding.load() > 0) std::fprintf(stderr, "gcd: reset with blocks still running\n");
  if (onMain) {
    while (detail::runOneMainItem(true)) {
    }
    std::deque<detail::Item> dropped;
    {
      std::lock_guard lk(mc.m);
      dropped.swap(mc.items);
    }
    // Sync requests that raced in are served, never dropped: their threads wait.
    for (auto& it : dropped) {
      if (!it.sync) continue;
      {
        std::lock_guard lk(mc.m);
        mc.items.push_back(std::move(it));
      }
      detail::runOneMainItem(true);
    }
  }
  detail::clearSpecifics(mc);
  detail::clearSpecifics(*globalQueue()->core());
  setMainQueueWakeHandler(nullptr);
}

}  // namespace gcd

namespace {
[[maybe_unused]] const bool gQueueResetRegistered = gcd::registerTestReset("gcd", gcd::resetForTests);
}  // namespace
