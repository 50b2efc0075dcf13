/*
 * Runs an HTTP proxy on a loopback port that looks up each requested name itself and connects just
 * to addresses outside this machine. The listener hands each accepted socket to a Session, which
 * reads the request head, sends the blocking lookup to a dispatch queue, returns to the I/O
 * thread, tries the addresses in turn and then copies bytes both ways. The connection goes to the
 * very addresses that were checked, with no second lookup in between. Refusals are counted and
 * kept in a short list under a mutex, from which takeRefusal lets callers on other threads claim
 * them by URL.
 */
#include "PeerCheckingProxy.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "net/IoThread.h"
#include "net/LocalHost.h"

namespace web {

namespace {

using asio::ip::tcp;

// Atomic because the I/O thread adds to them while refusedCount and connectionCount may be called
// from other threads.
std::atomic<uint64_t> gRefused{0};
std::atomic<uint64_t> gConnections{0};

// Tested after a read that did not complete the head, so the buffer can reach this plus one read
// of kSpliceBuffer.
constexpr size_t kMaxHead = 64 * 1024;
constexpr auto kHeadTime = std::chrono::seconds(10);
constexpr size_t kSpliceBuffer = 16 * 1024;

// The authorities ("host:port" as a browser writes them) refused lately, the newest last.
std::mutex gRefusalsMutex;
std::deque<std::string> gRefusals;
// The oldest entry is dropped beyond this, so the list stays bounded when nobody calls
// takeRefusal.
constexpr size_t kRefusalsKept = 32;

std::mutex gRuleMutex;
std::function<bool(const sockaddr*)> gLocalRule;  // tests: which addresses count as this machine

bool isThisMachine(const sockaddr* a) {
  {
    std::lock_guard<std::mutex> lock(gRuleMutex);
    // The rule runs with gRuleMutex held, on the lookup's thread; it must not call
    // setLocalAddressRuleForTesting, which takes the same mutex.
    if (gLocalRule) return gLocalRule(a);
  }
  return net::isLocalAddress(a);
}

// The origin of a URL without its scheme. noteRefusal stores such keys and takeRefusal compares
// against them, so both must go through here.
std::optional<std::string> authorityKey(const std::string& url) {
  auto origin = net::browserOriginOf(url);
  if (!origin) return std::nullopt;
  return origin->substr(origin->find("://") + 3);
}

void noteRefusal(const std::string& authority) {
  auto key = authorityKey("http://" + authority);
  if (!key) return;
  std::lock_guard<std::mutex> lock(gRefusalsMutex);
  gRefusals.push_back(*key);
  if (gRefusals.size() > kRefusalsKept) gRefusals.pop_front();
}

// ASCII letters only and independent of the locale, as header names need.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithCI(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || lower(s[i]) != lower(prefix[i])) return false;
  return true;
}

// "host:port" (IPv6 in brackets) split; false when it is not one.
bool splitAuthority(const std::string& authority, std::string& host, std::string& port) {
  if (authority.empty()) return false;
  // "[::1]:8080" gives host "::1" and port "8080". The brackets are dropped for the lookup;
  // connectNext puts them back when it notes a refusal.
  if (authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(1, close - 1);
    port = close + 1 < authority.size() && authority[close + 1] == ':' ? authority.substr(close + 2) : "";
  } else {
    // Without a colon the whole string is the host and the port is empty, which onHead replaces
    // with a default.
    size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    port = colon == std::string::npos ? "" : authority.substr(colon + 1);
  }
  return !host.empty();
}

// The addresses of a name that are not this machine's; *refused: some were passed over
// for being this machine's. Blocking: run off the I/O thread.
std::vector<tcp::endpoint> outsideAddresses(const std::string& host, const std::string& port, bool* refused) {
  *refused = false;
  std::vector<tcp::endpoint> out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  // A failed lookup leaves *refused false, so the client gets 502 and not 403.
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res) return out;
  for (addrinfo* a = res; a; a = a->ai_next) {
    if (!a->ai_addr || (a->ai_family != AF_INET && a->ai_family != AF_INET6)) continue;
    // Each address is judged by itself: a name with one local and one outside address is still
    // reached through the outside one.
    if (isThisMachine(a->ai_addr)) {
      *refused = true;
      continue;
    }
    tcp::endpoint e;
    // The family test above keeps the length within the endpoint's storage, which has room for an
    // IPv4 or IPv6 address; resize then records the length in use.
    std::memcpy(e.data(), a->ai_addr, a->ai_addrlen);
    e.resize(a->ai_addrlen);
    out.push_back(e);
  }
  ::freeaddrinfo(res);
  return out;
}

// One connection of the engine: its request head read, the name looked up, the first
// address outside this machine connected, then bytes copied both ways. Every handler runs
// on the I/O thread; the session lives while one of its operations is pending.
class Session : public std::enable_shared_from_this<Session> {
 public:
  explicit Session(tcp::socket client)
      : client_(std::move(client)), upstream_(client_.get_executor()), timer_(client_.get_executor()) {}

  // Needs a shared_ptr owner already in place for shared_from_this, so this work cannot move into
  // the constructor.
  void start() {
    auto self = shared_from_this();
    // A head that does not come whole in time closes the connection.
    timer_.expires_after(kHeadTime);
    timer_.async_wait([self](const asio::error_code& ec) {
      // headDone_ is tested as well as ec because cancel cannot recall a handler that is already
      // queued; without it a head finished at the last moment could still be closed.
      if (!ec && !self->headDone_) self->closeBoth();
    });
    readHead();
  }

 private:
  void readHead() {
    auto self = shared_from_this();
    client_.async_read_some(asio::buffer(up_), [self](const asio::error_code& ec, size_t n) {
      if (ec) return self->closeBoth();
      self->in_.append(self->up_.data(), n);
      // Searches everything gathered so far, so a blank line split between two reads is found.
      const size_t end = self->in_.find("\r\n\r\n");
      if (end != std::string::npos) return self->onHead(end + 4);
      if (self->in_.size() > kMaxHead) return self->closeBoth();
      self->readHead();
    });
  }

  void onHead(size_t headEnd) {
    headDone_ = true;
    timer_.cancel();
    headEnd_ = headEnd;
    const size_t lineEnd = in_.find("\r\n");
    const std::string line = in_.substr(0, lineEnd);
    const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return answerAndClose("400 Bad Request");
    const std::string method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                      version = line.substr(sp2 + 1);
    tunnel_ = method == "CONNECT";
    std::string path = "/";
    if (tunnel_) {
      authority_ = target;
    } else if (startsWithCI(target, "http://")) {
      const size_t slash = target.find('/', 7);
      authority_ = target.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
      if (slash != std::string::npos) path = target.substr(slash);
    }
    if (!splitAuthority(authority_, host_, port_)) return answerAndClose("400 Bad Request");
    if (port_.empty()) port_ = tunnel_ ? "443" : "80";
    if (!tunnel_) {
      // The head in origin form, one request on this connection (the engine opens another
      // for its next one), the proxy's own fields left out.
      forward_ = method + " " + path + " " + version + "\r\n";
      bool upgrade = false;
      size_t at = lineEnd + 2;
      // headEnd - 2 is where the closing blank line starts, so the loop stops before it; a head
      // with no fields skips the loop.
      while (at < headEnd - 2) {
        size_t e = in_.find("\r\n", at);
        std::string field = in_.substr(at, e - at);
        at = e + 2;
        if (startsWithCI(field, "proxy-") || startsWithCI(field, "connection:") || startsWithCI(field, "keep-alive:"))
          continue;
        if (startsWithCI(field, "upgrade:")) upgrade = true;
        forward_ += field + "\r\n";
      }
      // After the head bytes are copied unread, so a second request on this connection would go to
      // the first one's host; "close" asks the server to end it after one answer. An upgrade, as
      // for WebSocket, needs its own Connection value, since the original field was dropped above.
      forward_ += upgrade ? "Connection: Upgrade\r\n\r\n" : "Connection: close\r\n\r\n";
    }
    forward_ += in_.substr(headEnd);  // whatever came after the head
    in_.clear();
    // The lookup blocks: on a dispatch queue, the answer back on the I/O thread.
    auto self = shared_from_this();
    // No socket or timer operation holds the session during the lookup; the captured self keeps it
    // alive. The queue's thread just reads host_ and port_, and the results are stored after the
    // post back, so the members need no lock.
    gcd::async(gcd::globalQueue(), [self] {
      bool refused = false;
      auto addresses = outsideAddresses(self->host_, self->port_, &refused);
      asio::post(self->client_.get_executor(), [self, addresses = std::move(addresses), refused]() mutable {
        self->addresses_ = std::move(addresses);
        self->refusedSome_ = refused;
        self->connectNext(0);
      });
    });
  }

  // Tries address i and moves to the next on failure, in the resolver's order.
  void connectNext(size_t i) {
    if (i >= addresses_.size()) {
      // Reached when no outside address could be connected. A name that also had local addresses
      // counts as refused only then; if an outside address answers, nothing is noted.
      if (refusedSome_) {
        ++gRefused;
        noteRefusal((host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" + port_);
        ns::logLine("web: a response from this machine refused (the engine's name resolved here)");
      }
      return answerAndClose(refusedSome_ ? "403 Forbidden" : "502 Bad Gateway");
    }
    auto self = shared_from_this();
    asio::error_code ec;
    // A socket must be closed before assign can give it a new descriptor.
    upstream_.close(ec);
    // Close-on-exec from the start (asio's own sockets are not).
    const int fd = ::socket(addresses_[i].protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return connectNext(i + 1);
    // On success upstream_ owns fd; on failure it does not, hence the close by hand below.
    upstream_.assign(addresses_[i].protocol(), fd, ec);
    if (ec) {
      ::close(fd);
      return connectNext(i + 1);
    }
    upstream_.async_connect(addresses_[i], [self, i](const asio::error_code& ec) {
      if (ec) {
        asio::error_code ignored;
        self->upstream_.close(ignored);
        return self->connectNext(i + 1);
      }
      self->onConnected();
    });
  }

  void onConnected() {
    auto self = shared_from_this();
    // Held by shared_ptr because the buffer must outlive the asynchronous write.
    auto toUpstream = std::make_shared<std::string>(std::move(forward_));
    auto startCopies = [self, toUpstream] {
      // Usual for a tunnel whose client waits for the 200 before it sends.
      if (toUpstream->empty()) return self->copyBoth();
      asio::async_write(self->upstream_, asio::buffer(*toUpstream),
                        [self, toUpstream](const asio::error_code& ec, size_t) {
                          if (ec) return self->closeBoth();
                          self->copyBoth();
                        });
    };
    // A plain request gets its answer from the server itself. A tunnel's client must first be told
    // that the connection stands, and those bytes have to precede anything from upstream, so
    // copying waits for this write.
    if (!tunnel_) return startCopies();
    auto established = std::make_shared<std::string>("HTTP/1.1 200 Connection established\r\n\r\n");
    asio::async_write(client_, asio::buffer(*established),
                      [self, established, startCopies](const asio::error_code& ec, size_t) {
                        if (ec) return self->closeBoth();
                        startCopies();
                      });
  }

  void copyBoth() {
    // Each direction has its own buffer and flag, so both run at once. up_ is free again here:
    // head reading has ended.
    copy(client_, upstream_, up_, upOpen_);
    copy(upstream_, client_, down_, downOpen_);
  }

  // Copies from one side to the other until it finishes sending; then the other side is
  // told (a half close), and once both finished, both close.
  void copy(tcp::socket& from, tcp::socket& to, std::array<char, kSpliceBuffer>& buf, bool& open) {
    auto self = shared_from_this();
    // The references are to members of this session and stay valid because self is captured.
    from.async_read_some(asio::buffer(buf), [self, &from, &to, &buf, &open](const asio::error_code& ec, size_t n) {
      if (ec) {
        open = false;
        asio::error_code ignored;
        to.shutdown(tcp::socket::shutdown_send, ignored);
        // A plain end of stream leaves the other direction running, so a client that stops sending
        // still receives its answer. Any other error ends both at once.
        if (ec != asio::error::eof || (!self->upOpen_ && !self->downOpen_)) self->closeBoth();
        return;
      }
      asio::async_write(to, asio::buffer(buf.data(), n),
                        [self, &from, &to, &buf, &open](const asio::error_code& wec, size_t) {
                          if (wec) return self->closeBoth();
                          // The next read starts after the write is done, so buf is not
                          // overwritten while in use and a slow receiver holds back the sender.
                          self->copy(from, to, buf, open);
                        });
    });
  }

  // For use before anything else has been written to the client; after a tunnel's 200 these bytes
  // would land inside the tunnel.
  void answerAndClose(const char* status) {
    auto self = shared_from_this();
    auto text = std::make_shared<std::string>(std::string("HTTP/1.1 ") + status +
                                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    asio::async_write(client_, asio::buffer(*text),
                      [self, text](const asio::error_code&, size_t) { self->closeBoth(); });
  }

  // Pending operations finish with an error and release their hold on the session, which then
  // destroys itself. Calling it again does no harm.
  void closeBoth() {
    asio::error_code ignored;
    timer_.cancel();
    client_.close(ignored);
    upstream_.close(ignored);
  }

  tcp::socket client_, upstream_;
  asio::steady_timer timer_;
  std::array<char, kSpliceBuffer> up_{}, down_{};
  std::string in_, forward_, authority_, host_, port_;
  size_t headEnd_ = 0;
  bool headDone_ = false, tunnel_ = false, refusedSome_ = false;
  bool upOpen_ = true, downOpen_ = true;
  std::vector<tcp::endpoint> addresses_;
};

}  // namespace

// Owns the accepting socket and the retry timer. Its handlers capture a bare this, so it must not
// be deleted while either can still fire.
struct PeerCheckingProxy::Listener {
  explicit Listener(asio::io_context& io) : acceptor(io), retry(io) {}
  tcp::acceptor acceptor;
  asio::steady_timer retry;

  // Waits for a connection and takes it with accept4, close-on-exec from the start.
  void accept() {
    acceptor.async_wait(asio::socket_base::wait_read, [this](const asio::error_code& ec) {
      // Aborted means the acceptor was closed or cancelled, so no new wait is started.
      if (ec == asio::error::operation_aborted) return;
      const int fd = ec ? -1 : ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        // errno is consulted only when accept4 really ran. These errors concern one lost
        // connection or an interrupted call, so waiting again at once is fine.
        if (!ec && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED))
          return accept();
        // Out of descriptors, say: the next try a little later instead of at once.
        retry.expires_after(std::chrono::milliseconds(10));
        // The connection not taken keeps the socket readable, so waiting again at once would spin.
        retry.async_wait([this](const asio::error_code& e) {
          if (!e) accept();
        });
        return;
      }
      ++gConnections;
      tcp::socket s(acceptor.get_executor());
      asio::error_code assigned;
      s.assign(tcp::v4(), fd, assigned);
      // The session has no other owner: its first pending operations keep it alive once this
      // pointer is gone.
      if (assigned) ::close(fd);
      else std::make_shared<Session>(std::move(s))->start();
      accept();
    });
  }
};

PeerCheckingProxy& PeerCheckingProxy::shared() {
  // Never deleted, so no destructor runs at exit while the I/O thread may still be working.
  static auto* proxy = new PeerCheckingProxy();
  return *proxy;
}

uint64_t PeerCheckingProxy::refusedCount() const { return gRefused.load(); }
uint64_t PeerCheckingProxy::connectionCount() const { return gConnections.load(); }

// Claims one refusal: the newest match is removed, so each noted refusal is reported once.
bool PeerCheckingProxy::takeRefusal(const std::string& url) {
  auto key = authorityKey(url);
  if (!key) return false;
  // A tunnel's authority is that of https; a plain request's that of http.
  std::lock_guard<std::mutex> lock(gRefusalsMutex);
  for (auto it = gRefusals.rbegin(); it != gRefusals.rend(); ++it)
    if (*it == *key) {
      // base() points one past the element a reverse iterator names, so it is advanced first to
      // erase the match itself.
      gRefusals.erase(std::next(it).base());
      return true;
    }
  return false;
}

void PeerCheckingProxy::setLocalAddressRuleForTesting(std::function<bool(const sockaddr*)> isLocal) {
  std::lock_guard<std::mutex> lock(gRuleMutex);
  // An empty function brings net::isLocalAddress back.
  gLocalRule = std::move(isLocal);
}

PeerCheckingProxy::PeerCheckingProxy() {
  asio::io_context& io = net::ioContext();
  // Made on the I/O thread, which alone touches the listener from then on.
  std::promise<uint16_t> bound;
  // bound is captured by reference, which holds because the constructor waits for its value below;
  // after set_value the handler uses only l.
  asio::post(io, [this, &io, &bound] {
    auto* l = new Listener(io);  // lives as long as the process
    asio::error_code ec;
    // Non-blocking, so accept4 returns EAGAIN when a waiting client has gone, instead of stalling
    // the I/O thread.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0) ec = asio::error_code(errno, asio::error::get_system_category());
    else l->acceptor.assign(tcp::v4(), fd, ec);
    // Port 0 lets the system pick a free one, read back below; the loopback address keeps the
    // listener off the network.
    if (!ec) l->acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), ec);
    if (!ec) l->acceptor.listen(128, ec);
    if (ec) {
      bound.set_value(0);
      return;
    }
    listener_ = l;
    bound.set_value(l->acceptor.local_endpoint().port());
    l->accept();
  });
  // Blocks until the I/O thread has run the handler, so the first call of shared must not come
  // from that thread. 0 means there is no listener.
  port_ = bound.get_future().get();
  if (!port_) ns::logLine("web: no loopback listener for the engine's lookups; the engine goes direct");
}

}  // namespace web
