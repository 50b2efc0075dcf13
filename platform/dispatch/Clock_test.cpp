#include "dispatch/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kvx_testing.h"

using namespace std::chrono_literals;

namespace {

TEST(Clock, RealClockFollowsTheSystemTime) {
  EXPECT_FALSE(gcd::testClockActive());
  double system = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(gcd::systemNow(), system, 5.0);
  // Tests run on the clock their main sets (KVX_CLOCK): the system's moved by a fixed offset.
  const char* set = std::getenv("KVX_CLOCK");
  ASSERT_TRUE(set && *set);
  const std::string text(set);
  const size_t at = text.rfind('@');
  ASSERT_NE(at, std::string::npos) << "the first reader anchors the clock: " << text;
  const auto moment = gcd::parseClockMoment(std::string_view(text).substr(0, at));
  ASSERT_TRUE(moment);
  EXPECT_NEAR(gcd::now() - gcd::systemNow(), *moment - std::stod(text.substr(at + 1)), 1e-3);
  double a = gcd::monotonicNow();
  double b = gcd::monotonicNow();
  EXPECT_LE(a, b);
}

TEST(Clock, AClockSettingNamesItsMoment) {
  const struct {
    const char* text;
    double seconds;  // 0: refused
  } cases[] = {
      {"2026-12-26T10:00", 1798250400.0},  // Beijing time without a zone
      {"2026-12-26 10:00:30", 1798250430.0},
      {"2026-12-26T02:00Z", 1798250400.0},
      {"2026-12-26T03:00+01:00", 1798250400.0},
      {"2026-12-25T21:00-05:00", 1798250400.0},
      {"2026-02-30T10:00", 0},
      {"2026-12-26T24:00", 0},
      {"2026-12-26", 0},
      {"tomorrow", 0},
      {"2026-12-26T10:00+8", 0},
      {"2026-12-26T10:00Zulu", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    const auto got = gcd::parseClockMoment(c.text);
    if (c.seconds == 0) {
      EXPECT_FALSE(got) << c.text;
    } else {
      ASSERT_TRUE(got) << c.text;
      EXPECT_DOUBLE_EQ(*got, c.seconds) << c.text;
    }
  }
}

TEST(Clock, TestClockStandsStillUntilAdvanced) {
  gcd::TestClockScope clock(1700000000.5);
  EXPECT_TRUE(gcd::testClockActive());
  EXPECT_DOUBLE_EQ(gcd::now(), 1700000000.5);
  double mono = gcd::monotonicNow();
  EXPECT_DOUBLE_EQ(gcd::now(), 1700000000.5);
  EXPECT_DOUBLE_EQ(gcd::monotonicNow(), mono);

  clock.advance(1500ms);
  EXPECT_DOUBLE_EQ(gcd::now(), 1700000002.0);
  EXPECT_NEAR(gcd::monotonicNow() - mono, 1.5, 1e-9);

  clock->setNow(36000.0);  // the wall clock jumps; the monotonic one does not
  EXPECT_DOUBLE_EQ(gcd::now(), 36000.0);
  EXPECT_NEAR(gcd::monotonicNow() - mono, 1.5, 1e-9);
  clock.advance(std::chrono::duration<double>(29.9));
  EXPECT_NEAR(gcd::now(), 36029.9, 1e-6);
}

// A block still queued when the clock is advanced runs at the present moment: a deadline
// it sets counts from before the move, however late its thread comes to it.
TEST(Clock, QueuedWorkRunsBeforeTheClockMoves) {
  gcd::TestClockScope clock;
  auto q = gcd::createSerialQueue("clock.test.late");
  std::atomic<bool> fired{false};
  std::atomic<double> seen{0};
  const double before = gcd::monotonicNow();
  gcd::async(q, [] { std::this_thread::sleep_for(20ms); });  // the queue's thread is late
  gcd::async(q, [&] {
    seen = gcd::monotonicNow();
    gcd::after(10s, q, [&] { fired = true; });
  });
  clock.advance(10s);
  EXPECT_DOUBLE_EQ(seen.load(), before);
  EXPECT_TRUE(fired.load());
}

TEST(Clock, DefaultStartAndRestore) {
  {
    gcd::TestClockScope clock;
    EXPECT_DOUBLE_EQ(gcd::now(), gcd::kDefaultTestClockStart);
  }
  EXPECT_FALSE(gcd::testClockActive());
  EXPECT_GT(gcd::now(), gcd::kDefaultTestClockStart);
}

TEST(Clock, ResetRestoresTheRealClock) {
  gcd::useTestClock(100.0);
  EXPECT_DOUBLE_EQ(gcd::now(), 100.0);
  gcd::resetForTests();
  EXPECT_FALSE(gcd::testClockActive());
  EXPECT_GT(gcd::now(), 1e9);
}

TEST(Clock, SecondsHelperKeepsFractions) {
  EXPECT_EQ(gcd::seconds(0.01), 10ms);
  EXPECT_EQ(gcd::seconds(30), 30s);
  EXPECT_EQ(gcd::toDuration(std::chrono::duration<double>(1.5)), 1500ms);
}

}  // namespace

namespace {

// The test main runs the resets before and after each test: what one test leaves behind
// (a clock installed, blocks queued, one of them due later) is gone in the next. One case
// leaves the state, runs the same resets and looks, so it proves them where each case runs
// as its own process too.
TEST(ResetBetweenTests, WhatATestLeavesIsGoneAfterTheReset) {
  bool leftoverRan = false;
  gcd::useTestClock(5.0);
  gcd::async(gcd::mainQueue(), [&] { leftoverRan = true; });
  gcd::after(std::chrono::seconds(1), gcd::mainQueue(), [&] { leftoverRan = true; });
  ASSERT_TRUE(gcd::testClockActive());
  kvx::testing::runResets();
  EXPECT_FALSE(gcd::testClockActive());
  EXPECT_EQ(gcd::drainMainQueue(), 0u);
  gcd::useTestClock().advance(std::chrono::seconds(5));
  EXPECT_EQ(gcd::drainMainQueue(), 0u);
  EXPECT_FALSE(leftoverRan);
}

}  // namespace
