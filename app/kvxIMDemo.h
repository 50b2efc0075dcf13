#pragma once
// The messaging demo: the scripted XMPP server (tools/imsim/imsim.py, demo mode) and the
// messaging HTTP server (tools/imsim/imhttp.py, demo mode) under python3, and a local
// mosquitto when one is installed, as children on free loopback ports; the messaging
// engine's configuration items (the XMPP and HTTP addresses, the push platform's, the MQTT
// broker's, the CA the stream must chain to) are pointed at them before anything reads the
// configuration. A server named by the caller is used instead of starting that child. A
// child that does not start leaves its part offline, said in one line on stderr; the rest
// of the app is not affected.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxChildServers.h"

class kvxIMDemo {
 public:
  // xmppServer: HOST:PORT of another XMPP server (empty: the demo server); httpServer: the
  // base URL of another messaging HTTP server, its functions at URL/fn (empty: the demo's).
  void start(const std::string& xmppServer, const std::string& httpServer);
  void stop();
  // The configuration items start() set (for the log line and the tests).
  const ns::Dictionary& items() const { return items_; }
  // Where the demo keeps its CA, logs and broker configuration: <app home>/imdemo.
  static std::string folder();
  // The folder of imsim.py and imhttp.py: $KVX_IMSIM_DIR, else tools/imsim of this build.
  static std::string scriptFolder();

 private:
  kvxChildServer xmpp_{"imsim"}, http_{"imhttp"}, mqtt_{"mosquitto"};
  ns::Dictionary items_;
};
