// The local servers over loopback: registry, ports, URLs, failed loads, plug-ins, the
// resource check against the simulator, and the connection's checks with raw sockets
// (malformed, split, pipelined and oversized requests, forged Host and Origin).
#include "kvxHTTPServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "SimBodyCodec.h"
#include "SimPageSite.h"
#include "dispatch/Clock.h"
#include "SimServer.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPConnection.h"
#include "kvxHTTPData.h"
#include "kvxHTTPFile.h"
#include "kvxHttpPrivate.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxSelector.h"
#include "kvxServerTestSupport.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"

using namespace std::chrono_literals;
using kvxservertest::RawClient;
using kvxservertest::until;

namespace {

class ServerTest : public kvxservertest::SimFixture {};

TEST_F(ServerTest, StartListsTwoServersOnTheirOwnLoopbackPorts) {
  config("\"kvxserver_httpStart\" = \"1|2\";\n");
  kvxlocalHTTPServer::httpServerInit();
  auto jy = kvxlocalHTTPServer::existingInstance(2), zx = kvxlocalHTTPServer::existingInstance(4);
  ASSERT_TRUE(jy && zx);
  EXPECT_TRUE(kvxlocalHTTPServer::isRunning());
  uint16_t p2 = jy->port(), p4 = zx->port();
  EXPECT_NE(p2, 0);
  EXPECT_NE(p2, p4);
  EXPECT_EQ(kvxlocalHTTPServer::getSessionByPort(p4), 4);
  EXPECT_EQ(kvxlocalHTTPServer::getSessionByPort(1), -1);
  // Loopback only: the listening socket is bound to 127.0.0.1.
  EXPECT_TRUE(RawClient::canConnect("127.0.0.1", p2));
  kvxlocalHTTPServer::stopShareInstance();
  EXPECT_FALSE(kvxlocalHTTPServer::isRunning());
  EXPECT_FALSE(RawClient::canConnect("127.0.0.1", p2));
  kvxlocalHTTPServer::starShareInstance();
  EXPECT_EQ(jy->port(), p2);
  EXPECT_EQ(static_cast<kvxHTTPServer&>(*zx).listeningPort(), p4);
  // The page value store's "webserverport" is the local request channel's server (index 2).
  EXPECT_EQ(kvxHTTPData::getShareInstance()->getlocalValue("webserverport"), std::to_string(p4));
  kvxlocalHTTPServer::freeShareInstance();
  EXPECT_EQ(kvxlocalHTTPServer::existingInstance(2), nullptr);
  EXPECT_FALSE(kvxHTTPData::getShareInstance()->getlocalValue("webserverport"));
}

TEST_F(ServerTest, StartingAnEmptyRegistryBringsUpTheConfiguredServers) {
  config("");
  kvxlocalHTTPServer::starShareInstance();  // default "1": the trade channel
  EXPECT_TRUE(kvxlocalHTTPServer::existingInstance(2));
  EXPECT_TRUE(kvxlocalHTTPServer::isRunning());
}

TEST_F(ServerTest, LocalUrlForms) {
  config("\"kvxserver_httpStart\" = \"1\";\n");
  uint16_t port = kvxlocalHTTPServer::getShareInstance(2)->port();
  std::string base = "http://localhost:" + std::to_string(port);
  EXPECT_EQ(kvxlocalHTTPServer::getLocalHttpUrl("index.htm", 2), base + "/index.htm");
  EXPECT_EQ(kvxlocalHTTPServer::getLocalHttpUrl("/index.htm", 2), base + "/index.htm");
  EXPECT_EQ(kvxlocalHTTPServer::getLocalHttpUrl("\\index.htm", 2), base + "\\index.htm");
  EXPECT_EQ(kvxlocalHTTPServer::getLocalHttpUrl("https://x.cn/a"), "https://x.cn/a");
  EXPECT_EQ(kvxlocalHTTPServer::getLocalHttpUrl("/kh/index.htm"), base + "/kh/index.htm");
  // A channel without a server gets one, started, on its own port.
  std::string zx = kvxlocalHTTPServer::getLocalHttpUrl("a.htm", 4);
  auto s4 = kvxlocalHTTPServer::existingInstance(4);
  ASSERT_TRUE(s4);
  EXPECT_EQ(zx, "http://localhost:" + std::to_string(s4->port()) + "/a.htm");
  EXPECT_TRUE(static_cast<kvxHTTPServer&>(*s4).isRunning());
  // Reached by name from the router's layer.
  kvxRegistryScope scope;
  kvxRegisterLocalHTTPServerSelectors();
  auto byName = kvxperformClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:session:",
                                        {ns::Value(std::string("x.htm")), ns::Value(int64_t(2))});
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->stringValue(), base + "/x.htm");
  EXPECT_EQ(kvxLocalPageSecret().size(), 32u);
}

TEST_F(ServerTest, FailedUrlsAndPlugins) {
  config("");
  EXPECT_FALSE(kvxlocalHTTPServer::IsURLFailed("", 2));
  EXPECT_FALSE(kvxlocalHTTPServer::removeFailedURL("", 2));
  EXPECT_TRUE(kvxlocalHTTPServer::removeFailedURL("http://never", 2));
  kvxlocalHTTPServer::addFailedURL("http://localhost:1/a.htm", 2);
  kvxlocalHTTPServer::addFailedURL("", 2);
  EXPECT_TRUE(kvxlocalHTTPServer::IsURLFailed("http://localhost:1/a.htm", 2));
  EXPECT_EQ(kvxlocalHTTPServer::getLoadFailedUrl(2).size(), 1u);
  EXPECT_TRUE(kvxlocalHTTPServer::removeFailedURL("http://localhost:1/a.htm", 2));
  EXPECT_FALSE(kvxlocalHTTPServer::IsURLFailed("http://localhost:1/a.htm", 2));

  auto target = std::make_shared<kvxHTTPConfig>(std::weak_ptr<kvxHTTPServer>(), nullptr);
  EXPECT_FALSE(kvxHTTPServer::registAjaxPlugin("", target, "run:"));
  EXPECT_FALSE(kvxHTTPServer::registAjaxPlugin("/MyPlugin", nullptr, "run:"));
  EXPECT_FALSE(kvxHTTPServer::registAjaxPlugin("/MyPlugin", target, ""));
  EXPECT_TRUE(kvxHTTPServer::registAjaxPlugin("/MyPlugin", target, "run:"));
  for (const char* p : {"/myplugin", "/MYPLUGIN"}) {
    auto e = kvxHTTPServer::isRegistAjaxPlugin(p);
    ASSERT_TRUE(e) << p;
    EXPECT_EQ(e->get("selector"), ns::Value("run:"));
  }
  EXPECT_FALSE(kvxHTTPServer::isRegistAjaxPlugin("/myplugin/x"));
  EXPECT_FALSE(kvxHTTPServer::isRegistAjaxPlugin(""));
  EXPECT_EQ(kvxHTTPServer::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(ServerTest, ResourceCheckDeletesTheStaleFilesTheServerNames) {
  config("");
  auto store = kvxHTTPFile::getShareInstance(2);
  ASSERT_TRUE(store->writeToFile(kvxservertest::withCrc("old", 5), "/kh/old.js", 2));
  ASSERT_TRUE(store->writeToFile(kvxservertest::withCrc("new", 6), "/kh/new.js", 2));
  kvxHTTPFile::freeShare();  // a new launch loads the list from disk
  sim.onFunction(3010, kvxsim::resourceCheckHandler({"/kh/old.js.d"}));
  connectChannel(2);
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 3010));
  auto req = sim.requests(3010).at(0);
  std::string grid = req.fields.get("grid").stringValue();
  EXPECT_NE(grid.find("/kh/new.js.d|6|\r\n"), std::string::npos) << grid;
  EXPECT_NE(grid.find("/kh/old.js.d|5|\r\n"), std::string::npos) << grid;
  std::string oldFile = kvxHttpfilepathRSA("/kh/old.js", kvxSessionKey(2));
  ASSERT_TRUE(until([&] { return !ns::FileManager::fileExists(oldFile); }));
  EXPECT_TRUE(ns::FileManager::fileExists(kvxHttpfilepathRSA("/kh/new.js", kvxSessionKey(2))));
}

// Against the demo site's own check: a page kept from an older site (its file changed or
// gone there) is dropped, so the next load fetches the site's; a page still current stays.
TEST_F(ServerTest, TheSitesCheckDropsThePagesTheSiteChangedSinceTheyWereKept) {
  config("");
  const std::string site = ns::homeDirectory() + "/site";
  ns::FileManager::createDirectory(site + "/kh", true);
  auto put = [&](const std::string& name, const std::string& text) {
    ASSERT_TRUE(ns::writeFile(site + name, ns::Data(text.begin(), text.end()), true));
  };
  put("/kh/same.js", "same");
  put("/kh/changed.js", "changed since");
  auto crcOf = [](const std::string& text) {
    return kvxsim::crc32Of(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  auto store = kvxHTTPFile::getShareInstance(2);
  ASSERT_TRUE(store->writeToFile(kvxservertest::withCrc("same", crcOf("same")), "/kh/same.js", 2));
  ASSERT_TRUE(store->writeToFile(kvxservertest::withCrc("as kept", crcOf("as kept")), "/kh/changed.js", 2));
  ASSERT_TRUE(store->writeToFile(kvxservertest::withCrc("gone", crcOf("gone")), "/kh/gone.js", 2));
  kvxHTTPFile::freeShare();  // a new launch loads the list from disk
  sim.onFunction(3010, kvxsim::siteCheckHandler(site));
  connectChannel(2);
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 3010));
  auto kept = [](const char* path) { return ns::FileManager::fileExists(kvxHttpfilepathRSA(path, kvxSessionKey(2))); };
  ASSERT_TRUE(until([&] { return !kept("/kh/changed.js") && !kept("/kh/gone.js"); }));
  EXPECT_TRUE(kept("/kh/same.js"));
}

// --- the connection's checks, with raw sockets ---

struct Case {
  const char* name;
  std::string request;
  int status;
  bool closes;
};

TEST_F(ServerTest, MalformedAndRefusedRequestsGetAClearStatus) {
  config("");
  uint16_t port = kvxlocalHTTPServer::getShareInstance(2)->port();
  std::string host = "Host: localhost:" + std::to_string(port) + "\r\n";
  std::string bigHead = "GET /a HTTP/1.1\r\n" + host;
  for (int i = 0; i < 90; ++i) bigHead += "X-Fill-" + std::to_string(i) + ": " + std::string(800, 'x') + "\r\n";
  bigHead += "\r\n";
  std::vector<Case> cases = {
      {"HTTP/0.9 version", "GET / HTTP/0.9\r\n" + host + "\r\n", 505, false},
      {"no version (0.9 form)", "GET /\r\n\r\n", 400, true},
      {"no method", " / HTTP/1.1\r\n" + host + "\r\n", 400, true},
      {"garbage", "\x01\x02\x03 nonsense\r\n\r\n", 400, true},
      {"PUT", "PUT /a HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 405, false},
      {"head over 64 KiB", bigHead, 431, true},
      {"body over the limit", "POST /a HTTP/1.1\r\n" + host + "Content-Length: 99999999999\r\n\r\n", 413, true},
      {"forged Host", "GET /kh/a.js HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) + "\r\n\r\n", 403, false},
      {"other port", "GET /kh/a.js HTTP/1.1\r\nHost: localhost:1\r\n\r\n", 403, false},
      {"foreign Origin", "GET /kh/a.js HTTP/1.1\r\n" + host + "Origin: http://localhost:1\r\n\r\n", 403, false},
      {"route without secret", "GET /reqxml?Action=1 HTTP/1.1\r\n" + host + "\r\n", 403, false},
      {"route, wrong secret", "GET /reqxml?KVXPAGESECRET=00 HTTP/1.1\r\n" + host + "\r\n", 403, false},
      {"no Host in HTTP/1.1", "GET /kh/a.js HTTP/1.1\r\n\r\n", 400, true},
  };
  for (const auto& c : cases) {
    RawClient client(port);
    ASSERT_TRUE(client.ok()) << c.name;
    client.send(c.request);
    auto r = client.readResponse();
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name;
    if (c.status == 505) {
      EXPECT_EQ(r->headers.get("Content-Length"), "0");
    }
    EXPECT_EQ(client.closedByPeer(), c.closes) << c.name;
  }
  // The server lives on and answers the next caller.
  RawClient again(port);
  again.send("GET /nothing.htm HTTP/1.1\r\n" + host + "\r\n");
  auto r = again.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
}

TEST_F(ServerTest, SplitBodiesWaitAndPipelinedRequestsAreAnsweredInOrder) {
  config("");
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  // A connection class that echoes the body and path, so the framing is visible.
  server->setConnectionClass(kvxMakeConnection<kvxservertest::EchoConnection>());
  uint16_t port = server->port();
  // The page secret: a body is read only for a caller with it.
  std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" + std::string(kvxPageSecretHeader) + ": " +
                     kvxLocalPageSecret() + "\r\n";
  RawClient c(port);
  c.send("POST /a HTTP/1.1\r\n" + host + "Content-Length: 10\r\n\r\nabcd");
  c.send("efghij");
  auto r = c.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "POST /a abcdefghij");  // one answer, after the other 6 bytes
  // Bytes past Content-Length are the next request, not part of this body.
  c.send("POST /b HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nxyzGET /c%20d HTTP/1.1\r\n" + host +
         "\r\nHEAD /e HTTP/1.1\r\n" + host + "\r\nGET /f HTTP/1.1\r\n" + host + "\r\n");
  auto r1 = c.readResponse();
  auto r2 = c.readResponse();
  auto r3 = c.readResponse(2s, /*head=*/true);
  auto r4 = c.readResponse();
  ASSERT_TRUE(r1 && r2 && r3 && r4);
  EXPECT_EQ(r1->body, "POST /b xyz");
  EXPECT_EQ(r2->body, "GET /c d ");  // the blank decoded
  EXPECT_EQ(r3->status, 200);
  EXPECT_EQ(r3->headers.get("Content-Length"), "8");
  EXPECT_EQ(r4->body, "GET /f ");  // a HEAD reply carried no body to confuse this one
  EXPECT_FALSE(c.closedByPeer());
  EXPECT_EQ(server->numberOfHTTPConnections(), 1u);
  c.close();
  ASSERT_TRUE(until([&] { return server->numberOfHTTPConnections() == 0; }));
}

TEST_F(ServerTest, HttpOneZeroWithoutKeepAliveCloses) {
  config("");
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  server->setConnectionClass(kvxMakeConnection<kvxservertest::EchoConnection>());
  RawClient c(server->port());
  c.send("GET /a HTTP/1.0\r\n\r\n");
  auto r = c.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->headers.get("Connection"), "close");
  EXPECT_TRUE(c.closedByPeer());
}

// Each request carries the secret itself: its header (or, for outside clients in tests,
// the query form) opens the routes and sets no cookie; a cookie of the secret's old name
// opens nothing, nor does a wrong header.
TEST_F(ServerTest, OnlyThePageSecretsHeaderOpensTheRoutesAndNoCookieIsSet) {
  config("");
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  server->setConnectionClass(kvxMakeConnection<kvxservertest::EchoConnection>());
  uint16_t port = server->port();
  const std::string host = "Host: localhost:" + std::to_string(port) + "\r\n";
  const std::string origin = "Origin: http://localhost:" + std::to_string(port) + "\r\n";
  const std::string header = std::string(kvxPageSecretHeader) + ": ";
  RawClient c(port);
  c.send("GET /kh/index.htm?x=1&KVXPAGESECRET=" + kvxLocalPageSecret() + " HTTP/1.1\r\n" + host + "\r\n");
  auto r = c.readResponse();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->headers.get("Set-Cookie"));
  EXPECT_EQ(r->headers.get("Referrer-Policy"), "same-origin");
  EXPECT_EQ(r->body, "GET /kh/index.htm x=1");  // the secret is not among the fields
  const struct {
    const char* name;
    std::string head;
    int status;
  } cases[] = {
      {"the header", header + kvxLocalPageSecret() + "\r\n", 200},
      {"the header, with another cookie", "Cookie: a=b\r\n" + header + kvxLocalPageSecret() + "\r\n", 200},
      {"a cookie of the secret", "Cookie: a=b; KVXPAGESECRET=" + kvxLocalPageSecret() + "\r\n", 403},
      {"a wrong header", header + std::string(kvxLocalPageSecret().size(), '0') + "\r\n", 403},
      {"an empty header", header + "\r\n", 403},
      {"nothing", "", 403},
  };
  for (const auto& k : cases) {
    RawClient one(port);
    one.send("GET /reqxml?Action=113 HTTP/1.1\r\n" + host + origin + k.head + "\r\n");
    auto a = one.readResponse();
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->status, k.status) << k.name;
    EXPECT_FALSE(a->headers.get("Set-Cookie")) << k.name;
    if (k.status == 200) {
      EXPECT_EQ(a->body, "GET /reqxml Action=113") << k.name;  // the header is no field
    }
  }
}

// --- reply writers ---

TEST(kvxWriteReply, RulesOfTheReply) {
  kvx::testing::TestBundle bundle;
  bundle.write("Info.plist",
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleDisplayName</key>"
               "<string>DemoApp</string></dict></plist>");
  ns::Bundle::resetForTests();
  // 200 without a body becomes 404 with the built-in page, titled with the app's name.
  auto r = kvxBuildReply(200, ns::Date{1}, {}, kvxHttpFlagPage, "text/html", "AB");
  EXPECT_EQ(r.status, 404);
  std::string page(r.body.begin(), r.body.end());
  EXPECT_NE(page.find("<title>DemoApp</title>"), std::string::npos);
  EXPECT_NE(page.find("没有找到您要的页面"), std::string::npos);
  EXPECT_FALSE(r.headers.get("Content-Type"));
  EXPECT_FALSE(r.headers.get("ETag"));
  // Exactly 0x10 keeps the empty body; any other flag does not.
  auto d = kvxBuildReply(200, std::nullopt, {}, kvxHttpFlagData, "application/json", "");
  EXPECT_EQ(d.status, 200);
  EXPECT_EQ(d.headers.get("Content-Length"), "0");
  EXPECT_FALSE(d.headers.get("Content-Range"));
  EXPECT_EQ(kvxBuildReply(200, std::nullopt, {}, kvxHttpFlagData | 1, "", "").status, 404);
  // A 503 with an error text carries the text; without, the resource page (none here).
  auto e = kvxBuildReply(503, std::nullopt, kvxservertest::bytes("x"), kvxHttpFlagPage, "text/html", "");
  EXPECT_EQ(std::string(e.body.begin(), e.body.end()), "x");
  EXPECT_FALSE(e.headers.get("Content-Type"));
  bundle.write("kvx.bundle/plist/kvx503.html", "<title>##kvxtitle##</title>busy");
  kvxResetResourceCachesForTests();
  auto busy = kvxBuildReply(503, std::nullopt, {}, kvxHttpFlagPage, "text/html", "");
  EXPECT_EQ(std::string(busy.body.begin(), busy.body.end()), "<title>DemoApp</title>busy");
  // Page fields.
  kvxMobileInitParams::getShareInstance()->setG_Http_MAX_AGE(1800);
  auto p = kvxBuildReply(200, ns::Date{1700000000.25}, kvxservertest::bytes("abc"), kvxHttpFlagPage, "text/css", "D1");
  EXPECT_EQ(p.headers.get("Cache-Control"), "max-age=1800");
  EXPECT_EQ(p.headers.get("ETag"), "1700000000.250000=D1");
  // The time as "%f" prints it, whatever the value.
  for (double when : {0.0, 1.0, 1700000000.123456789, 1766000000.0000005, 0.0000005, 0.0000015, 123.4567895, -2.5, 1e20,
                      1.7976931348623157e308, 4.9e-324}) {
    char want[400];
    std::snprintf(want, sizeof want, "%f=D1", when);
    EXPECT_EQ(kvxBuildReply(200, ns::Date{when}, kvxservertest::bytes("abc"), kvxHttpFlagPage, "text/css", "D1")
                  .headers.get("ETag"),
              std::string(want))
        << when;
  }
  EXPECT_EQ(p.headers.get("Content-Range"), "bytes 0-2/3");
  EXPECT_EQ(p.headers.get("Connection"), "Keep-Alive");
  auto skin = kvxBuildReply(200, ns::Date{1}, kvxservertest::bytes("abc"), kvxHttpFlagPage | kvxHttpFlagSkin, "t", "");
  EXPECT_EQ(skin.headers.get("Cache-Control"), "max-age=0");
  auto data = kvxBuildReply(200, ns::Date{1}, kvxservertest::bytes("{}"), kvxHttpFlagData, "application/json", "");
  EXPECT_EQ(data.headers.get("Cache-Control"), "no-cache");
  // The compressed form is named by the stream's own header.
  ns::Data gz = {0x1f, 0x8b, 8, 0}, zl = {0x78, 0x9c, 1, 2}, plain = {'a', 'b'};
  EXPECT_EQ(kvxBuildReply(200, ns::Date{1}, gz, 0x28, "t", "").headers.get("Content-Encoding"), "gzip");
  EXPECT_EQ(kvxBuildReply(200, ns::Date{1}, zl, 0x28, "t", "").headers.get("Content-Encoding"), "deflate");
  EXPECT_FALSE(kvxBuildReply(200, ns::Date{1}, plain, 0x28, "t", "").headers.get("Content-Encoding"));
}

TEST(kvxWriteProxyReply, PassesStatusAndFieldsWithItsOwnLength) {
  net::HttpClientResponse outside;
  outside.status = 201;
  outside.headers.add("X-Kept", "1");
  outside.headers.add("Content-Length", "999");
  outside.headers.add("Transfer-Encoding", "chunked");
  auto r = kvxBuildProxyReply(outside, kvxservertest::bytes("hello"));
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.headers.get("X-Kept"), "1");
  EXPECT_EQ(r.headers.get("Content-Length"), "5");
  EXPECT_EQ(r.headers.get("Connection"), "Keep-Alive");
  EXPECT_FALSE(r.headers.get("Transfer-Encoding"));
  auto empty = kvxBuildProxyReply(outside, {});
  EXPECT_EQ(empty.headers.get("Content-Length"), "0");
}

// Strangers on the device hold connections open (idle, or trickling a head a byte at a
// time): the app's own requests are still answered at once, and a head not in by its
// deadline ends its connection however often its bytes come.
TEST_F(ServerTest, IdleAndTricklingStrangersDoNotLockTheAppOut) {
  gcd::TestClockScope clock;
  config("");
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  server->setConnectionClass(kvxMakeConnection<kvxservertest::EchoConnection>());
  uint16_t port = server->port();
  std::string host = "Host: localhost:" + std::to_string(port) + "\r\n";
  std::string app = "GET /reqxml?Action=113 HTTP/1.1\r\n" + host + std::string(kvxPageSecretHeader) + ": " +
                    kvxLocalPageSecret() + "\r\n\r\n";
  // The app's connection from before, kept alive.
  RawClient own(port);
  own.send(app);
  ASSERT_TRUE(own.readResponse());
  std::vector<std::unique_ptr<RawClient>> idle, trickling;
  for (int i = 0; i < 500; ++i) idle.push_back(std::make_unique<RawClient>(port));
  for (int i = 0; i < 64; ++i) {
    trickling.push_back(std::make_unique<RawClient>(port));
    trickling.back()->send("G");
  }
  ASSERT_TRUE(until([&] { return server->numberOfHTTPConnections() <= 64; }));
  for (int i = 0; i < 24; ++i) {
    RawClient c(port);
    c.send(app);
    auto r = c.readResponse();
    ASSERT_TRUE(r) << "request " << i;
    EXPECT_EQ(r->status, 200);
  }
  own.send(app);
  ASSERT_TRUE(own.readResponse());  // the vouched connection stayed
  // A byte every few seconds does not keep a head alive past its deadline.
  clock.advance(5s);
  for (auto& t : trickling) t->send("E");
  clock.advance(6s);
  for (auto& t : trickling) EXPECT_FALSE(t->readResponse(5s).has_value());
  // Strangers still queued are taken in as places free up, each with a deadline of its own
  // from then (on a busy machine some are only now): they leave before the count is read.
  idle.clear();
  trickling.clear();
  // 564 closes to read, some still queued to be taken in: about a second here, more than
  // ten under a loaded sanitizer run.
  ASSERT_TRUE(until([&] { return server->numberOfHTTPConnections() == 0; }, 60000ms));  // the idle app connection too
  RawClient again(port);
  again.send(app);
  EXPECT_TRUE(again.readResponse());
}

// A flood of strangers' new connections (about two thousand a second, each left idle): the app's own requests, each on
// a new connection of its own, are all answered, since a connection whose head carries the secret keeps its place at
// the limit.
// GCC names its sanitizers by macros, clang by features.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVX_SERVER_TEST_SANITIZED 1
#endif
#endif
TEST_F(ServerTest, TheAppsRequestsAreAnsweredUnderAFloodOfStrangers) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(KVX_SERVER_TEST_SANITIZED)
  // A figure of load: the sanitized server takes far fewer than two thousand connections a
  // second, so the flood starves every request of its place whatever the rule (the cases
  // below hold the rule itself; the plain and optimised builds run this one).
  GTEST_SKIP() << "the flood is a load figure: not under a sanitizer";
#endif
  config("");
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  server->setConnectionClass(kvxMakeConnection<kvxservertest::EchoConnection>());
  uint16_t port = server->port();
  std::string app = "GET /reqxml?Action=113 HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n" +
                    kvxPageSecretHeader + ": " + kvxLocalPageSecret() + "\r\n\r\n";
  std::atomic<bool> stop{false};
  std::atomic<size_t> made{0};
  std::thread flood([&] {
    std::deque<std::unique_ptr<RawClient>> open;
    while (!stop.load()) {
      open.push_back(std::make_unique<RawClient>(port));
      ++made;
      if (open.size() > 256) open.pop_front();
      std::this_thread::sleep_for(500us);
    }
  });
  ASSERT_TRUE(until([&] { return made.load() > 500; }));
  size_t answered = 0;
  constexpr size_t kAsked = 100;
  for (size_t i = 0; i < kAsked; ++i) {
    RawClient c(port);
    c.send(app);
    auto r = c.readResponse(10s);
    if (r && r->status == 200) ++answered;
  }
  const size_t strangers = made.load();
  stop = true;
  flood.join();
  EXPECT_EQ(answered, kAsked) << strangers << " strangers' connections meanwhile";
  EXPECT_GT(strangers, 500u);
}

// The first head is looked at for the secret as it comes, in pieces too; a wrong or
// another field's value does not count.
TEST(kvxHeadCarriesSecret, ReadsTheHeaderField) {
  const std::string s = kvxLocalPageSecret();
  const std::string name = kvxPageSecretHeader;
  struct Case {
    std::string head;
    bool carries;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n" + name + ": " + s + "\r\n\r\n", true},
      {"GET / HTTP/1.1\r\nx-kvx-page-secret:" + s + "  \r\n", true},
      {"GET / HTTP/1.1\r\n" + name + ": " + s, false},  // the value not all in yet
      {"GET / HTTP/1.1\r\n" + name + ": " + std::string(s.size(), '0') + "\r\n\r\n", false},
      {"GET /?" + name + ": " + s + "\r\n HTTP/1.1\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nX-Other: " + s + "\r\n\r\n", false},
      {"GET / HTTP/1.1\r\n\r\n" + name + ": " + s + "\r\n", false},  // after the head: a body
  };
  for (const auto& c : cases) EXPECT_EQ(kvxHeadCarriesSecret(c.head), c.carries) << c.head;
}

}  // namespace
