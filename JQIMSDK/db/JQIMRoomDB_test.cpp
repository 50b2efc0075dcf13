/*
 * Tests the room table through a real store: renames reaching the conversation list, fields
 * surviving a round trip, listed rooms merging with stored details, and filters with their order.
 * Rooms are built by a small helper that sets only id, name, type and joined state, so each test
 * adds just the fields it checks. The tests write through the room table and read back through it
 * or through the store's own queries, which shows that the copied sender names follow.
 */
#include "JQIMRoomDB.h"

#include <gtest/gtest.h>

#include <functional>

#include "JQIMDBTestSupport_test.h"

namespace {

// Joined by default, so inserting the result also writes its sender-name row; tests of the other
// case pass false.
JQIMRoomRef room(const std::string& id, const std::string& name, int64_t type = 104, bool joined = true) {
  auto r = std::make_shared<JQIMRoom>();
  r->setRoomId(id);
  r->setRoomName(name);
  r->setRoomType(type);
  r->setIsJoined(joined);
  return r;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the matches.
std::vector<std::string> ids(const JQIMRoomList& l) {
  std::vector<std::string> out;
  for (auto& r : l) out.push_back(r->roomId());
  return out;
}

class RoomTableTest : public StoreTest {};

TEST_F(RoomTableTest, TheConversationListTakesTheRoomsNewName) {
  // A room conversation, then the room renamed each way the store learns of it: the room
  // records, or the conversation's name alone (the rename a room's configuration answers).
  auto byConverse = [this](const JQIMRoomRef& r) {
    // Carries only the target and its new name, with no room record involved.
    auto row = std::make_shared<JQIMConverseMessage>();
    row->setTargetUser(r->roomId());
    row->setTargetUserName(r->roomName());
    db->updateConverseNickName(row);
  };
  struct Case {
    const char* how;
    std::function<void(JQIMRoomDB&, const JQIMRoomRef&)> rename;
  } cases[] = {
      {"updateRoom", [](JQIMRoomDB& t, const JQIMRoomRef& r) { t.updateRoom(r); }},
      {"updateRooms", [](JQIMRoomDB& t, const JQIMRoomRef& r) { t.updateRooms({r}); }},
      {"insertRooms", [](JQIMRoomDB& t, const JQIMRoomRef& r) { t.insertRooms({r}); }},
      {"insertListedRooms", [](JQIMRoomDB& t, const JQIMRoomRef& r) { t.insertListedRooms({r}); }},
      {"updateConverseNickName", [&](JQIMRoomDB&, const JQIMRoomRef& r) { byConverse(r); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own room, cr1 to cr5, so a name written by one way of renaming can't
    // satisfy the check of another.
    const std::string id = "cr" + std::to_string(++n);
    auto t = db->roomDB();
    // Writes the old name to the sender-name table, since the room is joined.
    t->insertRoom(room(id, "Traders"));
    auto msg = textMsg("m-" + id, "bob", id, "hi all", 1767225600000 + n);
    msg->setChatUserType(JQIMModelContext::shareInstance().getUserType("room"));
    msg->setTargetName("Traders");
    db->insertMsg(msg);
    db->converseDB()->insertConverseByMsg(msg);
    // Gives no value when the conversation isn't listed, which keeps a missing row distinct from a
    // row with an empty name.
    auto nameIn = [&](const JQIMConverseList& rows) -> std::optional<std::string> {
      for (const auto& r : rows)
        if (r->targetUser() == id) return r->targetUserName();
      return std::nullopt;
    };
    // The old name must be listed first; otherwise the checks after the rename would not show that
    // anything changed.
    ASSERT_EQ(nameIn(db->queryConverse()), "Traders") << c.how;
    c.rename(*t, room(id, "Desk"));
    // Both ways of listing conversations have to show the new name.
    EXPECT_EQ(nameIn(db->queryConverse()), "Desk") << c.how;
    EXPECT_EQ(nameIn(db->converseDB()->queryConverse()), "Desk") << c.how;
  }
  // A target without a sender-name row gets none from the rename: still unlisted.
  auto ghost = std::make_shared<JQIMConverseMessage>();
  ghost->setTargetUser("nobody");
  ghost->setTargetUserName("Nobody");
  db->updateConverseNickName(ghost);
  EXPECT_EQ(db->queryTargetNameById("nobody"), std::nullopt);
}

TEST_F(RoomTableTest, RowsRoundTripAndUpdatesKeepTheirColumns) {
  auto t = db->roomDB();
  auto r = room("r1", "Traders");
  r->setMembers(ns::Array{ns::Dictionary{{"username", "bob"}, {"nickname", "Bob"}}});
  r->setRoomExt(ns::Dictionary{{"k", "v"}});
  r->setGagTime(1700000000123.0);  // a millisecond mute end: more than 32 bits
  // Also beyond 32 bits: cut to that width, 5000000000 would come back as 705032704.
  r->setMemberCount(5000000000);
  r->setIsGag(true);
  r->setAvatarUrl("http://a.png");
  r->setMaxUsers(50);
  t->insertRoom(r);
  auto s = t->queryARoom("r1");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->roomName(), "Traders");
  // Stops the test here if the list is absent, because the next line dereferences it.
  ASSERT_TRUE(s->members());
  EXPECT_EQ(s->members()->at(0)["nickname"].text(), "Bob");
  EXPECT_EQ(s->roomExt().get("k").text(), "v");
  EXPECT_EQ(s->gagTime(), 1700000000123.0);
  EXPECT_EQ(s->memberCount(), 5000000000);
  EXPECT_TRUE(s->isGag());
  EXPECT_EQ(s->maxUsers(), 50);
  EXPECT_EQ(db->queryTargetNameById("r1"), "Traders");

  // A sparse room with the same id: no avatar, members or extension are set on it.
  auto u = room("r1", "Renamed");
  u->setIsGag(false);
  t->updateRooms({u});
  // The batch update does not write isGag, so the stored true outlives the false in u. The single
  // update below does write it and clears the mute.
  EXPECT_TRUE(t->queryARoom("r1")->isGag());
  // Neither kind of update writes the room's avatarUrl column, so the first address is still
  // there.
  EXPECT_EQ(t->queryARoom("r1")->avatarUrl(), "http://a.png");
  t->updateRoom(u);
  EXPECT_FALSE(t->queryARoom("r1")->isGag());
  EXPECT_EQ(db->queryTargetNameById("r1"), "Renamed");
  t->updateGroupAvatarUrl("r1", "http://b.png");
  EXPECT_EQ(t->queryARoom("r1")->avatarUrl(), "http://b.png");
  // Not joined: no sender-name row until updated; no ext gives an empty dictionary.
  t->insertRoom(room("r2", "Quiet", 104, false));
  EXPECT_EQ(db->queryTargetNameById("r2"), std::nullopt);
  EXPECT_TRUE(t->queryARoom("r2")->roomExt().empty());
  EXPECT_FALSE(t->queryARoom("r2")->members());
  // An update of an unknown id must not create a room.
  t->updateRoom(room("nothere", "X"));
  EXPECT_FALSE(t->queryARoom("nothere"));
}

// A group list names the groups and their mute, none of their details: a stored group keeps
// what its information stored (shown while its server cannot be asked), a new one is stored
// as listed.
TEST_F(RoomTableTest, AListedGroupKeepsWhatItsInformationStored) {
  auto t = db->roomDB();
  auto detail = room("g1", "Traders");
  detail->setMembers(ns::Array{ns::Dictionary{{"username", "bob"}}, ns::Dictionary{{"username", "carol"}}});
  detail->setMemberCount(2);
  detail->setMaxUsers(200);
  detail->setRoomDescription("daily notes");
  detail->setRoomOwner("bob");
  detail->setAvatarUrl("http://g1.png");
  detail->setIsPublic(true);
  detail->setIsAllowInvites(true);
  detail->setIsMembersOnly(true);
  detail->setIsNeedVerify(false);
  // The full record has to be stored first, so that the listing below meets an existing row.
  t->insertRoom(detail);

  auto listed = room("g1", "Desk");  // as the conference service lists it: no owner, no avatar
  // The mute belongs to the list, so it must reach the stored room although the details around it
  // are kept.
  listed->setIsGag(true);
  auto fresh = room("g2", "New");
  // One call covers both paths: g1 is merged with its stored row and g2 is inserted as it stands.
  t->insertListedRooms({listed, fresh});
  auto s = t->queryARoom("g1");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->roomName(), "Desk");
  EXPECT_TRUE(s->isGag());
  ASSERT_TRUE(s->members());
  EXPECT_EQ(s->members()->size(), 2u);
  EXPECT_EQ(s->memberCount(), 2);
  EXPECT_EQ(s->maxUsers(), 200);
  EXPECT_EQ(s->roomDescription(), "daily notes");
  EXPECT_EQ(s->roomOwner(), "bob");
  EXPECT_EQ(s->avatarUrl(), "http://g1.png");
  EXPECT_TRUE(s->isPublic());
  EXPECT_TRUE(s->isAllowInvites());
  EXPECT_TRUE(s->isMembersOnly());
  EXPECT_FALSE(s->isNeedVerify());
  // The list's own owner and avatar (the HTTP list has them) win.
  auto withOwner = room("g1", "Desk");
  withOwner->setRoomOwner("carol");
  withOwner->setAvatarUrl("http://g1-new.png");
  t->insertListedRooms({withOwner});
  EXPECT_EQ(t->queryARoom("g1")->roomOwner(), "carol");
  EXPECT_EQ(t->queryARoom("g1")->avatarUrl(), "http://g1-new.png");
  // The count set at the start has now come through two listings.
  EXPECT_EQ(t->queryARoom("g1")->memberCount(), 2);
  auto n = t->queryARoom("g2");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->roomName(), "New");
  // With nothing stored to merge, the member list stays absent.
  EXPECT_FALSE(n->members());
  EXPECT_EQ(db->queryTargetNameById("g2"), "New");
}

TEST_F(RoomTableTest, QueriesByKindJoinedAndName) {
  auto t = db->roomDB();
  // Four rooms of type 104, one of them not joined, and one of type 103. The ids are chosen so
  // that text order and number order differ.
  t->insertRooms({room("9", "alpha"), room("10", "xABCx"), room("100", "a_b"), room("c1", "chat", 103),
                  room("l", "left", 104, false)});
  // Ids are text and sort descending character by character: "9" comes before "100", and "100"
  // before its own prefix "10". The room "l" is left out because it isn't joined.
  EXPECT_EQ(ids(t->queryRoomsByType(104, true)), (std::vector<std::string>{"9", "100", "10"}));
  // Matching ignores ASCII case, so "abc" finds "xABCx".
  EXPECT_EQ(ids(t->queryRoomsByKey("abc", 104)), (std::vector<std::string>{"10"}));
  // The underscore must match only itself. As a LIKE wildcard it would match any character and
  // return all three joined rooms.
  EXPECT_EQ(ids(t->queryRoomsByKey("_", 104, true)), (std::vector<std::string>{"100"}));
  EXPECT_EQ(ids(t->queryRoomsByKey_isJoined("", false)), (std::vector<std::string>{"l"}));
  EXPECT_TRUE(t->queryARoom("9", 103) == nullptr);
  EXPECT_TRUE(t->queryARoom("c1", 103, true));
  EXPECT_TRUE(t->queryRoomsByType(555).empty());
  t->cleanRoomByType(103);
  // Only c1 had type 103, so 4 of the 5 rooms remain.
  EXPECT_EQ(t->queryRooms().size(), 4u);
  // Removal goes by id alone; the empty names play no part.
  t->removeRooms({room("9", ""), room("10", "")});
  EXPECT_EQ(ids(t->queryRoomsByType(104)), (std::vector<std::string>{"l", "100"}));
}

}  // namespace
