// Chat through prosody: alice through the facade, bob on a bare stream of his own.
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JQIMCoreTestSupport_test.h"
#include "JQIMDateHelper.h"
#include "foundation/Json.h"
#include "kvx_test_queues.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kChatProsodyReceipts = "urn:xmpp:receipts";

// bob: a plain stream that logs in, announces presence and keeps what reaches it.
class ChatProsodyPeer : public xmpp::XMPPStreamDelegate {
 public:
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  std::string password;
  bool authenticated = false;
  std::vector<xmpp::XMLElementRef> messages;
  std::set<std::string> answered;
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword(password); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    s->sendElement(xmpp::XMLElement::elementWithName("presence"));
  }
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    messages.push_back(m);
  }
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override {
    if (iq->attributeStringValue("type") == "result") answered.insert(iq->attributeStringValue("id").value_or(""));
    return false;
  }
  // A ping to the server (answered in order after what bob sent before it).
  void ping(const std::string& id) {
    auto iq = xmpp::makeIQ("get", id, stream->myJID() ? stream->myJID()->domain() : std::string());
    iq->addChild(xmpp::XMLElement::elementWithName("ping", "urn:xmpp:ping"));
    stream->sendElement(iq);
  }
  // A chat stanza to alice with a text body (the body's "from" as given).
  void sendText(const std::string& to, const std::string& id, const std::string& text, const std::string& bodyFrom,
                bool request = true) {
    ns::Dictionary body{{"from", bodyFrom}, {"to", "alice"}, {"nickname", bodyFrom}, {"ext", ns::Dictionary{}}};
    body.set("bodies", ns::Array{ns::Value(ns::Dictionary{{"type", "txt"}, {"msg", text}})});
    auto m = xmpp::XMLElement::elementWithName("message");
    m->addAttribute("type", "chat");
    m->addAttribute("to", to);
    m->addAttribute("id", id);
    m->addChild(xmpp::XMLElement::elementWithName("body", "", *ns::toJson(ns::Value(body)).text));
    if (request) m->addChild(xmpp::XMLElement::elementWithName("request", kChatProsodyReceipts));
    stream->sendElement(m);
  }
  void sendAcked(const std::string& to, const std::string& id) {
    auto m = xmpp::XMLElement::elementWithName("message");
    m->addAttribute("type", "chat");
    m->addAttribute("to", to);
    m->addAttribute("id", "ack-" + id);
    auto a = xmpp::XMLElement::elementWithName("acked", kChatProsodyReceipts);
    a->addAttribute("id", id);
    m->addChild(a);
    stream->sendElement(m);
  }
  xmpp::XMLElementRef messageWithId(const std::string& id) const {
    for (const auto& m : messages)
      if (m->attributeStringValue("id") == id) return m;
    return nullptr;
  }
};

class JQIMChatProsodyTest : public JQIMProsodyTest {
 protected:
  void SetUp() override {
    JQIMProsodyTest::SetUp();
    if (IsSkipped()) return;
    jqimUseEngineOnProsody(bundle, *server);
    ASSERT_TRUE(server->registerUser("alice", "pw"));
    ASSERT_TRUE(server->registerUser("bob", "bobpw"));
    alice = server->domain().empty() ? "" : "alice@" + server->domain();
    bobJid = "bob@" + server->domain();
  }
  void connectBob() { connectPeer(bob, bobJid, "bobpw"); }
  void connectPeer(std::shared_ptr<ChatProsodyPeer>& peer, const std::string& jid, const std::string& password) {
    peer = std::make_shared<ChatProsodyPeer>();
    peer->password = password;
    peer->stream->addDelegate(peer, gcd::mainQueue());
    peer->stream->setMyJID(*xmpp::XMPPJID::jidWithString(jid + "/peer"));
    peer->stream->setHostName("127.0.0.1");
    peer->stream->setHostPort(server->port());
    xmpp::XMPPSecurityPolicy policy;
    auto ca = server->caCertificate();
    policy.anchorCertificates.push_back(net::Bytes(ca.begin(), ca.end()));
    peer->stream->setSecurityPolicy(policy);
    ASSERT_TRUE(peer->stream->connectWithTimeout(10.0));
    ASSERT_TRUE(waitFor([&] { return peer->authenticated; }));
  }
  // alice logs in through the facade; the completion's result.
  JQIMResultVoRef loginAlice() {
    im = JQIMManager::shareInstance();
    im->registerDelegate(listener);
    JQIMResultVoRef result;
    im->loginWithUserName("alice", "pw", [&result](const JQIMResultVoRef& r) { result = r; });
    EXPECT_TRUE(waitFor([&] { return result != nullptr; }));
    return result;
  }
  JQIMMessageRef textTo(const std::string& to, const std::string& text) {
    auto m = std::make_shared<JQIMMessage>();
    m->setToUser(to);
    m->setText(text);
    return m;
  }
  std::shared_ptr<JQIMDBManager> store() { return JQIMDBManager::shareInstance(); }

  std::string alice, bobJid;
  std::shared_ptr<ChatProsodyPeer> bob;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<JQIMRecordingListener> listener = std::make_shared<JQIMRecordingListener>();
};

TEST_F(JQIMChatProsodyTest, LoginMakesTheUserFailsLeftoverSendsAndAnswersARepeatOnlyForTheSameCredentials) {
  // A message left sending by an earlier run of the app.
  JQIMSDKHelper::setLoginUserName("alice");
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  auto leftover = textTo("bob", "left over");
  leftover->setMessageId("leftover-1");
  leftover->setFromUser("alice");
  leftover->setIsSender(true);
  store()->insertMsg(leftover);
  JQIMDBManager::destroy();

  auto result = loginAlice();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->errorNo, 0);
  EXPECT_EQ(result->errorInfo, "登录成功");
  ASSERT_TRUE(waitFor([&] { return !listener->statuses.empty(); }));
  EXPECT_EQ(listener->statuses[0]->statusCode(), 0);
  EXPECT_EQ(listener->statuses[0]->statusInfo(), "登录成功");
  EXPECT_EQ(JQIMSDKConfig::shareInstance()->xmppDomain(), server->domain());
  EXPECT_EQ(im->getXmppDomain(), server->domain());
  EXPECT_FALSE(im->isLoginOut());
  ASSERT_TRUE(im->loginUser());
  EXPECT_EQ(im->loginUser()->nickName(), "alice");
  EXPECT_EQ(store()->queryMsgById("leftover-1", "bob")->state(), JQIMMsgStateFailed);

  // The same credentials again: answered at once.
  JQIMResultVoRef again;
  im->loginWithUserName("alice", "pw", [&](const JQIMResultVoRef& r) { again = r; });
  ASSERT_TRUE(again);
  EXPECT_EQ(again->errorNo, 0);
  // Another password for the same name authenticates again, and fails.
  JQIMResultVoRef wrong;
  im->loginWithUserName("alice", "not-pw", [&](const JQIMResultVoRef& r) { wrong = r; });
  ASSERT_TRUE(waitFor([&] { return wrong != nullptr; }));
  EXPECT_EQ(wrong->errorNo, -1);
}

TEST_F(JQIMChatProsodyTest, ALoginWhileConnectingWaitsForTheOutcome) {
  im = JQIMManager::shareInstance();
  im->registerDelegate(listener);
  JQIMResultVoRef first, ignored;
  im->loginWithUserName("alice", "wrong-pw", [&](const JQIMResultVoRef& r) { first = r; });
  // One login at a time: the completion of a second one is never called.
  im->loginWithUserName("alice", "wrong-pw", [&](const JQIMResultVoRef& r) { ignored = r; });
  // Connecting now: the same name again must not be told "logged in" before the server says so.
  im->loginWithUserName("alice", "wrong-pw");
  EXPECT_FALSE(first);
  ASSERT_TRUE(waitFor([&] { return first != nullptr; }));
  EXPECT_EQ(first->errorNo, -1);
  // Reports queued with the outcome have run.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  for (const auto& s : listener->statuses) EXPECT_NE(s->statusCode(), 0);
  EXPECT_FALSE(ignored);
}

TEST_F(JQIMChatProsodyTest, ChatBothWaysWithReceiptsReadReportsAndDuplicates) {
  connectBob();
  ASSERT_EQ(loginAlice()->errorNo, 0);
  JQIMCountWatch counts;

  // alice -> bob: stored sending with its row, then sent.
  auto out = textTo("bob", "hi bob");
  im->sendMessage(out);
  ASSERT_TRUE(waitFor([&] { return listener->sent.size() == 1; }));
  EXPECT_FALSE(listener->sendErrors[0]);
  EXPECT_EQ(listener->sent[0]->state(), JQIMMsgStateSent);
  EXPECT_FALSE(listener->converses.empty());
  EXPECT_EQ(store()->queryMsgById(out->messageId(), "bob")->state(), JQIMMsgStateSent);
  ASSERT_EQ(store()->queryConverse().size(), 1u);
  EXPECT_EQ(store()->queryConverse()[0]->targetUser(), "bob");
  ASSERT_TRUE(waitFor([&] { return bob->messageWithId(out->messageId()) != nullptr; }));
  EXPECT_TRUE(bob->messageWithId(out->messageId())->elementForName("request", kChatProsodyReceipts));

  // bob reads it.
  bob->sendAcked(alice, out->messageId());
  ASSERT_TRUE(waitFor([&] { return listener->read.size() == 1; }));
  EXPECT_EQ(listener->read[0]->messageId(), out->messageId());
  EXPECT_EQ(store()->queryMsgById(out->messageId(), "bob")->state(), JQIMMsgStateAcked);

  // bob -> alice, twice under one id, the second naming carol in its body.
  const size_t rowsBefore = listener->converses.size();
  bob->sendText(alice, "b-1", "hello alice", "bob");
  bob->sendText(alice, "b-1", "hello alice", "bob");
  // The next count is read once this message's row is written.
  ASSERT_TRUE(waitFor([&] { return listener->userMessages.size() == 1 && listener->converses.size() > rowsBefore; }));
  bob->sendText(alice, "b-2", "I am carol", "carol");
  ASSERT_TRUE(waitFor([&] { return listener->userMessages.size() == 2 && listener->received.size() == 2; }));
  // The repeated b-1 came before b-2, on the same stream and the same queues: it would have
  // been reported before b-2.
  EXPECT_EQ(listener->userMessages.size(), 2u);
  EXPECT_EQ(listener->userMessages[0]->messageId(), "b-1");
  EXPECT_EQ(listener->userMessages[1]->fromUser(), "bob");
  EXPECT_EQ(store()->queryMsgById("b-2", "bob")->fromUser(), "bob");
  EXPECT_FALSE(store()->queryMsgById("b-2", "carol"));
  EXPECT_EQ(store()->queryMsgByTargetId("bob").size(), 3u);  // hi bob, b-1, b-2
  // Each count is the total before the message plus one.
  auto c = counts.counts();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(std::stoi(c[1]), std::stoi(c[0]) + 1);

  // alice reads b-1: state 0 once the receipt is written.
  auto b1 = store()->queryMsgById("b-1", "bob");
  ASSERT_TRUE(b1);
  b1->setFromJid(bobJid + "/peer");
  EXPECT_TRUE(im->sendAckedMessage(b1));
  ASSERT_TRUE(waitFor([&] {
    for (const auto& m : bob->messages)
      if (auto a = m->elementForName("acked", kChatProsodyReceipts); a && a->attributeStringValue("id") == "b-1")
        return true;
    return false;
  }));
  ASSERT_TRUE(waitFor([&] { return store()->queryMsgById("b-1", "bob")->state() == JQIMMsgStateAcked; }));

  // History through the facade.
  EXPECT_EQ(im->queryUserHisMessageByUserId("bob").size(), 3u);
  EXPECT_EQ(im->queryUserHisMessageByUserId("bob", 1).size(), 1u);
  EXPECT_EQ(im->queryHisMessageContain("alice", 10).size(), 1u);
  EXPECT_EQ(im->queryHisConverses().size(), 1u);
}

// Ids are the senders' own: two people's messages of one id are two messages, each in its
// conversation, and one sent again (a redelivery) is still one.
TEST_F(JQIMChatProsodyTest, OneIdFromTwoSendersIsTwoMessages) {
  ASSERT_TRUE(server->registerUser("carol", "carolpw"));
  connectBob();
  std::shared_ptr<ChatProsodyPeer> carol;
  connectPeer(carol, "carol@" + server->domain(), "carolpw");
  ASSERT_EQ(loginAlice()->errorNo, 0);
  bob->sendText(alice, "m-1", "bob's first", "bob");
  ASSERT_TRUE(waitFor([&] { return listener->userMessages.size() == 1; }));
  carol->sendText(alice, "m-1", "carol's first", "carol");
  ASSERT_TRUE(waitFor([&] { return listener->userMessages.size() == 2; }));
  bob->sendText(alice, "m-1", "bob's first", "bob");
  bob->sendText(alice, "m-2", "bob's second", "bob");
  ASSERT_TRUE(waitFor([&] { return listener->userMessages.size() == 3; }));
  ASSERT_TRUE(waitFor([&] { return store()->queryMsgByTargetId("bob").size() == 2; }));
  auto texts = [&](const std::string& peer) {
    std::vector<std::string> out;
    for (const auto& m : store()->queryMsgByTargetId(peer)) out.push_back(m->text().value_or(""));
    return out;
  };
  EXPECT_EQ(texts("bob"), (std::vector<std::string>{"bob's first", "bob's second"}));
  EXPECT_EQ(texts("carol"), (std::vector<std::string>{"carol's first"}));
  EXPECT_EQ(listener->userMessages[1]->fromUser(), "carol");
  carol->stream->disconnect();
}

TEST_F(JQIMChatProsodyTest, NothingIsLostAcrossALogout) {
  connectBob();
  ASSERT_EQ(loginAlice()->errorNo, 0);
  // A message cut off before the stream's verdict: failed at the next login, then sent again
  // under its own id.
  auto cut = textTo("bob", "cut off");
  im->chatImpl()->formatSendMsg(cut);
  ASSERT_TRUE(waitFor([&] { return !listener->converses.empty(); }));
  JQIMResultVoRef out;
  im->loginOut([&](const JQIMResultVoRef& r) { out = r; });
  ASSERT_TRUE(waitFor([&] { return out != nullptr; }));
  EXPECT_EQ(out->errorNo, 0);
  EXPECT_NE(JQIMManager::shareInstance(), im);
  // Away once the server has ended her session too: a message that reached it before then
  // went to the session that was closing.
  ASSERT_TRUE(server->waitUntilOffline("alice", 15));

  // While alice is away bob writes; prosody keeps it for her.
  bob->sendText(alice, "offline-1", "while you were out", "bob", false);
  ASSERT_TRUE(waitFor([&] { return server->hasOfflineMessages("alice"); }));

  listener = std::make_shared<JQIMRecordingListener>();
  ASSERT_EQ(loginAlice()->errorNo, 0);
  ASSERT_TRUE(waitFor([&] { return listener->userMessages.size() == 1; }));
  EXPECT_EQ(listener->userMessages[0]->messageId(), "offline-1");
  EXPECT_EQ(store()->queryMsgById(cut->messageId(), "bob")->state(), JQIMMsgStateFailed);
  // Delivered again: stored once. bob's next message comes after it on the same stream.
  bob->sendText(alice, "offline-1", "while you were out", "bob", false);
  bob->sendText(alice, "offline-2", "and again", "bob", false);
  ASSERT_TRUE(waitFor([&] { return listener->userMessages.size() >= 2; }));
  EXPECT_EQ(listener->userMessages.size(), 2u);
  EXPECT_EQ(listener->userMessages.back()->messageId(), "offline-2");

  auto failed = store()->queryMsgById(cut->messageId(), "bob");
  im->resendMessage(failed);
  ASSERT_TRUE(waitFor([&] { return bob->messageWithId(cut->messageId()) != nullptr && !listener->sent.empty(); }));
  EXPECT_EQ(listener->sent.back()->messageId(), cut->messageId());
  EXPECT_EQ(store()->queryMsgById(cut->messageId(), "bob")->state(), JQIMMsgStateSent);
}

TEST_F(JQIMChatProsodyTest, MessagesThatReachAClosingSessionAreStored) {
  connectBob();
  ASSERT_EQ(loginAlice()->errorNo, 0);
  // alice's stream is held busy while she logs out and bob writes: the server routes his
  // messages to her session and writes them to her socket before her client has read them
  // or sent her closing presence.
  struct Gate {
    std::promise<void> promise;
    std::shared_future<void> opened = promise.get_future().share();
    bool done = false;
    void open() {
      if (!std::exchange(done, true)) promise.set_value();
    }
    ~Gate() { open(); }
  } gate;
  // Bounded: were the main thread ever to wait on the stream's queue meanwhile, the case
  // fails instead of holding the program.
  gcd::async(im->xmppStream()->xmppQueue(), [opened = gate.opened] { opened.wait_for(std::chrono::seconds(30)); });
  JQIMResultVoRef out;
  im->loginOut([&](const JQIMResultVoRef& r) { out = r; });
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back("crossing-" + std::to_string(i));
    bob->sendText(alice, ids.back(), "crossing the logout", "bob", false);
  }
  // The server answers bob's ping after it has routed the messages before it.
  bob->ping("after-crossing");
  ASSERT_TRUE(waitFor([&] { return bob->answered.count("after-crossing") > 0; }));
  gate.open();
  ASSERT_TRUE(waitFor([&] { return out != nullptr; }));
  EXPECT_EQ(out->errorNo, 0);
  ASSERT_TRUE(server->waitUntilOffline("alice", 15));

  // Stored before the logout ended (or, had the server kept any, stored at the next login).
  listener = std::make_shared<JQIMRecordingListener>();
  ASSERT_EQ(loginAlice()->errorNo, 0);
  auto missing = [&] {
    size_t gone = 0;
    auto s = store();
    for (const auto& id : ids)
      if (!s || !s->queryMsgById(id, "bob")) ++gone;
    return gone;
  };
  EXPECT_TRUE(waitFor([&] { return missing() == 0; })) << "lost: " << missing() << " of " << ids.size();
}

}  // namespace
