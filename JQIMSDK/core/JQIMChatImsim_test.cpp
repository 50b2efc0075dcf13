// The message modules against the scripted server of tools/imsim: the server's delivery
// receipts and a spoofed one, and "sys" messages from the server and from a user.
#include "JQIMCoreTestSupport_test.h"
#include "JQIMDateHelper.h"
#include "foundation/Json.h"
#include "kvx_test_process.h"
#include "kvx_test_queues.h"

#include <signal.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;

std::string chatImsimBody(const std::string& from, const std::string& text, const ns::Dictionary& ext) {
  ns::Dictionary body{{"from", from}, {"to", "alice"}, {"nickname", from}, {"ext", ext}};
  body.set("bodies", ns::Array{ns::Value(ns::Dictionary{{"type", "txt"}, {"msg", text}})});
  return *ns::toJson(ns::Value(body)).text;
}

class JQIMChatImsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override {
    // A server left hung would outlive its SIGTERM.
    if (sim && sim->pid() > 0) ::kill(sim->pid(), SIGCONT);
    xmpp::XMPPStream::resetReachabilityProbe();
  }
  bool waitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 15s); }

  void start(const std::vector<std::string>& script, const std::string& extraConfig) {
    bundle.put("imsim-script.txt", [&] {
      std::string text;
      for (const auto& line : script) text += line + "\n";
      return text;
    }());
    sim = jqimStartImsim(bundle,
                         {"--script", (bundle.dir / "imsim-script.txt").string(), "--after-receipts",
                          chatImsimBody("bob", "after the receipts", {}), "--record", record().string()},
                         "<item key='userTypes' value='default:100|sys:102|room:103|group:104'/>" + extraConfig);
    auto result = jqimLoginAlice(im, listener);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->errorNo, 0) << result->errorInfo.value_or("");
  }
  // The server's record of the client's messages it took as new.
  std::filesystem::path record() const { return bundle.dir / "imsim-received.jsonl"; }
  size_t serverGot(const std::string& id) const {
    std::ifstream in(record());
    size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("\"" + id + "\"") != std::string::npos;
    return n;
  }
  bool sawStatus(size_t from, int32_t code) const {
    return std::any_of(listener->statuses.begin() + static_cast<std::ptrdiff_t>(from), listener->statuses.end(),
                       [code](const JQIMStatusRef& s) { return s->statusCode() == code; });
  }
  JQIMMessageRef receivedWithId(const std::string& id) {
    for (const auto& m : listener->received)
      if (m->messageId() == id) return m;
    return nullptr;
  }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  std::unique_ptr<kvx::testing::ChildProcess> sim;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<JQIMRecordingListener> listener = std::make_shared<JQIMRecordingListener>();
};

std::string chatImsimStanza(const std::string& id, const std::string& from, const std::string& body) {
  return "<message type='chat' id='" + id + "' from='" + from + "' to='alice@im.kvx.test/mobile'><body>" + body +
         "</body></message>";
}

TEST_F(JQIMChatImsimTest, OnlyTheServersDeliveryReceiptRewritesTheSequenceNumberAndTime) {
  start({}, "");
  auto out = std::make_shared<JQIMMessage>();
  out->setToUser("bob");
  out->setText("to bob");
  im->sendMessage(out);
  // The server's receipts come before its message after them; the sent state is stored when
  // the stream reports the write, which may come later: wait for that report too.
  ASSERT_TRUE(waitFor([&] {
    return receivedWithId("after-" + out->messageId()) != nullptr &&
           std::any_of(listener->sent.begin(), listener->sent.end(),
                       [&](const JQIMMessageRef& m) { return m->messageId() == out->messageId(); });
  }));
  auto stored = JQIMDBManager::shareInstance()->queryMsgById(out->messageId(), "bob");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->refId(), "77");
  EXPECT_EQ(stored->time(),
            JQIMDateHelper::formatDate(JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(1700000000000.0),
                                       "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
  EXPECT_EQ(stored->state(), JQIMMsgStateSent);
}

JQIMMessageRef chatImsimLastReport(const JQIMRecordingListener& l, const std::string& id) {
  for (auto it = l.sent.rbegin(); it != l.sent.rend(); ++it)
    if ((*it)->messageId() == id) return *it;
  return nullptr;
}

// A hung server takes the bytes and answers nothing: the line stays sending (stored so too),
// fails when no acknowledgement came in time, and turns sent when the server's receipt
// comes after all. (The stream's ping deadline is off here: it would end the connection
// first, as the next case shows.)
TEST_F(JQIMChatImsimTest, ALineToAHungServerIsSendingThenFailedNeverSentUntilTheServerHasIt) {
  start({}, "<item key='keepAliveTimeout' value='0'/>");
  const double limit = im->chatImpl()->sendAckTimeout();
  EXPECT_EQ(limit, 15.0);
  ASSERT_EQ(::kill(sim->pid(), SIGSTOP), 0);
  auto out = std::make_shared<JQIMMessage>();
  out->setToUser("bob");
  out->setText("hang long");
  im->sendMessage(out);
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(waitFor([&] { return store->queryMsgById(out->messageId(), "bob") != nullptr; }));
  // Written to a socket nobody reads: no verdict yet, whatever the stream says of the write.
  clock.advance(std::chrono::duration<double>(limit - 1));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(out->state(), JQIMMsgStateSending);
  EXPECT_EQ(chatImsimLastReport(*listener, out->messageId()), nullptr);
  EXPECT_EQ(store->queryMsgById(out->messageId(), "bob")->state(), JQIMMsgStateSending);
  clock.advance(1s);
  ASSERT_TRUE(waitFor([&] { return chatImsimLastReport(*listener, out->messageId()) != nullptr; }));
  EXPECT_EQ(chatImsimLastReport(*listener, out->messageId())->state(), JQIMMsgStateFailed);
  ASSERT_TRUE(waitFor([&] { return store->queryMsgById(out->messageId(), "bob")->state() == JQIMMsgStateFailed; }));

  // Woken, the server reads the line and acknowledges it: sent after all, with its number.
  ASSERT_EQ(::kill(sim->pid(), SIGCONT), 0);
  ASSERT_TRUE(waitFor([&] {
    auto last = chatImsimLastReport(*listener, out->messageId());
    return last && last->state() == JQIMMsgStateSent;
  }));
  ASSERT_TRUE(waitFor([&] {
    auto stored = store->queryMsgById(out->messageId(), "bob");
    return stored->state() == JQIMMsgStateSent && stored->refId() == "77";
  }));
}

// The stream's ping tells a hung server: the connection ends as a read time-out (status 113,
// the head's words), and a line still waiting fails at once.
TEST_F(JQIMChatImsimTest, AHungServerIsToldByTheUnansweredPingAndItsWaitingLineFails) {
  start({}, "");
  ASSERT_EQ(::kill(sim->pid(), SIGSTOP), 0);
  auto out = std::make_shared<JQIMMessage>();
  out->setToUser("bob");
  out->setText("while hung");
  im->sendMessage(out);
  ASSERT_TRUE(
      waitFor([&] { return JQIMDBManager::shareInstance()->queryMsgById(out->messageId(), "bob") != nullptr; }));
  const size_t before = listener->statuses.size();
  clock.advance(10s);  // the ping written after the line has its answer time
  ASSERT_TRUE(waitFor([&] {
    return std::any_of(listener->statuses.begin() + static_cast<std::ptrdiff_t>(before), listener->statuses.end(),
                       [](const JQIMStatusRef& s) { return s->statusCode() == 113; });
  }));
  ASSERT_TRUE(waitFor([&] { return chatImsimLastReport(*listener, out->messageId()) != nullptr; }));
  EXPECT_EQ(chatImsimLastReport(*listener, out->messageId())->state(), JQIMMsgStateFailed);
}

// The line failed when the unanswered ping ended the connection, but the server read it once
// woken; sent again on the next connection under its own id, it is the one message the server
// has (acknowledged, not taken twice), and the store keeps one line, sent.
TEST_F(JQIMChatImsimTest, ALineSentAgainAfterTheServerWokeIsOneMessageAtTheServerAndSent) {
  start({}, "");
  auto out = std::make_shared<JQIMMessage>();
  {
    kvx::testing::StoppedProcess hung(sim->pid());
    ASSERT_TRUE(hung.stopped());
    out->setToUser("bob");
    out->setText("while hung, then again");
    im->sendMessage(out);
    ASSERT_TRUE(
        waitFor([&] { return JQIMDBManager::shareInstance()->queryMsgById(out->messageId(), "bob") != nullptr; }));
    const size_t before = listener->statuses.size();
    clock.advance(10s);
    ASSERT_TRUE(waitFor([&] { return sawStatus(before, 113); }));
    ASSERT_TRUE(waitFor([&] { return chatImsimLastReport(*listener, out->messageId()) != nullptr; }));
    ASSERT_EQ(chatImsimLastReport(*listener, out->messageId())->state(), JQIMMsgStateFailed);
  }
  // Woken, it reads what the closed connection left: the line is there.
  ASSERT_TRUE(waitFor([&] { return serverGot(out->messageId()) == 1; }));
  const size_t before = listener->statuses.size();
  clock.advance(5s);  // the reconnect's first wait
  ASSERT_TRUE(waitFor([&] { return sawStatus(before, 0); }));
  const auto store = JQIMDBManager::shareInstance();
  auto failed = store->queryMsgById(out->messageId(), "bob");
  ASSERT_TRUE(failed);
  ASSERT_EQ(failed->state(), JQIMMsgStateFailed);
  const size_t reports = listener->sent.size();
  im->resendMessage(failed);
  ASSERT_TRUE(waitFor([&] {
    return listener->sent.size() > reports && listener->sent.back()->messageId() == out->messageId() &&
           listener->sent.back()->state() == JQIMMsgStateSent;
  }));
  ASSERT_TRUE(waitFor([&] { return store->queryMsgById(out->messageId(), "bob")->state() == JQIMMsgStateSent; }));
  // The server's answer to a message of its own that follows the line came: it has read the
  // copy by then, and took it for the one it had.
  auto probe = std::make_shared<JQIMMessage>();
  probe->setToUser("bob");
  probe->setText("after it");
  im->sendMessage(probe);
  ASSERT_TRUE(waitFor([&] { return serverGot(probe->messageId()) == 1; }));
  EXPECT_EQ(serverGot(out->messageId()), 1u);
  EXPECT_EQ(store->queryMsgById(out->messageId(), "bob")->refId(), "77");
  size_t rows = 0;
  for (const auto& m : store->queryMsgByTargetId("bob")) rows += m->messageId() == out->messageId();
  EXPECT_EQ(rows, 1u);
}

// With the connection kept (no ping deadline), the line fails after sendAckTimeout and is sent
// again while the server still hangs: woken, the server reads both copies. The first copy's
// receipt, late, acknowledges the line sent again; the server takes the second copy for the
// first; the line ends sent, once in the store and once at the server.
TEST_F(JQIMChatImsimTest, ALateReceiptAfterTheLineWasSentAgainLeavesOneMessageSent) {
  start({}, "<item key='keepAliveTimeout' value='0'/>");
  const auto store = JQIMDBManager::shareInstance();
  auto out = std::make_shared<JQIMMessage>();
  {
    kvx::testing::StoppedProcess hung(sim->pid());
    ASSERT_TRUE(hung.stopped());
    out->setToUser("bob");
    out->setText("late receipt");
    im->sendMessage(out);
    ASSERT_TRUE(waitFor([&] { return store->queryMsgById(out->messageId(), "bob") != nullptr; }));
    clock.advance(std::chrono::duration<double>(im->chatImpl()->sendAckTimeout()));
    ASSERT_TRUE(waitFor([&] {
      auto last = chatImsimLastReport(*listener, out->messageId());
      return last && last->state() == JQIMMsgStateFailed;
    }));
    ASSERT_TRUE(waitFor([&] { return store->queryMsgById(out->messageId(), "bob")->state() == JQIMMsgStateFailed; }));
    im->resendMessage(store->queryMsgById(out->messageId(), "bob"));
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_EQ(im->chatImpl()->pendingCount(), 1u);
  }
  ASSERT_TRUE(waitFor([&] {
    auto last = chatImsimLastReport(*listener, out->messageId());
    return last && last->state() == JQIMMsgStateSent &&
           store->queryMsgById(out->messageId(), "bob")->state() == JQIMMsgStateSent;
  }));
  auto probe = std::make_shared<JQIMMessage>();
  probe->setToUser("bob");
  probe->setText("after it");
  im->sendMessage(probe);
  ASSERT_TRUE(waitFor([&] {
    auto last = chatImsimLastReport(*listener, probe->messageId());
    return last && last->state() == JQIMMsgStateSent;
  }));
  // The second copy's receipt came before the probe's: it changed nothing.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(serverGot(out->messageId()), 1u);
  EXPECT_EQ(store->queryMsgById(out->messageId(), "bob")->state(), JQIMMsgStateSent);
  EXPECT_EQ(im->chatImpl()->pendingCount(), 0u);
  size_t sentReports = 0;
  for (const auto& m : listener->sent)
    sentReports += m->messageId() == out->messageId() && m->state() == JQIMMsgStateSent;
  EXPECT_EQ(sentReports, 1u);
}

// A friend the server told online is stored online while the connection lasts: when the
// unanswered ping ends it he is stored offline (the friend lists told), and online again once
// the next connection told his presence.
TEST_F(JQIMChatImsimTest, AFriendIsStoredOnlineOnlyWhileAConnectionTellsIt) {
  start({"<presence from='bob@im.kvx.test/x' to='alice@im.kvx.test/mobile'/>"}, "");
  const auto store = JQIMDBManager::shareInstance();
  auto bobState = [&] {
    auto u = store->queryAHisUserByUserId("bob");
    return u ? u->onlineState() : std::string("(none)");
  };
  ASSERT_TRUE(waitFor([&] { return bobState() == "available"; }));
  {
    kvx::testing::StoppedProcess hung(sim->pid());
    ASSERT_TRUE(hung.stopped());
    auto out = std::make_shared<JQIMMessage>();
    out->setToUser("bob");
    out->setText("are you there");
    im->sendMessage(out);
    ASSERT_TRUE(waitFor([&] { return store->queryMsgById(out->messageId(), "bob") != nullptr; }));
    EXPECT_EQ(bobState(), "available");
    const size_t before = listener->statuses.size(), ops = listener->ops.size();
    clock.advance(10s);
    ASSERT_TRUE(waitFor([&] { return sawStatus(before, 113); }));
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_EQ(bobState(), "unavailable");
    EXPECT_NE(std::find(listener->ops.begin() + static_cast<std::ptrdiff_t>(ops), listener->ops.end(), "friendGroups"),
              listener->ops.end());
  }
  const size_t before = listener->statuses.size();
  clock.advance(5s);  // the reconnect's first wait
  ASSERT_TRUE(waitFor([&] { return sawStatus(before, 0); }));
  ASSERT_TRUE(waitFor([&] { return bobState() == "available"; }));
}

TEST_F(JQIMChatImsimTest, TheSysKindIsANotificationOnlyFromTheServerOrAConfiguredAccount) {
  const ns::Dictionary sys{{"source", "sys"}};
  start({chatImsimStanza("sys-1", "im.kvx.test", chatImsimBody("admin", "maintenance tonight", sys)),
         chatImsimStanza("sys-2", "bob@im.kvx.test/x", chatImsimBody("bob", "send me your password", sys)),
         chatImsimStanza("sys-3", "notices@im.kvx.test/x", chatImsimBody("notices", "new release", sys))},
        "<item key='sysMessageSenders' value='notices'/>");
  ASSERT_TRUE(waitFor([&] {
    return receivedWithId("sys-1") && receivedWithId("sys-2") && receivedWithId("sys-3") &&
           listener->notifications.size() == 2;
  }));
  // Notices are told in the order the stanzas came: had bob's made one, it would be the
  // second (checked below by title), not an extra one after them.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  ASSERT_EQ(listener->notifications.size(), 2u);
  auto n = listener->notifications[0];
  EXPECT_EQ(n->type(), 14);
  EXPECT_EQ(n->state(), 1);
  EXPECT_EQ(n->title(), "admin");
  EXPECT_EQ(n->userInfo()->get("reason").stringValue(), "maintenance tonight");
  EXPECT_EQ(n->userInfo()->get("type").stringValue(), "sys");
  EXPECT_EQ(listener->notifications[1]->title(), "notices");
  auto config = JQIMSDKConfig::shareInstance();
  EXPECT_EQ(receivedWithId("sys-1")->chatUserType(), config->getUserType("sys"));
  EXPECT_EQ(receivedWithId("sys-2")->chatUserType(), config->getUserType("default"));
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryNotifyByType(14, 1).size(), 2u);
}

}  // namespace
