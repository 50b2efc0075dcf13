#pragma once
// The ranking lists of the demo market, function 20401: the exchange shares as a list
// sorted by "AccountIndex" (0 change ratio, 1 amplitude, 2 volume, 4 amount, 6 turnover,
// 8 last price, 41 net inflow, anything else the demo's order) in "Direction" ("1"
// falling, "0" rising), paged by "StartPos" (from 1; 0 counts as 1) and "MaxCount", the
// list's total in "MaxCount". With codes in "Grid" ("1A0001,2A01") just those instruments,
// in that order; with a sector's code in "StockCode" the sector's own row first, then its
// member shares, the rising, falling and unchanged members in "Price", "Volume" and
// "ContactID". Rows are "|"-terminated cells under a title row, the column indexes are in
// "StockNameIndex" and its companions, one 3-3-2 colour byte per cell in "BinData" after
// two leading bytes, the kinds in "NewMarketNo". Function 60's list form (SimWatchList)
// uses the same rows. Thread-safe (reads the market only).
//
//   kvxsim::Rankings rankings(sim, market);   // installs 20401, 20196, 20199 and the rest
#include <string>
#include <utility>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

// Colour bytes of the list rows.
inline constexpr uint8_t kSimRankUp = 0xE0, kSimRankDown = 0x1C, kSimRankFlat = 0xB6, kSimRankName = 0xDB;

// The titles of the list columns; the code is the last one.
const std::vector<std::string>& rankingTitles();
// One row of a list answer: an instrument of the market, or a code the market does not
// know (its figures "--"); name and kind, when given, replace the instrument's.
struct RankingEntry {
  const Instrument* instrument = nullptr;
  std::string code, name, kind;
};
// The fields of a list answer of these rows, in this order (total = their count unless
// given): "Grid", "BinData", the index fields, "NewMarketNo", "stockprop", "MaxCount".
// Extra columns (a title and one cell a row) go before the code column, which stays last.
using RankingExtraColumns = std::vector<std::pair<std::string, std::vector<std::string>>>;
ns::Dictionary rankingListFields(const Market& market, const std::vector<RankingEntry>& rows, long total = -1,
                                 const RankingExtraColumns& extra = {});
ns::Dictionary rankingListFields(const Market& market, const std::vector<const Instrument*>& rows, long total = -1,
                                 const RankingExtraColumns& extra = {});

class Rankings {
 public:
  Rankings(Server& server, Market& market, bool install = true);
  void install();
  Answer answer(const Request& req) const;
  // 20196: the market's sectors by "AccountIndex" (the columns of 20401; any other one, the
  // sector lists' own rise column included, is the change ratio) in "Direction" ("0"
  // rising, anything else falling), paged by "StartPos" and "MaxCount", as list rows, with
  // each sector's leading member in "LeadStockName" and "LeadRange" ("|" a row) and as the
  // columns "LeadStockNameIndex" and "LeadUpDownPIndex".
  Answer sectorAnswer(const Request& req) const;
  // 20199: the member shares of the sector in "StockCode" sorted as 20401 sorts them, paged
  // the same way; an error answer for a code that is no sector.
  Answer memberAnswer(const Request& req) const;
  // The market rankings of the market menu, whose function is a kind (4353 Shanghai A
  // shares, 4609 Shenzhen, 4619 ChiNext, 4361 ETFs, 4356 LOFs, 24833 stock options with
  // their puts, 33025 forex, 8449 Hong Kong main board): the instruments of that kind,
  // sorted and paged as 20401; the fund-flow rankings (20620): the exchange shares as 20401
  // lists them, the market code ignored; 20402 a list of kLongRankingRows rows.
  Answer marketAnswer(const Request& req) const;
  Answer kindAnswer(const Request& req) const;
  // 20199 and 20650-20653 as served: the 20401 form of a sector (its own row first, the
  // member counts); an error for a code that is no sector.
  Answer sectorListAnswer(const Request& req) const;
  Answer longAnswer(const Request& req) const;
  static constexpr long kLongRankingRows = 5000;
  // The exchange shares in the order of a sort code and direction.
  std::vector<const Instrument*> sorted(long accountIndex, bool falling, const std::string& sector = "") const;

 private:
  Server& server_;
  Market& market_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
