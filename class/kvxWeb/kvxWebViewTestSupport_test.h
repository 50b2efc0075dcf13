#pragma once
// The common set-up of the browser tests: the simulator as every channel's server with its
// page site, the local server of channel 2 in front of it, a key window, the router's
// messages recorded, and a kvxWebView in the window whose owner records what it hears.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxAppRoutes.h"
#include "kvxHTTPData.h"
#include "kvxHTTPWebView.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxNewMSParse.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxServerTestSupport.h"
#include "kvxStockInfo.h"
#include "kvxUINavigationController.h"
#include "kvxWebView.h"
#include "kvxZJAccountInfo.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "SimPageSite.h"
#include "WebTestPages.h"
#include "foundation/UserDefaults.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace kvxwebtest {

// An ordinary trade login of that fund account ("A" before it for the share account) with
// the answer's fields.
inline void logInOrdinary(const std::string& fund, ns::Dictionary fields) {
  fields.set("FUNDACCOUNT", ns::Value(fund));
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(fields);
  kvxZJAccountInfo acc;
  acc.setNsAccount("A" + fund);
  acc.setNsAccountType("SHACCOUNT");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*a, "pw", &acc, 0));
}

// An owner that records what the browser tells it.
struct Owner : kvxHTTPWebViewDelegate {
  std::vector<std::string> titles, tips, riskSigns;
  std::vector<bool> finishes;
  std::vector<int64_t> scores;
  int canGoBack = 0, tools = 0, swipes = 0, cookieCalls = 0;
  std::optional<uint64_t> root;
  bool takesScore = false;
  std::optional<uint64_t> kvxWebViewIsRoot(kvxHTTPWebView&) override { return root; }
  void kvxWebViewCanGoBack(kvxHTTPWebView&) override { ++canGoBack; }
  void kvxWebView_withTitle(kvxHTTPWebView&, const std::string& t) override { titles.push_back(t); }
  void kvxWebViewDidFinishLoad_fail(kvxHTTPWebView&, bool failed) override { finishes.push_back(failed); }
  void webViewAddRefreshAction_tip(kvxHTTPWebView&, const std::string& r) override { tips.push_back(r); }
  void kvxSetWebViewCookieWithRequest(const web::URLRequest&) override { ++cookieCalls; }
  std::optional<bool> kvxOnSwipe_andView(ui::SwipeGestureRecognizer&, kvxHTTPWebView&) override {
    ++swipes;
    return true;
  }
  std::optional<bool> DealToolClick(kvxHTTPWebView&) override {
    ++tools;
    return true;
  }
  std::optional<bool> DoSendFXCP(int64_t s) override {
    if (!takesScore) return std::nullopt;
    scores.push_back(s);
    return true;
  }
  std::optional<bool> setRiskSign(const std::string& p) override {
    riskSigns.push_back(p);
    return true;
  }
};

// Counts the loads each page view starts.
class CountingWebView : public kvxWebView {
 public:
  using kvxWebView::kvxWebView;
  std::vector<const web::WebView*> started;
  void webViewDidStartLoad(web::WebView& page) override {
    started.push_back(&page);
    kvxWebView::webViewDidStartLoad(page);
  }
  size_t startsOf(const web::WebView* p) const { return static_cast<size_t>(std::count(started.begin(), started.end(), p)); }
};

inline const bool kBrowserResets = kvx::testing::registerReset("kvxHTTPWebView", [] {
  kvxUIWebViewProgressBar::resetForTests();
  kvxHTTPWebView::setPreloadTrustAnchors({});
  kvxHTTPData::resetForTests();
  kvxJYLoginInfo::resetForTests();
  kvxKeyChain::resetForTests();
  kvxUINavigationController::resetForTests();
  kvxResetAppRoutesForTests();
  web::CookieStore::shared().deleteAllCookies();
});

class BrowserTest : public kvxservertest::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    sim.onFunction(255, kvxsim::pageSiteHandler(pageSite()));
    local = kvxlocalHTTPServer::getShareInstance(2);
    base = "http://localhost:" + std::to_string(local->port());
    settings("");
    kvxHTTPWebView::setHeadlessPages(headless());
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) {
      routed.push_back(std::to_string(m) + ":" + (w.isObject() ? w.object()->className() : w.stringValue()));
      senders.push_back(l);
    });
    owner = std::make_shared<Owner>();
    make();
    // The test page server stands in for outside sites and services the app is set to use
    // (over the app's own rule, which the first browser registered).
    pagesConfigured.emplace(std::vector<std::string>{pages.origin()});
  }
  void TearDown() override {
    pagesConfigured.reset();
    kvxHTTPWebView::setHeadlessPages(false);
    web.reset();
    SimFixture::TearDown();
  }
  virtual bool headless() const { return true; }
  // The browser's settings table, with the test page server's origin trusted.
  void settings(const std::string& extra) {
    bundle.table("kvxapphttp", "\"kvxapp_trusted_origins\" = \"" + pages.origin() +
                                   "\";\n\"kvxapp_newsvendor_prefix\" = \"http://news.example.org/\";\n"
                                   "\"kvxapp_token_cookie_domains\" = \".lumivest.com|.example.net|.demo.org\";\n" +
                                   extra);
    kvxResetResourceCachesForTests();
  }
  void make() {
    if (web) web->removeFromSuperview();
    web = std::make_shared<CountingWebView>(cg::Rect(0, 64, 375, 603));
    web->initdata();
    web->setKvxDelegate(owner);
    screen.window->addSubview(web);
  }
  std::shared_ptr<kvxUIWebView> top() const { return web->getCurWebView(); }
  // Waits for the top page's load to end (bounded, real time).
  bool settle() {
    return web::WebView::waitFor([&] { return top() && !top()->isLoading(); });
  }
  // A link followed in the top page, through the whole filter.
  void follow(const std::string& link, web::NavigationType t = web::NavigationType::LinkClicked) {
    ASSERT_TRUE(top());
    top()->followLink(link, t);
  }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) screen.driver.writeScreenPNG(*pngFile);
  }

  kvxRegistryScope registry;
  uitest::Screen screen;
  web::testing::PageServer pages;
  std::optional<web::testing::ConfiguredServersScope> pagesConfigured;
  std::shared_ptr<kvxlocalHTTPServer> local;
  std::string base;
  std::vector<std::string> routed;
  std::vector<ns::Value> senders;
  std::shared_ptr<Owner> owner;
  std::shared_ptr<CountingWebView> web;
};

}  // namespace kvxwebtest
