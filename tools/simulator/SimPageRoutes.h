#pragma once
// The functions the page-route tests and the route benchmark ask the simulator for: a quote
// function (the rows of one code as grid "GRID0"), a trade function that needs the trade
// token in its "token" field, one that always answers an error and one that never answers
// (for the time-out). Each is a number of the app's function table (the page bridge refuses
// any other), with the effect the tests need: reads. Deterministic: the same request gets
// the same answer.
//
//   kvxsim::installPageRoutes(sim);
//   // a page asks /reqxml?Action=33&code=600000 and gets {"CODE":"600000","GRID0":[...]}
#include <string>

#include "SimFunctionTable.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr int kSimRouteQuote = kvxFnTradeQuote;  // "code" -> name, price rows
inline constexpr int kSimRouteTrade = 117;              // funds: "token" required, echoed as "TOKENECHO"
inline constexpr int kSimRouteError = 122;              // ErrorNo -34003, "模拟错误"
inline constexpr int kSimRouteSilent = 127;             // no answer
static_assert(kvxTradeFunctionIs(kSimRouteQuote, kvxTradeEffect::Query) &&
              kvxTradeFunctionIs(kSimRouteTrade, kvxTradeEffect::Query) &&
              kvxTradeFunctionIs(kSimRouteError, kvxTradeEffect::Query) &&
              kvxTradeFunctionIs(kSimRouteSilent, kvxTradeEffect::Query));
// The token the trade function accepts.
inline constexpr const char* kSimRouteToken = "SIMTOKEN-7f3a";

Handler routeQuoteHandler();
Handler routeTradeHandler();
void installPageRoutes(Server& sim);

}  // namespace kvxsim
