// The brokerage page screens through the test driver with the local server's real pages
// (headless page views): the swipe-back rule, kind 8's tool bar, title colours, the hidden
// title bar, the close levels, pull-to-refresh and load-more ended by 8802, the refresh
// timer on the test clock, the shortened title and back through the page history.
#include "PLWAWebViewController.h"

#include "kvxWebScreenSimSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "KVXUIBaseTitleView.h"
#include "foundation/NotificationCenter.h"
#include "kvxUIColorPrivate.h"
#include "kvxlocalHTTPServer.h"
#include "ui/RefreshControl.h"
#include "ui/Window.h"

namespace {

struct PlwaTest : kvxwebtest::ScreenOnSimTest {
  std::shared_ptr<PLWAWebViewController> plwa;

  void TearDown() override {
    plwa.reset();
    kvxlocalHTTPServer::freeShareInstance();
    ScreenOnSimTest::TearDown();
  }
  // As the router's 8805 makes it: pushed over `below` first screens.
  void open(const ns::Dictionary& params, const std::string& path = "/plwa/index.html", int64_t secondType = -1,
            int below = 1) {
    plwa = std::make_shared<PLWAWebViewController>();
    plwa->nHasToolbar = 0;
    plwa->nSecondType = secondType;
    plwa->dictWebParams = params;
    plwa->setNMsgType(8805);
    if (const ns::Value* c = params.find("close_url")) plwa->close_url = c->stringValue();
    plwa->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(path));
    nav = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
    for (int i = 1; i < below; ++i) nav->pushViewController(std::make_shared<KVXUIBaseViewController>(), false);
    nav->pushViewController(plwa, false);
    watched = plwa;
    nav->setNavigationBarHidden(true, false);
    kvxSetCurrentNavController(nav);
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
    screen.driver.advance(0.5);
  }
  size_t count(const std::string& script) {
    size_t n = 0;
    for (const auto& p : plwa->pWebView->GetAyWebViews())
      n += static_cast<size_t>(std::count(p->evaluatedScripts().begin(), p->evaluatedScripts().end(), script));
    return n;
  }
  ui::ScrollView& scroll() { return plwa->pWebView->GetAyWebViews().front()->scrollView(); }
};

TEST_F(PlwaTest, SwipeBackOnlyOverTwoScreens) {
  open({});
  auto* pop = nav->interactivePopGestureRecognizer();
  ASSERT_TRUE(pop);
  EXPECT_TRUE(pop->isEnabled());
  EXPECT_EQ(pop->delegate().get(), static_cast<ui::GestureRecognizerDelegate*>(plwa.get()));
  EXPECT_TRUE(plwa->gestureRecognizerShouldBegin(*pop));
  // Another gesture: always.
  ui::PanGestureRecognizer other;
  EXPECT_TRUE(plwa->gestureRecognizerShouldBegin(other));
  // Alone in its stack: no swipe back.
  nav->setViewControllers({plwa}, false);
  EXPECT_FALSE(plwa->gestureRecognizerShouldBegin(*pop));
}

TEST_F(PlwaTest, KindEightHasSixToolBarEntriesOnPhones) {
  EXPECT_EQ(MyWebViewController::MyToolBarItems(8, false),
            (std::vector<std::string>{"首页|3200", "自选|3202", "预警|3701", "资讯|3601", "交易|3818", "服务|5801"}));
  EXPECT_EQ(MyWebViewController::MyToolBarItems(3, true), kvxWebViewController::ToolBarItems(3, true));
  auto my = std::make_shared<MyWebViewController>();
  my->nWebType = 8;
  my->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/plwa/index.html"));
  showScreen(my, true);
  ASSERT_TRUE(loadedAt("/plwa/index.html"));
  EXPECT_EQ(my->nHasToolbar, 1);
  EXPECT_TRUE(screen.driver.findByText("自选"));
  EXPECT_TRUE(screen.driver.findByText("服务"));
  // The page leaves room for the bar.
  const cg::Rect base = my->kvxBaseView()->frame();
  const double th = my->kvxTitleView()->frame().size.height;
  EXPECT_DOUBLE_EQ(my->pWebView->frame().size.height, base.size.height - th - 44);
  png("my_web_kind8_toolbar");
  // A page title: it becomes the title; an empty one shows the main title.
  my->kvxWebView_withTitle(*my->pWebView, "资讯中心");
  EXPECT_EQ(my->nsTitle(), "资讯中心");
}

TEST_F(PlwaTest, TitleColourNeedsABackground) {
  EXPECT_EQ(PLWAWebViewController::titleColorText({{"title_cl", "FF0000"}}), "#FFFFFF");
  EXPECT_EQ(PLWAWebViewController::titleColorText({{"title_cl", "FF0000"}, {"title_bg", "000000"}}), "#FF0000");
  open({{"title_cl", "FF0000"}, {"title_bg", "000000"}, {"title", "理财"}});
  ASSERT_TRUE(plwa->kvxTitleView()->titlelabel());
  EXPECT_EQ(colorToRGBULong(plwa->kvxTitleView()->titlelabel()->textColor()), 0xFF0000u);
  png("plwa_title_red");
}

TEST_F(PlwaTest, HiddenNavBarPutsThePageAtTheTop) {
  open({{"hiddenNavBar", "1"}});
  ASSERT_TRUE(loadedAt("/plwa/index.html"));
  EXPECT_TRUE(plwa->kvxTitleView()->isHidden());
  EXPECT_DOUBLE_EQ(plwa->pWebView->frame().origin.y, 0);
  png("plwa_hidden_nav_bar");
}

TEST_F(PlwaTest, CloseLevels) {
  struct Case {
    const char* level;  // nullptr: absent
    bool preTitle;      // the pre-title button (else right button type 17)
    size_t left;        // screens left in the stack of 4
  } cases[] = {
      {"1", true, 2},   {"-2", true, 3},  {"9", true, 4},      // past the stack: nothing
      {"-2", false, 4}, {"-1", false, 3}, {nullptr, false, 1}, {"9", false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level ? c.level : "absent") + (c.preTitle ? " pre-title" : " right"));
    ns::Dictionary params;
    if (c.level) params.set("close_url", ns::Value(c.level));
    if (c.preTitle) params.set("pre_title_type", ns::Value("17"));
    open(params, "/plwa/index.html", c.preTitle ? -1 : 17, 3);
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    if (c.preTitle) {
      ASSERT_TRUE(plwa->preTitleBtn);
      EXPECT_TRUE(plwa->preTitleBtn->imageForState(ui::ControlStateNormal) != nullptr);
      screen.driver.tap(plwa->preTitleBtn.get());
    } else {
      plwa->OnBtnClickDeal();
    }
    screen.driver.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), c.left);
  }
}

TEST_F(PlwaTest, PullToRefreshAndLoadMoreCallThePageAndEndOn8802) {
  open({{"pull_down_refresh", "1"}, {"pull_down_action", "reload"}, {"pull_up_more", "1"}, {"pull_up_action", "more"}});
  ASSERT_TRUE(loadedAt("/plwa/index.html"));
  auto header = ui::RefreshHeader::of(scroll());
  auto footer = ui::RefreshFooter::of(scroll());
  ASSERT_TRUE(header);
  ASSERT_TRUE(footer);
  EXPECT_TRUE(scroll().bounces);
  // Added once: appearing again keeps them.
  plwa->viewDidAppear(false);
  EXPECT_EQ(ui::RefreshHeader::of(scroll()), header);

  // The page's own view takes the touches (the engine scrolls it): the pull is started as
  // the user's would start it; the drag itself is tested on the scroll view stand-in.
  header->beginRefreshing();
  screen.driver.settle();
  ASSERT_TRUE(header->isRefreshing());
  EXPECT_EQ(count("reload();"), 1u);
  EXPECT_EQ(header->stateLabel()->text(), "正在刷新数据中...");
  png("plwa_pull_refreshing");
  // The page's 8802 ends it with its result text.
  plwa->webViewAddRefreshAction_tip(*plwa->pWebView, "已刷新");
  EXPECT_FALSE(header->isRefreshing());

  footer->beginRefreshing();
  screen.driver.settle();
  EXPECT_EQ(count("more();"), 1u);
  plwa->webViewAddRefreshAction_tip(*plwa->pWebView, "加载完成");
  EXPECT_EQ(footer->stateLabel()->text(), "点击或上拉加载更多");
  EXPECT_FALSE(footer->isRefreshing());
  EXPECT_DOUBLE_EQ(scroll().contentInset().bottom, 0);
  EXPECT_DOUBLE_EQ(scroll().contentInset().top, 0);
}

TEST_F(PlwaTest, ThePageAsksForARefreshEveryFiveSecondsWhileShown) {
  open({}, "/plwa/index.html?iosRefresh=loadData");
  ASSERT_TRUE(loadedAt("iosRefresh=loadData"));
  screen.driver.settle();
  ASSERT_TRUE(plwa->timer.isValid());
  screen.driver.advance(5.1);
  EXPECT_EQ(count("loadData()"), 1u);
  // Another finished load does not double it.
  plwa->kvxWebViewDidFinishLoad_fail(*plwa->pWebView, false);
  screen.driver.advance(5);
  EXPECT_EQ(count("loadData()"), 2u);
  // Covered by another screen: stopped.
  nav->pushViewController(std::make_shared<KVXUIBaseViewController>(), false);
  screen.driver.settle();
  EXPECT_FALSE(plwa->timer.isValid());
  EXPECT_TRUE(plwa->needTimer);
  screen.driver.advance(20);
  EXPECT_EQ(count("loadData()"), 2u);
  // Back on top: made again.
  nav->popViewControllerAnimated(false);
  screen.driver.settle();
  EXPECT_TRUE(plwa->timer.isValid());
  EXPECT_FALSE(plwa->needTimer);
  screen.driver.advance(5.1);
  EXPECT_EQ(count("loadData()"), 3u);
}

TEST_F(PlwaTest, LongTitlesAreShortened) {
  const std::string longTitle = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  const std::string shortened = PLWAWebViewController::shortTitle(longTitle);
  ASSERT_GT(shortened.size(), 3u);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
  EXPECT_EQ(longTitle.rfind(shortened.substr(0, shortened.size() - 3), 0), 0u) << shortened;
  EXPECT_LT(cg::sizeWithFont(shortened, cg::Font::systemFont(14)).width, PLWAWebViewController::kTitleRoom);
  EXPECT_GT(shortened.size(), std::string("一二三四五六...").size()) << "the room is used";
  // A product's name fits whole.
  for (const char* t : {"理财", "示范稳健增利1号", "示范红利指数增强"})
    EXPECT_EQ(PLWAWebViewController::shortTitle(t), t);
  open({});
  ASSERT_TRUE(loadedAt("/plwa/index.html"));
  plwa->kvxWebView_withTitle(*plwa->pWebView, longTitle);
  EXPECT_EQ(plwa->nsTitle(), shortened);
  png("plwa_short_title");
}

TEST_F(PlwaTest, BackStepsThroughTheLivePagesHistory) {
  open({}, "/plwa/livePlay.html");
  ASSERT_TRUE(loadedAt("/plwa/livePlay.html"));
  // A jump within the live page gives it history.
  auto first = plwa->pWebView->GetAyWebViews().front();
  first->followLink(first->URL() + "#replay");
  ASSERT_TRUE(until([&] { return !first->isLoading() && first->URL().find("#replay") != std::string::npos; }));
  ASSERT_TRUE(first->canGoBack());
  plwa->OnReturnBack();
  EXPECT_EQ(count("history.go(-1)"), 1u);
  // The live page's view also steps back itself.
  ASSERT_TRUE(until([&] { return !first->isLoading() && first->URL().find("#replay") == std::string::npos; }));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  // Without history back leaves the screen.
  ASSERT_FALSE(first->canGoBack());
  plwa->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A page a link opened over the screen's first page (a product over the wealth list) is
// closed by back, which lands on the list; back again leaves the screen.
TEST_F(PlwaTest, BackFromAPageOpenedOverTheFirstLandsOnIt) {
  open({}, "/mall/project/views/lct/cjgy/productList.html");
  ASSERT_TRUE(loadedAt("/mall/project/views/lct/cjgy/productList.html"));
  auto list = plwa->pWebView->GetAyWebViews().front();
  plwa->pWebView->setWebURL(
      kvxlocalHTTPServer::getLocalHttpUrl("/mall/project/views/lct/cjgy/detail.html?productId=P10001"));
  ASSERT_TRUE(until([&] {
    return plwa->pWebView->GetAyWebViews().size() == 2 && !plwa->pWebView->GetAyWebViews().back()->isLoading();
  }));
  ASSERT_FALSE(plwa->pWebView->GetAyWebViews().back()->canGoBack());
  plwa->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_EQ(nav->topViewController(), plwa);
  ASSERT_EQ(plwa->pWebView->GetAyWebViews().size(), 1u);
  EXPECT_EQ(plwa->pWebView->GetAyWebViews().front(), list);
  plwa->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_NE(nav->topViewController(), plwa);
}

TEST_F(PlwaTest, VideoWitnessResultReachesThePageAsLiterals) {
  open({}, "/plwa/acct/videoWitness.html");
  ns::NotificationCenter::defaultCenter().postNotificationName(
      "kvxVideoWitnessAlert", ns::Value(ns::Dictionary{{"result", "0"}, {"resultmsg", "a');alert('x"}}));
  EXPECT_EQ(count("kvxqrcodescanresult(\"0\",\"a\\');alert(\\'x\");"), 1u);
}

}  // namespace
