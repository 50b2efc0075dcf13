#pragma once
// The news detail tests: the news vendor's pages of the simulator on two loopback origins
// (the page server, which also holds the news data service, and the web site), the
// settings pointed at them, a window with a navigation stack on the test clock, a recording
// host (ZRLDelegate) and a recording detail host (ZWebDetailVCDelegate), and waits for a
// page's load and for the calls the pages report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "KDWView.h"
#include "KORDWEN.h"
#include "KVXCSystermConfig.h"
#include "NewsNetTestSupport_test.h"
#include "SimNewsPages.h"
#include "ZHomeDetailsController.h"
#include "ZRLModel.h"
#include "ZWebDetailController.h"
#include "dispatch/Clock.h"
#include "kvx_test_queues.h"
#include "net/HttpClient.h"
#include "graphics/Context.h"
#include "ui/TestDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

// Stands between a page's web view and its screen, noting each navigation the engine (or the
// program) asks about, and passes every call on unchanged: a test that clicked a link waits
// for the question about it instead of for a while.
class NdNavigationTap : public web::WebViewDelegate {
 public:
  explicit NdNavigationTap(std::shared_ptr<web::WebViewDelegate> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> asked;

  bool shouldStartLoadWithRequest(web::WebView& v, const web::URLRequest& r, web::NavigationType t) override {
    asked.push_back(r.url);
    return inner_->shouldStartLoadWithRequest(v, r, t);
  }
  void webViewDidStartLoad(web::WebView& v) override { inner_->webViewDidStartLoad(v); }
  void webViewDidFinishLoad(web::WebView& v) override { inner_->webViewDidFinishLoad(v); }
  void didFailLoadWithError(web::WebView& v, const web::WebError& e) override { inner_->didFailLoadWithError(v, e); }
  void webViewDidStartResource(web::WebView& v, uint64_t id, const std::string& url) override {
    inner_->webViewDidStartResource(v, id, url);
  }
  void webViewDidFinishResource(web::WebView& v, uint64_t id, bool failed) override {
    inner_->webViewDidFinishResource(v, id, failed);
  }
  void runJavaScriptAlert(web::WebView& v, const std::string& m) override { inner_->runJavaScriptAlert(v, m); }
  void runJavaScriptConfirm(web::WebView& v, const std::string& m, std::function<void(bool)> answer) override {
    inner_->runJavaScriptConfirm(v, m, std::move(answer));
  }
  void runJavaScriptTextInputPanel(web::WebView& v, const std::string& m, const std::string& d,
                                   std::function<void(std::optional<std::string>)> answer) override {
    inner_->runJavaScriptTextInputPanel(v, m, d, std::move(answer));
  }
  void webViewDidCommitLoad(web::WebView& v) override { inner_->webViewDidCommitLoad(v); }
  void didFailProvisionalLoadWithError(web::WebView& v, const web::WebError& e) override {
    inner_->didFailProvisionalLoadWithError(v, e);
  }
  std::optional<std::shared_ptr<web::WebView>> createWebViewWithConfiguration(web::WebView& v, const web::URLRequest& r,
                                                                              web::NavigationType t) override {
    return inner_->createWebViewWithConfiguration(v, r, t);
  }

 private:
  std::shared_ptr<web::WebViewDelegate> inner_;
};

// The application's host: records each request; type 2 answers what the test says.
struct NdHost : ZRLDelegate {
  std::vector<std::pair<int32_t, ns::Dictionary>> calls;
  ns::Dictionary answer2{{"pushType", ns::Value("1")}};
  ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override {
    calls.emplace_back(type, info);
    return type == 2 ? answer2 : ns::Dictionary();
  }
};

// The detail host of a page standing alone: records each call.
struct NdPageHost : ZWebDetailVCDelegate {
  std::vector<std::string> calls;
  std::vector<searchModel> models;  // copies of the follow subjects, in order
  void setAddButtonWith(const std::shared_ptr<searchModel>& model, ZWebDetailController&) override {
    calls.push_back("setAddButton");
    models.push_back(*model);
  }
  void setShareButtonWith(ZWebDetailController&) override { calls.push_back("setShareButton"); }
  void setCommentViewWith(ZWebDetailController&, bool isComment) override {
    calls.push_back(std::string("setCommentView ") + (isComment ? "yes" : "no"));
  }
  void pushCommentVCWith(ZWebDetailController&) override { calls.push_back("pushCommentVC"); }
  void loginWith(ZWebDetailController&) override { calls.push_back("login"); }
  void Count() override { calls.push_back("Count"); }
};

class NewsDetailFixture : public ::testing::Test {
 protected:
  // Screens wait for the web engine unless a test runs headless.
  virtual bool needsEngine() const { return true; }

  void SetUp() override {
    if (needsEngine() && !web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    dev::modifyFacts([](dev::DeviceFacts& f) {
      f.screenSize = {375, 667};
      f.screenScale = 2;
    });
    ZFontSize::resetForTests();
    ASSERT_TRUE(pageServer.start()) << pageServer.lastError();
    ASSERT_TRUE(site.start()) << site.lastError();
    ZNetwork::setSettings(NewsNetFixture::settingsFor(pageServer));
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    d.set("ZRLNewsPageServerURL", ns::Value(serverBase()));
    d.set("ZRLNewsSiteURL", ns::Value(siteBase()));
    config->setPDict(d);
    KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value("u1"), "ZK_SaveUIDKey");
    ZRLModel::resetForTests();  // the subscription list comes from this test's server
    clock = std::make_unique<gcd::TestClockScope>();
    driver = std::make_unique<ui::TestDriver>();
    root = std::make_shared<ui::ViewController>();
    nav = std::make_shared<ui::NavigationController>(root);
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(cg::Color::white());
    ui::setRootViewController(*window, nav);
    window->makeKeyAndVisible();
    driver->settle();
  }
  void TearDown() override {
    nav.reset();
    window.reset();
    holder.reset();
    root.reset();
    driver.reset();
    clock.reset();
    ZRLModel::resetForTests();
  }

  std::string serverBase() const { return "http://" + pageServer.address() + "/"; }
  std::string siteBase() const { return "http://" + site.address() + "/"; }

  // A page standing alone under the navigation stack's root, its view on screen.
  std::shared_ptr<ZWebDetailController> standAlonePage() {
    auto page = ZWebDetailController::shareVC_Delegate(pageHost, host);
    if (!holder) {
      // A screen of its own on the stack, so the page's "back" has something to pop.
      holder = std::make_shared<ui::ViewController>();
      nav->pushViewController(holder, false);
      nav->setNavigationBarHidden(true);  // as the detail screen has it
      driver->settle();
    }
    holder->addChildViewController(page);
    holder->view()->addSubview(page->view());
    if (!needsEngine()) page->WebView()->setHeadless(true);
    return page;
  }
  // Waits until the page's load ended and its loading view went. The bounds are met only by
  // a failing case: a page's first load in the engine took over 20 s on two cores that a
  // busy loop and a second engine program shared.
  static bool loaded(ZWebDetailController& page, double seconds = 60) {
    return web::WebView::waitFor(
        [&] { return page.zload() && page.zload()->isHidden() && page.WebView() && !page.WebView()->isLoading(); },
        seconds);
  }
  // The page functions the app calls on each finished load of the page, so each is reported
  // once a load.
  static std::vector<std::string> loadCalls(ZWebDetailController& page) {
    std::vector<std::string> fns = {"setInfoIdType",     "setAddBTN",       "hiddenComment",
                                    "updateCommentList", "getAppVersionCode", "getOptionalCodes"};
    if (page.WebView() && ZWebDetailController::IsNewsOrigin(page.WebView()->URL())) fns.push_back("getIosUidToken");
    return fns;
  }
  // Until what the app's answers and actions started is over: the main queue caught up, no
  // HTTP transfer of the app running, and what their ends handed on run.
  bool appQuiet() {
    if (!kvx::testing::mainQueueCaughtUp()) return false;
    if (!web::WebView::waitFor([] { return net::HttpClient::shared().runningCount() == 0; }, 20)) return false;
    if (!kvx::testing::mainQueueCaughtUp()) return false;
    driver->settle();
    return true;
  }
  // The page's answers to what the app asked it so far have been handled: a script asked
  // now is answered after them (one page, one channel, in order), and what the handling
  // started is over. Twice, for what an answer's handling asks the page in turn.
  bool pageCaughtUp(ZWebDetailController& page) {
    for (int round = 0; round < 2; ++round) {
      js(page, "0");
      if (!appQuiet()) return false;
    }
    return true;
  }
  // Waits until the pages of a server reported n calls of a function.
  static bool reported(const kvxsim::NewsPages& pages, const std::string& fn, size_t n = 1, double seconds = 60) {
    return web::WebView::waitFor([&] { return pages.calls(fn).size() >= n; }, seconds);
  }
  // The requests a server's routes saw of a path (the whole target kept).
  static std::vector<std::string> targets(kvxsim::Server& server, const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : server.httpRoutes().requests(path)) out.push_back(r.target);
    return out;
  }
  static bool seen(kvxsim::Server& server, const std::string& path, size_t n = 1, double seconds = 20) {
    return web::WebView::waitFor([&] { return server.httpRoutes().requestCount(path) >= n; }, seconds);
  }
  std::string js(ZWebDetailController& page, const std::string& script) {
    return page.WebView()->stringByEvaluatingJavaScriptFromString(script);
  }
  // Clicks an element of the page by id.
  void click(ZWebDetailController& page, const std::string& id) {
    js(page, "document.getElementById('" + id + "').click(); 0");
  }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) driver->writeScreenPNG(*pngFile);
  }
  // Pixels of a screen area (rendered at scale 1) near a colour.
  static size_t near(const cg::BitmapContext& bmp, const cg::Rect& area, const char* hex, int tolerance = 24) {
    const cg::Color c = ColorWithHexString(hex);
    const int r = static_cast<int>(std::lround(c.r * 255)), g = static_cast<int>(std::lround(c.g * 255)),
              b = static_cast<int>(std::lround(c.b * 255));
    size_t n = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
      for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
        cg::Pixel p = bmp.pixelAt(x, y);
        if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) ++n;
      }
    return n;
  }
  // Waits for a snapshot of the page that shows the page's own content.
  bool pageDrawn(ZWebDetailController& page, double seconds = 20) {
    const uint64_t before = page.WebView()->snapshotCount();
    return web::WebView::waitFor(
        [&] {
          page.WebView()->takeSnapshot();
          return page.WebView()->snapshotCount() > before && page.WebView()->pageSnapshot();
        },
        seconds);
  }

  kvxsim::Server pageServer, site;
  kvxsim::Market market;
  kvxsim::NewsData news{pageServer, market};
  kvxsim::NewsPages serverPages{pageServer};
  kvxsim::NewsPages sitePages{site};
  std::shared_ptr<NdHost> host = std::make_shared<NdHost>();
  std::shared_ptr<NdPageHost> pageHost = std::make_shared<NdPageHost>();
  std::unique_ptr<gcd::TestClockScope> clock;
  std::unique_ptr<ui::TestDriver> driver;
  std::shared_ptr<ui::ViewController> root, holder;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
};

// The same without the web engine: pages fetched headless, scripts answered by the test.
class NewsDetailHeadlessFixture : public NewsDetailFixture {
 protected:
  bool needsEngine() const override { return false; }
};
