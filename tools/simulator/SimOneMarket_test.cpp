// One market behind every screen: for every demo instrument the daily K-line bars, the
// minutes of today and of the past days, and the quote come from one chain of days. The
// newest bar is today's quote, the bar before closes at the quote's previous close, each day
// starts from the close before it, and a share's day stays inside its ten per cent limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "SimKLine.h"
#include "SimMarket.h"
#include "SimTrend.h"

namespace {

TEST(SimOneMarket, BarsMinutesAndQuotesOfEveryInstrumentAgree) {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::KLine kline(sim, market, false);
  kvxsim::Trend trend(sim, market, false);
  // While it trades, and after the close.
  for (kvxsim::MarketTime t : {kvxsim::MarketTime{20170322, 10, 31}, kvxsim::MarketTime{20170322, 15, 30}}) {
    market.setTime(t);
    for (const auto& i : market.instruments()) {
      SCOPED_TRACE(i.code + " at " + std::to_string(t.hour) + ":" + std::to_string(t.minute));
      const kvxsim::Quote q = market.quote(i);
      if (!q.trading) continue;  // suspended, or a session not yet open
      // Forward-adjusted: the market's own prices on every day.
      const auto bars = kline.bars(i, 0, 0, 1);
      ASSERT_GE(bars.size(), 30u);
      const kvxsim::KBar& today = bars.back();
      ASSERT_EQ(today.date, t.date);
      EXPECT_EQ(today.close, q.last);
      EXPECT_EQ(today.open, q.open);
      EXPECT_EQ(today.high, q.high);
      EXPECT_EQ(today.low, q.low);
      EXPECT_EQ(today.volume, q.volume);
      EXPECT_EQ(bars[bars.size() - 2].close, i.prevClose);  // the header's 昨收
      const bool limited = i.cls == kvxsim::Class::Share && i.session == kvxsim::Session::Exchange;
      const int32_t tick = i.tick();
      for (size_t k = bars.size() - 30; k < bars.size(); ++k) {
        const int32_t prev = bars[k - 1].close;
        ASSERT_EQ(market.prevCloseOn(i, bars[k].date), k + 1 == bars.size() ? i.prevClose : prev) << bars[k].date;
        if (!limited) continue;
        const int32_t band = std::max(prev / 10 / tick * tick, tick);
        EXPECT_LE(bars[k].high, prev + band) << bars[k].date;
        EXPECT_GE(bars[k].low, prev - band) << bars[k].date;
      }
      // The minutes: today's end at the quote, a past day's at its bar's close.
      const auto minutes = trend.minutes(i, t);
      ASSERT_FALSE(minutes.empty());
      EXPECT_EQ(minutes.back().price, q.last);
      const kvxsim::KBar& before = bars[bars.size() - 3];
      const auto past = trend.dayMinutes(i, before.date);
      ASSERT_FALSE(past.empty()) << before.date;
      EXPECT_EQ(past.back().price, before.close) << before.date;
      const int32_t pastHigh = std::max_element(past.begin(), past.end(), [](const auto& a, const auto& b) {
                                 return a.price < b.price;
                               })->price;
      EXPECT_LE(pastHigh, before.high) << before.date;
    }
  }
}

// One history at every moment: the Friday the weekend and Monday's pre-open show (every
// quote, and the charts' bars) is the Friday Monday trades from: its close is Monday's 昨收,
// its bar and the days before it are Monday's bars.
TEST(SimOneMarket, TheWeekendAndThePreOpenShowTheFridayMondayTradesFrom) {
  using namespace std::chrono;
  auto beijing = [](int day, int hour, int minute) {  // December 2026
    return sys_days{year{2026} / December / day} + hours(hour - 8) + minutes(minute);
  };
  constexpr int32_t kFriday = 20261225;
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::KLine kline(sim, market, false);
  const char* charted[] = {"600005", "600000", "300001", "1A0001", "2A01"};
  // The daily bars up to Friday's, oldest first.
  auto upToFriday = [&](const kvxsim::Instrument& i) {
    auto bars = kline.bars(i, 0, 0, 1);
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](const kvxsim::KBar& b) { return b.date > kFriday; }),
               bars.end());
    if (bars.size() > 5) bars.erase(bars.begin(), bars.end() - 5);
    return bars;
  };
  auto at = [&](sys_time<minutes> t) { market.followClock([t] { return system_clock::time_point(t); }); };
  at(beijing(28, 10, 30));
  std::map<std::string, int32_t> mondayPrev;
  for (const auto& i : market.instruments()) mondayPrev[i.code] = market.quote(i).prevClose;
  std::map<std::string, std::vector<kvxsim::KBar>> mondayBars;
  for (const char* code : charted) mondayBars[code] = upToFriday(*market.find(code));
  ASSERT_EQ(mondayBars["600005"].back().date, kFriday);
  EXPECT_EQ(mondayBars["600005"].back().close, mondayPrev["600005"]);

  for (auto moment : {beijing(26, 10, 0), beijing(27, 10, 0), beijing(28, 9, 0)}) {
    at(moment);
    ASSERT_EQ(market.now().date, kFriday);
    for (const auto& i : market.instruments()) {
      SCOPED_TRACE(i.code + " on the " +
                   std::to_string(year_month_day{floor<days>(moment + hours(8))}.day().operator unsigned()));
      const kvxsim::Quote q = market.quote(i);
      if (!q.trading) continue;  // suspended
      EXPECT_EQ(q.last, mondayPrev[i.code]);
      // Friday's own move: against Thursday's close, the bar before.
      EXPECT_EQ(q.prevClose, market.prevCloseOn(i, kFriday));
    }
    for (const char* code : charted) {
      SCOPED_TRACE(code);
      const auto bars = upToFriday(*market.find(code));
      const auto& monday = mondayBars[code];
      ASSERT_EQ(bars.size(), monday.size());
      for (size_t k = 0; k < bars.size(); ++k) {
        EXPECT_EQ(bars[k].date, monday[k].date);
        EXPECT_EQ(bars[k].open, monday[k].open) << bars[k].date;
        EXPECT_EQ(bars[k].high, monday[k].high) << bars[k].date;
        EXPECT_EQ(bars[k].low, monday[k].low) << bars[k].date;
        EXPECT_EQ(bars[k].close, monday[k].close) << bars[k].date;
        EXPECT_EQ(bars[k].volume, monday[k].volume) << bars[k].date;
      }
      EXPECT_EQ(market.quote(*market.find(code)).prevClose, bars[bars.size() - 2].close);
    }
    // A sector's Friday moved with its member shares then as it does while trading.
    for (const auto& sector : market.instruments()) {
      if (sector.cls != kvxsim::Class::Sector) continue;
      double sum = 0;
      int members = 0;
      for (const auto& share : market.instruments())
        if (share.cls == kvxsim::Class::Share && share.industryCode == sector.code && !share.suspended) {
          const kvxsim::Quote q = market.quote(share);
          sum += static_cast<double>(q.change()) / q.prevClose;
          ++members;
        }
      if (members == 0) continue;
      const kvxsim::Quote q = market.quote(sector);
      EXPECT_NEAR(static_cast<double>(q.change()) / q.prevClose, sum / members, 0.003) << sector.code;
    }
  }
}

}  // namespace
