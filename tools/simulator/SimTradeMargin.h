#pragma once
// The demo credit customer's margin trading, over TradeAccounts' sessions:
//   428 / 429        shareholder accounts with the maximum of the "CREDITTYPE" (1 collateral
//                    buy from cash, 3 financed buy from the financing limit, 5/Z5 buy to
//                    return, 2 and 6/Z6 from holdings, 4 short sell from the lending limit,
//                    0 with "Direction" "0w" the holdings a direct return can use), with
//                    "fundtitle" and "usable" of that kind;
//   400 / 466 / 422  credit orders fill at once at the price (limit) or the last price: cash
//                    and holdings change, a financed buy opens a financing contract, a short
//                    sell a lending contract; buy to return and direct return pay lending
//                    contracts back in shares, sell to repay pays financing contracts in money
//                    ("CONTACTID" one contract, empty: in order);
//   417 / 471        open financing contracts, 418 / 473 open lending contracts (no title row;
//                    "CONTACTINDEX", "STOCKCODEINDEX", "STOCKNAMEINDEX", "STOCKNUMINDEX");
//   408              securities debts (a title row, "debitamountindex", "contactidindex";
//                    "StockCode" filters). The collateral holdings (403) are TradeQueries'
//                    positions list: one shape, with its title row, for the query screen
//                    and the return forms' code lists alike;
//   437              credit assets: total, cash, holdings' value, financing and lending debts
//                    (the contracts at the last price), net assets, maintenance ratio.
// Financed and collateral buys average into the holding's cost; what was bought today is
// not sold (nor returned) before the next trading day.
// The credit customer starts with collateral, two financing and three lending contracts.
// Thread-safe (its own lock inside TradeAccounts' customer lock).
//
//   kvxsim::TradeAccounts accounts(sim);
//   kvxsim::TradeMargin margin(sim, accounts);
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SimServer.h"
#include "SimTradeAccounts.h"

namespace kvxsim {

struct SimContract {
  std::string id, code, shareholder;
  bool financing = true;  // financing (money owed) or lending (shares owed)
  double owed = 0;        // money (financing) or shares (lending)
};

class TradeMargin {
 public:
  TradeMargin(Server& server, TradeAccounts& accounts);
  static const char* kHelp;
  static constexpr double kFinancingLimit = 1000000, kLendingLimit = 500000;

  std::vector<SimContract> contracts(const std::string& fundAccount) const;
  Answer answer(const Request& req);

 private:
  Answer maximum(const Request& req, SimCustomer& c);
  Answer order(const Request& req, SimCustomer& c);
  Answer contractList(const Request& req, SimCustomer& c, bool financing);
  Answer debts(const Request& req, SimCustomer& c);
  Answer assets(const Request& req, SimCustomer& c);
  // The credit account's other query lists, from its holdings, contracts, orders and
  // transfers.
  Answer lists(const Request& req, SimCustomer& c);
  std::string nameOf(const std::string& code) const;

  TradeAccounts& accounts_;
  mutable std::mutex mu_;
  std::map<std::string, std::vector<SimContract>> contracts_;
  int nextContract_ = 3001;
  int nextOrder_ = 7001;
  HandlerSet handlers_;
};

}  // namespace kvxsim
