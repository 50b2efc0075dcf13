/*
 * Turns the market's quotes into minute series and the two answers built on them. minutes() walks
 * the clock and makes a record per trading minute, dayMinutes() chooses between the running day
 * and a padded past one, and minutesAnswer() joins the days and packs them. fundFlowAnswer()
 * derives its amounts from the same minutes. The random-looking parts are hashed from code and
 * position, for the lead from the date too, so a repeated request finds the same values and a
 * client can go on from a StartPos.
 */
#include "SimTrend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>

#include "SimQuoteEncode.h"
#include "foundation/Value.h"

namespace kvxsim {

namespace {

// Lowest byte first on any host: 258 becomes 02 01 00 00. The cast to unsigned keeps the shifts
// well defined for negative offsets.
void simTrendPut32(ns::Data& d, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The splitmix64 step: neighbouring inputs such as salt + 1 and salt + 2 give unrelated results,
// without any generator state to keep.
uint64_t simTrendMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Xors in a byte and then multiplies, so the order of the characters counts. Unlike std::hash, the
// value is fixed by this code and does not change with the library.
uint64_t simTrendCodeHash(const std::string& code) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ULL;
  return h;
}

std::string simTrendClock(int minuteOfDay) {
  char buf[8];
  // The hour wraps because the last record of an all-day session lies at minute 1440, written as
  // "00:00"; 631 gives "10:31".
  std::snprintf(buf, sizeof buf, "%02d:%02d", (minuteOfDay / 60) % 24, minuteOfDay % 60);
  return buf;
}

}  // namespace

Trend::Trend(Server& server, Market& market, bool doInstall) : server_(server), market_(market) {
  if (doInstall) install();
}

void Trend::install() {
  for (int action : {20109, 20118}) handlers_.add(action, [this](const Request& r) { return answer(r); });
}

Answer Trend::answer(const Request& req) {
  switch (req.action) {
    case 20109: return minutesAnswer(req);
    case 20118: return fundFlowAnswer(req);
    default: return simNoService(req);
  }
}

std::string Trend::periods(Session s) {
  switch (s) {
    case Session::Exchange: return "09:30|11:30|13:00|15:00|";
    case Session::HongKong: return "09:30|12:00|13:00|16:00|";
    case Session::AllDay: return "00:00|24:00|";
  }
  return "";
}

// One more than the trading minutes of the whole day, for the open at position 0: 240 + 1 = 241
// for Exchange.
int Trend::positions(Session s) { return Market::tradingMinutes(s, 24 * 60) + 1; }

std::vector<TrendMinute> Trend::minutes(const Instrument& i, MarketTime t) const {
  std::vector<TrendMinute> out;
  int now = t.minuteOfDay();
  // The count of trading minutes already dealt with. A clock minute that does not raise it, as in
  // the lunch break, adds no record.
  int before = i.session == Session::AllDay ? 0 : Market::tradingMinutes(i.session, 0);
  uint32_t lastVolume = 0;
  uint64_t salt = simTrendCodeHash(i.code) ^ static_cast<uint64_t>(t.date);
  // The pull back to 0 is an integer division, so it sets in from 8 points on. From 15 the next
  // value is 14 plus -2 to 2, held to 15 at most.
  int32_t lead = 0;
  auto add = [&](const Quote& q, int minuteOfDay, bool open) {
    TrendMinute m;
    m.price = open ? q.open : q.last;
    m.average = open ? q.open : q.average;
    m.volume = open ? 0 : static_cast<int32_t>(std::min<uint64_t>(q.volume - lastVolume, INT32_MAX));
    // q.volume is the day's running total, so a record holds the difference: totals of 500 and
    // then 800 give 300.
    if (!open) lastVolume = q.volume;
    // A slow walk back towards 0 within a few points: the bars stand beside the price line
    // from the pane's middle (100 would reach an edge), not over it.
    lead = std::clamp<int32_t>(lead - lead / 8 + static_cast<int32_t>(simTrendMix(salt + out.size()) % 5) - 2, -15, 15);
    m.lead = lead;
    m.openInterest = q.openInterest;
    m.minuteOfDay = minuteOfDay;
    out.push_back(m);
  };
  for (int m = 0; m <= now && m < 24 * 60; ++m) {
    int s = Market::tradingMinutes(i.session, m);
    if (s <= before) continue;
    Quote q = market_.ownQuoteAt(i, {t.date, m / 60, m % 60});
    if (!q.trading) {
      // A halted minute counts as dealt with though it leaves no record; otherwise the first lunch
      // minute after it would still look new.
      before = s;
      continue;
    }
    // The open goes in once, before the first traded minute, so the series is one longer than the
    // minutes traded: 09:31 gives two records.
    if (out.empty()) add(q, i.session == Session::AllDay ? m : m - 1, true);
    add(q, i.session == Session::AllDay ? m + 1 : m, false);
    before = s;
  }
  return out;
}

std::vector<TrendMinute> Trend::dayMinutes(const Instrument& i, int32_t date) const {
  MarketTime now = market_.now();
  if (date == now.date) return minutes(i, now);
  std::vector<TrendMinute> out = minutes(i, {date, 23, 59});
  // A day halted in the morning still fills its block: flat minutes before the first trade.
  size_t want = static_cast<size_t>(positions(i.session));
  // Full blocks keep each later day at a multiple of positions(): 200 records get 41 copies of the
  // first in front. A day without any trade stays empty.
  if (!out.empty() && out.size() < want) {
    TrendMinute pad = out.front();
    pad.volume = 0;
    out.insert(out.begin(), want - out.size(), pad);
  }
  return out;
}

Answer Trend::minutesAnswer(const Request& req) {
  std::string code = req.field("StockCode");  // the five-day chart spells it "stockcode"
  const Instrument* i = market_.find(code);   // by code alone: overlays send kind 0
  if (!i) return Answer::error(-1, "unknown security " + code);
  MarketTime t = market_.now();
  Quote q = market_.quote(*i);
  const int perDay = positions(i->session);
  std::vector<int32_t> days{t.date};
  // "begindate" "-n": the last n trading days; "BeginDate" <date>: that one past day.
  std::string back = req.exactField("begindate");
  // The two names differ only in case, hence exactField(); field() also finds "stockcode" when
  // asked for "StockCode".
  std::string past = req.exactField("BeginDate");
  if (back.size() > 1 && back[0] == '-') {
    // Held to 1 to 10 days: "-5" gives five, "-99" ten.
    int n = static_cast<int>(std::clamp<int64_t>(ns::textIntegerValue(back.substr(1)), 1, 10));
    days = Market::tradingDays(t.date, n);
  } else if (!past.empty()) {
    int64_t date = ns::textIntegerValue(past);
    // An unusable date is answered without an error: a count of "0" and no Grid or BinData.
    if (date > t.date || date > INT32_MAX || !Market::isTradingDay(static_cast<int32_t>(date)))
      return Answer::reply(ns::Dictionary{{"StockCode", i->code},
                                          {"NewMarketNo", std::to_string(i->kind)},
                                          {"ErrorNo", "0"},
                                          {"StartPos", "0"},
                                          {"MaxCount", std::to_string(perDay)},
                                          {"BeginDate", periods(i->session)}});
    days = {static_cast<int32_t>(date)};
    q = market_.quoteAt(*i, {days[0], 23, 59});
    // BeginDate may name today, whose 23:59 still lies ahead of the clock, so the running quote
    // replaces it.
    if (days[0] == t.date) q = market_.quote(*i);
  }
  std::vector<TrendMinute> all;
  int32_t low = 0, high = 0, open = 0;
  std::string endDate;
  for (int32_t d : days) {
    std::vector<TrendMinute> m = dayMinutes(*i, d);
    Quote dq = d == t.date ? market_.quote(*i) : market_.quoteAt(*i, {d, 23, 59});
    if (dq.trading) {
      // 0 means no low found yet. Days without trading are left out, as they would spoil the
      // common scale.
      low = low ? std::min(low, dq.low) : dq.low;
      high = std::max(high, dq.high);
      if (!open) open = dq.open;
    }
    all.insert(all.end(), m.begin(), m.end());
    endDate += (endDate.empty() ? "" : "|") + std::to_string(d);
  }
  // A start past the end is pulled back to the size, which gives a count of 0 and an empty Grid.
  int64_t start = std::clamp<int64_t>(ns::textIntegerValue(req.field("StartPos")), 0,
                                      static_cast<int64_t>(all.size()));
  ns::Data head = trendHead(q);
  // Offsets count from the start of the head, but BinData leaves out its first 16 bytes: what is
  // put at 20 arrives at byte 4.
  auto putHead = [&head](size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) head[at + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
  };
  if (days.size() > 1) {  // one scale over the days
    putHead(20, open);
    putHead(26, low);
    putHead(38, high);
  }
  head[42] = start == 0 ? 1 : 0;  // reset: an answer from the first minute replaces all
  // Must be the low that the head carries, or the offsets would be added to the wrong price. With
  // a low of 980, a price of 1000 is packed as 20.
  const int32_t base = days.size() > 1 ? low : q.low;
  ns::Data grid, lead, interest;
  for (size_t n = static_cast<size_t>(start); n < all.size(); ++n) {
    simTrendPut32(grid, all[n].price - base);
    simTrendPut32(grid, all[n].average - base);
    simTrendPut32(grid, all[n].volume);
    simTrendPut32(lead, all[n].lead);
    simTrendPut32(interest, all[n].openInterest);
  }
  int64_t count = static_cast<int64_t>(all.size()) - start;
  std::string prop(19, '0');
  if (i->margin) prop[0] = '1';
  ns::Dictionary f{{"StockCode", i->code},
                   {"NewMarketNo", std::to_string(i->kind)},
                   {"ErrorNo", std::to_string(count)},
                   {"StartPos", std::to_string(start)},
                   {"MaxCount", std::to_string(perDay * static_cast<int>(days.size()))},
                   {"BeginDate", periods(i->session)},
                   {"EndDate", endDate},
                   {"BinData", i->code + "|" + simBase64(head.data() + 16, head.size() - 16)},
                   {"Grid", simBase64(grid)},
                   {"WTAccount", wtAccountText(q)},
                   {"AnswerNo", answerNoText(q)},
                   {"StockProp", prop}};
  std::string add = quoteAddText(q);
  if (!add.empty()) f.set("QuoteAdd", add);
  if (i->cls == Class::Index || i->cls == Class::Sector) f.set("Lead", simBase64(lead));
  if (i->cls == Class::Futures || i->cls == Class::OuterFutures) f.set("ChiCangL", simBase64(interest));
  if (i->cls == Class::HongKong) {
    f.set("ZXID", "2");
    std::string account = req.field("Account");
    if (!account.empty()) {
      f.set("Account", account);
      f.set("Ggt_rights", "1");
      f.set("Ggt_rightsEndDate", "20171231");
    }
  }
  return Answer::reply(std::move(f));
}

std::string Trend::flowText(double tenThousands) {
  char buf[48];
  // The size is tested without its sign, so outflows change unit too: -12000 becomes "-1.20亿".
  if (std::fabs(tenThousands) >= 10000)
    std::snprintf(buf, sizeof buf, "%.2f亿", tenThousands / 10000);
  else
    std::snprintf(buf, sizeof buf, "%.2f万", tenThousands);
  return buf;
}

Answer Trend::fundFlowAnswer(const Request& req) {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  std::vector<TrendMinute> all = minutes(*i, market_.now());
  int64_t start = std::clamp<int64_t>(ns::textIntegerValue(req.field("StartPos")), 0,
                                      static_cast<int64_t>(all.size()));
  int64_t most = std::clamp<int64_t>(ns::textIntegerValue(req.field("MaxCount")), 0, 2000);
  // 0 and negative values, raised to 0 above, also end up here.
  if (most <= 1) most = 2000;  // the follow-up for the last row: that row again and every newer one
  uint64_t salt = simTrendCodeHash(i->code) * 31;
  std::string text = "时间|净|主|大|中|散";
  double net = 0;
  // Starts at 0 even for a later StartPos, because net is a running sum; skipped rows must still
  // be added for the first one sent to be right.
  for (size_t n = 0; n < all.size() && static_cast<int64_t>(n) < start + most; ++n) {
    // Flows follow the minute's move and volume, so the line looks like the price.
    double step = (static_cast<double>(simTrendMix(salt + n) % 2001) - 1000) * (1 + all[n].volume / 2.0e6);
    // Measured in ticks, so cheap and dear instruments weigh alike: one tick up adds 40. max()
    // keeps a tick of 0 from dividing.
    if (n > 0) step += (all[n].price - all[n - 1].price) * 40.0 / std::max(1, i->tick());
    net += step;
    if (static_cast<int64_t>(n) < start) continue;
    // main, mid and small add up to net, while big is half of main and not counted again: a net of
    // 100 gives 60, -25 and 65, with big at 30.
    double main = net * 0.6, big = net * 0.3, mid = -net * 0.25, small = net - main - mid;
    text += "\r\n" + simTrendClock(all[n].minuteOfDay) + "|" + flowText(net) + "|" + flowText(main) + "|" +
            flowText(big) + "|" + flowText(mid) + "|" + flowText(small);
  }
  return Answer::reply(ns::Dictionary{{"StockCode", i->code}, {"BinData", text}});
}

}  // namespace kvxsim
