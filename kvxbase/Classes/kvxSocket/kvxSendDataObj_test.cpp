/*
 * Checks the time-out of a send record on a test clock advanced by hand, so hours pass without
 * waiting.
 */
#include "kvxSendDataObj.h"

#include <gtest/gtest.h>

#include "dispatch/Clock.h"

TEST(kvxSendDataObj, NoTimeOutNeverTimesOut) {
  gcd::TestClockScope clock;
  kvxSendDataObj o;
  clock.advance(std::chrono::hours(30));
  EXPECT_FALSE(o.bIsTimeOut());
}

TEST(kvxSendDataObj, TimesOutAtItsSecondEvenAcrossMidnight) {
  // Two seconds before midnight UTC.
  gcd::TestClockScope clock(gcd::kDefaultTestClockStart + 86400 - 2);
  kvxSendDataObj o;
  o.setFTimeOut(30);
  clock.advance(std::chrono::milliseconds(29900));
  EXPECT_FALSE(o.bIsTimeOut());
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(o.bIsTimeOut());
  // Zero seconds have passed, which already reaches a limit of 0.
  kvxSendDataObj zero;
  zero.setFTimeOut(0);
  EXPECT_TRUE(zero.bIsTimeOut());
}
