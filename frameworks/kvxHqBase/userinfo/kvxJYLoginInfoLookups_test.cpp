#include <gtest/gtest.h>

#include "KVXUserInfoDeal.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxJYLoginInfo.h"
#include "kvxNewMSParse.h"
#include "kvxUserinfoTestSupport_test.h"
#include "kvxResourcePath.h"
#include "kvxUserinfoEnv.h"

namespace {
using kvxtest::answer;

std::shared_ptr<kvxJYLoginInfo> login(int64_t type, ns::Dictionary fields, kvxZJAccountInfo acc = {}) {
  EXPECT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer(std::move(fields)), "", &acc, type));
  return kvxJYLoginInfo::GetCurJYLoginInfo(type);
}
}  // namespace

TEST(kvxJYLoginInfoLookups, HideFundMasksEvenShortAccounts) {
  struct Case {
    std::optional<std::string> in;
    std::string out;
  } cases[] = {{std::nullopt, ""}, {"", ""},         {"1", "*"},           {"12", "*2"},
               {"123", "*23"},     {"1234", "**34"}, {"12345", "12*45"},   {"12345678", "12****78"}};
  for (const auto& c : cases) EXPECT_EQ(kvxJYLoginInfo::HideFund(c.in), c.out) << c.in.value_or("<nil>");
}

TEST(kvxJYLoginInfoLookups, AccountNameOfAnAccountType) {
  login(0, {{"FundAccount", "F"}, {"AccountList", "SH|A1|沪A\r\nsz|B1\r\nx\r\n"}});
  EXPECT_EQ(kvxJYLoginInfo::GetAccountNameWithType("sh", 0), "沪A");
  EXPECT_EQ(kvxJYLoginInfo::GetAccountNameWithType("SZ", 0), "sz");
  EXPECT_EQ(kvxJYLoginInfo::GetAccountNameWithType("HK", 0), "HK");
  EXPECT_EQ(kvxJYLoginInfo::GetAccountNameWithType("SH", 3), "SH");
}

TEST(kvxJYLoginInfoLookups, DefaultAccountsAreStoredProtected) {
  EXPECT_FALSE(kvxJYLoginInfo::GetDefaultAccount(0));
  kvxJYLoginInfo::SetDefaultAccount(std::string("880011"), 0);
  kvxJYLoginInfo::SetDefaultAccount(std::string("990022"), 9);
  kvxJYLoginInfo::SetDefaultAccount(std::nullopt, 0);
  EXPECT_EQ(kvxJYLoginInfo::GetDefaultAccount(0), "880011");
  EXPECT_EQ(kvxJYLoginInfo::GetDefaultAccount(false, 9), "990022");
  auto file = kvxLoadDictionaryPlist("kvxDefalutAccount");
  ASSERT_TRUE(file);
  EXPECT_NE(file->get("KVXAccountPTType").text(), "880011");
  EXPECT_TRUE(file->contains("LoginType:9"));
}

TEST(kvxJYLoginInfoLookups, TitleTextNamesTheCustomerMasked) {
  EXPECT_FALSE(kvxJYLoginInfo::GetUserNameAndAccount(0));
  login(0, {{"FundAccount", "F12345678"}, {"UserCode", "C87654321"}, {"UserName", "王"}});
  EXPECT_EQ(kvxJYLoginInfo::GetUserNameAndAccount(0), "王**    资金账号:C8*****21");
  login(1, {{"FundAccount", "M12345678"}});
  EXPECT_EQ(kvxJYLoginInfo::GetUserNameAndAccount(1), "信用资金账号:M1*****78");
}

TEST(kvxJYLoginInfoLookups, HoldingsNeedTheSettingAndALogin) {
  std::string show = "0";
  kvxUserinfoEnvironment().userValue = [&](std::string_view) { return std::optional<std::string>(show); };
  int posts = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++posts; },
                                                      "kvxRefreshTradeData");
  kvxJYLoginInfo::setTradeStockData(ns::Array{ns::Value(ns::Dictionary{{"Stock_Code", "600000"}})});
  EXPECT_EQ(posts, 0);
  login(0, {{"FundAccount", "F"}});
  kvxJYLoginInfo::setTradeStockData(ns::Array{ns::Value(ns::Dictionary{{"STOCK_CODE", "600000"}})});
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(kvxJYLoginInfo::IsTradeStockInfo("600000"));
  show = "1";
  EXPECT_TRUE(kvxJYLoginInfo::IsTradeStockInfo("600000"));
  EXPECT_FALSE(kvxJYLoginInfo::IsTradeStockInfo("000001"));
  EXPECT_FALSE(kvxJYLoginInfo::IsTradeStockInfo(""));
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST(kvxJYLoginInfoLookups, SavedAccountListOperations) {
  EXPECT_FALSE(kvxJYLoginInfo::SetAccountList(*answer({})));
  ASSERT_TRUE(kvxJYLoginInfo::SetAccountList(*answer({{"Grid", "1|ZJ|01|总部|1|CID|x\r\n2|ZJ\r\n3|ZJ|02|分部\r\n"}})));
  auto& list = kvxZJAccountInfo::savedAccountList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->nNeedComPwd(), 1);
  EXPECT_EQ(list[0]->nsCustomID(), "CID");
  EXPECT_EQ(list[1]->nsCellName(), "分部");
  kvxZJAccountInfo a;
  a.setNsAccount("3");
  kvxJYLoginInfo::AddAccountToList(&a);
  a.setNsAccount("ab");
  kvxJYLoginInfo::AddAccountToList(&a);
  a.setNsAccount("AB");
  kvxJYLoginInfo::AddAccountToList(&a);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_FALSE(kvxJYLoginInfo::DelAccountIndex(3));
  EXPECT_TRUE(kvxJYLoginInfo::DelAccountIndex(0));
  EXPECT_EQ(list.size(), 2u);
}

TEST(kvxJYLoginInfoLookups, SummaryListAndLevels) {
  login(0, {{"FundAccount", "F0"}, {"UserName", "甲"}});
  kvxZJAccountInfo hk;
  hk.setNGGShowLevel(5);
  hk.setGgt_rights("3");
  login(1, {{"FundAccount", "F1"}});
  std::vector<std::string> out;
  ASSERT_TRUE(kvxJYLoginInfo::GetJyAccountList(&out));
  EXPECT_EQ(out, (std::vector<std::string>{"甲--F0", "     --F1--信用账号"}));
  EXPECT_FALSE(kvxJYLoginInfo::GetJyAccountList(nullptr));

  kvxSetHKQuoteLevelCount(0);
  kvxJYLoginInfo::SetLoginAllOut();
  EXPECT_EQ(kvxHKQuoteLevelName(), "一档");
  kvxSetHKQuoteLevelCount(11);
  EXPECT_EQ(kvxHKQuoteLevelName(), "一档");
  EXPECT_EQ(kvxTakeHKQuoteLevelCount(nullptr), 0);
  EXPECT_EQ(kvxHKQuoteLevelCount(), 11);
  EXPECT_EQ(kvxHKQuoteRights(), 0);
  login(0, {{"FundAccount", "F0"}}, hk)->ZjAccountInfo().setNGGShowLevel(5);  // a copy never takes the level
  EXPECT_EQ(kvxHKQuoteRights(), 3);
  EXPECT_EQ(kvxHKQuoteLevelName(), "五档");
  ASSERT_NE(kvxCurrentLoginAccount(), nullptr);
  EXPECT_EQ(kvxCurrentLoginAccount()->Ggt_rights(), "3");
}
