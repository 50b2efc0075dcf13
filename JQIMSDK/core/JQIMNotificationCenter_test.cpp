// The notification centre's permission test and device token: the printable token text,
// the stored token read once, and the empty token while notifications are not allowed.
#include "JQIMNotificationCenter.h"

#include <gtest/gtest.h>

#include "JQIMCacheHelper.h"
#include "ui/UserNotificationSettings.h"

namespace {

class JQIMNotificationCenterTest : public ::testing::Test {};

}  // namespace

TEST_F(JQIMNotificationCenterTest, TokenText) {
  ns::Data token;
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<uint8_t>(i * 8 + 0xa));
  std::string text = JQIMNotificationCenter::tokenText(token);
  EXPECT_EQ(text.size(), 71u);
  EXPECT_EQ(text.substr(0, 18), "0a121a22 2a323a42 ");
  EXPECT_NE(text.back(), ' ');
  EXPECT_EQ(JQIMNotificationCenter::tokenText({0xab, 0x01}), "ab01");
  EXPECT_EQ(JQIMNotificationCenter::tokenText({}), "");
}

TEST_F(JQIMNotificationCenterTest, StoredTokenAndPermission) {
  auto center = JQIMNotificationCenter::shareInstance();
  EXPECT_EQ(center, JQIMNotificationCenter::shareInstance());
  EXPECT_TRUE(JQIMNotificationCenter::isAllowedNotification());
  EXPECT_EQ(center->cacheToken(), std::nullopt);  // never stored

  center->didRegisterForRemoteNotification(ns::Data(32, 0xff));
  ASSERT_TRUE(center->cacheToken());
  EXPECT_EQ(center->cacheToken()->size(), 71u);
  EXPECT_EQ(JQIMCacheHelper::valueForKey(kJQIMCachePushTokenKey), ns::Value(*center->cacheToken()));

  // A new instance reads the stored text.
  JQIMNotificationCenter::resetForTests();
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken()->size(), 71u);

  ui::setCurrentUserNotificationTypes(0);
  EXPECT_FALSE(JQIMNotificationCenter::isAllowedNotification());
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken(), "");
  ui::setCurrentUserNotificationTypes(4);
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken()->size(), 71u);
}
