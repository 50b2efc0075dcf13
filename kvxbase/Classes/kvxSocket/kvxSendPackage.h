#pragma once
// The last frame a data socket sent with the resend flag, kept with its send tag so that it
// can be written again after a reconnect; dropped once a write of that tag has completed.
//
// The bytes and tag never change (any thread may read them); the hand-over count is atomic;
// the write count is kept by the owning socket alone.
//
//   auto kept = std::make_shared<kvxSendPackage>(frame, tag);  // type 17: resendable
//   kept->setHandedOverAfterLosses(losses);
//   if (kept->handedOverAfterLosses() != socket->lossCount()) kept->ReSendData(*socket);
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/Value.h"

class kvxGCDDataSocket;

class kvxSendPackage : public ns::Object {
 public:
  kvxSendPackage(const ns::Data& bytes, int64_t tag, int64_t type = 17) : buffer_(bytes), tag_(tag), type_(type) {}
  std::string className() const override { return "kvxSendPackage"; }

  int64_t getTag() const { return tag_; }
  int64_t type() const { return type_; }
  int64_t count() const { return count_; }
  const ns::Data& buffer() const { return buffer_; }
  bool OnCheckPackage(int64_t tag) const { return tag == tag_; }
  // Writes the kept bytes again under the kept tag: the tag, 0 when not resendable or when
  // the socket is not connected.
  uint64_t ReSendData(kvxGCDDataSocket& socket);
  // One more write of the package: the new count; 0 for another tag or a package not resendable.
  int64_t OnSendPackage(int64_t tag);
  // The socket's count of lost connections when the bytes were handed to a live (or
  // connecting) connection; -1 while they were not. The next connection writes them again
  // only when that connection has been lost since.
  int64_t handedOverAfterLosses() const { return handedOver_.load(); }
  void setHandedOverAfterLosses(int64_t losses) { handedOver_.store(losses); }

 private:
  bool resendable() const { return (type_ & 0x0F) != 0; }
  ns::Data buffer_;
  int64_t tag_;
  int64_t type_;
  int64_t count_ = 0;
  std::atomic<int64_t> handedOver_{-1};
};
