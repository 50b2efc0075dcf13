/*
 * Serves simulated daily winners lists over HTTP and gives the same data to C++ callers. Lists are
 * not stored: which shares stand on a day, for which reasons and with which branches is worked out
 * again from hashes of date and share index, so the routes agree with each other. answer()
 * receives the data routes, applies a scripted fault, hands the branch routes to branchAnswer()
 * and wraps the rest in a "ro" envelope. publishedDates() settles which days exist, isListed() who
 * is on them and reasonsOf() who traded. mu_ guards the scripted settings, priceMu_ the price
 * cache.
 */
#include "SimWinnersData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace kvxsim {

namespace {

// splitmix64 of the parts: the lists' source of numbers.
uint64_t simLhMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}
// The salt separates the draws made for one date and share: 1 decides the listing, 2 the price, 7
// the turnover and so on. Two figures sharing a salt and the same inputs would move together, and
// changing a salt changes the lists made from it.
uint64_t simLhHash(int32_t date, uint64_t a, uint64_t salt) {
  return simLhMix(simLhMix(static_cast<uint64_t>(date) * 1000003ULL + a) ^ (salt * 0x9E3779B97F4A7C15ULL));
}

std::string simLhFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}
// Whole units of 10,000 yuan; "" for nothing, as the service sends an amount a branch did not trade.
std::string simLhAmount(double v) { return v > 0 ? simLhFixed(v, 0) : std::string(); }
// A rate needs a positive amount and a positive turnover, otherwise it is blank. 1500 of 20000
// gives "7.50%".
std::string simLhShare(double v, double turnover) {
  return v > 0 && turnover > 0 ? simLhFixed(v / turnover * 100, 2) + "%" : std::string();
}
// Splits the packed number into four, two and two digits. The zero padding matters: rangeDays()
// and salesDay() compare these texts as strings, and that order is the calendar's only at fixed
// width.
std::string simLhDayText(int32_t date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
  return buf;
}
// The service writes its flags in both of its forms.
std::string simLhFlag(bool on, uint64_t h) {
  // The parity of h picks the spelling and has no influence on the meaning: odd gives the word,
  // even the digit.
  if (on) return h % 2 ? "true" : "1";
  return h % 2 ? "false" : "0";
}

// Five brokers times eight places make 40 branches, B001 to B040. The order is part of the
// contract: profileOf() and active() work out a branch's number from its position in this vector.
std::vector<WinnersBranch> simLhMakeBranches() {
  const char* brokers[] = {"海岳证券", "东江证券", "华晟证券", "长风证券", "南粤证券"};
  const char* places[] = {"上海世纪大道", "深圳益田路", "杭州庆春路", "北京金融大街",
                          "成都人民南路", "宁波解放南路", "厦门厦禾路", "南京太平南路"};
  const char* leaders[] = {"东湖居士", "江南一叶", "北岸老刘", "西山散人", "南巷阿明"};
  const char* colours[] = {"f29200", "77aa3c", "#cfda4c", "e2666d", ""};
  std::vector<WinnersBranch> out;
  int n = 0;
  for (const char* broker : brokers)
    for (const char* place : places) {
      ++n;
      WinnersBranch b;
      char id[16];
      std::snprintf(id, sizeof id, "B%03d", n);
      b.id = id;
      b.storeName = std::string(broker) + "股份有限公司" + place + "证券营业部";
      b.showName = std::string(broker) + place;
      // Branches 13, 26 and 39 get a blank display name and branch 7 the text "(null)", the two
      // forms isEffectiveName() turns down.
      if (n % 13 == 0) b.showName = "";
      if (n == 7) b.showName = "(null)";
      // Every fourth branch from the first has a leader: branch 1 takes the first name, 5 the
      // second, and 21 the first again, since (21 / 4) % 5 is 0.
      if (n % 4 == 1) b.leader = leaders[(n / 4) % 5];
      b.fundSize = n % 3 == 0 ? "亿元级" : n % 3 == 1 ? "千万级" : "";
      // Branch 1 gets 20 + 37 = 57. Branches 2, 7, 12 and so on have no figure at all.
      if (n % 5 != 2) b.optionTimes = std::to_string(20 + (n * 37) % 180) + "次";
      const bool xt = n % 5 == 0 || n % 7 == 3;
      b.isXt = simLhFlag(xt, static_cast<uint64_t>(n));
      // A marked branch can still lack a colour: branch 20 picks index 4, the empty text. Branch
      // 10 picks the one colour written with a leading "#".
      b.xtBGColor = xt ? colours[(n / 5) % 5] : "";
      out.push_back(std::move(b));
    }
  // The institutions' seat stands on many lists.
  out[39].storeName = out[39].showName = "机构专用";
  out[39].leader = out[39].fundSize = out[39].optionTimes = "";
  return out;
}

ns::Dictionary simLhEnvelope(int respCode, const std::string& respMsg, int e, const std::string& m) {
  return ns::Dictionary{{"respCode", ns::Value(int64_t{respCode})},
                        {"respMsg", ns::Value(respMsg)},
                        {"e", ns::Value(int64_t{e})},
                        {"m", ns::Value(m)}};
}

HttpReply simLhRefused(const std::string& m) {
  ns::Dictionary d;
  // The failure is carried by "e" and "m" alone; respCode stays 0 as in a successful reply.
  d.set("ro", ns::Value(simLhEnvelope(0, "", 1, m)));
  return HttpReply::json(ns::Value(std::move(d)));
}

// seat.branch must be set, as it is read without a check. h only chooses how isT is spelled, so
// callers pass a running number to get both spellings.
ns::Dictionary simLhSeat(const WinnersSeat& s, double turnover, uint64_t h) {
  const WinnersBranch& b = *s.branch;
  return ns::Dictionary{{"id", ns::Value(b.id)},
                        {"storeName", ns::Value(b.storeName)},
                        {"showName", ns::Value(b.showName)},
                        {"leader", ns::Value(b.leader)},
                        {"fundSize", ns::Value(b.fundSize)},
                        {"optionTimes", ns::Value(b.optionTimes)},
                        {"isT", ns::Value(simLhFlag(s.isT, h))},
                        {"isXt", ns::Value(b.isXt)},
                        {"xtBGColor", ns::Value(b.xtBGColor)},
                        {"buy", ns::Value(simLhAmount(s.buy))},
                        {"buyRate", ns::Value(simLhShare(s.buy, turnover))},
                        {"sale", ns::Value(simLhAmount(s.sale))},
                        {"saleRate", ns::Value(simLhShare(s.sale, turnover))}};
}

// The day's turnover of a stock in 10,000 yuan.
double simLhTurnover(int32_t date, size_t share) {
  // Lies between 20000 and 109999, so it is never zero and rates can be divided by it.
  return 20000 + static_cast<double>(simLhHash(date, share, 7) % 90000);
}

// buy chooses the amount to add, not the side of the list: seats on either side carry both a
// buying and a selling amount.
double simLhSum(const std::vector<WinnersSeat>& seats, bool buy) {
  double s = 0;
  for (const auto& seat : seats) s += buy ? seat.buy : seat.sale;
  return s;
}

// The branch calls' envelope: a top-level "code" and "m" beside the data.
HttpReply simLhCode(int code, const std::string& m, const ns::Value& data = ns::Value()) {
  ns::Dictionary d{{"code", ns::Value(int64_t{code})}, {"m", ns::Value(m)}};
  // A null value leaves the "data" key out, so refusals consist of "code" and "m" only.
  if (!data.isNull()) d.set("data", data);
  return HttpReply::json(ns::Value(std::move(d)));
}

// The lists' display names include "" and "(null)"; a profile names the branch properly.
bool isEffectiveName(const std::string& name) { return !name.empty() && name != "(null)"; }

std::string simLhPercent(double fraction) { return simLhFixed(fraction * 100, 2) + "%"; }

// The position in this vector is the share index used in the hashes, so another order of
// instruments gives other lists. The pointers refer to the market's own instruments, which must
// therefore outlive them.
std::vector<const Instrument*> simLhShares(const Market& market) {
  std::vector<const Instrument*> out;
  for (const auto& i : market.instruments())
    if (!NewsData::windCode(i).empty()) out.push_back(&i);
  return out;
}

}  // namespace

WinnersData::WinnersData(Server& server, const Market& market, bool install)
    : server_(server), market_(market), shares_(simLhShares(market)) {
  // The parameter hides the method of the same name, hence this->.
  if (install) this->install();
}

void WinnersData::install() {
  // One handler serves these nine paths and tells them apart by r.path. It captures this, so it
  // may only run while the object lives.
  for (const char* path : {kSimWinnersNumPath, kSimWinnersListPath, kSimWinnersDetailPath, kSimWinnersAccountPath,
                           kSimWinnersRecordPath, kSimWinnersHistoryPath, kSimWinnersXtPath, kSimWinnersActivePath,
                           kSimWinnersSalesPath})
    routes_.add(path, [this](const HttpRequest& r) { return answer(r); });
  // This page is fixed and does not pass through answer(), so scripted faults and the user and key
  // checks have no effect on it.
  routes_.add(kSimWinnersDescriptionPath, [](const HttpRequest&) {
    return HttpReply::text(200,
                           "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                           "content=\"width=device-width\"><title>营业部说明</title></head><body style=\"font-size:15px;"
                           "color:#3b3a3e;padding:12px\"><h3>营业部说明</h3><p><b>资金规模</b>：营业部近三个月在龙虎榜上"
                           "单次买入的常见金额。</p><p><b>操作频率</b>：近三个月上榜的频繁程度。</p><p><b>常见手法</b>与"
                           "<b>擅长买入形态</b>：由其上榜记录归纳。</p><p><b>协同营业部</b>：两个不同营业部在一次龙虎榜中"
                           "买方/卖方席位中同时出现，在三个月时间内超过5次。</p></body></html>",
                           "text/html; charset=utf-8");
  });
}

const std::vector<WinnersBranch>& WinnersData::branches() {
  // Built once on first use and never changed, which keeps the addresses stable. Seats hold
  // pointers into this vector, and branches are compared by address throughout.
  static const std::vector<WinnersBranch> all = simLhMakeBranches();
  return all;
}

std::vector<int32_t> WinnersData::publishedDates(int tradingDays) const {
  // A day's list comes out after its close: while today trades the newest is the day before.
  const MarketTime now = market_.now();
  const size_t n = static_cast<size_t>(std::max(1, tradingDays));
  // Asks for one day more than needed, so that n remain when today has to be dropped. For n = 1 on
  // a trading day, two dates come back: before the publishing minute today is removed, afterwards
  // the older one is.
  auto dates = Market::tradingDays(now.date, static_cast<int>(n) + 1);
  if (!dates.empty() && dates.back() == now.date && now.minuteOfDay() < kSimWinnersPublishMinute) dates.pop_back();
  if (dates.size() > n) dates.erase(dates.begin(), dates.end() - static_cast<std::ptrdiff_t>(n));
  return dates;
}

std::vector<WinnersData::Day> WinnersData::dayList() const {
  std::vector<Day> out;
  // Turned round to newest first. Callers rely on that order: front() is the latest published day,
  // and a higher index means an older day.
  const auto dates = publishedDates(20);
  for (auto it = dates.rbegin(); it != dates.rend(); ++it) out.push_back({*it, simLhDayText(*it)});
  return out;
}

std::vector<std::string> WinnersData::days() const {
  std::vector<std::string> out;
  for (const auto& d : dayList()) out.push_back(d.text);
  return out;
}

// 78 of the 100 possible remainders count as listed, so roughly three shares in four stand on a
// day's list.
bool WinnersData::isListed(int32_t date, size_t share) const { return simLhHash(date, share, 1) % 100 < 78; }

WinnersData::DayPrice WinnersData::dayPrice(int32_t date, size_t share) const {
  const auto& list = shares();
  // at() throws for an index outside the shares, so code lookups must be checked against
  // shares().size() before they get here.
  const Instrument& i = *list.at(share);
  const double divisor = i.divisor > 0 ? i.divisor : 1000;
  const double prev = i.prevClose / divisor;
  if (!kline_) {
    const uint64_t h = simLhHash(date, share, 2);
    // Without a K-line source the change is drawn in steps of 0.0001 from -0.09 to 0.09; a
    // remainder of 1200 gives 0.03. The two cases below override it, with the unchanged day tested
    // first. The close is worked out from the instrument's one previous close, so successive days
    // do not build on each other.
    double change = (static_cast<double>(h % 1801) - 900) / 10000;
    if (h % 23 == 0) change = 0;
    else if (h % 9 == 0) change = 0.1001;  // a limit-up day
    return {prev * (1 + change), change};
  }
  const MarketTime now = market_.now();
  std::lock_guard<std::mutex> lock(priceMu_);
  // Cached prices hold for one minute of the market's clock. The latest day's price comes from a
  // live quote and would go stale if it were kept longer. Any other time, earlier ones included,
  // empties the cache.
  if (pricesAt_ != std::make_pair(now.date, now.minuteOfDay())) {
    prices_.clear();
    pricesAt_ = {now.date, now.minuteOfDay()};
  }
  if (auto it = prices_.find({date, share}); it != prices_.end()) return it->second;
  // This is what remains when the day has no bar: the instrument's previous close and no change.
  DayPrice p{prev, 0};
  const auto latest = Market::tradingDays(now.date, 1);
  if (!latest.empty() && date == latest.back()) {
    // The latest trading day: the quote screen's own figures.
    const Quote q = market_.quote(i);
    const double before = q.prevClose / divisor;
    // Without trading or a last price the previous close is used, which makes the change zero.
    const double last = (q.trading && q.last > 0 ? q.last : q.prevClose) / divisor;
    p = {last, before > 0 ? (last - before) / before : 0};
    prices_[{date, share}] = p;
    return p;
  }
  // The day's bar and the one before it, as the day K-line reads them; the share's whole
  // series is not made for them (the first list of a day asked for every listed share's).
  // A day without a bar: unchanged.
  if (const auto day = kline_->dayBar(i, date, 0)) {
    const double close = day->bar.close / divisor;
    // When no earlier close is known, the instrument's own previous close takes its place. A zero
    // base gives a change of 0 instead of a division by zero.
    const double before = day->closeBefore ? *day->closeBefore / divisor : prev;
    p = {close, before > 0 ? (close - before) / before : 0};
  }
  return prices_.emplace(std::make_pair(date, share), p).first->second;
}

// Gives volume in hands, turnover in 10,000 yuan, and the turnover rate and amplitude as
// fractions. Without a K-line source the figures are drawn from the hash, otherwise they come from
// quotes.
WinnersData::DayTrade WinnersData::dayTrade(int32_t date, size_t share) const {
  const Instrument& i = *shares().at(share);
  if (!kline_) {
    const uint64_t h = simLhHash(date, share, 8);
    // The amplitude starts at the size of the change, so a day's range is never smaller than its
    // move: a change of -0.03 and a remainder of 200 give 0.03 + 0.02 = 0.05.
    const double change = changeOf(date, share);
    return {static_cast<double>(h % 9000 + 100) * 1000, simLhTurnover(date, share),
            static_cast<double>(h % 3000 + 100) / 100000, std::fabs(change) + static_cast<double>(h % 500) / 10000};
  }
  const auto latest = Market::tradingDays(market_.now().date, 1);
  const bool today = !latest.empty() && date == latest.back();
  // A past day's figures at its close.
  const Quote q = today ? market_.quote(i) : market_.ownQuoteAt(i, {date, i.session == Session::HongKong ? 16 : 15, 0});
  // All figures are zero for a share that did not trade; reasonsOf() then makes seats with zero
  // amounts, which are sent as blanks.
  if (!q.trading) return {};
  const double prev = static_cast<double>(q.prevClose);
  // floatShares is kept in units of 10,000. With 50,000 units, or 500 million shares, a volume of
  // 5 million gives a rate of 0.01 and 50,000 hands.
  const double floatShares = static_cast<double>(i.floatShares) * 10000;
  return {static_cast<double>(q.volume) / 100, q.amount / 10000, floatShares > 0 ? q.volume / floatShares : 0,
          prev > 0 ? static_cast<double>(q.high - q.low) / prev : 0};
}

WinnersData::DayTrade WinnersData::tradeOf(int32_t date, const std::string& winCode) const {
  // An unknown code comes back as shares().size(), which is caught here and answered with zeros
  // before dayTrade() could throw.
  const size_t share = shareOf(winCode);
  if (share >= shares().size()) return {};
  return dayTrade(date, share);
}

WinnersData::DayPrice WinnersData::priceOf(int32_t date, const std::string& winCode) const {
  const size_t share = shareOf(winCode);
  if (share >= shares().size()) return {};
  return dayPrice(date, share);
}

int WinnersData::upTimes(const std::vector<Day>& days, size_t dayIndex, size_t share) const {
  int n = 0;
  // Days run from new to old, so this counts the listings of the given day and the older ones in
  // the window. At index 3 of 20 it looks at indexes 3 to 19, so older rows have fewer days to
  // count.
  for (size_t k = dayIndex; k < days.size(); ++k) n += isListed(days[k].date, share);
  return n;
}

// Makes one or two reasons, each with five buying and five selling seats. It does not ask whether
// the share is listed; callers check isListed() first. The result is never empty and its seat
// lists are never empty, which is why callers take front() directly.
std::vector<WinnersReason> WinnersData::reasonsOf(int32_t date, size_t share) const {
  const auto& all = branches();
  const double change = changeOf(date, share);
  const double turnover = dayTrade(date, share).turnover;
  std::vector<std::string> texts;
  // A move of 7% or more decides the first reason; smaller moves let the hash choose between the
  // amplitude and the turnover text.
  if (change >= 0.07) texts.push_back("日涨幅偏离值达7%的证券");
  else if (change <= -0.07) texts.push_back("日跌幅偏离值达7%的证券");
  else texts.push_back(simLhHash(date, share, 3) % 2 ? "日振幅值达15%的证券" : "日换手率达20%的证券");
  // Four draws in ten add a second reason, whose wording follows the sign of this day's change.
  if (simLhHash(date, share, 4) % 10 < 4)
    texts.push_back(change >= 0 ? "连续三个交易日内，涨幅偏离值累计达20%的证券"
                                : "连续三个交易日内，跌幅偏离值累计达20%的证券");
  std::vector<WinnersReason> out;
  for (size_t r = 0; r < texts.size(); ++r) {
    WinnersReason reason;
    reason.upReason = texts[r];
    // Shared by both sides of a reason, so no branch is picked twice; only the T-trading case
    // below puts one on both lists.
    std::set<size_t> used;
    auto pick = [&](uint64_t salt) {
      // r is 0 or 1, so share * 10 + r never meets the value of another share, and the two reasons
      // of one share get different seats.
      uint64_t h = simLhHash(date, share * 10 + r, salt);
      // A taken index moves on to the next free one, from 39 back to 0. At most ten of the 40
      // branches are used, so the search ends.
      size_t b = static_cast<size_t>(h % all.size());
      while (used.count(b)) b = (b + 1) % all.size();
      used.insert(b);
      return &all[b];
    };
    for (int k = 0; k < 5; ++k) {
      WinnersSeat s;
      s.branch = pick(10 + static_cast<uint64_t>(k));
      const uint64_t h = simLhHash(date, share * 10 + r, 30 + static_cast<uint64_t>(k));
      // The base falls from 9% of the turnover by 1.2 points a seat and is scaled by 0.80 to 1.19.
      // With a turnover of 50000, the first seat at scale 1.0 buys 4500.
      s.buy = std::round(turnover * (0.09 - 0.012 * k) * (0.8 + static_cast<double>(h % 40) / 100));
      // Only an odd hash gives a buying seat some selling, below 0.7% of the turnover.
      s.sale = h % 2 ? std::round(turnover * static_cast<double>(h % 70) / 10000) : 0;
      reason.buy.push_back(s);
    }
    // The scaling can put a later seat ahead: 9% times 0.8 is 7.2%, while 7.8% times 1.19 is about
    // 9.3%. Callers treat front() as the largest buyer, so the order has to be restored here.
    std::sort(reason.buy.begin(), reason.buy.end(), [](const auto& a, const auto& b) { return a.buy > b.buy; });
    // A branch on both lists of the reason is a T-trading branch.
    const bool t = simLhHash(date, share * 10 + r, 5) % 10 < 3;
    for (int k = 0; k < 5; ++k) {
      WinnersSeat s;
      const uint64_t h = simLhHash(date, share * 10 + r, 50 + static_cast<uint64_t>(k));
      // The fifth selling seat is then a copy of the largest buyer, which is known only after the
      // sort above. The original is marked as well, so both rows carry the flag; the copy's
      // selling amount is set below with the others.
      if (t && k == 4) {
        s = reason.buy.front();
        s.isT = true;
        reason.buy.front().isT = true;
      } else {
        s.branch = pick(20 + static_cast<uint64_t>(k));
        s.buy = h % 3 == 0 ? std::round(turnover * static_cast<double>(h % 50) / 10000) : 0;
      }
      s.sale = std::round(turnover * (0.08 - 0.011 * k) * (0.8 + static_cast<double>(h % 40) / 100));
      reason.sale.push_back(s);
    }
    // Sorting may lift the T-trading seat from fifth place, so it has to be found by branch and
    // not by position.
    std::sort(reason.sale.begin(), reason.sale.end(), [](const auto& a, const auto& b) { return a.sale > b.sale; });
    out.push_back(std::move(reason));
  }
  return out;
}

// Empty when the day is not among the published 20, the code is unknown, or the share was not
// listed that day.
std::vector<WinnersReason> WinnersData::reasons(const std::string& day, const std::string& winCode) const {
  const auto& list = shares();
  for (const auto& d : dayList()) {
    if (d.text != day) continue;
    for (size_t s = 0; s < list.size(); ++s)
      if (NewsData::windCode(*list[s]) == winCode && isListed(d.date, s)) return reasonsOf(d.date, s);
  }
  return {};
}

std::vector<std::string> WinnersData::listed(const std::string& day) const {
  std::vector<std::string> out;
  const auto days = dayList();
  const auto& list = shares();
  for (size_t k = 0; k < days.size(); ++k) {
    if (days[k].text != day) continue;
    std::vector<std::pair<double, size_t>> order;
    for (size_t s = 0; s < list.size(); ++s)
      if (isListed(days[k].date, s)) order.emplace_back(std::fabs(changeOf(days[k].date, s)), s);
    // Largest move first, up or down. Equal moves keep the order of the shares, so the list is the
    // same on each call.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [change, s] : order) out.push_back(NewsData::windCode(*list[s]));
  }
  return out;
}

// Builds one line of a day's list. days must be the list from dayList(), because upTimes() counts
// from dayIndex towards the older days.
ns::Dictionary WinnersData::row(const std::vector<Day>& days, size_t dayIndex, size_t share) const {
  const Instrument& i = *shares()[share];
  const int32_t date = days[dayIndex].date;
  const std::string code = NewsData::windCode(i);
  const auto reasons = reasonsOf(date, share);
  std::string leader;
  // Buyers are sorted by amount, so this finds the leader of the largest buying branch that has
  // one; it stays blank when none does.
  for (const auto& seat : reasons.front().buy)
    if (!seat.branch->leader.empty()) {
      leader = seat.branch->leader;
      break;
    }
  bool t = false;
  // Only the first buyer can carry the flag on the buying side, so looking at front() is enough.
  for (const auto& r : reasons) t = t || r.buy.front().isT;
  std::string topic;
  for (const auto& tp : NewsData::topics())
    if (tp.businessType != 22 && std::find(tp.hotStocks.begin(), tp.hotStocks.end(), code) != tp.hotStocks.end()) {
      topic = tp.name;
      break;
    }
  // Takes the first reason only: what its buying side bought less what its selling side sold, in
  // 10,000 yuan. 18000 against 15500 gives "2500.00".
  const double clear = simLhSum(reasons.front().buy, true) - simLhSum(reasons.front().sale, false);
  return ns::Dictionary{{"id", ns::Value("lh" + std::to_string(date) + i.code)},
                        {"stockName", ns::Value(i.name)},
                        {"winCode", ns::Value(code)},
                        {"leader", ns::Value(leader)},
                        {"zdf", ns::Value(simLhFixed(changeOf(date, share) * 100, 2) + "%")},
                        {"clear", ns::Value(simLhFixed(clear, 2))},
                        {"upTimes", ns::Value(std::to_string(upTimes(days, dayIndex, share)))},
                        {"topicName", ns::Value(topic)},
                        {"date", ns::Value(days[dayIndex].text)},
                        {"isT", ns::Value(simLhFlag(t, simLhHash(date, share, 6)))}};
}

// Gathers a stock's page: its listing days, the day's figures, topics and seats. An unknown code
// gives an empty dictionary.
ns::Dictionary WinnersData::detail(const std::vector<Day>& days, const std::string& date,
                                   const std::string& winCode) const {
  const auto& list = shares();
  size_t share = list.size();
  for (size_t s = 0; s < list.size(); ++s)
    if (NewsData::windCode(*list[s]) == winCode) share = s;
  if (share == list.size()) return {};
  const Instrument& i = *list[share];

  ns::Array listDate;
  for (const auto& d : days)
    if (isListed(d.date, share)) listDate.push_back(ns::Value(d.text));
  // The day asked for; an empty one is the stock's latest listing day.
  int32_t day = 0;
  std::string dayText = date;
  // When the stock has no listing in the window, the newest published day is used instead.
  if (dayText.empty()) dayText = listDate.empty() ? days.front().text : listDate.front().stringValue();
  // day stays 0 for a date outside the window. The reply then has no "stock" key and an empty
  // "shopData", while the name, listing days and topics are still sent.
  for (const auto& d : days)
    if (d.text == dayText) day = d.date;

  ns::Dictionary out{{"bondName", ns::Value(i.name)},
                     {"upTimes", ns::Value(std::to_string(listDate.size()))},
                     {"listDate", ns::Value(listDate)}};
  if (day != 0) {
    const DayPrice price = dayPrice(day, share);
    const double change = price.change;
    // The day's volume (in 10,000 hands), turnover rate and amplitude: the quote's own.
    const DayTrade trade = dayTrade(day, share);
    out.set("stock", ns::Value(ns::Dictionary{{"zxj", ns::Value(simLhFixed(price.close, i.decimals))},
                                              {"zdf", ns::Value(simLhFixed(change, 4))},
                                              {"zf", ns::Value(simLhFixed(trade.amplitude, 4))},
                                              {"cjl", ns::Value(simLhFixed(trade.hands / 10000, 2) + "万")},
                                              {"hsl", ns::Value(simLhFixed(trade.turnoverRate, 4))},
                                              {"syl", ns::Value(simLhFixed(i.pe / 1000.0, 2))}}));
  }
  // At most three topics are sent. The ids must be numeric text, since std::stoll throws on
  // anything else.
  ns::Array topics;
  for (const auto& tp : NewsData::topics())
    if (tp.businessType != 22 && std::find(tp.hotStocks.begin(), tp.hotStocks.end(), winCode) != tp.hotStocks.end() &&
        topics.size() < 3)
      topics.push_back(ns::Value(ns::Dictionary{{"topicId", ns::Value(static_cast<int64_t>(std::stoll(tp.id)))},
                                                {"topicName", ns::Value(tp.name)}}));
  out.set("topics", ns::Value(topics));

  ns::Array shopData;
  // A published day on which the stock was not listed has figures but no seats.
  if (day != 0 && isListed(day, share)) {
    const double turnover = dayTrade(day, share).turnover;
    // Runs on across both sides and all reasons, so neighbouring seats alternate between the two
    // spellings of isT.
    uint64_t n = 0;
    for (const auto& r : reasonsOf(day, share)) {
      ns::Array buy, sale;
      for (const auto& s : r.buy) buy.push_back(ns::Value(simLhSeat(s, turnover, ++n)));
      for (const auto& s : r.sale) sale.push_back(ns::Value(simLhSeat(s, turnover, ++n)));
      // Each side has two totals, since buyers may also have sold and sellers bought: bb and bs
      // belong to the buying side, ss and sb to the selling side.
      const double bb = simLhSum(r.buy, true), bs = simLhSum(r.buy, false);
      const double ss = simLhSum(r.sale, false), sb = simLhSum(r.sale, true);
      shopData.push_back(ns::Value(ns::Dictionary{{"upReason", ns::Value(r.upReason)},
                                                  {"buySumBuy", ns::Value(simLhFixed(bb, 0))},
                                                  {"buySumBuyRate", ns::Value(simLhShare(bb, turnover))},
                                                  {"buySumSale", ns::Value(simLhFixed(bs, 0))},
                                                  {"buySumSaleRate", ns::Value(simLhShare(bs, turnover))},
                                                  {"saleSumSale", ns::Value(simLhFixed(ss, 0))},
                                                  {"saleSumSaleRate", ns::Value(simLhShare(ss, turnover))},
                                                  {"saleSumBuy", ns::Value(simLhFixed(sb, 0))},
                                                  {"saleSumBuyRate", ns::Value(simLhShare(sb, turnover))},
                                                  {"buy", ns::Value(buy)},
                                                  {"sale", ns::Value(sale)}}));
    }
  }
  out.set("shopData", ns::Value(shopData));
  return out;
}

// Only the full store name matches, not the display name, which can be blank. The pointer leads
// into the static vector and stays valid.
const WinnersBranch* WinnersData::branchNamed(const std::string& name) {
  for (const auto& b : branches())
    if (b.storeName == name) return &b;
  return nullptr;
}

// b must be an element of branches() itself: its number comes from its address, and a copy would
// give a meaningless one.
WinnersProfile WinnersData::profileOf(const WinnersBranch& b) {
  WinnersProfile p;
  const auto& all = branches();
  const size_t n = static_cast<size_t>(&b - all.data()) + 1;
  if (n == all.size()) return p;  // the institutions' seat: nothing but its name
  const char* more[] = {"江南一叶", "北岸老刘", "西山散人", "南巷阿明", "城东小马", "湖畔老王"};
  if (!b.leader.empty()) {
    p.leader = b.leader;
    // The first branch has a whole crowd of traders: its tags need a second line.
    const size_t extra = n == 1 ? 6 : n % 3 == 0 ? 1 : 0;
    for (size_t k = 0; k < extra; ++k) p.leader += std::string(",") + more[(n + k) % 6];
  }
  p.fundSize = b.fundSize;
  const char* rates[] = {"高频", "中频", "低频", ""};
  // The remainders leave gaps on purpose of the tables: branches 3, 7, 11 and so on have no rate,
  // 11, 22 and 33 no method, and 9, 18, 27 and 36 no shape.
  p.opRate = rates[n % 4];
  const char* methods[] = {"打板", "低吸", "追涨", "波段", "隔日超短"};
  if (n % 11 != 0) p.normalMethod = methods[n % 5];
  const char* shapes[] = {"首板", "突破", "反包", "趋势"};
  if (n % 9 != 0) p.goodAtShape = shapes[n % 4];
  if (n % 10 != 6) {
    std::vector<std::string> names;
    for (const auto& t : NewsData::topics())
      if (t.businessType != 22) names.push_back(t.name);
    // Gives two to five topics, or none when no topic qualifies, which also avoids a remainder by
    // zero. Branch 1 takes three, at 7, 12 and 17 modulo the number of names.
    const size_t count = names.empty() ? 0 : 2 + n % 4;
    for (size_t k = 0; k < count; ++k) {
      if (k) p.hotTopic += ",";
      p.hotTopic += names[(n * 7 + k * 5) % names.size()];
    }
  }
  if (n % 3 != 2)
    p.greatBattle = "2017年2月连续三日买入龙头个股，首日即封涨停，次日高开后分批卖出，三个交易日获利约" +
                    std::to_string(12 + n % 17) + "%；" +
                    (n % 2 ? "同年3月低吸次新股，一周内获利离场。" : "此后多次在题材发酵初期介入。");
  return p;
}

size_t WinnersData::shareOf(const std::string& winCode) const {
  const auto& list = shares();
  // The size of the list stands for "not found", and callers compare against it before using the
  // index.
  for (size_t s = 0; s < list.size(); ++s)
    if (NewsData::windCode(*list[s]) == winCode) return s;
  return list.size();
}

// Lists a branch's operations newest day first, one row per seat. Within a reason buying comes
// before selling, so a T-trading branch yields two rows for it.
std::vector<WinnersOperation> WinnersData::history(const std::string& name, int tradingDays) const {
  std::vector<WinnersOperation> out;
  const WinnersBranch* b = branchNamed(name);
  // publishedDates() raises its count to at least one day, so zero or less has to be turned away
  // here to give an empty history.
  if (!b || tradingDays <= 0) return out;
  const auto& list = shares();
  const auto dates = publishedDates(tradingDays);
  for (auto it = dates.rbegin(); it != dates.rend(); ++it) {
    for (size_t s = 0; s < list.size(); ++s) {
      if (!isListed(*it, s)) continue;
      for (const auto& r : reasonsOf(*it, s))
        for (bool buy : {true, false})
          for (const auto& seat : buy ? r.buy : r.sale) {
            if (seat.branch != b) continue;
            out.push_back({simLhDayText(*it), NewsData::windCode(*list[s]), list[s]->name, changeOf(*it, s), buy,
                           buy ? seat.buy : seat.sale});
          }
    }
  }
  return out;
}

// Finds the branches that often lead the same side as the named one over the last 60 published
// days. An unknown name gives an empty list.
std::vector<WinnersSynergy> WinnersData::synergy(const std::string& name) const {
  std::vector<WinnersSynergy> out;
  const WinnersBranch* b = branchNamed(name);
  if (!b) return out;
  const auto& all = branches();
  const auto& list = shares();
  // Keyed by address, so the order of this map means nothing; the sort at the end settles the
  // order.
  std::map<const WinnersBranch*, WinnersSynergy> mates;
  const auto dates = publishedDates(60);
  for (auto it = dates.rbegin(); it != dates.rend(); ++it)
    for (size_t s = 0; s < list.size(); ++s) {
      if (!isListed(*it, s)) continue;
      for (const auto& r : reasonsOf(*it, s))
        for (const auto* side : {&r.buy, &r.sale}) {
          // Together means among the side's first two seats: the branches that led it.
          const size_t lead = std::min<size_t>(2, side->size());
          bool in = false;
          for (size_t k = 0; k < lead; ++k) in = in || (*side)[k].branch == b;
          if (!in) continue;
          for (size_t k = 0; k < lead; ++k) {
            const WinnersBranch* other = (*side)[k].branch;
            // The institutions' seat stands for many buyers and is the last branch, so it is never
            // counted as a partner.
            if (other == b || other == &all.back()) continue;
            auto& m = mates[other];
            m.branch = other;
            // Counts sides, not days: one share with two reasons can add several to times, while
            // its code is kept once.
            ++m.times;
            const std::string code = NewsData::windCode(*list[s]);
            if (std::find(m.winCodes.begin(), m.winCodes.end(), code) == m.winCodes.end()) m.winCodes.push_back(code);
          }
        }
    }
  for (auto& [branch, m] : mates)
    if (m.times > kSimWinnersSynergyTimes) out.push_back(std::move(m));
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
    // Ties fall back to the id, whose fixed width makes text order the same as number order.
    return x.times != y.times ? x.times > y.times : x.branch->id < y.branch->id;
  });
  return out;
}

// Both ends are included, and the days come out newest first. A start after the end gives none,
// and days outside the 20-day window are never found.
std::vector<int32_t> WinnersData::rangeDays(size_t share, const std::string& start, const std::string& end) const {
  std::vector<int32_t> out;
  for (const auto& d : dayList())
    if (d.text >= start && d.text <= end && isListed(d.date, share)) out.push_back(d.date);
  return out;
}

// Each text appears once, at the place of its newest listing day.
std::vector<std::string> WinnersData::rangeReasons(const std::string& winCode, const std::string& start,
                                                   const std::string& end) const {
  std::vector<std::string> out;
  const size_t share = shareOf(winCode);
  if (share == shares().size()) return out;
  for (int32_t day : rangeDays(share, start, end))
    for (const auto& r : reasonsOf(day, share))
      if (std::find(out.begin(), out.end(), r.upReason) == out.end()) out.push_back(r.upReason);
  return out;
}

// Adds up each branch's buying and selling over the range and keeps the 20 most active.
std::vector<WinnersRangeSeat> WinnersData::rangeSeats(const std::string& winCode, const std::string& start,
                                                      const std::string& end) const {
  std::vector<WinnersRangeSeat> out;
  const size_t share = shareOf(winCode);
  if (share == shares().size()) return out;
  for (int32_t day : rangeDays(share, start, end))
    for (const auto& r : reasonsOf(day, share)) {
      // A T-trading branch stands on both lists of its reason with one buying and selling.
      std::set<const WinnersBranch*> seen;
      for (const auto* side : {&r.buy, &r.sale})
        for (const auto& seat : *side) {
          // Started afresh for each reason, so a branch standing on both sides counts once there
          // but adds up across reasons and days.
          if (!seen.insert(seat.branch).second) continue;
          auto it = std::find_if(out.begin(), out.end(), [&](const auto& x) { return x.branch == seat.branch; });
          // insert() may move the vector's storage, so the iterator is taken from its result.
          if (it == out.end()) it = out.insert(out.end(), WinnersRangeSeat{seat.branch, 0, 0, false});
          it->buy += seat.buy;
          it->sale += seat.sale;
          it->isT = it->isT || seat.isT;
        }
    }
  // Sorted by buying and selling together and cut only afterwards, so the least active branches
  // are the ones dropped.
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.buy + x.sale > y.buy + y.sale; });
  if (out.size() > 20) out.resize(20);
  return out;
}

ns::Dictionary WinnersData::account(const std::string& winCode, std::string start, std::string end) const {
  const size_t share = shareOf(winCode);
  if (share == shares().size()) return {};
  ns::Array listDate;
  for (const auto& d : dayList())
    if (isListed(d.date, share)) listDate.push_back(ns::Value(d.text));
  // The newest listing day, or the newest published day for a stock with none. Each blank end of
  // the range takes it separately.
  const std::string latest = listDate.empty() ? dayList().front().text : listDate.front().stringValue();
  if (start.empty()) start = latest;
  if (end.empty()) end = latest;

  ns::Array ydData;
  // Counts the texts: the first, third and so on get the blanks and the line end, the others stay
  // plain.
  size_t k = 0;
  // The service's texts come with blanks and line ends around some of them.
  for (const auto& text : rangeReasons(winCode, start, end))
    ydData.push_back(ns::Value(k++ % 2 ? text : "  " + text + "\n"));
  ns::Array listShop;
  uint64_t n = 0;
  for (const auto& seat : rangeSeats(winCode, start, end)) {
    const WinnersBranch& b = *seat.branch;
    listShop.push_back(ns::Value(ns::Dictionary{{"name", ns::Value(b.storeName)},
                                                {"showName", ns::Value(b.showName)},
                                                {"leader", ns::Value(b.leader)},
                                                {"buy", ns::Value(simLhFixed(seat.buy, 0))},
                                                {"sale", ns::Value(simLhFixed(seat.sale, 0))},
                                                {"clear", ns::Value(simLhFixed(seat.buy - seat.sale, 0))},
                                                {"fundSize", ns::Value(b.fundSize)},
                                                {"optionTimes", ns::Value(b.optionTimes)},
                                                {"isT", ns::Value(simLhFlag(seat.isT, ++n))},
                                                {"isXt", ns::Value(b.isXt)},
                                                {"xtBGColor", ns::Value(b.xtBGColor)}}));
  }
  return ns::Dictionary{{"range", ns::Value(start + " \n至\r\n " + end)},
                        {"listDate", ns::Value(listDate)},
                        {"ydData", ns::Value(ydData)},
                        {"listShop", ns::Value(listShop)}};
}

// Answers the record, history and partner routes, which use "code" instead of the "ro" envelope.
// Refusals return early, so the fault is applied to a successful reply only.
HttpReply WinnersData::branchAnswer(const HttpRequest& r, NewsFault fault) {
  {
    std::lock_guard<std::mutex> l(mu_);
    // A scripted refusal comes before the checks of user, key and name, and so applies whatever
    // the request holds.
    if (auto it = refusals_.find(r.path); it != refusals_.end()) return simLhCode(1, it->second);
  }
  if (r.value("user") != kSimNewsUser) return simLhCode(1, "user无效");
  if (r.value("key") != kSimNewsKey) return simLhCode(1, "key无效");
  const WinnersBranch* b = branchNamed(r.value("name"));
  if (!b) return simLhCode(1, "没有该营业部的数据");

  ns::Dictionary data;
  if (r.path == kSimWinnersRecordPath) {
    const WinnersProfile p = profileOf(*b);
    data.set("name", ns::Value(b->storeName));
    // For the institutions' seat the record holds its name and nothing else.
    if (b != &branches().back()) {
      data.set("showName", ns::Value(isEffectiveName(b->showName) ? b->showName : b->storeName));
      for (const auto& [key, value] : std::vector<std::pair<const char*, const std::string*>>{
               {"leader", &p.leader}, {"fundSize", &p.fundSize}, {"opRate", &p.opRate},
               {"normalMethod", &p.normalMethod}, {"goodAtShape", &p.goodAtShape}, {"hotTopic", &p.hotTopic},
               {"greatBattle", &p.greatBattle}})
        data.set(key, ns::Value(*value));
      // The same call fills the partner route, so this number equals the rows sent there.
      data.set("xtNum", ns::Value(static_cast<int64_t>(synergy(b->storeName).size())));
    }
  } else if (r.path == kSimWinnersHistoryPath) {
    const int64_t type = r.value("dateType").empty() ? 0 : std::atoll(r.value("dateType").c_str());
    // 1, 2 and 3 mean 20, 60 and 120 trading days; a missing or other value means the latest
    // published day.
    const int days = type == 1 ? 20 : type == 2 ? 60 : type == 3 ? 120 : 1;
    const auto rows = history(b->storeName, days);
    // atoll gives 0 for text that is no number, so a bad page number becomes 1 and a bad size 15.
    // Page 2 at size 15 covers rows 15 to 29 counted from 0, and a page past the end is empty.
    int64_t pageNo = std::max<int64_t>(1, std::atoll(r.value("pageNo").c_str()));
    int64_t pageSize = std::atoll(r.value("pageSize").c_str());
    if (pageSize <= 0 || pageSize > 100) pageSize = 15;
    // Summed over the whole period, not the page, so the total stays the same while paging;
    // optTimes does likewise.
    double sumBuy = 0;
    for (const auto& o : rows) sumBuy += o.buy ? o.amount : 0;
    ns::Array list;
    const uint64_t first = static_cast<uint64_t>((pageNo - 1) * pageSize);
    for (uint64_t k = first; k < rows.size() && k < first + static_cast<uint64_t>(pageSize); ++k) {
      const auto& o = rows[k];
      list.push_back(ns::Value(ns::Dictionary{{"date", ns::Value(o.date)},
                                              {"name", ns::Value(o.stockName)},
                                              {"winCode", ns::Value(o.winCode)},
                                              {"zdf", ns::Value(simLhPercent(o.change))},
                                              {"buyOrSale", ns::Value(o.buy ? "买入" : "卖出")},
                                              {"money", ns::Value(simLhFixed(o.amount, 0))}}));
    }
    // Amounts are in units of 10,000 yuan, so this division gives units of 100 million: 12345
    // becomes "1.23".
    data.set("sumBuy", ns::Value(simLhFixed(sumBuy / 10000, 2)));
    data.set("optTimes", ns::Value(static_cast<int64_t>(rows.size())));
    data.set("list", ns::Value(list));
  } else {
    const auto& list = shares();
    ns::Array rows;
    for (const auto& m : synergy(b->storeName)) {
      ns::Array stock;
      for (const auto& code : m.winCodes)
        for (const auto* i : list)
          if (NewsData::windCode(*i) == code)
            stock.push_back(ns::Value(ns::Dictionary{{"name", ns::Value(i->name)}, {"winCode", ns::Value(code)}}));
      rows.push_back(ns::Value(ns::Dictionary{{"name", ns::Value(m.branch->storeName)},
                                              {"showName", ns::Value(m.branch->showName)},
                                              {"times", ns::Value(std::to_string(m.times))},
                                              {"leader", ns::Value(m.branch->leader)},
                                              {"stock", ns::Value(stock)}}));
    }
    data.set("list", ns::Value(rows));
  }
  ns::Dictionary reply{{"code", ns::Value(int64_t{0})}, {"m", ns::Value("")}, {"data", ns::Value(data)}};
  // The text form keeps the value and changes only its type, while NoEnvelope drops the code and
  // leaves "m" and "data" in place.
  if (fault == NewsFault::RespCodeAsText) reply.set("code", ns::Value("0"));
  if (fault == NewsFault::NoEnvelope) reply.remove("code");
  if (fault == NewsFault::TopLevelArray) return HttpReply::text(200, "[]");
  return HttpReply::json(ns::Value(std::move(reply)));
}

std::vector<WinnersActive> WinnersData::active(int tradingDays) const {
  const auto& all = branches();
  std::vector<WinnersActive> out;
  // Has a row for each branch but the last, in the same order, so a row's index equals the
  // branch's index until the sort.
  for (const auto& b : all)
    if (&b != &all.back()) out.push_back({&b, 0, 0});
  const auto& list = shares();
  for (int32_t date : publishedDates(tradingDays))
    for (size_t s = 0; s < list.size(); ++s) {
      if (!isListed(date, s)) continue;
      for (const auto& r : reasonsOf(date, s))
        for (bool buy : {true, false})
          for (const auto& seat : buy ? r.buy : r.sale) {
            // The distance from the start of the vector is the branch's index. The institutions'
            // seat gets 39, which is just past the 39 rows, and is skipped.
            const size_t at = static_cast<size_t>(seat.branch - all.data());
            if (at >= out.size()) continue;
            // Seats on both sides count as appearances, but only those on the buying side add to
            // the amount.
            ++out[at].times;
            if (buy) out[at].buy += seat.buy;
          }
    }
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
    return x.buy != y.buy ? x.buy > y.buy : x.branch->id < y.branch->id;
  });
  // Cut after the sort, so the branches with the largest buying remain.
  if (out.size() > kSimWinnersActiveRows) out.resize(kSimWinnersActiveRows);
  return out;
}

// pageNo must be at least 1 and pageSize positive, since the first row is worked out in unsigned
// arithmetic; answer() sees to both.
ns::Dictionary WinnersData::activePage(int tradingDays, int64_t pageNo, int64_t pageSize) const {
  const auto rows = active(tradingDays);
  // No row has this index, so without a setting every count is sent. A set index counts over all
  // rows, not within the page: at 20 rows a page, 25 falls on the sixth row of page 2.
  uint64_t countLeftOut = UINT64_MAX;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (activeCountLeftOut_) countLeftOut = *activeCountLeftOut_;
  }
  ns::Array list;
  const uint64_t first = static_cast<uint64_t>((pageNo - 1) * pageSize);
  for (uint64_t k = first; k < rows.size() && k < first + static_cast<uint64_t>(pageSize); ++k) {
    const auto& a = rows[k];
    list.push_back(
        ns::Value(ns::Dictionary{{"name", ns::Value(a.branch->storeName)},
                                 {"showName", ns::Value(a.branch->showName)},
                                 {"leader", ns::Value(a.branch->leader)},
                                 {"buy", ns::Value(simLhFixed(a.buy / 10000, 2))},
                                 {"times", ns::Value(k == countLeftOut ? std::string() : std::to_string(a.times))}}));
  }
  return ns::Dictionary{{"list", ns::Value(list)}};
}

// Finds the first branch with no operation on the latest published day but at least one in the
// last 20. The institutions' seat is not considered, and the result is blank when no branch fits.
std::string WinnersData::quietBranch() const {
  const auto& all = branches();
  for (size_t k = 0; k + 1 < all.size(); ++k)
    if (history(all[k].storeName, 1).empty() && !history(all[k].storeName, 20).empty()) return all[k].storeName;
  return {};
}

ns::Dictionary WinnersData::salesDay(const std::string& date, WinnersSalesScript script) const {
  const auto days = dayList();
  // The day asked for: the latest for none, else the listing day before it (or that day
  // again when the test says so).
  size_t k = days.size();
  if (date.empty()) {
    k = 0;
  } else {
    for (size_t i = 0; i < days.size(); ++i)
      if (script == WinnersSalesScript::SameDate ? days[i].text == date : days[i].text < date) {
        k = i;
        break;
      }
  }
  ns::Dictionary data;
  // With nothing before the given date the reply is an empty list without a "date" key.
  if (k == days.size()) {
    data.set("list", ns::Value(ns::Array{}));
    return data;
  }
  const auto& list = shares();
  // A vector instead of a map keeps the branches in the order in which the day's list first names
  // them.
  std::vector<std::pair<const WinnersBranch*, std::vector<ns::Dictionary>>> branchesOfDay;
  const int32_t day = days[k].date;
  for (const auto& code : listed(days[k].text)) {
    const size_t s = shareOf(code);
    for (const auto& r : reasonsOf(day, s)) {
      // The T-trading flag sits on the largest buyer, so one look per reason finds it.
      const WinnersSeat& seat = r.buy.front();
      if (!seat.isT) continue;
      auto it = std::find_if(branchesOfDay.begin(), branchesOfDay.end(),
                             [&](const auto& b) { return b.first == seat.branch; });
      if (it == branchesOfDay.end()) it = branchesOfDay.insert(branchesOfDay.end(), {seat.branch, {}});
      // The selling amount is read from the branch's row on the selling side, which may stand at
      // any position after the sort.
      double sale = 0;
      for (const auto& other : r.sale)
        if (other.branch == seat.branch) sale = other.sale;
      it->second.push_back(ns::Dictionary{{"name", ns::Value(list[s]->name)},
                                          {"winCode", ns::Value(code)},
                                          {"zdf", ns::Value(simLhFixed(changeOf(day, s) * 100, 2) + "%")},
                                          {"buy", ns::Value(simLhFixed(seat.buy, 0))},
                                          {"sale", ns::Value(simLhFixed(sale, 0))},
                                          {"clear", ns::Value(simLhFixed(seat.buy - sale, 0))}});
    }
  }
  // The first stock of the last branch loses its change figure, so each day with T-trading
  // branches has one blank "zdf".
  if (!branchesOfDay.empty() && !branchesOfDay.back().second.empty())
    branchesOfDay.back().second.front().set("zdf", ns::Value(""));
  ns::Array out;
  for (const auto& [b, stocks] : branchesOfDay) {
    ns::Array rows;
    for (const auto& st : stocks) rows.push_back(ns::Value(st));
    out.push_back(ns::Value(ns::Dictionary{{"storeName", ns::Value(b->storeName)},
                                           {"showName", ns::Value(b->showName)},
                                           {"list", ns::Value(rows)}}));
  }
  if (script != WinnersSalesScript::NoDate) data.set("date", ns::Value(days[k].text));
  data.set("list", ns::Value(out));
  return data;
}

// row counts from 0 over the whole sorted ranking; an empty optional brings the count back.
void WinnersData::leaveOutActiveCount(std::optional<size_t> row) {
  std::lock_guard<std::mutex> l(mu_);
  activeCountLeftOut_ = row;
}

void WinnersData::scriptSales(WinnersSalesScript s) {
  std::lock_guard<std::mutex> l(mu_);
  sales_ = s;
}

// Keeps the message until a blank one lifts it. Only branchAnswer() looks here, so refusing
// another path has no effect.
void WinnersData::refuse(const std::string& path, const std::string& m) {
  std::lock_guard<std::mutex> l(mu_);
  if (m.empty()) {
    refusals_.erase(path);
  } else {
    refusals_[path] = m;
  }
}

// A fault stays on its path for all later requests until None removes it.
void WinnersData::script(const std::string& path, NewsFault fault) {
  std::lock_guard<std::mutex> l(mu_);
  if (fault == NewsFault::None) {
    faults_.erase(path);
  } else {
    faults_[path] = fault;
  }
}

HttpReply WinnersData::answer(const HttpRequest& r) {
  NewsFault fault = NewsFault::None;
  {
    // The lock covers only the copy. branchAnswer() and activePage() lock mu_ again further on,
    // and holding it here would deadlock.
    std::lock_guard<std::mutex> l(mu_);
    if (auto it = faults_.find(r.path); it != faults_.end()) fault = it->second;
  }
  // These faults replace the whole reply before user and key are looked at. The remaining ones
  // alter a reply that has been built.
  switch (fault) {
    case NewsFault::NotJson:
      return HttpReply::text(200, "<html><body>服务繁忙</body></html>", "text/html; charset=utf-8");
    case NewsFault::Status500: return HttpReply::text(500, "internal error");
    case NewsFault::Silent: return HttpReply::silent();
    default: break;
  }
  if (r.path == kSimWinnersRecordPath || r.path == kSimWinnersHistoryPath || r.path == kSimWinnersXtPath)
    return branchAnswer(r, fault);
  if (r.value("user") != kSimNewsUser) return simLhRefused("user无效");
  if (r.value("key") != kSimNewsKey) return simLhRefused("key无效");

  const auto days = dayList();
  const auto& list = shares();
  ns::Dictionary reply;
  reply.set("ro", ns::Value(simLhEnvelope(0, "成功", 0, "")));
  if (r.path == kSimWinnersNumPath) {
    // The latest day's T-trading branches and the buying of the traders' branches.
    int tNum = 0;
    double sumBuy = 0;
    for (size_t s = 0; s < list.size(); ++s) {
      if (!isListed(days.front().date, s)) continue;
      for (const auto& reason : reasonsOf(days.front().date, s)) {
        // The flag adds 0 or 1 per reason, so a share listed for two reasons can count twice.
        tNum += reason.buy.front().isT;
        for (const auto& seat : reason.buy)
          if (!seat.branch->leader.empty()) sumBuy += seat.buy;
      }
    }
    reply.set("data", ns::Value(ns::Dictionary{{"date", ns::Value(days.front().text)},
                                               {"tNum", ns::Value(int64_t{tNum})},
                                               {"sumBuy", ns::Value(simLhFixed(sumBuy / 10000, 2))}}));
  } else if (r.path == kSimWinnersListPath) {
    std::string date = r.value("date");
    if (date.empty()) date = days.front().text;
    ns::Array rows;
    // A date outside the window matches no day, so the reply repeats the date with an empty list.
    for (size_t k = 0; k < days.size(); ++k) {
      if (days[k].text != date) continue;
      // listed() gives codes in the day's order; the inner loop finds the share index that row()
      // needs without disturbing that order.
      for (const auto& code : listed(date))
        for (size_t s = 0; s < list.size(); ++s)
          if (NewsData::windCode(*list[s]) == code) rows.push_back(ns::Value(row(days, k, s)));
    }
    reply.set("data", ns::Value(ns::Dictionary{{"date", ns::Value(date)}, {"data", ns::Value(rows)}}));
  } else if (r.path == kSimWinnersActivePath) {
    const int64_t d = std::atoll(r.value("days").c_str());
    int64_t pageNo = std::max<int64_t>(1, std::atoll(r.value("pageNo").c_str()));
    int64_t pageSize = std::atoll(r.value("pageSize").c_str());
    if (pageSize <= 0 || pageSize > 100) pageSize = 20;
    // Periods of 5, 10 and 30 days are accepted; other values, missing ones included, mean the
    // latest published day.
    reply.set("data", ns::Value(activePage(d == 5 || d == 10 || d == 30 ? static_cast<int>(d) : 1, pageNo, pageSize)));
  } else if (r.path == kSimWinnersSalesPath) {
    // Copied out first, so mu_ is free again while the day is being built.
    WinnersSalesScript s;
    {
      std::lock_guard<std::mutex> l(mu_);
      s = sales_;
    }
    reply.set("data", ns::Value(salesDay(r.value("date"), s)));
  } else if (r.path == kSimWinnersAccountPath) {
    reply.set("data", ns::Value(account(r.value("winCode"), r.value("startDate"), r.value("endDate"))));
  } else {
    // Of the paths registered in install(), only the detail path is left here.
    reply.set("data", ns::Value(detail(days, r.value("date"), r.value("winCode"))));
  }

  // Applied last, since these faults change the finished envelope: one drops "ro" and keeps the
  // data, the other sends its numbers as text.
  if (fault == NewsFault::NoEnvelope) reply.remove("ro");
  if (fault == NewsFault::RespCodeAsText)
    reply.set("ro", ns::Value(ns::Dictionary{{"respCode", ns::Value("0")},
                                             {"respMsg", ns::Value("成功")},
                                             {"e", ns::Value("0")},
                                             {"m", ns::Value("")}}));
  if (fault == NewsFault::TopLevelArray) return HttpReply::text(200, "[]");
  return HttpReply::json(ns::Value(std::move(reply)));
}

}  // namespace kvxsim
