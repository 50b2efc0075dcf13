// The demo trade accounts: logins by kind, tokens on later requests, the session end.
#include "SimTradeAccounts.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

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
