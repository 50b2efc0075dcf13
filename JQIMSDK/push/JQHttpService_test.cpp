// The push platform's client against the HTTP test server (plain and TLS base URLs).
#include "JQHttpService.h"

#include <gtest/gtest.h>

#include "JQCacheHelper.h"
#include "JQIMCacheHelper.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMSDKManager.h"
#include "ui/ApplicationDelegate.h"
#include "JQIMSecretStore.h"
#include "XMPPStream.h"
#include "foundation/Log.h"

namespace {

class JQHttpServiceTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    if (IsSkipped()) return;
    bundle.put("pin.der", sim->certDer());
    platform();
    service = JQHttpService::make();  // its helper reads the pinned certificate
    // No XMPP server listens at the configured address: the IM login fails at once.
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override { xmpp::XMPPStream::resetReachabilityProbe(); }
  // Plain HTTP for the platform, TLS (pinned) for the IM server's registration.
  void platform(const std::string& extra = "") {
    configure("<item key='sj1generalUrl' value='" + sim->base() + "/fn'/><item key='ofHttpUrl' value='" +
              sim->tlsBase() + "/fn'/><item key='selfCertificatePath' value='pin.der'/>" + extra);
  }
  JQIMResultVo wait(const std::function<void(JQIMResultCallBack)>& call) {
    std::optional<JQIMResultVo> r;
    call([&](const JQIMResultVo& v) { r = v; });
    EXPECT_TRUE(waitFor([&] { return r.has_value(); }));
    return r.value_or(JQIMResultVo{});
  }
  static std::vector<std::string> keysOf(const JQIMHttpRecord& r) {
    std::vector<std::string> keys;
    // The body's own order.
    size_t start = 0;
    while (start < r.body.size()) {
      size_t amp = r.body.find('&', start);
      std::string pair = r.body.substr(start, amp - start);
      keys.push_back(ns::percentDecode(pair.substr(0, pair.find('=')), true).value_or("?"));
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
    return keys;
  }
  std::shared_ptr<JQHttpService> service;
};

TEST(JQHttpServiceUrl, OnlyHttpsOrLoopback) {
  const std::pair<const char*, bool> cases[] = {
      {"https://push.example.com/fn", true}, {"HTTPS://push.example.com", true},
      {"http://127.0.0.1:8080/fn", true},    {"http://localhost/fn", true},
      {"http://[::1]:80/fn", true},          {"http://push.example.com/fn", false},
      {"http://127.example.com/fn", false},  {"ftp://127.0.0.1/fn", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(JQHttpService::isAllowedUrl(url), ok) << url;
}

TEST_F(JQHttpServiceTest, CommonFieldsComeFirstInTheirOrder) {
  JQIMCacheHelper::setValue(ns::Value("cached-key"), "SDK_APP_KEY");
  JQIMCacheHelper::setValue(ns::Value("customer"), "SDK_APP_TYPE_KEY");
  wait([&](JQIMResultCallBack cb) { service->getUser("k1", "udid-1", "C1", "", cb); });
  auto seen = sim->requests("/fn");
  ASSERT_EQ(seen.size(), 1u);
  auto keys = keysOf(seen[0]);
  // mac and networkType depend on the machine; the rest is fixed.
  std::vector<std::string> fixed;
  for (const auto& k : keys)
    if (k != "mac" && k != "networkType" && k != "flowNo") fixed.push_back(k);
  EXPECT_EQ(fixed, (std::vector<std::string>{"deviceId", "deviceType", "osVersion", "appVersion", "sdkVersion",
                                             "deviceBrand", "deviceCompany", "app_key", "app_type", "funcNo",
                                             "client_token", "cust_code"}));
  auto f = seen[0].fields();
  EXPECT_EQ(f["deviceId"], JQIMSDKManager::imUDID());
  EXPECT_EQ(f["deviceType"], "ios");
  EXPECT_EQ(f["sdkVersion"], "34");
  EXPECT_EQ(f["deviceCompany"], "Apple Inc.");
  EXPECT_EQ(f["app_key"], "k1");  // the call's own replaces the cached one in place
  EXPECT_EQ(f["funcNo"], "1102897");
  EXPECT_FALSE(f.count("password"));  // empty: not sent
  EXPECT_FALSE(f.count("longitude"));
}

TEST_F(JQHttpServiceTest, BlankAndAbsentValuesFollowEachFieldsRule) {
  struct Case {
    const char* name;
    std::optional<std::string> cachedKey;
    std::optional<std::string> appKey;
    std::optional<std::string> udid;
    std::optional<std::string> sentKey;  // nullopt: no "app_key"
    bool sentToken;
  };
  const Case cases[] = {
      {"blank key, cached one goes out", "cached", "   ", "u", "cached", true},
      {"blank key, nothing cached", std::nullopt, " \t", "u", std::nullopt, true},
      {"absent unconditional field is left out", std::nullopt, "k", std::nullopt, "k", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearLog();
    if (c.cachedKey) {
      JQIMCacheHelper::setValue(ns::Value(*c.cachedKey), "SDK_APP_KEY");
    } else {
      JQIMCacheHelper::removeObjectForKey("SDK_APP_KEY");
    }
    wait([&](JQIMResultCallBack cb) { service->getUser(c.appKey, c.udid, "C", "pw", cb); });
    auto f = lastFields();
    EXPECT_EQ(f.count("app_key") ? std::optional<std::string>(f["app_key"]) : std::nullopt, c.sentKey);
    EXPECT_EQ(f.count("client_token") > 0, c.sentToken);
    EXPECT_EQ(f["password"], "pw");
  }
  // Registration sends the blanks as they are and caches the type (none: removed).
  JQIMCacheHelper::setValue(ns::Value("customer"), "SDK_APP_TYPE_KEY");
  sim->clearLog();
  wait([&](JQIMResultCallBack cb) { service->initData("tok", "  ", std::nullopt, "C", cb); });
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1102898");
  EXPECT_EQ(f["app_key"], "  ");
  EXPECT_FALSE(f.count("app_type"));
  EXPECT_FALSE(JQHttpService::app_type());
}

TEST_F(JQHttpServiceTest, LocationFieldsOnlyWithPostionOne) {
  platform("<item key='postion' value='1'/>");
  wait([&](JQIMResultCallBack cb) { service->getCommonAllocation(cb); });
  // No location was ever fixed: none of the four fields.
  auto f = lastFields();
  for (const char* k : {"longitude", "latitude", "address", "city"}) EXPECT_FALSE(f.count(k)) << k;
}

TEST_F(JQHttpServiceTest, APlainAddressElsewhereIsRefusedWithoutARequest) {
  configure("<item key='sj1generalUrl' value='http://push.example.com/fn'/>");
  auto r = wait([&](JQIMResultCallBack cb) { service->getUser("k", "u", "C", "secret", cb); });
  EXPECT_EQ(r.errorNo, -1);
  EXPECT_FALSE(r.errorInfo.empty());
  EXPECT_TRUE(sim->requests("/fn").empty());
}

TEST_F(JQHttpServiceTest, AFailedGuestStartRestoresThePreviousGuest) {
  JQIMCacheHelper::setValue(ns::Value("guest-old"), "SDK_TouristAccount");
  JQIMSDKHelper::setLoginUserName("someone");
  sim->script("{\"1102899\":" + jqimHttpReply({}, "-3") + "}");
  auto r = wait([&](JQIMResultCallBack cb) { service->start("k", cb); });
  EXPECT_EQ(r.errorNo, -3);
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "guest-old");
}

TEST_F(JQHttpServiceTest, AGuestStartWithoutItsRowIsAFailure) {
  sim->script("{\"1102899\":" + jqimHttpReply({}) + "}");
  auto r = wait([&](JQIMResultCallBack cb) { service->start("k", cb); });
  EXPECT_NE(r.errorNo, 0);
  EXPECT_FALSE(JQIMCacheHelper::valueForKey("SDK_TouristAccount").isText());
  EXPECT_EQ(sim->requests("/fn").size(), 1u);
}

TEST_F(JQHttpServiceTest, TheGuestFlowCachesTheGuestRegistersAndLogsIn) {
  struct Case {
    const char* name;
    std::optional<std::string> cachedPuid;
    const char* invoke;
    const char* registerError;
    bool changed;
    std::vector<std::string> funcs;
  };
  const Case cases[] = {
      {"new user, registered first", "P-0", "1", "0", true, {"1102899", "1102009"}},
      {"same user, straight to the login", "P-9", "0", "0", false, {"1102899"}},
      {"registration refused: no login", std::nullopt, "1", "-7", true, {"1102899", "1102009"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearLog();
    JQIMSDKManager::setLoginUserPuid(c.cachedPuid);
    ns::Array rows{ns::Dictionary{{"uid", "guest-9"},
                                  {"pwd", "guest-secret"},
                                  {"puid", "P-9"},
                                  {"nick_name", "Guest"},
                                  {"invoke_ofserver", c.invoke}}};
    sim->script("{\"1102899\":" + jqimHttpReply(rows) + ",\"1102009\":" + jqimHttpReply({}, c.registerError) + "}");
    std::vector<std::string> logs;
    ns::setLogSink([&](std::string_view line) { logs.emplace_back(line); });
    auto r = wait([&](JQIMResultCallBack cb) { service->start("k", cb); });
    ns::setLogSink(nullptr);
    EXPECT_EQ(funcNos(), c.funcs);
    if (std::string(c.registerError) != "0") {
      EXPECT_EQ(r.errorNo, -7);
    } else {
      EXPECT_NE(r.errorNo, 0);  // the IM login itself fails: no server listens
    }
    EXPECT_EQ(JQIMCacheHelper::boolForKey("SDK_NEEDCHANGEUSERBINGD_TOKEN"), c.changed);
    EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_TouristAccount").stringValue(), "guest-9");
    EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_TouristAccountPUID").stringValue(), "P-9");
    EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), "P-9");
    EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_LOGINUSER_USERNAME").stringValue(), "guest-9");
    EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "guest-9");
    EXPECT_EQ(JQIMSecretStore::secretForKey("IM_SDK_PWD"), "guest-secret");
    EXPECT_EQ(JQCacheHelper::getItemWithKey(ns::Value("IM_SDK_USER")).value_or(ns::Value()).stringValue(),
              "guest-9");
    if (c.funcs.size() > 1) {
      auto reg = sim->requests("/fn").back().fields();
      EXPECT_EQ(reg["uid"], "guest-9");
      EXPECT_EQ(reg["nick_name"], "Guest");
    }
    for (const auto& line : logs) EXPECT_EQ(line.find("guest-secret"), std::string::npos) << line;
  }
}

TEST_F(JQHttpServiceTest, TheDeviceIdentifierStaysOnlyAfterAFailedUpload) {
  sim->script("{\"1102893\":[" + jqimHttpReply({}, "-1") + "," + jqimHttpReply({}) + "]}");
  service->uploadToken("k", "dev-1");
  ASSERT_TRUE(waitFor([&] { return JQCacheHelper::getItemWithKey(ns::Value("SDK_DeviceToken")).has_value(); }));
  EXPECT_EQ(JQCacheHelper::getItemWithKey(ns::Value("SDK_DeviceToken"))->stringValue(), "dev-1");
  EXPECT_EQ(lastFields()["deviceToken"], "dev-1");
  service = JQHttpService::make();  // a fresh helper: the same request is not a duplicate
  service->uploadToken("k", "dev-1");
  ASSERT_TRUE(waitFor([&] { return !JQCacheHelper::getItemWithKey(ns::Value("SDK_DeviceToken")); }));
}

TEST_F(JQHttpServiceTest, HiddenPushAccountsAndAllocationAreCachedFromRows) {
  ns::Array types{ns::Dictionary{{"JID", "a"}, {"status", "0"}}, ns::Dictionary{{"JID", "b"}, {"status", "1"}},
                  ns::Dictionary{{"JID", ""}, {"status", "0"}}};
  sim->script("{\"1102857\":" + jqimHttpReply(types) + ",\"1102160\":[" +
              jqimHttpReply(ns::Array{ns::Dictionary{{"x", "1"}}}) + "," + jqimHttpReply({}, "-2") + "]}");
  wait([&](JQIMResultCallBack cb) { service->pushTypeShowControl(cb); });
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_PUSHITEMNOSHOWDATALISTJID"), ns::Value(ns::Array{ns::Value("a")}));
  wait([&](JQIMResultCallBack cb) { service->getCommonAllocation(cb); });
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_CommonAllocation"), ns::Value(ns::Dictionary{{"x", "1"}}));
  service = JQHttpService::make();
  auto r = wait([&](JQIMResultCallBack cb) { service->getCommonAllocation(cb); });
  EXPECT_EQ(r.errorNo, -2);
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_CommonAllocation"), ns::Value(ns::Dictionary{{"x", "1"}}));
}

TEST_F(JQHttpServiceTest, TheClickReportTakesTheMessageIdItFinds) {
  struct Case {
    const char* name;
    ns::Dictionary payload;
    std::optional<std::string> sent;
  };
  const Case cases[] = {
      {"messageid first", ns::Dictionary{{"messageid", "m1"}, {"stateActionExt", ns::Dictionary{{"mid", "m2"}}}}, "m1"},
      {"else the action's mid", ns::Dictionary{{"stateActionExt", ns::Dictionary{{"mid", "m2"}}}}, "m2"},
      {"empty id: nothing", ns::Dictionary{{"messageid", ""}}, std::nullopt},
      {"no id: nothing", ns::Dictionary{{"aps", ns::Dictionary{}}}, std::nullopt},
  };
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Inactive);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearLog();
    bool answered = false;
    JQIMSDKManager::uploadApnsMsgClickEvent(c.payload, [&](const JQIMResultVo&) { answered = true; });
    if (!c.sent) {
      ASSERT_TRUE(answersHandled());
      EXPECT_FALSE(answered);
      EXPECT_TRUE(sim->requests("/fn").empty());
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return answered; }));
    auto f = lastFields();
    EXPECT_EQ(f["funcNo"], "1003052");
    EXPECT_EQ(f["messageId"], *c.sent);
    EXPECT_EQ(f["deviceType"], "2");
    EXPECT_EQ(f["username"], "me");
  }
  // In front nothing is reported.
  sim->clearLog();
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Active);
  bool answered = false;
  JQIMSDKManager::uploadApnsMsgClickEvent(ns::Dictionary{{"messageid", "m9"}}, [&](const JQIMResultVo&) {
    answered = true;
  });
  ASSERT_TRUE(answersHandled());
  EXPECT_FALSE(answered);
  EXPECT_TRUE(sim->requests("/fn").empty());
}

TEST_F(JQHttpServiceTest, TheInterfaceHelpersCallsAndStore) {
  auto helper = JQIMInterfaceHelper::sharedInstance();
  EXPECT_FALSE(helper->setValueForKeyData(ns::Value("x"), ""));
  EXPECT_FALSE(helper->setValueForKeyData(ns::Value(), "k"));
  EXPECT_TRUE(helper->setValueForKeyData(ns::Value("a"), "k1"));
  EXPECT_TRUE(helper->setValueForKeyData(ns::Value("b"), "k2"));
  EXPECT_EQ(helper->valueForKeyData("k1"), ns::Value("a"));
  EXPECT_FALSE(helper->valueForKeyData(kJQIMKefuUserDataKey));

  sim->script("{\"1102242\":" + jqimHttpReply({}, "-4") + "}");
  std::optional<std::pair<int64_t, std::string>> rated;
  JQIMInterfaceHelper::evaluationSatisfaction("s1", "sid", "cid", "5", "满意", "P-agent", "P-me", "",
                                              [&](int64_t code, const std::string& text) { rated = {code, text}; });
  ASSERT_TRUE(waitFor([&] { return rated.has_value(); }));
  EXPECT_EQ(rated->first, -4);
  EXPECT_EQ(rated->second, "refused");
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1102242");
  EXPECT_EQ(f["sessionkey"], "-1");
  EXPECT_EQ(f["describe"], "满意");
  EXPECT_EQ(f["cpuid"], "P-me");
  EXPECT_EQ(f["msgId"], "");

  JQIMCacheHelper::setValue(ns::Value("cached-key"), "SDK_APP_KEY");
  std::optional<int64_t> alert;
  JQIMInterfaceHelper::subscribeStockInfo(std::nullopt, "880001", "600000", "10", "8", "5", "5",
                                          [&](int64_t code, const std::string&, const JQIMResultVo&) { alert = code; });
  ASSERT_TRUE(waitFor([&] { return alert.has_value(); }));
  f = lastFields();
  EXPECT_EQ(f["funcNo"], "1102011");
  EXPECT_EQ(f["stock_code"], "600000");
  EXPECT_FALSE(f.count("app_key"));  // none given: none sent, even with one cached
}

}  // namespace
