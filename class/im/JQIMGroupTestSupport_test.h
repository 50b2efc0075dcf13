#pragma once
// Shared by the group and chat-room screen tests: alice logged in on the test prosody (its
// muc component at conference.<domain>) with the HTTP test server behind the engine, bob
// carol and dave as peers on streams of their own that make, configure and moderate rooms, a
// record of the stanzas alice's stream sends, and the pull-up drag of a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountTestSupport_test.h"
#include "JQIMDBManager.h"
#include "XMPPRoom.h"
#include "foundation/Json.h"
#include "ui/TableView.h"

namespace jqimgt {

// A peer on its own stream; the rooms it joins report into events.
class Peer : public xmpp::XMPPStreamDelegate, public xmpp::XMPPRoomDelegate {
 public:
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  std::string name;
  bool authenticated = false;
  std::vector<xmpp::XMLElementRef> messages;
  std::vector<std::string> events;
  std::map<std::string, std::shared_ptr<xmpp::XMPPRoom>> rooms;
  std::map<std::string, std::string> roomNames;  // by id; the id when none
  std::set<std::string> privateRooms;            // ids of rooms made not public
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    s->sendElement(xmpp::makePresence());
  }
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    messages.push_back(m);
  }
  // A new room is public unless named in privateRooms, named from roomNames.
  void xmppRoomDidCreate(xmpp::XMPPRoom& r) override {
    events.push_back("created");
    auto x = xmpp::XMLElement::elementWithName("x", "jabber:x:data");
    x->addAttribute("type", "submit");
    auto add = [&](const char* var, const std::string& value) {
      auto f = xmpp::XMLElement::elementWithName("field");
      f->addAttribute("var", var);
      f->addChild(xmpp::XMLElement::elementWithName("value", "", value));
      x->addChild(f);
    };
    add("FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig");
    const std::string id = r.roomJID().user();
    add("muc#roomconfig_roomname", roomNames.count(id) ? roomNames[id] : id);
    add("muc#roomconfig_publicroom", privateRooms.count(id) ? "0" : "1");
    add("muc#roomconfig_persistentroom", "1");
    r.configureRoomUsingOptions(x);
  }
  void xmppRoomDidJoin(xmpp::XMPPRoom&) override { events.push_back("joined"); }
  void xmppRoomDidConfigure(xmpp::XMPPRoom&, const xmpp::XMLElementRef&) override { events.push_back("configured"); }
  size_t count(const std::string& e) const { return size_t(std::count(events.begin(), events.end(), e)); }
};

// What alice's stream sends.
class SentRecorder : public xmpp::XMPPStreamDelegate {
 public:
  std::vector<xmpp::XMLElementRef> iqs, messages;
  void xmppStreamDidSendIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override { iqs.push_back(iq); }
  void xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    messages.push_back(m);
  }
  // The disco#items queries to the conference service (the group list's server request).
  size_t groupListQueries() const {
    size_t n = 0;
    for (const auto& iq : iqs)
      if (iq->elementForName("query", "http://jabber.org/protocol/disco#items") &&
          iq->attributeStringValue("to").value_or("").rfind("conference.", 0) == 0)
        ++n;
    return n;
  }
};

class GroupScreenTest : public jqimat::AccountScreenTest {
 protected:
  void SetUp() override {
    jqimat::AccountScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* u : {"bob", "carol", "dave"}) ASSERT_TRUE(server->registerUser(u, "pw"));
    conference = "conference." + server->domain();
    // The shipped kinds of rooms and groups (3 and 4), which the chat screens go by.
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    jqimEngineConfig(server->port(), server->domain(),
                                     "<item key='xmppCACertificate' value='test-ca.pem'/><item key='generalUrl' value='" +
                                         sim->base() + "/fn'/><item key='fileUpDownUrl' value='" + sim->base() +
                                         "'/><item key='appkey' value='k'/><item key='userTypes' "
                                         "value='default:0|off:1|sys:2|room:3|group:4|push:5|folder:6'/>"));
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  }
  void TearDown() override {
    for (auto& [n, p] : peers) p->stream->disconnect();
    jqimat::AccountScreenTest::TearDown();
  }
  void loginAlice() {
    login();
    sent = std::make_shared<SentRecorder>();
    im->xmppStream()->addDelegate(sent, gcd::mainQueue());
  }
  std::shared_ptr<Peer> peer(const std::string& name) {
    auto p = std::make_shared<Peer>();
    p->name = name;
    p->stream->addDelegate(p, gcd::mainQueue());
    EXPECT_TRUE(jqimConnectProsodyPeer(*server, p->stream, name));
    EXPECT_TRUE(waitFor([&] { return p->authenticated; }));
    peers[name] = p;
    return p;
  }
  // The peer joins the room, making and configuring it when it is new.
  void peerJoins(const std::shared_ptr<Peer>& p, const std::string& roomId, const std::string& name = "") {
    if (!name.empty()) p->roomNames[roomId] = name;
    auto r = std::make_shared<xmpp::XMPPRoom>(*xmpp::XMPPJID::jidWithString(roomId + "@" + conference),
                                              gcd::mainQueue());
    r->activate(p->stream);
    r->addDelegate(p, gcd::mainQueue());
    p->rooms[roomId] = r;
    const size_t joined = p->count("joined");
    auto h = xmpp::XMLElement::elementWithName("history");
    h->addAttribute("maxstanzas", "0");
    r->joinRoomUsingNickname(p->name, h);
    ASSERT_TRUE(waitFor([&] { return p->count("joined") == joined + 1; }));
    if (p->count("created") > p->count("configured")) {
      ASSERT_TRUE(waitFor([&] { return p->count("configured") == p->count("created"); }));
    }
  }
  // The owner's query on the room: an admin item.
  void peerQuery(const std::shared_ptr<Peer>& p, const std::string& roomId, const xmpp::XMLElementRef& query) {
    auto iq = xmpp::makeIQ("set", xmpp::XMPPRoom::newStanzaId(), roomId + "@" + conference);
    iq->addChild(query);
    p->stream->sendElement(iq);
  }
  void peerKicks(const std::shared_ptr<Peer>& p, const std::string& roomId, const std::string& nick) {
    auto q = xmpp::XMLElement::elementWithName("query", xmpp::kMUCAdminNamespace);
    auto item = xmpp::XMLElement::elementWithName("item");
    item->addAttribute("role", "none");
    item->addAttribute("nick", nick);
    q->addChild(item);
    peerQuery(p, roomId, q);
  }
  // The owner makes the user an outcast: the engine takes it for the group dissolved.
  void peerBans(const std::shared_ptr<Peer>& p, const std::string& roomId, const std::string& user) {
    auto q = xmpp::XMLElement::elementWithName("query", xmpp::kMUCAdminNamespace);
    auto item = xmpp::XMLElement::elementWithName("item");
    item->addAttribute("affiliation", "outcast");
    item->addAttribute("jid", user + "@" + server->domain());
    q->addChild(item);
    peerQuery(p, roomId, q);
  }
  // A group in alice's store.
  JQIMRoomRef storeGroup(const std::string& id, const std::string& name, bool joined = true) {
    auto r = std::make_shared<JQIMRoom>();
    r->setRoomId(id);
    r->setRoomName(name);
    r->setIsJoined(joined);
    r->setRoomType(JQIMSDKConfig::shareInstance()->getUserType("group"));
    JQIMDBManager::shareInstance()->insertRoom(r);
    return r;
  }
  // A finger pulls the list up past its end and lifts.
  void pullUp(ui::TableView& table) {
    // From the end of the rows, as a user who scrolled down to them.
    table.setContentOffset(cg::Point(0, std::max(0.0, table.contentSize().height - table.bounds().height())));
    const cg::Point c = ui::TestDriver::screenCenter(&table);
    auto finger = driver().touchDown(c);
    for (int i = 1; i <= 12; ++i) driver().touchMove(finger, cg::Point(c.x, c.y - 40 * i));
    driver().touchUp(finger);
    driver().advance(1);
  }

  std::string conference;
  std::map<std::string, std::shared_ptr<Peer>> peers;
  std::shared_ptr<SentRecorder> sent;
};

}  // namespace jqimgt
