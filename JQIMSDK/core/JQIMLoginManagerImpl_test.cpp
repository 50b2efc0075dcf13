/*
 * Drives the login module over real streams against the fixture's server, and feeds it stream
 * events by hand where that server cannot be made to send them. A Client ties together a recorder,
 * the module, its stream and a listener for sent presences. Tests start a login or registration,
 * wait with waitFor until the expected status is recorded, then check the flags and the stream.
 * Reconnect delays and the connect deadline run on the fixture's clock, so advancing it replaces
 * real waiting.
 */
#include "JQIMLoginManagerImpl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "JQIMCoreTestSupport_test.h"

namespace {

using namespace std::chrono_literals;

// Keeps the statuses in order of arrival, so tests can check the first, the last or the number of
// one code. It leaves afterReceivedStanzasSettle at its default, which runs the block at once, so
// a logout's 106 is not held back here.
class StatusRecorder : public JQIMLoginManagerDelegate {
 public:
  std::vector<std::pair<int32_t, std::string>> statuses;
  void didReceiveServerStatus(const JQIMStatusRef& s) override {
    // A status without text is kept as "", which lets tests compare plain pairs.
    statuses.emplace_back(s->statusCode(), s->statusInfo().value_or(""));
  }
  bool has(int32_t code) const {
    for (const auto& s : statuses)
      if (s.first == code) return true;
    return false;
  }
  size_t count(int32_t code) const {
    size_t n = 0;
    // The comparison adds 0 or 1.
    for (const auto& s : statuses) n += s.first == code;
    return n;
  }
};

// Records the type attribute of presences that were really sent. A presence without the attribute
// becomes "(none)", which keeps it apart from one with an empty type.
class SentPresence : public xmpp::XMPPStreamDelegate {
 public:
  std::vector<std::string> types;
  void xmppStreamDidSendPresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
    types.push_back(p->attributeStringValue("type").value_or("(none)"));
  }
};

class JQIMLoginManagerTest : public JQIMProsodyTest {
 protected:
  // Owns the recorder because the module holds its delegate weakly: without this reference the
  // statuses would have nowhere to go. It also keeps the stream reachable after the module has let
  // go of it.
  struct Client {
    std::shared_ptr<StatusRecorder> rec = std::make_shared<StatusRecorder>();
    std::shared_ptr<JQIMLoginManagerImpl> login;
    xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
    std::shared_ptr<SentPresence> sent = std::make_shared<SentPresence>();
  };
  Client client() {
    Client c;
    c.login = JQIMLoginManagerImpl::initWithDelegate(c.rec);
    // The stream has to be attached before a login; a module without one answers 101 straight
    // away.
    c.login->activate(c.stream);
    c.stream->addDelegate(c.sent, gcd::mainQueue());
    return c;
  }
};

TEST_F(JQIMLoginManagerTest, AliceLogsInAsMobileAndSendsPresenceInTheTypeAttribute) {
  ASSERT_TRUE(server->registerUser("alice", "pw"));
  auto c = client();
  c.login->loginWithUserName("Alice", "pw", "2");
  ASSERT_TRUE(waitFor([&] { return !c.rec->statuses.empty(); }));
  EXPECT_EQ(c.rec->statuses[0], std::make_pair(0, std::string("登录服务器成功")));
  EXPECT_EQ(c.stream->myJID()->full(), "alice@" + server->domain() + "/mobile");
  EXPECT_EQ(c.login->userName(), "alice");
  EXPECT_TRUE(c.login->isAuthenticate());
  EXPECT_TRUE(c.login->isConnect());

  // States 1, 2 and 3 map to a type of their own; 0 and the unknown 7 both send a presence without
  // a type.
  for (int64_t state : {1, 2, 3, 0, 7}) c.login->switchOnlineState(state);
  // Exactly five are expected, so the login above sent none itself. In the SDK the facade sends
  // the first presence, with switchOnlineState(0) after status 0.
  ASSERT_TRUE(waitFor([&] { return c.sent->types.size() == 5; }));
  EXPECT_EQ(c.sent->types, (std::vector<std::string>{"away", "do not disturb", "unavailable", "(none)", "(none)"}));

  // While connected a login authenticates again on the same stream, without reconnecting.
  c.login->loginWithUserName("alice", "pw");
  EXPECT_EQ(c.login->xmppReconnect()->attempts(), 0u);
  ASSERT_TRUE(waitFor([&] { return c.rec->count(0) == 2; }));
  c.login->loginWithUserName("alice", "other");
  ASSERT_TRUE(waitFor([&] { return c.rec->has(101); }));
  EXPECT_EQ(c.rec->statuses.back().second, "验证用户失败");
  EXPECT_FALSE(c.login->isAuthenticate());
  // A refused password makes the module let go of its stream, so this module needs a new activate
  // before another login.
  EXPECT_FALSE(c.login->xmppStream());
}

TEST_F(JQIMLoginManagerTest, NoStreamAndRefusedPassword) {
  auto rec = std::make_shared<StatusRecorder>();
  auto bare = JQIMLoginManagerImpl::initWithDelegate(rec);
  bare->loginWithUserName("x", "y");
  // No waiting here: the report is made inside the login call itself.
  ASSERT_EQ(rec->statuses.size(), 1u);
  EXPECT_EQ(rec->statuses[0], std::make_pair(101, std::string("xmppStream 不能为空")));

  ASSERT_TRUE(server->registerUser("bob", "right"));
  auto c = client();
  c.login->loginWithUserName("bob", "wrong");
  ASSERT_TRUE(waitFor([&] { return !c.rec->statuses.empty(); }));
  EXPECT_EQ(c.rec->statuses[0], std::make_pair(101, std::string("验证用户失败")));
  EXPECT_FALSE(c.login->isAuthenticate());
  EXPECT_FALSE(c.login->isConnect());
}

TEST_F(JQIMLoginManagerTest, RegistrationThenTheNameIsTaken) {
  // Clears an account that may be left under this name, since the first registration has to
  // succeed.
  server->removeUser("newbie");
  auto c = client();
  c.login->registerUser("newbie", "pw");
  ASSERT_TRUE(waitFor([&] { return !c.rec->statuses.empty(); }));
  EXPECT_EQ(c.rec->statuses[0], std::make_pair(109, std::string("用户注册成功")));
  EXPECT_FALSE(c.login->isRegister());

  auto again = client();
  again.login->registerUser("newbie", "pw");
  ASSERT_TRUE(waitFor([&] { return !again.rec->statuses.empty(); }));
  // Checks the code alone: 110 has two texts, depending on the form of the server's error, and the
  // event table below covers both.
  EXPECT_EQ(again.rec->statuses[0].first, 110);

  // A login with the same password shows that the account was really created.
  auto in = client();
  in.login->loginWithUserName("newbie", "pw");
  ASSERT_TRUE(waitFor([&] { return in.rec->has(0); }));
}

TEST_F(JQIMLoginManagerTest, SecondMobileLoginEndsTheFirstWith107) {
  ASSERT_TRUE(server->registerUser("dave", "pw"));
  auto a = client();
  a.login->loginWithUserName("dave", "pw");
  ASSERT_TRUE(waitFor([&] { return a.rec->has(0); }));
  // Both clients sign in with the resource "mobile", hence under the same full JID, and the server
  // ends the older session with a conflict.
  auto b = client();
  b.login->loginWithUserName("dave", "pw");
  // The two statuses reach different recorders in no fixed order, so both are awaited together.
  ASSERT_TRUE(waitFor([&] { return a.rec->has(107) && b.rec->has(0); }));
  EXPECT_EQ(a.rec->statuses.back().second, "账号在其它地方登录");
  EXPECT_FALSE(a.login->xmppStream());
  // The socket closes after the error has been reported, so this needs a wait of its own; c.stream
  // lives on in the Client although the module has dropped it.
  ASSERT_TRUE(waitFor([&] { return a.stream->isDisconnected(); }));
  clock.advance(30s);  // a reconnect due meanwhile would have started connecting by now
  EXPECT_TRUE(a.stream->isDisconnected());
  EXPECT_EQ(a.rec->count(0), 1u);  // never back on its own
}

TEST_F(JQIMLoginManagerTest, ReconnectsAfterADropButNeverAfterLogout) {
  ASSERT_TRUE(server->registerUser("erin", "pw"));
  auto c = client();
  c.login->loginWithUserName("erin", "pw");
  ASSERT_TRUE(waitFor([&] { return c.rec->has(0); }));

  c.stream->dropConnectionForTesting();
  ASSERT_TRUE(waitFor([&] { return c.rec->has(112); }));
  EXPECT_EQ(c.rec->statuses.back().second, "连接异常断开，请检查网络设置");
  // The facade says what the stream is: gone until the reconnect.
  EXPECT_FALSE(c.login->isConnect());
  EXPECT_FALSE(c.login->isAuthenticate());
  ASSERT_TRUE(waitFor([&] { return c.login->xmppReconnect()->isScheduled(); }));
  // 4.9 s is just short of the first delay: no try yet. The further 0.1 s makes 5 s and starts try
  // number 1.
  clock.advance(4900ms);
  EXPECT_EQ(c.login->xmppReconnect()->attempts(), 0u);
  EXPECT_TRUE(c.stream->isDisconnected());
  EXPECT_EQ(c.rec->count(0), 1u);
  clock.advance(100ms);
  EXPECT_EQ(c.login->xmppReconnect()->attempts(), 1u);
  ASSERT_TRUE(waitFor([&] { return c.rec->count(0) == 2; }));
  EXPECT_TRUE(c.login->isConnect());
  EXPECT_TRUE(c.login->isAuthenticate());

  // The server goes away (with its shutdown error, 102, or by closing, 100); the stream is
  // kept for its return.
  size_t before = c.rec->statuses.size();
  server->stop();
  // Compares with the count taken before the stop, because earlier statuses are still in the list.
  ASSERT_TRUE(waitFor([&] { return c.rec->statuses.size() > before; }));
  EXPECT_TRUE(c.rec->statuses.back().first == 102 || c.rec->statuses.back().first == 100);
  EXPECT_TRUE(c.login->xmppStream());
  // For as long as the server is down, neither connected nor signed in.
  ASSERT_TRUE(waitFor([&] { return !c.login->isConnect(); }));
  EXPECT_FALSE(c.login->isAuthenticate());
  // The server can come back without a race: the next try starts when the clock is advanced, not
  // while real time passes.
  ASSERT_TRUE(server->start());
  ASSERT_TRUE(waitFor([&] { return c.login->xmppReconnect()->isScheduled(); }));
  clock.advance(5s);
  ASSERT_TRUE(waitFor([&] { return c.rec->count(0) == 3; }));
  EXPECT_TRUE(c.login->isConnect());
  EXPECT_TRUE(c.login->isAuthenticate());

  c.login->loginOut();
  ASSERT_TRUE(waitFor([&] { return c.rec->has(106); }));
  EXPECT_EQ(c.rec->statuses.back().second, "退出成功");
  // The logout flag is cleared again once 106 is out, so a later disconnect is not taken for
  // another logout.
  EXPECT_FALSE(c.login->isLoginOut());
  ASSERT_TRUE(waitFor([&] { return c.stream->isDisconnected(); }));
  clock.advance(30s);  // a reconnect due meanwhile would have started connecting by now
  EXPECT_TRUE(c.stream->isDisconnected());
  EXPECT_EQ(c.rec->count(0), 3u);
}

// With the server gone the reconnect waits 5 s, then twice as long after each failed try,
// up to a minute; a try the user asks for comes at once. Back, the server takes the next
// try, and a later drop starts again at 5 s.
TEST_F(JQIMLoginManagerTest, ReconnectWaitsTwiceAsLongAfterEachFailedTryUpToAMinute) {
  ASSERT_TRUE(server->registerUser("fay", "pw"));
  auto c = client();
  c.login->loginWithUserName("fay", "pw");
  ASSERT_TRUE(waitFor([&] { return c.rec->has(0); }));
  auto r = c.login->xmppReconnect();
  server->stop();
  ASSERT_TRUE(waitFor([&] { return !c.login->isConnect() && r->isScheduled(); }));
  EXPECT_TRUE(r->isArmed());
  // The delay doubles from 5 to 40; the next would be 80 and is cut to 60, where it stays. Each
  // round checks that nothing happens 0.1 s early and that exactly one try follows on time.
  for (double wait : {5.0, 10.0, 20.0, 40.0, 60.0, 60.0}) {
    SCOPED_TRACE(wait);
    const size_t tries = r->attempts();
    EXPECT_DOUBLE_EQ(r->nextReconnectDelay(), wait);
    clock.advance(std::chrono::duration<double>(wait - 0.1));
    EXPECT_EQ(r->attempts(), tries);
    clock.advance(100ms);
    EXPECT_EQ(r->attempts(), tries + 1);
    // Refused: it waits again.
    ASSERT_TRUE(waitFor([&] { return r->isScheduled(); }));
  }
  const size_t tries = r->attempts();
  // Asked for during a wait, the try starts inside the call, so the counter has already moved on
  // the next line. Its failure does not shorten the delay, which stays at 60.
  EXPECT_TRUE(r->reconnectNow());
  EXPECT_EQ(r->attempts(), tries + 1);
  ASSERT_TRUE(waitFor([&] { return r->isScheduled(); }));
  EXPECT_DOUBLE_EQ(r->nextReconnectDelay(), 60);

  ASSERT_TRUE(server->start());
  clock.advance(60s);
  ASSERT_TRUE(waitFor([&] { return c.rec->count(0) == 2; }));
  EXPECT_TRUE(c.login->isAuthenticate());
  EXPECT_FALSE(r->reconnectNow()) << "nothing to bring back";
  c.stream->dropConnectionForTesting();
  ASSERT_TRUE(waitFor([&] { return r->isScheduled(); }));
  // The successful login in between has set the delay back from 60 to 5.
  EXPECT_DOUBLE_EQ(r->nextReconnectDelay(), 5);
  clock.advance(5s);
  ASSERT_TRUE(waitFor([&] { return c.rec->count(0) == 3; }));
}

TEST_F(JQIMLoginManagerTest, ConnectTimesOutAfterTenSeconds) {
  // A loopback listener that never accepts: the kernel completes the handshake and nobody
  // ever opens the stream. (An unroutable address is refused at once on some networks.)
  int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port is still 0, so the kernel picks a free one; getsockname below reads back which.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len), 0);
  // Closes the listener when the test returns, also through a failed ASSERT further down.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{silent};
  bundle.put("JQIMSDKConfiguration.xml", "<?xml version='1.0'?><config><item key='xmppUrl' value='127.0.0.1:" +
                                             std::to_string(ntohs(a.sin_port)) + "'/></config>");
  // The order counts: first the file with the silent port, then the reset, then the client, so the
  // connect goes to that port.
  JQIMSDKConfig::resetForTests();
  auto c = client();
  c.login->loginWithUserName("alice", "pw");
  clock.advance(10s);
  ASSERT_TRUE(waitFor([&] { return !c.rec->statuses.empty(); }));
  EXPECT_EQ(c.rec->statuses[0], std::make_pair(103, std::string("连接服务器超时")));
}

// The statuses of events the servers here cannot be made to send, fed to the module.
TEST(JQIMLoginManagerEvents, EveryDisconnectAndRefusalHasItsText) {
  struct Case {
    std::function<void(JQIMLoginManagerImpl&)> event;
    int32_t code;  // -1: nothing reported
    std::string text;
  };
  // Builds an event that passes a null stream, matching a module that was never activated and has
  // none. Without a code the disconnect carries no error at all.
  auto disconnect = [](std::optional<int64_t> code) {
    return [code](JQIMLoginManagerImpl& m) {
      std::optional<xmpp::XMPPError> err;
      if (code) err = xmpp::XMPPError{"any", *code, "x"};
      m.xmppStreamDidDisconnect(nullptr, err);
    };
  };
  auto refusal = [](const std::string& xml) {
    return [xml](JQIMLoginManagerImpl& m) { m.xmppStreamDidNotRegister(nullptr, xmpp::XMLElement::parse(xml)); };
  };
  // Codes without a status of their own, such as 7 and 99, fall back to 100. A disconnect without
  // an error, or with code 0, reports nothing. The "already registered" text needs both code 409
  // and a conflict element in the stanza namespace; with either missing the general text is used.
  const std::vector<Case> cases = {
      {disconnect(7), 100, "服务器连接异常"},
      {disconnect(99), 100, "服务器连接异常"},
      {disconnect(51), 108, "网络连接不可用，请检查网络设置"},
      {disconnect(60), 108, "网络连接不可用，请检查网络设置"},
      {disconnect(65), 108, "网络连接不可用，请检查网络设置"},
      {disconnect(57), 112, "连接异常断开，请检查网络设置"},
      {disconnect(61), 111, "连接被拒"},
      {disconnect(4), 113, "服务器操作超时断开"},
      {disconnect(std::nullopt), -1, ""},
      {disconnect(0), -1, ""},
      {refusal("<iq type='error'><error code='409'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"),
       110, "已经存在注册用户"},
      {refusal("<iq type='error'><error code='409'/></iq>"), 110, "用户注册失败"},
      {refusal("<iq type='error'><error code='400'><conflict/></error></iq>"), 110, "用户注册失败"},
      {[](JQIMLoginManagerImpl& m) {
         m.xmppStreamDidReceiveError(nullptr, xmpp::XMLElement::parse("<error><system-shutdown/></error>"));
       },
       102, "服务器异常，是否重新连接？"},
      {[](JQIMLoginManagerImpl& m) {
         m.xmppStreamDidReceiveError(nullptr, xmpp::XMLElement::parse("<error><conflict/></error>"));
       },
       107, "账号在其它地方登录"},
      {[](JQIMLoginManagerImpl& m) { m.xmppStreamConnectDidTimeout(nullptr); }, 103, "连接服务器超时"},
      {[](JQIMLoginManagerImpl& m) {
         // With the logout flag set, the same disconnect without an error that reports nothing
         // above becomes 106.
         m.setIsLoginOut(true);
         m.xmppStreamDidDisconnect(nullptr, std::nullopt);
       },
       106, "退出成功"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // A new module for each case, because it remembers events: after a stream error, for instance,
    // the following disconnect is kept quiet.
    auto rec = std::make_shared<StatusRecorder>();
    auto m = JQIMLoginManagerImpl::initWithDelegate(rec);
    cases[i].event(*m);
    if (cases[i].code < 0) {
      EXPECT_TRUE(rec->statuses.empty()) << i;
      continue;
    }
    // Exactly one status, so an event reported twice fails here too.
    ASSERT_EQ(rec->statuses.size(), 1u) << i;
    EXPECT_EQ(rec->statuses[0], std::make_pair(cases[i].code, cases[i].text)) << i;
  }
}

}  // namespace
