// The demo server's trade functions and the app's function table: every function the trade
// answering objects install has its entry, so the server and the app's forms and page
// bridge speak of the same numbers.
#include "SimFunctionTable.h"

#include <gtest/gtest.h>

#include <string>

#include "SimMarket.h"
#include "SimTradeAccounts.h"
#include "SimTradeBank.h"
#include "SimTradeHK.h"
#include "SimTradeMargin.h"
#include "SimTradeQueries.h"
#include "SimTradeRepo.h"
#include "SimTradeSpecial.h"
#include "SimTradeSuitability.h"

namespace {

TEST(SimFunctionTable, EveryTradeFunctionServedIsInTheTable) {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::TradeAccounts accounts(sim);
  kvxsim::TradeQueries queries(sim, accounts);
  kvxsim::TradeBank bank(sim, accounts);
  kvxsim::TradeHK hk(sim, accounts, market);
  kvxsim::TradeMargin margin(sim, accounts);
  kvxsim::TradeRepo repo(sim, accounts);
  kvxsim::TradeSpecial special(sim, accounts);
  kvxsim::TradeSuitability suitability(sim, accounts);
  const auto served = sim.installedFunctions();
  ASSERT_GT(served.size(), 80u);
  for (int action : served)
    EXPECT_NE(kvxTradeFunctionOf(action), nullptr) << action << " is served but not in the table";
}

TEST(SimFunctionTable, TheTableIsOneEntryANumberAscending) {
  int previous = 0;
  for (const kvxTradeFunction& f : kvxTradeFunctions) {
    EXPECT_GT(f.number, previous) << f.name;
    EXPECT_NE(std::string(f.name), "") << f.number;
    EXPECT_NE(std::string(f.forms), "") << f.number;
    previous = f.number;
  }
  // The orders of every kind are state changes, whatever form sends them.
  for (int order : {kvxFnStockOrder, kvxFnMarginOrder, kvxFnMarginRepayOrder, kvxFnMarginRepayStock, kvxFnTransferOrder,
                    kvxFnHKOrder, kvxFnOptionOrder, kvxFnQuotedRepoOrder, 120, 126, 401, 431, 112, 432})
    EXPECT_EQ(kvxTradeFunctionOf(order)->effect, kvxTradeEffect::ChangesState) << order;
  EXPECT_EQ(kvxTradeFunctionOfText("110"), kvxTradeFunctionOf(110));
  for (const char* bad : {"", "+110", "110 ", "-110", "11O", "99999", "1234567890"})
    EXPECT_EQ(kvxTradeFunctionOfText(bad), nullptr) << bad;
}

}  // namespace
