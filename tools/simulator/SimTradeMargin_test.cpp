// The demo credit account's ledger: 信用资产 from its cash, collateral and contracts, and the
// quoted repo's pledge details of the ordinary account.
#include "SimTradeMargin.h"

#include <gtest/gtest.h>

#include "SimTestRequest.h"
#include "SimTradeQueries.h"
#include "SimTradeRepo.h"
#include "foundation/Text.h"

#include <cstdio>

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

// After a financed buy the funds list's debt is the ledger's, and every figure of the credit
// assets follows from the positions list and the contracts lists.
TEST(SimTradeMargin, TheFundsAndAssetsListsAgreeWithThePositionsAndTheContracts) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeQueries queries(sim, accounts);
  kvxsim::TradeQueries::seedCreditHoldings(accounts);
  kvxsim::TradeMargin margin(sim, accounts);
  accounts.answer(kvxsim::simRequest(104, {{"account", kvxsim::kSimCreditAccount},
                                           {"password", kvxsim::kSimTradePassword},
                                           {"accounttype", "RZRQZJACCOUNT"}}));
  const std::string token = accounts.tokenOf(kvxsim::kSimCreditAccount);
  auto c = *accounts.customer(kvxsim::kSimCreditAccount);
  auto ask = [&](int action, ns::Dictionary f = {}) {
    f.set("Token", token);
    auto r = kvxsim::simRequest(action, std::move(f));
    return action == 402 || action == 403 ? queries.answer(r) : margin.answer(r);
  };
  auto cell = [&](const kvxsim::Answer& a, size_t row, size_t col) {
    auto cells = simMarginCells(kvxsim::simField(a, "Grid"), row);
    return col < cells.size() ? cells[col] : std::string("?");
  };
  auto check = [&](double expectFinanced) {
    auto funds = ask(402), assets = ask(437), positions = ask(403);
    ASSERT_EQ(cell(funds, 0, 4), "融资负债");
    ASSERT_EQ(cell(assets, 0, 5), "融资负债");
    // The positions at their latest price.
    double stock = 0;
    auto rows = ns::componentsSeparatedByString(kvxsim::simField(positions, "Grid"), "\r\n");
    for (size_t i = 1; i < rows.size(); ++i) {
      auto p = ns::componentsSeparatedByString(rows[i], "|");
      if (p.size() > 5) stock += std::stod(p[2]) * std::stod(p[5]);
    }
    // The debts: financing contracts in money, lending contracts in shares at the latest price.
    double financed = 0, lent = 0;
    for (const auto& line : ns::componentsSeparatedByString(kvxsim::simField(ask(417), "Grid"), "\r\n")) {
      auto k = ns::componentsSeparatedByString(line, "|");
      if (k.size() > 3) financed += std::stod(k[3]);
    }
    for (const auto& line : ns::componentsSeparatedByString(kvxsim::simField(ask(418), "Grid"), "\r\n")) {
      auto k = ns::componentsSeparatedByString(line, "|");
      if (k.size() > 3)
        lent += std::stod(k[3]) * accounts.holdingLast({k[1].substr(0, 1) == "6" ? "SH" : "SZ", k[4], k[1], 0, 0});
    }
    EXPECT_NEAR(financed, expectFinanced, 0.005);
    EXPECT_NEAR(std::stod(cell(funds, 1, 4)), financed, 0.005);
    EXPECT_NEAR(std::stod(cell(assets, 1, 5)), financed, 0.005);
    EXPECT_NEAR(std::stod(cell(assets, 1, 4)), stock, 0.011);
    EXPECT_NEAR(std::stod(cell(assets, 1, 6)), lent, 0.011);
    const double cash = std::stod(cell(funds, 1, 1)), total = std::stod(cell(assets, 1, 1));
    EXPECT_EQ(cell(assets, 1, 2), cell(funds, 1, 1));
    EXPECT_EQ(cell(assets, 1, 3), cell(funds, 1, 2));
    EXPECT_NEAR(total, cash + stock, 0.011);
    EXPECT_NEAR(std::stod(cell(assets, 1, 7)), total - financed - lent, 0.011);
    // One maintenance ratio on both lists.
    EXPECT_EQ(cell(funds, 1, 5), cell(assets, 1, 8));
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f%%", total / (financed + lent) * 100);
    EXPECT_EQ(cell(assets, 1, 8), ratio);
  };
  check(70000);
  // 融资买入 of 1000 600000 at 10.00: a contract of 10000.00 more, and the shares held.
  auto bought = ask(400, {{"StockCode", "600000"},
                          {"WTAccountType", "SHACCOUNT"},
                          {"WTAccount", c.shareholders["SH"]},
                          {"CREDITTYPE", "3"},
                          {"Direction", "B"},
                          {"PriceType", "0"},
                          {"Price", "10.00"},
                          {"Volume", "1000"}});
  ASSERT_EQ(kvxsim::simField(bought, "ErrorNo"), "") << kvxsim::simField(bought, "ErrorMessage");
  check(80000);
  // 卖券还款 of 600001 pays the oldest financing contract of that code back.
  auto repaid = ask(400, {{"StockCode", "600001"},
                          {"WTAccountType", "SHACCOUNT"},
                          {"WTAccount", c.shareholders["SH"]},
                          {"CREDITTYPE", "6"},
                          {"Direction", "S"},
                          {"PriceType", "0"},
                          {"Price", "10.00"},
                          {"Volume", "1000"}});
  ASSERT_EQ(kvxsim::simField(repaid, "ErrorNo"), "") << kvxsim::simField(repaid, "ErrorMessage");
  check(70000);
}

// The credit account's other lists come from its own ledger: each answers with its header,
// and those the account has records for with them.
TEST(SimTradeMargin, CreditListsAnswerFromTheLedger) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeMargin margin(sim, accounts);
  accounts.answer(kvxsim::simRequest(104, {{"account", kvxsim::kSimCreditAccount},
                                           {"password", kvxsim::kSimTradePassword},
                                           {"accounttype", "RZRQZJACCOUNT"}}));
  const std::string credit = accounts.tokenOf(kvxsim::kSimCreditAccount);
  ASSERT_FALSE(credit.empty());
  struct Case {
    int action;
    const char* firstTitle;
    size_t rowsAtLeast;  // records after the header
    const char* firstCell;
  };
  const Case cases[] = {{407, "合约编号", 2, "F1001"},  {414, "证券代码", 2, "600001"}, {472, "证券代码", 2, "600001"},
                        {415, "证券代码", 3, "600001"}, {416, "证券代码", 3, "600001"}, {448, "证券代码", 3, "600001"},
                        {438, "证券代码", 2, "600001"}, {441, "市场", 2, ""},           {442, "融资额度", 1, ""},
                        {455, "合同编号", 1, ""},       {456, "可用保证金", 1, ""},     {405, "证券代码", 0, ""},
                        {420, "证券代码", 0, ""},       {454, "证券代码", 0, ""},       {411, "转账日期", 0, ""},
                        {426, "转账日期", 0, ""},         {7101, "市场", 2, ""},          {7113, "合约编号", 5, "F1001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    auto a = margin.answer(kvxsim::simRequest(c.action, {{"Token", credit}, {"StartPos", "0"}, {"MaxCount", "20"}}));
    ASSERT_EQ(kvxsim::simField(a, "ErrorNo"), "");
    const std::string grid = kvxsim::simField(a, "Grid");
    EXPECT_EQ(simMarginCells(grid, 0).at(0), c.firstTitle) << grid;
    size_t records = 0;
    while (!simMarginCells(grid, records + 1).empty() && !simMarginCells(grid, records + 1)[0].empty()) ++records;
    EXPECT_GE(records, c.rowsAtLeast) << grid;
    if (*c.firstCell) {
      EXPECT_EQ(simMarginCells(grid, 1).at(0), c.firstCell) << grid;
    }
  }
  // Without a login nothing is told.
  auto anonymous = margin.answer(kvxsim::simRequest(407, {{"Token", "nobody"}}));
  EXPECT_NE(kvxsim::simField(anonymous, "ErrorNo"), "");
}

// An open pledge repo matures after today, whatever today is.
TEST(SimTradeMargin, OpenPledgeReposMatureAfterToday) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeRepo repo(sim, accounts);
  const std::string plain = kvxsim::simLogInDemo(accounts);
  auto open = repo.answer(kvxsim::simRequest(605, {{"Token", plain}}));
  auto row = simMarginCells(kvxsim::simField(open, "Grid"), 1);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_GT(row[2], kvxsim::simTradingDayBack(0));
  EXPECT_EQ(row[2].size(), 8u);
}

}  // namespace
