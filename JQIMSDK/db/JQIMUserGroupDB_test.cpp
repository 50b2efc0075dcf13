/*
 * Checks in one run the order of groups, their members and online count, and which calls add a
 * missing group. The steps build on each other, so moving one changes the counts and orders
 * expected later.
 */
#include "JQIMUserGroupDB.h"

#include <gtest/gtest.h>

#include "JQIMDBTestSupport_test.h"

namespace {

JQIMUserGroupRef group(const std::string& id, const std::string& name) {
  auto g = std::make_shared<JQIMUserGroup>();
  g->setGroupId(id);
  g->setGroupName(name);
  return g;
}

std::vector<std::string> names(const JQIMUserGroupList& l) {
  std::vector<std::string> out;
  for (auto& g : l) out.push_back(g->groupName());
  return out;
}

class GroupTableTest : public StoreTest {};

TEST_F(GroupTableTest, OrderMembersAndOnlineCounts) {
  auto t = db->userGroupDB();
  t->insertUserGroups({group("1", "G1"), group("2", "G2"), group("3", "G3")});
  // Storing a known id again renames the group and keeps its place, whereas removing and re-adding
  // it below puts it last.
  t->insertUserGroup(group("2", "G2b"));
  EXPECT_EQ(names(t->queryUserGroup()), (std::vector<std::string>{"G1", "G2b", "G3"}));
  t->removeUserGroup(group("2", ""));
  t->insertUserGroup(group("2", "G2c"));
  EXPECT_EQ(names(t->queryUserGroup()), (std::vector<std::string>{"G1", "G3", "G2c"}));

  auto bob = std::make_shared<JQIMUser>();
  bob->setUserID("bob");
  bob->setGroupId("1");
  bob->setUserType(100);
  bob->setOnlineState("available");
  // svc is online in the same group but has type 101, so it raises the online count to 2 without
  // becoming a member.
  auto svc = std::make_shared<JQIMUser>();
  svc->setUserID("svc");
  svc->setGroupId("1");
  svc->setUserType(101);
  svc->setOnlineState("available");
  db->userDB()->insertUsers({bob, svc});
  auto g1 = t->queryAUserGroupBy("1");
  ASSERT_TRUE(g1);
  ASSERT_EQ(g1->users().size(), 1u);
  EXPECT_EQ(g1->users()[0]->userID(), "bob");
  EXPECT_EQ(g1->onlineCount(), 2);
  EXPECT_FALSE(t->queryAUserGroupBy("nope"));

  t->updateUserGroup(group("9", "Nine"));
  EXPECT_FALSE(t->queryAUserGroupBy("9"));
  t->updateUserGroups({group("9", "Nine")});
  EXPECT_TRUE(t->queryAUserGroupBy("9"));
  EXPECT_EQ(names(t->queryGroupsByName("g3")), (std::vector<std::string>{"G3"}));
  // The four are G1, G3, G2c and Nine.
  EXPECT_EQ(t->queryGroupsByName("").size(), 4u);
  EXPECT_TRUE(t->queryGroupsByName("%").empty());
}

}  // namespace
