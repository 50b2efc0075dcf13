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
//                    ("CONTACTID" one contract, empty: in order). Outside the sessions an
//                    order (not a direct return) stays open (已报) with what it needs held back
//                    (a buy's money, a sell's shares, a financed buy's or short sell's limit),
//                    withdrawable (401), and meets the market at its next minute of trading
//                    as an exchange share order does (TradeAccounts::meetAt): crossing that
//                    minute's prices it fills there, else it stays open; unfilled at the
//                    close it lapses;
//   417 / 471        open financing contracts, 418 / 473 open lending contracts (no title row;
//                    "CONTACTINDEX", "STOCKCODEINDEX", "STOCKNAMEINDEX", "STOCKNUMINDEX");
//   408              securities debts (a title row, "debitamountindex", "contactidindex";
//                    "StockCode" filters). The collateral holdings (403) are TradeQueries'
//                    positions list: one shape, with its title row, for the query screen
//                    and the return forms' code lists alike;
//   437              credit assets: total, cash, holdings' value, financing and lending debts
//                    (the contracts at the last price), net assets, maintenance ratio
//                    (simCreditFigures, which the funds list, 402, shows too).
// The contracts are the customer's (SimCustomer::contracts): one ledger for every list.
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

// A credit customer's figures from its ledger: holdings at their latest price (as the
// positions list shows them), financing debts in money, lending debts in shares at the
// latest price of their market; total = balance + holdings, net = total - both debts, the
// maintenance ratio total / debts ("--" without debts). The funds and assets lists show these.
struct SimCreditFigures {
  double stock = 0, financed = 0, lent = 0, total = 0, net = 0;
  std::string ratio;
};
SimCreditFigures simCreditFigures(const SimCustomer& c, const TradeAccounts& accounts);

class TradeMargin {
 public:
  TradeMargin(Server& server, TradeAccounts& accounts);
  TradeMargin(const TradeMargin&) = delete;
  TradeMargin& operator=(const TradeMargin&) = delete;
  static const char* kHelp;
  static constexpr double kFinancingLimit = 1000000, kLendingLimit = 500000;

  // The open contracts of a customer (its ledger's).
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
  // Books a credit order filled at the price: cash, holdings and contracts as its type moves
  // them (lock held).
  void book(SimCustomer& c, const SimOrder& o, const std::string& market, double price);
  // Meets the market with the credit orders that rested until a minute now come.
  void openResting(SimCustomer& c);

  TradeAccounts& accounts_;
  mutable std::mutex mu_;
  int nextContract_ = 3001;
  int nextOrder_ = 7001;
  LedgerParts ledger_{accounts_};
  RestingOpener opener_{accounts_, "Margin", [this](SimCustomer& c) { openResting(c); }};
  HandlerSet handlers_;
};

}  // namespace kvxsim
