#pragma once
// The MQTT session manager: one broker connection over the Paho asynchronous client, with
// its state as the numbers the messaging layer reports (200 starting, 201 connecting, 202
// error, 203 connected, 204 closing, 205 closed, 206 closed by the broker), its own
// reconnection after an error (first after 1 s, then doubling while below 64 s, on the
// dispatch clock), in-memory message storage (at most 16 messages in flight, 1,024 and
// 64 MiB held while disconnected) and one delegate for incoming publications and
// delivery acknowledgements.
//
// A broker that hangs (its socket open, nothing answered) is seen by the keep-alive only
// after one and a half keep-alives; with probeInterval set, a connected session in the
// foreground also asks the broker for a small acknowledgement of its own (an unsubscription
// of a topic no one holds) after each probeInterval, and a connection whose answer does not
// come within probeDeadline counts as broken: it is closed and reconnected as after an
// error, the last error "not connected" (ENOTCONN). The keep-alive on the wire stays the
// one asked for. A connect that does not reach the broker (refused, unanswered) has the
// same error, its description the client's. A connection the broker closed is made again
// after the first retry wait.
//
// Paho calls back on its own threads; every handler, state observer and delegate call is
// made on the manager's serial callback queue, in the order the events happened. Every
// operation may be called from any thread.
//
//   auto session = mqtt::SessionManager::create();
//   session->addStateObserver([](mqtt::SessionState s) { ... }, true);
//   mqtt::ConnectParams p; p.host = "127.0.0.1"; p.port = 1883; p.clientId = "device-1";
//   session->connectTo(p, [](const mqtt::ErrorRef& e) { ... });
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/Queue.h"

namespace mqtt {

enum class SessionState : int {
  Starting = 200,
  Connecting = 201,
  Error = 202,
  Connected = 203,
  Closing = 204,
  Closed = 205,
  ClosedByBroker = 206,
};

// An error of the client: the domain "MQTT" with the client's or the broker's code, or
// the domain "POSIX" with a socket error number.
struct Error {
  std::string domain;
  int64_t code = 0;
  std::string description;
};
using ErrorRef = std::optional<Error>;

// What a TLS connection trusts: the CA file (PEM; empty: the system's anchors), whether
// the broker's certificate and name are checked, and an optional client certificate.
struct SecurityPolicy {
  std::string caFile;
  bool validatesCertificate = true;
  std::string certificateFile;
  std::string privateKeyFile;
};

struct ConnectParams {
  std::string host;
  int port = 1883;
  bool tls = false;
  int keepalive = 60;
  bool clean = true;
  bool auth = false;
  std::optional<std::string> user;
  std::optional<std::string> pass;
  bool will = false;
  std::string willTopic;
  std::vector<uint8_t> willMsg;
  int willQos = 0;
  bool willRetainFlag = false;
  std::string clientId;
  std::optional<SecurityPolicy> securityPolicy;
  // 3: MQTT 3.1, 4: MQTT 3.1.1.
  int protocolLevel = 4;
};

struct SessionSettings {
  bool persistence = false;  // only in-memory storage is offered
  int maxWindowSize = 16;
  int maxMessages = 1024;
  size_t maxSize = 64u * 1024 * 1024;
  double firstRetryInterval = 1.0;
  double maxRetryInterval = 64.0;
  // Seconds between acknowledgements asked of a connected broker in the foreground (0:
  // none), and how long one may take.
  double probeInterval = 0;
  double probeDeadline = 5;
  // What the probe unsubscribes: a filter no one subscribes (a broker's reserved "$" root).
  std::string probeTopic = "$none/probe";
};

class SessionManagerDelegate {
 public:
  virtual ~SessionManagerDelegate() = default;
  virtual void handleMessage(const std::vector<uint8_t>& data, const std::string& topic, bool retained) = 0;
  virtual void messageDelivered(int msgId) { (void)msgId; }
};

class SessionManager : public std::enable_shared_from_this<SessionManager> {
 public:
  using Handler = std::function<void(const ErrorRef&)>;
  using SubscribeHandler = std::function<void(const ErrorRef&, const std::vector<int>& grantedQos)>;
  using StateObserver = std::function<void(SessionState)>;

  static std::shared_ptr<SessionManager> create(SessionSettings settings = {});
  ~SessionManager();
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  const SessionSettings& settings() const { return settings_; }
  const gcd::QueuePtr& callbackQueue() const { return queue_; }
  void setDelegate(std::weak_ptr<SessionManagerDelegate> delegate);

  SessionState state() const;
  // The last error; cleared by a successful connect.
  ErrorRef lastError() const;
  // Called on the callback queue with each new state (initial: at once with the present
  // one, queued like the others). Returns a token for removeStateObserver.
  int addStateObserver(StateObserver observer, bool initial);
  void removeStateObserver(int token);

  // Connects with these parameters (kept as the last ones); the handler has the result of
  // this attempt. A connection held before is closed first.
  void connectTo(const ConnectParams& params, Handler handler);
  // Connects again with the last parameters (an error when there are none).
  void connectToLast(Handler handler);
  // Closes the connection and stops reconnecting; the handler runs when it is closed.
  void disconnect(Handler handler);
  // Hands the message to the client (held while disconnected); the handler runs when the
  // broker has it (QoS 0: when it is written). Returns the message number, 0 when refused.
  int publish(const std::vector<uint8_t>& data, const std::string& topic, bool retain, int qos, Handler handler);
  void subscribe(const std::map<std::string, int>& topics, SubscribeHandler handler);
  void unsubscribe(const std::vector<std::string>& topics, Handler handler);

  // The broker's answers to the probes of this session so far.
  uint64_t probesAnswered() const;
  // The wait before the next reconnection after an error (seconds).
  double retryInterval() const;
  // The application's moves: in the background a reconnection is tried every 600 s; back
  // in the foreground the last connection is made again.
  void applicationDidEnterBackground();
  void applicationDidBecomeActive();

  struct Impl;

 private:
  explicit SessionManager(SessionSettings settings);
  SessionSettings settings_;
  gcd::QueuePtr queue_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace mqtt
