/*
 * Reads and writes message times and turns instants into labels for people. formattedTime parses
 * the wire text, compares its calendar day in the device time zone with that of now(), and lets
 * the locale's clock preference pick a pattern, which formatDate fills in; prettyDateWithReference
 * goes by elapsed seconds instead. The one state kept between calls is the per-locale answer in
 * uses12HourClock.
 */
#include "JQIMDateHelper.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "device/Device.h"
#include "dispatch/Clock.h"

namespace {

// Days since 1970-01-01 of a civil date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last.
  y -= m <= 2;
  // Eras are the 400-year Gregorian cycles of 146097 days. The y - 399 rounds down for negative
  // years, as integer division would round towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the shifted year, from 0: for 3 May the month index is 2, (153 * 2 + 2) / 5 = 61
  // days of March and April, plus 3 - 1 gives 63.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Subtracting two of these numbers gives calendar days, also across month ends and days of 23 or
// 25 hours, where dividing seconds by 86400 would go wrong.
int64_t localDay(ns::Date d) {
  ns::DateComponents c = ns::dateComponents(d);
  return daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
}

}  // namespace

ns::Date JQIMDateHelper::now() { return ns::Date{gcd::now()}; }

std::string JQIMDateHelper::formatDate(ns::Date date, std::string_view format) { return ns::formatDate(date, format); }

std::optional<ns::Date> JQIMDateHelper::stringToDate(std::string_view text) {
  return ns::parseDate(text, kJQIMWireTimeFormat);
}

std::optional<ns::Date> JQIMDateHelper::stringToDate(const ns::Value& text, std::string_view format) {
  if (!text.isText()) return std::nullopt;
  return ns::parseDate(text.text(), format);
}

ns::DateFormatter JQIMDateHelper::dateFormatterWithFormat(std::string_view format) {
  return ns::DateFormatter(std::string(format));
}

namespace {
bool localePrefers12Hour(const std::string& id);
}  // namespace

bool JQIMDateHelper::uses12HourClock() {
  // The answer per locale is asked once: building the pattern generator is slow.
  static std::mutex m;
  static std::map<std::string, bool> known;
  std::string id = dev::facts().localeIdentifier;
  // Held while the generator is built too, so two threads do not build it for the same locale.
  std::lock_guard lock(m);
  auto it = known.find(id);
  if (it == known.end()) it = known.emplace(id, localePrefers12Hour(id)).first;
  return it->second;
}

namespace {
bool localePrefers12Hour(const std::string& id) {
  icu::Locale locale = id.empty() ? icu::Locale::getDefault() : icu::Locale(id.c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(locale, status));
  // A failure inside ICU counts as a 24-hour clock.
  if (U_FAILURE(status)) return false;
  icu::UnicodeString p = gen->getBestPattern(icu::UnicodeString("j"), status);
  if (U_FAILURE(status)) return false;
  // Quoted literals are no pattern letters.
  bool quoted = false;
  for (int32_t i = 0; i < p.length(); ++i) {
    char16_t c = p.charAt(i);
    if (c == '\'') quoted = !quoted;
    else if (!quoted && c == 'a') return true;
  }
  return false;
}
}  // namespace

std::optional<std::string> JQIMDateHelper::formattedTime(std::string_view wireTime) {
  auto t = stringToDate(wireTime);
  if (!t) return std::nullopt;
  // 0 is today and -1 yesterday; a day in the future is positive and takes the same pattern as
  // older days.
  int64_t diff = localDay(*t) - localDay(now());
  const char* pattern;
  if (!uses12HourClock()) {
    pattern = diff == 0 ? "HH:mm" : diff == -1 ? "昨天HH:mm" : "MM-dd HH:mm";
  } else if (diff == 0) {
    int hour = ns::dateComponents(*t).hour;
    // hh runs from 01 to 12, so the prefix has to tell the part of the day: 06:59 has hour 6 and
    // gives 凌晨06:59, 18:00 gives 晚上06:00.
    pattern = hour <= 6 ? "凌晨hh:mm" : hour <= 11 ? "上午hh:mm" : hour <= 17 ? "下午hh:mm" : "晚上hh:mm";
  } else {
    pattern = diff == -1 ? "昨天HH:mm" : "MM-dd";
  }
  return formatDate(*t, pattern);
}

std::string JQIMDateHelper::prettyDateWithReference(ns::Date date) {
  const std::string suffix = "前";
  double b = std::fabs(now().secondsSince1970 - date.secondsSince1970);
  // Full days of 86400 seconds, not calendar days: 23 hours ago is told in hours even if that was
  // yesterday.
  int64_t d = static_cast<int64_t>(std::floor(b / 86400));
  auto plural = [](int64_t n) { return n == 1 ? std::string() : std::string("s"); };
  if (d == 0) {
    if (b < 60) return "刚刚";
    if (b < 120) return "1分钟" + suffix;
    if (b < 3600) return std::to_string(static_cast<int64_t>(b / 60)) + "分钟" + suffix;
    if (b < 7200) return "1小时" + suffix;
    return std::to_string(static_cast<int64_t>(b / 3600)) + "小时" + suffix;
  }
  if (d < 7) return std::to_string(d) + "天" + plural(d) + suffix;
  // Weeks, months and years round up, while minutes, hours and days round down: 10 days give (10 +
  // 6) / 7 = 2 weeks, 60 days (60 + 29) / 30 = 2 months.
  int64_t w = (d + 6) / 7;
  if (w < 4) return std::to_string(w) + "周" + plural(w) + suffix;
  int64_t m = (d + 29) / 30;
  if (m < 12) return std::to_string(m) + "月" + plural(m) + suffix;
  int64_t y = (d + 364) / 365;
  return std::to_string(y) + "年" + plural(y) + suffix;
}

ns::Date JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(double count) {
  // Read as milliseconds the limit falls in June 1974, read as seconds it lies thousands of years
  // ahead, so present-day counts of either unit land on their own side.
  return ns::Date{count > 140000000000.0 ? count / 1000.0 : count};
}
