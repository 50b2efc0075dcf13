#include "kvxHTTPDataExten.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxBase64.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPData.h"
#include "kvxHttpPrivate.h"
#include "kvxKeyChain.h"
#include "kvxNewMSParse.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "kvxZJAccountInfo.h"
#include "kvx_testing.h"
#include "ui/ViewController.h"
#include "kvx_test_queues.h"

namespace {

const bool kHTTPDataExtenReset = kvx::testing::registerReset("kvxHTTPDataExten", [] {
  kvxHTTPDataExten::resetForTests();
  kvxHTTPData::resetForTests();
  kvxJYLoginInfo::resetForTests();
  KVXUserInfoDeal::resetForTests();
  kvxUserData::resetForTests();
  kvxZJAccountInfo::resetForTests();
  KVXCSystermConfig::resetForTests();
  kvxKeyChain::resetForTests();
  kvxUINavigationController::resetForTests();
  kvxResetAppRoutesForTests();
  KVXAppObj::freeShareInstance();
  dev::resetForTests();
});

std::shared_ptr<kvxNewMSParse> answer(const ns::Dictionary& fields) {
  ns::Dictionary upper;
  for (const auto& [k, v] : fields) upper.set(ns::uppercaseString(k), v);
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(upper));
  return a;
}

kvxZJAccountInfo account(const std::string& number, const std::string& name = "") {
  kvxZJAccountInfo a;
  a.setNsAccount(number);
  a.setNsAccountType("SHACCOUNT");
  a.setNsCellIndex("0101");
  a.setNsAccountName(name);
  return a;
}

// A real ordinary trade login, as the login screen records it.
void logIn(int64_t type, const ns::Dictionary& fields, const std::string& password = "pw-secret") {
  kvxZJAccountInfo acc = account("A1");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer(fields), password, &acc, type));
}

std::optional<std::string> lookup(std::string_view name, int64_t type = 0) {
  auto login = kvxHTTPDataExten::getHTTPJYLoginInfo(type);
  return kvxHTTPDataExten::getlocalValueExten(name, login.get());
}

// Fills one field the way a page request is filled.
std::string filled(const std::string& field, int64_t type = 0) {
  ns::Dictionary request;
  kvxHTTPData::replaceValue(request, {{"f", field}}, type);
  return request.get("f").text();
}

TEST(kvxHTTPDataExten, NamesFromTheLoginSession) {
  kvxHTTPDataExten::registerHooks();
  EXPECT_EQ(lookup("jyloginflag"), "0");
  EXPECT_FALSE(lookup("password"));
  EXPECT_EQ(filled("p=($password)"), "p=($password)");  // without a login it stays as written

  logIn(0, {{"FundAccount", "F1"}, {"UserCode", "U1"}, {"KHBranch", "B1"}, {"UserName", "张三"},
            {"OsKey", "OK"}, {"sysnodeid", "N1"}, {"Rights", "R1"}, {"lastnetAddr", "1.2.3.4"},
            {"user_token", "UT"}, {"Token", "TK-0"}, {"Extra_Field", "E"}});
  struct Case {
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"jyloginflag", "2"},        {"kvxrzrqloginflag", "0"},  {"password", "pw-secret"},
      {"fund_account", "F1"},      {"usercode", "U1"},         {"khbranch", "B1"},
      {"username", "张三"},        {"oskey", "OK"},            {"kvxsysnodeid", "N1"},
      {"kvxtraderights", "R1"},    {"lastnetaddr", "1.2.3.4"}, {"account", "A1"},
      {"kvxcurlcaccount", "A1"},   {"accounttype", "SHACCOUNT"}, {"YYBCODE", "0101"},
      {"token", "TK-0"},           {"user_token", "UT"},       {"extra_field", "E"},
      {"kvxrzrqright", "0"},       {"stockcode", "600000"},    {"stockname", "浦发银行"},
      {"tfrom", "iphone"},         {"localversion", "20161208[001]"}, {"kvxskintype", "0"},
      {"unknown-name", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup(c.name), c.value) << c.name;
  EXPECT_EQ(filled("($fund_account)/($ACCOUNT)/($nothing)"), "F1/A1/($nothing)");

  // Only a margin login: its flag, not the ordinary one.
  kvxJYLoginInfo::SetLoginAllOut(false);
  logIn(1, {{"FundAccount", "C1"}});
  kvxHTTPDataExten::refreshSnapshot();
  EXPECT_EQ(lookup("kvxrzrqloginflag", 1), "1");
  EXPECT_EQ(lookup("jyloginflag", 1), "0");
  EXPECT_EQ(lookup("fund_account", 1), "C1");
  EXPECT_FALSE(lookup("password", 0));
}

// Without the asked login, the common login of the customer file when the flag file says so.
TEST(kvxHTTPDataExten, LoginFlagFileSelectsTheCommonLogin) {
  kvxHTTPDataExten::registerHooks();
  account("C900").SaveCurrentData(10, "kvxCustomerFile");
  kvxHTTPDataExten::refreshSnapshot();
  EXPECT_FALSE(kvxHTTPDataExten::getHTTPJYLoginInfo(0));
  // The bare text an older version wrote, then the property list of this one.
  std::string flag = kvxDocumentsPlistPath("kvxLoginFlag", true).value();
  ASSERT_TRUE(ns::writeFile(flag, std::string("1")));
  auto common = kvxHTTPDataExten::getHTTPJYLoginInfo(0);
  ASSERT_TRUE(common);
  EXPECT_EQ(common->nsAccount(), "C900");
  EXPECT_EQ(filled("($account)"), "C900");
  ASSERT_TRUE(ns::writeFile(flag, std::string("0 ")));
  EXPECT_FALSE(kvxHTTPDataExten::getHTTPJYLoginInfo(0));
  ASSERT_TRUE(kvxSaveTextPlist("1", "kvxLoginFlag"));
  ASSERT_TRUE(kvxHTTPDataExten::getHTTPJYLoginInfo(0));
  ASSERT_TRUE(kvxSaveTextPlist("0", "kvxLoginFlag"));
  EXPECT_FALSE(kvxHTTPDataExten::getHTTPJYLoginInfo(0));
}

TEST(kvxHTTPDataExten, CreditRightsTakeThreeValues) {
  kvxHTTPDataExten::registerHooks();
  EXPECT_EQ(lookup("kvxrzrqright"), "0");
  logIn(0, {{"FundAccount", "F1"}, {"CREDITFUND", "1"}, {"IsCreditFund", "1"}});
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_TRUE(login);
  login->setOtherType(1);
  kvxHTTPDataExten::refreshSnapshot();
  EXPECT_EQ(lookup("kvxrzrqright"), "1");
  login->setHaveZRTRight(true);
  kvxHTTPDataExten::refreshSnapshot();
  EXPECT_EQ(lookup("kvxrzrqright"), "2");
}

TEST(kvxHTTPDataExten, DeviceKeychainAndSettingNames) {
  kvxHTTPDataExten::registerHooks();
  // "imei" is made once and kept; "kvxudid" then reads it as stored.
  EXPECT_FALSE(lookup("kvxudid"));
  auto first = lookup("imei");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 36u);
  EXPECT_EQ(lookup("IMEI"), first);
  EXPECT_EQ(lookup("kvxudid"), first);
  std::vector<std::thread> askers;
  std::vector<std::optional<std::string>> seen(4);
  kvxKeyChain::deleteEx("kvxIMEI", false);
  for (int i = 0; i < 4; ++i) askers.emplace_back([&seen, i] { seen[size_t(i)] = lookup("imei"); });
  for (auto& t : askers) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, seen[0]);

  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13900000000"));
  EXPECT_EQ(lookup("mobilecode"), "13900000000");

  EXPECT_FALSE(kvxPagesUseInterfaceVersion2());
  EXPECT_EQ(lookup("kvxajaxversion"), "2");
  EXPECT_TRUE(kvxPagesUseInterfaceVersion2());

  EXPECT_EQ(lookup("kvxstocktradesetting"), "0");
  EXPECT_EQ(lookup("kvxuserstocksyn"), "0");
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("1"), "kvxuserstocksyn");
  EXPECT_EQ(lookup("kvxuserstocksyn"), "1");
  EXPECT_EQ(lookup("kvxcachesize"), "0.00");
  ns::FileManager::createDirectory(kvxHttpfilePathSite(""), true);
  ns::writeFile(kvxHttpfilePathSite("big.bin"), std::string(1048576 + 52429, 'x'));
  EXPECT_EQ(lookup("kvxcachesize"), "1.05");
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "12.4"; });
  EXPECT_EQ(lookup("phoneve"), "12.4");
}

TEST(kvxHTTPDataExten, SavedAccountLists) {
  kvxHTTPDataExten::registerHooks();
  EXPECT_EQ(lookup("kvxlcaccountlist"), "");
  kvxZJAccountInfo one = account("111", "甲");
  one.setNAutoLogin(1);
  one.SaveAccountInfo("kvxCustomerFile");
  kvxZJAccountInfo two = account("222");
  two.setNsAccountType("SZACCOUNT");
  two.SaveAccountInfo("kvxCustomerFile");
  std::string list = lookup("kvxlcaccountlist").value_or("");
  EXPECT_TRUE(list == "111=甲;1|222=;0|" || list == "222=;0|111=甲;1|") << list;
}

TEST(kvxHTTPDataExten, FilterKeys) {
  for (const char* k : {"tOkEn", "REQNO", "mobilecode", "From", "cfrom", "TFROM", "zlib", "KVXREQUESTCRC", ""})
    EXPECT_EQ(kvxHTTPDataExten::isHttpFilterKeyReturnString(std::string(k)), "1") << k;
  EXPECT_EQ(kvxHTTPDataExten::isHttpFilterKeyReturnString(std::nullopt), "1");
  EXPECT_TRUE(kvxHTTPDataExten::isHttpFilterKey(std::nullopt));
  for (const char* k : {"kvxrequestparam", "KvxRequestUrl", "kvxrequestCRC", "KVXIPHONERESEND", "MOBILECODE"})
    EXPECT_TRUE(kvxHTTPDataExten::isHttpFilterKey(std::string(k))) << k;
  // Names of the filter keys' lengths that are none of them.
  for (const char* k : {"stockcode", "tokentype", "fund_account", "TOKEX", "FROMS", "ZLIC", "FRO", "KVXREQUESTPARAX",
                        "KVXREQUESTURX", "MOBILECODX", "KVXREQUESTPARAMS"}) {
    EXPECT_EQ(kvxHTTPDataExten::isHttpFilterKeyReturnString(std::string(k)), "0") << k;
    EXPECT_FALSE(kvxHTTPDataExten::isHttpFilterKey(std::string(k))) << k;
  }
  kvxHTTPDataExten::registerHooks();
  ns::Dictionary request;
  kvxHTTPData::replaceValue(request, {{"TOKEN", "t"}, {"Reqno", "1"}, {"MobileCode", "m"}, {"code", "600000"}}, 0);
  EXPECT_EQ(request, (ns::Dictionary{{"code", "600000"}}));
}

// The app's other names come first, asked through the registry: registered or removed at any
// time, the next lookup follows.
TEST(kvxHTTPDataExten, OtherNamesFollowTheRegistry) {
  kvxRegistryScope scope;
  EXPECT_EQ(kvxHTTPDataExten::getlocalValueExten("stockcode", nullptr), "600000");
  kvxRegisterSelector("kvxHTTPData", "getlocalOtherValue:withJyLoginInfo:", [](ns::Object&, const ns::Array& a) {
    return a.at(0).text() == "stockcode" ? ns::Value("000001") : ns::Value();
  });
  EXPECT_EQ(kvxHTTPDataExten::getlocalValueExten("stockcode", nullptr), "000001");
  EXPECT_EQ(kvxHTTPDataExten::getlocalValueExten("stockname", nullptr), "浦发银行");
  std::optional<std::string> offMain;
  std::thread([&] { offMain = kvxHTTPDataExten::getlocalValueExten("stockcode", nullptr); }).join();
  EXPECT_EQ(offMain, "000001");
  kvxUnregisterSelector("kvxHTTPData", "getlocalOtherValue:withJyLoginInfo:");
  EXPECT_EQ(kvxHTTPDataExten::getlocalValueExten("stockcode", nullptr), "600000");
}

TEST(kvxHTTPDataExten, SettingsWrittenByPages) {
  kvxHTTPDataExten::registerHooks();
  auto data = kvxUserSaveDataObj::getShareInstance();
  EXPECT_TRUE(kvxHTTPDataExten::setlocalValueExten({{"savesharesetting", "2"}}));
  EXPECT_EQ(data->getUserDataValueForKey("kvxisChaogenRegist"), "1");
  EXPECT_FALSE(data->getUserDataValueForKey("kvxIsOpenChaogenShare"));
  kvxHTTPDataExten::setlocalValueExten({{"SaveShareSetting", "1"}, {"kvxUserStockSyn", "1"}, {"", "x"}});
  EXPECT_EQ(data->getUserDataValueForKey("kvxIsOpenChaogenShare"), "1");
  EXPECT_EQ(data->getUserDataValueForKey("kvxUserStockSyn"), "1");
  kvxHTTPDataExten::setlocalValueExten({{"kvxstocktradesetting", "3"}});
  EXPECT_EQ(lookup("kvxstocktradesetting"), "3");

  logIn(0, {{"FundAccount", "F1"}, {"Rights", "R1"}});
  kvxHTTPDataExten::setlocalValueExten({{"kvxtraderights", "R2"}});
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0)->nsRights(), "R2");
  EXPECT_EQ(lookup("kvxtraderights"), "R2");
}

// Account deletions asked from a connection queue run on the main thread, then the router.
TEST(kvxHTTPDataExten, AccountDeletionsRunOnTheMainThreadThenTheRouter) {
  kvxHTTPDataExten::registerHooks();
  struct Routed {
    int64_t msg;
    ns::Value w, l;
    bool onMain;
  };
  std::vector<Routed> routed;
  kvxSetRouterHandler([&](int64_t msg, const ns::Value& w, const ns::Value& l) {
    routed.push_back({msg, w, l, gcd::isMainThread()});
  });
  account("111", "甲").SaveAccountInfo("kvxAccountData");
  account("222", "乙").SaveAccountInfo("kvxCustomerFile");
  ASSERT_NE(kvxZJAccountInfo::GetWebAccountList(), "");

  std::atomic<bool> done{false};
  auto queue = gcd::createSerialQueue("com.kvx.httpconnection.4");
  gcd::async(queue, [&] {
    kvxHTTPDataExten::setlocalValueExten({{"kvxdeljyaccount", "111"}});
    kvxHTTPDataExten::setlocalValueExten({{"kvxdellcaccount", "222"}});
    done = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done.load(); }, std::chrono::seconds(10)));
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[0].msg, 10302);
  EXPECT_EQ(routed[0].w, ns::Value("111"));
  EXPECT_EQ(routed[0].l, ns::Value(0));
  EXPECT_EQ(routed[1].w, ns::Value(0));
  EXPECT_TRUE(routed[0].onMain && routed[1].onMain);
  std::vector<std::shared_ptr<kvxZJAccountInfo>> left;
  kvxZJAccountInfo::ReadAccountInfo("kvxAccountData", left);
  EXPECT_TRUE(left.empty());
  kvxZJAccountInfo::ReadAccountInfo("kvxCustomerFile", left);
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(lookup("kvxlcaccountlist"), "");
}

ns::Value serverExpected() {
  auto text = ns::readFileText(KVX_SOURCE_DIR + "/kvxbase/Classes/kvxServer/testdata/expected.json");
  return ns::parseJson(text.value_or("")).value.value_or(ns::Value());
}

TEST(kvxHTTPDataExten, FileAttachment) {
  kvxHTTPDataExten::registerHooks();
  std::string folder = kvxHttpfilepath("/up", kvxSessionKey(4));
  ns::FileManager::createDirectory(folder, true);
  ASSERT_TRUE(ns::FileManager::copyItem(KVX_SOURCE_DIR + "/kvxbase/Classes/kvxServer/testdata/attach.bin",
                                        folder + "/attach.bin"));
  ns::writeFile(folder + "/three.txt", std::string("abc"));
  ns::Value e = serverExpected();

  ns::Dictionary request;
  EXPECT_FALSE(kvxHTTPData::replaceValue(request, {{"KvxFileData", "photo|up/attach.bin"}, {"x", "1"}}, 0));
  auto bytes = ns::FileManager::contentsAtPath(folder + "/attach.bin");
  EXPECT_EQ(request, (ns::Dictionary{{"x", "1"},
                                     {"photo", kvxbase64EncodedString(*bytes)},
                                     {"ContactID", std::to_string(e["attachCrc32"].integerValue())},
                                     {"Volume", std::to_string(e["attachSize"].integerValue())},
                                     {"StartPos", "1"},
                                     {"MaxCount", std::to_string(e["attachSize"].integerValue())}}));

  ns::Dictionary small{{"kvxfiledata", "f|/up/three.txt"}};
  kvxHTTPDataExten::kvxReplaceData(small);
  EXPECT_EQ(small.get("f"), ns::Value("YWJj"));
  EXPECT_EQ(small.get("Volume"), ns::Value("3"));
  EXPECT_EQ(small.get("MaxCount"), ns::Value("3"));
  EXPECT_EQ(small.get("StartPos"), ns::Value("1"));

  // Missing, climbing, absolute-in-form and malformed names leave the request unchanged.
  ns::writeFile(kvxHttpfilePathSite("outside.txt"), std::string("secret"));
  for (const char* value : {"f|up/missing.bin", "f|../outside.txt", "f|up/../../outside.txt", "f|//etc/passwd",
                            "no-separator", "|", "f|up"}) {
    ns::Dictionary r{{"kvxfiledata", value}};
    kvxHTTPDataExten::kvxReplaceData(r);
    EXPECT_EQ(r, (ns::Dictionary{{"kvxfiledata", value}})) << value;
  }
}

// Lookups on a connection queue read the snapshot while the main thread logs in and out.
TEST(kvxHTTPDataExten, LookupsOffTheMainThreadWhileLoggingInAndOut) {
  kvxHTTPDataExten::registerHooks();
  std::atomic<bool> stop{false}, bad{false};
  std::atomic<int> asked{0};
  std::mutex badMutex;
  std::string badText;
  auto queue = gcd::createSerialQueue("com.kvx.httpconnection.2");
  std::atomic<bool> finished{false};
  gcd::async(queue, [&] {
    while (!stop) {
      std::string f = filled("($account)|($jyloginflag)|($fund_account)|($kvxrzrqright)");
      if (f != "($account)|0|($fund_account)|0" && f != "A1|2|F1|0") {
        std::lock_guard<std::mutex> lock(badMutex);
        badText = f;
        bad = true;
      }
      ++asked;
    }
    finished = true;
  });
  // Each state stays until the main thread has turned and the queue has looked again.
  auto lookedAgain = [&] {
    gcd::drainMainQueue();
    const int before = asked.load();
    return gcd::runMainLoopUntil([&] { return asked.load() > before; }, std::chrono::seconds(20));
  };
  for (int i = 0; i < 60; ++i) {
    logIn(0, {{"FundAccount", "F1"}});
    ASSERT_TRUE(lookedAgain());
    kvxJYLoginInfo::SetLoginOutAccountWithType(0);
    ASSERT_TRUE(lookedAgain());
  }
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return asked.load() > 20; }, std::chrono::seconds(20)));
  stop = true;
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return finished.load(); }, std::chrono::seconds(20)));
  EXPECT_FALSE(bad.load()) << badText;
  // Once the main thread has turned, the connection queue sees the last state.
  logIn(0, {{"FundAccount", "F1"}});
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  std::string seen;
  gcd::sync(queue, [&] { seen = filled("($fund_account)"); });
  EXPECT_EQ(seen, "F1");
}

TEST(kvxHTTPDataExten, SidePanelNavigation) {
  kvxHTTPDataExten::registerHooks();
  auto leftRoot = std::make_shared<ui::ViewController>();
  auto leftNav = kvxUINavigationController::make(leftRoot);
  auto home = std::make_shared<ui::ViewController>();
  auto mainNav = kvxUINavigationController::make(home);
  leftNav->view();  // the stacks adopt their screens as the views load
  mainNav->view();
  int32_t open = 0;
  kvxSetSidePanelHandler([&] { return kvxSidePanelState{open, leftRoot, nullptr}; });

  auto screen = std::make_shared<ui::ViewController>();
  EXPECT_FALSE(kvxHTTPDataExten::kvxPushViewController(screen, mainNav));  // no panel open
  EXPECT_FALSE(kvxHTTPDataExten::kvxPopViewControllerAnimated(mainNav));

  open = 2;
  mainNav->pushViewController(screen, false);  // the navigation controller asks the hook
  EXPECT_EQ(leftNav->topViewController(), screen);
  EXPECT_EQ(mainNav->topViewController(), home);
  EXPECT_TRUE(screen->hidesBottomBarWhenPushed);
  EXPECT_EQ(kvxHTTPDataExten::kvxPopViewControllerAnimated(mainNav), leftNav);
  EXPECT_FALSE(kvxHTTPDataExten::kvxPopViewControllerAnimated(leftNav));

  // A tab page pushed hides the bottom bar.
  open = 0;
  auto tabPage = std::make_shared<ui::ViewController>();
  setVcShowKind(*tabPage, 0x10002);
  EXPECT_FALSE(kvxHTTPDataExten::kvxPushViewController(tabPage, mainNav));
  EXPECT_TRUE(tabPage->hidesBottomBarWhenPushed);
}

}  // namespace
