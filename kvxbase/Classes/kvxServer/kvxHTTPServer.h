#pragma once
// The local HTTP server of one socket channel: it listens on the loopback interface only,
// accepts the connections of the web views, and gives each a configuration that names its
// channel and the serial queue all of this server's connections share. Once its channel is
// set it makes that channel's page store and sends the store's CRC list as the resource
// check (3010); the answer names the stale page files, which are deleted.
//
// Promises: start, stop and the state reads run on the serial queue
// "com.kvx.httpserver.<bit>" (callers wait); a stopped server listens on the same port when
// started again; the connection list takes its lock. The plug-in table takes its own lock.
// Nothing here starts TLS.
//
//   auto server = kvxHTTPServer::initWithSession(2);   // channel bit 2, not yet listening
//   net::SocketError err;
//   if (server->start(&err)) use(server->port());     // 127.0.0.1:<port>
//   server->stop();                                    // connections dropped
//   server->start();                                   // the same port again
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"
#include "net/AsyncSocket.h"

class kvxHTTPServer;
class kvxHTTPConnection;
class kvxCommChannel;

// The channel of a channel bit: the shared channel, else the quote/trade link of that bit
// (made when `make`, else only one that exists).
std::shared_ptr<kvxCommChannel> kvxHTTPChannelOf(int32_t bit, bool make = true);

// What a server hands each connection: itself (not owned) and the queue to run on.
class kvxHTTPConfig : public ns::Object {
 public:
  kvxHTTPConfig(std::weak_ptr<kvxHTTPServer> server, gcd::QueuePtr queue)
      : server_(std::move(server)), queue_(std::move(queue)) {}
  std::string className() const override { return "kvxHTTPConfig"; }
  std::shared_ptr<kvxHTTPServer> server() const { return server_.lock(); }
  const gcd::QueuePtr& queue() const { return queue_; }
  // The server's channel bit; without a server, the local request channel's bit.
  int32_t getReqSession() const;

 private:
  std::weak_ptr<kvxHTTPServer> server_;
  gcd::QueuePtr queue_;
};

// Makes the connection object of an accepted socket (the "connection class").
using kvxHTTPConnectionMaker = std::function<std::shared_ptr<kvxHTTPConnection>(
    const net::AsyncSocketPtr& socket, const std::shared_ptr<kvxHTTPConfig>& config)>;

class kvxHTTPServer : public ns::Object, public kvxSocketDataDelegate, public net::AsyncSocketDelegate {
 public:
  // A server of the channel bit (0: the local request channel), set up but not listening.
  static std::shared_ptr<kvxHTTPServer> initWithSession(int32_t bit, bool bSSL = false);
  kvxHTTPServer() = default;
  ~kvxHTTPServer() override;
  std::string className() const override { return "kvxHTTPServer"; }

  // The whole set-up of the channel: queues, page store, listening socket, receiver on the
  // channel, resource check. Once per server.
  void setSession(int32_t bit);
  int32_t getSession() const { return nSession_; }
  int32_t getSessionIndex() const { return nSessionIndex_; }
  bool isSSL() const { return isSSL_; }

  // Listens on 127.0.0.1 at port() (any free port the first time). False, with the error
  // and a log line, when it cannot; the server stays stopped.
  bool start(net::SocketError* error = nullptr);
  void stop(bool keepExistingConnections = false);
  // Stops, drops the connections and leaves the channel's receivers (which hold the server):
  // what a registry does before letting a server go.
  void invalidate();
  bool isRunning() const;
  uint16_t port() const;
  // Changes the port only while it is 0.
  void setPort(uint16_t port);
  uint16_t listeningPort() const;
  void setConnectionClass(kvxHTTPConnectionMaker maker);
  size_t numberOfHTTPConnections() const;
  std::shared_ptr<kvxHTTPConfig> config();
  const gcd::QueuePtr& connectionQueue() const { return connectionQueue_; }

  // A connection that ended leaves the list.
  void connectionDidDie(const kvxHTTPConnection* connection);

  // The resource check.
  void onInitData();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  // Listening socket events (on the server queue).
  void socketDidAcceptNewSocket(const net::AsyncSocketPtr& listener, const net::AsyncSocketPtr& accepted) override;
  void socketDidDisconnect(const net::AsyncSocketPtr& socket, const std::optional<net::SocketError>& err) override;

  // 32 upper-case hexadecimal digits of the MD5 of the text's bytes (entity tags).
  static std::string MD5(std::string_view text);

  // Plug-in routes: path (compared lower-cased, exactly) -> {"target", "selector"}.
  static bool registAjaxPlugin(std::string_view path, const ns::ObjectRef& target, std::string_view selector);
  static std::optional<ns::Dictionary> isRegistAjaxPlugin(std::string_view path);

 protected:
  void setConnectionMakerNow(kvxHTTPConnectionMaker maker) { connectionMaker_ = std::move(maker); }
  void setSSLFlag(bool on) { isSSL_ = on; }

 private:
  void stopOnQueue(bool keep);

  net::AsyncSocketPtr asyncSocket_;
  gcd::QueuePtr serverQueue_;
  gcd::QueuePtr connectionQueue_;
  kvxHTTPConnectionMaker connectionMaker_;
  uint16_t port_ = 0;
  mutable std::mutex connectionsLock_;
  std::vector<std::shared_ptr<kvxHTTPConnection>> connections_;
  bool isRunning_ = false;
  int32_t nSession_ = 0;
  int32_t nSessionIndex_ = -1;
  bool isSSL_ = false;
  bool sessionSet_ = false;
  // The channel this server receives from: leaving it must not depend on the channel still
  // being the shared one (a reset channel kept alive by its receivers would hold us for ever).
  std::weak_ptr<kvxCommChannel> channel_;
};
