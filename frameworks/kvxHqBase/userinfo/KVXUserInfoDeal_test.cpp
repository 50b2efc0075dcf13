#include "KVXUserInfoDeal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/NotificationCenter.h"
#include "kvxBase64.h"
#include "kvxKeyChain.h"
#include "kvxResourcePath.h"
#include "kvxUserData.h"
#include "kvxUserinfoEnv.h"
#include "kvxZJAccountInfo.h"

namespace {
struct Recorder {
  std::vector<std::pair<std::string, std::string>> seen;
  Recorder() {
    for (const char* n : {KVXNotifi_ChangeLoginState, KVXNotifi_CheckTradeGrid, KVXNotifi_ChangeShortCut})
      ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification& n) {
        seen.emplace_back(n.name, n.object.isText() ? n.object.text() : std::string("{}"));
        maskAtPost.push_back(KVXUserInfoDeal::loginMask());
      }, n);
  }
  ~Recorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  std::vector<uint64_t> maskAtPost;
};
}  // namespace

TEST(KVXUserInfoDeal, SettingABitPostsBeforeTheMaskChanges) {
  kvxUserData::getShareClass();
  Recorder r;
  int host = 0;
  kvxUserinfoEnvironment().hostCallback = [&](const ns::Dictionary& d) {
    ++host;
    EXPECT_EQ(d.get("JYLOGOUT").at(0).text(), "0");
  };
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  ASSERT_GE(r.seen.size(), 1u);
  EXPECT_EQ(r.seen[0], std::make_pair(std::string(KVXNotifi_ChangeLoginState), std::string("1|1")));
  EXPECT_EQ(r.maskAtPost[0], 0u);
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_EQ(r.seen.back().second, "LoginOnLoad();");
  EXPECT_EQ(host, 0);

  r.seen.clear();
  KVXUserInfoDeal::SetTradeLogState(0, 1);
  KVXUserInfoDeal::SetTradeLogState(0, 1);  // not set: no state post, but host call and script
  EXPECT_EQ(host, 2);
  int states = 0, scripts = 0;
  for (auto& [n, o] : r.seen) {
    states += n == KVXNotifi_ChangeLoginState;
    scripts += n == KVXNotifi_ChangeShortCut;
  }
  EXPECT_EQ(states, 1);
  EXPECT_EQ(scripts, 2);
}

TEST(KVXUserInfoDeal, ClearingAllTradeBitsWhileOnlyOptionsSet) {
  kvxUserData::getShareClass();
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  Recorder r;
  KVXUserInfoDeal::SetTradeLogState(0, 111);
  ASSERT_EQ(r.seen.size(), 2u);
  EXPECT_EQ(r.seen[0].second, "111|0");
  EXPECT_EQ(r.seen[1].first, KVXNotifi_CheckTradeGrid);
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(64));
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(9));
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(9));
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(0));
}

TEST(KVXUserInfoDeal, WithoutTheNoticeTheMaskStillChanges) {
  kvxUserData::getShareClass();
  KVXUserInfoDeal::SetTradeLogState(0, 111);
  Recorder r;
  struct Case {
    int64_t state;
    uint64_t bits;
    bool loggedInAfter;
  } cases[] = {{1, 8, true}, {1, 64 | 4, true}, {0, 8, false}, {0, 64 | 4, false}};
  for (const auto& c : cases) {
    KVXUserInfoDeal::SetTradeLogState(c.state, c.bits, false);
    EXPECT_EQ(KVXUserInfoDeal::IsTradeLogin(c.bits), c.loggedInAfter) << c.state << "/" << c.bits;
    EXPECT_EQ(KVXUserInfoDeal::IsHaveTradeLogin(c.bits), c.loggedInAfter) << c.state << "/" << c.bits;
  }
  for (auto& [n, o] : r.seen) {
    EXPECT_NE(n, KVXNotifi_ChangeLoginState) << o;
    EXPECT_NE(n, KVXNotifi_CheckTradeGrid) << o;
  }
}

TEST(KVXUserInfoDeal, TokenSlotsAreHandedOutInOrderAndNeverShared) {
  auto u = kvxUserData::getShareClass();
  EXPECT_EQ(u->getCanUseTokenOfKind(4), 1);
  EXPECT_EQ(u->getCanUseTokenOfKind(4), 2);
  EXPECT_EQ(u->getCanUseTokenOfKind(4), 3);
  u->setAccountToken("", 4, 2);
  EXPECT_EQ(u->getCanUseTokenOfKind(4), 2);
  for (int i = 4; i <= 10; ++i) EXPECT_EQ(u->getCanUseTokenOfKind(4), i);
  EXPECT_EQ(u->getCanUseTokenOfKind(4), 0);
  u->delAccountToken(4);
  EXPECT_EQ(u->getCanUseTokenOfKind(4), 1);
}

TEST(KVXUserInfoDeal, DeviceUserRoundTripsAndKeepsSecretsOutOfTheFile) {
  auto u = kvxUserData::getShareClass();
  u->setNsMobileCode("13800000000");
  u->setNsCheckKEY("CHECK");
  u->setNsPassword("PW123");
  u->setIUserType(2);
  u->setNMZTKFlag(5);
  u->setBRememberPWD(true);
  ASSERT_TRUE(KVXUserInfoDeal::SaveAndLoadLogin(false));
  auto path = kvxDocumentsPlistPath("kvxUserSysternInfo", false);
  ASSERT_TRUE(path);
  auto file = kvxLoadDictionaryPlist("kvxUserSysternInfo");
  ASSERT_TRUE(file);
  auto plain = kvxDecryptLocalString(file->get("kvxUserDataValue").text()).value_or("");
  EXPECT_EQ(plain.find("PW123"), std::string::npos);
  EXPECT_EQ(plain.find("CHECK"), std::string::npos);

  KVXUserInfoDeal::SetTradeLogState(1, 1);
  ASSERT_TRUE(KVXUserInfoDeal::SaveAndLoadLogin(true));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));  // reading never brings logins back
  EXPECT_EQ(u->nsMobileCode(), "13800000000");
  EXPECT_EQ(u->nsCheckKEY(), "CHECK");
  EXPECT_EQ(u->nsPassword(), "PW123");
  EXPECT_EQ(u->iUserType(), 2);
  EXPECT_EQ(u->nMZTKFlag(), 5);
  EXPECT_TRUE(u->bRememberPWD());
  EXPECT_EQ(u->nsLockTradeTime(), "20");
  EXPECT_EQ(u->nsSecure(), "1");
}

TEST(KVXUserInfoDeal, OlderRecordsAndShortValues) {
  auto u = kvxUserData::getShareClass();
  kvxKeyChain::save("com.kvx.userinfo",
                    ns::Value(ns::Dictionary{{"kvxMobileCode", "139"},
                                             {"KVXCHECKKEY", "K0"},
                                             {"kvxUserDataVersion", "1"},
                                             {"kvxUserDataValue", *kvxEncryptLocalString("a|b|3")}}));
  KVXUserInfoDeal::readKvxUserData();
  EXPECT_EQ(u->nsMobileCode(), "139");  // three fields: the plain values stand
  EXPECT_EQ(u->nsCheckKEY(), "K0");
  kvxKeyChain::save("com.kvx.userinfo", ns::Value(ns::Dictionary{
                                            {"kvxUserDataVersion", "1"},
                                            {"kvxUserDataValue", *kvxEncryptLocalString("m|c|1|2|1|p|30|0|")}}));
  KVXUserInfoDeal::readKvxUserData();
  EXPECT_EQ(u->nsMobileCode(), "m");
  EXPECT_EQ(u->nsPassword(), "p");
  EXPECT_EQ(u->nsLockTradeTime(), "30");
  EXPECT_EQ(u->nsSecure(), "0");
  kvxKeyChain::save("com.kvx.userinfo", ns::Value("garbage"));
  auto cfg = kvxDocumentsPath("KvxData/Config/Systerm.cfg", true);
  ASSERT_TRUE(cfg);
  std::ofstream(*cfg, std::ios::binary) << "SysAccount=150\r\nnoequals\r\nSysAccountPW=ck\r\n";
  std::filesystem::remove(*kvxDocumentsPlistPath("kvxUserSysternInfo", true));
  KVXUserInfoDeal::readKvxUserData();
  EXPECT_EQ(u->nsMobileCode(), "150");
  EXPECT_EQ(u->nsCheckKEY(), "ck");
}

TEST(KVXUserInfoDeal, AccountListFileKeepsPasswordsInTheKeychain) {
  auto a = std::make_shared<kvxZJAccountInfo>();
  a->setNsAccount("111");
  a->setNsAccountType("ZJ");
  a->setNsPassword("tradepw");
  a->setNNeedComPwd(2);
  kvxZJAccountInfo::savedAccountList() = {a};
  ASSERT_TRUE(KVXUserInfoDeal::SaveAndLoadJYAccountList(true));
  std::ifstream in(*kvxDocumentsPlistPath("kvxLoginUserList", false), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("tradepw"), std::string::npos);
  EXPECT_EQ(bytes.find(*kvxEncryptLocalString("tradepw")), std::string::npos);
  kvxZJAccountInfo::savedAccountList().clear();
  ASSERT_TRUE(KVXUserInfoDeal::SaveAndLoadJYAccountList(false));
  ASSERT_EQ(kvxZJAccountInfo::savedAccountList().size(), 1u);
  EXPECT_EQ(kvxZJAccountInfo::savedAccountList()[0]->nsPassword(), "tradepw");
  EXPECT_EQ(kvxZJAccountInfo::savedAccountList()[0]->nNeedComPwd(), 2);
}

TEST(KVXUserInfoDeal, TradeAccountInfoCountLeavesTheGivenListAlone) {
  ns::Array given{ns::Value("x")};
  EXPECT_FALSE(KVXUserInfoDeal::SaveAddLoadJYAccountList(false, ns::Array{}));
  EXPECT_EQ(KVXUserInfoDeal::SaveAddLoadJYAccountList(false, given), 0);
  kvxSaveArrayPlist(ns::Array{ns::Value(1), ns::Value(2)}, "kvxTradeAccountInfo");
  EXPECT_EQ(KVXUserInfoDeal::SaveAddLoadJYAccountList(true, given), 2);
  EXPECT_EQ(given.size(), 1u);
}
