/*
 * Drives the search overlay through a real conversation list: messages are put into the shared
 * store, text is typed into the list's search bar, and the cells, the overlay's state and the
 * calls to the owner are checked. The fixture puts the list on a window and lets the screen
 * settle, since results and cells appear only once the typing has been processed. One test stands
 * apart and checks the remind list on bare messages, without a screen or a store.
 */
#include "JQIMConverseSearchView.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JQIMDBManager.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMScreenBaseTestSupport_test.h"

namespace {

// Records what the list's owner is asked to open, in call order, so that a test can tell a chat
// from a room and see that the other one was not asked for.
class SearchOwner : public JQIMConverseViewDelegate {
 public:
  void toChat(JQIMUserRef user, const JQIMConverseRef& r) override {
    users.push_back(user);
    rows.push_back(r);
  }
  void toGroup(const JQIMRoomRef& room) override { rooms.push_back(room); }
  std::vector<JQIMUserRef> users;
  std::vector<JQIMConverseRef> rows;
  std::vector<JQIMRoomRef> rooms;
};

// Makes a message filed under the other party: the recipient when sent, the sender when received.
// The sender's name is the id with "名" added, so a title shows whether it came from the name or
// from the id.
JQIMMessageRef stored(const std::string& id, const std::string& from, const std::string& to, const std::string& text,
                      int second, bool isSender, int64_t kind = 0) {
  auto m = std::make_shared<JQIMMessage>();
  m->setMessageId(id);
  m->setFromUser(from);
  m->setToUser(to);
  m->setTargetId(isSender ? to : from);
  m->setText(text);
  m->setIsSender(isSender);
  m->setSenderName(from + "名");
  m->setChatUserType(kind);
  m->setState(JQIMMsgStateAcked);
  // The number picks the day, not the second: 1 gives day 2 and 5 gives day 6. The remainder keeps
  // the day a single digit from 1 to 8, so 8 falls on the same day as 0.
  m->setTime("2026-03-0" + std::to_string(1 + second % 8) + "T10:00:00.000+0800");
  return m;
}

class JQIMConverseSearchTest : public ::testing::Test {
 protected:
  // The login name is set before anything is searched, because rows and reminders are worked out
  // against it.
  void SetUp() override {
    JQIMSDKHelper::setLoginUserName("me");
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    JQIMManager::resetForTests();
    store = JQIMDBManager::shareInstance();
    ASSERT_TRUE(store);
    holder = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, holder);
    owner = std::make_shared<SearchOwner>();
    // The frame leaves out the top 64 points: 603 of the 667 remain for the list.
    list = JQIMConverseView::initWithFrame(cg::Rect(0, 64, 375, 603), owner, holder);
    holder->view()->addSubview(list);
    screen.driver.settle();
  }
  // Drops the shared store; the next SetUp asks for it again.
  void TearDown() override { JQIMDBManager::destroy(); }
  // Editing starts on the bar, then the text goes in as typed.
  void type(const std::string& text) {
    list->searchBar()->textField()->becomeFirstResponder();
    list->searchBar()->setText(text);
    screen.driver.settle();
  }
  std::shared_ptr<JQIMConverseCell> resultCell(int64_t r) {
    // Laid out first, so that the table has its cells when one is asked for.
    screen.window->layoutIfNeeded();
    return std::dynamic_pointer_cast<JQIMConverseCell>(overlay()->tableView()->cellForRowAtIndexPath({0, r}));
  }
  const std::shared_ptr<JQIMConverseSearchView>& overlay() { return list->searchController(); }
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<JQIMDBManager> store;
  std::shared_ptr<ui::ViewController> holder;
  std::shared_ptr<SearchOwner> owner;
  std::shared_ptr<JQIMConverseView> list;
};

TEST_F(JQIMConverseSearchTest, FoundMessagesGoUnderTheirPartners) {
  auto room = std::make_shared<JQIMRoom>();
  room->setRoomId(std::string("r1"));
  room->setRoomName("投资交流群");
  store->insertRoom(room);
  // Carries a '|' so that the cut preview is covered too.
  auto sent = stored("s1", "me", "bob", "明天开会|附注", 1, true);
  auto got = stored("g1", "amy", "me", "开会地点", 2, false);
  auto inRoom = stored("r-1", "r1", "me", "群里开会", 3, false, 3);
  inRoom->setFromJid(std::string("r1@conference.im/amy"));
  // This room is never inserted, so its title has to fall back to the id.
  auto goneRoom = stored("r-2", "r9", "me", "旧群开会", 4, false, 3);
  goneRoom->setFromJid(std::string("r9@conference.im/amy"));
  auto picture = stored("p1", "amy", "me", "开会图", 5, false);
  picture->setType(JQIMMsgTypeImg);
  // The sixth message lacks the searched word, which leaves five results.
  store->insertMsgs({sent, got, inRoom, goneRoom, picture, stored("x", "amy", "me", "别的", 6, false)});

  type("开会");
  EXPECT_TRUE(overlay()->superview());
  ASSERT_EQ(overlay()->resultSource().size(), 5u);
  // Preview -> title, whatever order the storage gives.
  std::map<std::string, std::string> shown;
  // Keyed by preview because all five previews differ; two equal ones would overwrite each other
  // and the map would come out short.
  for (int64_t r = 0; r < 5; ++r) {
    auto cell = resultCell(r);
    shown[cell->subLabel()->text()] = cell->titleLabel()->text();
    EXPECT_TRUE(cell->redDot()->isHidden());
  }
  // Newest first.
  EXPECT_EQ(std::dynamic_pointer_cast<JQIMMessage>(overlay()->resultSource().front())->messageId(), "p1");
  // The picture was given day 6 and the sent message day 2, so they are the two ends of the list.
  EXPECT_EQ(std::dynamic_pointer_cast<JQIMMessage>(overlay()->resultSource().back())->messageId(), "s1");
  // Bob has only a sent message, which names no partner, so his id is the title. Amy's name comes
  // from her received messages, and the picture shows its label in place of its text.
  const std::map<std::string, std::string> expected{
      {"明天开会", "bob"}, {"开会地点", "amy名"}, {"群里开会", "投资交流群"}, {"旧群开会", "r9"}, {"[图片]", "amy名"}};
  EXPECT_EQ(shown, expected);

  type("没有这句话");
  EXPECT_TRUE(overlay()->resultSource().empty());
  EXPECT_EQ(overlay()->tipLabel()->text(), "无搜索结果");
  // An empty text takes the table out.
  type("");
  EXPECT_FALSE(overlay()->tableView()->superview());
}

// A partner with no stored user goes by the name the conversation list shows, not the id.
TEST_F(JQIMConverseSearchTest, APartnerWithoutAUserRecordGoesByTheConversationsName) {
  // Only the conversation knows the name here. The one message to carl was sent by the local user,
  // so it is passed over as a source of the partner's name, and no user record exists.
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setMessageId(std::string("c-carl"));
  row->setTargetUser(std::string("carl"));
  row->setTargetId(std::string("carl"));
  row->setTargetUserName(std::string("投资顾问卡尔"));
  row->setText(std::string("你好"));
  row->setTime("2026-03-01T09:00:00.000+0800");
  store->converseDB()->insertConverse(row);
  store->insertMsgs({stored("s-carl", "me", "carl", "谢谢卡尔老师", 1, true)});
  type("谢谢");
  ASSERT_EQ(overlay()->resultSource().size(), 1u);
  EXPECT_EQ(resultCell(0)->titleLabel()->text(), "投资顾问卡尔");
}

// Covers both ways out of the overlay, a chat for kind 4 and a room for kind 3, from one pair of
// messages.
TEST_F(JQIMConverseSearchTest, AChosenResultClosesTheOverlayFirst) {
  auto group = stored("grp", "g7", "me", "群组的消息", 1, false, 4);
  group->setFromJid(std::string("g7@conference.im/amy"));
  auto room = stored("r", "r2", "me", "聊天室的消息", 2, false, 3);
  room->setFromJid(std::string("r2@conference.im/bob"));
  store->insertMsgs({group, room});
  type("的消息");
  ASSERT_EQ(overlay()->resultSource().size(), 2u);
  // Finds the group's row by message id, so that the taps do not depend on the sort order; the
  // room is then at 1 - groupRow.
  const int64_t groupRow = overlay()->resultSource()[0]->className() == "JQIMMessage" &&
                                   std::dynamic_pointer_cast<JQIMMessage>(overlay()->resultSource()[0])->messageId() == "grp"
                               ? 0
                               : 1;
  // The group (kind 4) opens as a chat with a user of kind 4.
  overlay()->didSelectRowAtIndexPath(*overlay()->tableView(), {0, groupRow});
  EXPECT_FALSE(overlay()->superview());
  // The text is empty by now and the results went with it, yet the owner still gets the right
  // partner, because the message was taken before the overlay closed.
  EXPECT_EQ(list->searchBar()->text(), "");
  ASSERT_EQ(owner->users.size(), 1u);
  EXPECT_EQ(owner->users[0]->userID(), "g7");
  EXPECT_EQ(owner->users[0]->userType(), 4);
  EXPECT_TRUE(owner->rooms.empty());
  // The room (kind 3) opens as a room, under its id.
  type("的消息");
  overlay()->didSelectRowAtIndexPath(*overlay()->tableView(), {0, 1 - groupRow});
  ASSERT_EQ(owner->rooms.size(), 1u);
  EXPECT_EQ(owner->rooms[0]->roomId(), "r2");
}

TEST_F(JQIMConverseSearchTest, TheDimmedLayerKeepsTheTextAndCancelClearsIt) {
  store->insertMsgs({stored("a", "amy", "me", "你好", 1, false)});
  type("你好");
  ASSERT_EQ(overlay()->resultSource().size(), 1u);
  jqimsb::writePng(screen.driver, "im_converse_search");
  // Leaving through the dimmed layer ends the search view only: text and results stay for a
  // return.
  overlay()->hideKeyboard();
  EXPECT_FALSE(overlay()->superview());
  EXPECT_EQ(list->searchBar()->text(), "你好");
  EXPECT_EQ(overlay()->resultSource().size(), 1u);
  // Editing starts afresh so that Cancel is pressed on an active search.
  type("你好");
  list->searchBar()->pressCancel();
  EXPECT_FALSE(overlay()->superview());
  EXPECT_EQ(list->searchBar()->text(), "");
}

TEST(JQIMConverseSearchRemind, TheRemindListNamesTheLoginUser) {
  JQIMSDKHelper::setLoginUserName("me");
  // The cases are no list at all, a text where a list belongs, a list naming someone else, and a
  // list whose second entry is the user, which shows that the search goes past the first.
  struct Case {
    ns::Dictionary ext;
    bool remind;
  } cases[] = {
      {ns::Dictionary{}, false},
      {ns::Dictionary{{"remind", "me"}}, false},
      {ns::Dictionary{{"remind", ns::Array{ns::Value(ns::Dictionary{{"jid", "you"}})}}}, false},
      {ns::Dictionary{{"remind", ns::Array{ns::Value(ns::Dictionary{{"jid", "you"}}), ns::Value(ns::Dictionary{{"jid", "me"}})}}},
       true},
  };
  for (const auto& c : cases) {
    // A fresh message for each case, so no remind list carries over.
    JQIMMessage m;
    m.setExt(c.ext);
    EXPECT_EQ(JQIMConverseSearchView::isRemind(m), c.remind);
  }
}

}  // namespace
