#pragma once
// The money-flow functions of the demo market, answered from the day's quote up to the
// market clock:
//   20130  money flow by investor category: "Grid" rows of "name|in|out|net" in units of
//          10000 (a title row, then "主力", two rows of order sizes the category views
//          skip, then "散户", "机构", "大户"), the price record in "WTAccount" (and
//          "QuoteAdd" where the kind has one), the kind in "NewMarketNo";
//   20119  the big-order monitor: twelve "Grid" rows (buy title, column heads, four size
//          classes "name|hands|share", then the same for the sell side), the side table
//          "label|value|second value" in "Level2Bin" and its colour bytes in "BinData"
//          (two leading bytes, then one 3-3-2 colour byte per side-table row).
// Inflows and outflows follow the day's amount; shares of a side add up to 1. Unknown
// codes get "ErrorNo" -1. Thread-safe (reads the market only).
//
//   kvxsim::MoneyFlow flow(sim, market);   // installs 20130 and 20119
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

struct MoneyFlowRow {
  std::string name;
  double in = 0, out = 0;  // units of 10000
};

class MoneyFlow {
 public:
  MoneyFlow(Server& server, Market& market, bool install = true);
  void install();

  Answer flowAnswer(const Request& req) const;
  Answer bigOrderAnswer(const Request& req) const;

  // The category rows of the quote, in answer order after the title row.
  static std::vector<MoneyFlowRow> flowRows(const Quote& q);
  // "%.2f" of an amount; a net amount below zero keeps its "-".
  static std::string amountText(double v);

 private:
  Server& server_;
  Market& market_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
