/*
 * Checks the base screen in two ways: a subclass that records each data change shows that view
 * data is kept as a copy and can be cleared, and a real navigation stack shows that the content is
 * laid out below the bar, next to a plain controller that is not.
 */
#include "JQIMBaseViewController.h"

#include <gtest/gtest.h>

#include "JQIMScreenBaseTestSupport_test.h"
#include "ui/ViewController.h"

namespace {

// A subclass that acts on new data after storing it, as the root and list screens do.
struct JbvcListScreen : JQIMBaseViewController {
  std::vector<std::string> actions;
  void setViewDataInfo(std::optional<ns::Dictionary> info) override {
    // Stored first, so that the line below reads the new data through viewDataInfo() and not the
    // previous data.
    JQIMBaseViewController::setViewDataInfo(std::move(info));
    actions.push_back(viewDataInfo() ? viewDataInfo()->get("stateActionType").stringValue() : "none");
  }
};

}  // namespace

TEST(JQIMBaseViewController, ViewDataIsACopyAndNoneClearsIt) {
  auto screen = std::make_shared<JbvcListScreen>();
  EXPECT_FALSE(screen->viewDataInfo());
  ns::Dictionary payload{{"stateActionType", "1"}, {"stateActionValue", "https://example.test/a"}};
  screen->setViewDataInfo(payload);
  // Changes to the caller's dictionary after the call must not reach the screen, which still
  // answers "1" and the removed address.
  payload.set("stateActionType", "2");
  payload.remove("stateActionValue");
  ASSERT_TRUE(screen->viewDataInfo());
  EXPECT_EQ(screen->viewDataInfo()->get("stateActionType"), ns::Value("1"));
  EXPECT_EQ(screen->viewDataInfo()->get("stateActionValue"), ns::Value("https://example.test/a"));
  screen->setViewDataInfo(std::nullopt);
  EXPECT_FALSE(screen->viewDataInfo());
  EXPECT_EQ(screen->actions, (std::vector<std::string>{"1", "none"}));
}

TEST(JQIMBaseViewController, ContentStartsBelowTheNavigationBar) {
  uitest::Screen s;
  auto screen = std::make_shared<JQIMBaseViewController>();
  auto plain = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(screen);
  ui::setRootViewController(*s.window, nav);
  s.driver.settle();
  EXPECT_EQ(screen->edgesForExtendedLayout, ui::RectEdgeNone);
  // The view starts 64 points down and keeps the other 603 of the 667.
  EXPECT_TRUE(jqimsb::rectNear(screen->view()->frame(), cg::Rect(0, 64, 375, 667 - 64)));
  // A plain screen runs under the translucent bar.
  nav->pushViewController(plain, false);
  s.driver.settle();
  EXPECT_TRUE(jqimsb::rectNear(plain->view()->frame(), cg::Rect(0, 0, 375, 667)));
}
