#include "kvxJYLoginInfo.h"

#include <gtest/gtest.h>

#include "KVXUserInfoDeal.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxNewMSParse.h"
#include "kvxUserinfoTestSupport_test.h"
#include "kvxPrivate.h"
#include "kvxUserData.h"

namespace {
using kvxtest::answer;

bool login(const std::string& fund, int64_t type, const std::string& token = "") {
  kvxZJAccountInfo acc;
  acc.setNsAccount("A" + fund);
  ns::Dictionary f{{"FundAccount", fund}};
  if (!token.empty()) f.set("Token", token);
  return kvxJYLoginInfo::SetLoginInAccount(*answer(f), "pw", &acc, type);
}

std::string currentFund(int64_t type) {
  auto l = kvxJYLoginInfo::GetCurJYLoginInfo(type);
  return l ? l->nsFundAccount() : "<none>";
}
}  // namespace

TEST(kvxJYLoginInfo, RecordsLoginFieldsAndCopiesAnswerWithoutSecrets) {
  auto a = answer({{"FundAccount", "F1"},
                   {"token", "TK"},
                   {"PassWord", "secret"},
                   {"mobilecode", "13800000000"},
                   {"reqno", "1"},
                   {"Note", std::string("a\x01" "b\x09" "c")},
                   {"UserName", "张三"},
                   {"UserCode", "U9"},
                   {"Rights", "R"},
                   {"creditfund", "1"}});
  kvxZJAccountInfo acc;
  acc.setNsAccount("ACC");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*a, "pw", &acc, 0));
  auto l = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->bGetInfoSuc());
  EXPECT_EQ(l->nsFundAccount(), "F1");
  EXPECT_EQ(l->nsAccount(), "ACC");
  EXPECT_EQ(l->nsUserName(), "张三");
  EXPECT_EQ(l->ZjAccountInfo().nsAccountName(), "张三");
  EXPECT_EQ(l->nsRights(), "R");
  EXPECT_EQ(l->kvxtraderights(), "R");
  EXPECT_EQ(l->otherType(), 1);
  EXPECT_EQ(kvxObjectForKey(l->dictLoginInfo(), "Note")->text(), "a\r\nb\r\nc");
  for (const char* k : {"token", "PassWord", "mobilecode", "reqno"}) EXPECT_EQ(kvxObjectForKey(l->dictLoginInfo(), k), nullptr) << k;
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(0, uint64_t(l->tokenIndex())), "TK");
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(1));
}

TEST(kvxJYLoginInfo, OptionsLoginSplitsItsAccountList) {
  kvxZJAccountInfo acc;
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(
      *answer({{"FundAccount", "Q"}, {"AccountList", "S1|沪A\r\n|x\r\nS2|深A|9\r\n"}}), "", &acc, 8));
  const auto& d = kvxJYLoginInfo::GetCurJYLoginInfo(8)->dictLoginInfo();
  EXPECT_EQ(d.get("kvxGGQQ_WTAccountList").text(), "S1|沪A\r\nS2|深A");
  EXPECT_EQ(d.get("kvxggqqwtaccount").dictionary().get("S2").text(), "深A");
  EXPECT_EQ(d.get("kvxggqqwtaccount").dictionary().size(), 2u);
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(64));
}

TEST(kvxJYLoginInfo, ReLoginReusesRecordAndSlotOtherFundAppends) {
  ASSERT_TRUE(login("F1", 0, "T1"));
  auto first = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  int64_t slot = first->tokenIndex();
  ASSERT_TRUE(login("F2", 0));
  EXPECT_EQ(currentFund(0), "F2");
  ASSERT_TRUE(login("F1", 0, "T1b"));
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0), first);
  EXPECT_EQ(first->tokenIndex(), slot);
  EXPECT_EQ(kvxJYLoginInfo::GetAccountListByType(0)->size(), 2u);
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(0, uint64_t(slot)), "T1b");
}

TEST(kvxJYLoginInfo, LogoutMovesCurrentIndexWithTheList) {
  struct Case {
    std::string out;
    int64_t currentBefore;
    std::string expected;
  } cases[] = {
      {"B", 1, "A"},  // current at 1 goes: the previous entry
      {"A", 0, "C"},  // current at 0 goes: the new last entry
      {"A", 2, "C"},  // an entry before the current one goes: the same login stays current
      {"C", 1, "B"},  // an entry after it goes
  };
  for (const auto& c : cases) {
    kvxJYLoginInfo::SetLoginAllOut();
    for (const char* f : {"A", "B", "C"}) ASSERT_TRUE(login(f, 0));
    ASSERT_TRUE(kvxJYLoginInfo::SetCurJYLoginInfo(0, c.currentBefore));
    EXPECT_TRUE(kvxJYLoginInfo::SetLoginOutAccount(c.out, 0));
    EXPECT_EQ(currentFund(0), c.expected) << c.out << " " << c.currentBefore;
  }
  EXPECT_FALSE(kvxJYLoginInfo::SetLoginOutAccount("nobody"));
}

TEST(kvxJYLoginInfo, LogoutFreesTheSlotOnceEvenWhenTheRecordLivesOn) {
  ASSERT_TRUE(login("A", 0, "TA"));
  auto held = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  int64_t slot = held->tokenIndex();
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginOutAccount("A", 0));
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(0, uint64_t(slot)), "");
  ASSERT_TRUE(login("B", 0, "TB"));
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0)->tokenIndex(), slot);
  held.reset();  // the old record goes: the new login keeps its token
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(0, uint64_t(slot)), "TB");
}

TEST(kvxJYLoginInfo, CopiesOfALoginNeverGiveItsSlotBack) {
  ASSERT_TRUE(login("A", 0, "TA"));
  auto live = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  int64_t slot = live->tokenIndex();
  ASSERT_GE(slot, 1);
  auto token = [&] { return kvxUserData::getShareClass()->getAccountTokenOfKind(0, uint64_t(slot)); };
  {
    auto copy = std::make_shared<kvxJYLoginInfo>(*live);
    EXPECT_EQ(copy->tokenIndex(), slot);
    kvxJYLoginInfo assigned;
    assigned = *live;
    copy->RemoveAllInfo();
  }
  EXPECT_EQ(token(), "TA");  // the copies went; the login is still logged in
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginOutAccount("A", 0));
  EXPECT_EQ(token(), "");
}

TEST(kvxJYLoginInfo, EleventhLoginOfAKindIsRefused) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(login("F" + std::to_string(i), 2)) << i;
  EXPECT_FALSE(login("F10", 2));
  EXPECT_FALSE(kvxJYLoginInfo::GetLastLoginError().empty());
  EXPECT_EQ(kvxJYLoginInfo::GetAccountListByType(2)->size(), 10u);
  EXPECT_TRUE(login("F3", 2));  // a re-login keeps its own slot
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginOutAccount("F0", 2));
  EXPECT_TRUE(login("F10", 2));
}

TEST(kvxJYLoginInfo, MarginLogoutClearsBitsAndCollateralLogins) {
  ASSERT_TRUE(login("M1", 1));
  ASSERT_TRUE(login("C1", 9, "TC"));
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(8 | 32));
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginOutAccountWithType(1));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(8 | 32));
  EXPECT_TRUE(kvxJYLoginInfo::GetAccountListByType(9)->empty());
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(9), nullptr);

  ASSERT_TRUE(login("M1", 1));
  ASSERT_TRUE(login("M2", 1));
  ASSERT_TRUE(login("C2", 9, "TD"));
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginOutAccountWithType(1));
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(8));
  // The collateral logins went all the same: so does their bit.
  EXPECT_TRUE(kvxJYLoginInfo::GetAccountListByType(9)->empty());
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(32));
}

TEST(kvxJYLoginInfo, AllOutEmptiesEveryTypeAndToken) {
  ASSERT_TRUE(login("A", 0, "T"));
  ASSERT_TRUE(login("B", 3, "U"));
  ASSERT_TRUE(kvxJYLoginInfo::HaveLoginAccount());
  kvxJYLoginInfo::SetLoginAllOut();
  for (int64_t t = 0; t < 10; ++t) EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(t), nullptr) << t;
  for (uint64_t k = 0; k <= 10; ++k)
    for (uint64_t s = 0; s <= 10; ++s) EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(k, s), "");
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
}

TEST(kvxJYLoginInfo, CommonLoginFallsBackToTheCustomerFile) {
  kvxZJAccountInfo acc;
  acc.setNsAccount("CUST1");
  acc.SaveCurrentData(10, "kvxCustomerFile");
  auto l = kvxJYLoginInfo::GetCurJYLoginInfo(10);
  ASSERT_NE(l, nullptr);
  EXPECT_FALSE(l->bGetInfoSuc());
  EXPECT_EQ(l->ZjAccountInfo().nsAccount(), "CUST1");
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(11), nullptr);
  EXPECT_FALSE(kvxJYLoginInfo::SetCurJYLoginInfo(11, 0));
  EXPECT_FALSE(kvxJYLoginInfo::SetCurJYLoginInfo(0, 5));
  EXPECT_FALSE(kvxJYLoginInfo::SetLoginInAccount(*answer({}), "", nullptr, 11));
}

// Parsed answers hold their fields as the bytes received: the login keeps text fields as
// text (readers ask for text), binary fields as bytes.
TEST(kvxJYLoginInfo, AnswerFieldsHeldAsBytesAreKeptAsTheirText) {
  auto bytes = [](std::string_view s) { return ns::Value(ns::Data(s.begin(), s.end())); };
  kvxZJAccountInfo acc;
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F1"},
                                                         {"ISHKACCOUNT", bytes("1")},
                                                         {"UserName", bytes(std::string("张三\0\0", 8))},
                                                         {"Note", bytes("a\x01" "b")},
                                                         {"BinData", bytes(std::string("\x01\0\x02", 3))}}),
                                                "pw", &acc, 0));
  const auto& d = kvxJYLoginInfo::GetCurJYLoginInfo(0)->dictLoginInfo();
  EXPECT_EQ(kvxObjectForKey(d, "ISHKACCOUNT")->stringValue(), "1");
  EXPECT_EQ(kvxObjectForKey(d, "UserName")->text(), "张三");
  EXPECT_EQ(kvxObjectForKey(d, "Note")->text(), "a\r\nb");
  ASSERT_TRUE(kvxObjectForKey(d, "BinData")->isData());
  EXPECT_EQ(kvxObjectForKey(d, "BinData")->data().size(), 3u);
}
