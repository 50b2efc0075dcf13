#pragma once
// The messaging demo: the scripted XMPP server (tools/imsim/imsim.py, demo mode) and the
// messaging HTTP server (tools/imsim/imhttp.py, demo mode) under python3, and a local
// mosquitto when one is installed, as children on free loopback ports; the messaging
// engine's configuration items (the XMPP and HTTP addresses, the push platform's, the MQTT
// broker's, the CA the stream must chain to) are pointed at them before anything reads the
// configuration. A server named by the caller is used instead of starting that child. A
// child that does not start leaves its part offline, said in one line on stderr; the rest
// of the app is not affected.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxChildServers.h"
#include "net/LoopbackPort.h"

class kvxIMDemo {
 public:
  // xmppServer: HOST:PORT of another XMPP server (empty: the demo server); httpServer: the
  // base URL of another messaging HTTP server, its functions at URL/fn (empty: the demo's).
  void start(const std::string& xmppServer, const std::string& httpServer);
  // start() in three parts, for a caller with other work meanwhile: launch() starts the
  // children (all of them before any is waited for; the python servers on sockets made
  // here) and returns at once; finish() sets the items (it waits only for the broker, which
  // binds its own port); confirm() waits until the python servers serve, and says offline
  // one that ended first (clients meanwhile wait in the sockets' queues). Same thread, in
  // order.
  void launch(const std::string& xmppServer, const std::string& httpServer);
  void finish();
  void confirm();
  // Signals every child to end without waiting; stop() ends and reaps them.
  void terminate();
  void stop();
  // The broker's loopback port from launch() on (0: no broker), held for it from the start.
  uint16_t brokerPort() const { return mqttReserved_ ? mqttReserved_->port() : 0; }
  // The configuration items start() set (for the log line and the tests).
  const ns::Dictionary& items() const { return items_; }
  // Where the demo keeps its CA, logs and broker configuration, and what its servers
  // received (received.jsonl: the messages; uploads/: the files) and what both servers
  // keep for the user (state.json: friends gained, tags given): <app home>/imdemo.
  static std::string folder();
  // The folder of imsim.py and imhttp.py: $KVX_IMSIM_DIR, else tools/imsim of this build.
  static std::string scriptFolder();

 private:
  kvxChildServer xmpp_{"imsim"}, http_{"imhttp"}, mqtt_{"mosquitto"};
  ns::Dictionary items_;
  std::string xmppServer_, httpServer_;
  bool launched_ = false, xmppStarted_ = false, httpStarted_ = false, mqttStarted_ = false;
  uint16_t xmppPort_ = 0, httpPort_ = 0;
  // The broker's port, kept from before the broker starts until a new launch: another
  // program's server (a second app's broker, say) could take a port only found free.
  std::unique_ptr<net::ReservedLoopbackPort> mqttReserved_;
};
