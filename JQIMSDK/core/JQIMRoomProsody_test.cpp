// Groups and chat rooms through prosody's muc component: alice through the facade, bob and
// carol on bare streams with room objects of their own.
#include "JQIMCoreTestSupport_test.h"
#include "JQIMElementFactory.h"
#include "XMPPRoom.h"
#include "foundation/Json.h"
#include "kvx_test_queues.h"

namespace {

using namespace std::chrono_literals;

class RoomProsodyListener : public JQIMRecordingListener {
 public:
  std::vector<JQIMRoomRef> bans, destroys, gags;
  void didReceiveBeBanFromGroup(const JQIMRoomRef& r) override { bans.push_back(r); }
  void didReceiveGroupDestroy(const JQIMRoomRef& r) override { destroys.push_back(r); }
  void didReceiveGroupGag(const JQIMRoomRef& r) override { gags.push_back(r); }
};

// A peer on its own stream; room objects it joins report into events.
class RoomProsodyPeer : public xmpp::XMPPStreamDelegate, public xmpp::XMPPRoomDelegate {
 public:
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  std::string name;
  bool authenticated = false;
  std::vector<xmpp::XMLElementRef> messages, presences;
  std::vector<std::string> events;
  std::map<std::string, std::shared_ptr<xmpp::XMPPRoom>> rooms;
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    s->sendElement(xmpp::makePresence());
  }
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    messages.push_back(m);
  }
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
    presences.push_back(p);
  }
  void xmppRoomDidCreate(xmpp::XMPPRoom& r) override {
    events.push_back("created");
    auto form = xmpp::XMLElement::elementWithName("x", "jabber:x:data");
    r.configureRoomUsingOptions(form);
  }
  void xmppRoomDidJoin(xmpp::XMPPRoom&) override { events.push_back("joined"); }
  void xmppRoomDidLeave(xmpp::XMPPRoom&) override { events.push_back("left"); }
  void xmppRoomDidConfigure(xmpp::XMPPRoom&, const xmpp::XMLElementRef&) override { events.push_back("configured"); }
  size_t count(const std::string& e) const { return size_t(std::count(events.begin(), events.end(), e)); }
};

class JQIMRoomProsodyTest : public JQIMProsodyTest {
 protected:
  void SetUp() override {
    JQIMProsodyTest::SetUp();
    if (IsSkipped()) return;
    jqimUseEngineOnProsody(bundle, *server);
    for (const char* u : {"alice", "bob", "carol"}) ASSERT_TRUE(server->registerUser(u, "pw"));
    conference = "conference." + server->domain();
  }
  void TearDown() override {
    for (auto& [n, p] : peers) p->stream->disconnect();
    JQIMProsodyTest::TearDown();
  }
  std::shared_ptr<RoomProsodyPeer> peer(const std::string& name) {
    auto p = std::make_shared<RoomProsodyPeer>();
    p->name = name;
    p->stream->addDelegate(p, gcd::mainQueue());
    EXPECT_TRUE(jqimConnectProsodyPeer(*server, p->stream, name));
    EXPECT_TRUE(waitFor([&] { return p->authenticated; }));
    peers[name] = p;
    return p;
  }
  // The peer joins (and makes, when new) the room.
  void peerJoins(const std::shared_ptr<RoomProsodyPeer>& p, const std::string& roomId) {
    auto r = std::make_shared<xmpp::XMPPRoom>(*xmpp::XMPPJID::jidWithString(roomId + "@" + conference), gcd::mainQueue());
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
  // A groupchat message with a text body as the engine writes it.
  void peerSays(const std::shared_ptr<RoomProsodyPeer>& p, const std::string& roomId, const std::string& id,
                const std::string& text) {
    ns::Dictionary body{{"from", p->name}, {"to", roomId}, {"nickname", p->name}, {"ext", ns::Dictionary{}}};
    body.set("bodies", ns::Array{ns::Value(ns::Dictionary{{"type", "txt"}, {"msg", text}})});
    auto m = xmpp::XMLElement::elementWithName("message");
    m->addAttribute("type", "groupchat");
    m->addAttribute("to", roomId + "@" + conference);
    m->addAttribute("id", id);
    m->addChild(xmpp::XMLElement::elementWithName("body", "", *ns::toJson(ns::Value(body)).text));
    p->stream->sendElement(m);
  }
  // The owner's admin query: role none (kick) or affiliation outcast (ban).
  void peerModerates(const std::shared_ptr<RoomProsodyPeer>& p, const std::string& roomId, const std::string& attr,
                     const std::string& value, const std::string& nickOrJid) {
    auto iq = xmpp::makeIQ("set", xmpp::XMPPRoom::newStanzaId(), roomId + "@" + conference);
    auto q = xmpp::XMLElement::elementWithName("query", xmpp::kMUCAdminNamespace);
    auto item = xmpp::XMLElement::elementWithName("item");
    item->addAttribute(attr, value);
    item->addAttribute(attr == "role" ? "nick" : "jid", nickOrJid);
    q->addChild(item);
    iq->addChild(q);
    p->stream->sendElement(iq);
  }
  JQIMResultVoRef loginAlice() {
    JQIMResultVoRef result = jqimLoginAlice(im, listener);
    EXPECT_TRUE(result);
    sent = std::make_shared<SentRecorder>();
    im->xmppStream()->addDelegate(sent, gcd::mainQueue());
    return result;
  }
  std::shared_ptr<JQIMDBManager> store() { return JQIMDBManager::shareInstance(); }
  JQIMResultVoRef waitResult(JQIMResultVoRef& r) {
    EXPECT_TRUE(waitFor([&] { return r != nullptr; }));
    return r;
  }
  size_t receivedWithId(const std::string& id) const {
    return size_t(std::count_if(listener->received.begin(), listener->received.end(),
                                [&](const JQIMMessageRef& m) { return m->messageId() == id; }));
  }

  class SentRecorder : public xmpp::XMPPStreamDelegate {
   public:
    std::vector<xmpp::XMLElementRef> presences;
    void xmppStreamDidSendPresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
      presences.push_back(p);
    }
  };

  std::string conference;
  std::map<std::string, std::shared_ptr<RoomProsodyPeer>> peers;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<SentRecorder> sent;
  std::shared_ptr<RoomProsodyListener> listener = std::make_shared<RoomProsodyListener>();
};

std::string historyOf(const xmpp::XMLElementRef& presence) {
  auto x = presence ? presence->elementForName("x", xmpp::kMUCNamespace) : nullptr;
  auto h = x ? x->elementForName("history") : nullptr;
  return h ? h->attributeStringValue("maxstanzas").value_or("") : "none";
}

TEST_F(JQIMRoomProsodyTest, CreationConfiguresStoresWritesTheNoticeAndRenameAnswers) {
  ASSERT_EQ(loginAlice()->errorNo, 0);
  auto rooms = im->roomImpl();
  JQIMResultVoRef created;
  rooms->creatGroup("Team", "alice", "about", true, {}, [&](const JQIMResultVoRef& r) { created = r; });
  ASSERT_TRUE(waitResult(created));
  ASSERT_EQ(created->errorNo, 0) << created->errorInfo.value_or("");
  auto group = created->results.objectAs<JQIMRoom>();
  ASSERT_TRUE(group);
  EXPECT_EQ(group->roomId().size(), 36u);
  EXPECT_EQ(historyOf(sent->presences.back()), "0");
  auto stored = store()->queryARoom(group->roomId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->roomName(), "Team");
  EXPECT_TRUE(stored->isJoined());
  ASSERT_TRUE(waitFor([&] { return !store()->queryMsgByTargetId(group->roomId()).empty(); }));
  auto notice = store()->queryMsgByTargetId(group->roomId());
  ASSERT_EQ(notice.size(), 1u);
  EXPECT_EQ(notice[0]->text(), "群已创建现在可以开始聊天了");
  EXPECT_EQ(notice[0]->type(), JQIMMsgTypeNotice);

  // The room kept the form's name: another user finds it so.
  auto bob = peer("bob");
  peerJoins(bob, group->roomId());
  EXPECT_EQ(bob->count("created"), 0u);

  ASSERT_TRUE(waitFor([&] { return !listener->converses.empty(); }));
  JQIMResultVoRef renamed;
  rooms->modifyGroupName("Team 2", [&](const JQIMResultVoRef& r) { renamed = r; });
  ASSERT_TRUE(waitResult(renamed));
  EXPECT_EQ(renamed->errorNo, 0);
  EXPECT_EQ(renamed->errorInfo, "修改成功");
  EXPECT_EQ(store()->queryARoom(group->roomId())->roomName(), "Team");
  // The conversation list shows the new name.
  auto listed = [&]() -> std::optional<std::string> {
    for (const auto& c : store()->queryConverse())
      if (c->targetUser() == group->roomId()) return c->targetUserName();
    return std::nullopt;
  };
  EXPECT_EQ(listed(), std::optional<std::string>("Team 2"));

  // A second join of the same group is answered at once.
  JQIMResultVoRef again;
  rooms->joinGroup(stored, "alice", [&](const JQIMResultVoRef& r) { again = r; });
  ASSERT_TRUE(again);
  EXPECT_EQ(again->errorNo, -1);
  EXPECT_EQ(again->errorInfo, "已经加入了群");

  // Destroying it: the room goes from the store, both occupants leave.
  JQIMResultVoRef destroyed;
  rooms->destroyGroup(group->roomId(), [&](const JQIMResultVoRef& r) { destroyed = r; });
  ASSERT_TRUE(waitResult(destroyed));
  EXPECT_EQ(destroyed->errorNo, 0);
  EXPECT_FALSE(store()->queryARoom(group->roomId()));
  ASSERT_TRUE(waitFor([&] { return bob->count("left") == 1 && !rooms->roomObject(group->roomId()); }));
}

TEST_F(JQIMRoomProsodyTest, RoomMessagesOnceEchoesDroppedAndChatRoomHistoryTen) {
  auto bob = peer("bob");
  peerJoins(bob, "lobby");
  peerSays(bob, "lobby", "old-1", "before alice came");
  ASSERT_EQ(loginAlice()->errorNo, 0);
  auto rooms = im->roomImpl();
  auto lobby = std::make_shared<JQIMRoom>();
  lobby->setRoomId("lobby");
  JQIMResultVoRef joined;
  rooms->joinChatRoom(lobby, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
  ASSERT_TRUE(waitResult(joined));
  EXPECT_EQ(joined->errorNo, 0);
  EXPECT_EQ(historyOf(sent->presences.back()), "10");
  // The old message comes with the replay.
  ASSERT_TRUE(waitFor([&] { return receivedWithId("old-1") == 1; }));

  // alice's own chat-room message: the room's echo is not reported.
  auto mine = std::make_shared<JQIMMessage>();
  mine->setToUser(std::string("lobby"));
  mine->setChatUserType(JQIMSDKConfig::shareInstance()->getUserType("room"));
  mine->setText(std::string("hello room"));
  im->sendMessage(mine);
  ASSERT_TRUE(waitFor([&] { return listener->sent.size() == 1; }));
  const std::string mineId = listener->sent[0]->messageId();
  ASSERT_TRUE(waitFor([&] {
    for (const auto& m : bob->messages)
      if (m->attributeStringValue("id") == mineId) return true;
    return false;
  }));
  peerSays(bob, "lobby", "b-1", "hi alice");
  ASSERT_TRUE(waitFor([&] { return receivedWithId("b-1") == 1; }));
  // bob's next message comes after it on the same stream and queues: once it is here and the
  // main queue has caught up, a second report of b-1 would have come.
  peerSays(bob, "lobby", "b-2", "still there?");
  ASSERT_TRUE(waitFor([&] { return receivedWithId("b-2") == 1; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(receivedWithId("b-1"), 1u);  // through the room object only
  EXPECT_EQ(receivedWithId("b-2"), 1u);
  EXPECT_EQ(receivedWithId(mineId), 0u);
}

TEST_F(JQIMRoomProsodyTest, KickAndBanDeleteTheGroupOnlyForTheOccupantTheyConcern) {
  // A room of its own each run: the server keeps its bans for as long as it lives.
  static int run = 0;
  const std::string clubId = "club-" + std::to_string(++run);
  auto bob = peer("bob");
  auto carol = peer("carol");
  peerJoins(bob, clubId);
  ASSERT_EQ(loginAlice()->errorNo, 0);
  auto rooms = im->roomImpl();
  auto club = std::make_shared<JQIMRoom>();
  club->setRoomId(clubId);
  club->setRoomName("Club");
  JQIMResultVoRef joined;
  rooms->joinGroup(club, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
  ASSERT_TRUE(waitResult(joined));
  EXPECT_EQ(joined->errorNo, 0);
  EXPECT_EQ(joined->errorInfo, "成功加入群");
  ASSERT_TRUE(store()->queryARoom(clubId));
  peerJoins(carol, clubId);

  // carol is kicked, then banned: alice's group stays.
  peerModerates(bob, clubId, "role", "none", "carol");
  ASSERT_TRUE(waitFor([&] { return carol->count("left") == 1; }));
  peerJoins(carol, clubId);
  peerModerates(bob, clubId, "affiliation", "outcast", "carol@" + server->domain());
  ASSERT_TRUE(waitFor([&] { return carol->count("left") == 2; }));
  peerSays(bob, clubId, "sync-1", "sync");
  ASSERT_TRUE(waitFor([&] { return receivedWithId("sync-1") == 1; }));
  EXPECT_TRUE(store()->queryARoom(clubId));
  EXPECT_TRUE(listener->bans.empty());
  EXPECT_TRUE(listener->destroys.empty());

  // alice herself is kicked: her group goes, with the notice of type 13.
  peerModerates(bob, clubId, "role", "none", "alice");
  ASSERT_TRUE(waitFor([&] { return listener->bans.size() == 1; }));
  EXPECT_EQ(listener->bans[0]->roomId(), clubId);
  ASSERT_TRUE(waitFor([&] { return !listener->notifications.empty(); }));
  EXPECT_EQ(listener->notifications.back()->type(), 13);
  EXPECT_EQ(listener->notifications.back()->title(), "您已经被管理员移出Club群");
  EXPECT_FALSE(store()->queryARoom(clubId));
  ASSERT_TRUE(waitFor([&] { return !rooms->roomObject(clubId); }));

  // Joined again and banned: type 15.
  JQIMResultVoRef rejoined;
  rooms->joinGroup(club, "alice", [&](const JQIMResultVoRef& r) { rejoined = r; });
  ASSERT_TRUE(waitResult(rejoined));
  peerModerates(bob, clubId, "affiliation", "outcast", "alice@" + server->domain());
  ASSERT_TRUE(waitFor([&] { return listener->destroys.size() == 1 && listener->notifications.size() == 2; }));
  EXPECT_EQ(listener->notifications.back()->type(), 15);
  EXPECT_EQ(listener->notifications.back()->title(), "群Club已经被管理员解散");
  EXPECT_FALSE(store()->queryARoom(clubId));
  // A banned user's join is refused: the error presence fails it.
  JQIMResultVoRef refused;
  ASSERT_TRUE(waitFor([&] { return !rooms->roomObject(clubId); }));
  rooms->joinGroup(club, "alice", [&](const JQIMResultVoRef& r) { refused = r; });
  ASSERT_TRUE(waitResult(refused));
  EXPECT_EQ(refused->errorNo, -1);
  EXPECT_EQ(refused->errorInfo, "请求失败");
}

TEST_F(JQIMRoomProsodyTest, MediatedInvitationRemovalAndDecline) {
  auto bob = peer("bob");
  ASSERT_EQ(loginAlice()->errorNo, 0);
  auto rooms = im->roomImpl();
  JQIMResultVoRef created;
  rooms->creatGroup("Inv", "alice", "", false, {}, [&](const JQIMResultVoRef& r) { created = r; });
  ASSERT_TRUE(waitResult(created));
  ASSERT_EQ(created->errorNo, 0);
  auto group = created->results.objectAs<JQIMRoom>();
  JQIMResultVoRef invited;
  rooms->inviteUser("bob", group, std::string("come"), [&](const JQIMResultVoRef& r) { invited = r; });
  ASSERT_TRUE(waitResult(invited));
  EXPECT_EQ(invited->errorInfo, "邀请已经发送");
  xmpp::XMLElementRef invite;
  ASSERT_TRUE(waitFor([&] {
    for (const auto& m : bob->messages)
      if (auto x = m->elementForName("x", xmpp::kMUCUserNamespace))
        if ((invite = x->elementForName("invite"))) return true;
    return false;
  }));
  auto reason = ns::parseJson(invite->elementForName("reason")->stringValue());
  ASSERT_TRUE(reason && reason.value->isDictionary());
  EXPECT_EQ(reason.value->dictionary().get("roomId").stringValue(), group->roomId());
  EXPECT_EQ(reason.value->dictionary().get("reason").stringValue(), "come");

  // bob joins, and alice removes him.
  peerJoins(bob, group->roomId());
  JQIMResultVoRef removed;
  rooms->banUsers({"bob"}, group->roomId(), [&](const JQIMResultVoRef& r) { removed = r; });
  ASSERT_TRUE(waitResult(removed));
  // The admin query names users by address, which the room does not take for a role: it
  // answers with an error, or the 307 confirms it.
  EXPECT_TRUE(removed->errorNo == 0 || removed->errorInfo == "请求失败");

  // bob declines through the room: alice is told (type 8), named by the room's relay.
  auto m = xmpp::XMLElement::elementWithName("message");
  m->addAttribute("to", group->roomId() + "@" + conference);
  auto x = xmpp::XMLElement::elementWithName("x", xmpp::kMUCUserNamespace);
  auto decline = xmpp::XMLElement::elementWithName("decline");
  decline->addAttribute("to", "alice@" + server->domain());
  decline->addChild(xmpp::XMLElement::elementWithName("reason", "", "{\"type\":\"invite\",\"roomId\":\"" + group->roomId() + "\"}"));
  x->addChild(decline);
  m->addChild(x);
  bob->stream->sendElement(m);
  ASSERT_TRUE(waitFor([&] { return !listener->notifications.empty(); }));
  EXPECT_EQ(listener->notifications.back()->type(), 8);
  EXPECT_EQ(listener->notifications.back()->title(), "bob拒绝您的加群邀请");
}

}  // namespace

// A group's lines said while alice was away come at her next login: her stored group is
// entered asking for what came since its newest stored line, each missed line is stored once
// and counted unread, and the line she had already is not doubled.
TEST_F(JQIMRoomProsodyTest, AStoredGroupFetchesWhatItMissedAtTheNextLoginOnce) {
  // The room's history is stamped by the server's clock: the engine's runs with it.
  clock->setNow(gcd::systemNow());
  static int run = 0;
  const std::string teamId = "missed-" + std::to_string(++run);
  auto bob = peer("bob");
  peerJoins(bob, teamId);
  ASSERT_EQ(loginAlice()->errorNo, 0);
  auto team = std::make_shared<JQIMRoom>();
  team->setRoomId(teamId);
  team->setRoomName("Team");
  JQIMResultVoRef joined;
  im->roomImpl()->joinGroup(team, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
  ASSERT_TRUE(waitResult(joined));
  ASSERT_EQ(joined->errorNo, 0);
  EXPECT_EQ(historyOf(sent->presences.back()), "0") << "no line stored yet: no history";
  peerSays(bob, teamId, "seen-2", "while she is there");
  auto unread = [&] {
    for (const auto& r : store()->queryConverse())
      if (r->targetUser() == teamId) return r->msgCount();
    return int64_t{-1};
  };
  ASSERT_TRUE(waitFor([&] { return unread() == 1; }));
  im->resetUserConverseCount(teamId);
  ASSERT_TRUE(waitFor([&] { return unread() == 0; }));

  jqimLogOutAndWait(im);
  peerSays(bob, teamId, "missed-1", "while she was away");
  peerSays(bob, teamId, "missed-2", "and once more");
  // Both are in the room's history before she comes back.
  auto carol = peer("carol");
  peerJoins(carol, teamId);

  listener->received.clear();
  ASSERT_EQ(loginAlice()->errorNo, 0);
  ASSERT_TRUE(waitFor([&] { return receivedWithId("missed-2") == 1; }));
  EXPECT_TRUE(im->roomImpl()->roomObject(teamId)) << "the stored group is entered at the login";
  // What it asks for the next time: since its newest line, at most a bounded number.
  auto history = JQIMRoomImpl::groupHistory(teamId);
  EXPECT_TRUE(history->attributeStringValue("since"));
  EXPECT_EQ(history->attributeStringValue("maxstanzas"), std::to_string(JQIMRoomImpl::kMissedGroupLines));
  EXPECT_TRUE(waitFor([&] { return unread() == 2; }));
  EXPECT_EQ(receivedWithId("missed-1"), 1u);
  EXPECT_EQ(receivedWithId("seen-2"), 0u) << "the line she had is not reported again";
  EXPECT_EQ(store()->queryMsgByTargetId(teamId).size(), 3u);
  EXPECT_FALSE(im->roomImpl()->currentChatRoom()) << "entered without becoming the room the screens work on";
}
