// The browser with the web engine: pages of the local server from the simulator's page site,
// links tapped through the ui driver, the bridge names in trusted and untrusted pages, and
// the token cookies read back from the engine's store. Needs a display (ctest runs the
// program under xvfb-run); skips without one, as in the sanitizer build.
#include <gtest/gtest.h>

#include "foundation/FileManager.h"
#include "kvxWebViewTestSupport_test.h"

namespace {

class EngineBrowser : public kvxwebtest::BrowserTest {
 protected:
  bool headless() const override { return false; }
  void SetUp() override {
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    BrowserTest::SetUp();
  }
  bool open(const std::string& url) {
    size_t before = owner->finishes.size();
    web->setWebURL(url);
    return web::WebView::waitFor([&] { return owner->finishes.size() > before && top() && !top()->isLoading(); }, 20);
  }
  std::string js(const std::string& script) { return top()->stringByEvaluatingJavaScriptFromString(script); }
  // The centre of the i-th link block of links.htm, in window points.
  cg::Point link(int i) const { return {100, 64 + 41.0 * i + 20}; }
};

TEST_F(EngineBrowser, TappedLinksReachTheRouterAndLocalLinksOpenAStackedPage) {
  ASSERT_TRUE(open(base + "/web/links.htm"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return top()->pageSnapshot() != nullptr; }));
  EXPECT_EQ(owner->titles.back(), "链接");
  EXPECT_EQ(owner->finishes.back(), false);
  png("browser_links");
  struct Case {
    int index;
    std::string routed;
  } cases[] = {
      {0, "3100:10060/?url=web/back.htm&&a=1"},
      {1, "3102:12301/?code=600000"},
      {2, "3217:95555"},
      {3, "3300:kvxStockInfo"},
  };
  for (const auto& c : cases) {
    routed.clear();
    screen.driver.tapAt(link(c.index));
    EXPECT_TRUE(web::WebView::waitFor([&] { return !routed.empty(); })) << c.index;
    EXPECT_EQ(routed, std::vector<std::string>{c.routed}) << c.index;
  }
  // The router saw the page view as the sender of the page links.
  ASSERT_TRUE(senders.front().isObject());
  EXPECT_EQ(senders.front().object().get(), web.get());
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);

  // A relative link to another local page: opened again with the check pair, on a new page.
  screen.driver.tapAt(link(8));
  ASSERT_TRUE(web::WebView::waitFor([&] { return web->GetAyWebViews().size() == 2 && !top()->isLoading() &&
                                                 top()->title() == "返回"; }, 20));
  EXPECT_NE(top()->URL().find("KVXREQUESTCRC="), std::string::npos) << top()->URL();
  // Going back reads the page's go-back script and runs it in the page below.
  EXPECT_TRUE(web->OnReturnBack());
  EXPECT_EQ(web->strJsGoBack, "pageBack();");
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(owner->titles.back(), "链接");
}

TEST_F(EngineBrowser, BridgeNamesOnlyInTrustedPagesAndTheirAnswers) {
  kvxHTTPData::getShareInstance()->setlocalValue("x", "mapped");
  ASSERT_TRUE(open(base + "/web/bridge.htm"));
  // javaCallback ran after the load; the bridge and the local constants answered.
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.title") == "answered"; }, 10)) << js("JSON.stringify(results)");
  EXPECT_EQ(js("typeof MyWebView.kvxCallNativeFuctionFromWeb"), "function");
  EXPECT_EQ(js("typeof onWebdataEncrypt"), "function");
  std::string local = js("results.local");
  EXPECT_EQ(local, "{\"jyloginflag\":\"0\"}");
  EXPECT_EQ(web->kvxRunJavaScriptFromNative("refresh", ns::Value(ns::Dictionary{{"a", ns::Value(int64_t{1})}})), "ok");
  EXPECT_EQ(js("results.native"), "refresh:{\"a\":1}");

  // The same page from a host that is not trusted: no bridge names, no local constants.
  settings("");
  bundle.table("kvxapphttp", "\"kvxapp_trusted_origins\" = \"\";\n");
  kvxResetResourceCachesForTests();
  pages.page("/bridge.htm", *ns::readFileText(pageSite() + "/web/bridge.htm"));
  make();
  ASSERT_TRUE(open(pages.url("/bridge.htm")));
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("String(results.callback)") == "1"; }, 10));
  EXPECT_EQ(js("typeof MyWebView"), "undefined");
  EXPECT_EQ(js("typeof yormCallLocalConstFromApp"), "undefined");
  EXPECT_EQ(js("typeof onWebdataEncrypt"), "undefined");
  EXPECT_EQ(js("String(results.local)"), "undefined");
}

TEST_F(EngineBrowser, TokenCookiesLandInTheEnginesStore) {
  ASSERT_TRUE(open(base + "/web/back.htm"));
  web->isAuthed = true;
  EXPECT_TRUE(web->shouldStartLoadWithRequest(*top(), web::URLRequest("https://m.example.net/a"),
                                              web::NavigationType::LinkClicked));
  bool found = false;
  for (const auto& c : web::CookieStore::shared().allCookies()) {
    if (c.name != "user_token") continue;
    found = true;
    EXPECT_EQ(c.domain, ".example.net");
    EXPECT_TRUE(c.secure);
  }
  EXPECT_TRUE(found);
}

}  // namespace
