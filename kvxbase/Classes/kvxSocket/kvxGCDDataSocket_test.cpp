#include "kvxGCDDataSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string_view>
#include <thread>

#include "dispatch/Clock.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxChannelActions.h"
#include "kvxMobileInitParams.h"
#include "SimServer.h"
#include "kvxSocketTestPeer.h"
#include "kvx_testing.h"
#include "net/HttpMessage.h"
#include "net/ProxySettings.h"

using namespace kvxtest;
using namespace std::chrono_literals;

namespace {

const bool kGCDDataSocketReset = kvx::testing::registerReset("kvxGCDDataSocket", [] {
  g_nConnectMode.store(0);
  g_bSupportSM2.store(false);
  g_bTestServerMode.store(false);
  kvxSetReachabilityMonitor(nullptr);
  kvxChannelTokenTable::shared().clear();
  kvxResetFrameLimits();
  kvxMobileInitParams::resetForTests();
  kvxCommChannel::setShareProvider(nullptr);
  kvxSM2Object::resetForTests();
  kvxHTTPSendData::resetForTests();
  net::resetSystemProxySettingsForTesting();
  ns::resetLogForTests();
});

bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

// Thread-safe log of what the server saw.
struct Seen {
  std::mutex m;
  std::vector<Request2013> requests;
  std::vector<Bytes> raw;
  std::atomic<int> connections{0};
  void add(const Request2013& r, const Bytes& b) {
    std::lock_guard<std::mutex> lock(m);
    requests.push_back(r);
    raw.push_back(b);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(m);
    return requests.size();
  }
};

class DataSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nConnectMode.store(1);
    if (getenv("KVX_TRACE")) ns::setLogFlags(0x2f);
  }
  std::shared_ptr<TestChannel> channel(uint16_t port, int32_t session = 1) {
    return TestChannel::make(session, "127.0.0.1", port);
  }
};

// Answers every request with its own request number and the field "echo" = field "q".
void echoServer(int fd, Seen& seen, bool compress) {
  seen.connections++;
  WireFrame f;
  while (readFrame(fd, f, 10000)) {
    if (f.body.empty()) continue;  // keep-alive probe
    Request2013 r;
    if (!parse2013(f.body, r)) return;
    seen.add(r, f.body);
    Bytes a = answer2013(r.action, r.reqno, "", {{"ErrorNo", "0"}, {"echo", field(r, "q")}}, compress);
    if (!net::testing::sendAll(fd, a.data(), a.size())) return;
  }
}

// Every frame the server reads, whole (magic, length, body), in order.
struct FrameLog {
  std::mutex m;
  std::vector<Bytes> all;
  void serve(int fd) {
    WireFrame f;
    while (readFrame(fd, f)) {
      Bytes whole{f.magic[0], f.magic[1]};
      add32(whole, uint32_t(f.body.size()));
      whole.insert(whole.end(), f.body.begin(), f.body.end());
      std::lock_guard<std::mutex> lock(m);
      all.push_back(std::move(whole));
    }
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(m);
    return all.size();
  }
  std::vector<Bytes> frames() {
    std::lock_guard<std::mutex> lock(m);
    return all;
  }
};

// A frame written by a test after some step: whatever the socket wrote before it reaches the
// server first.
Bytes markerFrame() { return answer2013(7, "1=1", "", {{"k", "marker"}}); }

TEST_F(DataSocketTest, RequestOutAnswerBackOnTheMainQueue) {
  for (bool compress : {false, true}) {
    Seen seen;
    net::testing::LoopbackServer server([&](int fd) { echoServer(fd, seen, compress); });
    auto ch = channel(server.port());
    auto rec = std::make_shared<Receiver>();
    ch->addObj(rec);
    ASSERT_TRUE(ch->socket->onConnect());
    ASSERT_TRUE(until([&] { return !ch->events.empty(); }));
    EXPECT_EQ(ch->events.front(), 2);
    EXPECT_TRUE(ch->socket->isConnected());

    std::string q = compress ? std::string(3000, 'q') : "small";
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*rec, 5)}, {"q", q}};
    EXPECT_EQ(ch->onSendDataAction("300", d, false), 2u);  // the first send has tag 2
    ASSERT_TRUE(until([&] { return !rec->answers.empty(); }));
    auto& a = rec->answers.front();
    EXPECT_TRUE(a->IsIphoneKey(rec->kvxReceiverKey(), 5));
    EXPECT_EQ(a->GetAction(), 300);
    EXPECT_EQ(a->GetByName("echo"), q);
    ASSERT_EQ(seen.count(), 1u);
    EXPECT_EQ(seen.requests[0].compressed, compress);
    EXPECT_EQ(seen.requests[0].action, 300);
  }
}

// A resendable request goes out once: sent with no connection it is written when the
// connection it opens is made; handed to a connection still being made it is not written
// again when that connection is made.
TEST_F(DataSocketTest, ResendableRequestIsWrittenOnceByTheConnectionItWasHandedTo) {
  for (bool connecting : {false, true}) {
    Seen seen;
    net::testing::LoopbackServer server([&](int fd) { echoServer(fd, seen, false); });
    auto ch = channel(server.port());
    auto rec = std::make_shared<Receiver>();
    ch->addObj(rec);
    if (connecting) {
      ASSERT_TRUE(ch->socket->onConnect());
    }
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*rec, 5)}, {"q", "kept"}, {"kvxIphoneReSend", "1"}};
    ch->onSendDataAction("300", d, false);
    ASSERT_TRUE(until([&] { return rec->answers.size() == 1; })) << connecting;
    // A later request on the same connection: whatever was written before it came first.
    ns::Dictionary later{{"Reqno", kvxMakeReqno(*rec, 6)}, {"q", "later"}};
    ch->onSendDataAction("301", later, false);
    ASSERT_TRUE(until([&] { return rec->answers.size() >= 2; })) << connecting;
    ASSERT_EQ(seen.count(), 2u) << connecting;
    EXPECT_EQ(seen.requests[0].action, 300);
    EXPECT_EQ(seen.requests[1].action, 301);
  }
}

// Two requests on the trade channel against a server whose answers carry the token given
// (their bodies made undecodable when asked): the tokens the server saw with each request.
std::vector<std::string> tokensSeenAfterAnAnswerWith(const std::string& token, bool undecodable) {
  Seen seen;
  net::testing::LoopbackServer server([&](int fd) {
    WireFrame f;
    while (readFrame(fd, f)) {
      Request2013 r;
      if (f.body.empty() || !parse2013(f.body, r)) continue;
      seen.add(r, f.body);
      Bytes a = answer2013(r.action, r.reqno, token, {{"x", "1"}});
      if (undecodable) a.back() ^= 0x33;
      net::testing::sendAll(fd, a.data(), a.size());
    }
  });
  auto ch = TestChannel::make(2, "127.0.0.1", server.port());
  ch->socket->onConnect();
  EXPECT_TRUE(until([&] { return !ch->events.empty(); }));
  ns::Dictionary d{{"Reqno", "1=1"}};
  ch->onSendDataAction("10", d, false);
  EXPECT_TRUE(until([&] { return ch->answers.size() == 1; }));
  ns::Dictionary d2{{"Reqno", "1=2"}};
  ch->onSendDataAction("11", d2, false);
  EXPECT_TRUE(until([&] { return seen.count() == 2; }));
  std::vector<std::string> out;
  for (auto& r : seen.requests) out.push_back(r.token);
  return out;
}

TEST_F(DataSocketTest, TokenOfAnAnswerTravelsWithTheNextRequest) {
  EXPECT_EQ(tokensSeenAfterAnAnswerWith("SESSION-1", false), (std::vector<std::string>{"", "SESSION-1"}));
}

// The token in an answer's head is the channel's from then on, even when the answer's body
// does not decode: the next request carries it.
TEST_F(DataSocketTest, TokenOfAnUndecodableAnswerStillTravelsWithTheNextRequest) {
  EXPECT_EQ(tokensSeenAfterAnAnswerWith("SESSION-2", true), (std::vector<std::string>{"", "SESSION-2"}));
  EXPECT_EQ(kvxChannelTokenTable::shared().get(2), ns::Data({'S', 'E', 'S', 'S', 'I', 'O', 'N', '-', '2'}));
}

TEST_F(DataSocketTest, FrameCutAtEveryByteBoundaryAndManyFramesInOneWrite) {
  Bytes one = answer2013(7, "1=1", "", {{"k", "value of the answer"}});
  std::atomic<bool> done{false};
  net::testing::LoopbackServer server([&](int fd) {
    // Each frame split in two at every position, then all frames in one write.
    for (size_t cut = 0; cut <= one.size(); ++cut) {
      net::testing::sendAll(fd, one.data(), cut);
      net::testing::sendAll(fd, one.data() + cut, one.size() - cut);
    }
    for (size_t i = 0; i < one.size(); ++i) net::testing::sendAll(fd, &one[i], 1);
    Bytes many;
    for (int i = 0; i < 20; ++i) many.insert(many.end(), one.begin(), one.end());
    net::testing::sendAll(fd, many.data(), many.size());
    done = true;
    char c;
    ::recv(fd, &c, 1, 0);
  });
  auto ch = channel(server.port());
  ch->socket->onConnect();
  size_t want = one.size() + 1 + 1 + 20;
  ASSERT_TRUE(until([&] { return ch->answers.size() == want; }, 10000ms)) << ch->answers.size();
  for (auto& a : ch->answers) EXPECT_EQ(a->GetByName("k"), "value of the answer");
}

TEST_F(DataSocketTest, ServerClosingMidFrameRetriesOnceThenAsksForTheNextAddress) {
  Bytes one = answer2013(7, "1=1", "", {{"k", "v"}});
  // One connection only: half a frame, then the server goes away (listener closed too),
  // so the one retry at the same address is refused.
  uint16_t port = 0;
  int listener = net::testing::listenLoopback(4, &port);
  std::thread server([&] {
    int fd = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    net::testing::sendAll(fd, one.data(), one.size() / 2);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  });
  std::atomic<int> asked{0};
  std::string object;
  auto token = ns::NotificationCenter::defaultCenter().addObserverForName(
      KVXNotifi_OnGetServerAddPort, ns::Value(), {}, [&](const ns::Notification& n) {
        object = n.object.stringValue();
        asked++;
      });
  auto ch = channel(port);
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return asked.load() == 1; }));
  server.join();
  EXPECT_EQ(object, "1");
  EXPECT_TRUE(ch->answers.empty());
  EXPECT_EQ(std::count(ch->events.begin(), ch->events.end(), 16), 0);
  EXPECT_EQ(ch->socket->getSoketNetWorkState(), 16u);
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

// A connect asked within the interval after the last attempt waits for the interval's end
// and is made then, once, whatever fraction of the interval was left (the wait is kept in
// whole nanoseconds, so it may fall a hair short of the interval as the clock measures it).
TEST_F(DataSocketTest, AConnectAskedWithinTheIntervalIsMadeOnceAtItsEnd) {
  gcd::TestClockScope clock;
  Seen seen;
  net::testing::LoopbackServer server([&](int fd) { echoServer(fd, seen, false); });
  LogLinesWith deferrals("连接过于频繁");
  auto ch = channel(server.port());
  auto connected = [&] { return until([&] { return ch->socket->isConnected(); }); };
  // Closed by the app (no reconnect of its own follows), the end seen by the socket.
  auto close = [&] {
    const int64_t losses = ch->socket->lossCount();
    ch->socket->onDisConnect();
    return until([&] { return ch->socket->lossCount() == losses + 1; });
  };
  // How far into the interval the connect is asked, in the clock's nanoseconds (at least a
  // microsecond before its end: the wait may be cut by a nanosecond).
  const int64_t offsets[] = {100000000, 333333333, 500000001, 666666667, 123456789, 987654321, 999999000, 1};
  int made = 0;
  for (int64_t offset : offsets) {
    SCOPED_TRACE(offset);
    const int deferred = deferrals.count();
    ASSERT_TRUE(ch->socket->onConnect());
    ASSERT_TRUE(connected());
    ++made;
    ASSERT_TRUE(close());
    const std::chrono::nanoseconds early(offset);
    clock.advance(early);
    EXPECT_FALSE(ch->socket->onConnect());  // within the interval: put off
    EXPECT_TRUE(ch->socket->isConnecting());
    EXPECT_FALSE(ch->socket->onConnect());  // one put-off attempt at a time
    // A microsecond before the end it is still waiting (the wait may be cut by a nanosecond).
    const auto rest = std::chrono::nanoseconds(std::chrono::seconds(1)) - early - std::chrono::microseconds(1);
    if (rest.count() > 0) {
      clock.advance(rest);
      EXPECT_FALSE(ch->socket->isConnected());
      EXPECT_TRUE(ch->socket->isConnecting());
    }
    clock.advance(std::chrono::nanoseconds(std::chrono::seconds(1)) - early - std::max(rest, std::chrono::nanoseconds(0)));
    ASSERT_TRUE(connected());
    ++made;
    EXPECT_EQ(deferrals.count() - deferred, 1);
    ASSERT_TRUE(close());
    clock.advance(std::chrono::seconds(2));  // the next round starts well past the interval
  }
  // Every attempt reached the server, and no other.
  EXPECT_TRUE(until([&] { return seen.connections.load() >= made; }));
  EXPECT_EQ(seen.connections.load(), made);
}

TEST_F(DataSocketTest, NetworkDownSendsEvent16) {
  net::Reachability::setStatusForTesting(net::NotReachable);
  kvxSetReachabilityMonitor(net::Reachability::reachabilityForInternetConnection());
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);  // nobody listens there now
  auto ch = channel(port);
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return !ch->events.empty(); }));
  EXPECT_EQ(ch->events.front(), 16);
  net::Reachability::resetForTesting();
}

TEST_F(DataSocketTest, ConnectPreconditions) {
  auto ch = TestChannel::make(1, "", 0);
  g_nConnectMode.store(0);
  EXPECT_FALSE(ch->socket->onConnect());
  EXPECT_EQ(ch->socket->getSoketNetWorkState(), 1u);
  ns::Data frame{1, 2, 3};
  EXPECT_EQ(ch->socket->SendDataToSocket(frame, false), 0u);
  g_nConnectMode.store(1);
  EXPECT_FALSE(ch->socket->onConnect());
  EXPECT_EQ(ch->socket->getSoketNetWorkState(), 2u);
}

TEST_F(DataSocketTest, FrameLongerThanTheCapClosesTheConnection) {
  std::atomic<bool> closed{false};
  net::testing::LoopbackServer server([&](int fd) {
    Bytes head{0xDD, 0x07};
    add32(head, 32u << 20);
    head.push_back(0);
    net::testing::sendAll(fd, head.data(), head.size());
    char c[64];
    while (::recv(fd, c, sizeof c, 0) > 0) {
    }
    closed = true;
  });
  auto ch = channel(server.port());
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return closed.load(); }));
}

TEST_F(DataSocketTest, UndecodableAnswerEndsTheRequestWithAnError) {
  net::testing::LoopbackServer server([&](int fd) {
    WireFrame f;
    while (readFrame(fd, f)) {
      Request2013 r;
      if (f.body.empty() || !parse2013(f.body, r)) continue;
      Bytes a = answer2013(r.action, r.reqno, "", {{"k", "v"}});
      a.back() ^= 0x33;  // the body no longer decodes
      net::testing::sendAll(fd, a.data(), a.size());
    }
  });
  auto ch = channel(server.port());
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return !ch->events.empty(); }));
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*rec, 9)}};
  ch->onSendDataAction("20", d, false);
  ASSERT_TRUE(until([&] { return !rec->answers.empty(); }));
  EXPECT_TRUE(rec->answers[0]->IsIphoneKey(rec->kvxReceiverKey(), 9));
  EXPECT_EQ(rec->answers[0]->GetErrorNo(), kvxUndecodableAnswerErrorNo);
}

TEST_F(DataSocketTest, KeepAliveProbeAtConnectAndEverySixtySeconds) {
  gcd::TestClockScope clock;
  std::mutex m;
  std::vector<Bytes> frames;
  net::testing::LoopbackServer server([&](int fd) {
    WireFrame f;
    while (readFrame(fd, f, 20000)) {
      std::lock_guard<std::mutex> lock(m);
      Bytes all{f.magic[0], f.magic[1], 0, 0, 0, 0};
      all.insert(all.end(), f.body.begin(), f.body.end());
      frames.push_back(all);
    }
  });
  auto count = [&] {
    std::lock_guard<std::mutex> lock(m);
    return frames.size();
  };
  auto ch = channel(server.port());
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return count() == 1; }));
  ch->socket->setupOnlineTimerWithTimeout(60);  // a second start keeps the one timer
  clock.advance(59s);
  // A frame written now reaches the server behind any probe written before it.
  const Bytes marker = markerFrame();
  ch->socket->SendDataToSocket(marker, false);
  ASSERT_TRUE(until([&] { return count() == 2; }));
  clock.advance(1s);
  ASSERT_TRUE(until([&] { return count() == 3; }));
  clock.advance(60s);
  ASSERT_TRUE(until([&] { return count() == 4; }));
  std::lock_guard<std::mutex> lock(m);
  const Bytes probe{0xDD, 0x07, 0, 0, 0, 0};
  Bytes seenMarker = probe;  // as recorded: magic, a zero length, the body
  seenMarker.insert(seenMarker.end(), marker.begin() + 6, marker.end());
  EXPECT_EQ(frames, (std::vector<Bytes>{probe, seenMarker, probe, probe}));
}

TEST_F(DataSocketTest, KeepAliveRequestOfTheChannelWhenConfigured) {
  struct Owner : kvxSocketDataDelegate {
    std::atomic<int> online{0};
    std::optional<bool> OnRequestOnline() override {
      online++;
      return true;
    }
  };
  kvxMobileInitParams::getShareInstance()->setG_nsOnLineAction(kvxActionKeepAlive);
  FrameLog log;
  net::testing::LoopbackServer server([&](int fd) { log.serve(fd); });
  auto owner = std::make_shared<Owner>();
  auto s = kvxGCDDataSocket::create(owner, 1);
  s->setHost("127.0.0.1", server.port());
  s->onConnect();
  ASSERT_TRUE(until([&] { return owner->online.load() == 1; }));
  // The first frame the server reads is one written after the connect step: no probe.
  const Bytes marker = markerFrame();
  s->SendDataToSocket(marker, false);
  ASSERT_TRUE(until([&] { return log.count() >= 1; }));
  EXPECT_EQ(log.frames(), std::vector<Bytes>{marker});
  s->freeDataSocket();
}

TEST_F(DataSocketTest, LoadBalancingChannelAsksForItsRequestAndSendsNoProbe) {
  struct Owner : kvxSocketDataDelegate {
    std::atomic<int> jh{0};
    std::optional<bool> OnRequestJH() override {
      jh++;
      return true;
    }
  };
  FrameLog log;
  net::testing::LoopbackServer server([&](int fd) { log.serve(fd); });
  auto owner = std::make_shared<Owner>();
  auto s = kvxGCDDataSocket::create(owner, 8);
  s->setHost("127.0.0.1", server.port());
  s->onConnect();
  ASSERT_TRUE(until([&] { return owner->jh.load() == 1; }));
  const Bytes marker = markerFrame();
  s->SendDataToSocket(marker, false);
  ASSERT_TRUE(until([&] { return log.count() >= 1; }));
  EXPECT_EQ(log.frames(), std::vector<Bytes>{marker});
  s->freeDataSocket();
}

TEST_F(DataSocketTest, LinkStateNotifications) {
  std::vector<int64_t> flags;
  auto token = ns::NotificationCenter::defaultCenter().addObserverForName(
      kvxSocketLinkstate, ns::Value(), {}, [&](const ns::Notification& n) {
        if (n.object["session"].integerValue() == 4) flags.push_back(n.object["sessionflag"].integerValue());
      });
  Seen seen;
  net::testing::LoopbackServer server([&](int fd) { echoServer(fd, seen, false); });
  auto ch = channel(server.port(), 4);
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return flags.size() >= 2; }));
  EXPECT_EQ(flags[0], 4);
  EXPECT_EQ(flags[1], 8);
  size_t before = flags.size();
  ch->socket->freeDataSocket();
  // Notices go through the socket's queue to the main queue: both drained, nothing came.
  gcd::sync(ch->socket->dataSocketQueue(), [] {});
  gcd::drainMainQueue();
  EXPECT_EQ(flags.size(), before);  // the last change to 1 is not announced
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

// A connection closed for its silent server is made again and told as connecting until the
// server sends; its first bytes tell it up even when they are only the bare head answering
// the keep-alive probe, which the cutter holds until more bytes come.
TEST_F(DataSocketTest, AfterASilentServerTheBareAnswerToTheProbeTellsItUp) {
  std::vector<int64_t> flags;
  auto token = ns::NotificationCenter::defaultCenter().addObserverForName(
      kvxSocketLinkstate, ns::Value(), {}, [&](const ns::Notification& n) {
        if (n.object["session"].integerValue() == 2) flags.push_back(n.object["sessionflag"].integerValue());
      });
  std::atomic<int> connections{0};
  std::atomic<bool> answer{false};
  net::testing::LoopbackServer server([&](int fd) {
    const int n = ++connections;
    WireFrame f;
    while (readFrame(fd, f, 10000)) {
      if (n < 2 || !f.body.empty()) continue;
      // The second connection's probe: answered once the test says so.
      for (int i = 0; i < 1000 && !answer.load(); ++i) std::this_thread::sleep_for(10ms);
      const Bytes head{0xDD, 0x07, 0, 0, 0, 0};
      if (!net::testing::sendAll(fd, head.data(), head.size())) return;
    }
  });
  auto ch = channel(server.port(), 2);
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return !flags.empty() && flags.back() == kvxGCDDataSocket::kConnected; }));
  ch->socket->dropUnanswered();
  ASSERT_TRUE(until([&] { return connections.load() == 2 && ch->socket->isConnected(); }));
  gcd::sync(ch->socket->dataSocketQueue(), [] {});
  gcd::drainMainQueue();
  EXPECT_TRUE(ch->socket->awaitingServer());
  EXPECT_EQ(flags.back(), int64_t{kvxGCDDataSocket::kConnecting | kvxGCDDataSocket::kReconnect});
  answer = true;
  EXPECT_TRUE(until([&] { return flags.back() == kvxGCDDataSocket::kConnected; }));
  EXPECT_FALSE(ch->socket->awaitingServer());
  EXPECT_EQ(ch->socket->getSoketNetWorkState(), uint32_t{kvxGCDDataSocket::kConnected});
  ch->socket->freeDataSocket();
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

// A connection lost while the socket's queue is busy, and made again (a send finding the
// socket closed) before that queue hears of the loss: the late report of the old
// connection's end is not the new connection's failure. The new one is told connected,
// sends its keep-alive probe, and no other connection is made.
TEST_F(DataSocketTest, ALossHeardAfterTheNextConnectionWasMadeLeavesThatConnectionUp) {
  gcd::TestClockScope clock;
  std::atomic<int> connections{0}, probes{0};
  std::promise<void> drop;
  std::shared_future<void> dropped = drop.get_future().share();
  net::testing::LoopbackServer server([&](int fd) {
    const int n = ++connections;
    if (n == 1) {
      dropped.wait();
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
    WireFrame f;
    while (readFrame(fd, f, 10000))
      if (f.body.empty()) ++probes;
  });
  auto ch = channel(server.port(), 2);
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return ch->socket->getSoketNetWorkState() == kvxGCDDataSocket::kConnected; }));
  clock.advance(std::chrono::seconds(2));  // past the interval between connects

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  gcd::async(ch->socket->dataSocketQueue(), [released] { released.wait(); });
  drop.set_value();
  ASSERT_TRUE(until([&] { return ch->socket->isDisConnected(); }));
  EXPECT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return connections.load() == 2; }));
  release.set_value();

  EXPECT_TRUE(until([&] { return ch->socket->getSoketNetWorkState() == kvxGCDDataSocket::kConnected; }))
      << ch->socket->getSoketNetWorkState();
  EXPECT_TRUE(until([&] { return probes.load() >= 1; }));
  // A reconnect the late report might have put off would be due by now.
  clock.advance(std::chrono::seconds(2));
  gcd::sync(ch->socket->dataSocketQueue(), [] {});
  gcd::drainMainQueue();
  EXPECT_EQ(ch->socket->getSoketNetWorkState(), uint32_t{kvxGCDDataSocket::kConnected});
  EXPECT_EQ(connections.load(), 2);
  ch->socket->freeDataSocket();
}

// Frames that arrive together reach the main queue in their order, each frame's link state
// before its answer and after the previous frame's answer.
TEST_F(DataSocketTest, EachFramesLinkStateComesBeforeItsAnswerOnTheMainQueue) {
  std::vector<size_t> answersAtLinkState;  // main queue
  std::shared_ptr<TestChannel> ch;
  auto token = ns::NotificationCenter::defaultCenter().addObserverForName(
      kvxSocketLinkstate, ns::Value(), {}, [&](const ns::Notification& n) {
        if (ch && n.object["session"].integerValue() == 4 && n.object["sessionflag"].integerValue() == 8)
          answersAtLinkState.push_back(ch->answers.size());
      });
  constexpr size_t kFrames = 5;
  net::testing::LoopbackServer server([&](int fd) {
    WireFrame f;
    do {
      if (!readFrame(fd, f, 10000)) return;
    } while (f.body.empty());  // the keep-alive probe of the connect
    Bytes together;
    for (size_t i = 0; i < kFrames; ++i) {
      Bytes one = answer2013(7, "1=" + std::to_string(i), "", {{"k", std::to_string(i)}});
      together.insert(together.end(), one.begin(), one.end());
    }
    net::testing::sendAll(fd, together.data(), together.size());
    char c;
    ::recv(fd, &c, 1, 0);
  });
  ch = channel(server.port(), 4);
  ch->socket->onConnect();
  ASSERT_TRUE(until([&] { return !ch->events.empty(); }));
  gcd::sync(ch->socket->dataSocketQueue(), [] {});
  gcd::drainMainQueue();
  answersAtLinkState.clear();
  ch->socket->SendDataToSocket(markerFrame(), false);
  ASSERT_TRUE(until([&] { return ch->answers.size() == kFrames; }));
  gcd::sync(ch->socket->dataSocketQueue(), [] {});
  gcd::drainMainQueue();
  EXPECT_EQ(answersAtLinkState, (std::vector<size_t>{0, 1, 2, 3, 4}));
  for (size_t i = 0; i < kFrames; ++i) EXPECT_EQ(ch->answers[i]->GetByName("k"), std::to_string(i));
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(DataSocketTest, ProxyModePostsEachFrameToTheHttpEndpoint) {
  net::setSystemProxySettingsForTesting(net::ProxySettings{});
  g_nConnectMode.store(2);
  std::mutex m;
  net::HttpRequest seenReq;
  std::atomic<bool> got{false};
  net::testing::LoopbackServer server([&](int fd) {
    net::HttpRequestParser parser;
    uint8_t buf[4096];
    while (!parser.complete() && !parser.failed() && net::testing::waitReadable(fd, 5000)) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      parser.feed(buf, size_t(k));
    }
    if (!parser.complete()) return;
    net::HttpRequest req = parser.take();
    Request2013 r;
    Bytes body(req.body.begin(), req.body.begin() + 0);
    WireFrame f;
    if (req.body.size() >= 6) f.body.assign(req.body.begin() + 6, req.body.end());
    parse2013(f.body, r);
    {
      std::lock_guard<std::mutex> lock(m);
      seenReq = req;
    }
    got = true;
    net::HttpResponse resp(200);
    resp.body = answer2013(r.action, r.reqno, "", {{"via", "proxy"}});
    resp.headers.set("Content-Length", std::to_string(resp.body.size()));
    resp.headers.set("Connection", "close");
    Bytes out = resp.serialize();
    net::testing::sendAll(fd, out.data(), out.size());
  });
  auto ch = channel(server.port());
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  EXPECT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return !ch->events.empty(); }));
  EXPECT_EQ(ch->events[0], 2);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*rec, 3)}};
  EXPECT_NE(ch->onSendDataAction("500", d, false), 0u);
  ASSERT_TRUE(until([&] { return !rec->answers.empty(); }, 10000ms));
  EXPECT_EQ(rec->answers[0]->GetByName("via"), "proxy");
  std::lock_guard<std::mutex> lock(m);
  std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(seenReq.method, "POST");
  EXPECT_EQ(seenReq.headers.get("Host"), hostPort);
  EXPECT_EQ(seenReq.headers.get("X-Online-Host"), "http://" + hostPort);
  EXPECT_EQ(seenReq.headers.get("Content-Type"), "application/octet-stream");
  ASSERT_GE(seenReq.body.size(), 2u);
  EXPECT_EQ(seenReq.body[0], 0xDD);
  EXPECT_EQ(seenReq.body[1], 0x07);
}

// A proxy reply longer than one frame of the longest accepted length fails its request
// while it arrives, instead of being collected whole; the next request goes through.
TEST_F(DataSocketTest, ProxyReplyStopsAtTheFrameLengthCap) {
  net::setSystemProxySettingsForTesting(net::ProxySettings{});
  g_nConnectMode.store(2);
  kvxFrameLimits limits;
  limits.maxFrameLength = 4096;
  kvxSetFrameLimits(limits);
  std::mutex m;
  std::vector<std::string> lines;
  ns::setLogToStderr(false);
  ns::setLogFlags(0x22);
  ns::setLogSink([&](std::string_view line) {
    std::lock_guard<std::mutex> lock(m);
    lines.emplace_back(line);
  });
  auto logged = [&](const std::string& text) {
    std::lock_guard<std::mutex> lock(m);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  kvxsim::Options o;
  o.compress = false;
  kvxsim::Server sim(o);
  ASSERT_TRUE(sim.start());
  sim.onFunction(500, [](const kvxsim::Request& r) {
    size_t n = r.fields.get("big").text() == "1" ? 64 * 1024 : 10;
    return kvxsim::Answer::reply({{"payload", std::string(n, 'p')}});
  });
  auto ch = channel(sim.port());
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  EXPECT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return !ch->events.empty(); }));
  ns::Dictionary big{{"Reqno", kvxMakeReqno(*rec, 1)}, {"big", "1"}};
  EXPECT_NE(ch->onSendDataAction("500", big, false), 0u);
  ASSERT_TRUE(until([&] { return logged("proxy request failed: reply longer than 4102 bytes"); }, 10000ms));
  ns::Dictionary small{{"Reqno", kvxMakeReqno(*rec, 2)}, {"big", "0"}};
  EXPECT_NE(ch->onSendDataAction("500", small, false), 0u);
  ASSERT_TRUE(until([&] { return !rec->answers.empty(); }, 10000ms));
  ASSERT_EQ(rec->answers.size(), 1u);
  EXPECT_TRUE(rec->answers[0]->IsIphoneKey(rec->kvxReceiverKey(), 2));
  EXPECT_EQ(rec->answers[0]->GetByName("payload"), std::string(10, 'p'));
  EXPECT_FALSE(logged("frame length beyond the limit"));
}

TEST(kvxCheckProxyMode, FollowsTheSystemSettings) {
  net::ProxySettings on;
  on.httpEnable = 1;
  net::setSystemProxySettingsForTesting(on);
  kvxCheckProxyMode();
  EXPECT_EQ(g_nConnectMode.load(), 2);
  net::ProxySettings off;
  off.httpEnable = 0;
  net::setSystemProxySettingsForTesting(off);
  char host[256] = "x";
  uint16_t port = 9;
  EXPECT_FALSE(GetHTTPSProxySetting(host, sizeof host, &port));
  EXPECT_EQ(host[0], 0);
  EXPECT_EQ(port, 0);
  kvxCheckProxyMode();
  EXPECT_EQ(g_nConnectMode.load(), 1);
  net::setSystemProxySettingsForTesting(net::ProxySettings{});  // no entry: untouched
  host[0] = 'y';
  port = 7;
  EXPECT_FALSE(GetHTTPSProxySetting(host, sizeof host, &port));
  EXPECT_EQ(host[0], 'y');
  EXPECT_EQ(port, 7);
}

TEST(kvxChannelIndexOfBit, Values) {
  EXPECT_EQ(kvxChannelIndexOfBit(0x10), 4);
  EXPECT_EQ(kvxChannelIndexOfBit(3), 1);
  EXPECT_EQ(kvxChannelIndexOfBit(6), 2);
  EXPECT_EQ(kvxChannelIndexOfBit(0), -1);
  EXPECT_EQ(kvxChannelIndexOfBit(-8), -1);
}

}  // namespace
