// One-shot requests and the resend package against the simulator; the checks run on the
// test clock.
#include "kvxSocket.h"

#include <gtest/gtest.h>

#include <mutex>

#include "SimServer.h"
#include "dispatch/Clock.h"
#include "kvxGCDDataSocket.h"
#include "kvxNewMSParse.h"
#include "kvxSendPackage.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"
#include "net/Reachability.h"

using namespace std::chrono_literals;

namespace {

const bool kSocketReset = kvx::testing::registerReset("kvxSocket_test", [] {
  g_nConnectMode.store(0);
  kvxSetReachabilityMonitor(nullptr);
  net::Reachability::setStatusForTesting(std::nullopt);
});

bool socketUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

struct Reports : kvxSocketDelegate {
  std::mutex m;
  std::vector<int64_t> kinds;
  std::vector<std::shared_ptr<kvxNewMSParse>> answers;
  std::optional<uint64_t> kvxSocketRecv(const std::shared_ptr<kvxNewMSParse>& a, int64_t, int64_t kind,
                                        const ns::Dictionary&) override {
    std::lock_guard<std::mutex> lock(m);
    kinds.push_back(kind);
    if (a) answers.push_back(a);
    return 1;
  }
  std::vector<int64_t> seen() {
    std::lock_guard<std::mutex> lock(m);
    return kinds;
  }
};

class OneShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.start());
    table(sim.address());
    g_nConnectMode.store(1);
  }
  void table(const std::string& list) {
    bundle.table("kvxappserver", "\"kvxserver_list\" = \"" + list + "\";\n\"kvxserver_timeout_1\" = \"7\";\n");
    kvxResetResourceCachesForTests();
  }
  // Connected before the test clock starts counting checks.
  std::shared_ptr<kvxSocket> connected(int32_t index) {
    auto s = kvxSocket::getShareInstance(index);
    EXPECT_TRUE(socketUntil([&] { return s->dataSocket() && s->dataSocket()->isConnected(); }));
    return s;
  }
  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
};

TEST_F(OneShotTest, AnswerIsReportedAndTheRecordFreed) {
  gcd::TestClockScope clock;
  sim.answer(600, {{"v", "1"}});
  auto s = connected(0);
  auto r = std::make_shared<Reports>();
  ASSERT_TRUE(kvxSocket::OnSendData(0, ns::Dictionary{{"Action", "600"}}, r, 5));
  EXPECT_EQ(sim.requestCount(600), 0u);  // written at the next check
  clock.advance(1s);
  ASSERT_TRUE(socketUntil([&] { return !r->seen().empty(); }));
  EXPECT_EQ(r->seen(), std::vector<int64_t>{4});
  EXPECT_EQ(r->answers[0]->GetByName("v"), "1");
  EXPECT_EQ(s->sendRecordCount(), 0u);
  const auto req = sim.requests(600)[0];
  EXPECT_FALSE(req.fields.contains("Cfrom"));
}

TEST_F(OneShotTest, NoActionIsNotWrittenAndTimeOutAfterItsSeconds) {
  gcd::TestClockScope clock;
  sim.onFunction(601, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto s = connected(0);
  auto bad = std::make_shared<Reports>(), slow = std::make_shared<Reports>();
  s->onSendData(ns::Dictionary{{"x", "1"}}, bad, 3);
  s->onSendData(ns::Dictionary{{"Action", "601"}}, slow, 3);
  clock.advance(1s);
  EXPECT_EQ(bad->seen(), std::vector<int64_t>{8});
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 601));
  clock.advance(1s);
  clock.advance(1s);
  EXPECT_TRUE(slow->seen().empty());
  clock.advance(1s);
  EXPECT_EQ(slow->seen(), std::vector<int64_t>{32});
  EXPECT_EQ(s->sendRecordCount(), 0u);
}

TEST_F(OneShotTest, AnswerWithAnotherTimeStampIsNotTaken) {
  gcd::TestClockScope clock;
  sim.onFunction(602, [](const kvxsim::Request& q) {
    kvxsim::Answer a = kvxsim::Answer::reply({});
    a.echoReqno = false;
    std::string other = q.reqno.substr(0, q.reqno.rfind('=') + 1) + "1.000";
    a.fields.set("Reqno", other);
    return a;
  });
  auto s = connected(0);
  auto r = std::make_shared<Reports>();
  s->onSendData(ns::Dictionary{{"Action", "602"}}, r, 30);
  clock.advance(1s);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 602));
  // The answer to a later request comes behind it on the same connection: once that one is
  // taken, the one before it has been read and turned down.
  sim.answer(600, {{"v", "1"}});
  auto later = std::make_shared<Reports>();
  s->onSendData(ns::Dictionary{{"Action", "600"}}, later, 30);
  clock.advance(1s);
  ASSERT_TRUE(socketUntil([&] { return !later->seen().empty(); }));
  EXPECT_EQ(later->seen(), std::vector<int64_t>{4});
  EXPECT_TRUE(r->seen().empty());
  EXPECT_EQ(s->sendRecordCount(), 1u);
}

TEST_F(OneShotTest, ConnectionFailureReportsEveryRecord) {
  gcd::TestClockScope clock;
  sim.onFunction(603, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto s = connected(1);
  auto r = std::make_shared<Reports>();
  s->onSendData(ns::Dictionary{{"Action", "603"}}, r);
  s->onSendData(ns::Dictionary{{"Action", "603"}}, r);
  ASSERT_TRUE(sim.waitForOpenConnections(1, 5s));  // the server knows the connection it closes
  net::Reachability::setStatusForTesting(0);
  kvxSetReachabilityMonitor(net::Reachability::reachabilityForInternetConnection());
  sim.closeConnections();
  ASSERT_TRUE(socketUntil([&] { return r->seen().size() == 2; }));
  EXPECT_EQ(r->seen(), (std::vector<int64_t>{16, 16}));
  EXPECT_FALSE(s->isChecking());
}

TEST_F(OneShotTest, NoConfiguredHostQueuesNothing) {
  table("");
  EXPECT_FALSE(kvxSocket::OnSendData(2, ns::Dictionary{{"Action", "1"}}, std::make_shared<Reports>()));
}

TEST_F(OneShotTest, ZeroTimeOutTakesTheStringsTable) {
  gcd::TestClockScope clock;
  sim.onFunction(604, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto s = connected(1);
  auto r = std::make_shared<Reports>();
  s->onSendData(ns::Dictionary{{"Action", "604"}}, r, 0);  // "kvxserver_timeout_1" is 7
  for (int i = 0; i < 7; ++i) clock.advance(1s);
  EXPECT_TRUE(r->seen().empty());
  clock.advance(1s);
  EXPECT_EQ(r->seen(), std::vector<int64_t>{32});
}

TEST(SendPackage, ResendOnlyWhenFlaggedAndCounted) {
  auto socket = kvxGCDDataSocket::create({}, 1);
  kvxSendPackage keep(ns::Data{1, 2, 3}, 9);
  EXPECT_TRUE(keep.OnCheckPackage(9));
  EXPECT_FALSE(keep.OnCheckPackage(8));
  EXPECT_EQ(keep.ReSendData(*socket), 0u);  // not connected
  EXPECT_EQ(keep.count(), 1);
  EXPECT_EQ(keep.OnSendPackage(9), 2);
  EXPECT_EQ(keep.OnSendPackage(8), 0);
  kvxSendPackage never(ns::Data{1}, 9, 0x10);
  EXPECT_EQ(never.ReSendData(*socket), 0u);
  EXPECT_EQ(never.count(), 0);
  EXPECT_EQ(never.OnSendPackage(9), 0);
}

}  // namespace
