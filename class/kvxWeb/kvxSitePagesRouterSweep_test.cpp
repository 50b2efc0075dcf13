// Every router number whose screen shows a page of the shipped table, sent through the real
// router with the shipped "kvxapphttp" table, logged out and logged in at the demo server:
// each opens one page screen whose page comes from the shipped site through the local server
// and fills itself (its lists say so, nothing says it failed, there is text to read). A
// trade number sent logged out asks for the trade login instead. Needs a display (ctest runs
// the program under xvfb-run); skips without one.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "SimAppServices.h"
#include "SimNews.h"
#include "SimTestRequest.h"
#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"
#include "SimTradeSpecial.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxHTTPDataExten.h"
#include "kvxLocalService.h"
#include "kvxMineViewController.h"
#include "kvxStockInfo.h"
#include "kvxUserData.h"
#include "KVXUIMessageBox.h"
#include "kvxWebViewTestSupport_test.h"
#include "kvx_test_png.h"
#include "kvxPageRoutes.h"
#include "net/LocalHost.h"
#include "web/PeerCheckingProxy.h"

namespace {

namespace fs = std::filesystem;

struct SweepCase {
  int64_t number;
  const char* page;  // the site page the screen must show
  bool trade;        // behind the ordinary trade login
  std::function<ns::Value()> w = [] { return ns::Value(); };
};

ns::Value sweepStock(const char* code) {
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(code);
  return ns::Value(s);
}

// 10319 is left out: the router's quote step does not send it (only direct callers do).
const std::vector<SweepCase>& sweepCases() {
  // The quote pages' numbers (3208-3216, 10414-10416) are rows of the quote home's folder,
  // above this layer: the app's sweep of every registered number opens them.
  static const std::vector<SweepCase> cases = {
      {3606, "/plwa/cjzx/index.html", false},
      {10322, "/plwa/cjzx/index.html", false, [] { return sweepStock("600001"); }},
      {10316, "/plwa/online/index.html", false},
      {10320, "/plwa/online/index.html", false},
      {10321, "/plwa/online/index.html", false},
      {10327, "/plwa/online/index.html", false},
      {10420, "/plwa/online/index.html", false},
      {13090, "/trade/gz/qrbuysell.html", true, [] { return sweepStock("430001"); }},
      {13091, "/trade/gz/qrbuysell.html", true, [] { return sweepStock("430001"); }},
      // An account without connect rights gets the opening page for any connect number.
      {16001, "/trade/hk/open.html", true},
  };
  return cases;
}

// A stand-in for the trade login screen, which this program does not build: the router's
// gate asks for it by name.
class SweepLoginScreen : public KVXUIBaseViewController {
 public:
  SweepLoginScreen() { ++made; }
  std::string className() const override { return "kvxUITradeLogindViewController"; }
  static inline int made = 0;
};

class RouterSweep : public kvxwebtest::BrowserTest {
 protected:
  bool headless() const override { return false; }
  void SetUp() override {
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    BrowserTest::SetUp();
    const fs::path shipped = kvx::testing::sourceDir() / "resources/kvx.bundle";
    sim.onFunction(255, kvxsim::pageSiteHandler((shipped / "site").string()));
    news = std::make_unique<kvxsim::News>(sim);
    services = std::make_unique<kvxsim::AppServices>(sim);
    accounts = std::make_unique<kvxsim::TradeAccounts>(sim);
    queries = std::make_unique<kvxsim::TradeQueries>(sim, *accounts);
    special = std::make_unique<kvxsim::TradeSpecial>(sim, *accounts);
    settings(ns::readFileText((shipped / "kvxapphttp.strings").string()).value_or(""));
    kvxHTTPDataExten::registerHooks();
    kvxRegisterLocalService();
    kvxRegisterWebScreens();
    kvxRegisterPageScreenRoutes();
    kvxRegisterLocalHTTPServerSelectors();
    kvxRegisterClass("kvxUITradeLogindViewController", "KVXUIBaseViewController",
                     [] { return std::make_shared<SweepLoginScreen>(); });
    // The real router, as the application object sets it.
    kvxSetRouterHandler([](int64_t m, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnMsg(m, w, l); });
    web->removeFromSuperview();
    nav = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
    nav->setNavigationBarHidden(true, false);
    kvxSetCurrentNavController(nav);
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
  }
  void TearDown() override {
    special.reset();
    queries.reset();
    accounts.reset();
    services.reset();
    news.reset();
    BrowserTest::TearDown();
  }
  // The demo's ordinary account logged in at the server, its session handed to the app as
  // the login form does; without connect rights when asked.
  void logIn(bool connectRights) {
    auto answer = accounts->answer(kvxsim::simRequest(
        100, {{"account", kvxsim::kSimPtAccount}, {"password", kvxsim::kSimTradePassword}, {"accounttype", "ZJACCOUNT"}}));
    const std::string token = kvxsim::simField(answer, "Token");
    ASSERT_FALSE(token.empty());
    ns::Dictionary fields = answer.fields;
    fields.set("FUNDACCOUNT", ns::Value(kvxsim::kSimPtAccount));  // as the login form keeps it
    if (!connectRights) {
      fields.set("ISHKACCOUNT", ns::Value("0"));
      fields.set("ISHKSZACCOUNT", ns::Value("0"));
    }
    auto parse = std::make_shared<kvxNewMSParse>();
    parse->setDictvalue(fields);
    kvxZJAccountInfo account;
    account.setNsAccount(kvxsim::kSimPtAccount);
    account.setNsAccountType("ZJACCOUNT");
    ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*parse, kvxsim::kSimTradePassword, &account, 0));
    auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
    ASSERT_TRUE(login);
    kvxUserData::getShareClass()->setAccountToken(token, 0, uint64_t(login->GetTokenIndex()));
    KVXUserInfoDeal::SetTradeLogState(1, 1);
    kvxHTTPDataExten::refreshSnapshot();  // what the page values route reads off the main thread
  }
  static kvxHTTPWebView* webViewIn(ui::View* v) {
    if (auto* w = dynamic_cast<kvxHTTPWebView*>(v)) return w;
    for (const auto& s : v->subviews())
      if (auto* w = webViewIn(s.get())) return w;
    return nullptr;
  }
  std::string js(kvxUIWebView& page, const std::string& script) { return page.stringByEvaluatingJavaScriptFromString(script); }
  // Sends the number with nothing but the root screen open; the screen it opens.
  ui::ViewControllerPtr send(const SweepCase& c) {
    // Left as a user leaves it: the router's back, until the root is shown.
    nav->dismissViewControllerAnimated(false, nullptr);
    for (int guard = 0; nav->viewControllers().size() > 1 && guard < 8; ++guard) {
      KVXUIBaseVCMsg::OnMsg(10002, ns::Value(), ns::Value());
      screen.driver.settle();
      screen.driver.advance(0.5);
      screen.driver.settle();
    }
    KVXUIBaseVCMsg::OnMsg(c.number, c.w(), ns::Value());
    web::WebView::waitFor([&] { return nav->viewControllers().size() > 1; }, 10);
    // The push's animation ends, so the screen has appeared and starts its page.
    screen.driver.settle();
    screen.driver.advance(0.5);
    screen.driver.settle();
    return nav->viewControllers().size() > 1 ? nav->topViewController() : nullptr;
  }
  // What is wrong with the page the screen shows; "" when it shows the case's page filled.
  std::string pageProblem(const ui::ViewControllerPtr& vc, const SweepCase& c, bool loggedIn, const std::string& png) {
    kvxHTTPWebView* view = webViewIn(vc->view().get());
    if (!view) return "no page on the screen";
    std::shared_ptr<kvxUIWebView> page;
    const bool loaded = web::WebView::waitFor([&] {
      page = view->getCurWebView();
      return page && !page->isLoading() && js(*page, "document.readyState") == "complete";
    }, 20);
    if (!loaded)
      return "the page did not load: " + view->getCurWebViewUrl().value_or("no address") + " " +
             (page ? (page->isLoading() ? "loading" : "not loading") + std::string(" ") + js(*page, "document.readyState")
                   : std::string("no page"));
    const std::string at = js(*page, "location.pathname");
    if (at != c.page) return "shows " + at;
    // Every list the page fills says it is done, none that it failed.
    const std::string states = "Array.prototype.map.call(document.querySelectorAll('[data-state]'),"
                               "function(e){return e.offsetParent===null?'hidden':e.getAttribute('data-state');}).join(',')";
    std::string seen;
    web::WebView::waitFor([&] {
      seen = js(*page, states);
      return seen.find("error") != std::string::npos ||
             (seen.find(",,") == std::string::npos && seen.rfind(",", 0) != 0 && seen.empty() == false &&
              seen.back() != ',');
    }, 20);
    if (seen.empty()) return "nothing on the page says what it holds";
    if (seen.find("error") != std::string::npos) return "a part failed: " + seen + "\n" + js(*page, "document.body.innerText");
    for (const auto& s : ns::componentsSeparatedByString(seen, ",")) {
      if (s.empty()) return "a part never filled: " + seen;
      if (loggedIn && s == "out") return "a part asks for the login that was made: " + seen;
    }
    const std::string text = js(*page, "document.body.innerText");
    if (text.size() < 60) return "too little text: " + text;  // bytes: a couple of lines of Chinese
    if (auto pngFile = kvx::testing::pngPath(png)) {
      // A snapshot of the filled page, not of its first paint.
      const uint64_t shots = page->snapshotCount();
      page->takeSnapshot();
      web::WebView::waitFor([&] { return page->snapshotCount() > shots; }, 10);
      screen.driver.writeScreenPNG(*pngFile);
    }
    return "";
  }

  // Sends the number, waits for the page screen it opens and for the one box it shows, which
  // must say the address is not opened; the screen's browser (nullptr: a check failed).
  kvxHTTPWebView* sendAndExpectRefusal(int64_t number, const std::string& w) {
    KVXUIBaseVCMsg::OnMsg(number, ns::Value(w), ns::Value());
    if (!web::WebView::waitFor([&] { return nav->viewControllers().size() > 1; }, 10)) {
      ADD_FAILURE() << "no page screen";
      return nullptr;
    }
    screen.driver.settle();
    screen.driver.advance(0.5);
    screen.driver.settle();
    if (!web::WebView::waitFor([&] { return !KVXUIMessageBox::shownBoxes().empty(); }, 10)) {
      ADD_FAILURE() << "nothing told";
      return nullptr;
    }
    auto boxes = KVXUIMessageBox::shownBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->m_nsContent(), kvxPageNotAllowedText);
    kvxHTTPWebView* view = webViewIn(nav->topViewController()->view().get());
    EXPECT_TRUE(view);
    return view;
  }
  // The box closed and the screen left, as a user leaves them.
  void closeBoxAndGoBack() {
    for (const auto& box : KVXUIMessageBox::shownBoxes()) box->OnButtonClick(box->ButtonOK().get());
    KVXUIBaseVCMsg::OnMsg(10002, ns::Value(), ns::Value());
    screen.driver.settle();
    screen.driver.advance(0.5);
    screen.driver.settle();
    EXPECT_TRUE(KVXUIMessageBox::shownBoxes().empty());
  }

  std::shared_ptr<kvxUINavigationController> nav;
  std::unique_ptr<kvxsim::News> news;
  std::unique_ptr<kvxsim::AppServices> services;
  std::unique_ptr<kvxsim::TradeAccounts> accounts;
  std::unique_ptr<kvxsim::TradeQueries> queries;
  std::unique_ptr<kvxsim::TradeSpecial> special;
};

TEST_F(RouterSweep, EveryPageNumberOpensItsFilledPageLoggedOutAndIn) {
  for (bool loggedIn : {false, true}) {
    if (loggedIn) logIn(false);
    for (const auto& c : sweepCases()) {
      SCOPED_TRACE(std::to_string(c.number) + (loggedIn ? " logged in" : " logged out"));
      if (c.trade && !loggedIn) {
        const int before = SweepLoginScreen::made;
        send(c);
        EXPECT_EQ(SweepLoginScreen::made, before + 1) << "no trade login asked for";
        continue;
      }
      auto vc = send(c);
      ASSERT_TRUE(vc) << "nothing opened";
      EXPECT_EQ(pageProblem(vc, c, loggedIn, "router_sweep_" + std::to_string(c.number) + (loggedIn ? "_in" : "_out")), "");
    }
  }
}

}  // namespace

namespace {

// A listener of this machine that is neither an app page nor a configured server (another
// user's login page), named by a page's router message and by a broker's configured home
// link ("http://action:10061/?url=..." reaches the router as 3100): the page screen opens,
// shows nothing of it, the listener hears nothing, and the user is told.
TEST_F(RouterSweep, AListenerOfThisMachineIsNeverShownAndTheUserIsTold) {
  std::atomic<int> heard{0};
  net::testing::LoopbackServer listener{[&heard](int fd) {
    ++heard;
    net::testing::sendAll(
        fd, std::string("HTTP/1.1 200 OK\r\nContent-Length: 12\r\nConnection: close\r\n\r\nHIT 8002 /F6"));
  }};
  const std::string port = std::to_string(listener.port());
  const std::vector<std::pair<int64_t, std::string>> asks = {
      {10061, "url=http%3A%2F%2F127.0.0.1%3A" + port + "%2FF6"},
      {3100, "10061/?url=http://127.0.0.1:" + port + "/F6"},
      {10061, "url=http://127.0.0.2:" + port + "/F6"},
      {10061, "url=http://[::1]:" + port + "/F6"},
      // The resolver's short and numeric forms, and the unspecified address.
      {10061, "url=http://127.1:" + port + "/F6"},
      {3100, "10061/?url=http://0x7f.1:" + port + "/F6"},
      {10061, "url=http://2130706433:" + port + "/F6"},
      {10061, "url=http://0177.0.0.1:" + port + "/F6"},
      {10061, "url=http://[::ffff:127.0.0.1]:" + port + "/F6"},
      {10061, "url=http://0.0.0.0:" + port + "/F6"},
      {10061, "url=http://0:" + port + "/F6"},
      // A configured server spelt otherwise is no configured server.
      {10061, "url=http://127.1:" + std::to_string(sim.port()) + "/"},
      {10061, "url=http://2130706433:" + std::to_string(sim.port()) + "/"},
  };
  for (const auto& [number, w] : asks) {
    SCOPED_TRACE(w);
    kvxHTTPWebView* view = sendAndExpectRefusal(number, w);
    ASSERT_TRUE(view);
    if (number == 10061 && w.find("%3A") != std::string::npos) png("router_local_listener_refused");
    for (const auto& page : view->GetAyWebViews()) EXPECT_EQ(page->URL().find(port), std::string::npos) << page->URL();
    closeBoxAndGoBack();
  }
  EXPECT_EQ(heard.load(), 0);
}

}  // namespace

namespace {

// A router host spelt otherwise (no port, a trailing dot, another case), from a page's router
// message or a broker's configured link: no name is looked up, nothing reaches the engine's
// proxy (the one way out for a name), and the page screen says the address is not opened.
TEST_F(RouterSweep, ARouterHostSpeltOtherwiseIsNeverLookedUpNorShown) {
  const std::vector<std::pair<int64_t, std::string>> asks = {
      {10061, "url=http://action/A03"},          {3100, "10061/?url=http://action.:10061/A05"},
      {10061, "url=http%3A%2F%2FACTION.%2FA06"}, {10061, "url=http://tradeaction/A07"},
      {10061, "url=https://action:10061/A08"},
  };
  for (const auto& [number, w] : asks) {
    SCOPED_TRACE(w);
    const uint64_t lookups = net::resolverLookupCount();
    const uint64_t proxied = web::PeerCheckingProxy::shared().connectionCount();
    kvxHTTPWebView* view = sendAndExpectRefusal(number, w);
    ASSERT_TRUE(view);
    for (const auto& page : view->GetAyWebViews()) EXPECT_EQ(kvxRouterHostOf(page->URL()), kvxRouterHost::None);
    EXPECT_EQ(net::resolverLookupCount(), lookups);
    EXPECT_EQ(web::PeerCheckingProxy::shared().connectionCount(), proxied);
    closeBoxAndGoBack();
  }
}

// A name whose first answer was another machine and which now resolves here (DNS
// rebinding): the engine's proxy refuses it, and the user is told as for any address of this
// machine instead of being left with an empty page.
TEST_F(RouterSweep, ARefusedRebindingIsToldAsEveryAddressOfThisMachine) {
  const std::string name = web::testing::nameResolvedHere();
  if (name.empty()) GTEST_SKIP() << "no hosts-file name of this machine besides its own spellings";
  std::atomic<int> heard{0};
  net::testing::LoopbackServer listener{[&heard](int fd) {
    ++heard;
    net::testing::sendAll(fd, std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nHIT"));
  }};
  struct Forget {
    ~Forget() { net::forgetResolvedHosts(); }
  } forget;
  net::setResolvedHostForTesting(name, net::HostLocality::Outside);  // what the name said first
  const uint64_t refused = web::PeerCheckingProxy::shared().refusedCount();
  ASSERT_TRUE(sendAndExpectRefusal(10061, "url=http://" + name + ":" + std::to_string(listener.port()) + "/F6"));
  EXPECT_GT(web::PeerCheckingProxy::shared().refusedCount(), refused);
  EXPECT_EQ(heard.load(), 0);
  png("router_rebinding_refused");
  closeBoxAndGoBack();
}

}  // namespace
