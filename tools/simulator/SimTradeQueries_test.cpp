#include "SimTradeQueries.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SimTestRequest.h"
#include "SimTradeSpecial.h"
#include "dispatch/Clock.h"
#include "foundation/Text.h"

namespace {

// The records of a list (the header row dropped), each split into its cells.
std::vector<std::vector<std::string>> listRows(kvxsim::TradeQueries& queries, const std::string& token, int action,
                                               const std::string& begin, const std::string& end) {
  auto a = queries.answer(
      kvxsim::simRequest(action, {{"Token", token}, {"MaxCount", "50"}, {"BeginDate", begin}, {"EndDate", end}}));
  std::vector<std::vector<std::string>> out;
  auto lines = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
  for (size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) out.push_back(ns::componentsSeparatedByString(lines[i], "|"));
  return out;
}

struct SimHistoryFixture : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts{sim, false};
  kvxsim::TradeQueries queries{sim, accounts};
  std::string token;
  void SetUp() override { token = kvxsim::simLogInDemo(accounts); }
  std::vector<std::vector<std::string>> rows(int action, const std::string& begin, const std::string& end) {
    return listRows(queries, token, action, begin, end);
  }
};

// The past days agree with today's positions: each holding was bought once at its cost, the
// fund flow starts with the deposit that paid for them and ends on today's balance.
TEST_F(SimHistoryFixture, PastDaysBuiltTheHoldings) {
  auto fills = rows(115, "20000101", "29991231");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0][2], "600001");  // the newest first
  EXPECT_EQ(fills[0][5], "9.85");
  EXPECT_EQ(fills[0][6], "1000");
  EXPECT_GT(fills[0][0], fills[2][0]);
  auto orders = rows(5018, "20000101", "29991231");
  ASSERT_EQ(orders.size(), 4u);
  int withdrawn = 0;
  for (const auto& o : orders) withdrawn += o[8] == "已撤";
  EXPECT_EQ(withdrawn, 1);
  auto flow = rows(125, "20000101", "29991231");
  ASSERT_EQ(flow.size(), 4u);
  EXPECT_EQ(flow.back()[1], "银行转证券");
  EXPECT_EQ(flow.front()[5], "150000.00");  // today's balance after the last buy
  auto delivery = rows(121, "20000101", "29991231");
  ASSERT_EQ(delivery.size(), 3u);
  EXPECT_EQ(delivery[0][8], "9850.00");
  EXPECT_EQ(delivery[0][10], "-9855.00");  // the minimum fee of 5
}

// A buy of Monday's, seen on Thursday: the history shows it once beside the demo's own past,
// which keeps Monday's days, price and deposit; the buys add up to what is held; the seeded
// open orders, lapsed, keep their times.
TEST(SimHistory, AnEarlierDaysBuyIsCountedOnceAndThePastKeepsItsDays) {
  const auto monday = gcd::parseClockMoment("2026-12-28T10:30"), thursday = gcd::parseClockMoment("2026-12-31T16:00");
  ASSERT_TRUE(monday && thursday);
  gcd::TestClockScope clock(*monday);
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts{sim, false};
  kvxsim::TradeQueries queries{sim, accounts};
  kvxsim::TradeQueries::seedOpenOrders(accounts);
  const std::string token = kvxsim::simLogInDemo(accounts);
  auto all = [&](int action) { return listRows(queries, token, action, "20000101", "29991231"); };
  auto seeded = [](const std::vector<std::vector<std::string>>& orders) {
    for (const auto& o : orders)
      if (o[2] == "H101") return o[0] + " " + o[6] + " " + o[7];
    return std::string("none");
  };
  const std::string mondaysPast = seeded(all(5018));
  const std::string deposit = all(125).back()[4];
  EXPECT_EQ(mondaysPast, "20261223 9.85 1000");

  auto c = *accounts.customer(kvxsim::kSimPtAccount);
  for (auto& h : c.holdings)
    if (h.code == "600001") kvxsim::simAddToHolding(h, 200, 10.25);
  c.fills.push_back({"1001", "600001", "B", "10.25", "200", "已成", "A880001001", "20261228"});
  c.balance -= 2050;
  accounts.setCustomer(c);
  clock->setNow(*thursday);

  const auto orders = all(5018);
  EXPECT_EQ(seeded(orders), mondaysPast);
  int timed = 0;  // Monday's seeded open orders, lapsed, with the time they were placed
  for (const auto& o : orders) timed += (o[2] == "901" || o[2] == "902") && o[0] == "20261228" && !o[1].empty();
  EXPECT_EQ(timed, 2);
  EXPECT_EQ(all(125).back()[4], deposit);
  long long bought = 0;
  for (const auto& f : all(115))
    if (f[2] == "600001") bought += (f[4] == "卖出" ? -1 : 1) * std::stoll(f[6]);
  EXPECT_EQ(bought, 1200);
}

// The range picks the days: one day gives that day's records only, a range with no trading
// gives the header alone, for every history list.
TEST_F(SimHistoryFixture, TheRangeChoosesTheDays) {
  const std::string newest = rows(115, "20000101", "29991231").at(0).at(0);
  struct Case {
    int action;
    size_t onNewestDay;
  } cases[] = {{115, 1}, {121, 1}, {5018, 1}, {389, 1}, {125, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    auto day = rows(c.action, newest, newest);
    ASSERT_EQ(day.size(), c.onNewestDay);
    EXPECT_EQ(day[0][0], newest);
    EXPECT_TRUE(rows(c.action, "20000101", "20000131").empty());
  }
}

// The day's lists name a treasury repo order a loan, as its form does; a share's buy stays a buy.
TEST_F(SimHistoryFixture, TheDaysListsCallARepoOrderALoan) {
  auto place = [&](const char* code, const char* price, const char* volume) {
    auto a = accounts.answer(kvxsim::simRequest(110, {{"Token", token},
                                                      {"StockCode", code},
                                                      {"WTAccountType", "SHACCOUNT"},
                                                      {"WTAccount", "A880001001"},
                                                      {"Direction", "B"},
                                                      {"PriceType", "0"},
                                                      {"Price", price},
                                                      {"Volume", volume}}));
    ASSERT_FALSE(kvxsim::simField(a, "EntrustNo").empty()) << code << " " << kvxsim::simField(a, "ErrorMessage");
  };
  place("204001", "2.40", "1000");
  place("600000", "9.00", "100");
  std::map<std::string, std::string> sides;  // the day's orders: code -> side in words
  for (const auto& r : rows(113, "", "")) sides[r[1]] = r[3];
  EXPECT_EQ(sides["204001"], "借出");
  EXPECT_EQ(sides["600000"], "买入");
}

}  // namespace

namespace {

// Today's orders come in the windows the request asks for, as a counter pages them: the
// header and the first records from start 0, the records from a later start without it,
// and the whole list's count every time.
TEST_F(SimHistoryFixture, TodaysOrdersArePagedByStartAndCount) {
  auto c = *accounts.customer(kvxsim::kSimPtAccount);
  for (int i = 0; i < 130; ++i)
    c.orders.push_back({std::to_string(8001 + i), "600000", "B", "9.00", "100", "已报", "A880001001"});
  accounts.setCustomer(c);
  struct Case {
    const char* start;
    const char* count;
    size_t lines;  // header included
    const char* first;
  } cases[] = {{"0", "100", 101, "合同号"}, {"101", "100", 30, "8101"}, {"121", "5", 5, "8121"}, {"131", "100", 0, ""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.start);
    auto a = queries.answer(kvxsim::simRequest(113, {{"Token", token}, {"StartPos", k.start}, {"MaxCount", k.count}}));
    EXPECT_EQ(kvxsim::simField(a, "MaxCount"), "130");
    std::vector<std::string> lines;
    for (auto& l : ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n"))
      if (!l.empty()) lines.push_back(l);
    ASSERT_EQ(lines.size(), k.lines);
    if (k.lines) {
      EXPECT_EQ(ns::componentsSeparatedByString(lines[0], "|")[0], k.first);
    }
  }
}

}  // namespace

namespace {

// The transfer-system lists are that account's part of the ledger: today's orders (the open
// ones alone with "action_in" 1), its trades, and a withdraw that takes back only an open one.
TEST_F(SimHistoryFixture, TheTransferSystemListsAndWithdrawAreItsAccountsOwn) {
  auto c = *accounts.customer(kvxsim::kSimPtAccount);
  c.shareholders["SB"] = "S880001005";
  c.orders.push_back({"G1", "430001", "B", "5.20", "1000", "已成", "S880001005"});
  c.orders.push_back({"G2", "430001", "S", "5.30", "500", "已报", "S880001005"});
  c.orders.push_back({"903", "600000", "B", "9.00", "100", "已报", "A880001001"});
  c.fills.push_back(c.orders[c.orders.size() - 3]);
  accounts.setCustomer(c);
  auto list = [&](int action, const char* actionIn) {
    auto a = queries.answer(
        kvxsim::simRequest(action, {{"Token", token}, {"StartPos", "0"}, {"MaxCount", "50"}, {"action_in", actionIn}}));
    std::vector<std::string> ids;
    auto lines = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
    for (size_t i = 1; i < lines.size(); ++i)
      if (!lines[i].empty()) ids.push_back(ns::componentsSeparatedByString(lines[i], "|")[0]);
    return ids;
  };
  EXPECT_EQ(list(179, ""), (std::vector<std::string>{"G1", "G2"}));
  EXPECT_EQ(list(179, "1"), (std::vector<std::string>{"G2"}));
  EXPECT_EQ(list(347, ""), (std::vector<std::string>{"G1"}));
  auto withdraw = [&](const char* id) {
    return kvxsim::simField(queries.answer(kvxsim::simRequest(198, {{"Token", token}, {"ContactID", id}})),
                            "ErrorMessage");
  };
  EXPECT_EQ(withdraw("G1"), "该委托不可撤");
  EXPECT_EQ(withdraw("903"), "委托不存在");  // an exchange order is not the transfer system's
  EXPECT_EQ(withdraw("G2"), "撤单成功,合同号:G2");
  EXPECT_TRUE(list(179, "1").empty());
  EXPECT_EQ(withdraw("G2"), "该委托不可撤");
}

// A transfer-system order placed on a Saturday rests with its money or shares held back and
// withdrawable, and fills at its price at Monday's first minute of trading.
TEST(SimTransferSystem, AnOrderOutsideTheSessionsRestsUntilTheNextMinuteOfTrading) {
  const auto saturday = gcd::parseClockMoment("2026-12-26T10:00"), monday = gcd::parseClockMoment("2026-12-28T09:31");
  ASSERT_TRUE(saturday && monday);
  gcd::TestClockScope clock(*saturday);
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeQueries queries(sim, accounts);
  kvxsim::TradeSpecial special(sim, accounts);
  const std::string token = kvxsim::simLogInDemo(accounts);
  auto order = [&](const char* side, const char* volume) {
    auto a = special.answer(kvxsim::simRequest(178, {{"Token", token},
                                                     {"PriceType", "a"},
                                                     {"StockCode", "430001"},
                                                     {"WTAccountType", "SBACCOUNT"},
                                                     {"WTAccount", "S880001005"},
                                                     {"Direction", side},
                                                     {"Price", "5.20"},
                                                     {"Volume", volume}}));
    EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), "") << kvxsim::simField(a, "ErrorMessage");
    return kvxsim::simField(a, "EntrustNo");
  };
  auto open = [&] {
    std::vector<std::string> ids;
    auto lines = ns::componentsSeparatedByString(
        kvxsim::simField(queries.answer(kvxsim::simRequest(179, {{"Token", token}, {"action_in", "1"}})), "Grid"),
        "\r\n");
    for (size_t i = 1; i < lines.size(); ++i)
      if (!lines[i].empty()) ids.push_back(ns::componentsSeparatedByString(lines[i], "|")[0]);
    return ids;
  };
  auto held = [&] {
    const auto c = *accounts.customer(kvxsim::kSimPtAccount);
    for (const auto& h : c.holdings)
      if (h.code == "430001") return h.quantity;
    return 0;
  };
  const double before = accounts.customer(kvxsim::kSimPtAccount)->available;
  const std::string buy = order("B", "1000"), sell = order("S", "500"), withdrawn = order("B", "100");
  EXPECT_EQ(kvxsim::simField(queries.answer(kvxsim::simRequest(198, {{"Token", token}, {"ContactID", withdrawn}})),
                             "ErrorMessage"),
            "撤单成功,合同号:" + withdrawn);
  EXPECT_EQ(open(), (std::vector<std::string>{buy, sell}));
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - 5200, 0.005);
  EXPECT_EQ(held(), 2000);
  EXPECT_EQ(kvxsim::simField(special.answer(kvxsim::simRequest(178, {{"Token", token},
                                                                     {"PriceType", "a"},
                                                                     {"StockCode", "430001"},
                                                                     {"WTAccountType", "SBACCOUNT"},
                                                                     {"WTAccount", "S880001005"},
                                                                     {"Direction", "S"},
                                                                     {"Price", "5.20"},
                                                                     {"Volume", "1600"}})),
                             "ErrorMessage"),
            "可卖数量不足");  // the open sell holds 500 of the 2000
  clock->setNow(*monday);
  EXPECT_TRUE(open().empty());
  EXPECT_EQ(held(), 2500);
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - 5200 + 2600, 0.005);
  const std::string fills =
      kvxsim::simField(queries.answer(kvxsim::simRequest(347, {{"Token", token}, {"MaxCount", "20"}})), "Grid");
  EXPECT_NE(fills.find(buy + "|430001|"), std::string::npos) << fills;
  EXPECT_NE(fills.find(sell + "|430001|"), std::string::npos) << fills;
}

}  // namespace

namespace {

// Day orders end with their session, as at the exchanges: on a Monday the seeded open orders
// can be withdrawn (a withdrawn one stays among today's orders as 已撤); at the close what is
// still open lapses and gives back what it held; an order placed after the close waits for
// the next session. On the weekend and before the next open the seeded ones are listed
// lapsed, and a day later they are no longer today's.
struct SimDayOrders {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts{sim, false};
  kvxsim::TradeQueries queries{sim, accounts};
  std::string token;
  SimDayOrders() {
    kvxsim::TradeQueries::seedOpenOrders(accounts);
    token = kvxsim::simLogInDemo(accounts);
  }
  // Order number -> "status/withdrawable" of today's orders (113) or the withdrawable (152).
  std::map<std::string, std::string> orders(int action) {
    auto a = queries.answer(kvxsim::simRequest(action, {{"Token", token}, {"MaxCount", "50"}}));
    std::map<std::string, std::string> out;
    auto lines = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
    for (size_t i = 1; i < lines.size(); ++i) {
      auto cells = ns::componentsSeparatedByString(lines[i], "|");
      if (cells.size() > 7) out[cells[0]] = cells[6] + "/" + cells[7];
    }
    return out;
  }
  kvxsim::Answer withdraw(const std::string& id) {
    const auto c = *accounts.customer(kvxsim::kSimPtAccount);
    const std::string holder = id == "902" ? c.shareholders.at("SZ") : c.shareholders.at("SH");
    return queries.answer(
        kvxsim::simRequest(120, {{"Token", token}, {"CommBatchEntrustInfo", "," + holder + "," + id + ";"}}));
  }
  std::string buy(const char* price) {
    const auto c = *accounts.customer(kvxsim::kSimPtAccount);
    auto a = accounts.answer(kvxsim::simRequest(110, {{"Token", token},
                                                      {"StockCode", "600001"},
                                                      {"WTAccountType", "SHACCOUNT"},
                                                      {"WTAccount", c.shareholders.at("SH")},
                                                      {"Direction", "B"},
                                                      {"PriceType", "0"},
                                                      {"Price", price},
                                                      {"Volume", "100"}}));
    return kvxsim::simField(a, "ErrorNo") + kvxsim::simField(a, "ErrorMessage");
  }
  double available() const { return accounts.customer(kvxsim::kSimPtAccount)->available; }
};

double simClockAt(const char* moment) { return *gcd::parseClockMoment(moment); }

TEST(SimTodaysOrders, DayOrdersEndWithTheirSessionAcrossTheClose) {
  using Map = std::map<std::string, std::string>;
  gcd::TestClockScope clock(simClockAt("2026-12-28T10:30"));  // a Monday, trading
  SimDayOrders d;
  EXPECT_EQ(d.orders(152), (Map{{"901", "已报/1"}, {"902", "已报/1"}}));
  const double before = d.available();
  EXPECT_EQ(kvxsim::simField(d.withdraw("901"), "ErrorMessage"), "撤单成功,合同号:901");
  EXPECT_DOUBLE_EQ(d.available(), before + 980);
  EXPECT_EQ(d.orders(113), (Map{{"901", "已撤/0"}, {"902", "已报/1"}}));
  EXPECT_EQ(d.orders(152), (Map{{"902", "已报/1"}}));

  // An open buy in the afternoon holds its money until the close.
  clock->setNow(simClockAt("2026-12-28T14:00"));
  EXPECT_EQ(d.buy("9.50"), "委托成功,合同号:1001");
  EXPECT_DOUBLE_EQ(d.available(), before + 980 - 950);
  EXPECT_EQ(d.orders(152), (Map{{"902", "已报/1"}, {"1001", "已报/1"}}));

  clock->setNow(simClockAt("2026-12-28T15:00"));
  EXPECT_EQ(d.orders(152), Map{});
  EXPECT_EQ(d.orders(113), (Map{{"901", "已撤/0"}, {"902", "已撤/0"}, {"1001", "已撤/0"}}));
  EXPECT_DOUBLE_EQ(d.available(), before + 980);
  EXPECT_EQ(kvxsim::simField(d.withdraw("902"), "ErrorMessage"), "该委托不可撤");
  // After the close an order is for the next session.
  clock->setNow(simClockAt("2026-12-28T16:00"));
  EXPECT_EQ(d.buy("9.50"), "委托成功,合同号:1002");
  EXPECT_EQ(d.orders(152), (Map{{"1002", "已报/1"}}));
  clock->setNow(simClockAt("2026-12-29T10:00"));
  EXPECT_EQ(d.orders(113), (Map{{"1002", "已报/1"}}));
}

TEST(SimTodaysOrders, OnTheWeekendAndBeforeTheOpenTheSeededOrdersHaveLapsed) {
  using Map = std::map<std::string, std::string>;
  for (const char* moment : {"2026-12-26T10:00", "2026-12-27T10:00", "2026-12-28T09:00", "2026-12-25T16:00"}) {
    SCOPED_TRACE(moment);
    gcd::TestClockScope clock(simClockAt(moment));
    SimDayOrders d;
    EXPECT_EQ(d.orders(152), Map{});
    EXPECT_EQ(d.orders(113), (Map{{"901", "已撤/0"}, {"902", "已撤/0"}}));
    EXPECT_EQ(kvxsim::simField(d.withdraw("901"), "ErrorMessage"), "该委托不可撤");
    // Placed now, an order waits for the coming session.
    EXPECT_EQ(d.buy("9.50"), "委托成功,合同号:1001");
    EXPECT_EQ(d.orders(152), (Map{{"1001", "已报/1"}}));
    // Monday's session: Friday's orders are no longer today's.
    clock->setNow(simClockAt("2026-12-28T10:30"));
    EXPECT_EQ(d.orders(113), (Map{{"1001", "已报/1"}}));
  }
}

}  // namespace
