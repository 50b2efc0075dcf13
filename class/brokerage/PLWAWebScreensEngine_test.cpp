// The brokerage's web screens with the web engine, on pages of a loopback server: the news
// screen loads its address, follows http pages and refuses other schemes and the
// framework's pseudo-links the page tries, and gives the page no native bridge; the
// similar-K-line screen shows "相似K线" whatever title the page has, reports one page view,
// and back closes it after links were followed. Needs a display (run under xvfb-run -a);
// skips without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseTitleView.h"
#include "PLWANewsWebViewController.h"
#include "PLWATempWebViewController.h"
#include "PLWATestSupport_test.h"
#include "WebTestPages.h"
#include "foundation/Log.h"
#include "kits/AnalyticsKit.h"
#include "kvxAppRoutes.h"
#include "kvxHTTPWebView.h"
#include "kvxSelector.h"
#include "kvxUINavigationController.h"
#include "ui/ViewController.h"

namespace {

// The script runs as the page loads and writes what typeof gives for three names into the
// paragraph, so the test can read in one string whether the page's own code saw them: "undefined"
// three times when none exists.
const char* kNewsPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>要闻</title>
<style>body{font:17px sans-serif;margin:16px;background:#fff}h1{font-size:22px;color:#c62f2f}p{color:#333;line-height:1.5}
.bar{height:40px;background:#1f6feb;margin:12px 0}</style></head>
<body><h1>今日要闻</h1><div class="bar"></div>
<p>沪深两市早盘震荡，半导体板块走强。</p><p id="bridge"></p>
<a id="two" href="/two.html">下一篇</a>
<script>document.getElementById('bridge').textContent = 'bridge: ' + (typeof MyWebView) + ' / ' +
  (typeof yormCallLocalConstFromApp) + ' / ' + (typeof onWebdataEncrypt);</script>
</body></html>)";

const char* kSecondPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>第二篇</title></head>
<body><p>第二篇</p></body></html>)";

// Holds a news screen on a real engine. A test calls show() first, since page(), loaded() and js()
// go through the controller that show() creates, then loads an address and waits with loaded().
struct PLWANewsEngineTest : ::testing::Test {
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  std::shared_ptr<PLWANewsWebViewController> news;
  web::testing::PageServer pages;
  // The page server stands in for the news site the settings name, over the app's rule.
  std::optional<web::testing::ConfiguredServersScope> configured;
  std::vector<std::string> logged;

  void SetUp() override {
    // The skip comes before the rest of the set-up. GoogleTest still calls TearDown after it, so
    // TearDown must cope with a scope that was never made; reset() on an empty optional does
    // nothing.
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    kvxRegisterWebNavigationRule();
    configured.emplace(std::vector<std::string>{pages.origin()});
    pages.page("/news.html", kNewsPage);
    pages.page("/two.html", kSecondPage);
    // The sink gets a view, so each line is copied into a string of the fixture's own. The lambda
    // holds this, which is why TearDown takes the sink away before the fixture's members are
    // destroyed.
    ns::setLogSink([this](std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override {
    ns::setLogSink(nullptr);
    configured.reset();
  }
  // Builds a whole new screen for the size. The size is set first, so the window and the views
  // made afterwards are created under it; the old controller and screen go before the new ones
  // come.
  void show(const plwatest::ScreenSize& size) {
    plwatest::useScreenSize(size);
    news.reset();
    screen.reset();  // first: the old screen's clock scope, ending, would end the new one's test clock
    screen = std::make_unique<plwatest::Screen>();
    nav = std::make_shared<ui::NavigationController>(root);
    nav->setNavigationBarHidden(true, false);
    ui::setRootViewController(*screen->window, nav);
    screen->driver.settle();
    news = std::make_shared<PLWANewsWebViewController>();
    news->setTitlename("资讯");
    nav->pushViewController(news, false);
    screen->driver.advance(0.5);
  }
  web::WebView& page() const { return *news->myWebView(); }
  // True when loading has ended and the address is exactly the served one. Both are asked for, as
  // a finished load of the previous page would satisfy the first condition alone; false when the
  // wait runs out.
  bool loaded(const std::string& path) {
    return web::WebView::waitFor([&] { return !page().isLoading() && page().URL() == pages.url(path); }, 20);
  }
  std::string js(const std::string& script) { return page().stringByEvaluatingJavaScriptFromString(script); }
  size_t requestsOf(const std::string& path) {
    auto seen = pages.seen();
    return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [&](const auto& r) { return r.path == path; }));
  }
};

TEST_F(PLWANewsEngineTest, LoadsItsAddressWithoutABridgeAndRefusesWhatIsNotAWebPage) {
  show(plwatest::kScreenSizes[1]);
  ASSERT_TRUE(news->myWebView());
  EXPECT_TRUE(page().usesEngine());
  EXPECT_PRED_FORMAT2(plwatest::RectsNear, page().frame(), news->contentView()->bounds());
  news->loadWebURLStr(pages.url("/news.html"));
  ASSERT_TRUE(loaded("/news.html"));
  EXPECT_EQ(page().title(), "要闻");
  // No native names in the page.
  EXPECT_EQ(js("typeof MyWebView"), "undefined");
  EXPECT_EQ(js("typeof yormCallLocalConstFromApp"), "undefined");
  EXPECT_EQ(js("document.getElementById('bridge').textContent"), "bridge: undefined / undefined / undefined");
  EXPECT_FALSE(page().scriptFunction("MyWebView", "kvxCallNativeFuctionFromWeb"));

  // What the page tries: other schemes and the pseudo-links stay where they are.
  for (const char* target : {"tel:95555", "sms:10086", "kvx://ui=1", "http://action:12051/?code=600000",
                             "http://tradeaction:10111/?"}) {
    SCOPED_TRACE(target);
    // Emptied for each target: a refusal logged for the previous one would otherwise end the wait
    // at once and satisfy the check below.
    logged.clear();
    // The script ends in 'ok' so that its value is a plain string and not the address just
    // assigned.
    js(std::string("location.href = '") + target + "'; 'ok'");
    // The result is not checked here: with no line logged, any_of over the empty list is false and
    // the next expectation fails with the target named by the trace.
    web::WebView::waitFor([&] { return !logged.empty(); }, 5);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [](const std::string& l) { return l.find("refused") != std::string::npos; }));
    EXPECT_EQ(page().URL(), pages.url("/news.html"));
  }
  EXPECT_EQ(requestsOf("/news.html"), 1u);
  ASSERT_TRUE(web::WebView::waitFor([&] { return page().pageSnapshot() != nullptr; }, 10));
  screen->png("plwa_news_web_375x667");

  // An http link of the page is followed.
  js("document.getElementById('two').click(); 'ok'");
  ASSERT_TRUE(loaded("/two.html"));
  EXPECT_EQ(page().title(), "第二篇");
  EXPECT_EQ(requestsOf("/two.html"), 1u);
}

TEST_F(PLWANewsEngineTest, TheNewsPageOnEveryScreenSize) {
  for (const auto& size : plwatest::kScreenSizes) {
    SCOPED_TRACE(size.name);
    show(size);
    news->loadWebURLStr(pages.url("/news.html"));
    ASSERT_TRUE(loaded("/news.html"));
    EXPECT_PRED_FORMAT2(plwatest::RectsNear, page().frame(), news->contentView()->bounds());
    const uint64_t before = page().snapshotCount();
    // A newer snapshot is preferred, but a page that has finished painting may give none, so after
    // the wait an existing one is accepted. The test stops here just when there is no snapshot at
    // all.
    ASSERT_TRUE(web::WebView::waitFor([&] { return page().pageSnapshot() && page().snapshotCount() > before; }, 10) ||
                page().pageSnapshot());
    screen->driver.advance(0.2);
    screen->png(std::string("plwa_news_web_") + size.name);
    // Pixels: the header's colour at the top, the page's blue bar in the content area.
    auto shot = screen->driver.renderScreen(1);
    bool blue = false;
    // Walks down the middle column one pixel at a time and stops at the first hit. The bar's
    // #1f6feb is red 31, green 111, blue 235, which lies inside the limits (below 60, 91 to 129,
    // above 200); the margins leave room for small colour differences in rendering.
    for (int y = 64; y < 260 && !blue; ++y) {
      const cg::Pixel p = shot->pixelAt(static_cast<int>(size.width / 2), y);
      blue = p.b > 200 && p.r < 60 && p.g > 90 && p.g < 130;
    }
    EXPECT_TRUE(blue);
  }
}

// --- the similar-K-line screen ---

const char* kTitledPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>Partner K-line</title>
<style>body{font:16px sans-serif;margin:12px}.k{height:120px;background:linear-gradient(90deg,#e33 0 50%,#2a2 50% 100%)}</style>
</head><body><div class="k"></div><p>相似走势</p><a id="more" href="/kline2.html">更多</a>
<script>setTimeout(function(){ document.title = 'Changed by the page'; }, 10);</script></body></html>)";
// Second step of the link chain: the titled page leads here, and this one to a page with no title
// element, so the title rule meets a changed title, another title and none.
const char* kSecondKPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>Second K-line page</title></head>
<body><p>第二页</p><a id="third" href="/untitled.html">第三页</a></body></html>)";
const char* kUntitledPage = R"(<!doctype html><html><head><meta charset="utf-8"></head><body><p>无标题</p></body></html>)";

// Holds the similar-K-line screen. A test calls show(), then open(), and reads the page through
// top(), which follows the controller's current web view.
struct PLWATempWebEngineTest : ::testing::Test {
  kvxRegistryScope registry;
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<kvxUINavigationController> nav;
  std::shared_ptr<KVXUIBaseViewController> root;
  std::shared_ptr<PLWATempWebViewController> kline;
  web::testing::PageServer pages;
  std::optional<web::testing::ConfiguredServersScope> configured;  // the quote pages' server

  void SetUp() override {
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    kvxRegisterWebNavigationRule();
    configured.emplace(std::vector<std::string>{pages.origin()});
    pages.page("/kline.html", kTitledPage);
    pages.page("/kline2.html", kSecondKPage);
    pages.page("/untitled.html", kUntitledPage);
    // A static setting that the headless test turns on, so it is set here rather than assumed.
    kvxHTTPWebView::setHeadlessPages(false);
    // The kit is shared by the tests of the process; page views left by an earlier one would spoil
    // the counts.
    kits::AnalyticsKit::shared().clearCalls();
  }
  void TearDown() override {
    configured.reset();
    kline.reset();
    kvxSetCurrentNavController(nullptr);
  }
  void show(const plwatest::ScreenSize& size) {
    plwatest::useScreenSize(size);
    kline.reset();
    screen.reset();  // first: the old screen's clock scope, ending, would end the new one's test clock
    screen = std::make_unique<plwatest::Screen>();
    root = std::make_shared<KVXUIBaseViewController>();
    nav = kvxUINavigationController::make(root);
    nav->setNavigationBarHidden(true, false);
    kvxSetCurrentNavController(nav);
    ui::setRootViewController(*screen->window, nav);
    screen->driver.settle();
  }
  void open(const std::string& path) {
    kline = PLWATempWebViewController::openWithURL(*nav, pages.url(path), "相似K线");
    screen->driver.advance(0.6);
  }
  // Asked again on each use instead of being kept, so a check sees the web view that is current at
  // that moment; null until the controller has its container.
  std::shared_ptr<kvxUIWebView> top() const { return kline->pWebView ? kline->pWebView->getCurWebView() : nullptr; }
  // Matches part of the address. The served paths do not contain one another ("/kline.html" is not
  // found in "/kline2.html"), so the page just left cannot pass for the one awaited.
  bool loaded(const std::string& path) {
    return web::WebView::waitFor(
        [&] { return top() && !top()->isLoading() && top()->URL().find(path) != std::string::npos; }, 20);
  }
  size_t pageViews(const std::string& mark) const {
    size_t n = 0;
    // Counts calls whose second argument is the mark; the size check comes first so that a call
    // with fewer arguments counts as zero instead of being read past its end.
    for (const auto& c : kits::AnalyticsKit::shared().callsNamed("viewDidAppear"))
      n += c.args.size() > 1 && c.args[1].stringValue() == mark;
    return n;
  }
  std::string shownTitle() const { return kline->kvxTitleView() ? kline->kvxTitleView()->nsTitle() : std::string(); }
};

TEST_F(PLWATempWebEngineTest, TheFixedTitleWhateverThePageSaysAndOnePageView) {
  show(plwatest::kScreenSizes[1]);
  open("/kline.html");
  EXPECT_EQ(kline->nMsgType(), 65537);
  EXPECT_EQ(kline->nHasToolbar, 0);
  EXPECT_TRUE(kline->hidesBottomBarWhenPushed);
  ASSERT_TRUE(loaded("/kline.html"));
  // The page's script replaces its title 10 ms after it runs. Waiting for the second title makes
  // sure that the engine has had both before the screen's own title is checked.
  ASSERT_TRUE(web::WebView::waitFor([&] { return top()->title() == "Changed by the page"; }, 10));
  screen->driver.advance(0.5);
  EXPECT_EQ(kline->nsTitle(), "相似K线");
  EXPECT_EQ(shownTitle(), "相似K线");
  EXPECT_EQ(kline->webTitle, "相似K线");
  // The page reports titles again and again: still one page view.
  kline->kvxWebView_withTitle(*kline->pWebView, "Another");
  kline->kvxWebView_withTitle(*kline->pWebView, "");
  EXPECT_EQ(shownTitle(), "相似K线");
  EXPECT_EQ(pageViews("相似K线"), 1u);
  EXPECT_EQ(pageViews("Partner K-line"), 0u);
  EXPECT_EQ(pageViews("Changed by the page"), 0u);
  ASSERT_TRUE(web::WebView::waitFor([&] { return top()->pageSnapshot() != nullptr; }, 10));
  screen->driver.advance(0.2);
  screen->png("plwa_kline_web_375x667");

  // Links followed inside the page: titles of their own, still "相似K线" and one page view.
  top()->stringByEvaluatingJavaScriptFromString("document.getElementById('more').click(); 'ok'");
  ASSERT_TRUE(loaded("/kline2.html"));
  top()->stringByEvaluatingJavaScriptFromString("document.getElementById('third').click(); 'ok'");
  ASSERT_TRUE(loaded("/untitled.html"));
  screen->driver.advance(0.5);
  EXPECT_EQ(shownTitle(), "相似K线");
  EXPECT_EQ(kline->nsTitle(), "相似K线");
  EXPECT_EQ(pageViews("相似K线"), 1u);
  EXPECT_TRUE(kline->pWebView->canReturnBack());  // there is page history to go back through

  // Back closes the screen at once.
  kline->OnReturnBack();
  screen->driver.advance(1);
  EXPECT_EQ(nav->topViewController().get(), static_cast<ui::ViewController*>(root.get()));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(PLWATempWebEngineTest, APageWithoutATitleOnEveryScreenSize) {
  for (const auto& size : plwatest::kScreenSizes) {
    SCOPED_TRACE(size.name);
    show(size);
    // Cleared for each size: the shared list lives through the loop, and the second size would
    // otherwise count two views.
    kits::AnalyticsKit::shared().clearCalls();
    open("/untitled.html");
    ASSERT_TRUE(loaded("/untitled.html"));
    screen->driver.advance(0.5);
    EXPECT_EQ(shownTitle(), "相似K线");
    EXPECT_EQ(pageViews("相似K线"), 1u);  // a page without a title too
    ASSERT_TRUE(web::WebView::waitFor([&] { return top()->pageSnapshot() != nullptr; }, 10));
    screen->driver.advance(0.2);
    screen->png(std::string("plwa_kline_web_untitled_") + size.name);
    kline->OnReturnBack();
    screen->driver.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
}

// Without the engine (headless pages): the same title rule, told by hand.
TEST(PLWATempWebViewController, TheTitleRuleWithHeadlessPages) {
  kvxRegistryScope registry;
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  plwatest::Screen screen;
  kvxHTTPWebView::setHeadlessPages(true);
  kits::AnalyticsKit::shared().clearCalls();
  auto root = std::make_shared<KVXUIBaseViewController>();
  auto nav = kvxUINavigationController::make(root);
  nav->setNavigationBarHidden(true, false);
  kvxSetCurrentNavController(nav);
  ui::setRootViewController(*screen.window, nav);
  screen.driver.settle();
  // Nothing here waits for a load: the titles and the end of loading are handed to the
  // controller's callbacks directly, so the address needs no server behind it.
  auto kline = PLWATempWebViewController::openWithURL(*nav, "http://127.0.0.1:9/kline.html", "相似K线");
  screen.driver.advance(0.6);
  ASSERT_TRUE(kline->pWebView);
  // A title, an empty one and a title again: a rule that took the first title, or let an empty one
  // clear the text, would show up in the checks that follow.
  for (const char* t : {"Partner", "", "Partner again"}) kline->kvxWebView_withTitle(*kline->pWebView, t);
  EXPECT_EQ(kline->nsTitle(), "相似K线");
  EXPECT_EQ(kline->kvxTitleView()->nsTitle(), "相似K线");
  size_t views = 0;
  for (const auto& c : kits::AnalyticsKit::shared().callsNamed("viewDidAppear"))
    views += c.args.size() > 1 && c.args[1].stringValue() == "相似K线";
  EXPECT_EQ(views, 1u);
  // Another web view's title is not this screen's.
  auto other = std::make_shared<kvxHTTPWebView>(cg::Rect(0, 0, 10, 10));
  kline->kvxWebView_withTitle(*other, "Other");
  EXPECT_EQ(kline->nsTitle(), "相似K线");
  // The finish of a load takes no document title either.
  kline->kvxWebViewDidFinishLoad_fail(*kline->pWebView, false);
  EXPECT_EQ(kline->kvxTitleView()->nsTitle(), "相似K线");
  kline->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // Both settings outlive the test, so the engine and the empty navigation controller are put back
  // for whatever runs next.
  kvxHTTPWebView::setHeadlessPages(false);
  kvxSetCurrentNavController(nullptr);
}

}  // namespace
