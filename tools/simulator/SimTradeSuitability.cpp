/*
 * Answers 6796 and 6797 from two tables in memory, the customer's fields and one row of flags per
 * product code, both filled by the constructor. The setters change these tables and answer() reads
 * them, each under mu_, so a request sees a row either before or after a change.
 */
#include "SimTradeSuitability.h"

namespace kvxsim {

const char* TradeSuitability::kHelp = "suitability: 6796 customer data, 6797 product match (000001 matches, 000002 not)";

TradeSuitability::TradeSuitability(Server& server, TradeAccounts& accounts) : accounts_(accounts), handlers_(server) {
  customer_ = {{"IsIDExpired", "1"},          {"IsPersonalInfoCompleted", "1"}, {"IsRiskEvaluationCompleted", "1"},
               {"IsFourElementsCompleted", "1"}, {"IsProfessionalInvestor", "0"}, {"IsElectronicSignatureSigned", "1"},
               {"RiskLevelName", "稳健型"}};
  products_["000001"] = {{"IsRiskMatch", "1"}, {"IsTermMatch", "1"}, {"IsInvestKindMatch", "1"}, {"IsProfitMatch", "1"}};
  products_["000002"] = {{"IsRiskMatch", "0"}, {"IsTermMatch", "1"}, {"IsInvestKindMatch", "1"}, {"IsProfitMatch", "0"}};
  for (int action : {6796, 6797}) handlers_.add(action, [this](const Request& r) { return answer(r); });
}

void TradeSuitability::setCustomerField(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mu_);
  if (value.empty()) customer_.erase(name);
  else customer_[name] = value;
}

void TradeSuitability::setProduct(const std::string& code, Fields flags) {
  std::lock_guard<std::mutex> lock(mu_);
  // The whole row is replaced: a flag missing from the new one is gone, not kept from the old.
  products_[code] = std::move(flags);
}

Answer TradeSuitability::answer(const Request& req) {
  // The customer itself is not used, so all sessions share one profile. mu_ is taken inside
  // withCustomer, and the setters hold mu_ alone, so the two locks are not taken in opposite order
  // here.
  return accounts_.withCustomer(req, [&](SimCustomer&) -> Answer {
    std::lock_guard<std::mutex> lock(mu_);
    auto dict = [](const Fields& f) {
      ns::Dictionary d;
      for (const auto& [k, v] : f) d.set(k, v);
      return d;
    };
    if (req.action == 6796) return Answer::reply(dict(customer_));
    std::string code = req.field("fundcode");
    if (code.empty()) return Answer::error(-1, "产品代码不能为空");
    auto it = products_.find(code);
    return Answer::reply(it == products_.end() ? ns::Dictionary{} : dict(it->second));
  });
}

}  // namespace kvxsim
