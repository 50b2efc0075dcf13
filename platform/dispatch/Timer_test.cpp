/*
 * Exercises timers and delayed blocks, for the most part on the test clock, where time moves only
 * through clock.advance. An advance visits due times in order and lets the work started at each
 * one finish, so handlers' plain variables can be checked straight after it. Called on the test
 * thread, it also runs main-queue handlers. The last two tests use the real clock and have to
 * wait, with order checked only when submitting was fast enough.
 */
#include "dispatch/Timer.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "dispatch/QueueHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto kTimerLimit = 10s;

// Installs the test clock for the length of one test.
class TestClockTimer : public ::testing::Test {
 protected:
  gcd::TestClockScope clock{36000.0};
  // Members are initialised in order of declaration, so this has to stay below clock to read the
  // test time.
  double start = gcd::monotonicNow();
  double elapsed() const { return gcd::monotonicNow() - start; }
};

// Records (label, elapsed test seconds) from any queue.
struct Log {
  std::mutex m;
  std::vector<std::pair<std::string, double>> entries;
  void add(std::string what, double at) {
    std::lock_guard lk(m);
    entries.emplace_back(std::move(what), at);
  }
  std::vector<std::string> names() {
    std::lock_guard lk(m);
    std::vector<std::string> n;
    for (auto& e : entries) n.push_back(e.first);
    return n;
  }
};

TEST_F(TestClockTimer, ThirtySecondTimeOutFiresOnlyWhenThirtySecondsHavePassed) {
  int fired = 0;
  double firedAt = -1;
  gcd::TimerSource timeout(gcd::mainQueue(), 30s, gcd::kOneShot, [&] {
    ++fired;
    firedAt = elapsed();
  });
  // One millisecond short of the due time. The next step lands exactly on 30 s, which counts as
  // due.
  clock.advance(29999ms);
  EXPECT_EQ(fired, 0);
  clock.advance(1ms);
  EXPECT_EQ(fired, 1);
  EXPECT_NEAR(firedAt, 30.0, 1e-9);
  EXPECT_NEAR(gcd::now(), 36030.0, 1e-6);
  clock.advance(1h);
  EXPECT_EQ(fired, 1);  // one-shot
}

TEST_F(TestClockTimer, RepeatingTimerFiresAtEachPeriodInOrder) {
  std::vector<double> at;
  gcd::TimerSource tick(gcd::mainQueue(), 1s, 1s, [&] { at.push_back(elapsed()); });
  // The single jump is split into 30 stops: each firing sees the clock at its own due time, not at
  // the 30 s target.
  clock.advance(30s);
  ASSERT_EQ(at.size(), 30u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], double(i + 1), 1e-9);
}

TEST_F(TestClockTimer, TimerOnTheGlobalQueueHasRunWhenAdvanceReturns) {
  std::atomic<int> fired{0};
  std::atomic<bool> onMain{true};
  gcd::TimerSource check(gcd::globalQueue(), 1s, 1s, [&] {
    onMain = gcd::isMainThread();
    fired.fetch_add(1);
  });
  clock.advance(5s);
  EXPECT_EQ(fired.load(), 5);
  EXPECT_FALSE(onMain.load());
}

// Each hop is posted by the one before, so advance has to keep waiting until none of the three
// queues has work left.
TEST_F(TestClockTimer, WorkHandedOnFromATimerHasFinishedWhenAdvanceReturns) {
  // timer on the global queue -> channel queue -> answer on the main queue
  auto channel = gcd::createSerialQueue("com.kvx.mscomm.2");
  std::vector<std::string> answers;
  gcd::TimerSource check(gcd::globalQueue(), 1s, gcd::kOneShot, [&] {
    gcd::async(channel, [&] {
      gcd::async(gcd::mainQueue(), [&] { answers.push_back("-10000"); });
    });
  });
  clock.advance(1s);
  EXPECT_EQ(answers, (std::vector<std::string>{"-10000"}));
}

TEST_F(TestClockTimer, AfterBlocksRunByDueTimeWithTiesInSubmissionOrder) {
  auto q = gcd::createSerialQueue("com.kvx.test.after");
  Log log;
  gcd::after(3s, q, [&] { log.add("a3", elapsed()); });
  gcd::after(1s, q, [&] { log.add("b1", elapsed()); });
  gcd::after(2s, gcd::mainQueue(), [&] { log.add("c2", elapsed()); });
  gcd::after(1s, gcd::globalQueue(), [&] { log.add("d1", elapsed()); });
  gcd::after(1s, q, [&] { log.add("e1", elapsed()); });
  gcd::after(gcd::seconds(2.5), q, [&] { log.add("f2.5", elapsed()); });
  clock.advance(2s);
  // b1, d1 and e1 share the due time 1 s. d1 runs on another queue and still lands between the
  // two, because the advance lets each entry finish before it takes the next.
  EXPECT_EQ(log.names(), (std::vector<std::string>{"b1", "d1", "e1", "c2"}));
  clock.advance(1s);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"b1", "d1", "e1", "c2", "f2.5", "a3"}));
  for (auto& [name, at] : log.entries) EXPECT_NEAR(at, std::stod(name.substr(1)), 1e-9) << name;
}

TEST_F(TestClockTimer, TimersAndAfterBlocksInterleaveInTimeOrder) {
  Log log;
  gcd::TimerSource tick(gcd::globalQueue(), 1500ms, 1500ms, [&] { log.add("tick", elapsed()); });
  gcd::after(1s, gcd::mainQueue(), [&] { log.add("after1", elapsed()); });
  gcd::after(2s, gcd::mainQueue(), [&] { log.add("after2", elapsed()); });
  // The ticks are due at 1.5 s and 3 s, the blocks at 1 s and 2 s. The second tick falls on the
  // target and is included.
  clock.advance(3s);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"after1", "tick", "after2", "tick"}));
}

TEST_F(TestClockTimer, BlocksScheduledDuringAnAdvanceFireInTheSameAdvanceWhenDue) {
  std::vector<double> at;
  gcd::after(1s, gcd::mainQueue(), [&] {
    at.push_back(elapsed());
    // Runs with the clock at 1 s, so its block is due at 2 s, the end of the running advance.
    gcd::after(1s, gcd::mainQueue(), [&] { at.push_back(elapsed()); });
  });
  clock.advance(2s);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 1.0, 1e-9);
  EXPECT_NEAR(at[1], 2.0, 1e-9);
}

// A handler on a serial queue that starts a one-shot timer on that queue: the new timer
// fires within the same advance, and the advance returns.
TEST_F(TestClockTimer, TimerStartedInATimerHandlerOnASerialQueueFiresInTheSameAdvance) {
  auto q = gcd::createSerialQueue("com.kvx.test.nested");
  Log log;
  std::vector<gcd::TimerSource> inner;  // touched only on q
  gcd::TimerSource outer(q, 1s, 1s, [&] {
    double at = gcd::monotonicNow() - start;
    log.add("outer", at);
    inner.emplace_back(q, 500ms, gcd::kOneShot, [&] { log.add("inner", gcd::monotonicNow() - start); });
  });
  // outer fires at 1 s and 2 s and each inner timer 500 ms later, at 1.5 s and 2.5 s, all within
  // 2.6 s.
  clock.advance(2600ms);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"outer", "inner", "outer", "inner"}));
  std::lock_guard lk(log.m);
  ASSERT_EQ(log.entries.size(), 4u);
  EXPECT_NEAR(log.entries[1].second, 1.5, 1e-9);
  EXPECT_NEAR(log.entries[3].second, 2.5, 1e-9);
}

// A retry chain: each one-shot handler replaces the timer that holds it by the next one.
TEST_F(TestClockTimer, OneShotHandlerMayReplaceItsOwnTimerWithTheNext) {
  auto q = gcd::createSerialQueue("com.kvx.test.retry");
  std::atomic<int> tries{0};
  gcd::TimerSource retry;
  std::function<void()> attempt = [&] {
    // The assignment cancels the timer whose handler is running; the handler goes on because the
    // firing runs its own copy. Attempts at 1, 2 and 3 s each start another, and the one at 4 s
    // brings tries to 4 and stops.
    if (tries.fetch_add(1) + 1 < 4) retry = gcd::TimerSource(q, 1s, gcd::kOneShot, attempt);
  };
  // retry is assigned on q from the start, the same queue on which the handlers replace it.
  gcd::sync(q, [&] { retry = gcd::TimerSource(q, 1s, gcd::kOneShot, attempt); });
  clock.advance(10s);
  EXPECT_EQ(tries.load(), 4);
  gcd::sync(q, [&] { retry.cancel(); });
}

// Zero-delay one-shot timers started from handlers fire now, each once.
TEST_F(TestClockTimer, ZeroDelayTimerStartedInAHandlerFiresOnce) {
  auto q = gcd::createSerialQueue("com.kvx.test.zero");
  std::atomic<int> inner{0};
  std::vector<gcd::TimerSource> made;
  gcd::TimerSource outer(q, 1s, gcd::kOneShot, [&] {
    // A zero start still goes through the heap, due at the present 1 s, and is picked up by the
    // running advance.
    made.emplace_back(q, 0s, gcd::kOneShot, [&] { inner.fetch_add(1); });
  });
  clock.advance(1s);
  EXPECT_EQ(inner.load(), 1);
  clock.advance(5s);
  EXPECT_EQ(inner.load(), 1);
  // Cleared on q, where the vector is filled.
  gcd::sync(q, [&] { made.clear(); });
}

TEST_F(TestClockTimer, AfterWithNoDelayIsAsync) {
  bool ran = false;
  // A delay of zero skips the heap and posts at once, so draining the main queue is enough and the
  // clock need not move.
  gcd::after(0s, gcd::mainQueue(), [&] { ran = true; });
  EXPECT_FALSE(ran);
  gcd::drainMainQueue();
  EXPECT_TRUE(ran);
}

TEST_F(TestClockTimer, SuspendHoldsFiringsAndResumeDeliversOne) {
  int fired = 0;
  gcd::TimerSource tick(gcd::mainQueue(), 1s, 1s, [&] { ++fired; });
  clock.advance(2s);
  EXPECT_EQ(fired, 2);
  tick.suspend();
  tick.suspend();
  EXPECT_TRUE(tick.isSuspended());
  // Five periods pass while suspended, and together they leave a single pending mark.
  clock.advance(5s);
  EXPECT_EQ(fired, 2);
  tick.resume();  // still suspended once
  gcd::drainMainQueue();
  EXPECT_EQ(fired, 2);
  tick.resume();
  gcd::drainMainQueue();
  EXPECT_EQ(fired, 3);  // the missed firings coalesce into one
  // The firing due at 8 s, counted from the timer's start at 0. Periods were rescheduled
  // throughout the suspension, so the resume did not shift them.
  clock.advance(1s);
  EXPECT_EQ(fired, 4);  // the schedule kept its phase
}

TEST_F(TestClockTimer, CancelledTimerNeverFiresAgain) {
  int fired = 0;
  gcd::TimerSource tick(gcd::mainQueue(), 1s, 1s, [&] { ++fired; });
  clock.advance(1s);
  EXPECT_EQ(fired, 1);
  tick.cancel();
  EXPECT_TRUE(tick.isCancelled());
  clock.advance(10s);
  EXPECT_EQ(fired, 1);
  tick.resume();
  tick.setTimer(1s, 1s);  // a cancelled timer stays cancelled
  clock.advance(10s);
  EXPECT_EQ(fired, 1);
}

TEST_F(TestClockTimer, CancelStopsAFiringAlreadyOnItsWayToTheQueue) {
  int fired = 0;
  gcd::TimerSource timeout(gcd::mainQueue(), 1s, gcd::kOneShot, [&] { ++fired; });
  // Advanced from another thread, the firing waits on the main queue for the loop.
  std::thread([&] { clock.advance(1s); }).join();
  // The firing has left the heap and waits on the main queue, so it is the check made just before
  // the handler runs that stops it.
  timeout.cancel();
  gcd::drainMainQueue();
  EXPECT_EQ(fired, 0);
}

TEST_F(TestClockTimer, HandlerMayCancelItsOwnTimer) {
  int fired = 0;
  // Declared before it is assigned, so that the handler can capture it by reference and cancel it.
  gcd::TimerSource tick;
  tick = gcd::TimerSource(gcd::mainQueue(), 1s, 1s, [&] {
    if (++fired == 3) tick.cancel();
  });
  clock.advance(10s);
  EXPECT_EQ(fired, 3);
}

TEST_F(TestClockTimer, DestroyingOrReplacingTheHolderCancels) {
  int first = 0;
  int second = 0;
  {
    gcd::TimerSource gone(gcd::mainQueue(), 1s, 1s, [&] { ++first; });
  }
  gcd::TimerSource held(gcd::mainQueue(), 1s, 1s, [&] { ++first; });
  held = gcd::TimerSource(gcd::mainQueue(), 1s, 1s, [&] { ++second; });
  // Moving passes the running timer on without cancelling it, so second still counts three firings
  // while held is left empty.
  gcd::TimerSource moved(std::move(held));
  clock.advance(3s);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 3);
  EXPECT_FALSE(held.isValid());
}

TEST_F(TestClockTimer, SetTimerRestartsTheScheduleFromNow) {
  std::vector<double> at;
  gcd::TimerSource refresh(gcd::globalQueue(), 5s, 5s, [&] { at.push_back(elapsed()); });
  clock.advance(3s);
  refresh.setTimer(3s, 3s);
  // Goes from 3 s to 10 s. The old firing due at 5 s is dropped, and the new ones fall at 6 s and
  // 9 s, with 12 s out of reach.
  clock.advance(7s);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 6.0, 1e-9);
  EXPECT_NEAR(at[1], 9.0, 1e-9);
}

TEST_F(TestClockTimer, TimersAndAfterBlocksKeepTheirQueueAlive) {
  std::atomic<int> fired{0};
  std::atomic<bool> idle{false};
  gcd::TimerSource tick;
  {
    auto q = gcd::createSerialQueue("com.kvx.test.orphan");
    tick = gcd::TimerSource(q, 1s, 1s, [&] { fired.fetch_add(1); });
    gcd::after(2500ms, q, [&] { fired.fetch_add(100); });
    gcd::async(q, [&] { idle = true; });
  }
  // The queue has run its last block and nobody holds it: its thread may wind down now.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return idle.load(); }, 10s));
  clock.advance(3s);
  // Ticks at 1, 2 and 3 s add 3 and the delayed block at 2.5 s adds 100, so one number shows that
  // both kinds ran.
  EXPECT_EQ(fired.load(), 103);
}

// The next period is scheduled before the handler is posted, so a throw cannot break the chain.
TEST_F(TestClockTimer, ThrowingHandlerIsLoggedAndTheTimerGoesOn) {
  int fired = 0;
  gcd::TimerSource tick(gcd::mainQueue(), 1s, 1s, [&] {
    ++fired;
    throw std::runtime_error("handler failed");
  });
  testing::internal::CaptureStderr();
  clock.advance(3s);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fired, 3);
  EXPECT_NE(err.find("handler failed"), std::string::npos);
}

TEST_F(TestClockTimer, ResetCancelsTimersAndPendingAfterBlocks) {
  int fired = 0;
  gcd::TimerSource tick(gcd::mainQueue(), 1s, 1s, [&] { ++fired; });
  gcd::after(1s, gcd::mainQueue(), [&] { ++fired; });
  gcd::resetForTests();
  EXPECT_TRUE(tick.isCancelled());
  // Without the test clock installed, advance only prints a message, so it is installed again for
  // the check below to mean something.
  gcd::useTestClock();
  clock.advance(5s);
  EXPECT_EQ(fired, 0);
}

// A held queue is a worker stuck outside the test's reach: the clock moves on without waiting
// for what it keeps (no settling cap reached), it runs nothing until let go, then all in order;
// a reset lets go of it.
TEST_F(TestClockTimer, AHeldQueueKeepsItsBlocksAndTheClockDoesNotWaitForThem) {
  auto q = gcd::createSerialQueue("com.kvx.test.held");
  Log log;
  // Held before anything is posted, so that neither block can slip through.
  gcd::holdQueueForTests(q, true);
  gcd::async(q, [&] { log.add("posted", elapsed()); });
  gcd::after(1s, q, [&] { log.add("timer", elapsed()); });
  testing::internal::CaptureStderr();
  clock.advance(2s);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("still busy"), std::string::npos) << err;
  EXPECT_TRUE(log.names().empty());
  // Has to come before the sync, which would otherwise wait on a held queue.
  gcd::holdQueueForTests(q, false);
  gcd::sync(q, [] {});
  EXPECT_EQ(log.names(), (std::vector<std::string>{"posted", "timer"}));

  gcd::holdQueueForTests(q, true);
  gcd::async(q, [&] { log.add("after the reset", elapsed()); });
  gcd::resetForTests();
  gcd::sync(q, [] {});
  EXPECT_EQ(log.names().back(), "after the reset");
}

TEST(RealClockTimer, RepeatingTimerFiresOnTheRealClock) {
  std::atomic<int> fired{0};
  gcd::TimerSource tick(gcd::globalQueue(), 1ms, 2ms, [&] { fired.fetch_add(1); });
  // Waits for at least three firings and not an exact number, as real time gives no upper bound.
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return fired.load() >= 3; }, kTimerLimit));
  tick.cancel();
}

TEST(RealClockTimer, AfterOrdersBlocksOnTheRealClock) {
  auto q = gcd::createSerialQueue("com.kvx.test.realafter");
  std::vector<int> order;
  std::atomic<int> count{0};
  const double submitStart = gcd::monotonicNow();
  // Submitted out of order, so that running in due order cannot be mistaken for submission order.
  gcd::after(30ms, q, [&] { order.push_back(3); count.fetch_add(1); });
  gcd::after(10ms, q, [&] { order.push_back(1); count.fetch_add(1); });
  gcd::after(20ms, q, [&] { order.push_back(2); count.fetch_add(1); });
  const double submitTime = gcd::monotonicNow() - submitStart;
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return count.load() == 3; }, kTimerLimit));
  // On a machine so loaded that submitting took 10 ms, the due times overlap.
  if (submitTime < 0.010) {
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  }
}

}  // namespace
