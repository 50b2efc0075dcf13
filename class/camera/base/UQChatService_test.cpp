// The queue service against the simulator over loopback: the line-up reply table as a table
// of cases (an HTTP error status is a transport failure however its body parses), the
// cancel and step replies only logged, a path taken on the queue server setting, and a reply
// that comes after cancelAllRequest reaching nobody.
#include "UQChatService.h"

#include <gtest/gtest.h>

#include "UQChatSettings.h"
#include "kvxWitnessTestSupport_test.h"
#include "net/TestServers.h"

namespace {

using K = kvxsim::WitnessReply::Kind;
using witnesstest::LogCapture;
using witnesstest::TraceLog;
using namespace std::chrono_literals;

// Stands in for the call screen and keeps each answer with the label of the queue it came on. It
// derives from ns::Object as well because lineUpReplied casts the delegate to that type for its
// trace marker; className is not overridden here, which is why the last test finds "Object" in the
// log.
struct Recorder : ns::Object, UQChatServiceDelegate {
  std::vector<std::pair<ns::Value, std::optional<std::string>>> got;
  std::vector<std::string> queues;
  void chatServiceRequestLineUp(const ns::Value& r, const std::optional<std::string>& e) override {
    got.emplace_back(r, e);
    // Read inside the callback, since the label is only meaningful while the delegate call is
    // running.
    queues.push_back(gcd::currentQueueLabel());
  }
};

// Member order matters: queue is built on sim, so sim has to be declared before it and outlives it
// on teardown.
struct ServiceTest : ::testing::Test {
  gcd::TestClockScope clock;
  kvxsim::Server sim;
  kvxsim::WitnessQueue queue{sim};
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
  void SetUp() override { ASSERT_TRUE(sim.start()) << sim.lastError(); }
  // The session id is a path parameter, ahead of the query, so the tests can look for SECRET1 in
  // what the server received and for its absence in the log.
  std::string url(const std::string& funcNo = "501301") const {
    return "http://" + sim.address() + "/witness/queue;jsessionid=SECRET1?funcNo=" + funcNo + "&user_id=u1";
  }
  // Line-up answers hop to the main queue, so a test has to run the main loop while it waits;
  // blocking this thread instead would hold back the very answer awaited.
  bool until(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 10s); }
};

TEST_F(ServiceTest, LineUpRepliesInEveryForm) {
  ns::Dictionary row{{"staff_exist", "true"}, {"queue_location", 2}};
  struct Case {
    const char* what;
    kvxsim::WitnessReply reply;
    ns::Value result;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"a row", kvxsim::WitnessReply::position(2), ns::Value(row), std::nullopt},
      {"no error_no, one row", kvxsim::WitnessReply::of(K::NoErrorNo),
       ns::Value(ns::Dictionary{{"staff_exist", "true"}, {"queue_location", 0}}), std::nullopt},
      {"-999 as a number", kvxsim::WitnessReply::error(-999, "见证已结束"), ns::Value(-999), "见证已结束"},
      {"-999 as text", kvxsim::WitnessReply::error(-999, "结束", true), ns::Value(-999), "结束"},
      {"another error", kvxsim::WitnessReply::error(-12, "排队失败"), ns::Value(-12), "排队失败"},
      {"no rows", kvxsim::WitnessReply::of(K::EmptyResults), ns::Value(), "校检服务异常"},
      {"not JSON", kvxsim::WitnessReply::of(K::NotJson), ns::Value(), "服务器数据异常"},
      {"HTTP 500 with a JSON body", kvxsim::WitnessReply::of(K::Status500), ns::Value(), "服务器异常（HTTP 500）"},
  };
  // The script follows the order of the cases, so request i is answered with reply i.
  std::vector<kvxsim::WitnessReply> script;
  for (const auto& c : cases) script.push_back(c.reply);
  queue.setLineUpScript(script);
  auto service = UQChatService::initWithDelegate(rec, "ignored");
  // One request at a time: the next is sent only after the previous answer was recorded, which
  // keeps got[i] paired with cases[i].
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    service->requestForLineingUp(url());
    ASSERT_TRUE(until([&] { return rec->got.size() == i + 1; }));
    EXPECT_EQ(rec->got[i].first, cases[i].result);
    EXPECT_EQ(rec->got[i].second, cases[i].error);
    EXPECT_EQ(rec->queues[i], "main");
  }
  ASSERT_EQ(queue.requests().size(), std::size(cases));
  EXPECT_EQ(queue.requests()[0].jsessionid, "SECRET1");
  service->requestForLineingUp(std::nullopt);  // nothing for nil
  // Draining gives a wrongly delivered answer the chance to run before the request count is
  // compared again.
  gcd::drainMainQueue();
  EXPECT_EQ(queue.requests().size(), std::size(cases));
}

TEST_F(ServiceTest, TransportFailuresNoDataAndRowsThatAreNoObjects) {
  auto service = UQChatService::initWithDelegate(rec, "");
  uint16_t port = 0;
  // Listening and closing at once yields a port number on which nobody accepts, so the connection
  // fails and the reply is not ok().
  const int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);
  service->requestForLineingUp("http://127.0.0.1:" + std::to_string(port) + "/witness/q;jsessionid=S?funcNo=501301");
  ASSERT_TRUE(until([&] { return rec->got.size() == 1; }));
  EXPECT_TRUE(rec->got[0].first.isNull());
  // The app's words, not the transport's ("Failed to connect to 127.0.0.1 port ...").
  EXPECT_EQ(rec->got[0].second, std::optional<std::string>("您的网络异常，请重新排队！"));

  // A body of nothing, and rows whose first element is no object.
  sim.httpRoutes().on("/empty", [](const kvxsim::HttpRequest&) { return kvxsim::HttpReply::text(200, ""); });
  // The text "0" counts as no error, so lineUpAnswer goes on to "results" and hands over its first
  // element, "x", without asking for an object.
  sim.httpRoutes().on("/odd", [](const kvxsim::HttpRequest&) {
    return kvxsim::HttpReply::text(200, R"({"error_no":"0","results":["x",{"a":1}]})");
  });
  // Valid JSON, but the top level is an array, so uqReplyObject gives nothing and the answer is
  // the same as for a body that does not parse.
  sim.httpRoutes().on("/array", [](const kvxsim::HttpRequest&) { return kvxsim::HttpReply::text(200, "[1,2]"); });
  // All three are sent without waiting, each on its own queue, so their answers may arrive in any
  // order.
  for (const char* path : {"/empty", "/odd", "/array"}) service->requestForLineingUp("http://" + sim.address() + path);
  ASSERT_TRUE(until([&] { return rec->got.size() == 4; }));
  std::map<std::string, std::pair<ns::Value, std::optional<std::string>>> byError;
  // Keyed by error text to be independent of arrival order; an answer without error goes under
  // "row". Index 0 is the transport failure checked above and is skipped.
  for (size_t i = 1; i < 4; ++i) byError[rec->got[i].second.value_or("row")] = rec->got[i];
  EXPECT_TRUE(byError.count("数据异常"));
  EXPECT_TRUE(byError.count("服务器数据异常"));
  ASSERT_TRUE(byError.count("row"));
  EXPECT_EQ(byError["row"].first, ns::Value("x"));
}

TEST_F(ServiceTest, CancelAndStepRepliesAreOnlyLoggedAndPathsGoToTheQueueServerSetting) {
  LogCapture log;
  // The URLs below are bare paths, which uqchat::requestURL has to complete from this setting for
  // them to reach the simulator.
  uqchat::setServiceBaseURL("http://" + sim.address() + "/");
  auto service = UQChatService::initWithDelegate(rec, "");
  service->requestForCancelLineingUp("/witness/queue;jsessionid=SECRET1?funcNo=501302&user_id=u1&abnormal_exit=0");
  service->writeLogWithDescription("/witness/queue;jsessionid=SECRET1?funcNo=501303&user_id=u1&step_desc=1");
  ASSERT_TRUE(queue.waitForRequests(2, 5s));
  // The server having seen both requests does not mean that their replies were handled, so the log
  // lines are awaited separately.
  ASSERT_TRUE(until([&] { return log.has("排队取消成功") && log.has("日志记录成功"); }));
  // With a nonzero error_no the reply's error_info is logged in place of the success line.
  queue.setStepReply(kvxsim::WitnessReply::error(-3, "记录失败"));
  service->writeLogWithDescription("/witness/queue;jsessionid=SECRET1?funcNo=501303&step_desc=2");
  ASSERT_TRUE(until([&] { return log.has("记录失败"); }));
  service->requestForCancelLineingUp(std::nullopt);
  service->writeLogWithDescription(std::nullopt);
  // One cancel and two step records; the two calls without a URL sent nothing.
  EXPECT_EQ(queue.requests().size(), 3u);
  EXPECT_TRUE(rec->got.empty());
  // The session id rides in every URL: none of them reaches the log.
  EXPECT_FALSE(log.has("SECRET1"));
  EXPECT_FALSE(log.has("jsessionid"));
}

// The line-up markers come each second while a customer waits: only a trace writes them.
TEST_F(ServiceTest, LineUpRepliesWriteNoMarkersUnlessTracing) {
  LogCapture log;
  queue.setLineUpScript({kvxsim::WitnessReply::position(1)});
  auto service = UQChatService::initWithDelegate(rec, "");
  service->requestForLineingUp(url());
  // Both markers would be written before the delegate is called, so once the answer is recorded
  // their absence is conclusive.
  ASSERT_TRUE(until([&] { return rec->got.size() == 1; }));
  EXPECT_FALSE(log.has("11111111")) << log.all();
  EXPECT_FALSE(log.has("22222222")) << log.all();
}

TEST_F(ServiceTest, AReplyAfterCancelAllRequestReachesNobody) {
  LogCapture log;
  // Tracing is switched on here because the first marker is this test's only sign that the late
  // reply was processed.
  TraceLog trace;
  kvxsim::WitnessReply late = kvxsim::WitnessReply::position(1);
  late.hold = "late";
  queue.setLineUpScript({late});
  auto held = sim.hold("late");
  auto service = UQChatService::initWithDelegate(rec, "");
  service->requestForLineingUp(url());
  // The request must be at the server before the delegate is dropped; otherwise the test would not
  // cover a reply still on its way.
  ASSERT_TRUE(sim.waitForHeld("late", 1, 5s));
  service->cancelAllRequest();
  EXPECT_FALSE(service->delegate());
  held.release();
  // lineUpReplied writes this marker before it locks the delegate and the second one after, so the
  // first without the second shows that the reply arrived and stopped at the missing delegate.
  ASSERT_TRUE(until([&] { return log.has("########11111111"); }));
  gcd::drainMainQueue();
  EXPECT_TRUE(rec->got.empty());
  EXPECT_FALSE(log.has("#######22222222"));

  // With the delegate set, the marker names its class.
  service->setDelegate(rec);
  // cancelAllRequest only clears the delegate, so the same service answers again once one is set.
  service->requestForLineingUp(url());
  ASSERT_TRUE(until([&] { return rec->got.size() == 1; }));
  EXPECT_TRUE(log.has("#######22222222 Object"));
}

}  // namespace
