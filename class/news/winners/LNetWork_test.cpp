// The branch requests over loopback against the simulator's branch calls: the exact query
// keys in their order, the name as a query value, none of the news client's device fields,
// the "code" envelope in its forms and the scripted faults, the 10 s time-out, and where
// and when the blocks run.
#include "LNetWork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NewsNetTestSupport_test.h"
#include "SimWinnersData.h"
#include "kvx_testing.h"
#include "net/TestServers.h"

namespace {

// The registration is the initialiser of a namespace-scope constant, so it runs during static
// initialisation and the reset hook is known before the first test starts.
const bool kLNetResetRegistered = kvx::testing::registerReset("lnetwork", [] { LNetWork::resetForTests(); });

class LNetWorkTest : public NewsNetFixture {
 protected:
  // The client's settings are set last, once the base fixture is up, and name this test's
  // simulator. A test that changes them starts again from settingsFor(sim).
  void SetUp() override {
    (void)kLNetResetRegistered;
    market.setTime({20170322, 16, 0});
    NewsNetFixture::SetUp();
    ZNetwork::setSettings(settingsFor(sim));
  }
  // The three helpers start a request through the shared client and hand it the two blocks that
  // run() supplies. What the blocks received comes back as one NewsNetOutcome, so a test reads a
  // finished result and needs no waiting of its own.
  static NewsNetOutcome top(const std::string& name) {
    return run([&](ZNetSuccessBlock s, ZNetFailureBlock f) {
      LNetWork::shareLNetWork()->getXTBussinessHallDetailTopWithTitleName(name, s, f);
    });
  }
  // The name comes first among the arguments but last in the query. The three numbers keep the
  // same order in both places.
  static NewsNetOutcome history(const std::string& name, int64_t pageNo, int32_t pageSize, int32_t dateType) {
    return run([&](ZNetSuccessBlock s, ZNetFailureBlock f) {
      LNetWork::shareLNetWork()->getXTBussinessHallDetailInvestDetailWithTitleName(name, pageNo, pageSize, dateType, s,
                                                                                   f);
    });
  }
  static NewsNetOutcome xt(const std::string& name) {
    return run([&](ZNetSuccessBlock s, ZNetFailureBlock f) {
      LNetWork::shareLNetWork()->getXTBussinessDetailWithTitleName(name, s, f);
    });
  }
  // With nothing recorded this gives an empty request, so a missing call shows up as failed
  // expectations instead of back() on an empty list, which is undefined.
  kvxsim::HttpRequest last(const char* path) {
    auto all = sim.httpRoutes().requests(path);
    return all.empty() ? kvxsim::HttpRequest() : all.back();
  }
  kvxsim::WinnersData winners{sim, market};
  // The query test expects this name to begin with "海", so another index here must still give a
  // branch that does.
  const std::string branch = kvxsim::WinnersData::branches()[1].storeName;
};

TEST_F(LNetWorkTest, TheThreeQueriesInTheirKeyOrderWithoutTheDeviceFields) {
  // The calls are asserted first, because the checks below read the requests they left behind;
  // last() picks the newest one for each path.
  ASSERT_TRUE(top(branch).success);
  ASSERT_TRUE(history(branch, 2, 15, 1).success);
  ASSERT_TRUE(xt(branch).success);
  const auto t = last(kvxsim::kSimWinnersRecordPath), h = last(kvxsim::kSimWinnersHistoryPath),
             x = last(kvxsim::kSimWinnersXtPath);
  // Comparing whole vectors checks order and count together: a swapped, repeated or additional key
  // fails here, which looking up single keys would not show.
  EXPECT_EQ(names(t), (std::vector<std::string>{"user", "key", "name"}));
  EXPECT_EQ(names(x), (std::vector<std::string>{"user", "key", "name"}));
  EXPECT_EQ(names(h), (std::vector<std::string>{"user", "key", "pageNo", "pageSize", "dateType", "name"}));
  // Page 2, size 15, one month: after "key", before "name".
  ASSERT_TRUE(h.rawQuery);
  EXPECT_NE(h.rawQuery->find("&pageNo=2&pageSize=15&dateType=1&name="), std::string::npos) << *h.rawQuery;
  for (const auto& r : {t, h, x}) {
    EXPECT_EQ(r.value("user"), kvxsim::kSimNewsUser);
    EXPECT_EQ(r.value("key"), kvxsim::kSimNewsKey);
    EXPECT_EQ(r.value("name"), branch);  // the Chinese name arrives whole
    for (const char* field : {"sys_type", "app_version", "uid", "access_token", "uuid"})
      EXPECT_FALSE(r.has(field)) << field;
    // Only the name is encoded: the query's own "&" and "=" stand, the Chinese is escaped.
    ASSERT_TRUE(r.rawQuery);
    // If the whole query had been escaped, its separators would appear as "%26". The check works
    // because this branch name holds no "&" itself.
    EXPECT_EQ(r.rawQuery->find("%26"), std::string::npos);
    // "%E6%B5%B7" is the three UTF-8 bytes of "海", the first character of the branch name.
    EXPECT_NE(r.rawQuery->find("&name=%E6%B5%B7"), std::string::npos) << *r.rawQuery;
    EXPECT_EQ(r.method, "GET");
  }
  EXPECT_EQ(LNetWork::JoinDeviceInfo_URL("http://h/p?a=1"), "http://h/p?a=1");
}

TEST_F(LNetWorkTest, ANameWithQueryCharactersStaysOneValue) {
  // "&" and "=" in a name are part of it: the server sees one name and no extra field.
  const std::string odd = "甲&乙=丙 营业部+1";
  // The simulator knows no such branch and refuses it, but the request is still recorded, and that
  // record is what the checks below read.
  auto o = top(odd);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.message, "没有该营业部的数据");
  const auto r = last(kvxsim::kSimWinnersRecordPath);
  EXPECT_EQ(r.value("name"), odd);
  EXPECT_EQ(names(r), (std::vector<std::string>{"user", "key", "name"}));
  // Traced byte by byte: "甲" is E7 94 B2, "&" is 26, "乙" is E4 B9 99, "=" is 3D, "丙" is E4 B8 99
  // and the blank is 20. The pattern stops there, so the "+" is covered only by the round trip
  // above.
  EXPECT_NE(LNetWork::TopURL(odd).find("name=%E7%94%B2%26%E4%B9%99%3D%E4%B8%99%20"), std::string::npos)
      << LNetWork::TopURL(odd);
}

TEST_F(LNetWorkTest, TheCodeEnvelopeAndTheScriptedFaults) {
  auto ok = top(branch);
  ASSERT_TRUE(ok.success);
  EXPECT_TRUE(ok.flag);
  EXPECT_EQ(ok.reply.get("code").integerValue(), 0);
  EXPECT_EQ(ok.reply.get("data")["name"].stringValue(), branch);
  EXPECT_TRUE(ok.reply.get("data")["xtNum"].isNumber());

  struct Case {
    const char* path;
    kvxsim::NewsFault fault;
    bool success;
    const char* message;  // a prefix for failures
  };
  // The faults are spread over the three paths, so each query meets both a success and a failure.
  // A code sent as text and a reply without the envelope both count as success.
  const Case cases[] = {
      {kvxsim::kSimWinnersRecordPath, kvxsim::NewsFault::RespCodeAsText, true, ""},
      {kvxsim::kSimWinnersHistoryPath, kvxsim::NewsFault::RespCodeAsText, true, ""},
      {kvxsim::kSimWinnersXtPath, kvxsim::NewsFault::NotJson, false, "errStr:the reply is not JSON"},
      {kvxsim::kSimWinnersRecordPath, kvxsim::NewsFault::TopLevelArray, false, "errStr:the reply is not a JSON object"},
      {kvxsim::kSimWinnersHistoryPath, kvxsim::NewsFault::Status500, false,
       "errStr:Request failed: Internal Server Error (500)"},
      {kvxsim::kSimWinnersXtPath, kvxsim::NewsFault::NoEnvelope, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(static_cast<int>(c.fault)));
    winners.script(c.path, c.fault);
    // The paths are compared as std::string because == on two const char* would compare addresses,
    // not text. The last branch takes the one remaining path, the xt query.
    auto o = std::string(c.path) == kvxsim::kSimWinnersRecordPath    ? top(branch)
             : std::string(c.path) == kvxsim::kSimWinnersHistoryPath ? history(branch, 1, 15, 0)
                                                                     : xt(branch);
    // Exactly one block may run for a request, and only once; a success followed by a failure
    // would count 2.
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.success, c.success);
    if (c.success) {
      EXPECT_TRUE(o.reply.get("data").isDictionary());
    } else {
      EXPECT_FALSE(o.flag);
      EXPECT_EQ(o.message, c.message);
    }
    // The paths come up again in later cases, so a fault left in place would leak into them.
    winners.script(c.path, kvxsim::NewsFault::None);
  }
  // "code" 1 with its "m", from a scripted refusal and from the credentials.
  winners.refuse(kvxsim::kSimWinnersHistoryPath, "服务维护中");
  auto refused = history(branch, 1, 15, 0);
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.message, "服务维护中");
  winners.refuse(kvxsim::kSimWinnersHistoryPath, "");
  ZNetworkSettings s = settingsFor(sim);
  // Only the key differs from the working settings, so the refusal can come from nothing else. It
  // arrives as the server's own text, without the "errStr:" prefix that marks failures found on
  // the client's side.
  s.key = "wrong";
  ZNetwork::setSettings(s);
  auto wrongKey = xt(branch);
  EXPECT_FALSE(wrongKey.success);
  EXPECT_EQ(wrongKey.message, "key无效");
}

TEST_F(LNetWorkTest, ReplyBodiesAsTheEnvelopeReadsThem) {
  struct Case {
    const char* body;
    bool success;
    const char* message;
  };
  // The code is reduced to an integer and 0 alone means success: "0abc" and 0.5 give 0, while 1.9
  // gives 1, "2x" gives 2, true gives 1, and -1 fails as well. A list or an object has no such
  // reading and gets its own error. A numeric "m" becomes text, 404 to "404", and an object as "m"
  // gives an empty message.
  const Case cases[] = {
      {R"({"code":0,"data":{"a":1}})", true, ""},
      {R"({"data":{}})", true, ""},  // no "code": 0
      {R"({"code":null})", true, ""},
      {R"({"code":"0","m":""})", true, ""},
      {R"({"code":"0abc"})", true, ""},
      {R"({"code":0.5})", true, ""},  // the integer part
      {R"({"code":1,"m":"暂无权限"})", false, "暂无权限"},
      {R"({"code":1.9,"m":"x"})", false, "x"},
      {R"({"code":"2x","m":"y"})", false, "y"},
      {R"({"code":-1,"m":404})", false, "404"},
      {R"({"code":1})", false, ""},
      {R"({"code":1,"m":{}})", false, ""},
      {R"({"code":true,"m":"t"})", false, "t"},
      {R"({"code":[0]})", false, "errStr:the reply's code is unreadable"},
      {R"({"code":{}})", false, "errStr:the reply's code is unreadable"},
      {"<html>busy</html>", false, "errStr:the reply is not JSON"},
      {"", false, "errStr:the reply is not JSON"},
      {"[1,2]", false, "errStr:the reply is not a JSON object"},
      {"\"text\"", false, "errStr:the reply is not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string body = c.body;
    // ReadReply is called directly with the bytes, so these cases need no server. The empty body
    // goes in as zero bytes and is reported as not JSON.
    LNetReply r = LNetWork::ReadReply(ns::Data(body.begin(), body.end()));
    EXPECT_EQ(r.success, c.success);
    EXPECT_EQ(r.message, c.message);
  }
  const std::string body = R"({"code":"0","m":"","data":{"list":[1]}})";
  LNetReply whole = LNetWork::ReadReply(ns::Data(body.begin(), body.end()));
  // The reply is passed on as it was parsed: the code is judged as 0 but stays the text "0" for
  // the caller.
  EXPECT_EQ(whole.reply.get("code").stringValue(), "0");
  EXPECT_EQ(whole.reply.get("data")["list"].array().size(), 1u);
}

TEST_F(LNetWorkTest, TenSecondsForEveryRequestAndASilentPeerEndsInThem) {
  for (const std::string& url :
       {LNetWork::TopURL(branch), LNetWork::InvestDetailURL(branch, 1, 15, 3), LNetWork::XtURL(branch)}) {
    const net::HttpClientRequest req = LNetWork::RequestFor(url);
    EXPECT_EQ(req.timeoutSeconds, 10);
    EXPECT_EQ(req.method, "GET");
    EXPECT_TRUE(req.headers.empty());
    EXPECT_EQ(req.url, url);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // URL starts with this prefix.
    EXPECT_EQ(url.rfind(base() + "zrlnews/v1/morv/v7/query", 0), 0u) << url;
  }
  // The news client's own time-out does not apply here.
  ZNetworkSettings s = settingsFor(sim);
  // 0.2 s differs clearly from 10, so a request that took its limit from the shared settings would
  // fail the next check.
  s.timeoutSeconds = 0.2;
  ZNetwork::setSettings(s);
  EXPECT_EQ(LNetWork::RequestFor(LNetWork::XtURL(branch)).timeoutSeconds, 10);

  // The shorter limit lets the silent peer end the request after 0.4 s instead of holding the test
  // for ten.
  LNetWork::setTimeoutForTests(0.4);
  winners.script(kvxsim::kSimWinnersXtPath, kvxsim::NewsFault::Silent);
  auto o = xt(branch);
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.message.rfind("errStr:", 0), 0u) << o.message;
  // "errStr:" is 7 characters long, so a longer message proves that a description follows it.
  EXPECT_GT(o.message.size(), 7u);
}

TEST_F(LNetWorkTest, ARefusedPortFailsWithItsDescriptionAndBlocksRunOnTheMainQueue) {
  // This request must finish before the settings are pointed at the refusing port, as it supplies
  // the successful half of the comparison below.
  auto ok = top(branch);
  net::testing::RefusingPort gone;
  ASSERT_NE(gone.port(), 0);
  ZNetwork::setSettings(settingsFor(gone.address()));
  auto refused = history(branch, 1, 15, 0);
  EXPECT_FALSE(refused.success);
  EXPECT_FALSE(refused.flag);
  EXPECT_EQ(refused.message.rfind("errStr:", 0), 0u) << refused.message;
  EXPECT_GT(refused.message.size(), 7u);
  // Success and failure follow the same delivery rule: one block, on the main queue, and not
  // before the call that started the request has returned.
  for (const auto& o : {ok, refused}) {
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.ranInsideCall);
    EXPECT_TRUE(o.ranOnMain);
  }
  EXPECT_EQ(LNetWork::shareLNetWork(), LNetWork::shareLNetWork());
}

}  // namespace
