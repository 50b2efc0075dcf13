// The function-number client against the HTTP test server: the body and headers on the
// wire, the reply table, transport codes, the duplicate guard, the session key, masked
// logs, the memory cache, the pinned certificate and cancelling.
#include "JQIMNetHelper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "JQIMCommonService.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMSecretStore.h"
#include "TestServers.h"
#include "foundation/Log.h"

namespace {

// Every pair, the last included, ends in "&". A list or map is written as JSON and then
// percent-encoded: [1,"x"] becomes %5B1%2C%22x%22%5D.
const char* kNetHelperGoldenBody =
    "funcNo=1003046&username=a%26b%3Dc&list=%5B1%2C%22x%22%5D&map=%7B%22k%22%3A%22v%22%7D&n=5&";

// The golden body holds these fields in this order, so moving or changing one breaks the text and
// the MD5 flow number computed from it.
ns::Dictionary netHelperFields() {
  return ns::Dictionary{{"funcNo", "1003046"},
                        {"username", "a&b=c"},
                        {"list", ns::Array{1, "x"}},
                        {"map", ns::Dictionary{{"k", "v"}}},
                        {"n", 5}};
}

std::shared_ptr<JQIMRequestVo> netHelperRequest(const std::string& url, ns::Dictionary fields) {
  auto req = std::make_shared<JQIMRequestVo>();
  req->url = url;
  req->setParam(std::move(fields));
  return req;
}

class JQIMNetHelperTest : public JQIMHttpTest {
 protected:
  // Posts and pumps until the callback ran; the reply.
  JQIMResultVo postAndWait(const std::shared_ptr<JQIMRequestVo>& req, bool* onMain = nullptr) {
    std::optional<JQIMResultVo> got;
    helper->post(req, [&](const JQIMResultVo& r) {
      got = r;
      if (onMain) *onMain = gcd::isMainThread();
    });
    EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
    // A timeout is recorded by the EXPECT above, and the test goes on with a default reply, whose
    // errorNo is -1.
    return got.value_or(JQIMResultVo{});
  }
  std::shared_ptr<JQIMNetHelper> helper = std::make_shared<JQIMNetHelper>();
};

}  // namespace

TEST(JQIMRequestVo, GoldenBodyAndFlowNumber) {
  auto req = netHelperRequest("http://im.kvx.test/fn", netHelperFields());
  EXPECT_EQ(req->bodyText(), kNetHelperGoldenBody);
  EXPECT_EQ(req->flowNo(), "24AEEAD1C31C5BAE60593B9F0EF8F0D8");
  // No fields: an empty body, the MD5 of the URL alone.
  auto empty = netHelperRequest("http://im.kvx.test/fn", {});
  EXPECT_EQ(empty->bodyText(), "");
  EXPECT_EQ(empty->flowNo(), "798E6517B6D60479875D8D9E5E667732");
  // A value without a JSON form has no body, and a random flow number.
  auto odd = netHelperRequest("http://im.kvx.test/fn", {{"d", ns::Value(ns::Data{1, 2})}});
  EXPECT_FALSE(odd->bodyText());
  EXPECT_FALSE(odd->flowNo().empty());
  // The length tells a random number from an MD5, which has 32 hex characters.
  EXPECT_LE(odd->flowNo().size(), 10u);
}

// "  12ab" skips the spaces, takes 12 and stops at the letter. "-" has a sign but no digit, so it
// gives no number instead of 0, which would read as success. A double is cut towards zero, 3.9 to
// 3.
TEST(JQIMRequestVo, ErrorNumberReading) {
  struct Case {
    ns::Value v;
    std::optional<int64_t> want;
  } cases[] = {{ns::Value(0), 0},          {ns::Value("-999"), -999}, {ns::Value("  12ab"), 12},
               {ns::Value("+7"), 7},       {ns::Value("abc"), std::nullopt}, {ns::Value(""), std::nullopt},
               {ns::Value("-"), std::nullopt}, {ns::Value(3.9), 3},  {ns::Value(ns::Array{}), std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(JQIMNetHelper::readErrorNo(c.v), c.want) << c.v.description();
}

// Masking goes by more than one exact key name: "userPassword" is hidden like "pwd", and the walk
// reaches a dictionary inside an array.
TEST(JQIMRequestVo, MaskedText) {
  ns::Value v(ns::Dictionary{{"pwd", "p1"},
                             {"userPassword", "p2"},
                             {"sessionkey", "s"},
                             {"rows", ns::Array{ns::Dictionary{{"token", "t"}, {"name", "n"}}}}});
  std::string text = JQIMMaskedText(v);
  // The quotes around s and t matter: a bare s also occurs in "sessionkey" and a bare t in
  // "token", so an unquoted search would fail on correctly masked text.
  for (const char* secret : {"p1", "p2", "\"s\"", "\"t\""}) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  EXPECT_NE(text.find("\"name\":\"n\""), std::string::npos);
}

TEST_F(JQIMNetHelperTest, BodyHeadersAndMainThread) {
  bool onMain = false;
  auto req = netHelperRequest(sim->base() + "/fn", netHelperFields());
  JQIMResultVo r = postAndWait(req, &onMain);
  EXPECT_EQ(r.errorNo, 0);
  EXPECT_TRUE(onMain);
  auto seen = sim->requests("/fn");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, kNetHelperGoldenBody);
  EXPECT_EQ(seen[0].header("flowno"), JQIMRequestVo::flowNoFor(sim->base() + "/fn", kNetHelperGoldenBody));
  EXPECT_EQ(seen[0].header("funcno"), "1003046");
  EXPECT_EQ(seen[0].header("content-type"), "application/x-www-form-urlencoded;charset=utf-8");
  // complete erases the entry right after the callback, in the same turn of the main queue, so it
  // is gone by the time postAndWait has seen the reply and returned.
  EXPECT_EQ(helper->pendingCount(), 0u);

  sim->clearLog();
  postAndWait(netHelperRequest(sim->base() + "/fn", {}));
  seen = sim->requests("/fn");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "");
  // Without a funcNo field post sets no such header, and the test server's record gives an absent
  // header as empty text.
  EXPECT_EQ(seen[0].header("funcno"), "");
}

// "noerror" and "errtext" are objects, so their dictionary is kept although the format is marked
// as not standard; a list or a page gives no dictionary. The body of a status 500 is not parsed:
// onResponse builds that reply, and isStandardFormat keeps its default of true.
TEST_F(JQIMNetHelperTest, ReplyTable) {
  struct Case {
    const char* path;
    int64_t errorNo;
    bool standard;
    const char* errorInfo;
    bool hasDictionary;
    size_t rows;
  } cases[] = {
      {"/reply/ok", 0, true, "", true, 1},
      {"/reply/errneg", -999, true, "bad", true, 0},
      {"/reply/noerror", -1, false, "", true, 0},
      {"/reply/list", -1, false, "", false, 0},
      {"/reply/html", -1, false, "", false, 0},
      {"/reply/errtext", -1, false, "", true, 0},  // "error_no" without digits fails
      {"/reply/status500", -1, true, "服务器异常", false, 0},
  };
  for (const auto& c : cases) {
    JQIMResultVo r = postAndWait(netHelperRequest(sim->base() + c.path, {{"funcNo", "1"}}));
    EXPECT_EQ(r.errorNo, c.errorNo) << c.path;
    EXPECT_EQ(r.isStandardFormat, c.standard) << c.path;
    EXPECT_EQ(r.errorInfo, c.errorInfo) << c.path;
    EXPECT_EQ(r.dictionary.has_value(), c.hasDictionary) << c.path;
    EXPECT_EQ(r.rows().size(), c.rows) << c.path;
  }
}

TEST_F(JQIMNetHelperTest, Status500AnswersOnce) {
  int calls = 0;
  helper->post(netHelperRequest(sim->base() + "/reply/status500", {}), [&](const JQIMResultVo&) { ++calls; });
  // calls rises before the entry is erased, so both are awaited before the helper is used again.
  ASSERT_TRUE(waitFor([&] { return calls > 0 && helper->pendingCount() == 0; }));
  // A later request on the same helper still runs, and nothing more of the first arrives.
  postAndWait(netHelperRequest(sim->base() + "/reply/ok", {}));
  EXPECT_EQ(calls, 1);
}

TEST_F(JQIMNetHelperTest, TransportCodes) {
  // A port nobody listens on: bind one and close it.
  uint16_t closedPort = 0;
  {
    int fd = net::testing::listenLoopback(1, &closedPort);
    ::close(fd);
  }
  JQIMResultVo refused = postAndWait(netHelperRequest("http://127.0.0.1:" + std::to_string(closedPort) + "/fn", {}));
  EXPECT_EQ(refused.errorNo, net::kHttpErrorCannotConnectToHost);
  EXPECT_FALSE(refused.errorInfo.empty());
  // post accepts the unknown scheme and the HTTP client rejects it, so the code still comes
  // through the callback.
  JQIMResultVo bad = postAndWait(netHelperRequest("nope://x", {}));
  EXPECT_EQ(bad.errorNo, net::kHttpErrorUnsupportedURL);
  // The system's store does not know the test server's certificate.
  JQIMResultVo untrusted = postAndWait(netHelperRequest(sim->tlsBase() + "/reply/ok", {}));
  EXPECT_EQ(untrusted.errorNo, net::kHttpErrorServerCertificateUntrusted);
  EXPECT_EQ(JQIMNetHelper::kTimeoutSeconds, 30);
}

TEST_F(JQIMNetHelperTest, PinnedCertificateIsTheOnlyAnchor) {
  bundle.put("pin.der", sim->certDer());
  bundle.put("other.der", sim->otherCertDer());
  bundle.put("junk.der", "not a certificate");
  // other.der is a readable certificate and counts as an anchor, but it is not the server's.
  // junk.der cannot be read and "null" names no file put in the bundle, which leaves no anchor.
  // Having none does not lift the check: both still end as untrusted.
  struct Case {
    const char* resource;
    size_t anchors;
    int64_t errorNo;
  } cases[] = {{"pin.der", 1, 0},
               {"other.der", 1, net::kHttpErrorServerCertificateUntrusted},
               {"junk.der", 0, net::kHttpErrorServerCertificateUntrusted},
               {"null", 0, net::kHttpErrorServerCertificateUntrusted}};
  for (const auto& c : cases) {
    configure(std::string("<item key='selfCertificatePath' value='") + c.resource + "'/>");
    // The helper is made after configure, so that the case runs with its own setting and not with
    // what an earlier helper held.
    helper = std::make_shared<JQIMNetHelper>();
    EXPECT_EQ(helper->trustedCertificates().size(), c.anchors) << c.resource;
    JQIMResultVo r = postAndWait(netHelperRequest(sim->tlsBase() + "/reply/ok", {{"funcNo", c.resource}}));
    EXPECT_EQ(r.errorNo, c.errorNo) << c.resource;
  }
}

TEST_F(JQIMNetHelperTest, DuplicateGuardDropsOnlyWhilePending) {
  std::vector<std::string> logs;
  ns::setLogSink([&](std::string_view line) { logs.emplace_back(line); });
  int first = 0, second = 0, reposted = 0;
  // The password field is there for the log check below: the duplicate line prints the request's
  // fields.
  auto fields = ns::Dictionary{{"funcNo", "1003046"}, {"pwd", "secret-pw"}};
  helper->post(netHelperRequest(sim->base() + "/fn", fields), [&](const JQIMResultVo& r) {
    ++first;
    // Still pending while its own callback runs: a repost from here is dropped.
    helper->post(netHelperRequest(sim->base() + "/fn", fields), [&](const JQIMResultVo&) { ++reposted; });
    EXPECT_EQ(r.errorNo, 0);
  });
  // Posted before the test pumps the main queue, so the first answer cannot have been handled and
  // the flow number is surely still pending.
  helper->post(netHelperRequest(sim->base() + "/fn", fields), [&](const JQIMResultVo&) { ++second; });
  ASSERT_TRUE(waitFor([&] { return first == 1 && helper->pendingCount() == 0; }));
  // The sink holds logs by reference, so it is removed before logs goes out of scope.
  ns::setLogSink(nullptr);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(reposted, 0);
  bool logged = false;
  for (const auto& l : logs) {
    if (l.find("重复请求---》") != std::string::npos) logged = true;
    EXPECT_EQ(l.find("secret-pw"), std::string::npos) << l;
  }
  EXPECT_TRUE(logged);
  // Once answered, the same request is sent again.
  postAndWait(netHelperRequest(sim->base() + "/fn", fields));
  // Two requests on the wire: the first post and the one made after it was answered. The two
  // dropped posts were not sent.
  EXPECT_EQ(sim->requests("/fn").size(), 2u);
}

TEST_F(JQIMNetHelperTest, SessionKey) {
  // Flag 0 leaves the field out even with a stored key, flag 1 with none stored sends it empty,
  // and a stored "k&2" goes out as k%262 so that its "&" does not end the field. The posts go
  // through the helper alone, which adds no fields, so the request record has to add it.
  struct Case {
    const char* flag;
    std::optional<std::string> stored;
    std::optional<std::string> sent;  // nullopt: no field
  } cases[] = {{"0", "k1", std::nullopt}, {"1", std::nullopt, ""}, {"1", "k&2", "k%262"}};
  for (const auto& c : cases) {
    configure(std::string("<item key='isNeedAuthSessionKey' value='") + c.flag + "'/>");
    JQIMSecretStore::setSecret(c.stored, "JQIMHttpToken");
    sim->clearLog();
    postAndWait(netHelperRequest(sim->base() + "/fn", {{"funcNo", "1003046"}}));
    auto seen = sim->requests("/fn");
    ASSERT_EQ(seen.size(), 1u);
    if (c.sent)
      EXPECT_EQ(seen[0].body, "funcNo=1003046&sessionkey=" + *c.sent + "&");
    else
      EXPECT_EQ(seen[0].body, "funcNo=1003046&");
  }
}

TEST_F(JQIMNetHelperTest, ShownRepliesAreMasked) {
  configure("<item key='showLog' value='1'/>");
  sim->script(R"({"1003027": {"json": {"error_no": "0", "results": [{"token": "tok-123", "sessionkey": "sk-9", "a": "b"}]}}})");
  std::vector<std::string> logs;
  ns::setLogSink([&](std::string_view line) { logs.emplace_back(line); });
  JQIMResultVo r = postAndWait(netHelperRequest(sim->base() + "/fn", {{"funcNo", "1003027"}}));
  ns::setLogSink(nullptr);
  EXPECT_EQ(r.rows().at(0).dictionary().get("token"), ns::Value("tok-123"));  // the caller gets the value
  bool shown = false;
  for (const auto& l : logs) {
    // Without this sighting the two checks below would also pass on a log that holds no reply at
    // all.
    if (l.find("\"a\":\"b\"") != std::string::npos) shown = true;
    EXPECT_EQ(l.find("tok-123"), std::string::npos) << l;
    EXPECT_EQ(l.find("sk-9"), std::string::npos) << l;
  }
  EXPECT_TRUE(shown);
}

TEST_F(JQIMNetHelperTest, CancelAllIsSilentAndReusable) {
  int cancelled = 0;
  helper->post(netHelperRequest(sim->base() + "/reply/slow", {{"funcNo", "1"}}), [&](const JQIMResultVo&) { ++cancelled; });
  helper->post(netHelperRequest(sim->base() + "/fn", {{"funcNo", "2"}}), [&](const JQIMResultVo&) { ++cancelled; });
  EXPECT_EQ(helper->pendingCount(), 2u);
  helper->cancelAllRequets();
  EXPECT_EQ(helper->pendingCount(), 0u);
  // The same request again at once, and answered.
  JQIMResultVo again = postAndWait(netHelperRequest(sim->base() + "/fn", {{"funcNo", "2"}}));
  EXPECT_EQ(again.errorNo, 0);
  ASSERT_TRUE(answersHandled());
  EXPECT_EQ(cancelled, 0);
}

TEST_F(JQIMNetHelperTest, UnconvertibleFieldsFailAtOnce) {
  std::optional<JQIMResultVo> got;
  helper->post(netHelperRequest(sim->base() + "/fn", {{"d", ns::Value(ns::Date())}}), [&](const JQIMResultVo& r) { got = r; });
  ASSERT_TRUE(got);  // before post returned
  EXPECT_EQ(got->errorInfo, "请求数据转换失败");
  // post sets only the text here; -1 is the default of a fresh JQIMResultVo.
  EXPECT_EQ(got->errorNo, -1);
  EXPECT_TRUE(sim->requests().empty());
}

namespace {

class JQIMCacheTestService : public JQIMCommonService {};

}  // namespace

TEST_F(JQIMNetHelperTest, MemoryCacheAnswersTwiceThenOncePerService) {
  // Every call builds a new object from the same fields, so the runs share URL and body while each
  // post has a request of its own.
  auto cachedRequest = [&] {
    auto req = std::make_shared<JQIMRequestVo>();
    req->url = sim->base() + "/fn";
    req->isCache = true;
    req->setParam({{"funcNo", "1003001"}, {"username", "alice"}});
    return req;
  };
  auto service = std::make_shared<JQIMCacheTestService>();
  // Gives the number of answers and whether one came before post returned. Only a held copy can do
  // that, as a network answer has to wait for the main queue.
  auto run = [&](const std::shared_ptr<JQIMCommonService>& s) {
    std::vector<int64_t> got;
    bool atOnce = false;
    s->post(cachedRequest(), [&](const JQIMResultVo& r) { got.push_back(r.errorNo); });
    atOnce = !got.empty();
    EXPECT_TRUE(waitFor([&] { return s->netHelper()->pendingCount() == 0; }));
    return std::make_pair(got.size(), atOnce);
  };
  EXPECT_EQ(run(service), std::make_pair(size_t{1}, false));  // nothing held yet
  EXPECT_EQ(run(service), std::make_pair(size_t{2}, true));   // the held copy first, then the fresh one
  EXPECT_EQ(run(service), std::make_pair(size_t{1}, false));  // this service read it already
  EXPECT_EQ(run(std::make_shared<JQIMCacheTestService>()), std::make_pair(size_t{2}, true));

  // Failures are never held.
  sim->script(R"({"1003002": {"json": {"error_no": "-5", "error_info": "no"}}})");
  auto failing = [&] {
    auto req = std::make_shared<JQIMRequestVo>();
    req->url = sim->base() + "/fn";
    req->isCache = true;
    req->setParam({{"funcNo", "1003002"}});
    return req;
  };
  // The second round is the proof: a held failure would be answered at once and again from the
  // network, making two calls.
  for (int i = 0; i < 2; ++i) {
    int calls = 0;
    service->post(failing(), [&](const JQIMResultVo& r) {
      ++calls;
      EXPECT_EQ(r.errorNo, -5);
    });
    ASSERT_TRUE(waitFor([&] { return service->netHelper()->pendingCount() == 0; }));
    EXPECT_EQ(calls, 1);
  }
}

namespace {

// The status line of a GET sent to the test server with that Host header.
std::string statusWithHost(uint16_t port, const std::string& host) {
  // A raw socket lets the test put any text in the Host header.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return "no connection";
  }
  net::testing::sendAll(fd, "GET /files/len/4/a.bin HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
  std::string reply;
  char buf[4096];
  while (reply.find("\r\n") == std::string::npos && net::testing::waitReadable(fd, 5000)) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // The loop ends at the first line end, on a timeout or on a closed connection. Without a line
  // end find gives npos, and substr returns whatever has arrived.
  return reply.substr(0, reply.find("\r\n"));
}

// A page of a name that came to resolve to this machine (DNS rebinding) sends its name as
// Host: the messaging server answers only its own, as a server behind its name does.
TEST_F(JQIMNetHelperTest, TheServerAnswersOnlyItsOwnHost) {
  const std::string port = std::to_string(sim->port());
  for (const std::string& host : {"127.0.0.1:" + port, "localhost:" + port, "[::1]:" + port})
    EXPECT_EQ(statusWithHost(sim->port(), host), "HTTP/1.1 200 OK") << host;
  // Two of these begin with a name the server accepts, so a comparison by prefix would let them
  // through; the host has to match in full.
  for (const std::string& host :
       {"evil.example:" + port, std::string("127.0.0.1.evil.example"), "localhost.evil.example:" + port})
    EXPECT_EQ(statusWithHost(sim->port(), host), "HTTP/1.1 403 Forbidden") << host;
}

}  // namespace
