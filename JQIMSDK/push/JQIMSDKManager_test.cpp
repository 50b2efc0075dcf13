// This installation's facts kept for the push platform: the device identifier, the app
// type text, the platform user ids and the flags.
#include "JQIMSDKManager.h"

#include <gtest/gtest.h>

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

  // A successful binding in tests caches the id it was given.
  JQIMSDKManager::setPuidAfterBinding("P-2");
  std::optional<int64_t> result;
  JQIMSDKManager::bindingUser("key", "u", [&](int64_t r) { result = r; });
  EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), "P-2");
  JQIMSDKManager::setLoginUserPuid(std::nullopt);
  EXPECT_EQ(JQIMSDKManager::getLoginUserPuid(), std::nullopt);
}

#include <filesystem>
#include <fstream>

#include "JQIMHttpEngineServices.h"
#include "JQIMHttpTestSupport_test.h"
#include "foundation/AppHome.h"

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
  gcd::runMainLoopFor(std::chrono::milliseconds(100));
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

}  // namespace
