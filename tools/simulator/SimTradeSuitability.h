#pragma once
// The demo ordinary customer's suitability data, over TradeAccounts' sessions:
//   6796  the customer's data (the four completeness flags, investor kind, agreement signed);
//   6797  the match of a product ("fundcode") with the customer's profile: the four match
//         flags of the product's row; a product without a row answers no flag at all.
// Fields and rows can be changed by tests. Thread-safe under its own lock.
//
//   kvxsim::TradeAccounts accounts(sim);
//   kvxsim::TradeSuitability suitability(sim, accounts);
//   suitability.setProduct("000002", {{"IsRiskMatch", "0"}});
#include <map>
#include <mutex>
#include <string>

#include "SimServer.h"
#include "SimTradeAccounts.h"

namespace kvxsim {

class TradeSuitability {
 public:
  using Fields = std::map<std::string, std::string>;
  TradeSuitability(Server& server, TradeAccounts& accounts);
  static const char* kHelp;
  // Replaces one field of the customer's data ("" value: the field is left out).
  void setCustomerField(const std::string& name, const std::string& value);
  void setProduct(const std::string& code, Fields flags);

 private:
  Answer answer(const Request& req);
  TradeAccounts& accounts_;
  std::mutex mu_;
  Fields customer_;
  std::map<std::string, Fields> products_;
  HandlerSet handlers_;
};

}  // namespace kvxsim
