/*
 * Checks the client stream from outside: it drives connects, logins, sends and disconnects, and
 * reads the results from a listener that logs each callback as a short string. Most cases talk to
 * a shared XMPP server through a fixture; the connect time-out, keep-alive and closing cases use
 * bare loopback sockets, so that the test decides what the far end says. Callbacks arrive on the
 * main queue, which the test pumps while waiting, so the log needs no lock. Deadlines run on a
 * test clock moved by hand, usually to just short of the limit and then onto it. The reachability
 * probe is global, so a case that replaces it has to have it put back.
 */
#include "XMPPStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include <signal.h>

#include "ProsodyTestServer.h"
#include "TestServers.h"
#include "dispatch/Clock.h"
#include "foundation/FileManager.h"
#include "kvx_testing.h"
#include "kvx_test_queues.h"
#include "net/TestPeerProcess.h"

namespace xmpp {
namespace {

using namespace std::chrono_literals;

// Records every event on the main queue.
class Recorder : public XMPPStreamDelegate {
 public:
  // Grows for the recorder's whole life and is not cleared between steps. A wait for the second
  // occurrence of an event therefore has to use count(), as has() is already true from the first.
  std::vector<std::string> events;
  std::optional<XMPPError> lastDisconnectError;
  // Each holds the element of the latest callback of its kind, so a later iq replaces an earlier
  // one. Tests that expect a certain iq wait for its id and not just for a non-null value.
  XMLElementRef lastError, lastIQ, lastNotRegistered, lastFailed;
  // The answer given for each iq. False leaves the request to other listeners or to the stream's
  // own error reply; a test may flip it midway, as it is read on the main thread too.
  bool claimIQ = false;

  bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  size_t count(const std::string& e) const { return static_cast<size_t>(std::count(events.begin(), events.end(), e)); }

  void xmppStreamDidConnect(const XMPPStreamPtr&) override { events.push_back("connect"); }
  void xmppStreamDidSecure(const XMPPStreamPtr&) override { events.push_back("secure"); }
  void xmppStreamConnectDidTimeout(const XMPPStreamPtr&) override { events.push_back("timeout"); }
  void xmppStreamDidAuthenticate(const XMPPStreamPtr&) override { events.push_back("auth"); }
  void xmppStreamDidNotAuthenticate(const XMPPStreamPtr&, const XMLElementRef&) override { events.push_back("noauth"); }
  void xmppStreamDidRegister(const XMPPStreamPtr&) override { events.push_back("register"); }
  void xmppStreamDidNotRegister(const XMPPStreamPtr&, const XMLElementRef& e) override {
    lastNotRegistered = e;
    events.push_back("noregister");
  }
  void xmppStreamDidReceiveError(const XMPPStreamPtr&, const XMLElementRef& e) override {
    lastError = e;
    events.push_back("error");
  }
  bool xmppStreamDidReceiveIQ(const XMPPStreamPtr&, const XMLElementRef& iq) override {
    lastIQ = iq;
    events.push_back("iq");
    return claimIQ;
  }
  void xmppStreamDidReceiveMessage(const XMPPStreamPtr&, const XMLElementRef&) override { events.push_back("message"); }
  void xmppStreamDidSendMessage(const XMPPStreamPtr&, const XMLElementRef&) override { events.push_back("sent"); }
  void xmppStreamDidSendIQ(const XMPPStreamPtr&, const XMLElementRef&) override { events.push_back("sentiq"); }
  // The error code becomes part of the event name, so one string match checks both that the send
  // failed and why: code 1 is logged as "notsent:1".
  void xmppStreamDidFailToSendMessage(const XMPPStreamPtr&, const XMLElementRef& e, const XMPPError& err) override {
    lastFailed = e;
    events.push_back("notsent:" + std::to_string(err.code));
  }
  void xmppStreamDidFailToSendIQ(const XMPPStreamPtr&, const XMLElementRef&, const XMPPError& err) override {
    events.push_back("iqnotsent:" + std::to_string(err.code));
  }
  void xmppStreamDidFailToSendPresence(const XMPPStreamPtr&, const XMLElementRef&, const XMPPError& err) override {
    events.push_back("presencenotsent:" + std::to_string(err.code));
  }
  void xmppStreamDidDisconnect(const XMPPStreamPtr&, const std::optional<XMPPError>& err) override {
    lastDisconnectError = err;
    events.push_back("disconnect");
  }
};

// Pumps the main loop, which is what lets the recorder's callbacks run at all; a plain sleep would
// see no events. Gives up after 15 seconds and returns false, so callers must check the result.
bool waitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 15s); }

// Fixture for the cases against the shared server. Accounts made by one test can still exist in
// the next, so tests register what they need, and remove first what must not exist yet.
class XMPPStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = ProsodyTestServer::shared();
    // A machine where the server cannot run skips these tests instead of failing them. TearDown
    // still runs after a skip, which is harmless as no stream has been made by then.
    if (!server->running()) GTEST_SKIP() << server->lastError();
    // Opens the send gate for a loopback host, so that sends do not depend on the real network of
    // the machine. Tests of the gate put their own probe in its place.
    XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override {
    // Closes streams that a failed assertion left open, so that none stays signed in on the shared
    // server when the next test starts.
    for (auto& s : streams) s->disconnect();
    XMPPStream::resetReachabilityProbe();
  }

  // Builds a stream ready to connect but does not connect it, so a test can still change the port
  // or the policy. With anchors false the policy names no authority, and the test server's
  // certificate cannot be verified; TLS stays required in both cases.
  std::pair<XMPPStreamPtr, std::shared_ptr<Recorder>> make(const std::string& user, bool anchors = true) {
    auto s = XMPPStream::create();
    auto r = std::make_shared<Recorder>();
    s->addDelegate(r, gcd::mainQueue());
    s->setHostName("127.0.0.1");
    s->setHostPort(server->port());
    s->setMyJID(XMPPJID::jidWithUser(user, server->domain(), "mobile"));
    XMPPSecurityPolicy p;
    if (anchors) p.anchorCertificates = {server->caCertificate()};
    s->setSecurityPolicy(p);
    // The fixture keeps a reference to stream and recorder, so both outlive the pair returned
    // here, even when the test overwrites that pair.
    streams.push_back(s);
    recorders.push_back(r);
    return {s, r};
  }

  // Connected and authenticated as user.
  std::pair<XMPPStreamPtr, std::shared_ptr<Recorder>> login(const std::string& user, const std::string& pw) {
    auto made = make(user);
    auto& s = made.first;
    auto& r = made.second;
    // Uses EXPECT throughout because the ASSERT macros return without a value and so cannot stand
    // in a function that returns a pair. After a failed step the function carries on, and callers
    // check the recorder themselves.
    EXPECT_TRUE(s->connectWithTimeout(10));
    // Waiting for either outcome ends the wait as soon as the connection fails, instead of running
    // into the 15-second limit. The wait for "auth" or "noauth" below works alike, which lets the
    // wrong-password test use this helper too.
    EXPECT_TRUE(waitFor([&] { return r->has("connect") || r->has("disconnect"); }));
    XMPPError err;
    EXPECT_TRUE(s->authenticateWithPassword(pw, &err)) << err.description;
    EXPECT_TRUE(waitFor([&] { return r->has("auth") || r->has("noauth"); }));
    return {s, r};
  }

  // Declared first and therefore destroyed last: the fixture's own references to streams and
  // recorders are dropped while the test clock is still in force.
  gcd::TestClockScope clock;
  ProsodyTestServer* server = nullptr;
  std::vector<XMPPStreamPtr> streams;
  std::vector<std::shared_ptr<Recorder>> recorders;
};

TEST_F(XMPPStreamTest, StartTlsThenScramThenBindsTheMobileResource) {
  ASSERT_TRUE(server->registerUser("alice", "secret"));
  auto srPair = make("alice");
  auto& s = srPair.first;
  auto& r = srPair.second;
  XMPPError err;
  // Tried before connecting on purpose: the call must refuse at once with code 1 and its exact
  // text, and must not spoil the connect that follows.
  EXPECT_FALSE(s->authenticateWithPassword("secret", &err));
  EXPECT_EQ(err.code, 1);
  EXPECT_EQ(err.description, "Please wait until the stream is connected.");
  ASSERT_TRUE(s->connectWithTimeout(10, &err)) << err.description;
  ASSERT_TRUE(waitFor([&] { return r->has("connect"); }));
  EXPECT_TRUE(s->isSecure());
  EXPECT_TRUE(r->has("secure"));
  // The login type "2" is passed although SCRAM is expected to win. It travels only with PLAIN, so
  // here it must neither change the mechanism nor disturb the login.
  ASSERT_TRUE(s->authenticateWithPassword("secret", "2", &err)) << err.description;
  ASSERT_TRUE(waitFor([&] { return r->has("auth"); }));
  EXPECT_EQ(s->lastAuthMechanism(), AuthMechanism::ScramSha1);
  EXPECT_TRUE(s->isAuthenticated());
  EXPECT_EQ(s->myJID()->full(), "alice@" + server->domain() + "/mobile");
  // A second connect on a live stream is refused at once, and the existing session is not
  // replaced.
  EXPECT_FALSE(s->connectWithTimeout(10, &err));
}

TEST_F(XMPPStreamTest, WrongPasswordIsRefused) {
  ASSERT_TRUE(server->registerUser("bob", "right"));
  auto srPair = login("bob", "wrong");
  auto& s = srPair.first;
  auto& r = srPair.second;
  EXPECT_TRUE(r->has("noauth"));
  EXPECT_FALSE(s->isAuthenticated());
  // A refused password ends the attempt but not the connection, so the owner can try again on the
  // same stream.
  EXPECT_TRUE(s->isConnected());
}

TEST_F(XMPPStreamTest, CertificateNotFromTheTrustedAuthorityEndsTheConnection) {
  auto srPair = make("alice", /*anchors=*/false);
  auto& s = srPair.first;
  auto& r = srPair.second;
  ASSERT_TRUE(s->connectWithTimeout(10));
  ASSERT_TRUE(waitFor([&] { return r->has("disconnect"); }));
  // The certificate is checked before the stream reports itself connected, so a listener is not
  // told it may authenticate over a connection that is then torn down.
  EXPECT_FALSE(r->has("connect"));
  ASSERT_TRUE(r->lastDisconnectError);
  EXPECT_EQ(r->lastDisconnectError->domain, net::kTlsErrorDomain);
}

// A CA named by file is read when TLS starts, not when the policy is set (a server on this
// machine may still be writing it then); one that cannot be read then adds nothing.
TEST_F(XMPPStreamTest, AnAnchorFileIsReadWhenTlsStarts) {
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written ? "written after the policy was set" : "never written");
    const auto path = kvx::testing::appHome() / (written ? "ca-late.pem" : "ca-absent.pem");
    auto [s, r] = make("alice", /*anchors=*/false);
    XMPPSecurityPolicy p;
    p.anchorFiles = {path.string()};
    // Replaces the policy set by make() while the file does not exist yet. Reading the file at
    // this point would find nothing, and the first round would then fail its handshake.
    s->setSecurityPolicy(p);
    if (written) {
      const auto ca = server->caCertificate();
      ASSERT_TRUE(ns::writeFile(path.string(), std::string_view(reinterpret_cast<const char*>(ca.data()), ca.size())));
    }
    ASSERT_TRUE(s->connectWithTimeout(10));
    ASSERT_TRUE(waitFor([&] { return r->has("connect") || r->has("disconnect"); }));
    EXPECT_EQ(r->has("connect"), written);
    EXPECT_EQ(s->isSecure(), written);
    if (!written) {
      ASSERT_TRUE(r->lastDisconnectError);
      EXPECT_EQ(r->lastDisconnectError->domain, net::kTlsErrorDomain);
    }
  }
}

TEST_F(XMPPStreamTest, RegistrationAndItsConflict) {
  // The account may be left from an earlier run against the same server; without this the first
  // registration could already meet the conflict meant for the second.
  server->removeUser("carol");
  auto srPair = make("carol");
  auto& s = srPair.first;
  auto& r = srPair.second;
  ASSERT_TRUE(s->connectWithTimeout(10));
  ASSERT_TRUE(waitFor([&] { return r->has("connect"); }));
  EXPECT_TRUE(s->supportsInBandRegistration());
  ASSERT_TRUE(s->registerWithPassword("pw1"));
  ASSERT_TRUE(waitFor([&] { return r->has("register") || r->has("noregister"); }));
  EXPECT_TRUE(r->has("register"));
  ASSERT_TRUE(s->registerWithPassword("pw2"));
  // Waits for "noregister" alone: "register" is still in the log from the first attempt, so a wait
  // for either would return before the second answer came.
  ASSERT_TRUE(waitFor([&] { return r->has("noregister"); }));
  auto error = r->lastNotRegistered->elementForName("error");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->elementForName("conflict"));
  // The refused registration must not have changed the account: "pw1" still signs in, on the same
  // stream that was just told of the conflict.
  ASSERT_TRUE(s->authenticateWithPassword("pw1"));
  ASSERT_TRUE(waitFor([&] { return r->has("auth") || r->has("noauth"); }));
  EXPECT_TRUE(r->has("auth"));
}

TEST_F(XMPPStreamTest, SecondMobileLoginEndsTheFirstWithConflict) {
  ASSERT_TRUE(server->registerUser("dave", "pw"));
  auto araPair = login("dave", "pw");  // the first stream stays open in the pair
  auto& ra = araPair.second;
  // Both logins bind the resource "mobile", so they claim the same full JID. The server keeps the
  // newer session and ends the older one with a conflict error.
  auto brbPair = login("dave", "pw");
  auto& b = brbPair.first;
  auto& rb = brbPair.second;
  ASSERT_TRUE(waitFor([&] { return ra->has("error") && ra->has("disconnect"); }));
  EXPECT_TRUE(ra->lastError->elementForName("conflict"));
  EXPECT_TRUE(rb->has("auth"));
  EXPECT_TRUE(b->isAuthenticated());
}

TEST_F(XMPPStreamTest, PingsAreAnsweredAndUnclaimedRequestsGetAnError) {
  ASSERT_TRUE(server->registerUser("erin", "pw"));
  ASSERT_TRUE(server->registerUser("frank", "pw"));
  auto araPair = login("erin", "pw");
  auto& a = araPair.first;
  auto& ra = araPair.second;
  auto brbPair = login("frank", "pw");
  auto& b = brbPair.first;
  auto& rb = brbPair.second;
  auto ping = std::make_shared<XMPPPing>(gcd::mainQueue());
  // The module is a second listener beside the recorder. It claims the ping, so the recorder's
  // false does not lead to an error reply for it.
  ping->activate(a);
  // The full JID, with its resource, makes the server pass the request on to this client. A get
  // sent to the bare JID would be answered by the server on the user's behalf.
  const std::string to = a->myJID()->full();

  auto p = makeIQ("get", "p1", to);
  p->addChild(XMLElement::elementWithName("ping", "urn:xmpp:ping"));
  b->sendElement(p);
  ASSERT_TRUE(waitFor([&] { return rb->lastIQ && rb->lastIQ->attributeStringValue("id") == "p1"; }));
  EXPECT_EQ(rb->lastIQ->attributeStringValue("type"), "result");

  // Neither the ping module nor the recorder claims this namespace, so the stream itself has to
  // answer, with the same id and service-unavailable.
  auto q = makeIQ("get", "q1", to);
  q->addChild(XMLElement::elementWithName("query", "jabber:iq:expand:unknown"));
  b->sendElement(q);
  ASSERT_TRUE(waitFor([&] { return rb->lastIQ && rb->lastIQ->attributeStringValue("id") == "q1"; }));
  EXPECT_EQ(rb->lastIQ->attributeStringValue("type"), "error");
  EXPECT_TRUE(rb->lastIQ->elementForName("error")->elementForName("service-unavailable"));
  EXPECT_TRUE(ra->has("iq"));  // the listener saw it, but did not claim it

  ra->claimIQ = true;
  auto c = makeIQ("get", "c1", to);
  c->addChild(XMLElement::elementWithName("query", "jabber:iq:expand:claimed"));
  b->sendElement(c);
  ASSERT_TRUE(waitFor([&] { return ra->lastIQ && ra->lastIQ->attributeStringValue("id") == "c1"; }));
  // A claimed request gets no answer from the stream: a later ping still comes back first.
  auto p2 = makeIQ("get", "p2", to);
  p2->addChild(XMLElement::elementWithName("ping", "urn:xmpp:ping"));
  b->sendElement(p2);
  ASSERT_TRUE(waitFor([&] { return rb->lastIQ && rb->lastIQ->attributeStringValue("id") == "p2"; }));
}

// A server that stops answering keeps its socket open: only an unanswered ping tells it.
TEST_F(XMPPStreamTest, APingTheHungServerLeavesUnansweredEndsTheConnectionAsAReadTimeOut) {
  ASSERT_TRUE(server->registerUser("gina", "pw"));
  auto [s, r] = login("gina", "pw");
  ASSERT_TRUE(s->isAuthenticated());
  // The keep-alive interval is longer than the answer deadline, so in the 10 seconds the clock
  // moves below the only ping at stake is the one sent by hand.
  s->setKeepAliveInterval(30);
  s->setAnswerTimeout(10);
  // Three states: -1 while no answer is known, 1 for answered, 0 for a connection that ended
  // first. Atomic because the callback runs on the stream's queue while the test reads it on the
  // main thread.
  std::atomic<int> answered{-1};
  // A first ping to the running server shows that pings do get answered here, so the failure of
  // the second can be put down to the halted process.
  s->pingServer([&](bool ok) { answered = ok ? 1 : 0; });
  ASSERT_TRUE(waitFor([&] { return answered.load() == 1; }));

  // Wakes the server on every way out of the test, a failed assertion included. The process is
  // shared, and left stopped it would hang the tests that follow. It is set up before the stop
  // signal, as waking a running process does no harm.
  struct Woken {
    pid_t pid;
    ~Woken() { ::kill(pid, SIGCONT); }
  } woken{server->pid()};
  ASSERT_EQ(::kill(server->pid(), SIGSTOP), 0);
  answered = -1;
  s->pingServer([&](bool ok) { answered = ok ? 1 : 0; });
  // Not answered: the connection stays until the deadline, and ends at it.
  clock.advance(9s);
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_FALSE(r->has("disconnect"));
  EXPECT_EQ(answered.load(), -1);
  // 9 s and 1 s make up the 10-second deadline exactly. The connection then ends, and the waiting
  // callback is told false instead of being dropped.
  clock.advance(1s);
  ASSERT_TRUE(waitFor([&] { return r->has("disconnect") && answered.load() != -1; }));
  EXPECT_EQ(answered.load(), 0);
  ASSERT_TRUE(r->lastDisconnectError);
  EXPECT_EQ(r->lastDisconnectError->code, 4);
}

TEST_F(XMPPStreamTest, SendGateWritesOnlyWhileConnectedAndReachable) {
  ASSERT_TRUE(server->registerUser("gina", "pw"));
  auto srPair = make("gina");
  auto& s = srPair.first;
  auto& r = srPair.second;
  // Sent on a stream that has not been connected: the message is reported as failed with code 1,
  // not queued for later.
  s->sendElement(XMLElement::elementWithName("message"));
  ASSERT_TRUE(waitFor([&] { return r->has("notsent:1"); }));

  // The names s and r are references into the pair, so this replaces both with a signed-in stream
  // and a new, empty recorder. The "notsent:1" logged above is therefore not mistaken for the one
  // awaited below.
  std::tie(s, r) = login("gina", "pw");
  auto msg = XMLElement::elementWithName("message");
  // Addressed to the sender itself, so one stream shows both halves: "sent" once the bytes are
  // written and "message" when the server has passed it back.
  msg->addAttribute("to", s->myJID()->full());
  msg->addAttribute("type", "chat");
  msg->addChild(XMLElement::elementWithName("body", "", "hello"));
  s->sendElement(msg);
  ASSERT_TRUE(waitFor([&] { return r->has("sent") && r->has("message"); }));

  bool reachable = false;
  // The probe refers to a local variable, so it must not outlive this test: it is replaced below,
  // and TearDown resets it if an assertion fails before that.
  XMPPStream::setReachabilityProbe([&](const std::string&) { return std::optional<bool>(reachable); });
  s->sendElement(msg);
  s->sendElement(makeIQ("get", "x"));
  s->sendElement(makePresence());
  s->sendElement(XMLElement::elementWithName("r", "urn:xmpp:sm:3"));  // neither: dropped unreported
  ASSERT_TRUE(waitFor([&] { return r->has("notsent:1") && r->has("iqnotsent:1") && r->has("presencenotsent:1"); }));
  // Still the one message from before the host became unreachable; the second was reported as
  // failed and not written.
  EXPECT_EQ(r->count("sent"), 1u);
  gcd::sync(s->xmppQueue(), [] {});  // the dropped element has asked the probe too, before it changes

  testing::internal::CaptureStdout();
  // An empty optional means the flags could not be read, which counts as unreachable. The printed
  // text is compared to the letter, so rewording it in the stream breaks this test.
  XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(); });
  EXPECT_FALSE(s->connectedToNetWork());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error. Count not recover network reachability flags\n");

  // The receipt form asks only whether the stream is connected.
  std::shared_ptr<XMPPElementReceipt> receipt;
  // The probe still reports unreadable flags at this point, so the plain form would refuse. This
  // write going through, as the second "sent", shows that the receipt form does not ask the probe.
  s->sendElement(msg, &receipt);
  ASSERT_TRUE(waitFor([&] { return receipt->isSent() && r->count("sent") == 2; }));
}

TEST_F(XMPPStreamTest, ConnectTimesOutOnTheDispatchClock) {
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(4, &port);  // accepts, never answers
  ASSERT_GE(fd, 0);
  auto srPair = make("alice");
  auto& s = srPair.first;
  auto& r = srPair.second;
  s->setHostPort(port);
  ASSERT_TRUE(s->connectWithTimeout(10));  // the time-out is set before it returns
  clock.advance(9s);
  // Runs what is already queued for the main thread, so that a time-out reported too early would
  // be in the log before its absence is checked.
  gcd::drainMainQueue();
  EXPECT_FALSE(r->has("timeout"));
  clock.advance(1s);
  ASSERT_TRUE(waitFor([&] { return r->has("timeout") && r->has("disconnect"); }));
  // Running out of time is told by its own event; the disconnect that follows carries no error, so
  // a listener cannot tell the two apart by the error alone.
  EXPECT_FALSE(r->lastDisconnectError);
  ::close(fd);
}

TEST_F(XMPPStreamTest, ReconnectsAfterTheServerWentAwayNeverAfterBeingTold) {
  ASSERT_TRUE(server->registerUser("hank", "pw"));
  auto srPair = login("hank", "pw");
  auto& s = srPair.first;
  auto& r = srPair.second;
  ASSERT_TRUE(r->has("auth"));
  auto reconnect = std::make_shared<XMPPReconnect>(gcd::mainQueue());
  reconnect->activate(s);
  // Activated after the connect: a drop now has no connection it knew to restore.
  s->dropConnectionForTesting();
  ASSERT_TRUE(waitFor([&] { return r->has("disconnect"); }));
  ASSERT_TRUE(r->lastDisconnectError);
  EXPECT_EQ(r->lastDisconnectError->code, 57);
  EXPECT_EQ(reconnect->attempts(), 0u);  // not connected while it listened: nothing to restore
  // Connected by hand while the module listens, which arms it: from here on a drop is one it has
  // to repair.
  EXPECT_TRUE(s->connectWithTimeout(10));
  ASSERT_TRUE(waitFor([&] { return r->count("connect") == 2; }));

  server->stop();
  // Down, it keeps its port: no server of another program can take it before the restart.
  EXPECT_FALSE(net::testing::loopbackPortFree(server->port()));
  ASSERT_TRUE(waitFor([&] { return r->count("disconnect") == 2; }));
  EXPECT_TRUE(r->has("error"));  // the server's shutdown
  // The server is back before the clock moves, so the first automatic attempt can succeed and the
  // count stays at exactly one.
  EXPECT_TRUE(server->start());
  // What the drop set off has run, and what is due now has fired: still no attempt.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  clock.advance(0s);
  EXPECT_EQ(reconnect->attempts(), 0u);
  // The default first wait is 5 seconds. Moving the clock by that much fires one attempt, which
  // gives the third connect.
  clock.advance(5s);
  ASSERT_TRUE(waitFor([&] { return r->count("connect") == 3; }));
  EXPECT_EQ(reconnect->attempts(), 1u);

  // Told to go: never reconnected.
  s->disconnect();
  ASSERT_TRUE(waitFor([&] { return r->count("disconnect") == 3; }));
  // Six times the first wait of 5 seconds, so an attempt wrongly scheduled after the owner's
  // disconnect would have come due.
  clock.advance(30s);  // an attempt due meanwhile has been counted by now
  EXPECT_EQ(reconnect->attempts(), 1u);
  EXPECT_TRUE(s->isDisconnected());
}

}  // namespace
}  // namespace xmpp

namespace xmpp {
namespace {

// A bare server without TLS: header and features, then it only listens.
TEST(XMPPStreamKeepAlive, WhitespaceAfterEachQuietInterval) {
  gcd::TestClockScope clock;
  // Guards the received text, which the peer's handler appends to while the test reads it. These
  // three are declared before the server so that they are destroyed after it.
  std::mutex mu;
  std::string received;
  std::atomic<bool> finished{false};  // the peer has read all it will
  net::testing::LoopbackServer srv([&](int fd) {
    char buf[4096];
    bool greeted = false;
    // Sets the flag when the handler ends by any path: end of input, a read error, or 5 seconds
    // without data. Once it is set, the received text no longer changes.
    struct Finish {
      std::atomic<bool>& flag;
      ~Finish() { flag = true; }
    } finish{finished};
    while (net::testing::waitReadable(fd, 5000)) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) return;
      {
        std::lock_guard<std::mutex> l(mu);
        received.append(buf, static_cast<size_t>(n));
      }
      if (!greeted) {
        greeted = true;
        // The features element is empty: no STARTTLS and no mechanisms. That is why the policy
        // below has to give up TLS, and why the login attempt later finds nothing to use.
        net::testing::sendAll(fd, std::string("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/"
                                              "streams' id='k' version='1.0'><stream:features/>"));
      }
    }
  });
  auto s = XMPPStream::create();
  auto r = std::make_shared<Recorder>();
  s->addDelegate(r, gcd::mainQueue());
  s->setHostName("127.0.0.1");
  s->setHostPort(srv.port());
  s->setMyJID(XMPPJID::jidWithUser("alice", "im.kvx.test", "mobile"));
  XMPPSecurityPolicy p;
  p.requireTLS = false;
  s->setSecurityPolicy(p);
  s->setKeepAliveInterval(30);
  ASSERT_TRUE(s->connectWithTimeout(10));
  ASSERT_TRUE(waitFor([&] { return r->has("connect"); }));
  // Yields what was written after the last tag, which is the keep-alive whitespace alone. With no
  // '>' received yet, npos + 1 wraps to 0 and the whole text is returned.
  auto tail = [&] {
    std::lock_guard<std::mutex> l(mu);
    return received.substr(received.rfind('>') + 1);
  };
  EXPECT_EQ(tail(), "");
  clock.advance(29s);
  EXPECT_EQ(tail(), "");  // proven in full once the peer has read everything, below
  clock.advance(1s);
  ASSERT_TRUE(waitFor([&] { return tail() == " "; }));
  clock.advance(30s);
  ASSERT_TRUE(waitFor([&] { return tail() == "  "; }));
  // A server that offers no mechanism at all.
  XMPPError err;
  EXPECT_FALSE(s->authenticateWithPassword("pw", &err));
  EXPECT_EQ(err.code, 4);
  EXPECT_EQ(err.description, "No suitable authentication method found");
  s->disconnect();
  ASSERT_TRUE(waitFor([&] { return r->has("disconnect"); }));
  // Everything the client wrote is in: one space after each quiet 30 s, none earlier.
  ASSERT_TRUE(waitFor([&] { return finished.load(); }));
  std::string all;
  {
    std::lock_guard<std::mutex> l(mu);
    all = received;
  }
  const std::string closing = "</stream:stream>";
  // A closing tag written on disconnect would hold the last '>' and hide the spaces before it, so
  // it is cut off first. The check then expects exactly two spaces, for the pings at 30 s and 60
  // s; it also shows that the refused login wrote no element after them.
  if (all.size() >= closing.size() && all.compare(all.size() - closing.size(), closing.size(), closing) == 0)
    all.resize(all.size() - closing.size());
  EXPECT_EQ(all.substr(all.rfind('>') + 1), "  ");
}

// A bare server that, once it reads the client's closing tag, still sends a message and
// then ends its own stream or stays silent.
TEST(XMPPStreamClosing, WhatTheServerSendsBeforeItsEndIsDeliveredAndASilentServerIsCutOff) {
  for (bool serverEnds : {true, false}) {
    SCOPED_TRACE(serverEnds ? "the server ends its stream" : "the server stays silent");
    gcd::TestClockScope clock;
    std::mutex mu;
    std::string received;
    std::atomic<bool> eof{false};
    net::testing::LoopbackServer srv([&](int fd) {
      char buf[4096];
      bool greeted = false, answered = false;
      while (net::testing::waitReadable(fd, 30000)) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
          eof = true;
          return;
        }
        // The closing tag may arrive split over several reads, so the search runs over everything
        // received so far and not just the latest piece.
        std::string all;
        {
          std::lock_guard<std::mutex> l(mu);
          received.append(buf, static_cast<size_t>(n));
          all = received;
        }
        if (!greeted) {
          greeted = true;
          net::testing::sendAll(fd, std::string("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/"
                                                "streams' id='c' version='1.0'><stream:features/>"));
        }
        // The message is sent once only, after the client has said it is finished. This is the
        // crossing case: a stanza already on its way when the client closes.
        if (!answered && all.find("</stream:stream>") != std::string::npos) {
          answered = true;
          net::testing::sendAll(fd, std::string("<message from='bob@im.kvx.test/peer' to='alice@im.kvx.test/mobile' "
                                                "id='crossing'><body>hi</body></message>") +
                                        (serverEnds ? "</stream:stream>" : ""));
        }
      }
    });
    auto s = XMPPStream::create();
    auto r = std::make_shared<Recorder>();
    s->addDelegate(r, gcd::mainQueue());
    s->setHostName("127.0.0.1");
    s->setHostPort(srv.port());
    s->setMyJID(XMPPJID::jidWithUser("alice", "im.kvx.test", "mobile"));
    XMPPSecurityPolicy p;
    p.requireTLS = false;
    s->setSecurityPolicy(p);
    // With the host reported as reachable, the "notsent:1" expected below can come only from the
    // stream being in its closing state.
    XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
    ASSERT_TRUE(s->connectWithTimeout(10));
    ASSERT_TRUE(waitFor([&] { return r->has("connect"); }));

    s->disconnectAfterSending();
    // Nothing goes after the closing tag: a message is reported as not sent.
    auto late = XMLElement::elementWithName("message");
    late->addAttribute("to", "bob@im.kvx.test");
    s->sendElement(late);
    // The two events show that closing works in one direction: outgoing stanzas are refused while
    // incoming ones still reach the listener.
    ASSERT_TRUE(waitFor([&] { return r->has("message") && r->has("notsent:1"); }));
    if (!serverEnds) {
      // The dispatch clock has not moved: the stream is still waiting for the server's end.
      EXPECT_FALSE(r->has("disconnect"));
      EXPECT_FALSE(eof);
      // Moves the clock by exactly the closing time-out, 5 seconds unless set, after which the
      // stream stops waiting and closes the socket itself.
      clock.advance(std::chrono::duration<double>(s->closingTimeout()));
    }
    // Waits for the peer's end of input as well, since after it nothing more is appended and the
    // check on the last bytes sees the complete text.
    ASSERT_TRUE(waitFor([&] { return r->has("disconnect") && eof.load(); }));
    // The message after << is evaluated only when the check fails, so the empty optional of a
    // passing run is not dereferenced.
    EXPECT_FALSE(r->lastDisconnectError) << r->lastDisconnectError->description;
    // The message came before the disconnect, and the closing tag was the last thing written.
    auto at = [&](const std::string& e) { return std::find(r->events.begin(), r->events.end(), e) - r->events.begin(); };
    EXPECT_LT(at("message"), at("disconnect"));
    std::lock_guard<std::mutex> l(mu);
    EXPECT_TRUE(received.ends_with("</stream:stream>")) << received;
    XMPPStream::resetReachabilityProbe();
  }
}

}  // namespace
}  // namespace xmpp
