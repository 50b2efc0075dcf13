// The group information screen and its sub-screens with alice logged in on the test prosody
// and the group service on the HTTP test server: the member grid and table on three widths,
// the events, the member chat rule, settings, join verification, the editors, the member
// list and the member card.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountTestSupport_test.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMDBManager.h"
#include "JQIMFounctionCell.h"
#include "JQIMGroupAllUserViewController.h"
#include "JQIMGroupBanMembersController.h"
#include "JQIMGroupDetailView.h"
#include "JQIMGroupInformationController.h"
#include "JQIMGroupInformationView.h"
#include "JQIMGroupIntroModifyController.h"
#include "JQIMGroupNameModifyController.h"
#include "JQIMGroupSettingController.h"
#include "JQIMHelper.h"
#include "JQIMManageGroupController.h"
#include "JQIMRoomMemberInformationController.h"
#include "chat/JQIMRouterEvent.h"
#include "foundation/Json.h"
#include "kvxSelector.h"
#include "ui/Alert.h"

namespace {

using jqimat::AccountScreenTest;

// n member records "m1".."mn" (alice first when asked), nicknames "成员i" except every
// third, which has none.
ns::Array members(int n, bool withAlice = true) {
  // Numbering goes on from the size of the list, so a number is always the record's place counted
  // from one: members(3) gives alice, m2, m3, and members(3, false) gives m1, m2, m3. A tile or
  // list index is therefore the number less one, and m3, m6 and so on are the ones without a
  // nickname.
  ns::Array out;
  if (withAlice) out.push_back(ns::Value(ns::Dictionary{{"username", "alice"}, {"nickname", "小艾"}, {"thumbpic", ""}}));
  for (int i = static_cast<int>(out.size()) + 1; static_cast<int>(out.size()) < n; ++i)
    out.push_back(ns::Value(ns::Dictionary{{"username", "m" + std::to_string(i)},
                                           {"nickname", i % 3 == 0 ? std::string() : "成员" + std::to_string(i)},
                                           {"thumbpic", ""}}));
  return out;
}

// The owner decides what the screens offer, since alice is the one logged in: "alice" gives the
// owner's view, another name a member's. Alice is in the member list either way, but an owner such
// as "bob" is not.
JQIMRoomRef group(const std::string& owner, int count, const std::string& id = "g7") {
  auto r = std::make_shared<JQIMRoom>();
  r->setRoomId(id);
  r->setRoomName("价值投资交流群");
  r->setRoomType(4);
  r->setRoomOwner(owner);
  r->setRoomDescription("交流心得");
  r->setMembers(members(count));
  r->setMemberCount(count);
  r->setMaxUsers(200);
  r->setIsNeedVerify(true);
  return r;
}

// Dereferences the optional text, so it is meant only for values that can be written as JSON.
std::string json(const ns::Value& v) { return *ns::toJson(v).text; }

// The 1003019 row of the group, as the service sends it.
// Kept back while the test holds "detail" when held.
std::string detailReply(const JQIMRoom& r, const std::string& errorNo = "0", const std::string& info = "",
                        bool held = false) {
  // Numbers and the verify flag travel as strings, and the member list as JSON text inside a
  // string. A group without members sends an empty list.
  ns::Dictionary row{{"id", r.roomId()},
                     {"name", r.roomName()},
                     {"owner", r.roomOwner()},
                     {"description", r.roomDescription()},
                     {"member", json(ns::Value(r.members().value_or(ns::Array())))},
                     {"maxusers", std::to_string(r.maxUsers())},
                     {"affiliations_count", std::to_string(r.memberCount())},
                     {"verify", r.isNeedVerify() ? "1" : "0"}};
  // The row is sent along with an error number as well, so a failure test can show that the screen
  // does not use it.
  ns::Dictionary reply{
      {"json", ns::Dictionary{{"error_no", errorNo}, {"error_info", info}, {"results", ns::Array{ns::Value(row)}}}}};
  return held ? jqimHttpHeld("detail", json(ns::Value(reply))) : json(ns::Value(reply));
}

// An answer with no rows, for requests where only the error number and its text matter.
std::string answer(const std::string& errorNo, const std::string& info) {
  return json(ns::Value(ns::Dictionary{
      {"json", ns::Dictionary{{"error_no", errorNo}, {"error_info", info}, {"results", ns::Array()}}}}));
}

// A navigation controller that takes the events nobody below it took.
class RecordingNav : public ui::NavigationController, public JQIMRouterEventResponder {
 public:
  using ui::NavigationController::NavigationController;
  // Returning true ends the event's way up, so a recorded event is one that no view or controller
  // below has claimed.
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    events.emplace_back(name, info);
    return true;
  }
  std::vector<std::pair<std::string, ns::Value>> events;
};

class JQIMGroupScreensTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    if (IsSkipped()) return;
    // Replaces the base fixture's navigation controller before the login, so the screens pushed
    // later sit under the recording one.
    recording = std::make_shared<RecordingNav>(std::make_shared<ui::ViewController>());
    nav = recording;
    ui::setRootViewController(*screen.window, nav);
    driver().settle();
    login();
  }
  std::shared_ptr<JQIMGroupInformationController> openInfo(const JQIMRoomRef& room) {
    // A request of a screen before for the same group still out would make this one's a
    // duplicate, dropped unanswered.
    EXPECT_TRUE(waitForAnswers());
    // The answer has to be in place before the push, because showing the screen sends the request.
    sim->script("{\"1003019\": " + detailReply(*room) + "}");
    // The screen is made by its class name and given its room by selector, so this also checks
    // that both names are registered. Other tests below use the typed calls.
    auto info = std::dynamic_pointer_cast<JQIMGroupInformationController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMGroupInformationController"));
    if (!info) return nullptr;
    kvxperformSelectorWithArguments(info.get(), "setRoom:", {ns::Value(std::static_pointer_cast<ns::Object>(room))});
    push(info);
    // The server's answer, not only the stored group drawn first.
    waitFor([&] { return info->groupDetailView()->room() != nullptr && !info->isAsking(); });
    return info;
  }
  std::vector<JQIMGroupHeaderCell*> tiles() {
    std::vector<JQIMGroupHeaderCell*> out;
    for (auto* v : driver().findAllByClass("JQIMGroupHeaderCell"))
      if (auto* c = dynamic_cast<JQIMGroupHeaderCell*>(v); c && c->superviewPtr()) out.push_back(c);
    return out;
  }
  ui::ViewController* top() { return nav->viewControllers().back().get(); }
  std::shared_ptr<RecordingNav> recording;
};

// ---------------------------------------------------------------- grid and table

TEST_F(JQIMGroupScreensTest, GridRowsTilesRowsAndFootersOnThreeWidths) {
  // Each case gives a width, a member count and an owner, then what the grid and the table under
  // it must come to.
  struct Case {
    double width;
    int members;
    std::string owner;
    size_t perRow, tiles, rows;
    double tableHeight;
  };
  // Up to 40 members all get a tile, while 41 show only 39. An owner gets two tiles more, so 41
  // members give 41 and 12 give 14. The owner also has a sixth table row. The heights follow the
  // rows at 55 points each plus 100: 5 * 55 + 100 = 375 and 6 * 55 + 100 = 430.
  const Case cases[] = {
      {320, 40, "bob", 4, 40, 5, 375},   {375, 40, "bob", 5, 40, 5, 375},   {414, 41, "bob", 5, 39, 5, 375},
      {375, 41, "alice", 5, 41, 6, 430}, {320, 12, "alice", 4, 14, 6, 430},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.members) + " " + c.owner);
    auto detail = std::make_shared<JQIMGroupDetailView>(cg::Rect(0, 0, c.width, 603));
    top()->view()->addSubview(detail);
    auto room = group(c.owner, c.members);
    detail->setRoom(room);
    driver().settle();
    auto& grid = *detail->collectionView();
    ASSERT_EQ(grid.numberOfItemsInSection(0), static_cast<int64_t>(c.tiles));
    // Counts the tiles that share the first one's top edge, which gives the number per row without
    // knowing the spacing.
    size_t firstRow = 0;
    for (int64_t i = 0; i < grid.numberOfItemsInSection(0); ++i)
      if (grid.frameForItemAtIndexPath({0, i}).y() == grid.frameForItemAtIndexPath({0, 0}).y()) ++firstRow;
    EXPECT_EQ(firstRow, c.perRow);
    EXPECT_EQ(grid.frameForItemAtIndexPath({0, 0}), cg::Rect(20, 15, 55, 80));
    EXPECT_EQ(detail->tbDataSource().size(), c.rows);
    auto* table = dynamic_cast<JQIMGroupInformationView*>(grid.supplementaryView(ui::CollectionElementKindSectionFooter, 1));
    if (!table) {
      // The table is the second section's footer and has no view while it is off screen; scrolling
      // to the end brings it in.
      grid.setContentOffset(cg::Point(0, grid.contentSize().height - grid.bounds().height()));
      driver().settle();
      table = dynamic_cast<JQIMGroupInformationView*>(grid.supplementaryView(ui::CollectionElementKindSectionFooter, 1));
    }
    ASSERT_TRUE(table);
    // Frame and content must be equally high, so the table has nothing of its own to scroll inside
    // the grid.
    EXPECT_DOUBLE_EQ(table->frame().height(), c.tableHeight);
    EXPECT_DOUBLE_EQ(table->tableView()->contentSize().height, c.tableHeight);
    // The row gives the full member count even when the grid shows fewer tiles: "41/200" stands
    // over 39 of them.
    EXPECT_EQ(detail->tbDataSource()[3]->subTitle(), std::to_string(c.members) + "/200");
    if (c.owner == "alice") {
      // The two extra entries are plain strings after the member records: with 14 tiles, "+" is at
      // 12 and "-" at 13.
      EXPECT_EQ(detail->dataSource()[c.tiles - 2].stringValue(), "+");
      EXPECT_EQ(detail->dataSource()[c.tiles - 1].stringValue(), "-");
      EXPECT_EQ(detail->tbDataSource()[5]->title(), "管理群");
    }
    detail->removeFromSuperview();
  }
}

// Shows an owner's small group and then a member's bigger one in the same view, to prove that
// recycled parts are fully reset.
TEST_F(JQIMGroupScreensTest, BarCountsAllMembersNamesFallBackAndReusedViewsKeepNothingStale) {
  auto detail = std::make_shared<JQIMGroupDetailView>(cg::Rect(0, 0, 375, 603));
  top()->view()->addSubview(detail);
  auto owned = group("alice", 5);
  detail->setRoom(owned);
  driver().settle();
  auto* bar = detail->collectionView()->supplementaryView(ui::CollectionElementKindSectionFooter, 0);
  ASSERT_TRUE(bar);
  // Counted again after the second group: setting up a reused bar must not add its subviews a
  // second time.
  EXPECT_EQ(bar->subviews().size(), 3u);
  EXPECT_TRUE(driver().findByText("全部群成员(5)"));
  // m3 has no nickname: its user name shows.
  EXPECT_TRUE(driver().findByText("m3"));
  EXPECT_TRUE(driver().findByText("成员2"));
  // Five members fill tiles 0 to 4, so index 5 is the add tile, which has an icon but no name.
  auto* add = dynamic_cast<JQIMGroupHeaderCell*>(detail->collectionView()->cellForItemAtIndexPath({0, 5}).get());
  ASSERT_TRUE(add);
  EXPECT_EQ(add->imageName(), "im_icon_add_member");
  EXPECT_EQ(add->nameLabel()->text(), "");

  // A member's view of a bigger group reuses the same bar and tiles.
  auto other = group("bob", 41);
  detail->setRoom(other);
  driver().settle();
  // The same index now holds a member. Alice is 0 and m2 is 1, so 5 is m6, whose number divides by
  // three: no nickname, so the user name shows.
  auto* reused = dynamic_cast<JQIMGroupHeaderCell*>(detail->collectionView()->cellForItemAtIndexPath({0, 5}).get());
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->nameLabel()->text(), "m6");
  EXPECT_TRUE(reused->iconView()->image());
  // Eight rows of tiles: the bar is further down.
  detail->collectionView()->setContentOffset(cg::Point(0, 400));
  driver().settle();
  EXPECT_EQ(detail->collectionView()->supplementaryView(ui::CollectionElementKindSectionFooter, 0), bar);
  EXPECT_EQ(bar->subviews().size(), 3u);
  EXPECT_TRUE(driver().findByText("全部群成员(41)"));
  EXPECT_FALSE(driver().findByText("全部群成员(5)"));
  // One bar and one table footer serve both groups.
  EXPECT_EQ(detail->collectionView()->supplementaryViewsCreated(), 2u);
}

// The 群创建者 row: the remark given the owner, else his nickname among the members (his
// user name a text or a number), else the name he is known by.
TEST_F(JQIMGroupScreensTest, TheCreatorRowNamesTheOwnerByRemarkNicknameOrKnownName) {
  // m5 has the nickname "成员5" as well, so the expected "老五" shows that the remark comes first.
  JQIMHelper::rememberGivenRemark("m5", "老五");
  ns::Array numbered = members(3, false);
  // The user name is a number here while the room's owner is the text "42"; the two must still
  // match.
  numbered.push_back(ns::Value(ns::Dictionary{{"username", int64_t{42}}, {"nickname", "四十二"}}));
  // An entry that is not a record has to be passed over when looking for the owner.
  numbered.push_back(ns::Value("not a record"));
  struct Case {
    std::string owner;
    std::string shown;
  } cases[] = {{"m2", "成员2"}, {"m3", "m3"}, {"m5", "老五"}, {"zed", "zed"}, {"42", "四十二"}, {"alice", "小艾"}};
  // The cases in order: m2 has a nickname, m3 has none and shows his user name, m5 has a remark,
  // zed is not among the members, 42 is found through the numeric record, and alice has a
  // nickname.
  auto detail = std::make_shared<JQIMGroupDetailView>(cg::Rect(0, 0, 375, 603));
  top()->view()->addSubview(detail);
  for (const auto& c : cases) {
    auto room = group(c.owner, 6);
    ns::Array list = room->members().value_or(ns::Array());
    // Added after the group's own six, so the odd records are met only when the search gets past
    // those.
    list.insert(list.end(), numbered.begin(), numbered.end());
    room->setMembers(list);
    detail->setRoom(room);
    ASSERT_GE(detail->tbDataSource().size(), 3u);
    EXPECT_EQ(detail->tbDataSource()[2]->title(), "群创建者");
    EXPECT_EQ(detail->tbDataSource()[2]->subTitle(), c.shown) << c.owner;
  }
}

// ---------------------------------------------------------------- the information screen

TEST_F(JQIMGroupScreensTest, DrawsTheKeptAnswerThenTheServersAndAFailureLeavesItEmpty) {
  auto room = group("alice", 3);
  auto first = openInfo(room);
  ASSERT_TRUE(first);
  // Three members and the owner's two tiles make five; the same sum gives six for four members
  // further down.
  ASSERT_TRUE(waitFor([&] { return first->groupDetailView()->dataSource().size() == 5; }));
  nav->popViewControllerAnimated(false);
  driver().advance(1);

  // The same request again: the kept answer draws at once, the server's (now 4 members)
  // redraws.
  auto bigger = group("alice", 4);
  // The server's answer is kept back while the kept answer is checked.
  auto held = sim->hold("detail");
  sim->script("{\"1003019\": " + detailReply(*bigger, "0", "", true) + "}");
  // Given the first group record, with three members, so the fourth can only come from the server.
  auto info = std::make_shared<JQIMGroupInformationController>();
  info->setRoom(room);
  push(info);
  // Checked right after the push with the server's answer still held, so these five tiles can only
  // come from what was kept.
  EXPECT_EQ(info->groupDetailView()->dataSource().size(), 5u);
  held.release();
  ASSERT_TRUE(waitFor([&] { return info->groupDetailView()->dataSource().size() == 6; }));
  writePng("group-info-owner");
  nav->popViewControllerAnimated(false);
  driver().advance(1);

  sim->script("{\"1003019\": " + detailReply(*room, "-3", "群组不存在") + "}");
  auto failed = std::make_shared<JQIMGroupInformationController>();
  // Another id, so nothing was kept or stored for this group that could be drawn before the
  // failure.
  auto other = group("alice", 3, "g8");
  failed->setRoom(other);
  push(failed);
  ASSERT_TRUE(waitFor([&] { return showsText("群组不存在"); }));
  // The failed answer carried a full row with three members, and none of it may reach the grid.
  // The title still comes from the room handed in.
  EXPECT_TRUE(failed->groupDetailView()->dataSource().empty());
  EXPECT_FALSE(failed->groupDetailView()->room());
  EXPECT_EQ(failed->navigationItem()->title, "价值投资交流群");
}

// The group service hung (its process stopped, its socket open): what is stored of the group
// shows at once, and within the wait the page says the server does not answer; woken, the
// server's answer replaces both.
TEST_F(JQIMGroupScreensTest, WithTheGroupServiceHungTheStoredGroupShowsAndThePageSaysSo) {
  // No request may be out when the service is stopped, or its missing answer would disturb this
  // test.
  ASSERT_TRUE(waitForAnswers());
  auto stored = group("bob", 4, "g9");
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  store->insertRooms({stored});
  // The stored group must be readable before the screen asks for it.
  ASSERT_TRUE(waitFor([&] { return store->queryARoom("g9") != nullptr; }));
  // Scripted while the service still runs, since a stopped process could not take it. Five members
  // here against four in the store tell the two sources apart.
  sim->script("{\"1003019\": " + detailReply(*group("bob", 5, "g9")) + "}");
  kvx::testing::StoppedProcess hung(sim->pid());
  ASSERT_TRUE(hung.stopped());

  auto info = std::make_shared<JQIMGroupInformationController>();
  // Only the id and the name are given, so the members on screen must come from the store.
  auto asked = std::make_shared<JQIMRoom>();
  asked->setRoomId("g9");
  asked->setRoomName("价值投资交流群");
  info->setRoom(asked);
  push(info);
  // Bob owns the group, so alice sees no extra tiles and the count is just the four members.
  EXPECT_EQ(info->groupDetailView()->dataSource().size(), 4u);
  EXPECT_EQ(info->groupDetailView()->notice(), "");
  // The push has used 1 s and this adds the wait less 1.5 s, which ends half a second before the
  // notice is due. The next half second reaches it.
  driver().advance(kJQIMGroupAnswerWait - 1.5);  // the push took a second
  EXPECT_EQ(info->groupDetailView()->notice(), "");
  driver().advance(0.5);
  EXPECT_EQ(info->groupDetailView()->notice(), kJQIMGroupOfflineNotice);
  EXPECT_TRUE(showsText(kJQIMGroupOfflineNotice));
  EXPECT_TRUE(showsText("全部群成员(4)"));
  EXPECT_TRUE(showsText("4/200"));
  writePng("group-info-hung");

  hung.wake();
  ASSERT_TRUE(waitFor([&] { return info->groupDetailView()->dataSource().size() == 5; }));
  EXPECT_EQ(info->groupDetailView()->notice(), "");
  EXPECT_TRUE(showsText("全部群成员(5)"));
}

TEST_F(JQIMGroupScreensTest, TheNineEventsReachTheirScreensAndOthersGoOnUp) {
  // With five members, tiles 0 to 4 are people, 5 adds and 6 removes; the taps below rely on this.
  auto info = openInfo(group("alice", 5));
  ASSERT_TRUE(info);
  auto detail = info->groupDetailView();
  // Pairs an event with the class of the screen it must open.
  struct Case {
    std::string event;
    std::string screen;  // the class on top afterwards; "" when it pops back to the root
  };
  const Case cases[] = {{"JQIMGroupNameModifyEvent", "JQIMGroupNameModifyController"},
                        {"JQIMGroupInfoModifyEvent", "JQIMGroupIntroModifyController"},
                        {"JQIMGroupSettingEvent", "JQIMGroupSettingController"},
                        {"JQIMManageGroupEvent", "JQIMManageGroupController"},
                        {"JQIMGroupToAllUserEvent", "JQIMGroupAllUserViewController"},
                        {"JQIMDeleteGroupMembersEvent", "JQIMGroupBanMembersController"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Sent from the detail view, so the event climbs to the screen in the same way as one from a
    // tap.
    JQIMRouterEvent(*detail, c.event, ns::Value(std::static_pointer_cast<ns::Object>(info->room())));
    driver().advance(1);
    EXPECT_EQ(top()->className(), c.screen);
    // Goes back each time, so the next event starts with the information screen on top again.
    nav->popViewControllerAnimated(false);
    driver().advance(1);
    EXPECT_EQ(top(), info.get());
  }
  // Taps: the remove tile, the bar, a table row.
  driver().tap(detail->collectionView()->cellForItemAtIndexPath({0, 6}).get());
  driver().advance(1);
  EXPECT_EQ(top()->className(), "JQIMGroupBanMembersController");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  driver().tap(driver().findByText("全部群成员(5)"));
  driver().advance(1);
  EXPECT_EQ(top()->className(), "JQIMGroupAllUserViewController");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  driver().tap(driver().findByText("群设置"));
  driver().advance(1);
  EXPECT_EQ(top()->className(), "JQIMGroupSettingController");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // The add tile opens the invitations.
  driver().tap(detail->collectionView()->cellForItemAtIndexPath({0, 5}).get());
  driver().advance(1);
  EXPECT_EQ(top()->className(), "JQIMGroupInviteFriendController");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_EQ(top(), info.get());
  // A name nobody below knows reaches the navigation controller with its data.
  recording->events.clear();
  JQIMRouterEvent(*detail, "SomeOtherEvent", ns::Value("data"));
  // The log was emptied just before, so a single entry shows that the unknown event arrived once
  // and that no other came along.
  ASSERT_EQ(recording->events.size(), 1u);
  EXPECT_EQ(recording->events[0].first, "SomeOtherEvent");
  EXPECT_EQ(recording->events[0].second.stringValue(), "data");
  // "发起会话", under the table, goes back to the chat.
  auto& grid = *detail->collectionView();
  // The button may lie below the visible part; the lower limit of zero keeps a grid shorter than
  // its view in place.
  grid.setContentOffset(cg::Point(0, std::max(0.0, grid.contentSize().height - grid.bounds().height())));
  driver().settle();
  auto* start = driver().findByText("发起会话");
  ASSERT_TRUE(start);
  driver().tap(start);
  driver().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(JQIMGroupScreensTest, TheMemberChatRuleOnTheGridAndTheList) {
  struct Case {
    std::string owner;
    int tile;  // alice is tile 0, m2 tile 1
    std::string tip;  // "" when the chat opens
  };
  // Speaking to oneself is ruled out before ownership is looked at: alice on her own tile gets the
  // same tip in bob's group as in hers. Only the owner choosing someone else opens a chat.
  const Case cases[] = {{"alice", 0, "不能和自己聊天"}, {"bob", 0, "不能和自己聊天"}, {"bob", 1, "您不是群主"}, {"alice", 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner + " " + std::to_string(c.tile));
    // Clears what an earlier case may have left on screen, so its tip cannot pass for this one's.
    JQIMLayerUtils::resetForTests();
    auto info = openInfo(group(c.owner, 41));
    ASSERT_TRUE(info);
    driver().tap(info->groupDetailView()->collectionView()->cellForItemAtIndexPath({0, c.tile}).get());
    driver().advance(0.5);
    if (c.tip.empty()) {
      auto* chat = dynamic_cast<JQIMChatViewController*>(top());
      ASSERT_TRUE(chat);
      // No stored user: one made of the record.
      ASSERT_TRUE(chat->user());
      EXPECT_EQ(chat->user()->userID(), "m2");
      EXPECT_EQ(chat->user()->nickName(), "成员2");
      EXPECT_EQ(chat->user()->userType(), 0);
    } else {
      EXPECT_TRUE(showsText(c.tip));
      EXPECT_EQ(top(), info.get());
    }
    // The list: all 41, the same rule.
    nav->popToRootViewControllerAnimated(false);
    // Long enough for the tip to go, so the list below has to show its own.
    driver().advance(3);
    auto list = std::make_shared<JQIMGroupAllUserViewController>();
    list->setRoom(group(c.owner, 41));
    push(list);
    // The list has no limit and no extra tiles, so all 41 members are there, in the same order as
    // the grid.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 41);
    if (c.owner == "bob" && c.tile == 0) writePng("group-members-member");
    list->tableView()->userSelectRow({0, c.tile});
    driver().advance(0.5);
    if (c.tip.empty()) {
      EXPECT_TRUE(dynamic_cast<JQIMChatViewController*>(top()));
    } else {
      EXPECT_TRUE(showsText(c.tip));
    }
    nav->popToRootViewControllerAnimated(false);
    driver().advance(3);
  }
}

TEST_F(JQIMGroupScreensTest, AMemberGetsAlertsForTheOwnersRowsAndTheSheetOffersQuitting) {
  auto info = openInfo(group("bob", 5));
  ASSERT_TRUE(info);
  writePng("group-info-member");
  auto* table = driver().find<JQIMGroupInformationView>();
  ASSERT_TRUE(table);
  // "发起会话" in the colour of its style class (the theme's red).
  ASSERT_TRUE(table->startChatButton());
  const cg::Point c = ui::TestDriver::screenCenter(table->startChatButton().get());
  // Sampled 60 points left of the centre, so that a letter of the centred title is not taken for
  // the fill.
  const cg::Pixel fill = jqimsb::pixelAt(driver(), c.x - 60, c.y);
  EXPECT_GT(fill.r, 200);
  EXPECT_LT(fill.g, 120);
  // A member has five rows; the sixth, for managing the group, is the owner's.
  EXPECT_EQ(table->tableView()->numberOfRowsInSection(0), 5);
  driver().tap(driver().findByText("群名称"));
  // The row answers a member with an alert in place of the editor, and after the alert is closed
  // the information screen is still on top.
  ASSERT_TRUE(table->ownerAlert());
  EXPECT_EQ(table->ownerAlert()->title, "只有群主才能修改群名称 ");
  EXPECT_EQ(table->ownerAlert()->buttonTitleAtIndex(0), "确定");
  writePng("group-info-member-rename-alert");
  table->ownerAlert()->pressButtonAtIndex(0);
  driver().advance(1);
  EXPECT_EQ(top(), info.get());
  // Creator and count do nothing.
  driver().tap(driver().findByText("群创建者"));
  driver().tap(driver().findByText("群人数"));
  driver().advance(1);
  EXPECT_EQ(top(), info.get());

  info->showActionSheet();
  driver().settle();
  ASSERT_TRUE(info->actionSheet());
  EXPECT_EQ(info->actionSheet()->buttonTitleAtIndex(0), "退出群组");
  EXPECT_EQ(info->actionSheet()->tag(), 1);
  writePng("group-info-member-sheet");
  // Cancelling the sheet must not lead to the question; this is checked before the sheet has been
  // used to raise one.
  info->actionSheet()->pressButtonAtIndex(info->actionSheet()->cancelButtonIndex());
  EXPECT_FALSE(info->alert());
  info->showActionSheet();
  info->actionSheet()->pressButtonAtIndex(0);
  ASSERT_TRUE(info->alert());
  EXPECT_EQ(info->alert()->title, "退出群");
  EXPECT_EQ(info->alert()->message, "你确定要退出群“ 价值投资交流群 ”吗?");
  // "取消" sends nothing.
  info->alert()->pressButtonAtIndex(0);
  // Time for a return to the root to run if one had been started by mistake.
  driver().advance(1);
  EXPECT_EQ(top(), info.get());
}

TEST_F(JQIMGroupScreensTest, ARenameReachesTitleRowAndTheOpenersBlock) {
  auto room = group("alice", 5);
  auto info = openInfo(room);
  ASSERT_TRUE(info);
  std::vector<std::string> names;
  // The opener's block is set by selector and gets its arguments as an array, with the new name
  // first.
  kvxperformSelectorWithArguments(
      info.get(), "setGroupNameModifySuccessBlock:",
      {ns::Value(std::static_pointer_cast<ns::Object>(kvxMakeBlock([&](const ns::Array& a) {
        names.push_back(a.at(0).stringValue());
        return ns::Value();
      })))});
  driver().tap(driver().findByText("群名称"));
  driver().advance(1);
  auto* editor = dynamic_cast<JQIMGroupNameModifyController*>(top());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->textField()->text(), "价值投资交流群");
  EXPECT_TRUE(editor->saveItem()->enabled);
  // A refusal keeps the shared record's name.
  sim->script(R"({"1003037": )" + answer("-1", "修改失败了") + "}");
  editor->textField()->setText("");
  // Typed through the driver, like a user's input. The spaces at both ends are there to show that
  // the name is not trimmed anywhere on its way.
  driver().type(editor->textField().get(), " 新名字 ");
  editor->groupNameModify();
  ASSERT_TRUE(waitFor([&] { return showsText("修改失败了"); }));
  // The request carried a changed copy, so a refusal leaves the record the other screens share as
  // it was.
  EXPECT_EQ(info->room()->roomName(), "价值投资交流群");
  EXPECT_EQ(top(), editor);
  sim->script(R"({"1003037": )" + answer("0", "") + "}");
  sim->clearLog();
  // The editor stayed open with its text, so the second try sends the same name without typing it
  // again.
  editor->groupNameModify();
  ASSERT_TRUE(waitFor([&] { return top() == info.get(); }));
  ASSERT_EQ(calls("1003037").size(), 1u);
  // The same text, spaces included, must come out everywhere: in the request, the opener's block,
  // the title, the shared record and the table's first row.
  EXPECT_EQ(calls("1003037")[0].fields()["name"], " 新名字 ");
  EXPECT_EQ(names, std::vector<std::string>{" 新名字 "});
  EXPECT_EQ(info->navigationItem()->title, " 新名字 ");
  EXPECT_EQ(info->room()->roomName(), " 新名字 ");
  EXPECT_EQ(info->groupDetailView()->tbDataSource()[0]->subTitle(), " 新名字 ");
}

TEST_F(JQIMGroupScreensTest, ABanOrDestroyNoticeReturnsToTheRootEvenUnderASubScreen) {
  for (int notice = 0; notice < 2; ++notice) {
    auto info = openInfo(group("alice", 3));
    ASSERT_TRUE(info);
    driver().tap(driver().findByText("群设置"));
    driver().advance(1);
    // The root, the information screen and the settings on top of it; the notice goes to the
    // middle one, which must clear both itself and what lies above.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    auto other = group("alice", 3, "elsewhere");
    if (notice == 0) {
      info->didReceiveBeBanFromGroup(other);
    } else {
      info->didReceiveGroupDestroy(other);
    }
    driver().advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
}

// The server relays that a person the user invited accepted into this group: the screen asks
// for the members again; with its request still out it asks once that is answered (the
// service would drop an identical one unanswered). Another group's or kind's notice asks
// nothing.
TEST_F(JQIMGroupScreensTest, AnAcceptedInvitationIntoThisGroupFetchesTheMembersAgain) {
  auto room = group("alice", 3);
  auto info = openInfo(room);
  ASSERT_TRUE(info);
  ASSERT_TRUE(waitFor([&] { return info->groupDetailView()->dataSource().size() == 5; }));
  ASSERT_TRUE(waitForAnswers());
  // Hands the notice to the manager instead of the screen, so its way to the open screen is tested
  // too.
  auto notice = [&](int64_t type, const std::string& roomId) {
    auto n = std::make_shared<JQIMNotify>();
    n->setType(type);
    n->setUserInfo(ns::Dictionary{{"roomId", roomId}, {"userId", "bob"}, {"type", "invite"}});
    JQIMManager::shareInstance()->didReceiveNotification(n);
  };
  sim->clearLog();
  notice(7, "elsewhere");
  notice(1, room->roomId());
  driver().advance(1);
  // A request sent by mistake would have reached the log by now, so the empty log means that
  // neither notice asked for anything.
  ASSERT_TRUE(waitForAnswers());
  EXPECT_TRUE(calls("1003019").empty());

  // The first accept's request held by the server, a second accept meanwhile.
  auto held = sim->hold("detail");
  sim->script("{\"1003019\": " + detailReply(*group("alice", 4), "0", "", true) + "}");
  notice(7, room->roomId());
  driver().advance(1);
  // The first request must have reached the server before the script changes, or it could be
  // answered with the second reply.
  ASSERT_TRUE(waitFor([&] { return calls("1003019").size() == 1; }));
  sim->script("{\"1003019\": " + detailReply(*group("alice", 5)) + "}");
  notice(7, room->roomId());
  driver().advance(1);
  held.release();
  // Five members and two tiles make seven, which only the second answer gives; the first, with
  // four members, would stop at six.
  ASSERT_TRUE(waitFor([&] { return info->groupDetailView()->dataSource().size() == 7; }));
  ASSERT_TRUE(waitForAnswers());
  // One request for the first notice and one that waited for its answer: the second notice was
  // neither lost nor sent while the first was out.
  EXPECT_EQ(calls("1003019").size(), 2u);
  EXPECT_TRUE(showsText("全部群成员(5)"));
}

// ---------------------------------------------------------------- name editor

TEST_F(JQIMGroupScreensTest, SaveIsOnForOneToTwentyUnits) {
  auto editor = std::make_shared<JQIMGroupNameModifyController>();
  editor->setRoom(group("alice", 3));
  push(editor);
  EXPECT_EQ(editor->navigationItem()->title, "修改群名称");
  EXPECT_TRUE(editor->saveItem()->enabled);
  // The push has to be over for this: a field that could not take the keyboard while loading takes
  // it once the screen has appeared.
  EXPECT_TRUE(editor->textField()->isFirstResponder());
  EXPECT_EQ(editor->tipLabel()->text(), "(注:限制输入1~20个字符。)");
  writePng("group-name-editor");
  struct Case {
    std::string text;
    bool on;
  };
  // The limit counts UTF-16 units: twenty Chinese characters are 20 units, though 60 bytes in
  // UTF-8, and pass, while one more does not.
  const Case cases[] = {{"", false},
                        {"a", true},
                        {std::string(20, 'a'), true},
                        {std::string(21, 'a'), false},
                        {"一二三四五六七八九十一二三四五六七八九十", true},
                        {"一二三四五六七八九十一二三四五六七八九十一", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    editor->textField()->setText(c.text);
    // Called directly, so the check does not depend on whether setting the text in code posts a
    // change notification.
    editor->textDidChange();
    EXPECT_EQ(editor->saveItem()->enabled, c.on);
  }
}

// ---------------------------------------------------------------- management

TEST_F(JQIMGroupScreensTest, JoinVerificationSendsTheChoiceAndShowsTheServersText) {
  auto room = group("alice", 3);
  room->setIsNeedVerify(true);
  auto manage = std::make_shared<JQIMManageGroupController>();
  manage->setGroup(room);
  push(manage);
  EXPECT_EQ(manage->navigationItem()->title, "管理群");
  EXPECT_EQ(manage->isNeedVerifyItem()->subTitle(), "需要身份验证");
  EXPECT_TRUE(showsText("需要身份验证"));
  writePng("group-manage");
  // The first row opens the sheet. Its button 0 lets anyone join and button 1 asks for
  // verification, as the values sent below show.
  manage->tableView()->userSelectRow({0, 0});
  ASSERT_TRUE(manage->actionSheet());
  writePng("group-manage-sheet");
  // Cancel sends nothing.
  sim->clearLog();
  manage->actionSheet()->pressButtonAtIndex(manage->actionSheet()->cancelButtonIndex());
  driver().advance(1);
  EXPECT_TRUE(calls("1003037").empty());

  // A refusal: the tip, the old subtitle, the shared flag untouched.
  sim->script(R"({"1003037": )" + answer("-5", "无权修改") + "}");
  manage->tableView()->userSelectRow({0, 0});
  manage->actionSheet()->pressButtonAtIndex(0);
  ASSERT_TRUE(waitFor([&] { return showsText("无权修改"); }));
  // The log was cleared before the cancelled try, so this one call also confirms that cancelling
  // sent nothing.
  ASSERT_EQ(calls("1003037").size(), 1u);
  auto f = calls("1003037")[0].fields();
  EXPECT_EQ(f["verify"], "0");
  // The request describes the whole group: the name and the description go along unchanged with
  // the new flag.
  EXPECT_EQ(f["name"], "价值投资交流群");
  EXPECT_EQ(f["desc"], "交流心得");
  EXPECT_EQ(f["username"], "alice");
  EXPECT_EQ(manage->isNeedVerifyItem()->subTitle(), "需要身份验证");
  // The choice becomes part of the shared record only after the server has accepted it.
  EXPECT_TRUE(room->isNeedVerify());

  // A success: its text as a tip, the new subtitle and flag.
  JQIMLayerUtils::resetForTests();
  sim->script(R"({"1003037": )" + answer("0", "设置成功") + "}");
  manage->tableView()->userSelectRow({0, 0});
  manage->actionSheet()->pressButtonAtIndex(0);
  ASSERT_TRUE(waitFor([&] { return showsText("设置成功"); }));
  EXPECT_EQ(manage->isNeedVerifyItem()->subTitle(), "允许任何人加入");
  EXPECT_FALSE(room->isNeedVerify());
  EXPECT_EQ(calls("1003037").back().fields()["verify"], "0");
  manage->tableView()->userSelectRow({0, 0});
  manage->actionSheet()->pressButtonAtIndex(1);
  // Waits for the flag and not for the text, because the tip from the success before may still be
  // on screen.
  ASSERT_TRUE(waitFor([&] { return room->isNeedVerify(); }));
  EXPECT_EQ(calls("1003037").back().fields()["verify"], "1");
}

// ---------------------------------------------------------------- settings

TEST_F(JQIMGroupScreensTest, SettingsAreStoredShownAgainAndClearingRemovesTheHistory) {
  auto room = group("alice", 3);
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  // The settings are read back from the store below, so the group needs a stored row first.
  store->insertRooms({room});
  auto line = std::make_shared<JQIMMessage>();
  line->setMessageId("gm-1");
  line->setType(JQIMMsgTypeTxt);
  line->setText("你好");
  line->setFromUser(std::string("m2"));
  line->setToUser(room->roomId());
  line->setTargetId(room->roomId());
  line->setChatUserType(4);
  line->setTime("2026-12-01T09:00:00.000+0800");
  store->insertMsg(line);
  // The message and its entry in the conversation list are stored separately, and clearing has to
  // remove both.
  store->insertConverseByMsg(line);
  auto hasConverse = [&] {
    for (const auto& c : store->queryConverse())
      if (c->targetUser() == room->roomId()) return true;
    return false;
  };
  // The message must be readable before the settings open, or the later check for an empty history
  // could pass too early.
  ASSERT_TRUE(waitFor([&] { return !store->queryMsgByTargetId(room->roomId()).empty(); }));

  auto settings = std::make_shared<JQIMGroupSettingController>();
  settings->setRoom(room);
  push(settings);
  EXPECT_EQ(settings->navigationItem()->title, "群设置");
  // Reads the settings variable at each call, so after it is pointed at the second screen the same
  // helper returns that screen's switches.
  auto sw = [&](int row) {
    return std::dynamic_pointer_cast<JQIMFounctionCell>(settings->tableView()->cellForRowAtIndexPath({0, row}))->cSwitch();
  };
  // Row 0 takes push messages and is on by default; row 1 keeps the group at the top and is off.
  EXPECT_TRUE(sw(0)->isOn());
  EXPECT_FALSE(sw(1)->isOn());
  writePng("group-settings");
  driver().tap(sw(0).get());
  driver().tap(sw(1).get());
  driver().advance(1);
  ASSERT_TRUE(waitFor([&] {
    auto stored = store->queryARoom(room->roomId());
    return stored && !stored->isAcceptPush() && stored->isToTop();
  }));
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  auto again = std::make_shared<JQIMGroupSettingController>();
  // Made from a fresh read of the store, so the switches show what was saved and not what the
  // first room object still holds.
  again->setRoom(store->queryARoom(room->roomId()));
  push(again);
  settings = again;
  EXPECT_FALSE(sw(0)->isOn());
  EXPECT_TRUE(sw(1)->isOn());

  settings->tableView()->userSelectRow({1, 0});
  ASSERT_TRUE(settings->actionSheet());
  EXPECT_EQ(settings->actionSheet()->buttonTitleAtIndex(0), "清空聊天记录");
  settings->actionSheet()->pressButtonAtIndex(settings->actionSheet()->cancelButtonIndex());
  driver().advance(1);
  // Cancelling keeps the history, so its disappearance below is due to the button.
  EXPECT_FALSE(store->queryMsgByTargetId(room->roomId()).empty());
  settings->tableView()->userSelectRow({1, 0});
  settings->actionSheet()->pressButtonAtIndex(0);
  ASSERT_TRUE(waitFor([&] { return store->queryMsgByTargetId(room->roomId()).empty() && !hasConverse(); }));
}

// ---------------------------------------------------------------- removal screen (no server)

// With the owner alone the page says there is nobody to remove (not a white page); once
// members come the tip goes.
TEST_F(JQIMGroupScreensTest, RemovalWithTheOwnerAloneSaysSo) {
  // Alice is the only member, and the removal list leaves her out.
  auto room = group("alice", 1);
  auto removal = std::make_shared<JQIMGroupBanMembersController>();
  removal->setGroupMembers(*room->members());
  removal->setGroup(room);
  push(removal);
  ASSERT_TRUE(removal->groupMembers().empty());
  auto* tip = dynamic_cast<ui::Label*>(removal->tableView()->tableFooterView());
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->text(), "暂无可删除的组员");
  // Sets members on a screen already showing, so this also covers a list that arrives late: it has
  // to take the tip away again.
  removal->setGroupMembers(*group("alice", 3)->members());
  EXPECT_FALSE(dynamic_cast<ui::Label*>(removal->tableView()->tableFooterView()));
}

TEST_F(JQIMGroupScreensTest, RemovalListsOthersKeepsUniqueTicksAcrossReuseInTheTint) {
  auto room = group("alice", 30);
  auto removal = std::make_shared<JQIMGroupBanMembersController>();
  removal->setGroupMembers(*room->members());
  removal->setGroup(room);
  push(removal);
  EXPECT_EQ(removal->navigationItem()->title, "删除组员");
  // Alice is left out of the thirty, so row 0 is m2 and a row's member number is the row plus two.
  ASSERT_EQ(removal->groupMembers().size(), 29u);
  EXPECT_FALSE(removal->deleteItem()->enabled);
  auto& table = *removal->tableView();
  // A second tap on the same row takes the tick back, and with none left the delete item goes off
  // again.
  table.userSelectRow({0, 0});
  table.userSelectRow({0, 0});
  EXPECT_TRUE(removal->selectArray().empty());
  EXPECT_FALSE(removal->deleteItem()->enabled);
  table.userSelectRow({0, 1});  // m3, no nickname
  // A ticked member is held by user name, so one without a nickname works as well.
  EXPECT_EQ(removal->selectArray(), std::vector<std::string>{"m3"});
  EXPECT_TRUE(removal->deleteItem()->enabled);
  auto cell = table.cellForRowAtIndexPath({0, 1});
  EXPECT_EQ(cell->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(cell->tintColor(), cg::Color::red());
  writePng("group-remove-members");
  // Red ink at the tick's place.
  auto bmp = driver().renderScreen(1);
  // Converted to window coordinates, to look the row up in the picture of the whole screen.
  const cg::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
  int red = 0;
  // At scale 1 a point is a pixel. Only the row's last 40 columns are searched, and a single
  // strongly red pixel is enough.
  for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
    for (int x = static_cast<int>(r.maxX()) - 40; x < static_cast<int>(r.maxX()); ++x) {
      cg::Pixel p = bmp->pixelAt(x, y);
      if (p.r > 200 && p.g < 90 && p.b < 90) ++red;
    }
  EXPECT_GT(red, 0);
  // Scrolled far down and back: rows are reused, ticks stay with their member.
  table.setContentOffset(cg::Point(0, table.contentSize().height - table.bounds().height()));
  driver().settle();
  // The ticked row is out of sight, so a tick here would be one that a recycled cell brought
  // along.
  for (const auto& c : table.visibleCells())
    EXPECT_EQ(c->accessoryType, ui::TableViewCellAccessoryType::None);
  table.setContentOffset(cg::Point(0, 0));
  driver().settle();
  int ticked = 0;
  for (const auto& c : table.visibleCells())
    if (c->accessoryType == ui::TableViewCellAccessoryType::Checkmark) ++ticked;
  // Exactly one tick after scrolling back: the mark was neither lost nor copied to another row.
  EXPECT_EQ(ticked, 1);
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->accessoryType, ui::TableViewCellAccessoryType::Checkmark);

  // Only the owner: an empty list.
  auto alone = std::make_shared<JQIMGroupBanMembersController>();
  // No group is set on this one, so leaving alice out does not depend on having the group's
  // record.
  alone->setGroupMembers(members(1));
  EXPECT_TRUE(alone->groupMembers().empty());
}

// ---------------------------------------------------------------- description editor (member)

TEST_F(JQIMGroupScreensTest, AMemberReadsTheDescriptionWithoutSave) {
  auto room = group("bob", 3);
  auto editor = std::make_shared<JQIMGroupIntroModifyController>();
  editor->setRoom(room);
  push(editor);
  EXPECT_EQ(editor->navigationItem()->title, "群简介");
  // A member's editor has no save item at all, and the text cannot be edited either.
  EXPECT_FALSE(editor->saveItem());
  EXPECT_FALSE(editor->textView()->editable);
  EXPECT_EQ(editor->textView()->text(), "交流心得");
  writePng("group-intro-member");
  // Changed only after the first editor has shown its text; the second one is made from the same
  // room and finds it empty.
  room->setRoomDescription("");
  auto empty = std::make_shared<JQIMGroupIntroModifyController>();
  empty->setRoom(room);
  push(empty);
  EXPECT_EQ(empty->textView()->placeHolder(), "请在此输入群简介...");
}

// ---------------------------------------------------------------- member card

TEST_F(JQIMGroupScreensTest, TheCardShowsAccountAndRemarkAndAKnownMemberChats) {
  auto user = std::make_shared<JQIMUser>();
  user->setUserID("adviser01");
  user->setNickName("王明");
  user->setRemark("王老师");
  // Made by class name and set up by selector, which also checks that both names are registered;
  // the stranger's card below uses the typed call.
  auto card = std::dynamic_pointer_cast<JQIMRoomMemberInformationController>(
      kvxCreateObjectAs<ui::ViewController>("JQIMRoomMemberInformationController"));
  ASSERT_TRUE(card);
  kvxperformSelectorWithArguments(card.get(), "setUser:isFriend:",
                                  {ns::Value(std::static_pointer_cast<ns::Object>(user)), ns::Value(true)});
  push(card);
  EXPECT_EQ(card->navigationItem()->title, "聊天设置");
  EXPECT_TRUE(showsText("账号:  adviser01"));
  EXPECT_TRUE(showsText("备注:  王老师"));
  writePng("group-member-card-friend");
  // No picture address: tapping the head opens nothing.
  driver().tap(card->headImageView().get());
  driver().advance(1);
  EXPECT_FALSE(driver().findByClass("JQIMImageBrowserView"));
  driver().tap(driver().findByText("发送消息"));
  driver().advance(1);
  auto* chat = dynamic_cast<JQIMChatViewController*>(top());
  ASSERT_TRUE(chat) << top()->className() << " " << nav->viewControllers().size();
  // Compares pointers: the chat must get the very user object the card was given, not a new one
  // with the same id.
  EXPECT_EQ(chat->user(), user);
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);

  // A stranger with a picture: "加为好友"; the head opens the browser.
  auto stranger = std::make_shared<JQIMUser>();
  stranger->setUserID("m9");
  // Only this user has a picture address, and that alone makes the difference between a head that
  // opens the browser and one that does nothing.
  stranger->setThumbPhotoUrl(jqimat::pictureURL("blue-m9"));
  auto other = std::make_shared<JQIMRoomMemberInformationController>();
  other->setUser(stranger, false);
  push(other);
  // Without a remark the label stays, with nothing after its two spaces.
  EXPECT_TRUE(showsText("备注:  "));
  EXPECT_TRUE(showsText("加为好友"));
  writePng("group-member-card-stranger");
  driver().tap(other->headImageView().get());
  driver().advance(1);
  EXPECT_TRUE(driver().findByClass("JQIMImageBrowserView"));
}

}  // namespace
