/*
 * Runs the facade held in db through whole operations and reads the store back to see what each
 * one left behind. Two threads of concern run through the tests: how a change to a message, user,
 * room or group carries over to the rows that depend on it, and on which queue or thread work and
 * callbacks run. Callbacks posted to the main thread arrive only while runMainLoopUntil turns the
 * loop, so the tests wait there before checking results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "JQIMDBManager.h"
#include "JQIMDBTestSupport_test.h"
#include "dispatch/Queue.h"

namespace {

// Base time for the messages. Tests that depend on order add an offset, so a message at kFacadeT0
// + 1000 is newer than one at kFacadeT0.
constexpr int64_t kFacadeT0 = 1767225600000;

class FacadeTest : public StoreTest {};

TEST_F(FacadeTest, EmptyBatchesTouchNothing) {
  db->insertMsgs({});
  db->removeMsgs({});
  db->updateMsgs({});
  EXPECT_TRUE(db->queryHisMessage(-1).empty());
}

// Both messages come from bob and share one conversation row, which shows the newer text. Removing
// the newer one makes the row fall back to "first", and removing the last one takes the row away.
TEST_F(FacadeTest, RemovingMessagesKeepsTheConversationRowCurrent) {
  auto a = textMsg("a", "bob", "me", "first", kFacadeT0);
  auto b = textMsg("b", "bob", "me", "second", kFacadeT0 + 1000);
  db->insertMsgs({a, b});
  db->converseDB()->insertConverseByMsg(a);
  db->converseDB()->insertConverseByMsg(b);
  ASSERT_EQ(db->queryConverse().size(), 1u);
  EXPECT_EQ(db->queryConverse()[0]->text(), "second");
  db->removeMsg(b);
  ASSERT_EQ(db->queryConverse().size(), 1u);
  EXPECT_EQ(db->queryConverse()[0]->text(), "first");
  db->removeMsg(a);
  EXPECT_TRUE(db->queryConverse().empty());
}

// The time must come back unscaled: 1234 stored is 1234.0 read, not 1.234.
TEST_F(FacadeTest, NewestTimeInWholeMilliseconds) {
  auto m = textMsg("a", "bob", "me", "x", 1234);
  db->insertMsg(m);
  EXPECT_DOUBLE_EQ(db->queryLastMsgTime(), 1234.0);
}

TEST_F(FacadeTest, CallbacksReachTheMainThread) {
  auto m = textMsg("a", "bob", "me", "x", kFacadeT0);
  db->insertMsg(m);
  std::vector<std::string> order;
  JQIMMessageRef updated;
  bool none = false;
  m->setState(JQIMMsgStateSent);
  // The updates are issued from a second thread, which is joined before the main loop turns. An
  // update that waited for its own callback would therefore hang here.
  std::thread([&] {
    db->updateMsg(m, [&](const JQIMMessageRef& r) {
      EXPECT_TRUE(gcd::isMainThread());
      updated = r;
    });
    // No message with this id was inserted, so the callback has to receive a null reference, which
    // sets none.
    db->updateMsg(textMsg("missing", "bob", "me", "x", kFacadeT0), [&](const JQIMMessageRef& r) { none = !r; });
  }).join();
  db->queryMsgByTargetId("bob", [&](const JQIMMessageList& l) { order.push_back("first:" + std::to_string(l.size())); });
  // With 0 as the second argument the list is empty, while the call above finds the one message.
  // The labels also show that the two callbacks keep the order of their calls.
  db->queryMsgByTargetId("bob", 0, [&](const JQIMMessageList& l) { order.push_back("second:" + std::to_string(l.size())); });
  // A null callback must be accepted.
  db->updateMsg(m, nullptr);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return updated && none && order.size() == 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(updated->state(), JQIMMsgStateSent);
  EXPECT_EQ(order, (std::vector<std::string>{"first:1", "second:0"}));

  bool called = false;
  auto u = std::make_shared<JQIMUser>();
  u->setUserID("carl");
  db->insertUser(u, [&] { called = true; });
  EXPECT_TRUE(called);  // on the main thread: before it returns
}

// Blocks the query queue with a waiting task, then expects a queued read to stall while a write
// completes.
TEST_F(FacadeTest, ReadsAndWritesRunOnTheirOwnQueues) {
  db->insertMsg(textMsg("a", "bob", "me", "x", kFacadeT0));
  // Hold the query queue; a write on the other queue still goes through. The hold shares
  // its state with the queue under one lock, and lets go when the test ends however it ends.
  struct Hold {
    std::mutex mu;
    std::condition_variable cv;
    bool holding = false, release = false;
    std::string on;
    void let() {
      std::lock_guard<std::mutex> l(mu);
      release = true;
      cv.notify_all();
    }
  };
  // Shared ownership keeps the mutex and condition variable alive for the queued block even if the
  // test function returns first.
  auto hold = std::make_shared<Hold>();
  // A failing ASSERT returns from the test at once; this destructor still releases the queue,
  // which would otherwise stay blocked.
  struct LetGo {
    std::shared_ptr<Hold> h;
    ~LetGo() { h->let(); }
  } letGo{hold};
  gcd::async(db->queryQueue(), [hold] {
    std::unique_lock<std::mutex> l(hold->mu);
    hold->on = gcd::currentQueueLabel();
    hold->holding = true;
    hold->cv.notify_all();
    // Waiting gives up the mutex but not the queue: the block has not returned, so the queue
    // cannot start its next task.
    hold->cv.wait(l, [&] { return hold->release; });
  });
  {
    // The read below may be queued only once the block is known to be running. The predicate also
    // covers a notification sent before this wait began.
    std::unique_lock<std::mutex> l(hold->mu);
    ASSERT_TRUE(hold->cv.wait_for(l, std::chrono::seconds(5), [&] { return hold->holding; }));
    EXPECT_EQ(hold->on, "JQIMStorageQueryQueue");
  }
  bool readDone = false, writeDone = false;
  db->asyncQueryHisMessage(-1, [&](const JQIMMessageList&) { readDone = true; });
  db->insertConverseByMsg(textMsg("b", "bob", "me", "y", kFacadeT0 + 1), [&](const JQIMConverseList& rows) {
    writeDone = rows.size() == 1;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return writeDone; }, std::chrono::seconds(5)));
  // The loop has turned long enough to deliver the write, yet the read is still behind the held
  // block.
  EXPECT_FALSE(readDone);
  hold->let();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return readDone; }, std::chrono::seconds(5)));
}

// A read is queued, then the manager is destroyed and both of the test's references are dropped
// before the loop turns. The callback must still arrive with the one match; 99 is a start value
// that no expected result could be mistaken for.
TEST_F(FacadeTest, QueuedWorkFinishesOnTheFacadeItWasQueuedOn) {
  auto old = db;
  bool done = false;
  size_t seen = 99;
  old->insertMsg(textMsg("a", "bob", "me", "x", kFacadeT0));
  old->asyncQueryHisMessageContain("x", -1, [&](const JQIMMessageList& l) {
    seen = l.size();
    done = true;
  });
  JQIMDBManager::destroy();
  db.reset();
  old.reset();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done; }, std::chrono::seconds(5)));
  EXPECT_EQ(seen, 1u);
}

// bob is stored once per group, g1 and g2. Removing the first entry leaves his conversation, and
// removing the last one also deletes the conversation and its messages. The second half expects
// the same clean-up for a room.
TEST_F(FacadeTest, UsersAndRoomsWithTheirConversationRows) {
  int64_t room = JQIMModelContext::shareInstance().getUserType("room");
  auto inG1 = std::make_shared<JQIMUser>();
  inG1->setUserID("bob");
  inG1->setGroupId("g1");
  auto inG2 = std::make_shared<JQIMUser>();
  inG2->setUserID("bob");
  inG2->setGroupId("g2");
  db->userDB()->insertUsers({inG1, inG2});
  db->insertMsg(textMsg("a", "bob", "me", "x", kFacadeT0));
  db->converseDB()->insertConverseByMsg(textMsg("a", "bob", "me", "x", kFacadeT0));
  db->removeUser(inG1);
  EXPECT_EQ(db->queryConverse().size(), 1u);
  db->removeUser(inG2);
  EXPECT_TRUE(db->queryConverse().empty());
  EXPECT_FALSE(db->queryMsgById("a"));

  auto r = std::make_shared<JQIMRoom>();
  r->setRoomId("r1");
  r->setRoomName("Room");
  r->setIsJoined(true);
  r->setRoomType(room);
  db->roomDB()->insertRoom(r);
  auto msg = textMsg("rm", "amy", "r1", "hello room", kFacadeT0);
  // The message is addressed to r1, and this type marks that id as a room's rather than a user's.
  msg->setChatUserType(room);
  db->insertMsg(msg);
  db->converseDB()->insertConverseByMsg(msg);
  r->setIsToTop(true);
  // The flag has to reach both the room and its conversation row.
  db->setRoomIsToTop(r);
  EXPECT_TRUE(db->queryARoom("r1")->isToTop());
  ASSERT_EQ(db->queryConverse().size(), 1u);
  EXPECT_TRUE(db->queryConverse()[0]->isToTop());
  db->removeRoom(r);
  EXPECT_TRUE(db->queryConverse().empty());
  EXPECT_FALSE(db->queryARoom("r1"));
  EXPECT_FALSE(db->queryMsgById("rm"));
}

// Moving to a group that was not stored leaves bob in g1. Moving to g2 also gives his row the
// group's name, so a later rename must update that row as well as the group.
TEST_F(FacadeTest, FriendGroupMovesAndRenames) {
  auto g = std::make_shared<JQIMUserGroup>();
  g->setGroupId("g2");
  g->setGroupName("Work");
  db->userGroupDB()->insertUserGroup(g);
  auto u = std::make_shared<JQIMUser>();
  u->setUserID("bob");
  u->setGroupId("g1");
  db->userDB()->insertUser(u);
  db->modifyUserPacket(u, "unknown");
  EXPECT_EQ(db->userDB()->queryUsersBy("bob")[0]->groupId(), "g1");
  db->modifyUserPacket(u, "g2");
  EXPECT_EQ(db->userDB()->queryUsersBy("bob")[0]->groupName(), "Work");
  g->setGroupName("Office");
  db->updateUserGroup(g);
  EXPECT_EQ(db->userDB()->queryUsersBy("bob")[0]->groupName(), "Office");
  EXPECT_EQ(db->userGroupDB()->queryAUserGroupBy("g2")->groupName(), "Office");
}

// The store object is created before login and finds nothing; after login the same object must
// work, so it cannot be tied to the facade present at its construction.
TEST(JQIMDBModelStore, AnswersFromTheCurrentFacadeOrNothing) {
  useContext();
  JQIMDBModelStore store;
  EXPECT_FALSE(store.queryAHisUserByUserId("bob"));
  loginAs("me");
  auto u = std::make_shared<JQIMUser>();
  u->setUserID("bob");
  store.insertUser(u);
  EXPECT_TRUE(store.queryAHisUserByUserId("bob"));
}

}  // namespace
