// The one-to-one chat screen on the real engine: alice logged in on the test prosody, bob on a
// bare stream of his own, the HTTP test server (tools/imsim/imhttp.py) as the messaging
// server's HTTP side and the push platform, the real store.
#include "JQIMChatViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "JQIMBubbleTestSupport_test.h"
#include "JQIMCacheHelper.h"
#include "JQIMChatScreens.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMCoreTestSupport_test.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMKeFuEvaluateView.h"
#include "JQIMModelContext.h"
#include "JQIMRefreshHeaderView.h"
#include "JQIMScoreController.h"
#include "JQIMScoreMsgView.h"
#include "ProsodyTestServer.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "ui/ApplicationDelegate.h"
#include "kvx_test_queues.h"

namespace {

using namespace std::chrono_literals;

// The namespace of message receipts. Both the request child in send and the acked child in
// sendAcked carry it.
constexpr const char* kReceipts = "urn:xmpp:receipts";

// bob: logs in, announces presence, keeps what reaches him.
class ChatPeer : public xmpp::XMPPStreamDelegate {
 public:
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  bool authenticated = false;
  // Keeps each message stanza in order of arrival, with or without a body; count sorts out the
  // ones a test is interested in.
  std::vector<xmpp::XMLElementRef> messages;
  // Connecting and logging in are two steps: the password goes out from this callback, so a
  // connected stream is not yet a usable one, and connectBob waits for authenticated as well.
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("bobpw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    // A server delivers messages sent to a bare address to resources that have announced
    // themselves. Without this presence alice's messages would not reach the stream, and the waits
    // on count would run out.
    s->sendElement(xmpp::XMLElement::elementWithName("presence"));
  }
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    messages.push_back(m);
  }
  // A chat stanza with a body of the engine's JSON form.
  void send(const std::string& to, const std::string& id, ns::Dictionary body) {
    // The body is a copy, so filling in the two parties leaves the caller's dictionary alone. They
    // are plain user ids here, while the stanza's own to attribute takes the full address.
    body.set("from", "bob");
    body.set("to", "alice");
    auto m = xmpp::XMLElement::elementWithName("message");
    m->addAttribute("type", "chat");
    m->addAttribute("to", to);
    m->addAttribute("id", id);
    m->addChild(xmpp::XMLElement::elementWithName("body", "", *ns::toJson(ns::Value(body)).text));
    m->addChild(xmpp::XMLElement::elementWithName("request", kReceipts));
    stream->sendElement(m);
  }
  void sendText(const std::string& to, const std::string& id, const std::string& text, ns::Dictionary ext = {}) {
    // Builds the least the tests need for a text: one entry of type "txt" in bodies, with the
    // extension fields beside it. The id matters later, as a withdrawal or a receipt names the
    // message by it.
    send(to, id,
         ns::Dictionary{{"ext", ext}, {"bodies", ns::Array{ns::Value(ns::Dictionary{{"type", "txt"}, {"msg", text}})}}});
  }
  // Tells the other side that a message was read. The stanza has an id of its own and the acked
  // child names the message meant: for "m1" the stanza is "ack-m1" and the child's id is "m1".
  void sendAcked(const std::string& to, const std::string& id) {
    auto m = xmpp::XMLElement::elementWithName("message");
    m->addAttribute("type", "chat");
    m->addAttribute("to", to);
    m->addAttribute("id", "ack-" + id);
    auto a = xmpp::XMLElement::elementWithName("acked", kReceipts);
    a->addAttribute("id", id);
    m->addChild(a);
    stream->sendElement(m);
  }
  size_t count(const std::string& text) const {
    size_t n = 0;
    // Counts stanzas, not occurrences: a body holding the text twice adds 1, and a stanza without
    // a body, such as a bare receipt, adds nothing. The match is by substring because the body is
    // JSON around the text.
    for (const auto& m : messages)
      if (auto b = m->elementForName("body"); b && b->stringValue().find(text) != std::string::npos) ++n;
    return n;
  }
};

// Each test gets the HTTP server and window of the base fixture, plus the XMPP server with both
// accounts, a configuration pointing at the two servers, and a navigation controller as the
// window's root. Nobody is logged in yet: tests call login and connectBob where they need them.
class JQIMChatScreenTest : public jqimbt::ServedBubbleScreen {
 protected:
  void SetUp() override {
    jqimbt::ServedBubbleScreen::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be checked again
    // here before anything builds on it.
    if (IsSkipped()) return;
    prosody = xmpp::ProsodyTestServer::shared();
    if (!prosody->running()) prosody->start();
    // A machine where the server cannot be started skips the test with the server's own reason
    // instead of failing it.
    if (!prosody->running()) GTEST_SKIP() << prosody->lastError();
    ASSERT_TRUE(prosody->registerUser("alice", "pw"));
    ASSERT_TRUE(prosody->registerUser("bob", "bobpw"));
    alice = "alice@" + prosody->domain();
    auto ca = prosody->caCertificate();
    // The file name must be the one given as xmppCACertificate in the configuration below, or the
    // engine has no root for the test server's certificate.
    fixture.putRoot("test-ca.pem", std::string(ca.begin(), ca.end()));
    // The function URLs end in /fn on the test server, so the requests the screens make can be
    // scripted with server->script and read back with server->functions.
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    jqimEngineConfig(prosody->port(), prosody->domain(),
                                     "<item key='xmppCACertificate' value='test-ca.pem'/><item key='generalUrl' value='" + server->base() + "/fn'/><item key='fileUpDownUrl' value='" +
                                         server->base() + "'/><item key='sj1generalUrl' value='" + server->base() +
                                         "/fn'/><item key='appkey' value='k'/>"));
    // Order matters: the file is written, then the shared configuration is dropped, and then it is
    // asked for again and applied, so that settings from an earlier test do not carry over.
    JQIMSDKConfig::resetForTests();
    // Also needed by tests that never log in: the head tap test relies on alice being known as the
    // user's own name.
    JQIMSDKHelper::setLoginUserName("alice");
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    // Reports each host as reachable, so the result does not hang on the network of the machine
    // running the tests. TearDown puts the normal probe back.
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
    // The screens are made by class name, in open and in the score screen test, so their names
    // have to be registered first.
    JQIMRegisterChatScreens();
    nav = std::make_shared<ui::NavigationController>(root);
    ui::setRootViewController(*screen.window, nav);
    driver().settle();
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped or a test failed early, so bob may never have been
    // made and alice may not be logged in. The engine is reset before the base fixture takes down
    // what it was using.
    if (bob) bob->stream->disconnect();
    if (auto im = JQIMManager::shareInstance(); im->isAuthenticate()) jqimLogOutAndWait(im);
    JQIMManager::resetForTests();
    xmpp::XMPPStream::resetReachabilityProbe();
    jqimbt::ServedBubbleScreen::TearDown();
  }
  // An ASSERT that fails in here ends this helper and is recorded as a failure, but the calling
  // test runs on. connectBob behaves the same way.
  void login() {
    std::shared_ptr<JQIMManager> im;
    auto result = jqimLoginAlice(im, listener);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->errorNo, 0);
  }
  void connectBob() {
    bob = std::make_shared<ChatPeer>();
    // The delegate is added before connecting; otherwise the connect callback, which sends the
    // password, could be missed. The callbacks come on the main queue.
    bob->stream->addDelegate(bob, gcd::mainQueue());
    ASSERT_TRUE(jqimConnectProsodyPeer(*prosody, bob->stream, "bob"));
    ASSERT_TRUE(waitFor([&] { return bob->authenticated; }));
  }
  // Opens a chat the way the app does by name: the object is made from its class name and set up
  // through selectors. Both setters run before the push, because the screen reads its partner and
  // mode while loading. Only bob has a nickname that differs from his id, which lets a test tell
  // the two apart in the title.
  std::shared_ptr<JQIMChatViewController> open(const std::string& partner, bool keFu = false, int64_t userType = 0) {
    auto user = std::make_shared<JQIMUser>();
    user->setUserID(partner);
    user->setJid(partner + "@" + prosody->domain());
    user->setNickName(partner == "bob" ? "投资顾问鲍勃" : partner);
    user->setUserType(userType);
    auto chat = std::dynamic_pointer_cast<JQIMChatViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMChatViewController"));
    kvxperformSelectorWithArguments(chat.get(), "setUser:", {ns::Value(ns::ObjectRef(user))});
    kvxperformSelectorWithArguments(chat.get(), "setIsKeFu:", {ns::Value(keFu)});
    nav->pushViewController(chat, false);
    driver().settle();
    return chat;
  }
  // The row count can be right while the list still has changes waiting. Waiting for none pending
  // lets a test look at rows or start the next pull from a steady list.
  bool settleList(const std::shared_ptr<JQIMChatViewController>& chat) {
    return waitFor([&] { return chat->chatView()->pendingChanges() == 0; });
  }
  // Until the HTTP answers out were handled, the main queue caught up and the store's queue
  // has done what was asked of it before: what nothing did by then, nothing did.
  static bool quiet() {
    if (!waitForAnswers() || !kvx::testing::mainQueueCaughtUp()) return false;
    auto store = JQIMDBManager::shareInstance();
    // With no store open there is no queue to wait for, and the first two waits are enough.
    if (!store) return true;
    bool done = false;
    auto nobody = std::make_shared<JQIMConverseMessage>();
    nobody->setTargetUser(std::string("nobody"));
    // A marker job: no conversation belongs to "nobody", so it removes nothing, but its callback
    // comes after the jobs queued before it. The last wait on the main queue lets whatever those
    // jobs posted there run too.
    store->removeConverse(nobody, [&](const JQIMConverseList&) { done = true; });
    return waitFor([&] { return done; }) && kvx::testing::mainQueueCaughtUp();
  }
  // n stored messages from bob, 30 s apart, refIds 1..n (without: none, and the 27th in
  // the 28th's second).
  void storeHistory(int n, bool numbered = true) {
    JQIMMessageList msgs;
    // Message i is stamped 30 * i seconds after this time: the 1st at 09:00:30, the 40th at
    // 09:20:00. The order by time is therefore the order by number.
    const double base = JQIMDateHelper::stringToDate("2026-12-17T09:00:00.000+0800")->secondsSince1970;
    for (int i = 1; i <= n; ++i) {
      auto m = std::make_shared<JQIMMessage>();
      m->setMessageId("h-" + std::to_string(i));
      m->setFromUser(std::string("bob"));
      m->setToUser(std::string("alice"));
      // The store looks messages up by this partner id, as in queryMsgByTargetId("bob"); the
      // sender alone would not place them in the conversation.
      m->setTargetId(std::string("bob"));
      m->setText("第" + std::to_string(i) + "条");
      if (numbered) m->setRefId(std::to_string(i));
      m->setState(JQIMMsgStateAcked);
      // In the unnumbered set the 27th takes the 28th's time, 28 * 30 = 840 s, so both are stamped
      // 09:14:00. With 42 stored and 15 shown the first page starts at the 28th, which puts the
      // border between pages right between these two.
      const int at = !numbered && i == 27 ? 28 : i;
      m->setTime(JQIMDateHelper::formatDate(ns::Date{base + 30.0 * at}, "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
      msgs.push_back(m);
    }
    JQIMDBManager::shareInstance()->insertMsgs(msgs);
  }
  // Gives an empty string for an empty list, for a list ending in a time row and for a message
  // without text, so it can be polled while the list is still filling.
  static std::string lastText(const JQIMChatViewController& chat) {
    const auto& rows = chat.chatView()->dataSource();
    return rows.empty() || rows.back().isTime() ? std::string() : rows.back().msg->text().value_or("");
  }

  // Not owned: the server is shared and is left running when a test ends.
  xmpp::ProsodyTestServer* prosody = nullptr;
  std::string alice;
  // Null until connectBob is called.
  std::shared_ptr<ChatPeer> bob;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<JQIMRecordingListener> listener = std::make_shared<JQIMRecordingListener>();
};

// 40 are stored and the newest 15 are shown, so the first one listed is 40 - 15 + 1 = 26. One pull
// brings the other 25, and a second one finds nothing.
TEST_F(JQIMChatScreenTest, OpensOnTheNewestFifteenAndPagesOlderOnesIn) {
  login();
  storeHistory(40);
  auto chat = open("bob");
  ASSERT_TRUE(waitFor([&] { return chat->chatView()->messageRowCount() == 15; }));
  settleList(chat);
  EXPECT_EQ(lastText(*chat), "第40条");
  ASSERT_EQ(chat->msgArray().size(), 15u);
  EXPECT_EQ(chat->msgArray().front()->refId(), "26");
  EXPECT_EQ(chat->title(), "投资顾问鲍勃");
  driver().settle();
  jqimsb::writePng(driver(), "chat_screen_opened");

  // A pull asks for the 15 shown and 15 more before refId 26: the 25 stored.
  chat->chatView()->tableView()->setContentOffset(cg::Point(0, 0));
  driver().settle();
  chat->chatView()->loadMoreHistory();
  ASSERT_TRUE(waitFor([&] { return chat->chatView()->messageRowCount() == 40; }));
  settleList(chat);
  EXPECT_EQ(chat->msgArray().front()->refId(), "1");
  // A pull that brought rows leaves the flag up, although the oldest message is now listed. It
  // takes the next pull, which comes back empty, to lower it.
  EXPECT_TRUE(chat->chatView()->refreshHeader()->haveMoreHistoryData());
  // Nothing older: "无更多历史数据" and the list unchanged.
  chat->chatView()->loadMoreHistory();
  ASSERT_TRUE(waitFor([&] { return !chat->chatView()->refreshHeader()->haveMoreHistoryData(); }));
  EXPECT_EQ(chat->chatView()->messageRowCount(), 40);
  jqimsb::writePng(driver(), "chat_screen_all_history");
}

// Messages the server never numbered (received live, or from a server that keeps no
// history) page in from the store all the same, down to the oldest; then nothing more.
TEST_F(JQIMChatScreenTest, StoredMessagesWithoutSequenceNumbersPageInToTheOldest) {
  login();
  // No sequence numbers, and the oldest one shown shares its millisecond with the one
  // before it.
  storeHistory(42, false);
  auto chat = open("bob");
  ASSERT_TRUE(waitFor([&] { return chat->chatView()->messageRowCount() == 15; }));
  settleList(chat);
  // The first pull adds the 27 older ones to the 15 shown, which makes 42. The second finds
  // nothing older and must leave the count at 42.
  for (int rows : {42, 42}) {
    chat->chatView()->loadMoreHistory();
    ASSERT_TRUE(waitFor([&] { return chat->chatView()->messageRowCount() == rows; }))
        << chat->chatView()->messageRowCount();
    settleList(chat);
  }
  ASSERT_TRUE(waitFor([&] { return !chat->chatView()->refreshHeader()->haveMoreHistoryData(); }));
  ASSERT_EQ(chat->msgArray().size(), 42u);
  // The count alone could hide a swap at the page border. Asking for strictly older times would
  // lose h-27, and asking for the same time or older could list h-28 twice; 42 distinct ids rule
  // out both.
  std::set<std::string> ids;
  for (const auto& m : chat->msgArray()) ids.insert(m->messageId());
  EXPECT_EQ(ids.size(), 42u);
  EXPECT_EQ(chat->msgArray().back()->text(), "第42条");
}

// A text typed and left unsent is in the field again when the chat is opened again; a sent
// one leaves nothing.
TEST_F(JQIMChatScreenTest, AnUnsentTextIsKeptForTheNextVisit) {
  login();
  auto chat = open("bob");
  driver().type(chat->chatView()->toolBar()->input().get(), "还没写完的问题");
  // Leaving the screen is what keeps the draft; nothing was sent or saved by hand before this.
  nav->popViewControllerAnimated(false);
  driver().settle();
  chat = open("bob");
  EXPECT_EQ(chat->chatView()->toolBar()->input()->text(), "还没写完的问题");
  // Another conversation has none.
  nav->popViewControllerAnimated(false);
  driver().settle();
  // A different partner gets an empty field, so the draft is kept per conversation. Bob's must
  // also survive this visit, as the next opening sends it.
  auto other = open("carol");
  EXPECT_EQ(other->chatView()->toolBar()->input()->text(), "");
  nav->popViewControllerAnimated(false);
  driver().settle();
  chat = open("bob");
  // Sends the draft that opening the chat put back in the field; nothing is typed again.
  chat->chatView()->toolBar()->send();
  nav->popViewControllerAnimated(false);
  driver().settle();
  chat = open("bob");
  EXPECT_EQ(chat->chatView()->toolBar()->input()->text(), "");
}

// Sent while logged out: shown failed at once and stored failed, so the chat opened again
// (as after a restart) lists it with its failed mark.
TEST_F(JQIMChatScreenTest, AMessageSentLoggedOutIsStoredFailed) {
  login();
  auto im = JQIMManager::shareInstance();
  // After this there is no session, so the send below fails without any round trip to the server.
  jqimLogOutAndWait(im);
  auto chat = open("bob");
  driver().type(chat->chatView()->toolBar()->input().get(), "断线时发的");
  chat->chatView()->toolBar()->send();
  // Checked without waiting: the message is listed and marked failed before send returns.
  ASSERT_EQ(chat->msgArray().size(), 1u);
  EXPECT_EQ(chat->msgArray()[0]->state(), JQIMMsgStateFailed);
  // The reopened chat reads from the store, so the failed message must have been written before
  // the first screen goes.
  ASSERT_TRUE(quiet());
  nav->popViewControllerAnimated(false);
  driver().settle();
  chat = open("bob");
  ASSERT_TRUE(waitFor([&] { return chat->msgArray().size() == 1; }));
  EXPECT_EQ(chat->msgArray()[0]->text(), "断线时发的");
  EXPECT_EQ(chat->msgArray()[0]->state(), JQIMMsgStateFailed);
}

TEST_F(JQIMChatScreenTest, SendsReceivesAndShowsTheReceipts) {
  // Bob is online before alice sends, so her text reaches his stream directly.
  connectBob();
  login();
  auto chat = open("bob");
  settleList(chat);
  driver().type(chat->chatView()->toolBar()->input().get(), "你好，鲍勃");
  chat->chatView()->toolBar()->send();
  ASSERT_TRUE(waitFor([&] { return bob->count("你好，鲍勃") == 1; }));
  ASSERT_EQ(chat->msgArray().size(), 1u);
  auto sent = chat->msgArray()[0];
  // An ordinary chat adds this field to what it sends; the customer-service test checks that its
  // messages lack it.
  EXPECT_EQ(sent->extValue("intercept").stringValue(), "0");
  ASSERT_TRUE(waitFor([&] { return sent->state() == JQIMMsgStateSent; }));
  bob->sendAcked(alice, sent->messageId());
  ASSERT_TRUE(waitFor([&] {
    return !chat->chatView()->dataSource().empty() && chat->chatView()->dataSource().back().msg->state() == JQIMMsgStateAcked;
  }));

  // bob answers: appended; someone else's message leaves the list alone.
  bob->sendText(alice, "b-1", "收到，请看附件");
  ASSERT_TRUE(waitFor([&] { return lastText(*chat) == "收到，请看附件"; }));
  EXPECT_EQ(chat->msgArray().size(), 2u);
  // Read as it comes: its row, once it has the answer, counts nothing unread.
  EXPECT_TRUE(waitFor([&] {
    // Waits for the text together with the count: a row still holding the earlier message could
    // also count 0 and would prove nothing about the answer.
    for (const auto& r : JQIMDBManager::shareInstance()->queryConverse())
      if (r->targetUser() == "bob") return r->text() == "收到，请看附件" && r->msgCount() == 0;
    return false;
  }));
  settleList(chat);
  driver().settle();
  jqimsb::writePng(driver(), "chat_screen_sent_and_received");

  // bob withdraws his message: its entry goes and its row says so.
  bob->send(alice, "b-rev", ns::Dictionary{{"ext", ns::Dictionary{{"action", "revoke"}, {"revoke", "b-1"}}},
                                           {"bodies", ns::Array{ns::Value(ns::Dictionary{{"type", "cmd"}, {"action", "revoke"}})}}});
  ASSERT_TRUE(waitFor([&] { return chat->msgArray().size() == 1; }));
  settleList(chat);
  // The notice that takes the withdrawn message's place is not counted as a message row. Of the
  // two messages alice's own remains, so both msgArray and the row count go from 2 to 1.
  EXPECT_EQ(chat->chatView()->messageRowCount(), 1);
  ASSERT_FALSE(chat->chatView()->dataSource().empty());
  EXPECT_EQ(chat->chatView()->dataSource().back().time, "对方撤回了一条消息");
  driver().settle();
  jqimsb::writePng(driver(), "chat_screen_withdrawn");

  nav->popViewControllerAnimated(false);
  driver().settle();
  EXPECT_GE(JQIMCallLog::count("registerDelegate"), 1u);
}

TEST_F(JQIMChatScreenTest, TheUnreadCountIsResetOnAppearingLeavingResigningAndTerminating) {
  login();
  storeHistory(3);
  auto store = JQIMDBManager::shareInstance();
  // Returns -1 when bob has no row, so a wait for 0 needs a row that is there and read; a deleted
  // conversation does not pass.
  auto unread = [&] {
    for (const auto& r : store->queryConverse())
      if (r->targetUser() == "bob") return r->msgCount();
    return int64_t{-1};
  };
  auto m = std::make_shared<JQIMMessage>();
  m->setMessageId("u-1");
  m->setFromUser(std::string("bob"));
  m->setToUser(std::string("alice"));
  m->setText(std::string("未读"));
  bool inserted = false;
  store->insertConverseByMsg(m, [&](const JQIMConverseList&) { inserted = true; });
  ASSERT_TRUE(waitFor([&] { return inserted; }));
  ASSERT_GT(unread(), 0);
  auto chat = open("bob");
  settleList(chat);
  ASSERT_TRUE(quiet());
  // Read once seen: an app ended while the chat is open finds it read at its next start.
  EXPECT_TRUE(waitFor([&] { return unread() == 0; }));
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  // Leaving has to stay last: it pops the chat that the other two cases need on screen.
  const std::vector<Case> cases = {
      {"resign", [&] { ns::NotificationCenter::defaultCenter().postNotificationName(ui::ApplicationDidEnterBackgroundNotification); }},
      {"terminate", [&] { chat->didReceiveAppInterruption(); }},
      {"leave", [&] { nav->popViewControllerAnimated(false); }},
  };
  for (const auto& c : cases) {
    bool again = false;
    // Written straight into the store, so the open chat does not read it at once. The check that
    // follows proves the count is up again before the case acts, so the 0 afterwards is that
    // case's doing.
    store->insertConverseByMsg(m, [&](const JQIMConverseList&) { again = true; });
    ASSERT_TRUE(waitFor([&] { return again; }));
    ASSERT_GT(unread(), 0) << c.what;
    c.act();
    EXPECT_TRUE(waitFor([&] { return unread() == 0; })) << c.what;
  }
}

TEST_F(JQIMChatScreenTest, ACleanedChatEmptiesAndAsksForTheNewestAgain) {
  login();
  storeHistory(5);
  auto chat = open("bob");
  ASSERT_TRUE(waitFor([&] { return chat->chatView()->messageRowCount() == 5; }));
  // Emptied first, as cleaning the screen alone would let the stored five come back with the
  // reload.
  for (const auto& m : JQIMDBManager::shareInstance()->queryMsgByTargetId("bob")) JQIMDBManager::shareInstance()->removeMsg(m);
  // Opening the chat may already have asked the server. With the log cleared, a 1003041 request
  // found below comes from the cleaning.
  server->clearLog();
  chat->didReceiveMessageClean(ns::Value());
  EXPECT_TRUE(chat->msgArray().empty());
  ASSERT_TRUE(waitFor([&] { return !server->functions("1003041").empty(); }));
  ASSERT_TRUE(quiet());
  settleList(chat);
  EXPECT_EQ(chat->chatView()->messageRowCount(), 0);  // nothing came back from before
}

TEST_F(JQIMChatScreenTest, CustomerServiceOpeningCommandOncePerCycleAndItsFields) {
  connectBob();
  login();
  // One setting of the prompt cycle and the time since the last opening command. Without a cycle
  // the default of 3600 s applies.
  struct Case {
    const char* what;
    std::optional<int64_t> cycleMinutes;
    double lastAgo;  // seconds
    bool sends;
  };
  // Just inside and just outside each limit. 30 minutes are 1800 s, and exactly 1800 s is not yet
  // due while 1801 s is; the default of 3600 s holds at 3599 s and has passed at 3601 s.
  const std::vector<Case> cases = {
      {"30 minutes, 1801 s ago", 30, 1801, true}, {"30 minutes, 1800 s ago", 30, 1800, false},
      {"none, 3599 s ago", std::nullopt, 3599, false}, {"none, 3601 s ago", std::nullopt, 3601, true},
  };
  for (const auto& c : cases) {
    if (c.cycleMinutes) {
      // The platform gives the cycle in minutes and as a string; promptCycleSeconds turns it into
      // seconds.
      JQIMCacheHelper::setValue(ns::Value(ns::Dictionary{{"prompt_cycle_time", std::to_string(*c.cycleMinutes)}}),
                                JQIMChatViewController::kCommonAllocationKey);
    } else {
      JQIMCacheHelper::setValue(ns::Value(), JQIMChatViewController::kCommonAllocationKey);
    }
    // Set before the chat is opened, since opening it is what decides whether the command goes
    // out.
    JQIMCacheHelper::setDouble(ns::dateNow().secondsSince1970 - c.lastAgo, JQIMChatViewController::kLastInitTimeKey);
    auto chat = open("bob", true);
    EXPECT_EQ(chat->msgInit() != nullptr, c.sends) << c.what;
    if (chat->msgInit()) {
      const ns::Dictionary ext = chat->msgInit()->ext();
      std::vector<std::string> keys;
      for (const auto& [k, v] : ext) keys.push_back(k);
      // No tourist account and no app key here: neither field.
      EXPECT_EQ(keys, (std::vector<std::string>{"source", "funcNo", "type", "interactType", "to_target_user",
                                                "messageType", "channel", "onlinecs_channel_type"}))
          << c.what;
      EXPECT_EQ(ext.get("type").stringValue(), "window_init");
      EXPECT_EQ(chat->msgInit()->type(), JQIMMsgTypeCmd);
      // Sent: the cycle starts now.
      ASSERT_TRUE(waitFor([&] {
        // The time is stamped when the send is reported, hence the wait. The exact comparison
        // holds only while ns::dateNow does not move on between the stamp and this check.
        return JQIMCacheHelper::doubleForKey(JQIMChatViewController::kLastInitTimeKey) == ns::dateNow().secondsSince1970;
      })) << c.what;
      settleList(chat);
      EXPECT_EQ(chat->chatView()->messageRowCount(), 0) << c.what;  // never listed
    }
    // Each case needs a fresh screen, because the decision falls once while a chat is being
    // opened.
    nav->popToRootViewControllerAnimated(false);
    driver().settle();
  }
  // A failed opening command does not start the cycle.
  auto chat = open("bob", true);
  JQIMCacheHelper::setDouble(0, JQIMChatViewController::kLastInitTimeKey);
  if (chat->msgInit()) {
    chat->didSendMessage(chat->msgInit(), std::string("发送失败"));
    EXPECT_EQ(JQIMCacheHelper::doubleForKey(JQIMChatViewController::kLastInitTimeKey), 0);
  }

  // The customer's text carries the agent of the session.
  openKeFuSession();
  driver().type(chat->chatView()->toolBar()->input().get(), "咨询开户");
  chat->chatView()->toolBar()->send();
  ASSERT_TRUE(waitFor([&] { return bob->count("咨询开户") == 1; }));
  const ns::Dictionary ext = chat->msgArray().back()->ext();
  // The agent comes from the stored session, not from the chat's partner, who is still bob.
  EXPECT_EQ(ext.get("to_target_user").stringValue(), "P-agent");
  EXPECT_EQ(ext.get("type").stringValue(), "");
  // messageType belongs to the opening command and intercept to ordinary chats, so a customer's
  // text has neither.
  EXPECT_FALSE(ext.find("messageType"));
  EXPECT_FALSE(ext.find("intercept"));
  EXPECT_EQ(chat->msgArray().back()->channel(), 1);
  // Once a session is stored no opening command goes out.
  nav->popToRootViewControllerAnimated(false);
  // With 0 as the last time the cycle has long passed, so the stored session is the one thing left
  // that can hold the command back.
  JQIMCacheHelper::setDouble(0, JQIMChatViewController::kLastInitTimeKey);
  EXPECT_FALSE(open("bob", true)->msgInit());
}

TEST_F(JQIMChatScreenTest, AServiceAccountGetsItsMenuAndACommandHasNoRow) {
  connectBob();
  login();
  // Scripted before the chat opens, because opening it sends the request. The menus value is
  // itself a JSON text inside the JSON answer, which explains the doubled escaping: one plain
  // entry, and one with an empty key that holds a submenu.
  server->script(R"({"1003013": {"json": {"error_no": "0", "results": [{"menus": "[{\"key\":\"M_QUOTE\",\"menu_name\":\"行情\",\"type\":\"click\"},{\"key\":\"\",\"menu_name\":\"资讯\",\"type\":\"click\",\"subMenus\":[{\"key\":\"http://127.0.0.1:1/a\",\"menu_name\":\"要闻\",\"type\":\"link\"}]}]"}]}}})");
  auto chat = open("bob", false, 1);
  ASSERT_TRUE(waitFor([&] { return chat->chatView()->toolBar()->tooBarType() == 1; }));
  // The submenu's entry stays within its parent and does not count here.
  EXPECT_EQ(chat->chatView()->menusArray().size(), 2u);
  driver().settle();
  jqimsb::writePng(driver(), "chat_screen_service_menu");
  // Raised on the tool bar and passed up until the screen handles it; true means that some
  // responder took it. The key reaches bob as a command, which is why neither a row nor a msgArray
  // entry follows.
  EXPECT_TRUE(JQIMRouterEvent(*chat->chatView()->toolBar(), "JQIMMenuBarOnclickEvent", ns::Value("M_QUOTE")));
  ASSERT_TRUE(waitFor([&] { return bob->count("M_QUOTE") == 1; }));
  settleList(chat);
  EXPECT_EQ(chat->chatView()->messageRowCount(), 0);
  EXPECT_TRUE(chat->msgArray().empty());
  EXPECT_TRUE(chat->chatView()->tip());
  // An empty menu keeps the input bar; a refused one says why.
  nav->popToRootViewControllerAnimated(false);
  server->script(R"({"1003013": {"json": {"error_no": "-7", "error_info": "菜单不存在", "results": []}}})");
  auto plain = open("bob", false, 1);
  ASSERT_TRUE(waitFor([&] { return showsText("菜单不存在"); }));
  // The refused request leaves the bar in its input form, type 0, where the menu above had turned
  // it to 1.
  EXPECT_EQ(plain->chatView()->toolBar()->tooBarType(), 0);
}

TEST_F(JQIMChatScreenTest, AScoreNeedsTheSessionIsStoredAndSurvivesReopening) {
  login();
  auto score = std::make_shared<JQIMMessage>();
  score->setMessageId("score-1");
  score->setType(JQIMMsgTypeScore);
  score->setFromUser(std::string("bob"));
  score->setToUser(std::string("alice"));
  score->setTargetId(std::string("bob"));
  score->setText(std::string("请您对本次服务评价"));
  score->setRefId(std::string("1"));
  score->setTime(std::string("2026-12-17T09:00:00.000+0800"));
  // Stored before the chat opens, so the score card comes from the store like any older message.
  JQIMDBManager::shareInstance()->insertMsg(score);
  auto chat = open("bob", true);
  ASSERT_TRUE(waitFor([&] { return chat->chatView()->messageRowCount() == 1; }));
  settleList(chat);
  driver().settle();
  auto* view = dynamic_cast<JQIMKeFuEvaluateView*>(driver().findByClass("JQIMKeFuEvaluateView"));
  ASSERT_TRUE(view);
  // The driver finds a plain pointer, while doSendScore takes a shared one. Sharing the view
  // itself also keeps it alive if the list replaces its row between the sends.
  auto evaluate = std::static_pointer_cast<JQIMKeFuEvaluateView>(view->shared_from_this());
  // Without a session nothing is sent.
  evaluate->message()->setExtValue("scoreLevel", ns::Value("4"));
  chat->chatView()->doSendScore(evaluate);
  // Nothing happening cannot be waited for directly, so everything asked so far is allowed to
  // finish before the log is checked for requests.
  ASSERT_TRUE(quiet());
  EXPECT_TRUE(server->functions("1102242").empty());

  // Refused: "评价失败!", nothing stored.
  openKeFuSession("closed-1");
  chat->chatView()->doSendScore(evaluate);
  // The server refuses this session. The request still went out, so the log holds one entry, and
  // the accepted attempt below is entry 1.
  ASSERT_TRUE(waitFor([&] { return showsText("评价失败!"); }));
  EXPECT_EQ(server->functions("1102242").size(), 1u);

  openKeFuSession("S-100");
  evaluate->message()->setExtValue("scoreStatus", ns::Value("1"));
  chat->chatView()->doSendScore(evaluate);
  ASSERT_TRUE(waitFor([&] { return server->functions("1102242").size() == 2; }));
  // The session id now comes from the new session, the score from scoreLevel set earlier on the
  // card's message, and msgId from the message being scored.
  auto fields = server->functions("1102242")[1].fields();
  EXPECT_EQ(fields["sessionid"], "S-100");
  EXPECT_EQ(fields["score"], "4");
  EXPECT_EQ(fields["msgId"], "score-1");
  // The score is stored once the server has accepted it, so the stored copy is polled. That copy
  // is what the reopened chat shows.
  ASSERT_TRUE(waitFor([&] {
    auto stored = JQIMDBManager::shareInstance()->queryMsgById("score-1", "bob");
    return stored && stored->extValue("scoreStatus").stringValue() == "1";
  }));
  jqimsb::writePng(driver(), "chat_screen_scored");
  // Reopened: shown scored.
  nav->popToRootViewControllerAnimated(false);
  driver().settle();
  auto again = open("bob", true);
  ASSERT_TRUE(waitFor([&] { return again->chatView()->messageRowCount() == 1; }));
  EXPECT_EQ(again->chatView()->dataSource().back().msg->extValue("scoreStatus").stringValue(), "1");
}

TEST_F(JQIMChatScreenTest, TheScoreScreenSavesTheGradeAndPops) {
  login();
  auto adviser = std::make_shared<JQIMUser>();
  adviser->setUserID("bob");
  auto score = std::dynamic_pointer_cast<JQIMScoreController>(kvxCreateObjectAs<ui::ViewController>("JQIMScoreController"));
  ASSERT_TRUE(score);
  score->setUser(adviser);
  int saved = 0;
  score->saveScoreSuccessBlock([&saved] { ++saved; });
  nav->pushViewController(score, false);
  driver().settle();
  EXPECT_TRUE(driver().findByText("服务评级"));
  // No star: 0; refused: the screen stays.
  server->script(R"({"1003123": [{"json": {"error_no": "-2", "error_info": "评级失败", "results": []}}, {"json": {"error_no": "0", "results": []}}]})");
  // The scripted answers are used in turn: this first save is refused and the second one accepted.
  // No star was touched, so the score sent is 0.
  score->save();
  ASSERT_TRUE(waitFor([&] { return showsText("评级失败"); }));
  EXPECT_EQ(nav->topViewController(), score);
  EXPECT_EQ(saved, 0);
  ASSERT_EQ(server->functions("1003123").size(), 1u);
  EXPECT_EQ(server->functions("1003123")[0].fields()["friendname"], "bob");
  EXPECT_EQ(server->functions("1003123")[0].fields()["score"], "0");
  // The third star, then the first: only the first, grade 1.
  driver().tap(score->stars()[2].get());
  // The grade is the last star tapped, not the highest: after the third it is 3, after the first
  // it is 1, and the third star loses its mark.
  driver().tap(score->stars()[0].get());
  EXPECT_EQ(score->score(), 1);
  EXPECT_TRUE(score->stars()[0]->isSelected());
  EXPECT_FALSE(score->stars()[2]->isSelected());
  jqimsb::writePng(driver(), "chat_score_screen");
  driver().tap(driver().findByText("保存"));
  ASSERT_TRUE(waitFor([&] { return saved == 1; }));
  EXPECT_EQ(server->functions("1003123")[1].fields()["score"], "1");
  driver().settle();
  // The accepted save leaves the screen by itself; after the refused one it was still on top.
  EXPECT_NE(nav->topViewController(), score);
}

}  // namespace

namespace {

// Takes the place of the three information screens. It answers with the name it was registered
// under, so the top screen's class name tells which one was opened, and it keeps the arguments of
// its setters; an empty array means that the setter was not called.
class HeadTapStandIn : public ui::ViewController {
 public:
  explicit HeadTapStandIn(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  ns::Array user, flag;

 private:
  std::string name_;
};

}  // namespace

// The own head opens the account details; a partner's opens the service account's screen (with
// flag 1) or the friend's card, each with the partner.
TEST_F(JQIMChatScreenTest, HeadTapsOpenTheAccountOrThePartnersInformation) {
  const std::vector<std::string> names = {"JQIMAccountDeatilViewController", "JQIMOfficalInfoViewController",
                                          "JQIMFriendInformationViewController"};
  // Holds the screens in the order they were made, so made.back() is the one the last tap opened.
  std::vector<std::shared_ptr<HeadTapStandIn>> made;
  for (const auto& n : names) {
    kvxRegisterClass(n, "UIViewController", [&made, n] {
      made.push_back(std::make_shared<HeadTapStandIn>(n));
      return made.back();
    });
    kvxRegisterSelector(n, "setUser:", [](ns::Object& self, const ns::Array& a) {
      static_cast<HeadTapStandIn&>(self).user = a;
      return ns::Value();
    });
    kvxRegisterSelector(n, "setFlag:", [](ns::Object& self, const ns::Array& a) {
      static_cast<HeadTapStandIn&>(self).flag = a;
      return ns::Value();
    });
  }
  // Gives the chat a message that has nothing but a sender, since the sender and the partner's
  // type decide which screen opens, and returns the class name of the screen then on top.
  auto tapHead = [&](const std::shared_ptr<JQIMChatViewController>& chat, const std::string& from) {
    auto m = std::make_shared<JQIMMessage>();
    m->setFromUser(from);
    chat->routerEventWithName("JQIMMsgHeadImageTapEvent", ns::Value(ns::ObjectRef(m)));
    driver().advance(1);
    return nav->topViewController()->className();
  };
  auto friendChat = open("bob");
  EXPECT_EQ(tapHead(friendChat, "alice"), "JQIMAccountDeatilViewController");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_EQ(tapHead(friendChat, "bob"), "JQIMFriendInformationViewController");
  ASSERT_EQ(made.back()->user.size(), 1u);
  EXPECT_EQ(made.back()->user[0].objectAs<JQIMUser>()->userID(), "bob");
  // A friend's card gets the partner but no flag; the service account's screen below gets both.
  EXPECT_TRUE(made.back()->flag.empty());
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);
  auto serviceChat = open("srv", false, 1);
  EXPECT_EQ(tapHead(serviceChat, "srv"), "JQIMOfficalInfoViewController");
  ASSERT_EQ(made.back()->flag.size(), 1u);
  EXPECT_EQ(made.back()->flag[0].intValue(), 1);
  // The registrations outlast the test and their makers refer to the local array made, so they
  // have to go before it does.
  for (const auto& n : names) {
    kvxUnregisterSelector(n, "setUser:");
    kvxUnregisterSelector(n, "setFlag:");
    kvxUnregisterClass(n);
  }
}

TEST_F(JQIMChatScreenTest, TheAppsOwnLinksOfCardsAndTextsOpenThroughTheRouter) {
  auto chat = open("srv", false, 1);
  for (const char* event : {"JQIMSrvTemplOnclick", "JQIMLinkOnClick"}) {
    SCOPED_TRACE(event);
    // The helper calls the lambda with the links it tries. The two events carry them differently:
    // a text link is the bare address, while a card passes an item whose url holds it.
    jqimct::expectNativeLinksGoToTheRouter(driver(), *nav, [&](const std::string& url) {
      if (std::string(event) == "JQIMLinkOnClick") {
        chat->routerEventWithName(event, ns::Value(url));
        return;
      }
      auto item = std::make_shared<JQIMSrvRichItem>();
      item->url = url;
      chat->routerEventWithName(event, ns::Value(item));
    });
  }
}
