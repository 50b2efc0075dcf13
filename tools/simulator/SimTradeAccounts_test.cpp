// The demo trade accounts: logins by kind, tokens on later requests, the session end.
#include "SimTradeAccounts.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SimMarket.h"
#include "foundation/Text.h"

namespace {

TEST(SimTradeAccounts, LoginsByKindAndTheSessionToken) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  struct Case {
    int action;
    const char* account;
    const char* type;
    const char* password;
    std::string errorNo;
  } cases[] = {
      {100, kvxsim::kSimPtAccount, "ZJACCOUNT", kvxsim::kSimTradePassword, ""},
      {104, kvxsim::kSimCreditAccount, "RZRQZJACCOUNT", kvxsim::kSimTradePassword, ""},
      {105, kvxsim::kSimOptionAccount, "GGQQZJAccount", kvxsim::kSimTradePassword, ""},
      {100, kvxsim::kSimPtAccount, "ZJACCOUNT", "bad", "-1"},
      {100, kvxsim::kSimCreditAccount, "ZJACCOUNT", kvxsim::kSimTradePassword, "-2"},
      {104, kvxsim::kSimPtAccount, "RZRQZJACCOUNT", kvxsim::kSimTradePassword, "-2"},
  };
  for (const auto& c : cases) {
    auto a = accounts.answer(kvxsim::simRequest(c.action, {{"account", c.account}, {"password", c.password},
                                                     {"accounttype", c.type}}));
    EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), c.errorNo) << c.action << " " << c.account;
    if (c.errorNo.empty()) {
      EXPECT_EQ(kvxsim::simField(a, "FundAccount"), c.account);
      EXPECT_EQ(kvxsim::simField(a, "Token"), accounts.tokenOf(c.account));
      // Options accounts, and the ordinary account's connect accounts; none for credit.
      EXPECT_EQ(!kvxsim::simField(a, "AccountList").empty(), c.action != 104);
      if (c.action == 100) {
        EXPECT_EQ(kvxsim::simField(a, "AccountList"), "HKACCOUNT|H880001003|沪HK\r\nHKSZACCOUNT|S880001003|深HK\r\n");
      }
    }
  }
  auto customer = accounts.customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->shareholders.size(), 4u);  // SH, SZ, HK connect, NEEQ

  std::string token = accounts.tokenOf(kvxsim::kSimPtAccount);
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(340, {{"Token", token}})), "ErrorNo"), "");
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(340, {{"Token", "forged"}})), "ErrorNo"), "-204009");
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(200, {})), "ErrorNo"), "-204009");
  accounts.endSessions();
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(340, {{"Token", token}})), "ErrorNo"), "-204009");

  accounts.answer(kvxsim::simRequest(100, {{"account", kvxsim::kSimPtAccount}, {"password", kvxsim::kSimTradePassword},
                                     {"accounttype", "ZJACCOUNT"}}));
  accounts.setIdleLimit(std::chrono::seconds(-1));  // every session is past its limit
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(200, {{"Token", accounts.tokenOf(kvxsim::kSimPtAccount)}})),
                    "ErrorNo"),
            "-204009");
}

}  // namespace

namespace {

TEST(SimTradeAccounts, PricedFromTheMarketTheOrderQuoteIsTheMarketsQuote) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::Market market;
  accounts.priceFrom(&market);
  accounts.answer(kvxsim::simRequest(100, {{"account", kvxsim::kSimPtAccount}, {"password", kvxsim::kSimTradePassword},
                                           {"accounttype", "ZJACCOUNT"}}));
  const std::string token = accounts.tokenOf(kvxsim::kSimPtAccount);
  auto cents = [](int32_t thousandths) {
    char b[32];
    std::snprintf(b, sizeof b, "%d.%02d", thousandths / 1000, thousandths % 1000 / 10);
    return std::string(b);
  };
  for (const kvxsim::MarketTime& t : {kvxsim::MarketTime{20170322, 8, 0}, kvxsim::MarketTime{20170322, 10, 45},
                                      kvxsim::MarketTime{20170322, 15, 30}})
    // 600005 is none of the fixed table's: a share the market quotes is known all the same.
    for (const char* code : {"600001", "000002", "300001", "600000", "600005"}) {
      market.setTime(t);
      const kvxsim::Instrument* i = market.find(code);
      ASSERT_TRUE(i) << code;
      kvxsim::Quote q = market.quote(*i);
      std::string last = cents(q.trading ? q.last : i->prevClose);
      auto a = accounts.answer(kvxsim::simRequest(33, {{"StockCode", code}}));
      EXPECT_EQ(kvxsim::simField(a, "Price"), last) << code << " " << t.hour;
      EXPECT_EQ(kvxsim::simField(a, "Title"), i->name) << code;
      auto v = ns::componentsSeparatedByString(kvxsim::simField(a, "buysell"), "|");
      ASSERT_EQ(v.size(), 24u);
      EXPECT_EQ(v[5], cents(i->prevClose));
      EXPECT_EQ(v[6], cents(q.limitUp));
      EXPECT_EQ(v[7], cents(q.limitDown));
      if (q.trading) {
        EXPECT_EQ(v[1], cents(q.bid[0].price)) << code;
        EXPECT_EQ(v[2], std::to_string(q.bid[0].volume));
        EXPECT_EQ(v[3], cents(q.ask[0].price)) << code;
        EXPECT_EQ(v[14], cents(q.bid[4].price));
        EXPECT_EQ(v[22], cents(q.ask[4].price));
      }
      auto info = accounts.answer(kvxsim::simRequest(5061, {{"StockCode", code}, {"Token", token}}));
      EXPECT_NE(kvxsim::simField(info, "Grid").find(std::string(code) + "|" + i->name + "|"), std::string::npos);
      EXPECT_NE(kvxsim::simField(info, "Grid").find("|" + last + "|"), std::string::npos) << code;
    }
  // At a limit the book has no levels beyond it: the order quote gives none ("--") and
  // offers the last price, never one outside the limits.
  market.setTime({20170322, 10, 45});
  bool atLimit = false;
  for (int32_t date : {20170322, 20170323, 20170324, 20170327, 20170328, 20170329, 20170330, 20170331})
    for (int minute = 9 * 60 + 31; minute <= 15 * 60 && !atLimit; minute += 7)
      for (const char* code : {"600005", "600010", "600004", "300002", "000004"}) {
        market.setTime({date, minute / 60, minute % 60});
        const kvxsim::Instrument* i = market.find(code);
        kvxsim::Quote q = market.quote(*i);
        if (!q.trading || (q.last != q.limitUp && q.last != q.limitDown)) continue;
        atLimit = true;
        const bool up = q.last == q.limitUp;
        for (const char* side : {"0", "1"}) {
          auto a = accounts.answer(kvxsim::simRequest(33, {{"StockCode", code}, {"BuySell", side}}));
          auto v = ns::componentsSeparatedByString(kvxsim::simField(a, "buysell"), "|");
          ASSERT_EQ(v.size(), 24u);
          EXPECT_EQ(v[up ? 3 : 1], "--") << code << " " << date << " " << minute;
          EXPECT_EQ(v[up ? 4 : 2], "--");
          EXPECT_EQ(v[up ? 22 : 14], "--");
          const std::string offered = kvxsim::simField(a, "ContactID");
          const bool againstTheEmptySide = (side == std::string("0")) == up;
          if (againstTheEmptySide) { EXPECT_EQ(offered, cents(q.last)) << code << " side " << side; }
          EXPECT_LE(std::stod(offered), std::stod(cents(q.limitUp)));
          EXPECT_GE(std::stod(offered), std::stod(cents(q.limitDown)));
        }
        break;
      }
  EXPECT_TRUE(atLimit) << "no demo share reached a limit on these days";
  // A code the market does not quote keeps the fixed table's price; one neither knows has none.
  auto fixed = accounts.answer(kvxsim::simRequest(33, {{"StockCode", "600999"}}));
  EXPECT_EQ(kvxsim::simField(fixed, "Price"), "2.00");
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(33, {{"StockCode", "600998"}})), "ErrorNo"), "-1");
  // Shares only: an index the market quotes is no order code.
  EXPECT_TRUE(accounts.securities("1A0001").empty());
  EXPECT_EQ(accounts.securities("000001").at(0).market, "SZ");
}

}  // namespace
