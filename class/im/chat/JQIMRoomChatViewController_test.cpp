/*
 * Drives the room chat on a real navigation stack, with simple recording screens registered under
 * the names it creates its follow-up screens by. Each test opens a chat through the fixture, calls
 * its methods or callbacks directly, lets the driver run, then looks at the stack, the list rows
 * or the message sent. The manager is shared between tests, so teardown resets it after the
 * screens are gone.
 */
#include "JQIMRoomChatViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMChatScreens.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMManager.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "kvxSelector.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"

namespace {

// A screen registered under a name the room screen makes by name.
class RoomStandIn : public ui::ViewController {
 public:
  explicit RoomStandIn(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  ns::Array args;

 private:
  std::string name_;
};

// The makers registered in SetUp capture this fixture, so TearDown has to unregister them while it
// still exists.
class JQIMRoomChatTest : public jqimct::BubbleScreen {
 protected:
  void SetUp() override {
    jqimct::BubbleScreen::SetUp();
    JQIMRegisterChatScreens();
    // The name that head taps are compared with: a message from "me" counts as the user's own.
    JQIMSDKHelper::setLoginUserName("me");
    for (const char* name : {"JQIMAccountDeatilViewController", "JQIMRoomMemberInformationController",
                             "JQIMGroupInformationController"}) {
      const std::string n = name;
      kvxRegisterClass(n, "UIViewController", [this, n] {
        auto vc = std::make_shared<RoomStandIn>(n);
        // Screens are kept in creation order, so made.back() is the one opened last.
        made.push_back(vc);
        return vc;
      });
    }
    kvxRegisterSelector("JQIMRoomMemberInformationController", "setUser:isFriend:",
                        [](ns::Object& self, const ns::Array& a) {
                          // The cast holds because this selector is registered for a name whose
                          // maker builds a RoomStandIn.
                          static_cast<RoomStandIn&>(self).args = a;
                          return ns::Value();
                        });
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, nav);
    driver().settle();
  }
  void TearDown() override {
    kvxUnregisterSelector("JQIMRoomMemberInformationController", "setUser:isFriend:");
    for (const char* name : {"JQIMAccountDeatilViewController", "JQIMRoomMemberInformationController",
                             "JQIMGroupInformationController"})
      kvxUnregisterClass(name);
    // The screens go first (a chat room is left as its screen goes), then the engine's shared
    // manager with the rooms joined here, while the engine's settings are still there rather
    // than after them at exit.
    ui::setRootViewController(*screen.window, std::make_shared<ui::ViewController>());
    nav.reset();
    made.clear();
    driver().settle();
    JQIMManager::resetForTests();
  }
  // The room is set before the push, since loading the view reads its kind and name. The second
  // advanced gives the push time to finish.
  std::shared_ptr<JQIMRoomChatViewController> open(int64_t kind, const std::string& id = "g1001") {
    auto room = std::make_shared<JQIMRoom>();
    room->setRoomId(id);
    room->setRoomName("价值投资交流群");
    room->setRoomType(kind);
    auto chat = std::make_shared<JQIMRoomChatViewController>();
    chat->setRoom(room);
    nav->pushViewController(chat, false);
    driver().advance(1);
    return chat;
  }
  // Sets the two fields didReceiveMessage filters by, so a test can make either one fail alone.
  static JQIMMessageRef roomMessage(const std::string& text, const std::string& roomId, int64_t kind) {
    auto m = jqimct::textMessage(text, false);
    m->setChatUserType(kind);
    m->setTargetId(roomId);
    return m;
  }
  std::shared_ptr<ui::NavigationController> nav;
  std::vector<std::shared_ptr<RoomStandIn>> made;
};

TEST_F(JQIMRoomChatTest, TheGroupButtonOnlyForGroups) {
  auto group = open(4);
  ASSERT_TRUE(group->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(group->navigationItem()->rightBarButtonItem()->title, "●●●");
  EXPECT_EQ(group->navigationItem()->title, "价值投资交流群");
  group->showGroupInfo();
  driver().advance(1);
  EXPECT_EQ(nav->topViewController()->className(), "JQIMGroupInformationController");
  // Back to the root first, so the chat room below opens on a fresh stack.
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);
  auto room = open(3, "r1");
  EXPECT_FALSE(room->navigationItem()->rightBarButtonItem());
}

TEST_F(JQIMRoomChatTest, MentionsOnceEachAndClearedOnSend) {
  auto chat = open(4);
  // Four calls leave two entries: the second "adviser01" is a repeat and the empty id is refused.
  for (const char* who : {"adviser01", "zhang3", "adviser01", ""}) chat->addRemind(who);
  ASSERT_EQ(chat->remindList().size(), 2u);
  auto first = jqimct::textMessage("@投资顾问王明 @张三 你们好", true);
  // An extension is put on beforehand so that the size of 1 below proves it was replaced, not
  // added to.
  first->setExt(ns::Dictionary{{"own", "x"}});
  chat->sendMessage(first);
  EXPECT_EQ(first->chatUserType(), 4);
  const ns::Dictionary ext = first->ext();
  ASSERT_EQ(ext.size(), 1u);
  const ns::Array* remind = ext.get("remind").ifArray();
  ASSERT_TRUE(remind);
  ASSERT_EQ(remind->size(), 2u);
  // The order of picking is kept in what is sent.
  EXPECT_EQ((*remind)[0].ifDictionary()->get("jid").stringValue(), "adviser01");
  EXPECT_EQ((*remind)[1].ifDictionary()->get("jid").stringValue(), "zhang3");
  EXPECT_TRUE(chat->remindList().empty());
  // No mentions: the message keeps its own extension.
  auto second = jqimct::textMessage("再问一句", true);
  second->setExt(ns::Dictionary{{"own", "y"}});
  chat->sendMessage(second);
  EXPECT_EQ(second->ext().get("own").stringValue(), "y");
  EXPECT_FALSE(second->ext().find("remind"));
}

TEST_F(JQIMRoomChatTest, IncomingByKindAndRoom) {
  auto chat = open(4);
  // Only the first message passes: the second has the right kind but another room, the third the
  // right id but kind 0.
  chat->didReceiveMessage(roomMessage("本群", "g1001", 4));
  chat->didReceiveMessage(roomMessage("别的群", "g2002", 4));
  chat->didReceiveMessage(roomMessage("单聊", "g1001", 0));
  // An empty block run synchronously on the list's own queue waits for the work queued ahead of
  // it; the advance then lets the main queue show the result.
  gcd::sync(chat->chatView()->messageQueue(), [] {});
  driver().advance(1);
  std::vector<std::string> texts;
  // Rows without a message are skipped, as they have no text to compare.
  for (const auto& row : chat->chatView()->dataSource())
    if (row.msg) texts.push_back(row.msg->text().value_or(""));
  EXPECT_EQ(texts, std::vector<std::string>{"本群"});
  jqimsb::writePng(driver(), "room_chat_group");
}

TEST_F(JQIMRoomChatTest, RemovedOrDissolvedGoesToTheRoot) {
  for (bool ban : {true, false}) {
    auto chat = open(4);
    auto other = std::make_shared<JQIMRoom>();
    // The id differs from the open room's, which shows that the callback goes to the root whatever
    // room it is given.
    other->setRoomId("another");
    if (ban) {
      chat->didReceiveBeBanFromGroup(other);
    } else {
      chat->didReceiveGroupDestroy(other);
    }
    driver().advance(1);
    // A size of 1 means the root alone is left. The flag is printed to tell which of the two
    // callbacks failed.
    EXPECT_EQ(nav->viewControllers().size(), 1u) << ban;
  }
}

TEST_F(JQIMRoomChatTest, HeadTapsOpenTheAccountOrTheMember) {
  auto chat = open(4);
  auto own = jqimct::textMessage("我", true);
  own->setFromUser(std::string("me"));
  chat->routerEventWithName("JQIMMsgHeadImageTapEvent", ns::Value(own));
  driver().advance(1);
  EXPECT_EQ(nav->topViewController()->className(), "JQIMAccountDeatilViewController");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  auto other = jqimct::textMessage("他", false);
  // No user is stored under this id, so the member screen must get one built from the message,
  // with the friend flag false.
  other->setFromUser(std::string("stranger"));
  other->setSenderName(std::string("路人"));
  chat->routerEventWithName("JQIMMsgHeadImageTapEvent", ns::Value(other));
  driver().advance(1);
  ASSERT_EQ(nav->topViewController()->className(), "JQIMRoomMemberInformationController");
  const auto& args = made.back()->args;
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].objectAs<JQIMUser>()->userID(), "stranger");
  EXPECT_EQ(args[0].objectAs<JQIMUser>()->nickName(), "路人");
  EXPECT_FALSE(args[1].boolValue());
  // Other events end here.
  EXPECT_TRUE(chat->routerEventWithName("Anything", ns::Value()));
}

}  // namespace
