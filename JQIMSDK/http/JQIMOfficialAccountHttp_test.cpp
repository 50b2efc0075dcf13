// The service-account module over the installed HTTP services, against the HTTP test
// server and a real store.
#include "JQIMDBManager.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMOfficialAccountImpl.h"
#include "JQIMRecords.h"

namespace {

class JQIMOfficialAccountHttpTest : public JQIMHttpModuleTest {
 protected:
  void SetUp() override {
    JQIMHttpModuleTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before the module is built on services that may be absent.
    if (IsSkipped() || HasFatalFailure()) return;
    accounts = JQIMOfficialAccountImpl::initWithDelegate({});
  }
  // Writes a followed or unfollowed service account together with a conversation row for it, since
  // the tests look at both: dropping out of the follow list also removes the conversation.
  JQIMUserRef stored(const std::string& id, bool followed, bool pinned = false) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setUserType(JQIMOfficialAccountImpl::officialType());
    u->setIsAttention(followed);
    u->setIsToTop(pinned);
    db->insertUser(u);
    auto row = std::make_shared<JQIMConverseMessage>();
    row->setTargetUser(id);
    db->insertConverse(row);
    return u;
  }
  std::set<std::string> followedIds() {
    std::set<std::string> out;
    for (const auto& u : accounts->queryHistoryOfficialAccount()) out.insert(u->userID());
    return out;
  }

  std::shared_ptr<JQIMOfficialAccountImpl> accounts;
};

TEST_F(JQIMOfficialAccountHttpTest, FollowListSyncsTheStoreAndAFailureLeavesIt) {
  stored("o1", true);
  stored("o2", true);
  stored("o3", true);
  // The server's list replaces the followed set: o1 stays, o9 is added, and o2 and o3 are absent
  // and stop being followed. The conversation of o2 goes too.
  reply("1003011", R"([{"username": "o1", "name": "One", "accept": "0"}, {"username": "o9", "name": "Nine", "accept": "1"}])");
  auto r = answer([&](auto cb) { accounts->searchAttentionOfficialAccounts(cb); });
  EXPECT_EQ(lastFields()["username"], "me");
  auto list = JQIMObjectsOf<JQIMUser>(r->results);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->nickName(), "One");
  EXPECT_EQ(list[0]->jid(), "o1@im.kvx.test");
  EXPECT_FALSE(list[0]->isAcceptPush());
  EXPECT_TRUE(list[1]->isAcceptPush());
  EXPECT_EQ(followedIds(), (std::set<std::string>{"o1", "o9"}));
  EXPECT_FALSE(db->queryAConverseByTargetUser("o2"));
  EXPECT_TRUE(db->queryAConverseByTargetUser("o1"));

  // The trailing "-1" is the reply's error number. The failed reply keeps its raw row, a
  // dictionary instead of a JQIMUser, and the store stays as it was.
  reply("1003011", R"([{"username": "x"}])", "-1");
  auto failed = answer([&](auto cb) { accounts->searchAttentionOfficialAccounts(cb); });
  EXPECT_EQ(failed->errorNo, -1);
  EXPECT_EQ(failed->results.array().size(), 1u);
  EXPECT_TRUE(failed->results.array()[0].ifDictionary());
  EXPECT_EQ(followedIds(), (std::set<std::string>{"o1", "o9"}));
}

TEST_F(JQIMOfficialAccountHttpTest, SearchAndDetailTakeTheStoredFlags) {
  stored("pin", true, true);
  // The rows sit one level down, under "data". Only "pin" is stored, so it alone takes over the
  // followed and pinned flags; "new" comes with push accepted by default.
  reply("1003005", R"([{"data": [{"username": "pin"}, {"username": "new"}]}])");
  auto r = answer([&](auto cb) { accounts->searchOfficialAccountsByKey("p", 1, 20, cb); });
  auto fields = lastFields();
  EXPECT_EQ(fields["type"], "2");
  EXPECT_EQ(fields["pageNo"], "1");
  EXPECT_EQ(fields["pageSize"], "20");
  // Searching sends no user name, unlike the follow list.
  EXPECT_EQ(fields.count("username"), 0u);
  auto found = JQIMObjectsOf<JQIMUser>(r->results);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0]->isAttention());
  EXPECT_TRUE(found[0]->isToTop());
  EXPECT_FALSE(found[1]->isAttention());
  EXPECT_TRUE(found[1]->isAcceptPush());
  // A search result is not written to the store, while a looked-up detail is, as the last check
  // shows.
  EXPECT_FALSE(db->queryAHisUserByUserId("new"));

  reply("1003006", R"([{"username": "det", "name": "Detail", "description": "about"}])");
  auto d = answer([&](auto cb) { accounts->searchAttentionOfficialAccountDetailInfo("det", cb); });
  EXPECT_EQ(lastFields()["username"], "det");
  auto detail = JQIMObjectsOf<JQIMUser>(d->results);
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0]->userDescription(), "about");
  EXPECT_TRUE(db->queryAHisUserByUserId("det"));
}

TEST_F(JQIMOfficialAccountHttpTest, FollowUnfollowAndAcceptAreStoredOnlyOnSuccess) {
  auto account = std::make_shared<JQIMUser>();
  account->setUserID("acc");
  account->setUserType(JQIMOfficialAccountImpl::officialType());
  account->setIsAttention(false);
  reply("1003007", "[]", "-5");
  answer([&](auto cb) { accounts->attentionOfficialAccount(account, cb); });
  // The passed object is marked as followed even though the request failed; the store is written
  // only after an error number of 0.
  EXPECT_TRUE(account->isAttention());
  EXPECT_FALSE(db->queryAHisUserByUserId("acc"));
  reply("1003007", "[]");
  answer([&](auto cb) { accounts->attentionOfficialAccount(account, cb); });
  EXPECT_EQ(lastFields()["subname"], "me");
  EXPECT_EQ(lastFields()["pubname"], "acc");
  EXPECT_EQ(followedIds(), (std::set<std::string>{"acc"}));

  reply("1003010", "[]");
  answer([&](auto cb) { accounts->setOfficialAccountAccept("acc", false, cb); });
  EXPECT_EQ(lastFields()["accept"], "0");
  EXPECT_FALSE(db->queryAHisUserByUserId("acc")->isAcceptPush());

  // The conversation row is added by hand so that the unfollow has something to remove: the failed
  // attempt must keep it and the successful one must delete it.
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser(std::string("acc"));
  db->insertConverse(row);
  reply("1003008", "[]", "-1");
  answer([&](auto cb) { accounts->cancelAttentionOfficialAccount("acc", cb); });
  EXPECT_TRUE(db->queryAConverseByTargetUser("acc"));
  reply("1003008", "[]");
  answer([&](auto cb) { accounts->cancelAttentionOfficialAccount("acc", cb); });
  EXPECT_FALSE(db->queryAConverseByTargetUser("acc"));
  EXPECT_TRUE(followedIds().empty());
  EXPECT_TRUE(accounts->queryHistoryOfficialAccountByName("acc").empty());
}

}  // namespace
