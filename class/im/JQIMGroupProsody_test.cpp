// The group screens against prosody's multi-user chat: alice owns a group the engine made,
// bob sits in it on a stream of his own; removal, description, dissolving and quitting act on
// that room, and the member card's friend request reaches carol.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountTestSupport_test.h"
#include "JQIMGroupBanMembersController.h"
#include "JQIMGroupInformationController.h"
#include "JQIMGroupIntroModifyController.h"
#include "JQIMRoomMemberInformationController.h"
#include "XMPPRoom.h"
#include "foundation/Json.h"
#include "ui/Alert.h"

namespace {

using jqimat::AccountScreenTest;

// A user on a stream of his own; a room he joins reports into events.
class GroupPeer : public xmpp::XMPPStreamDelegate, public xmpp::XMPPRoomDelegate {
 public:
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  bool authenticated = false;
  // Stanzas are kept in the order they arrive, so a test can look for the one it needs by id or
  // type after the fact.
  std::vector<xmpp::XMLElementRef> presences, iqs;
  std::vector<std::string> events;
  std::shared_ptr<xmpp::XMPPRoom> room;
  // Connecting and logging in are two steps: this callback starts the second, and only the next
  // one sets the flag that peer() waits for.
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    // Subscription requests go to resources that asked for their roster.
    auto roster = xmpp::makeIQ("get", "roster-1");
    roster->addChild(xmpp::XMLElement::elementWithName("query", "jabber:iq:roster"));
    s->sendElement(roster);
    s->sendElement(xmpp::makePresence());
  }
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
    presences.push_back(p);
  }
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override {
    // Keeps the stanza and reports it as not handled, so recording it here does not claim it.
    iqs.push_back(iq);
    return false;
  }
  void xmppRoomDidJoin(xmpp::XMPPRoom&) override { events.push_back("joined"); }
  void xmppRoomDidLeave(xmpp::XMPPRoom&) override { events.push_back("left"); }
  // Looks through everything logged since the last clear, so a "joined" left from an earlier join
  // would satisfy a new wait at once.
  bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

// Dereferences the optional text, so it is meant only for values that can be written as JSON.
std::string jsonText(const ns::Value& v) { return *ns::toJson(v).text; }

class JQIMGroupProsodyTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the server is used.
    if (IsSkipped()) return;
    for (const char* u : {"bob", "carol"}) ASSERT_TRUE(server->registerUser(u, "pw"));
    // Tips go to this test's window.
    JQIMLayerUtils::resetForTests();
    login();
    // Added after the login, so the log holds what alice's stream sends from here on.
    sent = std::make_shared<SentPresences>();
    im->xmppStream()->addDelegate(sent, gcd::mainQueue());
  }
  void TearDown() override {
    // The peers' streams are closed before the base fixture takes down what it set up.
    for (auto& p : peers) p->stream->disconnect();
    AccountScreenTest::TearDown();
  }
  // Logs a user in on a new stream and returns once the server has accepted him. The delegate is
  // added before connecting, or the connect callback that starts the login could be missed. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::shared_ptr<GroupPeer> peer(const std::string& name) {
    auto p = std::make_shared<GroupPeer>();
    p->stream->addDelegate(p, gcd::mainQueue());
    p->stream->setMyJID(*xmpp::XMPPJID::jidWithString(name + "@" + server->domain() + "/peer"));
    p->stream->setHostName("127.0.0.1");
    p->stream->setHostPort(server->port());
    xmpp::XMPPSecurityPolicy policy;
    // The test server's certificate is checked against the server's own CA, which no system store
    // would know.
    policy.anchorCertificates = {server->caCertificate()};
    p->stream->setSecurityPolicy(policy);
    EXPECT_TRUE(p->stream->connectWithTimeout(10.0));
    EXPECT_TRUE(waitFor([&] { return p->authenticated; }));
    peers.push_back(p);
    return p;
  }
  // Returns once the room has confirmed the join. A failed ASSERT in here ends only this helper,
  // not the test that called it.
  void joins(const std::shared_ptr<GroupPeer>& p, const std::string& roomId, const std::string& nick) {
    p->room = std::make_shared<xmpp::XMPPRoom>(
        *xmpp::XMPPJID::jidWithString(roomId + "@conference." + server->domain()), gcd::mainQueue());
    p->room->activate(p->stream);
    p->room->addDelegate(p, gcd::mainQueue());
    // Asks the room for no earlier messages, so the peer starts with an empty history.
    auto h = xmpp::XMLElement::elementWithName("history");
    h->addAttribute("maxstanzas", "0");
    p->room->joinRoomUsingNickname(nick, h);
    ASSERT_TRUE(waitFor([&] { return p->has("joined"); }));
  }
  // alice's new group, bob in it.
  JQIMRoomRef ownGroup() {
    // Filled in by the reply's callback while waitFor runs. The function gives null when the group
    // could not be made, which the tests assert on before going further.
    JQIMResultVoRef created;
    im->roomImpl()->creatGroup("投资群", "alice", "旧简介", true, [&](const JQIMResultVoRef& r) { created = r; });
    EXPECT_TRUE(waitFor([&] { return created != nullptr; }));
    if (!created || created->errorNo != 0) return nullptr;
    auto room = created->results.objectAs<JQIMRoom>();
    // Bob can join only now: the room's address is built from the id that came back with the new
    // group.
    bob = peer("bob");
    joins(bob, room->roomId(), "bob");
    return room;
  }
  // Builds the service's answer for the group. The owner is a parameter of its own, so the HTTP
  // answer can name someone other than alice while prosody goes on holding her as the room's
  // owner. Carol is listed as a member here but never joins the chat room.
  std::string detailReply(const JQIMRoom& r, const std::string& owner) {
    ns::Array members{
        ns::Value(ns::Dictionary{{"username", "alice"}, {"nickname", "小艾"}, {"thumbpic", ""}}),
        ns::Value(ns::Dictionary{{"username", "bob"}, {"nickname", "鲍勃"}, {"thumbpic", ""}}),
        ns::Value(ns::Dictionary{{"username", "carol"}, {"nickname", ""}, {"thumbpic", ""}})};
    // The member list goes in as JSON text inside a string field, and the numbers are strings as
    // well.
    ns::Dictionary row{{"id", r.roomId()}, {"name", "投资群"},      {"owner", owner},
                       {"member", jsonText(ns::Value(members))},       {"maxusers", "200"},
                       {"affiliations_count", "3"},                {"description", "旧简介"}};
    return jsonText(ns::Value(ns::Dictionary{
        {"json", ns::Dictionary{{"error_no", "0"}, {"error_info", ""}, {"results", ns::Array{ns::Value(row)}}}}}));
  }
  std::shared_ptr<JQIMGroupInformationController> openInfo(const JQIMRoomRef& room, const std::string& owner) {
    // The answer has to be in place before the push, because showing the screen sends the request.
    sim->script("{\"1003019\": " + detailReply(*room, owner) + "}");
    auto info = std::make_shared<JQIMGroupInformationController>();
    info->setRoom(room);
    push(info);
    // The server's answer, not only the stored group drawn first.
    waitFor([&] { return info->groupDetailView()->room() != nullptr && !info->isAsking(); });
    return info;
  }
  // The room's description as prosody reports it to bob.
  std::string roomDescription(const std::string& roomId) {
    // A new id for each question, so the loop below cannot take an earlier answer in bob's log for
    // this one.
    const std::string id = xmpp::XMPPRoom::newStanzaId();
    auto iq = xmpp::makeIQ("get", id, roomId + "@conference." + server->domain());
    iq->addChild(xmpp::XMLElement::elementWithName("query", "http://jabber.org/protocol/disco#info"));
    bob->stream->sendElement(iq);
    xmpp::XMLElementRef answer;
    waitFor([&] {
      for (const auto& i : bob->iqs)
        if (i->attributeStringValue("id").value_or("") == id) answer = i;
      return answer != nullptr;
    });
    // The three outcomes without a description differ, so a failed comparison shows where it
    // stopped: no answer, an answer without a form, or a form with no description in it.
    if (!answer) return "<none>";
    auto query = answer->elementForName("query", "http://jabber.org/protocol/disco#info");
    auto x = query ? query->elementForName("x", "jabber:x:data") : nullptr;
    if (!x) return "<no form>";
    for (const auto& f : x->children()) {
      auto var = f->attributeStringValue("var");
      if (var && *var == "muc#roominfo_description")
        if (auto v = f->elementForName("value")) return v->stringValue();
    }
    return "";
  }
  ui::ViewController* top() { return nav->viewControllers().back().get(); }
  class SentPresences : public xmpp::XMPPStreamDelegate {
   public:
    std::vector<xmpp::XMLElementRef> presences;
    void xmppStreamDidSendPresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
      presences.push_back(p);
    }
  };
  std::shared_ptr<SentPresences> sent;
  std::vector<std::shared_ptr<GroupPeer>> peers;
  std::shared_ptr<GroupPeer> bob;
};

TEST_F(JQIMGroupProsodyTest, TheOwnerRemovesBobChangesTheDescriptionAndDissolves) {
  auto room = ownGroup();
  ASSERT_TRUE(room);
  auto info = openInfo(room, "alice");
  ASSERT_TRUE(info);
  // Three members plus the owner's add and remove tiles make five; the remove tile is the last, at
  // index 4.
  ASSERT_EQ(info->groupDetailView()->dataSource().size(), 5u);

  // Removal: bob ticked by his user name, one query, bob leaves the room.
  driver().tap(info->groupDetailView()->collectionView()->cellForItemAtIndexPath({0, 4}).get());
  driver().advance(1);
  auto* removal = dynamic_cast<JQIMGroupBanMembersController*>(top());
  ASSERT_TRUE(removal);
  // Alice, the owner, is not offered for removal, so bob is row 0 and carol row 1.
  ASSERT_EQ(removal->groupMembers().size(), 2u);
  removal->tableView()->userSelectRow({0, 0});
  EXPECT_EQ(removal->selectArray(), std::vector<std::string>{"bob"});
  // Emptied so that the 1003019 calls counted below are only those made after the removal.
  sim->clearLog();
  removal->deleteMembers();
  ASSERT_TRUE(waitFor([&] { return top() == info.get(); }));
  driver().advance(1);
  EXPECT_TRUE(waitFor([&] { return bob->has("left"); }));
  // The information screen loaded the group again; its answer (the old description) is
  // handled before the description is changed, or it could come after the change.
  EXPECT_TRUE(waitFor([&] { return calls("1003019").size() >= 1; }));
  ASSERT_TRUE(waitForAnswers());

  // The description: prosody's room takes it.
  bob->events.clear();
  joins(bob, room->roomId(), "bob");
  // Bob has to be inside the room again for the dissolving at the end to reach him as "left"; his
  // log was cleared first, so that wait cannot match his removal.
  driver().tap(driver().findByText("群简介"));
  driver().advance(1);
  auto* intro = dynamic_cast<JQIMGroupIntroModifyController*>(top());
  ASSERT_TRUE(intro);
  ASSERT_TRUE(intro->saveItem());
  EXPECT_TRUE(intro->textView()->editable);
  EXPECT_EQ(intro->textView()->text(), "旧简介");
  intro->textView()->setText("新的群简介");
  writePng("group-intro-owner");
  intro->saveModify();
  ASSERT_TRUE(waitFor([&] { return top() == info.get(); }));
  driver().advance(1);  // the animated pop
  // The first check is on the local record, the second on the room itself, as asked over bob's
  // stream.
  EXPECT_EQ(info->room()->roomDescription(), "新的群简介");
  EXPECT_EQ(roomDescription(room->roomId()), "新的群简介");

  // Dissolving: the owner's sheet, the alert, only "确定" acts; back to the root.
  info->showActionSheet();
  ASSERT_TRUE(info->actionSheet());
  EXPECT_EQ(info->actionSheet()->buttonTitleAtIndex(0), "解散群组");
  writePng("group-info-owner-sheet");
  info->actionSheet()->pressButtonAtIndex(0);
  ASSERT_TRUE(info->alert());
  EXPECT_EQ(info->alert()->title, "解散群");
  EXPECT_EQ(info->alert()->message, "你确定要解散群“ 投资群 ”吗?");
  writePng("group-info-owner-dissolve-alert");
  info->alert()->pressButtonAtIndex(1);
  // The animated return runs on the test clock.
  ASSERT_TRUE(waitFor([&] {
    // Each poll moves the clock a little, because the animation can only start once the server's
    // answer has come, and that moment is not known.
    driver().advance(0.1);
    return nav->viewControllers().size() == 1;
  }));
  EXPECT_TRUE(waitFor([&] { return bob->has("left"); }));
}

TEST_F(JQIMGroupProsodyTest, ARefusedQuitStaysWithATipAndDescriptionFailureKeepsTheText) {
  auto room = ownGroup();
  ASSERT_TRUE(room);
  // alice is the room's only owner: prosody refuses her leaving by affiliation.
  auto info = openInfo(room, "bob");
  ASSERT_TRUE(info);
  // The HTTP answer names bob as owner, so the sheet offers alice quitting instead of dissolving,
  // although the chat room still counts her as its owner.
  info->showActionSheet();
  info->actionSheet()->pressButtonAtIndex(0);
  ASSERT_TRUE(info->alert());
  info->alert()->pressButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return showsText("请求失败"); }));
  EXPECT_EQ(top(), info.get());

  // A description for a group the engine has no room for is refused.
  auto stranger = std::make_shared<JQIMRoom>(*room);
  // Works on a copy, so the real group keeps its id. The owner is set back to alice because the
  // editor lets only the owner save.
  stranger->setRoomId(std::string("not-joined"));
  stranger->setRoomOwner("alice");
  auto intro = std::make_shared<JQIMGroupIntroModifyController>();
  intro->setRoom(stranger);
  push(intro);
  intro->textView()->setText("不会保存");
  intro->saveModify();
  ASSERT_TRUE(waitFor([&] { return showsText("修改失败"); }));
  EXPECT_EQ(top(), intro.get());
  EXPECT_EQ(intro->textView()->text(), "不会保存");
}

TEST_F(JQIMGroupProsodyTest, AFriendRequestReachesAProsodyUserWithTheTypedStatus) {
  // One request per user: prosody passes a pending one on once.
  const std::pair<std::string, std::string> cases[] = {{"carol", "你好，我是小艾"}, {"bob", ""}};
  for (const auto& [who, typed] : cases) {
    SCOPED_TRACE(who);
    // The target is logged in before the request goes out, so it arrives on a live stream and
    // lands in his log.
    auto target = peer(who);
    auto user = std::make_shared<JQIMUser>();
    user->setUserID(who);
    auto card = std::make_shared<JQIMRoomMemberInformationController>();
    card->setUser(user, false);
    push(card);
    driver().tap(driver().findByText("加为好友"));
    ASSERT_TRUE(card->alert());
    EXPECT_EQ(card->alert()->title, "说点啥");
    // With nothing typed the field is left as the card made it, and the request must still carry a
    // status element, an empty one.
    auto* field = card->alert()->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    if (!typed.empty()) field->setText(typed);
    if (typed.empty()) writePng("group-member-card-request");
    card->alert()->pressButtonAtIndex(1);
    driver().advance(0.3);
    EXPECT_TRUE(showsText("申请发送成功"));
    xmpp::XMLElementRef request;
    ASSERT_TRUE(waitFor([&] {
      // Other presences can arrive on this stream too, so the request is picked out by its type.
      for (const auto& p : target->presences)
        if (p->attributeStringValue("type").value_or("") == "subscribe") request = p;
      return request != nullptr;
    }));
    auto status = request->elementForName("status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->stringValue(), typed);
    // The card is still on top while the tip shows and closes by itself a little later, which
    // leaves only the root.
    EXPECT_EQ(top(), card.get());
    driver().advance(0.3);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  // Offline: nothing is sent, and it says so (the last tip has gone by then).
  driver().advance(3);
  // Marks where the log stood before logging out. The presences after this point are checked by
  // type and not by number, since going offline may itself send one.
  const size_t before = sent->presences.size();
  im->loginOut();
  ASSERT_TRUE(waitFor([&] { return !im->isConnect(); }));
  JQIMLayerUtils::resetForTests();
  auto user = std::make_shared<JQIMUser>();
  user->setUserID("carol");
  auto card = std::make_shared<JQIMRoomMemberInformationController>();
  card->setUser(user, false);
  push(card);
  card->buttonClick();
  card->alert()->pressButtonAtIndex(1);
  driver().advance(0.3);
  EXPECT_TRUE(showsText("IM服务器未连接"));
  EXPECT_FALSE(showsText("申请发送成功"));
  // A full second is longer than a sent request needed to close its card, so a card still on top
  // shows that failure keeps it open.
  driver().advance(1);
  EXPECT_EQ(top(), card.get());
  for (size_t i = before; i < sent->presences.size(); ++i)
    EXPECT_NE(sent->presences[i]->attributeStringValue("type").value_or(""), "subscribe");
}

}  // namespace
