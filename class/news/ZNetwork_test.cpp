/*
 * Checks the news client's requests from end to end against a simulated service, and its text
 * functions and settings without sending. The fixture tests ask through get or run, then compare
 * the outcome handed to the blocks with the request the simulator recorded. Settings, user
 * defaults and the log sink are shared by the process, so tests that depend on particular ones set
 * them before they ask.
 */
#include "ZNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KORDWEN.h"
#include "NewsNetTestSupport_test.h"
#include "foundation/Json.h"
#include "net/TestServers.h"

namespace {

using namespace std::chrono_literals;

// The short version is the one expected in "app_version"; the differing build number 361 would
// expose a lookup of the wrong key.
const char* const kZnetInfoPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>CFBundleShortVersionString</key><string>3.6.1</string>"
    "<key>CFBundleVersion</key><string>361</string></dict></plist>";

// Compared as a vector, so both the set of names and their order must match.
const std::vector<std::string> kZnetAllFields = {"user", "key", "sys_type", "app_version", "uid", "access_token",
                                                 "uuid"};

// The bundle is a member, so the version can be read for as long as a test body runs.
struct ZNetworkTest : NewsNetFixture {
  NewsTestBundle bundle{{{"Info.plist", kZnetInfoPlist}}};
  // Ends without a "?", leaving each test to add the query form it examines.
  std::string stockList() const { return base() + "zrlnews/v1/zrl/queryStockList"; }
};

TEST_F(ZNetworkTest, CompletionAsTheServiceRecordsIt) {
  const std::string key = kvxsim::kSimNewsKey;
  struct Case {
    std::string tail;  // after the stock-list path
    std::vector<std::string> names;
    std::string rawQuery;  // "" when not checked
  } cases[] = {
      // A.1: no "?": all seven, in order.
      {"", kZnetAllFields,
       "user=mwrp&key=" + key + "&sys_type=1&app_version=3.6.1&uid=&access_token=&uuid="},
      // A.2: a trailing "?": the seven directly after it, no "&" first.
      {"?", kZnetAllFields,
       "user=mwrp&key=" + key + "&sys_type=1&app_version=3.6.1&uid=&access_token=&uuid="},
      // A.3: the caller's user and key kept, the other five appended.
      {"?user=mwrp&key=" + key + "&codeStr=600001.SH",
       {"user", "key", "codeStr", "sys_type", "app_version", "uid", "access_token", "uuid"},
       "user=mwrp&key=" + key + "&codeStr=600001.SH&sys_type=1&app_version=3.6.1&uid=&access_token=&uuid="},
      // A name that only ends like a field's hides nothing.
      {"?codeStr=600001.SH&xuid=9&mykey=2",
       {"codeStr", "xuid", "mykey", "user", "key", "sys_type", "app_version", "uid", "access_token", "uuid"}, ""},
      // A query ending in "&" gets no second "&".
      {"?codeStr=600001.SH&", {"codeStr", "user", "key", "sys_type", "app_version", "uid", "access_token", "uuid"},
       "codeStr=600001.SH&user=mwrp&key=" + key + "&sys_type=1&app_version=3.6.1&uid=&access_token=&uuid="},
  };
  for (const auto& c : cases) {
    // Without this the second case would find two recorded requests, and the check for exactly one
    // would stop the test.
    sim.httpRoutes().clearRecord();
    auto o = get(stockList() + c.tail);
    EXPECT_TRUE(o.success) << c.tail << ": " << o.message;
    auto record = sim.httpRoutes().requests(kvxsim::kSimNewsStockListPath);
    ASSERT_EQ(record.size(), 1u) << c.tail;
    EXPECT_EQ(names(record[0]), c.names) << c.tail;
    if (!c.rawQuery.empty()) {
      EXPECT_EQ(record[0].rawQuery.value_or(""), c.rawQuery) << c.tail;
    }
    // No account is stored in this test, yet the field is still sent, with an empty value.
    EXPECT_EQ(record[0].value("uid"), "");
  }
}

TEST_F(ZNetworkTest, TheCallersCredentialsWinOverTheSettings) {
  ZNetworkSettings wrong = settingsFor(sim);
  // With an unusable key in the settings, the first request can succeed only through the key in
  // the caller's own query.
  wrong.key = "00000000000000000000000000000000";
  ZNetwork::setSettings(wrong);
  auto o = get(stockList() + "?user=mwrp&key=" + kvxsim::kSimNewsKey + "&codeStr=600001.SH");
  EXPECT_TRUE(o.success) << o.message;
  auto record = sim.httpRoutes().requests(kvxsim::kSimNewsStockListPath);
  ASSERT_EQ(record.size(), 1u);
  // Guards against the settings' key being appended as a second "key" beside the caller's.
  EXPECT_EQ(record[0].countOf("key"), 1u);
  EXPECT_EQ(record[0].value("key"), kvxsim::kSimNewsKey);
  // Without them the settings' key goes out, and the service refuses it.
  auto refused = get(stockList() + "?codeStr=600001.SH");
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.message, "key无效");
}

TEST_F(ZNetworkTest, StoredAccountFieldsAreSentAsQueryValues) {
  // Each value would be damaged if sent raw: "u&1=2" would split into uid "u" and a field named
  // "1", "#" would start a fragment, and "%41" would come back as "A".
  KORDWEN::NSUserDefaults_SetObject_WithObject("u&1=2", "ZK_MyUID_Key");
  KORDWEN::NSUserDefaults_SetObject_WithObject("tok#en%41", "ZK_Token_Key");
  KORDWEN::NSUserDefaults_SetObject_WithObject("dev ice+中", "ZK_DeviceUUID_Key");
  auto o = get(stockList());
  EXPECT_TRUE(o.success) << o.message;
  auto r = sim.httpRoutes().requests(kvxsim::kSimNewsStockListPath).at(0);
  EXPECT_EQ(names(r), kZnetAllFields);
  EXPECT_EQ(r.value("uid"), "u&1=2");
  EXPECT_EQ(r.value("access_token"), "tok#en%41");
  EXPECT_EQ(r.value("uuid"), "dev ice+中");
}

TEST_F(ZNetworkTest, TheFixedRequestsCarryOnlyTheirThreeFields) {
  market.setTime({20170322, 10, 30});
  auto prices = run([](ZNetSuccessBlock s, ZNetFailureBlock f) {
    ZNetwork::GetPCR_CodeStr("600001.SH,000001.SZ", s, f);
  });
  ASSERT_TRUE(prices.success) << prices.message;
  const ns::Value& data = prices.reply.get("data");
  ASSERT_EQ(data.count(), 2u);
  // The rows are expected in the order of the codes asked for, so the second code is at index 1.
  EXPECT_EQ(data.at(1)["code"].stringValue(), "000001.SZ");
  EXPECT_FALSE(data.at(0)["zxj"].stringValue().empty());
  auto r = sim.httpRoutes().requests(kvxsim::kSimNewsStockListPath).at(0);
  // An exact list, so it also fails if the device and account fields that GetDataWithURL adds turn
  // up here.
  EXPECT_EQ(names(r), (std::vector<std::string>{"user", "key", "codeStr"}));
  EXPECT_EQ(r.value("codeStr"), "600001.SH,000001.SZ");

  // The dragon-tiger list is not served by the demo: a 404, but the request is as formed.
  auto date = run([](ZNetSuccessBlock s, ZNetFailureBlock f) { ZNetwork::GetData_WinnersList_Date("2017-03-22", s, f); });
  EXPECT_FALSE(date.success);
  EXPECT_EQ(date.message, "errStr:Request failed: Not Found (404)");
  auto d = sim.httpRoutes().requests("/zrlnews/v1/morv/v7/queryAllLhStock").at(0);
  EXPECT_EQ(names(d), (std::vector<std::string>{"user", "key", "date"}));
  EXPECT_EQ(d.value("date"), "2017-03-22");
}

TEST_F(ZNetworkTest, ValuesCannotBreakOrAddFields) {
  // Mixes query separators, an escape sign, a space and a multi-byte character. It passes through
  // both encoders, so a second pass that escaped "%26" to "%2526" would show up in the recorded
  // value.
  const std::string nasty = "a&b=c#d%e+f g中?x/y";
  auto o = run([&](ZNetSuccessBlock s, ZNetFailureBlock f) { ZNetwork::GetPCR_CodeStr(nasty, s, f); });
  EXPECT_TRUE(o.success) << o.message;
  auto r = sim.httpRoutes().requests(kvxsim::kSimNewsStockListPath).at(0);
  EXPECT_EQ(names(r), (std::vector<std::string>{"user", "key", "codeStr"}));
  EXPECT_EQ(r.value("codeStr"), nasty);

  // A caller's escapes stay as they are; what a URL cannot hold is escaped.
  sim.httpRoutes().clearRecord();
  get(stockList() + "?codeStr=600001.SH%2C000001.SZ&note=a b\"中");
  auto e = sim.httpRoutes().requests(kvxsim::kSimNewsStockListPath).at(0);
  // rfind with position 0 is a prefix test: the caller's part must come first, and the appended
  // fields after the last "&" are left open. The space becomes %20, the quote %22, and the one
  // Chinese character its three UTF-8 bytes; "%2C" stays as written.
  EXPECT_EQ(e.rawQuery.value_or("").rfind("codeStr=600001.SH%2C000001.SZ&note=a%20b%22%E4%B8%AD&", 0), 0u)
      << e.rawQuery.value_or("");
  EXPECT_EQ(e.value("codeStr"), "600001.SH,000001.SZ");
  EXPECT_EQ(e.value("note"), "a b\"中");
}

TEST(ZNetworkText, EncodingAndMasking) {
  // Each input goes through both encoders: url is the expected whole-URL pass, value the expected
  // query component. In "%41%zz%" the first keeps "%41" and escapes the two stray signs, giving
  // "%41%25zz%25"; the second escapes all three, giving "%2541%25zz%25".
  struct Case {
    std::string in, url, value;
  } cases[] = {
      {"abc-._~", "abc-._~", "abc-._~"},
      {"a b", "a%20b", "a%20b"},
      {"&=+#", "&=+%23", "%26%3D%2B%23"},
      {"%41%zz%", "%41%25zz%25", "%2541%25zz%25"},
      {"600001.SH,000001.SZ", "600001.SH,000001.SZ", "600001.SH,000001.SZ"},
      {"中", "%E4%B8%AD", "%E4%B8%AD"},
      {"http://h:1/p?q=1&r=2", "http://h:1/p?q=1&r=2", "http://h:1/p?q%3D1%26r%3D2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZNetwork::PercentEncodeURL(c.in), c.url) << c.in;
    EXPECT_EQ(ZNetwork::EncodeQueryValue(c.in), c.value) << c.in;
  }
  // ":" and "@" and "/" may stand in a query component.
  EXPECT_EQ(ZNetwork::EncodeQueryValue(":@/?"), ":@/?");

  // The rows cover plain secrets, a name that merely ends in "key", a secret with an empty value
  // or no "=", an address without a query, and a name written with an escape, where "%6B" decodes
  // to "k".
  struct Mask {
    std::string in, out;
  } masks[] = {
      {"http://h/p?user=mwrp&key=abc&uid=7&access_token=t&uuid=d",
       "http://h/p?user=mwrp&key=***&uid=***&access_token=***&uuid=d"},
      {"http://h/p?mykey=1&key=&uid", "http://h/p?mykey=1&key=&uid"},
      {"http://h/p", "http://h/p"},
      {"http://h/p?%6Bey=secret", "http://h/p?%6Bey=***"},
  };
  for (const auto& m : masks) EXPECT_EQ(ZNetwork::MaskedURL(m.in), m.out) << m.in;
}

TEST(ZNetworkText, CompletionWithoutSending) {
  // With no version in the bundle "app_version" must still appear, empty, rather than be left out.
  NewsTestBundle bundle;  // no version
  ZNetworkSettings s;
  s.user = "mwrp";
  s.key = "k&1";
  ZNetwork::setSettings(s);
  // The "&" inside the key becomes %26, so "k&1" stays one value. The empty uid, access_token and
  // uuid require that nothing is stored under their defaults keys at this point.
  EXPECT_EQ(ZNetwork::JointDeviceInfo_URL("https://n/x"),
            "https://n/x?user=mwrp&key=k%261&sys_type=1&app_version=&uid=&access_token=&uuid=");
  // Two of the seven names are already there, so the other five follow the caller's fields in
  // their usual order and uid=5 is kept.
  EXPECT_EQ(ZNetwork::GetZNet()->instanceJointDeviceInfo_URL("https://n/x?uid=5&user=u"),
            "https://n/x?uid=5&user=u&key=k%261&sys_type=1&app_version=&access_token=&uuid=");
}

TEST(ZNetworkText, SettingsHaveNoKeyByDefault) {
  // Drops an override left by an earlier test; while one is set, settings() returns it and does
  // not look at the system settings.
  ZNetwork::setSettings(std::nullopt);
  ZNetworkSettings s = ZNetwork::settings();
  EXPECT_EQ(s.user, "mwrp");
  EXPECT_EQ(s.key, "");
  EXPECT_EQ(s.baseURL, "");
  EXPECT_EQ(s.timeoutSeconds, 60);
  // The system settings, when they name them.
  auto config = KVXCSystermConfig::getShareClass();
  // The user is left out on purpose of the check below that "mwrp" survives, and the timeout is
  // given as text, which has to read as the number 15.
  config->setPDict(ns::Dictionary{{"ZRLNewsBaseURL", "https://news.example/"},
                                  {"ZRLNewsAPIKey", "0123456789abcdef0123456789abcdef"},
                                  {"ZRLNewsTimeout", "15"}});
  s = ZNetwork::settings();
  EXPECT_EQ(s.baseURL, "https://news.example/");
  EXPECT_EQ(s.user, "mwrp");
  EXPECT_EQ(s.key, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(s.timeoutSeconds, 15);
}

// The envelope, over loopback: a route of the simulator serves each body.
TEST_F(ZNetworkTest, TheEnvelopeTable) {
  // The rows pin how codes are read: "12abc" is 12 and fails, "abc" is 0 and passes, 0.9 is cut to
  // 0 and passes, 1.5 is cut to 1 and fails. An "m" of "(null)", "<null>" or "" gives way to
  // "respMsg". An array or object as a code fails even if it holds a 0.
  struct Case {
    std::string body;
    bool success;
    std::string message;
  } cases[] = {
      {R"j({"ro":{"respCode":0,"respMsg":"成功","e":0,"m":""},"data":[]})j", true, ""},
      {R"j({"ro":{"respCode":"0"},"data":[]})j", true, ""},
      {R"j({"ro":{"respCode":0,"e":1,"m":"服务忙","respMsg":"拒绝"}})j", false, "服务忙"},
      {R"j({"ro":{"respCode":0,"e":1,"m":"(null)","respMsg":"拒绝"}})j", false, "拒绝"},
      {R"j({"ro":{"respCode":0,"e":1,"m":"<null>","respMsg":"拒绝"}})j", false, "拒绝"},
      {R"j({"ro":{"respCode":0,"e":1,"m":"","respMsg":"拒绝"}})j", false, "拒绝"},
      {R"j({"ro":{"respCode":0,"e":"1","m":null,"respMsg":"拒绝"}})j", false, "拒绝"},
      {R"j({"ro":{"respCode":5,"respMsg":"参数错误"}})j", false, "参数错误"},
      {R"j({"ro":{"respCode":"12abc"}})j", false, ""},
      {R"j({"ro":{"respCode":"abc","e":" 0"}})j", true, ""},
      {R"j({"ro":{"respCode":0.9,"e":0}})j", true, ""},
      {R"j({"ro":{"respCode":1.5}})j", false, ""},
      {R"j({"ro":{"respCode":null,"e":null}})j", true, ""},
      {R"j({"ro":{"e":2,"m":5}})j", false, "5"},
      {R"j({"ro":{"respCode":[0],"respMsg":"x"}})j", false, "x"},
      {R"j({"ro":{"respCode":{}}})j", false, "errStr:the reply's envelope is unreadable"},
      {R"j({"data":[1]})j", true, ""},
      {R"j({"ro":"x","data":[1]})j", true, ""},
      {"<html>busy</html>", false, "errStr:the reply is not JSON"},
      {"", false, "errStr:the reply is not JSON"},
      {"[1,2]", false, "errStr:the reply is not a JSON object"},
      {"\"text\"", false, "errStr:the reply is not JSON"},
  };
  std::vector<std::string> bodies;
  for (const auto& c : cases) bodies.push_back(c.body);
  // The "case" field of the query selects the body, so one route serves the whole table; the
  // fields added by completion are ignored. The lambda holds its own copy of the bodies.
  sim.httpRoutes().on("/zrlnews/v1/test/envelope", [bodies](const kvxsim::HttpRequest& r) {
    return kvxsim::HttpReply::text(200, bodies.at(std::stoul(r.value("case"))), "application/json");
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto o = get(base() + "zrlnews/v1/test/envelope?case=" + std::to_string(i));
    EXPECT_EQ(o.calls, 1) << c.body;
    EXPECT_EQ(o.success, c.success) << c.body;
    // flag is compared as well as success, so the bool passed to a block has to agree with which
    // block ran.
    EXPECT_EQ(o.flag, c.success) << c.body;
    // On success the message is taken as empty, matching the empty text in those rows.
    EXPECT_EQ(o.success ? std::string() : o.message, c.message) << c.body;
    if (c.success) {
      // The whole object, "ro" included when it came.
      auto expected = ns::parseJson(c.body);
      EXPECT_EQ(ns::Value(o.reply), *expected.value) << c.body;
    }
  }
}

TEST_F(ZNetworkTest, MalformedRepliesAreLoggedOnceWithTheSecretsMasked) {
  std::vector<std::string> lines;
  // The sink writes into the local vector by reference, so it is removed below before the lines
  // are examined and the vector goes away.
  ns::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  KORDWEN::NSUserDefaults_SetObject_WithObject("uid-secret", "ZK_MyUID_Key");
  // Not JSON and a top-level array take the two different failure exits of ReadReply, and both are
  // expected to log.
  news.script(kvxsim::kSimNewsStockListPath, kvxsim::NewsFault::NotJson);
  auto o = get(stockList());
  EXPECT_EQ(o.message, "errStr:the reply is not JSON");
  news.script(kvxsim::kSimNewsStockListPath, kvxsim::NewsFault::TopLevelArray);
  auto a = get(stockList());
  EXPECT_EQ(a.message, "errStr:the reply is not a JSON object");
  ns::setLogSink(nullptr);
  size_t mentions = 0;
  for (const auto& l : lines) {
    // Lines from other code are skipped, so the count at the end covers the client's own lines.
    if (l.find("ZNetwork:") == std::string::npos) continue;
    ++mentions;
    EXPECT_EQ(l.find(kvxsim::kSimNewsKey), std::string::npos) << l;
    EXPECT_EQ(l.find("uid-secret"), std::string::npos) << l;
    // The masked form must be present too: a line that simply omitted the address would pass the
    // two checks above.
    EXPECT_NE(l.find("key=***"), std::string::npos) << l;
    EXPECT_NE(l.find("uid=***"), std::string::npos) << l;
  }
  // Two malformed replies at one line each; a reply logged twice would make this 3 or more.
  EXPECT_EQ(mentions, 2u);
}

TEST_F(ZNetworkTest, ScriptedFaultsOfTheService) {
  struct Case {
    kvxsim::NewsFault fault;
    bool success;
    std::string message;
  } cases[] = {
      {kvxsim::NewsFault::NoEnvelope, true, ""},
      {kvxsim::NewsFault::RespCodeAsText, true, ""},
      {kvxsim::NewsFault::Status500, false, "errStr:Request failed: Internal Server Error (500)"},
      {kvxsim::NewsFault::NotJson, false, "errStr:the reply is not JSON"},
  };
  for (const auto& c : cases) {
    // Scripted right before the request it is meant for, so each case meets its own fault.
    news.script(kvxsim::kSimNewsStockListPath, c.fault);
    auto o = run([](ZNetSuccessBlock s, ZNetFailureBlock f) { ZNetwork::GetPCR_CodeStr("600001.SH", s, f); });
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.success, c.success) << static_cast<int>(c.fault);
    // The 500 text is put together from the prefix, the reason phrase and the number in brackets.
    // A reply without an envelope passes because its codes read as 0.
    EXPECT_EQ(o.message, c.message) << static_cast<int>(c.fault);
    if (c.success) {
      // One code was asked for, so a successful reply holds one row.
      EXPECT_EQ(o.reply.get("data").count(), 1u);
    }
  }
}

TEST_F(ZNetworkTest, ASilentPeerEndsInTheTimeOut) {
  ZNetworkSettings s = settingsFor(sim);
  // Well below the default of 60 seconds, so the test waits under half a second for the silent
  // peer.
  s.timeoutSeconds = 0.4;
  ZNetwork::setSettings(s);
  news.script(kvxsim::kSimNewsStockListPath, kvxsim::NewsFault::Silent);
  auto o = get(stockList());
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.message.rfind("errStr:", 0), 0u) << o.message;
  // "errStr:" is 7 characters long, so more than 7 means a reason follows; its wording is left
  // open because it comes from the transport.
  EXPECT_GT(o.message.size(), 7u);
}

TEST_F(ZNetworkTest, ARefusedPortFailsWithItsDescription) {
  net::testing::RefusingPort gone;
  // A port of 0 would mean there is no refusing address to aim at, so the test stops here rather
  // than measure something else.
  ASSERT_NE(gone.port(), 0);
  ZNetworkSettings s = settingsFor(gone.address());
  ZNetwork::setSettings(s);
  auto o = get(s.baseURL + "zrlnews/v1/zrl/queryStockList");
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.success);
  // The failure block must receive false, not merely be the block that ran.
  EXPECT_FALSE(o.flag);
  EXPECT_EQ(o.message.rfind("errStr:", 0), 0u) << o.message;
  EXPECT_GT(o.message.size(), 7u);
}

TEST_F(ZNetworkTest, BlocksRunOnALaterMainQueueTurn) {
  auto ok = get(stockList());
  auto refused = run([](ZNetSuccessBlock s, ZNetFailureBlock f) {
    // A scheme that is not HTTP fails without a server's answer, a path on which a block might be
    // called straight away. It also exercises the instance form.
    ZNetwork::GetZNet()->instanceGetDataWithURL("nosuch://host/path", s, f);
  });
  for (const auto& o : {ok, refused}) {
    EXPECT_EQ(o.calls, 1);
    // Holds for success and failure alike: callers may finish their own set-up after the call,
    // before a block can run.
    EXPECT_FALSE(o.ranInsideCall);
    EXPECT_TRUE(o.ranOnMain);
  }
  EXPECT_TRUE(ok.success);
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.message.rfind("errStr:", 0), 0u);
}

}  // namespace
