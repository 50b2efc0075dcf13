#pragma once
// The demo customers' quoted repo, over TradeAccounts' sessions:
//   380  the product of a code ("Grid": code, name, term in days, yearly rate, due date,
//        early end allowed, ..., least amount);
//   381  the money available for it ("answerno");
//   382  an order of an amount ("Volume"), with "Direction" 1 and an "endDate" (yyyyMMdd) for
//        an early end; the amount is held back.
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
  Answer answer(const Request& req);

 private:
  TradeAccounts& accounts_;
  int nextOrder_ = 8001;
  HandlerSet handlers_;  // last: removed before the rest goes
};

}  // namespace kvxsim
