// The date helpers on an injected clock and time zone: relative times of the news rows,
// the date texts, the today tests and the reading of a China Standard Time text.
#include "KDWDate.h"

#include <gtest/gtest.h>

#include <string>

#include "NewsTestSupport_test.h"
#include "dispatch/Clock.h"
#include "foundation/Date.h"

namespace {

// The cast drops any fraction, so the text holds whole seconds.
std::string kdwStamp(double seconds) { return std::to_string(static_cast<long long>(seconds)); }
// Three digits after ten digits of seconds make the 13 characters that mark milliseconds. They are
// not zeros, so a wrong cut would show.
std::string kdwStampMs(double seconds) { return std::to_string(static_cast<long long>(seconds)) + "123"; }

TEST(KDWDate, RelativeTimesOfSecondsAndMilliseconds) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  const double now = newsMoment(2016, 7, 5, 10, 0, 0);
  // The clock stands still for the whole test, so each age below is exact to the second.
  gcd::TestClockScope clock(now);
  struct Case {
    double ago;
    const char* text;
  };
  // The cases sit on both sides of each change of unit: 2999 seconds are still 49 minutes, while
  // 3000 seconds go to the hours branch, truncate to 0 and show as 1. Negative ages are moments in
  // the future, which stay in minutes however far away they are.
  const Case cases[] = {
      {0, "刚刚"},           {30, "刚刚"},          {59, "刚刚"},          {60, "1分钟前"},
      {300, "5分钟前"},      {49 * 60, "49分钟前"}, {49 * 60 + 59, "49分钟前"}, {50 * 60, "1小时前"},
      {7199, "1小时前"},     {7200, "2小时前"},     {3 * 3600, "3小时前"},  {23 * 3600 + 59 * 60, "23小时前"},
      {24 * 3600, "1天前"},  {47 * 3600 + 59 * 60, "1天前"}, {48 * 3600, "2天前"}, {72 * 3600, "3天前"},
      {-30, "刚刚"},         {-59, "刚刚"},         {-60, "-1分钟前"},     {-300, "-5分钟前"},
      {-3 * 3600, "-180分钟前"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ago);
    EXPECT_EQ(Date_TimestampTo_FrontOf_DD_HH_mm_Timestamp(kdwStamp(now - c.ago)), c.text);
    EXPECT_EQ(GetFrontDateWithTimestamp(kdwStamp(now - c.ago)), c.text);
    // The 13-digit form loses its milliseconds.
    EXPECT_EQ(Date_TimestampTo_FrontOf_DD_HH_mm_Timestamp(kdwStampMs(now - c.ago)), c.text);
  }
  // No number: 1970.
  EXPECT_EQ(GetFrontDateWithTimestamp("abc"), std::to_string(static_cast<long long>(now / 86400)) + "天前");
  // Far outside any date: still a text, no undefined conversion.
  EXPECT_FALSE(GetFrontDateWithTimestamp("-1e300").empty());
  // The difference is hugely negative here, so the minutes saturate at the smallest int64_t. The
  // call above takes the days branch and saturates at the largest.
  EXPECT_FALSE(GetFrontDateWithTimestamp("1e300").empty());
}

TEST(KDWDate, DateTextsInTheDeviceZone) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  // One-digit month, day, hour, minute and second show that the texts are padded with zeros, which
  // the cuts by position need.
  const double t = newsMoment(2016, 7, 5, 9, 3, 7);
  const std::string s = kdwStamp(t), ms = kdwStampMs(t);
  EXPECT_EQ(DateWithTimestamp(s), "2016-07-05 09:03:07");
  EXPECT_EQ(Date_TimestampTo_YYYY_MM_DD_HH_mm_ss_Timestamp(ms), "2016-07-05 09:03:07");
  EXPECT_EQ(DateWithTimestransfer(s), "07-05 09:03");
  EXPECT_EQ(Date_TimestampTo_MM_DD_HH_mm_Timestamp(ms), "07-05 09:03");
  EXPECT_EQ(Date_TimestampTo_HH_mm_Timestamp(s), "09:03");
  EXPECT_EQ(Date_MM_DD_Timestamp(s), "07-05");
  // A text that is no number is 1970-01-01 08:00 in Shanghai.
  EXPECT_EQ(DateWithTimestamp("x"), "1970-01-01 08:00:00");
  // A moment the formatter cannot write.
  EXPECT_EQ(Date_TimestampTo_HH_mm_Timestamp("1e999"), "时间错误");
  EXPECT_EQ(Date_MM_DD_Timestamp("1e999"), "时间错误");

  // London is at UTC+1 in July and Shanghai at UTC+8, so the same moment reads seven hours
  // earlier.
  ns::setDeviceTimeZone("Europe/London");
  EXPECT_EQ(DateWithTimestamp(s), "2016-07-05 02:03:07");
  EXPECT_EQ(Date_TimestampTo_HH_mm_Timestamp(s), "02:03");
}

TEST(KDWDate, CurrentDateFollowsTheClockAndZone) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  // Half an hour after midnight in Shanghai is still the day before in UTC, which the last check
  // uses.
  const double now = newsMoment(2016, 7, 5, 0, 30, 0);
  gcd::TestClockScope clock(now);
  EXPECT_EQ(CurrentDate(), "2016-07-05 00:30:00");
  EXPECT_EQ(Date_CurrentDate_YYYY_MM_DD_HH_mm_ss(), CurrentDate());
  EXPECT_EQ(CurrentDateTimestamp(), kdwStamp(now));
  EXPECT_EQ(Date_CurrentTimestamp(), kdwStamp(now));
  // After 1.5 seconds the timestamp has moved by 1, because the half second is truncated.
  clock.advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(CurrentDateTimestamp(), kdwStamp(now + 1));
  ns::setDeviceTimeZone("UTC");
  EXPECT_EQ(CurrentDate(), "2016-07-04 16:30:01");
}

TEST(KDWDate, TodayTests) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  const double now = newsMoment(2016, 7, 5, 0, 30, 0);
  gcd::TestClockScope clock(now);
  struct Case {
    const char* monthDay;
    // Two separate answers, because a text of the wrong length is false for both tests.
    bool today, notToday;
  };
  const Case cases[] = {
      {"07-05", true, false}, {"07-04", false, true}, {"08-05", false, true},
      {"7-5", false, false},  {"07-051", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.monthDay);
    EXPECT_EQ(Date_IsToday_MM_DD(c.monthDay), c.today);
    EXPECT_EQ(Date_NotToday_MM_DD(c.monthDay), c.notToday);
  }
  // One minute earlier is 00:29 of the same day.
  EXPECT_TRUE(Date_IsToday_Timestamp(kdwStamp(now - 60)));
  EXPECT_TRUE(Date_NotToday_Timestamp(kdwStamp(now - 3600)));  // 23:30 of the day before
  // The error text has four characters and so fails the length test of both functions.
  EXPECT_FALSE(Date_IsToday_Timestamp("1e999"));
  EXPECT_FALSE(Date_NotToday_Timestamp("1e999"));
  // In UTC it is still the 4th.
  ns::setDeviceTimeZone("UTC");
  EXPECT_TRUE(Date_IsToday_MM_DD("07-04"));
  // The moment is 15:30 on the 4th in UTC, so the answer that was false in Shanghai turns true
  // with the zone.
  EXPECT_TRUE(Date_IsToday_Timestamp(kdwStamp(now - 3600)));
}

TEST(KDWDate, ChinaStandardTimeTextToTimestamp) {
  const std::string expected = kdwStamp(newsMoment(2016, 7, 5, 9, 3, 7));
  // The second "0" is a real result, since 08:00 at UTC+8 is the start of 1970. The later ones
  // stand for texts that do not parse: no time of day, a month 13, no date at all.
  const std::pair<const char*, std::string> cases[] = {
      {"2016-07-05 09:03:07", expected},
      {"1970-01-01 08:00:00", "0"},
      {"2016-07-05", "0"},
      {"2016-13-05 09:03:07", "0"},
      {"garbage", "0"},
      {"", "0"},
  };
  // Two device zones far apart show that the reading does not depend on the device's zone.
  for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
    ns::setDeviceTimeZone(zone);
    for (const auto& [text, out] : cases) EXPECT_EQ(Date_TimeTo_Timestamp_YYYY_MM_DD_HH_mm_ss(text), out) << text << zone;
  }
}

}  // namespace
