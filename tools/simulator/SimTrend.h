#pragma once
// The minute functions of the demo market:
//   20109  the day's minutes of an instrument up to the market clock from "StartPos" (with
//          "begindate" "-n" those of the last n trading days one after the other, their dates
//          "|"-joined in "EndDate", one head over them; with "BeginDate" <yyyymmdd> those of
//          that past weekday, none for another date; the code alone finds the instrument): packed
//          12-byte records in "Grid" (price, average and volume; prices as offsets from the
//          day's low), their count in "ErrorNo", the trend head in "BinData" (reset flag set
//          for answers from position 0), "MaxCount", the trading periods in "BeginDate",
//          "EndDate", the price records "WTAccount"/"QuoteAdd"/"AnswerNo", "StockProp",
//          "Lead" for indexes and "ChiCangL" for futures (base64 of i32 values), "ZXID" and
//          the connect rights for Hong Kong shares;
//   20118  the day's money flow: "BinData" text rows "time|净|主|大|中|散" after a header
//          row, amounts in 万 or 亿, from "StartPos" for at most "MaxCount" rows; the
//          follow-up for one row ("MaxCount" 1) gets that row again and every newer one.
// Position 0 is the open; position p the quote after p minutes of trading. Thread-safe.
//
//   kvxsim::Market market;
//   kvxsim::Server sim;
//   kvxsim::Trend trend(sim, market);   // installs 20109 and 20118
#include <cstdint>
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

struct TrendMinute {
  int32_t price = 0, average = 0;
  int32_t volume = 0;
  int32_t lead = 0;          // indexes: -15 .. 15
  int32_t openInterest = 0;  // futures
  int minuteOfDay = 0;       // the clock time of the position
};

class Trend {
 public:
  Trend(Server& server, Market& market, bool install = true);
  void install();

  Answer answer(const Request& req);
  Answer minutesAnswer(const Request& req);
  Answer fundFlowAnswer(const Request& req);

  // The trading periods of a session as "start|end|..." and the positions across the day.
  static std::string periods(Session s);
  static int positions(Session s);
  // The minutes of the day up to the clock (position 0 first); empty before the open.
  std::vector<TrendMinute> minutes(const Instrument& i, MarketTime t) const;
  // The whole day's minutes of a date (today: up to the clock), a past day padded to its
  // positions.
  std::vector<TrendMinute> dayMinutes(const Instrument& i, int32_t date) const;
  // A money-flow amount (units of 10000) as the server writes it: "%.2f万", or "%.2f亿" at
  // and beyond 10000万.
  static std::string flowText(double tenThousands);

 private:
  Server& server_;
  Market& market_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
