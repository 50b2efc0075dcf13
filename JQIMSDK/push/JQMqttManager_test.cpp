// The push channel against a real broker: mosquitto on loopback (plain and TLS listeners),
// its command-line clients as the other side.
#include "JQMqttManager.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>

#include "JQIMCacheHelper.h"
#include "JQIMCoreTestSupport_test.h"
#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMEncryptHelper.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSecretStore.h"
#include "JQTestBundle.h"
#include "MosquittoTestServer.h"
#include "kvx_test_queues.h"

namespace {

// The engine's recorder, with the channel's own report.
class MqttRecordingListener : public JQIMRecordingListenerOf<JQMqttManagerDelegate> {
 public:
  // Payload and topic pairs in arrival order. No case clears them, so index 0 is the first
  // publication the case received.
  std::vector<std::pair<ns::Value, std::string>> data;
  void didReceiveMqttData(const ns::Value& d, const std::string& topic) override {
    ops.push_back("data");
    data.emplace_back(d, topic);
  }
  // Searches the whole record, not just the newest report. A case that waits for a second 203 must
  // therefore clear statuses first, or the report of the first connect would satisfy the wait.
  bool sawStatus(int code) const {
    for (const auto& s : statuses)
      if (s->statusCode() == code) return true;
    return false;
  }
};

// Catches one asynchronous answer. The handlers capture this object's address, so it must stay in
// place, neither copied nor gone out of scope, until the answer has come; the cases do this by
// waiting for called.
struct MqttAnswer {
  bool called = false;
  mqtt::ErrorRef error;
  std::vector<int> granted;
  JQMqttManager::Handler handler() {
    return [this](const mqtt::ErrorRef& e) {
      called = true;
      error = e;
    };
  }
  // Like handler(), but also keeps the granted QoS list, which holds one entry per topic of the
  // subscription the broker answered.
  JQMqttManager::SubscribeCallBack subscribe() {
    return [this](const mqtt::ErrorRef& e, const std::vector<int>& g) {
      called = true;
      error = e;
      granted = g;
    };
  }
};

class JQMqttManagerTest : public ::testing::Test {
 protected:
  // Starts the shared broker if an earlier case left it stopped, then puts configuration and login
  // user in place before the storage and the channel are set up from them. A skip returns while
  // channel is still null, and TearDown tests for that because GoogleTest runs it after a skip
  // too.
  void SetUp() override {
    broker = mqtt::MosquittoTestServer::shared();
    if (!broker->running()) broker->start();
    if (!broker->running()) GTEST_SKIP() << broker->lastError();
    if (!broker->clientsInstalled()) GTEST_SKIP() << "mosquitto_pub/mosquitto_sub are not installed";
    configure(broker->port(), "");
    JQIMSDKHelper::setLoginUserName("me");
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    jqimUseShippedStore(bundle);
    channel = JQMqttManager::shareInstance();
    // Takes away the default wait of 0.05 s before each incoming publication is handled.
    channel->setReceivePause(0);
    channel->registerDelegate(listener);
  }
  // Logs out so that the next case does not find this one's session in the shared channel. The
  // wait lets the handler write into out while it still exists.
  void TearDown() override {
    if (!channel) return;
    MqttAnswer out;
    channel->loginOut(out.handler());
    waitFor([&] { return out.called; });
  }
  void configure(uint16_t port, const std::string& extra) {
    bundle.put("JQIMSDKConfiguration.xml",
               "<?xml version='1.0'?><config><item key='mqttUrl' value='127.0.0.1:" + std::to_string(port) +
                   "'/><item key='isNeedDB' value='1'/>"
                   "<item key='userTypes' value='default:100|sys:102|room:103|group:104'/>" +
                   extra + "</config>");
    JQIMSDKConfig::resetForTests();
  }
  // Keeps the main queue running while it waits, since handlers and listener reports arrive there;
  // a plain sleep on this thread would hold back the very answer waited for. Gives false when 10 s
  // pass without the condition.
  static bool waitFor(const std::function<bool()>& pred) {
    return gcd::runMainLoopUntil(pred, std::chrono::seconds(10));
  }
  // Connects under a client id of this case's own (see freshClientId), kept in clientId.
  void connect(const std::string& base) {
    // Kept in the fixture because the takeover case needs a second client with exactly the same
    // id.
    clientId = mqtt::MosquittoTestServer::freshClientId(base);
    MqttAnswer a;
    channel->loginWithClientId(clientId, a.handler());
    // A failed ASSERT in a helper returns from the helper only, so the calling case runs on and
    // may report further failures that follow from this one.
    ASSERT_TRUE(waitFor([&] { return a.called; }));
    ASSERT_FALSE(a.error) << a.error->description;
    // The state is already 203 when the connect handler has run, while the listener's 203 report
    // may still be on its way; cases that need the report wait for it separately.
    ASSERT_EQ(channel->state(), 203);
  }
  // Waits for the broker's grant, because a publication sent before the subscription is in place
  // would not reach the channel.
  void subscribe(const std::string& topic) {
    MqttAnswer a;
    channel->subscriptionsTopics({{topic, 1}}, a.subscribe());
    ASSERT_TRUE(waitFor([&] { return a.called; }));
    ASSERT_FALSE(a.error);
  }
  // Publishes from the broker's own client and waits until the channel has offered it.
  void deliver(const std::string& topic, const std::string& payload) {
    // The count is taken before publishing, so a quick arrival cannot be missed. The data report
    // is the last step of the receive road, so once it is here the message has been decoded,
    // checked and told; the conversation row is told separately and may come later. A duplicate
    // gives no data report, so it cannot be sent through this helper.
    size_t before = listener->data.size();
    ASSERT_TRUE(broker->publish(topic, payload));
    ASSERT_TRUE(waitFor([&] { return listener->data.size() > before; }));
  }

  // Declared first, so it is in force before the other members are built and until after they are
  // destroyed. Probe and retry times pass only when a case advances it.
  gcd::TestClockScope clock;
  JQTestBundle bundle;
  // Shared by the cases and not owned by the fixture.
  mqtt::MosquittoTestServer* broker = nullptr;
  std::string clientId;
  std::shared_ptr<JQMqttManager> channel;
  // A new one for each case, so its records start empty even though the channel is shared.
  std::shared_ptr<MqttRecordingListener> listener = std::make_shared<MqttRecordingListener>();
};

// Builds a chat body by joining strings without JSON escaping, so the arguments must hold no
// quotes or backslashes. From bob to r1 with text hi, source room and mid m1 it gives
// {"from":"bob","to":"r1","bodies":[{"type":"txt","msg":"hi"}],"ext":{"source":"room"},"mid":"m1"}.
std::string mqttChatBody(const std::string& from, const std::string& to, const std::string& text,
                         const std::string& source, const std::string& mid) {
  std::string body = "{\"from\":\"" + from + "\",\"to\":\"" + to + "\",\"bodies\":[{\"type\":\"txt\",\"msg\":\"" +
                     text + "\"}]";
  // An empty source leaves out the whole ext object, which is the form the one-to-one cases send.
  if (!source.empty()) body += ",\"ext\":{\"source\":\"" + source + "\"}";
  // An empty mid leaves the key out altogether, so the message does not get its id from the
  // publication.
  if (!mid.empty()) body += ",\"mid\":\"" + mid + "\"";
  return body + "}";
}

TEST(JQMqttStatus, TextOfEachState) {
  const mqtt::Error other{"MQTT", -1, "TCP connect failure"};
  const mqtt::Error unreachable{"POSIX", ENETUNREACH, "unreachable"};
  const mqtt::Error notConnected{"POSIX", ENOTCONN, "lost"};
  struct Case {
    int state;
    mqtt::ErrorRef error;
    std::optional<std::string> text;
  };
  // For 202 the error decides: ENETUNREACH and ENOTCONN have fixed texts, and another error passes
  // on its own description. For 206 the text is the same with or without an error, and 200 and 201
  // stay without text even when an error is given.
  const Case cases[] = {
      {200, other, std::nullopt},
      {201, other, std::nullopt},
      {202, other, "TCP connect failure"},
      {202, unreachable, "网络连接不可用，请检查网络设置"},
      {202, notConnected, "连接异常断开"},
      {203, std::nullopt, std::nullopt},
      {204, notConnected, "连接异常断开"},
      {205, std::nullopt, std::nullopt},
      {206, std::nullopt, "连接被断开"},
      {206, unreachable, "连接被断开"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JQMqttManager::statusText(c.state, c.error), c.text) << c.state;
}

// An unset user reads back as "default", whereas an unset password reads back as nothing. The
// password is also looked up in both possible places, to show which one holds it.
TEST(JQMqttCredentials, UserNameAndPasswordKeepToTheirOwnPlaces) {
  JQMqttManager::setMqttUser(std::nullopt);
  EXPECT_EQ(JQMqttManager::getMqttUser(), "default");
  JQMqttManager::setMqttUser("u1");
  EXPECT_EQ(JQMqttManager::getMqttUser(), "u1");
  EXPECT_FALSE(JQMqttManager::getMqttPwd());
  JQMqttManager::setMqttPwd("p1");
  EXPECT_EQ(JQMqttManager::getMqttPwd(), "p1");
  // Only the keychain holds it.
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQMqttPassword").isNull());
  EXPECT_EQ(JQIMSecretStore::secretForKey("JQMqttPassword"), "p1");
  // An empty password counts as a removal, so the next read gives no value rather than an empty
  // string.
  JQMqttManager::setMqttPwd("");
  EXPECT_FALSE(JQMqttManager::getMqttPwd());
}

// Plants an enciphered entry among the ordinary settings, where older installations kept it. The
// first read deciphers and moves it; the second can only be answered by the keychain, because the
// old entry is gone by then.
TEST(JQMqttCredentials, AnOlderEncipheredPasswordIsReadOnceAndMoved) {
  auto old = JQIMEncryptHelper::AES256Encrypt(ns::Value("legacy-pw"), ns::Value("GarnobLuxFeltWispar"));
  ASSERT_TRUE(old);
  JQIMCacheHelper::setValue(ns::Value(*old), "JQMqttPassword");
  EXPECT_EQ(JQMqttManager::getMqttPwd(), "legacy-pw");
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQMqttPassword").isNull());
  EXPECT_EQ(JQMqttManager::getMqttPwd(), "legacy-pw");
  // A stored text (not enciphered bytes) was never a password of this form.
  JQMqttManager::setMqttPwd(std::nullopt);
  // Three bytes are less than one 16-byte AES block, so this entry yields no password. The
  // keychain entry had to be removed first, or it would have answered the read.
  JQIMCacheHelper::setValue(ns::Value(ns::Data{1, 2, 3}), "JQMqttPassword");
  EXPECT_FALSE(JQMqttManager::getMqttPwd());
}

TEST_F(JQMqttManagerTest, AClientIdConnectKeepsTheLoginUserAndItsStorage) {
  // Held to compare the pointer after the connect: the same instance means the channel's login did
  // not switch the storage to another user.
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  connect("kvx-channel-1");
  EXPECT_EQ(JQMqttManager::getMqttUser(), "default");
  EXPECT_FALSE(JQMqttManager::getMqttPwd());
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "me");
  EXPECT_EQ(JQIMDBManager::shareInstance(), store);
  // The report follows the connect answer, so it is waited for. The states before 203 have been
  // passed by then, which gives the two checks for 200 and 201 their meaning.
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(203); }));
  EXPECT_FALSE(listener->sawStatus(200));
  EXPECT_FALSE(listener->sawStatus(201));
  // Connected: a second connect answers at once and stores nothing.
  MqttAnswer again;
  // Credentials would call for TLS, which the plain listener does not speak, so an answer without
  // error also shows that no new connection was tried.
  channel->loginWithUser("other", "pw", clientId, again.handler());
  ASSERT_TRUE(waitFor([&] { return again.called; }));
  EXPECT_FALSE(again.error);
  EXPECT_EQ(JQMqttManager::getMqttUser(), "default");
  EXPECT_FALSE(JQMqttManager::getMqttPwd());
}

TEST_F(JQMqttManagerTest, CredentialsGoOverTlsWithTheConfiguredAnchor) {
  // The broker's own CA file goes into the bundle under the name that the mqttCACertificate item
  // gives, so the connect finds it as its anchor.
  std::ifstream ca(broker->caFile(), std::ios::binary);
  bundle.put("mqtt-ca.pem", std::string((std::istreambuf_iterator<char>(ca)), std::istreambuf_iterator<char>()));
  // Moves from the plain port of SetUp to the TLS port. The channel already exists, so this works
  // because the address is taken from the configuration at connect time.
  configure(broker->tlsPort(), "<item key='mqttCACertificate' value='mqtt-ca.pem'/>");
  MqttAnswer a;
  channel->loginWithUser(mqtt::MosquittoTestServer::kUser, mqtt::MosquittoTestServer::kPassword,
                         mqtt::MosquittoTestServer::freshClientId("kvx-tls-1"), a.handler());
  ASSERT_TRUE(waitFor([&] { return a.called; }));
  ASSERT_FALSE(a.error) << a.error->description;
  EXPECT_EQ(channel->state(), 203);
  // A connect that succeeds with credentials stores them as the channel's own, while the messaging
  // login user stays "me".
  EXPECT_EQ(JQMqttManager::getMqttUser(), mqtt::MosquittoTestServer::kUser);
  EXPECT_EQ(JQMqttManager::getMqttPwd(), mqtt::MosquittoTestServer::kPassword);
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "me");
}

TEST_F(JQMqttManagerTest, AFailedConnectDropsTheSessionAndReportsTheError) {
  configure(broker->tlsPort(), "");  // TLS listener without TLS: refused
  MqttAnswer a;
  channel->loginWithClientId(mqtt::MosquittoTestServer::freshClientId("kvx-refused"), a.handler());
  ASSERT_TRUE(waitFor([&] { return a.called; }));
  ASSERT_TRUE(a.error);
  EXPECT_FALSE(channel->sessionManager());
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(202); }));
  // Only a non-empty text is asked for, since the description depends on how the refused
  // connection happened to fail.
  EXPECT_FALSE(listener->statuses.back()->statusInfo().value_or("").empty());
  // A channel that never came up is off, not in trouble.
  EXPECT_FALSE(channel->lastTrouble());
  // Without a session a publication is refused rather than lost without a word.
  MqttAnswer pub;
  channel->publishData(ns::Value("x"), "kvx/t", 1, false, pub.handler());
  ASSERT_TRUE(waitFor([&] { return pub.called; }));
  EXPECT_TRUE(pub.error);
}

TEST_F(JQMqttManagerTest, EmptyTopicSetsAreRefusedAndOfflineUnsubscribesDoNothing) {
  MqttAnswer sub, unsub, offline;
  // The channel is not connected here, yet an empty set gets its error at once instead of being
  // kept for the next connection.
  channel->subscriptionsTopics({}, sub.subscribe());
  channel->unSubscriptionsTopics({}, unsub.handler());
  ASSERT_TRUE(waitFor([&] { return sub.called && unsub.called; }));
  // Both calls share one refusal: an empty domain, code -1000 and the fixed text.
  for (const auto* e : {&sub.error, &unsub.error}) {
    ASSERT_TRUE(*e);
    EXPECT_EQ((*e)->domain, "");
    EXPECT_EQ((*e)->code, -1000);
    EXPECT_EQ((*e)->description, "主题不能为空");
  }
  EXPECT_TRUE(sub.granted.empty());
  channel->unSubscriptionsTopics({"kvx/a"}, offline.handler());
  // Answers come on the main queue in the order asked: once a later refusal is here, an
  // answer to the offline one would have come before it.
  MqttAnswer later;
  channel->unSubscriptionsTopics({}, later.handler());
  ASSERT_TRUE(waitFor([&] { return later.called; }));
  EXPECT_FALSE(offline.called);
  EXPECT_TRUE(channel->previousTopics().empty());
}

TEST_F(JQMqttManagerTest, OfflineSubscriptionsAreMergedAndAnsweredAfterTheConnect) {
  MqttAnswer first, second;
  channel->subscriptionsTopics({{"kvx/a", 1}}, first.subscribe());
  channel->subscriptionsTopics({{"kvx/b", 1}}, second.subscribe());
  MqttAnswer later;  // a refusal answered after anything the two could have been answered with
  channel->subscriptionsTopics({}, later.subscribe());
  ASSERT_TRUE(waitFor([&] { return later.called; }));
  EXPECT_FALSE(first.called);
  EXPECT_FALSE(second.called);
  // The two calls are kept apart with their callbacks, but previousTopics() shows their union.
  EXPECT_EQ(channel->previousTopics(), (std::map<std::string, int>{{"kvx/a", 1}, {"kvx/b", 1}}));
  connect("kvx-offline-subs");
  ASSERT_TRUE(waitFor([&] { return first.called && second.called; }));
  EXPECT_FALSE(first.error);
  // The kept topics go out as one subscription and its answer is handed to each callback, so the
  // first caller, who asked for one topic, sees two granted entries.
  EXPECT_EQ(first.granted.size(), 2u);
  EXPECT_TRUE(channel->previousTopics().empty());
  deliver("kvx/a", "one");
  deliver("kvx/b", "two");
  EXPECT_EQ(listener->data[0].first.stringValue(), "one");
  EXPECT_EQ(listener->data[1].second, "kvx/b");
}

TEST_F(JQMqttManagerTest, AChatPublicationTakesTheRoadOfAChatMessage) {
  connect("kvx-road-1");
  subscribe("kvx/u/me");
  // Sent without a mid, so the id is not known beforehand; the store is asked below with the id
  // found on the received message.
  deliver("kvx/u/me", mqttChatBody("alice", "me", "hello", "", ""));
  // The conversation row passes through the store's queue and can arrive after the data report
  // that deliver() waited for.
  ASSERT_TRUE(waitFor([&] { return !listener->converses.empty(); }));
  ASSERT_EQ(listener->received.size(), 1u);
  ASSERT_EQ(listener->userMessages.size(), 1u);
  auto msg = listener->received[0];
  EXPECT_EQ(msg->text(), "hello");
  auto stored = JQIMDBManager::shareInstance()->queryMsgById(msg->messageId(), msg->targetId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->text(), "hello");
  EXPECT_TRUE(listener->data[0].first.isDictionary());
  EXPECT_EQ(listener->data[0].second, "kvx/u/me");
}

TEST_F(JQMqttManagerTest, ARedeliveredPublicationWithItsMidIsADuplicate) {
  connect("kvx-road-2");
  subscribe("kvx/u/me");
  const std::string body = mqttChatBody("alice", "me", "once", "", "mid-42");
  deliver("kvx/u/me", body);
  ASSERT_EQ(listener->received.size(), 1u);
  EXPECT_EQ(listener->received[0]->messageId(), "mid-42");
  // Published directly, because deliver() would wait for a data report that a duplicate never
  // gives.
  ASSERT_TRUE(broker->publish("kvx/u/me", body));
  // A marker after it: once it is here, the repeat has been handled.
  deliver("kvx/u/me", "marker");
  EXPECT_EQ(listener->received.size(), 1u);
  // Two reports for three publications: the first message and the marker. The repeat was stopped
  // before the data listeners as well.
  ASSERT_EQ(listener->data.size(), 2u);
  EXPECT_EQ(listener->data[1].first.stringValue(), "marker");
}

// Sends plain text, a JSON array and a JSON object without chat fields. Each must reach the data
// listener in its parsed form and leave no message or conversation row behind.
TEST_F(JQMqttManagerTest, PayloadsThatAreNoChatMessageReachOnlyTheDataListeners) {
  connect("kvx-road-3");
  subscribe("kvx/raw");
  deliver("kvx/raw", "plain words");
  deliver("kvx/raw", "[1,2,3]");
  deliver("kvx/raw", "{\"not\":\"a message\"}");
  // A chat message after them takes the same queues: once its message and its conversation
  // row are told, anything the three had made a message of would have been told first.
  deliver("kvx/raw", mqttChatBody("alice", "me", "marker", "", "mid-marker"));
  ASSERT_TRUE(waitFor([&] { return !listener->converses.empty(); }));
  ASSERT_EQ(listener->received.size(), 1u);
  EXPECT_EQ(listener->received[0]->messageId(), "mid-marker");
  EXPECT_EQ(listener->converses.size(), 1u);
  // Three raw payloads plus the marker, which as a chat message is offered to the data listener
  // too.
  ASSERT_EQ(listener->data.size(), 4u);
  EXPECT_EQ(listener->data[0].first.stringValue(), "plain words");
  EXPECT_TRUE(listener->data[1].first.isArray());
  EXPECT_TRUE(listener->data[2].first.isDictionary());
}

TEST_F(JQMqttManagerTest, RoomAndMutedGroupMessagesLeaveTheConversationsAlone) {
  connect("kvx-road-4");
  subscribe("kvx/g");
  auto store = JQIMDBManager::shareInstance();
  // Only this group gets a record, and it refuses pushes. The later g-open has none, which counts
  // as accepting them.
  auto muted = std::make_shared<JQIMRoom>();
  muted->setRoomId("g-muted");
  muted->setIsAcceptPush(false);
  store->insertRoom(muted);

  deliver("kvx/g", mqttChatBody("bob", "r1", "in the room", "room", "m-room"));
  ASSERT_EQ(listener->received.size(), 1u);
  // The room message is told to the listener but not stored.
  EXPECT_FALSE(store->queryMsgById("m-room", listener->received[0]->targetId()));

  deliver("kvx/g", mqttChatBody("bob", "g-muted", "muted group", "group", "m-muted"));
  ASSERT_EQ(listener->received.size(), 2u);
  // Muting holds back only the conversation row; the message itself is still told and stored.
  EXPECT_TRUE(store->queryMsgById("m-muted", listener->received[1]->targetId()));

  // A group without a record gets its row.
  deliver("kvx/g", mqttChatBody("bob", "g-open", "open group", "group", "m-open"));
  ASSERT_TRUE(waitFor([&] { return !listener->converses.empty(); }));
  // Each message's row goes main queue, store queue, main queue, in the order the messages
  // came: once a later store call has answered, every row of the three has been told.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  bool storeCaughtUp = false;
  // A conversation that does not exist, so removing it changes no row; the call serves only as a
  // marker in the store's queue.
  auto nobody = std::make_shared<JQIMConverseMessage>();
  nobody->setTargetUser(std::string("nobody"));
  store->removeConverse(nobody, [&](const JQIMConverseList&) { storeCaughtUp = true; });
  ASSERT_TRUE(waitFor([&] { return storeCaughtUp; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  // Three messages, one row: only g-open passed both the room rule and the push rule.
  EXPECT_EQ(listener->converses.size(), 1u);
}

TEST_F(JQMqttManagerTest, APublishedMessageCarriesItsBodyAndMid) {
  connect("kvx-publish-1");
  // A separate subscriber process writes what it receives to out.txt, so the case sees the bytes
  // as another client would.
  pid_t sub = broker->startSubscriber("kvx/out", "out.txt");
  ASSERT_GT(sub, 0);
  // The process gives no sign when its subscription is in place, so "ready" is published again and
  // again until a line turns up; the real message sent earlier could be lost.
  ASSERT_TRUE(waitFor([&] {
    broker->publish("kvx/out", "ready", 1, "kvx-probe");
    return !broker->subscriberLines("out.txt").empty();
  }));
  auto msg = std::make_shared<JQIMMessage>();
  msg->setFromUser("me");
  msg->setToUser("alice");
  msg->setText("to alice");
  msg->setMessageId("out-7");
  msg->setIsSender(true);
  MqttAnswer a;
  channel->publishMsg(msg, "kvx/out", 1, false, a.handler());
  ASSERT_TRUE(waitFor([&] { return a.called; }));
  EXPECT_FALSE(a.error);
  std::optional<ns::Value> json;
  ASSERT_TRUE(waitFor([&] {
    // The output also holds the "ready" lines, so the message is picked out by its id before it is
    // parsed.
    for (const auto& line : broker->subscriberLines("out.txt"))
      if (line.find("out-7") != std::string::npos) json = JQIMDataHelper::stringToJson(ns::Value(line));
    return json.has_value();
  }));
  ASSERT_TRUE(json->isDictionary());
  EXPECT_EQ(json->dictionary().get("mid").stringValue(), "out-7");
  EXPECT_EQ(json->dictionary().get("to").stringValue(), "alice");
  EXPECT_TRUE(json->dictionary().get("bodies").isArray());
  broker->stopSubscriber(sub);
}

TEST_F(JQMqttManagerTest, ATakeoverIsReportedAsClosedByTheBroker) {
  connect("kvx-takeover-2");
  auto other = mqtt::SessionManager::create();
  mqtt::ConnectParams p;
  p.host = "127.0.0.1";
  p.port = broker->port();
  // MQTT allows one connection per client id, so the broker closes the channel's connection when
  // this second client comes in under the same id.
  p.clientId = clientId;
  other->connectTo(p, nullptr);
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(206); }));
  for (const auto& s : listener->statuses)
    if (s->statusCode() == 206) {
      EXPECT_EQ(s->statusInfo(), "连接被断开");
    }
  // The listeners were told 206, but the state has since gone back to 200, so the report has to be
  // looked for in the record and not read from the channel.
  EXPECT_EQ(channel->state(), 200);
  other->disconnect(nullptr);
}

// A broker that hangs (stopped: its socket open, nothing answered) is told within the probe
// and its deadline, 15 s, not the keep-alive's 300: 202 "连接异常断开", kept as the channel's
// trouble; woken, the channel connects again by itself and the trouble is over.
TEST_F(JQMqttManagerTest, AHungBrokerIsToldWithinTheProbeAndTheChannelComesBack) {
  connect("kvx-hung");
  EXPECT_FALSE(channel->lastTrouble());
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(203); }));  // its report comes after the answer
  listener->statuses.clear();
  {
    // Wakes the broker when the block is left, including by a failed ASSERT; otherwise the shared
    // broker would stay stopped for the cases that follow.
    struct Woken {
      pid_t pid;
      ~Woken() { ::kill(pid, SIGCONT); }
    } woken{broker->pid()};
    ASSERT_EQ(::kill(woken.pid, SIGSTOP), 0);
    // Time moves in two steps because the deadline runs from the probe: after 10 s the probe goes
    // out, and 5 s later its answer is overdue, 15 s in all.
    clock.advance(gcd::seconds(JQMqttManager::kProbeSeconds));
    clock.advance(gcd::seconds(JQMqttManager::kProbeDeadlineSeconds));
    ASSERT_TRUE(waitFor([&] { return listener->sawStatus(202); }));
    EXPECT_EQ(listener->statuses.back()->statusInfo(), "连接异常断开");
    ASSERT_TRUE(channel->lastTrouble());
    EXPECT_EQ(channel->lastTrouble()->statusCode(), 202);
    EXPECT_EQ(channel->lastTrouble()->statusInfo(), "连接异常断开");
  }
  clock.advance(std::chrono::seconds(1));  // the first retry
  // (Beyond the client's 10 s for a connect: a busy broker just woken may take its time.)
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->sawStatus(203); }, std::chrono::seconds(30)));
  EXPECT_EQ(channel->state(), 203);
  EXPECT_FALSE(channel->lastTrouble());
}

// A broker that ended is told as a close by the broker, and the channel is back once the
// broker is.
TEST_F(JQMqttManagerTest, ABrokerThatEndedIsToldAndConnectedAgain) {
  connect("kvx-ended");
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(203); }));  // its report comes after the answer
  listener->statuses.clear();
  // Ending the process closes the socket, so the report is 206 and comes without advancing the
  // clock, unlike the 202 of a broker that hangs.
  broker->stop();
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(206); }));
  ASSERT_TRUE(channel->lastTrouble());
  EXPECT_EQ(channel->lastTrouble()->statusInfo(), "连接被断开");
  // The broker must be listening again before the clock moves on, so that the retry due after 1 s
  // finds it.
  ASSERT_TRUE(broker->start());
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(203); }));
  EXPECT_FALSE(channel->lastTrouble());
}

TEST_F(JQMqttManagerTest, LogoutClosesAndDropsTheSession) {
  connect("kvx-logout");
  MqttAnswer out;
  channel->loginOut(out.handler());
  ASSERT_TRUE(waitFor([&] { return out.called; }));
  EXPECT_FALSE(out.error);
  EXPECT_FALSE(channel->sessionManager());
  ASSERT_TRUE(waitFor([&] { return listener->sawStatus(205); }));
  // Closing (204) comes before closed (205), so once 205 has been seen this can be checked without
  // another wait.
  EXPECT_TRUE(listener->sawStatus(204));
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "me");
  // A logout that was asked for is not a trouble, although the connection had been up.
  EXPECT_FALSE(channel->lastTrouble());
}

}  // namespace
