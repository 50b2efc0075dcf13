#include "PeerCheckingProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "foundation/Log.h"
#include "net/LocalHost.h"

namespace web {

namespace {

std::atomic<uint64_t> gRefused{0};

constexpr size_t kMaxHead = 64 * 1024;
constexpr int kHeadMs = 10000;

bool sendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool sendAll(int fd, const std::string& s) { return sendAll(fd, s.data(), s.size()); }

void answer(int fd, const char* status) {
  sendAll(fd, std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// The request head (and whatever came after it), or empty on a time-out or a head too long.
bool readHead(int fd, std::string& in, size_t& headEnd) {
  char buf[8192];
  while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
    if (in.size() > kMaxHead) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kHeadMs) <= 0) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, static_cast<size_t>(n));
  }
  headEnd += 4;
  return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithCI(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || lower(s[i]) != lower(prefix[i])) return false;
  return true;
}

// "host:port" (IPv6 in brackets) split; false when it is not one.
bool splitAuthority(const std::string& authority, std::string& host, std::string& port) {
  if (authority.empty()) return false;
  if (authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(1, close - 1);
    port = close + 1 < authority.size() && authority[close + 1] == ':' ? authority.substr(close + 2) : "";
  } else {
    size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    port = colon == std::string::npos ? "" : authority.substr(colon + 1);
  }
  return !host.empty();
}

// Connects to the first address of the name that is not this machine's. *refused: some
// address was passed over for being this machine's.
int connectOutside(const std::string& host, const std::string& port, bool* refused) {
  *refused = false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res) return -1;
  int fd = -1;
  for (addrinfo* a = res; a && fd < 0; a = a->ai_next) {
    if (net::isLocalAddress(a->ai_addr)) {
      *refused = true;
      continue;
    }
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(res);
  return fd;
}

// Copies both ways until both sides finished sending (or one failed).
void splice(int a, int b) {
  bool aOpen = true, bOpen = true;
  char buf[65536];
  while (aOpen || bOpen) {
    pollfd p[2] = {{a, static_cast<short>(aOpen ? POLLIN : 0), 0}, {b, static_cast<short>(bOpen ? POLLIN : 0), 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int from = i == 0 ? a : b, to = i == 0 ? b : a;
      ssize_t n = ::recv(from, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        (i == 0 ? aOpen : bOpen) = false;
        ::shutdown(to, SHUT_WR);
        if (n < 0) return;
        continue;
      }
      if (!sendAll(to, buf, static_cast<size_t>(n))) return;
    }
  }
}

void serve(int client) {
  std::string in;
  size_t headEnd = 0;
  if (!readHead(client, in, headEnd)) {
    ::close(client);
    return;
  }
  const size_t lineEnd = in.find("\r\n");
  const std::string line = in.substr(0, lineEnd);
  const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) {
    answer(client, "400 Bad Request");
    ::close(client);
    return;
  }
  const std::string method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                    version = line.substr(sp2 + 1);
  const bool tunnel = method == "CONNECT";
  std::string authority, path = "/";
  if (tunnel) {
    authority = target;
  } else if (startsWithCI(target, "http://")) {
    const size_t slash = target.find('/', 7);
    authority = target.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    if (slash != std::string::npos) path = target.substr(slash);
  }
  std::string host, port;
  if (!splitAuthority(authority, host, port)) {
    answer(client, "400 Bad Request");
    ::close(client);
    return;
  }
  if (port.empty()) port = tunnel ? "443" : "80";
  bool refused = false;
  const int upstream = connectOutside(host, port, &refused);
  if (upstream < 0) {
    if (refused) {
      ++gRefused;
      ns::logLine("web: a response from this machine refused (the engine's name resolved here)");
    }
    answer(client, refused ? "403 Forbidden" : "502 Bad Gateway");
    ::close(client);
    return;
  }
  if (tunnel) {
    sendAll(client, std::string("HTTP/1.1 200 Connection established\r\n\r\n"));
    const std::string early = in.substr(headEnd);
    if (early.empty() || sendAll(upstream, early)) splice(client, upstream);
  } else {
    // The head in origin form, one request on this connection (the engine opens another
    // for its next one), the proxy's own fields left out.
    std::string head = method + " " + path + " " + version + "\r\n";
    bool upgrade = false;
    size_t at = lineEnd + 2;
    while (at < headEnd - 2) {
      size_t e = in.find("\r\n", at);
      std::string field = in.substr(at, e - at);
      at = e + 2;
      if (startsWithCI(field, "proxy-") || startsWithCI(field, "connection:") || startsWithCI(field, "keep-alive:"))
        continue;
      if (startsWithCI(field, "upgrade:")) upgrade = true;
      head += field + "\r\n";
    }
    head += upgrade ? "Connection: Upgrade\r\n\r\n" : "Connection: close\r\n\r\n";
    if (sendAll(upstream, head) && sendAll(upstream, in.substr(headEnd))) splice(client, upstream);
  }
  ::close(upstream);
  ::close(client);
}

}  // namespace

PeerCheckingProxy& PeerCheckingProxy::shared() {
  static auto* proxy = new PeerCheckingProxy();
  return *proxy;
}

uint64_t PeerCheckingProxy::refusedCount() const { return gRefused.load(); }

PeerCheckingProxy::PeerCheckingProxy() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ns::logLine("web: no loopback listener for the engine's lookups; the engine goes direct");
    return;
  }
  port_ = ntohs(a.sin_port);
  std::thread([this] { acceptLoop(); }).detach();
}

void PeerCheckingProxy::acceptLoop() {
  for (;;) {
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        if (errno == EMFILE || errno == ENFILE) ::usleep(10000);
        continue;
      }
      return;
    }
    std::thread([c] { serve(c); }).detach();
  }
}

}  // namespace web
