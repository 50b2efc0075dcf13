// The rooms module's pending answers without a server: statuses, the fail-all step and the
// IQ answers routed by their fixed ids.
#include "JQIMRoomImpl.h"

#include "JQIMCoreTestSupport_test.h"
#include "JQIMEngineServices.h"
#include "JQIMLoginManagerImpl.h"
#include "kvx_test_queues.h"

namespace {

class RoomImplListener : public JQIMManagerDelegate {
 public:
  std::vector<std::pair<size_t, JQIMError>> lists;  // size, error
  std::vector<JQIMNotifyRef> notes;
  void didReceiveNotification(const JQIMNotifyRef& n) override { notes.push_back(n); }
  void didReceiveGroupList(const JQIMRoomList& l, const JQIMError& e) override { lists.emplace_back(l.size(), e); }
};

class JQIMRoomImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle.put("JQIMSDKConfiguration.xml",
               "<?xml version='1.0'?><config><item key='xmppDomain' value='im.kvx.test'/><item key='isNeedDB' "
               "value='0'/></config>");
    JQIMSDKConfig::resetForTests();
  }
  // Three waiting callbacks of different kinds, each noting its answer.
  void wait3() {
    rooms->leaveGroup("g1", note("leave"));
    rooms->banUsers({"bob"}, "g1", note("ban"));
    rooms->setRoomGagState(std::make_shared<JQIMRoom>(), note("gag"));
  }
  JQIMRoomImpl::ResultCallBack note(const std::string& what) {
    return [this, what](const JQIMResultVoRef& r) {
      answers.push_back(what + ":" + std::to_string(r->errorNo) + ":" + r->errorInfo.value_or(""));
    };
  }
  static xmpp::XMLElementRef iq(const std::string& xml) { return xmpp::XMLElement::parse(xml); }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  std::shared_ptr<RoomImplListener> listener = std::make_shared<RoomImplListener>();
  std::shared_ptr<JQIMRoomImpl> rooms = JQIMRoomImpl::initWithDelegate(listener);
  std::vector<std::string> answers;
};

TEST_F(JQIMRoomImplTest, StatusesCancelOrFailAsTheirCodeSays) {
  wait3();
  rooms->didReceiveServerStatus(JQIMLoginManagerImpl::makeStatus(106, "退出成功"));
  rooms->didReceiveServerStatus(JQIMLoginManagerImpl::makeStatus(107, "账号在其它地方登录"));
  EXPECT_TRUE(answers.empty());
  rooms->didReceiveServerStatus(JQIMLoginManagerImpl::makeStatus(108, "网络连接不可用，请检查网络设置"));
  // Mute-all is not failed by the step: only its own answer empties it.
  EXPECT_EQ(answers, (std::vector<std::string>{"leave:-1:网络连接不可用，请检查网络设置",
                                               "ban:-1:网络连接不可用，请检查网络设置"}));
  // Without a stream a join fails everything waiting, the join included.
  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g2");
  rooms->joinGroup(group, "me", note("join"));
  EXPECT_EQ(answers.back(), "join:-1:IM服务器未连接");
}

TEST_F(JQIMRoomImplTest, IQAnswersGoToTheirSlotsByFixedId) {
  wait3();
  rooms->getGroupList(note("list"));
  EXPECT_FALSE(rooms->xmppStreamDidReceiveIQ(nullptr, iq("<iq type='error' id='JQIMBanUsersIQ' from='g1@conference.im.kvx.test'/>")));
  EXPECT_TRUE(rooms->xmppStreamDidReceiveIQ(nullptr, iq("<iq type='result' id='JQIMLeaveGroupIQ' from='g1@conference.im.kvx.test'/>")));
  // A mute-all answer without "errorno" counts as 0.
  EXPECT_TRUE(rooms->xmppStreamDidReceiveIQ(
      nullptr, iq("<iq type='result' id='JQIMSetGagIQ'><query xmlns='jabber:iq:expand:muc:gag'><body>{\"errorinfo\":\"x\"}"
                  "</body></query></iq>")));
  rooms->xmppStreamDidReceiveIQ(
      nullptr, iq("<iq type='error' id='JQIMGetGroupListIQ' from='conference.im.kvx.test'><query "
                  "xmlns='http://jabber.org/protocol/disco#items'/></iq>"));
  EXPECT_EQ(answers, (std::vector<std::string>{"ban:-1:请求失败", "leave:0:请求成功", "gag:0:x", "list:-1:请求失败"}));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());  // where the listener is told
  ASSERT_EQ(listener->lists.size(), 1u);
  EXPECT_EQ(listener->lists[0].second, "拉取群组失败");
  // A second answer finds its slot empty.
  rooms->xmppStreamDidReceiveIQ(nullptr, iq("<iq type='result' id='JQIMLeaveGroupIQ'/>"));
  EXPECT_EQ(answers.size(), 4u);
}

TEST_F(JQIMRoomImplTest, GroupEventsCountOnlyWhenARoomOrTheServerRelaysThem) {
  struct Case {
    const char* stanza;
  } cases[] = {
      // An accept sent straight by a user, naming an admin.
      {"<message from='mallory@im.kvx.test/x'><x xmlns='http://jabber.org/protocol/muc#user'><accept "
       "from='admin@im.kvx.test'><reason>{\"type\":\"apply\",\"roomId\":\"g1\"}</reason></accept></x></message>"},
      // An accept relayed by a room for an application nobody made.
      {"<message from='g1@conference.im.kvx.test'><x xmlns='http://jabber.org/protocol/muc#user'><accept "
       "from='admin@im.kvx.test'><reason>{\"type\":\"apply\",\"roomId\":\"g1\"}</reason></accept></x></message>"},
  };
  rooms->xmppStreamDidReceiveMessage(nullptr, iq(cases[0].stanza));
  EXPECT_TRUE(listener->notes.empty());
  rooms->xmppStreamDidReceiveMessage(nullptr, iq(cases[1].stanza));
  ASSERT_EQ(listener->notes.size(), 1u);
  EXPECT_EQ(listener->notes[0]->type(), 5);
  EXPECT_EQ(listener->notes[0]->userInfo()->get("userId").stringValue(), "admin");
  EXPECT_FALSE(rooms->roomObject("g1"));
}

}  // namespace
