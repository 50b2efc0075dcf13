// Tab pages by page id, find-or-create, the open-screen lookups, pushes with the side
// panels, modal presentation and the tab page roots.
#include "kvxMainViewController.h"

#include <gtest/gtest.h>

#include "kvxFuctionListObj.h"
#include "kvxSystermTestSupport_test.h"
#include "ui/SideMenu.h"

namespace {

using namespace systest;

struct LookupTest : RouterFixture {
  void SetUp() override {
    RouterFixture::SetUp();
    for (const char* n : {"kvxWebViewController", "kvxMenuViewController_iphone", "kvxUIFenShiViewController_iphone",
                          "KVXIndexViewController", "PLWAFinacingViewController", "kvxTradeMainViewController",
                          "kvxMineViewController", "kvxUIFuctionListViewController", "kvx_qorb_pemu_LeftViewController"})
      registerScreen(n);
    kvxRegisterClass("kvxMineViewController", "kvxWebViewController", [] {
      auto s = std::make_shared<FakeScreen>("kvxMineViewController");
      made().push_back(s);
      return s;
    });
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
  }
  ui::ViewControllerPtr find(const char* cls, int32_t page, const std::string& type, bool reuse, bool* push) {
    auto vc = kvxFindOrCreateViewController(cls, page, type, push, reuse);
    if (vc && *push) kvxCurrentNavController()->pushViewController(vc, true);
    settle();
    return vc;
  }
  // A side menu around the tab bar with a left panel in its own navigation controller.
  std::shared_ptr<ui::SideMenuContainer> sideMenu() {
    auto panel = kvxCreateObjectAs<ui::ViewController>("kvx_qorb_pemu_LeftViewController");
    auto panelNav = kvxUINavigationController::make(panel);
    auto menu = std::make_shared<ui::SideMenuContainer>(tabs, panelNav, nullptr);
    ui::setRootViewController(*screen.window, menu);
    KVXAppObj::getShareInstance()->setSideMenuContainer(menu);
    settle();
    return menu;
  }
};

TEST_F(LookupTest, PageIdsLeadToNavigationControllers) {
  EXPECT_EQ(kvxMainViewController::getNavController(0x10002), quote);
  EXPECT_EQ(kvxMainViewController::getNavController(0x10007), home);
  EXPECT_EQ(kvxMainViewController::getNavController(0x10000), home);
  EXPECT_EQ(kvxMainViewController::getNavController(0x10006), mine);  // no settings tab: the mine page
  EXPECT_EQ(kvxMainViewController::getNavController(0x10003), home);  // none: the current one
  kvxMainViewController::didSelectNavController(0x10004, ns::Value());
  EXPECT_EQ(tabs->selectedViewController(), trade);
  EXPECT_EQ(kvxCurrentNavController(), trade);
}

TEST_F(LookupTest, FindOrCreateNeverTakesTheRootAndDropsWithoutReuse) {
  bool push = false;
  kvxRegisterClass("KVXUIBaseViewController", "UIViewController", [] { return std::make_shared<KVXUIBaseViewController>(); });
  // The root of the home stack is a base screen: asking for that class makes a new one.
  auto a = find("KVXUIBaseViewController", 0x10001, "1", false, &push);
  EXPECT_TRUE(push);
  EXPECT_EQ(home->viewControllers().size(), 2u);
  auto web = find("kvxWebViewController", 0x10001, "3230", false, &push);
  pushPlain(home, "Top");
  // Without reuse the one lower in the stack is dropped and a new one is pushed.
  auto again = find("kvxWebViewController", 0x10001, "3230", false, &push);
  EXPECT_TRUE(push);
  EXPECT_NE(again, web);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,KVXUIBaseViewController,Top,kvxWebViewController");
  EXPECT_EQ(std::count(g_ayOpenedVC.begin(), g_ayOpenedVC.end(), web), 0);
  // With reuse it comes back on top and is not pushed again.
  pushPlain(home, "Top2");
  auto reused = find("kvxWebViewController", 0x10001, "3230", true, &push);
  EXPECT_FALSE(push);
  EXPECT_EQ(reused, again);
  EXPECT_EQ(home->topViewController(), again);
  // Another show type is another screen.
  find("kvxWebViewController", 0x10001, "1", true, &push);
  EXPECT_TRUE(push);
}

TEST_F(LookupTest, FindOrCreateSelectsThePageAndAlwaysReusesTheIntradayChart) {
  bool push = false;
  auto chart = find("kvxUIFenShiViewController_iphone", 0x10002, "3300", false, &push);
  EXPECT_EQ(tabs->selectedViewController(), quote);
  EXPECT_EQ(quote->topViewController(), chart);
  pushPlain(quote, "Other");
  EXPECT_EQ(find("kvxUIFenShiViewController_iphone", 0x10002, "3300", false, &push), chart);
  EXPECT_FALSE(push);
  EXPECT_EQ(names(quote->viewControllers()), "QuoteRoot,Other,kvxUIFenShiViewController_iphone");
  // A screen made for the current page is found again on the page it went to.
  kvxMainViewController::didSelectNavController(0x10001, ns::Value());
  auto cur = find("kvxMenuViewController_iphone", 0x10007, "5", false, &push);
  EXPECT_EQ(getVcShowKind(*cur), 0x10001);  // the page it is shown on
  pushPlain(home, "X");
  find("kvxMenuViewController_iphone", 0x10007, "5", false, &push);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,X,kvxMenuViewController_iphone");
  // Nothing is made of an unregistered class.
  EXPECT_EQ(kvxFindOrCreateViewController("kvxNoSuchScreen", 0x10001, "1", &push, true), nullptr);
}

TEST_F(LookupTest, WithASidePanelOpenFindOrCreateMakesANewScreen) {
  auto menu = sideMenu();
  pushPlain(quote, "Other");
  bool push = false;
  auto chart = find("kvxUIFenShiViewController_iphone", 0x10002, "3300", false, &push);
  menu->openSide(ui::SideMenuSide::Left, false);
  auto second = kvxFindOrCreateViewController("kvxUIFenShiViewController_iphone", 0x10002, "3300", &push, false);
  EXPECT_TRUE(push);
  EXPECT_NE(second, chart);
  EXPECT_EQ(tabs->selectedViewController(), quote);
  EXPECT_EQ(names(quote->viewControllers()), "QuoteRoot,Other,kvxUIFenShiViewController_iphone");
}

TEST_F(LookupTest, OpenScreenLookups) {
  // A one-screen stack answers its root when it is of the class.
  EXPECT_EQ(KVXUIBaseVCMsg::CheckCurrentViewContrllers("KVXUIBaseViewController"), home->topViewController());
  EXPECT_EQ(KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxWebViewController"), nullptr);
  auto web = kvxCreateObjectAs<FakeScreen>("kvxWebViewController");
  home->pushViewController(web, false);
  auto top = pushPlain(home, "Top");
  // Found below the top: moved to the end of the history and out of the stack.
  EXPECT_EQ(KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxWebViewController"), web);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,Top");
  EXPECT_EQ(g_ayOpenedVC.back(), web);
  // Found on top: returned as it is; a class only at the root of a longer stack: none.
  EXPECT_EQ(KVXUIBaseVCMsg::CheckCurrentViewContrllers("KVXUIBaseViewController"), top);
  home->popViewControllerAnimated(false);
  pushPlain(home, "T");
  EXPECT_EQ(KVXUIBaseVCMsg::GetSameClassViewController("KVXUIBaseViewController"), home->topViewController());
  home->popToRootViewControllerAnimated(false);
  home->pushViewController(web, false);
  pushPlain(home, "Above");
  kvxRegisterSelector("kvxWebViewController", "nWebType", [](ns::Object&, const ns::Array&) { return ns::Value(6); });
  KVXUIBaseVCMsg::CheckWebViewControllers(6);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,Above");
}

TEST_F(LookupTest, PushesKeepOrHideTheBottomBar) {
  auto full = std::make_shared<KVXUIBaseViewController>();
  EXPECT_EQ(KVXUIBaseVCMsg::kvxPushViewContrller(full, true, 1), 1);
  settle();
  EXPECT_TRUE(full->hidesBottomBarWhenPushed);
  EXPECT_EQ(home->topViewController(), full);
  auto plain = std::make_shared<KVXUIBaseViewController>();
  KVXUIBaseVCMsg::kvxPushViewContrller(plain, true, 0);
  settle();
  EXPECT_FALSE(plain->hidesBottomBarWhenPushed);
  EXPECT_EQ(home->topViewController(), plain);
}

TEST_F(LookupTest, WithASidePanelOpenTheLeftPanelPushes) {
  auto menu = sideMenu();
  menu->openSide(ui::SideMenuSide::Left, false);
  auto vc = std::make_shared<KVXUIBaseViewController>();
  KVXUIBaseVCMsg::kvxPushViewContrller(vc, true, 0);
  auto panel = lastMade("kvx_qorb_pemu_LeftViewController");
  ASSERT_TRUE(panel->told("kvxPushViewController:animated:"));
  EXPECT_EQ(panel->arg("kvxPushViewController:animated:").object(), vc);
  EXPECT_TRUE(vc->hidesBottomBarWhenPushed);
  // A panel without its own push: its navigation controller takes the screen.
  kvxUnregisterSelector("kvx_qorb_pemu_LeftViewController", "kvxPushViewController:animated:");
  auto other = std::make_shared<KVXUIBaseViewController>();
  KVXUIBaseVCMsg::kvxPushViewContrller(other, true, 1);
  settle();
  EXPECT_EQ(panel->navigationController()->topViewController(), other);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot");
  // The lookups search the open panel's stack.
  EXPECT_EQ(KVXUIBaseVCMsg::CheckCurrentViewContrllers("KVXUIBaseViewController"), other);
}

TEST_F(LookupTest, ModalPresentationAndDismissal) {
  KVXUIBaseVCMsg::IPadPushViewController(home, nullptr);  // nothing
  auto q = std::make_shared<KVXUIBaseViewController>();
  KVXUIBaseVCMsg::IPadPushViewController(home, q);
  settle();
  EXPECT_EQ(q->modalPresentationStyle, ui::ModalPresentationStyle::FormSheet);
  EXPECT_EQ(q->modalTransitionStyle, ui::ModalTransitionStyle::CoverVertical);
  EXPECT_EQ(q->pParentVC.lock(), home->topViewController());
  EXPECT_TRUE(q->isViewVisible());
  // The top screen already presents one: the next is presented from the end of that chain.
  auto r = std::make_shared<KVXUIBaseViewController>();
  KVXUIBaseVCMsg::IPadPushViewController(home, r);
  settle();
  EXPECT_EQ(r->pParentVC.lock(), q);
  EXPECT_EQ(q->presentedViewController(), r);
  EXPECT_TRUE(r->isViewVisible());
  // Dismissal closes the end of the chain.
  KVXUIBaseVCMsg::IPadPopViewControllerEx(nullptr, false, nullptr);
  settle();
  EXPECT_EQ(q->presentedViewController(), nullptr);
  EXPECT_TRUE(q->isViewVisible());
  bool done = false;
  KVXUIBaseVCMsg::IPadPopViewController(home, [&] { done = true; });
  settle();
  EXPECT_TRUE(done);
  EXPECT_FALSE(q->isViewVisible());
  // A plain presenter presents directly.
  auto s = std::make_shared<KVXUIBaseViewController>();
  KVXUIBaseVCMsg::IPadPushViewController(home->topViewController(), s);
  settle();
  EXPECT_TRUE(s->isViewVisible());
}

TEST_F(LookupTest, AnOpenSidePanelThatTakesTouchesKeepsThePresentationBack) {
  auto menu = sideMenu();
  KVXAppObj::getShareInstance()->bLeftPanelEnabled = true;
  menu->openSide(ui::SideMenuSide::Left, false);
  auto q = std::make_shared<KVXUIBaseViewController>();
  KVXUIBaseVCMsg::IPadPushViewController(home, q);
  settle();
  EXPECT_FALSE(q->isViewVisible());
  menu->view()->setUserInteractionEnabled(false);
  KVXUIBaseVCMsg::IPadPushViewController(home, q);
  settle();
  EXPECT_TRUE(q->isViewVisible());
}

KVXPageInfoItemPtr item(uint32_t page, const std::string& rev1 = "", const std::string& name = "") {
  auto i = std::make_shared<KVXPageInfoItem>();
  i->nPageID = page;
  i->pRev1 = rev1;
  i->nsPageName = name;
  return i;
}

TEST_F(LookupTest, TabPageRoots) {
  struct Case {
    uint32_t page;
    const char* root;
    const char* title;
  };
  const Case cases[] = {
      {0x10001, "PLWAFinacingViewController", ""},  {0x10002, "KVXIndexViewController", ""},
      {0x10003, "kvxWebViewController", "发现"},    {0x10004, "kvxTradeMainViewController", "发现"},
      {0x10016, "kvxMineViewController", "发现"},   {0x10006, "kvxWebViewController", "发现"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    auto nav = kvxMainViewController::GetTabBarViewController(0, item(c.page, "发现"), 1);
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->nPageID(), int32_t(c.page));
    auto root = std::dynamic_pointer_cast<FakeScreen>(nav->viewControllers().at(0));
    ASSERT_TRUE(root);
    // Nothing of the page is built before its tab shows it; then its bar is hidden.
    EXPECT_FALSE(nav->isViewLoaded());
    EXPECT_FALSE(root->isViewLoaded());
    nav->view();
    EXPECT_TRUE(root->isViewLoaded());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(root->className(), c.root);
    EXPECT_EQ(getVcShowType(*root), "-3");
    EXPECT_EQ(root->nsTitle(), c.title);
  }
  auto first = lastMade("PLWAFinacingViewController");
  EXPECT_EQ(first->arg("setTitlename:"), ns::Value("发现"));
  EXPECT_EQ(lastMade("KVXIndexViewController")->arg("setKvxTitleType:"), ns::Value(2));
  EXPECT_EQ(lastMade("kvxTradeMainViewController")->arg("setNTitleType:"), ns::Value(258));
  EXPECT_EQ(lastMade("kvxTradeMainViewController")->nMsgType(), 0x10002);
  auto mineRoot = lastMade("kvxMineViewController");
  EXPECT_EQ(mineRoot->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080//mall/project/views/index.html"));
  EXPECT_FALSE(mineRoot->told("setNHeaderType:"));
  // The settings page is the framework's own.
  auto settings = lastMade("kvxWebViewController");
  EXPECT_EQ(settings->arg("setLocalWebURL:"), ns::Value("http://127.0.0.1:8080/service/index.htm"));
  auto plainSettings = kvxMainViewController::GetTabBarViewController(0, item(0x10006), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<FakeScreen>(plainSettings->viewControllers().at(0))->nsTitle(), "系统设置");
  EXPECT_EQ(kvxMainViewController::GetTabBarViewController(0, item(0x10005), 1), nullptr);
  EXPECT_EQ(kvxMainViewController::GetTabBarViewController(0, item(0x10001), 0), nullptr);
  EXPECT_EQ(kvxMainViewController::GetTabBarViewController(0, nullptr, 1), nullptr);
  // Without the application's quote home the framework's menu screen stands in.
  kvxUnregisterClass("KVXIndexViewController");
  auto quotes = kvxMainViewController::GetTabBarViewController(0, item(0x10002), 1);
  auto menu = lastMade("kvxMenuViewController_iphone");
  EXPECT_EQ(quotes->viewControllers().at(0), menu);
  EXPECT_EQ(menu->nMsgType(), 12002);
  EXPECT_EQ(menu->nsTitle(), "其他市场");
  kvxFuctionListObj::getShareInstance()->setBShowMultiAccount(true);
  kvxMainViewController::GetTabBarViewController(0, item(0x10016), 1);
  EXPECT_EQ(lastMade("kvxMineViewController")->arg("setNHeaderType:"), ns::Value(1));
}

TEST_F(LookupTest, AddedTabScreens) {
  auto nav = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
  kvxMainViewController::addViewController(item(0x10004), nav);
  auto list = lastMade("kvxUIFuctionListViewController");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->arg("setProfileName:"), ns::Value("kvxUIStockTradeListSetting"));
  EXPECT_EQ(list->nMsgType(), 12250);
  EXPECT_EQ(nav->topViewController(), list);
  // The trade list replaces the placeholder: nothing is left to go back to.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  kvxMainViewController::addViewController(item(0x10002, "", "行情"), nav);
  EXPECT_EQ(lastMade("KVXIndexViewController")->nsTitle(), "行情");
  kvxMainViewController::addViewController(item(0x10006), nav);
  EXPECT_EQ(nav->topViewController(), lastMade("kvxWebViewController"));
}

}  // namespace
