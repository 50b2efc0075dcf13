#include "PLWAAFNetwork.h"

#include <gtest/gtest.h>

#include "PLWADataRS.h"
#include "PLWATestSupport_test.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "net/Reachability.h"

namespace {

// Records its hooks and the response block's call in one list, to show their order.
struct PLWAHookLog : PLWANetworkObserver {
  std::vector<std::string> heard;
  void startNetworkRequest() override { heard.push_back("start"); }
  void stopNetworkRequest() override { heard.push_back("stop"); }
};

struct PLWAAnswer {
  bool called = false;
  ns::Value result;
  std::optional<net::HttpError> error;
};

PLWAResponseBlock plwaRecord(std::shared_ptr<PLWAHookLog> log, PLWAAnswer& answer) {
  return [log, &answer](const ns::Value& result, const std::optional<net::HttpError>& error) {
    EXPECT_TRUE(gcd::isMainThread());
    log->heard.push_back("block");
    answer.called = true;
    answer.result = result;
    answer.error = error;
  };
}

struct NetworkTest : ::testing::Test {
  plwatest::RecordingPeer peer;
  std::vector<std::string> logged;
  void SetUp() override {
    ns::setLogSink([this](std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override { ns::setLogSink(nullptr); }
  bool loggedSomething(const std::string& part) const {
    for (const auto& l : logged)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(NetworkTest, HeaderFieldsGoWithTheRequestManagerOnly) {
  auto& net = PLWAAFNetwork::defaultAFNetwork();
  net.setHeaderValue("QZ57-2941", "appid");
  net.setHeaderValue("first", "apptoken");
  net.setHeaderValue("second", "apptoken");  // replaces
  peer.reply(200, R"({"code":200,"data":[]})");
  auto log = std::make_shared<PLWAHookLog>();
  PLWAAnswer get, post, plainGet, plainPost;
  net.getMethodObserver(log, peer.url("/hpapi/banner/key/faxian"), {{"page", 1}, {"name", "中 文"}}, plwaRecord(log, get));
  ASSERT_TRUE(plwatest::until([&] { return get.called; }));
  net.postMethodObserver(log, peer.url("/post"), {{"a", 1}}, plwaRecord(log, post));
  ASSERT_TRUE(plwatest::until([&] { return post.called; }));
  net.makeGETRequestObserver(log, peer.url("/plain?"), "a=1", plwaRecord(log, plainGet));
  ASSERT_TRUE(plwatest::until([&] { return plainGet.called; }));
  net.makePOSTRequestObserver(log, peer.url("/plainpost"), "名=值&b=2", plwaRecord(log, plainPost));
  ASSERT_TRUE(plwatest::until([&] { return plainPost.called; }));

  auto sent = peer.requests();
  ASSERT_EQ(sent.size(), 4u);
  struct Case {
    const char* method;
    const char* target;
    bool headers;
  } cases[] = {{"GET", "/hpapi/banner/key/faxian?name=%E4%B8%AD%20%E6%96%87&page=1", true},
               {"POST", "/post", true},
               {"GET", "/plain?a=1", false},
               {"POST", "/plainpost", false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sent[i].method, cases[i].method) << i;
    EXPECT_EQ(sent[i].target, cases[i].target) << i;
    EXPECT_EQ(sent[i].has("appid"), cases[i].headers) << i;
    EXPECT_EQ(sent[i].header("apptoken"), cases[i].headers ? "second" : "") << i;
  }
  EXPECT_EQ(sent[0].header("appid"), "QZ57-2941");
  EXPECT_EQ(sent[1].body, R"({"a":1})");
  EXPECT_NE(sent[1].header("content-type").find("application/json"), std::string::npos);
  EXPECT_EQ(sent[3].body, "名=值&b=2");  // UTF-8, as given
  // No content type of the wrapper's own: the platform's default for a body.
  EXPECT_EQ(sent[3].header("content-type").find("json"), std::string::npos);
  EXPECT_EQ(get.result["code"].integerValue(), 200);
  EXPECT_EQ(plainPost.result["code"].integerValue(), 200);
  // The request manager's block comes before its stop hook, the plain ones after it.
  EXPECT_EQ(log->heard, (std::vector<std::string>{"start", "block", "stop", "start", "block", "stop", "start", "stop",
                                                  "block", "start", "stop", "block"}));
}

TEST_F(NetworkTest, TheRequestManagerAsksWithinTwentySeconds) {
  auto& net = PLWAAFNetwork::defaultAFNetwork();
  EXPECT_DOUBLE_EQ(net.sessionManager().timeoutInterval(), 20);
  auto req = net.sessionManager().requestWithMethod("GET", "http://h/p?x=1", {{"b", "2"}, {"a", ns::Array{1, 2}}});
  ASSERT_TRUE(req);
  EXPECT_DOUBLE_EQ(req->timeoutSeconds, 20);
  EXPECT_EQ(req->url, "http://h/p?x=1&a%5B%5D=1&a%5B%5D=2&b=2");
  EXPECT_DOUBLE_EQ(net.configuration().timeoutIntervalForRequest, 60);
  EXPECT_EQ(PLWARequestManager::queryStringFromParameters({{"d", ns::Dictionary{{"y", 1}, {"x", "a&b"}}}}),
            "d%5Bx%5D=a%26b&d%5By%5D=1");
}

TEST_F(NetworkTest, AnswersAndErrors) {
  auto& net = PLWAAFNetwork::defaultAFNetwork();
  struct Case {
    int status;
    const char* body;
    bool error;
    const char* what;
  } cases[] = {
      {200, R"({"code":"200","data":"x"})", false, "a dictionary"},
      {200, R"([1,2])", false, "an array is passed on"},
      {200, "", false, "an empty body is no result"},
      {200, "<html>", true, "no JSON"},
      {500, R"({"code":500})", true, "a server error"},
      {404, "missing", true, "not found"},
  };
  for (const auto& c : cases) {
    peer.reply(c.status, c.body);
    for (int plain = 0; plain < 2; ++plain) {
      auto log = std::make_shared<PLWAHookLog>();
      PLWAAnswer a;
      if (plain)
        net.makeGETRequestObserver(log, peer.url("/a"), "", plwaRecord(log, a));
      else
        net.getMethodObserver(log, peer.url("/a"), {}, plwaRecord(log, a));
      ASSERT_TRUE(plwatest::until([&] { return a.called; })) << c.what;
      EXPECT_EQ(a.error.has_value(), c.error) << c.what << " plain " << plain;
      if (c.error) {
        EXPECT_TRUE(a.result.isNull()) << c.what;  // an error gives no result
      }
      EXPECT_EQ(log->heard.size(), 3u) << c.what;
    }
  }
  // No server at all.
  PLWAAnswer refused;
  auto log = std::make_shared<PLWAHookLog>();
  net.getMethodObserver(log, "http://127.0.0.1:1/none", {}, plwaRecord(log, refused));
  ASSERT_TRUE(plwatest::until([&] { return refused.called; }));
  EXPECT_TRUE(refused.error);
  EXPECT_TRUE(refused.result.isNull());
  // Without an observer the block still runs.
  PLWAAnswer alone;
  net.makePOSTRequestObserver(nullptr, peer.url("/b"), "x", [&](const ns::Value&, const std::optional<net::HttpError>& e) {
    alone.called = true;
    alone.error = e;
  });
  ASSERT_TRUE(plwatest::until([&] { return alone.called; }));
  EXPECT_TRUE(loggedSomething("Error: "));
}

// The plain GET's address reaches the log only while debugging, with ids and tokens masked.
TEST_F(NetworkTest, AddressesAreLoggedOnlyWhileDebuggingAndMasked) {
  auto& net = PLWAAFNetwork::defaultAFNetwork();
  PLWAAnswer a, b;
  auto log = std::make_shared<PLWAHookLog>();
  net.makeGETRequestObserver(log, peer.url("/getAstock?"), "stockcode=600000&page=0&apptoken=s3cret&userId=77",
                             plwaRecord(log, a));
  ASSERT_TRUE(plwatest::until([&] { return a.called; }));
  EXPECT_FALSE(loggedSomething("请求串"));
  ns::UserDefaults::standardUserDefaults()->setBool(true, "PLWADebugLog");
  net.makeGETRequestObserver(log, peer.url("/getAstock?"), "stockcode=600000&page=0&apptoken=s3cret&userId=77&k=QZ57-2941",
                             plwaRecord(log, b));
  ASSERT_TRUE(plwatest::until([&] { return b.called; }));
  ASSERT_TRUE(loggedSomething("请求串 = "));
  EXPECT_TRUE(loggedSomething("stockcode=******&page=0&apptoken=******&userId=******&k=******"));
  EXPECT_FALSE(loggedSomething("s3cret"));
  EXPECT_FALSE(loggedSomething("QZ57-2941"));  // the configured app id, wherever it shows
}

TEST(PLWAReachability, TheFourStates) {
  auto& net = PLWAAFNetwork::defaultAFNetwork();
  std::vector<std::string> logged;
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  struct Case {
    int64_t state;
    const char* text;
    bool connected;
  } cases[] = {{1, "蜂窝数据网", true}, {0, "无网络", false}, {2, "WiFi网络", true}, {-1, "未知网络状态", false}};
  for (const auto& c : cases) {
    logged.clear();
    net.reachabilityStatusChanged(c.state);
    EXPECT_EQ(net.networkConnected(), c.connected) << c.text;
    ASSERT_EQ(logged.size(), 1u) << c.text;
    EXPECT_NE(logged[0].find(c.text), std::string::npos) << logged[0];
  }
  net.setNetworkConnected(true);
  logged.clear();
  net.reachabilityStatusChanged(7);  // no such state: nothing changes
  EXPECT_TRUE(net.networkConnected());
  EXPECT_TRUE(logged.empty());
  ns::setLogSink(nullptr);
  EXPECT_EQ(PLWAAFNetwork::statusFromReachability(net::ReachableVia4G), PLWAReachabilityStatus::ReachableViaWWAN);
  EXPECT_EQ(PLWAAFNetwork::statusFromReachability(net::ReachableViaWiFi), PLWAReachabilityStatus::ReachableViaWiFi);
  EXPECT_EQ(PLWAAFNetwork::statusFromReachability(net::NotReachable), PLWAReachabilityStatus::NotReachable);

  // The monitor: its start and each change reach the wrapper.
  gcd::TestClockScope clock;
  net::Reachability::setStatusForTesting(net::NotReachable);
  net.AFNetworkStatus();
  clock.advance(std::chrono::milliseconds(0));
  gcd::drainMainQueue();
  EXPECT_FALSE(net.networkConnected());
  net::Reachability::setStatusForTesting(net::ReachableViaWiFi);
  clock.advance(std::chrono::seconds(3));
  gcd::drainMainQueue();
  EXPECT_TRUE(net.networkConnected());
  net::Reachability::resetForTesting();
}

TEST(PLWADataRS, TheEnvelope) {
  struct Code {
    const char* json;
    bool error;
  } codes[] = {{R"({"code":200})", false}, {R"({"code":"200"})", false}, {R"({"code":0})", true},
               {R"({"code":-1})", true},   {R"({"message":"x"})", true}, {R"({"code":"abc"})", true}};
  for (const auto& c : codes) EXPECT_EQ(PLWADataRS(ns::Value(std::string(c.json))).isError(), c.error) << c.json;

  PLWADataRS rows(ns::Value(std::string(
      R"({"code":200,"message":"ok","data":[{"name":"a","n":"12.7","f":0.1},{"name":"b"},{"name":"c","n":3,"m":250000}]})")));
  EXPECT_EQ(rows.errorMsg().text(), "ok");
  EXPECT_EQ(rows.rowCount(), 3);
  EXPECT_EQ(rows.fieldCount(), 3);
  EXPECT_EQ(rows.toStringWithField("name"), "a");
  EXPECT_EQ(rows.toIntWithField("n"), 12);  // "12.7" reads as 12
  EXPECT_EQ(rows.toFloatWithField("f"), static_cast<double>(0.1f));
  EXPECT_DOUBLE_EQ(rows.toDoubleWithField("f"), 0.1);
  struct Move {
    int64_t index;
    bool ok;
    const char* name;  // the current row's name afterwards
  } moves[] = {{2, true, "c"}, {3, false, "c"}, {-1, false, "c"}, {1, true, "b"}, {0, true, "a"}};
  for (const auto& m : moves) {
    EXPECT_EQ(rows.moveToIndex(m.index), m.ok) << m.index;
    EXPECT_EQ(rows.toStringWithField("name"), m.name) << m.index;
  }
  rows.moveToIndex(2);
  EXPECT_EQ(rows.toLongLongWithField("n"), 3);
  EXPECT_EQ(rows.toChineseDigitalValueWithField("m", 2), "25万");
  EXPECT_EQ(rows.toStringWithField("missing"), "");
  EXPECT_EQ(rows.toIntWithField("missing"), 0);

  PLWADataRS text(ns::Value(ns::Dictionary{{"code", 200}, {"data", "plain"}}));
  EXPECT_EQ(text.rowCount(), 1);
  EXPECT_EQ(text.fieldCount(), 1);
  EXPECT_EQ(text.toStringWithField("data"), "plain");
  EXPECT_EQ(text.toStringWithField("name"), "");
  EXPECT_TRUE(text.moveToIndex(0));
  EXPECT_FALSE(text.moveToIndex(1));

  PLWADataRS none(ns::Value(ns::Dictionary{{"code", 200}}));
  EXPECT_EQ(none.rowCount(), 1);
  EXPECT_EQ(none.fieldCount(), 0);
  EXPECT_EQ(none.toStringWithField("data"), "");
  EXPECT_EQ(none.toDoubleWithField("x"), 0);
  EXPECT_TRUE(none.toArrayWithField("x").empty());

  PLWADataRS empty(ns::Value(std::string(R"({"code":200,"data":[]})")));
  EXPECT_EQ(empty.rowCount(), 0);
  EXPECT_EQ(empty.fieldCount(), 0);
  EXPECT_FALSE(empty.moveToIndex(0));
  PLWADataRS broken(ns::Value(std::string("not json")));
  EXPECT_TRUE(broken.isError());
  EXPECT_EQ(broken.rowCount(), 1);
  EXPECT_EQ(PLWADataRS::doubleToMoney(-5, 3), "-5");
}

TEST(PLWADataRS, TheAnswerIsLoggedMaskedWhileDebugging) {
  std::vector<std::string> logged;
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  PLWADataRS rs(ns::Value(std::string(R"({"code":200,"data":[{"token":"t0k","stockcode":"600000","name":"浦发"}]})")));
  rs.plwaLogDataRS();
  EXPECT_TRUE(logged.empty());
  ns::UserDefaults::standardUserDefaults()->setBool(true, "PLWADebugLog");
  rs.plwaLogDataRS();
  ns::setLogSink(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("结果集："), std::string::npos);
  EXPECT_NE(logged[0].find("浦发"), std::string::npos);
  EXPECT_EQ(logged[0].find("t0k"), std::string::npos);
  EXPECT_EQ(logged[0].find("600000"), std::string::npos);
}

}  // namespace
