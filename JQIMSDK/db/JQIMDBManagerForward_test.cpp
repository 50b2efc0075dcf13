// The facade hands every table operation it does not carry out itself to the table object
// that has it; what the base shares goes to the user table's object.
#include "JQIMDBTestSupport_test.h"

namespace {

using ForwardTest = StoreTest;

TEST_F(ForwardTest, EachTablesOperationsAreReachedThroughTheFacade) {
  auto n = std::make_shared<JQIMNotify>();
  n->setType(1);
  n->setState(1);
  n->setNotityId("g1");
  n->setTitle(std::string("join us"));
  db->insertNotify(n);
  ASSERT_EQ(db->queryNotifyByType(1, 1).size(), 1u);
  EXPECT_EQ(db->queryNotifyByType(1, 1)[0]->title(), "join us");
  db->clearNotify();
  EXPECT_TRUE(db->queryNotify().empty());

  auto room = std::make_shared<JQIMRoom>();
  room->setRoomId(std::string("r1"));
  room->setRoomName("Room one");
  db->insertRoom(room);
  ASSERT_TRUE(db->queryARoom("r1"));
  EXPECT_EQ(db->queryRooms().size(), 1u);

  auto group = std::make_shared<JQIMUserGroup>();
  group->setGroupId("fg1");
  group->setGroupName("Friends");
  db->insertUserGroup(group);
  ASSERT_TRUE(db->queryAUserGroupBy("fg1"));
  EXPECT_EQ(db->queryAUserGroupBy("fg1")->groupName(), "Friends");

  db->insertMsg(textMsg("m1", "bob", "me", "hello", 1000));
  db->converseDB()->insertConverseByMsg(db->queryMsgById("m1", "bob"));
  EXPECT_EQ(db->queryConverseTotal(), 1);
  db->resetConverseCountById("bob");
  EXPECT_EQ(db->queryConverseTotal(), 0);
  EXPECT_EQ(db->queryTargetNameById("bob"), "bob-name");

  EXPECT_EQ(db->dbPath(), db->userDB()->dbPath());
}

}  // namespace
