/*
 * Pins wire times, list labels and relative labels to fixed instants. The label tests set a device
 * locale and open a test clock at a chosen moment, so formattedTime sees a known today and a known
 * 12- or 24-hour answer; most messages are built from Shanghai wall-clock fields and sent through
 * wire() to get the text form the method takes. The expected labels hold for a device in Shanghai
 * time.
 */
#include "JQIMDateHelper.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "dispatch/Clock.h"

namespace {

// The zone is passed by name, so the instant does not depend on the device zone. The fields must
// name a real date, as the result is dereferenced unchecked.
ns::Date shanghai(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
  return *ns::dateFromComponents(ns::DateComponents{y, mo, d, h, mi, s, ms}, "Asia/Shanghai");
}

void useLocale(const char* id) {
  dev::modifyFacts([id](dev::DeviceFacts& f) { f.localeIdentifier = id; });
}

std::string wire(ns::Date d) { return JQIMDateHelper::formatDate(d, kJQIMWireTimeFormat); }

TEST(JQIMDateHelper, WireTimeRoundTrip) {
  ns::Date d = shanghai(2016, 5, 3, 14, 22, 10, 123);
  EXPECT_EQ(wire(d), "2016-05-03T14:22:10.123+0800");
  // A new device zone changes the text but not the instant: 14:22 at +0800 is 06:22 UTC, which New
  // York in May writes as 02:22 at -0400.
  ns::setDeviceTimeZone("America/New_York");
  EXPECT_EQ(JQIMDateHelper::stringToDate("2016-05-03T14:22:10.123+0800"), d);
  EXPECT_EQ(wire(d), "2016-05-03T02:22:10.123-0400");
  // The pattern has to match in full: a text without milliseconds and one without an offset are
  // both absent.
  EXPECT_EQ(JQIMDateHelper::stringToDate("2016-05-03T14:22:10+0800"), std::nullopt);
  EXPECT_EQ(JQIMDateHelper::stringToDate("2016-05-03T14:22:10.123"), std::nullopt);
  EXPECT_EQ(JQIMDateHelper::stringToDate("garbage"), std::nullopt);
  EXPECT_EQ(JQIMDateHelper::stringToDate(ns::Value(), "yyyy"), std::nullopt);
  EXPECT_TRUE(JQIMDateHelper::stringToDate(ns::Value("2016-05-03"), "yyyy-MM-dd"));
}

TEST(JQIMDateHelper, SecondsOrMilliseconds) {
  ns::Date s = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(1462256530);
  ns::Date ms = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(1462256530000.0);
  EXPECT_EQ(s, ms);
  // Exactly 1.4e11 is not above the limit and stays in seconds.
  EXPECT_EQ(JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(140000000000.0).secondsSince1970,
            140000000000.0);
}

struct LabelCase {
  ns::Date message;
  const char* label;
};

TEST(JQIMDateHelper, ListLabelsOn24HourClockCompareCalendarDays) {
  useLocale("zh_CN");
  // Checked first, since each label below depends on this answer.
  ASSERT_FALSE(JQIMDateHelper::uses12HourClock());
  gcd::TestClockScope clock(shanghai(2016, 5, 3, 14, 22).secondsSince1970);
  // Now is 14:22 on 3 May. 1 May 23:30 is less than 39 hours back, yet two calendar days, so it
  // shows its date. 4 May lies ahead, with a difference of +1, and takes the date form too.
  LabelCase cases[] = {
      {shanghai(2016, 5, 3, 8, 5), "08:05"},          {shanghai(2016, 5, 2, 8, 5), "昨天08:05"},
      {shanghai(2016, 5, 2, 23, 30), "昨天23:30"},    {shanghai(2016, 5, 1, 23, 30), "05-01 23:30"},
      {shanghai(2016, 4, 30, 8, 5), "04-30 08:05"},   {shanghai(2016, 5, 3, 0, 0), "00:00"},
      {shanghai(2016, 5, 4, 9, 0), "05-04 09:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMDateHelper::formattedTime(wire(c.message)), c.label) << c.label;
  EXPECT_EQ(JQIMDateHelper::formattedTime("not a time"), std::nullopt);
}

TEST(JQIMDateHelper, JustAfterMidnightYesterdayIsYesterday) {
  useLocale("zh_CN");
  // Ten minutes past midnight: 23:30 is only 40 minutes ago but on the day before, so a label
  // going by elapsed time would fail here.
  gcd::TestClockScope clock(shanghai(2016, 5, 3, 0, 10).secondsSince1970);
  EXPECT_EQ(JQIMDateHelper::formattedTime(wire(shanghai(2016, 5, 2, 23, 30))), "昨天23:30");
  EXPECT_EQ(JQIMDateHelper::formattedTime(wire(shanghai(2016, 5, 3, 0, 5))), "00:05");
}

TEST(JQIMDateHelper, ListLabelsOn12HourClock) {
  useLocale("en_US");
  ASSERT_TRUE(JQIMDateHelper::uses12HourClock());
  gcd::TestClockScope clock(shanghai(2016, 5, 3, 14, 22).secondsSince1970);
  // The times sit on the edges of the day parts: hour 6 is the last of 凌晨, 7 opens 上午, 12 opens 下午
  // and 18 opens 晚上. Yesterday keeps its 24-hour figure, and older days show no time.
  LabelCase cases[] = {
      {shanghai(2016, 5, 3, 6, 59), "凌晨06:59"}, {shanghai(2016, 5, 3, 7, 0), "上午07:00"},
      {shanghai(2016, 5, 3, 12, 0), "下午12:00"}, {shanghai(2016, 5, 3, 18, 0), "晚上06:00"},
      {shanghai(2016, 5, 2, 20, 0), "昨天20:00"}, {shanghai(2016, 4, 30, 8, 5), "04-30"},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMDateHelper::formattedTime(wire(c.message)), c.label) << c.label;
}

TEST(JQIMDateHelper, MessageFromAnotherZoneUsesTheDeviceCalendar) {
  useLocale("zh_CN");
  gcd::TestClockScope clock(shanghai(2016, 5, 3, 9, 0).secondsSince1970);
  // 20:30 on the 2nd in New York is 08:30 on the 3rd in Shanghai: today.
  EXPECT_EQ(JQIMDateHelper::formattedTime("2016-05-02T20:30:00.000-0400"), "08:30");
}

TEST(JQIMDateHelper, RelativeLabels) {
  gcd::TestClockScope clock(shanghai(2016, 5, 3, 14, 22).secondsSince1970);
  // Read from the test clock that the call will read as well, so the age put in is the age it
  // works out.
  double now = gcd::now();
  // 61 minutes round down to one hour, while 10 days round up to two weeks. The -90 lies in the
  // future and reads like 90 seconds ago, because the distance is taken without its sign.
  struct Case {
    double ago;
    const char* label;
  } cases[] = {{0, "刚刚"},          {90, "1分钟前"},     {59 * 60, "59分钟前"}, {61 * 60, "1小时前"},
               {3 * 3600, "3小时前"}, {86400, "1天前"},    {2 * 86400, "2天s前"},  {10 * 86400, "2周s前"},
               {-90, "1分钟前"},      {400 * 86400, "2年s前"}, {60 * 86400, "2月s前"}};
  for (const auto& c : cases) EXPECT_EQ(JQIMDateHelper::prettyDateWithReference(ns::Date{now - c.ago}), c.label) << c.ago;
}

}  // namespace
