/*
 * Checks date formatting, parsing, the device zone, the clock and day arithmetic, mostly against
 * one fixed moment whose Shanghai and UTC times are known. The tables run pattern and text pairs
 * through the free functions, which use the device zone when no zone is passed. That zone is
 * shared by the whole process, so the test that changes it puts it back before it ends. The clock
 * test installs a test clock for one block and expects real time again after it.
 */
#include "foundation/Date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "dispatch/Clock.h"

namespace {

// 2017-09-29 08:05:07.250 in Shanghai (00:05:07.250 UTC).
constexpr double kMoment = 1506643507.25;

struct FormatCase {
  const char* pattern;
  const char* text;
};

TEST(Date, FormatTableInTheDeviceZone) {
  // The expected texts below are Shanghai times, so a zone left over from another test stops this
  // one here.
  ASSERT_EQ(ns::deviceTimeZone(), "Asia/Shanghai");
  // Repeated letters set a minimum width: "yMdHms" gives 2017, 9, 29, 8, 5, 7 run together, while
  // "sss" pads second 7 to "007". Quoted letters are copied as text.
  const FormatCase cases[] = {
      {"yyyyMMdd", "20170929"},
      {"yyyy-MM-dd HH:mm:ss", "2017-09-29 08:05:07"},
      {"HH:mm", "08:05"},
      {"MMddHHmm", "09290805"},
      {"yMdHms", "201792985" "7"},
      {"yyyyMMddHHmmss", "20170929080507"},
      {"yyyy-MM-dd HH:mm:sss", "2017-09-29 08:05:007"},
      {"yyyy-MM-dd HH:mm:ss.SSS", "2017-09-29 08:05:07.250"},
      {"yyyy/M/d EEE", "2017/9/29 Fri"},
      {"hh:mm a", "08:05 AM"},
      {"'at' HH'h'", "at 08h"},
      {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", "2017-09-29T08:05:07+08:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ns::formatDate(ns::Date{kMoment}, c.pattern), c.text) << c.pattern;
  EXPECT_EQ(ns::formatDate(ns::Date{kMoment}, "yyyy-MM-dd HH:mm", "UTC"), "2017-09-29 00:05");
  // New York is four hours behind UTC on this date, so 00:05:07 UTC is 20:05:07 on the evening
  // before.
  ns::DateFormatter f("HH:mm:ss", "America/New_York");
  EXPECT_EQ(f.stringFromDate(ns::Date{kMoment}), "20:05:07");
}

struct ParseCase {
  const char* pattern;
  const char* text;
  // Seconds since 1970 in UTC, though the texts are Shanghai times: midnight on 2016-12-09 there
  // is 16:00 UTC on the 8th.
  std::optional<double> seconds;  // nullopt: no date
};

TEST(Date, ParseTable) {
  const ParseCase cases[] = {
      {"yyyyMMdd", "20161209", 1481212800.0},  // midnight in Shanghai
      {"yyyy-MM-dd HH:mm:ss", "2017-09-29 08:05:07", 1506643507.0},
      {"yyyyMMddHHmmss", "20170929080507", 1506643507.0},
      {"MMddHHmm", "09290805", std::nullopt},  // resolved in 1970
      {"HH:mm", "08:05", 5.0 * 60},  // 1970-01-01 08:05 in Shanghai
      {"yyyyMMdd", "2016129", std::nullopt},
      {"yyyyMMdd", "20161309", std::nullopt},  // month 13
      {"yyyyMMdd", "20160230", std::nullopt},  // 30 February
      {"yyyy-MM-dd", "2017-09-29 trailing", std::nullopt},
      {"yyyy-MM-dd", "", std::nullopt},
      {"yyyy-MM-dd", "abcd-ef-gh", std::nullopt},
  };
  for (const auto& c : cases) {
    auto d = ns::parseDate(c.text, c.pattern);
    // This row holds nullopt yet does parse, so it must be handled before the check below, which
    // takes nullopt to mean that parsing fails.
    if (std::string(c.pattern) == "MMddHHmm") {
      // Year defaults to 1970: 29 September 1970 08:05 in Shanghai.
      ASSERT_TRUE(d) << c.text;
      EXPECT_EQ(ns::formatDate(*d, "yyyy-MM-dd HH:mm"), "1970-09-29 08:05");
      continue;
    }
    if (!c.seconds) {
      EXPECT_FALSE(d) << c.pattern << " " << c.text;
      continue;
    }
    ASSERT_TRUE(d) << c.pattern << " " << c.text;
    EXPECT_DOUBLE_EQ(d->secondsSince1970, *c.seconds) << c.pattern << " " << c.text;
  }
  // Round trip through every pattern that carries the whole moment.
  for (const char* p : {"yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss", "yyyy-MM-dd'T'HH:mm:ssZZZZZ"}) {
    // Whole seconds are used because these patterns carry no fraction; a quarter second would be
    // lost in the text and the comparison would fail.
    auto back = ns::parseDate(ns::formatDate(ns::Date{1506643507}, p), p);
    ASSERT_TRUE(back) << p;
    EXPECT_EQ(back->secondsSince1970, 1506643507) << p;
  }
}

TEST(Date, OverlongNumbersFromOutsideAreRefusedNotParsed) {
  // The pattern is 26 characters long, the largest run length tried in the loop further down.
  const char* wire = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";
  ASSERT_TRUE(ns::parseDate("2024-01-02T03:04:05.678+0000", wire));
  // A peer's stamp with a fraction of 70 digits crashed the date parser.
  EXPECT_FALSE(ns::parseDate("2024-01-02T03:04:05.678" + std::string(67, '4') + "+0000", wire));
  // The parser's number reader takes an exponent into the fraction: 18 digits, "e", 27 more.
  EXPECT_FALSE(ns::parseDate("2024-01-02T03:04:05.678" + std::string(15, '4') + "e" + std::string(27, '4') + "+0000", wire));
  // Digits of other scripts are digits to the parser too: 40 full-width ones crashed it.
  std::string wide;
  // One such digit is three bytes in UTF-8, so a check that looks at single ASCII bytes would not
  // see a run here.
  for (int i = 0; i < 40; ++i) wide += "\xef\xbc\x94";  // U+FF14
  EXPECT_FALSE(ns::parseDate("2024-01-02T03:04:05.678" + wide + "+0000", wire));
  // Here the run mixes scripts: 18 ASCII digits are followed by 40 full-width ones.
  EXPECT_FALSE(ns::parseDate("2024-01-02T03:04:05.678" + std::string(15, '4') + wide + "+0000", wire));
  // Patterns longer than 32 letters still allow no run past 32 digits.
  const char* longPattern = "EEEE, MMMM d, yyyy 'at' HH:mm:ss.SSS zzzz";
  // The pattern has 41 characters, so a limit taken from its length alone would let these 36
  // digits through.
  EXPECT_FALSE(ns::parseDate("Tuesday, January 2, 2024 at 03:04:05." + std::string(36, '4') + " GMT", longPattern));
  for (size_t n : {10, 20, 26}) {  // up to the pattern's length: parsed or refused, never a crash
    (void)ns::parseDate("2024-01-02T03:04:05." + std::string(n, '4') + "+0000", wire);
    (void)ns::parseDate(std::string(n, '9') + "-01-02T03:04:05.678+0000", wire);
  }
  // Fourteen digits in a row are legitimate here, since six fields stand side by side; a limit per
  // field would refuse them.
  EXPECT_TRUE(ns::parseDate("20170929080507", "yyyyMMddHHmmss"));  // adjacent fields still fit
}

TEST(Date, DeviceZoneIsSettable) {
  // An unknown id must answer false and also leave the earlier zone in force, which the next line
  // checks.
  EXPECT_FALSE(ns::setDeviceTimeZone("Mars/Olympus"));
  EXPECT_EQ(ns::deviceTimeZone(), "Asia/Shanghai");
  ASSERT_TRUE(ns::setDeviceTimeZone("Europe/London"));
  EXPECT_EQ(ns::formatDate(ns::Date{kMoment}, "HH:mm"), "01:05");  // summer time
  // London is on UTC in December, so its midnight comes 28800 seconds after the Shanghai midnight
  // of the same date in the parse table.
  EXPECT_EQ(ns::parseDate("20161209", "yyyyMMdd")->secondsSince1970, 1481241600.0);
  // Without this, later tests in the process would format and parse in London time.
  ns::resetDatesForTests();
  EXPECT_EQ(ns::deviceTimeZone(), "Asia/Shanghai");
}

TEST(Date, NowFollowsTheDispatchClock) {
  double real = ns::dateNow().secondsSince1970;
  EXPECT_GT(real, 1.7e9);
  {
    // The test clock lasts until the end of this block; the check after the block needs real time
    // back.
    gcd::TestClockScope clock(kMoment);
    EXPECT_NEAR(ns::dateNow().secondsSince1970, kMoment, 1e-6);  // the clock counts nanoseconds
    clock.advance(std::chrono::seconds(30));
    EXPECT_NEAR(ns::dateNow().secondsSince1970, kMoment + 30, 1e-6);
    // The clock already stands 30 seconds past the moment, and the interval adds 30 more.
    EXPECT_NEAR(ns::dateWithTimeIntervalSinceNow(30).secondsSince1970, kMoment + 60, 1e-6);
    EXPECT_EQ(ns::formatDate(ns::dateNow(), "HH:mm:ss"), "08:05:37");
  }
  EXPECT_GE(ns::dateNow().secondsSince1970, real);
}

TEST(Date, SecondsOfTheDayAndComponents) {
  EXPECT_DOUBLE_EQ(ns::secondsOfDay(ns::Date{kMoment}), 8 * 3600 + 5 * 60 + 7.25);
  EXPECT_DOUBLE_EQ(ns::secondsOfDayUTC(ns::Date{kMoment}), 5 * 60 + 7.25);
  // One second before the reference date is -1, which must count from the midnight before it: -1 +
  // 86400 = 86399. Whole days are therefore rounded down; cutting toward zero would give -1.
  EXPECT_DOUBLE_EQ(ns::secondsOfDayUTC(ns::Date{978307200.0 - 1}), 86399.0);  // before the reference date
  double now = ns::secondsOfDayUTC(ns::dateNow());
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400);

  auto c = ns::dateComponents(ns::Date{kMoment});
  EXPECT_EQ(c.year, 2017);
  EXPECT_EQ(c.month, 9);
  EXPECT_EQ(c.day, 29);
  EXPECT_EQ(c.hour, 8);
  EXPECT_EQ(c.minute, 5);
  EXPECT_EQ(c.second, 7);
  EXPECT_EQ(c.millisecond, 250);
  EXPECT_EQ(c.weekday, 6);  // Friday
  auto back = ns::dateFromComponents(c);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->secondsSince1970, kMoment);
  // Day 30 is a valid day number but not in February, so the fields must be checked together; a
  // lenient calendar would roll over into March.
  c.month = 2;
  c.day = 30;
  EXPECT_FALSE(ns::dateFromComponents(c));
}

}  // namespace
