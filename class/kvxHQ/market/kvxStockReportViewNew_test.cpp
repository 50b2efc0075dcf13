// The ranking view with its tag bar: pages and placeholders made from the setting, the
// defaults, requests of the visible page only, link tags, swipes that wrap with the slide,
// the web page's first load and later go-back with the push cancelled, margins, the
// separator line, the tag height, a view hidden at its first layout and a theme change;
// the sector page among the pages asks the demo market over loopback.
#include "kvxStockReportViewNew.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "KVXBlockTableView.h"
#include "KVXIndexViewController.h"
#include "KVXInitReportMarketMenu.h"
#include "SimMarketMenu.h"
#include "SimRanking.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxWebView.h"
#include "kvxlocalHTTPServer.h"
#include "web/WebView.h"

namespace {

using qvtest::until;

// A page that records what its host tells it.
class ReportTestPage : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  // Must equal the class name in the setting entries, which is also the name the fixture
  // registers.
  std::string className() const override { return "kvxReportTestPage"; }
  // The base is called first, so the page really switches; the record then keeps every switch in
  // order of arrival, repeats included.
  void onSetViewRequest(bool on) override {
    kvxHqBaseView::onSetViewRequest(on);
    switches.push_back(on);
  }
  // Only calls that ask for data are kept, so an empty list proves that the page sent no request.
  // A null stock is recorded as an empty code.
  void setStockInfo(const kvxStockInfoPtr& s, bool request) override {
    if (request) codes.push_back(s ? s->stockCode() : "");
  }
  // The last element is the page's present state, and the whole list shows how it got there.
  std::vector<bool> switches;
  std::vector<std::string> codes;
};

// Adds nothing to the delegate; the push object just needs a live receiver when a push is set up.
struct PushProbe : kvxAutoPushDelegate {};

class ReportViewTest : public qvtest::SimTest {
 protected:
  // The classes have to be registered before a view is laid out, because the view makes its pages
  // from class names in the setting.
  void SetUp() override {
    qvtest::SimTest::SetUp();
    kvxAutoPushObj::resetForTests();
    kvxRegisterQuoteHomeScreens();
    kvxRegisterWebViews();
    kvxRegisterClass("kvxReportTestPage", "kvxHqBaseView", [] {
      return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<ReportTestPage>());
    });
    // The web entry names a key in its fourth field, and this table turns that key into the path
    // the web page test expects.
    bundle.table("kvxapphttp", "\"kvxurl_hq_more\" = \"/hq/hq_more.html\";\n");
    // Answers the menu request that the sector test waits for.
    menuHandlers.add(20190, [](const kvxsim::Request& r) { return kvxsim::marketMenuAnswer(r); });
    // Keeps just the message number; the two arguments of a route are dropped.
    kvxSetRouterHandler([this](int64_t m, const ns::Value&, const ns::Value&) { routed.push_back(m); });
    connectQuoteChannel();
  }
  // The view goes first, while its page class and the shared push object still exist. It may be
  // null if a test ended before make().
  void TearDown() override {
    if (view) view->removeFromSuperview();
    view.reset();
    kvxUnregisterClass("kvxReportTestPage");
    kvxResetAppRoutesForTests();
    kvxAutoPushObj::resetForTests();
    KVXInitReportMarketMenu::freeShareInstance();
    qvtest::SimTest::TearDown();
  }
  // Dropping the caches makes the next read see the new plist. A view that already exists picks it
  // up only after a theme change.
  void setting(ns::Dictionary d) {
    bundle.plist("kvxQuoteTagSetting", ns::Value(std::move(d)));
    kvxResetResourceCachesForTests();
  }
  // One entry for each way a tag can end: two recording pages, one without a class that becomes a
  // link, one web page with an address key, and one whose class is not registered.
  static ns::Array entries() {
    return ns::Array{ns::Value("甲|100|kvxReportTestPage"), ns::Value("乙|200|kvxReportTestPage"), ns::Value("丙|300|"),
                     ns::Value("网|400|kvxWebView|kvxurl_hq_more"), ns::Value("无|500|kvxNoSuchPage")};
  }
  // Hidden is set before the view joins the window, because the first layout makes the pages and
  // decides whether the first one may request.
  void make(bool hidden = false, cg::Rect frame = cg::Rect(0, 64, 375, 560)) {
    view = kvxHqBaseView::create<kvxStockReportViewNew>();
    view->setHidden(hidden);
    screen.window->addSubview(view);
    view->setFrame(frame);
    screen.window->layoutIfNeeded();
  }
  template <class T = ReportTestPage>
  T* page(int64_t number) const {
    // A page's tag is its entry number plus the base, so 100 finds the page of entry 100. A
    // missing page and one of another type both give null.
    return dynamic_cast<T*>(view->viewWithTag(number + kvxStockReportViewNew::kPageTagBase));
  }
  // Takes the position in the bar, counted from 0, not the entry number. Settling lets the change
  // of page finish before the test looks at it.
  void tapTag(size_t i) {
    screen.driver.tap(view->tagView->ayButton.at(i).get());
    screen.driver.settle();
  }

  kvxsim::Rankings rankings{sim, market};
  kvxsim::HandlerSet menuHandlers{sim};
  std::shared_ptr<kvxStockReportViewNew> view;
  // Message numbers in the order they were routed.
  std::vector<int64_t> routed;
};

// Five entries with one unknown class leave four views: three pages and the placeholder of the
// link entry.
TEST_F(ReportViewTest, PagesByClassPlaceholdersAndOnlyTheFirstPageRequesting) {
  setting({{"reportsettings", entries()}});
  make();
  ASSERT_NE(page(100), nullptr);
  ASSERT_NE(page(200), nullptr);
  EXPECT_NE(view->viewWithTag(300 + kvxStockReportViewNew::kPlaceholderTagBase), nullptr);
  ASSERT_NE(page<kvxWebView>(400), nullptr);
  EXPECT_EQ(view->viewWithTag(500 + kvxStockReportViewNew::kPageTagBase), nullptr);  // cannot be made: no page
  EXPECT_EQ(view->ayTableViews.size(), 4u);
  EXPECT_FALSE(page(100)->isHidden());
  EXPECT_TRUE(page(200)->isHidden());
  // The first page is switched off when it is made and on when it is shown; its single request
  // follows from being shown.
  EXPECT_EQ(page(100)->switches, (std::vector<bool>{false, true}));
  EXPECT_EQ(page(100)->codes, std::vector<std::string>{"1"});
  EXPECT_EQ(page(200)->switches, std::vector<bool>{false});
  EXPECT_TRUE(page(200)->codes.empty());
  // The page area: the bounds under the 25-point bar.
  EXPECT_EQ(page(100)->frame(), cg::Rect(0, 25, 375, 535));
  EXPECT_EQ(view->viewWithTag(kvxStockReportViewNew::kSepLineTag), nullptr);
  // The web page is loaded only when first shown.
  EXPECT_FALSE(page<kvxWebView>(400)->getCurWebViewUrl().has_value());
  // A second layout only moves the pages.
  view->setFrame(cg::Rect(0, 64, 375, 500));
  EXPECT_EQ(view->ayTableViews.size(), 4u);
  // The bar keeps its 25 points, so a height of 500 leaves 475 for the page.
  EXPECT_EQ(page(200)->frame(), cg::Rect(0, 25, 375, 475));
  // The whole view off and on: only the visible page follows.
  view->onSetViewRequest(false);
  view->onSetViewRequest(true);
  EXPECT_EQ(page(100)->switches, (std::vector<bool>{false, true, false, true}));
  // The hidden page is told off a third time when the view goes on again, so switching the whole
  // view on cannot wake it.
  EXPECT_EQ(page(200)->switches, (std::vector<bool>{false, false, false}));
  view->setStockCode("x", true);
  // The page receives "1" again and not the "x" given to the view: the view passes on the request
  // but not the caller's code.
  EXPECT_EQ(page(100)->codes, (std::vector<std::string>{"1", "1"}));
  EXPECT_TRUE(page(200)->codes.empty());
  qvtest::writePng(screen.driver, "report_view_first_page");
}

TEST_F(ReportViewTest, WithoutReportSettingsTheFourDefaults) {
  EXPECT_EQ(kvxStockReportViewNew::reportEntries({}),
            (std::vector<std::string>{"沪深|12004|KVXHSStockTableView", "港股|12005|KVXHSStockTableView",
                                      "美股|12009|KVXHSStockTableView", "更多|12018|kvxWebView|kvxurl_hq_more"}));
  // The plist exists here but lacks the reportsettings key, which must lead to the same defaults
  // as an empty dictionary.
  setting({});
  make();
  EXPECT_EQ(view->ayTableViews.size(), 4u);
  auto* hk = dynamic_cast<KVXHSStockTableView*>(view->viewWithTag(12005 + kvxStockReportViewNew::kPageTagBase));
  ASSERT_NE(hk, nullptr);
  // The entry number is used twice, for the page's tag and as the market the table asks for.
  EXPECT_EQ(hk->nkvxMarket(), 12005);
  EXPECT_EQ(view->tagView->ayButton.size(), 4u);
  EXPECT_EQ(view->tagView->ayButton[3]->tag(), 12018);
}

// First a normal change of page, then a tag without a page. The second must leave selection,
// visible page and requests as the first left them.
TEST_F(ReportViewTest, ALinkTagOpensItsNumberAndTheBarReturnsToThePreviousTag) {
  setting({{"reportsettings", entries()}});
  make();
  tapTag(1);
  EXPECT_FALSE(page(200)->isHidden());
  EXPECT_TRUE(page(100)->isHidden());
  EXPECT_EQ(page(200)->switches.back(), true);
  EXPECT_EQ(page(200)->codes, std::vector<std::string>{"1"});
  EXPECT_EQ(page(100)->switches.back(), false);
  tapTag(2);
  // Entry 300 has no class, so its tag sends the number to the router instead of showing a page.
  EXPECT_EQ(routed, std::vector<int64_t>{300});
  EXPECT_EQ(view->tagView->nDefaultSelectIndex, 1);
  EXPECT_FALSE(page(200)->isHidden());
  EXPECT_TRUE(view->tagView->ayButton[1]->isSelected());
  qvtest::writePng(screen.driver, "report_view_second_tag_selected");
}

TEST_F(ReportViewTest, SwipesWrapAroundWithTheSlide) {
  setting({{"reportsettings", ns::Array{ns::Value("甲|100|kvxReportTestPage"), ns::Value("乙|200|kvxReportTestPage"),
                                        ns::Value("丙|300|kvxReportTestPage")}}});
  make();
  // The recording pages have to be told to take swipes.
  for (int64_t n : {100, 200, 300}) page(n)->setBAddSwipe(true);
  // A right swipe on the first page shows the last.
  screen.driver.swipe(page(100), ui::TestDriver::Direction::Right);
  // Index 0 moved one back wraps to 2, the last of three pages.
  EXPECT_EQ(view->tagView->nDefaultSelectIndex, 2);
  EXPECT_FALSE(page(100)->isHidden());  // both show while they slide
  EXPECT_FALSE(page(300)->isHidden());
  // The current page goes silent at once and leaves after the 0.2 s slide.
  EXPECT_EQ(page(100)->switches.back(), false);
  // At 0.1 s the slide is half done and the old page still shows; 0.15 s more makes 0.25 s, past
  // the end at 0.2 s.
  screen.driver.advance(0.1);
  EXPECT_FALSE(page(100)->isHidden());
  screen.driver.advance(0.15);
  screen.driver.settle();
  EXPECT_TRUE(page(100)->isHidden());
  // Both pages must end on the page area again, or the next slide would start from a shifted
  // frame.
  EXPECT_EQ(page(100)->frame(), cg::Rect(0, 25, 375, 535));
  EXPECT_EQ(page(300)->frame(), cg::Rect(0, 25, 375, 535));
  EXPECT_EQ(page(300)->switches.back(), true);
  EXPECT_EQ(page(100)->switches.back(), false);
  // A left swipe on the last page shows the first.
  screen.driver.swipe(page(300), ui::TestDriver::Direction::Left);
  // Index 2 moved one on wraps to 0.
  EXPECT_EQ(view->tagView->nDefaultSelectIndex, 0);
  screen.driver.advance(0.25);
  screen.driver.settle();
  EXPECT_FALSE(page(100)->isHidden());
  EXPECT_TRUE(page(300)->isHidden());
  EXPECT_EQ(page(100)->switches.back(), true);
}

TEST_F(ReportViewTest, AWebPageLoadsOnFirstShowAndGoesBackLaterWithThePushCancelled) {
  setting({{"reportsettings", entries()}});
  make();
  auto* web = page<kvxWebView>(400);
  ASSERT_NE(web, nullptr);
  EXPECT_TRUE(web->bAddSwipe);
  // The switch is a global value, so the test turns it on for itself and puts it back to 0 at the
  // end.
  kvxAutoPushSwitch.store(1);
  auto probe = std::make_shared<PushProbe>();
  kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString(std::string("4353|600000"), probe);
  // Proves that there is a push to cancel, so the empty data after the tap means something.
  EXPECT_FALSE(kvxAutoPushObj::getShareInstance()->nsLastData().empty());
  tapTag(3);
  EXPECT_TRUE(kvxAutoPushObj::getShareInstance()->nsLastData().empty());
  ASSERT_TRUE(web->getCurWebViewUrl().has_value());
  const std::string url = kvxlocalHTTPServer::getLocalHttpUrl("/hq/hq_more.html");
  EXPECT_EQ(*web->getCurWebViewUrl(), url);
  auto top = web->getCurWebView();
  ASSERT_TRUE(top);
  // Set before the second visit, so that the go-back script run then gets an answer.
  top->setScriptAnswerer([](const std::string&) { return std::optional<ns::Value>(ns::Value("")); });
  tapTag(0);
  tapTag(3);
  // The same inner web view after leaving and returning shows that the second visit ran a script
  // in the loaded page.
  EXPECT_EQ(web->getCurWebView(), top);  // not loaded again
  const auto& scripts = top->evaluatedScripts();
  EXPECT_NE(std::find(scripts.begin(), scripts.end(), web->strJsGoBack), scripts.end());
  kvxAutoPushSwitch.store(0);
}

TEST_F(ReportViewTest, MarginsSeparatorTagHeightAndTheme) {
  setting({{"reportsettings", entries()}, {"xmargin", "10"}, {"YMargin", "5"}, {"hassepline", "1"}, {"tagheight", "5"},
           {"tagselcolor", "255,0,0"}, {"tagselall", "0"}});
  make();
  // A tagheight of 5 ends up as 25, while the 40 set further down is kept.
  EXPECT_EQ(view->fTagHeight, 25);
  // 375 less 10 on each side is 355; the top is 25 + 5 = 30, and 535 less 5 above and below is
  // 525.
  EXPECT_EQ(page(100)->frame(), cg::Rect(10, 30, 355, 525));  // 20 narrower, 10 lower than the page area
  ui::View* sep = view->viewWithTag(kvxStockReportViewNew::kSepLineTag);
  ASSERT_NE(sep, nullptr);
  // The line lies one point below the 25-point bar.
  EXPECT_EQ(sep->frame(), cg::Rect(0, 26, 375, 0.5));
  ASSERT_TRUE(sep->backgroundColor());
  EXPECT_EQ(*sep->backgroundColor(), kvxThemeBorderColorGrid());
  EXPECT_FALSE(view->tagView->bSelectAllBack);
  ASSERT_TRUE(view->tagView->clSelText);
  // The text "255,0,0" is read as parts of 255, which gives a red of 1 with full opacity.
  EXPECT_EQ(*view->tagView->clSelText, cg::Color(1, 0, 0, 1));
  qvtest::writePng(screen.driver, "report_view_margins_sepline");
  // A theme change reads the setting again; the next layout applies it.
  setting({{"reportsettings", entries()}, {"hassepline", "0"}, {"tagheight", "40"}});
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_ChangeTheme");
  EXPECT_EQ(view->fTagHeight, 40);
  // The frame is the same as before, yet setting it has to bring about the layout that applies the
  // new values.
  view->setFrame(cg::Rect(0, 64, 375, 560));
  // The separator made earlier is hidden, not removed, so it can still be found by its tag.
  EXPECT_TRUE(view->viewWithTag(kvxStockReportViewNew::kSepLineTag)->isHidden());
  // Without margins the page fills everything under the bar: 560 - 40 = 520.
  EXPECT_EQ(page(100)->frame(), cg::Rect(0, 40, 375, 520));
  EXPECT_EQ(view->tagView->frame().size.height, 40);
}

// The page is still made and switched off once, but gets no request until the view is shown and
// switched on.
TEST_F(ReportViewTest, HiddenAtItsFirstLayoutTheFirstPageStaysSilent) {
  setting({{"reportsettings", entries()}});
  make(true);
  EXPECT_EQ(page(100)->switches, std::vector<bool>{false});
  EXPECT_TRUE(page(100)->codes.empty());
  view->setHidden(false);
  view->onSetViewRequest(true);
  EXPECT_EQ(page(100)->switches.back(), true);
}

TEST_F(ReportViewTest, TheSectorPageOfTheViewAsksTheDemoMarketOnlyWhenShown) {
  auto tree = KVXInitReportMarketMenu::initShareInstance();
  tree->RequestReportMarketMenu();
  // The menu arrives over loopback, so the test has to wait for it before the pages are made.
  ASSERT_TRUE(until([&] { return tree->pReportMenu().has_value(); }));
  setting({{"reportsettings", ns::Array{ns::Value("甲|100|kvxReportTestPage"), ns::Value("排行|12010|KVXBlockTableView"),
                                        ns::Value("市场|12019|kvxMarketMoreList")}}});
  make();
  auto* block = page<KVXBlockTableView>(12010);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->nkvxMarket(), 12010);
  EXPECT_FALSE(block->bRequest);
  // Making the page must not reach the market; the count is still zero before its tag is tapped.
  EXPECT_EQ(sim.requestCount(20196), 0u);
  tapTag(1);
  ASSERT_TRUE(until([&] { return !block->ayBlockData.empty(); }));
  screen.window->layoutIfNeeded();
  qvtest::writePng(screen.driver, "report_view_sector_page");
  tapTag(2);
  ASSERT_NE(view->viewWithTag(12019 + kvxStockReportViewNew::kPageTagBase), nullptr);
  // Moving to the next tag stops the sector page, though it keeps its data.
  EXPECT_FALSE(block->bRequest);
  qvtest::writePng(screen.driver, "report_view_market_page");
}

}  // namespace
