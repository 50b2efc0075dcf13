// The quote tab screen over the demo market: pages from the setting (skin file first, then
// the plain one, else the defaults), the three title forms, the page switch and its requests,
// the edit and theme buttons, the logo badge and the repeated layout.
#include "KVXIndexViewController.h"

#include <gtest/gtest.h>

#include "KVXHSStockTableView.h"
#include "SimRanking.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "kvxUIImagePrivate.h"
#include "kvxAppRoutes.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxSkinNumber.h"
#include "kvxStockReportViewNew.h"
#include "ui/Window.h"

namespace {

using qvtest::until;

class IndexScreenTest : public qvtest::SimTest {
 protected:
  void SetUp() override {
    qvtest::SimTest::SetUp();
    kvxRegisterQuoteHomeScreens();
    // Without the web page class, whatever case of the program registered it before.
    kvxUnregisterClass("kvxWebView");
    bundle.plist("kvxHSTableConfig",
                 ns::Value(ns::Array{ns::Value(ns::Dictionary{
                     {"Section", 0}, {"SectionName", "涨幅榜"}, {"MemberCount", 3}, {"Open", true},
                     {"RequestData", ns::Dictionary{{"Action", "20401"}, {"AccountIndex", "0"}, {"Direction", "1"},
                                                    {"StartPos", "1"}, {"MaxCount", "3"}}}})}));
    kvxResetResourceCachesForTests();
    kvxSetRouterHandler([this](int64_t m, const ns::Value&, const ns::Value&) { routed.push_back(m); });
    connectQuoteChannel();
  }
  void TearDown() override {
    if (vc) ui::setRootViewController(*screen.window, nullptr);
    vc.reset();
    kvxSetCurrentSkinNumber(0);
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    kvxResetAppRoutesForTests();
    qvtest::SimTest::TearDown();
  }
  void open(uint32_t titleType = 0) {
    vc = std::make_shared<KVXIndexViewController>();
    vc->kvxTitleType = titleType;
    ui::setRootViewController(*screen.window, vc);
    screen.driver.settle();
  }
  kvxHqBaseView* pageFor(int64_t number) const {
    return dynamic_cast<kvxHqBaseView*>(vc->kvxBaseView()->viewWithTag(number + KVXIndexViewController::kPageTagBase));
  }
  void setting(const ns::Dictionary& d, const std::string& name = "kvxQuoteTagSetting") {
    bundle.plist(name, ns::Value(d));
    kvxResetResourceCachesForTests();
  }

  kvxsim::Rankings rankings{sim, market};
  std::shared_ptr<KVXIndexViewController> vc;
  std::vector<int64_t> routed;
};

TEST_F(IndexScreenTest, DefaultPagesPlainTitleAndOutOfRangeSelection) {
  setting({{"defaultselect", "7"}});
  // Without the web page class: three market pages.
  open();
  ASSERT_EQ(vc->ayTableViews.size(), 3u);
  EXPECT_EQ(vc->nSelected, 0);
  auto* hs = pageFor(12004);
  ASSERT_NE(hs, nullptr);
  EXPECT_FALSE(hs->isHidden());
  EXPECT_TRUE(pageFor(12005)->isHidden());
  EXPECT_EQ(dynamic_cast<KVXHSStockTableView*>(pageFor(12009))->nkvxMarket(), 12009);
  EXPECT_TRUE(hs->bRequest);
  EXPECT_FALSE(pageFor(12005)->bRequest);
  ASSERT_TRUE(until([&] { return !dynamic_cast<KVXHSStockTableView*>(hs)->tableConfig.ayData[0]->ayContent.empty(); }));
  screen.driver.settle();
  qvtest::writePng(screen.driver, "index_plain_title");
  // A second layout adds nothing.
  const size_t views = vc->kvxBaseView()->subviews().size();
  vc->LoadLayoutView();
  vc->LoadLayoutView();
  EXPECT_EQ(vc->kvxBaseView()->subviews().size(), views);
  EXPECT_EQ(vc->ayTableViews.size(), 3u);
  // Leaving turns every page off; coming back only the visible one on.
  vc->viewWillDisappear(false);
  for (int64_t n : {12004, 12005, 12009}) EXPECT_FALSE(pageFor(n)->bRequest) << n;
  vc->viewWillAppear(false);
  EXPECT_TRUE(pageFor(12004)->bRequest);
  EXPECT_FALSE(pageFor(12005)->bRequest);
}

TEST_F(IndexScreenTest, SwitchTitleServesWatchListAndMarketWithEditButton) {
  setting({{"quotesettings", ns::Array{ns::Value("自选|12000|kvxUserInfoViewNew"), ns::Value("沪深|12004|KVXHSStockTableView")}},
           {"defaultselect", 1}, {"titletypenew", "2"}, {"showeditintitle", "1"}, {"borderwidth", "1"}});
  open();
  ASSERT_TRUE(vc->pTitleSwitch);
  EXPECT_EQ(vc->pTitleSwitch->aySegItem(), (std::vector<std::string>{"12000|自选", "12004|沪深"}));
  ASSERT_EQ(vc->ayTableViews.size(), 2u);
  EXPECT_TRUE(vc->ayTableViews[0]->isHidden());
  EXPECT_FALSE(vc->ayTableViews[1]->isHidden());
  ASSERT_TRUE(vc->pBtnEditor);
  EXPECT_DOUBLE_EQ(vc->pBtnEditor->alpha(), 0);
  qvtest::writePng(screen.driver, "index_switch_title_market");
  // The left segment shows the watch list; the edit button fades in over it.
  vc->showPage(0);
  screen.driver.advance(0.4);
  EXPECT_FALSE(vc->ayTableViews[0]->isHidden());
  EXPECT_FALSE(pageFor(12004)->bRequest);
  EXPECT_DOUBLE_EQ(vc->pBtnEditor->alpha(), 1);
  screen.driver.tap(vc->pBtnEditor.get());
  EXPECT_NE(std::find(routed.begin(), routed.end(), 3303), routed.end());
  qvtest::writePng(screen.driver, "index_switch_title_watchlist");
  vc->showPage(1);
  screen.driver.advance(0.4);
  EXPECT_DOUBLE_EQ(vc->pBtnEditor->alpha(), 0);
  EXPECT_TRUE(pageFor(12004)->bRequest);
}

TEST_F(IndexScreenTest, SearchTitleOpensSearchAndContactWithBadgedLogo) {
  qvtest::writeBundleImage(bundle, "KVXLogo.png", cg::Color(0, 0, 1), 30);
  qvtest::writeBundleImage(bundle, "KVXLogo+1.png", cg::Color(1, 0, 0), 36);
  setting({{"titletypenew", 1}}, "kvxQuoteTagSetting+1");
  setting({{"titletypenew", 2}});
  kvxSetCurrentSkinNumber(1);
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  open();
  ASSERT_TRUE(vc->pSearchButton);  // the skin's file won over the plain one
  EXPECT_FALSE(vc->pTitleSwitch);
  EXPECT_EQ(vc->pSearchButton->currentTitle(), "请输入股票代码/首字母");
  screen.driver.tap(vc->pSearchButton.get());
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed.back(), 12057);
  screen.driver.tap(vc->pLeftButton.get());
  EXPECT_EQ(routed.back(), 5813);  // title style 258: low bits 2
  auto logo = vc->pLeftButton->currentBackgroundImage();
  ui::Application::shared().setApplicationIconBadgeNumber(3);
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage");
  ASSERT_TRUE(logo && vc->pLeftButton->currentBackgroundImage());
  EXPECT_DOUBLE_EQ(logo->size().width, 30);
  EXPECT_DOUBLE_EQ(vc->pLeftButton->currentBackgroundImage()->size().width, 36);
  qvtest::writePng(screen.driver, "index_search_title");
}

TEST_F(IndexScreenTest, ThemeButtonShowsTheOtherThemesPicture) {
  qvtest::writeBundleImage(bundle, "kvxTitleDay.png", cg::Color(1, 1, 0), 20);
  qvtest::writeBundleImage(bundle, "kvxTitleNeight.png", cg::Color(0, 0, 0.5), 24);
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(0), "g_nThemeColor");
  open();
  ASSERT_TRUE(vc->btnTheme);
  EXPECT_DOUBLE_EQ(vc->btnTheme->currentImage()->size().width, 20);
  vc->OnExchangeTheme(*vc->btnTheme);
  EXPECT_DOUBLE_EQ(vc->btnTheme->currentImage()->size().width, 24);
  // The screen's theme command (3315) switched the stored theme.
  EXPECT_NE(ns::UserDefaults::standardUserDefaults()->integerForKey("g_nThemeColor"), 0);
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(0), "g_nThemeColor");
}

TEST(IndexScreenEntries, DefaultsWhenEmpty) {
  EXPECT_EQ(KVXIndexViewController::pageEntries({}).size(), 4u);
  EXPECT_EQ(KVXIndexViewController::pageEntries({{"quotesettings", ns::Array{}}}).size(), 4u);
  EXPECT_EQ(KVXIndexViewController::pageEntries({{"quotesettings", ns::Array{ns::Value("a|1|B")}}}).size(), 1u);
}

// The shipped form of the tab: a ranking view of market tables as the page shown first. Made
// ahead of its tab's first opening it asks once, then its ticks stay silent until the tab is
// opened, when it asks at once; a screen pushed over it silences it until it is popped.
TEST_F(IndexScreenTest, APageMadeAheadAsksOnceThenOnlyWhileItsScreenIsShown) {
  kvxRegisterStockReportView();
  setting({{"quotesettings",
            ns::Array{ns::Value("自选|12000|kvxUserInfoViewNew"), ns::Value("行情|12004|kvxStockReportViewNew")}},
           {"reportsettings", ns::Array{ns::Value("沪深|12004|KVXHSStockTableView")}},
           {"defaultselect", 1}});
  qvtest::SentActions sent;
  vc = std::make_shared<KVXIndexViewController>();
  auto nav = std::make_shared<ui::NavigationController>(vc);
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({std::make_shared<ui::ViewController>(), nav});
  ui::setRootViewController(*screen.window, tabs);
  screen.driver.settle();
  nav->view();
  vc->view();  // as the tab bar makes its other pages a moment after it is drawn
  auto* report = dynamic_cast<kvxStockReportViewNew*>(
      vc->kvxBaseView()->viewWithTag(12004 + KVXIndexViewController::kPageTagBase));
  ASSERT_TRUE(report);
  ASSERT_FALSE(report->ayTableViews.empty());
  auto* table = dynamic_cast<KVXHSStockTableView*>(report->ayTableViews[0].get());
  ASSERT_TRUE(table);
  ASSERT_TRUE(until([&] { return !table->tableConfig.ayData[0]->ayContent.empty(); }));  // the first ask
  const size_t first = sent.count(20401);
  EXPECT_GE(first, 1u);
  auto tick = [&] {
    table->OnRequestData(0, 0);
    screen.driver.settle();
  };
  tick();
  tick();
  EXPECT_EQ(sent.count(20401), first);

  tabs->setSelectedIndex(1);
  screen.driver.settle();
  const size_t opened = sent.count(20401);
  EXPECT_GT(opened, first);  // at once, not at the next tick
  tick();
  EXPECT_GT(sent.count(20401), opened);

  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.driver.settle();
  size_t now = sent.count(20401);
  tick();
  EXPECT_EQ(sent.count(20401), now);
  nav->popViewControllerAnimated(false);
  screen.driver.settle();
  EXPECT_GT(sent.count(20401), now);

  tabs->setSelectedIndex(0);
  screen.driver.settle();
  now = sent.count(20401);
  tick();
  EXPECT_EQ(sent.count(20401), now);
  ui::setRootViewController(*screen.window, nullptr);
}

}  // namespace
