#pragma once
// The demo customers' quoted repo, over TradeAccounts' sessions:
//   380  the product of a code ("Grid": code, name, term in days, yearly rate, due date,
//        early end allowed, ..., least amount);
//   381  the money available for it ("answerno");
//   382  an order of an amount ("Volume"), with "Direction" 1 and an "endDate" (yyyyMMdd) for
//        an early end; the amount is held back and the order joins the customer's quoted
//        repo orders (listed and withdrawn by TradeQueries, 387 / 385);
//   394  the bonds pledged for the quoted repo orders not withdrawn.
// Pledge repo:
//   607 / 608  the bonds that can go into / out of pledge ("Grid" with "AccountIndex",
//              "StockCodeIndex", "StockNameIndex", "UseableIndex", "WTAccountTypeIndex" and
//              "StockCodeInIndex" / "StockCodeOutIndex"); 608 is also the moves query;
//   600 / 601  a bond into / out of pledge (the code into / out of pledge, "Volume");
//   602 / 603  a financing / lending repo order (code, "Price", "Volume", the account chosen);
//   604 / 605 / 606  the pledge, open repo and standard-bond lists.
// Thread-safe (TradeAccounts' lock).
//
//   kvxsim::TradeAccounts accounts(sim);
//   kvxsim::TradeRepo repo(sim, accounts);
#include <string>

#include "SimServer.h"
#include "SimTradeAccounts.h"

namespace kvxsim {

class TradeRepo {
 public:
  TradeRepo(Server& server, TradeAccounts& accounts);
  static const char* kHelp;
  // One open quoted repo order of the ordinary demo account from this morning, so its order
  // list has something to show.
  static void seedOrders(TradeAccounts& accounts);
  Answer answer(const Request& req);

 private:
  TradeAccounts& accounts_;
  int nextOrder_ = 8001;
  LedgerParts ledger_{accounts_};
  HandlerSet handlers_;  // last: removed before the rest goes
};

}  // namespace kvxsim
