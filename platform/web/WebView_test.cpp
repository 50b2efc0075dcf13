#include "WebView.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "dispatch/Queue.h"
#include "foundation/UserDefaults.h"
#include "kvx_testing.h"
#include "WebTestPages.h"
#include "net/LocalHost.h"
#include "net/TestServers.h"

namespace {

using namespace std::chrono_literals;

const bool kWebViewReset = kvx::testing::registerReset("web", [] {
  gcd::resetForTests();
  net::HttpClient::resetForTesting();
});

struct WebViewSpy : web::WebViewDelegate {
  std::vector<std::string> calls;
  std::vector<web::NavigationType> types;
  bool allowLinks = true;
  bool shouldStartLoadWithRequest(web::WebView&, const web::URLRequest& r, web::NavigationType t) override {
    types.push_back(t);
    if (t == web::NavigationType::LinkClicked && !allowLinks) {
      calls.push_back("refused " + r.url);
      return false;
    }
    return true;
  }
  void webViewDidStartLoad(web::WebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(web::WebView&) override { calls.push_back("finish"); }
  void didFailLoadWithError(web::WebView&, const web::WebError&) override { calls.push_back("fail"); }
};

// Answers every request with one small page and keeps the request text.
struct PageServer {
  std::mutex m;
  std::string lastRequest;
  net::testing::LoopbackServer server{[this](int fd) {
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      std::lock_guard<std::mutex> l(m);
      lastRequest.assign(buf, static_cast<size_t>(n));
    }
    std::string body = "<html><head><title>行情中心</title></head><body>ok</body></html>";
    std::string resp = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    (void)!::send(fd, resp.data(), resp.size(), MSG_NOSIGNAL);
  }};
  std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(server.port()) + path; }
};

// The "UserAgent" default is every view's agent, unless a view sets its own.
TEST(WebView, SendsTheUserAgentDefaultUnlessTheViewSetsOne) {
  PageServer page;
  auto defaults = ns::UserDefaults::standardUserDefaults();
  defaults->registerDefaults(ns::Dictionary{{web::kUserAgentDefaultsKey, ns::Value("base-agent/PLWA/ZEDO/2.1")}});
  auto w = std::make_shared<web::WebView>();
  w->setHeadless(true);
  EXPECT_EQ(w->userAgent(), "base-agent/PLWA/ZEDO/2.1");
  w->loadRequest({page.url("/index.html")});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  {
    std::lock_guard<std::mutex> l(page.m);
    EXPECT_NE(page.lastRequest.find("User-Agent: base-agent/PLWA/ZEDO/2.1\r\n"), std::string::npos);
  }
  w->customUserAgent = "own-agent";
  EXPECT_EQ(w->userAgent(), "own-agent");
  defaults->registerDefaults(ns::Dictionary{{web::kUserAgentDefaultsKey, ns::Value("")}});
  w->customUserAgent.clear();
  EXPECT_EQ(w->userAgent(), web::WebView::engineUserAgent());
}

TEST(WebView, LoadsOverHttpWithItsUserAgentAndReportsFinish) {
  PageServer page;
  auto spy = std::make_shared<WebViewSpy>();
  auto w = std::make_shared<web::WebView>();
  w->setDelegate(spy);
  w->customUserAgent = "kvx-test-agent";
  w->loadRequest({page.url("/index.html")});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(w->title(), "行情中心");
  {
    std::lock_guard<std::mutex> l(page.m);
    EXPECT_NE(page.lastRequest.find("User-Agent: kvx-test-agent"), std::string::npos);
  }
  // A link the delegate refuses loads nothing; one it allows goes into the history.
  spy->allowLinks = false;
  w->followLink(page.url("/refused"));
  EXPECT_EQ(spy->calls.back(), "refused " + page.url("/refused"));
  spy->allowLinks = true;
  w->followLink(page.url("/second"));
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  EXPECT_TRUE(w->canGoBack());
  w->goBack();
  EXPECT_EQ(spy->types.back(), web::NavigationType::BackForward);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  EXPECT_EQ(w->URL(), page.url("/index.html"));
}

TEST(WebView, FailureIsReported) {
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);  // nothing listens there now
  auto spy = std::make_shared<WebViewSpy>();
  auto w = std::make_shared<web::WebView>();
  w->setDelegate(spy);
  w->loadRequest({"http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"start", "fail"}));
}

TEST(WebView, ScriptsAreRecordedAndAnsweredMessagesReachHandlers) {
  auto w = std::make_shared<web::WebView>();
  w->setHeadless(true);  // what the headless view answers without an engine
  w->loadHTMLString("<title>本地</title>", "file:///bundle/");
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 1s));
  EXPECT_EQ(w->title(), "本地");
  std::optional<std::string> error;
  w->evaluateJavaScript("document.title", [&](auto&, auto& e) { error = e; });
  gcd::drainMainQueue();
  EXPECT_TRUE(error.has_value());  // no engine answers by default
  w->setScriptAnswerer([](const std::string& s) -> std::optional<ns::Value> {
    if (s == "getToken()") return ns::Value("abc");
    return std::nullopt;
  });
  EXPECT_EQ(w->stringByEvaluatingJavaScriptFromString("getToken()"), "abc");
  EXPECT_EQ(w->evaluatedScripts(), (std::vector<std::string>{"document.title", "getToken()"}));
  std::vector<std::string> got;
  w->addScriptMessageHandler("kvxBridge", [&](const web::ScriptMessage& m) { got.push_back(m.name + ":" + m.body.stringValue()); });
  EXPECT_TRUE(w->postMessageFromPage("kvxBridge", ns::Value("open")));
  EXPECT_FALSE(w->postMessageFromPage("other", ns::Value("x")));
  gcd::drainMainQueue();
  EXPECT_EQ(got, (std::vector<std::string>{"kvxBridge:open"}));
}

// Without the engine: the commit comes before the finish, and a fetch that fails is a
// failure before the commit (told as any failure to a delegate without that hook).
struct WebViewCommitSpy : WebViewSpy {
  void webViewDidCommitLoad(web::WebView&) override { calls.push_back("commit"); }
  void didFailProvisionalLoadWithError(web::WebView&, const web::WebError& e) override {
    calls.push_back("provisional " + std::to_string(e.code));
  }
};

TEST(WebView, HeadlessCommitBeforeFinishAndProvisionalFailures) {
  PageServer page;
  auto spy = std::make_shared<WebViewCommitSpy>();
  auto w = std::make_shared<web::WebView>();
  w->setHeadless(true);
  w->setDelegate(spy);
  w->loadRequest({page.url("/a.html")});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  w->loadHTMLString("<title>本地</title>", "file:///bundle/");
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 1s));
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);
  w->loadRequest({"http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  ASSERT_EQ(spy->calls.size(), 8u);
  EXPECT_EQ((std::vector<std::string>(spy->calls.begin(), spy->calls.begin() + 7)),
            (std::vector<std::string>{"start", "commit", "finish", "start", "commit", "finish", "start"}));
  EXPECT_EQ(spy->calls[7].rfind("provisional ", 0), 0u) << spy->calls[7];
}

// The addresses of this machine's interfaces other than loopback, as URL hosts.
std::vector<std::string> interfaceHosts() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (i->ifa_addr->sa_family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
      if ((ntohl(a->sin_addr.s_addr) >> 24) == 127) continue;
      inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
      out.push_back(text);
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(i->ifa_addr);
      if (IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) || IN6_IS_ADDR_LINKLOCAL(&a->sin6_addr)) continue;
      inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
      out.push_back("[" + std::string(text) + "]");
    }
  }
  freeifaddrs(list);
  return out;
}

struct WebViewFailSpy : WebViewSpy {
  std::vector<int64_t> codes;
  void didFailLoadWithError(web::WebView& v, const web::WebError& e) override {
    WebViewSpy::didFailLoadWithError(v, e);
    codes.push_back(e.code);
  }
};

// The program's load of this machine, by any address literal or name, shows only an app
// page or a configured server (its exact host and port): any other local listener (another
// user's login page) never reaches the app's views, and the refusal is told as a failed load.
TEST(WebView, TheProgramLoadsOfThisMachineOnlyItsOwnPagesAndConfiguredServers) {
  PageServer configured, app, other;
  web::WebView::setAppPageRule(
      [&app](const std::string& u) { return net::browserOriginOf(u) == net::browserOriginOf(app.url("/")); });
  web::testing::ConfiguredServersScope servers({configured.url("/")});
  struct RuleReset {
    ~RuleReset() { web::WebView::setAppPageRule(nullptr); }
  } reset;
  const std::string port = configured.url("").substr(configured.url("").rfind(':') + 1);
  const std::string otherPort = other.url("").substr(other.url("").rfind(':') + 1);
  std::vector<std::string> refused = {other.url("/F6"),
                                      "http://127.0.0.2:" + port + "/F6",
                                      "http://localhost:" + port + "/F6",
                                      "http://2130706433:" + otherPort + "/F6",
                                      "http://[::1]:" + port + "/F6",
                                      "http://0.0.0.0:" + otherPort + "/F6",
                                      "https://127.0.0.1:" + otherPort + "/F6"};
  for (const std::string& host : interfaceHosts()) refused.push_back("http://" + host + ":" + port + "/F6");
  for (const std::string& url : refused) {
    auto spy = std::make_shared<WebViewFailSpy>();
    auto w = std::make_shared<web::WebView>();
    w->setHeadless(true);
    w->setDelegate(spy);
    w->loadRequest({url});
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !spy->codes.empty(); }, 10s)) << url;
    EXPECT_EQ(spy->codes, std::vector<int64_t>{web::kWebErrorNotAllowed}) << url;
    EXPECT_EQ(w->refusedNavigations(), 1u) << url;
    EXPECT_EQ(w->URL(), "") << url;
  }
  {
    std::lock_guard<std::mutex> l(other.m);
    EXPECT_EQ(other.lastRequest, "");
  }
  for (const std::string& url :
       {configured.url("/page.html"), "http://0x7f.1:" + port + "/page.html", app.url("/a.html")}) {
    auto spy = std::make_shared<WebViewFailSpy>();
    auto w = std::make_shared<web::WebView>();
    w->setHeadless(true);
    w->setDelegate(spy);
    w->loadRequest({url});
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s)) << url;
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"start", "finish"})) << url;
  }
}

// The app's router links name no host: the program's load of one fails as not allowed, a
// page's link there is told to the delegate and goes nowhere, and no name is looked up.
TEST(WebView, ARouterLinkIsNeverLoadedNorResolved) {
  web::WebView::setRouterLinkRule([](const std::string& u) { return u.rfind("http://action:", 0) == 0; });
  struct RuleReset {
    ~RuleReset() { web::WebView::setRouterLinkRule(nullptr); }
  } reset;
  PageServer page;
  auto spy = std::make_shared<WebViewFailSpy>();
  auto w = std::make_shared<web::WebView>();
  w->setHeadless(true);
  w->setDelegate(spy);
  w->loadRequest({page.url("/index.html")});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  const uint64_t lookups = net::resolverLookupCount();
  spy->allowLinks = false;  // the app takes its link itself
  w->followLink("http://action:10061/?url=http://127.0.0.1:8002/F6");
  EXPECT_EQ(spy->calls.back(), "refused http://action:10061/?url=http://127.0.0.1:8002/F6");
  spy->allowLinks = true;
  w->followLink("http://action:10061/?url=x");
  w->loadRequest({"http://action:10061/?url=y"});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !spy->codes.empty(); }, 10s));
  EXPECT_EQ(spy->codes, std::vector<int64_t>{web::kWebErrorNotAllowed});
  gcd::drainMainQueue();
  EXPECT_EQ(w->URL(), page.url("/index.html"));
  EXPECT_EQ(net::resolverLookupCount(), lookups);
  EXPECT_TRUE(web::WebView::pageMayLeadTo(page.url("/index.html"), "http://action:10061/?url=x"));
  EXPECT_EQ(net::resolverLookupCount(), lookups);
}

// A link to a name the resolver has not answered yet waits for it; a link followed meanwhile
// is where the view stays, however late the first answer comes.
TEST(WebView, ALinkWaitingForTheResolverYieldsToALaterLink) {
  struct Forget {
    ~Forget() { net::forgetResolvedHosts(); }
  } forget;
  net::forgetResolvedHosts();
  PageServer page;
  auto spy = std::make_shared<WebViewSpy>();
  auto w = std::make_shared<web::WebView>();
  w->setHeadless(true);
  w->setDelegate(spy);
  w->loadRequest({page.url("/index.html")});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !w->isLoading(); }, 10s));
  const std::string waiting = "http://link-waits-for-its-name.invalid/a";
  w->followLink(waiting);
  // Heard after the link's own wait: once it ran, the link's answer has been dealt with.
  bool answered = false;
  ASSERT_EQ(net::hostLocalityOf(waiting, [&] { answered = true; }), net::HostLocality::Pending);
  w->followLink(page.url("/second"));
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return answered && !w->isLoading(); }, 30s));
  gcd::drainMainQueue();
  EXPECT_EQ(w->URL(), page.url("/second"));
  EXPECT_FALSE(w->isLoading());
}

// DNS rebinding: a name whose first lookup said another machine, and which then resolves to
// this one, reaches no local listener. The fetch checks the address it connects to; the
// refusal is told as a failed load, and the listener hears nothing.
TEST(WebView, AResponseFromAReboundAddressIsRefused) {
  const std::string name = web::testing::nameResolvedHere();
  if (name.empty()) GTEST_SKIP() << "no hosts-file name of this machine besides its own spellings";
  PageServer local;
  web::WebView::setAppPageRule([](const std::string&) { return false; });
  struct RuleReset {
    ~RuleReset() {
      web::WebView::setAppPageRule(nullptr);
      net::forgetResolvedHosts();
    }
  } reset;
  net::setResolvedHostForTesting(name, net::HostLocality::Outside);  // what the attacker's name said first
  const std::string port = local.url("").substr(local.url("").rfind(':') + 1);
  const std::string rebound = "http://" + name + ":" + port + "/secret";
  ASSERT_EQ(web::WebView::programMayLoad(rebound), web::WebView::ProgramLoad::Allowed);
  auto spy = std::make_shared<WebViewFailSpy>();
  auto w = std::make_shared<web::WebView>();
  w->setHeadless(true);
  w->setDelegate(spy);
  w->loadRequest({rebound});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !spy->codes.empty(); }, 10s));
  EXPECT_EQ(spy->codes, std::vector<int64_t>{web::kWebErrorNotAllowed});
  EXPECT_EQ(w->refusedNavigations(), 1u);
  EXPECT_EQ(w->html(), "");
  std::lock_guard<std::mutex> l(local.m);
  EXPECT_EQ(local.lastRequest, "");
}

}  // namespace
