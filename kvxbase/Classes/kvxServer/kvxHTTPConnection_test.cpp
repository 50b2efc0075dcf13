// Page files and channel requests of the local server, with the simulator as the channel's
// server (its page site as function 255) and real HTTP clients: curl for HEAD, revalidation
// and compressed files, the raw client for paths no client library would send.
#include "kvxHTTPConnection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "SimPageSite.h"
#include "dispatch/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPFile.h"
#include "kvxHttpPrivate.h"
#include "kvxServerTestSupport.h"

using namespace std::chrono_literals;
using kvxservertest::RawClient;
using kvxservertest::until;

namespace {


std::string fileText(const std::string& path) {
  auto d = ns::FileManager::contentsAtPath(path);
  return d ? std::string(d->begin(), d->end()) : std::string();
}

// A connection with two test routes in place of the later ones: "/doc?FILENAME=..." asks
// for a document (20106), "/json?Action=n" sends function n; everything else is a page file.
class RouteConnection : public kvxHTTPConnection {
 public:
  void dataFormethod(const kvxHTTPRequestInfo& r) override {
    auto params = getURLParameters("?" + r.query).value_or(ns::Dictionary());
    if (r.lowerPath == "/doc") {
      ns::Dictionary f{{"Action", "20106"}, {"FILENAME", params.get("FILENAME").stringValue()}};
      sendChannelRequest(std::move(f), 2);
      return;
    }
    if (r.lowerPath == "/json") {
      ns::Dictionary f{{"Action", params.get("Action").stringValue()}};
      if (params.contains("kvxtimeout")) f.set("kvxtimeout", params.get("kvxtimeout").stringValue());
      int32_t bit = params.contains("bit") ? ns::textIntValue(params.get("bit").stringValue()) : 2;
      sendChannelRequest(std::move(f), bit);
      return;
    }
    kvxHTTPConnection::dataFormethod(r);
  }
};

class PageTest : public kvxservertest::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    sim.onFunction(255, kvxsim::pageSiteHandler(pageSite()));
    server = kvxlocalHTTPServer::getShareInstance(2);
    server->setConnectionClass(kvxMakeConnection<RouteConnection>());
    port = server->port();
    base = "http://localhost:" + std::to_string(port);
  }
  std::string store(const std::string& path) { return kvxHttpfilepathRSA(path, kvxSessionKey(2)); }
  std::string host() { return "Host: localhost:" + std::to_string(port) + "\r\n"; }
  // The head of the app's own request: Host and the page secret's header.
  std::string pageHead() { return host() + std::string(kvxPageSecretHeader) + ": " + kvxLocalPageSecret() + "\r\n"; }
  // A request of the app's own: it carries the page secret's header. Page files are
  // fetched and stored for such callers (and for pages of the server's own origin).
  std::string curl(const std::string& args) {
    return kvxservertest::curl("-H '" + std::string(kvxPageSecretHeader) + ": " + kvxLocalPageSecret() + "' " + args);
  }

  std::shared_ptr<kvxlocalHTTPServer> server;
  uint16_t port = 0;
  std::string base;
};

TEST_F(PageTest, MissingFileIsFetchedStoredWithItsTailAndServedWithout) {
  std::string out = curl("--compressed " + base + "/kh/a.js");
  EXPECT_EQ(out, fileText(pageSite() + "/kh/a.js"));
  ASSERT_EQ(sim.requestCount(255), 1u);
  auto req = sim.requests(255).at(0);
  EXPECT_EQ(req.fields.get("filename"), ns::Value("/kh/a.js.d"));
  EXPECT_EQ(req.fields.get("urlpath"), ns::Value("/kh/a.js"));
  EXPECT_EQ(req.fields.get("urlsession"), ns::Value("2"));
  EXPECT_EQ(req.fields.get("kvxreqfrom"), ns::Value("ios.webview"));
  // Stored exactly as the server sent it, CRC tail included, and vouched for in the list.
  ns::Data content = ns::FileManager::contentsAtPath(pageSite() + "/kh/a.js").value();
  ns::Data entry = kvxsim::pageEntry("/kh/a.js", content, kvxsim::kSimPageKey);
  EXPECT_EQ(ns::FileManager::contentsAtPath(store("/kh/a.js")), entry);
  EXPECT_TRUE(kvxHTTPConnection::checkFileInCRCList(2, "/kh/a.js.d"));
  // The reply: the gzip stream after deciphering, announced as gzip, with the page fields.
  std::string head = curl("-D - -o /dev/null " + base + "/kh/a.js");
  EXPECT_NE(head.find("Content-Encoding: gzip"), std::string::npos) << head;
  EXPECT_NE(head.find("Content-Type: text/javascript"), std::string::npos) << head;
  EXPECT_NE(head.find("Cache-Control: max-age="), std::string::npos) << head;
  EXPECT_NE(head.find("ETag: "), std::string::npos);
  EXPECT_NE(head.find("=" + kvxHTTPServer::MD5(store("/kh/a.js"))), std::string::npos);
  // The second was read from the store: no new request.
  EXPECT_EQ(sim.requestCount(255), 1u);
  // A plain file (not enciphered) is served as it is, without its tail.
  EXPECT_EQ(curl(base + "/kh/img/dot.png"), "PNG-DEMO-BYTES-0123456789");
  // A path ending in "/" is its index.htm.
  EXPECT_EQ(curl("--compressed " + base + "/kh/"), fileText(pageSite() + "/kh/index.htm"));
}

TEST_F(PageTest, UnvouchedStoreFileIsFetchedAgainAndReplaced) {
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(store("/kh/img/dot.png")), true);
  ASSERT_TRUE(ns::writeFile(store("/kh/img/dot.png"), kvxservertest::withCrc("stale", 1)));
  EXPECT_EQ(curl(base + "/kh/img/dot.png"), "PNG-DEMO-BYTES-0123456789");
  EXPECT_EQ(sim.requestCount(255), 1u);
  EXPECT_EQ(curl(base + "/kh/img/dot.png"), "PNG-DEMO-BYTES-0123456789");
  EXPECT_EQ(sim.requestCount(255), 1u);
}

TEST_F(PageTest, RevalidationGets304AndHeadNoBody) {
  curl(base + "/kh/a.css");
  std::string head = curl("-D - -o /dev/null " + base + "/kh/a.css");
  size_t at = head.find("ETag: ");
  ASSERT_NE(at, std::string::npos);
  std::string tag = head.substr(at + 6, head.find("\r\n", at) - at - 6);
  std::string again = curl("-i -H 'If-None-Match: " + tag + "' " + base + "/kh/a.css");
  EXPECT_EQ(again.rfind("HTTP/1.1 304", 0), 0u) << again;
  EXPECT_EQ(again.find("body"), std::string::npos);
  // A time 0.01 s off: the full file.
  double when = std::stod(tag.substr(0, tag.find('=')));
  char off[64];
  std::snprintf(off, sizeof off, "%f", when + 0.01);
  std::string full = curl("-i --compressed -H 'If-None-Match: " + std::string(off) + tag.substr(tag.find('=')) +
                          "' " + base + "/kh/a.css");
  EXPECT_EQ(full.rfind("HTTP/1.1 200", 0), 0u) << full;
  EXPECT_NE(full.find("background"), std::string::npos);
  // "If-None-Match" on a route is not a page file check.
  RawClient c(port);
  c.send("HEAD /kh/a.css HTTP/1.1\r\n" + pageHead() + "\r\nGET /kh/img/dot.png HTTP/1.1\r\n" + pageHead() + "\r\n");
  auto h = c.readResponse(10s, true);
  auto next = c.readResponse();
  ASSERT_TRUE(h && next);
  EXPECT_EQ(h->status, 200);
  EXPECT_NE(h->headers.get("Content-Length"), "0");
  EXPECT_EQ(next->body, "PNG-DEMO-BYTES-0123456789");  // no HEAD body in front of it
  // Keep-alive reuse by curl: two URLs, one connection.
  std::string two = curl("-v -o /dev/null -o /dev/null " + base + "/kh/a.css " + base + "/kh/img/dot.png");
  EXPECT_NE(two.find("Re-using existing connection"), std::string::npos) << two;
}

TEST_F(PageTest, ServerErrorsAndMissingFilesAreRecordedByReferer) {
  std::string out = curl("-i -H 'Referer: " + base + "/kh/index.htm?KVXPAGESECRET=s&x=1' " + base + "/kh/none.js");
  EXPECT_EQ(out.rfind("HTTP/1.1 404", 0), 0u) << out;
  EXPECT_NE(out.find("没有找到您要的页面"), std::string::npos);
  EXPECT_TRUE(kvxlocalHTTPServer::IsURLFailed(base + "/kh/index.htm", 2));
  EXPECT_FALSE(ns::FileManager::fileExists(store("/kh/none.js")));
  // Without "Referer" nothing is recorded.
  kvxlocalHTTPServer::removeFailedURL(base + "/kh/index.htm", 2);
  curl(base + "/kh/none2.js");
  EXPECT_TRUE(kvxlocalHTTPServer::getLoadFailedUrl(2).empty());
  // Another error: 503 with its text.
  sim.onFunction(255, [](const kvxsim::Request&) { return kvxsim::Answer::error(-1, "x"); });
  std::string busy = curl("-i -H 'Referer: " + base + "/p.htm' " + base + "/kh/b.js");
  EXPECT_EQ(busy.rfind("HTTP/1.1 503", 0), 0u) << busy;
  EXPECT_EQ(busy.substr(busy.size() - 1), "x");
  EXPECT_TRUE(kvxlocalHTTPServer::IsURLFailed(base + "/p.htm", 2));
  EXPECT_FALSE(ns::FileManager::fileExists(store("/kh/b.js")));
}

TEST_F(PageTest, NoAnswerWithinThePageTimeOutIs503) {
  bundle.table("kvxapphttp", "\"kvxserver_pagedown_timeout\" = \"4\";\n");
  kvxResetResourceCachesForTests();
  gcd::TestClockScope clock;
  sim.onFunction(255, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  RawClient c(port);
  c.send("GET /kh/slow.js HTTP/1.1\r\n" + pageHead() + "\r\n");
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 255));
  ASSERT_TRUE(until([&] { return gcd::drainMainQueue() == 0; }));
  clock.advance(3s);
  clock.advance(1s);
  auto r = c.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 503);
}

TEST_F(PageTest, PathsLeavingTheChannelFolderAreRefusedAndNothingIsFetched) {
  const char* paths[] = {"/kh/../../kvxsession_4/a.js", "/%2e%2e/kvxsession_4/a.js", "/kh/%2E%2E/%2e%2e/x.js",
                         "/kh/a%00.js", "/kh/..%5c..%5cx.js", "/kh/a\x01.js"};
  for (const char* p : paths) {
    RawClient c(port);
    c.send(std::string("GET ") + p + " HTTP/1.1\r\n" + host() + "\r\n");
    auto r = c.readResponse();
    ASSERT_TRUE(r) << p;
    EXPECT_TRUE(r->status == 404 || r->status == 400) << p << " " << r->status;
  }
  EXPECT_EQ(sim.requestCount(255), 0u);
}

TEST_F(PageTest, ChannelRepliesAsJsonAndTheirFailures) {
  sim.answer(300, {{"Name", "ok"}});
  std::string json = curl(base + "/json?Action=300");
  auto v = ns::parseJson(json);
  ASSERT_TRUE(v.value && v.value->isDictionary()) << json;
  EXPECT_EQ(v.value->dictionary().get("NAME"), ns::Value("ok"));
  // An error answer takes the same road: the page reads ERRORNO.
  sim.onFunction(301, [](const kvxsim::Request&) { return kvxsim::Answer::error(-5, "bad"); });
  auto e = ns::parseJson(curl(base + "/json?Action=301"));
  ASSERT_TRUE(e.value && e.value->isDictionary());
  EXPECT_EQ(e.value->dictionary().get("ERRORNO").stringValue(), "-5");
}

// A channel that refuses every request.
struct RefusingChannel : kvxCommChannel {
  void addObj(const std::shared_ptr<kvxSocketDataDelegate>&) override {}
  void removeObj(const std::shared_ptr<kvxSocketDataDelegate>&) override {}
  uint64_t onSendDataAction(const std::string&, ns::Dictionary&, bool) override { return 0; }
  int64_t getSession() const override { return 16; }
};

TEST_F(PageTest, RefusedRequestAnswersMinus10001AndRefusedFetch503) {
  auto refusing = std::make_shared<RefusingChannel>();
  kvxCommChannel::setShareProvider([refusing](int32_t bit) -> std::shared_ptr<kvxCommChannel> {
    return bit == 16 || bit == 2 ? refusing : nullptr;
  });
  EXPECT_EQ(curl(base + "/json?Action=300\\&bit=16"), "{\"ERRORNO\":\"-10001\",\"ERRORMESSAGE\":\"网络连接断开!\"}");
  std::string out = curl("-i " + base + "/kh/a.js");
  EXPECT_EQ(out.rfind("HTTP/1.1 503", 0), 0u) << out;
  kvxCommChannel::setShareProvider(nullptr);
}

// curl's own forms of a request, one line each.
TEST_F(PageTest, CurlForms) {
  curl(base + "/kh/img/dot.png");  // stored
  struct Case {
    const char* name;
    std::string args;
    const char* statusLine;
    bool body;
    bool cookie = true;
  } cases[] = {
      {"HEAD", "-I " + base + "/kh/img/dot.png", "HTTP/1.1 200", false},
      {"HTTP/1.0", "-i --http1.0 " + base + "/kh/img/dot.png", "HTTP/1.1 200", true},
      {"POST a page file", "-i -X POST -d a=1 " + base + "/kh/img/dot.png", "HTTP/1.1 200", true},
      {"PUT", "-i -X PUT -d a=1 " + base + "/kh/img/dot.png", "HTTP/1.1 405", false},
      {"forged Host", "-i -H 'Host: evil.test' " + base + "/kh/img/dot.png", "HTTP/1.1 403", false},
      {"foreign Origin", "-i -H 'Origin: http://evil.test' " + base + "/kh/img/dot.png", "HTTP/1.1 403", false},
      {"route without secret", "-i -X POST " + base + "/reqxml", "HTTP/1.1 403", false, false},
  };
  for (const auto& c : cases) {
    std::string out = c.cookie ? curl(c.args) : kvxservertest::curl(c.args);
    EXPECT_EQ(out.rfind(c.statusLine, 0), 0u) << c.name << "\n" << out;
    EXPECT_EQ(out.find("PNG-DEMO-BYTES") != std::string::npos, c.body) << c.name;
  }
}

TEST_F(PageTest, RequestTimeOutAnswersMinus10000) {
  gcd::TestClockScope clock;
  sim.onFunction(302, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  RawClient c(port);
  c.send("GET /json?Action=302&kvxtimeout=5 HTTP/1.1\r\n" + pageHead() + "\r\n");
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 302));
  ASSERT_TRUE(until([&] { return gcd::drainMainQueue() == 0; }));
  clock.advance(5s);
  auto r = c.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "{\"ERRORNO\":\"-10000\",\"ERRORMESSAGE\":\"网络请求超时!\"}");
}

TEST_F(PageTest, DocumentIsWrittenUnderItsLastNameAndOpened) {
  sim.onFunction(20106, kvxsim::documentHandler());
  std::vector<std::string> opened;
  auto tok = ns::NotificationCenter::defaultCenter().addObserverForName(
      "KVXNotifi_OpenDocument", ns::Value(), {}, [&](const ns::Notification& n) { opened.push_back(n.object.stringValue()); });
  std::string ok = curl(base + "/doc?FILENAME=a%5Cb%5Creport.pdf");
  EXPECT_EQ(ok, "{\"ERRORNO\":\"1\"}");
  std::string file = kvxHttpfilepath("/查看资讯/report.pdf");
  EXPECT_EQ(fileText(file), kvxsim::kSimDocument);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], file);
  for (const char* bad : {"..", "a%2F..", "", "x%01y", "dir%5C"}) {
    std::string out = curl(base + "/doc?FILENAME=" + bad);
    EXPECT_EQ(out, "{\"ERRORNO\":\"-1\"}") << bad;
  }
  EXPECT_EQ(opened.size(), 1u);
  ns::NotificationCenter::defaultCenter().removeObserver(tok);
}

// Headless Chromium as the browser: the page with the secret runs its deciphered,
// compressed script (fetched for the page of the server's own origin); the secret vouches
// for that one request and leaves no cookie behind, so the script's own route request
// without the header answers 403, as it does for the page loaded without the secret; a
// foreign host name mapped to 127.0.0.1 gets 403 for the page itself.
TEST_F(PageTest, HeadlessBrowserThroughTheGate) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  auto browse = [&](const std::string& url, const std::string& extra = "") {
    std::string profile = (kvx::testing::appHome() / "chromium").string();
    std::string cmd = "chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" + profile +
                      " " + extra + " --dump-dom '" + url + "' 2>/dev/null";
    std::string out;
    std::atomic<bool> done{false};
    std::thread t([&] {
      if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
      }
      done = true;
    });
    until([&] { return done.load(); }, 60s);
    t.join();
    return out;
  };
  // The app's own load (the secret in its header) stores the page; the browser then shows
  // the stored page, whose script's route request without the header answers 403, and a
  // copy of the secret in the address counts for nothing.
  curl(base + "/kh/gate.htm");
  std::string dom = browse(base + "/kh/gate.htm?KVXPAGESECRET=" + kvxLocalPageSecret());
  EXPECT_NE(dom.find("script ran"), std::string::npos) << dom;
  EXPECT_NE(dom.find("route 403"), std::string::npos) << dom;
  std::string foreign = browse("http://evil.test:" + std::to_string(port) + "/kh/gate.htm",
                               "--host-resolver-rules='MAP evil.test 127.0.0.1'");
  EXPECT_EQ(foreign.find("script ran"), std::string::npos) << foreign;
}

}  // namespace
