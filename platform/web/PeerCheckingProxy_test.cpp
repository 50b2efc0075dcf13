#include "PeerCheckingProxy.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "net/TestServers.h"

namespace {

// A blocking loopback socket with poll-bounded reads.
class Wire {
 public:
  explicit Wire(int fd) : fd_(fd) {}
  static Wire to(uint16_t port) { return Wire(net::testing::connectLoopback(port)); }
  Wire(Wire&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Wire& operator=(Wire&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~Wire() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  bool send(const std::string& s) { return net::testing::sendAll(fd_, s); }
  // Reads until the text holds `until` (or the peer closes, or 10 s pass).
  std::string readUntil(const std::string& until) {
    std::string in;
    while (in.find(until) == std::string::npos && net::testing::waitReadable(fd_, 10000)) {
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
    }
    return in;
  }

 private:
  int fd_;
};

// A listener the test accepts on itself (no thread of its own).
struct Upstream {
  Upstream() : fd(net::testing::listenLoopback(512, &port)) {}
  ~Upstream() { ::close(fd); }
  Wire accept() {
    if (!net::testing::waitReadable(fd, 10000)) return Wire(-1);
    return Wire(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
  }
  uint16_t port = 0;
  int fd = -1;
};

size_t threadCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The loopback upstream stands for another machine here; the rule goes back afterwards.
struct OutsideRule {
  OutsideRule() {
    web::PeerCheckingProxy::setLocalAddressRuleForTesting([](const sockaddr*) { return false; });
  }
  ~OutsideRule() { web::PeerCheckingProxy::setLocalAddressRuleForTesting(nullptr); }
};

// Many tunnels at once all carry their bytes both ways, and the proxy starts no thread for
// them: they run on the process's network thread, their lookups on the bounded dispatch pool.
TEST(PeerCheckingProxy, ManyConcurrentTunnelsWorkOnABoundedSetOfThreads) {
  const uint16_t proxy = web::PeerCheckingProxy::shared().port();
  ASSERT_NE(proxy, 0);
  OutsideRule outside;
  Upstream up;
  // One connection first, so the threads the process keeps anyway (the network thread, the
  // dispatch pool's first workers) are there before the count.
  {
    Wire c = Wire::to(proxy);
    ASSERT_TRUE(c.send("CONNECT 127.0.0.1:" + std::to_string(up.port) + " HTTP/1.1\r\n\r\n"));
    Wire u = up.accept();
    ASSERT_TRUE(u.ok());
    EXPECT_NE(c.readUntil("\r\n\r\n").find("200"), std::string::npos);
  }
  const size_t before = threadCount();
  constexpr int kConnections = 200;
  std::vector<Wire> clients, uppers;
  for (int i = 0; i < kConnections; ++i) {
    clients.push_back(Wire::to(proxy));
    ASSERT_TRUE(clients.back().ok());
    ASSERT_TRUE(clients.back().send("CONNECT 127.0.0.1:" + std::to_string(up.port) + " HTTP/1.1\r\n\r\n"));
  }
  for (int i = 0; i < kConnections; ++i) {
    uppers.push_back(up.accept());
    ASSERT_TRUE(uppers.back().ok()) << i;
  }
  for (auto& c : clients) ASSERT_NE(c.readUntil("\r\n\r\n").find("200 Connection established"), std::string::npos);
  // Every tunnel open at once, and still no thread per connection: the network thread, and
  // for the lookups at most the dispatch pool's workers (64), whatever else of the process
  // (the engine) starts meanwhile.
  EXPECT_LT(threadCount(), before + 64 + 16) << "before " << before;
  // Each tunnel carries its own bytes: the upstream sides are matched by what arrives.
  for (int i = 0; i < kConnections; ++i) ASSERT_TRUE(clients[i].send("ping " + std::to_string(i) + "\n"));
  std::vector<int> peerOf(kConnections, -1);
  for (int j = 0; j < kConnections; ++j) {
    const std::string got = uppers[j].readUntil("\n");
    ASSERT_EQ(got.rfind("ping ", 0), 0u) << got;
    const int i = std::stoi(got.substr(5));
    peerOf[i] = j;
    ASSERT_TRUE(uppers[j].send("pong " + std::to_string(i) + "\n"));
  }
  for (int i = 0; i < kConnections; ++i) EXPECT_EQ(clients[i].readUntil("\n"), "pong " + std::to_string(i) + "\n");
  // A plain request goes on in origin form, one request per connection.
  Wire plain = Wire::to(proxy);
  ASSERT_TRUE(plain.send("GET http://127.0.0.1:" + std::to_string(up.port) +
                         "/a?b HTTP/1.1\r\nHost: x\r\nProxy-Connection: keep-alive\r\n\r\n"));
  Wire u = up.accept();
  const std::string head = u.readUntil("\r\n\r\n");
  EXPECT_EQ(head.rfind("GET /a?b HTTP/1.1\r\n", 0), 0u) << head;
  EXPECT_EQ(head.find("Proxy-"), std::string::npos) << head;
  EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos) << head;
}

// A name that resolves only to this machine gets 403, and the refusal is kept for the view
// that asks about the address it loaded.
TEST(PeerCheckingProxy, AnAnswerFromThisMachineIsRefusedAndRemembered) {
  const uint16_t proxy = web::PeerCheckingProxy::shared().port();
  ASSERT_NE(proxy, 0);
  Upstream up;
  const uint64_t refused = web::PeerCheckingProxy::shared().refusedCount();
  for (const std::string& head : {"CONNECT localhost:" + std::to_string(up.port) + " HTTP/1.1\r\n\r\n",
                                  "GET http://localhost:" + std::to_string(up.port) + "/ HTTP/1.1\r\n\r\n"}) {
    SCOPED_TRACE(head);
    Wire c = Wire::to(proxy);
    ASSERT_TRUE(c.send(head));
    EXPECT_NE(c.readUntil("\r\n\r\n").find("403"), std::string::npos);
  }
  EXPECT_EQ(web::PeerCheckingProxy::shared().refusedCount(), refused + 2);
  EXPECT_TRUE(web::PeerCheckingProxy::shared().takeRefusal("https://localhost:" + std::to_string(up.port) + "/x"));
  EXPECT_TRUE(web::PeerCheckingProxy::shared().takeRefusal("http://LOCALHOST:" + std::to_string(up.port) + "/"));
  EXPECT_FALSE(web::PeerCheckingProxy::shared().takeRefusal("http://localhost:" + std::to_string(up.port) + "/"));
  // Nothing reached the listener.
  EXPECT_FALSE(net::testing::waitReadable(up.fd, 0));
}

}  // namespace
