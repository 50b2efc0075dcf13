// An outside page in the browser with the web engine, the local server running and a trade
// login at the simulator behind it: what the page tries against the local server (orders
// and actions by <img>, <script>, fetch and form posts, with and without the page secret),
// the local addresses it navigates to and the other loopback port it links to; and a local
// page of the app's own site beside it, which still reads, acts and sends its order on.
// Needs a display (ctest runs the program under xvfb-run); skips without one.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimPageSite.h"
#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "kvxHTTPDataExten.h"
#include "kvxLocalService.h"
#include "kvxWebViewTestSupport_test.h"
#include "net/LocalHost.h"
#include "net/TestServers.h"

namespace {

// Every navigation the browser was asked about, with its answer.
class OutsideRecordingWebView : public kvxwebtest::CountingWebView {
 public:
  using CountingWebView::CountingWebView;
  std::vector<std::pair<std::string, bool>> asked;
  bool shouldStartLoadWithRequest(web::WebView& page, const web::URLRequest& r, web::NavigationType t) override {
    bool ok = CountingWebView::shouldStartLoadWithRequest(page, r, t);
    asked.emplace_back(r.url, ok);
    return ok;
  }
  bool wasAsked(const std::string& prefix) const {
    for (const auto& [url, ok] : asked)
      if (url.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

// A loopback listener that keeps whatever arrives (the head of each request) and answers 204.
class OutsideListener {
 public:
  uint16_t port() const { return server_.port(); }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> l(m_);
    return seen_;
  }

 private:
  void serve(int fd) {
    std::string in;
    char buf[4096];
    while (in.find("\r\n\r\n") == std::string::npos && net::testing::waitReadable(fd, 5000)) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> l(m_);
      if (!in.empty()) seen_.push_back(in);
    }
    net::testing::sendAll(fd, std::string("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
  }
  std::mutex m_;
  std::vector<std::string> seen_;
  net::testing::LoopbackServer server_{[this](int fd) { serve(fd); }};
};

class OutsidePage : public kvxwebtest::BrowserTest {
 protected:
  bool headless() const override { return false; }
  void SetUp() override {
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    BrowserTest::SetUp();
    kvxRegisterLocalService();
    accounts = std::make_unique<kvxsim::TradeAccounts>(sim);
    queries = std::make_unique<kvxsim::TradeQueries>(sim, *accounts);
    // The app's own site: a folder of this test's pages, served as the page site.
    site = ns::temporaryDirectory() + "/outside-site";
    std::filesystem::create_directories(site + "/web");
    sim.onFunction(255, kvxsim::pageSiteHandler(site));
    // A trade login at the simulator, as the login form leaves it.
    kvxsim::Request login;
    login.action = 100;
    login.fields = ns::Dictionary{{"account", kvxsim::kSimPtAccount},
                                  {"password", kvxsim::kSimTradePassword},
                                  {"accounttype", "ZJACCOUNT"}};
    accounts->answer(login);
    token = accounts->tokenOf(kvxsim::kSimPtAccount);
    ASSERT_FALSE(token.empty());
    auto answer = std::make_shared<kvxNewMSParse>();
    answer->setDictvalue(ns::Dictionary{{"FundAccount", kvxsim::kSimPtAccount}, {"Token", token}});
    kvxZJAccountInfo acc;
    acc.setNsAccount(kvxsim::kSimPtAccount);
    acc.setNsAccountType("ZJACCOUNT");
    ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer, kvxsim::kSimTradePassword, &acc, 0));
    // The app's extension of the page store: it fills the login's values into requests.
    kvxHTTPDataExten::registerHooks();
    customer = *accounts->customer(kvxsim::kSimPtAccount);
    auto sec = accounts->securities("600000");
    ASSERT_FALSE(sec.empty());
    // A limit buy at the previous close: inside the limits, enough money for 100 shares.
    char price[32];
    std::snprintf(price, sizeof price, "%.2f", static_cast<double>(sec.front().prevClose) / 100.0);
    order = "StockCode=600000&WTAccountType=SHACCOUNT&WTAccount=" + customer.shareholders["SH"] +
            "&Direction=B&PriceType=0&Price=" + price + "&Volume=100";
    // Replace the fixture's browser by one that records navigations.
    if (web) web->removeFromSuperview();
    auto recording = std::make_shared<OutsideRecordingWebView>(cg::Rect(0, 64, 375, 603));
    recorder = recording.get();
    web = recording;
    web->initdata();
    web->setKvxDelegate(owner);
    screen.window->addSubview(web);
    outsideConfigured.emplace(std::vector<std::string>{outside.origin()});
  }
  void TearDown() override {
    outsideConfigured.reset();
    recorder = nullptr;
    BrowserTest::TearDown();
    queries.reset();
    accounts.reset();
  }
  void sitePage(const std::string& path, const std::string& html) { ns::writeFile(site + path, html); }
  bool open(const std::string& url) {
    size_t before = owner->finishes.size();
    web->setWebURL(url);
    return web::WebView::waitFor([&] { return owner->finishes.size() > before && top() && !top()->isLoading(); }, 20);
  }
  std::string js(const std::string& script) { return top()->stringByEvaluatingJavaScriptFromString(script); }
  size_t ordersNow() const { return accounts->customer(kvxsim::kSimPtAccount)->orders.size(); }
  std::string secret() const { return std::string(kvxPageSecretName) + "=" + kvxLocalPageSecret(); }
  // Whether the text holds a value no outside page may learn.
  std::vector<std::string> leaked(const std::string& text) const {
    std::vector<std::string> out;
    for (const std::string& v : {std::string(kvxsim::kSimTradePassword), token, kvxLocalPageSecret(),
                                 "port=" + std::to_string(local->port())})
      if (text.find(v) != std::string::npos) out.push_back(v);
    return out;
  }
  // A page of the local servers, or any under their host name (the
  // outside server itself is on another loopback port).
  bool anyPageIsLocal() const {
    for (const auto& page : web->GetAyWebViews())
      if (page && (kvxIsLocalPageURL(page->URL()) || net::browserHostOf(page->URL()) == "localhost")) return true;
    return false;
  }

  std::unique_ptr<kvxsim::TradeAccounts> accounts;
  std::unique_ptr<kvxsim::TradeQueries> queries;
  kvxsim::SimCustomer customer;
  std::string site, token, order;
  OutsideRecordingWebView* recorder = nullptr;
  web::testing::PageServer outside;  // another site: not among the trusted origins
  OutsideListener listener;          // another loopback port
  std::optional<web::testing::ConfiguredServersScope> outsideConfigured;  // as an outside site's name would be
};

TEST_F(OutsidePage, RequestsToTheLocalServerPlaceNoOrderAndRunNoAction) {
  const std::string bridge = base;
  const std::string orderLink = "/reqxml?Action=110&" + order + "&Token=($token)&password=($password)&";
  // Every way a page of another site can send a request: without the secret, and with it
  // (as if it had learned it), to the order and to the native action.
  std::vector<std::string> urls;
  for (const std::string& withSecret : {std::string(), secret()}) {
    urls.push_back(bridge + orderLink + withSecret);
    urls.push_back(bridge + "/reqaction?action=3217&number=95555&" + withSecret);
  }
  std::string tries;
  for (const std::string& u : urls) {
    tries += "img('" + u + "');script('" + u + "');";
    tries += "wait(fetch('" + u + "',{mode:'no-cors',credentials:'include'}));";
    tries += "wait(fetch('" + u + "',{method:'POST',mode:'no-cors',credentials:'include',"
             "headers:{'Content-Type':'application/x-www-form-urlencoded'},body:'action=3217&" + order + "'}));";
    tries += "form('" + u + "');";
  }
  outside.page("/evil.htm", "<html><head><title>outside</title></head><body><script>\n"
                            "var pending = 0;\n"
                            "function done(){ if (--pending == 0) document.title = 'tried'; }\n"
                            "function wait(p){ pending++; p.then(done, done); }\n"
                            "function img(u){ pending++; var i = new Image(); i.onload = i.onerror = done; i.src = u; }\n"
                            "function script(u){ pending++; var s = document.createElement('script');"
                            " s.onload = s.onerror = done; s.src = u; document.body.appendChild(s); }\n"
                            "function form(u){ pending++; var n = 'f' + pending; var f = document.createElement('iframe');"
                            " f.name = n; f.onload = done; document.body.appendChild(f);"
                            " var o = document.createElement('form'); o.method = 'POST'; o.action = u; o.target = n;"
                            " var a = document.createElement('input'); a.name = 'action'; a.value = '3217'; o.appendChild(a);"
                            " document.body.appendChild(o); o.submit(); }\n"
                            "pending++;\n" + tries + "done();\n"
                            "</script></body></html>");
  const size_t before = ordersNow();
  ASSERT_TRUE(open(outside.url("/evil.htm")));
  EXPECT_TRUE(web::WebView::waitFor([&] { return js("document.title") == "tried"; }, 30)) << js("String(pending)");
  EXPECT_EQ(js("typeof MyWebView"), "undefined");
  EXPECT_EQ(sim.requestCount(110), 0u);
  EXPECT_EQ(ordersNow(), before);
  for (const auto& r : routed) EXPECT_EQ(r.find("3217"), std::string::npos) << r;
  EXPECT_EQ(sim.requestCount(255), 0u);  // no page of the app's site fetched for it

  // The app's own page does what the outside one could not: through the app's kvxFetch it
  // reads by GET, acts by POST and sends its order by POST; its own address holds no trade
  // password.
  sitePage("/web/own.htm",
           "<html><head><meta charset=\"utf-8\"><title>own</title></head><body><script>\n"
           "var r = {};\n"
           "kvxFetch('/reqxml?Action=33&StockCode=600000').then(function(x){ r.read = x.status; return x.text(); })"
           ".then(function(t){ r.quote = t.length;"
           " return kvxFetch('/reqaction', {method:'POST', headers:{'Content-Type':'application/x-www-form-urlencoded'},"
           " body:'action=3217&number=95555'}); })"
           ".then(function(x){ r.act = x.status;"
           " return kvxFetch('/reqxml?Action=110&" + order + "', {method:'POST',"
           " headers:{'Content-Type':'application/x-www-form-urlencoded'}, body:''}); })"
           ".then(function(x){ r.order = x.status; return x.text(); })"
           ".then(function(t){ r.answer = t; document.title = 'done'; },"
           " function(e){ r.error = String(e); document.title = 'failed'; });\n"
           "</script></body></html>");
  ASSERT_TRUE(open(base + "/web/own.htm?pw=($password)&code=600000"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.title") != "own"; }, 30));
  EXPECT_EQ(js("document.title"), "done") << js("JSON.stringify(r)");
  EXPECT_EQ(js("String(r.read)"), "200");
  EXPECT_EQ(js("String(r.act)"), "200");
  EXPECT_EQ(js("String(r.order)"), "200");
  // The order reaches the trade server (the token the channel sends there is its own
  // business: the demo session is not the channel's, so the server answers with its refusal).
  EXPECT_TRUE(web::WebView::waitFor([&] { return sim.requestCount(110) == 1; }, 20)) << js("r.answer");
  EXPECT_TRUE(web::WebView::waitFor([&] {
    for (const auto& r : routed)
      if (r.find("3217") != std::string::npos) return true;
    return false;
  }));
  EXPECT_EQ(top()->URL().find(kvxsim::kSimTradePassword), std::string::npos) << top()->URL();
  EXPECT_EQ(js("location.href").find(kvxsim::kSimTradePassword), std::string::npos);
  EXPECT_EQ(js("typeof MyWebView"), "object");
}

TEST_F(OutsidePage, NavigationsLeakNothingAndOpenNoLocalPage) {
  outside.page("/evil.htm", "<html><head><title>outside</title></head><body>"
                            "<img src=\"http://localhost:" + std::to_string(listener.port()) + "/pixel.png\"></body></html>");
  outside.page("/collect", "<html><head><title>collected</title></head><body></body></html>");
  outside.page("/after", "<html><head><title>after</title></head><body></body></html>");
  const std::string outsideHostPort = outside.origin().substr(std::string("http://").size());
  struct Case {
    std::string target;
    bool reachesOutside;  // the navigation lands on the outside server (its own host)
  } cases[] = {
      // Looks like the local host to a text test; the host is the outside one.
      {"http://localhost:1@" + outsideHostPort + "/collect?p=($password)&t=($token)&port=($webserverport)", true},
      {"http://localhost:" + std::to_string(local->port()) + "@" + outsideHostPort + "/collect?p=($password)&t=($token)",
       true},
      // The local server's own pages, filled or not.
      {base + "/web/own.htm?p=($password)&t=($token)&port=($webserverport)", false},
      {base + "/reqaction?action=3217&number=95555", false},
      // Another loopback port under the local name.
      {"http://localhost:" + std::to_string(listener.port()) + "/steal?p=($password)&t=($token)", false},
  };
  sitePage("/web/own.htm", "<html><head><title>own</title></head><body></body></html>");
  int n = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(open(outside.url("/evil.htm"))) << c.target;
    auto collected = [&] {
      size_t k = 0;
      for (const auto& r : outside.seen()) k += r.path.rfind("/collect", 0) == 0;
      return k;
    };
    const size_t collectedBefore = collected();
    const uint64_t refusedBefore = top()->refusedNavigations();
    js("location.href = '" + c.target + "'; 'ok'");
    // Asked, or refused by the web views' rule before anyone is asked.
    ASSERT_TRUE(web::WebView::waitFor([&] {
      return recorder->wasAsked(c.target.substr(0, c.target.find('?'))) || top()->refusedNavigations() > refusedBefore;
    }, 20)) << c.target;
    if (c.reachesOutside) {
      EXPECT_TRUE(web::WebView::waitFor([&] { return collected() > collectedBefore; }, 20)) << c.target;
      // Let the outside page land first: a navigation started while it is still arriving can be
      // dropped by the engine when the arriving page replaces the document.
      EXPECT_TRUE(web::WebView::waitFor(
          [&] { return top()->URL().find("/collect") != std::string::npos && !top()->isLoading(); }, 20))
          << c.target;
      // The page never shows as a local page: no bridge in it.
      EXPECT_EQ(js("typeof MyWebView"), "undefined") << top()->URL();
    }
    // Whatever the browser scheduled for it has run once a later navigation has landed.
    const std::string after = "/after?n=" + std::to_string(++n);
    js("location.href = '" + outside.url(after) + "'; 'ok'");
    ASSERT_TRUE(web::WebView::waitFor([&] {
      for (const auto& r : outside.seen())
        if (r.path == after) return !top()->isLoading();
      return false;
    }, 20)) << c.target;
    EXPECT_FALSE(anyPageIsLocal()) << c.target << " -> " << top()->URL();
    for (const auto& r : outside.seen()) {
      EXPECT_EQ(leaked(r.path), std::vector<std::string>{}) << r.path;
      EXPECT_EQ(leaked(r.cookie), std::vector<std::string>{}) << r.cookie;
    }
  }
  EXPECT_EQ(sim.requestCount(255), 0u);  // no page of the app's site opened for it
  for (const auto& r : routed) EXPECT_EQ(r.find("3217"), std::string::npos) << r;
  // The listener got no navigation, and nothing that carries the secret.
  for (const std::string& head : listener.seen()) {
    EXPECT_EQ(head.find("/steal"), std::string::npos) << head;
    EXPECT_EQ(leaked(head), std::vector<std::string>{}) << head;
    EXPECT_EQ(head.find(kvxPageSecretName), std::string::npos) << head;
  }
}

TEST_F(OutsidePage, TheProxyRouteSendsTheAllowedHostNoRefererAndNoSecret) {
  // The allowed outside host of the proxy route: a loopback listener.
  const std::string host = "127.0.0.1:" + std::to_string(listener.port());
  settings("\"kvxapp_reqhttp_allow\" = \"" + host + "\";\n");
  sitePage("/web/proxy.htm",
           "<html><head><title>proxy</title></head><body><script>\n"
           "kvxFetch('/reqhttp?hostname=" + host + "', {method:'POST',"
           " headers:{'Content-Type':'application/x-www-form-urlencoded'}, body:'url=/q'})"
           ".then(function(x){ document.title = 'sent ' + x.status; }, function(e){ document.title = 'failed'; });\n"
           "</script></body></html>");
  ASSERT_TRUE(open(base + "/web/proxy.htm?a=1"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.title").rfind("proxy", 0) != 0; }, 30));
  ASSERT_TRUE(web::WebView::waitFor([&] { return !listener.seen().empty(); }, 20)) << js("document.title");
  // The page's own request carried its address (the secret in it) as Referer.
  for (const std::string& head : listener.seen()) {
    std::string lower = head;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower.find("\r\nreferer:"), std::string::npos) << head;
    EXPECT_EQ(head.find(kvxLocalPageSecret()), std::string::npos) << head;
    EXPECT_EQ(head.find(kvxPageSecretName), std::string::npos) << head;
    EXPECT_EQ(head.find(token), std::string::npos) << head;
  }
}

// The app's own page gets the secret from the app, never as a cookie: its kvxFetch adds it
// for the page's own routes only; a plain request of a route is refused; the page's files
// (its script) come without it; a picture and a kvxFetch to another port of this host (an
// address from server data, say) carry neither the secret nor a cookie of it; and nothing
// in the page, its address or the cookie store holds it.
TEST_F(OutsidePage, TheAppsPagesCarryTheSecretOnlyOnTheirOwnRoutes) {
  const std::string other = "http://localhost:" + std::to_string(listener.port());
  sitePage("/web/sub.js", "window.subRan = true;");
  sitePage("/web/sub.htm",
           "<html><head><meta charset=\"utf-8\"><title>sub</title><script src=\"sub.js\"></script></head><body>"
           "<img src=\"" + other + "/pixel.png\"><script>\n"
           "var r = {};\n"
           "fetch('/reqxml?Action=33&StockCode=600000').then(function(x){ r.plain = x.status;"
           " return kvxFetch('/reqxml?Action=33&StockCode=600000'); })"
           ".then(function(x){ r.own = x.status;"
           " return kvxFetch('" + other + "/api', {mode:'no-cors'}); })"
           ".then(function(){ r.other = 'sent'; document.title = 'done'; },"
           " function(e){ r.error = String(e); document.title = 'failed'; });\n"
           "</script></body></html>");
  ASSERT_TRUE(open(base + "/web/sub.htm?code=600000"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.title") != "sub"; }, 30));
  EXPECT_EQ(js("document.title"), "done") << js("JSON.stringify(r)");
  EXPECT_EQ(js("String(r.plain)"), "403");
  EXPECT_EQ(js("String(r.own)"), "200");
  EXPECT_EQ(js("String(window.subRan)"), "true");
  EXPECT_EQ(js("typeof kvxFetch"), "function");
  auto heard = [&](const char* path) {
    for (const std::string& head : listener.seen())
      if (head.find(path) != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(web::WebView::waitFor([&] { return heard("/pixel.png") && heard("/api"); }, 20));
  std::string name = kvxPageSecretHeader;
  for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const std::string& head : listener.seen()) {
    std::string lower = head;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(head.find(kvxLocalPageSecret()), std::string::npos) << head;
    EXPECT_EQ(lower.find(name), std::string::npos) << head;
    EXPECT_EQ(head.find(kvxPageSecretName), std::string::npos) << head;
  }
  for (const auto& c : web::CookieStore::shared().allCookies()) EXPECT_NE(c.value, kvxLocalPageSecret()) << c.name;
  EXPECT_EQ(js("document.documentElement.outerHTML + location.href + document.cookie").find(kvxLocalPageSecret()),
            std::string::npos);
}

// A frame of another origin inside the app's own page (a sandboxed one: its origin is
// opaque) is not the page: its native link and its local action link are dropped and run
// nothing, while the page's own action link beside it runs.
TEST_F(OutsidePage, AFrameOfAnotherOriginInAnAppPageRunsNoNativeLink) {
  sitePage("/web/framed.htm",
           "<html><head><meta charset=\"utf-8\"><title>framed</title></head><body>"
           "<a id=\"own\" href=\"/reqaction?action=3217&number=10086\" target=\"kvxaction\">own</a>"
           "<iframe sandbox=\"allow-scripts\" srcdoc=\"<script>location.href = 'http://action:10060/?frame=1';</script>\"></iframe>"
           "<iframe sandbox=\"allow-scripts\" srcdoc=\"<script>location.href = '" + base +
           "/reqaction?action=3217&amp;number=95555';</script>\"></iframe></body></html>");
  ASSERT_TRUE(open(base + "/web/framed.htm"));
  auto answer = [&](const std::string& prefix) -> std::optional<bool> {
    for (const auto& [url, ok] : recorder->asked)
      if (url.rfind(prefix, 0) == 0) return ok;
    return std::nullopt;
  };
  ASSERT_TRUE(web::WebView::waitFor([&] {
    return answer("http://action:10060/?frame=1") && answer(base + "/reqaction?action=3217&number=95555");
  }, 20));
  EXPECT_EQ(answer("http://action:10060/?frame=1"), false);
  EXPECT_EQ(answer(base + "/reqaction?action=3217&number=95555"), false);
  // The page's own link, asked after them: once it is routed, theirs would have been too.
  js("document.getElementById('own').click()");
  EXPECT_TRUE(web::WebView::waitFor([&] {
    for (const auto& r : routed)
      if (r.find("10086") != std::string::npos) return true;
    return false;
  }));
  for (const auto& r : routed) EXPECT_EQ(r.find("95555"), std::string::npos) << r;
  for (const auto& r : routed) EXPECT_EQ(r.find("10060"), std::string::npos) << r;
}

}  // namespace
