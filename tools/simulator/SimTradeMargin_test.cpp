// The demo credit account's ledger: 信用资产 from its cash, collateral and contracts, and the
// quoted repo's pledge details of the ordinary account.
#include "SimTradeMargin.h"

#include <gtest/gtest.h>

#include "SimTestRequest.h"
#include "SimTradeQueries.h"
#include "SimTradeRepo.h"
#include "foundation/Text.h"

namespace {

std::vector<std::string> simMarginCells(const std::string& grid, size_t row) {
  auto rows = ns::componentsSeparatedByString(grid, "\r\n");
  return row < rows.size() ? ns::componentsSeparatedByString(rows[row], "|") : std::vector<std::string>{};
}

TEST(SimTradeMargin, CreditAssetsAndPledgeDetailsAnswer) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeMargin margin(sim, accounts);
  kvxsim::TradeRepo repo(sim, accounts);
  kvxsim::TradeRepo::seedOrders(accounts);
  accounts.answer(kvxsim::simRequest(104, {{"account", kvxsim::kSimCreditAccount},
                                           {"password", kvxsim::kSimTradePassword},
                                           {"accounttype", "RZRQZJACCOUNT"}}));
  const std::string credit = accounts.tokenOf(kvxsim::kSimCreditAccount);
  ASSERT_FALSE(credit.empty());
  auto assets = margin.answer(kvxsim::simRequest(437, {{"Token", credit}}));
  ASSERT_EQ(kvxsim::simField(assets, "ErrorNo"), "");
  const std::string grid = kvxsim::simField(assets, "Grid");
  auto head = simMarginCells(grid, 0), row = simMarginCells(grid, 1);
  ASSERT_EQ(head.size(), 9u) << grid;
  ASSERT_EQ(row.size(), 9u) << grid;
  EXPECT_EQ(head[1], "总资产");
  // Total is cash plus holdings; net is total less both debts; the financing debt is the
  // contracts' (50000 + 20000).
  const double total = std::stod(row[1]), cash = std::stod(row[2]), stock = std::stod(row[4]);
  const double financed = std::stod(row[5]), lent = std::stod(row[6]), net = std::stod(row[7]);
  EXPECT_NEAR(total, cash + stock, 0.011);
  EXPECT_NEAR(financed, 70000, 0.005);
  EXPECT_GT(lent, 0);
  EXPECT_NEAR(net, total - financed - lent, 0.011);
  EXPECT_NE(row[8].find('%'), std::string::npos);

  const std::string plain = kvxsim::simLogInDemo(accounts);
  auto pledged = repo.answer(kvxsim::simRequest(394, {{"Token", plain}}));
  ASSERT_EQ(kvxsim::simField(pledged, "ErrorNo"), "");
  auto p = simMarginCells(kvxsim::simField(pledged, "Grid"), 1);
  ASSERT_EQ(p.size(), 8u) << kvxsim::simField(pledged, "Grid");
  EXPECT_EQ(p[0], "7901");  // the morning's open quoted repo order
  EXPECT_EQ(p[5], "100");   // 10000 lent: 100 bonds of 100
  EXPECT_EQ(p[6], "10000.00");
}

}  // namespace
