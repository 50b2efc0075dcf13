#pragma once
// Small loopback servers for the network tests, on plain blocking sockets and threads so
// that they share nothing with the code under test. Each accepted connection runs the
// handler on a thread of its own; the destructor shuts every connection down and joins.
//
// A server is made and destroyed by the test thread; its handlers run on their own threads.
//
//   net::testing::LoopbackServer echo(net::testing::echoHandler);
//   client->connectToHost("127.0.0.1", echo.port(), 10);  // each connection gets a thread
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net::testing {

inline int listenLoopback(int backlog, uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// A loopback port bound but never listened on: a connect to it is refused at once, and no
// other listener (of this process or another) can take the port while this object lives,
// as one could take the port of a server that was started and stopped.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  // 0 when no port could be bound.
  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A blocking client socket connected to the loopback port; -1 when the connect failed.
inline int connectLoopback(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Waits up to limitMs for fd to become readable; false on time-out. A signal (a child
// process of another case ending) interrupts a poll whatever its handler asks: it waits on
// for the rest of the time, or a silent server would close at once.
inline bool waitReadable(int fd, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const int n = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (n >= 0 || errno != EINTR) return n > 0;
  }
}

inline bool sendAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) {
      if (k < 0 && errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}
inline bool sendAll(int fd, const std::string& s) { return sendAll(fd, s.data(), s.size()); }

// Reads until the peer closes or limitMs passes without data; returns what came.
inline std::string readUntilClosed(int fd, int limitMs = 5000) {
  std::string out;
  char buf[65536];
  while (waitReadable(fd, limitMs)) {
    ssize_t k = ::recv(fd, buf, sizeof buf, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    out.append(buf, static_cast<size_t>(k));
  }
  return out;
}

class LoopbackServer {
 public:
  using Handler = std::function<void(int fd)>;

  // backlog 0 and accept false: a listener whose queue is full after the first
  // connection (see fillBacklog), so further connects hang.
  explicit LoopbackServer(Handler handler, bool accepting = true, int backlog = 16)
      : handler_(std::move(handler)) {
    fd_ = listenLoopback(backlog, &port_);
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    if (accepting) acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int c : conns_) ::shutdown(c, SHUT_RDWR);
    }
    for (auto& t : threads_) t.join();
    for (int c : conns_) ::close(c);
    for (int c : fillers_) ::close(c);
    ::close(fd_);
    if (stop_[0] >= 0) ::close(stop_[0]);
    if (stop_[1] >= 0) ::close(stop_[1]);
  }
  uint16_t port() const { return port_; }

  // Fills the accept queue of a non-accepting listener; true once a connect hangs.
  bool fillBacklog() {
    for (int i = 0; i < 8; ++i) {
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(port_);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_.push_back(c);
      pollfd p{c, POLLOUT, 0};
      if (::poll(&p, 1, 300) == 0) return true;  // this one hangs: the queue is full
    }
    return false;
  }

 private:
  void acceptLoop() {
    while (!stopping_) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) <= 0) continue;
      if (p[1].revents) return;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard<std::mutex> lock(mutex_);
      conns_.push_back(c);
      threads_.emplace_back([this, c] { handler_(c); });
    }
  }

  Handler handler_;
  int fd_ = -1;
  uint16_t port_ = 0;
  int stop_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> conns_;
  std::vector<int> fillers_;
  std::vector<std::thread> threads_;
};

inline void echoHandler(int fd) {
  char buf[65536];
  while (true) {
    ssize_t k = ::recv(fd, buf, sizeof buf, 0);
    if (k <= 0 || !sendAll(fd, buf, static_cast<size_t>(k))) return;
  }
}

}  // namespace net::testing
