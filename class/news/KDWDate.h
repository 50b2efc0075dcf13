#pragma once
// The news module's date helpers (the KDW category of the platform's date): the current
// moment, timestamps as date texts, today tests and the relative times of the news rows
// ("刚刚", "5分钟前", "1小时前", "3天前"). Dates are formatted in the device's time zone
// (ns::setDeviceTimeZone) at the dispatch clock's now (the test clock in tests).
//
// Timestamps are decimal texts of seconds since 1970; a text of exactly 13 characters is
// milliseconds and loses its last 3; text that holds no number counts as 0.
//
//   row.setTime(Date_TimestampTo_FrontOf_DD_HH_mm_Timestamp(item["time"].stringValue()));
#include <string>
#include <string_view>

// Now as "yyyy-MM-dd HH:mm:ss".
std::string CurrentDate();
std::string Date_CurrentDate_YYYY_MM_DD_HH_mm_ss();
// Now in whole seconds since 1970.
std::string CurrentDateTimestamp();
std::string Date_CurrentTimestamp();
// "yyyy-MM-dd HH:mm:ss" of the timestamp.
std::string DateWithTimestamp(std::string_view timestamp);
std::string Date_TimestampTo_YYYY_MM_DD_HH_mm_ss_Timestamp(std::string_view timestamp);
// "MM-dd HH:mm" of the timestamp.
std::string DateWithTimestransfer(std::string_view timestamp);
std::string Date_TimestampTo_MM_DD_HH_mm_Timestamp(std::string_view timestamp);
// "HH:mm", or "时间错误" when the "MM-dd HH:mm" text is not 11 characters long.
std::string Date_TimestampTo_HH_mm_Timestamp(std::string_view timestamp);
// "MM-dd", or "时间错误" when the "MM-dd HH:mm" text is shorter than 6 characters.
std::string Date_MM_DD_Timestamp(std::string_view timestamp);
// "MM-dd" texts of 5 characters against today's month and day; any other length is neither.
bool Date_IsToday_MM_DD(std::string_view monthDay);
bool Date_NotToday_MM_DD(std::string_view monthDay);
bool Date_IsToday_Timestamp(std::string_view timestamp);
bool Date_NotToday_Timestamp(std::string_view timestamp);
// "刚刚" under a minute (the future's first minute too), "%li分钟前" up to 49 minutes
// (negative for the future), then "%li小时前" (at least 1) up to 23 hours, then "%li天前".
std::string GetFrontDateWithTimestamp(std::string_view timestamp);
std::string Date_TimestampTo_FrontOf_DD_HH_mm_Timestamp(std::string_view timestamp);
// "yyyy-MM-dd HH:mm:ss" read in China Standard Time (UTC+8) as whole seconds since 1970;
// "0" when the text does not parse.
std::string Date_TimeTo_Timestamp_YYYY_MM_DD_HH_mm_ss(std::string_view dateTime);
