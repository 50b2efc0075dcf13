/*
 * Drives XMPPRoom against a running Prosody server, with real logins and two users where one must
 * see the other. Peers record raw stanzas and RoomEvents records what the room reports, so a case
 * can compare both sides. Stream and room callbacks arrive on the main queue, so each case sends
 * something and then runs the main loop until the expected record appears. The fixture clears the
 * server's data first, and owns the peers and rooms until the case ends.
 */
#include "XMPPRoom.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ProsodyTestServer.h"
#include "dispatch/Clock.h"

namespace xmpp {
namespace {

using namespace std::chrono_literals;

// Runs the main loop while waiting; merely sleeping would keep the callbacks that change the
// condition from being called. After 15 seconds the wait gives up and the caller's check fails.
bool roomWaitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 15s); }

// A logged-in user with presence sent, keeping every stanza that reaches it.
class RoomPeer : public XMPPStreamDelegate {
 public:
  XMPPStreamPtr stream = XMPPStream::create();
  std::string password;
  bool authenticated = false;
  std::vector<XMLElementRef> messages, presences;
  // Login is a chain of callbacks: connecting leads to the password, and authentication to the
  // first presence.
  void xmppStreamDidConnect(const XMPPStreamPtr& s) override { s->authenticateWithPassword(password); }
  void xmppStreamDidAuthenticate(const XMPPStreamPtr& s) override {
    authenticated = true;
    // The presence makes this client available, so that messages to the user's bare address, like
    // the invitations below, are delivered to it.
    s->sendElement(makePresence());
  }
  void xmppStreamDidReceiveMessage(const XMPPStreamPtr&, const XMLElementRef& m) override { messages.push_back(m); }
  void xmppStreamDidReceivePresence(const XMPPStreamPtr&, const XMLElementRef& p) override { presences.push_back(p); }
};

// Keeps events in the order they were told, so a case can check the sequence as well as the
// number.
class RoomEvents : public XMPPRoomDelegate {
 public:
  std::vector<std::string> events;
  std::vector<XMLElementRef> configured;
  std::vector<std::pair<std::string, std::string>> messages;  // occupant, body
  size_t count(const std::string& e) const { return size_t(std::count(events.begin(), events.end(), e)); }
  void xmppRoomDidCreate(XMPPRoom&) override { events.push_back("created"); }
  void xmppRoomDidJoin(XMPPRoom&) override { events.push_back("joined"); }
  void xmppRoomDidLeave(XMPPRoom&) override { events.push_back("left"); }
  void xmppRoomDidConfigure(XMPPRoom&, const XMLElementRef& iq) override {
    events.push_back("configured");
    configured.push_back(iq);
  }
  void xmppRoomDidReceiveMessage(XMPPRoom&, const XMLElementRef& m, const std::string& occupant) override {
    // The body is used without a check because the room reports only messages that have one.
    messages.emplace_back(occupant, m->elementForName("body")->stringValue());
  }
};

class XMPPRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = ProsodyTestServer::shared();
    // Without a running server the cases are skipped rather than failed, with the server's error
    // as the reason.
    if (!server->running()) GTEST_SKIP() << server->lastError();
    // Reachability is fixed to true so that the result doesn't depend on the network state of the
    // machine. The probe is shared by all streams, so TearDown has to reset it.
    XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
    // The cases make persistent rooms under fixed names: each starts without the rooms of
    // an earlier case (or an earlier repetition of itself).
    server->clearUserData();
    for (const char* u : {"ralice", "rbob"}) ASSERT_TRUE(server->registerUser(u, "pw"));
  }
  void TearDown() override {
    // Disconnecting here ends the sessions before the next case clears the server's data.
    for (auto& p : peers) p->stream->disconnect();
    XMPPStream::resetReachabilityProbe();
  }
  std::shared_ptr<RoomPeer> login(const std::string& user) {
    auto p = std::make_shared<RoomPeer>();
    p->password = "pw";
    p->stream->addDelegate(p, gcd::mainQueue());
    p->stream->setHostName("127.0.0.1");
    p->stream->setHostPort(server->port());
    // The address carries the server's domain while the connection goes to the local host and port
    // set above.
    p->stream->setMyJID(XMPPJID::jidWithUser(user, server->domain(), "mobile"));
    XMPPSecurityPolicy policy;
    policy.anchorCertificates = {server->caCertificate()};
    p->stream->setSecurityPolicy(policy);
    // These are EXPECT and not ASSERT because a fatal assertion can't be used in a function that
    // returns a value. After a failed login the peer is still returned, and a later wait in the
    // case fails.
    EXPECT_TRUE(p->stream->connectWithTimeout(10));
    EXPECT_TRUE(roomWaitFor([&] { return p->authenticated; }));
    peers.push_back(p);
    return p;
  }
  std::pair<std::shared_ptr<XMPPRoom>, std::shared_ptr<RoomEvents>> room(const std::shared_ptr<RoomPeer>& p,
                                                                          const std::string& id) {
    auto r = std::make_shared<XMPPRoom>(*XMPPJID::jidWithString(id + "@conference." + server->domain()),
                                        gcd::mainQueue());
    auto e = std::make_shared<RoomEvents>();
    r->activate(p->stream);
    // The room refers to its listener only weakly, so the caller must keep the returned events
    // object; the room itself is kept in rooms.
    r->addDelegate(e, gcd::mainQueue());
    rooms.push_back(r);
    return {r, e};
  }
  // maxstanzas limits how many old messages the room replays on joining: "0" asks for none.
  static XMLElementRef history(const std::string& n) {
    auto h = XMLElement::elementWithName("history");
    h->addAttribute("maxstanzas", n);
    return h;
  }
  static XMLElementRef submitForm(const std::string& name) {
    auto x = XMLElement::elementWithName("x", "jabber:x:data");
    x->addAttribute("type", "submit");
    auto field = [&](const std::string& var, const std::string& value) {
      auto f = XMLElement::elementWithName("field");
      f->addAttribute("var", var);
      f->addChild(XMLElement::elementWithName("value", "", value));
      x->addChild(f);
    };
    // As FORM_TYPE is already there, the room sends this element as it is and builds no new one.
    field("FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig");
    // A persistent room remains after its last occupant leaves, which is why SetUp has to clear
    // the data.
    field("muc#roomconfig_persistentroom", "1");
    field("muc#roomconfig_roomname", name);
    return x;
  }
  void groupchat(const std::shared_ptr<RoomPeer>& p, const std::string& roomId, const std::string& text) {
    auto m = XMLElement::elementWithName("message");
    m->addAttribute("type", "groupchat");
    // Group messages go to the bare room address; the room then sends them to each occupant, the
    // sender included.
    m->addAttribute("to", roomId + "@conference." + server->domain());
    m->addAttribute("id", XMPPRoom::newStanzaId());
    m->addChild(XMLElement::elementWithName("body", "", text));
    p->stream->sendElement(m);
  }

  gcd::TestClockScope clock;
  ProsodyTestServer* server = nullptr;
  std::vector<std::shared_ptr<RoomPeer>> peers;
  std::vector<std::shared_ptr<XMPPRoom>> rooms;
};

TEST_F(XMPPRoomTest, CreatesConfiguresJoinsWithHistoryAndHearsEveryMessageEchoesIncluded) {
  auto alice = login("ralice");
  auto bob = login("rbob");
  auto [ar, ae] = room(alice, "xr1");
  // The room doesn't exist yet, so this join creates it and makes alice its owner, which the form
  // below requires.
  ar->joinRoomUsingNickname("ralice", history("0"));
  ASSERT_TRUE(roomWaitFor([&] { return ae->count("joined") == 1; }));
  // The whole list is compared, which also proves that the creation was told before the join.
  EXPECT_EQ(ae->events, (std::vector<std::string>{"created", "joined"}));
  EXPECT_TRUE(ar->isJoined());
  EXPECT_EQ(ar->myNickname(), "ralice");
  // The join presence carries the history element inside the muc "x".
  ar->configureRoomUsingOptions(submitForm("Room one"));
  // The new room stays locked until its form is answered, so bob's join has to come after this
  // wait.
  ASSERT_TRUE(roomWaitFor([&] { return ae->count("configured") == 1; }));
  EXPECT_EQ(ae->configured[0]->attributeStringValue("type"), "result");

  groupchat(alice, "xr1", "first");
  groupchat(alice, "xr1", "second");
  ASSERT_TRUE(roomWaitFor([&] { return ae->messages.size() == 2; }));
  // The echo of alice's own message names her by nickname in the room, not by her account.
  EXPECT_EQ(ae->messages[0].first, "xr1@conference." + server->domain() + "/ralice");

  // bob asks for one old message only.
  auto [br, be] = room(bob, "xr1");
  br->joinRoomUsingNickname("rbob", history("1"));
  // The old message follows the join presence, so the join event alone wouldn't prove that it has
  // arrived.
  ASSERT_TRUE(roomWaitFor([&] { return be->count("joined") == 1 && !be->messages.empty(); }));
  // The room already existed, so bob's presence carries no status 201.
  EXPECT_EQ(be->count("created"), 0u);
  groupchat(bob, "xr1", "from bob");
  // bob reaches two messages with one from the history and the echo of his own, alice three with
  // her two and his.
  ASSERT_TRUE(roomWaitFor([&] { return ae->messages.size() == 3 && be->messages.size() == 2; }));
  ASSERT_EQ(be->messages.size(), 2u);
  EXPECT_EQ(be->messages[0].second, "second");
  EXPECT_EQ(be->messages[1].second, "from bob");
  EXPECT_EQ(ae->messages[2].second, "from bob");

  // A second configuration with a name the room refuses is answered too: with an error.
  auto bad = XMLElement::elementWithName("x", "jabber:x:data");
  // This form has no FORM_TYPE, so it also goes through the path that rebuilds the form with that
  // field first.
  bad->addAttribute("type", "submit");
  br->configureRoomUsingOptions(bad);  // bob is no owner
  // The event is the same for a refusal; only the type of the iq tells an error from a result.
  ASSERT_TRUE(roomWaitFor([&] { return be->count("configured") == 1; }));
  EXPECT_EQ(be->configured[0]->attributeStringValue("type"), "error");

  // The leave event needs the room's answer, hence the wait before isJoined() is checked.
  br->leaveRoom();
  ASSERT_TRUE(roomWaitFor([&] { return be->count("left") == 1; }));
  EXPECT_FALSE(br->isJoined());
  EXPECT_EQ(ae->count("left"), 0u);  // another occupant's departure is not ours
}

TEST_F(XMPPRoomTest, InvitationAndDestroyForARoomGivenByAddress) {
  auto alice = login("ralice");
  auto bob = login("rbob");
  auto [ar, ae] = room(alice, "xr2");
  ar->joinRoomUsingNickname("ralice", history("0"));
  ASSERT_TRUE(roomWaitFor([&] { return ae->count("joined") == 1; }));
  ar->configureRoomUsingOptions(submitForm("two"));
  ASSERT_TRUE(roomWaitFor([&] { return ae->count("configured") == 1; }));

  // The current room object carries an invitation to another room, without an empty reason.
  auto [other, oe] = room(alice, "xr2other");
  auto target = *XMPPJID::jidWithString("xr2@conference." + server->domain());
  // other never joined its own room, but it sends on alice's stream and she is an occupant of xr2,
  // so that room accepts the invitation. The empty string must count as no reason.
  other->inviteUser(*XMPPJID::jidWithUser("rbob", server->domain(), ""), std::string(), target);
  // No room is given, so this goes to xr2 itself. The braces and quotes must come back unchanged
  // from the reason text.
  ar->inviteUser(*XMPPJID::jidWithUser("rbob", server->domain(), ""), std::string("{\"roomId\":\"xr2\"}"));
  ASSERT_TRUE(roomWaitFor([&] { return bob->messages.size() >= 2; }));
  // Both invitations look alike to bob: they come from the room that was named, not from alice or
  // from xr2other.
  for (const auto& m : bob->messages) {
    EXPECT_EQ(m->attributeStringValue("from"), target.bare());
    auto x = m->elementForName("x", kMUCUserNamespace);
    ASSERT_TRUE(x);
    auto invite = x->elementForName("invite");
    ASSERT_TRUE(invite);
    // The room names the inviter by occupant address.
    EXPECT_EQ(invite->attributeStringValue("from"), target.bare() + "/ralice");
  }
  // No reason went out with the first (the room adds an empty one of its own).
  auto firstReason = bob->messages[0]->elementForName("x", kMUCUserNamespace)->elementForName("invite")->elementForName("reason");
  EXPECT_TRUE(!firstReason || firstReason->stringValue().empty());
  EXPECT_EQ(bob->messages[1]->elementForName("x", kMUCUserNamespace)->elementForName("invite")->elementForName("reason")
                ->stringValue(),
            "{\"roomId\":\"xr2\"}");

  // bob joins only after the checks above, so that his list of messages held nothing but the
  // invitations.
  auto [br, be] = room(bob, "xr2");
  br->joinRoomUsingNickname("rbob", history("0"));
  ASSERT_TRUE(roomWaitFor([&] { return be->count("joined") == 1; }));
  // The request goes to the given address and not to xr2other; it is allowed because alice owns
  // xr2. Each occupant gets an own unavailable presence, which both rooms report as a leave.
  other->destroyRoom(target);
  ASSERT_TRUE(roomWaitFor([&] { return ae->count("left") == 1 && be->count("left") == 1; }));
}

TEST_F(XMPPRoomTest, ADisconnectLeavesTheRoom) {
  auto alice = login("ralice");
  auto [ar, ae] = room(alice, "xr3");
  ar->joinRoomUsingNickname("ralice", history("0"));
  ASSERT_TRUE(roomWaitFor([&] { return ae->count("joined") == 1; }));
  // No unavailable presence from the room is needed here: the stream's disconnect callback alone
  // ends the stay.
  alice->stream->disconnect();
  ASSERT_TRUE(roomWaitFor([&] { return ae->count("left") == 1; }));
  EXPECT_FALSE(ar->isJoined());
}

}  // namespace
}  // namespace xmpp
