/*
 * Checks what the user writers store and leave alone, and what a text search over messages
 * returns. The objects under test share file and queue with the store's userDB, so each side sees
 * the other's writes. Some values are read with plain SQL or through userDB, because the table can
 * hold something other than what these readers report.
 */
#include "JQIMQXUserDB.h"

#include <gtest/gtest.h>

#include "JQIMDBTestSupport_test.h"

namespace {

constexpr int64_t kQXUserDBT0 = 1767225600000;

class QXUserTest : public StoreTest {
 protected:
  // Makes a new object per call; what the tests build up lives in the table, not in the object.
  std::shared_ptr<JQIMQXUserDB> qx() {
    return std::make_shared<JQIMQXUserDB>(db->userDB()->dbPath(), db->userDB()->dbQueue(), db->userDB()->openOptions());
  }
};

TEST_F(QXUserTest, WritersKeepShieldAndSenderNamesAloneAndStoreTheTypeId) {
  auto t = qx();
  auto acct = std::make_shared<JQIMUser>();
  acct->setUserID("push1");
  acct->setUserType(8);
  acct->setIsAttention(true);
  // The type id is taken from this entry of the user info and should arrive in the userTypeID
  // column.
  acct->setUserExt(ns::Dictionary{{"msgtypeid", "77"}});
  t->insertQXMsgTypeidUsers({acct});
  // Adding a user this way writes no sender name.
  EXPECT_EQ(db->queryTargetNameById("push1"), std::nullopt);
  auto rows = db->userDB()->queryUsersByUserType(8);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->userExt().get("msgtypeid").text(), "77");
  std::string typeId;
  db->userDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
    typeId = JQIMRowText(*d.firstRow("SELECT userTypeID FROM userTable WHERE userID = 'push1'"), "userTypeID");
  });
  EXPECT_EQ(typeId, "77");

  // The flag is set through a separate object, so acct itself is still unshielded when it is
  // written again below. The stored flag has to survive that.
  auto shielded = std::make_shared<JQIMUser>();
  shielded->setUserID("push1");
  shielded->setUserType(8);
  shielded->setIsShield(true);
  db->userDB()->updateUserIsShield(shielded);
  acct->setNickName("Acct");
  t->insertQXUsers({acct});
  EXPECT_TRUE(db->userDB()->queryUsersByUserType(8)[0]->isShield());
  EXPECT_EQ(db->userDB()->queryUsersByUserType(8)[0]->nickName(), "Acct");
  auto listed = t->queryQXUsersByUserType(8, true);
  ASSERT_EQ(listed.size(), 1u);
  // The row is shielded, as userDB just showed, but this reader clears the flag.
  EXPECT_FALSE(listed[0]->isShield());
  auto me = std::make_shared<JQIMUser>();
  me->setUserID("me");
  me->setUserType(8);
  t->insertQXUsers({me});
  EXPECT_EQ(t->queryQXUsersByUserType(8, true).size(), 1u);
}

TEST_F(QXUserTest, SearchGivesConversationRowsOldestFirst) {
  int64_t room = JQIMModelContext::shareInstance().getUserType("room");
  auto bob = std::make_shared<JQIMUser>();
  bob->setUserID("bob");
  bob->setRemark("Robert");
  bob->setThumbPhotoUrl("http://bob");
  db->userDB()->insertUser(bob);
  auto r = std::make_shared<JQIMRoom>();
  r->setRoomId("r1");
  r->setRoomName("Desk");
  db->roomDB()->insertRoom(r);
  // The percent sign serves the "50%" search below, which must match this message alone.
  auto a = textMsg("a", "bob", "me", "buy 50%", kQXUserDBT0);
  auto b = textMsg("b", "amy", "r1", "buy more", kQXUserDBT0 + 1);
  b->setChatUserType(room);
  b->setFromJid("amy@d");
  b->setToJid("r1@conference.d");
  // No user is stored for "zed" and the message has no sender name, so the row's name falls back
  // to the id.
  auto c = textMsg("c", "zed", "me", "buy now", kQXUserDBT0 + 2);
  c->setSenderName(std::nullopt);
  db->insertMsgs({a, b, c});
  // Removed before the search, yet still counted among the three rows.
  db->msgDB()->removeMsg(c);
  auto t = qx();
  auto rows = t->queryQXHisMessageContain("buy", -1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->targetUser(), "bob");
  // The stored user's remark supplies the name.
  EXPECT_EQ(rows[0]->targetUserName(), "Robert");
  EXPECT_EQ(rows[1]->targetUser(), "amy");  // a received room message: the sender's address part
  EXPECT_EQ(rows[2]->targetUser(), "zed");
  EXPECT_EQ(rows[2]->targetUserName(), "zed");
  EXPECT_EQ(t->queryQXHisMessageContain("50%", -1).size(), 1u);
  EXPECT_TRUE(t->queryQXHisMessageContain("buy", 0).empty());
  // With a limit of 1 the newest match remains, which is c from "zed".
  EXPECT_EQ(t->queryQXHisMessageContain("buy", 1)[0]->targetUser(), "zed");
}

}  // namespace
