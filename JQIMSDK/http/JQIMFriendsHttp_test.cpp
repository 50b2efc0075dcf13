// The HTTP-mode friends module over the installed HTTP services, against the HTTP test
// server and a real store: friend groups, the groups with their friends, keyword search, a
// friend's remark, the own profile and head images.
#include "JQIMDBManager.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMRecords.h"
#include "JQIMUserImpl.h"

namespace {

class FriendsHttpListener : public JQIMManagerDelegate {
 public:
  std::vector<JQIMUserList> friendLists;
  void didReceiveFriendList(const JQIMUserList& l) override { friendLists.push_back(l); }
};

class JQIMFriendsHttpTest : public JQIMHttpModuleTest {
 protected:
  void SetUp() override {
    JQIMHttpModuleTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    friends = std::make_shared<JQIMUserHttpImpl>(listener);
  }
  JQIMUserRef friendRow(const std::string& id, const std::string& groupId) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setGroupId(groupId);
    return u;
  }
  JQIMUserGroupRef groupRow(const std::string& id) {
    auto g = std::make_shared<JQIMUserGroup>();
    g->setGroupId(id);
    g->setGroupName(id + "-name");
    return g;
  }
  void converseWith(const std::string& id) {
    auto row = std::make_shared<JQIMConverseMessage>();
    row->setTargetUser(id);
    row->setTargetUserName(id);
    db->insertConverse(row);
  }
  std::set<std::string> storedGroupIds() {
    std::set<std::string> out;
    for (const auto& g : db->queryUserGroup()) out.insert(g->groupId());
    return out;
  }

  std::shared_ptr<FriendsHttpListener> listener = std::make_shared<FriendsHttpListener>();
  std::shared_ptr<JQIMUserHttpImpl> friends;
};

TEST_F(JQIMFriendsHttpTest, GroupListReplacesTheStoredGroupsAndAFailureKeepsThem) {
  db->insertUserGroup(groupRow("old"));
  reply("1003025", R"([{"id": "g1", "groupname": "Work", "canmodify": "1", "candelete": "0", "rank": "3"},
                      {"id": 7, "groupname": "Home"}])");
  auto r = answer([&](auto cb) { friends->queryUserPacket(cb); });
  ASSERT_EQ(r->errorNo, 0);
  auto groups = JQIMObjectsOf<JQIMUserGroup>(r->results);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->groupName(), "Work");
  EXPECT_TRUE(groups[0]->canModify());
  EXPECT_FALSE(groups[0]->canDelete());
  EXPECT_EQ(groups[0]->rank(), 3);
  EXPECT_EQ(groups[1]->groupId(), "7");
  EXPECT_EQ(storedGroupIds(), (std::set<std::string>{"g1", "7"}));
  EXPECT_EQ(lastFields()["username"], "me");

  reply("1003025", "[]", "-2");
  auto failed = answer([&](auto cb) { friends->queryUserPacket(cb); });
  EXPECT_EQ(failed->errorNo, -2);
  EXPECT_TRUE(failed->results.array().empty());
  EXPECT_EQ(storedGroupIds().size(), 2u);

  reply("1003025", "[]");
  answer([&](auto cb) { friends->queryUserPacket(cb); });
  EXPECT_TRUE(storedGroupIds().empty());
}

TEST_F(JQIMFriendsHttpTest, DetailRefreshKeepsTheConversationOfAFriendWhoOnlyMovedGroup) {
  db->insertUserGroup(groupRow("a"));
  db->insertUserGroup(groupRow("b"));
  db->insertUser(friendRow("moved", "a"));
  db->insertUser(friendRow("gone", "a"));
  converseWith("moved");
  converseWith("gone");
  reply("1003026", R"([{"id": "b", "groupname": "B",
                        "friends": "[{\"friendname\": \"moved\", \"nickname\": \"Mo\", \"remark\": \"r\"}]"},
                       {"id": "c", "groupname": "C", "friends": [{"friendname": "moved"}, {"friendname": "new"}]}])");
  auto r = answer([&](auto cb) { friends->queryUserPacketDetailInfo(cb); });
  ASSERT_EQ(r->errorNo, 0);
  EXPECT_EQ(lastFields()["usertype"], std::to_string(JQIMUserImpl::defaultUserType()));
  auto groups = JQIMObjectsOf<JQIMUserGroup>(r->results);
  EXPECT_EQ(groups.size(), 2u);
  EXPECT_EQ(storedGroupIds(), (std::set<std::string>{"b", "c"}));
  std::set<std::string> rows;
  for (const char* id : {"moved", "gone", "new"})
    for (const auto& u : db->queryUsersBy(id)) rows.insert(u->groupId() + "-" + u->userID());
  EXPECT_EQ(rows, (std::set<std::string>{"b-moved", "c-moved", "c-new"}));
  EXPECT_TRUE(db->queryAConverseByTargetUser("moved"));
  EXPECT_FALSE(db->queryAConverseByTargetUser("gone"));

  // No rows: every friend and group goes.
  reply("1003026", "[]");
  auto empty = answer([&](auto cb) { friends->queryUserPacketDetailInfo(cb); });
  EXPECT_TRUE(empty->results.array().empty());
  EXPECT_TRUE(db->queryUsersBy("moved").empty());
  EXPECT_TRUE(db->queryUsersBy("new").empty());
  EXPECT_TRUE(storedGroupIds().empty());
}

TEST_F(JQIMFriendsHttpTest, GroupOperationsSendTheirFieldsAndStoreOnlyOnSuccess) {
  reply("1003021", R"([{"id": "n1"}])");
  auto created = answer([&](auto cb) { friends->creatUserPacket("Team", cb); });
  auto group = created->results.objectAs<JQIMUserGroup>();
  ASSERT_TRUE(group);
  EXPECT_EQ(group->groupId(), "n1");
  EXPECT_EQ(lastFields()["groupname"], "Team");
  ASSERT_TRUE(db->queryAUserGroupBy("n1"));

  reply("1003022", "[]");
  auto renamed = answer([&](auto cb) { friends->renameUserPacket("n1", "Crew", cb); });
  EXPECT_EQ(renamed->results.objectAs<JQIMUserGroup>()->groupName(), "Crew");
  EXPECT_EQ(db->queryAUserGroupBy("n1")->groupName(), "Crew");
  EXPECT_EQ(lastFields()["id"], "n1");
  auto unknown = answer([&](auto cb) { friends->renameUserPacket("nope", "X", cb); });
  EXPECT_TRUE(unknown->results.isNull());

  reply("1003031", "[]");
  answer([&](auto cb) { friends->setUserPacket(friendRow("zed", ""), "n1", cb); });
  EXPECT_EQ(lastFields()["friendname"], "zed");
  auto zed = db->queryAHisUserByUserId("zed");
  ASSERT_TRUE(zed);
  EXPECT_EQ(zed->groupName(), "Crew");

  reply("1003024", "[]", "-1");
  answer([&](auto cb) { friends->removeUserPacket("n1", cb); });
  EXPECT_TRUE(db->queryAUserGroupBy("n1"));
  reply("1003024", "[]");
  answer([&](auto cb) { friends->removeUserPacket("n1", cb); });
  EXPECT_FALSE(db->queryAUserGroupBy("n1"));
}

TEST_F(JQIMFriendsHttpTest, KeywordSearchReadsTheLastRowsData) {
  reply("1003035", R"([{"data": "[{\"username\": \"u1\", \"nickname\": \"U\", \"friend_status\": \"1\"}, {\"username\": \"u2\", \"friend_status\": \"0\"}]"}])");
  auto r = answer([&](auto cb) { friends->searchUserByKeyWord("u", 0, 20, cb); });
  auto users = JQIMObjectsOf<JQIMUser>(r->results);
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0]->nickName(), "U");
  EXPECT_TRUE(users[0]->isAttention());
  EXPECT_FALSE(users[1]->isAttention());
  EXPECT_EQ(lastFields()["pageNo"], "0");
  EXPECT_EQ(lastFields()["keyword"], "u");
  reply("1003035", "[]");
  EXPECT_TRUE(answer([&](auto cb) { friends->searchUserByKeyWord("u", 1, 20, cb); })->results.array().empty());
}

TEST_F(JQIMFriendsHttpTest, RemarkProfileAndHeadImages) {
  auto bob = friendRow("bob", "");
  db->insertUser(bob);
  converseWith("bob");
  bob->setRemark("Bobby");
  reply("1003029", "[]", "-4");
  answer([&](auto cb) { friends->modifyFriendRemark(bob, cb); });
  EXPECT_EQ(db->queryAHisUserByUserId("bob")->remark(), "");
  reply("1003029", "[]");
  answer([&](auto cb) { friends->modifyFriendRemark(bob, cb); });
  EXPECT_EQ(lastFields()["friendname"], "bob");
  EXPECT_EQ(db->queryAHisUserByUserId("bob")->remark(), "Bobby");

  auto me = friendRow("me", "");
  me->setNickName("Me");
  reply("1003028", "[]");
  answer([&](auto cb) { friends->modifyUserInfo(me, cb); });
  auto fields = lastFields();
  EXPECT_EQ(fields["nickname"], "Me");
  EXPECT_EQ(fields.count("originalpic"), 0u);
  EXPECT_EQ(fields.count("desc"), 1u);

  friends->searchUsersHeadImage({friendRow("alice", ""), friendRow("bob", "")});
  ASSERT_TRUE(waitFor([&] { return !sim->requests("/fn").empty() && lastFields()["funcNo"] == "1003001"; }));
  EXPECT_EQ(lastFields()["username"], "alice,bob");
}

}  // namespace
