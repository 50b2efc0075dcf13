#include "AsyncSocket.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "IoThread.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"

namespace net {
namespace {

thread_local bool tOnIoThread = false;
// Set while a delegate callback runs as a transfer reported at once (AsyncSocket::reportedAtOnce).
thread_local bool tReportedAtOnce = false;

struct ReportedAtOnceScope {
  explicit ReportedAtOnceScope(bool on) : was(tReportedAtOnce) { tReportedAtOnce = on; }
  ~ReportedAtOnceScope() { tReportedAtOnce = was; }
  ReportedAtOnceScope(const ReportedAtOnceScope&) = delete;
  ReportedAtOnceScope& operator=(const ReportedAtOnceScope&) = delete;
  const bool was;
};

// One I/O thread for every socket of the process; the sockets' own queues do the rest.
struct IoService {
  // One thread runs it: work that thread posts itself (the next read after a delivery)
  // then waits in the thread's own queue instead of interrupting the reactor, which cost
  // an epoll_ctl and one more round of epoll_wait per read.
  asio::io_context ctx{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard{ctx.get_executor()};
  std::thread thread{[this] {
    tOnIoThread = true;
    pthread_setname_np(pthread_self(), "net.io");
    for (;;) {
      // A handler never throws on purpose: say so, and keep serving the others.
      try {
        ctx.run();
        return;
      } catch (const std::exception& e) {
        ns::logLine(std::string("AsyncSocket: a handler on the socket thread threw: ") + e.what());
      } catch (...) {
        ns::logLine("AsyncSocket: a handler on the socket thread threw");
      }
    }
  }};
};

asio::io_context& io() {
  static IoService* s = new IoService();  // never destroyed: sockets may outlive main
  return s->ctx;
}

std::atomic<int> gQueueNumber{0};

// A read deadline this near counts as reached (the dispatch clock's seconds are doubles).
constexpr double kReadCheckSlack = 1e-6;

// The platform's numbers of the system errors that callers compare.
int64_t platformErrno(int e) {
  switch (e) {
    case ECONNREFUSED: return 61;
    case ETIMEDOUT: return 60;
    case ENETUNREACH: return 51;
    case EHOSTUNREACH: return 65;
    case ENOTCONN: return 57;
    case ECONNRESET: return 54;
    case ECONNABORTED: return 53;
    case EADDRINUSE: return 48;
    case EADDRNOTAVAIL: return 49;
    case ENETDOWN: return 50;
    case EHOSTDOWN: return 64;
    default: return e;
  }
}

SocketError socketError(int64_t code, std::string text) {
  return SocketError{kAsyncSocketErrorDomain, code, std::move(text)};
}

SocketError fromErrorCode(const std::error_code& ec) {
  if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated)
    return socketError(kAsyncSocketClosedError, "Socket closed by remote peer");
  if (ec.category() == asio::system_category() || ec.category() == std::generic_category())
    return SocketError{kPosixErrorDomain, platformErrno(ec.value()), ec.message()};
  if (ec.category() == asio::error::get_ssl_category())
    return SocketError{kTlsErrorDomain, kTlsHandshakeFailed, ec.message()};
  return socketError(kAsyncSocketOtherError, ec.message());
}

bool isIpAddress(const std::string& s) {
  std::error_code ec;
  asio::ip::make_address(s, ec);
  return !ec;
}

}  // namespace

struct AsyncSocket::Impl {
  struct ReadOp {
    double timeout;
    int64_t tag;
  };
  struct WriteOp {
    std::shared_ptr<Bytes> data;
    double timeout;
    int64_t tag;
  };

  AsyncSocket* owner = nullptr;
  std::weak_ptr<AsyncSocket> self;

  mutable std::mutex mutex;  // delegate and addresses; the rest lives on the socket queue
  std::weak_ptr<AsyncSocketDelegate> delegate;
  gcd::QueuePtr delegateQueue;
  std::string host, localHost;
  uint16_t port = 0, localPort = 0;

  // The asio objects of one connection. Every operation on them runs on the I/O thread
  // (posted there), and each pending operation holds the connection, so nothing is
  // freed under an operation that is still completing.
  struct Conn {
    explicit Conn(asio::io_context& ctx) : sock(ctx), resolver(ctx) {}
    asio::ip::tcp::socket sock;
    asio::ip::tcp::resolver resolver;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
    std::unique_ptr<asio::ssl::context> sslCtx;
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> tls;
  };
  std::shared_ptr<Conn> conn;
  bool tlsStarted = false;

  uint64_t generation = 0;  // one per connection; late completions of older ones are dropped
  std::deque<ReadOp> reads;
  std::deque<WriteOp> writes;
  bool reading = false, writing = false, handshaking = false, closeAfterWrites = false;
  std::optional<TlsSettings> pendingTls;
  uint64_t writeSeq = 0;
  // The read time-out: the pending read's deadline on the dispatch clock (0: none), and
  // when the one check waiting on the timer service is due (0: none). Reads one after
  // another (a keep-alive connection's) share that check: a read whose deadline comes
  // after it sets no timer of its own, and the check, once due, looks at the read then
  // pending. So a read costs no timer entry and no wake-up of the timer thread.
  double readDeadline = 0, readCheckAt = 0;
  std::shared_ptr<Bytes> readBuf = std::make_shared<Bytes>(kReadChunk);
  std::shared_ptr<const std::function<void(const Bytes&)>> readObserver;  // under mutex

  // --- delivery -------------------------------------------------------------------
  // Reports to the delegate on its queue. atOnce: on this thread when the delegate queue
  // is free (gcd::asyncOrRunNow); the socket queue is still held then, so nothing the
  // socket reports later can overtake it, and the caller's state must be settled, as a
  // delegate may call back into the socket.
  template <class F>
  void notify(F f, bool atOnce = false) {
    std::weak_ptr<AsyncSocketDelegate> d;
    gcd::QueuePtr q;
    {
      std::lock_guard<std::mutex> lock(mutex);
      d = delegate;
      q = delegateQueue;
    }
    auto s = self.lock();
    if (!q || !s) return;
    (atOnce ? gcd::asyncOrRunNow : gcd::async)(q, [d, s, f = std::move(f), atOnce] {
      if (auto dl = d.lock()) {
        ReportedAtOnceScope scope(atOnce);
        f(*dl, s);
      }
    });
  }

  // Runs fn on the socket queue with the socket alive; drops it when the socket is gone
  // or the connection it belongs to has ended. atOnce: on this thread when the socket
  // queue is free.
  // Called on the I/O thread, so it touches nothing of the socket itself.
  template <class F>
  static void hop(const std::weak_ptr<AsyncSocket>& w, const gcd::QueuePtr& q, uint64_t gen, F fn,
                  bool atOnce = false) {
    (atOnce ? gcd::asyncOrRunNow : gcd::async)(q, [w, gen, fn = std::move(fn)]() mutable {
      auto s = w.lock();
      if (!s || s->impl_->generation != gen) return;
      fn(*s->impl_);
    });
  }

  // Closes the connection's asio objects on the I/O thread and waits for it, so the port
  // is free once close returns; they are freed when the last operation still holding
  // them has completed. On the I/O thread itself (a read completion served there) they
  // close at once.
  void dropAsioObjects() {
    auto c = std::move(conn);
    if (!c) return;
    auto closeAll = [c] {
      std::error_code ec;
      c->resolver.cancel();
      if (c->acceptor) c->acceptor->close(ec);
      c->sock.close(ec);
    };
    if (tOnIoThread) {
      closeAll();
      return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    asio::post(io(), [closeAll, done] {
      closeAll();
      done->set_value();
    });
    finished.wait_for(std::chrono::seconds(5));
  }

  void close(std::optional<SocketError> err) {
    State prev = owner->state_.load();
    if (prev == State::Idle) return;
    owner->state_.store(State::Idle);
    owner->secure_.store(false);
    ++generation;
    reads.clear();
    writes.clear();
    reading = writing = handshaking = closeAfterWrites = tlsStarted = false;
    readDeadline = readCheckAt = 0;
    pendingTls.reset();
    dropAsioObjects();
    notify([err](AsyncSocketDelegate& d, const AsyncSocketPtr& s) { d.socketDidDisconnect(s, err); });
  }

  // --- connecting -----------------------------------------------------------------
  bool connect(const std::string& h, uint16_t p, double timeout, SocketError* err) {
    auto refuse = [&](int64_t code, const char* text) {
      if (err) *err = socketError(code, text);
      return false;
    };
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!delegateQueue) return refuse(kAsyncSocketBadConfigError, "No delegate queue set");
    }
    if (owner->state_.load() != State::Idle)
      return refuse(kAsyncSocketBadConfigError, "Attempting to connect while connected or accepting connections");
    if (h.empty()) return refuse(kAsyncSocketBadParamError, "Invalid host parameter (nil or \"\")");
    owner->state_.store(State::Connecting);
    uint64_t gen = ++generation;
    {
      std::lock_guard<std::mutex> lock(mutex);
      host = h;
      port = p;
    }
    conn = std::make_shared<Conn>(io());
    auto c = conn;
    std::weak_ptr<AsyncSocket> w = self;
    gcd::QueuePtr q = owner->socketQueue_;
    std::string service = std::to_string(p);
    asio::post(io(), [c, w, q, gen, h, service] {
      c->resolver.async_resolve(h, service, [c, w, q, gen](const std::error_code& ec,
                                                           asio::ip::tcp::resolver::results_type results) {
        if (ec) {
          hop(w, q, gen, [ec](Impl& im) {
            im.close(socketError(kAsyncSocketOtherError, "Cannot resolve the host: " + ec.message()));
          });
          return;
        }
        auto eps = std::make_shared<std::vector<asio::ip::tcp::endpoint>>();
        for (const auto& r : results) eps->push_back(r.endpoint());
        connectEach(c, eps, 0, [c, w, q, gen](const std::error_code& e) {
          Endpoints ends;
          if (!e) ends = endpointsOf(c->sock);
          hop(w, q, gen, [e, ends](Impl& im) { im.connected(e, ends); });
        });
      });
    });
    if (timeout > 0) {
      gcd::after(gcd::seconds(timeout), owner->socketQueue_, [w, gen] {
        auto s = w.lock();
        if (!s || s->impl_->generation != gen || s->state_.load() != State::Connecting) return;
        s->impl_->close(socketError(kAsyncSocketConnectTimeoutError, "Attempt to connect to host timed out"));
      });
    }
    return true;
  }

  // On the I/O thread: tries the endpoints in turn, each on a socket opened close-on-exec
  // (asio opens its own without: they would pass into every process the app starts, the
  // web engine's among them).
  static void connectEach(const std::shared_ptr<Conn>& c, const std::shared_ptr<std::vector<asio::ip::tcp::endpoint>>& eps,
                          size_t i, std::function<void(const std::error_code&)> done) {
    if (i >= eps->size()) {
      done(asio::error::host_not_found);
      return;
    }
    const asio::ip::tcp::endpoint& ep = (*eps)[i];
    std::error_code ec;
    c->sock.close(ec);
    int fd = ::socket(ep.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
      done(std::error_code(errno, asio::error::get_system_category()));
      return;
    }
    c->sock.assign(ep.protocol(), fd, ec);
    if (ec) {
      ::close(fd);
      done(ec);
      return;
    }
    c->sock.async_connect(ep, [c, eps, i, done = std::move(done)](const std::error_code& e) mutable {
      if (!e || e == asio::error::operation_aborted || i + 1 >= eps->size()) {
        done(e);
        return;
      }
      connectEach(c, eps, i + 1, std::move(done));
    });
  }

  struct Endpoints {
    std::string host, localHost;
    uint16_t port = 0, localPort = 0;
  };
  // On the I/O thread.
  static Endpoints endpointsOf(asio::ip::tcp::socket& sock) {
    Endpoints e;
    std::error_code e1, e2, ignored;
    sock.set_option(asio::ip::tcp::no_delay(true), ignored);
    auto remote = sock.remote_endpoint(e1);
    auto local = sock.local_endpoint(e2);
    if (!e1) {
      e.host = remote.address().to_string();
      e.port = remote.port();
    }
    if (!e2) {
      e.localHost = local.address().to_string();
      e.localPort = local.port();
    }
    return e;
  }

  void recordEndpoints(const Endpoints& e) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!e.host.empty()) {
      host = e.host;
      port = e.port;
    }
    localHost = e.localHost;
    localPort = e.localPort;
  }

  void connected(const std::error_code& ec, const Endpoints& eps) {
    if (ec) {
      close(fromErrorCode(ec));
      return;
    }
    owner->state_.store(State::Connected);
    recordEndpoints(eps);
    std::string h;
    uint16_t p;
    {
      std::lock_guard<std::mutex> lock(mutex);
      h = host;
      p = port;
    }
    notify([h, p](AsyncSocketDelegate& d, const AsyncSocketPtr& s) { d.socketDidConnectToHost(s, h, p); });
    pump();
  }

  // --- reading and writing --------------------------------------------------------
  void pump() {
    if (owner->state_.load() != State::Connected || handshaking) return;
    if (pendingTls) {
      if (!reading && !writing) beginTls();
      return;
    }
    pumpWrite();
    pumpRead();
  }

  void pumpRead() {
    if (reading || reads.empty() || closeAfterWrites) return;
    reading = true;
    uint64_t gen = generation;
    std::weak_ptr<AsyncSocket> w = self;
    gcd::QueuePtr q = owner->socketQueue_;
    const ReadOp& op = reads.front();
    readDeadline = op.timeout > 0 ? gcd::monotonicNow() + op.timeout : 0;
    if (readDeadline > 0) armReadCheck();
    auto buf = readBuf;
    auto c = conn;
    std::shared_ptr<const std::function<void(const Bytes&)>> observer;
    {
      std::lock_guard<std::mutex> lock(mutex);
      observer = readObserver;
    }
    asio::post(io(), [c, w, q, gen, buf, observer] {
      auto handler = [c, w, q, gen, buf, observer](const std::error_code& ec, size_t n) {
        Bytes data;
        if (!ec && n > 0) data.assign(buf->begin(), buf->begin() + static_cast<std::ptrdiff_t>(n));
        if (observer && !data.empty()) (*observer)(data);
        auto deliver = [ec, data = std::move(data)](Impl& im) mutable { im.didRead(ec, std::move(data)); };
        // Data is handed over here when the socket queue is free: the queue's thread
        // would only take it and pass it on. Errors close, which goes the usual way.
        hop(w, q, gen, std::move(deliver), /*atOnce=*/!ec);
      };
      if (c->tls)
        c->tls->async_read_some(asio::buffer(*buf), handler);
      else
        c->sock.async_read_some(asio::buffer(*buf), handler);
    });
  }

  // A check due at the pending read's deadline, unless one already waits that is due no
  // later (it arms the next when it finds the read's deadline still ahead).
  void armReadCheck() {
    if (readCheckAt > 0 && readCheckAt <= readDeadline) return;
    readCheckAt = readDeadline;
    std::weak_ptr<AsyncSocket> w = self;
    const uint64_t gen = generation;
    const double at = readDeadline;
    gcd::after(gcd::seconds(std::max(at - gcd::monotonicNow(), kReadCheckSlack)), owner->socketQueue_, [w, gen, at] {
      auto s = w.lock();
      if (!s || s->impl_->generation != gen) return;
      s->impl_->readCheckDue(at);
    });
  }

  void readCheckDue(double at) {
    if (at != readCheckAt) return;  // an earlier check took its place and looks on its own
    readCheckAt = 0;
    if (!reading || readDeadline <= 0) return;
    if (readDeadline - gcd::monotonicNow() < kReadCheckSlack) {
      close(socketError(kAsyncSocketReadTimeoutError, "Read operation timed out"));
      return;
    }
    armReadCheck();
  }

  void didRead(const std::error_code& ec, Bytes data) {
    reading = false;
    if (ec) {
      close(fromErrorCode(ec));
      return;
    }
    int64_t tag = reads.front().tag;
    reads.pop_front();
    auto report = [data = std::move(data), tag](AsyncSocketDelegate& d, const AsyncSocketPtr& s) {
      d.socketDidReadData(s, data, tag);
    };
    reportTransfer(std::move(report));
    pump();
  }

  void pumpWrite() {
    for (;;) {
      if (writing) return;
      if (writes.empty()) {
        if (closeAfterWrites) close(std::nullopt);
        return;
      }
      // A plain connection takes what fits in its send buffer at once: the write is done
      // without waking the I/O thread and coming back. The rest, a full buffer or an
      // error goes the asio way.
      const size_t sent = sendNow(*writes.front().data);
      if (sent == writes.front().data->size()) {
        ++writeSeq;
        finishWrite();
        continue;
      }
      startAsyncWrite(sent);
      return;
    }
  }

  // Bytes written at once without blocking; 0 on TLS, a full buffer or an error.
  // Runs on the socket queue, which owns the connection: it cannot close under the call,
  // and no asio write is under way (one write at a time).
  size_t sendNow(const Bytes& data) {
    if (!conn || conn->tls || tlsStarted) return 0;
    const int fd = conn->sock.native_handle();
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    return done;
  }

  void startAsyncWrite(size_t alreadySent) {
    writing = true;
    uint64_t seq = ++writeSeq;
    uint64_t gen = generation;
    std::weak_ptr<AsyncSocket> w = self;
    gcd::QueuePtr q = owner->socketQueue_;
    const WriteOp& op = writes.front();
    if (op.timeout > 0) {
      gcd::after(gcd::seconds(op.timeout), owner->socketQueue_, [w, gen, seq] {
        auto s = w.lock();
        if (!s || s->impl_->generation != gen || !s->impl_->writing || s->impl_->writeSeq != seq) return;
        s->impl_->close(socketError(kAsyncSocketWriteTimeoutError, "Write operation timed out"));
      });
    }
    auto data = op.data;
    auto c = conn;
    asio::post(io(), [c, w, q, gen, data, alreadySent] {
      auto handler = [c, w, q, gen, data](const std::error_code& ec, size_t) {
        hop(w, q, gen, [ec](Impl& im) { im.didWrite(ec); });
      };
      auto rest = asio::buffer(data->data() + alreadySent, data->size() - alreadySent);
      if (c->tls)
        asio::async_write(*c->tls, rest, handler);
      else
        asio::async_write(c->sock, rest, handler);
    });
  }

  // The front write is all out: reported to the delegate.
  void finishWrite() {
    int64_t tag = writes.front().tag;
    writes.pop_front();
    reportTransfer([tag](AsyncSocketDelegate& d, const AsyncSocketPtr& s) { d.socketDidWriteData(s, tag); });
  }

  // A transfer's report: at once when the owner allows it, else through the queue.
  template <class F>
  void reportTransfer(F f) {
    notify(std::move(f), owner->transfersReportedAtOnce_.load(std::memory_order_relaxed));
  }

  void didWrite(const std::error_code& ec) {
    writing = false;
    if (ec) {
      close(fromErrorCode(ec));
      return;
    }
    finishWrite();
    pump();
  }

  // --- TLS ------------------------------------------------------------------------
  // Builds the TLS context of one connection. Runs on the I/O thread with every other
  // OpenSSL call: the library keeps per-thread state (random generators, error queue),
  // and the socket queues' threads come and go, the I/O thread stays.
  static std::unique_ptr<asio::ssl::context> makeTlsContext(const TlsSettings& st, std::string* error) {
    try {
      auto ctx = std::make_unique<asio::ssl::context>(st.isServer ? asio::ssl::context::tls_server
                                                                  : asio::ssl::context::tls_client);
      ctx->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
      if (st.isServer) {
        ctx->use_certificate_chain_file(st.certificateChainFile);
        ctx->use_private_key_file(st.privateKeyFile, asio::ssl::context::pem);
        return ctx;
      }
      // The peer is always verified: by the system's store or by the given anchors only.
      ctx->set_verify_mode(asio::ssl::verify_peer);
      if (st.anchorCertificates.empty()) {
        ctx->set_default_verify_paths();
        return ctx;
      }
      for (const Bytes& cert : st.anchorCertificates) {
        std::string_view text(reinterpret_cast<const char*>(cert.data()), cert.size());
        if (text.find("-----BEGIN") != std::string_view::npos) {
          std::error_code ec;
          ctx->add_certificate_authority(asio::buffer(cert), ec);
          continue;
        }
        const unsigned char* p = cert.data();
        X509* x = d2i_X509(nullptr, &p, static_cast<long>(cert.size()));
        if (x) {
          X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx->native_handle()), x);
          X509_free(x);
        }
      }
      ERR_clear_error();  // a refused anchor leaves nothing behind for later calls
      return ctx;
    } catch (const std::exception& e) {
      *error = e.what();
      return nullptr;
    }
  }

  void beginTls() {
    TlsSettings st = std::move(*pendingTls);
    pendingTls.reset();
    std::string name = st.peerName;
    if (name.empty()) {
      std::lock_guard<std::mutex> lock(mutex);
      name = host;
    }
    tlsStarted = true;
    handshaking = true;
    uint64_t gen = generation;
    std::weak_ptr<AsyncSocket> w = self;
    gcd::QueuePtr q = owner->socketQueue_;
    auto c = conn;
    asio::post(io(), [c, w, q, gen, name, st = std::move(st)] {
      std::string error;
      c->sslCtx = makeTlsContext(st, &error);
      if (!c->sslCtx) {
        hop(w, q, gen, [error](Impl& im) {
          im.close(socketError(kAsyncSocketBadConfigError, "TLS set-up failed: " + error));
        });
        return;
      }
      c->tls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(c->sock, *c->sslCtx);
      if (!st.isServer) {
        SSL* ssl = c->tls->native_handle();
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        if (isIpAddress(name)) {
          X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str());
        } else {
          X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
          X509_VERIFY_PARAM_set1_host(param, name.c_str(), 0);
          SSL_set_tlsext_host_name(ssl, name.c_str());
        }
      }
      c->tls->async_handshake(st.isServer ? asio::ssl::stream_base::server : asio::ssl::stream_base::client,
                              [c, w, q, gen](const std::error_code& ec) {
                                long vr = ec ? SSL_get_verify_result(c->tls->native_handle()) : X509_V_OK;
                                hop(w, q, gen, [ec, vr](Impl& im) { im.handshakeDone(ec, vr); });
                              });
    });
  }

  void handshakeDone(const std::error_code& ec, long verifyResult) {
    handshaking = false;
    if (ec) {
      if (verifyResult != X509_V_OK)
        close(SocketError{kTlsErrorDomain, kTlsCertificateRefused,
                          std::string("The peer's certificate was refused: ") +
                              X509_verify_cert_error_string(verifyResult)});
      else
        close(SocketError{kTlsErrorDomain, kTlsHandshakeFailed, "TLS handshake failed: " + ec.message()});
      return;
    }
    owner->secure_.store(true);
    notify([](AsyncSocketDelegate& d, const AsyncSocketPtr& s) { d.socketDidSecure(s); });
    pump();
  }

  // --- listening ------------------------------------------------------------------
  bool listen(const std::string& iface, uint16_t p, SocketError* err) {
    auto refuse = [&](SocketError e) {
      if (err) *err = std::move(e);
      return false;
    };
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!delegateQueue) return refuse(socketError(kAsyncSocketBadConfigError, "No delegate queue set"));
    }
    if (owner->state_.load() != State::Idle)
      return refuse(socketError(kAsyncSocketBadConfigError, "Attempting to accept while connected or accepting"));
    asio::ip::address addr;
    if (iface.empty() || iface == "any") {
      addr = asio::ip::address_v4::any();
    } else if (iface == "localhost" || iface == "loopback") {
      addr = asio::ip::address_v4::loopback();
    } else {
      std::error_code ec;
      addr = asio::ip::make_address(iface, ec);
      if (ec) return refuse(socketError(kAsyncSocketBadParamError, "Unknown interface: " + iface));
    }
    auto c = std::make_shared<Conn>(io());
    c->acceptor = std::make_unique<asio::ip::tcp::acceptor>(io());
    asio::ip::tcp::acceptor& acc = *c->acceptor;
    asio::ip::tcp::endpoint ep(addr, p);
    std::error_code ec;
    // Not yet shared with the I/O thread, so set up here; close-on-exec from the start.
    int lfd = ::socket(ep.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (lfd < 0) return refuse(fromErrorCode(std::error_code(errno, asio::error::get_system_category())));
    acc.assign(ep.protocol(), lfd, ec);
    if (ec) ::close(lfd);
    if (!ec) acc.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acc.bind(ep, ec);
    if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return refuse(fromErrorCode(ec));
    auto local = acc.local_endpoint(ec);
    {
      std::lock_guard<std::mutex> lock(mutex);
      localHost = local.address().to_string();
      localPort = local.port();
    }
    conn = std::move(c);
    owner->state_.store(State::Listening);
    ++generation;
    acceptNext();
    return true;
  }

  void acceptNext() {
    uint64_t gen = generation;
    std::weak_ptr<AsyncSocket> w = self;
    gcd::QueuePtr q = owner->socketQueue_;
    auto c = conn;
    asio::post(io(), [c, w, q, gen] { acceptOne(c, w, q, gen); });
  }

  // On the I/O thread: waits for a connection and takes it with accept4, so the new socket
  // is close-on-exec from the start (asio's accept is not).
  static void acceptOne(const std::shared_ptr<Conn>& c, const std::weak_ptr<AsyncSocket>& w, const gcd::QueuePtr& q,
                        uint64_t gen) {
    c->acceptor->async_wait(asio::socket_base::wait_read, [c, w, q, gen](std::error_code ec) {
      auto child = std::make_shared<Conn>(io());
      Endpoints eps;
      if (!ec) {
        int fd = ::accept4(c->acceptor->native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            acceptOne(c, w, q, gen);
            return;
          }
          ec = std::error_code(errno, asio::error::get_system_category());
        } else {
          child->sock.assign(c->acceptor->local_endpoint(ec).protocol(), fd, ec);
          if (ec) ::close(fd);
          else eps = endpointsOf(child->sock);
        }
      }
      hop(w, q, gen, [ec, child, eps](Impl& im) { im.accepted(ec, child, eps); });
    });
  }

  void accepted(const std::error_code& ec, const std::shared_ptr<Conn>& peer, const Endpoints& eps) {
    if (ec) {
      if (ec == asio::error::operation_aborted) return;
      if (ec == asio::error::connection_aborted || ec.value() == EMFILE || ec.value() == ENFILE ||
          ec.value() == ENOBUFS || ec.value() == ENOMEM) {
        acceptNext();  // one failed connection does not end listening
        return;
      }
      close(fromErrorCode(ec));
      return;
    }
    std::weak_ptr<AsyncSocketDelegate> d;
    gcd::QueuePtr q;
    {
      std::lock_guard<std::mutex> lock(mutex);
      d = delegate;
      q = delegateQueue;
    }
    std::string label = owner->socketQueue_->label() + ".accepted." + std::to_string(++gQueueNumber);
    auto child = AsyncSocket::create(d, q, gcd::createSerialQueue(label));
    Impl& ci = *child->impl_;
    ci.conn = peer;
    ci.generation = 1;
    child->state_.store(State::Connected);
    ci.recordEndpoints(eps);
    notify([child](AsyncSocketDelegate& dl, const AsyncSocketPtr& s) { dl.socketDidAcceptNewSocket(s, child); });
    acceptNext();
  }
};

void postToSocketThreadForTesting(std::function<void()> fn) { asio::post(io(), std::move(fn)); }

AsyncSocketPtr AsyncSocket::create(std::weak_ptr<AsyncSocketDelegate> delegate, gcd::QueuePtr delegateQueue,
                                   gcd::QueuePtr socketQueue) {
  AsyncSocketPtr s(new AsyncSocket());
  s->impl_ = std::make_unique<Impl>();
  s->impl_->owner = s.get();
  s->impl_->self = s;
  s->impl_->delegate = std::move(delegate);
  s->impl_->delegateQueue = std::move(delegateQueue);
  s->socketQueue_ = socketQueue ? std::move(socketQueue)
                                : gcd::createSerialQueue("net.asyncsocket." + std::to_string(++gQueueNumber));
  return s;
}

AsyncSocket::~AsyncSocket() {
  // The last holder is gone: nothing is reported any more, the connection just closes.
  if (impl_) impl_->dropAsioObjects();
}

void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
}

void AsyncSocket::setReadObserver(std::function<void(const Bytes&)> observer) {
  auto o = std::make_shared<const std::function<void(const Bytes&)>>(std::move(observer));
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->readObserver = std::move(o);
}

void AsyncSocket::setDelegateQueue(gcd::QueuePtr queue) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->delegateQueue = std::move(queue);
}

void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate, gcd::QueuePtr queue) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
  impl_->delegateQueue = std::move(queue);
}

std::shared_ptr<AsyncSocketDelegate> AsyncSocket::delegate() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->delegate.lock();
}

bool AsyncSocket::connectToHost(const std::string& host, uint16_t port, double timeoutSeconds, SocketError* err) {
  bool ok = false;
  gcd::sync(socketQueue_, [&] { ok = impl_->connect(host, port, timeoutSeconds, err); });
  return ok;
}

void AsyncSocket::writeData(Bytes data, double timeoutSeconds, int64_t tag) {
  if (data.empty()) return;  // nothing to write, nothing reported
  auto shared = std::make_shared<Bytes>(std::move(data));
  std::weak_ptr<AsyncSocket> w = impl_->self;
  // Queuing the write and sending what fits take a few microseconds: done on the
  // caller's thread when the socket queue is free, which spares it a wake-up.
  gcd::asyncOrRunNow(socketQueue_, [w, shared, timeoutSeconds, tag] {
    auto s = w.lock();
    if (!s || s->state_.load() == State::Idle || s->state_.load() == State::Listening || s->impl_->closeAfterWrites)
      return;
    s->impl_->writes.push_back({shared, timeoutSeconds, tag});
    s->impl_->pump();
  });
}

void AsyncSocket::readDataWithTimeout(double timeoutSeconds, int64_t tag) {
  std::weak_ptr<AsyncSocket> w = impl_->self;
  auto queueRead = [w, timeoutSeconds, tag] {
    auto s = w.lock();
    if (!s || s->state_.load() == State::Idle || s->state_.load() == State::Listening || s->impl_->closeAfterWrites)
      return;
    s->impl_->reads.push_back({timeoutSeconds, tag});
    s->impl_->pump();
  };
  // Asked from a delegate callback that runs while the socket queue is held (data
  // handed over at once, or a delegate on the socket queue itself): the socket is
  // between operations, so the read is queued now rather than after a hop.
  if (gcd::isCurrent(socketQueue_))
    queueRead();
  else
    gcd::asyncOrRunNow(socketQueue_, queueRead);
}

void AsyncSocket::disconnect() {
  // Asked while this thread holds the socket queue (a transfer reported at once, a delegate
  // on that queue): closed here, where a sync would wait for itself.
  if (gcd::isCurrent(socketQueue_)) {
    impl_->close(std::nullopt);
    return;
  }
  gcd::sync(socketQueue_, [this] { impl_->close(std::nullopt); });
}

bool AsyncSocket::reportedAtOnce() { return tReportedAtOnce; }
bool AsyncSocket::onSocketThread() { return tOnIoThread; }

void AsyncSocket::disconnectAfterWriting() {
  std::weak_ptr<AsyncSocket> w = impl_->self;
  gcd::async(socketQueue_, [w] {
    auto s = w.lock();
    if (!s || s->state_.load() == State::Idle) return;
    if (s->state_.load() == State::Listening) {
      s->impl_->close(std::nullopt);
      return;
    }
    s->impl_->closeAfterWrites = true;
    s->impl_->reads.clear();
    if (s->state_.load() == State::Connected) s->impl_->pump();
  });
}

void AsyncSocket::startTLS(TlsSettings settings) {
  std::weak_ptr<AsyncSocket> w = impl_->self;
  gcd::async(socketQueue_, [w, settings = std::move(settings)]() mutable {
    auto s = w.lock();
    if (!s || s->state_.load() == State::Idle || s->state_.load() == State::Listening) return;
    if (s->impl_->tlsStarted || s->impl_->pendingTls) return;  // once per connection
    s->impl_->pendingTls = std::move(settings);
    s->impl_->pump();
  });
}

std::string AsyncSocket::connectedHost() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return isConnected() ? impl_->host : std::string();
}
uint16_t AsyncSocket::connectedPort() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return isConnected() ? impl_->port : 0;
}
std::string AsyncSocket::localHost() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return state_.load() == State::Idle ? std::string() : impl_->localHost;
}
uint16_t AsyncSocket::localPort() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return state_.load() == State::Idle ? 0 : impl_->localPort;
}

bool AsyncSocket::acceptOnInterface(const std::string& interface, uint16_t port, SocketError* err) {
  bool ok = false;
  gcd::sync(socketQueue_, [&] { ok = impl_->listen(interface, port, err); });
  return ok;
}

asio::io_context& ioContext() { return io(); }

}  // namespace net
