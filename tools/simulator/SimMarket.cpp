#include "SimMarket.h"

#include "SimCalendar.h"
#include "dispatch/Clock.h"
#include "SimOptionChain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace kvxsim {
namespace {

int32_t scaled(double price, int32_t divisor) { return static_cast<int32_t>(std::llround(price * divisor)); }

Instrument share(std::string code, std::string name, int32_t kind, double prev, std::string industry,
                 std::string industryCode, int32_t total, int32_t floating, double pe, double netAssets) {
  Instrument i;
  i.code = std::move(code);
  i.name = std::move(name);
  i.kind = kind;
  i.prevClose = scaled(prev, 1000);
  i.industryName = std::move(industry);
  i.industryCode = std::move(industryCode);
  i.totalShares = total;
  i.floatShares = floating;
  i.pe = scaled(pe, 1000);
  i.netAssets = scaled(netAssets, 10000);
  return i;
}

Instrument fund(std::string code, std::string name, int32_t kind, double prev) {
  Instrument i;
  i.code = std::move(code);
  i.name = std::move(name);
  i.kind = kind;
  i.decimals = 3;
  i.prevClose = scaled(prev, 1000);
  i.floatShares = 500000;
  return i;
}

Instrument index(std::string code, std::string name, int32_t kind, double prev, int members,
                 Class cls = Class::Index) {
  Instrument i;
  i.code = std::move(code);
  i.name = std::move(name);
  i.kind = kind;
  i.cls = cls;
  i.hand = 0;
  i.prevClose = scaled(prev, 1000);
  i.members = members;
  return i;
}

Instrument repo(std::string code, std::string name, int32_t kind, double rate, int days) {
  Instrument i = fund(std::move(code), std::move(name), kind, rate);
  i.cls = Class::Repo;
  i.hand = 10;
  i.repoDays = days;
  return i;
}

Instrument option(std::string code, std::string name, char kind, double prev, double strike) {
  Instrument i;
  i.code = std::move(code);
  i.name = std::move(name);
  i.kind = kind == 'C' ? 0x6101 : 0x6102;
  i.cls = Class::Option;
  i.decimals = 4;
  i.divisor = 10000;
  i.hand = 1;
  i.prevClose = scaled(prev, 10000);
  i.underlying = "510001";
  i.optionKind = kind;
  i.exercisePrice = scaled(strike, 10000);
  i.expiry = 20170322;
  i.contractUnit = 10000;
  return i;
}

Instrument futures(std::string code, std::string name, int32_t kind, Class cls, int decimals, double prev) {
  Instrument i;
  i.code = std::move(code);
  i.name = std::move(name);
  i.kind = kind;
  i.cls = cls;
  i.decimals = decimals;
  i.hand = 0;  // the client's default hand of the kind applies
  i.prevClose = scaled(prev, 1000);
  if (cls == Class::OuterFutures) i.session = Session::AllDay;
  return i;
}

Instrument forex(std::string code, std::string name, double prev) {
  Instrument i;
  i.code = std::move(code);
  i.name = std::move(name);
  i.kind = 0x8101;
  i.cls = Class::Forex;
  i.session = Session::AllDay;
  i.decimals = 4;
  i.divisor = 10000;
  i.hand = 0;
  i.prevClose = scaled(prev, 10000);
  return i;
}

Instrument hk(std::string code, std::string name, int32_t kind, double prev, int32_t hand, bool connect) {
  Instrument i;
  i.code = std::move(code);
  i.name = std::move(name);
  i.kind = kind;
  i.cls = Class::HongKong;
  i.session = Session::HongKong;
  i.decimals = 3;
  i.hand = hand;
  i.prevClose = scaled(prev, 1000);
  i.connect = connect;
  i.floatShares = 120000;
  i.totalShares = 150000;
  return i;
}

std::vector<Instrument> demoInstruments() {
  std::vector<Instrument> v;
  // Shanghai and Shenzhen shares.
  v.push_back(share("600001", "海岳银行", 0x1101, 10.00, "银行", "BK0475", 2935200, 2810000, 6.54, 8.50));
  v.back().twin = "01601";
  v.back().margin = true;
  v.back().connect = true;
  v.push_back(share("600002", "东江电力", 0x1101, 5.62, "电力", "BK0428", 1520000, 1480000, 14.20, 3.95));
  v.push_back(share("600003", "华晟科技", 0x1101, 23.45, "电子信息", "BK0447", 86000, 61000, 45.30, 6.12));
  v.push_back(share("600004", "北辰药业", 0x1101, 41.80, "医药", "BK0465", 120000, 118000, 32.10, 9.80));
  v.push_back(share("600005", "恒远钢铁", 0x1101, 3.27, "钢铁", "BK0479", 2200000, 2100000, 21.35, 3.10));
  v.push_back(share("600006", "瑞丰食品", 0x1101, 68.90, "食品饮料", "BK0438", 45000, 45000, 28.70, 15.20));
  v.back().haltedUntil = 13 * 60;
  v.push_back(share("600007", "云海航运", 0x1101, 7.15, "航运", "BK0450", 320000, 300000, 18.90, 4.40));
  v.push_back(share("600008", "金川证券", 0x1101, 18.36, "证券", "BK0473", 760000, 700000, 22.40, 9.60));
  v.back().margin = true;
  v.push_back(share("600009", "长风汽车", 0x1101, 14.22, "汽车", "BK0481", 410000, 390000, 11.30, 10.05));
  v.push_back(share("000001", "南粤银行", 0x1201, 9.12, "银行", "BK0475", 1717000, 1463000, 7.02, 11.77));
  v.push_back(share("000002", "万象地产", 0x1201, 21.50, "房地产", "BK0451", 1103900, 970900, 9.80, 12.40));
  v.push_back(share("000003", "新城家电", 0x1201, 35.08, "家电", "BK0456", 66000, 65000, 13.50, 14.60));
  v.push_back(share("000004", "盛世传媒", 0x1201, 12.66, "传媒", "BK0486", 98000, 76000, 40.20, 4.12));
  v.push_back(share("300001", "星源网络", 0x120B, 45.20, "互联网", "BK0447", 32000, 21000, 88.00, 5.30));
  v.push_back(share("300002", "蓝海生物", 0x120B, 28.74, "生物制品", "BK0465", 41000, 30000, 55.60, 6.70));
  v.push_back(share("300003", "智联电子", 0x120B, 16.09, "电子元件", "BK0459", 52000, 40000, 36.90, 3.88));
  // Indexes and sectors.
  v.push_back(index("1A0001", "上证指数", 0x1100, 3241.76, 1290));
  v.push_back(index("1A0300", "沪深300", 0x1100, 3456.78, 300));
  v.push_back(index("2A01", "深证成指", 0x1200, 10456.12, 500));
  v.push_back(index("399006", "创业板指", 0x1200, 1956.34, 100));
  v.push_back(index("399005", "中小板指", 0x120E, 6789.01, 100));
  v.push_back(index("HSI", "恒生指数", 0x5100, 24123.45, 50));
  v.back().session = Session::HongKong;
  v.push_back(index("BK0475", "银行板块", 0x4661, 1234.56, 25, Class::Sector));
  v.push_back(index("BK0478", "有色金属", 0x4662, 2345.67, 40, Class::Sector));
  v.push_back(index("BK0465", "医药板块", 0x4663, 3456.78, 60, Class::Sector));
  // Funds.
  v.push_back(fund("510001", "演示50ETF", 0x1109, 2.512));
  v.push_back(fund("159001", "创业ETF", 0x1209, 1.824));
  v.push_back(fund("501001", "示例LOF", 0x1104, 1.105));
  v.back().suspended = true;  // the demo's suspended security
  v.push_back(fund("511001", "现金宝货币", 0x1107, 100.000));
  // Repos, and a bond of the repo kind whose code is no repo code.
  v.push_back(repo("204001", "GC001", 0x1103, 2.345, 1));
  v.push_back(repo("204007", "GC007", 0x1103, 2.810, 7));
  v.push_back(repo("131810", "R-001", 0x1203, 2.210, 1));
  v.push_back(repo("131801", "R-007", 0x1203, 2.650, 7));
  v.push_back(fund("019001", "国债1701", 0x1103, 100.250));
  // A preferred share.
  v.push_back(share("360001", "示例优1", 0x1105, 100.00, "银行", "BK0475", 20000, 20000, 0, 0));
  v.back().cls = Class::Preferred;
  // Stock options on the 50 ETF.
  v.push_back(option("10000873", "50ETF购3月2500", 'C', 0.1025, 2.500));
  v.push_back(option("10000874", "50ETF沽3月2500", 'P', 0.0320, 2.500));
  // Shares counted one by one.
  v.push_back(share("430001", "新三示范", 0x5F41, 4.50, "制造", "BK0440", 8000, 5000, 20.0, 2.10));
  v.back().cls = Class::ShareCount;
  v.back().hand = 0;
  v.push_back(share("430002", "北辰股转", 0x5F42, 8.20, "软件", "BK0447", 6000, 3000, 35.0, 3.40));
  v.back().cls = Class::ShareCount;
  v.back().hand = 0;
  // Futures and forex.
  v.push_back(futures("IF1703", "股指1703", 0x4101, Class::Futures, 1, 3456.8));
  v.push_back(futures("CU1705", "沪铜1705", 0x4201, Class::Futures, 0, 47850));
  v.push_back(futures("CL", "美原油", 0x5201, Class::OuterFutures, 2, 52.36));
  v.push_back(futures("XAU", "伦敦金", 0x5301, Class::OuterFutures, 2, 1234.56));
  v.push_back(forex("USDCNH", "美元离岸人民币", 6.8912));
  v.push_back(forex("EURUSD", "欧元美元", 1.0745));
  // Hong Kong.
  v.push_back(hk("01601", "海岳银行", 0x2101, 5.120, 1000, true));
  v.back().twin = "600001";
  v.push_back(hk("00801", "港华科技", 0x2101, 235.600, 100, true));
  v.push_back(hk("00802", "维港地产", 0x2101, 28.350, 500, true));
  v.push_back(hk("00803", "九龙电讯", 0x2101, 12.080, 2000, false));
  v.push_back(hk("08001", "创新动力", 0x2301, 0.850, 4000, false));
  // Added after the others, whose schedules go by their place in this list. The demo's
  // trade example and default watch-list stock:
  v.push_back(share("600000", "示范银行", 0x1101, 9.90, "银行", "BK0475", 1960000, 1880000, 5.80, 12.30));
  v.back().margin = true;
  // A member for every sector, and sectors enough for the leading-sector tiles (six).
  v.push_back(share("600010", "金岭有色", 0x1101, 6.48, "有色金属", "BK0478", 540000, 520000, 24.60, 4.20));
  v.push_back(index("BK0447", "电子信息", 0x4664, 1876.54, 30, Class::Sector));
  v.push_back(index("BK0479", "钢铁板块", 0x4665, 1123.45, 35, Class::Sector));
  v.push_back(index("BK0473", "证券板块", 0x4666, 1567.89, 45, Class::Sector));
  // The B shares: Shenzhen's priced in Hong Kong dollars, Shanghai's in US dollars to the
  // tenth of a cent.
  v.push_back(share("200011", "青川B股", 0x1202, 5.36, "房地产", "BK0451", 38000, 38000, 7.90, 6.10));
  v.push_back(share("900901", "海岳B股", 0x1102, 0.712, "银行", "BK0475", 52000, 52000, 5.20, 1.15));
  v.back().decimals = 3;
  return v;
}

// splitmix64: the schedule's source of numbers.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

uint64_t hashOf(uint64_t seed, size_t instrument, int32_t date, int step, int salt) {
  return mix(seed ^ mix(instrument * 0x100000001B3ULL ^ mix(static_cast<uint64_t>(date) * 977 + step * 131 + salt)));
}

// Units of a minute's volume, by class.
uint32_t minuteVolume(const Instrument& i, uint64_t h) {
  uint32_t lots = 20 + static_cast<uint32_t>(h % 400);
  switch (i.cls) {
    case Class::Index: return lots * 25000;
    case Class::Sector: return lots * 8000;
    case Class::Futures: case Class::OuterFutures: return lots * 3;
    case Class::Forex: return lots * 100;
    case Class::Option: return lots * 5;
    case Class::ShareCount: return lots * 10;
    default: return lots * static_cast<uint32_t>(std::max(i.hand, 1));
  }
}

// How busy a day is, in percent of the usual: a day's volume is the sum of its minutes, which
// alone would make every day's total nearly the same. The day's own share (40 .. 189) rides
// on its month's spell (35 .. 165, the busiest month at 1), or a month's days would average
// out to one height; never busier than 189 %, so a day's sums keep within their fields.
uint32_t dayActivity(uint64_t seed, size_t instrument, int32_t date) {
  const uint32_t day = 40 + static_cast<uint32_t>(hashOf(seed, instrument, date, 0, 5) % 150);
  const uint32_t spell = 35 + static_cast<uint32_t>(hashOf(seed, instrument, date / 100, 0, 6) % 131);
  return day * spell / 165;
}

}  // namespace

const std::vector<HKTickBand>& hkTickTable() {
  static const std::vector<HKTickBand> b = {{"0.01", "0.25", "0.001"}, {"0.25", "0.5", "0.005"}, {"0.5", "10", "0.01"},
                                            {"10", "20", "0.02"},      {"20", "100", "0.05"},    {"100", "200", "0.1"},
                                            {"200", "500", "0.2"},     {"500", "1000", "0.5"},   {"1000", "2000", "1"},
                                            {"2000", "5000", "2"},     {"5000", "9995", "5"}};
  return b;
}

int32_t hkTickAt(int32_t price, int32_t divisor) {
  for (const auto& band : hkTickTable())
    if (price < scaled(std::strtod(band.to, nullptr), divisor))
      return std::max(scaled(std::strtod(band.tick, nullptr), divisor), 1);
  return 0;
}

std::array<int64_t, 3> simMinuteTrades(int64_t traded) {
  traded = std::max<int64_t>(traded, 3);
  return {traded / 3, traded / 3, traded - 2 * (traded / 3)};
}

int32_t Instrument::tick() const {
  if (cls == Class::HongKong && prevClose > 0)
    if (int32_t t = hkTickAt(prevClose, divisor); t > 0) return t;
  int32_t t = divisor;
  for (int k = 0; k < decimals && t > 1; ++k) t /= 10;
  return std::max(t, 1);
}

Market::Market(uint64_t seed) : seed_(seed), instruments_(demoInstruments()) {
  for (const auto& i : instruments_) byCode_.emplace(i.code, &i);  // the first of a code, as listed
}

namespace {
bool& simMarketDemoOnWallClock() {
  static bool on = false;
  return on;
}
}  // namespace

void Market::demoOnTheWallClock() { simMarketDemoOnWallClock() = true; }

Market& Market::demo() {
  // The demo chain's contracts are quoted like any security (detail screens, lists); their
  // months are those of the clock's date when the market is made.
  static Market& m = [] () -> Market& {
    static Market base;
    if (simMarketDemoOnWallClock()) base.followWallClock();
    OptionChain(base).listIn(base);
    return base;
  }();
  return m;
}

const Instrument* Market::find(std::string_view code) const {
  const auto it = byCode_.find(code);
  return it == byCode_.end() ? nullptr : it->second;
}

void Market::listDerived(Instrument instrument, DerivedLast last, DerivedPrevClose prevClose) {
  instrument.prevClose = prevClose(*this, now().date);
  derived_.push_back(std::move(instrument));
  pricing_.push_back({std::move(last), std::move(prevClose)});
  byCode_.emplace(derived_.back().code, &derived_.back());
}

const Market::Derived* Market::derivedOf(const Instrument& i) const {
  // The market's own instruments first, without the walk over the derived ones: every price
  // of a day's path asks.
  const std::less<const Instrument*> before;
  if (!before(&i, instruments_.data()) && before(&i, instruments_.data() + instruments_.size())) return nullptr;
  for (size_t k = 0; k < derived_.size(); ++k)
    if (&derived_[k] == &i) return &pricing_[k];
  return nullptr;
}

void Market::refreshDerived(int32_t date) {
  for (size_t k = 0; k < derived_.size(); ++k) {
    int32_t prev = pricing_[k].prevClose(*this, date);
    if (derived_[k].prevClose != prev) derived_[k].prevClose = prev;
  }
}

// A derived instrument trades while what it is priced from trades: the open at the
// session's first minute, the last from its pricing, volumes and levels from the hash.
Quote Market::derivedQuoteAt(const Instrument& i, const Derived& d, MarketTime t) const {
  Quote q;
  q.instrument = &i;
  q.time = t;
  const size_t n = std::hash<std::string>{}(i.code);
  const int32_t tick = i.tick();
  const int32_t prev = d.prevClose(*this, t.date);
  q.prevClose = prev;
  q.limitUp = prev + std::max(prev, tick * 1000);
  q.limitDown = tick;
  q.settlement = prev;
  q.openInterest = 50000 + static_cast<int32_t>(hashOf(seed_, n, t.date, 0, 7) % 20000);
  const int steps = tradingMinutes(i.session, t.minuteOfDay());
  if (steps <= 0) return q;
  q.trading = true;
  MarketTime first = t;
  first.hour = 9;
  first.minute = 30;
  q.open = d.last(*this, first);
  q.last = d.last(*this, t);
  q.high = std::max(q.open, q.last);
  q.low = std::min(q.open, q.last);
  // The day's range over the minutes traded so far, so charts stay inside it.
  for (int m = 9 * 60 + 31; m < t.minuteOfDay(); ++m) {
    if (tradingMinutes(i.session, m) == tradingMinutes(i.session, m - 1)) continue;
    MarketTime at = t;
    at.hour = m / 60;
    at.minute = m % 60;
    int32_t p = d.last(*this, at);
    q.high = std::max(q.high, p);
    q.low = std::min(q.low, p);
  }
  uint64_t volume = 0;
  const uint32_t busy = dayActivity(seed_, n, t.date);
  for (int s = 1; s <= steps; ++s) {
    uint32_t v = minuteVolume(i, hashOf(seed_, n, t.date, s, 2)) / 50 * busy / 100;
    (s % 2 ? q.outer : q.inner) += static_cast<int32_t>(v / 2);
    volume += v;
    q.lastTradeVolume = static_cast<int32_t>(std::min<int64_t>(simMinuteTrades(v)[2], INT32_MAX));
  }
  q.volume = static_cast<uint32_t>(std::min<uint64_t>(volume, UINT32_MAX));
  q.amount = static_cast<double>(volume) * (q.open + q.last) / 2 / i.divisor * std::max(i.contractUnit, 1);
  q.average = (q.open + q.last) / 2;
  q.volumeRatio = 80 + static_cast<int32_t>(hashOf(seed_, n, t.date, steps, 4) % 90);
  q.openInterestChange = static_cast<int32_t>(hashOf(seed_, n, t.date, steps, 5) % 4001) - 2000;
  q.openInterest += q.openInterestChange;
  for (int k = 0; k < 10; ++k) {
    auto lots = [&](int salt) { return static_cast<uint32_t>(1 + hashOf(seed_, n, t.date, steps * 32 + k, salt) % 500); };
    int32_t b = q.last - (k + 1) * tick, a = q.last + (k + 1) * tick;
    if (b > 0) q.bid[k] = {b, lots(10)};
    q.ask[k] = {a, lots(11)};
  }
  return q;
}

void Market::setHKAuction(std::string_view code, int mark) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& i : instruments_)
    if (i.code == code) i.hkAuction = mark;
}

void Market::setTime(MarketTime t) {
  std::lock_guard<std::mutex> lock(mu_);
  time_ = t;
  wall_ = nullptr;
  refreshDerived(t.date);
}

void Market::followWallClock() {
  // gcd::now(): the system's clock, or the one KVX_CLOCK sets for the app and its servers alike.
  followClock([] {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(gcd::now())));
  });
}

void Market::followClock(WallClock clock) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    wall_ = std::move(clock);
  }
  int32_t date = now().date;
  std::lock_guard<std::mutex> lock(mu_);
  refreshDerived(date);
}

namespace {
// The Beijing wall time at a moment.
MarketTime simMarketBeijing(std::chrono::system_clock::time_point wall) {
  using namespace std::chrono;
  auto beijing = wall + hours(8);
  auto day = floor<days>(beijing);
  year_month_day ymd{day};
  auto tod = duration_cast<minutes>(beijing - day).count();
  MarketTime t;
  t.date = static_cast<int32_t>(int(ymd.year()) * 10000 + unsigned(ymd.month()) * 100 + unsigned(ymd.day()));
  t.hour = static_cast<int>(tod / 60);
  t.minute = static_cast<int>(tod % 60);
  return t;
}
}  // namespace

MarketTime Market::now() const {
  std::chrono::system_clock::time_point wall;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!wall_) return time_;
    wall = wall_();
  }
  return restingAt(simMarketBeijing(wall));
}

int32_t Market::sessionDate() const {
  std::chrono::system_clock::time_point wall;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!wall_) return time_.date;
    wall = wall_();
  }
  const MarketTime beijing = simMarketBeijing(wall);
  // A trading day's own date, before its open too; else the next trading day.
  return isTradingDay(beijing.date) ? beijing.date : nextTradingDay(beijing.date);
}

int32_t Market::nextTradingDay(int32_t date) {
  using namespace std::chrono;
  year_month_day ymd{year{date / 10000}, month{static_cast<unsigned>(date / 100 % 100)},
                     day{static_cast<unsigned>(date % 100)}};
  if (!ymd.ok()) return date;
  auto d = sys_days{ymd};
  for (int ahead = 0; ahead < 20; ++ahead) {  // past a holiday week too
    d += days{1};
    year_month_day after{d};
    const int32_t next =
        static_cast<int32_t>(int(after.year()) * 10000 + unsigned(after.month()) * 100 + unsigned(after.day()));
    if (isTradingDay(next)) return next;
  }
  return date;
}

MarketTime Market::restingAt(MarketTime beijing) {
  // Until the first minute of trading every quote would read its previous close with no
  // trade (the screens' "--" and 0.00%); a market shows the last session's close instead.
  if (isTradingDay(beijing.date) && tradingMinutes(Session::Exchange, beijing.minuteOfDay()) > 0) return beijing;
  using namespace std::chrono;
  year_month_day ymd{year{beijing.date / 10000}, month{static_cast<unsigned>(beijing.date / 100 % 100)},
                     day{static_cast<unsigned>(beijing.date % 100)}};
  if (!ymd.ok()) return beijing;
  auto d = sys_days{ymd};
  for (int back = 0; back < 20; ++back) {  // past a holiday week too
    d -= days{1};
    year_month_day before{d};
    int32_t date = static_cast<int32_t>(int(before.year()) * 10000 + unsigned(before.month()) * 100 + unsigned(before.day()));
    if (isTradingDay(date)) return {date, 23, 59};
  }
  return beijing;
}

int Market::tradingMinutes(Session session, int m) {
  auto span = [m](int from, int to) { return std::clamp(m - from, 0, to - from); };
  switch (session) {
    case Session::Exchange: return span(9 * 60 + 30, 11 * 60 + 30) + span(13 * 60, 15 * 60);
    case Session::HongKong: return span(9 * 60 + 30, 12 * 60) + span(13 * 60, 16 * 60);
    case Session::AllDay: return std::clamp(m + 1, 0, 24 * 60);
  }
  return 0;
}

namespace {
std::chrono::sys_days simMarketDay(int32_t yyyymmdd) {
  using namespace std::chrono;
  return sys_days{year{yyyymmdd / 10000} / month{static_cast<unsigned>(yyyymmdd / 100 % 100)} /
                  day{static_cast<unsigned>(yyyymmdd % 100)}};
}
}  // namespace

bool Market::isTradingDay(int32_t date) {
  using namespace std::chrono;
  year_month_day ymd{year{date / 10000}, month{static_cast<unsigned>(date / 100 % 100)},
                     day{static_cast<unsigned>(date % 100)}};
  if (date < 19000101 || date > 29991231 || !ymd.ok()) return false;
  weekday w{sys_days{ymd}};
  return w != Saturday && w != Sunday && !simExchangeHoliday(date);
}

std::vector<int32_t> Market::tradingDays(int32_t last, int count) {
  using namespace std::chrono;
  std::vector<int32_t> out;
  if (last < 19000101 || !year_month_day{year{last / 10000}, month{static_cast<unsigned>(last / 100 % 100)},
                                         day{static_cast<unsigned>(last % 100)}}.ok())
    return out;
  auto d = simMarketDay(last);
  while (static_cast<int>(out.size()) < count) {
    year_month_day ymd{d};
    int32_t date = static_cast<int32_t>(int(ymd.year()) * 10000 + unsigned(ymd.month()) * 100 + unsigned(ymd.day()));
    if (isTradingDay(date)) out.push_back(date);
    d -= days{1};
  }
  std::reverse(out.begin(), out.end());
  return out;
}

Quote Market::quoteAt(const Instrument& i, MarketTime t) const {
  Quote q = ownQuoteAt(i, t);
  // The twin's price from its own quote at the same moment: both strips and both detail
  // screens then show the price the other side quotes.
  if (!i.twin.empty())
    if (const Instrument* twin = find(i.twin)) {
      Quote tq = ownQuoteAt(*twin, t);
      q.twinLast = tq.trading && tq.last > 0 ? tq.last : tq.prevClose;
      q.twinPrevClose = tq.prevClose;
    }
  // The sector's change as its own record has it, so the detail's industry row reads what
  // the sector's screens show, whatever the share itself does; a sector the demo does not
  // list moves with its members all the same.
  if (!i.industryCode.empty()) {
    const Instrument* sector = find(i.industryCode);
    if (sector && sector->prevClose > 0) {
      const Quote sq = ownQuoteAt(*sector, t);
      q.industryChange = static_cast<int32_t>(int64_t{sq.change()} * 10000 / std::max(sq.prevClose, 1));
    } else if (!sector) {
      q.industryChange = static_cast<int32_t>(membersChange(i.industryCode, t).value_or(0) * 10000);
    }
  }
  return q;
}

std::optional<double> Market::membersChange(const std::string& sector, MarketTime t) const {
  double sum = 0;
  int counted = 0;
  for (const auto& m : instruments_) {
    if (m.cls != Class::Share || m.industryCode != sector || m.prevClose <= 0) continue;
    const Quote mq = ownQuoteAt(m, t);
    if (!mq.trading || mq.last <= 0 || mq.prevClose <= 0) continue;
    sum += static_cast<double>(mq.last - mq.prevClose) / mq.prevClose;
    ++counted;
  }
  if (counted == 0) return std::nullopt;
  return sum / counted;
}

namespace {

// The minute steps of a day's walk: -4 .. 4 ticks of about 0.05% each (none for a
// money-market fund).
int32_t marketStep(const Instrument& i, int32_t tick, uint64_t seed, size_t n, int32_t date, int s, int32_t prev) {
  if (i.kind == 0x1107) return 0;
  int64_t h = static_cast<int64_t>(hashOf(seed, n, date, s, 1) % 9) - 4;
  int32_t scale = std::max<int32_t>(1, prev / tick / 2000);
  return static_cast<int32_t>(h) * tick * scale;
}

int marketDaySteps(const Instrument& i) {
  const int all = Market::tradingMinutes(i.session, 24 * 60);
  const int halted = i.haltedUntil ? Market::tradingMinutes(i.session, i.haltedUntil) : 0;
  return all - halted;
}

}  // namespace

namespace {

// Every trading day of the years the demo knows, oldest first: a day's place in it is the
// absolute index its schedule is seeded by.
const std::vector<int32_t>& marketCalendar() {
  static const std::vector<int32_t> days = [] {
    using namespace std::chrono;
    std::vector<int32_t> v;
    for (auto d = simMarketDay(19900101), last = simMarketDay(21001231); d <= last; d += std::chrono::days{1}) {
      const year_month_day ymd{d};
      const int32_t date =
          static_cast<int32_t>(int(ymd.year()) * 10000 + unsigned(ymd.month()) * 100 + unsigned(ymd.day()));
      if (Market::isTradingDay(date)) v.push_back(date);
    }
    return v;
  }();
  return days;
}

// The place of the first trading day on or after a date, within the calendar.
size_t marketPlace(int32_t date) {
  // A plain binary search: every price asks, and the sanitized build's std::lower_bound costs
  // a tenth of a chart's time.
  const auto& days = marketCalendar();
  size_t from = 0, count = days.size();
  while (count > 0) {
    const size_t half = count / 2;
    if (days[from + half] < date) {
      from += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return std::min(from, days.size() - 1);
}

}  // namespace

size_t Market::scheduleOf(const Instrument& i) const {
  const auto n = static_cast<size_t>(&i - instruments_.data());
  return n < instruments_.size() ? n : std::hash<std::string>{}(i.code);
}

double Market::dayMove(const Instrument& i, size_t n, int32_t date) const {
  const int32_t base = std::max(i.prevClose, 1), tick = i.tick();
  int64_t sum = static_cast<int64_t>(marketStep(i, tick, seed_, n, date, 0, base)) * 3;
  for (int s = 1, steps = marketDaySteps(i); s <= steps; ++s) sum += marketStep(i, tick, seed_, n, date, s, base);
  return static_cast<double>(sum) / base;
}

double Market::dayLevel(const Instrument& i, size_t n, size_t place) const {
  // Two slow swings, a month's and half a year's (value noise over the trading days), and the
  // day before's own walk: a third of its move (a low-priced share's minute ticks are large
  // against its price). Bounded, so no day's close wanders off, and the level moves less than
  // seven per cent from one day to the next, inside the ten per cent limits once rounded.
  auto swing = [&](size_t period, double amplitude, int salt) {
    auto knot = [&](size_t j) {
      return (static_cast<double>(hashOf(seed_, n, static_cast<int32_t>(j), 0, salt) % 20001) / 10000 - 1) * amplitude;
    };
    const double f = static_cast<double>(place % period) / static_cast<double>(period);
    return knot(place / period) * (1 - f) + knot(place / period + 1) * f;
  };
  const double walk = place > 0 ? std::clamp(dayMove(i, n, marketCalendar()[place - 1]) / 3, -0.028, 0.028) : 0;
  return swing(21, 0.07, 12) + swing(125, 0.12, 13) + walk;
}

double Market::epochLevel(const Instrument& i, size_t n) const {
  {
    std::lock_guard<std::mutex> lock(chainMu_);
    if (auto it = epochLevels_.find(n); it != epochLevels_.end()) return it->second;
  }
  const double level = dayLevel(i, n, marketPlace(kEpoch));
  std::lock_guard<std::mutex> lock(chainMu_);
  epochLevels_.emplace(n, level);
  return level;
}

int32_t Market::prevCloseOn(const Instrument& i, int32_t date) const {
  if (const Derived* d = derivedOf(i)) return d->prevClose(*this, date);
  // A money-market fund keeps its price, a suspended security has no days that move it.
  if (i.prevClose <= 0 || i.kind == 0x1107 || i.suspended) return i.prevClose;
  const size_t place = marketPlace(date);
  const int32_t day = marketCalendar()[place];
  if (day == kEpoch) return i.prevClose;
  const DayKey key{scheduleOf(i), day};
  {
    std::lock_guard<std::mutex> lock(chainMu_);
    if (auto it = prevCloses_.find(key); it != prevCloses_.end()) return it->second;
  }
  double level = 0;
  int members = 0;
  // A sector moves with its member shares: its level is theirs on average.
  if (i.cls == Class::Sector)
    for (const auto& m : instruments_) {
      if (m.cls != Class::Share || m.industryCode != i.code || m.prevClose <= 0 || m.suspended) continue;
      level += std::log(static_cast<double>(prevCloseOn(m, day)) / m.prevClose);
      ++members;
    }
  if (members > 0) {
    level /= members;
  } else {
    level = dayLevel(i, key.first, place) - epochLevel(i, key.first);
  }
  const int32_t tick = i.tick();
  const int32_t prev = std::max(static_cast<int32_t>(std::llround(i.prevClose * std::exp(level) / tick)) * tick, tick);
  std::lock_guard<std::mutex> lock(chainMu_);
  prevCloses_.emplace(key, prev);
  return prev;
}

std::vector<int32_t> Market::dayWalk(const Instrument& i, int32_t date) const {
  const int32_t tick = i.tick(), prev = prevCloseOn(i, date);
  const int32_t band = std::max(prev / 10 / tick * tick, tick), up = prev + band, down = std::max(prev - band, tick);
  const int32_t close = std::clamp(prevCloseOn(i, nextTradingDay(date)), down, up);
  const int daySteps = std::max(marketDaySteps(i), 1);
  std::vector<int32_t> walk(static_cast<size_t>(daySteps) + 1, prev);
  if (i.cls == Class::Sector) {
    {
      std::lock_guard<std::mutex> lock(chainMu_);
      if (auto it = sectorWalks_.find({scheduleOf(i), date}); it != sectorWalks_.end()) return it->second;
    }
    // A sector moves with its member shares: its change is theirs on average, so its sign
    // agrees with the members its screens list beside it.
    std::vector<double> sum(walk.size());
    std::vector<int> counted(walk.size());
    for (const auto& m : instruments_) {
      if (m.cls != Class::Share || m.industryCode != i.code || m.prevClose <= 0 || m.suspended) continue;
      const std::vector<int32_t> own = dayWalk(m, date);
      const double mPrev = prevCloseOn(m, date);
      const int halted = m.haltedUntil ? tradingMinutes(m.session, m.haltedUntil) : 0;
      for (int s = 0; s < daySteps; ++s) {
        const int at = s - halted;  // a halted member trades from its own first step
        if (at < (halted ? 1 : 0) || at >= static_cast<int>(own.size())) continue;
        sum[static_cast<size_t>(s)] += (own[static_cast<size_t>(at)] - mPrev) / mPrev;
        ++counted[static_cast<size_t>(s)];
      }
    }
    for (int s = 0; s < daySteps; ++s) {
      const auto k = static_cast<size_t>(s);
      if (counted[k] == 0) {
        walk[k] = s > 0 ? walk[k - 1] : prev;
        continue;
      }
      const double change = sum[k] / counted[k];
      walk[k] = std::clamp(prev + static_cast<int32_t>(std::llround(prev * change / tick)) * tick, down, up);
    }
    walk.back() = close;  // it closes where its next day starts
    if (std::count(counted.begin(), counted.end(), 0) < daySteps) {
      std::lock_guard<std::mutex> lock(chainMu_);
      sectorWalks_.emplace(DayKey{scheduleOf(i), date}, walk);
      return walk;
    }
  }
  // The minute steps, leaning evenly towards the day's close so that the walk ends there.
  const size_t n = scheduleOf(i);
  std::vector<int64_t> steps(walk.size());
  int64_t all = 0;
  for (int s = 0; s <= daySteps; ++s)
    all += steps[static_cast<size_t>(s)] = int64_t{marketStep(i, tick, seed_, n, date, s, prev)} * (s == 0 ? 3 : 1);
  const int64_t lean = close - prev - all;
  int64_t walked = 0;
  for (int s = 0; s <= daySteps; ++s) {
    walked += steps[static_cast<size_t>(s)];
    walk[static_cast<size_t>(s)] =
        std::clamp(static_cast<int32_t>(prev + walked + lean * s / daySteps / tick * tick), down, up);
  }
  return walk;
}

std::shared_ptr<const Market::DayPath> Market::dayPath(const Instrument& i, int32_t date) const {
  const DayKey key{scheduleOf(i), date};
  {
    std::lock_guard<std::mutex> lock(chainMu_);
    if (auto it = recentPaths_.find(key); it != recentPaths_.end()) return it->second;
  }
  auto path = makeDayPath(i, date);
  std::lock_guard<std::mutex> lock(chainMu_);
  if (recentPaths_.size() >= kRecentPaths) recentPaths_.clear();
  recentPaths_.emplace(key, path);
  return path;
}

Market::DayStep Market::dayEnd(const Instrument& i, int32_t date) const {
  const DayKey key{scheduleOf(i), date};
  std::shared_ptr<const DayPath> path;
  {
    std::lock_guard<std::mutex> lock(chainMu_);
    if (auto it = dayEnds_.find(key); it != dayEnds_.end()) return it->second;
    if (auto it = recentPaths_.find(key); it != recentPaths_.end()) path = it->second;
  }
  // A past day's end alone: its minutes are not kept among the recent paths a day's quotes
  // read.
  DayStep end;
  if (path) {
    end = {path->walk.front(), path->walk.back(), path->after.back()};
  } else {
    const std::vector<int32_t> walk = dayWalk(i, date);
    end = {walk.front(), walk.back(), eachStep(i, date, walk, [](const DayPath::Step&) {})};
  }
  std::lock_guard<std::mutex> lock(chainMu_);
  if (dayEnds_.size() >= kDayEnds) dayEnds_.clear();
  dayEnds_.emplace(key, end);
  return end;
}

template <typename Each>
Market::DayPath::Step Market::eachStep(const Instrument& i, int32_t date, const std::vector<int32_t>& walk,
                                       Each&& each) const {
  const size_t n = scheduleOf(i);
  const uint32_t busy = dayActivity(seed_, n, date);
  int32_t price = walk[0];
  DayPath::Step step;
  step.high = step.low = price;
  each(step);
  for (size_t s = 1; s < walk.size(); ++s) {
    const int32_t next = walk[s];
    uint32_t v =
        static_cast<uint32_t>(uint64_t{minuteVolume(i, hashOf(seed_, n, date, static_cast<int>(s), 2))} * busy / 100);
    if (next >= price) step.outer += static_cast<int32_t>(v / 2 + v / 4);
    else step.inner += static_cast<int32_t>(v / 2 + v / 4);
    price = next;
    step.high = std::max(step.high, price);
    step.low = std::min(step.low, price);
    step.volume += v;
    step.amount += static_cast<double>(v) * price / i.divisor;
    step.lastTradeVolume = static_cast<int32_t>(std::min<int64_t>(simMinuteTrades(v)[2], INT32_MAX));
    each(step);
  }
  return step;
}

std::shared_ptr<const Market::DayPath> Market::makeDayPath(const Instrument& i, int32_t date) const {
  auto path = std::make_shared<DayPath>();
  path->walk = dayWalk(i, date);
  path->after.reserve(path->walk.size());
  eachStep(i, date, path->walk, [&](const DayPath::Step& step) { path->after.push_back(step); });
  return path;
}

Quote Market::ownQuoteAt(const Instrument& i, MarketTime t) const {
  if (const Derived* d = derivedOf(i)) return derivedQuoteAt(i, *d, t);
  Quote q;
  q.instrument = &i;
  q.time = t;
  const size_t n = scheduleOf(i);
  const int32_t tick = i.tick();
  // Each day's session starts from its previous close and ends at the next day's.
  const int32_t prev = prevCloseOn(i, t.date);
  q.prevClose = prev;
  // A-share style limits of ten per cent, on the tick grid.
  int32_t band = std::max(prev / 10 / tick * tick, tick);
  q.limitUp = prev + band;
  q.limitDown = std::max(prev - band, tick);
  q.settlement = prev;
  q.openInterest = 50000 + static_cast<int32_t>(hashOf(seed_, n, t.date, 0, 7) % 20000);
  q.quotaLeft = i.connect ? 1300000 : 0;

  int minutes = tradingMinutes(i.session, t.minuteOfDay());
  int haltedMinutes = i.haltedUntil ? tradingMinutes(i.session, i.haltedUntil) : 0;
  if (i.haltedUntil && t.minuteOfDay() < i.haltedUntil) q.status = 98;
  if (i.suspended) {
    q.status = 2;
    return q;
  }
  int steps = minutes - haltedMinutes;
  if (steps <= 0) return q;  // before the open (or halted): no prices yet

  q.trading = true;
  // The walk's last step (dayWalk's), where a day's quotes rest from its close on.
  const int lastStep = std::max(marketDaySteps(i), 1);
  DayStep end;
  if (steps >= lastStep) {
    steps = lastStep;
    end = dayEnd(i, t.date);
  } else {
    const std::shared_ptr<const DayPath> path = dayPath(i, t.date);
    end = {path->walk[0], path->walk[static_cast<size_t>(steps)], path->after[static_cast<size_t>(steps)]};
  }
  const DayPath::Step& at = end.at;
  const int32_t price = end.price;
  const uint64_t volume = at.volume;
  const double amount = at.amount;
  q.open = end.open;  // the opening jump
  q.high = at.high;
  q.low = at.low;
  q.inner = at.inner;
  q.outer = at.outer;
  q.lastTradeVolume = at.lastTradeVolume;
  q.last = price;
  q.volume = static_cast<uint32_t>(std::min<uint64_t>(volume, UINT32_MAX));
  q.amount = amount;
  q.average = volume ? static_cast<int32_t>(std::llround(amount * i.divisor / static_cast<double>(volume))) : price;
  q.volumeRatio = 80 + static_cast<int32_t>(hashOf(seed_, n, t.date, steps, 4) % 90);
  q.openInterestChange = static_cast<int32_t>(hashOf(seed_, n, t.date, steps, 5) % 4001) - 2000;
  q.openInterest += q.openInterestChange;
  if (i.connect) q.quotaLeft -= std::min(steps * 900, 1200000);
  // Ten levels on the tick grid around the last price; at the lower limit the sellers queue at
  // the last price and no one bids (as at the upper limit no one offers).
  const int32_t firstAsk = price == q.limitDown && price < q.limitUp ? price : price + tick;
  for (int k = 0; k < 10; ++k) {
    auto lots = [&](int salt) {
      uint64_t h = hashOf(seed_, n, t.date, steps * 32 + k, salt);
      uint32_t unit = i.hand > 0 ? static_cast<uint32_t>(i.hand) : (i.cls == Class::Forex ? 100 : 1);
      return static_cast<uint32_t>(1 + h % 500) * unit;
    };
    int32_t b = price - k * tick, a = firstAsk + k * tick;
    if (b >= q.limitDown && b > 0 && firstAsk > price) q.bid[k] = {b, lots(10)};
    if (a <= q.limitUp) q.ask[k] = {a, lots(11)};
  }
  if (i.cls == Class::Index || i.cls == Class::Sector) {
    double up = 0.5 + static_cast<double>(q.change()) / std::max(prev, 1) * 10.0;
    up = std::clamp(up, 0.05, 0.95);
    q.rise = static_cast<int>(i.members * up * 0.9);
    q.fall = static_cast<int>(i.members * (1 - up) * 0.9);
  }
  return q;
}

}  // namespace kvxsim
