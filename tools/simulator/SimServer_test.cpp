#include "SimServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KvxSM2.h"
#include "SimQuoteViews.h"
#include "kvxBase64.h"
#include "kvxBodyCoder.h"
#include "kvxRC4Zlib.h"
#include "kvxSM2Settings.h"
#include "kvxSM4.h"
#include "kvx_testing.h"
#include "net/TestPeerProcess.h"

using namespace std::chrono_literals;
using kvxsim::Answer;
using kvxsim::Bytes;
using kvxsim::FrameKind;

namespace {

Bytes SimServerS(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A plain blocking TCP client with poll-bounded reads: the other side of the wire, written
// here rather than taken from the client library.
class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    error_ = connected_ ? 0 : errno;
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }
  int error() const { return error_; }

  bool send(const Bytes& b) {
    size_t at = 0;
    while (at < b.size()) {
      ssize_t n = ::send(fd_, b.data() + at, b.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // Exactly n bytes, or fewer when the peer closes or the limit passes.
  Bytes read(size_t n, std::chrono::milliseconds limit = 5s) {
    Bytes out;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (out.size() < n) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      uint8_t buf[65536];
      ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) {
        eof_ = true;
        break;
      }
      out.insert(out.end(), buf, buf + got);
    }
    return out;
  }
  // One frame: head, then the length it announces.
  Bytes frame() {
    Bytes head = read(6);
    if (head.size() < 6) return head;
    Bytes rest = read(kvxsim::getU32(head.data() + 2));
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
  }
  // True when the peer closes within the limit.
  bool closedByPeer(std::chrono::milliseconds limit = 5s) {
    read(SIZE_MAX, limit);
    return eof_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool eof_ = false;
  int error_ = 0;
};

kvxsim::Message decode(const Bytes& frame, const Bytes& key = {}) {
  std::string error;
  std::optional<kvxsim::Message> m;
  if (frame.size() >= 6 && frame[0] == 0xDD)
    m = kvxsim::decode2013(frame.data() + 6, frame.size() - 6, {}, &error);
  else if (frame.size() >= 6)
    m = kvxsim::decode2016(frame.data() + 6, frame.size() - 6, key, {}, &error);
  EXPECT_TRUE(m) << error;
  return m.value_or(kvxsim::Message{});
}

std::string field(const kvxsim::Message& m, const std::string& key) {
  for (const auto& f : m.fields)
    if (f.key == key) return std::string(f.value.begin(), f.value.end());
  return "<missing>";
}

Bytes request2013(int action, const std::string& reqno, kvxsim::Fields fields = {}) {
  return kvxsim::encode2013(static_cast<uint16_t>(action), reqno, {}, fields, {});
}

struct Started {
  kvxsim::Server server;
  explicit Started(kvxsim::Options o = {}) : server(std::move(o)) { EXPECT_TRUE(server.start()) << server.lastError(); }
};

TEST(SimServer, ScriptedAnswerOver2013) {
  Started s;
  s.server.onFunction(1000, [](const kvxsim::Request& r) {
    return Answer::reply({{"Echo", r.fields.get("name").text()}, {"Count", 3}});
  });
  RawClient c(s.server.port());
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.send(request2013(1000, "77=1=0=0=0=1.000", {{"name", SimServerS("abc")}})));
  auto m = decode(c.frame());
  EXPECT_EQ(m.action, 1000);
  EXPECT_EQ(m.reqno, "77=1=0=0=0=1.000");
  EXPECT_EQ(field(m, "Echo"), "abc");
  EXPECT_EQ(field(m, "Count"), "3");
  EXPECT_EQ(field(m, "ErrorNo"), "0");
  auto record = s.server.requests(1000);
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].reqno, "77=1=0=0=0=1.000");
  EXPECT_EQ(record[0].fields.get("name").text(), "abc");
  ASSERT_GT(record[0].raw.size(), 6u);
  EXPECT_EQ(record[0].raw[0], 0xDD);
  EXPECT_EQ(record[0].connection, 1u);
}

TEST(SimServer, RecordingOffAnswersWithoutKeeping) {
  Started s;
  s.server.onFunction(1000, [](const kvxsim::Request&) { return Answer::reply({{"Echo", "x"}}); });
  s.server.setRecording(false);
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(1000, "77=1=0=0=0=1.000")));
  EXPECT_EQ(field(decode(c.frame()), "Echo"), "x");
  EXPECT_EQ(s.server.requestCount(), 0u);
  s.server.setRecording(true);
  ASSERT_TRUE(c.send(request2013(1000, "77=1=0=0=0=2.000")));
  EXPECT_EQ(field(decode(c.frame()), "Echo"), "x");
  ASSERT_EQ(s.server.requests(1000).size(), 1u);
  EXPECT_EQ(s.server.requests(1000)[0].reqno, "77=1=0=0=0=2.000");
}

TEST(SimServer, KeepAliveProbeAndFunction46) {
  Started s;
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(Bytes{0xDD, 0x07, 0, 0, 0, 0}));
  EXPECT_EQ(c.read(6), (Bytes{0xDD, 0x07, 0, 0, 0, 0}));
  // The client's keep-alive function carries no fields: an empty salted body.
  Bytes ka = request2013(46, "");
  Bytes empty = kvxencodeddata(Bytes{}, 0);
  ka.insert(ka.end(), empty.begin(), empty.end());
  ka[2] = static_cast<uint8_t>(ka.size() - 6);
  ASSERT_TRUE(c.send(ka));
  auto m = decode(c.frame());
  EXPECT_EQ(m.action, 46);
  EXPECT_EQ(s.server.probeCount(), 1u);
  EXPECT_TRUE(s.server.errors().empty());
}

TEST(SimServer, UnknownFunctionGetsAnErrorAnswer) {
  Started s;
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(31337, "1=2")));
  auto m = decode(c.frame());
  EXPECT_EQ(field(m, "ErrorNo"), "-1");
}

// The agreement from the client's side, computed with the client's own SM2 code, must meet
// the server's answer; then a 2016 request travels under the agreed key.
TEST(SimServer, Sm2AgreementThen2016UnderTheSessionKey) {
  Started s;
  kvxsim::Sm2Keys keys = kvxsim::fixtureSm2Keys();
  uint8_t x1[32], y1[32], sealed[32];
  int xl = 0, yl = 0, sl = 0;
  kvxSM2GenerateTempKey(x1, &xl, y1, &yl, sealed, &sl);
  ASSERT_EQ(xl, 32);
  RawClient c(s.server.port());
  Bytes hk = kvxSM4HandshakeKey();
  auto req = kvxsim::encode2016(16, {{"Reqno", SimServerS("5=0=0=0=0=1.5")},
                                     {"step", SimServerS("1")},
                                     {"KeyIndex", SimServerS("1")},
                                     {"kx1", SimServerS(kvxsim::hexText(Bytes(x1, x1 + 32)))},
                                     {"ky1", SimServerS(kvxsim::hexText(Bytes(y1, y1 + 32)))}},
                                hk, {});
  ASSERT_TRUE(req);
  ASSERT_TRUE(c.send(*req));
  auto m = decode(c.frame(), hk);
  ASSERT_EQ(m.kind, FrameKind::F2016);
  EXPECT_EQ(field(m, "Reqno"), "5=0=0=0=0=1.5");
  auto x2 = kvxsim::hexBytes(field(m, "kx2"), 32), y2 = kvxsim::hexBytes(field(m, "ky2"), 32);
  auto sb = kvxsim::hexBytes(field(m, "SB"), 32);
  ASSERT_TRUE(x2 && y2 && sb);

  auto h = [](const std::string& t) { return *kvxsim::hexBytes(t, 32); };
  Bytes xA = h(keys.clientX), yA = h(keys.clientY), dA = h(keys.clientPrivate), xB = h(keys.serverX),
        yB = h(keys.serverY);
  uint8_t K[32], S1[32], SA[32];
  ASSERT_EQ(kvxSM2KeyExchange(x1, 32, y1, 32, xA.data(), 32, yA.data(), 32, dA.data(), 32, xB.data(), 32,
                              yB.data(), 32, reinterpret_cast<const uint8_t*>(keys.iDA.data()),
                              static_cast<int>(keys.iDA.size()),
                              reinterpret_cast<const uint8_t*>(keys.iDB.data()),
                              static_cast<int>(keys.iDB.size()), x2->data(), 32, y2->data(), 32, sealed,
                              32, 32, K, S1, SA),
            1);
  EXPECT_EQ(Bytes(S1, S1 + 32), *sb);
  auto agreed = s.server.agreedKey(1);
  ASSERT_TRUE(agreed);
  EXPECT_EQ(*agreed, Bytes(K, K + 32));

  s.server.answer(300, {{"Balance", "12.5"}});
  Bytes session(K, K + 32);
  auto next = kvxsim::encode2016(300, {{"Reqno", SimServerS("5=1")}, {"IntactToServer", SimServerS("tok")}}, session, {});
  ASSERT_TRUE(next);
  ASSERT_TRUE(c.send(*next));
  auto a = decode(c.frame(), session);
  EXPECT_EQ(a.action, 300);
  EXPECT_EQ(field(a, "Balance"), "12.5");
  auto r = s.server.requests(300);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].fields.get("IntactToServer").text(), "tok");
}

TEST(SimServer, Sm2RefusesAnUnknownKeyIndexAndBadKeys) {
  Started s;
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(16, "1=0", {{"KeyIndex", SimServerS("9")}, {"kx1", SimServerS("00")}})));
  EXPECT_EQ(field(decode(c.frame()), "ErrorNo"), "-209101");
  ASSERT_TRUE(c.send(request2013(16, "1=0", {{"KeyIndex", SimServerS("1")}, {"kx1", SimServerS("zz")}, {"ky1", SimServerS("00")}})));
  EXPECT_EQ(field(decode(c.frame()), "ErrorNo"), "-1");
}

TEST(SimServer, AnswersOf513BytesAndMoreAreCompressed) {
  Started s;
  s.server.answer(7, {{"Grid", std::string(2000, 'g')}});
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(7, "1")));
  Bytes f = c.frame();
  auto m = decode(f);
  EXPECT_TRUE(m.compressed);
  EXPECT_LT(f.size(), 1000u);
  EXPECT_EQ(field(m, "Grid"), std::string(2000, 'g'));
}

TEST(SimServer, LoadBalancingAnswers) {
  Started s;
  kvxsim::LoadBalancing lb;
  lb.server = "10.0.0.1:80&10.0.0.2:80";
  lb.serverName = "a&b";
  lb.lists["ServerJY"] = {"10.0.0.3:81", "jy"};
  lb.serverMr = "10.0.0.9:90";
  lb.beginDate = "20161208";
  lb.updateSign = "1";
  lb.updateAddr = "http://update";
  lb.updateMessage = "new version";
  s.server.setLoadBalancing(lb);
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(2, "1=0", {{"type", SimServerS("1")}})));
  auto m = decode(c.frame());
  EXPECT_EQ(field(m, "Server"), "10.0.0.1:80&10.0.0.2:80");
  EXPECT_EQ(field(m, "Server_Name"), "a&b");
  EXPECT_EQ(field(m, "ServerJY"), "10.0.0.3:81");
  EXPECT_EQ(field(m, "ServerJY_Name"), "jy");
  EXPECT_EQ(field(m, "ServerMr"), "10.0.0.9:90");
  EXPECT_EQ(field(m, "BeginDate"), "20161208");
  EXPECT_EQ(field(m, "UpdateSign"), "1");
  EXPECT_EQ(field(m, "ErrorMessage"), "new version");
  ASSERT_TRUE(c.send(request2013(25026, "1=0")));
  auto m2 = decode(c.frame());
  EXPECT_EQ(m2.action, 25026);
  EXPECT_EQ(field(m2, "ErrorNo"), "0");
}

TEST(SimServer, FileDownloadFromItsFolderOnly) {
  auto folder = kvx::testing::appHome() / "files";
  std::filesystem::create_directories(folder / "img");
  std::ofstream(folder / "img" / "start.png", std::ios::binary) << std::string("PNGDATA0123456789");
  kvxsim::Options o;
  o.fileFolder = folder.string();
  Started s(o);
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(255, "1=0", {{"Startpos", SimServerS("0")}, {"Volume", SimServerS("0")}, {"filename", SimServerS("img/start.png")}})));
  auto m = decode(c.frame());
  EXPECT_EQ(kvxdataFromBase64String(field(m, "BINDATA")), SimServerS("PNGDATA0123456789"));
  ASSERT_TRUE(c.send(request2013(255, "1=0", {{"Startpos", SimServerS("3")}, {"Volume", SimServerS("4")}, {"filename", SimServerS("img/start.png")}})));
  EXPECT_EQ(kvxdataFromBase64String(field(decode(c.frame()), "BINDATA")), SimServerS("DATA"));
  for (const std::string& bad : std::vector<std::string>{"../x", "/etc/passwd", "img/../../x", "", "missing.png", std::string("a\0b", 3)}) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(c.send(request2013(255, "1=0", {{"filename", SimServerS(bad)}})));
    EXPECT_EQ(field(decode(c.frame()), "ErrorNo"), "-1");
  }
}

TEST(SimServer, ProxyModePostCarriesFrames) {
  Started s;
  s.server.answer(500, {{"V", "1"}});
  RawClient c(s.server.port());
  Bytes body = request2013(500, "9=1");
  Bytes probe{0xDD, 0x07, 0, 0, 0, 0};
  Bytes second = request2013(500, "9=2");
  body.insert(body.end(), second.begin(), second.end());
  std::string hostPort = s.server.address();
  std::string head = "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nContent-Type: application/octet-stream\r\nHost: " + hostPort + "\r\n\r\n";
  Bytes msg = SimServerS(head);
  msg.insert(msg.end(), body.begin(), body.end());
  ASSERT_TRUE(c.send(msg));
  // Status line and headers, then the two answers as the body.
  std::string reply;
  while (reply.find("\r\n\r\n") == std::string::npos) {
    Bytes b = c.read(1);
    if (b.empty()) break;
    reply += static_cast<char>(b[0]);
  }
  ASSERT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  size_t cl = reply.find("Content-Length: ");
  ASSERT_NE(cl, std::string::npos);
  size_t length = std::stoul(reply.substr(cl + 16));
  Bytes answers = c.read(length);
  ASSERT_EQ(answers.size(), length);
  Bytes first(answers.begin(), answers.begin() + 6 + kvxsim::getU32(answers.data() + 2));
  Bytes rest(answers.begin() + first.size(), answers.end());
  EXPECT_EQ(decode(first).reqno, "9=1");
  EXPECT_EQ(decode(rest).reqno, "9=2");
  auto r = s.server.requests(500);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[0].viaHttp);
  EXPECT_EQ(r[0].httpHeaders["host"], hostPort);
}

TEST(SimServer, ProxyModeAnswersExpectContinue) {
  Started s;
  RawClient c(s.server.port());
  Bytes body = request2013(46, "");
  std::string head = "POST / HTTP/1.1\r\nHost: " + s.server.address() + "\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\nExpect: 100-continue\r\n\r\n";
  ASSERT_TRUE(c.send(SimServerS(head)));
  std::string cont = "HTTP/1.1 100 Continue\r\n\r\n";
  EXPECT_EQ(c.read(cont.size()), SimServerS(cont));
  ASSERT_TRUE(c.send(body));
  Bytes reply = c.read(12);
  EXPECT_EQ(std::string(reply.begin(), reply.end()), "HTTP/1.1 200");
}

TEST(SimServer, StartImageAndFrameModes) {
  kvxsim::Options o;
  o.frames = kvxsim::FrameMode::Only2013;
  Started s(o);
  s.server.setStartImage({"http://img/start.png", "/img/start.png", "3", "7", "page://home"});
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(44203, "1=0=0=0=0=1.0=x=start=0=2")));
  auto m = decode(c.frame());
  EXPECT_EQ(field(m, "IMG_URL"), "http://img/start.png");
  EXPECT_EQ(field(m, "rel_img_url"), "/img/start.png");
  EXPECT_EQ(field(m, "img_version"), "7");
  EXPECT_EQ(m.reqno, "1=0=0=0=0=1.0=x=start=0=2");
  // A 2016 frame is refused here (recorded, unanswered); the 2013 answer after it arrives.
  auto f = kvxsim::encode2016(46, {}, kvxSM4HandshakeKey(), {});
  ASSERT_TRUE(f);
  ASSERT_TRUE(c.send(*f));
  ASSERT_TRUE(c.send(request2013(46, "")));
  EXPECT_EQ(decode(c.frame()).kind, FrameKind::F2013);
  ASSERT_TRUE(s.server.waitForErrors(1, 5s));
  EXPECT_EQ(s.server.errors()[0], "connection 1: 2016 frame refused");
}

// After a 2016 frame the probe is answered with an empty 2016 frame: the client searches
// for the magic of the protocol in use.
TEST(SimServer, ProbeOnA2016Connection) {
  Started s;
  RawClient c(s.server.port());
  auto f = kvxsim::encode2016(46, {{"Reqno", SimServerS("1")}}, kvxSM4HandshakeKey(), {});
  ASSERT_TRUE(c.send(*f));
  EXPECT_EQ(decode(c.frame(), kvxSM4HandshakeKey()).action, 46);
  ASSERT_TRUE(c.send(Bytes{0xDD, 0x07, 0, 0, 0, 0}));
  EXPECT_EQ(c.read(6), (Bytes{0xE0, 0x07, 0, 0, 0, 0}));
}

TEST(SimServer, RefusesAndDropsConnections) {
  Started s;
  uint16_t port = s.server.port();
  s.server.setConnectionPolicy(kvxsim::ConnectionPolicy::Refuse);
  {
    RawClient c(port);
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.error(), ECONNREFUSED);
  }
  s.server.setConnectionPolicy(kvxsim::ConnectionPolicy::CloseOnAccept);
  {
    RawClient c(port);
    ASSERT_TRUE(c.connected());
    EXPECT_TRUE(c.closedByPeer());
  }
  s.server.setConnectionPolicy(kvxsim::ConnectionPolicy::Accept);
  RawClient c(port);
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.send(request2013(46, "")));
  EXPECT_EQ(decode(c.frame()).action, 46);
  EXPECT_EQ(port, s.server.port());
}

TEST(SimServer, FaultyAnswers) {
  Started s;
  s.server.onFunction(1, [](const kvxsim::Request&) { return Answer::closeMidFrame({{"a", std::string(100, 'a')}}); });
  s.server.onFunction(2, [](const kvxsim::Request&) { return Answer::close(); });
  s.server.onFunction(3, [](const kvxsim::Request&) {
    return Answer::rawBytes(kvxsim::headOnly(FrameKind::F2013, 0xFFFFFFF0u));
  });
  s.server.onFunction(4, [](const kvxsim::Request&) { return Answer::reply({{"x", "y"}}); });
  s.server.onFunction(5, [](const kvxsim::Request&) { return Answer::ignore(); });
  {
    RawClient c(s.server.port());
    ASSERT_TRUE(c.send(request2013(1, "r")));
    Bytes got = c.read(10000);
    EXPECT_GT(got.size(), 6u);
    EXPECT_LT(got.size(), 6 + kvxsim::getU32(got.data() + 2));
    EXPECT_TRUE(c.closedByPeer());
  }
  {
    RawClient c(s.server.port());
    ASSERT_TRUE(c.send(request2013(2, "r")));
    EXPECT_TRUE(c.closedByPeer());
  }
  {
    RawClient c(s.server.port());
    ASSERT_TRUE(c.send(request2013(3, "r")));
    EXPECT_EQ(c.read(6), kvxsim::headOnly(FrameKind::F2013, 0xFFFFFFF0u));
    ASSERT_TRUE(c.send(request2013(5, "r")));
    ASSERT_TRUE(c.send(request2013(4, "r")));
    EXPECT_EQ(field(decode(c.frame()), "x"), "y");
    EXPECT_EQ(s.server.requestCount(5), 1u);
  }
}

// An answer given under a held name waits for the release on its connection while later
// answers on the same connection and pushes go out; then it comes, and the name answers at
// once again. An answer under a name nobody holds goes out at once.
TEST(SimServer, AHeldAnswerWaitsForItsReleaseWhileLaterOnesOvertakeIt) {
  Started s;
  s.server.onFunction(4, [](const kvxsim::Request& r) {
    return Answer::reply({{"n", r.reqno}}).heldBy("late");
  });
  s.server.onFunction(6, [](const kvxsim::Request&) { return Answer::reply({{"n", "six"}}).heldBy("nobody"); });
  RawClient c(s.server.port());
  auto held = s.server.hold("late");
  ASSERT_TRUE(c.send(request2013(4, "a")));
  ASSERT_TRUE(s.server.waitForHeld("late", 1, 5s));
  ASSERT_TRUE(c.send(request2013(6, "b")));
  auto first = decode(c.frame());
  EXPECT_EQ(first.action, 6);
  EXPECT_EQ(field(first, "n"), "six");
  s.server.push(4, Answer::reply({{"n", "pushed"}}));
  EXPECT_EQ(field(decode(c.frame()), "n"), "pushed");
  ASSERT_TRUE(c.send(request2013(4, "c")));
  ASSERT_TRUE(s.server.waitForHeld("late", 2, 5s));
  EXPECT_EQ(s.server.requestCount(4), 2u);

  held.release();
  // In the order they were given.
  EXPECT_EQ(field(decode(c.frame()), "n"), "a");
  EXPECT_EQ(field(decode(c.frame()), "n"), "c");
  EXPECT_TRUE(s.server.waitForSent("late", 2, 5s));
  ASSERT_TRUE(c.send(request2013(4, "d")));
  EXPECT_EQ(field(decode(c.frame()), "n"), "d");
  EXPECT_TRUE(s.server.errors().empty());
}

// A held answer of a connection that went meanwhile is dropped with it.
TEST(SimServer, AHeldAnswerOfAClosedConnectionGoesNowhere) {
  Started s;
  s.server.onFunction(4, [](const kvxsim::Request&) { return Answer::reply({{"n", "late"}}).heldBy("late"); });
  auto held = s.server.hold("late");
  {
    RawClient c(s.server.port());
    ASSERT_TRUE(c.send(request2013(4, "a")));
    ASSERT_TRUE(s.server.waitForHeld("late", 1, 5s));
  }
  ASSERT_TRUE(s.server.waitForOpenConnections(0, 5s));
  held.release();
  EXPECT_TRUE(s.server.waitForSent("late", 1, 5s));
  RawClient again(s.server.port());
  ASSERT_TRUE(again.send(request2013(4, "b")));
  EXPECT_EQ(field(decode(again.frame()), "n"), "late");
}

// Several frames in one write, and an answer in the other frame kind than its request.
TEST(SimServer, AnswersWithFurtherFramesAndAnotherKind) {
  Started s;
  s.server.onFunction(8, [](const kvxsim::Request&) {
    Answer a = Answer::reply({{"n", "1"}});
    a.more.push_back(Answer::reply({{"n", "2"}}));
    Answer other = Answer::reply({{"n", "3"}});
    other.frame = FrameKind::F2016;
    other.action = 9;
    a.more.push_back(other);
    return a;
  });
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(8, "r")));
  EXPECT_EQ(field(decode(c.frame()), "n"), "1");
  EXPECT_EQ(field(decode(c.frame()), "n"), "2");
  auto third = decode(c.frame(), kvxSM4HandshakeKey());
  EXPECT_EQ(third.kind, FrameKind::F2016);
  EXPECT_EQ(third.action, 9);
  EXPECT_EQ(field(third, "Reqno"), "r");
}

TEST(SimServer, DropAfterBytesAndWritesInPieces) {
  Started s;
  s.server.answer(9, {{"v", std::string(300, 'v')}});
  s.server.setWriteChunk(1);
  {
    RawClient c(s.server.port());
    ASSERT_TRUE(c.send(request2013(9, "r")));
    EXPECT_EQ(field(decode(c.frame()), "v"), std::string(300, 'v'));
  }
  s.server.setWriteChunk(0);
  s.server.setDropAfterBytes(20);
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(9, "r")));
  EXPECT_EQ(c.read(1000).size(), 20u);
  EXPECT_TRUE(c.closedByPeer());
}

TEST(SimServer, BadInputIsRecordedNotFatal) {
  kvxsim::Options o;
  o.maxFrame = 4096;
  Started s(o);
  {
    // Garbage before a good frame, then a frame whose body does not decode.
    RawClient c(s.server.port());
    Bytes junk(9, 0x42);
    Bytes good = request2013(46, "");
    junk.insert(junk.end(), good.begin(), good.end());
    ASSERT_TRUE(c.send(junk));
    EXPECT_EQ(decode(c.frame()).action, 46);
    Bytes bad = request2013(46, "", {{"k", SimServerS("v")}});
    bad.back() ^= 0xFF;
    ASSERT_TRUE(c.send(bad));
    ASSERT_TRUE(c.send(request2013(46, "")));
    EXPECT_EQ(decode(c.frame()).action, 46);
  }
  {
    // A length above the limit closes the connection.
    RawClient c(s.server.port());
    ASSERT_TRUE(c.send(kvxsim::headOnly(FrameKind::F2013, 4097)));
    EXPECT_TRUE(c.closedByPeer());
  }
  ASSERT_TRUE(s.server.waitForErrors(3, 5s));
  auto errors = s.server.errors();
  EXPECT_NE(errors[0].find("9 bytes outside"), std::string::npos) << errors[0];
  auto bad = s.server.requests();
  EXPECT_TRUE(std::any_of(bad.begin(), bad.end(), [](const kvxsim::Request& r) { return !r.error.empty(); }));
  // The server still serves.
  RawClient c(s.server.port());
  ASSERT_TRUE(c.send(request2013(46, "")));
  EXPECT_EQ(decode(c.frame()).action, 46);
}

TEST(SimServer, ThousandRequestsInFlight) {
  Started s;
  s.server.onFunction(600, [](const kvxsim::Request& r) { return Answer::reply({{"n", r.reqno}}); });
  RawClient c(s.server.port());
  Bytes all;
  for (int i = 0; i < 1000; ++i) {
    Bytes f = request2013(600, std::to_string(i));
    all.insert(all.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(c.send(all));
  for (int i = 0; i < 1000; ++i) {
    auto m = decode(c.frame());
    ASSERT_EQ(field(m, "n"), std::to_string(i));
  }
  EXPECT_EQ(s.server.requestCount(600), 1000u);
}

TEST(SimServer, PushAndCloseConnections) {
  Started s;
  RawClient c(s.server.port());
  ASSERT_TRUE(s.server.waitForOpenConnections(1, 5s));
  s.server.push(41046, Answer::reply({{"Badge", "0"}}));
  EXPECT_EQ(decode(c.frame()).action, 41046);
  s.server.closeConnections();
  EXPECT_TRUE(c.closedByPeer());
  EXPECT_TRUE(s.server.waitForOpenConnections(0, 5s));
  EXPECT_EQ(s.server.connectionCount(), 1u);
}

// A quote subscription lives as long as its connection: a closed one's is dropped, so a
// push goes only where someone listens and a week of reconnections holds one per client.
TEST(SimServer, AClosedConnectionsQuoteSubscriptionGoesWithIt) {
  Started s;
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});
  kvxsim::QuoteViews views(s.server, market);
  auto subscribe = [&](RawClient& c, const std::string& reqno) {
    ASSERT_TRUE(c.send(request2013(20253, reqno, {{"Grid", SimServerS("600001|1;000002|1")}})));
    EXPECT_EQ(decode(c.frame()).action, 20253);
  };
  for (int n = 1; n <= 3; ++n) {
    RawClient gone(s.server.port());
    subscribe(gone, "9=" + std::to_string(n) + "=0=0=0=1.000");
  }
  RawClient stays(s.server.port());
  subscribe(stays, "77=1=0=0=0=1.000");
  ASSERT_TRUE(s.server.waitFor([&] { return views.subscriptionCount() == 1; }, 5s)) << views.subscriptionCount();
  market.setTime({20170322, 10, 45});
  EXPECT_EQ(views.pushMoves(), 1u);
  auto m = decode(stays.frame());
  EXPECT_EQ(m.action, 20253);
  EXPECT_EQ(m.reqno, "77=1=0=0=0=1.000");
  EXPECT_NE(field(m, "Grid").find("600001|1;"), std::string::npos) << field(m, "Grid");
  s.server.closeConnections();
  ASSERT_TRUE(s.server.waitFor([&] { return views.subscriptionCount() == 0; }, 5s));
  market.setTime({20170322, 11, 0});
  EXPECT_EQ(views.pushMoves(), 0u);
}

TEST(SimServer, StopsCleanlyWithOpenConnections) {
  auto server = std::make_unique<kvxsim::Server>();
  ASSERT_TRUE(server->start());
  RawClient c(server->port());
  ASSERT_TRUE(server->waitForOpenConnections(1, 5s));
  server->stop();
  EXPECT_TRUE(c.closedByPeer());
  server->stop();
  server.reset();
}

TEST(SimServer, StartsAgainOnTheSamePort) {
  kvxsim::Server server;
  ASSERT_TRUE(server.start());
  uint16_t port = server.port();
  server.stop();
  EXPECT_FALSE(RawClient(port).connected());
  ASSERT_TRUE(server.start()) << server.lastError();
  EXPECT_EQ(server.port(), port);
  RawClient c(port);
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.send(request2013(46, "")));
  EXPECT_EQ(decode(c.frame()).action, 46);
  for (auto& e : server.errors()) ADD_FAILURE() << e;
  EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(SimSm2, FixtureKeysAreAPairAndTheResourceReadsBack) {
  kvxsim::Sm2Keys k = kvxsim::fixtureSm2Keys();
  auto d = kvxsim::hexBytes(k.serverPrivate, 32);
  ASSERT_TRUE(d);
  uint8_t x[32], y[32];
  ASSERT_TRUE(kvxsm2::multiply(kvxsm2::sm2Curve(), d->data(), nullptr, nullptr, x, y));
  EXPECT_EQ(kvxsim::hexText(Bytes(x, x + 32)), k.serverX);
  EXPECT_EQ(kvxsim::hexText(Bytes(y, y + 32)), k.serverY);
  auto dc = kvxsim::hexBytes(k.clientPrivate, 32);
  ASSERT_TRUE(kvxsm2::multiply(kvxsm2::sm2Curve(), dc->data(), nullptr, nullptr, x, y));
  EXPECT_EQ(kvxsim::hexText(Bytes(x, x + 32)), k.clientX);

  std::string key = kvxCurrentSM2Settings()->resourceKey;
  std::string text = kvxsim::sm2SecretResource(k, key);
  auto raw = kvxdataFromBase64String(text);
  ASSERT_TRUE(raw);
  std::string plain(raw->size(), '\0');
  ASSERT_TRUE(kvxRC4Crypt(key.c_str(), raw->data(), reinterpret_cast<uint8_t*>(plain.data()), raw->size()));
  EXPECT_NE(plain.find("<Server_Kx>" + k.serverX + "</Server_Kx>"), std::string::npos);
  EXPECT_NE(plain.find("<iDA>" + k.iDA + "</iDA>"), std::string::npos);
}

// --- a bad client ------------------------------------------------------------------------

kvxsim::Options shortTimes(std::chrono::milliseconds idle, std::chrono::milliseconds partial) {
  kvxsim::Options o;
  o.idleTimeout = o.httpIdleTimeout = idle;
  o.partialTimeout = partial;
  return o;
}

// A request longer than a client ever sends is refused at its head, the frame's and the
// POST body's alike, before its bytes are taken in.
TEST(SimServerBadClient, ARequestAboveTheLimitIsRefusedAtItsHead) {
  Started s;
  const uint32_t big = 15u << 20;
  struct Case {
    const char* what;
    Bytes head;
  } cases[] = {
      {"2013 frame", kvxsim::headOnly(FrameKind::F2013, big)},
      {"2016 frame", kvxsim::headOnly(FrameKind::F2016, big)},
      {"POST body",
       SimServerS("POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(big) + "\r\n\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(s.server.port());
    ASSERT_TRUE(client.send(c.head));
    EXPECT_TRUE(client.closedByPeer());
  }
  ASSERT_TRUE(s.server.waitForErrors(3, 5s));
  for (const auto& e : s.server.errors()) EXPECT_NE(e.find("above the limit"), std::string::npos) << e;
  // One as large as the limit is still read and answered.
  RawClient ok(s.server.port());
  Bytes frame = request2013(46, "", {{"pad", Bytes((1u << 20) - 256, 'x')}});
  ASSERT_LE(frame.size(), 1u << 20);
  ASSERT_TRUE(ok.send(frame));
  EXPECT_EQ(decode(ok.frame()).action, 46);
}

// Idle connections (frame and HTTP) and half-sent requests (a frame, a head, a body), a
// trickle included, close after their time-outs; a connection that keeps speaking does not.
TEST(SimServerBadClient, IdleAndHalfSentConnectionsCloseAfterTheirTimeOuts) {
  {
    Started s(shortTimes(300ms, 60s));
    RawClient silent(s.server.port());
    EXPECT_TRUE(silent.closedByPeer(10s));
    RawClient web(s.server.port());
    ASSERT_TRUE(web.send(SimServerS("GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")));
    EXPECT_FALSE(web.read(12).empty());  // its reply
    EXPECT_TRUE(web.closedByPeer(10s));  // then idle
    // Speaking all along, past three idle times: never cut.
    RawClient busy(s.server.port());
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(busy.send(request2013(46, "")));
      ASSERT_EQ(decode(busy.frame()).action, 46);
    }
  }
  Started s(shortTimes(60s, 300ms));
  const Bytes whole = request2013(46, "", {{"k", SimServerS("v")}});
  const std::vector<std::pair<const char*, Bytes>> halves = {
      {"a frame's head", Bytes(whole.begin(), whole.begin() + 3)},
      {"a frame's body", Bytes(whole.begin(), whole.end() - 2)},
      {"an HTTP head", SimServerS("GET /x HTTP/1.1\r\nHost: 127.")},
      {"a POST body", SimServerS("POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\nabc")},
  };
  for (const auto& [what, half] : halves) {
    SCOPED_TRACE(what);
    RawClient c(s.server.port());
    ASSERT_TRUE(c.send(half));
    EXPECT_TRUE(c.closedByPeer(10s));
  }
  // A trickle keeps the connection busy but never finishes its frame.
  RawClient trickle(s.server.port());
  ASSERT_TRUE(trickle.send(kvxsim::headOnly(FrameKind::F2013, 1000)));
  bool closed = false;
  for (int i = 0; i < 1000 && !closed; ++i) {
    trickle.send(Bytes(1, 'x'));
    closed = trickle.closedByPeer(20ms);
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(s.server.waitForOpenConnections(0, 5s));
}

}  // namespace

// --- the program under attack ---------------------------------------------------------------

namespace {

// The resident size of a process, in bytes (0 when it cannot be read).
size_t residentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// kvxsim as the demo runs it, on a port of its own, with short time-outs so the idle
// connections of an attack go within the test.
class SimProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program is built as this test is; clang tells its sanitizers by __has_feature.
    bool sanitized = false;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    sanitized = true;
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    sanitized = true;
#endif
#endif
    if (sanitized) GTEST_SKIP() << "a sanitizer's allocator keeps what is freed by design";
    out_ = (std::filesystem::temp_directory_path() / ("kvxsim-" + std::to_string(::getpid()) + ".out")).string();
    pid_ = net::testing::spawnProgram(
        {KVXSIM_PROGRAM, "0", "--idle-timeout", "0.5", "--http-idle-timeout", "0.5", "--partial-timeout", "0.5"}, out_);
    ASSERT_GT(pid_, 0);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!port_ && std::chrono::steady_clock::now() < until) {
      std::ifstream in(out_);
      std::string line;
      if (std::getline(in, line) && line.find("listening on 127.0.0.1:") != std::string::npos)
        port_ = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
      else std::this_thread::yield();
    }
    ASSERT_NE(port_, 0) << "kvxsim did not start";
  }
  void TearDown() override {
    if (pid_ > 0) net::testing::stopProgram(pid_);
    std::filesystem::remove(out_);
  }
  // Waits until the size is at most the figure; the last size read.
  size_t settlesBelow(size_t figure, std::chrono::seconds limit = 20s) {
    size_t now = residentBytes(pid_);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (now > figure && std::chrono::steady_clock::now() < until) {
      RawClient probe(port_);  // a round trip paces the reads
      probe.send(request2013(46, ""));
      probe.frame();
      now = residentBytes(pid_);
    }
    return now;
  }
  void junkFrames(int n) {
    for (int i = 0; i < n; ++i) {
      RawClient c(port_);
      Bytes junk = kvxsim::headOnly(FrameKind::F2013, 15u << 20);
      junk.resize(junk.size() + (15u << 20), 0x5A);
      c.send(junk);  // refused at the head: the rest is never read
      c.closedByPeer();
      // One the limit lets in, whole and undecodable.
      RawClient d(port_);
      Bytes taken = kvxsim::headOnly(FrameKind::F2013, (1u << 20) - 64);
      taken.resize(taken.size() + (1u << 20) - 64, 0x5A);
      d.send(taken);
      d.send(request2013(46, ""));
      d.frame();
    }
  }
  void connections(int n) {
    for (int i = 0; i < n; ++i) {
      RawClient c(port_);
      if (i % 2) c.send(request2013(46, ""));
    }
  }
  void idleAndHalfSent(int n) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < n; ++i) {
      held.push_back(std::make_unique<RawClient>(port_));
      if (i % 3 == 1) held.back()->send(kvxsim::headOnly(FrameKind::F2013, 1000));
      if (i % 3 == 2) held.back()->send(SimServerS("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le"));
    }
    for (auto& c : held) EXPECT_TRUE(c->closedByPeer(20s));
  }

  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::string out_;
};

// Each attack leaves the server at its resting size: a warm-up round first (the first
// answers make what the demo keeps for good), then each attack twice over.
TEST_F(SimProgram, MemoryReturnsToRestAfterEachAttack) {
  junkFrames(1);
  connections(100);
  idleAndHalfSent(30);
  const size_t rest = settlesBelow(0, 2s);  // what it holds once the warm-up is over
  ASSERT_GT(rest, 0u);
  const size_t allowed = rest + std::max<size_t>(rest / 5, 6u << 20);
  const std::pair<const char*, std::function<void()>> attacks[] = {
      {"ten junk frames of 15 MiB", [&] { junkFrames(10); }},
      {"2,000 connections opened and closed", [&] { connections(2000); }},
      {"300 idle and half-sent connections", [&] { idleAndHalfSent(300); }},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& [what, attack] : attacks) {
      SCOPED_TRACE(what);
      attack();
      EXPECT_LE(settlesBelow(allowed), allowed) << "at rest " << rest;
    }
}

}  // namespace
