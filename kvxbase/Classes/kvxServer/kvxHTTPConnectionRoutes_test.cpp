// The route table over loopback: curl as the page, the simulator as the channels' server,
// openssl for enciphered bodies, Python's json for the answers and its http.server as the
// outside host of "/reqhttp".
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <vector>

#include "SimPageRoutes.h"
#include "SimPageSite.h"
#include "dispatch/Clock.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAjaxPlugin.h"
#include "kvxBase64.h"
#include "kvxCipherSettings.h"
#include "kvxHTTPConnection.h"
#include "net/AsyncSocket.h"
#include "kvxHTTPData.h"
#include "kvxHTTPFile.h"
#include "kvxHttpPrivate.h"
#include "kvxNewReqno.h"
#include "kvxRSASecurity.h"
#include "kvxSelector.h"
#include "kvxServerTestSupport.h"
#include "kvx_test_paths.h"
#include "kvx_test_process.h"

using namespace std::chrono_literals;
using kvxservertest::curl;
using kvxservertest::runCommand;
using kvxservertest::until;

namespace {

std::string routesResources() { return KVX_SOURCE_DIR + std::string("/resources"); }

std::string routesTemp(const std::string& name) {
  std::string dir = ns::temporaryDirectory();
  ns::FileManager::createDirectory(dir, true);
  return dir + "/" + name;
}

// Python's reading of a JSON text: the expression over d, printed.
std::string pyJson(const std::string& json, const std::string& expr) {
  std::string file = routesTemp("answer.json");
  ns::writeFile(file, json);
  std::string out = runCommand("python3 -c \"import json,sys; d=json.load(open('" + file + "', encoding='utf-8')); print(" +
                               expr + ")\"");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The envelope a page makes with "onWebdataEncrypt": "<stamp>KVXWebSendContent<text>"
// sealed with the bundle certificate's key by openssl, in base64.
std::string routesSeal(const std::string& text, int64_t stampOffset = 0) {
  auto stamp = static_cast<int64_t>(ns::dateNow().secondsSince1970) + stampOffset;
  std::string plain = routesTemp("plain.txt");
  ns::writeFile(plain, std::to_string(stamp) + "KVXWebSendContent" + text);
  std::string pub = routesTemp("pub.pem");
  return runCommand("openssl x509 -inform DER -in '" + routesResources() + "/kvx.der' -pubkey -noout > '" + pub +
                    "' && openssl pkeyutl -encrypt -pubin -inkey '" + pub + "' -in '" + plain + "' | base64 -w0");
}

struct RecordingChannel : kvxCommChannel {
  void addObj(const std::shared_ptr<kvxSocketDataDelegate>&) override {}
  void removeObj(const std::shared_ptr<kvxSocketDataDelegate>&) override {}
  uint64_t onSendDataAction(const std::string&, ns::Dictionary&, bool) override { return 0; }
  int64_t getSession() const override { return 2; }
};

// What the login hook hands out; the routes only ask whether there is one.
class RoutesLogin : public ns::Object {
 public:
  std::string className() const override { return "kvxJYLoginInfo"; }
};

class RoutesTest : public kvxservertest::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    kvxHTTPData::resetForTests();
    kvxsim::installPageRoutes(sim);
    sim.onFunction(255, kvxsim::pageSiteHandler(pageSite()));
    server = kvxlocalHTTPServer::getShareInstance(2);
    port = server->port();
    base = "http://localhost:" + std::to_string(port);
  }
  void TearDown() override {
    kvxHTTPData::resetForTests();
    kvxRSASecurity::resetShareInstance();
    SimFixture::TearDown();
  }
  // The URL of a route, quoted for the shell; the secret goes in its header (secretHeader()).
  std::string url(const std::string& path, const std::string& query = "") {
    return "'" + base + path + (query.empty() ? "" : "?" + query) + "'";
  }
  static std::string secretHeader() {
    return " -H '" + std::string(kvxPageSecretHeader) + ": " + kvxLocalPageSecret() + "' ";
  }
  std::string get(const std::string& path, const std::string& query = "", const std::string& extra = "") {
    return curl(extra + secretHeader() + url(path, query));
  }
  // A POST of the body as it is (curl's form content type unless extra says otherwise).
  std::string post(const std::string& path, const std::string& query, const std::string& body,
                   const std::string& extra = "") {
    std::string file = routesTemp("body.txt");
    ns::writeFile(file, body);
    // The page's own origin, as the engine sends it with every POST of a page.
    return curl(extra + secretHeader() + " -H 'Origin: " + base + "' --data-binary @'" + file + "' " +
                url(path, query));
  }
  void useBundleKeys() {
    std::filesystem::copy_file(routesResources() + "/kvx.p12", bundle.root() / "kvx.p12",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(routesResources() + "/kvx.der", bundle.root() / "kvx.der",
                               std::filesystem::copy_options::overwrite_existing);
    ns::Bundle::resetForTests();
    kvxResetCipherSettings();
    kvxRSASecurity::resetShareInstance();
    ASSERT_TRUE(kvxRSASecurity::getShareInstance()->bSecurity());
  }
  std::string lastField(int action, const char* name) {
    auto all = sim.requests(action);
    return all.empty() ? std::string("<none>") : all.back().fields.get(name).stringValue();
  }

  std::shared_ptr<kvxlocalHTTPServer> server;
  uint16_t port = 0;
  std::string base;
};

TEST_F(RoutesTest, ChannelRoutesByLowerCasedPrefixAnswerJsonThatPythonReads) {
  for (const char* path : {"/reqxml", "/ReqXML", "/reqxml2"}) {
    std::string json = get(path, "Action=33&code=600001");
    EXPECT_EQ(pyJson(json, "d['CODE']"), "600001") << path << json;
    EXPECT_EQ(pyJson(json, "d['GRID0'][1]"), "600001|模拟证券|10.00") << path;
    EXPECT_EQ(pyJson(json, "len(d['GRID0'])"), "3") << path;
  }
  EXPECT_EQ(sim.requestCount(kvxsim::kSimRouteQuote), 3u);
  EXPECT_EQ(lastField(kvxsim::kSimRouteQuote, "kvxreqfrom"), "ios.webview");
  // Fields of the (enciphered) body join those of the query; an error answer takes the
  // same road.
  useBundleKeys();
  std::string json = post("/reqxml", "Action=33", routesSeal("code=600002"), "-H 'Content-Type: text/plain'");
  EXPECT_EQ(pyJson(json, "d['CODE']"), "600002") << json;
  std::string err = get("/reqxml", "Action=122");
  EXPECT_EQ(pyJson(err, "d['ERRORNO'], d['ERRORMESSAGE']"), "-34003 模拟错误") << err;
  // Any other path is a page file.
  EXPECT_EQ(get("/kh/img/dot.png"), "PNG-DEMO-BYTES-0123456789");
}

TEST_F(RoutesTest, PlaceholdersAndRequestNumbersFromTheConnection) {
  kvxHTTPData::getShareInstance()->setlocalValue("stockcode", "600123");
  // Two requests on one kept-alive connection: consecutive request numbers of one caller.
  std::string out = curl("-o /dev/null -o /dev/null " + secretHeader() + url("/reqxml", "Action=33&code=($stockcode)") +
                         " " + url("/reqxml", "Action=33&code=($StockCode)&KVXREQUESTCRC=9"));
  auto reqs = sim.requests(kvxsim::kSimRouteQuote);
  ASSERT_EQ(reqs.size(), 2u) << out;
  for (const auto& r : reqs) {
    EXPECT_EQ(r.fields.get("code").stringValue(), "600123");
    EXPECT_FALSE(r.fields.contains("KVXREQUESTCRC"));
  }
  auto a = kvxNewReqno::reqnoWithString(reqs[0].reqno), b = kvxNewReqno::reqnoWithString(reqs[1].reqno);
  EXPECT_EQ(b->getReqno(), a->getReqno() + 1);
  // One caller: the connection.
  EXPECT_EQ(reqs[0].reqno.substr(0, reqs[0].reqno.find('=')), reqs[1].reqno.substr(0, reqs[1].reqno.find('=')));
}

TEST_F(RoutesTest, LinkTypesAndRefusedRequests) {
  auto channel = std::make_shared<RecordingChannel>();
  std::mutex m;
  std::vector<int32_t> bits;
  kvxCommChannel::setShareProvider([&](int32_t bit) -> std::shared_ptr<kvxCommChannel> {
    std::lock_guard<std::mutex> lock(m);
    bits.push_back(bit);
    return channel;
  });
  struct Case {
    const char* path;
    std::string query;
    int32_t bit;
  } cases[] = {
      {"/reqbinary", "Action=33", 4},  // index 2 by default
      {"/reqxml", "Action=33", 2},     // the server's default index 1
      {"/reqxml", "Action=33&ReqLinkType=0", 1},
      {"/reqbinary", "Action=33&reqlinktype=3", 8},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> lock(m);
      bits.clear();
    }
    std::string out = get(c.path, c.query);
    EXPECT_EQ(out, "{\"ERRORNO\":\"-10001\",\"ERRORMESSAGE\":\"网络连接断开!\"}") << c.path << c.query;
    std::lock_guard<std::mutex> lock(m);
    ASSERT_FALSE(bits.empty()) << c.query;
    EXPECT_EQ(bits.back(), c.bit) << c.path << " " << c.query;
  }
  // The link type of the body when the query has none.
  {
    std::lock_guard<std::mutex> lock(m);
    bits.clear();
  }
  useBundleKeys();
  post("/reqxml", "Action=33", routesSeal("ReqLinkType=2"), "-H 'Content-Type: text/plain'");
  {
    std::lock_guard<std::mutex> lock(m);
    ASSERT_FALSE(bits.empty());
    EXPECT_EQ(bits.back(), 4);
  }
  kvxCommChannel::setShareProvider(nullptr);
}

TEST_F(RoutesTest, MissingActionTokenGateAndTimeOut) {
  std::string none = get("/reqxml", "code=1");
  EXPECT_EQ(pyJson(none, "d['ERRORNO'], d['ERRORMESSAGE']"), "-10002 Action功能号不能为空!!");
  // "($token)" on the trade channel needs the trade login of the token type.
  for (const auto& [q, body] : std::vector<std::pair<std::string, std::string>>{{"Action=117&token=($TOKEN)", ""},
                                                                                {"Action=117", "Token=($token)"}}) {
    if (!body.empty()) useBundleKeys();
    std::string out = post("/reqxml", q, body.empty() ? std::string() : routesSeal(body), "-H 'Content-Type: text/plain'");
    EXPECT_EQ(out, "{\"ERRORNO\":\"-204001\",\"ERRORMESSAGE\":\"\"}") << q << body;
  }
  EXPECT_EQ(sim.requestCount(kvxsim::kSimRouteTrade), 0u);
  // Another channel is not gated: the simulator's own refusal comes back.
  std::string other = post("/reqxml", "Action=117&token=($token)&ReqLinkType=2", "");
  EXPECT_EQ(pyJson(other, "d['ERRORNO']"), "-204007") << other;
  // With a login the token is filled in.
  kvxRegistryScope scope;
  auto login = std::make_shared<RoutesLogin>();
  kvxRegisterSelector("kvxHTTPData", "getHTTPJYLoginInfo:", [login](ns::Object&, const ns::Array&) {
    return ns::Value(ns::ObjectRef(login));
  });
  kvxRegisterSelector("kvxHTTPData", "getlocalValueExten:withJyLoginInfo:", [](ns::Object&, const ns::Array& a) {
    return kvxEqualsIgnoringCase(a.at(0).stringValue(), "token") ? ns::Value(kvxsim::kSimRouteToken) : ns::Value();
  });
  // Only as a POST of the page's origin: a GET (an <img> of any page) that the token
  // fills in is refused before it reaches a channel.
  EXPECT_NE(get("/reqxml", "Action=117&token=($token)&fund_account=880001", "-i").rfind("HTTP/1.1 405", 0),
            std::string::npos);
  std::string ok = post("/reqxml", "Action=117&token=($token)&fund_account=880001", "");
  EXPECT_EQ(pyJson(ok, "d['TOKENECHO'], d['GRID0'][1]"), std::string(kvxsim::kSimRouteToken) + " 880001|1000.00")
      << ok;
}

TEST_F(RoutesTest, SilentFunctionTimesOut) {
  gcd::TestClockScope clock;
  kvxservertest::RawClient c(port);
  c.send("GET /reqxml?Action=127&kvxtimeout=5 HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n" +
         kvxPageSecretHeader + ": " + kvxLocalPageSecret() + "\r\n\r\n");
  ASSERT_TRUE(sim.waitForRequests(1, 10s, kvxsim::kSimRouteSilent));
  ASSERT_TRUE(until([&] { return gcd::drainMainQueue() == 0; }));
  clock.advance(5s);
  auto r = c.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "{\"ERRORNO\":\"-10000\",\"ERRORMESSAGE\":\"网络请求超时!\"}");
}

// The server gone and back: a page's request in the moment before the channel has its
// connection again waits for it and is answered then, once; a channel that stays down
// past the wait gives the page the connection error; a page gone meanwhile sends nothing.
class RoutesReconnect : public RoutesTest {
 protected:
  void SetUp() override {
    RoutesTest::SetUp();
    channel = kvxMoblieStockComm::getShareInstance(2);
    channel->addObj(connectsHeard);
    connectedAndLost();
  }
  // A channel set up afresh, connected on the test clock (so its next connect waits for the
  // clock to pass its least pause between connects), and its server then gone.
  void connectedAndLost() {
    channel->freeSocketComm();
    heardBefore = connectsHeard->count.load();  // a new socket counts its connections from 0
    channel->onInitGCDDataSocket();
    ASSERT_TRUE(until([&] {
      auto s = channel->dataSocket();
      return s && s->isConnected() && !s->isDisConnected();
    }));
    lose();
  }
  // The server stopped once the channel's receivers have heard of its connection: heard
  // later, a connection already gone would send a waiting request at once, to be refused.
  void lose() {
    ASSERT_TRUE(
        until([&] { return connectsHeard->count.load() - heardBefore >= channel->dataSocket()->connectCount(); }));
    sim.stop();
    ASSERT_TRUE(until([&] { return channel->dataSocket()->isDisConnected(); }));
  }
  struct ConnectsHeard : kvxSocketDataDelegate {
    std::atomic<int64_t> count{0};
    std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data&) override {
      if (event == 2) ++count;
      return std::nullopt;
    }
  };
  std::shared_ptr<ConnectsHeard> connectsHeard = std::make_shared<ConnectsHeard>();
  int64_t heardBefore = 0;
  std::string request(const std::string& target) const {
    return "GET " + target + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n" + kvxPageSecretHeader +
           ": " + kvxLocalPageSecret() + "\r\n\r\n";
  }
  // The request waits for the channel: its load has started and the channel was asked to
  // connect for it.
  void sendWhileDown(kvxservertest::RawClient& c, const std::string& target) {
    const int before = loads.load();
    c.send(request(target));
    ASSERT_TRUE(until([&] { return loads.load() > before && channel->isWaitingForConnection(); })) << target;
  }
  void serverBack() {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    clock.advance(std::chrono::duration<double>(kvxGCDDataSocket::kMinConnectInterval));
  }

  gcd::TestClockScope clock;
  std::shared_ptr<kvxMoblieStockComm> channel;
  std::atomic<int> loads{0};
  ns::ObserverToken watch = ns::NotificationCenter::defaultCenter().addObserverForName(
      "KVXNotifi_OnFinishLoad", ns::Value("ShowIndicator=1"), {}, [this](const ns::Notification&) { ++loads; });
  void TearDown() override {
    channel->removeObj(connectsHeard);
    ns::NotificationCenter::defaultCenter().removeObserver(watch);
    RoutesTest::TearDown();
  }
};

TEST_F(RoutesReconnect, ARequestWaitsForTheChannelAndIsAnsweredOnce) {
  struct Case {
    const char* target;
    const char* body;  // a part of the reply's body
  } cases[] = {
      {"/reqxml?Action=33&code=600001", "\"CODE\":\"600001\""},
      {"/kh/img/dot.png", "PNG-DEMO-BYTES-0123456789"},  // a page file fetched from the server
  };
  for (const auto& k : cases) {
    if (channel->dataSocket()->isConnected()) lose();
    kvxservertest::RawClient c(port);
    sendWhileDown(c, k.target);
    serverBack();
    auto r = c.readResponse();
    ASSERT_TRUE(r) << k.target;
    EXPECT_EQ(r->status, 200) << k.target;
    EXPECT_NE(r->body.find(k.body), std::string::npos) << k.target << " " << r->body;
    // The next request on the same connection gets its own answer: nothing else was due.
    c.send(request("/reqxml?Action=33&code=600009"));
    auto next = c.readResponse();
    ASSERT_TRUE(next) << k.target;
    EXPECT_NE(next->body.find("\"CODE\":\"600009\""), std::string::npos) << k.target << " " << next->body;
  }
}

TEST_F(RoutesReconnect, AChannelDownPastTheWaitGivesTheConnectionError) {
  struct Case {
    const char* target;
    int status;
    const char* body;
  } cases[] = {
      {"/reqxml?Action=33&code=600001", 200, "{\"ERRORNO\":\"-10001\",\"ERRORMESSAGE\":\"网络连接断开!\"}"},
      {"/kh/img/dot.png", 503, ""},
  };
  for (const auto& k : cases) {
    if (&k != &cases[0]) {
      // The last case's channel still tries to reconnect: a request that came while one of
      // those tries was under way would go with it and fail as it is refused.
      ASSERT_TRUE(sim.start()) << sim.lastError();
      connectedAndLost();
    }
    kvxservertest::RawClient c(port);
    sendWhileDown(c, k.target);
    // Just short of the wait: still waiting.
    clock.advance(std::chrono::duration<double>(kvxHTTPConnection::kChannelConnectWait - 0.5));
    ASSERT_FALSE(c.readResponse(0ms)) << k.target;
    clock.advance(1s);
    auto r = c.readResponse();
    ASSERT_TRUE(r) << k.target;
    EXPECT_EQ(r->status, k.status) << k.target;
    EXPECT_EQ(r->body, k.body) << k.target;
  }
  EXPECT_EQ(sim.requestCount(kvxsim::kSimRouteQuote), 0u);
}

TEST_F(RoutesReconnect, ARequestOfAPageGoneIsNotSent) {
  {
    kvxservertest::RawClient c(port);
    sendWhileDown(c, "/reqxml?Action=33&code=600001");
  }
  ASSERT_TRUE(until([&] { return server->numberOfHTTPConnections() == 0; }));
  serverBack();
  ASSERT_TRUE(until([&] { return !channel->isWaitingForConnection(); }));
  // A round trip after the reconnect: what the gone page asked for would be before it.
  kvxservertest::RawClient c(port);
  c.send(request("/reqxml?Action=33&code=600002"));
  auto r = c.readResponse();
  ASSERT_TRUE(r);
  auto reqs = sim.requests(kvxsim::kSimRouteQuote);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].fields.get("code").stringValue(), "600002");
}

TEST_F(RoutesTest, EncipheredBodies) {
  useBundleKeys();
  const std::string text = "Action=33&code=600777";
  struct Case {
    const char* name;
    std::string body;
    std::string header;
    std::string code;  // what the simulator gets ("" : only the query's fields)
  } cases[] = {
      {"fresh envelope", routesSeal(text), "", "600777"},
      {"30001 s old", routesSeal(text, -30001), "", ""},
      {"29990 s old", routesSeal(text, -29990), "", "600777"},
      {"stamped ahead", routesSeal(text, 60), "", ""},
      // Deciphering is required on "/reqxml": clear text is not taken for the page's fields.
      {"clear text", text, "", ""},
      {"not base64 of an envelope", "QUJD", "", ""},
  };
  for (const auto& c : cases) {
    sim.clearRecord();
    std::string out = post("/reqxml", "Action=33", c.body, "-H 'Content-Type: text/plain'");
    ASSERT_EQ(sim.requestCount(kvxsim::kSimRouteQuote), 1u) << c.name << out;
    std::string code = sim.requests(kvxsim::kSimRouteQuote).at(0).fields.get("code").stringValue();
    EXPECT_EQ(code, c.code) << c.name;
  }
  // Elsewhere the header asks for it; without it the body is taken as it is.
  EXPECT_EQ(pyJson(post("/reqlocal", "", routesSeal("zz=1"), "-H 'kvxWebdataEncrypt: 1'"), "d['ZZ']"), "1");
  EXPECT_EQ(pyJson(post("/reqlocal", "", "yy=2"), "d['YY']"), "2");
  // bDefaultDescrypt off: every body is deciphered.
  kvxMobileInitParams::getShareInstance()->setBDefaultDescrypt(false);
  EXPECT_EQ(post("/reqlocal", "", "yy=2"), "{}");
  EXPECT_EQ(pyJson(post("/reqlocal", "", routesSeal("ww=3")), "d['WW']"), "3");
  kvxMobileInitParams::getShareInstance()->setBDefaultDescrypt(true);
  // RSA off: the envelope is base64 alone.
  kvxRSASecurity::getShareInstance()->setBSecurity(false);
  std::string plain = std::to_string(static_cast<int64_t>(ns::dateNow().secondsSince1970)) + "KVXWebSendContent" + text;
  sim.clearRecord();
  post("/reqxml", "", kvxbase64EncodedString(ns::Data(plain.begin(), plain.end())), "-H 'Content-Type: text/plain'");
  EXPECT_EQ(lastField(kvxsim::kSimRouteQuote, "code"), "600777");
}

// A plug-in target for "/reqxml".
class RoutesPlugin : public ns::Object {
 public:
  std::string className() const override { return "RoutesPluginTarget"; }
};

TEST_F(RoutesTest, PluginTakesTheRouteOver) {
  kvxRegistryScope scope;
  std::mutex m;
  std::shared_ptr<kvxAjaxRequest> seen;
  // A plug-in may wait for anything: it runs on the connections' queue, never on the socket
  // thread that reads requests (page files are answered there).
  std::atomic<int> onSocketThread{0}, calls{0};
  kvxRegisterSelector("RoutesPluginTarget", "onAjax:reply:", [&](ns::Object&, const ns::Array& a) {
    ++calls;
    if (net::AsyncSocket::onSocketThread() || net::AsyncSocket::reportedAtOnce()) ++onSocketThread;
    {
      std::lock_guard<std::mutex> lock(m);
      seen = a.at(0).objectAs<kvxAjaxRequest>();
    }
    auto response = std::make_shared<kvxAjaxResponse>(201);
    response->setValue("text/plain", "Content-Type");
    response->setValue("x", "");
    response->setResponseBody(ns::Data{'p', 'l', 'u', 'g'});
    kvxCallBlock(a.at(1), {ns::Value(ns::ObjectRef(response))});
    kvxCallBlock(a.at(1), {ns::Value(ns::ObjectRef(response))});  // only the first is written
    return ns::Value();
  });
  auto target = std::make_shared<RoutesPlugin>();
  ASSERT_TRUE(kvxHTTPServer::registAjaxPlugin("/ReqXML", target, "onAjax:reply:"));
  useBundleKeys();
  std::string out = post("/reqxml", "Action=33&tokentype=3", routesSeal("a=1"), "-i");
  EXPECT_EQ(out.rfind("HTTP/1.1 201", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 4), "plug");
  EXPECT_EQ(sim.requestCount(kvxsim::kSimRouteQuote), 0u);
  {
    std::lock_guard<std::mutex> lock(m);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "POST");
    EXPECT_EQ(seen->params.get("Action").stringValue(), "33");
    EXPECT_EQ(seen->tokenType, 3);
    EXPECT_EQ(seen->reqLinkType, 1);
    ASSERT_TRUE(seen->body);
    EXPECT_EQ(std::string(seen->body->begin(), seen->body->end()), "a=1");
  }
  // Without the page secret a plug-in is closed like any route.
  std::string bare = curl("-i -X POST '" + base + "/reqxml'");
  EXPECT_EQ(bare.rfind("HTTP/1.1 403", 0), 0u) << bare;
  // A plug-in on a path that is no route, asked as a page file would be.
  ASSERT_TRUE(kvxHTTPServer::registAjaxPlugin("/plugged/page.html", target, "onAjax:reply:"));
  std::string page = get("/plugged/page.html", "", "-i ");
  EXPECT_EQ(page.rfind("HTTP/1.1 201", 0), 0u) << page;
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(onSocketThread.load(), 0);
}

// The local server's own connections answer a stored page file on the socket thread, a big
// one on the connections' queue: both whole, with their entity tag, on one connection.
TEST_F(RoutesTest, StoredPageFilesSmallAndBigAreServedWhole) {
  auto pageStore = kvxHTTPFile::getShareInstance(2);
  auto stored = [&](const std::string& urlPath, size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
    ns::Data entry(body.begin(), body.end());
    for (uint8_t tail : {1, 2, 3, 4}) entry.push_back(tail);
    EXPECT_TRUE(pageStore->writeToFile(entry, urlPath, 2));
    return body;
  };
  const std::string small = stored("/kh/small.png", 2000);
  const std::string big = stored("/kh/big.png", kvxPageBytesAnsweredAtOnce * 4 + 3);
  kvxservertest::RawClient c(port);
  const std::string head = "Host: localhost:" + std::to_string(port) + "\r\n\r\n";
  c.send("GET /kh/small.png HTTP/1.1\r\n" + head);
  auto first = c.readResponse();
  c.send("GET /kh/big.png HTTP/1.1\r\n" + head);
  auto second = c.readResponse(20s);
  c.send("GET /kh/small.png HTTP/1.1\r\n" + head);
  auto third = c.readResponse();
  ASSERT_TRUE(first && second && third);
  for (const auto* r : {&*first, &*second, &*third}) {
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(r->headers.get("ETag").has_value());
  }
  EXPECT_EQ(first->body, small);
  EXPECT_EQ(second->body, big);
  EXPECT_EQ(third->body, small);
  EXPECT_EQ(sim.requestCount(255), 0u);  // nothing fetched
}

TEST_F(RoutesTest, LocalValueAndMapRoutes) {
  auto store = kvxHTTPData::getShareInstance();
  store->setlocalValue("FUND", "880001");
  store->setlocalValue("password", "secret");
  std::string local = post("/reqlocal", "fund=&xyz=5&password=x", "kvxIphoneReSend=1&late=7");
  EXPECT_EQ(pyJson(local, "d['FUND'], d['XYZ'], d['LATE'], d['PASSWORD'], 'KVXIPHONERESEND' in d"),
            "880001 5 7 x False")
      << local;
  EXPECT_EQ(post("/reqsavemap", "page=a&KVXREQUESTURL=u", ""), "{\"ERRORNO\":\"1\"}");
  EXPECT_EQ(post("/reqsavemap", "", "other=b"), "{\"ERRORNO\":\"1\"}");
  std::string map = get("/reqreadmap", "Page&other=&none=");
  EXPECT_EQ(pyJson(map, "d['PAGE'], d['OTHER'], repr(d['NONE'])"), "a b ''") << map;
  // "/reqsofttodo": without the extension the query is not accepted, but both land.
  EXPECT_EQ(post("/reqsofttodo", "k1=v1", "k2=v2"), "{\"ERRORNO\":\"-1\"}");
  EXPECT_EQ(store->getlocalValue("K1"), "v1");
  EXPECT_EQ(store->getlocalValue("K2"), "v2");
  kvxRegistryScope scope;
  kvxRegisterSelector("kvxHTTPData", "setlocalValueExten:", [](ns::Object&, const ns::Array&) { return ns::Value(true); });
  EXPECT_EQ(post("/reqsofttodo", "k3=v3", ""), "{\"ERRORNO\":\"1\"}");
  // Signing: nothing signs, so the page learns it at once.
  EXPECT_EQ(get("/reqsignature", "a=1"), "{\"ERRORNO\":\"-1\"}");
  kvxRegisterSelector("kvxHTTPData", "kvxHttpGetSignatureData:", [](ns::Object&, const ns::Array& a) {
    ns::Dictionary d = a.at(0).dictionary();
    d.set("SIGN", "s");
    return ns::Value(d);
  });
  EXPECT_EQ(pyJson(get("/reqsignature", "a=1"), "d['A'], d['SIGN']"), "1 s");
}

TEST_F(RoutesTest, SiteFilesConfinedAndEnciphered) {
  struct Case {
    const char* name;
    std::string query;
    const char* saved;
  } cases[] = {
      {"plain", "filename=notes.txt&encrypted=0", "{\"ERRORNO\":\"1\"}"},
      {"enciphered by default", "filename=sub/secret.txt", "{\"ERRORNO\":\"1\"}"},
      {"leading ..", "filename=../escape.txt", "{\"ERRORNO\":\"-1\"}"},
      {"inner ..", "filename=a/../../escape.txt", "{\"ERRORNO\":\"-1\"}"},
      {"encoded ..", "filename=%2e%2e%2fescape.txt", "{\"ERRORNO\":\"-1\"}"},
      {"no name", "encrypted=0", "{\"ERRORNO\":\"-1\"}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(post("/reqsavefile", c.query, "内容 body"), c.saved) << c.name;
    std::string back = get("/reqreadfile", c.query);
    EXPECT_EQ(back, std::string(c.saved) == "{\"ERRORNO\":\"1\"}" ? "内容 body" : "") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(kvxHttpRootFolder() + "/escape.txt"));
  EXPECT_EQ(ns::readFileText(kvxHttpfilePathSite("notes.txt")), "内容 body");
  auto stored = ns::FileManager::contentsAtPath(kvxHttpfilePathSite("sub/secret.txt"));
  ASSERT_TRUE(stored);
  const std::string written = "内容 body";
  EXPECT_EQ(kvxEncryptData(*stored, "sub/secret.txt"), ns::Data(written.begin(), written.end()));
  std::string head = get("/reqreadfile", "filename=missing.txt", "-i");
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  EXPECT_NE(head.find("Content-Length: 0"), std::string::npos) << head;
  // A write that fails answers -1: the name is taken by a folder.
  std::filesystem::create_directories(kvxHttpfilePathSite("taken"));
  EXPECT_EQ(post("/reqsavefile", "filename=taken&encrypted=0", "x"), "{\"ERRORNO\":\"-1\"}");
}

TEST_F(RoutesTest, LoadFileByPathOrUrlAndNeither) {
  // The bytes as they are kept and sent: with their CRC tail.
  ns::Data content = ns::FileManager::contentsAtPath(pageSite() + "/kh/img/dot.png").value();
  ns::Data entry = kvxsim::pageEntry("/kh/img/dot.png", content, kvxsim::kSimPageKey);
  std::string asKept(entry.begin(), entry.end());
  EXPECT_NE(get("/reqloadfile", "path=/kh/img/dot.png").find("没有找到您要的页面"), std::string::npos);
  EXPECT_EQ(sim.requestCount(255), 0u);  // not in the store: nothing fetched for "path"
  get("/kh/img/dot.png");  // stored
  EXPECT_EQ(get("/reqloadfile", "path=/kh/img/dot.png"), asKept);
  EXPECT_EQ(sim.requestCount(255), 1u);
  EXPECT_EQ(get("/reqloadfile", "url=/kh/img/dot.png"), asKept);
  EXPECT_EQ(sim.requestCount(255), 2u);  // always fetched
  EXPECT_EQ(get("/reqloadfile", "other=1"), "{\"ERRORNO\":\"-1\"}");
}

TEST_F(RoutesTest, ActionRouteHandsTheActionToTheServiceByName) {
  kvxRegistryScope scope;
  std::mutex m;
  std::vector<std::pair<std::string, std::string>> calls;
  kvxRegisterClassSelector("kvxLocalService", "kvxMessageManagerCenter:andMessageInfo:", [&](const ns::Array& a) {
    std::lock_guard<std::mutex> lock(m);
    calls.emplace_back(a.at(0).stringValue(), a.at(1).stringValue());
    return ns::Value();
  });
  EXPECT_EQ(post("/reqaction", "action=10061&url=x", ""), "{\"ERRORNO\":\"1\"}");
  EXPECT_EQ(post("/reqaction", "Action=1964&b=2", "action=3413&a=1"), "{\"ERRORNO\":\"1\"}");
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_pair(std::string("10061"), std::string("url=x")));
  EXPECT_EQ(calls[1], std::make_pair(std::string("1964"), std::string("a=1&&b=2")));
}

// The Python echo server as the outside host.
class EchoHost {
 public:
  EchoHost() : child_({"python3", KVX_SOURCE_DIR + std::string("/tools/simulator/reqhttp_echo.py")}) {}
  uint16_t port() const { return child_.firstLinePort(); }

 private:
  kvx::testing::ChildProcess child_;
};

TEST_F(RoutesTest, ProxyReachesOnlyAllowedHostsWithoutThePagesCredentials) {
  EchoHost echo;
  ASSERT_GT(echo.port(), 0);
  std::string host = "127.0.0.1:" + std::to_string(echo.port());
  bundle.table("kvxapphttp", "\"kvxapp_reqhttp_allow\" = \"other.test|" + host + "\";\n");
  kvxResetResourceCachesForTests();
  std::string headers = "-H 'Cookie: KVXPAGESECRET=" + kvxLocalPageSecret() + "; a=b' -H 'Authorization: Basic eA==' " +
                        "-H 'X-Page: 1' -H 'Origin: " + base + "'";
  std::string out = post("/reqhttp", "hostname=" + host + "/API", "url=/q&timeout=0", headers);
  // One reading of the echo: method, path, the header names, Host, Origin, X-Online-Host, body.
  std::string seen = pyJson(out, "(lambda h: '|'.join([d['method'], d['path'], ','.join(sorted(h)), h['host'], "
                                 "h['origin'], h['x-online-host'], d['body']]))(dict((k.lower(), v) for k, v in d['headers']))");
  std::vector<std::string> parts = ns::componentsSeparatedByString(seen, "|");
  ASSERT_EQ(parts.size(), 7u) << seen << out;
  EXPECT_EQ(parts[0] + " " + parts[1], "POST /API/q");
  EXPECT_EQ(parts[2].find("cookie"), std::string::npos) << parts[2];
  EXPECT_EQ(parts[2].find("authorization"), std::string::npos) << parts[2];
  EXPECT_NE(parts[2].find("x-page"), std::string::npos) << parts[2];
  EXPECT_EQ(parts[3], host);
  EXPECT_EQ(parts[4], host);
  EXPECT_EQ(parts[5], "http://" + host + "/API/q");
  EXPECT_EQ(parts[6], "url=/q&timeout=0");
  // Hosts outside the list are refused before anything goes out.
  EXPECT_EQ(post("/reqhttp", "hostname=evil.test", "url=/q"), "{\"ERRORNO\":\"-1\"}");
  EXPECT_EQ(post("/reqhttp", "hostname=" + host + ".evil.test", "url=/q"), "{\"ERRORNO\":\"-1\"}");
  // An entry may pass the cookie (never the page secret) and the authorization.
  bundle.table("kvxapphttp", "\"kvxapp_reqhttp_allow\" = \"" + host + ";cookie;authorization\";\n");
  kvxResetResourceCachesForTests();
  std::string with = post("/reqhttp", "hostname=" + host, "url=q", headers);
  EXPECT_EQ(pyJson(with, "(lambda h: h['cookie'] + '|' + h['authorization'])(dict((k.lower(), v) for k, v in d['headers']))"),
            "a=b|Basic eA==")
      << with;
  // No server at an allowed address: no response to pass on.
  bundle.table("kvxapphttp", "\"kvxapp_reqhttp_allow\" = \"127.0.0.1:1\";\n");
  kvxResetResourceCachesForTests();
  EXPECT_EQ(pyJson(post("/reqhttp", "hostname=127.0.0.1:1", "url=q"), "d['ERRORNO']"), "-10001");
}

TEST_F(RoutesTest, ProxyPassesNoRedirectOn) {
  // An allowed host that sends the page elsewhere: the engine would follow the Location from
  // the app's own origin. The page gets a gateway error, without the Location.
  EchoHost echo;
  ASSERT_GT(echo.port(), 0);
  std::string host = "127.0.0.1:" + std::to_string(echo.port());
  bundle.table("kvxapphttp", "\"kvxapp_reqhttp_allow\" = \"" + host + "\";\n");
  kvxResetResourceCachesForTests();
  std::string out = post("/reqhttp", "hostname=" + host + "/redirect", "url=/q", "-i");
  EXPECT_EQ(out.rfind("HTTP/1.1 502", 0), 0u) << out;
  EXPECT_EQ(kvxLowercaseASCII(out).find("location:"), std::string::npos) << out;
  EXPECT_EQ(pyJson(post("/reqhttp", "hostname=" + host, "url=/q"), "d['path']"), "/q");
}

TEST(kvxBuildProxyRequest, TargetTimeOutAndScheme) {
  kvxservertest::resetAll();
  kvx::testing::TestBundle bundle;
  bundle.table("kvxapphttp", "\"kvxapp_reqhttp_allow\" = \"mixed.example:8080|secure.example;https\";\n");
  kvxResetResourceCachesForTests();
  kvxHTTPRequestInfo r;
  r.method = "POST";
  r.headers.add("Origin", "http://localhost:1");
  r.headers.add("Accept", "*/*");
  auto req = kvxBuildProxyRequest(r, {{"hostname", "Mixed.Example:8080/api/"}}, {{"url", "/q"}, {"timeout", "0"}}, {});
  ASSERT_TRUE(req);
  EXPECT_EQ(req->url, "http://Mixed.Example:8080/api/q");
  EXPECT_EQ(req->timeoutSeconds, 15);
  EXPECT_EQ(req->headers.get("Host"), "mixed.example:8080");
  EXPECT_EQ(req->headers.get("Origin"), "mixed.example:8080");
  EXPECT_EQ(req->headers.get("Accept"), "*/*");
  EXPECT_FALSE(req->followRedirects);
  auto secure = kvxBuildProxyRequest(r, {{"hostname", "http://secure.example"}}, {{"timeout", "7"}}, {});
  ASSERT_TRUE(secure);
  EXPECT_EQ(secure->url, "https://secure.example");
  EXPECT_EQ(secure->timeoutSeconds, 7);
  // For a GET the field must be spelled exactly.
  r.method = "GET";
  EXPECT_FALSE(kvxBuildProxyRequest(r, {{"HostName", "secure.example"}}, {}, {}));
  EXPECT_FALSE(kvxBuildProxyRequest(r, {{"hostname", ""}}, {}, {}));
}

}  // namespace
