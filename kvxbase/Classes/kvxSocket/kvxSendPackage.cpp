/*
 * Writes a kept frame again and counts its writes. A type whose low four bits are zero is refused:
 * 17 passes, 16 does not.
 */
#include "kvxSendPackage.h"

#include "foundation/Log.h"
#include "kvxChannelNumber.h"
#include "kvxGCDDataSocket.h"

uint64_t kvxSendPackage::ReSendData(kvxGCDDataSocket& socket) {
  if (!resendable()) return 0;
  ++count_;
  if (ns::logEnabled(0x04))
    ns::logLine("通道" + std::to_string(kvxChannelIndexOfBit(socket.getSession())) + "=" +
                std::to_string(socket.identity()) + ":重发数据:" + std::to_string(tag_));
  return socket.onSendHostData(buffer_, tag_);
}

int64_t kvxSendPackage::OnSendPackage(int64_t tag) {
  if (tag != tag_ || !resendable()) return 0;
  return ++count_;
}
