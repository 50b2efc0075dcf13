#pragma once
// The simulator's demo market: about sixty instruments of every kind the quote screens show
// (Shanghai and Shenzhen shares, the growth board, B shares, indexes and sectors, funds with
// a money-market fund, repos and a bond, a preferred share, stock options, a share-count
// kind, domestic and outer futures, forex, Hong Kong shares with one outside the connect), each
// moving minute by minute on a schedule seeded by the market's seed and the trading date.
//
// Time is the market clock, not the wall clock: tests set it; kvxsim makes it follow the
// wall clock in Beijing time, resting at the last trading day's close (23:59) until a
// trading day's first minute has traded (9:31) and on days without trading, as a market's
// quotes do between sessions. The same seed, instrument and clock always give the same
// quote. The simulator's own data: nothing here reads client code. Thread-safe.
//
//   kvxsim::Market market;
//   market.setTime({20170322, 10, 5});
//   const kvxsim::Instrument* bank = market.find("600001");
//   kvxsim::Quote q = market.quote(*bank);   // q.last, q.bid[0], q.volume, ...
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvxsim {

// A trading date (yyyymmdd) and a time of day, Beijing time.
struct MarketTime {
  int32_t date = 20170322;
  int hour = 10;
  int minute = 0;
  int minuteOfDay() const { return hour * 60 + minute; }
  friend bool operator==(const MarketTime&, const MarketTime&) = default;
};

// Which trading hours an instrument keeps.
enum class Session {
  Exchange,  // 9:30-11:30, 13:00-15:00
  HongKong,  // 9:30-12:00, 13:00-16:00
  AllDay,    // 0:00-24:00 (forex, outer futures)
};

enum class Class {
  Share,        // exchange shares, funds, bonds
  Index,        // exchange and outer indexes
  Sector,       // block (sector) indexes
  Repo,         // pledged repo
  Preferred,    // preferred share
  Option,       // stock option
  ShareCount,   // shares counted one by one on the transfer system
  Futures,      // domestic futures
  OuterFutures, // outer-market futures
  Forex,
  HongKong,
};

struct Instrument {
  std::string code;      // as the quote server knows it
  std::string name;      // UTF-8
  int32_t kind = 0;      // packed market/kind code
  Class cls = Class::Share;
  Session session = Session::Exchange;
  int decimals = 2;      // price decimals shown
  int32_t divisor = 1000;  // prices are scaled by this (10000 for ten-thousandth kinds)
  int32_t hand = 100;    // shares per hand; 0 where the market has none
  // The listed previous close, scaled: that of the market's first day (Market::kEpoch); any
  // day's comes from Market::prevCloseOn, today's from Market::prevClose.
  int32_t prevClose = 0;
  // Fundamentals of shares.
  std::string industryName, industryCode;
  int32_t totalShares = 0, floatShares = 0;  // units of 10000 shares
  int32_t pe = 0;            // x 1000
  int32_t netAssets = 0;     // per share, x 10000
  bool margin = false;       // margin trading allowed
  bool connect = false;      // in the Hong Kong connect
  std::string twin;          // code of the twin on the other side of the A/H pair
  int haltedUntil = 0;       // minute of day until which trading is halted (0: none)
  bool suspended = false;    // suspended all day (status 2, no prices)
  // Indexes and sectors.
  int members = 0;
  // Options.
  std::string underlying;
  char optionKind = 0;       // 'C', 'P'
  int32_t exercisePrice = 0; // ten-thousandths
  int32_t expiry = 0;        // yyyymmdd
  int32_t contractUnit = 0;
  // Repos: the term in days.
  int repoDays = 0;
  // Hong Kong: 1 in a cooling-off period, 2 in the closing auction, 0 neither.
  int hkAuction = 0;

  // The smallest price step, scaled; a Hong Kong security's from the tick table at its
  // previous close (its ten per cent either side stays in that band).
  int32_t tick() const;
};

// The Hong Kong exchange's tick table: from which price up to which price (currency units)
// a price steps by the tick. The demo's Hong Kong books and the trade functions' price bands
// are this one table.
struct HKTickBand {
  const char* from;
  const char* to;
  const char* tick;
};
const std::vector<HKTickBand>& hkTickTable();
// The tick at a price scaled by the divisor; 0 above the table.
int32_t hkTickAt(int32_t price, int32_t divisor);

struct Level {
  int32_t price = 0;
  uint32_t volume = 0;       // shares
};

// A minute's trading as its ticks tell it: three trades, the first two a third of the
// minute's volume each and the last the rest (three shares at least in all). The quote's
// 现手 (lastTradeVolume) is the last trade of its latest minute, so the tick list's last
// line and the quote agree, at the close too.
std::array<int64_t, 3> simMinuteTrades(int64_t traded);

// One instrument at one moment of the market clock.
struct Quote {
  const Instrument* instrument = nullptr;
  MarketTime time;
  uint8_t status = 0;        // 98 while halted
  bool trading = false;      // the session has begun (prices exist)
  int32_t open = 0, high = 0, low = 0, last = 0, average = 0;
  uint32_t volume = 0;       // shares (indexes: hands)
  double amount = 0;         // currency units
  int32_t lastTradeVolume = 0;
  int32_t inner = 0, outer = 0;
  Level bid[10], ask[10];
  int32_t limitUp = 0, limitDown = 0;
  int32_t volumeRatio = 0;   // x 100
  // The previous close of the quote's day (Market::prevCloseOn): a weekend shows Friday
  // against Thursday's close.
  int32_t prevClose = 0;
  // Indexes and sectors.
  int rise = 0, fall = 0;
  // Futures.
  int32_t openInterest = 0, openInterestChange = 0, settlement = 0;
  // Hong Kong connect quotas (units of 10000), remaining part of the day's.
  int32_t quotaLeft = 0;
  // The A/H twin's latest price (its previous close before it trades) and its previous
  // close, scaled; 0 without one.
  int32_t twinLast = 0, twinPrevClose = 0;
  // The industry sector's change at the same moment, % x 100; 0 without a sector.
  int32_t industryChange = 0;

  int32_t change() const { return trading && last > 0 ? last - prevClose : 0; }
};

class Market {
 public:
  explicit Market(uint64_t seed = 20170322);
  // The market kvxsim answers from.
  static Market& demo();
  // The demo market follows the wall clock from its making (kvxsim), so the option chain's
  // months are today's; call before the first demo().
  static void demoOnTheWallClock();

  const std::vector<Instrument>& instruments() const { return instruments_; }
  const Instrument* find(std::string_view code) const;
  // Lists an instrument priced from others (the demo's option-chain contracts): find()
  // knows it, instruments() does not, so lists and rankings keep their members. Its last
  // price at a moment comes from `last`, its previous close on a date from `prevClose`
  // (refreshed by setTime and followWallClock). List before sharing between threads.
  using DerivedLast = std::function<int32_t(const Market&, MarketTime)>;
  using DerivedPrevClose = std::function<int32_t(const Market&, int32_t date)>;
  void listDerived(Instrument instrument, DerivedLast last, DerivedPrevClose prevClose);
  // Puts a Hong Kong security into a cooling-off period (1), the closing auction (2) or
  // neither (0); set before the market is shared between threads.
  void setHKAuction(std::string_view code, int mark);

  void setTime(MarketTime t);
  // The clock follows the wall clock (Beijing time) from now on; `followClock` follows the
  // given one instead (a test's fixed moment).
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  void followWallClock();
  void followClock(WallClock clock);
  MarketTime now() const;
  // The market clock at a Beijing wall time: the time itself once a trading day's first
  // minute has traded (9:31), else the close of the trading day before.
  static MarketTime restingAt(MarketTime beijing);
  // The trading day whose previous close is each instrument's listed one (prevClose): the
  // market date while a trading day has begun; on a weekend and before the open the next
  // trading day, so the last session shown is a past day that closed at that previous close
  // (Friday's close on Sunday is Monday's 昨收). A set clock's own date.
  int32_t sessionDate() const;

  // The trading day whose previous close is the listed one (Instrument::prevClose).
  static constexpr int32_t kEpoch = 20170322;
  // The close a trading day starts from, the close of the trading day before: a pure function
  // of the instrument and the day's place in the calendar, whatever the clock reads, so a day
  // once over reads the same from every later day and each close is the next day's 昨收. A
  // date between trading days takes the next trading day's. Every quote, minute, bar and
  // figure of a day lies on it.
  int32_t prevCloseOn(const Instrument& instrument, int32_t date) const;
  // The previous close of the session date.
  int32_t prevClose(const Instrument& instrument) const { return prevCloseOn(instrument, sessionDate()); }
  Quote quote(const Instrument& instrument) const { return quoteAt(instrument, now()); }
  Quote quoteAt(const Instrument& instrument, MarketTime t) const;
  // The instrument's own figures alone, without its twin's price and its sector's change
  // (twinLast, twinPrevClose, industryChange 0): what the charts read of every minute and day.
  Quote ownQuoteAt(const Instrument& instrument, MarketTime t) const;

  // Minutes of trading an instrument has had by the time of day (0 before its open).
  static int tradingMinutes(Session session, int minuteOfDay);
  // The demo market trades on weekdays outside the exchange's holidays (SimCalendar.h): the
  // count of them up to and including the date (yyyymmdd), oldest first; whether a date is
  // a valid trading day.
  static std::vector<int32_t> tradingDays(int32_t last, int count);
  static bool isTradingDay(int32_t date);
  // The first trading day after a date; the date itself when it is no valid date.
  static int32_t nextTradingDay(int32_t date);

 private:
  struct Derived {
    DerivedLast last;
    DerivedPrevClose prevClose;
  };
  // The average change of a sector's trading member shares, as a fraction of their previous
  // closes; nothing while none trades.
  std::optional<double> membersChange(const std::string& sector, MarketTime t) const;
  const Derived* derivedOf(const Instrument& i) const;
  Quote derivedQuoteAt(const Instrument& i, const Derived& d, MarketTime t) const;
  void refreshDerived(int32_t date);

  // Where the instrument's numbers come from: its place in the list, a derived one's code.
  size_t scheduleOf(const Instrument& i) const;
  // The move of a day's own minute walk, as a fraction of the listed previous close.
  double dayMove(const Instrument& i, size_t n, int32_t date) const;
  // The prices of a day's walk by step, from the opening jump (0) to the close: the minute
  // steps leaning evenly towards the close (the next day's previous close) so that it ends
  // there; a sector's its members' average change.
  std::vector<int32_t> dayWalk(const Instrument& i, int32_t date) const;
  // A day's walk with the session's figures after each of its steps (0: the opening jump),
  // so a quote of any minute reads them instead of walking the day up to it.
  struct DayPath {
    struct Step {
      int32_t high = 0, low = 0, inner = 0, outer = 0, lastTradeVolume = 0;
      uint64_t volume = 0;
      double amount = 0;
    };
    std::vector<int32_t> walk;
    std::vector<Step> after;
  };
  std::shared_ptr<const DayPath> dayPath(const Instrument& i, int32_t date) const;
  std::shared_ptr<const DayPath> makeDayPath(const Instrument& i, int32_t date) const;
  // The session's figures after each step of a day's walk, told to `each` from the opening
  // jump on; the last step's returned.
  template <typename Each>
  DayPath::Step eachStep(const Instrument& i, int32_t date, const std::vector<int32_t>& walk, Each&& each) const;
  // A day's walk at one step: the opening jump, the price and the session's figures then.
  struct DayStep {
    int32_t open = 0, price = 0;
    DayPath::Step at;
  };
  // At its last step: what every quote from the day's close on reads (a chart's years of
  // days), without the minutes before it.
  DayStep dayEnd(const Instrument& i, int32_t date) const;
  // The log level of the previous close of the trading day at a place in the calendar.
  double dayLevel(const Instrument& i, size_t n, size_t place) const;
  // The level at the epoch, which every other day's is measured from.
  double epochLevel(const Instrument& i, size_t n) const;
  uint64_t seed_;
  std::vector<Instrument> instruments_;
  // The caches go by an instrument's schedule (scheduleOf) and a date.
  using DayKey = std::pair<size_t, int32_t>;
  struct DayKeyHash {
    size_t operator()(const DayKey& k) const noexcept {
      return k.first * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(k.second);
    }
  };
  template <typename T>
  using DayMap = std::unordered_map<DayKey, T, DayKeyHash>;
  mutable std::mutex chainMu_;
  mutable DayMap<int32_t> prevCloses_;
  mutable std::unordered_map<size_t, double> epochLevels_;
  mutable DayMap<std::vector<int32_t>> sectorWalks_;
  // The last days' paths: a day's quotes and charts read one once a minute. Bounded, as a
  // chart reads years of days (11 KB a path of an exchange day, 63 KB one of an all-day session).
  static constexpr size_t kRecentPaths = 256;
  mutable DayMap<std::shared_ptr<const DayPath>> recentPaths_;
  // The ends of days, for the charts' years of daily bars: bounded too (under 100 bytes one,
  // some 6 MB in all), as they are many.
  static constexpr size_t kDayEnds = size_t{1} << 16;
  mutable DayMap<DayStep> dayEnds_;
  // The instruments by code, listed and derived: every quote of a share looks up its twin
  // and its sector.
  std::unordered_map<std::string_view, const Instrument*> byCode_;
  std::deque<Instrument> derived_;  // stable addresses
  std::vector<Derived> pricing_;    // by derived_ index
  mutable std::mutex mu_;
  MarketTime time_;
  WallClock wall_;  // empty: the set time
};

}  // namespace kvxsim
