#pragma once
// One request sent through a channel and waited for: it registers itself as a receiver,
// sends, and ends on the answer that carries its request number, on a time-out or on a
// connection failure, telling its delegate. Answers and connection events arrive on the
// main queue and so does the time-out, so exactly one of the three ends the request.
//
//   uint64_t sent = kvxHTTPSendData::socketSendData(channel, 5, "16", fields, receiver);
//   if (!sent) ...  // nothing went out; otherwise exactly one of the answer, the time-out
//                   // (type 0) or the connection failure (type 1) reaches the receiver
//
// A request given a connect wait (setConnectWait) that finds its channel without a
// connection, as after a loss until the reconnect, waits for the channel's event 2 and goes
// then; when none comes within the wait it ends as a connection failure.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxHTTPSendDataDelegate : public kvxSocketDataDelegate {
 public:
  using kvxSocketDataDelegate::OnCommNotify;
  // The answer with a copy of the request fields ("kvxOptionData" added when set).
  virtual std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& /*answer*/, int64_t /*lParam*/,
                                               const ns::Dictionary& /*sendData*/) {
    return std::nullopt;
  }
  // type 0: time-out, 1: connection failure.
  virtual std::optional<bool> onSenddataError(const ns::Dictionary& /*sendData*/, int32_t /*type*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> socketDeallocMobileStock(const std::shared_ptr<kvxCommChannel>& /*channel*/) {
    return std::nullopt;
  }
};

class kvxHTTPSendData : public ns::Object, public kvxSocketDataDelegate {
 public:
  enum State : int32_t { kNew = 0, kWaiting = 1, kDone = 2 };

  kvxHTTPSendData() = default;
  ~kvxHTTPSendData() override;
  std::string className() const override { return "kvxHTTPSendData"; }

  // Sets "Action", makes a one-shot request of the dictionary and sends it; non-zero when sent.
  static uint64_t socketSendData(const std::shared_ptr<kvxCommChannel>& channel, double timeout,
                                 const std::string& action, const ns::Dictionary& sendData,
                                 const std::shared_ptr<kvxHTTPSendDataDelegate>& delegate);
  static uint64_t socketSendData(const std::shared_ptr<kvxCommChannel>& channel, const std::string& action,
                                 const ns::Dictionary& sendData,
                                 const std::shared_ptr<kvxHTTPSendDataDelegate>& delegate) {
    return socketSendData(channel, 0, action, sendData, delegate);
  }
  uint64_t socketSendData(const std::shared_ptr<kvxCommChannel>& channel, double timeout);
  // Sends with the time-out the fields ask for: "kvxtimeout", else for a page-file request
  // ("kvxhttpstring" and "urlsession" set) "kvxserver_pagedown_timeout" and for any other
  // "kvxserver_request_timeout" of "kvxapphttp"; 30 s when that is empty or 0.
  uint64_t socketSendData(const std::shared_ptr<kvxCommChannel>& channel);
  // The time-out socketSendData(channel) uses for these fields.
  static double timeoutFor(const ns::Dictionary& fields);
  // Ends every waiting request as cancel() does (tests; their timers are gone with the test's
  // clock): each leaves its channel, so neither keeps the other alive.
  static void resetForTests();

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;

  ns::Dictionary sendData() const;
  void setSendData(ns::Dictionary d);
  std::shared_ptr<kvxHTTPSendDataDelegate> kvxdelegate() const;
  void setKvxdelegate(std::shared_ptr<kvxHTTPSendDataDelegate> d);
  std::shared_ptr<kvxCommChannel> mobilestock() const;
  const ns::Value& optionData() const { return optionData_; }
  void setOptionData(ns::Value v) { optionData_ = std::move(v); }
  int32_t state() const;
  // Seconds of the dispatch clock to wait for the channel's connection (0: none, the send
  // is refused at once when there is no connection).
  void setConnectWait(double seconds);
  // Waiting for the channel's connection, not yet handed to it.
  bool awaitingConnection() const;
  // Ends the request as cancel() does when it is still waiting for the connection (its
  // asker has gone); true when it did.
  bool cancelAwaitingConnection();
  // Ends a waiting request without telling the delegate: the time-out is stopped and the
  // sender leaves the channel, so neither a late answer nor the time-out reaches anyone.
  void cancel();

 private:
  void fail(int32_t type) { finish(type, false); }
  // waitOver: the connect wait ran out, which ends only a request still waiting for it.
  void finish(int32_t type, bool waitOver);
  // Hands the fields to the channel and, when written, starts the time-out; when refused
  // the request leaves the channel and is done. announce: post the start of the load.
  uint64_t transmit(const std::shared_ptr<kvxCommChannel>& channel, ns::Dictionary dict, double timeout, bool announce);
  // The channel connected: the request waiting for it goes.
  void sendAwaited();
  // cancel(), or with onlyAwaiting cancelAwaitingConnection(); true when it ended it.
  bool end(bool onlyAwaiting);
  ns::Dictionary fieldsForDelegate() const;

  mutable std::mutex mutex_;
  // Held while the channel sends (it may rewrite the request number): an answer waits for
  // the number as sent. Recursive: a channel may report on the sending thread.
  std::recursive_mutex sendMutex_;
  ns::Dictionary sendData_;
  std::shared_ptr<kvxHTTPSendDataDelegate> kvxdelegate_;
  std::shared_ptr<kvxCommChannel> mobilestock_;
  ns::Value optionData_;
  gcd::TimerSource timer_;
  int32_t state_ = kNew;
  double connectWait_ = 0;
  bool awaiting_ = false;    // in state 1, waiting for the connection (timer_: the wait)
  double awaitTimeout_ = 0;  // the time-out it is sent with then
};
