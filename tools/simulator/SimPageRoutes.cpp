#include "SimPageRoutes.h"

namespace kvxsim {

Handler routeQuoteHandler() {
  return [](const Request& r) {
    std::string code = r.exactField("code");
    if (code.empty()) code = "600000";
    std::string grid = "Code|Name|NewPrice\r\n" + code + "|模拟证券|10.00\r\n" + code + "|模拟证券|10.01";
    return Answer::reply({{"Code", code}, {"Name", "模拟证券"}, {"GRID0", grid}});
  };
}

Handler routeTradeHandler() {
  return [](const Request& r) {
    std::string token = r.exactField("token");
    if (token != kSimRouteToken) return Answer::error(-204007, "token invalid");
    return Answer::reply({{"TokenEcho", token},
                          {"fund_account", r.exactField("fund_account")},
                          {"GRID0", "fund_account|enable_balance\r\n" + r.exactField("fund_account") + "|1000.00"}});
  };
}

void installPageRoutes(Server& sim) {
  sim.onFunction(kSimRouteQuote, routeQuoteHandler());
  sim.onFunction(kSimRouteTrade, routeTradeHandler());
  sim.onFunction(kSimRouteError, [](const Request&) { return Answer::error(-34003, "模拟错误"); });
  sim.onFunction(kSimRouteSilent, [](const Request&) { return Answer::ignore(); });
}

}  // namespace kvxsim
