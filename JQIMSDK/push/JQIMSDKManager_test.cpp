// This installation's facts kept for the push platform: the device identifier, the app
// type text, the platform user ids and the flags.
#include "JQIMSDKManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "JQIMCacheHelper.h"
#include "device/Device.h"

TEST(JQIMSDKManager, DeviceIdentifier) {
  std::string id = JQIMSDKManager::imUDID();
  ASSERT_EQ(id.size(), 36u);
  for (size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(id[i], '-');
    else
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[i])) || (id[i] >= 'A' && id[i] <= 'F')) << id;
  }
  EXPECT_EQ(JQIMSDKManager::imUDID(), id);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.identifierForVendor = "0a1b2c3d-0000-4000-8000-00000000abcd"; });
  EXPECT_EQ(JQIMSDKManager::imUDID(), "0A1B2C3D-0000-4000-8000-00000000ABCD");
}

TEST(JQIMSDKManager, AppTypeText) {
  EXPECT_EQ(JQIMSDKManager::getAppTypeStr(0), "service");
  EXPECT_EQ(JQIMSDKManager::getAppTypeStr(1), "customer");
  EXPECT_EQ(JQIMSDKManager::getAppTypeStr(2), "customer");
  EXPECT_EQ(JQIMSDKManager::getAppTypeStr(-1), "customer");
}

TEST(JQIMSDKManager, PlatformIdsAndFlags) {
  EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), std::nullopt);
  EXPECT_EQ(JQIMSDKManager::getTouristAccountPuid(), std::nullopt);
  EXPECT_FALSE(JQIMSDKManager::isBindUser());
  EXPECT_FALSE(JQIMSDKManager::isNotTips());

  JQIMCacheHelper::setValue(ns::Value("P-1"), "SDK_LOGINUSER_PUID");
  JQIMCacheHelper::setValue(ns::Value("T-1"), "SDK_TouristAccountPUID");
  JQIMCacheHelper::setBool(true, "SDK_IS_BIND_USER");
  JQIMSDKManager::isNotTips(true);
  EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), "P-1");
  EXPECT_EQ(JQIMSDKManager::getTouristAccountPuid(), "T-1");
  EXPECT_TRUE(JQIMSDKManager::isBindUser());
  EXPECT_TRUE(JQIMCacheHelper::boolForKey("SDK_APP_IsNeedTips"));
  EXPECT_TRUE(JQIMSDKManager::isNotTips());

  // A scripted successful binding (the callers' tests) caches the id it was given.
  JQIMSDKManager::setPuidAfterBinding("P-2");
  JQIMCallLog::script("bindingUser", 0);
  JQIMSDKManager::bindingUser("key", "u", nullptr);
  EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), "P-2");
  JQIMSDKManager::setLoginUserPuid(std::nullopt);
  EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), std::nullopt);
}

#include <filesystem>
#include <fstream>

#include "JQIMHttpEngineServices.h"
#include "JQIMHttpTestSupport_test.h"
#include "foundation/AppHome.h"
#include "XMPPStream.h"
#include "kvx_test_process.h"

namespace {

// The engine's HTTP services in place, as the application installs them.
class JQIMSDKManagerHttpTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    JQIMInstallHttpServices();
    JQIMManager::resetForTests();
  }
  void TearDown() override { JQIMEngineServices::install(nullptr); }
};

TEST_F(JQIMSDKManagerHttpTest, TheDeviceTokenIsKeptAndUploadedWithTheAppKey) {
  struct Case {
    std::optional<std::string> given;
    std::optional<std::string> cached;
    std::optional<std::string> sent;
  };
  const Case cases[] = {{"given", "cached", "given"}, {"", "cached", "cached"}, {std::nullopt, std::nullopt, std::nullopt}};
  ns::Data token(32, 0x5a);
  for (const auto& c : cases) {
    sim->clearLog();
    if (c.cached) {
      JQIMCacheHelper::setValue(ns::Value(*c.cached), "SDK_APP_KEY");
    } else {
      JQIMCacheHelper::removeObjectForKey("SDK_APP_KEY");
    }
    JQIMSDKManager::uploadDeviceToken(c.given, token);
    ASSERT_TRUE(waitForRequests("/fn", 1));
    auto f = lastFields();
    EXPECT_EQ(f["funcNo"], "1003004");
    EXPECT_EQ(f["token"], JQIMNotificationCenter::tokenText(token));
    EXPECT_EQ(f["token"].size(), 71u);
    EXPECT_EQ(f.count("appkey") ? std::optional<std::string>(f["appkey"]) : std::nullopt, c.sent);
  }
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken(), JQIMNotificationCenter::tokenText(token));
}

TEST(JQIMSDKManagerCache, ClearingEmptiesTheCachesFolder) {
  const std::filesystem::path caches = ns::cachesDirectory();
  std::filesystem::create_directories(caches / "a" / "b");
  std::ofstream(caches / "a" / "b" / "f.bin") << "x";
  std::ofstream(caches / "top.txt") << "y";
  bool done = false;
  std::mutex mu;
  JQIMSDKManager::clearDiskCache([&] {
    std::lock_guard<std::mutex> l(mu);
    done = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil(
      [&] {
        std::lock_guard<std::mutex> l(mu);
        return done;
      },
      std::chrono::seconds(10)));
  EXPECT_TRUE(std::filesystem::is_empty(caches));
}

const char* const kSdkTestModulus =
    "c2cba318de24e68fb38af341741fb5c55e2cf374303a6c7c4143c639c73015b16499eaab409f98cb0282c5d32ef718a7e48187ba366d0d3c"
    "a0d846f574ccf4f77de801dc1960cebd316f46504c98180a8bc323372a6f02b01015a33263ebb1eb08edf5fb8fe77b46ac719331c92b22"
    "379744f2c0593eb8e821f164947d1ca167";

TEST_F(JQIMSDKManagerHttpTest, RegistrationSendsOnlyEncryptedCodesAndAnswersOnce) {
  std::optional<std::pair<int64_t, std::string>> r;
  auto record = [&](int64_t code, const std::string& text) { r = {code, text}; };
  // Without the platform's key nothing goes out.
  configure("<item key='sj1generalUrl' value='" + sim->base() + "/fn'/>");
  JQIMSDKManager::registerApp("k", "C-123", std::nullopt, record);
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  EXPECT_EQ(r->first, -1);
  EXPECT_TRUE(sim->requests("/fn").empty());

  configure("<item key='sj1generalUrl' value='" + sim->base() + "/fn'/><item key='pushRsaModulus' value='" +
            kSdkTestModulus + "'/>");
  sim->script("{\"1102897\":[" + jqimHttpReply({}, "-5") + "," + jqimHttpReply({}) + "]}");
  r.reset();
  JQIMSDKManager::registerApp("k", "C-123", "pw", record);
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  EXPECT_EQ(*r, std::make_pair(int64_t(-1), std::string("请咨询服务提供商")));
  auto f = lastFields();
  const std::string code = JQIMCacheHelper::valueForKey("SDK_CUST_CODE").stringValue();
  EXPECT_EQ(code.size(), 256u);
  EXPECT_EQ(f["cust_code"], code);
  EXPECT_EQ(f["client_token"], JQIMCacheHelper::valueForKey("SDK_TOKEN").stringValue());
  EXPECT_EQ(f["password"], "pw");
  EXPECT_EQ(sim->requests("/fn").back().body.find("C-123"), std::string::npos);

  // A lookup without rows ends without an answer.
  r.reset();
  JQIMSDKManager::registerApp("k", "C-124", std::nullopt, record);
  ASSERT_TRUE(waitForRequests("/fn", 2));
  ASSERT_TRUE(answersHandled());
  EXPECT_FALSE(r);
}

TEST_F(JQIMSDKManagerHttpTest, RegistrationFromTheAppPassesTheInstallationsRefusalOn) {
  configure("<item key='sj1generalUrl' value='" + sim->base() + "/fn'/>");
  sim->script("{\"1102898\":" + jqimHttpReply({}, "-9") + "}");
  std::optional<std::pair<int64_t, std::string>> r;
  JQIMSDKManager::registerFromApp("k", [&](int64_t code, const std::string& text) { r = {code, text}; });
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  EXPECT_EQ(*r, std::make_pair(int64_t(-9), std::string("refused")));
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1102898");
  EXPECT_EQ(f["client_token"], JQIMSDKManager::imUDID());
  EXPECT_EQ(f["cust_code"], JQIMSDKManager::imUDID());
}

using SdkAnswer = std::optional<std::pair<int64_t, std::string>>;

TEST_F(JQIMSDKManagerHttpTest, StartCachesTheKeyAndTypeAndAnswersAtOnce) {
  configure("<item key='sj1generalUrl' value='" + sim->base() + "/fn'/>");
  struct Case {
    const char* name;
    std::optional<std::string> cachedKey, givenKey;
    int64_t appType;
    bool boundAfter;
    const char* typeText;
  };
  const Case cases[] = {
      {"the same key keeps the binding", "k", "k", 1, true, "customer"},
      {"another key forgets it", "k", "other", 2, false, "customer"},
      {"no key removes the cached one and keeps the flag", "k", std::nullopt, 0, true, "service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearLog();
    JQIMCacheHelper::setValue(c.cachedKey ? ns::Value(*c.cachedKey) : ns::Value(), "SDK_APP_KEY");
    JQIMCacheHelper::setBool(true, "SDK_IS_BIND_USER");
    SdkAnswer r;
    JQIMSDKManager::start(c.givenKey, c.appType, [&](int64_t code, const std::string& text) { r = {code, text}; });
    ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
    EXPECT_EQ(*r, std::make_pair(int64_t(0), std::string("初始化成功")));
    EXPECT_EQ(JQIMSDKManager::isBindUser(), c.boundAfter);
    EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_APP_TYPE_KEY").stringValue(), c.typeText);
    const ns::Value key = JQIMCacheHelper::valueForKey("SDK_APP_KEY");
    EXPECT_EQ(key.isText() ? std::optional<std::string>(key.text()) : std::nullopt, c.givenKey);
    // The device identifier goes up as the installation's token; the answer does not wait for it.
    ASSERT_TRUE(waitForRequests("/fn", 1));
    auto f = lastFields();
    EXPECT_EQ(f["funcNo"], "1102893");
    EXPECT_EQ(f["deviceToken"], JQIMSDKManager::imUDID());
  }
}

// The platform on the HTTP test server, the IM server scripted (alice, "pw"): a binding
// runs the platform user fetch, the IM login and the conversation load.
class JQIMSDKManagerBindingTest : public JQIMSDKManagerHttpTest {
 protected:
  void SetUp() override {
    JQIMSDKManagerHttpTest::SetUp();
    if (IsSkipped()) return;
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
    imsim = jqimStartImsim(bundle, {},
                           "<item key='generalUrl' value='" + sim->base() + "/fn'/><item key='sj1generalUrl' value='" +
                               sim->base() + "/fn'/><item key='pushRsaModulus' value='" + kSdkTestModulus + "'/>");
    JQIMCacheHelper::setValue(ns::Value("customer"), "SDK_APP_TYPE_KEY");
  }
  void TearDown() override {
    // The logout's end (106) comes once the messages it read are stored: a case that left
    // before it would have the next case's login take it for its own failure.
    bool loggedOut = false;
    JQIMManager::shareInstance()->loginOut([&](const JQIMResultVoRef&) { loggedOut = true; });
    EXPECT_TRUE(waitFor([&] { return loggedOut; }));
    xmpp::XMPPStream::resetReachabilityProbe();
    JQIMSDKManagerHttpTest::TearDown();
  }
  static std::string aliceRow(const std::string& puid) {
    return jqimHttpReply(ns::Array{ns::Dictionary{
        {"uid", "alice"}, {"pwd", "pw"}, {"puid", puid}, {"nick_name", "Alice"}, {"invoke_ofserver", "0"}}});
  }
  SdkAnswer bind(const std::optional<std::string>& code) {
    SdkAnswer r;
    JQIMSDKManager::bindingUser("k", code, [&](int64_t c, const std::string& text) { r = {c, text}; });
    EXPECT_TRUE(waitFor([&] { return r.has_value(); }));
    return r;
  }
  // The requests but the IM login's own (session key, push preferences).
  std::vector<std::string> platformCalls() const {
    std::vector<std::string> out;
    for (const auto& no : funcNos())
      if (no != "1003027" && no != "1003004") out.push_back(no);
    return out;
  }
  std::unique_ptr<kvx::testing::ChildProcess> imsim;
};

TEST_F(JQIMSDKManagerBindingTest, ANamedBindingLogsInAndEndsWithTheConversationLoad) {
  struct Case {
    const char* name;
    std::optional<std::string> cachedPuid;
    const char* conversations;  // the 1003047 answer's error number
    bool changed;
    const char* text;
  };
  const Case cases[] = {
      {"a new platform user", "P-0", "0", true, "漫游数据成功，登录成功"},
      {"the same user, the load failing", "P-7", "-3", false, "登录成功漫游数据失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearLog();
    JQIMCacheHelper::setBool(false, "SDK_IS_BIND_USER");
    JQIMSDKManager::setLoginUserPuid(c.cachedPuid);
    sim->script("{\"1102897\":" + aliceRow("P-7") + ",\"1003047\":" + jqimHttpReply({}, c.conversations) + "}");
    auto r = bind("C-123");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, std::make_pair(int64_t(0), std::string(c.text)));
    EXPECT_TRUE(JQIMSDKManager::isBindUser());
    EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), "P-7");
    EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_LOGINUSER_USERNAME").stringValue(), "alice");
    EXPECT_EQ(JQIMCacheHelper::boolForKey("SDK_NEEDCHANGEUSERBINGD_TOKEN"), c.changed);
    // The fetch first; then the login's own follow-ups (the user query, and the push
    // preferences again only for a changed user) go out beside the load, in any order, the
    // preferences maybe still on their way when the binding answers.
    ASSERT_TRUE(answersHandled());
    const auto seen = sim->requests("/fn");
    std::vector<std::string> nos;
    for (const auto& q : seen) nos.push_back(q.fields()["funcNo"]);
    ASSERT_GE(nos.size(), 2u);
    EXPECT_EQ(nos.front(), "1102897");
    const auto load = std::find(nos.begin(), nos.end(), "1003047");
    ASSERT_NE(load, nos.end());
    EXPECT_EQ(std::count(nos.begin(), nos.end(), "1003047"), 1);
    EXPECT_EQ(std::count(nos.begin(), nos.end(), "1003004"), c.changed ? 1 : 0);
    auto fetch = seen.at(0).fields();
    // The binding sends the client token in clear and the customer code only encrypted.
    EXPECT_EQ(fetch["client_token"], JQIMSDKManager::imUDID());
    EXPECT_EQ(fetch["cust_code"], JQIMCacheHelper::valueForKey("SDK_CUST_CODE").stringValue());
    EXPECT_EQ(fetch["cust_code"].size(), 256u);
    EXPECT_EQ(fetch.count("password"), 0u);
    EXPECT_EQ(seen.at(0).body.find("C-123"), std::string::npos);
    EXPECT_EQ(seen.at(size_t(load - nos.begin())).fields()["role"], "customer");
    // The next case binds as soon as the stream is gone, while this logout's end is still
    // being stored: that end must not fail the new login.
    JQIMManager::shareInstance()->loginOut();
    ASSERT_TRUE(waitFor([] { return !JQIMManager::shareInstance()->isConnect(); }));
  }
}

TEST_F(JQIMSDKManagerBindingTest, PlatformRefusalsPassOnAndAnEmptyFetchIsAnUnknownUser) {
  sim->script("{\"1102897\":[" + jqimHttpReply({}, "-110289701") + "," + jqimHttpReply({}) + "]}");
  JQIMCacheHelper::setBool(false, "SDK_IS_BIND_USER");
  auto r = bind("C-1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, kJQIMUnknownPushUser);
  EXPECT_FALSE(JQIMSDKManager::isBindUser());

  // A success without the user's row binds nobody: the caller hears so (and can go on as a
  // guest) instead of waiting for a login that never comes.
  auto empty = bind("C-1");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, std::make_pair(kJQIMUnknownPushUser, std::string("推送平台无此用户")));
  EXPECT_FALSE(JQIMSDKManager::isBindUser());
  EXPECT_EQ(funcNos(), (std::vector<std::string>{"1102897", "1102897"}));
}

TEST_F(JQIMSDKManagerBindingTest, AGuestBindingLeavesTheCustomerAndUnbindingForgetsIt) {
  // The guest path keeps what a customer binding left.
  JQIMCacheHelper::setValue(ns::Value("code-cipher"), "SDK_CUST_CODE");
  JQIMCacheHelper::setBool(true, "SDK_IS_BIND_USER");
  JQIMCacheHelper::setValue(ns::Value("k"), "SDK_APP_KEY");
  sim->script("{\"1102899\":" + aliceRow("G-1") + ",\"1003047\":" + jqimHttpReply({}) + "}");
  auto r = bind("");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, std::make_pair(int64_t(0), std::string("漫游数据成功，登录成功")));
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_CUST_CODE").stringValue(), "code-cipher");
  EXPECT_TRUE(JQIMSDKManager::isBindUser());
  EXPECT_EQ(JQIMSDKManager::getTouristAccountPuid(), "G-1");
  EXPECT_EQ(platformCalls(), (std::vector<std::string>{"1102899", "1003047"}));
  ASSERT_TRUE(JQIMManager::shareInstance()->isConnect());

  // Unbinding: the logout succeeds, the customer is forgotten, a guest is bound again.
  sim->clearLog();
  SdkAnswer u;
  JQIMSDKManager::unBindingUser(0, [&](int64_t c, const std::string& t) { u = {c, t}; });
  ASSERT_TRUE(waitFor([&] { return u.has_value(); }));
  EXPECT_EQ(u->first, 0);
  EXPECT_FALSE(JQIMCacheHelper::valueForKey("SDK_CUST_CODE").isText());
  EXPECT_FALSE(JQIMSDKManager::isBindUser());
  EXPECT_EQ(platformCalls(), (std::vector<std::string>{"1102899", "1003047"}));
  EXPECT_EQ(sim->requests("/fn").at(0).fields()["app_key"], "k");
}

}  // namespace
