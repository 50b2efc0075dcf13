#include "kvxGCDDataSocket.h"

#include <curl/curl.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "dispatch/Clock.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "net/ProxySettings.h"

std::atomic<bool> g_bSupportSM2{false};
std::atomic<int32_t> g_nConnectMode{0};
std::atomic<bool> g_bTestServerMode{false};

namespace {

constexpr int32_t kLoadBalancing = 8;
constexpr int32_t kTrade = 2;
constexpr const char* kUserAgent = "Bgtqw5169b/8.2 (85.93) Ykvvvbk/OJYW-1.8 Bfmnqctakdtpu/TIVS-4.6";

std::mutex g_reachMutex;
std::shared_ptr<net::Reachability> g_reach;

bool networkReachable() {
  std::shared_ptr<net::Reachability> r = kvxReachabilityMonitor();
  return !r || r->currentReachabilityStatus() != net::NotReachable;
}

const char* socketQueueName(int32_t bit) {
  if (bit & 2) return "com.kvx.network.jymobilestock";
  if (bit & 0x10) return "com.kvx.network.rzmobilestock";
  if (bit & 8) return "com.kvx.network.jhmobilestock";
  if (bit & 0x20) return "com.kvx.network.khdatasocket";
  if (bit & 1) return "com.kvx.network.hqmobilestock";
  return "com.kvx.network.hqserver";
}

// The reply of one proxy request. It may hold no more than one frame of the longest length
// accepted (magic, length and unit): a longer one fails the request rather than growing
// without bound.
struct ProxyReply {
  ns::Data bytes;
  uint64_t limit = 0;
  bool tooLong = false;
};

size_t curlCollect(char* p, size_t size, size_t n, void* user) {
  auto* out = static_cast<ProxyReply*>(user);
  const size_t len = size * n;
  if (len > out->limit - out->bytes.size()) {
    out->tooLong = true;
    return 0;  // less than offered: the library ends the transfer with a write error
  }
  out->bytes.insert(out->bytes.end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + len);
  return len;
}

}  // namespace

void kvxSetReachabilityMonitor(std::shared_ptr<net::Reachability> monitor) {
  std::lock_guard<std::mutex> lock(g_reachMutex);
  g_reach = std::move(monitor);
}

std::shared_ptr<net::Reachability> kvxReachabilityMonitor() {
  std::lock_guard<std::mutex> lock(g_reachMutex);
  return g_reach;
}


bool GetHTTPSProxySetting(char* host, size_t hostSize, uint16_t* port) {
  if (!host || !port || hostSize == 0) return false;
  std::optional<net::ProxySettings> s = net::copySystemProxySettings();
  if (!s) {
    host[0] = 0;
    *port = 0;
    return false;
  }
  if (!s->httpEnable) return false;
  if (*s->httpEnable > 0) return true;
  host[0] = 0;
  *port = 0;
  return false;
}

void kvxCheckProxyMode() {
  char host[256] = {0};
  uint16_t port = 0;
  if (GetHTTPSProxySetting(host, sizeof host, &port)) {
    g_nConnectMode.store(2);
    ns::logIf(kvxLogBitComm, "当前切换到wap代理模式");
  } else {
    g_nConnectMode.store(1);
    ns::logIf(kvxLogBitComm, "当前切换到直连模式");
  }
}

// --- set-up ---------------------------------------------------------------------------

std::shared_ptr<kvxGCDDataSocket> kvxGCDDataSocket::create(std::weak_ptr<kvxSocketDataDelegate> delegate,
                                                           int32_t session) {
  std::shared_ptr<kvxGCDDataSocket> s(new kvxGCDDataSocket());
  s->delegate_ = std::move(delegate);
  kvxChannelTokenTable::shared();  // the table and its lock exist from the first socket on
  s->setSession(session);
  return s;
}

kvxGCDDataSocket::~kvxGCDDataSocket() {
  net::AsyncSocketPtr t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    t = std::move(tcp_);
    onlineTimer_.cancel();
  }
  if (t) {
    t->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>());
    t->disconnect();
  }
  if (sm2_) {
    sm2_->ClearData();
    sm2_->setKvxDelegate({});
  }
}

void kvxGCDDataSocket::setSession(int32_t session) {
  session_.store(session);
  sessionIndex_.store(kvxChannelIndexOfBit(session));
  if (g_bSupportSM2.load() && session != kLoadBalancing && !sm2_) {
    sm2_ = std::make_shared<kvxSM2Object>();
    sm2_->setKvxDelegate(std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this()));
    if (session == kTrade) sm2_->createTempPublicKey();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!dataQueue_ && session != 0) {
    char name[64];
    std::snprintf(name, sizeof name, "com.kvx.mobnet.%d", session);
    dataQueue_ = gcd::createSerialQueue(name);
    gcd::setSpecific(dataQueue_, this, this);
  }
}

void kvxGCDDataSocket::setHost(const std::string& host, int32_t port) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!host.empty()) host_ = host;
    if (port > 0) port_ = port;
  }
  reConn_.store(1);
  trace("设置服务器地址和端口");
}

void kvxGCDDataSocket::setDelegate(std::weak_ptr<kvxSocketDataDelegate> d) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(d);
}

std::shared_ptr<kvxSocketDataDelegate> kvxGCDDataSocket::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_.lock();
}

net::AsyncSocketPtr kvxGCDDataSocket::tcp() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tcp_;
}

std::string kvxGCDDataSocket::hostname() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_;
}

int32_t kvxGCDDataSocket::hostport() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return port_;
}

void kvxGCDDataSocket::trace(const std::string& info) const {
  if (!ns::logEnabled(0x20)) return;
  std::string host;
  int32_t port;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    host = host_;
    port = port_;
  }
  ns::logLine("通道" + std::to_string(sessionIndex_.load()) + "=add=" + host + ":" + std::to_string(port) +
              ";info=" + info);
}

void kvxGCDDataSocket::setSessionFlagValue(uint32_t v, bool notify) {
  sessionflag_.store(v);
  if (!notify || !observing_.load() || !dataQueue_) return;
  std::weak_ptr<kvxGCDDataSocket> weak = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this());
  // The state as set, not as it is when the block runs: a failed connect followed at once by
  // the reconnect must still be told as a failure (a request that was not written is lost).
  auto observe = [weak, v] {
    auto self = weak.lock();
    if (!self || !self->observing_.load()) return;
    ns::Dictionary info{{"session", ns::Value(int64_t{self->getSession()})},
                        {"sessionflag", ns::Value(int64_t{self->toldState(v)})}};
    self->postToMain([info] {
      ns::NotificationCenter::defaultCenter().postNotificationName(kvxSocketLinkstate, ns::Value(info));
    });
  };
  // Every received frame sets the flag on the data queue: observed there and then, not
  // one block later.
  if (gcd::isCurrent(dataQueue_))
    observe();
  else
    gcd::async(dataQueue_, observe);
}

void kvxGCDDataSocket::SendMessageEvent(int64_t event, ns::Data data) {
  std::weak_ptr<kvxSocketDataDelegate> weak;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    weak = delegate_;
  }
  postToMain([weak, event, data = std::move(data)] {
    if (auto d = weak.lock()) d->OnRecvMessage(event, data);
  });
}

void kvxGCDDataSocket::postToMain(gcd::Block fn) {
  // mainBatch_ belongs to the data queue: read only there (the proxy mode's connect and the
  // screens post from other threads while the data queue may be setting it).
  if (gcd::isCurrent(dataQueue_) && mainBatch_) {
    mainBatch_->push_back(std::move(fn));
    return;
  }
  gcd::async(gcd::mainQueue(), std::move(fn));
}

bool kvxGCDDataSocket::isDisConnected() const {
  auto t = tcp();
  return !t || t->isDisconnected();
}

bool kvxGCDDataSocket::bSupportSM2() const {
  if (!g_bSupportSM2.load() || getSession() != kTrade || !sm2_) return false;
  int64_t st = sm2_->getCurrentStatus();
  return st == kvxSM2Object::kCleared || st == kvxSM2Object::kAgreed || sm2_->isValid();
}

// --- connection -----------------------------------------------------------------------

bool kvxGCDDataSocket::onConnect() {
  if (g_nConnectMode.load() == 0) return false;
  std::string host;
  int32_t port;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    host = host_;
    port = port_;
  }
  if (host.empty() || port <= 0) {
    setSessionFlagValue(kNoAddress);
    return false;
  }
  if (g_nConnectMode.load() == 2) {
    setSessionFlagValue(kConnecting);
    ConnectSucess();
    return true;
  }
  // A connection already being made or made is not asked again: the socket would refuse
  // it and the flag would say connecting for ever.
  if (auto t = tcp(); t && !t->isDisconnected()) return true;
  if (!mayConnectNow()) return false;
  setSessionFlagValue(kConnecting);
  double whole = std::floor(connectTimeOut_.load());
  double timeout = whole < 1 ? 6 : whole;
  net::AsyncSocketPtr t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tcp_) {
      tcp_ = net::AsyncSocket::create(std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this()), dataQueue_,
                                      gcd::createSerialQueue(socketQueueName(getSession())));
      if (getSession() == kLoadBalancing && whole < 1) timeout = 3;
      tcp_->setUserData(sessionIndex_.load());
      // Received bytes are cut into frames and handed to the main queue, a finished write
      // only drops its kept copy: neither waits for anything.
      tcp_->setTransfersReportedAtOnce(true);
    }
    t = tcp_;
  }
  trace("连接服务器");
  if (g_bSupportSM2.load() && sm2_ && getSession() != kLoadBalancing) {
    // Every new connection agrees a new key.
    sm2_->ClearData();
    sm2_->createTempPublicKey();
  }
  return t->connectToHost(host, static_cast<uint16_t>(port & 0xFFFF), timeout);
}

bool kvxGCDDataSocket::mayConnectNow() {
  const double now = gcd::monotonicNow();
  double wait = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!lastConnect_ || now - *lastConnect_ >= kMinConnectInterval) {
      lastConnect_ = now;
      return true;
    }
    wait = *lastConnect_ + kMinConnectInterval - now;
  }
  // Reconnects after drops, screens asking again and address changes would otherwise
  // connect as fast as a refused connect returns.
  if (deferredConnect_.exchange(true) || !dataQueue_) return false;
  trace("连接过于频繁,稍后重连");
  std::weak_ptr<kvxGCDDataSocket> weak = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this());
  gcd::after(gcd::seconds(wait), dataQueue_, [weak] {
    auto self = weak.lock();
    if (!self) return;
    {
      // The interval has run out when this runs: the attempt is not measured against it
      // again. The wait was cut to whole nanoseconds, so "now - last" can still come out a
      // hair under the interval; measured again, the deferral re-armed itself at the same
      // instant for ever, which on the test clock held every other timer back.
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->lastConnect_.reset();
    }
    self->deferredConnect_.store(false);
    if (!self->observing_.load()) return;  // freed meanwhile
    auto t = self->tcp();
    if ((t && t->isConnected()) || (self->sessionflag_.load() & kConnecting)) return;
    self->onConnect();
  });
  return false;
}

void kvxGCDDataSocket::socketDidConnectToHost(const net::AsyncSocketPtr& sock, const std::string&, uint16_t) {
  connects_.fetch_add(1);
  connectedAt_.store(gcd::monotonicNow());
  cutter_.reset();
  gotData_.store(false);
  trace("连接建立");
  // Made, whatever an earlier connection's loss, heard since this one was asked for, set
  // the flag to: otherwise it would never be told connected nor send its probe.
  if (!(sessionflag_.load() & kConnecting)) setSessionFlagValue(kConnecting, false);
  sock->readDataWithTimeout(-1, recvtag_.fetch_add(1));
  ConnectSucess();
}

void kvxGCDDataSocket::ConnectSucess() {
  int32_t session = getSession();
  if (g_bSupportSM2.load() && session != kLoadBalancing && sm2_ &&
      sm2_->getCurrentStatus() != kvxSM2Object::kAgreed) {
    auto sm2 = sm2_;
    gcd::async(gcd::mainQueue(), [sm2, session] { sm2->DealSM2WithTimeOut(session == kTrade ? -1 : 5, session); });
    return;
  }
  if (sessionflag_.load() & kConnecting) {
    setSessionFlagValue(kConnected);
    reConn_.store(1);
    if (session == kLoadBalancing) {
      std::weak_ptr<kvxSocketDataDelegate> weak;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        weak = delegate_;
      }
      gcd::async(gcd::mainQueue(), [weak] {
        if (auto d = weak.lock()) d->OnRequestJH();
      });
      trace("OnRequestJH");
    } else {
      SendOnline();
    }
  }
  SessionConnected();
}

void kvxGCDDataSocket::SessionConnected() {
  std::shared_ptr<kvxSendPackage> kept;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    kept = sendpack_;
  }
  if (kept && reConn_.load() == 1 && g_nConnectMode.load() == 1) {
    // A frame handed to this connection while it was being made is on its way already:
    // only one sent while there was none, or lost with an earlier one, goes again.
    const int64_t losses = losses_.load();
    if (kept->handedOverAfterLosses() != losses) {
      kept->setHandedOverAfterLosses(losses);
      kept->ReSendData(*this);
    }
  }
  SendMessageEvent(2);
  if (g_nConnectMode.load() == 2) return;
  if (getSession() != kLoadBalancing) setupOnlineTimerWithTimeout(kOnlineInterval);
}

std::optional<bool> kvxGCDDataSocket::kvxSM2Result(int64_t status) {
  if (status == kvxSM2Object::kAgreed) {
    if (dataQueue_) {
      auto self = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this());
      gcd::async(dataQueue_, [self] { self->ConnectSucess(); });
    }
  } else if (status == kvxSM2Object::kRefused) {
    ConnectFail();
    ns::logIf(kvxLogBitError, "提示: 证书不存在或已经作废！");
  } else {
    setSessionFlagValue(kFailed, false);
    if (auto t = tcp()) t->disconnect();
  }
  return true;
}

void kvxGCDDataSocket::socketDidReadData(const net::AsyncSocketPtr& sock, const net::Bytes& data, int64_t tag) {
  if (ns::logEnabled(0x20)) trace("接收数据;len=" + std::to_string(data.size()));
  ReceiveData(data, tag);
  sock->readDataWithTimeout(-1, recvtag_.fetch_add(1));
}

void kvxGCDDataSocket::socketDidWriteData(const net::AsyncSocketPtr&, int64_t tag) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sendpack_ && sendpack_->OnCheckPackage(tag)) sendpack_.reset();
}

void kvxGCDDataSocket::socketDidDisconnect(const net::AsyncSocketPtr& sock,
                                           const std::optional<net::SocketError>& err) {
  losses_.fetch_add(1);
  cutter_.reset();
  trace(std::string("连接中断;err=") + (err ? err->text() : std::string("(null)")));
  // Heard after the next connection was asked for (a send found the socket closed first):
  // that connection's own outcome is what counts, not a failure and reconnect of this one.
  if (sock->isDisconnected()) ConnectFail();
  // After the failure path, so an owner that hears of the loss finds the reconnect (or its
  // deferral) already under way.
  std::weak_ptr<kvxSocketDataDelegate> weak;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    weak = delegate_;
  }
  gcd::async(gcd::mainQueue(), [weak, losses = losses_.load()] {
    if (auto d = weak.lock()) d->OnConnectionLost(losses);
  });
}

void kvxGCDDataSocket::ConnectFail() {
  uint32_t flag = sessionflag_.load();
  // A connection closed for its silent server is no drop by the server: it is tried again
  // where it is, not moved to the next address.
  if (flag == kConnected && !unanswered_.load()) {
    if (gotData_.load())
      silentDrops_.store(0);
    else
      silentDrops_.fetch_add(1);
  }
  if (flag == kConnecting || flag == kConnected) setSessionFlagValue(kFailed);
  endOnlineTimer();
  if (networkReachable() && getSession() != kLoadBalancing) {
    int32_t mode = g_nConnectMode.load();
    if (mode == 2 || mode == 0) return;
    flag = sessionflag_.load();
    if (!(flag == kFailed || (flag != kIdle && (flag & kReconnect)))) return;
    if (reConn_.load() == 0 || silentDrops_.load() >= 2) {
      silentDrops_.store(0);
      trace("断线重连,切换服务器地址");
      ns::NotificationCenter::defaultCenter().postNotificationName(
          g_bTestServerMode.load() ? KVXNotifi_OnGetTestServerAddPort : KVXNotifi_OnGetServerAddPort,
          ns::Value(std::to_string(getSession())));
    } else {
      trace("第1次重连");
      onConnect();
      reConn_.store(0);
    }
    return;
  }
  SendMessageEvent(16);
  ns::logIf(kvxLogBitError, "网络不通哦!");
}

bool kvxGCDDataSocket::onDisReconnect() {
  if (auto t = tcp()) {
    trace("onDisReconnect");
    setSessionFlagValue(sessionflag_.load() | kReconnect);
    if (t->isConnected()) {
      t->disconnect();
      return true;
    }
  }
  bool r = onConnect();
  reConn_.store(0);
  return r;
}

void kvxGCDDataSocket::dropUnanswered(gcd::Block closed) {
  if (dataQueue_ && !gcd::isCurrent(dataQueue_)) {
    auto self = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this());
    gcd::async(dataQueue_, [self, closed = std::move(closed)]() mutable { self->dropUnanswered(std::move(closed)); });
    return;
  }
  auto t = tcp();
  if (t && t->isConnected()) {
    // Set before the close: the failure it brings is told, and so is the next connection, as
    // down until bytes come in.
    unanswered_.store(true);
    trace("服务器无应答,重新连接");
    t->disconnect();
  }
  if (closed) closed();
}

void kvxGCDDataSocket::onDisConnect() {
  setSessionFlagValue(kIdle);
  if (auto t = tcp()) t->disconnect();
}

void kvxGCDDataSocket::freeDataSocket() {
  endOnlineTimer();
  observing_.store(false);
  sessionflag_.store(kIdle);
  net::AsyncSocketPtr t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    t = std::move(tcp_);
  }
  if (t) {
    t->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>());
    t->disconnect();
  }
  if (sm2_) sm2_->ClearData();
}

// --- sending --------------------------------------------------------------------------

uint64_t kvxGCDDataSocket::onSendData(const ns::Value&, const std::string& strdefault, ns::Dictionary& dictValue) {
  ns::Data token = kvxChannelTokenTable::shared().get(getSession());
  kvxBuiltFrame f;
  if (bSupportSM2()) {
    auto sm2 = sm2_;
    f = kvxBuild2016Frame(dictValue, strdefault, token,
                          [sm2](const ns::Data& head, int keyType) { return sm2->kvxEncodeSM4(head, keyType); });
  } else {
    f = kvxBuild2013Frame(dictValue, strdefault, token, encodeType_.load());
  }
  if (!f.ok) {
    ns::logIf(kvxLogBitError, "通道" + std::to_string(sessionIndex_.load()) +
                                  ";info=发送请求失败;action=" + std::to_string(f.action) + ";" + f.error);
    return 0;
  }
  if (ns::logEnabled(0x20)) trace("准备发送请求;");
  uint64_t tag = SendDataToSocket(f.frame, f.resend, f.writeTimeOut ? *f.writeTimeOut : -1);
  if (tag != 0 && f.showProcess) {
    if (auto d = delegate()) d->kvxSendData();
  }
  if (ns::logEnabled(0x20))
    trace(std::string(tag ? "发送请求成功" : "发送请求失败") + ";action=" + std::to_string(f.action) +
          ";sendTag=" + std::to_string(tag) + ";len=" + std::to_string(f.frame.size()) +
          ";resend=" + (f.resend ? "可重发" : "不可重发") + ";");
  if (ns::logEnabled(0x04))
    trace("Action=" + std::to_string(f.action) + ";SendDataInfo=\r\n" +
          ns::Value(kvxMaskedRequestDump(dictValue)).description() + "\r\n********************************");
  return tag;
}

uint64_t kvxGCDDataSocket::SendDataToSocket(const ns::Data& frame, bool reSend, double timeOut) {
  int32_t mode = g_nConnectMode.load();
  if (mode == 0 || frame.empty()) return 0;
  int64_t tag = sendtag_.load();
  int64_t next;
  do {
    next = tag + 1 < 1 ? 1 : tag + 1;
  } while (!sendtag_.compare_exchange_weak(tag, next));
  if (mode == 2) return SendHttpData(frame) ? static_cast<uint64_t>(next) : 0;
  return writeOrConnect(frame, next, timeOut, reSend ? std::make_shared<kvxSendPackage>(frame, next) : nullptr);
}

uint64_t kvxGCDDataSocket::onSendHostData(const ns::Data& bytes, int64_t tag, double timeOut) {
  return writeOrConnect(bytes, tag, timeOut, nullptr);
}

uint64_t kvxGCDDataSocket::writeOrConnect(const ns::Data& bytes, int64_t tag, double timeOut,
                                          const std::shared_ptr<kvxSendPackage>& keep) {
  // Counted before the state is looked at: a loss after this shows as a newer count.
  const int64_t losses = losses_.load();
  auto t = tcp();
  const bool live = t && !t->isDisconnected();
  if (keep) {
    // Kept before the write, so that the write's completion finds it and drops it.
    keep->setHandedOverAfterLosses(live ? losses : -1);
    std::lock_guard<std::mutex> lock(mutex_);
    sendpack_ = keep;
  }
  if (!live) {
    onConnect();
    return 0;
  }
  t->writeData(bytes, timeOut < 0 ? 0 : timeOut, tag);
  return static_cast<uint64_t>(tag);
}

void kvxGCDDataSocket::onCancelSendData() {
  std::lock_guard<std::mutex> lock(mutex_);
  sendpack_.reset();
}

void kvxGCDDataSocket::setIntactToServer(const std::string& text) {
  if (text.empty()) return;
  kvxChannelTokenTable::shared().set(getSession(), ns::Data(text.begin(), text.end()));
}

// --- keep-alive -----------------------------------------------------------------------

void kvxGCDDataSocket::setupOnlineTimerWithTimeout(double seconds) {
  if (!(seconds >= 0) || !dataQueue_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (onlineTimer_.isValid()) return;
  std::weak_ptr<kvxGCDDataSocket> weak = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this());
  onlineTimer_ = gcd::TimerSource(dataQueue_, gcd::seconds(seconds), gcd::seconds(seconds), [weak] {
    if (auto self = weak.lock()) self->doOnlineTimeOut();
  });
}

void kvxGCDDataSocket::endOnlineTimer() {
  gcd::TimerSource old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(onlineTimer_);
  }
  old.cancel();
}

void kvxGCDDataSocket::doOnlineTimeOut() {
  if (dataQueue_ && !gcd::isCurrent(dataQueue_)) {
    auto self = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this());
    gcd::async(dataQueue_, [self] { self->doOnlineTimeOut(); });
    return;
  }
  SendOnline();
}

void kvxGCDDataSocket::SendOnline() {
  if (g_nConnectMode.load() != 1 || getSession() == kLoadBalancing) return;
  auto params = kvxMobileInitParams::getShareInstance();
  if (params && !params->g_nsOnLineAction().empty()) {
    if (auto d = delegate()) d->OnRequestOnline();
    return;
  }
  trace("发送心跳维持链接;");
  if (auto t = tcp()) t->writeData(JYHeadData2013(), 0, 0);
}

// --- receiving ------------------------------------------------------------------------

void kvxGCDDataSocket::ReceiveData(const ns::Data& bytes, int64_t tag) {
  reConn_.store(1);
  if (bytes.empty()) return;
  gotData_.store(true);
  lastReceive_.store(gcd::monotonicNow());
  // The server answers again: told connected now. The frames below tell it too, but these
  // bytes may be no more than the bare head that answers the keep-alive probe, which the
  // cutter keeps until further bytes come: a screen with nothing to ask would stay told down.
  if (unanswered_.exchange(false) && sessionflag_.load() == kConnected) setSessionFlagValue(kConnected);
  auto run = [self = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this()), bytes, tag] {
    // What the frames of these bytes post to the main queue (each frame's link state, then
    // its answer) goes as one block, in the same order: the main thread is woken once for
    // the bytes instead of once for every post.
    std::vector<gcd::Block> batch;
    const bool batching = self->dataQueue_ && gcd::isCurrent(self->dataQueue_);
    if (batching) self->mainBatch_ = &batch;
    struct Flush {
      kvxGCDDataSocket& s;
      std::vector<gcd::Block>& batch;
      bool on;
      ~Flush() {
        if (!on) return;
        s.mainBatch_ = nullptr;
        if (batch.empty()) return;
        if (batch.size() == 1) {
          gcd::async(gcd::mainQueue(), std::move(batch.front()));
          return;
        }
        gcd::async(gcd::mainQueue(), [blocks = std::move(batch)] {
          // Each as if posted alone: one that throws does not keep the next from running.
          for (const auto& b : blocks) {
            try {
              b();
            } catch (const std::exception& e) {
              std::fprintf(stderr, "gcd: block on queue \"main\" threw: %s\n", e.what());
            } catch (...) {
              std::fprintf(stderr, "gcd: block on queue \"main\" threw: unknown exception\n");
            }
          }
        });
      }
    } flush{*self, batch, batching};
    const auto& magic = self->bSupportSM2() ? kvxMagic2016 : kvxMagic2013;
    auto r = self->cutter_.receive(
        bytes.data(), bytes.size(), magic,
        [&](const uint8_t* p, size_t n) { return self->receiveFrame(p, n, tag); },
        kvxCurrentFrameLimits().maxFrameLength);
    if (r == kvxFrameCutter::Result::TooLong) self->closeForBadFrame("frame length beyond the limit");
  };
  if (g_nConnectMode.load() == 2) {
    if (gcd::isCurrent(gcd::mainQueue()))
      run();
    else
      gcd::async(gcd::mainQueue(), run);
  } else if (dataQueue_ && !gcd::isCurrent(dataQueue_)) {
    gcd::async(dataQueue_, run);
  } else {
    run();
  }
}

void kvxGCDDataSocket::closeForBadFrame(const std::string& why) {
  ns::logIf(kvxLogBitError, "通道" + std::to_string(sessionIndex_.load()) + ";info=" + why + ";连接关闭");
  if (auto t = tcp()) t->disconnect();
}

bool kvxGCDDataSocket::receiveFrame(const uint8_t* frame, size_t n, int64_t tag) {
  setSessionFlagValue(kConnected);
  if (n == 0) return true;
  kvxReadUnit u;
  if (bSupportSM2()) {
    auto sm2 = sm2_;
    u = kvxRead2016Unit(frame, n, [sm2](const ns::Data& b) { return sm2->kvxDecodeSM4(b); });
  } else {
    u = kvxRead2013Unit(frame, n, encodeType_.load());
  }
  // A token in the head is stored before the body is looked at: an answer whose body is
  // lost still hands the channel its new token.
  if (u.token && (u.status == kvxUnitStatus::Answer || u.status == kvxUnitStatus::Close))
    kvxChannelTokenTable::shared().set(getSession(), *u.token);
  switch (u.status) {
    case kvxUnitStatus::KeepAlive:
      trace("收到接入心跳包;action=46;recvTag=" + std::to_string(tag) + ";len=" + std::to_string(n));
      return true;
    case kvxUnitStatus::Dropped:
      return true;
    case kvxUnitStatus::Close:
      closeForBadFrame(u.reason);
      return false;
    case kvxUnitStatus::Answer:
      break;
  }
  // The line is built only when it is logged: every answer passes here on its way.
  if (ns::logEnabled(0x20))
    trace("收到接入数据;action=" + std::to_string(u.action) + ";recvTag=" + std::to_string(tag) +
          ";len=" + std::to_string(n));
  SendMessageEvent(4, std::move(u.unit));
  return true;
}

// --- proxy mode -----------------------------------------------------------------------

bool kvxGCDDataSocket::SendHttpData(const ns::Data& frame) {
  std::string host;
  int32_t port;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    host = host_;
    port = port_;
  }
  std::string url = std::string(ssl_.load() ? "https://" : "http://") + host + ":" + std::to_string(port);
  std::string hostField = host + ":" + std::to_string(port);
  setSessionFlagValue(kConnecting);
  std::optional<net::ProxySettings> proxy = net::copySystemProxySettings();
  std::string proxyText;
  if (proxy && proxy->httpEnable && *proxy->httpEnable > 0 && !proxy->httpProxy.empty())
    proxyText = proxy->httpProxy + ":" + std::to_string(proxy->httpPort > 0 ? proxy->httpPort : 80);
  std::weak_ptr<kvxGCDDataSocket> weak = std::static_pointer_cast<kvxGCDDataSocket>(shared_from_this());
  gcd::async(gcd::globalQueue(), [weak, url, hostField, proxyText, frame] {
    CURL* c = curl_easy_init();
    if (!c) return;
    ProxyReply reply;
    reply.limit = kvxCurrentFrameLimits().maxFrameLength + 6;
    curl_slist* h = nullptr;
    h = curl_slist_append(h, ("Content-Length: " + std::to_string(frame.size())).c_str());
    h = curl_slist_append(h, "Content-Type: application/octet-stream");
    h = curl_slist_append(h, "Accept: application/octet-stream, */*");
    h = curl_slist_append(h, ("X-Online-Host: " + url).c_str());
    std::string agent = "User-Agent: ";
    agent += kUserAgent;
    h = curl_slist_append(h, agent.c_str());
    h = curl_slist_append(h, "Connection: Keep-Alive");
    h = curl_slist_append(h, ("Host: " + hostField).c_str());
    h = curl_slist_append(h, "Expect:");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(frame.data()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(frame.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, proxyText.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, curlCollect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(h);
    curl_easy_cleanup(c);
    if (reply.tooLong) {
      ns::logIf(kvxLogBitComm, "proxy request failed: reply longer than " + std::to_string(reply.limit) + " bytes");
      return;
    }
    if (rc != CURLE_OK || status < 200 || status >= 300) {
      ns::logIf(kvxLogBitComm, "proxy request failed: " + std::string(curl_easy_strerror(rc)));
      return;
    }
    gcd::async(gcd::mainQueue(), [weak, bytes = std::move(reply.bytes)] {
      if (auto self = weak.lock()) self->ReceiveData(bytes, 0);
    });
  });
  return true;
}
