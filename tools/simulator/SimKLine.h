#pragma once
// The K-line function (64), answered from the demo market: about three years of daily bars
// before the market date (weekdays), weekly and monthly bars made from them, custom day
// cycles of n days, and minute bars of the five latest trading days in every minute cycle
// (1, 5, 15, 30, 60, 120 and custom n minutes). The bars are the market's own days (each
// starts from the close before it, the newest closed one ends at today's previous close);
// shares have one ex-rights event (10 for 2.5, the latest yearly one: the first trading day
// from 16 June) shown per "BankDirection": 0 raw, 1 forward, 2 backward adjustment.
//
// Paging: positions count back from the newest bar (0); an answer holds the bars from
// "StartPos" to "MaxCount" - 1, oldest first. Fields: "BinData" (K-line head), "WTAccount",
// "StockProp", "contactid" (the close before the first bar sent), "Volume" (the volume
// factor: 100 for indexes and sectors, else 1), "NewMarketNo", "Grid" (24-byte records;
// volumes in hands where the market counts in hands),
// "price" (a year byte per bar, year - 1900), "ChiCangL" (amount per bar / factor / 1000).
// Malformed answers on request (setMalformed). Thread-safe.
//
//   kvxsim::KLine kline(sim, market);        // installs function 64
//   kline.setMalformed(kvxsim::KLine::Malformed::GridNotMultiple);
//   auto bars = kline.bars(*market.find("600001"), 0, 0, 0);   // daily, raw
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

struct KBar {
  int32_t date = 0;     // yyyymmdd
  int hhmm = 0;         // minute bars: the clock time at the bar's end; 0 for day bars
  int32_t open = 0, high = 0, low = 0, close = 0;
  uint64_t volume = 0;  // shares (indexes: hands)
  double amount = 0;    // currency units
  // The time field of the record: yyyymmdd, or MMDDhhmm for minute cycles.
  uint32_t recordTime() const;
};

class KLine {
 public:
  enum class Malformed {
    None,
    GridNotMultiple,  // two bytes more than the records
    ShortPrice,       // "price" one entry short
    ShortChiCangL,    // "ChiCangL" one entry short
    NoBinData,
    ErrorWithFields,  // "ErrorNo" -1, "ErrorInfo", and the fields all the same
  };

  KLine(Server& server, Market& market, bool install = true);
  void install();
  Answer answer(const Request& req);

  // Bars of a cycle, oldest first: the cycle as requested ("StockIndex": 0 day, 1 5 min,
  // 2 15, 3 30, 4 60, 5 week, 6 month, 7 n days, 8 n minutes, 9 1 min, 90 120 min) with n
  // from "Volume", and the rights mode.
  std::vector<KBar> bars(const Instrument& i, int cycle, int n, int rights) const;
  // One day's bar of the daily series in that rights mode and the close of the bar before it,
  // as bars(i, 0, 0, rights) has them, without making the series (three years of days):
  // nothing for a day outside the series or one the instrument did not trade; no close
  // before the series' first bar.
  struct DayBar {
    KBar bar;
    std::optional<int32_t> closeBefore;
  };
  std::optional<DayBar> dayBar(const Instrument& i, int32_t date, int rights) const;
  // The date of the ex-rights event (0 for instruments without one) and its factor.
  int32_t exRightsDate(const Instrument& i) const;
  static constexpr double kExRightsFactor = 1.25;
  // The volume factor the answers of an instrument carry.
  static int32_t volumeFactor(const Instrument& i);
  // Shares a record's volume counts (before the factor): a hand for hand-counted kinds, so
  // a bar's volume reads in the header's unit.
  static int32_t recordUnit(const Instrument& i);

  void setMalformed(Malformed m);

 private:
  struct DayCache {
    int32_t marketDate = 0;
    int marketMinute = -1;
    std::vector<KBar> days;                       // base series (forward-adjusted), oldest first
    std::map<int32_t, std::vector<KBar>> minutes;  // date -> 1-minute bars
  };
  const DayCache& cacheOf(const Instrument& i) const;
  Server& server_;
  Market& market_;
  mutable std::mutex mu_;
  mutable std::map<std::string, DayCache> cache_;
  Malformed malformed_ = Malformed::None;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
