#pragma once
// Small helpers shared by the framework: date texts, source-file names, rounding, a safe
// rectangle inset, hexadecimal digits and the status-bar height.
//
// No state: any thread; kvxStatusBarHeight reads the device facts.
//
//   kvxFormatDate("yyyyMMdd", 0);             // today in the device's time zone
//   kvxRoundToLong(-2.5);                     // -3
//   kvxSourceFileName("a/kvxMobStats.m");     // "kvxMobStats"
#include <cstdint>
#include <string>
#include <string_view>

#include "device/Device.h"

// The time (seconds since 1970; exactly 0 means now) in the pattern (empty: "yMdHms"),
// Gregorian calendar, the device's time zone, ASCII digits.
std::string kvxFormatDate(std::string_view format, double seconds);

// The file-name part of a path with its extension removed ("a/kvxMobStats.m" gives
// "kvxMobStats"); a function name such as "-[kvxMobStats init]" comes back whole. The copy
// flag of the original only decided whether the bytes were copied; the result always owns them.
std::string kvxSourceFileName(const char* path, bool bCopy = true);

// Rounded half away from zero.
int64_t kvxRoundToLong(double x);

// The rectangle inset by dx on the left and right and dy on the top and bottom; the
// rectangle unchanged when the inset would leave a negative width or height.
dev::Rect kvxCGRectInset(const dev::Rect& rect, double dx, double dy);

// 0-9 for the digits, 10-35 for the letters of either case, -1 for anything else.
int kvxHexDigitValue(int c);

// The status bar's thickness in points: 0 when hidden, the frame's width in landscape.
double kvxStatusBarHeight();
