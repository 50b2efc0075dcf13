#pragma once
// Time texts of the messaging library. Message times travel as
// "yyyy-MM-dd'T'HH:mm:ss.SSSZ", written in the device time zone with its offset, always
// in the Gregorian calendar with ASCII digits. "Now" is the dispatch clock.
// Any thread: each call makes its own formatter; the 12-hour answer per locale is cached
// under a lock.
// Example:
//   auto sent = JQIMDateHelper::stringToDate("2026-12-20T09:30:00.000+0800");
//   auto label = JQIMDateHelper::formattedTime("2026-12-20T09:30:00.000+0800");
//   std::string wire = JQIMDateHelper::formatDate(JQIMDateHelper::now(), kJQIMWireTimeFormat);
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"
#include "foundation/Value.h"

inline constexpr const char* kJQIMWireTimeFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

class JQIMDateHelper {
 public:
  static std::string formatDate(ns::Date date, std::string_view format);
  static std::optional<ns::Date> stringToDate(std::string_view text);
  // Absent for the null marker or a text that does not match the pattern.
  static std::optional<ns::Date> stringToDate(const ns::Value& text, std::string_view format);
  static ns::DateFormatter dateFormatterWithFormat(std::string_view format);
  // The chat-list label of a wire time: today "HH:mm" (or the 12-hour day-part forms),
  // yesterday "昨天HH:mm", other days "MM-dd HH:mm" ("MM-dd" on a 12-hour clock); days are
  // calendar days of the device time zone. Absent when the text does not parse.
  static std::optional<std::string> formattedTime(std::string_view wireTime);
  static std::string prettyDateWithReference(ns::Date date);
  // Counts above 1.4e11 are milliseconds, others seconds.
  static ns::Date dateWithTimeIntervalInMilliSecondSince1970(double count);

  // Whether the device locale prefers a 12-hour clock (its "j" skeleton shows an am/pm mark).
  static bool uses12HourClock();
  static ns::Date now();
};
