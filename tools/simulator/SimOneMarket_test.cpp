// One market behind every screen: for every demo instrument the daily K-line bars, the
// minutes of today and of the past days, and the quote come from one chain of days. The
// newest bar is today's quote, the bar before closes at the quote's previous close, each day
// starts from the close before it, and a share's day stays inside its ten per cent limits.
#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
