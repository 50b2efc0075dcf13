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

}  // namespace
