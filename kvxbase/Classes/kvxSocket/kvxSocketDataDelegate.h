#pragma once
// The receiver protocol of the communication layer (socket events and answers), the
// receiver keys that route answers back, and the channel interface that one-shot requests
// and the key agreement send through. Every operation is optional: the defaults report
// "not implemented" (nullopt), so callers can tell a receiver that ignores a call from one
// that handled it.
//
//   class kvxMyPanel : public ui::View, public kvxSocketDataDelegate {
//     std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t bit) override;
//     void OnConnectionLost(int64_t losses) override { showOffline(); }  // main queue
//   };
//   d.set("Reqno", kvxMakeReqno(panel->kvxReceiverKey(), 1));  // the key routes its answer back
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"

class kvxNewMSParse;

// A new receiver key: unique for the whole process (a counter, never an address that a
// later object could reuse), always above 0.
int64_t kvxNextReceiverKey();

class kvxSocketDataDelegate {
 public:
  kvxSocketDataDelegate() : kvxReceiverKey_(kvxNextReceiverKey()) {}
  virtual ~kvxSocketDataDelegate() = default;
  kvxSocketDataDelegate(const kvxSocketDataDelegate&) = delete;
  kvxSocketDataDelegate& operator=(const kvxSocketDataDelegate&) = delete;

  // The key under which the receiver is registered and which its request numbers carry.
  int64_t kvxReceiverKey() const { return kvxReceiverKey_; }

  // Socket events: 2 connected, 4 answer (data: the answer unit), 16 connection failed.
  virtual std::optional<uint64_t> OnRecvMessage(int64_t /*event*/, const ns::Data& /*data*/) { return std::nullopt; }
  virtual std::optional<uint64_t> OnRecvMessage_andSession(int64_t /*event*/, const ns::Data& /*data*/,
                                                           int64_t /*session*/) {
    return std::nullopt;
  }
  // The data socket's connection was lost or a connect failed (on the main queue); losses
  // counts the losses of that socket so far, this one included.
  virtual void OnConnectionLost(int64_t /*losses*/) {}
  // A parsed answer; lParam is the channel bit.
  virtual std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& /*answer*/,
                                               int64_t /*lParam*/) {
    return std::nullopt;
  }
  // Hooks a data socket asks of its owner: the load-balancing request after connecting,
  // the channel's keep-alive request, the busy indicator after a request went out.
  virtual std::optional<bool> OnRequestJH() { return std::nullopt; }
  virtual std::optional<bool> OnRequestOnline() { return std::nullopt; }
  virtual std::optional<bool> kvxSendData() { return std::nullopt; }
  // The periodic refresh of the channel (wParam: the channel bit); on the channel queue.
  virtual std::optional<uint64_t> OnRequestData(uint64_t /*wParam*/, uint64_t /*lParam*/) { return std::nullopt; }

 private:
  const int64_t kvxReceiverKey_;
};

// A channel as the one-shot requests see it. The channel objects of the communication
// layer implement it and install a provider for their shared instances.
class kvxCommChannel {
 public:
  virtual ~kvxCommChannel() = default;
  virtual void addObj(const std::shared_ptr<kvxSocketDataDelegate>& receiver) = 0;
  virtual void removeObj(const std::shared_ptr<kvxSocketDataDelegate>& receiver) = 0;
  // Sends the request; non-zero when it was written. dict may gain head fields.
  virtual uint64_t onSendDataAction(const std::string& action, ns::Dictionary& dict, bool showProcess) = 0;
  virtual int64_t getSession() const = 0;
  // When a request now would find no connection to be written on but one can come (the
  // network reachable, an address known): asks for it and returns true; event 2 then
  // reaches the receivers. False when a request goes out now (connected or connecting) or
  // no connection can come.
  virtual bool awaitConnection() { return false; }

  // The shared channel of a channel bit, through the installed provider (nullptr when none).
  using Provider = std::function<std::shared_ptr<kvxCommChannel>(int32_t session)>;
  static std::shared_ptr<kvxCommChannel> getShareInstance(int32_t session);
  static void setShareProvider(Provider provider);
};
