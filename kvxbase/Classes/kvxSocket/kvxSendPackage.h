#pragma once
// The last frame a data socket sent with the resend flag, kept with its send tag so that it
// can be written again after a reconnect; dropped once a write of that tag has completed.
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

 private:
  bool resendable() const { return (type_ & 0x0F) != 0; }
  ns::Data buffer_;
  int64_t tag_;
  int64_t type_;
  int64_t count_ = 0;
};
