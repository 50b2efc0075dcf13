// The demo credit account's ledger: 信用资产 from its cash, collateral and contracts, and the
// quoted repo's pledge details of the ordinary account.
#include "SimTradeMargin.h"

#include <gtest/gtest.h>

#include "SimTestRequest.h"
#include "SimTradeBank.h"
#include "SimTradeQueries.h"
#include "SimTradeRepo.h"
#include "dispatch/Clock.h"
#include "foundation/Text.h"

#include <cstdio>

namespace {

// Drives the simulator's credit account through its request interface and checks the grids that
// come back against one another and against the ledger. Each test builds a server and a
// TradeAccounts, which the margin, queries, bank and repo handlers share, so an order taken by one
// shows in the lists of another. A login comes first, because its token ties later requests to a
// customer. Grids are split at "\r\n" into rows and at "|" into cells; a row past the end gives no
// cells, so callers check the size or use at() before indexing.
std::vector<std::string> simMarginCells(const std::string& grid, size_t row) {
  auto rows = ns::componentsSeparatedByString(grid, "\r\n");
  return row < rows.size() ? ns::componentsSeparatedByString(rows[row], "|") : std::vector<std::string>{};
}

TEST(SimTradeMargin, CreditAssetsAndPledgeDetailsAnswer) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeMargin margin(sim, accounts);
  kvxsim::TradeRepo repo(sim, accounts);
  // Puts in the repo orders that the 394 query further down reads.
  kvxsim::TradeRepo::seedOrders(accounts);
  accounts.answer(kvxsim::simRequest(104, {{"account", kvxsim::kSimCreditAccount},
                                           {"password", kvxsim::kSimTradePassword},
                                           {"accounttype", "RZRQZJACCOUNT"}}));
  const std::string credit = accounts.tokenOf(kvxsim::kSimCreditAccount);
  // The login's own answer is not looked at; an empty token is how a failed login shows here.
  ASSERT_FALSE(credit.empty());
  auto assets = margin.answer(kvxsim::simRequest(437, {{"Token", credit}}));
  ASSERT_EQ(kvxsim::simField(assets, "ErrorNo"), "");
  const std::string grid = kvxsim::simField(assets, "Grid");
  auto head = simMarginCells(grid, 0), row = simMarginCells(grid, 1);
  // ASSERT rather than EXPECT, since the cells up to index 8 are read below without a further
  // check.
  ASSERT_EQ(head.size(), 9u) << grid;
  ASSERT_EQ(row.size(), 9u) << grid;
  EXPECT_EQ(head[1], "总资产");
  // Total is cash plus holdings; net is total less both debts; the financing debt is the
  // contracts' (50000 + 20000).
  const double total = std::stod(row[1]), cash = std::stod(row[2]), stock = std::stod(row[4]);
  const double financed = std::stod(row[5]), lent = std::stod(row[6]), net = std::stod(row[7]);
  // The figures are read back from text, so the sum gets a hundredth of slack for rounding; 0.011
  // rather than 0.01 keeps floating-point noise from failing an exact one-cent difference.
  EXPECT_NEAR(total, cash + stock, 0.011);
  EXPECT_NEAR(financed, 70000, 0.005);
  EXPECT_GT(lent, 0);
  EXPECT_NEAR(net, total - financed - lent, 0.011);
  // An account without debts shows "--" as its ratio, so a percent sign proves that the debts were
  // counted.
  EXPECT_NE(row[8].find('%'), std::string::npos);

  // The repo belongs to the ordinary account, so it needs a second login; the credit token would
  // select the other customer.
  const std::string plain = kvxsim::simLogInDemo(accounts);
  auto pledged = repo.answer(kvxsim::simRequest(394, {{"Token", plain}}));
  ASSERT_EQ(kvxsim::simField(pledged, "ErrorNo"), "");
  // Row 0 holds the titles, so row 1 is the first record.
  auto p = simMarginCells(kvxsim::simField(pledged, "Grid"), 1);
  ASSERT_EQ(p.size(), 8u) << kvxsim::simField(pledged, "Grid");
  EXPECT_EQ(p[0], "7901");  // the morning's open quoted repo order
  EXPECT_EQ(p[5], "100");   // 10000 lent: 100 bonds of 100
  EXPECT_EQ(p[6], "10000.00");
}

// After a financed buy the funds list's debt is the ledger's, and every figure of the credit
// assets follows from the positions list and the contracts lists.
TEST(SimTradeMargin, TheFundsAndAssetsListsAgreeWithThePositionsAndTheContracts) {
  const auto monday = gcd::parseClockMoment("2026-12-28T10:30");  // trading: orders fill at once
  ASSERT_TRUE(monday);
  // Set before the server and the accounts are built, so everything below happens at Monday 10:30
  // whatever the real time is.
  gcd::TestClockScope clock(*monday);
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeQueries queries(sim, accounts);
  kvxsim::TradeQueries::seedCreditHoldings(accounts);
  kvxsim::TradeMargin margin(sim, accounts);
  accounts.answer(kvxsim::simRequest(104, {{"account", kvxsim::kSimCreditAccount},
                                           {"password", kvxsim::kSimTradePassword},
                                           {"accounttype", "RZRQZJACCOUNT"}}));
  const std::string token = accounts.tokenOf(kvxsim::kSimCreditAccount);
  // A copy taken before any order; it serves only to supply the shareholder account, while the
  // figures are asked for afresh each time.
  auto c = *accounts.customer(kvxsim::kSimCreditAccount);
  // Adds the session token and sends the funds and positions lists (402, 403) to TradeQueries and
  // the rest to TradeMargin, so both handlers are compared over one ledger.
  auto ask = [&](int action, ns::Dictionary f = {}) {
    f.set("Token", token);
    auto r = kvxsim::simRequest(action, std::move(f));
    return action == 402 || action == 403 ? queries.answer(r) : margin.answer(r);
  };
  // A missing cell gives "?", which fails a text comparison and makes std::stod throw, so a short
  // grid cannot pass as zero.
  auto cell = [&](const kvxsim::Answer& a, size_t row, size_t col) {
    auto cells = simMarginCells(kvxsim::simField(a, "Grid"), row);
    return col < cells.size() ? cells[col] : std::string("?");
  };
  // Recomputes every figure from the positions and contracts lists, then compares the two summary
  // lists with the result. It can be called again after each order because it asks for all lists
  // anew. An ASSERT in it leaves only the lambda, which therefore has to return void.
  auto check = [&](double expectFinanced) {
    auto funds = ask(402), assets = ask(437), positions = ask(403);
    ASSERT_EQ(cell(funds, 0, 4), "融资负债");
    ASSERT_EQ(cell(assets, 0, 5), "融资负债");
    // The positions at their latest price.
    double stock = 0;
    auto rows = ns::componentsSeparatedByString(kvxsim::simField(positions, "Grid"), "\r\n");
    // Starts at 1 to pass over the title row; the size test drops short rows, such as the empty
    // piece after a trailing "\r\n". Quantity times latest price gives a position's value: 1000 at
    // 10.00 adds 10000.
    for (size_t i = 1; i < rows.size(); ++i) {
      auto p = ns::componentsSeparatedByString(rows[i], "|");
      if (p.size() > 5) stock += std::stod(p[2]) * std::stod(p[5]);
    }
    // The debts: financing contracts in money, lending contracts in shares at the latest price.
    double financed = 0, lent = 0;
    // The contracts lists have no title row, so the first line already counts.
    for (const auto& line : ns::componentsSeparatedByString(kvxsim::simField(ask(417), "Grid"), "\r\n")) {
      auto k = ns::componentsSeparatedByString(line, "|");
      if (k.size() > 3) financed += std::stod(k[3]);
    }
    for (const auto& line : ns::componentsSeparatedByString(kvxsim::simField(ask(418), "Grid"), "\r\n")) {
      auto k = ns::componentsSeparatedByString(line, "|");
      // Cell 3 is a number of shares here, not money, so it is multiplied by the latest price: 100
      // shares at 9.50 add 950. The price is looked up through a holding made on the spot, whose
      // market is SH for a code starting with 6 and SZ otherwise.
      if (k.size() > 3)
        lent += std::stod(k[3]) * accounts.holdingLast({k[1].substr(0, 1) == "6" ? "SH" : "SZ", k[4], k[1], 0, 0});
    }
    EXPECT_NEAR(financed, expectFinanced, 0.005);
    EXPECT_NEAR(std::stod(cell(funds, 1, 4)), financed, 0.005);
    EXPECT_NEAR(std::stod(cell(assets, 1, 5)), financed, 0.005);
    EXPECT_NEAR(std::stod(cell(assets, 1, 4)), stock, 0.011);
    EXPECT_NEAR(std::stod(cell(assets, 1, 6)), lent, 0.011);
    const double cash = std::stod(cell(funds, 1, 1)), total = std::stod(cell(assets, 1, 1));
    // Compared as text, so both lists must agree in format as well as in amount.
    EXPECT_EQ(cell(assets, 1, 2), cell(funds, 1, 1));
    EXPECT_EQ(cell(assets, 1, 3), cell(funds, 1, 2));
    EXPECT_NEAR(total, cash + stock, 0.011);
    EXPECT_NEAR(std::stod(cell(assets, 1, 7)), total - financed - lent, 0.011);
    // One maintenance ratio on both lists.
    EXPECT_EQ(cell(funds, 1, 5), cell(assets, 1, 8));
    // The ratio is total over both debts together: 210000 against 140000 gives "150.00%". The
    // division needs a debt, which the financing contracts provide at each call.
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f%%", total / (financed + lent) * 100);
    EXPECT_EQ(cell(assets, 1, 8), ratio);
  };
  // The starting state, 50000 + 20000, checked first so that a later mismatch points to an order.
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
  // 70000 + 1000 × 10.00 = 80000.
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
  // 80000 - 1000 × 10.00 = 70000. The debt is back at its first value but the holdings are not, so
  // the stock and total checks run on new numbers.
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
  // A count of 0 asks for the header alone, and an empty first cell means that cell is not
  // compared. 7113 lists financing and lending contracts together, hence five: two and three.
  const Case cases[] = {{407, "合约编号", 2, "F1001"},  {414, "证券代码", 2, "600001"}, {472, "证券代码", 2, "600001"},
                        {415, "证券代码", 3, "600001"}, {416, "证券代码", 3, "600001"}, {448, "证券代码", 3, "600001"},
                        {438, "证券代码", 2, "600001"}, {441, "市场", 2, ""},           {442, "融资额度", 1, ""},
                        {455, "合同编号", 1, ""},       {456, "可用保证金", 1, ""},     {405, "证券代码", 0, ""},
                        {420, "证券代码", 0, ""},       {454, "证券代码", 0, ""},       {411, "转账日期", 0, ""},
                        {426, "转账日期", 0, ""},       {7101, "市场", 2, ""},          {7113, "合约编号", 5, "F1001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // A page of 20 leaves room for the largest minimum, five records.
    auto a = margin.answer(kvxsim::simRequest(c.action, {{"Token", credit}, {"StartPos", "0"}, {"MaxCount", "20"}}));
    ASSERT_EQ(kvxsim::simField(a, "ErrorNo"), "");
    const std::string grid = kvxsim::simField(a, "Grid");
    EXPECT_EQ(simMarginCells(grid, 0).at(0), c.firstTitle) << grid;
    // Counts up to the first row that is missing or has an empty first cell, so a trailing line
    // break does not count as a record.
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

// Outside the sessions a credit order rests as an ordinary one does: taken (已报) with what it
// needs held back and withdrawable; at the next minute of trading each crossing that minute's
// prices fills there and moves cash, holdings and contracts by its type; one that does not
// cross stays open and lapses at the close, giving back what it held.
TEST(SimTradeMargin, OutsideTheSessionsACreditOrderRestsUntilTheNextMinuteOfTrading) {
  struct Case {
    const char *placed, *opens, *close;  // Beijing time
  } cases[] = {
      {"2026-12-26T10:00", "2026-12-28T09:31", "2026-12-28T15:00"},  // Saturday
      {"2027-01-01T10:00", "2027-01-04T09:31", "2027-01-04T15:00"},  // New Year's Day
      {"2026-12-28T12:00", "2026-12-28T13:01", "2026-12-28T15:00"},  // the lunch break
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.placed);
    // The opening moments are one minute into a session (09:31, 13:01), since resting orders meet
    // the prices of a whole minute of trading.
    const auto placed = gcd::parseClockMoment(k.placed), opens = gcd::parseClockMoment(k.opens),
               close = gcd::parseClockMoment(k.close);
    ASSERT_TRUE(placed && opens && close);
    gcd::TestClockScope clock(*placed);
    // Declared before the accounts, which are given its address below, so it is destroyed after
    // them.
    kvxsim::Market market;
    market.followWallClock();
    kvxsim::Server sim;
    kvxsim::TradeAccounts accounts(sim, false);
    accounts.priceFrom(&market);
    kvxsim::TradeQueries queries(sim, accounts);
    kvxsim::TradeBank bank(sim, accounts);
    kvxsim::TradeMargin margin(sim, accounts);
    accounts.answer(kvxsim::simRequest(104, {{"account", kvxsim::kSimCreditAccount},
                                             {"password", kvxsim::kSimTradePassword},
                                             {"accounttype", "RZRQZJACCOUNT"}}));
    const std::string token = accounts.tokenOf(kvxsim::kSimCreditAccount);
    auto ask = [&](int action, ns::Dictionary f = {}) {
      f.set("Token", token);
      auto r = kvxsim::simRequest(action, std::move(f));
      if (action == 403) return queries.answer(r);
      if (action == 404 || action == 401) return bank.answer(r);
      return margin.answer(r);
    };
    // The state before any order; cash and debts are later measured as differences from it.
    const auto c = *accounts.customer(kvxsim::kSimCreditAccount);
    // The price 10% above or below the previous close, in whole hundredths rounded half up: a
    // close of 1005 gives (110550 + 50) / 100 = 1106, "11.06", upwards and (90450 + 50) / 100 =
    // 905, "9.05", downwards.
    auto limit = [&](const char* code, bool up) {
      const int64_t prev = accounts.securities(code).at(0).prevClose, p = (prev * (up ? 110 : 90) + 50) / 100;
      char b[32];
      std::snprintf(b, sizeof b, "%lld.%02lld", static_cast<long long>(p / 100), static_cast<long long>(p % 100));
      return std::string(b);
    };
    // Places 100 shares and returns the order number used to follow it. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    auto order = [&](const char* credit, const char* code, const std::string& price) {
      const std::string market = code[0] == '6' ? "SH" : "SZ";
      auto a = ask(400, {{"StockCode", code},
                         {"WTAccountType", market + "ACCOUNT"},
                         {"WTAccount", c.shareholders.at(market)},
                         {"CREDITTYPE", credit},
                         {"PriceType", "0"},
                         {"Price", price},
                         {"Volume", "100"}});
      EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), "") << kvxsim::simField(a, "ErrorMessage");
      return kvxsim::simField(a, "EntrustNo");
    };
    auto statusOf = [&](const std::string& id) {
      for (const auto& row : ns::componentsSeparatedByString(kvxsim::simField(ask(404), "Grid"), "\r\n")) {
        auto cells = ns::componentsSeparatedByString(row, "|");
        if (cells.size() > 5 && cells[0] == id) return cells[5];
      }
      return std::string("?");
    };
    // Financing contracts owe money and lending contracts owe shares, so the two are never added
    // together.
    auto owed = [&](bool financing) {
      double n = 0;
      const auto now = *accounts.customer(kvxsim::kSimCreditAccount);
      for (const auto& x : now.contracts) n += x.financing == financing ? x.owed : 0;
      return n;
    };
    auto held = [&](const char* code) {
      const auto now = *accounts.customer(kvxsim::kSimCreditAccount);
      for (const auto& h : now.holdings)
        if (h.code == code) return h.quantity;
      return 0;
    };
    const double before = c.available, financedBefore = owed(true), lentBefore = owed(false);
    const std::string up = limit("600001", true);
    // The orders meant to fill are priced to cross at any price within the limits: buys at the
    // upper limit, sells at the lower. The lapsing buy bids the lower limit, so the opening ask
    // stays above it.
    const std::string collateral = order("1", "600001", up), financed = order("3", "600001", up),
                      shorted = order("4", "600000", limit("600000", false)),
                      repaying = order("6", "000002", limit("000002", false)), withdrawn = order("1", "600001", up),
                      lapsing = order("1", "600001", limit("600001", false));
    const double lapsingHeld = std::stod(limit("600001", false)) * 100;
    // Withdrawn before the first check, so the cash expected below includes only two held buys,
    // the collateral one and the lapsing one.
    ASSERT_EQ(
        kvxsim::simField(ask(401, {{"CommBatchEntrustInfo", "," + c.shareholders.at("SH") + "," + withdrawn + ";"},
                                   {"contactid", withdrawn},
                                   {"wtaccount", c.shareholders.at("SH")}}),
                         "ErrorNo"),
        "");
    auto resting = [&] {
      for (const auto& id : {collateral, financed, shorted, repaying, lapsing}) EXPECT_EQ(statusOf(id), "已报") << id;
      EXPECT_EQ(statusOf(withdrawn), "已撤");
      // The buys' money held back; the sell's shares held; nothing owed yet.
      EXPECT_NEAR(accounts.customer(kvxsim::kSimCreditAccount)->available, before - std::stod(up) * 100 - lapsingHeld,
                  0.005);
      // Holding shares back leaves the quantity alone and lowers only what can be sold: 800 of
      // 000002 less the 100 in the repaying order leaves 700.
      EXPECT_EQ(held("600001"), 1000);
      EXPECT_EQ(held("000002"), 800);
      const auto now = *accounts.customer(kvxsim::kSimCreditAccount);
      EXPECT_EQ(kvxsim::simSellable(now, now.holdings.at(1)), 700);
      // A contract opens or shrinks only at a fill, so the debts stand still while the usable
      // limit has already dropped: with 70000 owed and a price of 11.00, 1000000 - 70000 - 1100 =
      // 928900.
      EXPECT_NEAR(owed(true), financedBefore, 0.005);
      EXPECT_NEAR(owed(false), lentBefore, 0.005);
      // The financed buy holds its financing back.
      EXPECT_NEAR(
          std::stod(kvxsim::simField(
              ask(428, {{"StockCode", "600001"}, {"WTAccountType", "SHACCOUNT"}, {"CREDITTYPE", "3"}}), "usable")),
          kvxsim::TradeMargin::kFinancingLimit - financedBefore - std::stod(up) * 100, 0.005);
    };
    resting();
    clock->setNow(*opens - 60);  // a minute before: still resting
    resting();

    clock->setNow(*opens);
    for (const auto& id : {collateral, financed, shorted, repaying}) EXPECT_EQ(statusOf(id), "已成") << id;
    EXPECT_EQ(statusOf(lapsing), "已报");  // under the open's bid: open from here on
    const kvxsim::MarketTime at = market.now();
    // Turns a last price in thousandths into one rounded to hundredths: 10126 gives (10126 + 5) /
    // 10 = 1013, then 10.13.
    auto hundredths = [&](const char* code) {
      return static_cast<double>((market.quoteAt(*market.find(code), at).last + 5) / 10) / 100;
    };
    // The ask is one hundredth above the rounded last price and the bid is that price itself, so
    // buys and sells are expected at different levels.
    const double ask600001 = hundredths("600001") + 0.01, bid600000 = hundredths("600000"),
                 bid000002 = hundredths("000002");
    // The collateral buy paid the open's ask, the short sell was paid its bid; the financed
    // buy owes the ask, the sell to repay paid 000002's debt with its bid.
    EXPECT_NEAR(accounts.customer(kvxsim::kSimCreditAccount)->available,
                before - ask600001 * 100 + bid600000 * 100 - lapsingHeld, 0.005);
    // Only the financed buy and the sell to repay move this debt; neither appears in the cash
    // checked above.
    EXPECT_NEAR(owed(true), financedBefore + ask600001 * 100 - bid000002 * 100, 0.005);
    EXPECT_NEAR(owed(false), lentBefore + 100, 0.005);
    // 1000 + 100 collateral + 100 financed; the withdrawn and the lapsing buy add nothing.
    EXPECT_EQ(held("600001"), 1200);
    EXPECT_EQ(held("000002"), 700);
    const std::string fills = kvxsim::simField(ask(405), "Grid");
    for (const auto& id : {collateral, financed, shorted, repaying})
      EXPECT_NE(fills.find("|" + id), std::string::npos) << fills;

    // At the close the unfilled buy gives its money back, so lapsingHeld drops out of the expected
    // cash while the fills' amounts remain.
    clock->setNow(*close);
    EXPECT_EQ(statusOf(lapsing), "已撤");
    EXPECT_NEAR(accounts.customer(kvxsim::kSimCreditAccount)->available, before - ask600001 * 100 + bid600000 * 100,
                0.005);
  }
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
  // Compared as text, which orders dates correctly only when both are written year first with the
  // same number of digits: "20270104" is after "20261231". The length check below covers the
  // repo's side of that.
  EXPECT_GT(row[2], kvxsim::simTradingDayBack(0));
  EXPECT_EQ(row[2].size(), 8u);
}

}  // namespace
