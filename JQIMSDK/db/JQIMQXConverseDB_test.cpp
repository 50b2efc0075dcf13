/*
 * Checks how conversation rows are derived from messages and what a second message changes in a
 * stored row. The first test looks at derived rows without storing them; the others write through
 * insertQXConverses and read the table back. The login user of these tests is "me".
 */
#include "JQIMQXConverseDB.h"

#include <gtest/gtest.h>

#include "JQIMDBTestSupport_test.h"

namespace {

// Base moment of the messages; small offsets put them in order.
constexpr int64_t kQXConverseDBT0 = 1767225600000;

class QXConverseTest : public StoreTest {
 protected:
  // The base SetUp has to run first because it provides db. Using the path and queue of converseDB
  // makes both objects work on the same table.
  void SetUp() override {
    StoreTest::SetUp();
    qx = std::make_shared<JQIMQXConverseDB>(db->converseDB()->dbPath(), db->converseDB()->dbQueue(),
                                            db->converseDB()->openOptions());
  }
  JQIMConverseRef row(const std::string& t) { return qx->queryAConverseByTargetUser(t); }
  std::shared_ptr<JQIMQXConverseDB> qx;
};

TEST_F(QXConverseTest, RowsFromRoomsMessagesAndUsers) {
  int64_t room = JQIMModelContext::shareInstance().getUserType("room");
  auto inRoom = textMsg("1", "amy", "r1", "hello", kQXConverseDBT0);
  inRoom->setChatUserType(room);
  // For a received room message the partner comes from the sender address, so this must hold the
  // room's address for "r1" to result.
  inRoom->setFromJid("r1@conference.d");
  auto r = qx->getConverseMsg(inRoom);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->targetUser(), "r1");
  EXPECT_EQ(r->targetUserName(), "r1");  // not stored
  // For a sent message the recipient address decides instead.
  auto mine = textMsg("2", "me", "r2", "x", kQXConverseDBT0, true);
  mine->setChatUserType(room);
  mine->setToJid("r2@conference.d");
  EXPECT_EQ(qx->getConverseMsg(mine)->targetUser(), "r2");

  // Nothing is stored for "zed" yet, so the name carried by the message is used.
  auto fromStranger = textMsg("3", "zed", "me", "hi", kQXConverseDBT0);
  fromStranger->setSenderName("Zed Z");
  EXPECT_EQ(qx->getConverseMsg(fromStranger)->targetUserName(), "Zed Z");
  // Now a stored message exists but yields no usable sender name, so the id "zed" replaces even
  // the "Zed Z" of the new message.
  auto earlier = textMsg("0", "zed", "me", "before", kQXConverseDBT0 - 1);
  earlier->setSenderName(std::nullopt);
  db->insertMsg(earlier);
  db->updateUser("zed", std::string(""), std::nullopt);
  EXPECT_EQ(qx->getConverseMsg(fromStranger)->targetUserName(), "zed");
  // A sent message without a recipient has no partner and gives no row.
  auto nobody = std::make_shared<JQIMMessage>();
  nobody->setIsSender(true);
  nobody->setToUser(std::nullopt);
  EXPECT_FALSE(qx->getConverseMsg(nobody));
  // Only the login user counts as mentioned.
  inRoom->setExt(ns::Dictionary{{"remind", ns::Array{ns::Dictionary{{"jid", "r1"}}}}});
  EXPECT_FALSE(qx->isRemind(*inRoom));
  inRoom->setExt(ns::Dictionary{{"remind", ns::Array{ns::Dictionary{{"jid", "me"}}}}});
  EXPECT_TRUE(qx->isRemind(*inRoom));
}

TEST_F(QXConverseTest, CountsStayAndEmptyTextsKeepTheRowText) {
  db->updateUser("bob", std::string("Bob"), std::nullopt);
  auto own = textMsg("1", "me", "bob", "mine", kQXConverseDBT0, true);
  qx->insertQXConverses({own});
  ASSERT_TRUE(row("bob"));
  EXPECT_EQ(row("bob")->msgCount(), 1);
  // The update doesn't touch msgCount, so it stays at the 1 the row was added with.
  qx->insertQXConverses({textMsg("2", "bob", "me", "reply", kQXConverseDBT0 + 1)});
  EXPECT_EQ(row("bob")->msgCount(), 1);
  EXPECT_EQ(row("bob")->text(), "reply");
  // The empty text takes the branch that leaves text and time alone.
  auto blank = textMsg("3", "bob", "me", "", kQXConverseDBT0 + 2);
  blank->setType(JQIMMsgTypeCmd);
  qx->insertQXConverses({blank});
  EXPECT_EQ(row("bob")->text(), "reply");
  std::string messageId;
  // Read straight from the table: the id is still that of the message that created the row, after
  // two more arrived.
  db->converseDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
    messageId = JQIMRowText(*d.firstRow("SELECT messageId FROM converseTable WHERE targetUser = 'bob'"), "messageId");
  });
  EXPECT_EQ(messageId, "1");
}

TEST_F(QXConverseTest, RowsListByTheMomentNotTheZoneOfTheText) {
  db->updateUser("amy", std::string("Amy"), std::nullopt);
  db->updateUser("bob", std::string("Bob"), std::nullopt);
  auto order = [&] { return targetsOf(qx->queryConverse()); };
  // 09:00 at +0800 is 01:00 UTC, before bob's 02:00 UTC, although its text would sort later. Bob
  // therefore leads until amy writes at 03:00 UTC.
  qx->insertQXConverses({textMsgAt("1", "amy", "2026-01-01T09:00:00.000+0800"),
                         textMsgAt("2", "bob", "2026-01-01T02:00:00.000+0000")});
  EXPECT_EQ(order(), (std::vector<std::string>{"bob", "amy"}));
  qx->insertQXConverses({textMsgAt("3", "amy", "2026-01-01T03:00:00.000+0000")});
  EXPECT_EQ(order(), (std::vector<std::string>{"amy", "bob"}));
}

}  // namespace
