#include "kvxUserData.h"

#include <gtest/gtest.h>

#include "kvxJYLoginInfo.h"

TEST(kvxUserData, TokenTableBounds) {
  auto u = kvxUserData::getShareClass();
  u->setAccountToken("T", 10, 10);
  u->setAccountToken("X", 11, 1);
  u->setAccountToken("Y", 1, 11);
  EXPECT_EQ(u->getAccountTokenOfKind(10, 10), "T");
  EXPECT_EQ(u->getAccountTokenOfKind(11, 1), "");
  EXPECT_EQ(u->getAccountTokenOfKind(1, 11), "");
  EXPECT_EQ(u->getCanUseTokenOfKind(10), 1);
  u->setAccountToken("A", 10, 1);
  EXPECT_EQ(u->getCanUseTokenOfKind(10), 2);
}

TEST(kvxJYLoginInfo, CurrentLoginAndItsSlot) {
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(-1), nullptr);
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(11), nullptr);
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(3), nullptr);
  auto login = std::make_shared<kvxJYLoginInfo>();
  kvxJYLoginInfo::SetCurJYLoginInfo(3, login);
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(3), login);
  kvxUserData::getShareClass()->setAccountToken("used", 3, 1);
  EXPECT_EQ(login->GetTokenIndex(), 2);  // a slot outside 1 to 10 takes a usable one
  login->setTokenIndex(7);
  EXPECT_EQ(login->GetTokenIndex(), 7);
}
