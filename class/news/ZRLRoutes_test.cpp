// The news screens' rows: the news root and the dragon-tiger list pushed on the current tab
// when the app has their screens, else left to the router.
#include "ZRLRoutes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxRouteRowsTestSupport_test.h"
#include "kvxSelector.h"
#include "ui/ViewController.h"

namespace {

struct NewsRoutes : ::testing::Test {
  kvxRegistryScope registry;
  std::shared_ptr<ui::NavigationController> nav;

  void SetUp() override {
    nav = std::make_shared<ui::NavigationController>(std::make_shared<kvxNamedTestScreen>("HomeRoot"));
    kvxSetCurrentNavController(nav);
  }
  void TearDown() override {
    kvxSetCurrentNavController(nullptr);
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey("ZK_SaveUIDKey");
  }
  static void registerScreen(const std::string& name) {
    kvxRegisterClass(name, "UIViewController", [name] { return std::make_shared<kvxNamedTestScreen>(name); });
  }
  static bool send(int64_t n) { return kvxRunRouteRow(ZRLScreenRoutes(), n); }
  std::string names() const { return kvxStackNames(*nav); }
};

TEST_F(NewsRoutes, TheRowsAreTheHooksAndNameTheirFile) {
  const auto rows = ZRLScreenRoutes();
  ASSERT_EQ(rows.size(), 2u);
  for (const kvxRouteEntry& row : rows) {
    EXPECT_EQ(row.part, kvxRouteHookPart);
    EXPECT_EQ(row.order, kvxRouteOrder::Hook);
    EXPECT_EQ(row.login, kvxRouteLogin::None);
    EXPECT_EQ(row.where, "class/news/ZRLRoutes.cpp");
  }
}

TEST_F(NewsRoutes, TheNewsRootOnTheCurrentPageWhenTheAppHasIt) {
  // Not registered: the number is left to the router.
  EXPECT_FALSE(send(10005));
  EXPECT_EQ(names(), "HomeRoot");
  registerScreen("ZRLNews");
  EXPECT_TRUE(send(10005));
  EXPECT_EQ(names(), "HomeRoot,ZRLNews");
}

TEST_F(NewsRoutes, DragonTigerListHostElseItsHomeAlone) {
  // Nothing registered: the number is left to the router.
  EXPECT_FALSE(send(10000));
  // The list home alone, made for no host and the user id the news screens keep.
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("uid-9"), "ZK_SaveUIDKey");
  ns::Array args;
  int homes = 0;
  registerScreen("ZRLWinnersHomeController");
  kvxRegisterClassSelector("ZRLWinnersHomeController", "shareVCWithZRLDelegate:UserID:", [&](const ns::Array& a) {
    args = a;
    ++homes;
    return ns::Value(kvxCreateObject("ZRLWinnersHomeController"));
  });
  EXPECT_TRUE(send(10000));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_TRUE(args[0].isNull());
  EXPECT_EQ(args[1], ns::Value("uid-9"));
  ASSERT_TRUE(nav->topViewController());
  EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed);
  EXPECT_EQ(names(), "HomeRoot,ZRLWinnersHomeController");
  // The host screen when the app has one.
  registerScreen("ZRLWinners");
  EXPECT_TRUE(send(10000));
  EXPECT_EQ(names(), "HomeRoot,ZRLWinnersHomeController,ZRLWinners");
  EXPECT_EQ(homes, 1);
}

}  // namespace
