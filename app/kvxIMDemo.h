#pragma once
// The messaging demo: the scripted XMPP server (tools/imsim/imsim.py, demo mode) and the
// messaging HTTP server (tools/imsim/imhttp.py, demo mode) under python3, and a local
// mosquitto when one is installed, as children on free loopback ports; the messaging
// engine's configuration items (the XMPP and HTTP addresses, the push platform's, the MQTT
// broker's, the CA the stream must chain to) are pointed at them before anything reads the
// configuration. A server named by the caller is used instead of starting that child. A
// child that does not start leaves its part offline, said in one line on stderr; the rest
// of the app is not affected; one that served and ended is started again on its port.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxChildServers.h"
#include "net/LoopbackPort.h"

// The demo broker's one user.
inline constexpr const char* kvxIMDemoBrokerUser = "kvxdemo";

class kvxIMDemo {
 public:
  // xmppServer: HOST:PORT of another XMPP server (empty: the demo server); httpServer: the
  // base URL of another messaging HTTP server, its functions at URL/fn (empty: the demo's).
  void start(const std::string& xmppServer, const std::string& httpServer);
  // start() in parts, for a caller with other work meanwhile: launch() starts the children
  // (all of them before any is waited for; the python servers on sockets made here) and
  // returns at once; finish() sets the items without waiting; confirm() waits for the broker
  // only (it binds its own port, and is listening by then as a rule) and watches the python
  // servers' first lines on a thread of its own: clients meanwhile wait in the sockets'
  // queues, and one that ended first is said offline on the main queue (waitServing() waits
  // for that instead). Main thread, in order.
  void launch(const std::string& xmppServer, const std::string& httpServer);
  void finish();
  void confirm();
  // Until the watched servers serve (or were said offline).
  void waitServing();
  // Signals every child to end without waiting; stop() ends and reaps them.
  void terminate();
  void stop();
  // The broker's loopback port from launch() on (0: no broker), held for it from the start.
  uint16_t brokerPort() const { return mqttReserved_ ? mqttReserved_->port() : 0; }
  // The broker's user and this run's password (publishing and subscribing need them).
  const std::string& brokerPassword() const { return brokerPassword_; }
  // The configuration items start() set (for the log line and the tests).
  const ns::Dictionary& items() const { return items_; }
  // Where the demo keeps its CA, logs and broker configuration, and what its servers
  // received (received.jsonl: the messages; uploads/: the files) and what both servers
  // keep for the user (state.json: friends gained, tags given): <app home>/imdemo.
  static std::string folder();
  // The folder of imsim.py and imhttp.py: $KVX_IMSIM_DIR, else tools/imsim of this build.
  static std::string scriptFolder();

 private:
  // What the watch of the python servers' first lines found, handed to the main thread.
  struct Watch {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false, xmppServes = true, httpServes = true;
  };
  // The watch's outcome acted on (once): a server that did not come stopped and said offline.
  void settle(const std::shared_ptr<Watch>& watch);
  // The broker stopped, said off, and the push channel's items with it.
  void brokerOff();

  // What a child was started with, for its starts again after it ended (on the same port:
  // the python servers' kept here, the broker's by mqttReserved_).
  struct Launch {
    std::vector<std::string> argv, env;
    std::string log;
    std::unique_ptr<net::ReservedLoopbackPort> port;
  };
  // Starts the child as the launch says (a python server on a fresh socket on its port).
  static bool startAs(kvxChildServer& child, const Launch& launch);
  // The child watched (it ended: said so with what, and started again).
  void keepServing(kvxChildServer& child, const Launch& launch, const std::string& what, const char* offline);

  kvxChildServer xmpp_{"imsim"}, http_{"imhttp"}, mqtt_{"mosquitto"};
  Launch xmppLaunch_, httpLaunch_, mqttLaunch_;
  // The running watch; reset by stop(), so that a late outcome is not acted on.
  std::shared_ptr<Watch> watch_;
  // Held only by this object: a report that comes after it is gone finds it expired.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  ns::Dictionary items_;
  std::string xmppServer_, httpServer_, brokerPassword_;
  bool launched_ = false, xmppStarted_ = false, httpStarted_ = false, mqttStarted_ = false;
  uint16_t xmppPort_ = 0, httpPort_ = 0;
  // The broker's port, kept from before the broker starts until a new launch: another
  // program's server (a second app's broker, say) could take a port only found free.
  std::unique_ptr<net::ReservedLoopbackPort> mqttReserved_;
};
