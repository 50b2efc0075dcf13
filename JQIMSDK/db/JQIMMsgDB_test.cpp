/*
 * Stores messages of many kinds through the shared db object and checks what comes back from
 * userMsgTable and msgRefTable. The fixture's tests build messages with textMsg or by hand, write
 * them with insertMsg or insertMsgs, then read them by id, by partner, by search or with plain
 * SELECTs. Text messages mostly carry explicit times, because listings are ordered by the moment
 * of a message and the expected id lists depend on it. The last two fixture tests hold storing in
 * a burst and storing one at a time to the same rows. The closing test needs no database and
 * checks time parsing alone.
 */
#include "JQIMMsgDB.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JQIMDBTestSupport_test.h"
#include "JQIMDateHelper.h"
#include "JQIMMsgRefDB.h"

namespace {

constexpr int64_t kMsgDBT0 = 1767225600000;  // 2026-01-01T00:00:00Z

class MsgTableTest : public StoreTest {
 protected:
  // Looks up by id alone, without naming the partner, so it suits tests where an id occurs in one
  // conversation only.
  JQIMMessageRef stored(const std::string& id) { return db->queryMsgById(id); }
  // Keeps the order of the list, so a comparison with an expected vector checks both the content
  // and the order.
  std::vector<std::string> ids(const JQIMMessageList& l) {
    std::vector<std::string> out;
    for (auto& m : l) out.push_back(m->messageId());
    return out;
  }
  // Message i gets the id peer+i, the sequence number i+1 and a time i seconds after kMsgDBT0. The
  // number is one ahead of the id: with peer "bob", bob4 has refId "5" and the time kMsgDBT0 +
  // 4000. The paging expectations count on this offset. Everything goes in as one burst.
  void fill(const std::string& peer, int n) {
    JQIMMessageList list;
    for (int i = 0; i < n; ++i) {
      auto m = textMsg(peer + std::to_string(i), peer, "me", "text " + std::to_string(i), kMsgDBT0 + i * 1000);
      m->setRefId(std::to_string(i + 1));
      list.push_back(m);
    }
    db->insertMsgs(list);
  }
};

// One burst carries seven messages of different classes, and each must come back as its own class
// with the columns particular to it. The lookups go through the shared base reference, so the
// dynamic_pointer_cast is the check of the class.
TEST_F(MsgTableTest, MediaRowsReadBackAsTheirClasses) {
  auto img = std::make_shared<JQIMImageMessage>();
  img->setMessageId("img");
  img->setFromUser("bob");
  img->setToUser("me");
  img->setRemoteUrl("/f/1.png");
  img->setRemoteThumbUrl("/f/1t.png");
  img->setSecret("s");
  img->setThumbSecret("ts");
  // A fractional height shows that sizes are not cut to whole numbers. Both 640 and 480.5 are
  // exact in binary, so plain EXPECT_EQ is enough below, while 31.2 and 121.5 are compared with
  // EXPECT_DOUBLE_EQ.
  img->setImageSize(640, 480.5);
  auto loc = std::make_shared<JQIMLocationMessage>();
  loc->setMessageId("loc");
  loc->setFromUser("bob");
  loc->setToUser("me");
  loc->setAddress("上海");
  loc->setLatitude(31.2);
  loc->setLongitude(121.5);
  auto file = std::make_shared<JQIMFileMessage>();
  file->setMessageId("file");
  file->setFromUser("bob");
  file->setToUser("me");
  file->setFileID("fid");
  file->setSuffix("pdf");
  file->setFileSize(ns::Value("2048"));
  auto voice = std::make_shared<JQIMAudioMessage>();
  voice->setMessageId("voice");
  voice->setFromUser("bob");
  voice->setToUser("me");
  voice->setAudioDuration(3.5);
  voice->setFileName("v.mp4");
  auto rich = std::make_shared<JQIMSrvRichMessage>();
  rich->setMessageId("rich");
  rich->setFromUser("svc");
  rich->setToUser("me");
  rich->setType(JQIMMsgTypeRichOne);
  auto card = std::make_shared<JQIMSrvRichItem>();
  card->title = "标题";
  card->url = "http://x";
  // The action is given only as text inside ext. After the round trip actiontype() must turn "url"
  // into 1, which shows that the nested dictionary survived storing.
  card->ext = ns::Value(ns::Dictionary{{"actionType", "url"}});
  rich->items()->push_back(card);
  auto tmpl = std::make_shared<JQIMSrvTmplMessage>();
  tmpl->setMessageId("tmpl");
  tmpl->setFromUser("svc");
  tmpl->setToUser("me");
  tmpl->item()->title = "模板";
  auto odd = textMsg("odd", "bob", "me", "?", kMsgDBT0);
  // Type 9 stands for a type without a class of its own: the row must still be readable and come
  // back as a plain JQIMMessage. Its ext nests an array of mixed values, so the read below has to
  // reach "two" at index 1.
  odd->setType(9);
  odd->setExt(ns::Dictionary{{"k", ns::Array{1, "two"}}});
  db->insertMsgs({img, loc, file, voice, rich, tmpl, odd});

  auto i = std::dynamic_pointer_cast<JQIMImageMessage>(stored("img"));
  ASSERT_TRUE(i);
  EXPECT_EQ(i->imageWidth(), 640);
  EXPECT_EQ(i->imageHeight(), 480.5);
  EXPECT_EQ(i->remoteThumbUrl(), "/f/1t.png");
  EXPECT_EQ(i->thumbSecret(), "ts");
  auto l = std::dynamic_pointer_cast<JQIMLocationMessage>(stored("loc"));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->address(), "上海");
  EXPECT_DOUBLE_EQ(l->latitude(), 31.2);
  EXPECT_DOUBLE_EQ(l->longitude(), 121.5);
  auto f = std::dynamic_pointer_cast<JQIMFileMessage>(stored("file"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->fileID(), "fid");
  EXPECT_EQ(f->suffix(), "pdf");
  EXPECT_EQ(f->fileSize().stringValue(), "2048");
  auto v = std::dynamic_pointer_cast<JQIMAudioMessage>(stored("voice"));
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(v->audioDuration(), 3.5);
  auto r = std::dynamic_pointer_cast<JQIMSrvRichMessage>(stored("rich"));
  ASSERT_TRUE(r);
  // An ASSERT, since at(0) below needs the item to exist.
  ASSERT_EQ(r->items()->size(), 1u);
  EXPECT_EQ(r->items()->at(0)->title, "标题");
  EXPECT_EQ(r->items()->at(0)->actiontype(), 1);
  auto t = std::dynamic_pointer_cast<JQIMSrvTmplMessage>(stored("tmpl"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->item()->title, "模板");
  auto o = stored("odd");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->className(), "JQIMMessage");
  EXPECT_EQ(o->ext().get("k").array().at(1).text(), "two");
  EXPECT_EQ(o->senderName(), "bob-name");
}

// The columns every file-bearing kind shares come back for each kind.
TEST_F(MsgTableTest, SharedMediaColumnsRoundTripForEachKind) {
  // Held by their common base, so one loop can fill and check the four kinds alike.
  std::vector<std::shared_ptr<JQIMMediaMessage>> all = {std::make_shared<JQIMImageMessage>(),
                                                        std::make_shared<JQIMVideoMessage>(),
                                                        std::make_shared<JQIMAudioMessage>(),
                                                        std::make_shared<JQIMFileMessage>()};
  JQIMMessageList list;
  for (auto& m : all) {
    // The class name serves as the message id: it is unique within the list and tells in the
    // second loop which class the row must come back as.
    m->setMessageId(m->className());
    m->setFromUser("bob");
    m->setToUser("me");
    m->setFileName("clip.bin");
    m->setRemoteUrl("/f/clip");
    m->setSecret("s");
    m->setThumbSecret("ts");
    m->setFileSize(ns::Value(int64_t(4096)));
    list.push_back(m);
  }
  db->insertMsgs(list);
  for (auto& m : all) {
    SCOPED_TRACE(m->className());
    auto back = std::dynamic_pointer_cast<JQIMMediaMessage>(stored(m->className()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), m->className());
    EXPECT_EQ(back->fileName(), "clip.bin");
    EXPECT_EQ(back->remoteUrl(), "/f/clip");
    EXPECT_EQ(back->secret(), "s");
    EXPECT_EQ(back->thumbSecret(), "ts");
    // Only the presence of the file name in the path is checked, as the folder before it depends
    // on where the store lives.
    auto path = back->localUrl();
    ASSERT_TRUE(path);
    EXPECT_NE(path->find("clip.bin"), std::string::npos) << *path;
    // The size column holds text whatever the record held.
    EXPECT_EQ(back->fileSize(), ns::Value("4096"));
  }
}

// A message that arrives again updates the columns it brings and leaves the others alone. The file
// id and the removal mark must outlive a second insertMsg, while the text is replaced.
TEST_F(MsgTableTest, StoringAgainKeepsTheRemovalMarkAndOtherColumns) {
  auto file = std::make_shared<JQIMFileMessage>();
  file->setMessageId("f1");
  file->setFromUser("bob");
  file->setToUser("me");
  file->setFileID("fid");
  file->setText("report");
  db->insertMsg(file);
  db->msgDB()->removeMsg(file);
  // The removal hides the message from the listing but keeps the row, which is why the lookup by
  // id further down still finds it.
  ASSERT_TRUE(db->queryMsgByTargetId("bob").empty());
  // The same message comes again (server history) without its file id.
  auto again = std::make_shared<JQIMFileMessage>();
  again->setMessageId("f1");
  again->setFromUser("bob");
  again->setToUser("me");
  again->setText("report v2");
  db->insertMsg(again);
  EXPECT_TRUE(db->queryMsgByTargetId("bob").empty());
  auto s = std::dynamic_pointer_cast<JQIMFileMessage>(stored("f1"));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->isDelete());
  EXPECT_EQ(s->fileID(), "fid");
  EXPECT_EQ(s->text(), "report v2");
  // Marking an id keeps the row's content too.
  auto mark = std::make_shared<JQIMMessage>();
  mark->setMessageId("f1");
  mark->setFromUser("bob");
  mark->setToUser("me");
  // The flag is written as given, so false takes the mark off again and the message returns to the
  // listing. The record carries no text, and the stored "report v2" must stay.
  mark->setIsDelete(false);
  db->insertADeleteMsg(mark);
  ASSERT_EQ(db->queryMsgByTargetId("bob").size(), 1u);
  EXPECT_EQ(db->queryMsgByTargetId("bob")[0]->text(), "report v2");
}

// Servers number their messages again (a restart, another server, another sender): the
// same id in another conversation is another message, stored one by one or in a burst, and
// never replaces the first; the same id in the same conversation is the same message.
TEST_F(MsgTableTest, AnIdRepeatedInAnotherConversationIsAnotherMessage) {
  db->insertMsg(textMsg("demo-1", "adviser", "me", "您好，我是投资顾问", kMsgDBT0));
  db->insertMsg(textMsg("demo-1", "lisi", "me", "李四的问候", kMsgDBT0 + 1000));
  // A burst that mixes both situations: demo-1 is already stored for two other partners, and
  // demo-2 comes twice within the burst from different senders. All three must become rows of
  // their own.
  db->insertMsgs({textMsg("demo-1", "service", "me", "服务卡片", kMsgDBT0 + 2000),
                  textMsg("demo-2", "adviser", "me", "第二条回答", kMsgDBT0 + 3000),
                  textMsg("demo-2", "lisi", "me", "李四的第二条", kMsgDBT0 + 4000)});
  // A sent message of the same id in another conversation, and the partner's message of
  // that id again (history).
  db->insertMsg(textMsg("demo-1", "me", "zhao", "我的提问", kMsgDBT0 + 5000, true));
  // Same id and same partner as the first message, so adviser must still list two texts below, not
  // three.
  db->insertMsgs({textMsg("demo-1", "adviser", "me", "您好，我是投资顾问", kMsgDBT0)});
  // The limit of 100 is far above the messages stored here, so no text is missing because of
  // paging.
  auto texts = [&](const std::string& peer) {
    std::vector<std::string> out;
    for (auto& m : db->queryMsgByTargetId(peer, 100)) out.push_back(m->text().value_or(""));
    return out;
  };
  EXPECT_EQ(texts("adviser"), (std::vector<std::string>{"您好，我是投资顾问", "第二条回答"}));
  EXPECT_EQ(texts("lisi"), (std::vector<std::string>{"李四的问候", "李四的第二条"}));
  EXPECT_EQ(texts("service"), (std::vector<std::string>{"服务卡片"}));
  // Each conversation's message updated, removed and looked up by itself.
  auto lisi = db->queryMsgById("demo-1", "lisi");
  ASSERT_TRUE(lisi);
  lisi->setState(JQIMMsgStateFailed);
  db->msgDB()->updateMsgState(lisi);
  db->msgDB()->removeMsg(lisi);
  EXPECT_EQ(texts("lisi"), (std::vector<std::string>{"李四的第二条"}));
  EXPECT_EQ(texts("adviser").size(), 2u);
  // The state change was meant for lisi alone. The other two conversations were not updated, so
  // their states must still agree.
  EXPECT_EQ(db->queryMsgById("demo-1", "adviser")->state(), db->queryMsgById("demo-1", "service")->state());
  // A receipt names the user's own message of the id.
  EXPECT_EQ(db->queryMsgById("demo-1")->text(), "我的提问");
}

// The limit picks the newest messages, and the page then lists them oldest first. With 20 stored
// and a default page of 15, bob0 to bob4 fall away and the page runs from bob5 to bob19.
TEST_F(MsgTableTest, PagesRunNewestFirstInTheDatabaseOldestFirstInTheList) {
  fill("bob", 20);
  auto page = db->queryMsgByTargetId("bob");
  ASSERT_EQ(page.size(), 15u);
  EXPECT_EQ(page.front()->messageId(), "bob5");
  EXPECT_EQ(page.back()->messageId(), "bob19");
  // The limits at the edges: 0 gives an empty page and -1 gives everything, here all 20 messages.
  EXPECT_EQ(db->queryMsgByTargetId("bob", 0).size(), 0u);
  EXPECT_EQ(db->queryHisMessage(-1).size(), 20u);
  EXPECT_EQ(db->queryHisMessage(3).back()->messageId(), "bob19");
  EXPECT_EQ(db->queryLastMsgByTargetId("bob")->messageId(), "bob19");
  // Older pages by time: strictly before t.
  auto older = db->queryHisMessageByTargetId_timestamp("bob", static_cast<double>(kMsgDBT0 + 5000), 3);
  EXPECT_EQ(ids(older), (std::vector<std::string>{"bob2", "bob3", "bob4"}));
  // The same moment in seconds: the query takes either unit and must give the same page.
  auto bySeconds = db->queryHisMessageByTargetId_timestamp("bob", static_cast<double>(kMsgDBT0 + 5000) / 1000.0, 3);
  EXPECT_EQ(ids(bySeconds), ids(older));
  // By sequence window, both ends included.
  EXPECT_EQ(ids(db->queryHisMessageByTargetId("bob", 3, 5)), (std::vector<std::string>{"bob2", "bob3", "bob4"}));
  EXPECT_EQ(ids(db->queryHisMessageByTargetId("bob", 7, 7)), (std::vector<std::string>{"bob6"}));
  EXPECT_TRUE(db->queryHisMessageByTargetId("bob", 5, 3).empty());
  EXPECT_DOUBLE_EQ(db->queryLastMsgTime(), static_cast<double>(kMsgDBT0 + 19000));
}

TEST_F(MsgTableTest, OrderFollowsTheMomentNotTheZoneOfTheText) {
  // Written in Shanghai, then after the device moved to UTC: the later message's text
  // sorts lower, its moment is later.
  auto a = textMsg("a", "bob", "me", "first", 0);
  a->setTime("2026-01-01T09:00:00.000+0800");
  auto b = textMsg("b", "bob", "me", "second", 0);
  b->setTime("2026-01-01T02:00:00.000+0000");
  // Stored in the reverse of the expected order, so the order of insertion cannot produce the
  // right answer by accident.
  db->insertMsgs({b, a});
  EXPECT_EQ(ids(db->queryMsgByTargetId("bob")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(db->queryLastMsgByTargetId("bob")->messageId(), "b");
  // 1767232800000 is two hours after kMsgDBT0, the exact moment of b. The bound is exclusive,
  // which leaves only a.
  EXPECT_EQ(ids(db->queryHisMessageByTargetId_timestamp("bob", 1767232800000.0, 5)), (std::vector<std::string>{"a"}));
  // The receipt's server time moves a message.
  a->setTime("2026-01-01T03:00:00.000+0000");
  db->updateMsgTime(a);
  EXPECT_EQ(ids(db->queryMsgByTargetId("bob")), (std::vector<std::string>{"b", "a"}));
}

// The characters % and _ are wildcards in SQL LIKE, and quotes and backslashes can end or escape a
// literal. Each must match only itself, while letters match regardless of case.
TEST_F(MsgTableTest, SearchTakesTheKeyLiterally) {
  // The texts come in pairs that differ just where a wildcard would match: a key "_" read as a
  // pattern would find snakeXcase and every other text too. The times rise by one millisecond,
  // which fixes the order of the results.
  db->insertMsgs({textMsg("1", "bob", "me", "100% sure", kMsgDBT0), textMsg("2", "bob", "me", "100 x sure", kMsgDBT0 + 1),
                  textMsg("3", "bob", "me", "snake_case", kMsgDBT0 + 2), textMsg("4", "bob", "me", "snakeXcase", kMsgDBT0 + 3),
                  textMsg("5", "bob", "me", "it's \"quoted\"", kMsgDBT0 + 4), textMsg("6", "amy", "me", "Hello", kMsgDBT0 + 5),
                  textMsg("7", "bob", "me", "HELLO there", kMsgDBT0 + 6)});
  struct Case {
    const char* key;
    std::vector<std::string> found;
  } cases[] = {
      {"%", {"1"}},           {"0% s", {"1"}},  {"_", {"3"}},         {"e_c", {"3"}},
      {"it's \"q", {"5"}},    {"hello", {"6", "7"}}, {"", {"1", "2", "3", "4", "5", "6", "7"}},
      {"\\", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(db->queryHisMessageContain(c.key, -1)), c.found) << c.key;
  // Message 6 also contains the word but belongs to amy, so the search within bob's conversation
  // leaves it out.
  EXPECT_EQ(ids(db->queryTargetHisMessage("bob", "hello", -1)), (std::vector<std::string>{"7"}));
  // Two texts contain "sure", and a limit of 1 keeps the newer one, message 2.
  EXPECT_EQ(ids(db->queryHisMessageContain("sure", 1)), (std::vector<std::string>{"2"}));
  EXPECT_TRUE(db->queryHisMessageContain("sure", 0).empty());
}

TEST_F(MsgTableTest, RemovedAndUnnamedMessagesLeaveTheListings) {
  fill("bob", 3);
  auto m = stored("bob1");
  db->msgDB()->removeMsg(m);
  EXPECT_EQ(ids(db->queryMsgByTargetId("bob")), (std::vector<std::string>{"bob0", "bob2"}));
  EXPECT_TRUE(db->queryHisMessageContain("text 1", -1).empty());
  // Removal affects the listings and the search only. A lookup by id still returns the message.
  EXPECT_TRUE(db->queryMsgById("bob1", "bob"));
  // No sender-name row: in no listing and not found by id.
  auto ghost = textMsg("g", "ghost", "me", "boo", kMsgDBT0 + 99999);
  // With the flag off, storing the message writes no row to msgRefTable, so the sender ghost stays
  // unknown there.
  ghost->setIsUpdateSenderInfo(false);
  db->insertMsg(ghost);
  EXPECT_TRUE(db->queryMsgByTargetId("ghost").empty());
  EXPECT_FALSE(db->queryMsgById("g"));
  // Removed and unlisted messages still count for the newest time.
  EXPECT_DOUBLE_EQ(db->queryLastMsgTime(), static_cast<double>(kMsgDBT0 + 99999));
}

// Each update method writes a fixed set of columns. The test changes more on the object than the
// method should store and checks that the rest of the row stays as it was.
TEST_F(MsgTableTest, UpdatesTouchTheirColumnsOnly) {
  auto img = std::make_shared<JQIMImageMessage>();
  img->setMessageId("i");
  img->setFromUser("me");
  img->setToUser("bob");
  img->setIsSender(true);
  img->setTargetName("Bob");
  img->setRemoteUrl("/old");
  img->setSecret("s1");
  auto txt = textMsg("t", "me", "bob", "hi", kMsgDBT0, true);
  txt->setState(JQIMMsgStateSent);
  auto acked = textMsg("a", "me", "bob", "ok", kMsgDBT0 + 1, true);
  acked->setState(JQIMMsgStateAcked);
  db->insertMsgs({img, txt, acked});
  // The partner's row carries the recipient's name; our own sender row is needed for listings.
  db->updateUser("me", std::string("Me"), std::nullopt);

  img->setState(JQIMMsgStateFailed);
  img->setRemoteUrl("/new");
  // A missing value is written too: the stored "s1" must be gone afterwards, not kept as it is
  // when a message is stored again.
  img->setSecret(std::nullopt);
  db->updateMsg(img);
  auto si = std::dynamic_pointer_cast<JQIMImageMessage>(stored("i"));
  ASSERT_TRUE(si);
  EXPECT_EQ(si->state(), JQIMMsgStateFailed);
  EXPECT_EQ(si->remoteUrl(), "/new");
  EXPECT_EQ(si->secret(), std::nullopt);

  txt->setText("changed");
  txt->setState(JQIMMsgStateFailed);
  // For a text message the state is stored and the changed text is not, so the row still reads
  // "hi".
  db->updateMsg(txt);
  EXPECT_EQ(stored("t")->text(), "hi");
  EXPECT_EQ(stored("t")->state(), JQIMMsgStateFailed);

  auto sending = textMsg("s", "me", "bob", "...", kMsgDBT0 + 2, true);
  db->insertMsg(sending);
  // Works on the whole table, but a message that has already been acknowledged keeps its state.
  // Message s was stored after the earlier checks so that its state is still the one it was
  // created with.
  db->updateAllMsgSendState(JQIMMsgStateFailed);
  EXPECT_EQ(stored("s")->state(), JQIMMsgStateFailed);
  EXPECT_EQ(stored("a")->state(), JQIMMsgStateAcked);

  // A receipt's number goes to the message of its id in its conversation only.
  const auto refBefore = stored("t")->refId();
  auto receipt = std::make_shared<JQIMMessage>();
  receipt->setMessageId("t");
  // The id matches but the conversation does not, so the update must find no row. The same receipt
  // with the target "bob" then reaches it.
  receipt->setTargetId("elsewhere");
  receipt->setRefId("42");
  db->updateMsgRefId(receipt);
  EXPECT_EQ(stored("t")->refId(), refBefore);
  receipt->setTargetId("bob");
  db->updateMsgRefId(receipt);
  EXPECT_EQ(stored("t")->refId(), "42");

  txt->setExt(ns::Dictionary{{"action", "x"}});
  // Only ext is in question here. The object still carries the text "changed" from above.
  db->updateMsgExt(txt);
  EXPECT_EQ(stored("t")->ext().get("action").text(), "x");
}

// The removal goes by the partner's id, the one field set on the user object. A second
// conversation of equal size shows that it does not reach further.
TEST_F(MsgTableTest, ConversationRemovalsMarkEveryMessageOfThePartner) {
  fill("bob", 2);
  fill("amy", 2);
  JQIMUser bob;
  bob.setUserID("bob");
  db->msgDB()->removeUserMsg(bob);
  EXPECT_TRUE(db->queryMsgByTargetId("bob").empty());
  EXPECT_EQ(db->queryMsgByTargetId("amy").size(), 2u);
}

TEST_F(MsgTableTest, SentMessagesListWithoutTheSendersOwnRow) {
  // The login user has no name row: a sent message writes the partner's only.
  auto sent = textMsg("s1", "me", "bob", "hello", kMsgDBT0, true);
  sent->setTargetName("Bob");
  db->insertMsg(sent);
  // Confirms the precondition first: msgRefTable has no name for the user. The sender name
  // "me-name" read back below therefore cannot come from that table.
  ASSERT_EQ(db->msgRefDB()->queryTargetNameById("me"), std::nullopt);
  EXPECT_EQ(ids(db->queryMsgByTargetId("bob")), (std::vector<std::string>{"s1"}));
  auto back = stored("s1");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text(), "hello");
  EXPECT_EQ(back->senderName(), std::optional<std::string>("me-name"));
  EXPECT_EQ(ids(db->queryHisMessageContain("hello", -1)), (std::vector<std::string>{"s1"}));
}

// Walks through the branches of refRow in JQIMMsgRefDB. The steps build on each other, since the
// row of bob from the first message and that of carl from the second are what later steps must
// keep or change.
TEST_F(MsgTableTest, SenderRowsFollowTheDirection) {
  auto ref = db->msgRefDB();
  auto in = textMsg("1", "bob", "me", "hi", kMsgDBT0);
  in->setPhotoUrl("http://bob.png");
  db->insertMsg(in);
  EXPECT_EQ(ref->queryTargetNameById("bob"), "bob-name");
  // Sent one-to-one, partner name unknown: an id-only row, an existing row is kept.
  auto out = textMsg("2", "me", "carl", "yo", kMsgDBT0, true);
  // Without a name refRow looks for an existing row. There is none for carl, so one with just the
  // id is written, and its name reads back as nullopt.
  out->setTargetName(std::nullopt);
  db->insertMsg(out);
  EXPECT_EQ(ref->queryTargetNameById("carl"), std::nullopt);
  auto toBob = textMsg("3", "me", "bob", "yo", kMsgDBT0, true);
  db->insertMsg(toBob);
  EXPECT_EQ(ref->queryTargetNameById("bob"), "bob-name");
  // Sent with the partner's name: the row takes it.
  auto named = textMsg("4", "me", "carl", "yo", kMsgDBT0, true);
  // "Carl" differs from the id "carl", which counts as a known name, so the id-only row gains it.
  named->setTargetName("Carl");
  db->insertMsg(named);
  EXPECT_EQ(ref->queryTargetNameById("carl"), "Carl");
  // A room message the user sends writes the user's own row.
  auto room = textMsg("5", "me", "room1", "all", kMsgDBT0, true);
  // The user type makes this a room message. It takes the branch for received messages, which
  // writes the row of fromUser, here "me", instead of one for room1.
  room->setChatUserType(JQIMModelContext::shareInstance().getUserType("room"));
  room->setSenderName("Me");
  db->insertMsg(room);
  EXPECT_EQ(ref->queryTargetNameById("me"), "Me");
  // Without the update flag nothing changes.
  auto quiet = textMsg("6", "bob", "me", "x", kMsgDBT0);
  quiet->setSenderName("Robert");
  quiet->setIsUpdateSenderInfo(false);
  db->insertMsg(quiet);
  EXPECT_EQ(ref->queryTargetNameById("bob"), "bob-name");
}

// A burst stores exactly the rows, message and sender rows alike, that the same messages
// stored one at a time give: every kind, senders alternating and repeated, sent messages
// with and without the partner's name, a message without the sender flag, an id twice in
// the burst and one stored before it.
TEST_F(MsgTableTest, ABurstStoresTheRowsSingleMessagesStore) {
  auto img = std::make_shared<JQIMImageMessage>();
  img->setRemoteUrl("/f/1.png");
  img->setSecret("s");
  img->setImageSize(640, 480.5);
  auto loc = std::make_shared<JQIMLocationMessage>();
  loc->setAddress("上海");
  loc->setLatitude(31.2);
  auto file = std::make_shared<JQIMFileMessage>();
  file->setFileID("fid");
  file->setFileSize(ns::Value(int64_t(2048)));
  auto voice = std::make_shared<JQIMAudioMessage>();
  voice->setAudioDuration(3.5);
  voice->setFileName("v.mp4");
  auto rich = std::make_shared<JQIMSrvRichMessage>();
  rich->setType(JQIMMsgTypeRichOne);
  auto card = std::make_shared<JQIMSrvRichItem>();
  card->title = "标题";
  rich->items()->push_back(card);
  auto tmpl = std::make_shared<JQIMSrvTmplMessage>();
  tmpl->item()->title = "模板";
  // The ids and users are left blank in textMsg and filled in from this table by the loop below.
  // The array is const, but msg is a pointer, so the messages themselves can still be changed.
  const struct {
    JQIMMessageRef msg;
    const char *id, *from, *to;
    bool sent;
    std::optional<std::string> targetName;
  } rows[] = {
      {img, "img", "bob", "me", false, {}},
      {textMsg("", "", "", "hello", kMsgDBT0), "t1", "bob", "me", false, {}},
      {textMsg("", "", "", "again", kMsgDBT0 + 1), "t2", "bob", "me", false, {}},
      {loc, "loc", "amy", "me", false, {}},
      {textMsg("", "", "", "twice", kMsgDBT0 + 2), "dup", "bob", "me", false, {}},
      {file, "file", "bob", "me", false, {}},
      {textMsg("", "", "", "out", kMsgDBT0 + 3), "s1", "me", "carl", true, std::nullopt},
      {textMsg("", "", "", "named", kMsgDBT0 + 4), "s2", "me", "carl", true, "Carl"},
      {textMsg("", "", "", "to bob", kMsgDBT0 + 5), "s3", "me", "bob", true, std::nullopt},
      {voice, "voice", "amy", "me", false, {}},
      {textMsg("", "", "", "twice, changed", kMsgDBT0 + 6), "dup", "bob", "me", false, {}},
      {rich, "rich", "svc", "me", false, {}},
      {tmpl, "tmpl", "svc", "me", false, {}},
      {textMsg("", "", "", "was there", kMsgDBT0 + 7), "old", "bob", "me", false, {}},
  };
  JQIMMessageList burst;
  for (const auto& r : rows) {
    r.msg->setMessageId(r.id);
    r.msg->setFromUser(r.from);
    r.msg->setToUser(r.to);
    r.msg->setIsSender(r.sent);
    r.msg->setSenderName(std::string(r.from) + "-name");
    // The three sent messages take three paths: s1 to carl without a name, s2 to carl with the
    // name "Carl", and s3 to bob, who already has a row by then. The row of carl must end with the
    // name whichever way they are stored.
    if (r.sent) r.msg->setTargetName(r.targetName);
    burst.push_back(r.msg);
  }
  auto quiet = textMsg("quiet", "bob", "me", "x", kMsgDBT0 + 8);
  // A changed name with the update flag off: "Robert" must not reach msgRefTable.
  quiet->setSenderName("Robert");
  quiet->setIsUpdateSenderInfo(false);
  burst.push_back(quiet);
  // Has the id and the partner of the "old" entry in the burst but an earlier time and another
  // text, so the burst has to update a stored row.
  auto before = textMsg("old", "bob", "me", "stored first", kMsgDBT0 - 1);

  // Reads the tables directly instead of through the query methods, so columns and rows that a
  // listing would hide are compared as well. The ORDER BY puts rows with the same key at the same
  // index in both results.
  auto tables = [&] {
    std::vector<JQIMRows> out;
    db->msgDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
      out.push_back(d.executeQuery("SELECT * FROM userMsgTable ORDER BY messageId"));
      out.push_back(d.executeQuery("SELECT * FROM msgRefTable ORDER BY userId"));
    });
    return out;
  };
  db->insertMsg(before);
  db->insertMsgs(burst);
  const auto byBurst = tables();
  ASSERT_EQ(byBurst.size(), 2u);
  // The burst has 15 messages, of which two share the id "dup". The "old" one falls on the row
  // stored before, so 14 rows remain.
  EXPECT_EQ(byBurst[0].size(), 14u);

  // The same store emptied (file paths in the rows name the user's folder), then one by one.
  db->msgDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
    ASSERT_TRUE(d.executeUpdate("DELETE FROM userMsgTable"));
    ASSERT_TRUE(d.executeUpdate("DELETE FROM msgRefTable"));
  });
  db->insertMsg(before);
  for (auto& m : burst) db->insertMsg(m);
  const auto oneByOne = tables();
  ASSERT_EQ(oneByOne.size(), 2u);
  for (size_t t = 0; t < 2; ++t) {
    ASSERT_EQ(byBurst[t].size(), oneByOne[t].size()) << "table " << t;
    for (size_t i = 0; i < byBurst[t].size(); ++i)
      EXPECT_EQ(byBurst[t][i], oneByOne[t][i]) << "table " << t << " row " << i << ": "
                                               << byBurst[t][i].get("messageId").stringValue()
                                               << byBurst[t][i].get("userId").stringValue();
  }
}

// A burst over messages stored before writes what the same messages stored one at a time
// write, rows and their order (rowid) alike: new and stored messages in runs and
// alternating, an id twice, removed messages, stored columns the new record leaves empty.
TEST_F(MsgTableTest, ABurstOverStoredMessagesStoresTheRowsSingleMessagesStore) {
  struct Msg {
    const char* id;
    const char* text;
    // The empty string also gives an image, but one without an address, which tests that a stored
    // address meets an empty new one.
    const char* remoteUrl;  // an image with this address; nullptr for a text message
  };
  // The order inside a burst matters, because the cases switch between new and stored ids at
  // different places. In the alternating case e comes twice, first as an image without an address
  // and then as a text message.
  const struct {
    const char* name;
    std::vector<Msg> before;
    std::vector<const char*> removed;
    std::vector<Msg> burst;
  } cases[] = {
      {"all stored, unchanged", {{"a", "1", nullptr}, {"b", "2", nullptr}, {"c", "3", nullptr}}, {},
       {{"a", "1", nullptr}, {"b", "2", nullptr}, {"c", "3", nullptr}}},
      {"all stored, changed",
       {{"a", "1", "/1.png"}, {"b", "2", nullptr}, {"c", "3", nullptr}},
       {},
       {{"a", "1 again", ""}, {"b", "2 again", nullptr}, {"c", "3 again", "/3.png"}}},
      {"new and stored alternating",
       {{"b", "2", nullptr}, {"d", "4", nullptr}, {"e", "5", "/5.png"}},
       {},
       {{"a", "1", nullptr},
        {"b", "2b", nullptr},
        {"c", "3", nullptr},
        {"d", "4d", nullptr},
        {"e", "5e", ""},
        {"f", "6", nullptr},
        {"g", "7", nullptr},
        {"e", "5f", nullptr}}},
      {"a stored run, then a new one",
       {{"a", "1", nullptr}, {"b", "2", nullptr}},
       {},
       {{"a", "1", nullptr}, {"b", "2", nullptr}, {"x", "8", nullptr}, {"y", "9", "/9.png"}, {"x", "8x", nullptr}}},
      {"a new run, then a stored one",
       {{"x", "8", nullptr}, {"y", "9", nullptr}},
       {},
       {{"a", "1", nullptr}, {"a", "1a", nullptr}, {"x", "8x", nullptr}, {"y", "9y", nullptr}, {"c", "3", nullptr}}},
      {"removed messages stay removed",
       {{"a", "1", nullptr}, {"b", "2", nullptr}, {"c", "3", nullptr}},
       {"a", "c"},
       {{"a", "1", nullptr}, {"b", "2", nullptr}, {"c", "3c", nullptr}, {"d", "4", nullptr}}},
  };
  // Builds new objects at every call, so the two runs of a case never share a message that storing
  // may have changed.
  auto make = [](const std::vector<Msg>& specs) {
    JQIMMessageList out;
    // Starts at the same moment for every list. In the unchanged case a message therefore has the
    // same time in before and in burst and is identical in every field.
    int64_t t = kMsgDBT0;
    for (const auto& s : specs) {
      JQIMMessageRef m;
      if (s.remoteUrl) {
        auto img = std::make_shared<JQIMImageMessage>();
        img->setType(JQIMMsgTypeImg);
        // Tests the first character: an empty address leaves the field unset instead of storing an
        // empty text.
        if (*s.remoteUrl) img->setRemoteUrl(std::string(s.remoteUrl));
        img->setImageSize(64, 48);
        img->setFileName(std::string(s.id) + ".png");
        m = img;
      } else {
        m = std::make_shared<JQIMMessage>();
      }
      m->setMessageId(std::string(s.id));
      m->setFromUser(std::string("bob"));
      m->setToUser(std::string("me"));
      m->setSenderName(std::string("Bob"));
      m->setText(std::string(s.text));
      m->setTime(timeText(t++));
      out.push_back(m);
    }
    return out;
  };
  // The case is taken as auto because its struct has no name. The earlier messages are stored one
  // at a time in both modes, so the runs differ only in how the burst is written.
  auto tables = [&](bool asBurst, const auto& c) {
    std::vector<JQIMRows> out;
    db->msgDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
      EXPECT_TRUE(d.executeUpdate("DELETE FROM userMsgTable"));
      EXPECT_TRUE(d.executeUpdate("DELETE FROM msgRefTable"));
    });
    for (auto& m : make(c.before)) db->insertMsg(m);
    // Marked after the earlier messages are stored and before the burst, so the burst meets rows
    // that already carry the removal mark.
    for (const char* id : c.removed) db->msgDB()->removeMsg(stored(id));
    auto burst = make(c.burst);
    if (asBurst) {
      db->insertMsgs(burst);
    } else {
      for (auto& m : burst) db->insertMsg(m);
    }
    db->msgDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
      // SELECT * does not show an implicit rowid, so it is asked for by name. Sorting by messageId
      // alone would hide a difference in the order in which rows were created.
      out.push_back(d.executeQuery("SELECT rowid AS at, * FROM userMsgTable ORDER BY messageId"));
      out.push_back(d.executeQuery("SELECT * FROM msgRefTable ORDER BY userId"));
    });
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto byBurst = tables(true, c);
    const auto oneByOne = tables(false, c);
    ASSERT_EQ(byBurst.size(), 2u);
    ASSERT_EQ(oneByOne.size(), 2u);
    // Two empty tables would compare as equal, so this makes sure that something was stored.
    EXPECT_FALSE(byBurst[0].empty());
    for (size_t t = 0; t < 2; ++t) {
      ASSERT_EQ(byBurst[t].size(), oneByOne[t].size()) << "table " << t;
      for (size_t i = 0; i < byBurst[t].size(); ++i) {
        if (byBurst[t][i] == oneByOne[t][i]) continue;
        // Prints both rows in full and goes on, so one run shows every row that differs.
        ADD_FAILURE() << "table " << t << " row " << i << ": " << ns::Value(byBurst[t][i]).description()
                      << " against " << ns::Value(oneByOne[t][i]).description();
      }
    }
  }
}

}  // namespace

// Stored times read the wire form directly; every text gives the moment the date library
// gives, other forms included.
TEST(JQIMMessageTimeMs, AgreesWithTheDateLibrary) {
  const char* texts[] = {
      "2026-01-01T08:00:00.000+0800", "1970-01-01T00:00:00.000+0000", "1969-12-31T23:59:59.999+0000",
      "2024-02-29T12:34:56.789-0530", "2000-03-01T00:00:00.001+1400", "2100-12-31T23:59:59.500-1200",
      "0001-01-01T00:00:00.000+0000", "2023-02-29T10:00:00.000+0800", "2026-13-01T10:00:00.000+0800",
      "2026-01-01T08:00:00.000Z",     "2026-01-01 08:00:00.000+0800", "2026-01-01T08:00:00+0800",
      "２026-01-01T08:00:00.000+0800", "not a time",                  ""};
  for (const char* t : texts) {
    auto lib = JQIMDateHelper::stringToDate(t);
    std::optional<int64_t> want;
    // Rounded, not cast directly: seconds held as a double can lie just below the intended
    // millisecond, and cutting the fraction would lose one. For 1969-12-31T23:59:59.999+0000 the
    // result is -1.
    if (lib) want = static_cast<int64_t>(std::llround(lib->secondsSince1970 * 1000.0));
    EXPECT_EQ(JQIMMessageTimeMs(t), want) << t;
  }
  // A fixed number beside the comparison, so the result does not rest on the library alone: 08:00
  // at +0800 is midnight UTC.
  EXPECT_EQ(JQIMMessageTimeMs("2026-01-01T08:00:00.000+0800"), 1767225600000);
}
