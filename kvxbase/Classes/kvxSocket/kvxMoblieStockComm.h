#pragma once
// The channel object: one shared object per channel bit (1 quotes, 2 trade, 4 information,
// 8 load balancing, 0x10 log, 0x20 account opening), owning the channel's data socket. Screens
// register as receivers, send requests through it and get answers and socket events back on
// the main queue. It keeps the outstanding requests and reports overdue ones as time-outs,
// asks its receivers to refresh at the set interval, and builds the keep-alive and
// load-balancing requests its socket asks for.
//
// Promises:
// - getShareInstance(bit) makes the bit's channel on first use (under the table's lock, any
//   thread); getInstance never makes one.
// - onSendDataAction connects the socket when it is not, writes "Action" and the head fields
//   into the caller's dictionary (the trade head too on a channel with the trade bit; none for
//   the keep-alive 46 and page files 255), lets the will-send hook stop it, and keeps the
//   request for the time-out check. With the network down nothing is written: it returns 0
//   and the request's receiver gets the answer -10001 (kvxErrorNetDown). So does, at once, a
//   request the socket could not take (no live connection) unless it is resendable
//   ("kvxIphoneReSend", kept to go once connected); such answers are marked not sent.
// - Socket events and answers arrive on the main queue. An answer goes first to the receiver
//   whose key its "Reqno" carries (kvxNewReqno); when that one returns nothing (nullopt),
//   every other receiver is offered it. A request unanswered in time gets the answer -10000
//   (kvxErrorTimeOut, "网络请求超时!"), checked each second on the global queue, routed on the
//   main queue.
// - The periodic refresh calls each receiver's OnRequestData on the channel's own serial
//   queue (mobileCommQueue); a receiver that throws ends that pass.
// - The channel holds its receivers strongly: a screen takes its views off (removeObj,
//   removeObjFromAll) when it closes. Its timers hold it weakly. The registry lock is never
//   held while a receiver is called, so receivers may add and remove themselves from a call.
//
//   // a receiver: class kvxMyPanel : public kvxSocketDataDelegate, returning a value from
//   // OnCommNotify for the answers it takes
//   auto quotes = kvxMoblieStockComm::getSharehqInstance();
//   quotes->addObj(panel);
//   ns::Dictionary d{{"StockCode", "600000"}, {"Reqno", kvxNewReqno::key(panel->kvxReceiverKey(), 1)}};
//   quotes->onSendDataAction("43", d, false);  // panel->OnCommNotify(answer, 1) on the main queue
//   ...
//   quotes->removeObj(panel);                  // before the panel's screen goes
//
// A connection whose server took requests and has sent nothing for answerDeadline seconds
// (a stopped server, a half-open connection) is closed and made again by the same check,
// the silence counted from the oldest waiting request's write or the server's last bytes,
// whichever came later: the requests written on it that are not resendable get the time-out
// answer then, and the channel is told down (kvxSocketLinkstate) until the server sends
// again. The channel then reconnects as for askReconnect below, until the server answers,
// with nothing asking.
//
// On the trade channel a lost connection ends at once, as -10001 "网络连接断开!", every
// request written on it that is not resendable ("kvxIphoneReSend"): its answer cannot
// come any more. Resendable ones wait for their time-out, as they may go again.
// A receiver that must ask again once the server can be reached calls askReconnect: the
// channel then connects, and while it stays down tries again with a growing pause (1, 2,
// 4, then every kMaxReconnectPause seconds of the dispatch clock, never more than one
// attempt a second however many receivers ask), until event 2 reaches every receiver and
// the server has answered on the connection (one made while a silent server does not
// run is taken by its kernel and counts only once it answers).
//
//   auto trade = kvxMoblieStockComm::getShareInstance();
//   if (trade->onSendDataAction("113", request, false) == 0) trade->askReconnect();
//   // ... OnRecvMessage(2, ...) on the receiver: send the request again.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/Queue.h"
#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxGCDDataSocket;
class kvxSendDataObj;
class kvxNewMSParse;

// The refresh tick in seconds (5 when the program loads; the start-up parameters set 3).
extern std::atomic<int32_t> g_nRequestTimer;

// The user's refresh setting in seconds, 0 meaning off (kept by the chart settings, which
// call the setter when it changes; every channel then restarts its refresh timer).
int32_t kvxRefreshSetting();
void kvxSetRefreshSetting(int32_t seconds);

inline constexpr const char* KVXNotifi_OnSetServerAddPort = "KVXNotifi_OnSetServerAddPort";
inline constexpr const char* KVXNotifi_OnSetTestServerAddPort = "KVXNotifi_OnSetTestServerAddPort";
inline constexpr const char* KVXNotifi_CheckUserLoginFail = "KVXNotifi_CheckUserLoginFail";
inline constexpr const char* kvxGetPushMessage = "kvxGetPushMessage";
inline constexpr const char* KVX_OnInitFinish = "KVX_OnInitFinish";
inline constexpr const char* KVXSysOnConnectFail = "KVXSysOnConnectFail";

// The synthetic answers and their words.
inline constexpr int32_t kvxErrorNetDown = -10001;
inline constexpr int32_t kvxErrorTimeOut = -10000;
inline constexpr const char* kvxNetDownMessage = "网络连接断开!";
inline constexpr const char* kvxTimeOutMessage = "网络请求超时!";

// A -10001 answer for a request that never left the device (not written, or handed to a
// connection whose connect then failed) carries this field "1": the server cannot have
// acted on it. Any other -10001 or -10000 leaves the request's fate unknown.
inline constexpr const char* kvxNotSentField = "KVXNOTSENT";
bool kvxAnswerNotSent(const kvxNewMSParse& answer);

// The answer's fields as pretty JSON for the dumps, values as text, "password" and "token"
// fields masked.
std::string kvxAnswerDumpJson(const kvxNewMSParse& answer);

// Whether the text is 11 to 40 characters of A-Z, a-z and 0-9.
bool kvxIsTokenFormat(const std::string& text);

class kvxMoblieStockComm : public ns::Object, public kvxSocketDataDelegate, public kvxCommChannel {
 public:
  kvxMoblieStockComm();
  ~kvxMoblieStockComm() override;
  std::string className() const override { return "kvxMoblieStockComm"; }

  // The channel table.
  static std::shared_ptr<kvxMoblieStockComm> getShareInstance(int32_t bit);
  static std::shared_ptr<kvxMoblieStockComm> getInstance(int32_t bit);
  static void freeShareInstance(int32_t bit);
  static void freeAllCommInstance();
  static void freeAllInstanceSocket();
  static void getAllInstance();
  static std::shared_ptr<kvxMoblieStockComm> getSharehqInstance() { return getShareInstance(1); }
  static std::shared_ptr<kvxMoblieStockComm> gethqInstance() { return getInstance(1); }
  static void freeSharehqInstance() { freeShareInstance(1); }
  static std::shared_ptr<kvxMoblieStockComm> getShareInstance() { return getShareInstance(2); }
  static std::shared_ptr<kvxMoblieStockComm> getInstance() { return getInstance(2); }
  static void freeShareInstance() { freeShareInstance(2); }
  static std::shared_ptr<kvxMoblieStockComm> getSharezxInstance() { return getShareInstance(4); }
  static std::shared_ptr<kvxMoblieStockComm> getzxInstance() { return getInstance(4); }
  static void freeSharezxInstance() { freeShareInstance(4); }
  static std::shared_ptr<kvxMoblieStockComm> getSharejhInstance() { return getShareInstance(8); }
  static std::shared_ptr<kvxMoblieStockComm> getjhInstance() { return getInstance(8); }
  static void freeSharejhInstance() { freeShareInstance(8); }
  static std::shared_ptr<kvxMoblieStockComm> getSharekhInstance() { return getShareInstance(0x20); }
  static std::shared_ptr<kvxMoblieStockComm> getkhInstance() { return getInstance(0x20); }
  static void freeSharekhInstance() { freeShareInstance(0x20); }
  // A channel object outside the table (one-shot downloads); freed by its holder.
  static std::shared_ptr<kvxMoblieStockComm> create(int32_t bit);
  // Tests: frees every channel and forgets the hooks below.
  static void resetForTests();

  void setSession(int32_t bit);
  int64_t getSession() const override { return nSession_.load(); }
  int32_t nSessionIndex() const { return nSessionIndex_.load(); }
  bool bCanSend() const { return bCanSend_.load(); }
  const gcd::QueuePtr& mobileCommQueue() const { return mobileCommQueue_; }
  std::shared_ptr<kvxGCDDataSocket> dataSocket() const;

  void freeSocketComm();
  void onInitGCDDataSocket();
  bool setStockHostPort();
  void setStockHostPort(const std::string& host, uint32_t port);
  std::string getTransTypeHost() const;
  int32_t getTransTypePort() const;
  void setOpenSSL(bool on) { bOpenSSL_.store(on); }
  bool getOpenSSL() const { return bOpenSSL_.load(); }
  void setEncodeType(uint64_t t) { kvxEncodeType_.store(t); }
  uint64_t kvxEncodeType() const { return kvxEncodeType_.load(); }
  void setConnectTimeOut(double s) { fConnectTimeOut_.store(s); }
  double getConnectTimeOut() const { return fConnectTimeOut_.load(); }
  double fTimeCount() const { return fTimeCount_.load(); }

  // The receiver registry (keys: the receivers' keys as decimal text).
  void addObj(const std::shared_ptr<kvxSocketDataDelegate>& receiver) override;
  void removeObj(const std::shared_ptr<kvxSocketDataDelegate>& receiver) override;
  size_t receiverCount() const;
  bool hasReceiver(int64_t key) const;
  // Takes the receivers off every live channel (a closed screen's views: a channel holds
  // its receivers, so one left registered keeps its whole screen alive).
  static void removeObjFromAll(const std::vector<std::shared_ptr<kvxSocketDataDelegate>>& receivers);

  // The send path; the result is the socket's write tag, 0 when nothing was written.
  uint64_t onSendDataAction(const std::string& action, ns::Dictionary& dict, bool showProcess) override;
  uint64_t onSendDataAction(const std::string& action, ns::Dictionary& dict) {
    return onSendDataAction(action, dict, true);
  }

  // Socket events (on the main queue) and answer routing.
  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onSenddataError(const ns::Dictionary& dict, int32_t type);
  void DealSendDataError(const std::shared_ptr<kvxSendDataObj>& obj, int64_t type, const std::string& reqno);
  void routeAnswer(const std::shared_ptr<kvxNewMSParse>& answer);

  // Reconnecting for a receiver that waits (see the top); nothing when connected.
  static constexpr double kMaxReconnectPause = 8;
  void askReconnect();
  bool awaitConnection() override;
  bool isWaitingForConnection() const { return wantConnection_.load(); }
  void OnConnectionLost(int64_t losses) override;

  // The outstanding requests and their time-out check. connection: the socket's loss count
  // when the request was written (-1: unknown, never ended by a loss).
  void addSendObject(const ns::Dictionary& dict, int64_t connection = -1, bool whileConnecting = false,
                     int64_t connects = -1);
  // Drops the record of a request; whether there was one (the time-out check may have taken it).
  bool takeSendObject(const std::string& reqno);
  void removeSendObject(const std::string& reqno);
  size_t sendObjectCount() const;
  bool hasSendObject(const std::string& reqno) const;
  void setupsendTimerOutWithTime();
  void endSendTimeoutTimer();
  bool isTimeOutCheckRunning() const;
  void OnSendTimer(int64_t type);
  // Seconds a connection may stay silent while a request written on it waits: a few refresh
  // ticks, at least kMinAnswerDeadline (or KVX_ANSWER_DEADLINE's when shorter, a test rig's).
  static constexpr double kMinAnswerDeadline = 6;
  static double answerDeadline();
  // The deadline's check (each second with the time-out check): whether it closed the
  // connection.
  bool checkAnswerDeadline();

  // The periodic refresh.
  void setupsendTimerWithTime(double seconds);
  void endsendTimer();
  bool isRefreshTimerRunning() const;
  void OnTimer();
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;

  // Requests the socket asks for.
  std::optional<bool> OnRequestOnline() override;
  std::optional<bool> OnRequestJH() override;
  ns::Dictionary kvxGetJHOption() const;
  std::optional<bool> kvxSendData() override;
  void kvxReceivedData(const std::shared_ptr<kvxNewMSParse>& answer);

  // Head fields.
  void addKvxCommHead(ns::Dictionary& dict) const;
  void addKvxCommJYHead(ns::Dictionary& dict) const;
  static void AddCommHead(ns::Dictionary& dict);
  static void AddClientInfo(ns::Dictionary& dict);
  static void AddCommJYHead(ns::Dictionary& dict);
  static void AddCommJYHead(ns::Dictionary& dict, int32_t tokenType);
  static std::string deviceString();
  // The device identifier (keychain "kvxIMEI"), made on first need.
  static std::string kvxDeviceIdentifier();

  // Application hooks. The origin tag of the system settings ("Cfrom"); the busy ring; the
  // icon badge; the veto of a request (nullopt from the hook lets it go, false stops it).
  static void setSysFromProvider(std::function<std::string()> provider);
  static void setProgressHook(std::function<void(bool show)> hook);
  static void setBadgeNumberHook(std::function<void(int64_t)> hook);
  static void setWillSendHook(std::function<bool(const kvxMoblieStockComm&, ns::Dictionary&)> hook);

  // What the trade head asks of the account layer (kvxUserinfo), which sits above the
  // channels and installs these at start-up; resetForTests leaves them in place. The current
  // trade login of a token kind, nullopt when there is none; the session token of a kind and
  // slot, empty when there is none. Unset, there is no login and no token.
  struct TradeLogin {
    int64_t tokenIndex = 0;
    std::string account;
  };
  static void setTradeLoginProvider(std::function<std::optional<TradeLogin>(int32_t kind)> provider);
  static void setAccountTokenProvider(std::function<std::string(uint64_t kind, uint64_t slot)> provider);

  // Handlers of the address notifications.
  void onChangeHostPort(const std::string& name, const ns::Value& object);

 private:
  friend struct kvxMoblieStockCommAccess;
  void handOutEvent(int64_t event, const ns::Data& data);
  std::vector<std::shared_ptr<kvxSocketDataDelegate>> receivers() const;
  void refreshPass();
  bool stillAt(size_t i, const std::shared_ptr<kvxSocketDataDelegate>& r) const;
  void postConnectFail();
  void reconnectStep();  // main queue
  // routeAnswer with the answer's Reqno text already read.
  void routeAnswer(const std::shared_ptr<kvxNewMSParse>& answer, const std::optional<std::string>& reqno);
  static void AddClientInfo(ns::Dictionary& dict, const std::string& deviceId);
  // Entries a request gains on its way out (head fields, frame fields).
  static constexpr size_t kHeadFieldRoom = 16;
  // The two repeating timers on the global queue, every seconds; starting one that runs
  // keeps it as it is.
  void startTimer(gcd::TimerSource& slot, double seconds, void (*tick)(kvxMoblieStockComm&));
  void stopTimer(gcd::TimerSource& slot);
  bool timerRunning(const gcd::TimerSource& slot) const;

  mutable std::mutex mutex_;  // socket, timers
  std::shared_ptr<kvxGCDDataSocket> socket_;
  std::atomic<int32_t> nSession_{2};
  std::atomic<int32_t> nSessionIndex_{1};
  std::atomic<bool> bCanSend_{true};
  gcd::TimerSource sendTimer_;
  gcd::TimerSource sendTimeOutTimer_;
  std::atomic<double> fTimeCount_{1.0};
  std::atomic<bool> bOpenSSL_{false};
  gcd::QueuePtr mobileCommQueue_;
  std::atomic<double> fConnectTimeOut_{0};
  std::atomic<uint64_t> kvxEncodeType_{0};

  mutable std::mutex tables_;  // registry and outstanding requests; never held while calling out
  std::vector<std::pair<std::string, std::shared_ptr<kvxSocketDataDelegate>>> dictObjs_;
  std::map<std::string, std::shared_ptr<kvxSendDataObj>> dictSendObjects_;
  bool observing_ = false;
  std::atomic<bool> wantConnection_{false};
  int32_t reconnectTries_ = 0;      // main queue
  bool reconnectScheduled_ = false;  // main queue
};

// How many requests the trade channel sent with a function number the function table
// (kvxTradeFunctions.h) lacks, since the process started (tests expect none).
uint64_t kvxUnlistedTradeFunctionsSent();
// The number of the latest such request (0 before any).
int64_t kvxLastUnlistedTradeFunction();
