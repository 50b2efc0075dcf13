#pragma once
// The engine's own lookups are not the views': a page of a name that resolved elsewhere
// when the view decided may later resolve to this machine (DNS rebinding) and read a local
// listener that ignores Host. The engine's traffic to names therefore goes through this
// proxy on loopback, which looks the name up itself and connects only to addresses that are
// not this machine's: the address checked is the address the response comes from. A name
// answered only by addresses of this machine gets 403, one that cannot be reached 502.
// Loopback spellings ("localhost", 127/8, ::1) do not come here: the engine is told to
// go to them directly, and the views' rule decides them by their spelling.
//
// Plain HTTP is forwarded one request per connection (the engine's next request opens a
// new one); CONNECT tunnels TLS as it is. Every connection runs on the process's network
// I/O thread (net/IoThread.h) and each name lookup on the dispatch pool, so a flood of
// connections starts no thread; the listener lives as long as the process.
//
//   if (auto port = web::PeerCheckingProxy::shared().port()) useProxy("http://127.0.0.1:" + port);
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>

namespace web {

class PeerCheckingProxy {
 public:
  static PeerCheckingProxy& shared();
  // 0 when no listener could be made (the engine then goes direct).
  uint16_t port() const { return port_; }
  // How many connections were refused for answering only from this machine (tests).
  uint64_t refusedCount() const;
  // How many connections the engine opened to it (tests: a name nobody may look up).
  uint64_t connectionCount() const;
  // Whether a connection to that URL's host and port was refused for this machine since the
  // last ask (the record is taken): the view tells a refused load from a page that failed.
  bool takeRefusal(const std::string& url);
  // Tests: which peer addresses count as this machine (nullptr: the machine's own).
  static void setLocalAddressRuleForTesting(std::function<bool(const sockaddr*)> isLocal);

 private:
  struct Listener;
  PeerCheckingProxy();
  Listener* listener_ = nullptr;
  uint16_t port_ = 0;
};

}  // namespace web
