#pragma once
// The demo stock-option chain: two ETF underlyings (the market's 510001 and 159001), four
// expiry months each (on the market clock's date when the chain is made: this month, the
// next, the two quarter months after; each expires on its fourth Wednesday) and nine strikes around the underlying's previous close, a call and a
// put per strike. Contract prices follow the underlying's moving quote (intrinsic value and
// a time value that shrinks away from the money), so the board changes on every tick.
//
// Functions (quote channel):
//   20410  the underlyings: "Grid" (header, then name "S.<name>", code, last, change %)
//          with "StockCodeIndex", "StockNameIndex", "NewPriceIndex", "UpDownPIndex";
//   20411  the months of "StockCode": rows "code|yyyymmdd|days" (no header), codes "YYMM" +
//          "M"; an unknown underlying answers no rows;
//   20412  the board of "StockCode" and "ContactID": "Grid" calls and "Grid2" puts (header,
//          then one row per strike; the first cell "SH.<code>"), "BUYSELL" the strikes,
//          "BinData"/"BinData2" (two bytes, then one colour byte per header and data cell;
//          the neutral colour by "Direction": 0 light for the dark theme, 1 dark for the
//          white one), "FILENAME"/"FILENAME2" the contract names, "NewMarketNo" the kinds,
//          "STOCKCODEINDEX" 0;
//   20413  the underlying of the contract "StockCode": one row "name|contract|kind|strike|
//          underlying|underlying name";
//   60     with a chain contract among the "Grid" codes: the list rows of those codes (sorted
//          by "AccountIndex" 8 price, 0 change %, 10 change, 4 turnover; "Direction" 0 rising).
// The demo market lists the demo chain's contracts (listIn), so every quote function that
// looks codes up in the market answers for them with the board's prices.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimMarket.h"

namespace kvxsim {

struct Request;
struct Answer;

struct OptionContract {
  std::string code, name, underlying;
  char kind = 'C';          // 'C' call, 'P' put
  int32_t strike = 0;       // ten-thousandths
  int32_t expiry = 0;       // yyyymmdd
  std::string month;        // the month code, "1703M"
};

// The kind code of every chain contract (0x6100).
inline constexpr int32_t kSimOptionKind = 0x6100;

class OptionChain {
 public:
  static const OptionChain& demo();
  explicit OptionChain(const Market& market);

  const std::vector<std::string>& underlyings() const { return underlyings_; }
  const std::vector<OptionContract>& contracts() const { return contracts_; }
  const OptionContract* find(const std::string& code) const;
  // The contract of a code on a date: the listed one, else the one of that code that expired
  // last before the date (positions kept past their expiry settle by it); none for no code.
  std::optional<OptionContract> contractOf(const std::string& code, int32_t date) const;
  // Last price and previous close of a contract, ten-thousandths.
  int32_t last(const Market& market, const OptionContract& c) const;
  int32_t prevClose(const Market& market, const OptionContract& c) const;
  static int32_t lastAt(const Market& market, const OptionContract& c, MarketTime t);
  static int32_t prevCloseOn(const Market& market, const OptionContract& c, int32_t date);
  // Lists the contracts in a market as derived instruments priced by this chain.
  void listIn(Market& market) const;

  bool handles(const Request& req) const;
  Answer answer(const Request& req) const;

 private:
  static int32_t price(const OptionContract& c, int32_t underlyingPrice, int32_t divisor, int32_t daysLeft);
  std::vector<std::string> underlyings_;
  std::vector<std::pair<std::string, int32_t>> months_;  // month code, expiry
  std::vector<OptionContract> contracts_;
};

}  // namespace kvxsim
