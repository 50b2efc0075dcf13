/*
 * Exercises the conversation table through the manager's store, checking unread counts, ordering,
 * mentions, folders, filters and the import of an earlier file. Most tests write messages with
 * insertConverseByMsg and read the result back by partner or as a list. Both reads join the
 * sender-name table, so a partner needs a name there before it can be seen; the helper in() writes
 * that name before the conversation is stored. Message times are small offsets from one base
 * moment, so the offsets alone decide which row is newest.
 */
#include "JQIMConverseDB.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "JQIMDBTestSupport_test.h"

namespace {

// Base moment in milliseconds; tests add offsets to it, so a message made with 2 is one
// millisecond newer than one made with 1.
constexpr int64_t kConverseDBT0 = 1767225600000;

class ConverseTest : public StoreTest {
 protected:
  // Null means the joined query found nothing, which also happens when a row is stored but its
  // partner has no sender name, as with "dan" below.
  JQIMConverseRef row(const std::string& target) { return db->converseDB()->queryAConverseByTargetUser(target); }
  // A received message that names its sender (so the partner has a sender-name row).
  JQIMMessageRef in(const std::string& id, const std::string& from, int64_t ms) {
    // The offset is in milliseconds. The message goes to the sender-name table here but not to the
    // conversation table; the test passes the returned message on itself.
    auto m = textMsg(id, from, "me", "text " + id, kConverseDBT0 + ms);
    db->msgRefDB()->insertMsg(m);
    return m;
  }
};

// Two received messages count 1, then 2. The user's own message changes the text but leaves the 2,
// and a received one with isPoint off sets the count to 0 instead of leaving it.
TEST_F(ConverseTest, UnreadCountsFollowTheMessages) {
  auto c = db->converseDB();
  c->insertConverseByMsg(in("1", "bob", 1));
  EXPECT_EQ(row("bob")->msgCount(), 1);
  c->insertConverseByMsg(in("2", "bob", 2));
  EXPECT_EQ(row("bob")->msgCount(), 2);
  auto mine = textMsg("3", "me", "bob", "mine", kConverseDBT0 + 3, true);
  c->insertConverseByMsg(mine);
  EXPECT_EQ(row("bob")->msgCount(), 2);
  EXPECT_EQ(row("bob")->text(), "mine");
  auto quiet = in("4", "bob", 4);
  quiet->setIsPoint(false);
  c->insertConverseByMsg(quiet);
  EXPECT_EQ(row("bob")->msgCount(), 0);
  // Opened by the user's own message: count 0.
  db->updateUser("carl", std::string("Carl"), std::nullopt);
  c->insertConverseByMsg(textMsg("5", "me", "carl", "hi", kConverseDBT0 + 5, true));
  EXPECT_EQ(row("carl")->msgCount(), 0);
  EXPECT_EQ(row("carl")->targetUserName(), "Carl");
  // Bob goes from 0 to 1 and Carl stays at 0, so the total over the list is 1.
  c->insertConverseByMsg(in("6", "bob", 6));
  EXPECT_EQ(c->queryConverseTotal(), 1);
  c->resetConverseCountById("bob");
  EXPECT_EQ(c->queryConverseTotal(), 0);
  // The given count is stored as it stands, not added: Carl goes from 0 to 7 while Bob is at 0, so
  // the total is 7.
  c->updateConvserCount([] {
    auto r = std::make_shared<JQIMConverseMessage>();
    r->setTargetUser("carl");
    r->setMsgCount(7);
    return r;
  }());
  EXPECT_EQ(c->queryConverseTotal(), 7);
}

// The same messages come by the server's load and by the stream in either order: an older
// one stored after a newer keeps the row's newer message and still counts as unread.
TEST_F(ConverseTest, AnOlderMessageStoredLastLeavesTheNewerOneOnTheRow) {
  auto c = db->converseDB();
  c->insertConverseByMsg(in("2", "bob", 2000));
  c->insertConverseByMsg(in("1", "bob", 1000));
  EXPECT_EQ(row("bob")->text(), "text 2");
  EXPECT_EQ(row("bob")->msgCount(), 2);
  // The same rule within one burst: offset 4000 comes first in the list and 3000 second, and the
  // row still ends on "text 4".
  c->insertConversesByMsgs({in("4", "bob", 4000), in("3", "bob", 3000)});
  EXPECT_EQ(row("bob")->text(), "text 4");
  // The same time replaces (a message changed in place).
  auto again = textMsg("4b", "bob", "me", "changed", kConverseDBT0 + 4000);
  db->msgRefDB()->insertMsg(again);
  c->insertConverseByMsg(again);
  EXPECT_EQ(row("bob")->text(), "changed");
}

// A mention marks the row, a later message without one leaves the mark, and resetting the count
// clears it.
TEST_F(ConverseTest, MentionsStayUntilReset) {
  auto c = db->converseDB();
  int64_t roomKind = JQIMModelContext::shareInstance().getUserType("room");
  db->updateUser("r1", std::string("Room"), std::nullopt);
  // The id doubles as the time offset, so it must be numeric and a higher id is a newer message.
  // An empty jid leaves the extension unset instead of naming nobody.
  auto mention = [&](const std::string& id, const std::string& jid) {
    auto m = textMsg(id, "amy", "r1", "@", kConverseDBT0 + std::stoll(id));
    m->setChatUserType(roomKind);
    if (!jid.empty()) m->setExt(ns::Dictionary{{"remind", ns::Array{ns::Dictionary{{"jid", jid}}}}});
    return m;
  };
  // Naming the login user or the room's own id counts as a mention of the user; naming another
  // member, or having no "remind" entry, does not.
  struct Case {
    const char* jid;
    bool remind;
  } cases[] = {{"me", true}, {"r1", true}, {"zoe", false}, {"", false}};
  for (const auto& k : cases) EXPECT_EQ(c->isRemind(*mention("1", k.jid)), k.remind) << k.jid;
  c->insertConverseByMsg(mention("1", "me"));
  EXPECT_TRUE(row("r1")->isRemind());
  c->insertConverseByMsg(mention("2", ""));
  EXPECT_TRUE(row("r1")->isRemind());
  c->resetConverseCountById("r1");
  EXPECT_FALSE(row("r1")->isRemind());
}

// Messages filed in a folder keep a row per partner and also feed one row for the folder itself,
// which sums their counts and shows the newest text.
TEST_F(ConverseTest, FoldersSumTheirRowsAndFollowRemovals) {
  auto c = db->converseDB();
  int64_t folderKind = JQIMModelContext::shareInstance().getUserType("folder");
  // The message carries the folder twice: its id as a field, and the id, name and picture in the
  // extension, from which the folder row gets the name "Funds".
  auto filed = [&](const std::string& id, const std::string& from, int64_t ms) {
    auto m = in(id, from, ms);
    m->setFolder("f1");
    m->setExt(ns::Dictionary{{"folder", ns::Dictionary{{"username", "f1"}, {"nickname", "Funds"}, {"thumbpic", "p"}}}});
    return m;
  };
  c->insertConverseByMsg(filed("1", "bob", 1));
  c->insertConverseByMsg(filed("2", "amy", 2));
  c->insertConverseByMsg(filed("3", "amy", 3));
  auto f = row("f1");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->chatUserType(), folderKind);
  EXPECT_EQ(f->msgCount(), 3);
  EXPECT_EQ(f->targetUserName(), "Funds");
  EXPECT_EQ(f->text(), "text 3");
  // Bob has 1 and Amy 2. The folder row shows their sum of 3, and the total must not add that sum
  // again and give 6.
  EXPECT_EQ(c->queryConverseTotal(), 3);
  EXPECT_EQ(c->queryConverseByFloder(std::string("f1")).size(), 2u);
  EXPECT_EQ(c->queryConverseByFloder(std::nullopt).size(), 1u);  // the folder row itself

  // Amy held the newest message, so the folder falls back to Bob's "text 1". Once Bob's row goes
  // too the folder is empty and its own row disappears.
  c->removeConverse(row("amy"));
  EXPECT_EQ(row("f1")->text(), "text 1");
  c->removeConverse(row("bob"));
  EXPECT_FALSE(row("f1"));

  c->insertConverseByMsg(filed("4", "bob", 4));
  // Removing the folder row keeps the partner's row but sets its unread count to 0.
  c->removeConverse(row("f1"));
  EXPECT_FALSE(row("f1"));
  ASSERT_TRUE(row("bob"));
  EXPECT_EQ(row("bob")->msgCount(), 0);
}

// Newest first gives cat (3), bob (2), amy (1); pinning amy lifts her above both although hers is
// the oldest message.
TEST_F(ConverseTest, ListsJoinNamesPinFirstAndFilter) {
  auto c = db->converseDB();
  auto a = in("1", "amy", 1);
  a->setChannel(2);
  c->insertConverseByMsg(a);
  c->insertConverseByMsg(in("2", "bob", 2));
  c->insertConverseByMsg(in("3", "cat", 3));
  auto noName = textMsg("4", "dan", "me", "x", kConverseDBT0 + 4);
  c->insertConverseByMsg(noName);  // no sender-name row: listed nowhere
  auto order = [&] {
    std::vector<std::string> out;
    for (auto& r : c->queryConverse()) out.push_back(r->targetUser().value_or(""));
    return out;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"cat", "bob", "amy"}));
  // The record holds just the partner and the flag; the pin update needs nothing else.
  auto pin = std::make_shared<JQIMConverseMessage>();
  pin->setTargetUser("amy");
  pin->setIsToTop(true);
  c->updateConverseIsToTop(pin);
  EXPECT_EQ(order(), (std::vector<std::string>{"amy", "cat", "bob"}));
  EXPECT_FALSE(row("dan"));
  EXPECT_EQ(c->queryConverseByChannelType(2).size(), 1u);
  // A channel given twice does not list its row twice, and an empty channel list finds no row
  // instead of all of them.
  EXPECT_EQ(c->queryConverseInChannelTypes({2, 2, 0}).size(), 1u);
  EXPECT_TRUE(c->queryConverseInChannelTypes({}).empty());
  // The key matches part of the name whatever the case: "BOB-n" finds "bob-name" and "at" finds
  // the cat row. A "%" is searched as a plain character, not as a wildcard.
  EXPECT_EQ(c->queryConverseByKey("BOB-n").size(), 1u);
  EXPECT_EQ(c->queryConverseByKey("at").size(), 1u);
  EXPECT_TRUE(c->queryConverseByKey("%").empty());
  EXPECT_EQ(row("bob")->targetUserName(), "bob-name");

  // updateConverse changes an existing row only.
  auto later = textMsg("9", "bob", "me", "edited", kConverseDBT0 + 9);
  c->updateConverse(later);
  EXPECT_EQ(row("bob")->text(), "edited");
  c->updateConverse(textMsg("10", "zed", "me", "x", kConverseDBT0));
  EXPECT_FALSE(c->queryAConverseByTargetUser("zed"));
  c->removeConverses({row("bob")});
  c->removeAConverse("cat");
  EXPECT_EQ(order(), (std::vector<std::string>{"amy"}));
  c->clearConverse();
  EXPECT_TRUE(order().empty());
}

// Ordering must use the moment, not the time text. In UTC the five times are 01:00, 02:00, 03:00,
// 04:00 and 05:00 on one day, so each write moves its partner to the top.
TEST_F(ConverseTest, ListsFollowTheMomentNotTheZoneOfTheText) {
  auto c = db->converseDB();
  auto at = [&](const std::string& id, const std::string& from, const std::string& time) {
    auto m = textMsgAt(id, from, time);
    db->msgRefDB()->insertMsg(m);
    return m;
  };
  auto order = [&] { return targetsOf(c->queryConverse()); };
  // Written in Shanghai, then after the device moved to UTC: bob's text sorts lower, his
  // moment is later.
  c->insertConverseByMsg(at("1", "amy", "2026-01-01T09:00:00.000+0800"));
  c->insertConverseByMsg(at("2", "bob", "2026-01-01T02:00:00.000+0000"));
  EXPECT_EQ(order(), (std::vector<std::string>{"bob", "amy"}));
  // A newer message moves its row up, through each writer.
  c->insertConverseByMsg(at("3", "amy", "2026-01-01T03:00:00.000+0000"));
  EXPECT_EQ(order(), (std::vector<std::string>{"amy", "bob"}));
  // 23:00 at -0500 is 04:00 UTC of the next day: the text has the lowest date of all, yet the
  // moment is later than Amy's 03:00.
  c->updateConverse(at("4", "bob", "2025-12-31T23:00:00.000-0500"));
  EXPECT_EQ(order(), (std::vector<std::string>{"bob", "amy"}));
  // A bare record with partner and time takes the third write path, insertConverse; 13:00 at +0800
  // is 05:00 UTC. The local name hides the fixture's row() from here on.
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser("amy");
  row->setTime("2026-01-01T13:00:00.000+0800");
  c->insertConverse(row);
  EXPECT_EQ(order(), (std::vector<std::string>{"amy", "bob"}));
}

// The list is read in the order index's order: no sort of every row on each read.
TEST_F(ConverseTest, TheListReadsInTheOrderOfItsIndex) {
  for (int i = 0; i < 20; ++i) db->converseDB()->insertConverseByMsg(in(std::to_string(i), "u" + std::to_string(i), i));
  std::string plan;
  // The plan is asked for the statement written here, so its joins and ordering must be kept equal
  // to those of the list query for the check to speak for it.
  db->converseDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
    for (const auto& r : d.executeQuery(
             "EXPLAIN QUERY PLAN SELECT converseTable.*, msgRefTable.userName AS userName, msgRefTable.headUrl AS "
             "headUrl FROM converseTable INNER JOIN msgRefTable ON msgRefTable.userId = converseTable.targetUser "
             "ORDER BY (converseTable.isToTop IS 1) DESC, converseTable.timeMs DESC, converseTable.time DESC"))
      plan += r.get("detail").stringValue() + "\n";
  });
  EXPECT_NE(plan.find("converseListOrderIndex"), std::string::npos) << plan;
  // SQLite reports a separate sorting step as a temporary B-tree; its absence means the rows
  // already come out of the index in order.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  EXPECT_EQ(db->converseDB()->queryConverse().size(), 20u);
}

// Puts a conversation file with an earlier set of columns, without "timeMs", beside the database
// and checks that building the store takes over its row.
TEST_F(ConverseTest, OlderConversationFileIsImportedOnceAndDeleted) {
  std::string folder = std::filesystem::path(db->converseDB()->dbPath()).parent_path().string();
  // Both the manager's shared reference and the fixture's own are dropped, so that the next
  // shareInstance() builds the store again and runs the import.
  JQIMDBManager::destroy();
  db.reset();
  std::string older = folder + "/JQIMConverseDataBase.sqlite";
  {
    // The inner block ends the connection's life before the store is rebuilt, so the import does
    // not meet a file still held open here.
    auto d = JQIMDatabase::open(older, JQIMDBOpenOptions(), true);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->executeStatements(
        "CREATE TABLE converseTable (time TEXT,text TEXT,type integer,msgCount integer default 0,chatType "
        "integer,isToTop integer,targetUser TEXT,isSender integer,targetUserName TEXT,isRemind integer,ext "
        "blob,refId text,primary key (targetUser));"
        "INSERT INTO converseTable (time, text, msgCount, targetUser) VALUES ('2020-01-01T00:00:00.000+0000', "
        "'old', 4, 'bob');"));
  }
  db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  EXPECT_FALSE(std::filesystem::exists(older));
  // The imported row has no sender name yet; without this one the joined query would not find it.
  db->updateUser("bob", std::string("Bob"), std::nullopt);
  auto r = db->converseDB()->queryAConverseByTargetUser("bob");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text(), "old");
  EXPECT_EQ(r->msgCount(), 4);
}

}  // namespace
