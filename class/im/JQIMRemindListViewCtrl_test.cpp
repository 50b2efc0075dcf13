// The mention picker, alice logged in on the test prosody, the members from the HTTP test
// server (1003036, a cached request: the kept answer first, then the server's): the members
// but alice, the footer, the search by show name, a held answer after leaving, and in a room
// chat the whole chain from typing "@" to the bound name in the input.
#include "JQIMRemindListViewCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountTestSupport_test.h"
#include "chat/JQIMRoomChatViewController.h"
#include "chat/JQIMToolBar.h"
#include "kvxSelector.h"
#include "net/HttpClient.h"

namespace {

using jqimat::AccountScreenTest;

// One member record in the shape of the server's answer; its username comes back as the user's
// userID().
ns::Dictionary member(const std::string& id, const std::string& nick) {
  return ns::Dictionary{{"username", id}, {"nickname", nick}, {"thumbpic", ""}};
}

// The members' answer; kept back while the test holds "members" when held.
std::string membersReply(const ns::Array& members, bool held = false) {
  const std::string reply = jqimHttpReply(ns::Array{ns::Dictionary{{"data", members}}});
  // The name "members" must match the one given to sim->hold, or the reply would not wait for the
  // test's release.
  return held ? jqimHttpHeld("members", reply) : reply;
}

// The room id is what the request sends in its "id" field.
JQIMRoomRef group(const std::string& id) {
  auto r = std::make_shared<JQIMRoom>();
  r->setRoomId(id);
  r->setRoomName("价值投资交流群");
  r->setRoomType(4);
  return r;
}

class JQIMRemindTest : public AccountScreenTest {
 protected:
  std::shared_ptr<JQIMRemindListViewCtrl> open(const JQIMRoomRef& room) {
    auto picker = std::dynamic_pointer_cast<JQIMRemindListViewCtrl>(
        kvxCreateObjectAs<ui::ViewController>("JQIMRemindListViewCtrl"));
    if (!picker) return nullptr;
    // The group is set before the push, because viewDidLoad asks for the members and does nothing
    // without one.
    kvxperformSelectorWithArguments(picker.get(), "setGroup:", {ns::Value(std::static_pointer_cast<ns::Object>(room))});
    return push(picker);
  }
  std::vector<std::string> names(const JQIMUserList& users) {
    std::vector<std::string> out;
    for (auto& u : users) out.push_back(u->nickName());
    return out;
  }
};

TEST_F(JQIMRemindTest, TheMembersButTheUserFromTheKeptAndTheServersAnswer) {
  login();
  // alice is the user logged in, so three records have to leave two members.
  const ns::Array first{member("alice", "小艾"), member("zhang3", "张三"), member("adviser01", "投资顾问王明")};
  ns::Array second = first;
  second.push_back(member("lisi", "李四"));
  // The two replies serve the first and the second request in turn; only the second can be held
  // and only it contains lisi.
  sim->script("{\"1003036\": [" + membersReply(first) + ", " + membersReply(second, true) + "]}");
  auto picker = open(group("g-kept"));
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->navigationItem()->title, "选择成员");
  ASSERT_TRUE(picker->navigationItem()->leftBarButtonItem());
  EXPECT_EQ(picker->navigationItem()->leftBarButtonItem()->title, "取消");
  ASSERT_TRUE(waitFor([&] { return picker->dataSource().size() == 2; }));
  // dataSource keeps the answer's order, 张三 first, although the list files T before Z.
  EXPECT_EQ(names(picker->dataSource()), (std::vector<std::string>{"张三", "投资顾问王明"}));
  // Waited for separately: dataSource is assigned before the list is reloaded, so it does not
  // prove that the sections are there.
  ASSERT_TRUE(waitFor([&] { return !picker->remindListView()->dataList().empty(); }));
  EXPECT_EQ(picker->remindListView()->footLabel()->text(), "2位联系人");
  // Without remarks the members are filed by their nicknames' pinyin: T, Z.
  EXPECT_EQ(picker->remindListView()->dataList().size(), 2u);
  EXPECT_EQ(calls("1003036").at(0).fields()["id"], "g-kept");
  writePng("remind-list");
  nav->popViewControllerAnimated(false);
  driver().advance(1);

  // Again: the kept answer at once, then the server's.
  auto held = sim->hold("members");
  auto again = open(group("g-kept"));
  ASSERT_TRUE(waitFor([&] { return again->dataSource().size() == 2; }));
  ASSERT_TRUE(waitFor([&] { return calls("1003036").size() == 2; }));
  // The second request is out and its reply held, so these two can only be the kept ones.
  EXPECT_EQ(again->dataSource().size(), 2u);
  held.release();
  ASSERT_TRUE(waitFor([&] { return again->dataSource().size() == 3; }));
  ASSERT_TRUE(waitFor([&] { return again->remindListView()->footLabel()->text() == "3位联系人"; }));
  EXPECT_FALSE(again->layerUtils()->isShowing());
}

TEST_F(JQIMRemindTest, OnlyTheUserShowsNobody) {
  login();
  sim->script("{\"1003036\": " + membersReply(ns::Array{member("alice", "小艾")}) + "}");
  auto picker = open(group("g-alone"));
  // The footer is the sign to wait for: dataSource is empty before the answer as well and would
  // prove nothing.
  ASSERT_TRUE(waitFor([&] { return picker->remindListView()->footLabel()->text() == "暂无联系人"; }));
  EXPECT_TRUE(picker->dataSource().empty());
}

TEST_F(JQIMRemindTest, AHeldAnswerAfterLeavingReachesNothing) {
  login();
  auto held = sim->hold("members");
  sim->script("{\"1003036\": " + membersReply(ns::Array{member("zhang3", "张三")}, true) + "}");
  auto picker = open(group("g-held"));
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->layerUtils()->isShowing());
  // The request has to reach the server before the screen goes, so that leaving cancels one really
  // under way.
  ASSERT_TRUE(waitFor([&] { return calls("1003036").size() == 1; }));
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // The reply is still held, so it is leaving that hides the indicator, not an answer.
  EXPECT_FALSE(picker->layerUtils()->isShowing());
  held.release();
  // The released answer gets time to arrive, so that one wrongly delivered would show in the
  // checks below.
  ASSERT_TRUE(waitForAnswers());
  driver().settle();
  EXPECT_TRUE(picker->dataSource().empty());
  EXPECT_EQ(picker->remindListView()->footLabel()->text(), "");
}

TEST_F(JQIMRemindTest, SearchByShowNameIsAPlainCaseSensitiveSubstring) {
  login();
  sim->script("{\"1003036\": " +
              membersReply(ns::Array{member("zhang3", "张三"), member("zhang4", "张四"), member("ab", "Abby"),
                                     member("noname", "")}) +
              "}");
  auto picker = open(group("g-search"));
  // alice is not in this reply, so all four records stay.
  ASSERT_TRUE(waitFor([&] { return picker->dataSource().size() == 4; }));
  struct Case {
    std::string text;
    std::vector<std::string> ids;
  };
  // "ab" finds nothing although it is a member's id: only the show name "Abby" is searched, with
  // its capital. "nona" finds the member without a nickname, whose show name falls back to the id.
  const std::vector<Case> cases = {{"张", {"zhang3", "zhang4"}}, {"三", {"zhang3"}}, {"Ab", {"ab"}},
                                   {"ab", {}},                    {"nona", {"noname"}}, {"王", {}}};
  for (const auto& c : cases) {
    std::vector<std::string> ids;
    const auto found = picker->textDidChange(c.text);
    ASSERT_TRUE(found);
    for (auto& u : *found) ids.push_back(u->userID());
    EXPECT_EQ(ids, c.ids) << c.text;
  }
}

class JQIMRemindChainTest : public JQIMRemindTest {
 protected:
  void TearDown() override {
    // The chat leaves the window first, then pending work such as the delayed refocus runs out
    // before the base class tears down its own things.
    ui::setRootViewController(*screen.window, std::make_shared<ui::ViewController>());
    nav.reset();
    driver().settle();
    JQIMRemindTest::TearDown();
  }
  std::shared_ptr<JQIMRoomChatViewController> openChat() {
    auto chat = std::make_shared<JQIMRoomChatViewController>();
    chat->setRoom(group("g1001"));
    return push(chat);
  }
  JQIMToolBarTextView& input(JQIMRoomChatViewController& chat) { return *chat.chatView()->toolBar()->input(); }
  void type(JQIMRoomChatViewController& chat, const std::string& text) {
    auto& in = input(chat);
    // Focus is taken only when missing, so after a pick the text goes in at the caret the picker
    // left.
    if (!in.isFirstResponder()) in.becomeFirstResponder();
    in.insertText(text);
    driver().advance(1);
  }
  // The picker on top with its members.
  std::shared_ptr<JQIMRemindListViewCtrl> picker() {
    // Gives null when another screen is on top, so callers assert before using it.
    auto p = std::dynamic_pointer_cast<JQIMRemindListViewCtrl>(nav->topViewController());
    // The server's answer too, not only a kept one: no answer arrives in the middle of a case.
    if (p)
      waitFor([&] {
        // The count is fixed at two: a reply scripted for these tests must leave exactly two
        // members besides alice, or the wait runs out.
        return p->dataSource().size() == 2 && !p->remindListView()->dataList().empty() &&
               net::HttpClient::shared().runningCount() == 0;
      });
    return p;
  }
  void pick(JQIMRemindListViewCtrl& p, const std::string& id) {
    auto& list = *p.remindListView();
    for (size_t s = 0; s < list.dataList().size(); ++s)
      for (size_t r = 0; r < list.dataList()[s].size(); ++r)
        if (list.dataList()[s][r]->userID() == id) {
          // The table's sections are one ahead of dataList: the group at index 0 is section 1.
          list.didSelectRowAtIndexPath(*list.tableView(),
                                       ui::IndexPath::forRow(static_cast<int64_t>(r), static_cast<int64_t>(s) + 1));
          // One second covers the pop and the 0.5 s before the input gets the keyboard back.
          driver().advance(1);
          return;
        }
    // Reached only when no row matched, since a found one returns from within the loops.
    FAIL() << "no row of " << id;
  }
};

TEST_F(JQIMRemindChainTest, PickingWritesTheBoundNameAndTheChatRecordsTheMemberOnce) {
  login();
  sim->script("{\"1003036\": " +
              membersReply(ns::Array{member("alice", "小艾"), member("zhang3", "张三"),
                                     member("adviser01", "投资顾问王明")}) +
              "}");
  auto chat = openChat();
  // Text before the "@" shows that the name goes in at the caret and that deleting the unit spares
  // what stands in front.
  type(*chat, "你好");
  type(*chat, "@");
  auto p = picker();
  ASSERT_TRUE(p) << "typing @ opens the picker";
  pick(*p, "zhang3");
  ASSERT_EQ(nav->topViewController(), chat);
  auto& in = input(*chat);
  // Writing goes on where it stopped: the input has the keyboard again.
  EXPECT_TRUE(in.isFirstResponder());
  EXPECT_EQ(in.text(), "你好@张三 ");
  // The caret stands after the blank, here the end of the text, with nothing selected.
  EXPECT_EQ(in.selectedRange(), (ns::Range{in.length(), 0}));
  ASSERT_EQ(chat->remindList().size(), 1u);
  EXPECT_EQ(chat->remindList()[0].ifDictionary()->get("jid").stringValue(), "zhang3");
  writePng("remind-picked");

  // One backspace takes the blank, the next the whole "@张三".
  in.deleteBackward();
  EXPECT_EQ(in.text(), "你好@张三");
  // Without the binding this would remove only 三; the attribute starting at the "@" makes all
  // three characters go together.
  in.deleteBackward();
  EXPECT_EQ(in.text(), "你好");

  // Twice: written twice, recorded once.
  type(*chat, "@");
  auto p1 = picker();
  ASSERT_TRUE(p1);
  pick(*p1, "zhang3");
  type(*chat, "@");
  auto p2 = picker();
  ASSERT_TRUE(p2);
  pick(*p2, "zhang3");
  EXPECT_EQ(in.text(), "你好@张三 @张三 ");
  // The same member has been picked three times by now, and one record is left.
  EXPECT_EQ(chat->remindList().size(), 1u);
}

TEST_F(JQIMRemindChainTest, CancelLeavesTheAtAsTyped) {
  login();
  // Two members and no alice, which is the number picker() waits for.
  sim->script("{\"1003036\": " + membersReply(ns::Array{member("zhang3", "张三"), member("lisi", "李四")}) + "}");
  auto chat = openChat();
  type(*chat, "你好");
  type(*chat, "@");
  auto p = picker();
  ASSERT_TRUE(p);
  // Pressing the bar item runs cancel() by the way a user takes, including the pop and the
  // refocus.
  p->navigationItem()->leftBarButtonItem()->press();
  driver().advance(1);
  EXPECT_EQ(nav->topViewController(), chat);
  EXPECT_EQ(input(*chat).text(), "你好@");
  EXPECT_TRUE(input(*chat).isFirstResponder());
  // Cancelling never calls the callback, so the chat has no member to record.
  EXPECT_TRUE(chat->remindList().empty());
}

}  // namespace
