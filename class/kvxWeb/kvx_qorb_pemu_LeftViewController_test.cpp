// The side panels in the side-menu container over the tab bar, on the test clock with
// headless page views: the page for the login state, the room left for the main screen,
// the push-message script and pushes that only pass while the container allows them.
#include "kvx_qorb_pemu_LeftViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "KVXAppObj.h"
#include "KVXUIBaseTabBarViewController.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxMineViewController.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxUINavigationController.h"
#include "kvxWebScreenTestSupport_test.h"
#include "kvxWebViewController.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "ui/SideMenu.h"

namespace {

const bool kSidePanelResets = kvx::testing::registerReset("kvx_qorb_pemu_LeftViewController", [] {
  kvxUINavigationController::resetForTests();
  kvxResetAppRoutesForTests();
  KVXAppObj::freeShareInstance();
});

constexpr const char* kSidePanelTable =
    "\"kvxurl_left_nologin\" = \"personal/guest.html\";\n\"kvxurl_left_login\" = \"personal/index.html\";\n";

struct SidePanelTest : kvxWebScreenTest {
  std::shared_ptr<KVXUIBaseTabBarViewController> tabs;
  std::shared_ptr<ui::SideMenuContainer> menu;

  void SetUp() override {
    kvxWebScreenTest::SetUp();
    kvxRegisterWebScreens();
    kvxRegisterTabBarController();
  }
  // The app's wrapping with the switches given, as the start-up does it.
  void start(bool left, bool right, const char* table = kSidePanelTable) {
    if (table) bundle.table("kvxapphttp", table);
    kvxResetResourceCachesForTests();
    auto app = KVXAppObj::getShareInstance();
    app->bLeftPanelEnabled = left;
    app->bRightPanelEnabled = right;
    tabs = std::make_shared<KVXUIBaseTabBarViewController>();
    // A dark main screen, so the strip the container keeps visible shows in the pictures.
    auto mainScreen = std::make_shared<ui::ViewController>();
    mainScreen->view()->setBackgroundColor(cg::Color(0.2, 0.3, 0.45, 1));
    tabs->setViewControllers({kvxUINavigationController::make(mainScreen)});
    tabs->initSideViewController(left, right);
    menu = std::make_shared<ui::SideMenuContainer>(tabs, tabs->pLeftNav, tabs->pRightNav);
    if (left) menu->setSideOffset(ui::SideMenuSide::Left, KVXUIBaseTabBarViewController::kLeftSideOffset, false);
    if (right) menu->setSideOffset(ui::SideMenuSide::Right, KVXUIBaseTabBarViewController::kRightSideOffset, false);
    app->setSideMenuContainer(menu);
    app->setRootTabBarController(tabs);
    ui::setRootViewController(*screen.window, menu);
    screen.driver.settle();
    screen.driver.advance(0.5);  // the panels preload
  }
  kvx_qorb_pemu_LeftViewController& panel(bool left) {
    return dynamic_cast<kvx_qorb_pemu_LeftViewController&>(*(left ? tabs->leftVC : tabs->rightVC));
  }
  static std::string url(const std::string& path) { return kvxlocalHTTPServer::getLocalHttpUrl(path); }
  static bool loaded(web::WebView& view, const std::string& path) { return view.URL().find(path) != std::string::npos; }
};

TEST_F(SidePanelTest, EachSideLeavesItsPartOfTheMainScreenAndShowsTheLoggedOutPage) {
  start(true, true);
  const double w = screen.window->bounds().width();
  auto& left = panel(true);
  auto& right = panel(false);
  EXPECT_TRUE(left.bLeftView);
  EXPECT_FALSE(right.bLeftView);
  ASSERT_TRUE(left.webView && right.webView);
  EXPECT_EQ(left.webView->frame().origin.x, 0);
  EXPECT_EQ(left.webView->frame().width(), w - 30);
  EXPECT_EQ(right.webView->frame().origin.x, 270);
  EXPECT_EQ(right.webView->frame().width(), w - 270);
  EXPECT_TRUE(loaded(*left.webView, "personal/guest.html")) << left.webView->URL();
  EXPECT_TRUE(loaded(*right.webView, "personal/guest.html"));
  // The tab bar opens a side through the container; 30 points of the main screen stay.
  kvxTell(tabs, "ShowLeftVC");
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_EQ(menu->openSideValue(), 2);
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, w - 30);
  EXPECT_TRUE(left.bShowed);
  menu->closeSide(false);
  EXPECT_FALSE(left.bShowed);
  kvxTell(tabs, "ShowRightVC");
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_EQ(menu->openSideValue(), 4);
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, -(w - 270));
}

TEST_F(SidePanelTest, WithoutTheLoggedOutPageTheViewIsEmptyOverItsFullBounds) {
  start(true, false, "\"kvxurl_other\" = \"x.html\";\n");
  auto& left = panel(true);
  ASSERT_TRUE(left.webView);
  EXPECT_EQ(left.webView->frame(), left.view()->bounds());
  EXPECT_TRUE(left.webView->URL().empty());
  EXPECT_FALSE(tabs->rightVC);
  kvxTell(tabs, "ShowRightVC");  // no right panel: nothing opens
  EXPECT_EQ(menu->openSideValue(), 0);
}

TEST_F(SidePanelTest, LoginStatesSwitchThePageAndLogoutReturnsToTheRootFirst) {
  start(true, false);
  auto& left = panel(true);
  left.kvxTradeLogIn();
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/index.html"));
  left.webView->followLink(url("personal/detail.html"));
  screen.driver.settle();
  ASSERT_TRUE(loaded(*left.webView, "personal/detail.html"));
  left.kvxTradeLogOut();
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/guest.html"));
  // The sub-page was left for the root before the logged-out page loaded over it.
  ASSERT_TRUE(left.webView->canGoBack());
  left.webView->goBack();
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/guest.html")) << left.webView->URL();
  // The tab bar's address forwarding reaches the right panel only when it exists.
  tabs->LoadWebURL_bLeft_(url("personal/news.html"), true);
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/news.html"));
}

TEST_F(SidePanelTest, PushMessagesAskThePageForItsMessages) {
  start(true, false);
  auto& left = panel(true);
  auto count = [&] {
    const auto& s = left.webView->evaluatedScripts();
    return std::count(s.begin(), s.end(), std::string("getMessage();"));
  };
  const auto before = count();
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage", ns::Value());
  EXPECT_EQ(count(), before + 1);
  kvxTell(tabs, "ShowLeftVC");  // appearing asks again
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_EQ(count(), before + 2);
}

TEST_F(SidePanelTest, PushesPassOnlyWhileTheContainerAllowsAndWidenThePanel) {
  start(true, false);
  auto& left = panel(true);
  const double w = screen.window->bounds().width();
  menu->openSide(ui::SideMenuSide::Left, false);
  ASSERT_FALSE(menu->isClosed());
  ASSERT_FALSE(menu->ignoresTouches());
  auto dropped = std::make_shared<ui::ViewController>();
  kvxTell(tabs->leftVC, "kvxPushViewController:animated:", {ns::Value(dropped), ns::Value(false)});
  EXPECT_EQ(tabs->pLeftNav->viewControllers().size(), 1u);
  // While the container ignores touches the push goes through and the panel covers the screen.
  menu->view()->setUserInteractionEnabled(false);
  auto pushed = std::make_shared<ui::ViewController>();
  kvxTell(tabs->leftVC, "kvxPushViewController:animated:", {ns::Value(pushed), ns::Value(false)});
  screen.driver.settle();
  EXPECT_EQ(tabs->pLeftNav->topViewController(), pushed);
  EXPECT_EQ(menu->sideOffset(ui::SideMenuSide::Left), 0);
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, w);
  menu->view()->setUserInteractionEnabled(true);
  // Back to the panel's own page: the left side gets its 30 points again, the disabled
  // right side no offset.
  left.OnReturnBack(false);
  screen.driver.settle();
  EXPECT_EQ(tabs->pLeftNav->viewControllers().size(), 1u);
  EXPECT_EQ(menu->sideOffset(ui::SideMenuSide::Left), 30);
  EXPECT_EQ(menu->sideOffset(ui::SideMenuSide::Right), 0);
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, w - 30);
  png("side_panel");
}

}  // namespace
