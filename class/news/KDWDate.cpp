/*
 * Turns timestamp texts into date texts, answers whether a day is today, and words the age of a
 * moment for the news rows. Every timestamp passes through kdwTimestampSeconds first; the shorter
 * forms are then cut by position out of the fixed-width "MM-dd HH:mm" text, and the today tests
 * compare those pieces with CurrentDate. Nothing is stored between calls. Reading a full date text
 * back to seconds is the one path with its own fixed zone.
 */
#include "KDWDate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/Date.h"
#include "foundation/Text.h"
#include "foundation/Value.h"

namespace {

constexpr const char* kTimeError = "时间错误";

double kdwTimestampSeconds(std::string_view timestamp) {
  // Only the length decides: "1467680587123" has 13 characters and is read as "1467680587".
  if (ns::utf16Length(timestamp) == 13) return ns::textDoubleValue(ns::utf16Substring(timestamp, 0, 10));
  return ns::textDoubleValue(timestamp);
}

// Truncation toward zero that stays defined for any double (text from outside can hold 1e300).
int64_t kdwTruncate(double v) {
  if (std::isnan(v)) return 0;
  // 9.2e18 lies just below the largest int64_t (about 9.223e18), so a value that reaches the cast
  // fits.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

std::string kdwLong(const char* fmt, int64_t v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(v));
  return buf;
}

int kdwTwoDigits(std::string_view s, size_t at) { return ns::textIntValue(ns::utf16Substring(s, at, 2)); }

}  // namespace

std::string CurrentDate() { return ns::formatDate(ns::dateNow(), "yyyy-MM-dd HH:mm:ss"); }
std::string Date_CurrentDate_YYYY_MM_DD_HH_mm_ss() { return CurrentDate(); }

std::string CurrentDateTimestamp() { return kdwLong("%lld", kdwTruncate(ns::dateNow().secondsSince1970)); }
std::string Date_CurrentTimestamp() { return CurrentDateTimestamp(); }

std::string DateWithTimestamp(std::string_view timestamp) {
  return ns::formatDate(ns::Date{kdwTimestampSeconds(timestamp)}, "yyyy-MM-dd HH:mm:ss");
}
std::string Date_TimestampTo_YYYY_MM_DD_HH_mm_ss_Timestamp(std::string_view timestamp) {
  return DateWithTimestamp(timestamp);
}

std::string DateWithTimestransfer(std::string_view timestamp) {
  return ns::formatDate(ns::Date{kdwTimestampSeconds(timestamp)}, "MM-dd HH:mm");
}
std::string Date_TimestampTo_MM_DD_HH_mm_Timestamp(std::string_view timestamp) {
  return DateWithTimestransfer(timestamp);
}

std::string Date_TimestampTo_HH_mm_Timestamp(std::string_view timestamp) {
  std::string s = DateWithTimestransfer(timestamp);
  if (ns::utf16Length(s) != 11) return kTimeError;
  // In "07-05 09:03" the hour starts at index 6, which the length check has made certain to exist.
  return ns::substringFromIndex(s, 6);
}

std::string Date_MM_DD_Timestamp(std::string_view timestamp) {
  std::string s = DateWithTimestransfer(timestamp);
  if (ns::utf16Length(s) < 6) return kTimeError;
  return ns::substringToIndex(s, 5);
}

bool Date_IsToday_MM_DD(std::string_view monthDay) {
  if (ns::utf16Length(monthDay) != 5) return false;
  std::string today = CurrentDate();
  // The parts are compared as numbers. In "2016-07-05 00:30:00" the month stands at index 5 and
  // the day at 8.
  return kdwTwoDigits(monthDay, 0) == kdwTwoDigits(today, 5) &&
         ns::textIntValue(ns::substringFromIndex(monthDay, 3)) == kdwTwoDigits(today, 8);
}

bool Date_NotToday_MM_DD(std::string_view monthDay) {
  // The length is tested here too, since negating the other test alone would turn "7-5" into true.
  if (ns::utf16Length(monthDay) != 5) return false;
  return !Date_IsToday_MM_DD(monthDay);
}

bool Date_IsToday_Timestamp(std::string_view timestamp) { return Date_IsToday_MM_DD(Date_MM_DD_Timestamp(timestamp)); }
bool Date_NotToday_Timestamp(std::string_view timestamp) {
  return Date_NotToday_MM_DD(Date_MM_DD_Timestamp(timestamp));
}

std::string GetFrontDateWithTimestamp(std::string_view timestamp) {
  const double d = ns::dateNow().secondsSince1970 - kdwTimestampSeconds(timestamp);
  // Truncation goes toward zero, so -59 seconds gives 0 minutes and -60 gives -1.
  const int64_t minutes = kdwTruncate(d / 60);
  if (minutes <= 49) return minutes == 0 ? "刚刚" : kdwLong("%lld分钟前", minutes);
  const int64_t hours = kdwTruncate(d / 3600);
  // 50 minutes are 0 whole hours, which is why 0 and 1 share a text.
  if (hours <= 23) return hours <= 1 ? "1小时前" : kdwLong("%lld小时前", hours);
  const int64_t days = kdwTruncate(d / 86400);
  return days <= 1 ? "1天前" : kdwLong("%lld天前", days);
}

std::string Date_TimestampTo_FrontOf_DD_HH_mm_Timestamp(std::string_view timestamp) {
  return GetFrontDateWithTimestamp(timestamp);
}

std::string Date_TimeTo_Timestamp_YYYY_MM_DD_HH_mm_ss(std::string_view dateTime) {
  auto d = ns::parseDate(dateTime, "yyyy-MM-dd HH:mm:ss", "GMT+08:00");
  if (!d) return "0";
  return kdwLong("%lld", kdwTruncate(d->secondsSince1970));
}
