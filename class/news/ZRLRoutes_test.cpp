// The news screens' rows: the news root and the dragon-tiger list pushed on the current tab
// when the app has their screens, else left to the router.
#include "ZRLRoutes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "ui/ViewController.h"

namespace {

// A screen known by the name it was made under.
class ZRLRoutesScreen : public ui::ViewController {
 public:
  explicit ZRLRoutesScreen(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

struct NewsRoutes : ::testing::Test {
  kvxRegistryScope registry;
  std::shared_ptr<ui::NavigationController> nav;

  void SetUp() override {
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ZRLRoutesScreen>("HomeRoot"));
    kvxSetCurrentNavController(nav);
  }
  void TearDown() override {
    kvxSetCurrentNavController(nullptr);
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey("ZK_SaveUIDKey");
  }
  static void registerScreen(const std::string& name) {
    kvxRegisterClass(name, "UIViewController", [name] { return std::make_shared<ZRLRoutesScreen>(name); });
  }
  static bool send(int64_t n) {
    for (const kvxRouteEntry& row : ZRLScreenRoutes())
      for (const kvxRouteRange& r : row.numbers)
        if (n >= r.first && n <= r.last) return row.run(n, ns::Value(), ns::Value());
    return false;
  }
  std::string names() const {
    std::string out;
    for (const auto& vc : nav->viewControllers()) out += (out.empty() ? "" : ",") + vc->className();
    return out;
  }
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
