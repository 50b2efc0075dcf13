// The in-app browser with headless page views: the page stack, the requests it builds, going
// back, load events, scripts and the link filter's stages, against the test page server,
// the local server in front of the simulator's page site, and a loopback TLS server.
#include "kvxHTTPWebView.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <csignal>

#include "KVXUIMessageBox.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "foundation/URL.h"
#include "kvxHttpStringExt.h"
#include "kvxHTTPServer.h"
#include "kvxHttpPrivate.h"
#include "kvxWebViewTestSupport_test.h"
#include "net/TestServers.h"
#include "ui/ApplicationDelegate.h"

namespace {

using kvxwebtest::BrowserTest;

std::string queryValue(const std::string& url, const std::string& name) {
  auto u = ns::URL::parse(url);
  if (!u) return "<bad url>";
  return u->queryValue(name).value_or("<none>");
}

class Browser : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    for (const char* p : {"/a.html", "/b.html", "/c.html"})
      pages.page(p, std::string("<html><head><title>") + (p + 1) + "</title></head><body>" + p + "</body></html>");
  }
};

TEST_F(Browser, PageStackKeysPathsAndReordersKeptPages) {
  // No scheme: "http://" in front; the same path with another query loads into the top page.
  std::string host = pages.origin().substr(7);
  web->setWebURL(host + "/a.html?x=1");
  ASSERT_TRUE(settle());
  ASSERT_EQ(web->GetAyWebUrls(), std::vector<std::string>{pages.url("/a.html")});
  auto a = top();
  EXPECT_EQ(a->URL(), pages.url("/a.html?x=1"));
  web->setWebURL(pages.url("/a.html?x=2"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(top(), a);
  EXPECT_EQ(web->startsOf(a.get()), 2u);

  // A, B, A: B under a fresh A.
  web->setWebURL(pages.url("/b.html"));
  ASSERT_TRUE(settle());
  auto b = top();
  web->setWebURL(pages.url("/a.html"));
  ASSERT_TRUE(settle());
  ASSERT_EQ(web->GetAyWebViews().size(), 2u);
  EXPECT_EQ(web->GetAyWebViews()[0], b);
  EXPECT_NE(top(), a);
  EXPECT_EQ(a->superview(), nullptr);

  // With bNotDelete: B moved above A, nothing loaded, the page told to refresh.
  web->bNotDelete = true;
  auto fresh = top();
  size_t starts = web->started.size();
  owner->titles.clear();
  web->setWebURL(pages.url("/b.html?again=1"));
  EXPECT_EQ(top(), b);
  EXPECT_EQ(web->GetAyWebViews()[0], fresh);
  EXPECT_EQ(web->started.size(), starts);
  EXPECT_EQ(b->evaluatedScripts().back(), "OnRefreshWebView();");
  EXPECT_EQ(owner->titles, std::vector<std::string>{"b.html"});

  // RefreshWebView: an index outside the stack reloads the first page, -1 every page.
  web->RefreshWebView(7);
  EXPECT_EQ(web->startsOf(fresh.get()), 2u);
  EXPECT_EQ(web->startsOf(b.get()), 1u);
  web->RefreshWebView(-1);
  EXPECT_EQ(web->startsOf(fresh.get()), 3u);
  EXPECT_EQ(web->startsOf(b.get()), 2u);
  settle();

  // Without bnewviews every path loads into the one page.
  make();
  web->bnewviews = false;
  web->setWebURL(pages.url("/a.html"));
  web->setWebURL(pages.url("/b.html"));
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(web->GetAyWebUrls()[0], pages.url("/a.html"));
  settle();
}

TEST_F(Browser, LocalRequestsCarryTheCheckPairSecretAndFilledPlaceholders) {
  kvxHTTPData::getShareInstance()->setlocalValue("stockcode", "600000");
  kvxHTTPData::getShareInstance()->setlocalValue("KVXTOKEN_0", "TOKEN-SECRET");
  struct Case {
    std::string url;   // as asked
    std::string name;  // a query value that must be there
    std::string want;
  } cases[] = {
      {base + "/web/back.htm", "KVXREQUESTCRC", kvxHTTPServer::MD5(base + "/web/back.htm")},
      {base + "/web/back.htm?code=($stockcode)", "code", "600000"},
      {base + "/web/back.htm?code=($stockcode)", "KVXREQUESTCRC",
       kvxHTTPServer::MD5(base + "/web/back.htm?code=($stockcode)")},
      // The secret goes in a request header, never into the address.
      {base + "/web/back.htm?a=1", kvxPageSecretName, "<none>"},
      // Placeholders go only into local pages: another host gets the text as written.
      {pages.url("/c.html?code=($stockcode)"), "code", "($stockcode)"},
      {pages.url("/c.html"), "KVXREQUESTCRC", "<none>"},
  };
  for (const auto& c : cases) {
    make();
    web->setWebURL(c.url);
    ASSERT_TRUE(top());
    EXPECT_EQ(queryValue(top()->URL(), c.name), c.want) << c.url << " -> " << top()->URL();
    settle();
  }
  // "?" for a URL without a query, "&" after one.
  make();
  web->setWebURL(base + "/web/back.htm");
  EXPECT_NE(top()->URL().find("/web/back.htm?KVXREQUESTCRC="), std::string::npos) << top()->URL();
  settle();
  web->setWebURL(base + "/web/back.htm?a=1");
  EXPECT_NE(top()->URL().find("?a=1&KVXREQUESTCRC="), std::string::npos) << top()->URL();
  settle();
  // setLocalWebURL: the check pair on the URL as given, no placeholder filled.
  make();
  web->setLocalWebURL(base + "/web/back.htm?c=($stockcode)");
  EXPECT_EQ(queryValue(top()->URL(), "c"), "($stockcode)");
  EXPECT_EQ(queryValue(top()->URL(), "KVXREQUESTCRC"), kvxHTTPServer::MD5(base + "/web/back.htm?c=($stockcode)"));
  settle();
  // A local URL that is no URL as written is percent-encoded once and tried again.
  make();
  web->setWebURL(base + "/web/back.htm?t=a b");
  EXPECT_NE(top()->URL().find("a%20b"), std::string::npos) << top()->URL();
  settle();
  // The placeholder site gets its values, but never a secret one.
  settings("\"kvxapp_placeholder_sites\" = \"" + pages.url("/c") + "\";\n");
  make();
  web->setWebURL(pages.url("/c.html?code=($stockcode)&t=($KVXTOKEN_0)"));
  EXPECT_EQ(queryValue(top()->URL(), "code"), "600000") << top()->URL();
  EXPECT_EQ(top()->URL().find("TOKEN-SECRET"), std::string::npos) << top()->URL();
  settle();
  // Every request names the agent.
  ASSERT_FALSE(pages.seen().empty());
  for (const auto& r : pages.seen()) EXPECT_EQ(r.userAgent.rfind("lumivest ", 0), 0u) << r.userAgent;
}

TEST_F(Browser, GoingBackUsesHistoryThenTheStackAndThePagesGoBackScript) {
  web->setWebURL(pages.url("/a.html"));
  ASSERT_TRUE(settle());
  follow(pages.url("/b.html"));  // the same page view's history
  ASSERT_TRUE(settle());
  EXPECT_TRUE(web->canReturnBack());
  EXPECT_TRUE(web->OnReturnBack());
  ASSERT_TRUE(settle());
  EXPECT_EQ(top()->URL(), pages.url("/a.html"));
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);

  web->setWebURL(pages.url("/c.html"));
  ASSERT_TRUE(settle());
  auto c = top();
  c->setScriptAnswerer([](const std::string& s) -> std::optional<ns::Value> {
    if (s == "document.getElementById('GoBackOnLoad').value") return ns::Value("pageBack();");
    return std::nullopt;
  });
  owner->titles.clear();
  EXPECT_TRUE(web->OnReturnBack());
  EXPECT_EQ(c->superview(), nullptr);
  EXPECT_EQ(web->strJsGoBack, "pageBack();");
  EXPECT_EQ(top()->evaluatedScripts().back(), "pageBack();");
  EXPECT_EQ(owner->titles, std::vector<std::string>{"a.html"});

  // The last page: with a root count of 1 it stays stacked; without an owner it leaves the
  // stack but stays on screen while the owner closes the screen.
  owner->root = 1;
  EXPECT_FALSE(web->canReturnBack());
  EXPECT_FALSE(web->OnReturnBack());
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  auto last = top();
  web->setKvxDelegate({});
  EXPECT_FALSE(web->OnReturnBack());
  EXPECT_FALSE(web->IsHaveWebView());
  EXPECT_EQ(last->superview().get(), web.get());
  EXPECT_FALSE(last->isHidden());
}

TEST_F(Browser, LoadEventsReportTitlesResourcesAndFailuresButNotCancels) {
  web->setWebURL(pages.url("/a.html"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(owner->titles.back(), "a.html");
  EXPECT_EQ(owner->finishes, std::vector<bool>{false});
  EXPECT_TRUE(web->bLoadFinished);
  // A failing page reaches the owner as failed.
  web->setWebURL(pages.url("/missing.html"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(owner->finishes.back(), true);
  // A cancelled load says nothing.
  pages.holdBack("/b.html");
  size_t before = owner->finishes.size();
  web->setWebURL(pages.url("/b.html"));
  ASSERT_TRUE(top()->isLoading());
  web->stopLoad();
  pages.release();
  EXPECT_EQ(owner->finishes.size(), before);

  // The progress bar: never back unless animated; hidden 0.3 s after it is full.
  auto bar = kvxUIWebViewProgressBar::getShareInstance();
  pages.holdBack("/c.html");  // in flight while the bar is probed
  web->setWebURL(pages.url("/c.html"));
  EXPECT_FALSE(bar->isHidden());
  bar->setProgress(0.5, false);
  bar->setProgress(0.25, false);
  EXPECT_DOUBLE_EQ(bar->progress(), 0.5);
  EXPECT_EQ(bar->superview().get(), screen.window.get());
  screen.window->bringSubviewToFront(bar.get());
  auto shot = screen.driver.renderScreen(2);
  ASSERT_TRUE(shot);
  const double y = bar->frame().origin.y + 0.75;
  auto blue = shot->pixelAt(static_cast<int>(40 * 2), static_cast<int>(y * 2));
  EXPECT_LT(blue.r, 30);
  EXPECT_LT(blue.g, 30);
  EXPECT_GT(blue.b, 220);
  auto past = shot->pixelAt(static_cast<int>(300 * 2), static_cast<int>(y * 2));
  EXPECT_FALSE(past.b > 220 && past.r < 30);
  png("browser_progress_half");
  pages.release();
  bar->setProgress(1, false);
  screen.driver.advance(0.31);
  EXPECT_TRUE(bar->isHidden());
  settle();
}

TEST_F(Browser, ScriptsDecodeKeepTheFontSizeAndRunOnlyNamedFunctions) {
  EXPECT_FALSE(web->kvxStringByEvaluatingJavaScriptFromString("x()"));  // no page
  web->setWebURL(pages.url("/a.html"));
  ASSERT_TRUE(settle());
  top()->setScriptAnswerer([](const std::string&) { return ns::Value("r"); });
  EXPECT_FALSE(web->kvxStringByEvaluatingJavaScriptFromString(""));
  EXPECT_EQ(web->kvxStringByEvaluatingJavaScriptFromString("show(%22a%20b%22)"), "r");
  EXPECT_EQ(top()->evaluatedScripts().back(), "show(\"a b\")");
  web->kvxStringByEvaluatingJavaScriptFromString("show(%22a%22)", false);
  EXPECT_EQ(top()->evaluatedScripts().back(), "show(%22a%22)");
  const std::string size = "document.body.style.webkitTextSizeAdjust='120%25'";
  web->kvxStringByEvaluatingJavaScriptFromString(size);
  EXPECT_EQ(ns::readFileText(kvxHttpfilePathSite("kvxFontSize")).value_or(""), size);

  EXPECT_EQ(web->kvxRunJavaScriptFromNative("refresh", ns::Value(ns::Dictionary{{"a", ns::Value("1")}})), "r");
  EXPECT_EQ(top()->evaluatedScripts().back().rfind("kvxCallWebFuctionFromNative(refresh,{", 0), 0u);
  for (const char* bad : {"alert(1)//", "a;b", "1abc", "a..b", ""}) {
    size_t n = top()->evaluatedScripts().size();
    EXPECT_FALSE(web->kvxRunJavaScriptFromNative(bad, ns::Value())) << bad;
    EXPECT_EQ(top()->evaluatedScripts().size(), n) << bad;
  }
  EXPECT_TRUE(web->kvxRunJavaScriptFromNative("app.refresh", ns::Value()));

  // Refresh ticks: only after the page asked (10077), and not while it loads.
  EXPECT_EQ(web->OnRequestData(1, 0), 0u);
  follow("http://action:10077/?");
  EXPECT_TRUE(web->_bRequest);
  EXPECT_EQ(web->OnRequestData(1, 0), 1u);
  screen.driver.settle();
  EXPECT_EQ(top()->evaluatedScripts().back(), "dealRefreshTimer();");
  pages.holdBack("/b.html");
  web->setWebURL(pages.url("/a.html?slow"));
  pages.holdBack("/a.html");
  top()->loadRequest(web::URLRequest(pages.url("/a.html?held")));
  size_t n = top()->evaluatedScripts().size();
  web->dealRefreshTimer();
  EXPECT_EQ(top()->evaluatedScripts().size(), n);
  pages.release();
  settle();
}

TEST_F(Browser, AlertsAreNotRepeatedAndConfirmWaitsForTheUser) {
  web->setWebURL(pages.url("/a.html"));
  ASSERT_TRUE(settle());
  web->runJavaScriptAlert(*top(), "余额不足");
  web->runJavaScriptAlert(*top(), "余额不足");
  EXPECT_EQ(screen.driver.findAllByClass("KVXUIMessageBox").size(), 1u);
  screen.driver.tap(screen.driver.findByText("确定"));
  screen.driver.settle();

  for (auto [button, want] : {std::pair{"确定", true}, std::pair{"取消", false}}) {
    // The user answers while the page waits in the nested loop.
    gcd::async(gcd::mainQueue(), [this, b = std::string(button)] {
      screen.driver.advance(0.5);
      screen.driver.tap(screen.driver.findByText(b));
    });
    std::optional<bool> answer;
    web->runJavaScriptConfirm(*top(), "确认提交？", [&](bool ok) { answer = ok; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, want) << button;
    screen.driver.settle();
  }
}

// --- the link filter ---

class LinkFilter : public Browser {
 protected:
  void SetUp() override {
    Browser::SetUp();
    web->setWebURL(pages.url("/a.html"));
    ASSERT_TRUE(settle());
  }
};

TEST_F(LinkFilter, FirstStageHandlesItsNumbersAndPassesTheRestOn) {
  // 1901: the parameters kept as a file, the tab bar told, the url run through the stages.
  std::vector<std::string> posted;
  auto token = ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { posted.push_back(n.object.stringValue()); }, "KVXNotifi_ChangeTabBarStatus");
  follow("http://action:1901/?tab=2&&url=http%3A%2F%2Fstock%3A600000");
  auto saved = ns::readPlistFile(kvxHttpfilePathSite("kvxTabbarStatusFile"));
  ASSERT_TRUE(saved && saved->isDictionary());
  EXPECT_EQ(saved->dictionary().get("tab"), ns::Value("2"));
  EXPECT_EQ(posted, std::vector<std::string>{"tab=2&&url=http%3A%2F%2Fstock%3A600000"});
  EXPECT_EQ(routed, std::vector<std::string>{"3300:kvxStockInfo"});
  ns::NotificationCenter::defaultCenter().removeObserver(token);

  // 8802 to the owner; 10077 and 1964 go on to the router too.
  routed.clear();
  follow("http://action:8802/?result=%E5%B7%B2%E5%88%B7%E6%96%B0");
  EXPECT_EQ(owner->tips, std::vector<std::string>{"已刷新"});
  web->setWebURL(pages.url("/b.html"));
  ASSERT_TRUE(settle());
  ASSERT_EQ(web->GetAyWebViews().size(), 2u);
  follow("http://action:1964/?");
  screen.driver.settle();  // the page closes once its own navigation is over
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(routed, (std::vector<std::string>{"3100:8802/?result=%E5%B7%B2%E5%88%B7%E6%96%B0", "3100:1964/?"}));

  // 3413: an empty content shows nothing and goes on; a content asks first.
  routed.clear();
  follow("HTTP://ACTION:3413/?content=");
  EXPECT_EQ(screen.driver.findByClass("KVXUIMessageBox"), nullptr);
  EXPECT_EQ(routed, std::vector<std::string>{"3100:3413/?content="});
  routed.clear();
  follow("http://action:3413/?content=%E7%A1%AE%E8%AE%A4%E5%90%97&&title=T");
  EXPECT_TRUE(routed.empty());
  screen.driver.settle();
  ASSERT_NE(screen.driver.findByText("确认吗"), nullptr);
  screen.driver.tap(screen.driver.findByText("确定"));
  screen.driver.settle();
  EXPECT_EQ(routed, std::vector<std::string>{"3100:3413/?"});
}

TEST_F(LinkFilter, SecondStageSendsLinksToTheRouterAsWritten) {
  struct Case {
    std::string link;
    std::vector<std::string> routed;  // router messages, "number:parameter"
  } cases[] = {
      {"http://tel:95555", {"3217:95555"}},
      {"TEL:95588", {"3217:95588"}},
      {"http://stock:1", {"3300:kvxStockInfo"}},
      {"http://stock:600000", {"3300:kvxStockInfo"}},
      {"http://stock:", {}},
      {"HTTP://ACTION:10060/?url=Web/A.htm", {"3100:10060/?url=Web/A.htm"}},
      {"http://tradeaction:12301/?code=600000", {"3102:12301/?code=600000"}},
      {"http://action:", {}},
      {"http://action:10021/?sign=1", {}},
  };
  for (const auto& c : cases) {
    routed.clear();
    senders.clear();
    follow(c.link);
    EXPECT_EQ(routed, c.routed) << c.link;
    EXPECT_EQ(top()->URL(), pages.url("/a.html")) << c.link;  // never loaded
  }
  EXPECT_EQ(owner->riskSigns, std::vector<std::string>{"sign=1"});
  // The stock code padded to six digits; the dialled number with its length.
  routed.clear();
  senders.clear();
  kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) {
    if (m == 3300) routed.push_back(dynamic_cast<kvxStockInfo&>(*w.object()).stockCode());
    if (m == 3217) routed.push_back(w.stringValue() + "/" + std::to_string(l.integerValue()));
    if (m == 3100) senders.push_back(l);
  });
  follow("http://stock:1");
  follow("http://stock:600000");
  follow("http://tel:95555");
  follow("http://action:10060/?a=1");
  EXPECT_EQ(routed, (std::vector<std::string>{"000001", "600000", "95555/5"}));
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0].object().get(), web.get());

  // The photo link asks the router's photo picker (short message 100).
  struct Picker : ns::Object {
    std::string className() const override { return "PLWAUIImagePicker"; }
  };
  int pickers = 0;
  kvxRegisterClass("PLWAUIImagePicker", "", [] { return std::make_shared<Picker>(); });
  kvxRegisterSelector("PLWAUIImagePicker", "openPhontoFuntionWithPresentVC:", [&](ns::Object&, const ns::Array&) {
    ++pickers;
    return ns::Value();
  });
  follow("http://getphoneimage/?x=1");
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(top()->URL(), pages.url("/a.html"));

  // Only web addresses leave the app.
  size_t opened = ui::AppEvents::shared().openedURLs().size();
  follow("http://browseropen:https://www.lumivest.com/a");
  follow("http://browseropen:file:///etc/passwd");
  follow("http://browseropen:sms:10086");
  const auto& urls = ui::AppEvents::shared().openedURLs();
  EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<std::ptrdiff_t>(opened), urls.end()),
            std::vector<std::string>{"https://www.lumivest.com/a"});

  // The news vendor's detail pages open once more full screen, marked as redirected.
  routed.clear();
  kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value&) {
    routed.push_back(std::to_string(m) + ":" + w.stringValue());
  });
  follow("http://news.example.org/lnews_pages/1.html?id=7");
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0], "3100:10061/?type=1&&fullscreen=1&&url=" +
                           kvxencodeURLString("http://news.example.org/lnews_pages/1.html?id=7&kvxredirect=1"));
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->objectForKey("detail"), ns::Value("1"));
  routed.clear();
  follow("http://news.example.org/lnews_pages/1.html?id=7&kvxredirect=1");
  EXPECT_TRUE(routed.empty());
  // The load starts on a later turn of the loop: waiting for "not loading" alone can end
  // before it began.
  const std::string marked = "http://news.example.org/lnews_pages/1.html?id=7&kvxredirect=1";
  web::WebView::waitFor([&] { return top()->URL() == marked; }, 30);
  EXPECT_EQ(top()->URL(), marked);
}

TEST_F(LinkFilter, NativeLinksFromUntrustedPagesAreDropped) {
  settings("");  // the test server's origin no longer trusted
  bundle.table("kvxapphttp", "\"kvxapp_trusted_origins\" = \"http://elsewhere.example\";\n");
  kvxResetResourceCachesForTests();
  for (const char* link : {"http://action:10060/?a=1", "http://tradeaction:12301/?a=1", "http://action:1901/?url=x",
                           "http://action:3413/?content=x", "http://action:10021/?sign=1"}) {
    follow(link);
    EXPECT_TRUE(routed.empty()) << link;
    EXPECT_EQ(top()->URL(), pages.url("/a.html")) << link;
  }
  EXPECT_EQ(screen.driver.findByClass("KVXUIMessageBox"), nullptr);
  EXPECT_TRUE(owner->riskSigns.empty());
  EXPECT_FALSE(ns::FileManager::fileExists(kvxHttpfilePathSite("kvxTabbarStatusFile")));
  // Dialling and stocks are not native functions of the page: they still reach the router.
  follow("http://tel:95555");
  EXPECT_EQ(routed, std::vector<std::string>{"3217:95555"});
}

TEST_F(LinkFilter, ThirdStageReopensLocalLinksJumpsInPlaceAndMarksGoingBack) {
  // From a page of another site a local link is refused, never opened as a local page.
  const std::string link = base + "/web/back.htm";
  follow(link);
  screen.driver.settle();
  ASSERT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(top()->URL().find("localhost"), std::string::npos) << top()->URL();
  // From a local page it is refused in its page and opened through setWebURL.
  web->setWebURL(base + "/web/history.htm");
  ASSERT_TRUE(settle());
  follow(link);
  screen.driver.settle();
  ASSERT_EQ(web->GetAyWebViews().size(), 3u);
  EXPECT_NE(top()->URL().find("KVXREQUESTCRC="), std::string::npos);
  ASSERT_TRUE(settle());
  // With its pair it loads in place.
  std::string withPair = top()->URL();
  follow(withPair + "&x=1");
  EXPECT_EQ(web->GetAyWebViews().size(), 3u);
  settle();
  // A "#" jump within the page on view loads in place too.
  auto page = top();
  std::string here = page->URL();
  follow(here + "#part");
  EXPECT_EQ(web->GetAyWebViews().size(), 3u);
  EXPECT_EQ(top(), page);
  settle();
  // Back/forward navigations run the go-back script when they finish (a page of another
  // site going back within its site: the local page may not lead to it on this machine).
  web->setWebURL(pages.url("/a.html"));
  ASSERT_TRUE(settle());
  web->_bGoBack = false;
  follow(pages.url("/b.html"), web::NavigationType::BackForward);
  EXPECT_TRUE(web->_bGoBack);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(web->_bGoBack);
  const auto& scripts = top()->evaluatedScripts();
  EXPECT_NE(std::find(scripts.begin(), scripts.end(), web->strJsGoBack), scripts.end());
}

// --- the https pre-load against a loopback TLS server ---

struct TlsPages {
  TlsPages() {
    ::signal(SIGPIPE, SIG_IGN);
    ctx = SSL_CTX_new(TLS_server_method());
    std::string dir = (kvx::testing::sourceDir() / "platform/net/testdata").string();
    SSL_CTX_use_certificate_chain_file(ctx, (dir + "/server.pem").c_str());
    SSL_CTX_use_PrivateKey_file(ctx, (dir + "/server.key").c_str(), SSL_FILETYPE_PEM);
    server = std::make_unique<net::testing::LoopbackServer>([this](int fd) { serve(fd); });
  }
  ~TlsPages() {
    server.reset();
    SSL_CTX_free(ctx);
  }
  void serve(int fd) {
    ++connections;
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      std::string in;
      char buf[4096];
      while (in.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
      }
      ++requests;
      std::string path = in.substr(in.find(' ') + 1);
      path = path.substr(0, path.find(' '));
      std::string resp = path == "/start"
                             ? "HTTP/1.1 302 Found\r\nLocation: " + url("/final") + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                             : "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfinal";
      SSL_write(ssl, resp.data(), static_cast<int>(resp.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
  }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(server->port()) + path; }
  SSL_CTX* ctx = nullptr;
  std::atomic<int> requests{0}, connections{0};
  std::unique_ptr<net::testing::LoopbackServer> server;
};

TEST_F(Browser, FirstHttpsNavigationIsPreloadedThenOpenedAtItsFinalAddress) {
  TlsPages tls;
  web::testing::ConfiguredServersScope configured({tls.url("/")});
  // Untrusted certificate: only logged, the browser stays unauthenticated.
  web->setWebURL(tls.url("/start"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return tls.connections >= 1; }));
  EXPECT_EQ(tls.requests, 0);
  screen.driver.settle();
  EXPECT_FALSE(web->isAuthed);
  EXPECT_EQ(owner->cookieCalls, 1);
  EXPECT_TRUE(top()->URL().empty());

  // Trusted: held back, pre-loaded once, reopened at the address after the redirect.
  kvxHTTPWebView::setPreloadTrustAnchors({*ns::FileManager::contentsAtPath(
      (kvx::testing::sourceDir() / "platform/net/testdata/server.der").string())});
  web->setWebURL(tls.url("/start"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return web->isAuthed; })) << tls.requests << " " << web->preloadCount;
  EXPECT_EQ(web->preloadCount, 2);
  ASSERT_TRUE(web->riginRequest);
  EXPECT_EQ(web->riginRequest->url, tls.url("/start"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return top()->URL() == tls.url("/final") && !top()->isLoading(); }));
  // Later https navigations load directly.
  web->setWebURL(tls.url("/final?again=1"));
  EXPECT_EQ(web->preloadCount, 2);
  EXPECT_EQ(top()->URL(), tls.url("/final?again=1"));
  settle();
}

}  // namespace
