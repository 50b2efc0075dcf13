/*
 * Drives AsyncSocket over real loopback connections and checks which callbacks come, in what
 * order, on which queue and with which error. A Recorder is the delegate in most tests: its hooks
 * start the next read or write from inside a callback, and its counters are what the test waits
 * on. Waiting goes through pumpUntil, which runs the main loop until a condition holds, while
 * settle gives an unwanted extra callback its chance to show up before a count is checked.
 * Time-out tests hold a TestClockScope and move the clock by hand, after making sure that the
 * operation has started. The TLS tests share TlsPair, which sets up a listener and a client and
 * leaves the outcome to the test.
 */
#include "AsyncSocket.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "TestServers.h"
#include "TestSupport.h"
#include "dispatch/Clock.h"
#include "foundation/Log.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;

// Upper bound on a wait, not a delay: a passing test goes on as soon as its condition holds.
constexpr auto kAsyncSocketLimit = 10s;

// Records every callback; lives on the main queue (the delegate queue of these tests
// unless a test says otherwise).
struct Recorder : AsyncSocketDelegate {
  // check() compares against this queue, so a test that gives the socket another delegate queue
  // must store the same one here, or allOnQueue turns false.
  gcd::QueuePtr queue = gcd::mainQueue();
  // Atomic because the case it detects is a callback on a wrong thread, which would write it while
  // the test reads it. Once false it stays false.
  std::atomic<bool> allOnQueue{true};
  // Connects and disconnects in order of arrival. Reads appear here when a test's onRead hook adds
  // them.
  std::vector<std::string> log;
  std::string received;
  std::vector<int64_t> readTags, writeTags;
  int connects = 0, disconnects = 0, reads = 0, secured = 0;
  std::optional<SocketError> error;
  bool rearm = false;  // queue the next read after each read
  // Starts at 100 so that reads queued by rearm can be told from the first read, which a test
  // queues itself under another tag.
  int64_t nextReadTag = 100;
  // Strong references: they keep accepted sockets alive as long as the recorder. This makes no
  // cycle, since a socket holds its delegate weakly.
  std::vector<AsyncSocketPtr> accepted;
  std::function<void(const AsyncSocketPtr&)> onConnect;
  std::function<void(const AsyncSocketPtr&)> onAccept;
  std::function<void(const AsyncSocketPtr&)> onSecure;
  std::function<void(const AsyncSocketPtr&, const Bytes&)> onRead;

  void check() {
    if (!gcd::isCurrent(queue)) allOnQueue = false;
  }
  void socketDidConnectToHost(const AsyncSocketPtr& s, const std::string& host, uint16_t) override {
    check();
    ++connects;
    log.push_back("connect " + host);
    if (onConnect) onConnect(s);
  }
  // The counters are updated before the hook runs, so onRead sees a count that includes this read.
  // The next read is queued after the hook, hence behind whatever the hook wrote or closed.
  void socketDidReadData(const AsyncSocketPtr& s, const Bytes& data, int64_t tag) override {
    check();
    ++reads;
    readTags.push_back(tag);
    received.append(data.begin(), data.end());
    if (onRead) onRead(s, data);
    if (rearm) s->readDataWithTimeout(-1, nextReadTag++);
  }
  void socketDidWriteData(const AsyncSocketPtr&, int64_t tag) override {
    check();
    writeTags.push_back(tag);
  }
  void socketDidSecure(const AsyncSocketPtr& s) override {
    check();
    ++secured;
    if (onSecure) onSecure(s);
  }
  void socketDidAcceptNewSocket(const AsyncSocketPtr&, const AsyncSocketPtr& a) override {
    check();
    accepted.push_back(a);
    if (onAccept) onAccept(a);
  }
  // Keeps the error of the latest disconnect. An empty one is stored too, so tests look at
  // disconnects first to tell "closed without error" from "not closed yet".
  void socketDidDisconnect(const AsyncSocketPtr&, const std::optional<SocketError>& err) override {
    check();
    ++disconnects;
    error = err;
    log.push_back("disconnect");
  }
};

// Main-queue callbacks run inside this call, so a predicate can read a main-queue recorder without
// a lock. For a recorder on another queue the predicate has to enter that queue with gcd::sync.
bool pumpUntil(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, kAsyncSocketLimit); }

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Lets whatever is under way reach a delegate on the main queue: the socket's queue hands
// work to the shared I/O thread, which hands results back to the socket's queue, which
// calls the delegate. What has not arrived after this was never coming.
void settle(const AsyncSocketPtr& s) {
  // A callback run by the first round's drain may itself start work, such as a rearmed read. The
  // second round carries that work through the same path.
  for (int round = 0; round < 2; ++round) {
    gcd::sync(s->socketQueue(), [] {});
    // Capturing the promise by reference is fine here because this scope is not left before the
    // handler has set it. For the same reason settle must not be called on the I/O thread, where
    // it would wait for itself.
    std::promise<void> passed;
    postToSocketThreadForTesting([&] { passed.set_value(); });
    passed.get_future().wait();
    // The I/O thread may just have handed a result to the socket's queue. Passing through that
    // queue again lets the result become a main-queue callback before the drain.
    gcd::sync(s->socketQueue(), [] {});
    gcd::drainMainQueue();
  }
}

TEST(AsyncSocket, EchoRoundTripWithTagsInOrderOnTheDelegateQueue) {
  LoopbackServer server(testing::echoHandler);
  auto rec = std::make_shared<Recorder>();
  rec->rearm = true;
  auto sock = AsyncSocket::create(rec, gcd::mainQueue(), gcd::createSerialQueue("com.kvx.network.hqserver"));
  rec->onConnect = [](const AsyncSocketPtr& s) {
    s->readDataWithTimeout(-1, 99);
    for (int i = 1; i <= 5; ++i) s->writeData(bytes("frame" + std::to_string(i) + ";"), 5, i);
  };
  EXPECT_TRUE(sock->isDisconnected());
  SocketError err;
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5, &err)) << err.text();
  // Five frames of 7 characters ("frame1;") make 35 bytes. The wait counts bytes because TCP may
  // join or split frames, so the number of reads is not fixed.
  ASSERT_TRUE(pumpUntil([&] { return rec->received.size() >= 35 && rec->writeTags.size() == 5; }));
  EXPECT_EQ(rec->received, "frame1;frame2;frame3;frame4;frame5;");
  EXPECT_EQ(rec->writeTags, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  ASSERT_FALSE(rec->readTags.empty());
  EXPECT_EQ(rec->readTags.front(), 99);
  // The first read has tag 99 and the rearmed ones count from 100: readTags[1] is 100, readTags[2]
  // is 101. A gap or a swap would mean a lost or reordered read.
  for (size_t i = 1; i < rec->readTags.size(); ++i) EXPECT_EQ(rec->readTags[i], 100 + static_cast<int64_t>(i) - 1);
  EXPECT_TRUE(sock->isConnected());
  EXPECT_EQ(sock->connectedHost(), "127.0.0.1");
  EXPECT_EQ(sock->connectedPort(), server.port());
  EXPECT_GT(sock->localPort(), 0);
  EXPECT_EQ(rec->log.front(), "connect 127.0.0.1");

  sock->disconnect();
  ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1; }));
  EXPECT_FALSE(rec->error.has_value()) << "a disconnect the owner asked for carries no error";
  // Closing a socket that is already down must report nothing. settle gives a second report time
  // to arrive, so the count of 1 means something.
  sock->disconnect();
  settle(sock);
  EXPECT_EQ(rec->disconnects, 1);
  EXPECT_TRUE(rec->allOnQueue);
}

TEST(AsyncSocket, CallbacksRunOnAGivenSerialDelegateQueue) {
  LoopbackServer server(testing::echoHandler);
  auto rec = std::make_shared<Recorder>();
  rec->queue = gcd::createSerialQueue("com.kvx.mobnet.2");
  // Without a third argument the socket makes its own socket queue, separate from the delegate
  // queue given here.
  auto sock = AsyncSocket::create(rec, rec->queue);
  rec->onConnect = [](const AsyncSocketPtr& s) {
    s->writeData(bytes("ping"), -1, 7);
    s->readDataWithTimeout(-1, 8);
  };
  // Closing from inside the read callback. The echo can come back only after the ping went out,
  // and the test expects the write's tag to be reported as well, not lost in the close.
  rec->onRead = [](const AsyncSocketPtr& s, const Bytes&) { s->disconnect(); };
  ASSERT_TRUE(sock->connectToHost("localhost", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] {
    bool d = false;
    // The recorder is changed on its own serial queue while this runs on the test's thread.
    // Entering the queue makes the read of disconnects free of a race.
    gcd::sync(rec->queue, [&] { d = rec->disconnects == 1; });
    return d;
  }));
  gcd::sync(rec->queue, [&] {
    EXPECT_EQ(rec->received, "ping");
    EXPECT_EQ(rec->writeTags, (std::vector<int64_t>{7}));
    EXPECT_EQ(rec->readTags, (std::vector<int64_t>{8}));
  });
  EXPECT_TRUE(rec->allOnQueue);
}

TEST(AsyncSocket, ConnectTimesOutOnAListenerThatNeverAccepts) {
  // With the backlog filled, a further connection attempt gets no answer: neither accepted nor
  // refused. That leaves the time-out as the way for it to end.
  LoopbackServer server(nullptr, /*accepting=*/false, /*backlog=*/0);
  ASSERT_TRUE(server.fillBacklog());
  gcd::TestClockScope clock;
  auto rec = std::make_shared<Recorder>();
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 6));
  // While connecting, the socket is neither connected nor disconnected, so one test is not the
  // negation of the other.
  EXPECT_FALSE(sock->isConnected());
  EXPECT_FALSE(sock->isDisconnected());
  SocketError again;
  // A second request during the attempt is refused through the return value and err. It must not
  // disturb the first attempt, whose time-out is checked below.
  EXPECT_FALSE(sock->connectToHost("127.0.0.1", server.port(), 6, &again));
  EXPECT_EQ(again.code, kAsyncSocketBadConfigError);
  // 5.9 s of the 6 s have passed, so nothing may be reported yet. The 100 ms further down reach
  // the limit exactly.
  clock.advance(5900ms);
  settle(sock);
  EXPECT_EQ(rec->disconnects, 0);
  clock.advance(100ms);
  ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1; }));
  ASSERT_TRUE(rec->error.has_value());
  EXPECT_EQ(rec->error->domain, kAsyncSocketErrorDomain);
  EXPECT_EQ(rec->error->code, kAsyncSocketConnectTimeoutError);
  EXPECT_EQ(rec->connects, 0);
  EXPECT_TRUE(sock->isDisconnected());
  // Far beyond the deadline, to show that no leftover timer reports the same failure again.
  clock.advance(60s);
  settle(sock);
  EXPECT_EQ(rec->disconnects, 1);
}

TEST(AsyncSocket, RefusedConnectionIsOneDisconnectWithThePlatformErrorNumber) {
  uint16_t port = 0;
  // Binds a port and gives it up again, which yields a number that was free a moment ago and now
  // has no listener.
  int fd = testing::listenLoopback(1, &port);
  ::close(fd);  // nothing listens there now
  auto rec = std::make_shared<Recorder>();
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  // The call still returns true: a refusal by the peer is not known at once and comes later as a
  // disconnect with an error.
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", port, 5));
  ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1; }));
  settle(sock);
  EXPECT_EQ(rec->disconnects, 1);
  ASSERT_TRUE(rec->error.has_value());
  EXPECT_EQ(rec->error->domain, kPosixErrorDomain);
  // The phone platform's number for "connection refused"; Linux uses 111 for it. Callers compare
  // the number, so the socket has to translate it.
  EXPECT_EQ(rec->error->code, 61);
}

TEST(AsyncSocket, RequestsRefusedAtOnce) {
  auto rec = std::make_shared<Recorder>();
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  SocketError err;
  EXPECT_FALSE(sock->connectToHost("", 80, 5, &err));
  EXPECT_EQ(err.code, kAsyncSocketBadParamError);
  // A null delegate queue is accepted by create and turned down when connecting, with the
  // configuration error rather than the parameter error of an empty host.
  auto noQueue = AsyncSocket::create(rec, nullptr);
  EXPECT_FALSE(noQueue->connectToHost("127.0.0.1", 80, 5, &err));
  EXPECT_EQ(err.code, kAsyncSocketBadConfigError);
  // Writes and reads on a socket that is not connected are dropped without a callback.
  sock->writeData(bytes("x"), 1, 1);
  sock->readDataWithTimeout(1, 2);
  settle(sock);
  EXPECT_TRUE(rec->log.empty());
}

TEST(AsyncSocket, WriteTimeOutClosesTheConnection) {
  // The state shared with the peer's handler is declared before the server, so it is destroyed
  // after the server.
  std::atomic<bool> peerSawClose{false};
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  LoopbackServer server([&](int fd) {
    // Never reads until the client has given up, then sees the connection end.
    std::unique_lock<std::mutex> lock(m);
    // The 20 s bound lets the handler go on even if the test stops early and never sets release.
    cv.wait_for(lock, 20s, [&] { return release; });
    lock.unlock();
    testing::readUntilClosed(fd, 5000);
    peerSawClose = true;
  });
  gcd::TestClockScope clock;
  auto rec = std::make_shared<Recorder>();
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] { return rec->connects == 1; }));
  // A pending read without a time-out, so the close that follows can come from the write's limit
  // alone.
  sock->readDataWithTimeout(-1, 1);
  sock->writeData(Bytes(64 * 1024 * 1024, 'x'), 30, 42);  // far more than the socket buffers hold
  gcd::sync(sock->socketQueue(), [] {});                   // the write has started: its clock runs
  // 29 s of the write's 30 s. This is also well past the 5 s given to connectToHost, so it shows
  // that the connect time-out no longer counts once connected.
  clock.advance(29s);
  settle(sock);
  EXPECT_EQ(rec->disconnects, 0);
  clock.advance(1s);
  ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1; }));
  ASSERT_TRUE(rec->error.has_value());
  EXPECT_EQ(rec->error->code, kAsyncSocketWriteTimeoutError);
  // Part of the data did reach the socket buffers, yet a write that was not finished is not
  // reported as written.
  EXPECT_TRUE(rec->writeTags.empty());
  EXPECT_TRUE(sock->isDisconnected());
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  // The peer sees the end of the connection too, so the time-out closes the socket itself and does
  // not merely report a disconnect.
  ASSERT_TRUE(pumpUntil([&] { return peerSawClose.load(); }));
  settle(sock);
  EXPECT_EQ(rec->disconnects, 1);
}

TEST(AsyncSocket, PeerThatClosesGivesOneDisconnectWithTheClosedError) {
  LoopbackServer server([](int fd) {
    testing::sendAll(fd, "bye");
    ::shutdown(fd, SHUT_RDWR);
  });
  auto rec = std::make_shared<Recorder>();
  // Keeps a read pending after "bye" has arrived, so that the peer's close is noticed by a read.
  rec->rearm = true;
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  rec->onConnect = [](const AsyncSocketPtr& s) { s->readDataWithTimeout(-1, 1); };
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1; }));
  EXPECT_EQ(rec->received, "bye");
  ASSERT_TRUE(rec->error.has_value());
  EXPECT_EQ(rec->error->domain, kAsyncSocketErrorDomain);
  EXPECT_EQ(rec->error->code, kAsyncSocketClosedError);
  sock->disconnect();  // already down: nothing more is reported
  sock->writeData(bytes("late"), 1, 5);
  settle(sock);
  EXPECT_EQ(rec->disconnects, 1);
  EXPECT_EQ(rec->log.back(), "disconnect");
}

TEST(AsyncSocket, ReadTimeOutClosesTheConnection) {
  LoopbackServer server([](int fd) { testing::readUntilClosed(fd); });
  gcd::TestClockScope clock;
  auto rec = std::make_shared<Recorder>();
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] { return rec->connects == 1; }));
  sock->readDataWithTimeout(10, 3);
  // The read is started on the socket's queue. Moving the clock before that would put the deadline
  // 10 s after the new time, and it would not be reached.
  gcd::sync(sock->socketQueue(), [] {});
  clock.advance(10s);
  ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1; }));
  EXPECT_EQ(rec->error->code, kAsyncSocketReadTimeoutError);
}

// Reads one after another share a time-out check (a keep-alive server's): each read still
// ends the connection at its own deadline, a shorter one after a longer one as well as a
// longer one that outlasts the check made for the read before it.
TEST(AsyncSocket, ReadsOneAfterAnotherEachKeepTheirOwnTimeOut) {
  LoopbackServer server(testing::echoHandler);
  gcd::TestClockScope clock;
  // With the second read starting at the pause, the deadlines are 20 + 5 = 25 s (before the first
  // read's 30), 5 + 10 = 15 s (after the first's 10) and 10 + 10 = 20 s (started just as the
  // first's limit passes).
  struct Step {
    double first, pause, second;  // the first read's time-out, the time to the second, its time-out
  } steps[] = {{30, 20, 5}, {10, 5, 10}, {10, 10, 10}};
  for (const Step& step : steps) {
    auto rec = std::make_shared<Recorder>();
    auto sock = AsyncSocket::create(rec, gcd::mainQueue());
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
    ASSERT_TRUE(pumpUntil([&] { return rec->connects == 1; }));
    sock->readDataWithTimeout(step.first, 1);
    // The echo of this byte completes the first read, so no read is pending during the pause and
    // its old limit must not close the connection.
    sock->writeData(bytes("a"), 5, 1);
    ASSERT_TRUE(pumpUntil([&] { return rec->reads == 1; }));
    clock.advance(gcd::seconds(step.pause));
    settle(sock);
    ASSERT_EQ(rec->disconnects, 0) << step.first << " then " << step.second;
    sock->readDataWithTimeout(step.second, 2);
    gcd::sync(sock->socketQueue(), [] {});  // the read has started: its clock runs
    // Stops 0.1 s before the second read's own deadline, for example 4.9 s into a 5 s limit; the
    // next 100 ms must then end the connection.
    clock.advance(gcd::seconds(step.second - 0.1));
    settle(sock);
    EXPECT_EQ(rec->disconnects, 0) << step.first << " then " << step.second;
    clock.advance(100ms);
    ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1; })) << step.first << " then " << step.second;
    EXPECT_EQ(rec->error->code, kAsyncSocketReadTimeoutError);
  }
}

TEST(AsyncSocket, AFrameArrivingInManyPiecesIsReadWhole) {
  // A 2013-style frame (magic, length, body) sent one piece per client read.
  std::string frame = std::string("\xDD\x07\x0A\x00\x00\x00", 6) + "0123456789";
  std::mutex m;
  std::condition_variable cv;
  // Bytes the client has read so far. Written in the client's callback and read by the peer's
  // thread, hence the mutex.
  size_t acked = 0;
  LoopbackServer server([&](int fd) {
    // One byte is sent and the next waits until the client has counted it: after byte 0 the peer
    // waits for acked to reach 1. TCP therefore has no two bytes to join, and the 6 + 10 bytes of
    // the frame give exactly 16 reads.
    for (size_t i = 0; i < frame.size(); ++i) {
      if (!testing::sendAll(fd, frame.data() + i, 1)) return;
      std::unique_lock<std::mutex> lock(m);
      if (!cv.wait_for(lock, 10s, [&] { return acked > i; })) return;
    }
    testing::readUntilClosed(fd);
  });
  auto rec = std::make_shared<Recorder>();
  rec->rearm = true;
  rec->onRead = [&](const AsyncSocketPtr&, const Bytes& d) {
    std::lock_guard<std::mutex> lock(m);
    acked += d.size();
    cv.notify_all();
  };
  rec->onConnect = [](const AsyncSocketPtr& s) { s->readDataWithTimeout(-1, 1); };
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] { return rec->received.size() == frame.size(); }));
  EXPECT_EQ(rec->received, frame);
  EXPECT_EQ(rec->reads, static_cast<int>(frame.size()));
  sock->disconnect();
}

// A handler that throws on the shared I/O thread leaves a line in the log, and the thread
// serves the next one.
TEST(AsyncSocket, AHandlerThatThrowsOnTheSocketThreadIsLogged) {
  std::mutex m;
  std::vector<std::string> lines;
  ns::setLogToStderr(false);
  // The sink is called from the thread that logs, here the I/O thread, so the lines are guarded by
  // a mutex.
  ns::setLogSink([&](std::string_view line) {
    std::lock_guard<std::mutex> lock(m);
    lines.emplace_back(line);
  });
  // Puts the log back even when an ASSERT leaves the test early. Declared after m and lines, it is
  // destroyed before them, so the sink does not outlive what it refers to.
  struct Restore {
    ~Restore() { ns::resetLogForTests(); }
  } restore;
  postToSocketThreadForTesting([] { throw std::runtime_error("boom"); });
  // An int has no message to print and is not a std::exception, so a handler for that class alone
  // would not catch it. The log line for it is checked without a reason.
  postToSocketThreadForTesting([] { throw 7; });
  std::promise<void> after;
  // Runs after the two throwing handlers, which proves that the thread survived and that both log
  // lines have been written. The wait has a limit, so a dead thread fails the test rather than
  // hanging it.
  postToSocketThreadForTesting([&] { after.set_value(); });
  ASSERT_EQ(after.get_future().wait_for(kAsyncSocketLimit), std::future_status::ready);
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("AsyncSocket: a handler on the socket thread threw: boom"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("AsyncSocket: a handler on the socket thread threw"), std::string::npos) << lines[1];
}

TEST(AsyncSocket, DisconnectAfterWritingWritesFirst) {
  // A plain string written by the peer's thread. The atomic done is set after it and read before
  // it, which makes the later comparison free of a race.
  std::string got;
  std::atomic<bool> done{false};
  LoopbackServer server([&](int fd) {
    got = testing::readUntilClosed(fd);
    done = true;
  });
  auto rec = std::make_shared<Recorder>();
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  rec->onConnect = [](const AsyncSocketPtr& s) {
    s->writeData(bytes("a"), -1, 1);
    s->writeData(bytes("b"), -1, 2);
    s->disconnectAfterWriting();
    s->writeData(bytes("c"), -1, 3);  // after the close was asked for: dropped
  };
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  // The disconnect can be reported before the peer has read to the end, so both sides are awaited
  // before got is compared.
  ASSERT_TRUE(pumpUntil([&] { return rec->disconnects == 1 && done.load(); }));
  EXPECT_EQ(got, "ab");
  EXPECT_EQ(rec->writeTags, (std::vector<int64_t>{1, 2}));
  EXPECT_FALSE(rec->error.has_value());
}

// Transfers reported without a hop still come on the delegate's queue, in order with the
// rest: each read and write, then the peer's close; a read or a write asked from the
// callback goes out at once.
TEST(AsyncSocket, TransfersReportedAtOnceKeepTheirOrderOnTheDelegateQueue) {
  LoopbackServer server([](int fd) {
    // The peer waits for "more" before it sends the next piece, so the pieces cannot merge into
    // one read. After the third answer it closes the connection.
    for (const char* piece : {"one;", "two;", "three;"}) {
      testing::sendAll(fd, piece);
      std::string got;
      char c;
      while (got.find("more") == std::string::npos && testing::waitReadable(fd, 5000) && ::recv(fd, &c, 1, 0) == 1)
        got.push_back(c);
    }
    ::shutdown(fd, SHUT_RDWR);
  });
  auto rec = std::make_shared<Recorder>();
  rec->queue = gcd::createSerialQueue("com.kvx.mobnet.4");
  rec->rearm = true;
  auto sock = AsyncSocket::create(rec, rec->queue);
  sock->setTransfersReportedAtOnce(true);
  rec->onConnect = [](const AsyncSocketPtr& s) { s->readDataWithTimeout(-1, 1); };
  // Captures rec by reference: a copied shared_ptr stored in the recorder's own hook would keep
  // the recorder alive for ever.
  rec->onRead = [&](const AsyncSocketPtr& s, const Bytes& data) {
    rec->log.push_back("read " + std::string(data.begin(), data.end()));
    // reads already counts the current read, so the three writes get the tags 1, 2 and 3. The
    // rearmed read is queued after the write.
    s->writeData(bytes("more"), -1, static_cast<int64_t>(rec->reads));
  };
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] {
    bool d = false;
    gcd::sync(rec->queue, [&] { d = rec->disconnects == 1; });
    return d;
  }));
  gcd::sync(rec->queue, [&] {
    EXPECT_EQ(rec->received, "one;two;three;");
    ASSERT_GE(rec->log.size(), 3u);
    EXPECT_EQ(rec->log.front(), "connect 127.0.0.1");
    EXPECT_EQ(rec->log.back(), "disconnect");
    EXPECT_EQ(rec->writeTags, (std::vector<int64_t>{1, 2, 3}));
    ASSERT_TRUE(rec->error.has_value());
    EXPECT_EQ(rec->error->code, kAsyncSocketClosedError);
  });
  // Holds for callbacks run on the I/O thread as well, because they hold the delegate queue and so
  // count as being on it.
  EXPECT_TRUE(rec->allOnQueue);
}

// A delegate told of a read at once holds the socket's queue: closing from there closes
// (a wait for that queue would wait for itself). Callbacks on the queue's own turn say so.
TEST(AsyncSocket, ADelegateClosesFromAReadReportedAtOnce) {
  LoopbackServer server([](int fd) {
    testing::sendAll(fd, "hello");
    testing::readUntilClosed(fd);
  });
  auto rec = std::make_shared<Recorder>();
  rec->queue = gcd::createSerialQueue("com.kvx.mobnet.5");
  auto sock = AsyncSocket::create(rec, rec->queue);
  sock->setTransfersReportedAtOnce(true);
  // Both start as the opposite of what is expected, so a callback that never came would fail the
  // checks below.
  std::atomic<bool> connectAtOnce{true}, readAtOnce{false};
  rec->onConnect = [&](const AsyncSocketPtr& s) {
    connectAtOnce = AsyncSocket::reportedAtOnce();
    s->readDataWithTimeout(-1, 1);
  };
  rec->onRead = [&](const AsyncSocketPtr& s, const Bytes&) {
    // Most often on the I/O thread, holding the socket queue; on the delegate queue's
    // thread when that queue was busy as the bytes came.
    readAtOnce = AsyncSocket::reportedAtOnce();
    s->disconnect();
  };
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] {
    bool d = false;
    gcd::sync(rec->queue, [&] { d = rec->disconnects == 1; });
    return d;
  }));
  gcd::sync(rec->queue, [&] {
    EXPECT_EQ(rec->received, "hello");
    EXPECT_FALSE(rec->error.has_value());
  });
  EXPECT_FALSE(connectAtOnce.load());
  EXPECT_TRUE(readAtOnce.load());
  // Outside a callback the answer is false; the mark set for the read does not leak to the test's
  // thread.
  EXPECT_FALSE(AsyncSocket::reportedAtOnce());
  EXPECT_TRUE(sock->isDisconnected());
}

// A write larger than the socket buffers: what fits goes at once, the rest follows; the
// peer gets every byte in order and the write is reported once.
TEST(AsyncSocket, AWriteBeyondTheSocketBuffersArrivesWholeAndIsReportedOnce) {
  Bytes big(8 * 1024 * 1024);
  // i * 31 repeats every 256 bytes, so i / 4096 shifts each 4096-byte block by one: big[0] is 0
  // and big[4096] is 1. A lost or swapped neighbouring block then shows up in the comparison. The
  // pattern as a whole repeats after 1 MiB.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + i / 4096);
  std::promise<std::string> got;
  // The peer reads nothing until both writes are queued: the big one cannot go at once.
  std::promise<void> queued;
  // A shared_future can be copied, which keeps the handler that captures it copyable; a plain
  // future would make it move-only.
  auto writesQueued = queued.get_future().share();
  LoopbackServer server([&got, writesQueued](int fd) {
    writesQueued.wait_for(20s);
    got.set_value(testing::readUntilClosed(fd, 20000));
  });
  auto rec = std::make_shared<Recorder>();
  auto sock = AsyncSocket::create(rec, gcd::mainQueue());
  ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 5));
  ASSERT_TRUE(pumpUntil([&] { return rec->connects == 1; }));
  // big is passed as a copy and kept, since it is compared with what the peer received.
  sock->writeData(big, 30, 5);
  sock->writeData(bytes("end"), 30, 6);
  queued.set_value();
  // Two tags in all, 5 and then 6: the big write is reported once although it goes out in several
  // steps, and the small one does not overtake it.
  ASSERT_TRUE(pumpUntil([&] { return rec->writeTags.size() == 2; }));
  EXPECT_EQ(rec->writeTags, (std::vector<int64_t>{5, 6}));
  // The peer reads until the connection ends, so the close has to come before the wait for its
  // text; the other way round that wait would last until the peer gives up.
  sock->disconnect();
  auto text = got.get_future().get();
  ASSERT_EQ(text.size(), big.size() + 3);
  EXPECT_TRUE(std::memcmp(big.data(), text.data(), big.size()) == 0);
  EXPECT_EQ(text.substr(big.size()), "end");
}

TEST(AsyncSocket, ListenerAcceptsOneSocketPerConnectionOnLoopback) {
  auto serverRec = std::make_shared<Recorder>();
  serverRec->rearm = true;
  auto echoRec = std::make_shared<Recorder>();
  auto listener = AsyncSocket::create(serverRec, gcd::mainQueue(), gcd::createSerialQueue("com.kvx.httpserver.2"));
  // Accepted sockets echo what they read.
  struct Echo : AsyncSocketDelegate {
    void socketDidReadData(const AsyncSocketPtr& s, const Bytes& d, int64_t tag) override {
      s->writeData(d, 5, tag);
      s->readDataWithTimeout(-1, tag + 1);
    }
  };
  auto echo = std::make_shared<Echo>();
  // Sockets hold their delegate weakly, so the copy of echo in this hook keeps the delegate alive.
  serverRec->onAccept = [echo](const AsyncSocketPtr& a) {
    // An accepted socket starts with the listener's delegate. It is switched before the first read
    // is queued, so the data goes to Echo and not to serverRec.
    a->setDelegate(echo, gcd::createSerialQueue("com.kvx.httpconnection.2"));
    a->readDataWithTimeout(-1, 15);
  };
  SocketError err;
  ASSERT_TRUE(listener->acceptOnInterface("localhost", 0, &err)) << err.text();
  EXPECT_TRUE(listener->isListening());
  // Port 0 asked for any free port; the real number is known after the call and is read back here.
  uint16_t port = listener->localPort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(listener->localHost(), "127.0.0.1");

  auto c1 = std::make_shared<Recorder>();
  auto c2 = std::make_shared<Recorder>();
  auto s1 = AsyncSocket::create(c1, gcd::mainQueue());
  auto s2 = AsyncSocket::create(c2, gcd::mainQueue());
  for (auto [s, r, text] : {std::tuple{s1, c1, "one"}, std::tuple{s2, c2, "two"}}) {
    // The hook runs after this pass of the loop is over, so it takes its own copy of the text.
    std::string t = text;
    r->onConnect = [t](const AsyncSocketPtr& sock) {
      sock->writeData(bytes(t), 5, 1);
      sock->readDataWithTimeout(-1, 1);
    };
    ASSERT_TRUE(s->connectToHost("127.0.0.1", port, 5));
  }
  ASSERT_TRUE(pumpUntil([&] { return c1->received == "one" && c2->received == "two"; }));
  EXPECT_EQ(serverRec->accepted.size(), 2u);
  EXPECT_TRUE(serverRec->accepted[0]->isConnected());
  EXPECT_NE(serverRec->accepted[0], serverRec->accepted[1]);

  // A second listener on the same port is refused with the platform's error number.
  auto other = AsyncSocket::create(serverRec, gcd::mainQueue());
  EXPECT_FALSE(other->acceptOnInterface("127.0.0.1", port, &err));
  EXPECT_EQ(err.domain, kPosixErrorDomain);
  // The phone platform's number for an address already in use; Linux uses 98.
  EXPECT_EQ(err.code, 48);
  EXPECT_FALSE(other->acceptOnInterface("no-such-interface", 0, &err));
  // An interface name that cannot be resolved is a bad parameter of the caller's, so it carries
  // the socket layer's own code, not a system number.
  EXPECT_EQ(err.code, kAsyncSocketBadParamError);

  listener->disconnect();
  // The accepted sockets report to Echo by now, so the one disconnect counted here is the
  // listener's.
  ASSERT_TRUE(pumpUntil([&] { return serverRec->disconnects == 1; }));
  EXPECT_FALSE(listener->isListening());
  // The same port can be taken again (a server that restarts keeps its port).
  auto again = AsyncSocket::create(serverRec, gcd::mainQueue());
  // s1 and s2 are still open here, so the port is taken again while connections made through the
  // old listener exist.
  EXPECT_TRUE(again->acceptOnInterface("localhost", port, &err)) << err.text();
  s1->disconnect();
  s2->disconnect();
}

// --- TLS ------------------------------------------------------------------------------

Bytes readFile(const std::string& name) {
  // A file that cannot be opened gives empty bytes and no error. Binary mode matters because DER
  // is not text.
  std::ifstream in(std::filesystem::path(KVX_TEST_DATA_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Starts a TLS listener that echoes and a client that sends "secret hello" to it. The recorders
// are held here because the sockets hold them weakly. Hooks are set before the calls that can
// trigger them, and the constructor returns while the connection is still being made, so a test
// pumps until the outcome it expects. Its checks are EXPECTs since an ASSERT cannot be used in a
// constructor.
struct TlsPair {
  std::shared_ptr<Recorder> serverRec = std::make_shared<Recorder>();
  std::shared_ptr<Recorder> clientRec = std::make_shared<Recorder>();
  AsyncSocketPtr listener, client;

  explicit TlsPair(std::vector<Bytes> anchors, std::string peerName = "") {
    serverRec->rearm = true;
    serverRec->onAccept = [](const AsyncSocketPtr& a) {
      TlsSettings st;
      st.isServer = true;
      st.certificateChainFile = std::string(KVX_TEST_DATA_DIR) + "/server.pem";
      st.privateKeyFile = std::string(KVX_TEST_DATA_DIR) + "/server.key";
      // TLS is started before the read is queued, so the read waits for the handshake and delivers
      // the decrypted text, not handshake bytes.
      a->startTLS(st);
      a->readDataWithTimeout(-1, 1);
    };
    serverRec->onRead = [](const AsyncSocketPtr& s, const Bytes& d) { s->writeData(d, 5, 9); };
    listener = AsyncSocket::create(serverRec, gcd::mainQueue());
    EXPECT_TRUE(listener->acceptOnInterface("localhost", 0));
    client = AsyncSocket::create(clientRec, gcd::mainQueue());
    // Captured by value: the hook runs after the constructor's parameters are gone.
    clientRec->onConnect = [anchors, peerName](const AsyncSocketPtr& s) {
      TlsSettings st;
      st.anchorCertificates = anchors;
      // Left empty, the certificate is checked against the host connected to, here 127.0.0.1.
      st.peerName = peerName;
      s->startTLS(st);
      // Queued right after startTLS without waiting for socketDidSecure: the socket holds the
      // write back until the handshake is done, and drops it if the peer is refused.
      s->writeData(bytes("secret hello"), 5, 1);
      s->readDataWithTimeout(-1, 2);
    };
    EXPECT_TRUE(client->connectToHost("127.0.0.1", listener->localPort(), 5));
  }
};

TEST(AsyncSocketTls, SelfSignedServerIsRefusedWithoutItsAnchor) {
  // Two ways of not trusting the server: no anchor at all, and the anchor of another certificate.
  // The second shows that giving some anchor is not enough.
  for (auto anchors : {std::vector<Bytes>{}, std::vector<Bytes>{readFile("other.der")}}) {
    TlsPair p(anchors);
    ASSERT_TRUE(pumpUntil([&] { return p.clientRec->disconnects == 1; }));
    ASSERT_TRUE(p.clientRec->error.has_value());
    EXPECT_EQ(p.clientRec->error->domain, kTlsErrorDomain);
    EXPECT_EQ(p.clientRec->error->code, kTlsCertificateRefused) << p.clientRec->error->description;
    EXPECT_EQ(p.clientRec->secured, 0);
    EXPECT_TRUE(p.clientRec->received.empty());
    EXPECT_TRUE(p.clientRec->writeTags.empty()) << "nothing is written before the peer is trusted";
    EXPECT_TRUE(p.serverRec->received.empty());
  }
}

TEST(AsyncSocketTls, SelfSignedServerIsAcceptedWithItsAnchor) {
  // The same certificate in both encodings that anchorCertificates takes, DER and PEM.
  for (auto anchor : {readFile("server.der"), readFile("server.pem")}) {
    TlsPair p({anchor});
    ASSERT_TRUE(pumpUntil([&] { return p.clientRec->received == "secret hello"; }));
    EXPECT_EQ(p.clientRec->secured, 1);
    EXPECT_TRUE(p.client->isSecure());
    EXPECT_EQ(p.serverRec->received, "secret hello");
    EXPECT_EQ(p.clientRec->writeTags, (std::vector<int64_t>{1}));
    p.client->disconnect();
  }
}

TEST(AsyncSocketTls, AServerWithoutItsKeyFileEndsTheConnectionWithASetUpError) {
  auto serverRec = std::make_shared<Recorder>();
  auto clientRec = std::make_shared<Recorder>();
  serverRec->onAccept = [](const AsyncSocketPtr& a) {
    TlsSettings st;
    st.isServer = true;
    st.certificateChainFile = std::string(KVX_TEST_DATA_DIR) + "/server.pem";
    st.privateKeyFile = std::string(KVX_TEST_DATA_DIR) + "/missing.key";
    a->startTLS(st);
  };
  auto listener = AsyncSocket::create(serverRec, gcd::mainQueue());
  ASSERT_TRUE(listener->acceptOnInterface("localhost", 0));
  auto client = AsyncSocket::create(clientRec, gcd::mainQueue());
  clientRec->onConnect = [](const AsyncSocketPtr& s) {
    TlsSettings st;
    st.anchorCertificates = {readFile("server.der")};
    s->startTLS(st);
  };
  ASSERT_TRUE(client->connectToHost("127.0.0.1", listener->localPort(), 5));
  // The accepted socket still has the listener's delegate, so its disconnect is counted in
  // serverRec although the listener stays open. The client loses its connection during the
  // handshake and must hear of it too.
  ASSERT_TRUE(pumpUntil([&] { return serverRec->disconnects == 1 && clientRec->disconnects == 1; }));
  ASSERT_TRUE(serverRec->error.has_value());
  // startTLS returns nothing, so a failed set-up can reach the owner only through the disconnect,
  // with the configuration code and not a TLS one.
  EXPECT_EQ(serverRec->error->code, kAsyncSocketBadConfigError);
  EXPECT_NE(serverRec->error->description.find("TLS set-up failed"), std::string::npos)
      << serverRec->error->description;
  EXPECT_EQ(clientRec->secured, 0);
}

TEST(AsyncSocketTls, NameMismatchIsRefusedEvenWithTheAnchor) {
  // The anchor is the one that is accepted above when no name is given. The given name replaces
  // the host connected to, so the name alone causes the refusal.
  TlsPair p({readFile("server.der")}, "quotes.example.com");
  ASSERT_TRUE(pumpUntil([&] { return p.clientRec->disconnects == 1; }));
  EXPECT_EQ(p.clientRec->error->code, kTlsCertificateRefused);
}

}  // namespace
}  // namespace net
