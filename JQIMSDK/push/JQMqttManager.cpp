/*
 * Runs one MQTT connection for the messaging client and turns what arrives on it into stored
 * messages, conversation rows and listener calls. A login creates the session on demand;
 * subscriptions asked for before the connection is up are kept and sent as one when it succeeds.
 * Incoming payloads go through a serial queue, where they are parsed, decoded, checked for
 * duplicates and stored, before the main queue updates conversations and raw-data listeners are
 * told. The session, its observer token, the kept subscriptions and the last trouble share mu_,
 * which is not recursive, so calls that may lead back into this class are mostly made with it
 * released. Session callbacks hold the manager weakly, because the manager owns the session.
 */
#include "JQMqttManager.h"

#include <cerrno>
#include <thread>

#include "JQIMCacheHelper.h"
#include "JQIMChatImpl.h"
#include "JQIMDBManager.h"
#include "JQIMDataEncoder.h"
#include "JQIMDataHelper.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSecretStore.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"

namespace {

constexpr const char* kMqttUserKey = "JQMqttUserName";
constexpr const char* kMqttPasswordKey = "JQMqttPassword";

std::mutex g_mqttSharedMutex;
// The pointer lives on the heap and is never deleted, so it can be used during static
// initialisation and still exists while other statics are destroyed at exit.
std::shared_ptr<JQMqttManager>& mqttShared() {
  static auto* p = new std::shared_ptr<JQMqttManager>;
  return *p;
}

[[maybe_unused]] const bool kMqttManagerReset =
    gcd::registerTestReset("JQIM MQTT channel", [] { JQMqttManager::resetForTests(); });

mqtt::Error mqttEmptyTopicsError() {
  return mqtt::Error{"", JQMqttManager::kEmptyTopicsCode, JQMqttManager::kEmptyTopicsText};
}

// Runs the block inline when already on the main thread, so a caller must not hold a lock the
// block takes. mqttAnswer differs: it queues even from the main thread.
void mqttOnMain(gcd::Block block) {
  if (gcd::isMainThread()) {
    block();
  } else {
    gcd::async(gcd::mainQueue(), std::move(block));
  }
}

// Handlers are answered on the main queue, never inside the call that was given them.
JQMqttManager::Handler mqttOnMainHandler(JQMqttManager::Handler h) {
  // An empty handler stays empty instead of being wrapped, so the receiver can still see that
  // nobody waits for an answer.
  if (!h) return nullptr;
  return [h](const mqtt::ErrorRef& e) { gcd::async(gcd::mainQueue(), [h, e] { h(e); }); };
}

void mqttAnswer(const JQMqttManager::Handler& h, const mqtt::ErrorRef& e) {
  if (h) gcd::async(gcd::mainQueue(), [h, e] { h(e); });
}

std::optional<mqtt::SecurityPolicy> mqttConfiguredPolicy() {
  mqtt::SecurityPolicy policy;
  if (auto ca = JQIMSDKConfig::shareInstance()->getConfigByKey("mqttCACertificate")) {
    if (auto path = ns::Bundle::mainBundle()->pathForResource(*ca, ""))
      policy.caFile = *path;
    else
      ns::logLine("mqtt CA certificate not found: " + *ca);
  }
  return policy;
}

}  // namespace

// The constructor runs under the shared mutex, so it must not call shareInstance itself: the
// second lock on the same thread would never be granted.
std::shared_ptr<JQMqttManager> JQMqttManager::shareInstance() {
  std::lock_guard<std::mutex> l(g_mqttSharedMutex);
  auto& p = mqttShared();
  if (!p) p = std::make_shared<JQMqttManager>();
  return p;
}

void JQMqttManager::resetForTests() {
  std::shared_ptr<JQMqttManager> old;
  {
    std::lock_guard<std::mutex> l(g_mqttSharedMutex);
    // The instance is taken out under the lock and torn down after it, so the teardown runs
    // without the shared mutex and a new shareInstance call already gets a fresh channel.
    old.swap(mqttShared());
  }
  if (old) old->deallocSession();
}

namespace {
// The shared channel's session, without making a channel.
std::shared_ptr<mqtt::SessionManager> mqttSharedSession() {
  std::shared_ptr<JQMqttManager> channel;
  {
    std::lock_guard<std::mutex> l(g_mqttSharedMutex);
    channel = mqttShared();
  }
  return channel ? channel->sessionManager() : nullptr;
}
}  // namespace

void JQMqttManager::applicationDidEnterBackground() {
  if (auto s = mqttSharedSession()) s->applicationDidEnterBackground();
}

void JQMqttManager::applicationDidBecomeActive() {
  if (auto s = mqttSharedSession()) s->applicationDidBecomeActive();
}

JQMqttManager::JQMqttManager() : chatImpQueue_(gcd::createSerialQueue("mqttQueue")) {
  auto pause = JQIMSDKConfig::shareInstance()->getConfigByKey("mqttReceivePause");
  // Text that is not a number reads as 0 and a negative one is raised to 0: "0.5" waits half a
  // second, "-2" not at all. Without a configured value the member's initial value stays.
  if (pause && !pause->empty()) receivePause_ = std::max(0.0, std::atof(pause->c_str()));
}

JQMqttManager::~JQMqttManager() {
  // The session is shared and may outlive the manager, so the observer is taken off here.
  if (session_ && observer_) session_->removeStateObserver(observer_);
}

// shared_from_this works only while a shared_ptr owns the object, so this must not be called from
// the constructor or the destructor.
std::shared_ptr<JQMqttManager> JQMqttManager::self() {
  return std::static_pointer_cast<JQMqttManager>(shared_from_this());
}

// ---------------------------------------------------------------- credentials

void JQMqttManager::setMqttUser(const std::optional<std::string>& user) {
  // A missing user is stored as the text "default", while an empty one is stored as it is. A later
  // getMqttUser therefore gives "default" after a login without a user.
  JQIMCacheHelper::setValue(ns::Value(user ? *user : std::string("default")), kMqttUserKey);
}

std::optional<std::string> JQMqttManager::getMqttUser() {
  ns::Value v = JQIMCacheHelper::valueForKey(kMqttUserKey);
  if (v.isText()) return v.text();
  return std::nullopt;
}

void JQMqttManager::setMqttPwd(const std::optional<std::string>& password) {
  // Missing and empty passwords both mean "forget it". The entry under the same key is removed
  // from the cache as well as from the secret store, although a new password is written only to
  // the secret store.
  if (!password || password->empty()) {
    JQIMSecretStore::removeSecret(kMqttPasswordKey);
    JQIMCacheHelper::removeObjectForKey(kMqttPasswordKey);
    return;
  }
  JQIMSecretStore::setSecret(password, kMqttPasswordKey);
}

std::optional<std::string> JQMqttManager::getMqttPwd() {
  return JQIMSecretStore::secretForKey(kMqttPasswordKey, legacyPasswordKey());
}

std::string JQMqttManager::legacyPasswordKey() {
  return JQIMSDKConfig::shareInstance()->getConfigByKey("JQMqttPasswordKey").value_or("GarnobLuxFeltWispar");
}

// ---------------------------------------------------------------- session

void JQMqttManager::initSession() {
  mqtt::SessionSettings settings;
  // A rig's shorter deadline shortens the time a hang takes to be told, the wait for the next
  // probe with it.
  settings.probeInterval = JQIMSDKConfig::answerDeadline(kProbeSeconds);
  settings.probeDeadline = JQIMSDKConfig::answerDeadline(kProbeDeadlineSeconds);
  auto session = mqtt::SessionManager::create(settings);
  session->setDelegate(std::static_pointer_cast<mqtt::SessionManagerDelegate>(self()));
  // The session keeps this observer and the manager keeps the session, so strong captures would
  // form a cycle and neither would be freed.
  std::weak_ptr<JQMqttManager> weak = self();
  std::weak_ptr<mqtt::SessionManager> weakSession = session;
  int token = session->addStateObserver(
      [weak, weakSession](mqtt::SessionState s) {
        auto me = weak.lock();
        auto session = weakSession.lock();
        if (!me || !session) return;
        // The state comes with the notice: a 206 at once followed by 200 still reaches
        // the listeners.
        me->stateChanged(s, session->lastError(), weakSession);
      },
      true);
  // The lock is taken only after the observer is registered: a notice given during the
  // registration on the main thread would run stateChanged inline, and that locks mu_ too.
  std::lock_guard<std::mutex> l(mu_);
  session_ = session;
  observer_ = token;
}

void JQMqttManager::deallocSession() {
  // Declared outside the locked block so that, if this was the last reference, the session is
  // destroyed after mu_ is released.
  std::shared_ptr<mqtt::SessionManager> old;
  {
    std::lock_guard<std::mutex> l(mu_);
    old.swap(session_);
    if (old && observer_) old->removeStateObserver(observer_);
    // session_ and observer_ are set and cleared together; the other cleanup paths rely on a zero
    // token whenever there is no session.
    observer_ = 0;
    connectedSession_.reset();
    trouble_.reset();
  }
}

JQIMStatusRef JQMqttManager::lastTrouble() const {
  std::lock_guard<std::mutex> l(mu_);
  return trouble_;
}

std::shared_ptr<mqtt::SessionManager> JQMqttManager::sessionManager() const {
  std::lock_guard<std::mutex> l(mu_);
  return session_;
}

int JQMqttManager::state() const {
  auto s = sessionManager();
  // Without a session the answer is Starting, which lets the login guards go on and create one.
  return s ? int(s->state()) : int(mqtt::SessionState::Starting);
}

std::map<std::string, int> JQMqttManager::previousTopics() const {
  std::lock_guard<std::mutex> l(mu_);
  std::map<std::string, int> all;
  // insert keeps the first value of a repeated topic: with {a:0} kept before {a:1, b:1} the result
  // is {a:0, b:1}. connected merges in the same way, so this shows what would be sent.
  for (const auto& k : previous_) all.insert(k.topics.begin(), k.topics.end());
  return all;
}

void JQMqttManager::setReceivePause(double seconds) {
  std::lock_guard<std::mutex> l(mu_);
  receivePause_ = std::max(0.0, seconds);
}

void JQMqttManager::setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> decoder) {
  // Setting a null decoder goes back to the configured one, which receive makes at the next
  // message.
  std::lock_guard<std::mutex> l(mu_);
  decoder_ = std::move(decoder);
}

std::optional<std::string> JQMqttManager::statusText(int state, const mqtt::ErrorRef& lastError) {
  if (state == int(mqtt::SessionState::Starting) || state == int(mqtt::SessionState::Connecting))
    return std::nullopt;
  // Tested before the error, so a close by the broker has its text even when the session reports
  // no error.
  if (state == int(mqtt::SessionState::ClosedByBroker)) return std::string("连接被断开");
  if (!lastError) return std::nullopt;
  if (lastError->domain == "POSIX" && lastError->code == ENETUNREACH) return std::string("网络连接不可用，请检查网络设置");
  if (lastError->domain == "POSIX" && lastError->code == ENOTCONN) return std::string("连接异常断开");
  return lastError->description;
}

// Passes a settled state to the listeners on the main queue and updates the trouble that
// lastTrouble returns. Starting and Connecting are not reported.
void JQMqttManager::stateChanged(mqtt::SessionState s, const mqtt::ErrorRef& lastError,
                                 const std::weak_ptr<mqtt::SessionManager>& from) {
  std::weak_ptr<JQMqttManager> weak = self();
  mqttOnMain([weak, s, lastError, from] {
    auto me = weak.lock();
    if (!me || s == mqtt::SessionState::Starting || s == mqtt::SessionState::Connecting) return;
    auto status = std::make_shared<JQIMStatus>();
    status->setStatusCode(int32_t(s));
    status->setStatusInfo(statusText(int(s), lastError));
    {
      // Told before the listeners hear it, so a screen reads the state it was told of.
      std::lock_guard<std::mutex> l(me->mu_);
      auto session = from.lock();
      // A late notice from a session that has been replaced or dropped still reaches the
      // listeners, but must not change the trouble of the current one.
      if (session && session == me->session_) {
        if (s == mqtt::SessionState::Connected) {
          me->connectedSession_ = session;
          me->trouble_.reset();
        } else if (s == mqtt::SessionState::Closing || s == mqtt::SessionState::Closed) {
          me->trouble_.reset();  // asked for
        } else if (me->connectedSession_.lock() == session) {
          me->trouble_ = status;
        }
      }
    }
    me->delegateQueue().invoke(JQIMListenerOp::didReceiveServerStatus,
                               [status](JQIMManagerDelegate& d) { d.didReceiveServerStatus(status); });
  });
}

void JQMqttManager::loginWithUser(const std::optional<std::string>& user, const std::optional<std::string>& pass,
                                  bool tls, int keepalive, bool clean, bool auth, bool will,
                                  const std::string& willTopic, const std::vector<uint8_t>& willMsg, int willQos,
                                  bool willRetainFlag, const std::string& clientId,
                                  const std::optional<mqtt::SecurityPolicy>& securityPolicy, int protocolLevel,
                                  Handler connectHandler) {
  const int now = state();
  // A login during a running or finished connect answers success at once and changes nothing: the
  // user, password and parameters given here are neither stored nor used. To switch users, log out
  // first.
  if (now == int(mqtt::SessionState::Connecting) || now == int(mqtt::SessionState::Connected)) {
    mqttAnswer(connectHandler, std::nullopt);
    return;
  }
  setMqttUser(user);
  setMqttPwd(pass);
  // An existing session that is not connected is used again with the new parameters, so its
  // observer is not registered twice.
  if (!sessionManager()) initSession();
  auto session = sessionManager();
  auto config = JQIMSDKConfig::shareInstance();
  mqtt::ConnectParams p;
  p.host = config->mqttHostName().value_or("");
  p.port = int(config->mqttPort());
  p.tls = tls;
  p.keepalive = keepalive;
  p.clean = clean;
  p.auth = auth;
  p.user = user;
  p.pass = pass;
  p.will = will;
  p.willTopic = willTopic;
  p.willMsg = willMsg;
  p.willQos = willQos;
  p.willRetainFlag = willRetainFlag;
  p.clientId = clientId;
  p.securityPolicy = securityPolicy;
  p.protocolLevel = protocolLevel;
  std::weak_ptr<JQMqttManager> weak = self();
  std::weak_ptr<mqtt::SessionManager> weakSession = session;
  session->connectTo(p, [weak, weakSession, connectHandler](const mqtt::ErrorRef& e) {
    auto me = weak.lock();
    if (me && e) {
      // Disconnected before mu_ is taken, since a state notice on the main thread would enter
      // stateChanged and wait for the same lock.
      if (auto s = weakSession.lock()) s->disconnect(nullptr);
      // Only the session this connect made is dropped.
      std::lock_guard<std::mutex> l(me->mu_);
      // A newer session made meanwhile is left alone. If both sides are null the block is
      // harmless, because observer_ is then 0 and session_ is not dereferenced. After the drop,
      // loginToLast has nothing to resume and a full login is needed.
      if (me->session_ == weakSession.lock()) {
        if (me->observer_) me->session_->removeStateObserver(me->observer_);
        me->observer_ = 0;
        me->session_.reset();
        me->connectedSession_.reset();
        me->trouble_.reset();
      }
    } else if (me) {
      // The kept subscriptions are sent before the handler is queued, so a handler that subscribes
      // more topics comes after them.
      me->connected();
    }
    mqttAnswer(connectHandler, e);
  });
}

void JQMqttManager::loginWithUser(const std::optional<std::string>& user, const std::optional<std::string>& pass,
                                  const std::string& clientId, Handler connectHandler) {
  // Either a user or a password is enough to turn on TLS and the configured policy: ("u", nullopt)
  // uses both, ("", nullopt) neither. Authentication is requested in both cases.
  const bool credentials = (user && !user->empty()) || (pass && !pass->empty());
  static const std::vector<uint8_t> kOffline = {'o', 'f', 'f', 'l', 'i', 'n', 'e'};
  // Keepalive of 200 seconds, no clean session, and a will "offline" on the topic "offline" with
  // QoS 1, not retained. Protocol level 4 is MQTT 3.1.1.
  loginWithUser(user, pass, credentials, 200, false, true, true, "offline", kOffline, 1, false, clientId,
                credentials ? mqttConfiguredPolicy() : std::nullopt, 4, std::move(connectHandler));
}

void JQMqttManager::loginWithClientId(const std::string& clientId, Handler connectHandler) {
  static const std::vector<uint8_t> kOffline = {'o', 'f', 'f', 'l', 'i', 'n', 'e'};
  // Passing no user and no password also changes what is stored: the user becomes "default" and a
  // password kept from an earlier login is removed.
  loginWithUser(std::nullopt, std::nullopt, false, 200, false, false, true, "offline", kOffline, 1, false, clientId,
                std::nullopt, 4, std::move(connectHandler));
}

void JQMqttManager::connected() {
  std::vector<KeptSubscription> kept;
  {
    std::lock_guard<std::mutex> l(mu_);
    // The list is emptied under the lock and used outside it, because subscriptionsTopics locks
    // mu_ when the connection is already gone again. In that case the merged topics are kept as
    // one new entry, with the callback that answers all the askers.
    kept.swap(previous_);
  }
  if (kept.empty()) return;
  // One subscription of every topic kept; each asker hears its answer.
  std::map<std::string, int> all;
  std::vector<SubscribeCallBack> askers;
  for (auto& k : kept) {
    // For a topic asked for twice the QoS of the earlier request wins, as insert does not
    // overwrite.
    all.insert(k.topics.begin(), k.topics.end());
    if (k.callBack) askers.push_back(std::move(k.callBack));
  }
  subscriptionsTopics(all, [askers](const mqtt::ErrorRef& e, const std::vector<int>& granted) {
    // Each asker gets the grants of the whole merged subscription, not just those for its own
    // topics.
    for (const auto& cb : askers) cb(e, granted);
  });
}

// Reconnects the present session with the parameters of its last connect. Unlike a failed
// loginWithUser, a failure here keeps the session, so the call can be repeated.
void JQMqttManager::loginToLast(Handler connectHandler) {
  const int now = state();
  if (now == int(mqtt::SessionState::Connecting) || now == int(mqtt::SessionState::Connected)) {
    mqttAnswer(connectHandler, std::nullopt);
    return;
  }
  auto session = sessionManager();
  if (!session) {
    mqttAnswer(connectHandler, mqtt::Error{"MQTT", -1, "no connection to resume"});
    return;
  }
  std::weak_ptr<JQMqttManager> weak = self();
  session->connectToLast([weak, connectHandler](const mqtt::ErrorRef& e) {
    if (auto me = weak.lock(); me && !e) me->connected();
    mqttAnswer(connectHandler, e);
  });
}

void JQMqttManager::loginOut(Handler handler) {
  auto session = sessionManager();
  if (!session) {
    mqttAnswer(handler, std::nullopt);
    return;
  }
  std::weak_ptr<JQMqttManager> weak = self();
  std::weak_ptr<mqtt::SessionManager> weakSession = session;
  session->disconnect([weak, weakSession, handler](const mqtt::ErrorRef& e) {
    // The session is dropped only after a successful disconnect. With an error it stays, so the
    // logout can be tried again or the connection resumed.
    if (auto me = weak.lock(); me && !e) {
      std::lock_guard<std::mutex> l(me->mu_);
      // A login may have installed another session before this answer came; that one must survive.
      if (me->session_ && me->session_ == weakSession.lock()) {
        if (me->observer_) me->session_->removeStateObserver(me->observer_);
        me->observer_ = 0;
        me->session_.reset();
        me->connectedSession_.reset();
        me->trouble_.reset();
      }
    }
    mqttAnswer(handler, e);
  });
}

// ---------------------------------------------------------------- publications and topics

void JQMqttManager::publishMsg(const JQIMMessageRef& msg, const std::string& topic, int qos, bool retain,
                               Handler callBack) {
  if (!msg) return;
  auto json = JQIMDataEncoder::encodeMsgToJsonString(*msg);
  if (!json) return;
  // Raw line breaks are dropped before the text is parsed again. A line break inside a message is
  // escaped in JSON as a backslash and a letter, so it is not touched.
  std::string flat;
  for (char c : *json)
    if (c != '\r' && c != '\n') flat.push_back(c);
  auto parsed = JQIMDataHelper::stringToJson(ns::Value(flat));
  if (!parsed || !parsed->isDictionary()) return;
  ns::Dictionary body = parsed->dictionary();
  // The message id travels in the body as "mid"; receive puts it back on the decoded message,
  // which lets the duplicate check recognise a second delivery.
  body.set("mid", ns::Value(msg->messageId()));
  auto text = JQIMDataHelper::jsonToString(ns::Value(std::move(body)));
  if (!text) return;
  publishData(ns::Value(*text), topic, qos, retain, std::move(callBack));
}

void JQMqttManager::publishData(const ns::Value& payload, const std::string& topic, int qos, bool retain,
                                Handler callBack) {
  auto bytes = JQIMDataHelper::objectToData(payload);
  if (!bytes) return;
  auto session = sessionManager();
  if (!session) {
    mqttAnswer(callBack, mqtt::Error{"MQTT", -1, "not connected"});
    return;
  }
  // The reconnect is started first and not waited for; the publication is handed to the session
  // right after, and its handler tells the outcome.
  if (session->state() != mqtt::SessionState::Connected) session->connectToLast(nullptr);
  session->publish(*bytes, topic, retain, qos, mqttOnMainHandler(std::move(callBack)));
}

void JQMqttManager::subscriptionsTopics(const std::map<std::string, int>& topics, SubscribeCallBack callBack) {
  if (topics.empty()) {
    // Answered through the queue like the other results, so a caller never sees its callback run
    // inside the call.
    if (callBack) gcd::async(gcd::mainQueue(), [callBack] { callBack(mqttEmptyTopicsError(), {}); });
    return;
  }
  auto session = sessionManager();
  if (session && session->state() == mqtt::SessionState::Connected) {
    session->subscribe(topics, [callBack](const mqtt::ErrorRef& e, const std::vector<int>& granted) {
      if (callBack) gcd::async(gcd::mainQueue(), [callBack, e, granted] { callBack(e, granted); });
    });
    return;
  }
  // Not connected: the request waits here with its callback, which is answered once a login has
  // succeeded and connected has sent the topics.
  std::lock_guard<std::mutex> l(mu_);
  previous_.push_back(KeptSubscription{topics, std::move(callBack)});
}

void JQMqttManager::unSubscriptionsTopics(const std::vector<std::string>& topics, Handler callBack) {
  if (topics.empty()) {
    mqttAnswer(callBack, mqttEmptyTopicsError());
    return;
  }
  auto session = sessionManager();
  if (session && session->state() == mqtt::SessionState::Connected)
    session->unsubscribe(topics, mqttOnMainHandler(std::move(callBack)));
}

// ---------------------------------------------------------------- incoming

void JQMqttManager::handleMessage(const std::vector<uint8_t>& data, const std::string& topic, bool) {
  // The strong reference keeps the manager alive until the queued payload has been handled.
  auto me = self();
  gcd::async(chatImpQueue_, [me, data, topic] { me->receive(data, topic); });
}

void JQMqttManager::messageDelivered(int msgId) { ns::logLine("messageDelivered===" + std::to_string(msgId)); }

// Runs on the serial queue, one payload at a time. That keeps messages in order and lets no other
// payload slip between the duplicate query and the insert below.
void JQMqttManager::receive(const std::vector<uint8_t>& data, const std::string& topic) {
  double pause;
  std::shared_ptr<JQIMDataDecoderProtocol> decoder;
  {
    std::lock_guard<std::mutex> l(mu_);
    pause = receivePause_;
    // Made at the first message and kept, so setDataDecoder can still replace it beforehand.
    if (!decoder_) decoder_ = JQIMMakeConfiguredDecoder();
    decoder = decoder_;
  }
  // Sleeps on the serial queue with mu_ released, so it delays the following payloads too: with
  // 0.5 seconds, ten waiting payloads take at least five seconds.
  if (pause > 0) std::this_thread::sleep_for(gcd::seconds(pause));
  // A payload that cannot be parsed becomes a null value. It gives no message, but the raw-data
  // listeners at the end still hear of it.
  ns::Value parsed = JQIMDataHelper::dataToObject(data).value_or(ns::Value());
  JQIMMessageRef msg;
  if (const ns::Dictionary* body = parsed.ifDictionary()) {
    msg = decoder->decodeMsgBody(*body);
    // The publisher's message id: a QoS 1 redelivery is then the duplicate it is.
    const ns::Value& mid = body->get("mid");
    if (msg && mid.isText() && !mid.text().empty()) msg->setMessageId(mid.text());
  }
  auto me = self();
  if (msg) {
    auto store = JQIMDBManager::shareInstance();
    // The store must be asked before the insert, or each message would find itself. A duplicate
    // ends here: no listener call, no conversation change and no raw-data notice.
    if (store && store->queryMsgById(msg->messageId(), msg->targetId())) {
      ns::logLine("didReceive重复消息：" + msg->messageId() + "----" + msg->text().value_or(""));
      return;
    }
    auto config = JQIMSDKConfig::shareInstance();
    const bool room = msg->chatUserType() == config->getUserType("room");
    const bool group = msg->chatUserType() == config->getUserType("group");
    // Room messages are not stored, so this path leaves nothing for the query above to find when
    // one of them is delivered again.
    if (store && !room) store->insertMsg(msg);
    const bool revoke = JQIMSDKHelper::isRevokeMsg(*msg);
    gcd::async(gcd::mainQueue(), [me, msg, revoke, room, group] {
      auto store = JQIMDBManager::shareInstance();
      if (revoke) {
        // A revocation sends the listeners the conversation list read anew from the store instead
        // of adding a row; it is tested before the room and group cases.
        if (store) me->didReceiveConverse(store->queryConverse());
      } else if (room) {
        // Rooms keep no conversation row.
      } else if (group) {
        auto record = store ? store->queryARoom(msg->toUser().value_or("")) : nullptr;
        // A group without a record counts as accepting. When the record refuses pushes only the
        // conversation row is left out; the message is still stored and delivered.
        if (!record || record->isAcceptPush()) me->inserConverse(msg);
      } else {
        me->inserConverse(msg);
      }
    });
    didReceiveMessage(msg);
  }
  // Queued behind the conversation block above, as the main queue runs its blocks in order. This
  // is sent whether or not a message was decoded.
  mqttOnMain([me, parsed, topic] { me->didReceiveMqttData(parsed, topic); });
}

void JQMqttManager::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  delegateQueue().invoke(JQIMListenerOp::didReceiveMessage, [msg](JQIMManagerDelegate& d) { d.didReceiveMessage(msg); });
  delegateQueue().invoke(JQIMListenerOp::didReceiveUserMessage,
                         [msg](JQIMManagerDelegate& d) { d.didReceiveUserMessage(msg); });
}

void JQMqttManager::didReceiveConverse(const JQIMConverseList& rows) {
  delegateQueue().invoke(JQIMListenerOp::didReceiveConverse,
                         [rows](JQIMManagerDelegate& d) { d.didReceiveConverse(rows); });
}

void JQMqttManager::didReceiveMqttData(const ns::Value& data, const std::string& topic) {
  for (const auto& d : delegates())
    if (auto m = std::dynamic_pointer_cast<JQMqttManagerDelegate>(d); m && m->respondsToMqttData()) {
      gcd::async(moduleQueue(), [m, data, topic] { m->didReceiveMqttData(data, topic); });
    }
}

void JQMqttManager::inserConverse(const JQIMMessageRef& msg) {
  auto store = JQIMDBManager::shareInstance();
  if (!msg || !store) return;
  std::weak_ptr<JQMqttManager> weak = self();
  // The rows come through a callback, so the manager is held weakly: if it has gone by then, the
  // row is written but nobody is told.
  store->insertConverseByMsg(msg, [weak](const JQIMConverseList& rows) {
    if (auto me = weak.lock()) me->didReceiveConverse(rows);
  });
}

// ---------------------------------------------------------------- files

void JQMqttManager::fetchMessageFile(const std::shared_ptr<JQIMMediaMessage>& msg, MessageCallBack complete,
                                     ProcessCallBack process, FailCallBack fail) {
  if (!msg) return;
  std::shared_ptr<JQIMFileUpDownManager> files;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Created at the first download and shared by later ones; the lock keeps two simultaneous
    // first calls from making two managers.
    if (!fileManager_) fileManager_ = std::make_shared<JQIMFileUpDownManager>();
    files = fileManager_;
  }
  const std::string url = JQIMSDKConfig::shareInstance()->fileUpDownUrl().value_or("") +
                          msg->remoteUrl().value_or("") + "?secret=" + msg->secret().value_or("");
  files->downloadFileWithURL(
      url, msg->fileName().value_or(""), "",
      [msg, complete](const ns::Value& path) {
        // The local path is set and the stored row updated before complete runs, so the caller can
        // read the file's place from the message or from the store.
        msg->setLocalUrl(path.stringValue());
        if (auto store = JQIMDBManager::shareInstance()) store->updateMsg(msg);
        if (complete) complete(msg);
      },
      [process](int64_t total, int64_t done) {
        if (process) process(total, done);
      },
      [fail](const JQIMFileError& e) {
        if (fail) fail(e);
      });
}
