// The messaging screens' rows: the messaging root made once, kept by the application's
// delegate and pushed on the current tab unless it is already on top.
#include "JQIMRoutes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kvxAppRoutes.h"
#include "kvxRouteRowsTestSupport_test.h"
#include "kvxSelector.h"
#include "ui/ViewController.h"

namespace {

// The selectors in SetUp are registered under this class name, so the two strings have to stay
// equal for "contr" and "setContr:" to be found.
class JQIMRoutesDelegate : public ns::Object {
 public:
  std::string className() const override { return "kvxMobileAppAppDelegate"; }
};

// Plays the application around the route: kept is the delegate's stored root, made counts how
// often the factory ran, and nav is the current tab with one screen on it.
struct MessagingRoutes : ::testing::Test {
  kvxRegistryScope registry;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<JQIMRoutesDelegate> delegate = std::make_shared<JQIMRoutesDelegate>();
  ns::Value kept;
  int made = 0;

  void SetUp() override {
    nav = std::make_shared<ui::NavigationController>(std::make_shared<kvxNamedTestScreen>("HomeRoot"));
    kvxSetCurrentNavController(nav);
    kvxRegisterClass("JQIMRootViewController", "UIViewController", [this] {
      ++made;
      return std::make_shared<kvxNamedTestScreen>("JQIMRootViewController");
    });
    kvxRegisterSelector("kvxMobileAppAppDelegate", "contr", [this](ns::Object&, const ns::Array&) { return kept; });
    kvxRegisterSelector("kvxMobileAppAppDelegate", "setContr:", [this](ns::Object&, const ns::Array& a) {
      kept = a.at(0);
      return ns::Value();
    });
    kvxSetAppDelegateHandler([this] { return delegate; });
  }
  void TearDown() override {
    // The handler captures this fixture, so it is taken out before the fixture is destroyed.
    kvxSetAppDelegateHandler(nullptr);
    kvxSetCurrentNavController(nullptr);
  }
  // The rows are built anew for each call, so what carries over from one send to the next is kept
  // and the stack, not the table.
  static bool send(int64_t n) { return kvxRunRouteRow(JQIMScreenRoutes(), n); }
  std::string names() const { return kvxStackNames(*nav); }
};

TEST_F(MessagingRoutes, TheRowsAreTheHooksAndNameTheirFile) {
  const auto rows = JQIMScreenRoutes();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].part, kvxRouteHookPart);
  EXPECT_EQ(rows[0].order, kvxRouteOrder::Hook);
  EXPECT_EQ(rows[0].login, kvxRouteLogin::None);
  EXPECT_EQ(rows[0].where, "class/im/JQIMRoutes.cpp");
}

// The second send gets the first root back through "contr" and finds its class name on top, so
// neither the factory nor a push runs again.
TEST_F(MessagingRoutes, MessagingRootIsKeptByTheAppDelegateAndPushedOnce) {
  EXPECT_TRUE(send(5813));
  auto root = nav->topViewController();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->className(), "JQIMRootViewController");
  // Compares pointers: the delegate holds the very screen that was pushed.
  EXPECT_EQ(kept.object(), root);
  EXPECT_TRUE(root->hidesBottomBarWhenPushed);
  EXPECT_TRUE(send(5813));  // already on top: nothing more
  EXPECT_EQ(names(), "HomeRoot,JQIMRootViewController");
  EXPECT_EQ(made, 1);
}

// send still answers true because the row's handler ran, even though it returned early for want of
// a tab. names() reads the fixture's own nav, which is no longer the current one.
TEST_F(MessagingRoutes, WithoutADelegateOrATabTheRowStillTakesTheNumber) {
  kvxSetAppDelegateHandler(nullptr);
  kvxSetCurrentNavController(nullptr);
  EXPECT_TRUE(send(5813));
  EXPECT_EQ(made, 1);  // made, kept nowhere, pushed nowhere
  EXPECT_EQ(names(), "HomeRoot");
}

}  // namespace
