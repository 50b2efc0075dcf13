/*
 * Drives the user table through the fixture's db and checks what the queries, sender names,
 * messages and conversations show afterwards. A test builds records with user(), stores them, then
 * changes or removes them and reads them back. The exact row counts rely on the store starting
 * without users, and the expectations on left-out rows rely on the fixture's login user being
 * "me".
 */
#include "JQIMUserDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JQIMDBTestSupport_test.h"

namespace {

// The tests count on a fresh JQIMUser being followed: bob is expected among the sender names
// without any call to setIsAttention. The nickname comes from the id, so "bob" is shown as
// "bob-nick" until a test sets something else.
JQIMUserRef user(const std::string& id, const std::string& group = "", int64_t type = 100) {
  auto u = std::make_shared<JQIMUser>();
  u->setUserID(id);
  u->setGroupId(group);
  u->setUserType(type);
  u->setNickName(id + "-nick");
  return u;
}

// Writes a membership as "bob/g1" and a row without a group as plain "bob", so one comparison
// checks users, groups and order together.
std::vector<std::string> ids(const JQIMUserList& l) {
  std::vector<std::string> out;
  for (auto& u : l) out.push_back(u->userID() + (u->groupId().empty() ? "" : "/" + u->groupId()));
  return out;
}

class UserTableTest : public StoreTest {};

TEST_F(UserTableTest, MembershipsAreRowsAndStoringKeepsThePinnedFlag) {
  auto t = db->userDB();
  auto a = user("bob", "g1");
  a->setIsToTop(true);
  a->setUserExt(ns::Dictionary{{"msgtypeid", "7"}, {"n", ns::Array{1, 2}}});
  t->insertUser(a);
  // A second record for the same key (bob, g1). Its name, shield flag and empty extension must
  // replace the stored ones, while its false pinned flag must not undo the stored true.
  auto again = user("bob", "g1");
  again->setNickName("Bobby");
  again->setIsToTop(false);
  again->setIsShield(true);
  t->insertUsers({again, user("bob", "g2")});
  auto rows = t->queryUsersBy("bob");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"bob/g1", "bob/g2"}));
  auto g1 = rows[0];
  EXPECT_EQ(g1->nickName(), "Bobby");
  EXPECT_TRUE(g1->isToTop());
  EXPECT_TRUE(g1->isShield());
  EXPECT_TRUE(g1->userExt().empty());
  // Two rows, g1 and g2, but one user: the query by type lists bob once.
  EXPECT_EQ(t->queryUsersByUserType(100).size(), 1u);
  // A followed user is mirrored into the sender names.
  EXPECT_EQ(db->queryTargetNameById("bob"), "bob-nick");  // the last row written
  auto notFollowed = user("carl");
  notFollowed->setIsAttention(false);
  t->insertUser(notFollowed);
  EXPECT_EQ(db->queryTargetNameById("carl"), std::nullopt);
  // Extension dictionaries survive; an empty one reads back empty.
  t->insertUser(a);
  auto stored = t->queryAHisUserByUserId("bob");
  ASSERT_TRUE(stored);
  // The record names g1, yet the check reads index 1, which is bob/g2. That row was stored without
  // an extension, so two array elements there prove that the update goes by user id alone.
  t->updateUserExt(a);
  EXPECT_EQ(t->queryUsersBy("bob")[1]->userExt().get("n").array().size(), 2u);
}

TEST_F(UserTableTest, AListReadsEveryUsersOwnFieldsAndExtensionAmongEmptyOnes) {
  // Empty extensions read once serve the rows with the same bytes; a filled one between them
  // is its own user's, and an empty one after it is empty again.
  const std::vector<ns::Dictionary> exts = {{}, {{"msgtypeid", "7"}}, {}, {}, {{"n", ns::Array{1, 2}}}, {}};
  // u1 and u4 carry the filled extensions and the other four are empty, so both changes, from
  // empty to filled and back, occur in the list. Odd users also get a remark, "r3" for u3 for
  // example.
  auto t = db->userDB();
  JQIMUserList users;
  for (size_t i = 0; i < exts.size(); ++i) {
    auto u = user("u" + std::to_string(i), "g");
    u->setIsAttention(true);
    u->setRemark(i % 2 ? "r" + std::to_string(i) : std::string());
    u->setUserExt(exts[i]);
    users.push_back(u);
  }
  t->insertUsers(users);
  auto rows = t->queryUsersByUserType(100, true);
  ASSERT_EQ(rows.size(), exts.size());
  for (const auto& r : rows) {
    // The order of the rows is not assumed: the index is read back from the id, so "u4" is
    // compared with exts[4]. The range check comes first because an unexpected id would index past
    // the end.
    const size_t i = std::stoul(r->userID().substr(1));
    ASSERT_LT(i, exts.size());
    EXPECT_EQ(r->userExt(), exts[i]) << r->userID();
    EXPECT_EQ(r->nickName(), r->userID() + "-nick");
    EXPECT_EQ(r->remark(), i % 2 ? "r" + std::to_string(i) : std::string());
    EXPECT_EQ(r->userType(), 100);
    EXPECT_TRUE(r->isAttention());
  }
}

TEST_F(UserTableTest, RemovingTheLastMembershipRemovesMessagesAndConversation) {
  auto t = db->userDB();
  t->insertUsers({user("bob", "g1"), user("bob", "g2")});
  // The message and the conversation row are stored by separate calls, so each has to be seen to
  // survive the first removal and to go with the second.
  db->insertMsg(textMsg("m", "bob", "me", "x", 1000));
  db->converseDB()->insertConverseByMsg(textMsg("m", "bob", "me", "x", 1000));
  // bob still has his g2 row after this, so nothing else may go. The last row is then removed
  // through the list call, which covers that path as well.
  t->removeUser(user("bob", "g1"));
  EXPECT_TRUE(db->queryMsgById("m"));
  EXPECT_EQ(db->queryConverse().size(), 1u);
  t->removeUsers({user("bob", "g2")});
  EXPECT_FALSE(db->queryMsgById("m"));
  EXPECT_TRUE(db->queryConverse().empty());
  EXPECT_FALSE(t->queryAHisUserByUserId("bob"));
}

TEST_F(UserTableTest, QueriesLeaveTheLoginUserOutWhereTheyShould) {
  auto t = db->userDB();
  // "me" is shielded and has type 100, so it would qualify for the type list too. That list must
  // leave it out, while the lookup by id and the black list must still return it.
  auto me = user("me");
  me->setIsShield(true);
  auto zed = user("zed");
  zed->setPinYin("zed");
  auto amy = user("amy");
  amy->setPinYin("amy");
  amy->setRemark("Auntie_1");
  auto svc = user("svc", "", 101);
  t->insertUsers({me, zed, amy, svc});
  // zed was stored before amy, so this order can only come from sorting, not from insertion.
  EXPECT_EQ(ids(t->queryUsersByUserType(100)), (std::vector<std::string>{"amy", "zed"}));
  EXPECT_EQ(t->queryAHisUserByUserId("me")->userID(), "me");
  EXPECT_EQ(ids(t->queryUserBlackList(100)), (std::vector<std::string>{"me"}));
  // The key matches the remark "Auntie_1" whatever its case. svc is not found below because its
  // type is 101, not 100.
  EXPECT_EQ(ids(t->queryUserByKey("AUNT", 100)), (std::vector<std::string>{"amy"}));
  EXPECT_TRUE(t->queryUserByKey("svc", 100).empty());
  EXPECT_TRUE(t->queryUserByKey("d_n", 100).empty());  // "zed-nick" only as a wildcard
  EXPECT_EQ(ids(t->queryUserByKey("e_1", 100)), (std::vector<std::string>{"amy"}));
  EXPECT_EQ(ids(t->queryUsersByUserType(101, true)), (std::vector<std::string>{"svc"}));
  EXPECT_EQ(t->queryUserOnlineStateCount("available", "nogroup"), 0);
  // A new record with the same id is enough, as the update finds the row by user id. zed has no
  // group, so he is counted under the empty group id.
  auto online = user("zed");
  online->setOnlineState("available");
  t->updateUserOnlineState(online);
  EXPECT_EQ(t->queryUserOnlineStateCount("available", ""), 1);
  // A type nobody has removes no one, so amy and zed remain; cleaning 101 then takes svc.
  t->cleanUser(999);
  EXPECT_EQ(t->queryUsersByUserType(100).size(), 2u);
  t->cleanUser(101);
  EXPECT_TRUE(t->queryUsersByUserType(101).empty());
}

TEST_F(UserTableTest, PropertyUpdatesReachEveryRowOfTheUser) {
  auto t = db->userDB();
  t->insertUsers({user("bob", "g1"), user("bob", "g2")});
  // This record has no group id, but both membership rows must take its remark and push setting.
  auto b = user("bob");
  b->setRemark("B");
  b->setIsAcceptPush(false);
  t->updateUserRemark(b);
  t->updateUserIsAcceptPush(b);
  for (auto& row : t->queryUsersBy("bob")) {
    EXPECT_EQ(row->remark(), "B");
    EXPECT_FALSE(row->isAcceptPush());
  }
  // A profile update writes the sender-name row even for a user without rows.
  auto ghost = user("ghost");
  // The remark wins over the nickname: the sender name becomes "Boo", not "ghost-nick".
  ghost->setRemark("Boo");
  t->updateUser(ghost);
  EXPECT_EQ(db->queryTargetNameById("ghost"), "Boo");
}

// A user on the black list is one row there, the one that names the user, whichever row
// of the user the store holds first (the bare chat partner before or after the friend row).
TEST_F(UserTableTest, TheBlackListNamesEachUserOnce) {
  for (const bool bareFirst : {true, false}) {
    SCOPED_TRACE(bareFirst ? "bare row first" : "friend row first");
    auto t = db->userDB();
    // Both rounds use the same store. Without this removal the second round would find the rows of
    // the first, and its own insertion order would go untested.
    t->removeUsers(t->queryUsersBy("adv"));
    auto bare = user("adv");
    bare->setNickName("");
    auto friendRow = user("adv", "fg1");
    friendRow->setNickName("投资顾问王明");
    friendRow->setIsAttention(true);
    t->insertUsers(bareFirst ? JQIMUserList{bare, friendRow} : JQIMUserList{friendRow, bare});
    // Without a group id the flag reaches both rows, so the black list has two candidates for
    // "adv" and must return the one with a name.
    auto shielded = user("adv");
    shielded->setIsShield(true);
    t->updateUserIsShield(shielded);
    const auto list = t->queryUserBlackList(100);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->nickName(), "投资顾问王明");
  }
}

}  // namespace
