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
