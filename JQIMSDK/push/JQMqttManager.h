#pragma once
// The push platform's MQTT channel: one shared module that connects this device to the
// broker of the messaging configuration ("mqttUrl"), reports the connection's states to
// the engine's listeners as status codes (202 to 206; 200 and 201 stay silent), publishes
// chat messages (their JSON body plus "mid", the message id) and raw payloads, keeps the
// topic subscriptions asked for while not connected until the next connection, and takes
// every incoming publication along the chat road: decode, duplicate check, storage (not
// for rooms), revoke, conversation row (groups only when their record accepts pushes),
// listeners, then didReceiveMqttData to the channel's own listeners.
//
// The channel keeps to its own account: its user name ("JQMqttUserName", "default" for a
// client-id connect) and password (the keychain) are never the messaging login's, and a
// connect or logout leaves the login user's storage as it is. A publication's "mid" is
// the incoming message's id, so a redelivered publication is a duplicate. The short
// connect sends credentials only over TLS.
//
// The keep-alive on the wire is the connect's (200 s for the short connects); in the
// foreground the session also asks the broker for an acknowledgement every kProbeSeconds
// and counts a connection whose answer takes longer than kProbeDeadlineSeconds as broken
// (202, "连接异常断开"), so a broker that hangs is told within about 15 s (a test rig's
// KVX_IM_ANSWER_DEADLINE bounds both: JQIMSDKConfig::answerDeadline), and the session
// reconnects by itself.
//
// Handlers and listener reports come on the main queue; incoming publications are
// handled one at a time on the serial queue "mqttQueue". Any thread may call.
//
//   auto mqtt = JQMqttManager::shareInstance();
//   mqtt->registerDelegate(listener);   // a JQMqttManagerDelegate also hears the raw data
//   mqtt->loginWithUser("u", "p", "device-1", [](const mqtt::ErrorRef& e) { ... });
//   mqtt->subscriptionsTopics({{"news/1", 1}}, nullptr);
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JQIMDataDecoder.h"
#include "JQIMFileUpDownManager.h"
#include "JQIMModule.h"
#include "MQTTSessionManager.h"
#include "dispatch/Queue.h"

// A listener of the channel's raw publications (besides the engine's reports).
class JQMqttManagerDelegate : public JQIMManagerDelegate {
 public:
  virtual bool respondsToMqttData() const { return true; }
  // The parsed payload (a JSON value, else the UTF-8 text) and its topic.
  virtual void didReceiveMqttData(const ns::Value& /*data*/, const std::string& /*topic*/) {}
};

class JQMqttManager : public JQIMModule, public mqtt::SessionManagerDelegate {
 public:
  using Handler = std::function<void(const mqtt::ErrorRef&)>;
  using SubscribeCallBack = std::function<void(const mqtt::ErrorRef&, const std::vector<int>& grantedQos)>;
  using MessageCallBack = std::function<void(const JQIMMessageRef&)>;
  using ProcessCallBack = JQIMFileLoadingCallBack;
  using FailCallBack = JQIMFileFailCallBack;

  static constexpr int64_t kEmptyTopicsCode = -1000;
  static constexpr const char* kEmptyTopicsText = "主题不能为空";
  static constexpr double kProbeSeconds = 10;
  static constexpr double kProbeDeadlineSeconds = 5;

  static std::shared_ptr<JQMqttManager> shareInstance();
  static void resetForTests();
  // The application's moves, handed to the shared channel's session (nothing without one):
  // in the background a reconnection every 600 s, active again a reconnection at once.
  static void applicationDidEnterBackground();
  static void applicationDidBecomeActive();
  JQMqttManager();
  ~JQMqttManager() override;
  std::string className() const override { return "JQMqttManager"; }

  // ---- stored credentials ----
  // Nothing is stored as "default".
  static void setMqttUser(const std::optional<std::string>& user);
  static std::optional<std::string> getMqttUser();
  // An absent or empty password removes the stored one.
  static void setMqttPwd(const std::optional<std::string>& password);
  static std::optional<std::string> getMqttPwd();
  // The key text older installations enciphered the stored password with (setting
  // "JQMqttPasswordKey"); used only to move such an entry into the keychain.
  static std::string legacyPasswordKey();

  // ---- connection ----
  void loginWithUser(const std::optional<std::string>& user, const std::optional<std::string>& pass, bool tls,
                     int keepalive, bool clean, bool auth, bool will, const std::string& willTopic,
                     const std::vector<uint8_t>& willMsg, int willQos, bool willRetainFlag,
                     const std::string& clientId, const std::optional<mqtt::SecurityPolicy>& securityPolicy,
                     int protocolLevel, Handler connectHandler);
  // Keep-alive 200, no clean session, will "offline" on "offline" (QoS 1); with a user or
  // password the connection is TLS (anchors: the configuration's "mqttCACertificate"
  // resource, else the system's).
  void loginWithUser(const std::optional<std::string>& user, const std::optional<std::string>& pass,
                     const std::string& clientId, Handler connectHandler);
  void loginWithClientId(const std::string& clientId, Handler connectHandler);
  void loginToLast(Handler connectHandler);
  void loginOut(Handler handler);

  // ---- publications and topics ----
  void publishMsg(const JQIMMessageRef& msg, const std::string& topic, int qos, bool retain, Handler callBack);
  void publishData(const ns::Value& payload, const std::string& topic, int qos, bool retain, Handler callBack);
  // Not connected: the topics join those kept for the next connection, and the callback
  // has the answer of that subscription.
  void subscriptionsTopics(const std::map<std::string, int>& topics, SubscribeCallBack callBack);
  // Not connected: nothing happens (no callback).
  void unSubscriptionsTopics(const std::vector<std::string>& topics, Handler callBack);

  void fetchMessageFile(const std::shared_ptr<JQIMMediaMessage>& msg, MessageCallBack complete,
                        ProcessCallBack process, FailCallBack fail);

  // ---- the receive road's steps (forwards to the listeners) ----
  void didReceiveMessage(const JQIMMessageRef& msg);
  void didReceiveConverse(const JQIMConverseList& rows);
  void didReceiveMqttData(const ns::Value& data, const std::string& topic);
  void inserConverse(const JQIMMessageRef& msg);

  // The last trouble the listeners were told of a connection that had come up (a drop, a
  // broker that hangs or went), until it is up again, logged out or dropped; none for a
  // first connect that failed (the channel stays off then). Main thread.
  JQIMStatusRef lastTrouble() const;
  // The connection's state code (200 without a session manager).
  int state() const;
  std::shared_ptr<mqtt::SessionManager> sessionManager() const;
  std::map<std::string, int> previousTopics() const;
  const gcd::QueuePtr& chatImpQueue() const { return chatImpQueue_; }
  // Seconds each incoming publication waits before it is handled (default 0.05).
  void setReceivePause(double seconds);
  void setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> decoder);
  // The text a state carries to the listeners; nothing for 200 and 201.
  static std::optional<std::string> statusText(int state, const mqtt::ErrorRef& lastError);

  // mqtt::SessionManagerDelegate
  void handleMessage(const std::vector<uint8_t>& data, const std::string& topic, bool retained) override;
  void messageDelivered(int msgId) override;

 private:
  struct KeptSubscription {
    std::map<std::string, int> topics;
    SubscribeCallBack callBack;
  };
  void initSession();
  void deallocSession();
  void stateChanged(mqtt::SessionState s, const mqtt::ErrorRef& lastError,
                    const std::weak_ptr<mqtt::SessionManager>& from);
  void connected();
  void receive(const std::vector<uint8_t>& data, const std::string& topic);
  std::shared_ptr<JQMqttManager> self();

  mutable std::mutex mu_;
  std::shared_ptr<mqtt::SessionManager> session_;
  int observer_ = 0;
  std::vector<KeptSubscription> previous_;
  std::shared_ptr<JQIMDataDecoderProtocol> decoder_;
  std::shared_ptr<JQIMFileUpDownManager> fileManager_;
  gcd::QueuePtr chatImpQueue_;
  double receivePause_ = 0.05;
  // The session of connectedSession_ has come up; trouble_ is its last trouble.
  std::weak_ptr<mqtt::SessionManager> connectedSession_;
  JQIMStatusRef trouble_;
};
