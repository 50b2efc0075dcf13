// The platform's conversation lists against the HTTP test server, stored in a real store.
#include <gtest/gtest.h>

#include "JQHttpService.h"
#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMHttpTestSupport_test.h"
#include "foundation/NotificationCenter.h"

namespace {

// Points the service at the test server and counts the "Converse_Change" posts, the only sign that
// a batch has been stored.
class JQHttpConverseTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    // A skip inside the base's SetUp returns only from there, so this one has to stop as well.
    if (IsSkipped()) return;
    configure("<item key='sj1generalUrl' value='" + sim->base() + "/fn'/>");
    // A fresh network helper keeps the duplicate guard from comparing with requests of an earlier
    // test.
    service = JQHttpService::make();
    ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { ++changes; },
                                                        "Converse_Change");
  }
  // The observer's block captures the fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  // Fetches the list and waits until it is stored.
  void refresh(const ns::Array& rows) {
    // The scripted reply is keyed by function number and answers only the conversation list call.
    sim->script("{\"1102895\":" + jqimHttpReply(rows) + "}");
    // Read before the request is sent, so a change posted early is not missed.
    int before = changes;
    std::optional<JQIMResultVo> r;
    service->converseList("k", "C", [&](const JQIMResultVo& v) { r = v; });
    ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
    // The reply arrives before the rows are stored, hence the second wait. An empty list posts no
    // change, and waiting for one would time out.
    if (!rows.empty()) {
      ASSERT_TRUE(waitFor([&] { return changes > before; }));
    }
  }
  std::shared_ptr<JQHttpService> service;
  int changes = 0;
};

// An empty and an absent channel both fall through to 0, like an unknown name.
TEST(JQHttpConverseChannel, Codes) {
  EXPECT_EQ(JQHttpService::getChannel("kefu"), 1);
  EXPECT_EQ(JQHttpService::getChannel("push"), 2);
  EXPECT_EQ(JQHttpService::getChannel("other"), 0);
  EXPECT_EQ(JQHttpService::getChannel(""), 0);
  EXPECT_EQ(JQHttpService::getChannel(std::nullopt), 0);
}

TEST_F(JQHttpConverseTest, ARowBecomesAConversation) {
  // In the expected values, a text of nullopt means the conversation has none set, which differs
  // from an empty text.
  struct Case {
    const char* name;
    ns::Dictionary row;
    int64_t channel;
    std::optional<std::string> text;
    bool pinned;
    const char* style;
  };
  // None of these accounts is stored, so each row takes the path of a new conversation. The push
  // row carries the msg "x" and still has no text, and the agent without a msg gets the default.
  const Case cases[] = {
      {"agent, status 0", ns::Dictionary{{"ofid", "a1"}, {"channel", "kefu"}, {"status", "0"}, {"msg", "hi"}}, 1,
       "hi", true, "1"},
      {"agent, no text", ns::Dictionary{{"ofid", "a2"}, {"channel", "kefu"}, {"status", "0"}}, 1,
       "专心，专注为您服务", true, "1"},
      {"push account", ns::Dictionary{{"ofid", "p1"}, {"channel", "push"}, {"msg", "x"}}, 2, std::nullopt, false,
       "0"},
      {"no channel", ns::Dictionary{{"ofid", "o1"}}, 0, std::nullopt, false, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = service->getConverseMsg(c.row);
    EXPECT_EQ(m->channel(), c.channel);
    EXPECT_EQ(m->text(), c.text);
    EXPECT_EQ(m->isToTop(), c.pinned);
    EXPECT_EQ(m->ext().get("SDKDefaultStyle").stringValue(), c.style);
    EXPECT_EQ(m->ext().get("notAcceptPush").stringValue(), "1");
    EXPECT_EQ(m->targetUser(), c.row.get("ofid").stringValue());
    EXPECT_EQ(m->msgCount(), 0);
    // The id is random, so only its length can be checked.
    EXPECT_EQ(m->messageId().size(), 10u);
    // The configured domain, not the engine's (empty before a login).
    EXPECT_EQ(m->toJid(), "me@im.kvx.test");
  }
  // The action key exists only when the row has a status: case 0 has "0", case 2 has none.
  EXPECT_EQ(service->getConverseMsg(cases[0].row)->ext().get("SDKDefaultAction").stringValue(), "0");
  EXPECT_FALSE(service->getConverseMsg(cases[2].row)->ext().contains("SDKDefaultAction"));
}

// Two refreshes with local changes between them: the second must not undo what messages wrote in
// the meantime.
TEST_F(JQHttpConverseTest, ARefreshStoresRowsKeepsCountsAndHidesInvisibleOnes) {
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  // Both agents are hidden and p1 is not, so the list must be a1, a2 in row order, while all three
  // are stored.
  refresh(ns::Array{ns::Dictionary{{"ofid", "p1"}, {"channel", "push"}, {"nickname", "News"}},
                    ns::Dictionary{{"ofid", "a1"}, {"channel", "kefu"}, {"status", "1"}, {"visible", "0"}},
                    ns::Dictionary{{"ofid", "a2"}, {"channel", "kefu"}, {"status", "0"}, {"visible", "0"}}});
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_CUSTOMERITEMNOSHOWDATALISTJID"),
            ns::Value(ns::Array{ns::Value("a1"), ns::Value("a2")}));
  for (const char* id : {"p1", "a1", "a2"}) EXPECT_TRUE(store->queryAConverseByTargetUser(id)) << id;
  // Status "1" would keep a stored text, but nothing was stored yet and the row has no msg, so the
  // default is used.
  EXPECT_EQ(store->queryAConverseByTargetUser("a1")->text(), "专心，专注为您服务");

  // Messages arrive meanwhile: the push account gets a text and time, the agent 5 unread.
  auto p1 = store->queryAConverseByTargetUser("p1");
  p1->setText("last news");
  p1->setTime("2024-01-01 10:00:00");
  auto a1 = store->queryAConverseByTargetUser("a1");
  a1->setText("agent said");
  a1->setMsgCount(5);
  store->insertConverses({p1, a1});
  // The count is written by a call of its own, as the service does after its insert; the assertion
  // below makes sure the 5 is there before the refresh.
  store->updateConvsersCount({a1});
  ASSERT_EQ(store->queryAConverseByTargetUser("a1")->msgCount(), 5);

  // Three cases in one reply: p1 without a msg, a1 with a msg but status "1", and n1 not seen
  // before. No row is marked invisible, so the hidden list must go from two entries to none.
  refresh(ns::Array{ns::Dictionary{{"ofid", "p1"}, {"channel", "push"}},
                    ns::Dictionary{{"ofid", "a1"}, {"channel", "kefu"}, {"status", "1"}, {"msg", "new"}},
                    ns::Dictionary{{"ofid", "n1"}, {"channel", "push"}}});
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_CUSTOMERITEMNOSHOWDATALISTJID"), ns::Value(ns::Array{}));
  auto after = store->queryAConverseByTargetUser("a1");
  // The service read the 5 from the store while building the conversation and wrote it back with
  // the batch.
  EXPECT_EQ(after->msgCount(), 5);
  EXPECT_EQ(after->text(), "agent said");  // another status keeps the stored text
  auto push = store->queryAConverseByTargetUser("p1");
  EXPECT_EQ(push->text(), "last news");  // the platform sent none: kept
  EXPECT_EQ(push->time(), "2024-01-01 10:00:00");
  EXPECT_EQ(store->queryAConverseByTargetUser("n1")->msgCount(), 0);
}

TEST_F(JQHttpConverseTest, AnEmptyListChangesNothing) {
  // Seeded so that a list wrongly cleared by the empty reply would show.
  JQIMCacheHelper::setValue(ns::Value(ns::Array{ns::Value("x")}), "SDK_CUSTOMERITEMNOSHOWDATALISTJID");
  refresh({});
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_CUSTOMERITEMNOSHOWDATALISTJID"), ns::Value(ns::Array{ns::Value("x")}));
  // A list of one hidden row goes the same way (its store queue, then the main queue): once
  // its change is told, one the empty list had started would have been told before it.
  refresh(ns::Array{ns::Dictionary{{"ofid", "x"}, {"channel", "push"}, {"visible", "0"}}});
  EXPECT_EQ(changes, 1);
  // The same value as the seed, but now written by the hidden row "x" of the second refresh.
  EXPECT_EQ(JQIMCacheHelper::valueForKey("SDK_CUSTOMERITEMNOSHOWDATALISTJID"), ns::Value(ns::Array{ns::Value("x")}));
}

// Calls the row conversion directly with a map made here, so nothing has to be stored first.
TEST_F(JQHttpConverseTest, KnownContactsKeepTheirIdentityAndTakeTheNewNames) {
  auto known = std::make_shared<JQIMUser>();
  known->setUserID("a1");
  known->setJid("a1@old.domain");
  known->setUserType(100);
  // The extension must not be empty: phone and "psa" are merged only into a known contact that
  // already has one.
  known->setUserExt(ns::Dictionary{{"k", "v"}});
  std::map<std::string, std::shared_ptr<JQIMUser>> map{{"a1", known}};
  ns::Dictionary row{{"ofid", "a1"},       {"JID", "a1@new"},    {"nickname", "Agent"}, {"thumbpic", "http://p"},
                     {"phone", "555"},     {"username", "agent"}, {"description", "d"}};
  auto u = service->getUser(row, map);
  EXPECT_EQ(u->userID(), "a1");
  // The row brings "a1@new", but a known contact keeps its own JID.
  EXPECT_EQ(u->jid(), "a1@old.domain");
  EXPECT_EQ(u->userType(), 100);
  EXPECT_EQ(u->nickName(), "Agent");
  EXPECT_EQ(u->remark(), "Agent");
  EXPECT_EQ(u->originalPhotoUrl(), "http://p");
  EXPECT_EQ(u->userExt().get("psa").stringValue(), "agent");
  EXPECT_TRUE(u->isToTop());
  EXPECT_FALSE(u->isAttention());
  // The same row under an id missing from the map goes through the other branch: a new contact
  // with the row's JID and type 0.
  row.set("ofid", "b2");
  auto fresh = service->getUser(row, map);
  EXPECT_EQ(fresh->userID(), "b2");
  EXPECT_EQ(fresh->jid(), "a1@new");
  EXPECT_EQ(fresh->userType(), 0);
  EXPECT_EQ(fresh->userExt().get("phone").stringValue(), "555");
}

}  // namespace

namespace {

TEST_F(JQHttpConverseTest, PushAccountsBecomeTypeEightContacts) {
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  // Stored beforehand with type 8, the type the service looks up, so acc1 is met as a known
  // account and the other two as new ones.
  auto old = std::make_shared<JQIMUser>();
  old->setUserID("acc1");
  old->setNickName("Old name");
  old->setUserType(8);
  store->insertUsers({old});
  // The bound user's name, which the request must carry as "ofid".
  JQIMCacheHelper::setValue(ns::Value("me-im"), "SDK_LOGINUSER_USERNAME");
  // The three rows cover the states: "1" refuses pushes, while an absent one and "0" both accept
  // them.
  sim->script("{\"1102896\":" +
              jqimHttpReply(ns::Array{ns::Dictionary{{"cpuid", "acc1"}, {"id", "7"}, {"cnick_name", "New"}, {"state", "1"}},
                                      ns::Dictionary{{"cpuid", "acc2"}, {"id", "8"}, {"cnick_name", "Two"}},
                                      ns::Dictionary{{"cpuid", "acc3"}, {"id", "9"}, {"state", "0"}}}) +
              "}");
  std::optional<JQIMResultVo> r;
  service->uerList("k", "C", [&](const JQIMResultVo& v) { r = v; });
  // One wait is enough here: the contacts are handed to the database before the callback runs.
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  auto f = lastFields();
  EXPECT_EQ(f["ofid"], "me-im");
  // "C" was passed as the customer code and must not reach the request.
  EXPECT_FALSE(f.count("cust_code"));
  std::map<std::string, std::shared_ptr<JQIMUser>> stored;
  for (auto& u : store->queryUsersByUserType(8)) stored[u->userID()] = u;
  // acc1 from before plus the two new accounts.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored["acc1"]->nickName(), "Old name");  // a stored account keeps its names
  EXPECT_FALSE(stored["acc1"]->isAcceptPush());
  // The stored contact had no extension, and the message type id is added to it all the same.
  EXPECT_EQ(stored["acc1"]->msgtypeid().stringValue(), "7");
  EXPECT_TRUE(stored["acc2"]->isAcceptPush());  // no state: accepted
  EXPECT_EQ(stored["acc2"]->nickName(), "Two");
  // The row has no JID; it is made of the account id and the configured domain.
  EXPECT_EQ(stored["acc2"]->jid(), "acc2@im.kvx.test");
  EXPECT_TRUE(stored["acc3"]->isAcceptPush());
}

}  // namespace
