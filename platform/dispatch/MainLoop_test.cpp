#include "dispatch/Clock.h"
#include "dispatch/MainLoopPump.h"
#include "dispatch/Queue.h"
#include "dispatch/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A ceiling for failing runs only; a passing test leaves the loop as soon as its condition holds.
constexpr auto kMainLoopLimit = 10s;

// Waits for an answer the way a modal prompt does: the loop in 0.01 s slices.
template <class Pred>
bool waitInSlices(Pred pred) {
  // Measured on the steady clock, not gcd's, so the wait still ends while a test clock stands
  // still.
  auto until = std::chrono::steady_clock::now() + kMainLoopLimit;
  while (!pred() && std::chrono::steady_clock::now() < until) gcd::runMainLoopFor(0.01s);
  // Asked once more, so an answer that came in the last slice still counts.
  return pred();
}

TEST(MainLoop, RunUntilReturnsAsSoonAsTheConditionHolds) {
  bool flag = false;
  gcd::async(gcd::mainQueue(), [&] { flag = true; });
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return flag; }, kMainLoopLimit));
}

TEST(MainLoop, RunUntilGivesUpAtTheLimit) {
  EXPECT_FALSE(gcd::runMainLoopUntil([] { return false; }, 20ms));
}

TEST(MainLoop, ConditionSetByAWorkerWakesTheLoop) {
  std::atomic<bool> flag{false};
  // The flag is atomic because the worker writes it while the main thread polls it.
  gcd::async(gcd::globalQueue(), [&] { flag = true; });
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return flag.load(); }, kMainLoopLimit));
}

TEST(MainLoop, NestedSlicesKeepServingBlocksAndRealTimers) {
  std::vector<std::string> events;
  bool outerDone = false;
  gcd::async(gcd::mainQueue(), [&] {
    events.push_back("outer start");
    bool answered = false;
    int ticks = 0;
    // Declared after ticks, so it is destroyed before the counter its handler refers to.
    gcd::TimerSource tick(gcd::mainQueue(), 5ms, 5ms, [&] { ++ticks; });
    gcd::async(gcd::mainQueue(), [&] { events.push_back("block inside"); });
    gcd::after(30ms, gcd::mainQueue(), [&] { answered = true; });
    // Needs the one-shot block and at least two ticks, which shows that the timer repeats inside
    // the nested loop.
    EXPECT_TRUE(waitInSlices([&] { return answered && ticks >= 2; }));
    events.push_back("outer end");
    outerDone = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return outerDone; }, kMainLoopLimit));
  // "block inside" standing between the other two proves it ran while the outer block was still on
  // the stack.
  EXPECT_EQ(events, (std::vector<std::string>{"outer start", "block inside", "outer end"}));
}

TEST(MainLoop, NestedSlicesServeTimersFiredByTheTestClock) {
  gcd::TestClockScope clock;
  std::atomic<bool> started{false};
  bool timedOut = false;
  bool outerDone = false;
  // Due 30 s ahead on the test clock, which stands still, so it can fire only through the mover's
  // advance.
  gcd::TimerSource timeout(gcd::mainQueue(), 30s, gcd::kOneShot, [&] { timedOut = true; });
  gcd::async(gcd::mainQueue(), [&] {
    // Set from inside the outer block, this holds the mover back until the main thread has reached
    // the nested wait.
    started = true;
    EXPECT_TRUE(waitInSlices([&] { return timedOut; }));
    outerDone = true;
  });
  // Another thread moves the clock while the main thread sits in the nested loop.
  std::thread mover([&] {
    while (!started.load()) std::this_thread::yield();
    clock.advance(30s);
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return outerDone; }, kMainLoopLimit));
  mover.join();
  EXPECT_TRUE(timedOut);
}

TEST(MainLoop, SyncFromWorkerIsServedInsideANestedSlice) {
  bool outerDone = false;
  std::atomic<bool> served{false};
  gcd::async(gcd::mainQueue(), [&] {
    // The worker blocks in sync until the main thread runs its block. The main thread is itself
    // inside a block, so only the nested slices can serve it.
    gcd::async(gcd::globalQueue(), [&] { gcd::sync(gcd::mainQueue(), [&] { served = true; }); });
    EXPECT_TRUE(waitInSlices([&] { return served.load(); }));
    outerDone = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return outerDone; }, kMainLoopLimit));
}

TEST(MainLoop, DrainRunsOnlyWhatWasPending) {
  int ran = 0;
  gcd::async(gcd::mainQueue(), [&] {
    ++ran;
    // Queued while the drain is running, so it is left for the next one: the first drain returns 1
    // with ran at 1, the second 1 with ran at 2.
    gcd::async(gcd::mainQueue(), [&] { ++ran; });
  });
  EXPECT_EQ(gcd::drainMainQueue(), 1u);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(gcd::drainMainQueue(), 1u);
  EXPECT_EQ(ran, 2);
}

TEST(MainLoop, WakeHandlerHearsOfNewMainBlocks) {
  std::atomic<int> wakes{0};
  gcd::setMainQueueWakeHandler([&] { wakes.fetch_add(1); });
  // Joined at once, so the post is complete before the count is read.
  std::thread([] { gcd::async(gcd::mainQueue(), [] {}); }).join();
  EXPECT_EQ(wakes.load(), 1);
  gcd::drainMainQueue();
  // The handler refers to the local counter and must be removed before that goes out of scope.
  gcd::setMainQueueWakeHandler(nullptr);
}

TEST(MainLoop, LoopOffTheMainThreadReturnsAtOnce) {
  // result starts as true, so the false checked below must have come from the call.
  std::atomic<bool> result{true};
  // Captured to keep the message out of the test's output; the text is not checked.
  testing::internal::CaptureStderr();
  std::thread([&] { result = gcd::runMainLoopUntil([] { return false; }, kMainLoopLimit); }).join();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(result.load());
}

TEST(MainLoop, ResetDropsBlocksLeftOnTheMainQueue) {
  bool ran = false;
  gcd::async(gcd::mainQueue(), [&] { ran = true; });
  gcd::resetForTests();
  // Would run the block if the reset had left it queued.
  gcd::drainMainQueue();
  EXPECT_FALSE(ran);
}

// A foreign event source (what the web engine installs): served by the loop and by a
// drain, its wait ended by a main-queue post from another thread, and removed again.
TEST(MainLoop, PumpIsServedAndAPostEndsItsWait) {
  // The lambdas share ownership of this, so it lives as long as any of them can be called. woken
  // is remembered under the mutex, so a wake that comes before the wait is not lost.
  struct Fake {
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
    std::atomic<int> ready{0}, waits{0}, wakes{0};
  };
  auto f = std::make_shared<Fake>();
  auto pump = std::make_shared<gcd::MainLoopPump>();
  pump->dispatchReady = [f] {
    ++f->ready;
    // Reports that nothing ran, as this source never has events of its own.
    return false;
  };
  pump->waitAtMost = [f](gcd::Duration most) {
    ++f->waits;
    std::unique_lock l(f->m);
    f->cv.wait_for(l, most, [&] { return f->woken; });
    // Cleared under the lock, so one wake ends one wait and the next sleeps again.
    f->woken = false;
  };
  pump->wake = [f] {
    ++f->wakes;
    std::lock_guard l(f->m);
    f->woken = true;
    f->cv.notify_all();
  };
  gcd::setMainLoopPump(pump);
  gcd::drainMainQueue();
  // A single drain asks the source exactly once, even with no block queued.
  EXPECT_EQ(f->ready.load(), 1);
  std::atomic<bool> done{false};
  std::thread t([&] { gcd::async(gcd::mainQueue(), [&] { done = true; }); });
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return done.load(); }, kMainLoopLimit));
  t.join();
  // Lower bounds only, since the number of turns depends on when the other thread posts.
  EXPECT_GT(f->wakes.load(), 0);
  EXPECT_GT(f->ready.load(), 1);
  gcd::setMainLoopPump(nullptr);
  // Read after the removal, so any later call to the source would show as a difference at the end.
  int before = f->ready.load();
  // Woken by a block from another thread again, the loop no longer calls the pump.
  std::atomic<bool> again{false};
  std::thread t2([&] { gcd::async(gcd::mainQueue(), [&] { again = true; }); });
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return again.load(); }, kMainLoopLimit));
  t2.join();
  EXPECT_EQ(f->ready.load(), before);
}

}  // namespace
