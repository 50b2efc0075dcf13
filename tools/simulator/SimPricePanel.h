#pragma once
// The quote functions behind the price panels, answered from the demo market:
//   43  the price record of one security: "BinData" (the record in its "|"-joined parts),
//       "QuoteAdd" for the preferred share and the pledged repos, "Level2Bin" (book levels
//       6 to 10) when the request asks "level" "2", the kind in "NewMarketNo" and
//       "stocktype";
//   37  the company's key figures: "Grid" lines "label:value" for shares, none for
//       indexes, sectors and the other kinds without a company behind them.
// Thread-safe.
//
//   kvxsim::Market market;
//   kvxsim::Server sim;
//   kvxsim::PricePanel panel(sim, market);   // installs 43 and 37
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

class PricePanel {
 public:
  PricePanel(Server& server, Market& market, bool install = true);
  void install();

  Answer priceAnswer(const Request& req);
  Answer financeAnswer(const Request& req);

  // The finance lines of an instrument ("" rows for kinds without a company).
  static std::vector<std::string> financeLines(const Instrument& i);

 private:
  Server& server_;
  Market& market_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
