#include "SimCalendar.h"

#include <chrono>

namespace kvxsim {

namespace {

// The first day of the lunar year (the Spring Festival), by year.
constexpr int32_t kSimSpringFestival[] = {20240210, 20250129, 20260217, 20270206, 20280126, 20290213, 20300203};

std::chrono::sys_days simCalendarDay(int32_t d) {
  using namespace std::chrono;
  return sys_days{year{d / 10000} / month{static_cast<unsigned>(d / 100 % 100)} / day{static_cast<unsigned>(d % 100)}};
}

}  // namespace

bool simExchangeHoliday(int32_t date) {
  const int md = date % 10000;
  if (md == 101) return true;                 // 元旦
  if (md >= 1001 && md <= 1007) return true;  // 国庆节
  const auto day = simCalendarDay(date);
  for (int32_t festival : kSimSpringFestival) {
    if (festival / 10000 != date / 10000) continue;
    const auto first = simCalendarDay(festival);
    // 春节: the eve through the sixth day.
    return day >= first - std::chrono::days{1} && day <= first + std::chrono::days{6};
  }
  return false;
}

}  // namespace kvxsim
