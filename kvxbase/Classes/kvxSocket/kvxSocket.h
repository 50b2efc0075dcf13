#pragma once
// One-shot requests: one framed connection per channel index and a table of requests, each
// with its own time-out and receiver. A one-second check writes new requests, times out old
// ones and reports every outcome to the request's receiver: 4 answer, 8 not written,
// 16 connection failed, 32 timed out. No head fields, tokens or refresh: the request goes
// out with only "Reqno" added.
//
// The tables are locked, so any thread may send. Outcomes other than an answer are reported
// from the one-second check on the global queue: a receiver that touches screens hops to the
// main queue itself.
//
//   bool queued = kvxSocket::OnSendData(0, ns::Dictionary{{"Action", "600"}}, receiver, 5);
//   // receiver->kvxSocketRecv(answer, 4, 4, fields), or kind 8, 16 or 32 with no answer
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxGCDDataSocket;
class kvxNewMSParse;

class kvxSocketDelegate {
 public:
  virtual ~kvxSocketDelegate() = default;
  // answer: nullptr unless kind is 4; lParam 4 for an answer, else 0.
  virtual std::optional<uint64_t> kvxSocketRecv(const std::shared_ptr<kvxNewMSParse>& /*answer*/, int64_t /*lParam*/,
                                                int64_t /*recvType*/, const ns::Dictionary& /*sendData*/) {
    return std::nullopt;
  }
};

class kvxSocketSendData : public ns::Object, public kvxSocketDataDelegate {
 public:
  enum : int64_t { kNew = 1, kWritten = 2, kReporting = 4, kFinished = 8 };
  std::string className() const override { return "kvxSocketSendData"; }

  int64_t nflag() const { return nflag_.load(); }
  ns::Dictionary sendData() const;
  void setSendData(ns::Dictionary d);
  double timeout() const;
  void setTimeout(double t);
  void setKvxdelegate(std::shared_ptr<kvxSocketDelegate> d);
  void setKvxGCDDataSocket(std::shared_ptr<kvxGCDDataSocket> s);

  // One check step: the report kind, 1 when there is nothing to report.
  int64_t onChechFlag();
  // 1 when written, 8 when not.
  int64_t socketSendData();
  void OnSendData();
  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;

 private:
  void report(const std::shared_ptr<kvxNewMSParse>& answer, int64_t kind);
  mutable std::mutex mutex_;
  std::atomic<int64_t> nflag_{kNew};
  ns::Dictionary sendData_;
  double timeout_ = 0;
  std::shared_ptr<kvxSocketDelegate> kvxdelegate_;
  std::shared_ptr<kvxGCDDataSocket> socket_;
};

class kvxSocket : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "kvxSocket"; }
  ~kvxSocket() override;

  static bool OnSendData(int32_t index, ns::Dictionary data, std::shared_ptr<kvxSocketDelegate> delegate,
                         double timeout = 0);
  static std::shared_ptr<kvxSocket> getShareInstance(int32_t index);
  static void freeShareInstance();
  static std::shared_ptr<kvxSocket> initWithSessionIndex(int32_t index);

  int32_t nSessionIndex() const { return nSessionIndex_; }
  void OnSetSessionIndex(int32_t index);
  bool setStockHostPort();
  std::string getTransTypeHost() const;
  int32_t getTransTypePort() const;
  bool onSendData(ns::Dictionary data, std::shared_ptr<kvxSocketDelegate> delegate, double timeout = 0);
  void startTimeout();
  void endTimeout();
  bool isChecking() const;
  void doTimeout();
  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;
  size_t sendRecordCount() const;
  std::shared_ptr<kvxGCDDataSocket> dataSocket() const;

 private:
  int32_t nSessionIndex_ = 0;
  mutable std::mutex mutex_;  // the socket, the timer and the send table
  std::shared_ptr<kvxGCDDataSocket> socket_;
  gcd::TimerSource socketTimer_;
  std::map<std::string, std::shared_ptr<kvxSocketSendData>> aySendData_;
};
