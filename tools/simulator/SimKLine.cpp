#include "SimKLine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "SimQuoteEncode.h"
#include "foundation/Value.h"

namespace kvxsim {

namespace {

constexpr int kKLineDays = 760;       // about three years of weekdays
constexpr int kKLineMinuteDays = 5;   // minute bars of the latest days
constexpr int32_t kKLineExRightsDay = 616;  // a share's yearly ex-rights: the first trading day from 16 June

std::chrono::sys_days klineDay(int32_t yyyymmdd) {
  using namespace std::chrono;
  return sys_days{year{yyyymmdd / 10000} / month{static_cast<unsigned>(yyyymmdd / 100 % 100)} /
                  day{static_cast<unsigned>(yyyymmdd % 100)}};
}

int32_t klineDate(std::chrono::sys_days d) {
  using namespace std::chrono;
  year_month_day ymd{d};
  return static_cast<int32_t>(int(ymd.year()) * 10000 + unsigned(ymd.month()) * 100 + unsigned(ymd.day()));
}

int klineCloseMinute(Session s) {
  switch (s) {
    case Session::Exchange: return 15 * 60;
    case Session::HongKong: return 16 * 60;
    case Session::AllDay: return 24 * 60 - 1;
  }
  return 15 * 60;
}

int32_t klineScaled(int32_t price, double level) {
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(static_cast<double>(price) * level)));
}

KBar klineScaleBar(KBar b, double f) {
  b.open = klineScaled(b.open, f), b.high = klineScaled(b.high, f), b.low = klineScaled(b.low, f);
  b.close = klineScaled(b.close, f);
  b.amount *= f;
  return b;
}

// Bars joined into one: first open, last close, extremes, sums; the last bar's time.
KBar klineJoin(const std::vector<KBar>& v, size_t from, size_t to) {
  KBar b = v[from];
  for (size_t k = from + 1; k < to; ++k) {
    b.high = std::max(b.high, v[k].high);
    b.low = std::min(b.low, v[k].low);
    b.close = v[k].close;
    b.volume += v[k].volume;
    b.amount += v[k].amount;
    b.date = v[k].date;
    b.hhmm = v[k].hhmm;
  }
  return b;
}

// The end of the period a minute group started at hhmm spans: a bar still forming is stamped
// with its period's end (10:35 for five minutes at 10:32), as a closed one is.
int klinePeriodEnd(Session s, int hhmm, int per) {
  const int m = hhmm / 100 * 60 + hhmm % 100;
  const int want = Market::tradingMinutes(s, m) + per - 1;
  for (int x = m; x < 24 * 60; ++x)
    if (Market::tradingMinutes(s, x) >= want) return x / 60 * 100 + x % 60;
  return hhmm;
}

void klinePut32(ns::Data& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

uint32_t KBar::recordTime() const {
  if (hhmm == 0) return static_cast<uint32_t>(date);
  return static_cast<uint32_t>((date % 10000) * 10000 + hhmm);
}

KLine::KLine(Server& server, Market& market, bool doInstall) : server_(server), market_(market) {
  if (doInstall) install();
}

void KLine::install() {
  handlers_.add(64, [this](const Request& r) { return answer(r); });
}

void KLine::setMalformed(Malformed m) {
  std::lock_guard<std::mutex> lock(mu_);
  malformed_ = m;
}

int32_t KLine::volumeFactor(const Instrument& i) {
  return i.cls == Class::Index || i.cls == Class::Sector ? 100 : 1;
}

int32_t KLine::recordUnit(const Instrument& i) {
  // The quote's volume is in hands of 100 shares where the market counts in hands (the
  // header's 成交量); shares where it counts shares one by one, contracts for options.
  const bool byHand = i.cls == Class::Share || i.cls == Class::Repo || i.cls == Class::Preferred;
  return byHand ? std::max(i.hand, 1) : 1;
}

namespace {

// A day's bar from the quote at its end (today: now).
KBar klineDayBar(int32_t date, const Quote& q) {
  KBar b;
  b.date = date;
  b.open = q.open, b.high = q.high, b.low = q.low, b.close = q.last;
  b.volume = q.volume;
  b.amount = q.amount;
  return b;
}

// A bar as the rights mode shows it: 1 as traded; 2 every bar scaled to the event's
// shares; otherwise (0) the bars before the ex-rights date scaled.
KBar klineInRights(const KBar& b, int32_t exRights, int rights) {
  const bool scaled = exRights != 0 && rights != 1 && (rights == 2 || b.date < exRights);
  return scaled ? klineScaleBar(b, KLine::kExRightsFactor) : b;
}

MarketTime klineDayEnd(const Instrument& i, int32_t date, const MarketTime& now) {
  const int close = klineCloseMinute(i.session);
  return date == now.date ? now : MarketTime{date, close / 60, close % 60};
}

}  // namespace

const KLine::DayCache& KLine::cacheOf(const Instrument& i) const {
  MarketTime now = market_.now();
  DayCache& c = cache_[i.code];
  if (c.marketDate == now.date && c.marketMinute == now.minuteOfDay()) return c;
  // Later on the same day only today's bar and minutes move: a closed day's never changes, so
  // they are kept (three years of days a minute otherwise).
  const bool sameDay = c.marketDate == now.date;
  if (!sameDay) c = DayCache();
  c.marketDate = now.date;
  c.marketMinute = now.minuteOfDay();
  if (!c.days.empty() && c.days.back().date == now.date) c.days.pop_back();
  c.minutes.erase(now.date);
  // The market's own days: each day's bar starts from the close of the one before and the
  // newest closed one ends at today's previous close.
  std::vector<int32_t> days = Market::tradingDays(now.date, kKLineDays);
  for (size_t k = 0; k < days.size(); ++k) {
    bool today = days[k] == now.date;
    if (!today && sameDay) continue;
    Quote q = market_.ownQuoteAt(i, klineDayEnd(i, days[k], now));
    if (!q.trading) continue;
    c.days.push_back(klineDayBar(days[k], q));
    if (k + kKLineMinuteDays < days.size()) continue;
    // Minute bars from the market's minutes of that day.
    std::vector<KBar>& minutes = c.minutes[days[k]];
    int end = today ? now.minuteOfDay() : 24 * 60;
    Quote prev;
    bool first = true;
    for (int m = 0; m < end; ++m) {
      if (Market::tradingMinutes(i.session, m + 1) == Market::tradingMinutes(i.session, m)) continue;
      Quote mq = market_.ownQuoteAt(i, {days[k], (m + 1) / 60, (m + 1) % 60});
      if (!mq.trading) continue;
      KBar mb;
      mb.date = days[k];
      mb.hhmm = ((m + 1) / 60) * 100 + (m + 1) % 60;
      mb.open = first ? mq.open : prev.last;
      mb.close = mq.last;
      mb.high = first ? mq.high : std::max(mb.open, mb.close);
      mb.low = first ? mq.low : std::min(mb.open, mb.close);
      mb.volume = mq.volume - (first ? 0 : prev.volume);
      mb.amount = mq.amount - (first ? 0 : prev.amount);
      minutes.push_back(mb);
      prev = mq;
      first = false;
    }
  }
  return c;
}

int32_t KLine::exRightsDate(const Instrument& i) const {
  if (i.cls != Class::Share) return 0;
  // A fixed day of the calendar, so a past bar reads the same in every rights mode from every
  // later day until the next year's event.
  const int32_t today = market_.now().date;
  int32_t ex = Market::nextTradingDay(today / 10000 * 10000 + kKLineExRightsDay - 1);
  if (ex > today) ex = Market::nextTradingDay((today / 10000 - 1) * 10000 + kKLineExRightsDay - 1);
  return ex;
}

std::optional<KLine::DayBar> KLine::dayBar(const Instrument& i, int32_t date, int rights) const {
  const MarketTime now = market_.now();
  const std::vector<int32_t> days = Market::tradingDays(now.date, kKLineDays);
  const auto at = std::lower_bound(days.begin(), days.end(), date);
  if (at == days.end() || *at != date) return std::nullopt;
  const int32_t ex = exRightsDate(i);
  auto barOf = [&](int32_t day) -> std::optional<KBar> {
    const Quote q = market_.ownQuoteAt(i, klineDayEnd(i, day, now));
    if (!q.trading) return std::nullopt;
    return klineInRights(klineDayBar(day, q), ex, rights);
  };
  const auto bar = barOf(date);
  if (!bar) return std::nullopt;
  DayBar out{*bar, std::nullopt};
  for (auto it = at; it != days.begin();)
    if (const auto before = barOf(*--it)) {
      out.closeBefore = before->close;
      break;
    }
  return out;
}

std::vector<KBar> KLine::bars(const Instrument& i, int cycle, int n, int rights) const {
  int32_t ex = exRightsDate(i);
  std::vector<KBar> base;
  bool minute = false;
  int per = 1;
  {
    std::lock_guard<std::mutex> lock(mu_);
    const DayCache& c = cacheOf(i);
    switch (cycle) {
      case 1: per = 5, minute = true; break;
      case 2: per = 15, minute = true; break;
      case 3: per = 30, minute = true; break;
      case 4: per = 60, minute = true; break;
      case 8: per = std::max(n, 1), minute = true; break;
      case 9: per = 1, minute = true; break;
      case 90: per = 120, minute = true; break;
      default: break;
    }
    if (minute) {
      for (const auto& [date, v] : c.minutes)
        for (size_t k = 0; k < v.size(); k += static_cast<size_t>(per)) {
          base.push_back(klineJoin(v, k, std::min(v.size(), k + static_cast<size_t>(per))));
          base.back().hhmm = klinePeriodEnd(i.session, v[k].hhmm, per);
        }
    } else if (cycle == 5 || cycle == 6) {
      const auto& v = c.days;
      for (size_t k = 0; k < v.size();) {
        size_t e = k + 1;
        auto group = [&](int32_t d) {
          if (cycle == 6) return d / 100;
          auto day = klineDay(d);
          std::chrono::weekday w{day};
          return klineDate(day - std::chrono::days{(w.c_encoding() + 6) % 7});  // the Monday
        };
        while (e < v.size() && group(v[e].date) == group(v[k].date)) ++e;
        base.push_back(klineJoin(v, k, e));
        k = e;
      }
    } else if (cycle == 7) {
      // Groups of n days counted back from the newest.
      const auto& v = c.days;
      size_t step = static_cast<size_t>(std::max(n, 1));
      size_t rem = v.size() % step;
      if (rem) base.push_back(klineJoin(v, 0, rem));
      for (size_t k = rem; k < v.size(); k += step) base.push_back(klineJoin(v, k, k + step));
    } else {
      base = c.days;
    }
  }
  for (auto& b : base) b = klineInRights(b, ex, rights);
  return base;
}

Answer KLine::answer(const Request& req) {
  const Instrument* i = market_.find(req.field("StockCode"));
  if (!i) return Answer::error(-1, "no such security");
  int index = static_cast<int>(ns::textIntegerValue(req.field("StockIndex")));
  int n = static_cast<int>(ns::textIntegerValue(req.field("Volume")));
  int rights = static_cast<int>(ns::textIntegerValue(req.field("BankDirection")));
  int64_t start = std::max<int64_t>(0, ns::textIntegerValue(req.field("StartPos")));
  int64_t maxCount = std::max<int64_t>(0, ns::textIntegerValue(req.field("MaxCount")));
  std::vector<KBar> all = bars(*i, index, n, rights);
  Malformed bad;
  {
    std::lock_guard<std::mutex> lock(mu_);
    bad = malformed_;
  }

  int64_t total = static_cast<int64_t>(all.size());
  int64_t from = std::max<int64_t>(0, total - maxCount), to = std::max<int64_t>(0, total - start);
  if (from > to) from = to;
  int32_t factor = volumeFactor(*i);
  const int32_t unit = recordUnit(*i);
  ns::Data grid, years, money;
  for (int64_t k = from; k < to; ++k) {
    const KBar& b = all[static_cast<size_t>(k)];
    klinePut32(grid, b.recordTime());
    klinePut32(grid, static_cast<uint32_t>(b.open));
    klinePut32(grid, static_cast<uint32_t>(b.high));
    klinePut32(grid, static_cast<uint32_t>(b.low));
    klinePut32(grid, static_cast<uint32_t>(b.close));
    klinePut32(grid,
               static_cast<uint32_t>(std::min<uint64_t>(b.volume / static_cast<uint64_t>(factor * unit), UINT32_MAX)));
    years.push_back(static_cast<uint8_t>(b.date / 10000 - 1900));
    klinePut32(money, static_cast<uint32_t>(static_cast<int32_t>(b.amount / factor / 1000)));
  }
  if (bad == Malformed::GridNotMultiple) grid.insert(grid.end(), {1, 2});
  if (bad == Malformed::ShortPrice && !years.empty()) years.pop_back();
  if (bad == Malformed::ShortChiCangL && money.size() >= 4) money.resize(money.size() - 4);

  Quote q = market_.quote(*i);
  ns::Dictionary f;
  if (bad != Malformed::NoBinData) f.set("BinData", klineHeadText(q));
  f.set("WTAccount", wtAccountText(q));
  std::string add = quoteAddText(q);
  if (!add.empty()) f.set("QuoteAdd", add);
  std::string prop = "0000000";
  prop += i->connect ? "11" : "00";
  prop += "0000";
  f.set("StockProp", prop);
  int32_t before = from > 0    ? all[static_cast<size_t>(from - 1)].close
                   : from < to ? market_.prevCloseOn(*i, all[static_cast<size_t>(from)].date)
                               : market_.prevClose(*i);
  f.set("contactid", std::to_string(before));
  f.set("Volume", std::to_string(factor));
  f.set("NewMarketNo", std::to_string(i->kind));
  f.set("AnswerNo", answerNoText(q));
  f.set("Grid", simBase64(grid));
  f.set("price", simBase64(years));
  f.set("ChiCangL", simBase64(money));
  if (bad == Malformed::ErrorWithFields) {
    f.set("ErrorNo", "-1");
    f.set("ErrorInfo", "K线服务暂不可用");
  }
  return Answer::reply(std::move(f));
}

}  // namespace kvxsim
