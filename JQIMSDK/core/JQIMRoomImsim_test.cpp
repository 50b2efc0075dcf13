// The rooms and side-services modules against the scripted server of tools/imsim, for what
// prosody does not do: relayed group events and notices, the 321 leave, mute-all, adding
// members, the conference service's list with mute flags, and the custom score and media
// queries with voice and video invitations.
#include "JQIMCoreTestSupport_test.h"
#include "kvx_test_process.h"
#include "kvx_test_queues.h"

namespace {

using namespace std::chrono_literals;

// The event and join stanzas below are built from this name, while the leave and destroy stanzas
// spell the same string out inside their literals, so a change here has to be made there too.
constexpr const char* kRoomImsimMucUser = "http://jabber.org/protocol/muc#user";

// Each callback appends to its own list in order of arrival, so a test can wait for a size and
// then check entries by index. The notifications and received lists that the tests also read are
// inherited from the base listener.
class RoomImsimListener : public JQIMRecordingListener {
 public:
  std::vector<JQIMVideoChatRef> chatResults, chatInvites;
  std::vector<JQIMError> chatErrors;
  // Both lists grow together, so index i in chatResults and in chatErrors belongs to the same
  // call. An answer without an error still pushes an empty entry, which keeps the two in step.
  void didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& c, const JQIMError& e) override {
    chatResults.push_back(c);
    chatErrors.push_back(e);
  }
  void didReceiveVideoVoiceChatRequest(const JQIMVideoChatRef& c) override { chatInvites.push_back(c); }
  std::vector<JQIMRoomRef> gags, destroys;
  std::vector<JQIMRoomList> groupLists;
  void didReceiveGroupGag(const JQIMRoomRef& r) override { gags.push_back(r); }
  void didReceiveGroupDestroy(const JQIMRoomRef& r) override { destroys.push_back(r); }
  void didReceiveGroupList(const JQIMRoomList& l) override { groupLists.push_back(l); }
};

// A group event relayed by `from` (a room, the server, or a user forging one).
std::string roomImsimEvent(const std::string& from, const std::string& event, const std::string& eventFrom,
                           const std::string& reason) {
  // Two senders are set here: the outer one is who delivered the stanza and decides whether the
  // event counts, the inner one is the user the event speaks of. The reason goes in unescaped, so
  // JSON quotes are fine, but an ampersand or an angle bracket in it would break the XML.
  return "<message from='" + from + "' to='alice@im.kvx.test/mobile'><x xmlns='" + kRoomImsimMucUser + "'><" + event +
         " from='" + eventFrom + "'><reason>" + reason + "</reason></" + event + "></x></message>";
}

class JQIMRoomImsimTest : public JQIMImsimTest<RoomImsimListener> {
 protected:
  JQIMNotifyRef notifyOfType(int64_t type) {
    for (const auto& n : listener->notifications)
      if (n->type() == type) return n;
    return nullptr;
  }
  // Writes a joined group straight into the database without sending a join. The joined flag
  // starts as true so that a leave has something visible to change.
  JQIMRoomRef storedGroup(const std::string& id, const std::string& name) {
    auto r = std::make_shared<JQIMRoom>();
    r->setRoomId(id);
    r->setRoomName(name);
    r->setIsJoined(true);
    r->setRoomType(JQIMSDKConfig::shareInstance()->getUserType("group"));
    JQIMDBManager::shareInstance()->insertRoom(r);
    return r;
  }
};

TEST_F(JQIMRoomImsimTest, EventsAndNoticesCountOnlyFromRoomsOrTheServer) {
  const std::string g1 = "g1@conference.im.kvx.test";
  // The first list holds stanzas the server sends unasked. The second, empty here, pairs a piece
  // of text looked for in a client's stanza with the reply to send for it.
  start({
            // Forged by a user: nothing.
            roomImsimEvent("mallory@im.kvx.test/x", "apply", "bob@im.kvx.test", R"({"nickname":"Bob","roomName":"G1","roomId":"g1"})"),
            roomImsimEvent("mallory@im.kvx.test/x", "notice", "admin@im.kvx.test", R"({"code":1002,"data":{"roomId":"g1","roomName":"G1"}})"),
            // Relayed: an application, two invitations to one group, a disband notice, mute-all.
            roomImsimEvent(g1, "apply", "bob@im.kvx.test", R"({"nickname":"Bob","roomName":"G1","roomId":"g1"})"),
            roomImsimEvent(g1, "invite", "carol@im.kvx.test", R"({"roomName":"G1","roomId":"g1"})"),
            roomImsimEvent(g1, "invite", "carol@im.kvx.test", R"({"roomName":"G1","roomId":"g1"})"),
            roomImsimEvent("im.kvx.test", "notice", "admin@im.kvx.test", R"({"code":1002,"data":{"roomId":"g1","roomName":"G1"}})"),
            roomImsimEvent(g1, "notice", "admin@im.kvx.test",
                           R"({"code":1004,"data":{"roomId":"g1","roomName":"G1","type":1,"gag":true,"time":1700000000123}})"),
            roomImsimEvent(g1, "notice", "admin@im.kvx.test", R"({"code":1999,"data":{"roomId":"g1"}})"),
            // A last application: events are told in the order they came, so once this one's
            // is here every one before it has been told.
            roomImsimEvent(g1, "apply", "dave@im.kvx.test", R"({"nickname":"Dave","roomName":"G1","roomId":"g1"})"),
        },
        {});
  // Mute-all reaches the listener through another callback than the notifications, so the wait
  // asks for both. The emptiness check has to come before back(), which is undefined on an empty
  // vector.
  ASSERT_TRUE(waitFor([&] {
    return listener->gags.size() == 1 && !listener->notifications.empty() &&
           listener->notifications.back()->title() == "Dave申请加入G1群";
  }));
  // Nine events make six notifications: the two forged ones give none and mute-all goes to gags.
  // What is left is Bob, two invitations, the disband, the code 1999 notice and Dave, at indexes 0
  // to 5.
  ASSERT_EQ(listener->notifications.size(), 6u);
  const auto& n = listener->notifications;
  EXPECT_EQ(n[0]->type(), 4);
  EXPECT_EQ(n[0]->title(), "Bob申请加入G1群");
  // The id is the user's id followed by the notification type: bob and 4.
  EXPECT_EQ(n[0]->notityId(), "bob4");
  EXPECT_EQ(n[0]->userInfo()->get("userId").stringValue(), "bob");
  EXPECT_EQ(n[1]->type(), 1);
  // This invitation carries no nickname, so the title shows the user part of the sender's address,
  // where Bob's application showed his nickname.
  EXPECT_EQ(n[1]->title(), "carol邀请您加入G1群");
  // Here the id is built from the group instead: g1 followed by type 1. Nothing in it tells a
  // repeated invitation to the same group from the first.
  EXPECT_EQ(n[1]->notityId(), "g11");
  EXPECT_EQ(n[3]->type(), 15);
  EXPECT_EQ(n[3]->title(), "群G1已经被管理员解散");
  // Code 1999 still yields a notification, with a general title and the plain type 10, instead of
  // being dropped. Its data names no room, and the sender is kept in the user info.
  EXPECT_EQ(n[4]->type(), 10);
  EXPECT_EQ(n[4]->title(), "收到一条通知");
  EXPECT_EQ(n[4]->userInfo()->get("fromUser").stringValue(), "admin");
  // Two disband notices were sent, and the one from an ordinary user must not reach this callback
  // either.
  ASSERT_EQ(listener->destroys.size(), 1u);
  // The two invitations leave one stored notification.
  size_t invites = 0;
  // The comparison adds 0 or 1 per stored entry. The listener was told of both invitations, so the
  // merging shows only in what was stored.
  for (const auto& s : im->notifyImpl()->queryNotify()) invites += s->type() == 1;
  EXPECT_EQ(invites, 1u);

  // Mute-all: the flag, the whole millisecond time, and the notice line.
  EXPECT_TRUE(listener->gags[0]->isGag());
  // Exact equality is sound here: the value lies far below 2^53, so a double holds it without
  // rounding. A time cut to whole seconds would end in 000 instead of 123 and fail.
  EXPECT_EQ(listener->gags[0]->gagTime(), 1700000000123.0);
  // The notice line comes as a chat message on its own path, so the wait above does not cover it.
  // It is searched for by text because its place in the received list is not fixed by this test.
  ASSERT_TRUE(waitFor([&] {
    for (const auto& m : listener->received)
      if (m->text() == "管理员开启了全员禁言") return true;
    return false;
  }));
}

TEST_F(JQIMRoomImsimTest, AcceptJoinsOnlyAPendingOwnApplication) {
  const std::string g2 = "g2@conference.im.kvx.test";
  // The accept for g3 comes unasked, before any application. The one for g2 is sent only in reply
  // to a stanza containing an apply element, so it finds an application waiting.
  start({roomImsimEvent(g2, "accept", "owner@im.kvx.test", R"({"type":"apply","roomId":"g3","roomName":"G3"})")},
        {{"<apply", roomImsimEvent(g2, "accept", "owner@im.kvx.test", R"({"type":"apply","roomId":"g2","roomName":"G2"})")}});
  // An accept that matches no application is still told to the listener as type 5; what it must
  // not do is create a room.
  ASSERT_TRUE(waitFor([&] { return listener->notifications.size() == 1; }));
  EXPECT_EQ(listener->notifications[0]->type(), 5);
  EXPECT_FALSE(im->roomImpl()->roomObject("g3"));  // nobody applied

  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g2");
  group->setRoomName("G2");
  group->setRoomOwner("owner");
  im->roomImpl()->applyJoinTheGroup(group, std::nullopt);
  ASSERT_TRUE(waitFor([&] { return listener->notifications.size() == 2; }));
  EXPECT_EQ(listener->notifications[1]->title(), "G2群管理员已经通过您的加群申请");
  // Nothing is waited for between the second notification and these checks, so the room object
  // must exist and the pending entry must be gone by the time the wait sees that notification.
  EXPECT_TRUE(im->roomImpl()->roomObject("g2"));
  // The accept uses up the application. An entry left here would still count as pending and let
  // another accept for g2 through.
  EXPECT_TRUE(im->roomImpl()->pendingApplications().empty());
}

TEST_F(JQIMRoomImsimTest, LeaveMuteAllMembersAndTheConferenceList) {
  // The leave is answered by a presence and not by an IQ: 321 says the user is out through an
  // affiliation change, 110 that the presence is about the user itself. The member reply uses
  // {id}, which the server fills with the id of the request it answers.
  start({},
        {{"JQIMLeaveGroupIQ",
          "<presence from='g1@conference.im.kvx.test/alice' to='alice@im.kvx.test/mobile' type='unavailable'><x "
          "xmlns='http://jabber.org/protocol/muc#user'><item affiliation='none' role='none' "
          "jid='alice@im.kvx.test/mobile'><actor jid='admin@im.kvx.test'/></item><status code='321'/><status "
          "code='110'/></x></presence>"},
         {"JQIMSetGagIQ",
          "<iq type='result' id='JQIMSetGagIQ' from='im.kvx.test'><query xmlns='jabber:iq:expand:muc:gag'><body>"
          "{\"errorno\":0,\"errorinfo\":\"done\"}</body></query></iq>"},
         {"jabber:iq:expand:muc:member:add", "<iq type='result' id='{id}' from='im.kvx.test'/>"},
         {"disco#items",
          "<iq type='result' id='JQIMGetGroupListIQ' from='conference.im.kvx.test'><query "
          "xmlns='http://jabber.org/protocol/disco#items'><item jid='g1@conference.im.kvx.test' name='G1' "
          "gag='1'/></query></iq>"}});
  auto rooms = im->roomImpl();
  // Both groups have to be stored before the list is asked for, since the test is about what the
  // answer does to rows that already exist.
  storedGroup("g1", "G1");
  auto kept = storedGroup("g9", "G9");

  // The conference list: g1 with its mute flag; g9, not named, stays stored.
  JQIMResultVoRef listed;
  rooms->getGroupList([&](const JQIMResultVoRef& r) { listed = r; });
  ASSERT_TRUE(waitFor([&] { return listed != nullptr; }));
  auto list = JQIMObjectsOf<JQIMRoom>(listed->results);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->roomId(), "g1");
  // The gag attribute of the item, 1 in the scripted list, becomes the room's mute flag. The
  // stored g1 was made without setting it.
  EXPECT_TRUE(list[0]->isGag());
  EXPECT_TRUE(JQIMDBManager::shareInstance()->queryARoom("g9"));

  JQIMResultVoRef gag;
  // The wanted state travels inside the room object, as the call has no argument for it, so the
  // flag must be set before the call.
  auto g1 = JQIMDBManager::shareInstance()->queryARoom("g1");
  g1->setIsGag(true);
  rooms->setRoomGagState(g1, [&](const JQIMResultVoRef& r) { gag = r; });
  ASSERT_TRUE(waitFor([&] { return gag != nullptr; }));
  EXPECT_EQ(gag->errorNo, 0);
  // The text is the server's own errorinfo, passed through to the caller.
  EXPECT_EQ(gag->errorInfo, "done");

  JQIMResultVoRef added;
  auto dave = std::make_shared<JQIMUser>();
  dave->setUserID("dave");
  rooms->addGroupMembers({dave}, "g1", [&](const JQIMResultVoRef& r) { added = r; });
  ASSERT_TRUE(waitFor([&] { return added != nullptr; }));
  // The reply is a bare result without a body, and that alone counts as success, unlike the mute
  // answer, whose code is read from its body.
  EXPECT_EQ(added->errorNo, 0);

  JQIMResultVoRef left;
  rooms->leaveGroup("g1", [&](const JQIMResultVoRef& r) { left = r; });
  ASSERT_TRUE(waitFor([&] { return left != nullptr; }));
  EXPECT_EQ(left->errorNo, 0);
  // A leave answered by the 321 presence deletes the stored group. One answered by a plain IQ
  // result keeps the row and clears its joined flag, as a later test checks.
  EXPECT_FALSE(JQIMDBManager::shareInstance()->queryARoom("g1"));
  EXPECT_TRUE(JQIMDBManager::shareInstance()->queryARoom(kept->roomId()));
}

TEST_F(JQIMRoomImsimTest, AJoinWhileDisconnectedFailsEveryWaitingCallback) {
  // With nothing scripted, the server leaves the three requests below unanswered, so their
  // callbacks are still waiting when the connection goes.
  start({}, {});
  auto rooms = im->roomImpl();
  std::vector<std::string> answers;
  // The label is captured by copy because the parameter is gone once this returns, long before the
  // callback runs. The answers vector is captured by reference and so has to outlive the
  // callbacks.
  auto note = [&](const std::string& what) {
    return [&answers, what](const JQIMResultVoRef& r) { answers.push_back(what + ":" + r->errorInfo.value_or("")); };
  };
  rooms->leaveGroup("g1", note("leave"));
  rooms->banUsers({"bob"}, "g1", note("ban"));
  rooms->getGroupList(note("list"));
  im->xmppStream()->disconnect();
  // The stream may be gone altogether after a disconnect, so the pointer is tested before it is
  // asked for its state.
  ASSERT_TRUE(waitFor([&] { return !im->xmppStream() || !im->xmppStream()->isConnected(); }));
  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g5");
  rooms->joinGroup(group, "alice", note("join"));
  // The order is by kind of request and not by call: the list was asked for last but is failed
  // first, and the join that set this off comes after all of them.
  EXPECT_EQ(answers, (std::vector<std::string>{"list:IM服务器未连接", "leave:IM服务器未连接", "ban:IM服务器未连接",
                                               "join:IM服务器未连接"}));
}

// Leaves out at once, a double tap among them: each caller is answered once, by the answer
// of its own group's request, and a group's leave goes out once.
TEST_F(JQIMRoomImsimTest, EachLeaveIsAnsweredByItsOwnGroup) {
  // The id is the same for each leave, so the marker adds the group. For g1 it reads
  // id="JQIMLeaveGroupIQ" to="g1@, where the closing @ keeps a group such as g10 from matching. It
  // relies on id being written directly before to, in double quotes.
  auto leaveTo = [](const std::string& room) { return "id=\"JQIMLeaveGroupIQ\" to=\"" + room + "@"; };
  // The three groups get three kinds of answer: an IQ result, an IQ error and the 321 presence,
  // which has no IQ id at all and can be matched only by its room address.
  start({}, {{leaveTo("g1"), "<iq type='result' id='JQIMLeaveGroupIQ' from='g1@conference.im.kvx.test'/>"},
             {leaveTo("g2"),
              "<iq type='error' id='JQIMLeaveGroupIQ' from='g2@conference.im.kvx.test'><error type='cancel'>"
              "<not-allowed xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"},
             {leaveTo("g3"),
              "<presence from='g3@conference.im.kvx.test/alice' to='alice@im.kvx.test/mobile' type='unavailable'><x "
              "xmlns='http://jabber.org/protocol/muc#user'><item affiliation='none' role='none' "
              "jid='alice@im.kvx.test/mobile'><actor jid='admin@im.kvx.test'/></item><status code='321'/><status "
              "code='110'/></x></presence>"},
             {"disco#items",
              "<iq type='result' id='JQIMGetGroupListIQ' from='conference.im.kvx.test'><query "
              "xmlns='http://jabber.org/protocol/disco#items'/></iq>"}});
  struct SentIQs : xmpp::XMPPStreamDelegate {
    std::vector<std::string> to;
    void xmppStreamDidSendIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override {
      // Other IQs, the group list request among them, are passed over so that they do not spoil
      // the count.
      if (iq->attributeStringValue("id") == "JQIMLeaveGroupIQ")
        to.push_back(iq->attributeStringValue("to").value_or(""));
    }
  };
  auto sentIQs = std::make_shared<SentIQs>();
  // Added before the first leave, so that none is missed. The reports arrive on the main queue,
  // which the test lets run empty before it reads them.
  im->xmppStream()->addDelegate(sentIQs, gcd::mainQueue());
  storedGroup("g1", "G1");
  storedGroup("g3", "G3");
  auto rooms = im->roomImpl();
  std::vector<std::string> answers;
  auto note = [&](const std::string& room) {
    return [&answers, room](const JQIMResultVoRef& r) {
      answers.push_back(room + ":" + std::to_string(r->errorNo) + ":" + r->errorInfo.value_or(""));
    };
  };
  rooms->leaveGroup("g1", note("g1"));
  // The first leave of g1 is still out, so this caller joins the wait and no second stanza is
  // written.
  rooms->leaveGroup("g1", note("g1 again"));
  rooms->leaveGroup("g2", note("g2"));
  rooms->leaveGroup("g3", note("g3"));
  // The list's answer follows the leaves' answers: once it is here, they all were told.
  JQIMResultVoRef listed;
  rooms->getGroupList([&](const JQIMResultVoRef& r) { listed = r; });
  ASSERT_TRUE(waitFor([&] { return listed != nullptr; }));
  // Callbacks and sent reports may still be queued on the main queue when the list arrives.
  // Reading the vectors before it has caught up could miss a duplicate answer or stanza.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(answers,
            (std::vector<std::string>{"g1:0:请求成功", "g1 again:0:请求成功", "g2:-1:请求失败", "g3:0:请求成功"}));
  // Four calls make three stanzas, as the two for g1 share one.
  EXPECT_EQ(sentIQs->to.size(), 3u);
  auto g1 = JQIMDBManager::shareInstance()->queryARoom("g1");
  ASSERT_TRUE(g1);
  // A plain result keeps the group's row and only marks it as not joined, while the 321 presence
  // for g3 removed its row.
  EXPECT_FALSE(g1->isJoined());
  EXPECT_FALSE(JQIMDBManager::shareInstance()->queryARoom("g3"));

  // Without the connection the leave cannot go out: its caller is told so.
  im->xmppStream()->disconnect();
  ASSERT_TRUE(waitFor([&] { return !im->xmppStream() || !im->xmppStream()->isConnected(); }));
  rooms->leaveGroup("g1", note("offline"));
  // Four answers are already there, so the fifth is the offline one. A waiting callback answered
  // twice would break the count as well.
  ASSERT_TRUE(waitFor([&] { return answers.size() == 5; }));
  EXPECT_EQ(answers.back(), "offline:-1:IM服务器未连接");
}

// A group the server says was dissolved keeps no room object: a join of that id later (the
// server putting the user into a group of the same id) enters the room again.
TEST_F(JQIMRoomImsimTest, ADissolvedGroupIsJoinedAfreshLater) {
  const std::string g5 = "g5@conference.im.kvx.test";
  // The join reply is keyed to the room address with the nickname, and it serves both the first
  // join and the later one. The list request is answered with a disband notice instead of a list.
  start({}, {{"to=\"" + g5 + "/alice\"",
              "<presence from='" + g5 + "/alice' to='alice@im.kvx.test/mobile'><x xmlns='" + kRoomImsimMucUser +
                  "'><item affiliation='member' role='participant'/><status code='110'/></x></presence>"},
             {"disco#items", roomImsimEvent(g5, "notice", "admin@im.kvx.test",
                                            R"({"code":1002,"data":{"roomId":"g5","roomName":"G5"}})")}});
  auto rooms = im->roomImpl();
  auto join = [&] {
    auto group = std::make_shared<JQIMRoom>();
    group->setRoomId("g5");
    group->setRoomName("G5");
    JQIMResultVoRef joined;
    rooms->joinGroup(group, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
    // This has to be EXPECT and not ASSERT, because ASSERT returns without a value and the lambda
    // returns a string. On a timeout the text "no answer" then makes the caller's comparison fail.
    EXPECT_TRUE(waitFor([&] { return joined != nullptr; }));
    return joined ? joined->errorInfo.value_or("") : std::string("no answer");
  };
  ASSERT_EQ(join(), "成功加入群");
  ASSERT_TRUE(rooms->roomObject("g5"));
  // The list itself is not wanted: the request is the trigger that makes the server send the
  // disband notice at this moment, after the join is complete.
  rooms->getGroupList();
  ASSERT_TRUE(waitFor([&] { return listener->destroys.size() == 1; }));
  EXPECT_FALSE(rooms->roomObject("g5"));
  EXPECT_FALSE(rooms->currentChatRoom());  // nor entered again at the next login
  // With the room object gone, this join has to send its presence again and get a new answer. If
  // the object had stayed, the module would still take the user for someone inside the room.
  EXPECT_EQ(join(), "成功加入群");
  EXPECT_TRUE(rooms->roomObject("g5"));
}

// The group chatted in when the connection went is entered again at the next login.
TEST_F(JQIMRoomImsimTest, TheCurrentGroupIsEnteredAgainAfterTheConnectionCameBack) {
  const std::string g6 = "g6@conference.im.kvx.test";
  // The same reply serves the join made below and the entry made after the second login, since
  // both address the room with the same nickname.
  start({}, {{"to=\"" + g6 + "/alice\"",
              "<presence from='" + g6 + "/alice' to='alice@im.kvx.test/mobile'><x xmlns='" + kRoomImsimMucUser +
                  "'><item affiliation='member' role='participant'/><status code='110'/></x></presence>"}});
  auto rooms = im->roomImpl();
  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g6");
  JQIMResultVoRef joined;
  rooms->joinGroup(group, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
  ASSERT_TRUE(waitFor([&] { return joined != nullptr; }));
  ASSERT_EQ(joined->errorNo, 0);
  im->xmppStream()->disconnect();
  // The old room object must be seen to go before the new login. Otherwise the last check could be
  // met by the object left from the first connection and prove nothing.
  ASSERT_TRUE(waitFor([&] { return !rooms->roomObject("g6"); }));
  auto again = jqimLoginAlice(im, listener);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->errorNo, 0);
  // No join is called after the login, so an object that is joined again can only come from the
  // module entering the room by itself. The first lookup guards the second against null.
  ASSERT_TRUE(waitFor([&] { return rooms->roomObject("g6") && rooms->roomObject("g6")->isJoined(); }));
}

// Removals, destroys and invitations out at once, a repeated one among them: each caller is
// answered once, by its own request's answer; a repeated request goes out once; without the
// connection the caller is told at once.
struct RoomRequestCase {
  // Also becomes the end of the test's name, so it must be unique among the cases and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* kind;
  std::vector<std::pair<std::string, std::string>> answers;  // by the group's bare address
  // Brings calls with different parameters to one shape, so that a single test body can drive them
  // all. A kind that needs no user ignores that argument.
  std::function<void(JQIMRoomImpl&, const std::string& room, const std::string& user, JQIMRoomImpl::ResultCallBack)>
      send;
  const char* sentMarker;  // in each stanza the request writes
  // Listed in the order the answers come. Its size also tells the test how many answers to expect
  // before the offline one.
  std::vector<std::string> expected;
  const char* offline;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const RoomRequestCase& c, std::ostream* os) { *os << c.kind; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one the fixture already has.
class JQIMRoomRequestTest : public JQIMRoomImsimTest, public ::testing::WithParamInterface<RoomRequestCase> {};

TEST_P(JQIMRoomRequestTest, EachCallerIsAnsweredOnceByItsOwnRequest) {
  const auto& c = GetParam();
  // A copy, because the parameter is const and the join and list replies have to be added to it.
  auto answers = c.answers;
  // These markers end in /alice while a case's own end right after the domain, both with the
  // closing quote, so a join cannot set off the reply to a ban or destroy, nor the other way
  // round.
  for (const char* g : {"g1", "g2"})
    answers.push_back({"to=\"" + std::string(g) + "@conference.im.kvx.test/alice\"",
                       "<presence from='" + std::string(g) +
                           "@conference.im.kvx.test/alice' to='alice@im.kvx.test/mobile'>"
                           "<x xmlns='" +
                           kRoomImsimMucUser +
                           "'><item affiliation='owner' role='moderator'/><status "
                           "code='110'/></x></presence>"});
  answers.push_back({"disco#items",
                     "<iq type='result' id='JQIMGetGroupListIQ' from='conference.im.kvx.test'><query "
                     "xmlns='http://jabber.org/protocol/disco#items'/></iq>"});
  start({}, answers);
  auto rooms = im->roomImpl();
  // Each join is waited for before the next begins, so both rooms are entered before any request
  // under test goes out.
  for (const char* g : {"g1", "g2"}) {
    auto group = std::make_shared<JQIMRoom>();
    group->setRoomId(g);
    JQIMResultVoRef joined;
    rooms->joinGroup(group, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
    ASSERT_TRUE(waitFor([&] { return joined != nullptr; }));
    ASSERT_EQ(joined->errorNo, 0);
  }
  struct Sent : xmpp::XMPPStreamDelegate {
    std::string marker;
    size_t count = 0;
    // Adds 0 or 1 for a stanza, however often the marker occurs in it. IQs and messages feed the
    // same count, so a kind is measured alike whichever way it is sent.
    void note(const xmpp::XMLElementRef& e) { count += e->XMLString().find(marker) != std::string::npos; }
    void xmppStreamDidSendIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override { note(iq); }
    void xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override { note(m); }
  };
  auto sent = std::make_shared<Sent>();
  sent->marker = c.sentMarker;
  // Added after the joins, so their traffic is not what gets counted.
  im->xmppStream()->addDelegate(sent, gcd::mainQueue());
  std::vector<std::string> got;
  auto note = [&](const std::string& who) {
    return [&got, who](const JQIMResultVoRef& r) {
      got.push_back(who + ":" + std::to_string(r->errorNo) + ":" + r->errorInfo.value_or(""));
    };
  };
  c.send(*rooms, "g1", "bob", note("g1"));
  // Same group and same user as the call before, which is what makes it a repeat. The next call
  // differs in both and needs a stanza of its own.
  c.send(*rooms, "g1", "bob", note("g1 again"));
  c.send(*rooms, "g2", "carol", note("g2"));
  // The list's answer follows the requests' answers: once it is here, they all were told.
  JQIMResultVoRef listed;
  rooms->getGroupList([&](const JQIMResultVoRef& r) { listed = r; });
  ASSERT_TRUE(waitFor([&] { return listed != nullptr; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(got, c.expected) << c.kind;
  // Three calls, two stanzas: the repeated one adds an answer but no traffic.
  EXPECT_EQ(sent->count, 2u) << c.kind;

  im->xmppStream()->disconnect();
  ASSERT_TRUE(waitFor([&] { return !im->xmppStream() || !im->xmppStream()->isConnected(); }));
  c.send(*rooms, "g1", "dave", note("offline"));
  // For each kind here that means three earlier answers and a fourth for the offline call.
  ASSERT_TRUE(waitFor([&] { return got.size() == c.expected.size() + 1; }));
  EXPECT_EQ(got.back(), std::string("offline:-1:") + c.offline) << c.kind;
}

// The {id} text stays in the returned string, and the server puts the id of the matched request in
// its place.
std::string roomImsimErrorIQ(const std::string& room) {
  return "<iq type='error' id='{id}' from='" + room +
         "@conference.im.kvx.test'><error type='cancel'><not-allowed "
         "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>";
}

// The kinds differ in what ends the wait. A ban is answered by an IQ, a destroy by a presence from
// the room, with empty text on success. An invitation has no scripted reply and is answered all
// the same, so its 0 means that it was sent, not that it was accepted.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JQIMRoomRequestTest,
    ::testing::Values(
        RoomRequestCase{
            "ban",
            {{"to=\"g1@conference.im.kvx.test\"", "<iq type='result' id='{id}' from='g1@conference.im.kvx.test'/>"},
             {"to=\"g2@conference.im.kvx.test\"", roomImsimErrorIQ("g2")}},
            [](JQIMRoomImpl& r, const std::string& room, const std::string& user, JQIMRoomImpl::ResultCallBack cb) {
              r.banUsers({user}, room, std::move(cb));
            },
            "JQIMBanUsersIQ",
            {"g1:0:请求成功", "g1 again:0:请求成功", "g2:-1:请求失败"},
            "IM服务器未连接"},
        RoomRequestCase{"destroy",
                        {{"to=\"g1@conference.im.kvx.test\"",
                          "<presence from='g1@conference.im.kvx.test/alice' to='alice@im.kvx.test/mobile' "
                          "type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='none' "
                          "role='none'/><destroy/><status code='110'/></x></presence>"},
                         {"to=\"g2@conference.im.kvx.test\"",
                          "<presence from='g2@conference.im.kvx.test' type='error'><error type='cancel'><forbidden "
                          "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>"}},
                        [](JQIMRoomImpl& r, const std::string& room, const std::string&,
                           JQIMRoomImpl::ResultCallBack cb) { r.destroyGroup(room, std::move(cb)); },
                        "muc#owner",
                        {"g1:0:", "g1 again:0:", "g2:-1:请求失败"},
                        "IM服务器未连接"},
        RoomRequestCase{
            "invite",
            {},
            [](JQIMRoomImpl& r, const std::string& room, const std::string& user, JQIMRoomImpl::ResultCallBack cb) {
              // The call takes a room object instead of an id, so one is built here with the id
              // doubling as the name.
              auto group = std::make_shared<JQIMRoom>();
              group->setRoomId(room);
              group->setRoomName(room);
              r.inviteUser(user, group, std::nullopt, std::move(cb));
            },
            "<invite",
            {"g1:0:邀请已经发送", "g1 again:0:邀请已经发送", "g2:0:邀请已经发送"},
            "IM服务器未连接"}),
    [](const ::testing::TestParamInfo<RoomRequestCase>& info) { return std::string(info.param.kind); });

// The score answer only from the server and under its own id; media answers and invitations.
TEST_F(JQIMRoomImsimTest, ScoreAndMediaQueriesAndVoiceInvitations) {
  // The %s is a plain marker replaced by hand, not a printf format. It has to be present:
  // otherwise find gives npos and the replace throws std::out_of_range.
  const std::string scoreBody = "<query xmlns='jabber:iq:expand:user:score'><body>{\"errorno\":0,\"errorinfo\":\"\","
                                "\"bodies\":[{\"score\":%s}]}</body></query>";
  auto score = [&](const std::string& from, const std::string& id, const std::string& value) {
    std::string q = scoreBody;
    q.replace(q.find("%s"), 2, value);
    return "<iq type='result' id='" + id + "' from='" + from + "' to='alice@im.kvx.test/mobile'>" + q + "</iq>";
  };
  // One score request draws three replies: 666 from a user, 555 from the server under another id,
  // and 42, which is right on both counts. The right one comes last, so a wrong one let through
  // would have taken the callback first.
  start({"<message type='chat' id='v-1' from='bob@im.kvx.test/x' to='alice@im.kvx.test/mobile'><body>"
         "{\"bodies\":[{\"type\":\"audio_chat\",\"server\":\"s1\",\"port\":\"9\",\"room\":\"r1\"}]}</body></message>"},
        {{"jabber:iq:expand:user:score", score("bob@im.kvx.test/x", "sendScoreRequest", "666") +
                                             score("im.kvx.test", "other", "555") +
                                             score("im.kvx.test", "sendScoreRequest", "42")},
         {"jabber:iq:expand:media:video",
          "<iq type='result' id='JQIMVideoVoiceChatIQ' from='im.kvx.test'><query xmlns='jabber:iq:expand:media:video'>"
          "<body>{\"errorno\":0,\"bodies\":[{\"server\":\"media\",\"port\":\"7000\",\"room\":\"v9\"}]}</body></query></iq>"},
         {"jabber:iq:expand:media:audio",
          "<iq type='result' id='JQIMVideoVoiceChatIQ' from='im.kvx.test'><query xmlns='jabber:iq:expand:media:audio'>"
          "<body>{\"errorno\":5,\"errorinfo\":\"busy\"}</body></query></iq>"}});
  ASSERT_TRUE(waitFor([&] { return listener->chatInvites.size() == 1; }));
  // Type 10 stands for voice and 9 for video, in invitations and in results alike. This one
  // follows from audio_chat in the message body, which makes the message an invitation.
  EXPECT_EQ(listener->chatInvites[0]->type(), 10);
  EXPECT_EQ(listener->chatInvites[0]->userName(), "bob");
  EXPECT_EQ(listener->chatInvites[0]->roomId(), "r1");

  auto util = im->utilImpl();
  std::vector<JQIMResultVoRef> scores;
  util->sendScoreRequest("bob", [&](const JQIMResultVoRef& r) { scores.push_back(r); });
  ASSERT_TRUE(waitFor([&] { return !scores.empty(); }));
  // Lets a second callback already queued on the main queue run before the count is checked.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0]->results.array().at(0).dictionary().get("score").integerValue(), 42);

  // Both requests are out together and their answers carry the same IQ id, so the namespace of the
  // query is what tells video from voice.
  util->sendVideoRequestTo("bob");
  util->sendVoiceRequestTo("bob");
  ASSERT_TRUE(waitFor([&] { return listener->chatResults.size() == 2; }));
  EXPECT_EQ(scores.size(), 1u);  // the answers to later requests came after any second one
  EXPECT_EQ(listener->chatResults[0]->type(), 9);
  EXPECT_EQ(listener->chatResults[0]->server(), "media");
  EXPECT_EQ(listener->chatResults[0]->roomId(), "v9");
  // The answer has errorno 0 and no errorinfo, which must come out as no error at all and not as
  // an error with empty text.
  EXPECT_FALSE(listener->chatErrors[0]);
  EXPECT_EQ(listener->chatResults[1]->type(), 10);
  // A refusal with errorno 5 still delivers a result object with its type, so the listener knows
  // which request failed. The server stays unset and the errorinfo text becomes the error.
  EXPECT_FALSE(listener->chatResults[1]->server());
  EXPECT_EQ(listener->chatErrors[1], "busy");

  JQIMResultVoRef cleaned;
  // No reply is scripted for this, so the callback has to be answered without one.
  util->cleanCache([&](const JQIMResultVoRef& r) { cleaned = r; });
  ASSERT_TRUE(waitFor([&] { return cleaned != nullptr; }));
  EXPECT_EQ(cleaned->errorNo, 0);
  EXPECT_EQ(cleaned->errorInfo, "缓存已经清除");
}

}  // namespace
