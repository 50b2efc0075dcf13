#include "SimHttpRoutes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "SimServer.h"

namespace {

using namespace std::chrono_literals;

// A blocking loopback connection that writes raw bytes and reads what comes back.
struct SimHttpPeer {
  int fd = -1;
  explicit SimHttpPeer(uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~SimHttpPeer() {
    if (fd >= 0) ::close(fd);
  }
  void write(const std::string& s) const {
    size_t at = 0;
    while (at < s.size()) {
      ssize_t n = ::send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  // Reads until `replies` whole replies arrived, the peer closed, or the limit passed.
  std::string read(size_t replies = 1, std::chrono::milliseconds limit = 3000ms, bool* closed = nullptr) const {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    if (closed) *closed = false;
    while (complete(got) < replies) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  static size_t complete(const std::string& s) {
    size_t count = 0, at = 0;
    for (;;) {
      size_t end = s.find("\r\n\r\n", at);
      if (end == std::string::npos) return count;
      size_t cl = s.find("Content-Length: ", at);
      size_t length = cl != std::string::npos && cl < end ? std::stoul(s.substr(cl + 16)) : 0;
      if (s.size() < end + 4 + length) return count;
      ++count;
      at = end + 4 + length;
    }
  }
};

std::string simHttpBody(const std::string& reply) {
  size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

struct SimHttpFixture : ::testing::Test {
  kvxsim::Server sim;
  void SetUp() override {
    sim.httpRoutes().on("/echo", [](const kvxsim::HttpRequest& r) {
      std::string out = r.method + " " + r.path;
      for (const auto& [k, v] : r.query) out += "|" + k + "=" + v;
      return kvxsim::HttpReply::text(200, out);
    });
    sim.httpRoutes().on("/tree/", [](const kvxsim::HttpRequest& r) { return kvxsim::HttpReply::text(200, "tree " + r.path); });
    sim.httpRoutes().on("/tree/exact", [](const kvxsim::HttpRequest&) { return kvxsim::HttpReply::text(200, "exact"); });
    sim.httpRoutes().on("/quiet", [](const kvxsim::HttpRequest&) { return kvxsim::HttpReply::silent(); });
    ASSERT_TRUE(sim.start()) << sim.lastError();
  }
  std::string get(const std::string& target, const std::string& extra = "") {
    SimHttpPeer peer(sim.port());
    peer.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
    return peer.read();
  }
};

TEST_F(SimHttpFixture, QueriesAreDecodedAndRecordedInOrder) {
  struct Case {
    std::string target, body;
  } cases[] = {
      {"/echo", "GET /echo"},
      {"/echo?", "GET /echo"},
      {"/echo?a=1&b=2", "GET /echo|a=1|b=2"},
      {"/echo?a=%26%3D%23%25&b=x+y", "GET /echo|a=&=#%|b=x y"},
      {"/echo?a=1=2&&flag&a=3", "GET /echo|a=1=2|flag=|a=3"},
      {"/echo?bad=%zz&u=%E4%B8%AD", "GET /echo|bad=%zz|u=中"},
      {"/echo?a=1#frag", "GET /echo|a=1"},
  };
  for (const auto& c : cases) {
    std::string reply = get(c.target);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << c.target;
    EXPECT_EQ(simHttpBody(reply), c.body) << c.target;
  }
  auto record = sim.httpRoutes().requests("/echo");
  ASSERT_EQ(record.size(), std::size(cases));
  EXPECT_EQ(record[3].rawQuery.value_or(""), "a=%26%3D%23%25&b=x+y");
  EXPECT_EQ(record[3].value("a"), "&=#%");
  EXPECT_EQ(record[4].countOf("a"), 2u);
  EXPECT_FALSE(record[0].rawQuery.has_value());
  EXPECT_EQ(record[1].rawQuery.value_or("none"), "");
}

TEST_F(SimHttpFixture, PathsPrefixesAndUnknownPaths) {
  EXPECT_EQ(simHttpBody(get("/tree/a/b")), "tree /tree/a/b");
  EXPECT_EQ(simHttpBody(get("/tree/exact")), "exact");
  EXPECT_EQ(get("/tree").rfind("HTTP/1.1 404 Not Found", 0), 0u);
  EXPECT_EQ(get("/nothing?x=1").rfind("HTTP/1.1 404 Not Found", 0), 0u);
  // Unknown paths are recorded too.
  EXPECT_EQ(sim.httpRoutes().requests("/nothing").size(), 1u);
  EXPECT_TRUE(sim.httpRoutes().handles("/tree/x"));
  sim.httpRoutes().remove("/tree/");
  EXPECT_FALSE(sim.httpRoutes().handles("/tree/x"));
}

TEST_F(SimHttpFixture, KeepAliveHeadAndClose) {
  SimHttpPeer peer(sim.port());
  // Two requests written together are answered in order on the one connection.
  peer.write("GET /echo?n=1 HTTP/1.1\r\nHost: localhost\r\n\r\nHEAD /echo?n=2 HTTP/1.1\r\nHost: localhost\r\n\r\n");
  // The HEAD reply names a length but carries no body, so this read runs to its limit.
  std::string both = peer.read(3, 500ms);
  size_t first = both.find("HTTP/1.1 200 OK");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(both.find("HTTP/1.1 200 OK", first + 1), std::string::npos);
  EXPECT_NE(both.find("GET /echo|n=1"), std::string::npos);
  EXPECT_EQ(both.find("HEAD /echo|n=2"), std::string::npos);
  EXPECT_EQ(sim.httpRoutes().requestCount("/echo"), 2u);
  peer.write("GET /echo HTTP/1.1\r\nConnection: close\r\n\r\n");
  bool closed = false;
  std::string last = peer.read(1, 3000ms, &closed);
  last += peer.read(1, 1000ms, &closed);
  EXPECT_NE(last.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(closed);
}

// A page of a name that came to resolve to this machine (DNS rebinding) sends its own name
// as Host: the routes and the HTTP channel refuse it, as a server behind its name would.
TEST_F(SimHttpFixture, OnlyTheServersOwnHostIsAnswered) {
  const std::string port = std::to_string(sim.port());
  struct Case {
    std::string host;
    bool served;
  } cases[] = {
      {"127.0.0.1:" + port, true},
      {"localhost:" + port, true},
      {"LOCALHOST.", true},
      {"[::1]:" + port, true},
      {"10.1.2.3", true},
      {"evil.example:" + port, false},
      {"evil.example", false},
      {"127.0.0.1.evil.example:" + port, false},
      {"localhost.evil.example", false},
  };
  for (const auto& c : cases) {
    SimHttpPeer routes(sim.port());
    routes.write("GET /echo?h=1 HTTP/1.1\r\nHost: " + c.host + "\r\n\r\n");
    std::string reply = routes.read();
    EXPECT_EQ(reply.rfind(c.served ? "HTTP/1.1 200 OK" : "HTTP/1.1 403", 0), 0u) << c.host << ": " << reply;
    if (c.served) continue;
    // The HTTP channel's POST too.
    SimHttpPeer peer(sim.port());
    peer.write("POST /reqxml HTTP/1.1\r\nHost: " + c.host + "\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(peer.read().rfind("HTTP/1.1 403 Forbidden", 0), 0u) << c.host;
  }
  // Refused requests reach no route; a request without Host (no browser) is answered.
  EXPECT_EQ(sim.httpRoutes().requestCount("/echo"), 5u);
  SimHttpPeer bare(sim.port());
  bare.write("GET /echo HTTP/1.0\r\n\r\n");
  EXPECT_EQ(bare.read().rfind("HTTP/1.1 200 OK", 0), 0u);
}

TEST_F(SimHttpFixture, BrokenRequestsAreRefusedAndNoted) {
  for (const char* raw : {"GET nopath HTTP/1.1\r\n\r\n", "GET /echo HTTP/1.1\r\nno colon here\r\n\r\n",
                          "GET /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
                          "GET /echo HTTP/1.1\r\nContent-Length: x\r\n\r\n"}) {
    SimHttpPeer peer(sim.port());
    peer.write(raw);
    bool closed = false;
    std::string reply = peer.read(1, 3000ms, &closed);
    EXPECT_EQ(reply.rfind("HTTP/1.1 400 Bad Request", 0), 0u) << raw;
  }
  EXPECT_TRUE(sim.waitForErrors(4, 3000ms));
  EXPECT_EQ(sim.httpRoutes().requestCount(), 0u);
}

TEST_F(SimHttpFixture, ASilentRouteAnswersNothingAndKeepsTheConnection) {
  SimHttpPeer peer(sim.port());
  peer.write("GET /quiet HTTP/1.1\r\n\r\n");
  bool closed = false;
  EXPECT_EQ(peer.read(1, 300ms, &closed), "");
  EXPECT_FALSE(closed);
  EXPECT_EQ(sim.httpRoutes().requestCount("/quiet"), 1u);
}

TEST_F(SimHttpFixture, AHeldPathIsAnsweredOnlyOnceReleasedAndOthersMeanwhile) {
  auto held = sim.httpRoutes().hold("/echo");
  SimHttpPeer peer(sim.port());
  peer.write("GET /echo?a=1 HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(sim.httpRoutes().waitForRequests(1, 3000ms, "/echo"));
  // Recorded, not answered; another path answers meanwhile.
  EXPECT_EQ(simHttpBody(get("/tree/exact")), "exact");
  pollfd p{peer.fd, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  held.release();
  EXPECT_EQ(simHttpBody(peer.read()), "GET /echo|a=1");
  // Released: the path answers at once again.
  EXPECT_EQ(simHttpBody(get("/echo")), "GET /echo");
}

// A reply given under a held name waits like a held path, while the path's other replies
// go out.
TEST_F(SimHttpFixture, AReplyUnderAHeldNameWaitsAndTheSamePathAnswersMeanwhile) {
  sim.httpRoutes().on("/late", [](const kvxsim::HttpRequest& r) {
    auto reply = kvxsim::HttpReply::text(200, r.value("n"));
    if (r.value("n") == "1") reply.hold = "first";
    return reply;
  });
  auto held = sim.hold("first");
  SimHttpPeer peer(sim.port());
  peer.write("GET /late?n=1 HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(sim.waitForHeld("first", 1, 3000ms));
  EXPECT_EQ(simHttpBody(get("/late?n=2")), "2");
  pollfd p{peer.fd, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  held.release();
  EXPECT_EQ(simHttpBody(peer.read()), "1");
  EXPECT_TRUE(sim.waitForSent("first", 1, 3000ms));
}

TEST(SimHttpReader, HeadLimitAndBodies) {
  kvxsim::HttpRequestReader reader(64, 8);
  std::string big = "GET /" + std::string(100, 'a');
  reader.append(reinterpret_cast<const uint8_t*>(big.data()), big.size());
  kvxsim::HttpRequest r;
  std::string error;
  EXPECT_EQ(reader.next(r, &error), kvxsim::HttpRequestReader::Status::Error);
  EXPECT_EQ(error, "HTTP head too long");

  kvxsim::HttpRequestReader bodies(1024, 8);
  std::string two = "GET /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /b HTTP/1.1\r\nContent-Length: 9\r\n\r\n";
  bodies.append(reinterpret_cast<const uint8_t*>(two.data()), two.size());
  ASSERT_EQ(bodies.next(r, &error), kvxsim::HttpRequestReader::Status::Request);
  EXPECT_EQ(r.path, "/a");
  EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "abc");
  EXPECT_EQ(bodies.next(r, &error), kvxsim::HttpRequestReader::Status::Error);
  EXPECT_EQ(error, "request body above the limit");
}

TEST(SimHttpStart, OnlyGetAndHeadGoToTheRoutes) {
  EXPECT_TRUE(kvxsim::startsHttpRouteRequest("GET /"));
  EXPECT_TRUE(kvxsim::startsHttpRouteRequest("HEAD /x"));
  EXPECT_FALSE(kvxsim::startsHttpRouteRequest("POST /"));
  EXPECT_FALSE(kvxsim::startsHttpRouteRequest("GETX"));
}

}  // namespace
