// The options account's trade functions: contract information by kind and by code, the
// usable quantity, orders that change holdings and funds, holdings by side and refusals.
#include "SimOptionTrade.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include "SimTradeAccounts.h"
#include "foundation/Text.h"

namespace {

struct OptionAccount : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts{sim, false};
  std::string token;
  void SetUp() override {
    auto a = accounts.answer(kvxsim::simRequest(105, {{"account", kvxsim::kSimOptionAccount},
                                       {"password", kvxsim::kSimTradePassword},
                                       {"accounttype", "GGQQZJACCOUNT"}}));
    token = kvxsim::simField(a, "Token");
    ASSERT_FALSE(token.empty());
  }
  kvxsim::Answer ask(int action, ns::Dictionary fields) {
    fields.set("Token", token);
    fields.set("tokentype", "8");
    return accounts.answer(kvxsim::simRequest(action, std::move(fields)));
  }
};

TEST_F(OptionAccount, ContractInformationByKindAndByCode) {
  EXPECT_NE(kvxsim::simField(ask(5402, {{"type", "1"}}), "Grid2").find("510001"), std::string::npos);
  auto dates = ask(5402, {{"type", "2"}, {"StockCode", "510001"}});
  EXPECT_NE(kvxsim::simField(dates, "Grid2").find("20170426"), std::string::npos);
  auto strikes = ask(5402, {{"type", "3"}, {"StockCode", "510001"}, {"ExerciseDate", "20170426"}, {"optiontype", "C"}});
  auto rows = ns::componentsSeparatedByString(kvxsim::simField(strikes, "Grid2"), "\r\n");
  EXPECT_EQ(rows.size(), 11u);  // header, nine strikes, the empty tail
  auto contract = ask(5402, {{"type", "4"}, {"StockCode", "510001"}, {"ExerciseDate", "20170426"},
                             {"ExercisePrice", rows[1]}, {"optiontype", "P"}});
  EXPECT_NE(kvxsim::simField(contract, "Grid").find("SHACCOUNT"), std::string::npos);
  auto byCode = ask(5402, {{"optionCode", "10002111"}});
  EXPECT_NE(kvxsim::simField(byCode, "Grid").find("SZACCOUNT"), std::string::npos);
  EXPECT_EQ(ns::componentsSeparatedByString(kvxsim::simField(ask(5402, {{"optionCode", "1"}}), "Grid"), "\r\n").size(), 2u);
}

TEST_F(OptionAccount, OrdersChangeHoldingsAndFundsAndRefusalsSayWhy) {
  double before = accounts.customer(kvxsim::kSimOptionAccount)->available;
  auto usable = ask(5406, {{"optionCode", "10001110"}, {"Direction", "B"}, {"octype", "O"}, {"Price", "0.1000"}});
  EXPECT_EQ(kvxsim::simField(usable, "ANSWERNO"), std::to_string(int(before / 1000)));
  auto order = ask(5404, {{"optionCode", "10001110"}, {"Price", "0.1000"}, {"volume", "2"}, {"Direction", "B"},
                          {"entrustprop", "130"}, {"octype", "O"}, {"coveredflag", "0"}});
  EXPECT_NE(kvxsim::simField(order, "ErrorMessage").find("委托成功"), std::string::npos);
  auto c = accounts.customer(kvxsim::kSimOptionAccount);
  EXPECT_DOUBLE_EQ(c->available, before - 2000);
  EXPECT_EQ(c->orders.back().code, "10001110");
  // Sell to close lowers the long holding; a close beyond it is refused.
  EXPECT_EQ(kvxsim::simField(ask(5406, {{"optionCode", "10001150"}, {"octype", "C"}}), "ANSWERNO"), "5");
  ask(5404, {{"optionCode", "10001150"}, {"Price", "0.1000"}, {"volume", "1"}, {"Direction", "S"},
             {"entrustprop", "130"}, {"octype", "C"}});
  auto held = ask(5411, {{"optionside", "0"}});
  EXPECT_NE(kvxsim::simField(held, "Grid").find("10001150"), std::string::npos);
  EXPECT_NE(kvxsim::simField(held, "Grid").find("|4\r\n"), std::string::npos);
  struct {
    ns::Dictionary fields;
    const char* error;
  } refusals[] = {
      {{{"optionCode", "1"}, {"volume", "1"}}, "合约代码不存在"},
      {{{"optionCode", "10001110"}, {"volume", "0"}}, "委托数量错误"},
      {{{"optionCode", "10001110"}, {"volume", "1"}, {"entrustprop", "130"}, {"Price", "0"}}, "委托价格错误"},
      {{{"optionCode", "10001150"}, {"volume", "99"}, {"entrustprop", "134"}, {"Direction", "S"}, {"octype", "C"}},
       "可用持仓不足"},
  };
  for (auto& r : refusals) EXPECT_EQ(kvxsim::simField(ask(5404, r.fields), "ErrorMessage"), r.error);
  // Holdings by side, the exercisable ones, and the session end.
  EXPECT_NE(kvxsim::simField(ask(5411, {{"optionside", "1"}}), "Grid").find("10001151"), std::string::npos);
  EXPECT_NE(kvxsim::simField(ask(5410, {{"optionside", "2"}}), "Grid").find("10001170"), std::string::npos);
  EXPECT_NE(kvxsim::simField(ask(5456, {}), "Grid").find("10001150"), std::string::npos);
  accounts.endSessions();
  EXPECT_EQ(kvxsim::simField(ask(5402, {{"type", "1"}}), "ErrorNo"), std::to_string(kvxsim::kSimSessionEnded));
}

TEST_F(OptionAccount, TheDaysOrdersAndFillsListTheMorningsAndEachNewOrder) {
  auto rowsOf = [](const kvxsim::Answer& a) {
    auto rows = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
    if (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  };
  auto orders = rowsOf(ask(5412, {{"StartPos", "0"}, {"MaxCount", "10"}}));
  ASSERT_EQ(orders.size(), 3u);  // header, the filled buy, the withdrawn sell
  EXPECT_EQ(orders[1].rfind("50ETF购", 0), 0u) << orders[1];
  EXPECT_NE(orders[1].find("|买入开仓|0.0500|5|已成|09:35:08|O101|10001150|O880801001"), std::string::npos);
  EXPECT_NE(orders[2].find("|卖出开仓|0.0600|1|已撤|10:02:47|O102|10001161|"), std::string::npos);
  auto fills = rowsOf(ask(5413, {{"StartPos", "0"}, {"MaxCount", "10"}}));
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NE(fills[1].find("|买入开仓|0.0500|5|2500.00|"), std::string::npos);

  // Each new order, a covered opening and an exercise, joins both lists with its own words.
  ask(5404, {{"optionCode", "10001170"}, {"Price", "0.0300"}, {"volume", "1"}, {"Direction", "S"},
             {"entrustprop", "130"}, {"octype", "O"}, {"coveredflag", "1"}, {"WTAccount", "O880801001"}});
  ask(5404, {{"optionCode", "10001150"}, {"Price", "0.1000"}, {"volume", "2"}, {"Direction", "S"},
             {"entrustprop", "130"}, {"octype", "X"}});
  orders = rowsOf(ask(5412, {{"StartPos", "0"}, {"MaxCount", "10"}}));
  ASSERT_EQ(orders.size(), 5u);
  auto covered = ns::componentsSeparatedByString(orders[3], "|");
  ASSERT_EQ(covered.size(), 9u);
  EXPECT_EQ(covered[1] + covered[2] + covered[3] + covered[4] + covered[7], "备兑开仓0.03001已成10001170");
  EXPECT_TRUE(covered[5].size() == 8 && covered[5][2] == ':' && covered[5][5] == ':') << orders[3];  // its time
  EXPECT_NE(orders[4].find("|行权|"), std::string::npos);
  EXPECT_EQ(rowsOf(ask(5413, {{"StartPos", "0"}, {"MaxCount", "10"}})).size(), 4u);
  // A later window has no header; the count is of records.
  auto second = ask(5412, {{"StartPos", "4"}, {"MaxCount", "10"}});
  EXPECT_EQ(rowsOf(second).size(), 1u);
  EXPECT_EQ(kvxsim::simField(second, "MaxCount"), "4");
  EXPECT_EQ(kvxsim::simField(second, "StockCodeIndex"), "7");
}

TEST(SimOptionQuote, ContractQuoteWithTheOtherSideAsContactID) {
  auto buy = kvxsim::simOptionQuote(kvxsim::simRequest(33, {{"StockCode", "10001110"}, {"NewMarketNo", "24832"}, {"BuySell", "0"}}));
  auto sell = kvxsim::simOptionQuote(kvxsim::simRequest(33, {{"StockCode", "10001110"}, {"NewMarketNo", "24832"}, {"BuySell", "1"}}));
  auto e = ns::componentsSeparatedByString(kvxsim::simField(buy, "buysell"), "|");
  ASSERT_EQ(e.size(), 24u);
  EXPECT_EQ(kvxsim::simField(buy, "ContactID"), e[3]);
  EXPECT_EQ(kvxsim::simField(sell, "ContactID"), e[1]);
  EXPECT_EQ(kvxsim::simField(buy, "Volume"), "4");
  EXPECT_EQ(kvxsim::simField(kvxsim::simOptionQuote(kvxsim::simRequest(33, {{"StockCode", "99999999"}})), "ErrorNo"), "-1");
}

}  // namespace
