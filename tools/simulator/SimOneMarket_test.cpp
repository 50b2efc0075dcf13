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
#include "SimQuoteViews.h"
#include "SimRanking.h"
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

namespace {

// One history across a week: each trading day is made once, at its close, and every later
// moment up to the Monday after the New Year holiday (the holiday and the weekend included)
// reads every past day the same: its daily bar, its minutes, its ticks (the last one the
// quote's 现手), its close as the next trading day's 昨收, and the lists rest on the last
// day's figures.
TEST(SimOneMarket, EachPastDayReadsTheSameFromEveryLaterDay) {
  using namespace std::chrono;
  auto beijing = [](int32_t date, int hour, int minute) {
    const sys_days d{year{date / 10000} / month{unsigned(date / 100 % 100)} / day{unsigned(date % 100)}};
    return sys_time<minutes>{d + hours(hour - 8) + minutes(minute)};
  };
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::KLine kline(sim, market, false);
  kvxsim::Trend trend(sim, market, false);
  kvxsim::QuoteViews views(sim, market, false);
  const char* codes[] = {"600005", "600001", "300001", "000002", "1A0001", "BK0475", "BK0479", "01601", "510001"};
  struct Day {
    kvxsim::KBar bar;
    std::vector<kvxsim::TrendMinute> minutes;
    std::vector<kvxsim::Tick> ticks;
  };
  std::map<std::string, std::map<int32_t, Day>> made;
  std::map<int32_t, ns::Dictionary> lists;  // the ranking's fields of the codes, by day made
  std::vector<const kvxsim::Instrument*> listed;
  for (const char* code : codes) listed.push_back(market.find(code));
  const std::pair<int32_t, int> moments[] = {{20261228, 16 * 60}, {20261229, 16 * 60}, {20261230, 16 * 60},
                                             {20261231, 16 * 60}, {20270101, 10 * 60}, {20270102, 10 * 60},
                                             {20270103, 10 * 60}, {20270104, 9 * 60},  {20270104, 10 * 60 + 30},
                                             {20270104, 16 * 60}, {20270105, 16 * 60}, {20270106, 12 * 60}};
  int32_t lastMade = 0;
  for (const auto& [date, minute] : moments) {
    const auto moment = beijing(date, minute / 60, minute % 60);
    market.followClock([moment] { return system_clock::time_point(moment); });
    const kvxsim::MarketTime now = market.now();
    SCOPED_TRACE("seen on " + std::to_string(date) + " at " + std::to_string(minute));
    for (const char* code : codes) {
      const kvxsim::Instrument& i = *market.find(code);
      SCOPED_TRACE(code);
      for (int rights : {0, 1}) {
        const auto bars = kline.bars(i, 0, 0, rights);
        for (const auto& [day, was] : made[code]) {
          if (rights != 1) break;
          const auto at = std::find_if(bars.begin(), bars.end(), [day = day](const auto& b) { return b.date == day; });
          ASSERT_NE(at, bars.end()) << day;
          EXPECT_EQ(at->open, was.bar.open) << day;
          EXPECT_EQ(at->high, was.bar.high) << day;
          EXPECT_EQ(at->low, was.bar.low) << day;
          EXPECT_EQ(at->close, was.bar.close) << day;
          EXPECT_EQ(at->volume, was.bar.volume) << day;
          // Each close is the next trading day's previous close.
          EXPECT_EQ(market.prevCloseOn(i, kvxsim::Market::nextTradingDay(day)), was.bar.close) << day;
          const auto minutes = trend.dayMinutes(i, day);
          ASSERT_EQ(minutes.size(), was.minutes.size()) << day;
          for (size_t k = 0; k < minutes.size(); ++k) {
            EXPECT_EQ(minutes[k].price, was.minutes[k].price) << day << " " << k;
            EXPECT_EQ(minutes[k].volume, was.minutes[k].volume) << day << " " << k;
          }
          const auto ticks = views.ticks(i, {day, 23, 59});
          ASSERT_EQ(ticks.size(), was.ticks.size()) << day;
          for (size_t k = 0; k < ticks.size(); ++k) EXPECT_EQ(ticks[k].price, was.ticks[k].price) << day << " " << k;
        }
      }
      // The quote's previous close is the close of the trading day before its own.
      const kvxsim::Quote q = market.quote(i);
      // The quote's 现手 is the tick list's last trade, at every moment.
      if (const auto ticks = views.ticks(i, now); q.trading && !ticks.empty()) {
        EXPECT_EQ(q.lastTradeVolume, ticks.back().volume);
      }
      const auto before = kvxsim::Market::tradingDays(now.date, 2);
      if (made[code].count(before.front())) {
        EXPECT_EQ(q.prevClose, made[code][before.front()].bar.close);
      }
      if (now.date == date && now.hour >= 15) {
        // The day at its close, made once.
        Day d;
        d.bar = kline.bars(i, 0, 0, 1).back();
        ASSERT_EQ(d.bar.date, date);
        EXPECT_EQ(d.bar.close, q.last);
        d.minutes = trend.dayMinutes(i, date);
        d.ticks = views.ticks(i, now);
        // The ticks end with the close: at the session's end, at the header's price.
        ASSERT_FALSE(d.ticks.empty());
        EXPECT_EQ(d.ticks.back().price, q.last);
        EXPECT_EQ(d.ticks.back().volume, q.lastTradeVolume);
        if (i.session == kvxsim::Session::Exchange) {
          EXPECT_EQ(d.ticks.back().hour * 100 + d.ticks.back().minute, 1500);
        }
        made[code][date] = std::move(d);
      } else if (now.date != date || now.hour >= 15) {
        // At rest (a holiday, a weekend, before the open): the last day's close and move.
        ASSERT_TRUE(made[code].count(now.date)) << now.date;
        EXPECT_EQ(q.last, made[code][now.date].bar.close);
        EXPECT_EQ(q.high, made[code][now.date].bar.high);
        EXPECT_EQ(q.volume, made[code][now.date].bar.volume);
        EXPECT_EQ(q.lastTradeVolume, made[code][now.date].ticks.back().volume);
      }
    }
    // The lists (rankings, the market page, the recently viewed) show what that day showed.
    const ns::Dictionary list = kvxsim::rankingListFields(market, listed);
    if (now.date == date && now.hour >= 15) {
      lists[date] = list;
      lastMade = date;
    } else if (now.date != date) {
      ASSERT_EQ(now.date, lastMade);
      EXPECT_TRUE(list == lists[lastMade]);
    }
  }
  EXPECT_EQ(made["600005"].size(), 6u);
}

}  // namespace
