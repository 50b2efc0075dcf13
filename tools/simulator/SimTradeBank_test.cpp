// The demo bank transfers: the passwords each bank's flag asks, money moving both ways, the
// balance, the password change, the credit withdraw's batch.
#include "SimTradeBank.h"
#include "SimTradeQueries.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

namespace {

struct SimBankFixture : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts{sim, false};
  kvxsim::TradeBank bank{sim, accounts};
  std::string token;
  void SetUp() override { token = kvxsim::simLogInDemo(accounts); }
  kvxsim::Answer ask(int action, ns::Dictionary f) {
    f.set("Token", token);
    return bank.answer(kvxsim::simRequest(action, std::move(f)));
  }
};

TEST_F(SimBankFixture, TransfersCheckTheFlagsPasswordsAndMoveMoney) {
  struct Case {
    const char *direction, *bankCode, *bankPW, *fundPW, *amount, *errorNo;
  } cases[] = {
      {"0", "1001", "123456", "111111", "100", ""},      // "3" and "4": both asked
      {"0", "1001", "000000", "111111", "100", "-1"},    // wrong bank password
      {"0", "1001", "123456", "", "100", "-1"},          // fund password missing
      {"1", "1001", "", "111111", "40", ""},             // out: only the fund password ("2")
      {"1", "1001", "", "bad", "40", "-1"},
      {"0", "1002", "", "", "10", ""},                   // flag "0": none asked
      {"1", "1002", "", "", "999999999", "-1"},          // more than the funds
      {"0", "1001", "123456", "111111", "-5", "-1"},
  };
  for (const auto& c : cases) {
    auto a = ask(126, {{"BANKDIRECTION", c.direction}, {"BANKINDENT", c.bankCode}, {"MONEYTYPE", "0"},
                       {"PASSWORD", kvxsim::kSimTradePassword}, {"BANKPASSWORD", c.bankPW},
                       {"FETCHPASSWORD", c.fundPW}, {"BANKVOLUME", c.amount}});
    EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), c.errorNo) << c.direction << c.bankCode << c.amount;
  }
  // The multi-bank function asks only the bank password in, for the fund account named.
  auto multi = ask(345, {{"BANKDIRECTION", "0"}, {"BANKINDENT", "1002"}, {"MONEYTYPE", "0"}, {"FUNDACCOUNT", "8800012"},
                         {"PASSWORD", kvxsim::kSimTradePassword}, {"BANKPASSWORD", "123456"}, {"BANKVOLUME", "10"}});
  EXPECT_EQ(kvxsim::simField(multi, "ErrorNo"), "");
  EXPECT_EQ(bank.bankBalance("8800012", "1002"), 1000000 - 1000);
  EXPECT_EQ(bank.bankBalance(kvxsim::kSimPtAccount, "1001"), 5000000 - 10000 + 4000);
  EXPECT_EQ(bank.bankBalance(kvxsim::kSimPtAccount, "1002"), 3000000 - 1000);
  EXPECT_DOUBLE_EQ(accounts.customer(kvxsim::kSimPtAccount)->available, 150000 + 100 - 40 + 10 + 10);
  auto balance = ask(128, {{"BANKINDENT", "1001"}, {"MONEYTYPE", "0"}, {"PASSWORD", kvxsim::kSimTradePassword},
                           {"BANKPASSWORD", "123456"}});
  EXPECT_EQ(kvxsim::simField(balance, "BANKBALANCE"), "49940.00");
}

// The transfer flow (127) lists the transfers that went through, newest first; refused ones
// are not there.
TEST_F(SimBankFixture, TheTransferFlowListsTheTransfersMade) {
  kvxsim::TradeQueries queries{sim, accounts};
  auto move = [&](const char* direction, const char* amount) {
    return kvxsim::simField(ask(126, {{"BANKDIRECTION", direction}, {"BANKINDENT", "1002"}, {"MONEYTYPE", "0"},
                                      {"PASSWORD", kvxsim::kSimTradePassword}, {"BANKVOLUME", amount}}),
                            "ErrorNo");
  };
  auto flow = [&] {
    return kvxsim::simField(queries.answer(kvxsim::simRequest(127, {{"Token", token}, {"MaxCount", "20"}})), "Grid");
  };
  EXPECT_EQ(flow().find("银行转证券"), std::string::npos);
  EXPECT_EQ(move("0", "25"), "");
  EXPECT_EQ(move("1", "999999999"), "-1");
  EXPECT_EQ(move("1", "5"), "");
  const std::string grid = flow();
  const size_t out = grid.find("证券转银行"), in = grid.find("银行转证券");
  ASSERT_NE(out, std::string::npos) << grid;
  ASSERT_NE(in, std::string::npos) << grid;
  EXPECT_LT(out, in);  // newest first
  EXPECT_NE(grid.find("25.00"), std::string::npos) << grid;
  EXPECT_NE(grid.find("5.00"), std::string::npos) << grid;
  EXPECT_EQ(grid.find("9999999"), std::string::npos) << grid;
}

TEST_F(SimBankFixture, PasswordChangeAndTheOldOneFails) {
  EXPECT_EQ(kvxsim::simField(ask(112, {{"PASSWORDTYPE", "1"}, {"password", "bad"}, {"NewPassword", "2"}}), "ErrorNo"), "-1");
  EXPECT_EQ(kvxsim::simField(ask(112, {{"PASSWORDTYPE", "1"}, {"password", "111111"}, {"NewPassword", "222222"}}), "ErrorNo"),
            "");
  auto out = ask(126, {{"BANKDIRECTION", "1"}, {"BANKINDENT", "1001"}, {"MONEYTYPE", "0"},
                       {"PASSWORD", kvxsim::kSimTradePassword}, {"FETCHPASSWORD", "111111"}, {"BANKVOLUME", "1"}});
  EXPECT_EQ(kvxsim::simField(out, "ErrorNo"), "-1");
  EXPECT_EQ(kvxsim::simField(ask(112, {{"PASSWORDTYPE", "2"}, {"password", "111111"}, {"NewPassword", "333333"}}), "ErrorNo"),
            "");
  EXPECT_EQ(accounts.customer(kvxsim::kSimPtAccount)->password, "333333");
  auto relogin = accounts.answer(kvxsim::simRequest(100, {{"account", kvxsim::kSimPtAccount},
                                                       {"password", kvxsim::kSimTradePassword},
                                                       {"accounttype", "ZJACCOUNT"}}));
  EXPECT_EQ(kvxsim::simField(relogin, "ErrorNo"), "-1");
}

TEST_F(SimBankFixture, FundsRowsAndTheWithdrawBatch) {
  auto funds = ask(194, {});
  EXPECT_EQ(kvxsim::simField(funds, "AVAILABLEINDEX"), "3");
  EXPECT_NE(kvxsim::simField(funds, "Grid").find("880001|海岳银行|人民币|150000.00|"), std::string::npos);
  EXPECT_EQ(kvxsim::simField(ask(401, {{"CommBatchEntrustInfo", "A,B"}}), "ErrorNo"), "-1");
  EXPECT_EQ(kvxsim::simField(ask(401, {{"CommBatchEntrustInfo", ",A,B;"}, {"wtaccount", "A"}, {"contactid", "C"}}), "ErrorNo"),
            "-1");
}

}  // namespace
