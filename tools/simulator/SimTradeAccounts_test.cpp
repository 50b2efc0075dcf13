// The demo trade accounts: logins by kind, tokens on later requests, the session end.
#include "SimTradeAccounts.h"

#include <gtest/gtest.h>

namespace {

kvxsim::Request tradeRequest(int action, ns::Dictionary fields) {
  kvxsim::Request r;
  r.action = action;
  r.fields = std::move(fields);
  return r;
}

std::string fieldOf(const kvxsim::Answer& a, const char* name) {
  const ns::Value* v = a.fields.find(name);
  return v ? v->stringValue() : std::string();
}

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
    auto a = accounts.answer(tradeRequest(c.action, {{"account", c.account}, {"password", c.password},
                                                     {"accounttype", c.type}}));
    EXPECT_EQ(fieldOf(a, "ErrorNo"), c.errorNo) << c.action << " " << c.account;
    if (c.errorNo.empty()) {
      EXPECT_EQ(fieldOf(a, "FundAccount"), c.account);
      EXPECT_EQ(fieldOf(a, "Token"), accounts.tokenOf(c.account));
      // Options accounts, and the ordinary account's connect accounts; none for credit.
      EXPECT_EQ(!fieldOf(a, "AccountList").empty(), c.action != 104);
      if (c.action == 100) {
        EXPECT_EQ(fieldOf(a, "AccountList"), "HKACCOUNT|H880001003|沪HK\r\nHKSZACCOUNT|S880001003|深HK\r\n");
      }
    }
  }
  auto customer = accounts.customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->shareholders.size(), 4u);  // SH, SZ, HK connect, NEEQ

  std::string token = accounts.tokenOf(kvxsim::kSimPtAccount);
  EXPECT_EQ(fieldOf(accounts.answer(tradeRequest(340, {{"Token", token}})), "ErrorNo"), "");
  EXPECT_EQ(fieldOf(accounts.answer(tradeRequest(340, {{"Token", "forged"}})), "ErrorNo"), "-204009");
  EXPECT_EQ(fieldOf(accounts.answer(tradeRequest(200, {})), "ErrorNo"), "-204009");
  accounts.endSessions();
  EXPECT_EQ(fieldOf(accounts.answer(tradeRequest(340, {{"Token", token}})), "ErrorNo"), "-204009");

  accounts.answer(tradeRequest(100, {{"account", kvxsim::kSimPtAccount}, {"password", kvxsim::kSimTradePassword},
                                     {"accounttype", "ZJACCOUNT"}}));
  accounts.setIdleLimit(std::chrono::seconds(-1));  // every session is past its limit
  EXPECT_EQ(fieldOf(accounts.answer(tradeRequest(200, {{"Token", accounts.tokenOf(kvxsim::kSimPtAccount)}})),
                    "ErrorNo"),
            "-204009");
}

}  // namespace
