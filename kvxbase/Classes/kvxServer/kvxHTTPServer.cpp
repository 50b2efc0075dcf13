#include "kvxHTTPServer.h"

#include <algorithm>

#include "kvxChannelNumber.h"
#include "kvxHTTPConnection.h"
#include "kvxHTTPFile.h"
#include "kvxHttpPrivate.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "security/Digest.h"

namespace {

// The plug-in table is read by the connection queues and written from anywhere.
std::mutex g_pluginMutex;

}  // namespace

std::shared_ptr<kvxCommChannel> kvxHTTPChannelOf(int32_t bit, bool make) {
  if (auto c = kvxCommChannel::getShareInstance(bit)) return c;
  return make ? kvxMoblieStockComm::getShareInstance(bit) : kvxMoblieStockComm::getInstance(bit);
}

int32_t kvxHTTPConfig::getReqSession() const {
  if (auto s = server()) return s->getSession();
  return kvxChannelBitOfIndex(-1);
}

std::shared_ptr<kvxHTTPServer> kvxHTTPServer::initWithSession(int32_t bit, bool bSSL) {
  auto s = std::make_shared<kvxHTTPServer>();
  s->isSSL_ = bSSL;
  s->setSession(bit);
  return s;
}

void kvxHTTPServer::setSession(int32_t bit) {
  if (sessionSet_) return;
  sessionSet_ = true;
  if (bit == 0) bit = kvxChannelBitOfIndex(-1);
  nSession_ = bit;
  nSessionIndex_ = kvxChannelIndexOfBit(bit);
  serverQueue_ = gcd::createSerialQueue("com.kvx.httpserver." + std::to_string(bit));
  connectionQueue_ = gcd::createSerialQueue("com.kvx.httpconnection." + std::to_string(bit));
  kvxHTTPFile::getShareInstance(bit);
  auto self = std::static_pointer_cast<kvxHTTPServer>(shared_from_this());
  if (!asyncSocket_) {
    asyncSocket_ = net::AsyncSocket::create(std::weak_ptr<net::AsyncSocketDelegate>(self), serverQueue_);
    asyncSocket_->setUserData(nSessionIndex_);
  }
  if (!connectionMaker_) connectionMaker_ = kvxMakeConnection<kvxHTTPConnection>();
  port_ = 0;
  if (auto ch = kvxHTTPChannelOf(bit)) {
    ch->addObj(self);
    channel_ = ch;
  }
  onInitData();
  isRunning_ = false;
}

kvxHTTPServer::~kvxHTTPServer() {
  if (sessionSet_) {
    // Receivers are held by the channel; a server that is going away is no longer among them.
    if (asyncSocket_) {
      asyncSocket_->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>());
      asyncSocket_->disconnect();
    }
    std::vector<std::shared_ptr<kvxHTTPConnection>> old;
    {
      std::lock_guard<std::mutex> lock(connectionsLock_);
      old.swap(connections_);
    }
    for (auto& c : old) c->stop();
    kvxHTTPFile::freeInstance(nSession_);
  }
}

bool kvxHTTPServer::start(net::SocketError* error) {
  if (!serverQueue_) return false;
  bool ok = false;
  net::SocketError err;
  gcd::sync(serverQueue_, [&] {
    if (isRunning_) {
      ok = true;
      return;
    }
    ok = asyncSocket_->acceptOnInterface("localhost", port_, &err);
    if (ok) {
      if (port_ == 0) port_ = asyncSocket_->localPort();
      isRunning_ = true;
    }
  });
  if (!ok) {
    kvxLogIf(kvxLogBitTrace, "HTTP通道" + std::to_string(nSessionIndex_) + "=err=Failed to start HTTP Server;");
    if (error) *error = err;
  }
  return ok;
}

void kvxHTTPServer::stop(bool keepExistingConnections) {
  if (!serverQueue_) return;
  gcd::sync(serverQueue_, [&] { stopOnQueue(keepExistingConnections); });
}

void kvxHTTPServer::invalidate() {
  stop(false);
  if (!sessionSet_) return;
  auto ch = channel_.lock();
  if (!ch) ch = kvxHTTPChannelOf(nSession_, false);
  if (ch) ch->removeObj(std::static_pointer_cast<kvxHTTPServer>(shared_from_this()));
}

void kvxHTTPServer::stopOnQueue(bool keep) {
  asyncSocket_->disconnect();
  isRunning_ = false;
  if (keep) return;
  std::vector<std::shared_ptr<kvxHTTPConnection>> old;
  {
    std::lock_guard<std::mutex> lock(connectionsLock_);
    old.swap(connections_);
  }
  for (auto& c : old) c->stop();
}

bool kvxHTTPServer::isRunning() const {
  if (!serverQueue_) return false;
  bool r = false;
  gcd::sync(serverQueue_, [&] { r = isRunning_; });
  return r;
}

uint16_t kvxHTTPServer::port() const {
  if (!serverQueue_) return port_;
  uint16_t p = 0;
  gcd::sync(serverQueue_, [&] { p = port_; });
  return p;
}

void kvxHTTPServer::setPort(uint16_t port) {
  if (!serverQueue_) return;
  auto self = std::static_pointer_cast<kvxHTTPServer>(shared_from_this());
  gcd::async(serverQueue_, [self, port] {
    if (self->port_ == 0) self->port_ = port;
  });
}

uint16_t kvxHTTPServer::listeningPort() const {
  if (!serverQueue_) return 0;
  uint16_t p = 0;
  gcd::sync(serverQueue_, [&] { p = isRunning_ ? asyncSocket_->localPort() : 0; });
  return p;
}

void kvxHTTPServer::setConnectionClass(kvxHTTPConnectionMaker maker) {
  if (!maker) return;
  if (!serverQueue_) {
    connectionMaker_ = std::move(maker);
    return;
  }
  // Waited for, so the next accepted connection is of the new class.
  gcd::sync(serverQueue_, [&] { connectionMaker_ = std::move(maker); });
}

size_t kvxHTTPServer::numberOfHTTPConnections() const {
  std::lock_guard<std::mutex> lock(connectionsLock_);
  return connections_.size();
}

std::shared_ptr<kvxHTTPConfig> kvxHTTPServer::config() {
  return std::make_shared<kvxHTTPConfig>(std::static_pointer_cast<kvxHTTPServer>(shared_from_this()),
                                         connectionQueue_);
}

void kvxHTTPServer::socketDidAcceptNewSocket(const net::AsyncSocketPtr&, const net::AsyncSocketPtr& accepted) {
  if (!accepted) return;
  // An accept already queued when the server stopped: the stop has let its connections go,
  // and a connection kept now would outlive the server in a cycle with it.
  if (!connectionMaker_ || !isRunning_) {
    accepted->disconnect();
    return;
  }
  {
    // Each connection holds a socket, a parser and a queue slot: a page (or anything else
    // on the device) opening connections without end must not grow the app without end.
    std::lock_guard<std::mutex> lock(connectionsLock_);
    // At the limit the oldest connection no request of which carried the page secret (nor
    // its head coming in, seen as it arrives) makes room (idle and trickling callers of the
    // device go first); only when every one is the app's own is the new one refused. So no number of strangers locks
    // the app out.
    int32_t limit = kvxTableInt("kvxapphttp", "kvxapp_http_maxconnections", 64);
    if (connections_.size() >= static_cast<size_t>(limit > 0 ? limit : 64)) {
      auto stranger = std::find_if(connections_.begin(), connections_.end(),
                                   [](auto& c) { return !c->vouched() && !c->carriesSecret(); });
      if (stranger == connections_.end()) {
        kvxLogIf(kvxLogBitTrace, "HTTP Server: connection refused, at the connection limit");
        accepted->disconnect();
        return;
      }
      kvxLogIf(kvxLogBitTrace, "HTTP Server: at the connection limit, the oldest unvouched connection closed");
      (*stranger)->stop();
      connections_.erase(stranger);
    }
  }
  auto c = connectionMaker_(accepted, config());
  if (!c) {
    accepted->disconnect();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(connectionsLock_);
    connections_.push_back(c);
  }
  c->start();
}

void kvxHTTPServer::socketDidDisconnect(const net::AsyncSocketPtr& socket, const std::optional<net::SocketError>& err) {
  if (socket != asyncSocket_ || !err) return;
  kvxLogIf(kvxLogBitTrace, "HTTP通道" + std::to_string(nSessionIndex_) + "=socket=" + std::to_string(err->code) +
                               ";info=本地接收服务断线");
}

void kvxHTTPServer::connectionDidDie(const kvxHTTPConnection* connection) {
  std::shared_ptr<kvxHTTPConnection> gone;  // released outside the lock
  std::lock_guard<std::mutex> lock(connectionsLock_);
  auto it = std::find_if(connections_.begin(), connections_.end(), [&](auto& c) { return c.get() == connection; });
  if (it != connections_.end()) {
    gone = std::move(*it);
    connections_.erase(it);
  }
}

void kvxHTTPServer::onInitData() {
  auto store = kvxHTTPFile::getShareInstance(nSession_);
  std::string list = store ? store->getInitCrclist(nSession_) : std::string();
  if (list.empty()) return;
  auto ch = kvxHTTPChannelOf(nSession_);
  if (!ch) return;
  ns::Dictionary d;
  d.set("Action", "3010");
  d.set("grid", list);
  d.set("Reqno", kvxMakeReqno(*this, nSession_));
  d.set("kvxIphoneReSend", "1");
  ch->onSendDataAction("3010", d, false);
}

std::optional<uint64_t> kvxHTTPServer::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nSession_) || answer->GetAction() != 3010) return 0;
  auto rows = answer->GetArrayByName("GRID");
  if (!rows || rows->empty()) return 1;
  ns::Array table;
  for (const auto& row : *rows) {
    ns::Array cells;
    for (const auto& cell : row) cells.push_back(ns::Value(cell));
    table.push_back(ns::Value(std::move(cells)));
  }
  if (auto store = kvxHTTPFile::getShareInstance(nSession_)) store->deleteFileList(table, nSession_);
  return 1;
}

std::string kvxHTTPServer::MD5(std::string_view text) { return sec::hexString(sec::md5(text), true); }

bool kvxHTTPServer::registAjaxPlugin(std::string_view path, const ns::ObjectRef& target, std::string_view selector) {
  if (path.empty() || !target || selector.empty()) return false;
  auto params = kvxMobileInitParams::getShareInstance();
  if (!params) return false;
  ns::Dictionary entry;
  entry.set("target", ns::Value(target));
  entry.set("selector", std::string(selector));
  std::lock_guard<std::mutex> lock(g_pluginMutex);
  params->dictAjaxPlugins().set(kvxLowercaseASCII(path), ns::Value(std::move(entry)));
  return true;
}

std::optional<ns::Dictionary> kvxHTTPServer::isRegistAjaxPlugin(std::string_view path) {
  if (path.empty()) return std::nullopt;
  auto params = kvxMobileInitParams::getShareInstance();
  if (!params) return std::nullopt;
  std::lock_guard<std::mutex> lock(g_pluginMutex);
  const ns::Value* v = params->dictAjaxPlugins().find(kvxLowercaseASCII(path));
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}
