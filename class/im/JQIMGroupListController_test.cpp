// The group list: the stored groups at once and the server's after them, one registration
// however often it appears, a fresh fetch on a kick or a dissolution (prosody's muc), the
// local filter by name or pinyin, and the rows that open creation, search and the chat.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMGroupCreateController.h"
#include "JQIMGroupListController.h"
#include "JQIMGroupSearchController.h"
#include "JQIMGroupTestSupport_test.h"
#include "chat/JQIMRoomChatViewController.h"
#include "kvxSelector.h"

namespace {

using jqimgt::GroupScreenTest;

std::vector<std::string> names(const JQIMRoomList& rooms) {
  std::vector<std::string> out;
  for (const auto& r : rooms) out.push_back(r->roomName());
  return out;
}

// Counts the server's group-list answers as the screens get them.
struct GroupListAnswers : JQIMManagerDelegate {
  size_t count = 0;
  bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveGroupList; }
  void didReceiveGroupList(const JQIMRoomList&) override { ++count; }
};

class JQIMGroupListTest : public GroupScreenTest {
 protected:
  std::shared_ptr<JQIMGroupListController> openList() {
    auto list = std::dynamic_pointer_cast<JQIMGroupListController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMGroupListController"));
    if (list) push(list);
    return list;
  }
  size_t registrations(const JQIMManagerDelegate* d) {
    size_t n = 0;
    for (const auto& l : im->delegates())
      if (l.get() == d) ++n;
    return n;
  }
  void type(JQIMGroupListView& view, const std::string& text) {
    view.searchBar()->textField()->becomeFirstResponder();
    view.searchBar()->setText(text);
    driver().settle();
  }
};

TEST_F(JQIMGroupListTest, TheFilterMatchesChineseBySubstringAndTheRestByPinyin) {
  JQIMRoomList groups;
  for (const char* n : {"中国", "中文群", "abc", "ABC", "美国", "Team"}) {
    auto r = std::make_shared<JQIMRoom>();
    r->setRoomName(n);
    groups.push_back(r);
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"中", {"中国", "中文群"}},
      {"国", {"中国", "美国"}},
      {"ZHONG", {"中国", "中文群"}},
      {"zhong", {"中国", "中文群"}},
      {"zhongguo", {"中国"}},
      {"zhong guo", {}},
      {"ABC", {"abc", "ABC"}},
      {"abc", {"abc", "ABC"}},
      {"team", {"Team"}},
      {"中国人", {}},
      {"xyz", {}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(names(JQIMGroupSearchView::filterGroups(groups, text)), expected) << text;
}

TEST_F(JQIMGroupListTest, StoredGroupsAtOnceThenTheServersRegisteredOnce) {
  loginAlice();
  auto bob = peer("bob");
  peerJoins(bob, "bobs-room");
  storeGroup("g-local", "本地群");
  auto list = std::make_shared<JQIMGroupListController>();
  nav->pushViewController(list, false);
  // The store's groups before any answer could come.
  EXPECT_EQ(list->navigationItem()->title, "群组");
  EXPECT_EQ(names(list->groupListView()->groupsArray()), std::vector<std::string>{"本地群"});
  EXPECT_EQ(names(list->groupsArray()), std::vector<std::string>{"本地群"});
  auto table = list->groupListView()->tableView();
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 1);
  ASSERT_TRUE(waitFor([&] { return sent->groupListQueries() == 1; }));
  EXPECT_TRUE(showsText("新建群组"));
  EXPECT_TRUE(showsText("添加公开群"));
  // Then the conference service's list replaces them on screen; the screen's own copy stays.
  ASSERT_TRUE(waitFor([&] {
    for (const auto& g : list->groupListView()->groupsArray())
      if (g->roomId() == "bobs-room") return true;
    return false;
  }));
  EXPECT_EQ(names(list->groupsArray()), std::vector<std::string>{"本地群"});
  EXPECT_EQ(list->groupListView()->groupSearchView()->groupsArray().size(),
            list->groupListView()->groupsArray().size());
  writePng("group-list");

  // Covered and shown again, three times: registered once, asked each time.
  for (int i = 0; i < 3; ++i) {
    push(std::make_shared<ui::ViewController>());
    nav->popViewControllerAnimated(false);
    driver().advance(1);
  }
  EXPECT_EQ(registrations(list.get()), 1u);
  // Each query reaches the server on the stream's own time.
  EXPECT_TRUE(waitFor([&] { return sent->groupListQueries() == 4u; }));
}

TEST_F(JQIMGroupListTest, AKickOrADissolutionFetchesTheListAgain) {
  // Rooms of their own each run: the server keeps a ban for as long as it lives.
  static int run = 0;
  const std::string kicked = "kicked-" + std::to_string(++run), banned = "banned-" + std::to_string(run);
  auto bob = peer("bob");
  peerJoins(bob, kicked);
  peerJoins(bob, banned);
  loginAlice();
  for (const std::string& id : {kicked, banned}) {
    auto room = std::make_shared<JQIMRoom>();
    room->setRoomId(id);
    room->setRoomName(id);
    JQIMResultVoRef joined;
    im->roomImpl()->joinGroup(room, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
    ASSERT_TRUE(waitFor([&] { return joined != nullptr; }));
    ASSERT_EQ(joined->errorNo, 0) << id;
  }
  auto list = openList();
  ASSERT_TRUE(list);
  // The opening's own query first, so that each notice's is counted alone.
  ASSERT_TRUE(waitFor([&] { return sent->groupListQueries() == 1; }));
  const size_t asked = sent->groupListQueries();
  peerKicks(bob, kicked, "alice");
  ASSERT_TRUE(waitFor([&] { return sent->groupListQueries() == asked + 1; }));
  peerBans(bob, banned, "alice");
  ASSERT_TRUE(waitFor([&] { return sent->groupListQueries() == asked + 2; }));
}

TEST_F(JQIMGroupListTest, RowsOpenCreationSearchAndTheChatAndTheOverlayOutlivesAResultsChat) {
  auto bob = peer("bob");
  peerJoins(bob, "g-cn", "中国");
  peerJoins(bob, "g-abc", "ABC");
  loginAlice();
  auto answers = std::make_shared<GroupListAnswers>();
  im->registerDelegate(answers);
  auto list = openList();
  ASSERT_TRUE(list);
  // The server's list (the conference's public rooms) is the one shown.
  ASSERT_TRUE(waitFor([&] {
    for (const auto& g : list->groupListView()->groupsArray())
      if (g->roomId() == "g-abc") return true;
    return false;
  }));
  struct Row {
    const char* text;
    std::function<bool(const ui::ViewControllerPtr&)> opened;
  };
  const std::vector<Row> rows = {
      {"新建群组", [](const ui::ViewControllerPtr& vc) { return std::dynamic_pointer_cast<JQIMGroupCreateController>(vc) != nullptr; }},
      {"添加公开群", [](const ui::ViewControllerPtr& vc) { return std::dynamic_pointer_cast<JQIMGroupSearchController>(vc) != nullptr; }},
      {"ABC", [](const ui::ViewControllerPtr& vc) {
         auto chat = std::dynamic_pointer_cast<JQIMRoomChatViewController>(vc);
         return chat && chat->room() && chat->room()->roomId() == "g-abc";
       }},
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& row = rows[k];
    // Each appearance shows the stored groups, then asks the server, whose answer replaces
    // them: the tap waits for that answer, or the rows could change under the finger.
    ASSERT_TRUE(waitFor([&] { return sent->groupListQueries() == k + 1 && answers->count == k + 1; }))
        << row.text << " queries " << sent->groupListQueries() << " answers " << answers->count;
    driver().settle();
    // Rooms of earlier tests stay on the server, some with the same name: the group's own
    // row (by its id) is scrolled into view and tapped.
    auto table = list->groupListView()->tableView();
    const auto& shown = list->groupListView()->groupsArray();
    std::optional<ui::IndexPath> groupRow;
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i]->roomId() == "g-abc" && shown[i]->roomName() == row.text)
        groupRow = ui::IndexPath{1, static_cast<int64_t>(i)};
    if (groupRow) {
      table->scrollToRowAtIndexPath(*groupRow, ui::TableViewScrollPosition::Middle, false);
      table->layoutIfNeeded();
      auto cell = table->cellForRowAtIndexPath(*groupRow);
      ASSERT_TRUE(cell);
      driver().tap(cell.get());
    } else {
      driver().tap(driver().findByText(row.text));
    }
    driver().advance(1);
    EXPECT_TRUE(row.opened(nav->topViewController())) << row.text << " " << nav->topViewController()->className();
    nav->popViewControllerAnimated(false);
    driver().advance(1);
    ASSERT_EQ(nav->topViewController(), list);
  }

  auto view = list->groupListView();
  type(*view, "zhong");
  auto overlay = view->groupSearchView();
  ASSERT_TRUE(overlay->superview());
  ASSERT_EQ(overlay->resultSource().size(), 1u);
  writePng("group-list-search");
  overlay->tableView()->layoutIfNeeded();
  overlay->didSelectRowAtIndexPath(*overlay->tableView(), ui::IndexPath{0, 0});
  driver().advance(1);
  auto chat = std::dynamic_pointer_cast<JQIMRoomChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->room()->roomName(), "中国");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // Back from the chat: the same text, results and overlay.
  EXPECT_TRUE(overlay->superview());
  EXPECT_EQ(view->searchBar()->text(), "zhong");
  EXPECT_EQ(overlay->resultSource().size(), 1u);
  type(*view, "没有");
  EXPECT_TRUE(overlay->resultSource().empty());
  EXPECT_TRUE(showsText("无搜索结果"));
}

}  // namespace
