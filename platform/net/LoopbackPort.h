#pragma once
// Any thread.
#include <cstdint>

namespace net {

// A loopback port kept for a server this program starts on it (a demo broker, a test's
// peer): bound (never listened on) with SO_REUSEADDR while the object lives, so the server,
// which binds its listening port with SO_REUSEADDR as prosody and mosquitto do, can listen
// there, started and restarted, but no other server, of this program or of another running
// beside it, is given the port. A port only found free and let go could be taken by another
// program's server before ours binds it; ours then fails to listen, or its clients talk to
// that other server.
class ReservedLoopbackPort {
 public:
  ReservedLoopbackPort();
  ~ReservedLoopbackPort();
  ReservedLoopbackPort(const ReservedLoopbackPort&) = delete;
  ReservedLoopbackPort& operator=(const ReservedLoopbackPort&) = delete;
  // 0 when no port could be had.
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace net
