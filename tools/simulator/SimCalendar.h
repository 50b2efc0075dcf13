#pragma once
// The exchange's holidays the demo market keeps: New Year's Day, the Spring Festival week
// (from the eve of the lunar new year through its sixth day) and the National Day week
// (1 to 7 October), for the years whose lunar new year is listed (2024 to 2030). Weekends
// are no trading days either way (Market::isTradingDay).
//
//   kvxsim::simExchangeHoliday(20270101);   // true: no trading, no dragon-tiger list
#include <cstdint>

namespace kvxsim {

// Whether the date (yyyymmdd) is an exchange holiday of the demo.
bool simExchangeHoliday(int32_t date);

}  // namespace kvxsim
