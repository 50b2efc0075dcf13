#include "SimCalendar.h"

#include <gtest/gtest.h>

#include "SimMarket.h"
#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"
#include "dispatch/Clock.h"

namespace {

TEST(SimCalendar, TheExchangesHolidaysAreNoTradingDays) {
  struct Case {
    int32_t date;
    bool trading;
  } cases[] = {
      {20261231, true},  {20270101, false},  // New Year's Day, a Friday
      {20270102, false}, {20270104, true},   // the weekend after it
      {20260213, true},  {20260216, false},  // 2026: the eve of the lunar new year (Feb 16)
      {20260223, false}, {20260224, true},   // through its sixth day (Feb 23)
      {20270204, true},  {20270205, false},  // 2027: the eve (Feb 5) through Feb 12
      {20270212, false}, {20270215, true},  {20250128, false}, {20250205, true},  // 2025's week as the exchange kept it
      {20261001, false}, {20261007, false}, {20261008, true},                     // the National Day week
      {20261228, true},  {20261226, false},                                       // a Monday, a Saturday
  };
  for (const auto& c : cases) EXPECT_EQ(kvxsim::Market::isTradingDay(c.date), c.trading) << c.date;
  // The days counted back and the market's resting clock skip them too.
  EXPECT_EQ(kvxsim::Market::tradingDays(20270104, 3), (std::vector<int32_t>{20261230, 20261231, 20270104}));
  const kvxsim::MarketTime newYear = kvxsim::Market::restingAt({20270101, 10, 30});
  EXPECT_EQ(newYear, (kvxsim::MarketTime{20261231, 23, 59}));
  EXPECT_EQ(kvxsim::Market::restingAt({20260224, 9, 0}), (kvxsim::MarketTime{20260213, 23, 59}));
  // Forward too, past a festival week and its weekends: where the next session opens.
  EXPECT_EQ(kvxsim::Market::nextTradingDay(20270204), 20270215);
  EXPECT_EQ(kvxsim::Market::nextTradingDay(20260213), 20260224);
  EXPECT_EQ(kvxsim::simNextTradingMinute({20270204, 15, 30}), (kvxsim::MarketTime{20270215, 9, 31}));
}

// The trading days the query lists count from today (a history's range, the day before, a
// repo's maturity) pass over the holidays as the market does.
TEST(SimCalendar, TradingDaysCountedFromTodaySkipTheHolidays) {
  struct Case {
    const char* now;  // Beijing time
    int back;
    const char* day;
  } cases[] = {
      {"2027-01-04T10:00", 1, "20261231"},                                        // the Monday after New Year's Day
      {"2027-01-04T10:00", 2, "20261230"},  {"2027-01-02T10:00", 1, "20261231"},  // the Saturday after it
      {"2026-02-24T10:00", 1, "20260213"},   // the first day after the festival week
      {"2026-12-31T10:00", -1, "20270104"},  // ahead, past the holiday
      {"2026-12-30T10:00", -2, "20270104"}, {"2026-12-28T10:00", 1, "20261225"},  // an ordinary Monday
      {"2026-12-28T10:00", 0, "20261228"},
  };
  for (const auto& k : cases) {
    const auto now = gcd::parseClockMoment(k.now);
    ASSERT_TRUE(now) << k.now;
    gcd::TestClockScope clock(*now);
    EXPECT_EQ(kvxsim::simTradingDayBack(k.back), k.day) << k.now << " " << k.back;
  }
}

}  // namespace
