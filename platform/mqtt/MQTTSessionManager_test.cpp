#include "MQTTSessionManager.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "MosquittoTestServer.h"
#include "dispatch/Clock.h"
#include "kvx_test_process.h"

namespace {

using mqtt::SessionState;

// What a session reports, read from the test thread while the callback queue writes.
struct SessionProbe : mqtt::SessionManagerDelegate {
  std::mutex mu;
  std::vector<SessionState> states;
  std::vector<std::pair<std::string, std::string>> messages;  // topic, payload
  std::vector<int> delivered;

  void handleMessage(const std::vector<uint8_t>& data, const std::string& topic, bool) override {
    std::lock_guard<std::mutex> l(mu);
    messages.emplace_back(topic, std::string(data.begin(), data.end()));
  }
  void messageDelivered(int msgId) override {
    std::lock_guard<std::mutex> l(mu);
    delivered.push_back(msgId);
  }
  void record(SessionState s) {
    std::lock_guard<std::mutex> l(mu);
    states.push_back(s);
  }
  std::vector<SessionState> seen() {
    std::lock_guard<std::mutex> l(mu);
    return states;
  }
  bool saw(SessionState s) {
    std::lock_guard<std::mutex> l(mu);
    return std::find(states.begin(), states.end(), s) != states.end();
  }
  size_t messageCount() {
    std::lock_guard<std::mutex> l(mu);
    return messages.size();
  }
  void clear() {
    std::lock_guard<std::mutex> l(mu);
    states.clear();
  }
};

struct HandlerResult {
  std::mutex mu;
  bool called = false;
  mqtt::ErrorRef error;
  std::vector<int> granted;
  mqtt::SessionManager::Handler handler() {
    return [this](const mqtt::ErrorRef& e) {
      std::lock_guard<std::mutex> l(mu);
      called = true;
      error = e;
    };
  }
  mqtt::SessionManager::SubscribeHandler subscribeHandler() {
    return [this](const mqtt::ErrorRef& e, const std::vector<int>& g) {
      std::lock_guard<std::mutex> l(mu);
      called = true;
      error = e;
      granted = g;
    };
  }
  bool wait() {
    return gcd::runMainLoopUntil(
        [this] {
          std::lock_guard<std::mutex> l(mu);
          return called;
        },
        std::chrono::seconds(10));
  }
};

class MQTTSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    broker = mqtt::MosquittoTestServer::shared();
    if (!broker->running()) GTEST_SKIP() << broker->lastError();
    probe = std::make_shared<SessionProbe>();
    session = mqtt::SessionManager::create();
    session->setDelegate(probe);
    auto p = probe;
    session->addStateObserver([p](SessionState s) { p->record(s); }, true);
  }
  void TearDown() override {
    if (session) {
      HandlerResult r;
      session->disconnect(r.handler());
      r.wait();
    }
  }
  mqtt::ConnectParams plain(const std::string& clientId) const {
    mqtt::ConnectParams p;
    p.host = "127.0.0.1";
    p.port = broker->port();
    p.clientId = clientId;
    p.keepalive = 30;
    return p;
  }
  bool connect(const mqtt::ConnectParams& p) {
    HandlerResult r;
    session->connectTo(p, r.handler());
    return r.wait() && !r.error;
  }
  bool waitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, std::chrono::seconds(10)); }

  mqtt::MosquittoTestServer* broker = nullptr;
  std::shared_ptr<SessionProbe> probe;
  std::shared_ptr<mqtt::SessionManager> session;
};

TEST_F(MQTTSessionTest, ConnectAndDisconnectPassThroughTheStates) {
  EXPECT_EQ(session->state(), SessionState::Starting);
  ASSERT_TRUE(connect(plain("kvx-states")));
  EXPECT_EQ(session->state(), SessionState::Connected);
  EXPECT_FALSE(session->lastError());
  HandlerResult r;
  session->disconnect(r.handler());
  ASSERT_TRUE(r.wait());
  EXPECT_FALSE(r.error);
  ASSERT_TRUE(waitFor([&] { return probe->seen().size() >= 6; }));
  EXPECT_EQ(probe->seen(), (std::vector<SessionState>{SessionState::Starting, SessionState::Connecting,
                                                      SessionState::Connected, SessionState::Closing,
                                                      SessionState::Closed, SessionState::Starting}));
}

// The children the app starts (the web engine's processes among them) inherit no socket of
// the process: once connected, every socket is close-on-exec, the client library's too.
TEST_F(MQTTSessionTest, OnceConnectedNoSocketIsInherited) {
  ASSERT_TRUE(connect(plain("kvx-cloexec")));
  DIR* dir = ::opendir("/proc/self/fd");
  ASSERT_TRUE(dir);
  int sockets = 0;
  while (dirent* e = ::readdir(dir)) {
    int fd = std::atoi(e->d_name);
    struct stat st;
    if (fd <= 2 || fd == ::dirfd(dir) || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    ++sockets;
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "socket fd " << fd;
  }
  ::closedir(dir);
  EXPECT_GT(sockets, 0);
}

TEST_F(MQTTSessionTest, CredentialsAreCheckedOnBothListeners) {
  struct Case {
    const char* name;
    bool tls;
    std::optional<std::string> pass;
    bool trustCa;
    bool ok;
  };
  const Case cases[] = {
      {"plain, right password", false, mqtt::MosquittoTestServer::kPassword, false, true},
      {"plain, wrong password", false, std::string("wrong"), false, false},
      {"tls, right password", true, mqtt::MosquittoTestServer::kPassword, true, true},
      {"tls, untrusted broker", true, mqtt::MosquittoTestServer::kPassword, false, false},
      {"tls, no credentials", true, std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = plain(std::string("kvx-auth-") + c.name);
    p.tls = c.tls;
    p.port = c.tls ? broker->tlsPort() : broker->port();
    p.auth = c.pass.has_value();
    p.user = mqtt::MosquittoTestServer::kUser;
    p.pass = c.pass;
    mqtt::SecurityPolicy policy;
    if (c.trustCa) policy.caFile = broker->caFile();
    p.securityPolicy = policy;
    auto s = mqtt::SessionManager::create();
    HandlerResult r;
    s->connectTo(p, r.handler());
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(!r.error, c.ok) << (r.error ? r.error->description : "");
    EXPECT_EQ(s->state(), c.ok ? SessionState::Connected : SessionState::Error);
    if (!c.ok) {
      ASSERT_TRUE(s->lastError());
      EXPECT_FALSE(s->lastError()->description.empty());
    }
    HandlerResult d;
    s->disconnect(d.handler());
    d.wait();
  }
}

TEST_F(MQTTSessionTest, SubscribedTopicsArriveAndPublicationsAreDelivered) {
  if (!broker->clientsInstalled()) GTEST_SKIP() << "mosquitto_pub/mosquitto_sub are not installed";
  ASSERT_TRUE(connect(plain("kvx-sub")));
  HandlerResult sub;
  session->subscribe({{"kvx/news", 1}, {"kvx/alerts", 0}}, sub.subscribeHandler());
  ASSERT_TRUE(sub.wait());
  EXPECT_FALSE(sub.error);
  EXPECT_EQ(sub.granted.size(), 2u);
  ASSERT_TRUE(broker->publish("kvx/news", "{\"a\":1}"));
  ASSERT_TRUE(waitFor([&] { return probe->messageCount() >= 1; }));
  {
    std::lock_guard<std::mutex> l(probe->mu);
    EXPECT_EQ(probe->messages[0], std::make_pair(std::string("kvx/news"), std::string("{\"a\":1}")));
  }
  // Our own publication on a subscribed topic comes back, and the broker acknowledges it.
  HandlerResult pub;
  int id = session->publish({'h', 'i'}, "kvx/alerts", false, 1, pub.handler());
  EXPECT_GT(id, 0);
  ASSERT_TRUE(pub.wait());
  EXPECT_FALSE(pub.error);
  ASSERT_TRUE(waitFor([&] { return probe->messageCount() >= 2; }));
  HandlerResult unsub;
  session->unsubscribe({"kvx/news"}, unsub.handler());
  ASSERT_TRUE(unsub.wait());
  EXPECT_FALSE(unsub.error);
}

TEST_F(MQTTSessionTest, NothingToSubscribeOrNoConnectionIsAnError) {
  HandlerResult none;
  session->subscribe({}, none.subscribeHandler());
  ASSERT_TRUE(none.wait());
  EXPECT_TRUE(none.error);
  HandlerResult offline;
  session->subscribe({{"kvx/x", 1}}, offline.subscribeHandler());
  ASSERT_TRUE(offline.wait());
  EXPECT_TRUE(offline.error);
  HandlerResult pub;
  EXPECT_EQ(session->publish({'x'}, "kvx/x", false, 1, pub.handler()), 0);
  ASSERT_TRUE(pub.wait());
  EXPECT_TRUE(pub.error);
}

TEST_F(MQTTSessionTest, TakeoverByTheSameClientIdClosesTheOldConnectionAndSendsItsWill) {
  if (!broker->clientsInstalled()) GTEST_SKIP() << "mosquitto_pub/mosquitto_sub are not installed";
  pid_t sub = broker->startSubscriber("offline", "will.txt");
  ASSERT_GT(sub, 0);
  // The subscriber is ready once a probe publication reaches it.
  ASSERT_TRUE(waitFor([&] {
    broker->publish("offline", "ready", 1, "kvx-probe");
    return !broker->subscriberLines("will.txt").empty();
  }));
  auto p = plain("kvx-takeover");
  p.will = true;
  p.willTopic = "offline";
  p.willMsg = {'o', 'f', 'f', 'l', 'i', 'n', 'e'};
  p.willQos = 1;
  ASSERT_TRUE(connect(p));
  probe->clear();
  auto other = mqtt::SessionManager::create();
  HandlerResult r;
  other->connectTo(plain("kvx-takeover"), r.handler());
  ASSERT_TRUE(r.wait());
  EXPECT_FALSE(r.error);
  ASSERT_TRUE(waitFor([&] { return probe->seen().size() >= 2; }));
  EXPECT_EQ(probe->seen(), (std::vector<SessionState>{SessionState::ClosedByBroker, SessionState::Starting}));
  EXPECT_TRUE(waitFor([&] {
    auto lines = broker->subscriberLines("will.txt");
    return std::find(lines.begin(), lines.end(), "offline") != lines.end();
  }));
  broker->stopSubscriber(sub);
  HandlerResult d;
  other->disconnect(d.handler());
  d.wait();
}

TEST_F(MQTTSessionTest, AStoppedBrokerIsRetriedWithAGrowingWait) {
  gcd::TestClockScope clock;
  ASSERT_TRUE(connect(plain("kvx-retry")));
  broker->stop();
  ASSERT_TRUE(waitFor([&] { return probe->saw(SessionState::ClosedByBroker); }));
  ASSERT_TRUE(waitFor([&] { return session->state() == SessionState::Starting; }));
  HandlerResult r;
  session->connectToLast(r.handler());
  ASSERT_TRUE(r.wait());
  EXPECT_TRUE(r.error);
  EXPECT_EQ(session->state(), SessionState::Error);
  EXPECT_DOUBLE_EQ(session->retryInterval(), 2.0);  // the first retry waits 1 s, the next 2 s
  probe->clear();
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor([&] { return probe->seen().size() >= 3 && session->state() == SessionState::Error; }));
  EXPECT_EQ(probe->seen(),
            (std::vector<SessionState>{SessionState::Starting, SessionState::Connecting, SessionState::Error}));
  EXPECT_DOUBLE_EQ(session->retryInterval(), 4.0);
  ASSERT_TRUE(broker->start());
  clock.advance(std::chrono::seconds(1));  // not yet: the wait is 2 s now
  EXPECT_EQ(session->state(), SessionState::Error);
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor([&] { return session->state() == SessionState::Connected; }));
  EXPECT_DOUBLE_EQ(session->retryInterval(), 1.0);
}

using StoppedBroker = kvx::testing::StoppedProcess;

// A broker that hangs is found by its unanswered probe, in probeInterval + probeDeadline,
// long before the keep-alive would; the session closes that connection and is connected
// again once the broker answers. While it answers, the probes change nothing.
TEST_F(MQTTSessionTest, AHungBrokerMissesItsProbeAndTheSessionComesBackWhenItWakes) {
  gcd::TestClockScope clock;
  mqtt::SessionSettings settings;
  settings.probeInterval = 10;
  settings.probeDeadline = 5;
  session = mqtt::SessionManager::create(settings);
  session->setDelegate(probe);
  auto p = probe;
  session->addStateObserver([p](SessionState s) { p->record(s); }, false);
  auto params = plain("kvx-hung");
  params.keepalive = 200;
  ASSERT_TRUE(connect(params));
  // Answered: the connection stays and the next probe follows 10 s after the answer. (The
  // clock stops at each probe: the answer comes over the network, in real time.)
  clock.advance(std::chrono::seconds(10));
  ASSERT_TRUE(waitFor([&] { return session->probesAnswered() == 1; }));
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(session->state(), SessionState::Connected);
  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(waitFor([&] { return session->probesAnswered() == 2; }));
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(session->state(), SessionState::Connected);
  probe->clear();
  {
    StoppedBroker hung(broker->pid());
    ASSERT_TRUE(hung.stopped());
    clock.advance(std::chrono::seconds(5));  // the third probe
    clock.advance(std::chrono::seconds(4));
    EXPECT_EQ(session->state(), SessionState::Connected);  // its deadline is not yet
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitFor([&] { return probe->saw(SessionState::Error); }));
    ASSERT_TRUE(session->lastError());
    EXPECT_EQ(session->lastError()->domain, "POSIX");
    EXPECT_EQ(session->lastError()->code, ENOTCONN);
    EXPECT_EQ(session->probesAnswered(), 2u);
  }
  clock.advance(std::chrono::seconds(1));  // the first retry
  // (Beyond the client's 10 s for a connect: a busy broker just woken may take its time.)
  // The observers hear of each state on the session's queue, after it is set: the wait is for
  // the observer's word, not the state.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return probe->saw(SessionState::Connected); }, std::chrono::seconds(30)))
      << int(session->state()) << " " << (session->lastError() ? session->lastError()->description : "");
  EXPECT_EQ(probe->seen(), (std::vector<SessionState>{SessionState::Error, SessionState::Starting,
                                                      SessionState::Connecting, SessionState::Connected}));
  // The new connection is probed as the first was.
  clock.advance(std::chrono::seconds(10));
  EXPECT_TRUE(waitFor([&] { return session->probesAnswered() == 3; }));
}

// In the background nothing is probed; back in the foreground the probes start again.
TEST_F(MQTTSessionTest, TheBackgroundIsNotProbed) {
  gcd::TestClockScope clock;
  mqtt::SessionSettings settings;
  settings.probeInterval = 10;
  session = mqtt::SessionManager::create(settings);
  ASSERT_TRUE(connect(plain("kvx-probe-background")));
  session->applicationDidEnterBackground();
  clock.advance(std::chrono::seconds(30));
  // A probe sent in the advance would be answered before this unsubscription, which the
  // broker answers in order.
  HandlerResult r;
  session->unsubscribe({"kvx/none"}, r.handler());
  ASSERT_TRUE(r.wait());
  EXPECT_EQ(session->probesAnswered(), 0u);
  session->applicationDidBecomeActive();
  clock.advance(std::chrono::seconds(10));
  EXPECT_TRUE(waitFor([&] { return session->probesAnswered() == 1; }));
}

// A connection the broker closed (it ended) is made again by the session itself, after the
// first retry wait, once the broker is back.
TEST_F(MQTTSessionTest, AConnectionTheBrokerClosedIsMadeAgain) {
  gcd::TestClockScope clock;
  ASSERT_TRUE(connect(plain("kvx-again")));
  broker->stop();
  ASSERT_TRUE(waitFor([&] { return probe->saw(SessionState::ClosedByBroker); }));
  ASSERT_TRUE(waitFor([&] { return session->state() == SessionState::Starting; }));
  ASSERT_TRUE(broker->start());
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor([&] { return session->state() == SessionState::Connected; }));
}

TEST(MQTTSessionRetry, TheWaitDoublesUpToSixtyFourSeconds) {
  gcd::TestClockScope clock;
  auto session = mqtt::SessionManager::create();
  mqtt::ConnectParams p;
  p.host = "127.0.0.1";
  p.port = 1;  // nothing listens there
  p.clientId = "kvx-nowhere";
  std::atomic<int> errors{0};
  session->addStateObserver(
      [&](SessionState s) {
        if (s == SessionState::Error) ++errors;
      },
      false);
  session->connectTo(p, nullptr);
  // After each failure: the wait the next failure will use; the clock moves by the present one.
  double wait = 1;
  std::vector<double> next;
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return errors.load() > i; }, std::chrono::seconds(10)));
    next.push_back(session->retryInterval());
    clock.advance(gcd::seconds(wait));
    wait = next.back();
  }
  EXPECT_EQ(next, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64, 64}));
  // A connect that reaches no broker is "not connected", the client's words kept.
  ASSERT_TRUE(session->lastError());
  EXPECT_EQ(session->lastError()->domain, "POSIX");
  EXPECT_EQ(session->lastError()->code, ENOTCONN);
  EXPECT_FALSE(session->lastError()->description.empty());
  HandlerResult d;
  session->disconnect(d.handler());
  ASSERT_TRUE(d.wait());
}

}  // namespace
