/*
 * Runs the timer on a test clock, where advance() makes the minutes pass without waiting. A
 * listener notes the calls it gets and their thread, and the tests compare that list with the
 * running mark around each expiry. They cover a single delay, two overlapping ones and a delegate
 * that is gone before the end.
 */
#include "PLWATimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace {

struct PLWATimerListener : PLWATimerDelegate {
  std::vector<bool> onMain;  // one entry a call: whether it came on the main thread
  void plwaTimerBegin() override { onMain.push_back(gcd::isMainThread()); }
};

TEST(PLWATimer, OneDelayOfFiveMinutesTellsTheDelegateOnceOnTheMainThread) {
  gcd::TestClockScope clock;
  auto timer = PLWATimer::shareInstance();
  EXPECT_EQ(timer, PLWATimer::shareInstance());
  auto listener = std::make_shared<PLWATimerListener>();
  timer->setDelegate(listener);
  EXPECT_EQ(timer->delegate(), listener);
  EXPECT_FALSE(timer->isTimer());
  timer->beginTimer();
  EXPECT_TRUE(timer->isTimer());
  clock.advance(std::chrono::seconds(299));
  EXPECT_TRUE(timer->isTimer());
  EXPECT_TRUE(listener->onMain.empty());
  // 299 + 1 reaches exactly 300 seconds, and the delay ends at that point, not after it.
  clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(timer->isTimer());
  EXPECT_EQ(listener->onMain, std::vector<bool>{true});
  // Two further periods pass to show that the timer does not repeat.
  clock.advance(std::chrono::seconds(600));
  EXPECT_EQ(listener->onMain.size(), 1u);
}

TEST(PLWATimer, EachBeginReportsAndTheFirstExpiryClearsTheMark) {
  gcd::TestClockScope clock;
  auto timer = PLWATimer::shareInstance();
  auto listener = std::make_shared<PLWATimerListener>();
  timer->setDelegate(listener);
  timer->beginTimer();
  clock.advance(std::chrono::seconds(100));
  timer->beginTimer();  // the first delay is not cancelled
  // 100 + 200 ends the first delay. The mark falls although the second, begun at 100, runs on
  // until 400.
  clock.advance(std::chrono::seconds(200));
  EXPECT_FALSE(timer->isTimer());
  EXPECT_EQ(listener->onMain.size(), 1u);
  clock.advance(std::chrono::seconds(100));
  EXPECT_EQ(listener->onMain, (std::vector<bool>{true, true}));
  EXPECT_FALSE(timer->isTimer());
}

TEST(PLWATimer, ADelegateThatWentAwayIsNotToldAndTheMarkStillClears) {
  gcd::TestClockScope clock;
  auto timer = PLWATimer::shareInstance();
  auto listener = std::make_shared<PLWATimerListener>();
  timer->setDelegate(listener);
  timer->beginTimer();
  // This was the last strong reference, because the timer holds its delegate weakly.
  listener.reset();
  EXPECT_FALSE(timer->delegate());
  clock.advance(std::chrono::seconds(300));
  EXPECT_FALSE(timer->isTimer());

  // Without any delegate the mark is the timer's whole state; it can be set by hand.
  timer->setIsTimer(true);
  EXPECT_TRUE(timer->isTimer());
}

}  // namespace
