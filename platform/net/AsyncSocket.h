#pragma once
// Asynchronous TCP socket (client and listening side) on asio, with optional TLS.
//
// A socket is made with a delegate (held weakly), the queue its delegate is called on and
// a serial queue of its own on which all of its state changes run. Reads and writes are
// queued and done in order, each with a tag that comes back in its callback. A write
// that does not finish within its time-out closes the connection. The disconnect is
// reported exactly once per connection, with an error unless the owner asked for it.
// Every operation may be called from any thread.
//
//   struct Echo : net::AsyncSocketDelegate {
//     void socketDidConnectToHost(const net::AsyncSocketPtr& s, const std::string&, uint16_t) override {
//       s->writeData({'h', 'i'}, 5, /*tag*/ 1);
//       s->readDataWithTimeout(5, /*tag*/ 2);
//     }
//     void socketDidReadData(const net::AsyncSocketPtr& s, const net::Bytes& data, int64_t tag) override {}
//   };
//   auto echo = std::make_shared<Echo>();  // the socket holds it weakly: keep it
//   auto socket = net::AsyncSocket::create(echo, gcd::mainQueue());
//   socket->connectToHost("127.0.0.1", port, 10);  // callbacks on the main queue
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "HttpMessage.h"
#include "dispatch/Queue.h"
#include "foundation/Value.h"

namespace net {

// Error domains: the socket layer's own codes, the system's error numbers (numbered as
// on the phone platform, so callers that compare them keep working) and TLS.
inline constexpr const char* kAsyncSocketErrorDomain = "AsyncSocketErrorDomain";
inline constexpr const char* kPosixErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kTlsErrorDomain = "kCFStreamErrorDomainSSL";

enum AsyncSocketError : int64_t {
  kAsyncSocketNoError = 0,
  kAsyncSocketBadConfigError = 1,
  kAsyncSocketBadParamError = 2,
  kAsyncSocketConnectTimeoutError = 3,
  kAsyncSocketReadTimeoutError = 4,
  kAsyncSocketWriteTimeoutError = 5,
  kAsyncSocketReadMaxedOutError = 6,
  kAsyncSocketClosedError = 7,
  kAsyncSocketOtherError = 8,
};

// TLS failure codes.
inline constexpr int64_t kTlsHandshakeFailed = -9806;
inline constexpr int64_t kTlsCertificateRefused = -9807;

struct SocketError {
  std::string domain;
  int64_t code = 0;
  std::string description;
  std::string text() const { return domain + " " + std::to_string(code) + ": " + description; }
};

struct TlsSettings {
  bool isServer = false;
  // Server: PEM files of the certificate chain and the private key.
  std::string certificateChainFile;
  std::string privateKeyFile;
  // Client: name the certificate must carry (host name or IP text); empty: the host
  // connected to. Anchors (DER or PEM) replace the system trust store when given.
  std::string peerName;
  std::vector<Bytes> anchorCertificates;
};

class AsyncSocket;
using AsyncSocketPtr = std::shared_ptr<AsyncSocket>;

// The socket's delegate; every operation is optional.
class AsyncSocketDelegate {
 public:
  virtual ~AsyncSocketDelegate() = default;
  virtual void socketDidConnectToHost(const AsyncSocketPtr&, const std::string& /*host*/, uint16_t /*port*/) {}
  virtual void socketDidReadData(const AsyncSocketPtr&, const Bytes& /*data*/, int64_t /*tag*/) {}
  virtual void socketDidWriteData(const AsyncSocketPtr&, int64_t /*tag*/) {}
  // Partial progress of a read or write; the Parts that use the socket ignore these.
  virtual void socketDidReadPartialData(const AsyncSocketPtr&, size_t /*length*/, int64_t /*tag*/) {}
  virtual void socketDidWritePartialData(const AsyncSocketPtr&, size_t /*length*/, int64_t /*tag*/) {}
  virtual void socketDidSecure(const AsyncSocketPtr&) {}
  virtual void socketDidAcceptNewSocket(const AsyncSocketPtr& /*listener*/, const AsyncSocketPtr& /*accepted*/) {}
  // err is empty when the owner closed the socket.
  virtual void socketDidDisconnect(const AsyncSocketPtr&, const std::optional<SocketError>& /*err*/) {}
};

class AsyncSocket : public ns::Object {
 public:
  // A new socket; a null socket queue gets one of the socket's own.
  static AsyncSocketPtr create(std::weak_ptr<AsyncSocketDelegate> delegate, gcd::QueuePtr delegateQueue,
                               gcd::QueuePtr socketQueue = nullptr);
  ~AsyncSocket() override;
  std::string className() const override { return "AsyncSocket"; }

  void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate);
  void setDelegateQueue(gcd::QueuePtr queue);
  void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate, gcd::QueuePtr queue);
  std::shared_ptr<AsyncSocketDelegate> delegate() const;
  const gcd::QueuePtr& socketQueue() const { return socketQueue_; }

  // A value the owner keeps with the socket (the channel index).
  // Reads and writes are reported to the delegate without a hop when its queue is free:
  // the callback then runs on the thread that completed the transfer (the I/O thread, or
  // the writer's), holding the delegate queue. Only for a delegate whose read and write
  // callbacks are short and never wait for another thread.
  void setTransfersReportedAtOnce(bool on) { transfersReportedAtOnce_.store(on); }
  // Within a delegate callback: it runs as a transfer reported at once (short, and it must
  // not wait for another thread); false on the delegate queue's own turn.
  static bool reportedAtOnce();
  // The calling thread is the I/O thread every socket shares.
  static bool onSocketThread();

  // Sees each chunk as it is read, on the I/O thread, before the delegate's queue hears of
  // it (a server can tell its own callers while that queue is busy). Set before reading.
  void setReadObserver(std::function<void(const Bytes&)> observer);
  void setUserData(int64_t v) { userData_.store(v); }
  int64_t userData() const { return userData_.load(); }

  // Starts connecting; false (with err) when the request is refused at once: no
  // delegate or queue, already connected or connecting, empty host. A time-out of 0 or
  // less means none; when it passes the connection fails with the connect time-out error.
  bool connectToHost(const std::string& host, uint16_t port, double timeoutSeconds, SocketError* err = nullptr);

  // Queues bytes to write. A time-out of 0 or less means none.
  void writeData(Bytes data, double timeoutSeconds, int64_t tag);
  // Queues a read of whatever arrives next (at least one byte). A time-out of 0 or less
  // means none; when it passes the connection closes with the read time-out error.
  void readDataWithTimeout(double timeoutSeconds, int64_t tag);

  // Closes at once; pending reads and writes are dropped. Reported as a disconnect
  // without error (when the socket was connected or connecting).
  // May be called while the socket queue is held (from a callback reported at once).
  void disconnect();
  // Closes once the writes queued so far are written; reads are no longer started.
  void disconnectAfterWriting();

  // Starts TLS on the connection; reads and writes queued after it wait for the handshake.
  void startTLS(TlsSettings settings);
  bool isSecure() const { return secure_.load(); }

  bool isConnected() const { return state_.load() == State::Connected; }
  bool isDisconnected() const { return state_.load() == State::Idle; }
  std::string connectedHost() const;
  uint16_t connectedPort() const;
  std::string localHost() const;
  uint16_t localPort() const;

  // Listening: accepts on an interface ("localhost" or "loopback" for the loopback
  // interface, "" or "any" for every interface, or an address) and port (0: any free
  // port). Each connection becomes a new connected socket, handed to the delegate with
  // the same delegate and delegate queue and a socket queue of its own.
  bool acceptOnInterface(const std::string& interface, uint16_t port, SocketError* err = nullptr);
  bool acceptOnPort(uint16_t port, SocketError* err = nullptr) { return acceptOnInterface("", port, err); }
  bool isListening() const { return state_.load() == State::Listening; }

  // Bytes that reads collect at most at once.
  static constexpr size_t kReadChunk = 64 * 1024;

 private:
  enum class State { Idle, Connecting, Connected, Listening };
  struct Impl;
  friend struct Impl;
  AsyncSocket() = default;

  std::unique_ptr<Impl> impl_;
  gcd::QueuePtr socketQueue_;
  std::atomic<State> state_{State::Idle};
  std::atomic<bool> secure_{false};
  std::atomic<int64_t> userData_{0};
  std::atomic<bool> transfersReportedAtOnce_{false};
};

// Tests: runs fn on the I/O thread that every socket of the process shares. A handler that
// throws there is logged, and the thread goes on serving the others.
void postToSocketThreadForTesting(std::function<void()> fn);

}  // namespace net
