/*
 * Checks the transfer model first alone and then through a login. The first tests share
 * cardFilledModel, whose entries repeat names in other letter cases on purpose, and go through
 * filling, the password rules, the request builders and the clearing. The builder tests compare
 * function numbers for each account class and then the fields of single requests. The last test
 * logs in with an answer grid, reads the models the login filled, and logs out to see them
 * emptied.
 */
#include "kvxCardBankTransform.h"

#include <gtest/gtest.h>

#include "KVXUserInfoDeal.h"
#include "kvxJYLoginInfo.h"
#include "kvxNewMSParse.h"
#include "kvxUserinfoTestSupport_test.h"

namespace {
using kvxtest::answer;

std::string cardField(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = d.find(key);
  // The marker tells a field that was not written from one written as the empty string, which the
  // builders do for unset values.
  return v ? v->stringValue() : std::string("<absent>");
}

// Two banks, one with the flag "35" (bank password to securities and for the balance).
kvxCardBankTransform cardFilledModel() {
  kvxCardBankTransform m;
  m.AddBank("abc Bank", "01", "35");
  m.AddBank("ABC BANK", "99", "0");  // same bank: first letter case, code and flag stay
  m.AddBank("Plain", "02");
  m.AddMoneyType("rmb", "0");
  m.AddMoneyType("RMB", "9");
  m.AddMoneyType("USD", "1");
  m.AddAccount("F1", "abc Bank", "rmb");
  m.AddAccount("F1", "ABC BANK", "RMB");  // same triple
  m.AddAccount("F1", "Plain", "rmb");     // same account with another bank
  m.AddAccount("F2", "Plain", "rmb");
  m.AddMoneyToBank("rmb", "Plain");
  m.AddMoneyToBank("RMB", "Plain");  // kept twice
  m.AddMoneyToBank("rmb", "abc Bank");
  m.AddBankToMoney("Plain", "rmb");
  return m;
}
}  // namespace

TEST(kvxCardBankTransform, FillingDeduplicatesByUpperCasedNames) {
  kvxCardBankTransform m = cardFilledModel();
  EXPECT_EQ(m.saBankList, (std::vector<std::string>{"abc Bank", "Plain"}));
  EXPECT_EQ(m.saMoneyType, (std::vector<std::string>{"rmb", "USD"}));
  EXPECT_EQ(m.saAccountList, (std::vector<std::string>{"F1", "F1", "F2"}));
  // Both spellings of the currency lead to one list, in the order of the calls and with the
  // repeated bank kept.
  EXPECT_EQ(*m.GetBankListByMoney("RMB"), (std::vector<std::string>{"Plain", "Plain", "abc Bank"}));
  EXPECT_EQ(*m.getAccountByBank("PLAIN", "rmb"), "F1");
  EXPECT_FALSE(m.getAccountByBank("", "rmb"));
  EXPECT_FALSE(m.GetBankListByMoney("EUR"));
  m.SetBank("ABC BANK");
  // Chosen by its second spelling, the bank still gives the code and flag stored with the first;
  // "99" and "0" were dropped.
  EXPECT_EQ(m.sBankNo, "01");
  EXPECT_EQ(m.strBankPWFlag, "35");
  m.SetBank("Unknown");
  // The code "01" of the bank chosen before must not remain for an unknown name.
  EXPECT_EQ(m.sBankNo, "");
  EXPECT_FALSE(m.AddBank("", "1"));
  EXPECT_FALSE(m.AddAccount("F", "", "rmb"));
  // A bank first added without a code can come again, and then shows twice.
  m.AddBank("Nocode", "");
  m.AddBank("NOCODE", "7");
  // Counted under both spellings, because the list keeps each name as it was given.
  EXPECT_EQ(std::count(m.saBankList.begin(), m.saBankList.end(), "Nocode") +
                std::count(m.saBankList.begin(), m.saBankList.end(), "NOCODE"),
            2);
  // The first amount under a key stays until cleared.
  EXPECT_TRUE(m.AddAvailableVolume("F1+abc Bank", "rmb", "100.00"));
  // Differs from the first key in letter case alone, so it meets the same entry and its 5.00 is
  // not stored.
  m.AddAvailableVolume("f1+ABC BANK", "RMB", "5.00");
  EXPECT_EQ(*m.getAvailableVolumeByAccount("F1+abc Bank", "rmb"), "100.00");
  m.ClearAvailableVolumeData();
  EXPECT_FALSE(m.getAvailableVolumeByAccount("F1+abc Bank", "rmb"));
  EXPECT_FALSE(m.AddAvailableVolume("", "rmb", "1"));
}

TEST(kvxCardBankTransform, PasswordRulesByFlagAndSetting) {
  kvxCardBankTransform m = cardFilledModel();
  // The columns after the type are the setting and then the expected bank and fund password rows.
  // Type 3809 of "abc Bank" stands twice: the flag "35" hides both rows under the digit rule,
  // while the old rule shows both.
  struct Case {
    const char* bank;
    int64_t type;
    bool old, bankPW, fundPW;
  } cases[] = {
      {"abc Bank", 3808, false, true, false},   // "3": bank password to securities
      {"abc Bank", 3809, false, false, false},  // no "1", no "2"
      {"abc Bank", 3811, false, true, false},   // "5"
      {"abc Bank", 3809, true, true, true},     // the old rule: fund password for securities to bank only
      {"abc Bank", 3808, true, true, false},    // flag value 35 is not 0
      {"Plain", 3808, false, true, false},      // no flag: to securities and balance
      {"Plain", 3809, false, false, true},
      {"Plain", 3809, true, true, true},
      {"", 3808, false, false, true},           // no bank: no bank password, the fund one shown
      {"abc Bank", 3845, false, true, true},    // internal transfer: always with a flag
  };
  for (const auto& c : cases) {
    m.bOldDFCGPWShow = c.old;
    EXPECT_EQ(m.IsShowBankPW(c.bank, c.type), c.bankPW) << c.bank << " " << c.type << " " << c.old;
    EXPECT_EQ(m.IsShowFundPW(c.bank, c.type), c.fundPW) << c.bank << " " << c.type << " " << c.old;
  }
  kvxCardBankTransform z;
  z.AddBank("Zero", "3", "0");
  EXPECT_FALSE(z.IsShowBankPW("Zero"));
  // An unknown bank has no flag and is treated like one that was added without it.
  EXPECT_TRUE(z.IsShowBankPW("Other"));
  EXPECT_TRUE(z.IsShowBankPW(""));
  z.bOldDFCGPWShow = true;
  EXPECT_FALSE(z.IsShowBankPW("Zero", 3808));  // the listed types ask the flag's value
  EXPECT_TRUE(z.IsShowBankPW("Zero", 3809));
}

TEST(kvxCardBankTransform, BuildersPerAccountClass) {
  kvxCardBankTransform m = cardFilledModel();
  m.SetAccount("A1");
  m.SetAccountPassword("tp");
  m.setFundAccount("F1");
  m.SetBank("abc Bank");
  m.SetMoneyType("rmb");
  m.SetTransferVolume("10");
  m.SetBankPassword("bp");
  m.SetDealerPassword("fp");
  EXPECT_FALSE(m.MakeStrBankToDealer(nullptr));

  // One type for each account class, plus 3950 for the second of the credit ranges. Every builder
  // is called for each type, whatever direction the type itself stands for, because the class
  // alone selects the number.
  struct Case {
    int64_t type;
    const char* bankToDealer;
    const char* dealerToBank;
    const char* balance;
  } functions[] = {{3808, "126", "126", "128"},     {15101, "425", "425", "427"}, {12511, "345", "345", "346"},
                   {12031, "5431", "5431", "5440"}, {3950, "425", "425", "427"}};
  for (const auto& c : functions) {
    m.SetTransferType(c.type);
    // New dictionaries for each type, so that fields written for one class cannot show up in the
    // next.
    ns::Dictionary a, b, q, n;
    EXPECT_EQ(*m.MakeStrBankToDealer(&a), c.bankToDealer) << c.type;
    EXPECT_EQ(*m.MakeStrDealerToBank(&b), c.dealerToBank) << c.type;
    EXPECT_EQ(*m.MakeStrQueryBalance(&q), c.balance) << c.type;
    EXPECT_EQ(*m.MakeStrZiJinNeiZhuan(&n), "344");
  }

  m.SetTransferType(3808);
  ns::Dictionary in;
  m.MakeStrBankToDealer(&in);
  ns::Dictionary wantIn{{"Direction", "B"},     {"ACCOUNTYPE", "ZJACCOUNT"}, {"ACCOUNT", "A1"},  {"ENCRYPT", "1"},
                        {"PASSWORD", "tp"},     {"BANKDIRECTION", "0"},      {"BANKPASSWORD", "bp"},
                        {"FETCHPASSWORD", "fp"}, {"BANKVOLUME", "10"},       {"BANKINDENT", "01"},
                        {"MONEYTYPE", "0"},     {"BANKPWDFLAG", "35"}};
  // The size catches a field too many; the loop catches a missing or a wrong one. Both are needed
  // for an exact match.
  EXPECT_EQ(in.size(), wantIn.size());
  for (const auto& [k, v] : wantIn) EXPECT_EQ(cardField(in, k.c_str()), v.stringValue()) << k;

  ns::Dictionary out;
  m.SetTransferType(3809);
  m.MakeStrDealerToBank(&out);
  EXPECT_EQ(cardField(out, "ACCOUNTTYPE"), "ZJACCOUNT");
  EXPECT_EQ(cardField(out, "ACCOUNTYPE"), "<absent>");
  EXPECT_EQ(cardField(out, "BANKPASSWORD"), "<absent>");
  EXPECT_EQ(cardField(out, "BANKDIRECTION"), "1");

  ns::Dictionary bal;
  m.SetTransferType(3811);
  m.MakeStrQueryBalance(&bal);
  // The account is set in the model, so its absence shows that the balance request leaves it out
  // and not that it was empty.
  EXPECT_EQ(cardField(bal, "ACCOUNT"), "<absent>");
  EXPECT_EQ(cardField(bal, "BANKPASSWORD"), "bp");
  EXPECT_EQ(cardField(bal, "FETCHPASSWORD"), "<absent>");

  ns::Dictionary multi;
  m.SetTransferType(12511);
  m.MakeStrDealerToBank(&multi);
  // Comes from bankFunction, since 12511 lies in the multi-bank range 12501 to 12599 and the fund
  // account is set.
  EXPECT_EQ(cardField(multi, "FUNDACCOUNT"), "F1");

  ns::Dictionary option;
  m.SetTransferType(12031);
  m.MakeStrDealerToBank(&option);
  ns::Dictionary wantOption{{"fundaccount", "F1"}, {"Bank_Code", "01"},   {"Currency", "0"},
                            {"Trans_Type", "2"},   {"Encrypt_Type", "0"}, {"TRANS_AMT", "10"}};
  // Exactly six fields: the common ones, such as PASSWORD, must not follow for the option class.
  EXPECT_EQ(option.size(), wantOption.size());
  for (const auto& [k, v] : wantOption) EXPECT_EQ(cardField(option, k.c_str()), v.stringValue()) << k;
  ns::Dictionary optionBalance;
  m.MakeStrQueryBalance(&optionBalance);
  // The type is still 12031 here. The query sends Trans_Type 1 where the transfer above sent 2,
  // and no amount.
  EXPECT_EQ(cardField(optionBalance, "Trans_Type"), "1");
  EXPECT_EQ(cardField(optionBalance, "TRANS_AMT"), "<absent>");

  ns::Dictionary inner;
  m.SetTransferType(3845);
  m.SetOutFundAccount("F1");
  m.SetInFundAccount("F2");
  m.MakeStrZiJinNeiZhuan(&inner);
  EXPECT_EQ(cardField(inner, "DIRECTION"), "B");
  EXPECT_EQ(cardField(inner, "OUTFUNDACCOUNT"), "F1");
  EXPECT_EQ(cardField(inner, "INFUNDACCOUNT"), "F2");
  // A bank is selected in the model, yet a transfer between two fund accounts does not name it.
  EXPECT_EQ(cardField(inner, "BANKINDENT"), "<absent>");

  ns::Dictionary hist;
  m.SetTransferType(12363);
  // 12363 lies in no range of the kind table, so the ordinary number 127 is expected; it is also
  // one of the two types whose history request omits ACCOUNT.
  EXPECT_EQ(*m.MakeStrQueryHistroy(false, "", &hist), "127");
  EXPECT_EQ(cardField(hist, "Diretction"), "B");
  EXPECT_EQ(cardField(hist, "ACCOUNT"), "<absent>");
  ns::Dictionary hist2;
  m.SetTransferType(15202);
  // 15202 falls in the credit range 15000 to 15499. With the flag set that gives 427; without it
  // the number would be 426.
  EXPECT_EQ(*m.MakeStrQueryHistroy(true, "7", &hist2), "427");
  EXPECT_EQ(cardField(hist2, "errorno"), "7");
  ns::Dictionary list;
  // Dereferencing is valid here because the optional is filled, although its text is empty.
  EXPECT_EQ(*m.MakeStrGetBankList(&list), "");
  EXPECT_EQ(cardField(list, "Maxcount"), "10");
}

TEST(kvxCardBankTransform, RemoveAllInfoEmptiesEverythingButTheType) {
  kvxCardBankTransform m = cardFilledModel();
  m.SetAccountPassword("tp");
  m.SetToken("T");
  m.SetTransferType(3808);
  m.ReceiveBankInfoSuc(true);
  m.RemoveAllInfo();
  EXPECT_TRUE(m.saBankList.empty());
  EXPECT_FALSE(m.HaveBankInfo());
  EXPECT_EQ(m.sAccountPW, "");
  EXPECT_EQ(m.sToken, "");
  // The type is the one value set above that has to survive.
  EXPECT_EQ(m.nQuestType, 3808);
}

TEST(kvxCardBankTransform, LoginFillsBothModelsWithTheAccountAndWipesThemOnLogout) {
  // The login calls are static, so the state is reset here and again at the end, which keeps this
  // login out of other tests.
  kvxJYLoginInfo::resetForTests();
  kvxZJAccountInfo acc;
  acc.setNsAccount("880001");
  // The second data row repeats the bank with another currency, so one bank and two currencies are
  // expected from it. The third ends before the flag column and must still be taken.
  auto a = answer({{"FundAccount", "880001"},
                   {"Grid", "代码|名称|币种代码|币种|标志\r\n1001|海岳银行|0|人民币|35\r\n1001|海岳银行|1|美元|35\r\n"
                            "1002|青川银行|0|人民币\r\n"}});
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*a, "111111", &acc, 0));
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  // Asserted rather than expected, because the lines below go through both pointers.
  ASSERT_TRUE(login && login->pBDTranseInfo());
  auto model = login->pBDTranseInfo();
  EXPECT_TRUE(model->HaveBankInfo());
  EXPECT_EQ(model->saBankList, (std::vector<std::string>{"海岳银行", "青川银行"}));
  EXPECT_EQ(model->saMoneyType, (std::vector<std::string>{"人民币", "美元"}));
  EXPECT_EQ(model->sAccount, "880001");
  EXPECT_EQ(model->sAccountPW, "111111");
  // The row without a flag column leaves the bank without a flag.
  EXPECT_TRUE(model->IsShowBankPW("青川银行", 3808));
  // Without a flag the bank password belongs to the direction towards securities, 3808, and not to
  // 3809.
  EXPECT_FALSE(model->IsShowBankPW("青川银行", 3809));

  auto more = answer({{"Grid", "资金账号|代码|名称|币种代码|币种\r\n880001|1001|海岳银行|0|人民币\r\n"
                                "880002|1002|青川银行|0|人民币\r\n"}});
  login->saveMoreAccountToDealerInfo(*more);
  auto multi = login->pMoreAccountTranseInfo();
  // The accounts come from the grid's own first column here, one per row, while sAccount below
  // stays the account that logged in.
  EXPECT_EQ(multi->saAccountList, (std::vector<std::string>{"880001", "880002"}));
  EXPECT_EQ(multi->sAccount, "880001");

  kvxJYLoginInfo::SetLoginOutAccount("880001");
  // Read through the pointers taken before the logout, so this proves that the models themselves
  // were emptied and not just let go by the registry.
  EXPECT_EQ(model->sAccountPW, "");
  EXPECT_EQ(multi->sAccountPW, "");
  EXPECT_TRUE(model->saBankList.empty());
  kvxJYLoginInfo::resetForTests();
}
