/*
 * Each test calls one helper with fixed inputs and compares exact results, mostly at the edges
 * where a case flips. The date test sets the device time zone first, because the expected texts
 * are local times, and the status-bar test changes the shared device facts step by step before
 * resetting them.
 */
#include "kvxUtility.h"

#include <gtest/gtest.h>

#include "dispatch/Clock.h"
#include "foundation/Date.h"

namespace {

TEST(kvxFormatDate, DefaultPatternUnpaddedInDeviceZone) {
  // The default pattern pads nothing: 2017, 9, 29, 8, 5 and 7 run together as 2017929857.
  ns::setDeviceTimeZone("Asia/Shanghai");
  // 2017-09-29 08:05:07 in Shanghai.
  EXPECT_EQ(kvxFormatDate({}, 1506643507.0), "2017929857");
  EXPECT_EQ(kvxFormatDate("yyyyMMddHHmmss", 1506643507.0), "20170929080507");
  // Three letters for the seconds pad to three digits, so 7 becomes 007.
  EXPECT_EQ(kvxFormatDate("yyyy-MM-dd HH:mm:sss", 1506643507.0), "2017-09-29 08:05:007");
  // Zero means now, so the clock is pinned to the same instant to make the result predictable.
  gcd::TestClockScope clock(1506643507.0);
  EXPECT_EQ(kvxFormatDate({}, 0), "2017929857");
}

TEST(kvxSourceFileName, Cases) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"/Users/x/kvxbase/kvxMobStats.m", "kvxMobStats"},
                        Case{"-[kvxMobStats init]", "-[kvxMobStats init]"}, Case{"plain", "plain"},
                        Case{"a.b/c", "c"}, Case{"dir/.hidden", ".hidden"}, Case{"x.tar.gz", "x.tar"},
                        Case{"", ""}}) {
    EXPECT_EQ(kvxSourceFileName(c.in), c.out) << c.in;
    EXPECT_EQ(kvxSourceFileName(c.in, false), c.out) << c.in;
  }
  EXPECT_EQ(kvxSourceFileName(nullptr), "");
}

TEST(kvxRoundToLong, HalfAwayFromZero) {
  EXPECT_EQ(kvxRoundToLong(2.5), 3);
  EXPECT_EQ(kvxRoundToLong(-2.5), -3);
  EXPECT_EQ(kvxRoundToLong(0.4), 0);
  EXPECT_EQ(kvxRoundToLong(-0.4), 0);
  EXPECT_EQ(kvxRoundToLong(1e300), INT64_MAX);
}

TEST(kvxCGRectInset, NullResultKeepsTheRectangle) {
  dev::Rect r{0, 0, 10, 10};
  EXPECT_EQ(kvxCGRectInset(r, 6, 6), r);
  EXPECT_EQ(kvxCGRectInset(r, 2, 3), (dev::Rect{2, 3, 6, 4}));
  // An inset down to exactly zero size is still accepted; only a negative size, as with 6 above,
  // returns the input.
  EXPECT_EQ(kvxCGRectInset(r, 5, 5), (dev::Rect{5, 5, 0, 0}));
  EXPECT_EQ(kvxCGRectInset(r, -1, 0), (dev::Rect{-1, 0, 12, 10}));
}

TEST(kvxHexDigitValue, Cases) {
  EXPECT_EQ(kvxHexDigitValue('0'), 0);
  EXPECT_EQ(kvxHexDigitValue('9'), 9);
  EXPECT_EQ(kvxHexDigitValue('a'), 10);
  EXPECT_EQ(kvxHexDigitValue('F'), 15);
  // Letters past F keep counting, so a caller that wants strict hexadecimal must check for values
  // below 16 itself.
  EXPECT_EQ(kvxHexDigitValue('g'), 16);
  EXPECT_EQ(kvxHexDigitValue('Z'), 35);
  EXPECT_EQ(kvxHexDigitValue('-'), -1);
  EXPECT_EQ(kvxHexDigitValue(0xE4), -1);
}

TEST(kvxStatusBarHeight, HiddenPortraitLandscape) {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.statusBarHeight = 20;
    f.statusBarHidden = false;
    f.interfaceOrientation = dev::InterfaceOrientation::Portrait;
  });
  EXPECT_EQ(kvxStatusBarHeight(), 20);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.interfaceOrientation = dev::InterfaceOrientation::LandscapeLeft; });
  // In landscape the bar's thickness comes from the frame's width, so the answer stays 20.
  EXPECT_EQ(kvxStatusBarHeight(), 20);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.statusBarHidden = true; });
  EXPECT_EQ(kvxStatusBarHeight(), 0);
  dev::resetForTests();
}

}  // namespace
