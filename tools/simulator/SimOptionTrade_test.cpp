// The options account's trade functions: contract information by kind and by code, the
// usable quantity, orders that change holdings and funds, holdings by side and refusals.
#include "SimOptionTrade.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"
#include "SimMarket.h"
#include "SimOptionChain.h"
#include "dispatch/Clock.h"

#include <cstdio>
#include <string>
#include <vector>
#include "foundation/Text.h"

namespace {

// Sets the demo market's clock back to where a case found it.
struct RestoreMarket {
  kvxsim::Market& m;
  kvxsim::MarketTime t;
  ~RestoreMarket() { m.setTime(t); }
};

// 10:00 of a day (yyyymmdd), as the test clock reads a moment.
std::string morningOf(int32_t day) {
  char moment[32];
  std::snprintf(moment, sizeof moment, "%04d-%02d-%02dT10:00", day / 10000, day / 100 % 100, day % 100);
  return moment;
}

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
  auto byCode = ask(5402, {{"optionCode", "10002311"}});
  EXPECT_NE(kvxsim::simField(byCode, "Grid").find("SZACCOUNT"), std::string::npos);
  EXPECT_EQ(ns::componentsSeparatedByString(kvxsim::simField(ask(5402, {{"optionCode", "1"}}), "Grid"), "\r\n").size(), 2u);
}

TEST_F(OptionAccount, OrdersChangeHoldingsAndFundsAndRefusalsSayWhy) {
  double before = accounts.customer(kvxsim::kSimOptionAccount)->available;
  auto usable = ask(5406, {{"optionCode", "10001310"}, {"Direction", "B"}, {"octype", "O"}, {"Price", "0.1000"}});
  EXPECT_EQ(kvxsim::simField(usable, "ANSWERNO"), std::to_string(int(before / 1000)));
  auto order = ask(5404, {{"optionCode", "10001310"},
                          {"Price", "0.1000"},
                          {"volume", "2"},
                          {"Direction", "B"},
                          {"entrustprop", "130"},
                          {"octype", "O"},
                          {"coveredflag", "0"}});
  EXPECT_NE(kvxsim::simField(order, "ErrorMessage").find("委托成功"), std::string::npos);
  auto c = accounts.customer(kvxsim::kSimOptionAccount);
  EXPECT_DOUBLE_EQ(c->available, before - 2000);
  EXPECT_EQ(c->orders.back().code, "10001310");
  // Sell to close lowers the long holding; a close beyond it is refused.
  EXPECT_EQ(kvxsim::simField(ask(5406, {{"optionCode", "10001350"}, {"octype", "C"}}), "ANSWERNO"), "5");
  ask(5404, {{"optionCode", "10001350"},
             {"Price", "0.1000"},
             {"volume", "1"},
             {"Direction", "S"},
             {"entrustprop", "130"},
             {"octype", "C"}});
  auto held = ask(5411, {{"optionside", "0"}});
  EXPECT_NE(kvxsim::simField(held, "Grid").find("10001350"), std::string::npos);
  EXPECT_NE(kvxsim::simField(held, "Grid").find("|权利仓|4|4|"), std::string::npos) << kvxsim::simField(held, "Grid");
  struct {
    ns::Dictionary fields;
    const char* error;
  } refusals[] = {
      {{{"optionCode", "1"}, {"volume", "1"}}, "合约代码不存在"},
      {{{"optionCode", "10001310"}, {"volume", "0"}}, "委托数量错误"},
      {{{"optionCode", "10001310"}, {"volume", "1"}, {"entrustprop", "130"}, {"Price", "0"}}, "委托价格错误"},
      {{{"optionCode", "10001350"}, {"volume", "99"}, {"entrustprop", "134"}, {"Direction", "S"}, {"octype", "C"}},
       "可用持仓不足"},
  };
  for (auto& r : refusals) EXPECT_EQ(kvxsim::simField(ask(5404, r.fields), "ErrorMessage"), r.error);
  // Holdings by side, the exercisable ones, and the session end.
  EXPECT_NE(kvxsim::simField(ask(5411, {{"optionside", "1"}}), "Grid").find("10001351"), std::string::npos);
  EXPECT_NE(kvxsim::simField(ask(5410, {{"optionside", "2"}}), "Grid").find("10001370"), std::string::npos);
  EXPECT_NE(kvxsim::simField(ask(5456, {}), "Grid").find("10001350"), std::string::npos);
  accounts.endSessions();
  EXPECT_EQ(kvxsim::simField(ask(5402, {{"type", "1"}}), "ErrorNo"), std::to_string(kvxsim::kSimSessionEnded));
}

// One options ledger: every side listed together, an opening buy and an exercise change the
// positions the close and exercise lists offer, and the exercise settles at the strike.
TEST_F(OptionAccount, PositionsOfEverySideFollowOpeningsAndExercises) {
  auto codesOf = [&](const kvxsim::Answer& a) {
    std::vector<std::string> out;
    auto rows = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
    for (size_t r = 1; r < rows.size(); ++r)
      if (!rows[r].empty()) out.push_back(rows[r].substr(0, rows[r].find('|')));
    return out;
  };
  using Codes = std::vector<std::string>;
  EXPECT_EQ(codesOf(ask(5410, {})), (Codes{"10001350", "10001351", "10001370"}));
  auto buy = ask(5404, {{"optionCode", "10001310"},
                        {"Price", "0.1000"},
                        {"volume", "3"},
                        {"Direction", "B"},
                        {"entrustprop", "130"},
                        {"octype", "O"},
                        {"coveredflag", "0"},
                        {"WTAccount", "O880801001"}});
  ASSERT_EQ(kvxsim::simField(buy, "ErrorNo"), "");
  EXPECT_EQ(codesOf(ask(5410, {})), (Codes{"10001350", "10001351", "10001370", "10001310"}));
  EXPECT_EQ(codesOf(ask(5411, {{"optionside", "0"}})), (Codes{"10001350", "10001310"}));  // what a sell closes
  EXPECT_EQ(codesOf(ask(5411, {{"optionside", "1"}})), (Codes{"10001351"}));              // what a buy closes
  EXPECT_EQ(codesOf(ask(5456, {})), (Codes{"10001350", "10001310"}));
  EXPECT_EQ(kvxsim::simField(ask(5406, {{"optionCode", "10001310"}, {"octype", "X"}, {"Direction", "S"}}), "ANSWERNO"),
            "3");
  EXPECT_EQ(kvxsim::simField(ask(5406, {{"optionCode", "10001351"}, {"octype", "X"}, {"Direction", "S"}}), "ANSWERNO"),
            "0");

  // The demo market's day is 10001310's exercise day: the request is taken and holds the
  // position back until the day is over.
  const auto* contract = kvxsim::OptionChain::demo().find("10001310");
  ASSERT_TRUE(contract);
  ASSERT_EQ(contract->expiry, kvxsim::Market::demo().now().date);
  const double cash = accounts.customer(kvxsim::kSimOptionAccount)->available;
  auto exercise = ask(5404, {{"optionCode", "10001310"},
                             {"Price", "2.4000"},
                             {"volume", "2"},
                             {"Direction", "S"},
                             {"entrustprop", "100"},
                             {"octype", "X"},
                             {"coveredflag", "0"},
                             {"WTAccount", "O880801001"}});
  ASSERT_NE(kvxsim::simField(exercise, "ErrorMessage").find("委托成功"), std::string::npos);
  const double strike = contract->strike * 2.0;  // 2 x 10000 x strike
  EXPECT_NEAR(accounts.customer(kvxsim::kSimOptionAccount)->available, cash - (contract->kind == 'C' ? strike : 0),
              0.005);
  EXPECT_EQ(codesOf(ask(5456, {})), (Codes{"10001350", "10001310"}));  // still held, until it settles
  EXPECT_EQ(kvxsim::simField(ask(5406, {{"optionCode", "10001310"}, {"octype", "X"}, {"Direction", "S"}}), "ANSWERNO"),
            "1");
  EXPECT_EQ(kvxsim::simField(ask(5404, {{"optionCode", "10001310"},
                                        {"volume", "2"},
                                        {"Direction", "S"},
                                        {"entrustprop", "100"},
                                        {"octype", "X"}}),
                             "ErrorMessage"),
            "可行权数量不足");
  // 行权查询: the day's exercises alone.
  auto exercises = ns::componentsSeparatedByString(kvxsim::simField(ask(5412, {{"octype", "X"}}), "Grid"), "\r\n");
  ASSERT_GE(exercises.size(), 2u);
  EXPECT_NE(exercises[1].find("|行权|"), std::string::npos) << exercises[1];
  EXPECT_EQ(exercises.size(), 3u);  // header, the exercise, the empty tail
}

// The contracts are European: an exercise is refused before the exercise day and after its
// hours with the server's words and changes nothing; on the day it is an open request that
// holds the position back, and once the day is over it settles at the strike.
TEST_F(OptionAccount, AnExerciseIsTakenOnTheExerciseDayOnly) {
  kvxsim::Market& market = kvxsim::Market::demo();
  const kvxsim::MarketTime was = market.now();
  const RestoreMarket restore{market, was};
  const auto* contract = kvxsim::OptionChain::demo().find("10001450");  // the next month's call
  ASSERT_TRUE(contract);
  ASSERT_GT(contract->expiry, was.date);
  auto buy = ask(5404, {{"optionCode", "10001450"},
                        {"volume", "3"},
                        {"Direction", "B"},
                        {"entrustprop", "134"},
                        {"octype", "O"},
                        {"coveredflag", "0"},
                        {"WTAccount", "O880801001"}});
  ASSERT_EQ(kvxsim::simField(buy, "ErrorNo"), "") << kvxsim::simField(buy, "ErrorMessage");
  auto exercise = [&](const char* volume) {
    return ask(5404, {{"optionCode", "10001450"},
                      {"Price", "2.5000"},
                      {"volume", volume},
                      {"Direction", "S"},
                      {"entrustprop", "100"},
                      {"octype", "X"},
                      {"coveredflag", "0"},
                      {"WTAccount", "O880801001"}});
  };
  auto usable = [&] {
    return kvxsim::simField(ask(5406, {{"optionCode", "10001450"}, {"octype", "X"}, {"Direction", "S"}}), "ANSWERNO");
  };
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", contract->expiry / 10000, contract->expiry / 100 % 100,
                contract->expiry % 100);
  const auto before = *accounts.customer(kvxsim::kSimOptionAccount);
  struct {
    kvxsim::MarketTime at;
    std::string error;
  } refused[] = {
      {was, std::string("非行权日,不能行权!该合约行权日为") + day},
      {{contract->expiry, 9, 10}, "非行权申报时间,行权日申报时间为09:15-15:30"},
      {{contract->expiry, 15, 31}, "非行权申报时间,行权日申报时间为09:15-15:30"},
  };
  for (const auto& r : refused) {
    market.setTime(r.at);
    auto a = exercise("1");
    EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), "-1") << r.at.date << " " << r.at.hour;
    EXPECT_EQ(kvxsim::simField(a, "ErrorMessage"), r.error);
  }
  const auto after = *accounts.customer(kvxsim::kSimOptionAccount);
  EXPECT_EQ(after.orders.size(), before.orders.size());
  EXPECT_DOUBLE_EQ(after.available, before.available);
  EXPECT_EQ(usable(), "0");  // outside the exercise day's hours nothing can be exercised

  // The clock the orders' sessions follow on the same day as the market: the request is no
  // day order that lapses at the close.
  char moment[32];
  std::snprintf(moment, sizeof moment, "%sT10:00", day);
  gcd::TestClockScope clock(*gcd::parseClockMoment(moment));
  market.setTime({contract->expiry, 10, 0});
  auto taken = exercise("2");
  ASSERT_EQ(kvxsim::simField(taken, "ErrorNo"), "") << kvxsim::simField(taken, "ErrorMessage");
  const double money = contract->strike * 2.0;  // 2 x 10000 x the strike in ten-thousandths
  auto c = accounts.customer(kvxsim::kSimOptionAccount);
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->available, before.available - money, 0.005);  // a call's strike is held back
  EXPECT_DOUBLE_EQ(c->balance, before.balance);
  EXPECT_EQ(c->orders.back().status, "已报");
  EXPECT_EQ(c->orders.back().price, "2.5000");
  EXPECT_EQ(usable(), "1");
  EXPECT_EQ(kvxsim::simField(exercise("2"), "ErrorMessage"), "可行权数量不足");
  auto held = kvxsim::simField(ask(5456, {}), "Grid");
  EXPECT_NE(held.find("10001450|" + contract->name + "|权利仓|3|1|"), std::string::npos) << held;

  // The day after: the exercise settled at the strike, the lot not exercised lapsed.
  market.setTime({kvxsim::Market::nextTradingDay(contract->expiry), 10, 0});
  clock->setNow(*gcd::parseClockMoment(moment) + 86400);
  EXPECT_EQ(usable(), "0");
  c = accounts.customer(kvxsim::kSimOptionAccount);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->orders.back().status, "已成");
  EXPECT_NEAR(c->balance, before.balance - money, 0.005);
  EXPECT_NEAR(c->available, before.available - money, 0.005);
  held = kvxsim::simField(ask(5456, {}), "Grid");
  EXPECT_EQ(held.find("10001450|"), std::string::npos) << held;
}

// Past its exercise day a contract ends: what was exercised settles (the underlying comes in
// at the strike, the money goes, both a fill of the exercise day), and every other lot of it,
// in the money or out of it, long, short or covered, lapses; a position never becomes one of
// another month, and the later months keep their codes and names as the listing moves on.
TEST_F(OptionAccount, AtItsExpiryAContractSettlesItsExercisesAndItsOtherLotsLapse) {
  kvxsim::Market& market = kvxsim::Market::demo();
  const kvxsim::MarketTime was = market.now();
  const RestoreMarket restore{market, was};
  const auto& chain = kvxsim::OptionChain::demo();
  const auto* atMoney = chain.find("10001350");  // the seeded long call of the nearest month
  ASSERT_TRUE(atMoney);
  const int32_t expiry = atMoney->expiry;
  const auto* nextMonth = chain.find("10001450");
  ASSERT_TRUE(nextMonth);
  ASSERT_GT(nextMonth->expiry, expiry);
  const std::string moment = morningOf(expiry);
  gcd::TestClockScope clock(*gcd::parseClockMoment(moment));
  market.setTime({expiry, 10, 0});
  auto open = [&](const char* code) {
    return ask(5404, {{"optionCode", code},
                      {"volume", "2"},
                      {"Direction", "B"},
                      {"entrustprop", "134"},
                      {"octype", "O"},
                      {"coveredflag", "0"},
                      {"WTAccount", "O880801001"}});
  };
  // Bought on the day: a call in the money (2.30), one out of it (2.70), one of the next month.
  for (const char* code : {"10001310", "10001390", "10001450"})
    ASSERT_EQ(kvxsim::simField(open(code), "ErrorNo"), "") << code;
  auto exercise = [&](const char* code, const char* volume) {
    return ask(5404, {{"optionCode", code},
                      {"volume", volume},
                      {"Direction", "S"},
                      {"entrustprop", "100"},
                      {"octype", "X"},
                      {"coveredflag", "0"},
                      {"WTAccount", "O880801001"}});
  };
  ASSERT_EQ(kvxsim::simField(exercise("10001350", "3"), "ErrorNo"), "");
  // A put delivers the underlying, which the account does not hold.
  ASSERT_EQ(kvxsim::simField(open("10001331"), "ErrorNo"), "");
  auto put = exercise("10001331", "1");
  EXPECT_EQ(kvxsim::simField(put, "ErrorMessage"), "标的证券数量不足,不能行权");
  const auto before = *accounts.customer(kvxsim::kSimOptionAccount);
  const double strikeMoney = 3 * 10000 * 2.5;

  // The next trading day, on a listing made that day.
  const int32_t next = kvxsim::Market::nextTradingDay(expiry);
  market.setTime({next, 10, 0});
  clock->setNow(*gcd::parseClockMoment(moment) + 86400);
  kvxsim::OptionChain later(market);
  EXPECT_FALSE(later.find("10001350"));
  ASSERT_TRUE(later.find("10001450"));
  EXPECT_EQ(later.find("10001450")->name, nextMonth->name);
  EXPECT_EQ(later.find("10001450")->expiry, nextMonth->expiry);

  const std::string held = kvxsim::simField(ask(5410, {}), "Grid");
  const auto rows = ns::componentsSeparatedByString(held, "\r\n");
  EXPECT_EQ(rows.size(), 3u) << held;  // header, the next month's call, the empty tail
  EXPECT_NE(held.find("10001450|" + nextMonth->name + "|权利仓|2|"), std::string::npos) << held;
  for (const char* gone : {"10001350|", "10001351|", "10001370|", "10001310|", "10001390|", "10001331|"})
    EXPECT_EQ(held.find(gone), std::string::npos) << gone << " in " << held;
  const auto c = *accounts.customer(kvxsim::kSimOptionAccount);
  EXPECT_NEAR(c.balance, before.balance - strikeMoney, 0.005);
  EXPECT_NEAR(c.available, before.available, 0.005);  // the strike's money was held back at the request
  for (const auto& h : c.holdings) EXPECT_NE(h.code, "510001") << "the options account holds no shares";
  int exerciseFills = 0;
  for (const auto& f : c.fills)
    if (f.day == std::to_string(expiry) && (f.side == "SX" || f.code == "510001")) ++exerciseFills;
  EXPECT_EQ(exerciseFills, 2);
  // Settled once.
  ask(5410, {});
  EXPECT_NEAR(accounts.customer(kvxsim::kSimOptionAccount)->balance, before.balance - strikeMoney, 0.005);
}

// An exercised call's underlying is delivered into the securities account the options account
// is opened on, sellable the day after the exercise day, and its strike leaves the options
// account: the ordinary account's positions and history show the shares and no money of them,
// the options account's funds and fund flow show the premiums and the strike; a later day
// reads the same.
TEST_F(OptionAccount, AnExercisedCallsSharesArriveInTheLinkedAccountAndItsStrikeLeavesTheOptionsAccount) {
  kvxsim::Market& market = kvxsim::Market::demo();
  const kvxsim::MarketTime was = market.now();
  const RestoreMarket restore{market, was};
  kvxsim::TradeQueries queries{sim, accounts};
  const std::string ordinary = kvxsim::simLogInDemo(accounts);
  const auto* call = kvxsim::OptionChain::demo().find("10001350");  // the seeded long call, strike 2.50
  ASSERT_TRUE(call);
  const int32_t expiry = call->expiry;
  const std::string moment = morningOf(expiry);
  gcd::TestClockScope clock(*gcd::parseClockMoment(moment));
  market.setTime({expiry, 10, 0});
  ASSERT_EQ(kvxsim::simField(ask(5404, {{"optionCode", "10001350"},
                                        {"volume", "3"},
                                        {"Direction", "S"},
                                        {"entrustprop", "100"},
                                        {"octype", "X"},
                                        {"coveredflag", "0"},
                                        {"WTAccount", "O880801001"}}),
                             "ErrorNo"),
            "");
  const double balance = accounts.customer(kvxsim::kSimOptionAccount)->balance;
  const double ordinaryBalance = accounts.customer(kvxsim::kSimPtAccount)->balance;
  auto list = [&](const std::string& token, int action) {
    auto a = queries.answer(kvxsim::simRequest(action, {{"Token", token},
                                                        {"tokentype", token == ordinary ? "0" : "8"},
                                                        {"MaxCount", "50"},
                                                        {"BeginDate", "20000101"},
                                                        {"EndDate", "29991231"}}));
    std::vector<std::vector<std::string>> out;
    auto lines = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
    for (size_t i = 1; i < lines.size(); ++i)
      if (!lines[i].empty()) out.push_back(ns::componentsSeparatedByString(lines[i], "|"));
    return out;
  };
  auto rowsOf = [](const std::vector<std::vector<std::string>>& rows, size_t column, const std::string& value) {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : rows)
      if (r.size() > column && r[column] == value) out.push_back(r);
    return out;
  };
  const std::string day = std::to_string(expiry);
  struct Read {
    std::vector<std::vector<std::string>> positions, history, flow, funds, optionFlow;
  };
  auto read = [&] {
    return Read{list(ordinary, 117), list(ordinary, 115), list(ordinary, 125), list(token, 116), list(token, 125)};
  };
  // On the exercise day nothing has moved yet.
  Read onTheDay = read();
  EXPECT_TRUE(rowsOf(onTheDay.positions, 0, "510001").empty());

  const int32_t next = kvxsim::Market::nextTradingDay(expiry);
  market.setTime({next, 10, 0});
  clock->setNow(*gcd::parseClockMoment(moment) + 86400);
  // The ordinary account is asked first: the settlement does not wait for the options account.
  const Read after = read();
  const auto shares = rowsOf(after.positions, 0, "510001");
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0][2], "30000");  // 股票余额
  EXPECT_EQ(shares[0][3], "30000");  // 可卖数量: delivered after the exercise day, sellable the day after it
  EXPECT_EQ(shares[0][4], "2.50");   // 成本价: the strike
  EXPECT_EQ(shares[0][7], "A880001001");
  const auto delivered = rowsOf(after.history, 2, "510001");
  ASSERT_EQ(delivered.size(), 1u);  // the delivery, and no invented purchase before it
  EXPECT_EQ(delivered[0][0], day);
  EXPECT_EQ(delivered[0][4], "行权买入");
  EXPECT_TRUE(rowsOf(after.flow, 2, "510001").empty());  // no money moved in the ordinary account
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->balance, ordinaryBalance, 0.005);
  ASSERT_EQ(after.funds.size(), 1u);
  char left[32];
  std::snprintf(left, sizeof left, "%.2f", balance - 75000);
  EXPECT_EQ(after.funds[0][1], left);  // 资金余额: the strike paid
  const auto strike = rowsOf(after.optionFlow, 2, "510001");
  ASSERT_EQ(strike.size(), 1u);
  EXPECT_EQ(strike[0][0], day);
  EXPECT_EQ(strike[0][1], "行权买入");
  EXPECT_EQ(strike[0][4], "-75000.00");
  ASSERT_FALSE(after.optionFlow.empty());
  EXPECT_EQ(after.optionFlow.front()[5], after.funds[0][1]);  // the newest line ends on the balance
  const auto premium = rowsOf(after.optionFlow, 1, "买入开仓");
  ASSERT_EQ(premium.size(), 1u);  // the seeded opening buy of 10001350, 5 at 0.0500
  EXPECT_EQ(premium[0][2], "10001350");
  EXPECT_EQ(premium[0][3], call->name);
  EXPECT_EQ(premium[0][4], "-2500.00");

  // A later day reads the same.
  market.setTime({kvxsim::Market::nextTradingDay(next), 10, 0});
  clock->setNow(*gcd::parseClockMoment(moment) + 2 * 86400);
  const Read later = read();
  EXPECT_EQ(later.positions, after.positions);
  EXPECT_EQ(later.history, after.history);
  EXPECT_EQ(later.flow, after.flow);
  EXPECT_EQ(later.funds, after.funds);
  EXPECT_EQ(later.optionFlow, after.optionFlow);
}

// 持仓查询 reads the kind and the exchange in words; the forms' codes follow, past the shown columns.
// Outside the sessions an options order is taken and rests (已报), a buy's money and a close's
// position held back; at the next minute of trading it fills there at that minute's book.
TEST_F(OptionAccount, OutsideTheSessionsAnOrderRestsUntilTheNextMinuteOfTrading) {
  kvxsim::Market& market = kvxsim::Market::demo();
  const RestoreMarket restore{market, market.now()};
  const auto saturday = gcd::parseClockMoment("2017-03-18T10:00"), monday = gcd::parseClockMoment("2017-03-20T09:31");
  ASSERT_TRUE(saturday && monday);
  gcd::TestClockScope clock(*saturday);
  market.setTime({20170318, 10, 0});  // before March's contracts expire
  auto quote = [&](const char* code, bool sell) {
    auto q = accounts.answer(kvxsim::simRequest(33, {{"StockCode", code}, {"BuySell", sell ? "1" : "0"}}));
    return std::make_pair(kvxsim::simField(q, "ContactID"),
                          ns::componentsSeparatedByString(kvxsim::simField(q, "buysell"), "|"));
  };
  auto order = [&](const char* code, const char* dir, const char* octype, const std::string& price,
                   const char* volume) {
    auto a = ask(5404, {{"optionCode", code},
                        {"Price", price},
                        {"volume", volume},
                        {"Direction", dir},
                        {"entrustprop", "130"},
                        {"octype", octype},
                        {"coveredflag", "0"},
                        {"WTAccount", "O880801001"}});
    EXPECT_NE(kvxsim::simField(a, "ErrorMessage").find("委托成功"), std::string::npos)
        << kvxsim::simField(a, "ErrorMessage");
    return kvxsim::simField(a, "EntrustNo");
  };
  auto statusOf = [&](const std::string& id) {
    for (const auto& row :
         ns::componentsSeparatedByString(kvxsim::simField(ask(5412, {{"MaxCount", "50"}}), "Grid"), "\r\n")) {
      auto cells = ns::componentsSeparatedByString(row, "|");
      if (cells.size() > 6 && cells[6] == id) return cells[4];
    }
    return std::string("?");
  };
  auto closable = [&] {
    return kvxsim::simField(ask(5406, {{"optionCode", "10001350"}, {"octype", "C"}, {"Direction", "S"}}), "ANSWERNO");
  };
  const double before = accounts.customer(kvxsim::kSimOptionAccount)->available;
  const std::string up = quote("10001310", false).second.at(6), down = quote("10001350", true).second.at(7);
  const std::string buy = order("10001310", "B", "O", up, "2"), close = order("10001350", "S", "C", down, "1");
  EXPECT_EQ(statusOf(buy), "已报");
  EXPECT_EQ(statusOf(close), "已报");
  EXPECT_NEAR(accounts.customer(kvxsim::kSimOptionAccount)->available, before - std::stod(up) * 10000 * 2, 0.005);
  EXPECT_EQ(closable(), "4");  // the resting close holds one of the five
  EXPECT_EQ(kvxsim::simField(ask(5404, {{"optionCode", "10001350"},
                                        {"Price", down},
                                        {"volume", "5"},
                                        {"Direction", "S"},
                                        {"entrustprop", "130"},
                                        {"octype", "C"}}),
                             "ErrorMessage"),
            "可用持仓不足");
  EXPECT_EQ(kvxsim::simField(ask(5413, {}), "MaxCount"), "1");  // no fill but the seeded one

  clock->setNow(*monday);
  market.setTime({20170320, 9, 31});
  const double ask0 = std::stod(quote("10001310", false).first), bid0 = std::stod(quote("10001350", true).first);
  EXPECT_EQ(statusOf(buy), "已成");
  EXPECT_EQ(statusOf(close), "已成");
  EXPECT_NEAR(accounts.customer(kvxsim::kSimOptionAccount)->available, before - ask0 * 10000 * 2 + bid0 * 10000, 0.005);
  EXPECT_EQ(closable(), "4");
  const std::string held = kvxsim::simField(ask(5411, {{"optionside", "0"}}), "Grid");
  EXPECT_NE(held.find("10001310"), std::string::npos) << held;
  const std::string fills = kvxsim::simField(ask(5413, {{"MaxCount", "50"}}), "Grid");
  EXPECT_NE(fills.find("|" + buy + "|10001310|"), std::string::npos) << fills;
  EXPECT_NE(fills.find("|" + close + "|10001350|"), std::string::npos) << fills;
}

TEST_F(OptionAccount, HoldingsShowTheKindAndExchangeInWords) {
  auto a = ask(5410, {});
  auto rows = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
  ASSERT_GE(rows.size(), 3u);
  const size_t shown = std::stoul(kvxsim::simField(a, "HideSegmentIndex"));
  const auto head = ns::componentsSeparatedByString(rows[0], "|");
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].empty()) continue;
    auto cells = ns::componentsSeparatedByString(rows[r], "|");
    ASSERT_EQ(cells.size(), head.size());
    for (size_t i = 0; i < shown; ++i)
      EXPECT_TRUE(cells[i] != "C" && cells[i] != "P" && cells[i].find("ACCOUNT") == std::string::npos)
          << head[i] << " " << cells[i];
    const auto* oc = kvxsim::OptionChain::demo().find(cells[0]);
    ASSERT_TRUE(oc);
    EXPECT_EQ(cells[std::stoul(kvxsim::simField(a, "OPTIONTYPEINDEX"))], std::string(1, oc->kind));
    EXPECT_EQ(cells[std::stoul(kvxsim::simField(a, "wtaccounttype"))], "SHACCOUNT");
    EXPECT_EQ(cells[8], oc->kind == 'C' ? "认购" : "认沽");
    EXPECT_EQ(cells[9], "沪市");
  }
}

TEST(SimOptionBook, TheTradeQuoteIsTheMarketsBook) {
  kvxsim::Market& market = kvxsim::Market::demo();
  for (const char* code : {"10001350", "10001310", "10002311"}) {
    SCOPED_TRACE(code);
    const auto* inst = market.find(code);
    ASSERT_TRUE(inst);
    const auto q = market.quote(*inst);
    auto a = kvxsim::simOptionQuote(kvxsim::simRequest(33, {{"StockCode", code}}));
    auto v = ns::componentsSeparatedByString(kvxsim::simField(a, "buysell"), "|");
    ASSERT_GE(v.size(), 24u);
    auto p4 = [](int32_t p) {
      char b[32];
      std::snprintf(b, sizeof b, "%d.%04d", p / 10000, p % 10000);
      return std::string(b);
    };
    // The limits the form offers are the market's, at rest as while it trades.
    EXPECT_EQ(v[5], p4(inst->prevClose));
    EXPECT_EQ(v[6], p4(q.limitUp));
    EXPECT_EQ(v[7], p4(std::max(q.limitDown, inst->tick())));
    if (!q.trading) continue;
    EXPECT_EQ(v[1], p4(q.bid[0].price));
    EXPECT_EQ(v[2], std::to_string(q.bid[0].volume));
    EXPECT_EQ(v[3], p4(q.ask[0].price));
    EXPECT_EQ(v[4], std::to_string(q.ask[0].volume));
    EXPECT_EQ(v[14], p4(q.bid[4].price));
    EXPECT_EQ(v[22], p4(q.ask[4].price));
    EXPECT_EQ(kvxsim::simField(a, "Price"), p4(q.last));
  }
}

// A limit order outside the contract's limits is refused and changes nothing; one inside them
// across the book trades at the book's price.
TEST_F(OptionAccount, ALimitOutsideTheContractsLimitsIsRefused) {
  auto quote = kvxsim::simOptionQuote(kvxsim::simRequest(33, {{"StockCode", "10001310"}}));
  auto v = ns::componentsSeparatedByString(kvxsim::simField(quote, "buysell"), "|");
  ASSERT_GE(v.size(), 8u);
  const double up = std::stod(v[6]);
  char above[32];
  std::snprintf(above, sizeof above, "%.4f", up + 0.0001);
  const auto before = *accounts.customer(kvxsim::kSimOptionAccount);
  auto refused = ask(5404, {{"optionCode", "10001310"},
                            {"Price", above},
                            {"volume", "1"},
                            {"Direction", "B"},
                            {"entrustprop", "130"},
                            {"octype", "O"},
                            {"WTAccount", "O880801001"}});
  EXPECT_EQ(kvxsim::simField(refused, "ErrorMessage"), "委托价格超出涨跌停范围");
  const auto after = *accounts.customer(kvxsim::kSimOptionAccount);
  EXPECT_EQ(after.orders.size(), before.orders.size());
  EXPECT_DOUBLE_EQ(after.available, before.available);
  auto taken = ask(5404, {{"optionCode", "10001310"},
                          {"Price", v[6]},
                          {"volume", "1"},
                          {"Direction", "B"},
                          {"entrustprop", "130"},
                          {"octype", "O"},
                          {"WTAccount", "O880801001"}});
  EXPECT_EQ(kvxsim::simField(taken, "ErrorNo"), "") << kvxsim::simField(taken, "ErrorMessage");
  // Across the book it trades at the best offer, not at the limit asked.
  const auto filled = *accounts.customer(kvxsim::kSimOptionAccount);
  ASSERT_EQ(filled.fills.size(), before.fills.size() + 1);
  EXPECT_EQ(filled.fills.back().price, v[3]);
  EXPECT_NEAR(before.available - filled.available, std::stod(v[3]) * 10000, 0.005);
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
  EXPECT_NE(orders[1].find("|买入开仓|0.0500|5|已成|09:35:08|O101|10001350|O880801001"), std::string::npos);
  EXPECT_NE(orders[2].find("|卖出开仓|0.0600|1|已撤|10:02:47|O102|10001361|"), std::string::npos);
  auto fills = rowsOf(ask(5413, {{"StartPos", "0"}, {"MaxCount", "10"}}));
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NE(fills[1].find("|买入开仓|0.0500|5|2500.00|"), std::string::npos);

  // Each new order, a covered opening and an exercise, joins both lists with its own words.
  ask(5404, {{"optionCode", "10001370"},
             {"Price", "0.0300"},
             {"volume", "1"},
             {"Direction", "S"},
             {"entrustprop", "130"},
             {"octype", "O"},
             {"coveredflag", "1"},
             {"WTAccount", "O880801001"}});
  ask(5404, {{"optionCode", "10001350"},
             {"Price", "0.1000"},
             {"volume", "2"},
             {"Direction", "S"},
             {"entrustprop", "130"},
             {"octype", "X"}});
  orders = rowsOf(ask(5412, {{"StartPos", "0"}, {"MaxCount", "10"}}));
  ASSERT_EQ(orders.size(), 5u);
  auto covered = ns::componentsSeparatedByString(orders[3], "|");
  ASSERT_EQ(covered.size(), 9u);
  EXPECT_EQ(covered[1] + covered[2] + covered[3] + covered[4] + covered[7], "备兑开仓0.03001已成10001370");
  EXPECT_TRUE(covered[5].size() == 8 && covered[5][2] == ':' && covered[5][5] == ':') << orders[3];  // its time
  EXPECT_NE(orders[4].find("|行权|"), std::string::npos);
  EXPECT_NE(orders[4].find("|已报|"), std::string::npos) << orders[4];  // it settles after the day
  EXPECT_EQ(rowsOf(ask(5413, {{"StartPos", "0"}, {"MaxCount", "10"}})).size(), 3u);
  // A later window has no header; the count is of records.
  auto second = ask(5412, {{"StartPos", "4"}, {"MaxCount", "10"}});
  EXPECT_EQ(rowsOf(second).size(), 1u);
  EXPECT_EQ(kvxsim::simField(second, "MaxCount"), "4");
  EXPECT_EQ(kvxsim::simField(second, "StockCodeIndex"), "7");
}

TEST(SimOptionQuote, ContractQuoteWithTheOtherSideAsContactID) {
  auto buy = kvxsim::simOptionQuote(
      kvxsim::simRequest(33, {{"StockCode", "10001310"}, {"NewMarketNo", "24832"}, {"BuySell", "0"}}));
  auto sell = kvxsim::simOptionQuote(
      kvxsim::simRequest(33, {{"StockCode", "10001310"}, {"NewMarketNo", "24832"}, {"BuySell", "1"}}));
  auto e = ns::componentsSeparatedByString(kvxsim::simField(buy, "buysell"), "|");
  ASSERT_EQ(e.size(), 24u);
  EXPECT_EQ(kvxsim::simField(buy, "ContactID"), e[3]);
  EXPECT_EQ(kvxsim::simField(sell, "ContactID"), e[1]);
  EXPECT_EQ(kvxsim::simField(buy, "Volume"), "4");
  EXPECT_EQ(kvxsim::simField(kvxsim::simOptionQuote(kvxsim::simRequest(33, {{"StockCode", "99999999"}})), "ErrorNo"), "-1");
}

}  // namespace
