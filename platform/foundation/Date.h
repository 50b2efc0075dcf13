#pragma once
// Dates: the current moment, the device time zone, and formatting and parsing with the
// platform's date-pattern letters ("yyyyMMdd", "yyyy-MM-dd HH:mm:ss", "HH:mm", "yMdHms", ...)
// through ICU's SimpleDateFormat (Gregorian calendar, POSIX locale, ASCII digits).
//
// The device zone is kept under a lock: any thread; a formatter is used by one thread at a
// time.
//
//   ns::DateFormatter f("yyyyMMdd");
//   std::string today = f.stringFromDate(ns::dateNow());  // in the device zone
//   auto d = f.dateFromString("20170322");                 // nullopt for "2017-03-22"
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace ns {

// Now, from the dispatch clock: real time, or the test clock while a test has installed it.
Date dateNow();

// The device time zone, "Asia/Shanghai" unless set. False (and unchanged) for an unknown id.
bool setDeviceTimeZone(std::string_view olsonId);
std::string deviceTimeZone();
// Back to "Asia/Shanghai" (tests).
void resetDatesForTests();

inline double timeIntervalSinceReferenceDate(Date d) { return d.secondsSince1970 - 978307200.0; }
inline Date dateWithTimeIntervalSinceNow(double seconds) {
  return Date{dateNow().secondsSince1970 + seconds};
}

// A formatter with a fixed pattern and time zone (empty: the device zone when used).
class DateFormatter {
 public:
  explicit DateFormatter(std::string pattern = "yyyy-MM-dd HH:mm:ss", std::string timeZone = {})
      : pattern_(std::move(pattern)), timeZone_(std::move(timeZone)) {}
  void setDateFormat(std::string pattern) { pattern_ = std::move(pattern); }
  void setTimeZone(std::string timeZone) { timeZone_ = std::move(timeZone); }
  const std::string& dateFormat() const { return pattern_; }

  std::string stringFromDate(Date d) const;
  // The whole text must match the pattern; nullopt otherwise.
  std::optional<Date> dateFromString(std::string_view text) const;

 private:
  std::string pattern_;
  std::string timeZone_;
};

std::string formatDate(Date d, std::string_view pattern, std::string_view timeZone = {});
std::optional<Date> parseDate(std::string_view text, std::string_view pattern, std::string_view timeZone = {});

// Seconds since the last local midnight in the zone (fraction kept).
double secondsOfDay(Date d, std::string_view timeZone = {});
// Seconds since the last UTC midnight: the reference-date seconds minus 86400 times their
// whole days (the platform's "seconds since today").
double secondsOfDayUTC(Date d);

struct DateComponents {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 0;  // 1 = Sunday .. 7 = Saturday (read only)
};
DateComponents dateComponents(Date d, std::string_view timeZone = {});
// From year..millisecond in the zone; nullopt for out-of-range fields.
std::optional<Date> dateFromComponents(const DateComponents& c, std::string_view timeZone = {});

}  // namespace ns
