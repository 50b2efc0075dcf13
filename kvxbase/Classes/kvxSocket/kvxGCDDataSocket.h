#pragma once
// The persistent connection of one channel to its server: connects over TCP with a
// time-out, writes requests as 2013 or 2016 frames, cuts answers out of the stream, keeps
// the connection alive, reconnects once and then asks the address book for the next
// address, and tells its owner on the main queue: 2 connected, 4 answer, 16 failed, and
// every lost connection or failed connect (OnConnectionLost). A connection whose server stopped
// answering (dropUnanswered, from the owner's answer deadline) is closed like a lost one and
// told as failed; the connection made after it is told as connecting again, not connected,
// until the server sends something. A direct connect is tried at
// most once every kMinConnectInterval seconds of the dispatch clock, whoever asks: a
// request within the interval is deferred to its end (one deferred attempt at a time). In
// proxy mode every frame goes out as the body of an HTTP POST instead.
//
// The channel object (kvxMoblieStockComm) owns one and is its delegate; screens never talk to
// it directly:
//   socket_ = kvxGCDDataSocket::create(weakSelf, session);  // the delegate is held weakly
//   socket_->setHost("127.0.0.1", port);
//   socket_->onConnect();                                  // OnRecvMessage(2, ...) once connected
//   socket_->onSendData(ns::Value(), "", request);         // 0: nothing was sent
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/Queue.h"
#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "kvxFrame.h"
#include "kvxSM2Object.h"
#include "kvxSendPackage.h"
#include "kvxSocketDataDelegate.h"
#include "net/AsyncSocket.h"
#include "net/Reachability.h"

// Process-wide switches: the SM2 switch (off at start), the connection mode (0 not yet
// known, 1 direct, 2 proxy) and the test-server mode.
extern std::atomic<bool> g_bSupportSM2;
extern std::atomic<int32_t> g_nConnectMode;
extern std::atomic<bool> g_bTestServerMode;

// Sets the connection mode from the system proxy settings.
void kvxCheckProxyMode();
// Whether the system's HTTP proxy is on. Never fills in host or port; clears them when
// the settings are unreadable or the proxy is off.
bool GetHTTPSProxySetting(char* host, size_t hostSize, uint16_t* port);

// The application's reachability monitor, read in the failure path; none: reachable.
void kvxSetReachabilityMonitor(std::shared_ptr<net::Reachability> monitor);
std::shared_ptr<net::Reachability> kvxReachabilityMonitor();

// Channel numbering (kvxChannelIndexOfBit ...) is the framework's.
#include "kvxChannelNumber.h"

inline constexpr const char* kvxSocketLinkstate = "kvxSocketLinkstate";
inline constexpr const char* KVXNotifi_OnGetServerAddPort = "KVXNotifi_OnGetServerAddPort";
inline constexpr const char* KVXNotifi_OnGetTestServerAddPort = "KVXNotifi_OnGetTestServerAddPort";

class kvxGCDDataSocket : public ns::Object,
                         public net::AsyncSocketDelegate,
                         public kvxSM2ObjectDelegate {
 public:
  enum : uint32_t { kIdle = 1, kNoAddress = 2, kConnecting = 4, kConnected = 8, kFailed = 16, kReconnect = 0x20 };

  // initWithdelegate:WithSession: (the delegate is held weakly: the owner holds the socket).
  static std::shared_ptr<kvxGCDDataSocket> create(std::weak_ptr<kvxSocketDataDelegate> delegate = {},
                                                  int32_t session = 0);
  ~kvxGCDDataSocket() override;
  std::string className() const override { return "kvxGCDDataSocket"; }

  void setSession(int32_t session);
  void setHost(const std::string& host, int32_t port);
  void setEncodeType(uint64_t t) { encodeType_.store(t); }
  void setConnectTimeOut(double seconds) { connectTimeOut_.store(seconds); }
  void setSSL(bool ssl) { ssl_.store(ssl); }
  void setDelegate(std::weak_ptr<kvxSocketDataDelegate> d);

  bool onConnect();
  bool onDisReconnect();
  void onDisConnect();
  void freeDataSocket();

  int32_t getSession() const { return session_.load(); }
  bool isConnected() const { return sessionflag_.load() == kConnected; }
  bool isDisConnected() const;
  // The state as the link-state notifications tell it (see dropUnanswered).
  uint32_t getSoketNetWorkState() const { return toldState(sessionflag_.load()); }
  bool bSupportSM2() const;
  bool bIs2016Protocol() const { return bSupportSM2(); }
  std::string hostname() const;
  int32_t hostport() const;
  std::shared_ptr<kvxSM2Object> kvxSM2Object_() const { return sm2_; }
  const gcd::QueuePtr& dataSocketQueue() const { return dataQueue_; }

  // Frames and writes a request; the send tag, 0 when nothing was sent.
  uint64_t onSendData(const ns::Value& unused, const std::string& strdefault, ns::Dictionary& dictValue);
  uint64_t SendDataToSocket(const ns::Data& frame, bool reSend, double timeOut = -1);
  uint64_t onSendHostData(const ns::Data& bytes, int64_t tag, double timeOut = -1);
  void onCancelSendData();
  // Stores a 2016 session value as the channel's token.
  void setIntactToServer(const std::string& text);

  // Keep-alive.
  void setupOnlineTimerWithTimeout(double seconds);
  void endOnlineTimer();
  void doOnlineTimeOut();
  void SendOnline();

  // Entry of every received chunk (TCP and proxy replies).
  void ReceiveData(const ns::Data& bytes, int64_t tag);

  // SM2 report.
  std::optional<bool> kvxSM2Result(int64_t status) override;

  // TCP callbacks.
  void socketDidConnectToHost(const net::AsyncSocketPtr&, const std::string&, uint16_t) override;
  void socketDidReadData(const net::AsyncSocketPtr&, const net::Bytes& data, int64_t tag) override;
  void socketDidWriteData(const net::AsyncSocketPtr&, int64_t tag) override;
  void socketDidDisconnect(const net::AsyncSocketPtr&, const std::optional<net::SocketError>& err) override;

  // The keep-alive period (60 s); a setting for tests and deployments.
  static constexpr double kOnlineInterval = 60;
  // The least time between two connect attempts, in seconds.
  static constexpr double kMinConnectInterval = 1;
  // Connections lost (or connects failed) so far; a request written while this was n is
  // lost with the connection whose loss makes it n + 1.
  int64_t lossCount() const { return losses_.load(); }
  // TCP connections established so far.
  int64_t connectCount() const { return connects_.load(); }
  // When bytes last came in (-1 before any) and when the current connection was made, on the
  // monotonic dispatch clock.
  double lastReceiveTime() const { return lastReceive_.load(); }
  double connectedTime() const { return connectedAt_.load(); }
  // The server took requests and has sent nothing for too long (a stopped process, a
  // half-open connection): the connection is closed and made again, and the channel is told
  // down until the server answers on a connection. closed runs on the data queue after
  // that (also when the connection had gone already), when awaitingServer holds.
  void dropUnanswered(gcd::Block closed = {});
  bool awaitingServer() const { return unanswered_.load(); }
  // Whether a connect is under way or a deferred one is due.
  bool isConnecting() const { return (sessionflag_.load() & kConnecting) != 0 || deferredConnect_.load(); }

 private:
  kvxGCDDataSocket() = default;
  void setSessionFlagValue(uint32_t v, bool notify = true);
  uint32_t toldState(uint32_t v) const {
    return v == kConnected && unanswered_.load() ? uint32_t{kConnecting | kReconnect} : v;
  }
  void ConnectSucess();
  void SessionConnected();
  uint64_t writeOrConnect(const ns::Data& bytes, int64_t tag, double timeOut, const std::shared_ptr<kvxSendPackage>& keep);
  void ConnectFail();
  // The rate limit of onConnect: true when a connect may start now; otherwise a deferred
  // one is (or already was) scheduled.
  bool mayConnectNow();
  void SendMessageEvent(int64_t event, ns::Data data = {});
  // To the main queue; while received bytes are cut on the data queue, gathered and posted
  // as one block once they are (see ReceiveData).
  void postToMain(gcd::Block fn);
  bool receiveFrame(const uint8_t* frame, size_t n, int64_t tag);
  bool SendHttpData(const ns::Data& frame);
  void closeForBadFrame(const std::string& why);
  void trace(const std::string& info) const;
  std::shared_ptr<kvxSocketDataDelegate> delegate() const;
  net::AsyncSocketPtr tcp() const;

  mutable std::mutex mutex_;  // host, port, TCP socket, delegate, kept frame, timer
  std::string host_;
  int32_t port_ = 0;
  std::atomic<int32_t> session_{0};
  std::atomic<int32_t> sessionIndex_{-1};
  std::atomic<int64_t> sendtag_{1};
  std::atomic<int64_t> recvtag_{1};
  std::atomic<uint32_t> sessionflag_{kIdle};
  std::atomic<bool> observing_{true};
  std::atomic<int32_t> reConn_{0};
  std::atomic<int64_t> losses_{0};  // connections lost so far (see kvxSendPackage)
  std::atomic<int64_t> connects_{0};
  // A server that accepts and then drops every connection at once would otherwise be
  // retried at the same address for ever: two such drops in a row move to the next address.
  std::atomic<bool> gotData_{false};
  std::atomic<int32_t> silentDrops_{0};
  std::atomic<double> lastReceive_{-1};
  std::atomic<double> connectedAt_{-1};
  std::atomic<bool> unanswered_{false};
  std::atomic<uint64_t> encodeType_{0};
  std::atomic<double> connectTimeOut_{0};
  std::atomic<bool> ssl_{false};
  bool firstConnect_ = true;
  std::optional<double> lastConnect_;  // monotonic dispatch time of the last attempt; under mutex_
  std::atomic<bool> deferredConnect_{false};
  gcd::QueuePtr dataQueue_;
  net::AsyncSocketPtr tcp_;
  std::weak_ptr<kvxSocketDataDelegate> delegate_;
  std::shared_ptr<kvxSM2Object> sm2_;
  std::shared_ptr<kvxSendPackage> sendpack_;
  gcd::TimerSource onlineTimer_;
  kvxFrameCutter cutter_;  // on the data queue (direct) or the main queue (proxy)
  std::vector<gcd::Block>* mainBatch_ = nullptr;  // on the data queue, while bytes are cut
};
