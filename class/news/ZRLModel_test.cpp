#include "ZRLModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KORDWEN.h"
#include "NewsNetTestSupport_test.h"
#include "kvx_test_queues.h"

namespace {

using namespace std::chrono_literals;

std::shared_ptr<ZNewsModel> zrlTopic(const std::string& id, bool isAdd = false) {
  auto t = std::make_shared<ZNewsModel>();
  t->setID(id);
  t->setIsAdd(isAdd);
  return t;
}

struct ZRLModelTest : NewsNetFixture {
  void SetUp() override {
    NewsNetFixture::SetUp();
    KORDWEN::NSUserDefaults_SetObject_WithObject("u1", "ZK_SaveUIDKey");
  }
  bool until(const std::function<bool()>& condition) { return gcd::runMainLoopUntil(condition, 10s); }
  // The shared model once its first refresh has come back.
  std::shared_ptr<ZRLModel> model() {
    const size_t before = sim.httpRoutes().requestCount(kvxsim::kSimNewsQueryPath);
    auto m = ZRLModel::shareZRLModel();
    settle(before + 1);
    return m;
  }
  // Waits for the record to hold n list requests and for every reply to be applied: the
  // client's transfers are done (their completions ran on the main queue) and the blocks
  // those queued have run.
  void settle(size_t queries) {
    EXPECT_TRUE(until([&] {
      return sim.httpRoutes().requestCount(kvxsim::kSimNewsQueryPath) >= queries &&
             net::HttpClient::shared().runningCount() == 0;
    }));
    for (int i = 0; i < 3; ++i) gcd::drainMainQueue();
  }
  size_t count(const char* path) { return sim.httpRoutes().requestCount(path); }
};

TEST_F(ZRLModelTest, IdsInListOrder) {
  auto m = model();
  EXPECT_EQ(m->getDYIDs(), "");
  auto list = std::make_shared<ZNewsModelArray>();
  for (const char* id : {"7", "12", "3"}) list->push_back(zrlTopic(id, true));
  m->setDYArray(list);
  EXPECT_EQ(m->getDYIDs(), "7,12,3");
}

TEST_F(ZRLModelTest, ARefreshReplacesTheListOnlyWithTopics) {
  news.setSubscriptions("u1", {"2201", "101"});
  auto m = model();
  ASSERT_EQ(m->DYArray()->size(), 2u);
  const ZNewsModel& strategy = *(*m->DYArray())[0];
  EXPECT_EQ(strategy.ID().value_or(""), "2201");
  EXPECT_EQ(strategy.title().value_or(""), "龙头战法");
  EXPECT_EQ(strategy.infoType().value_or(""), "22");
  const ZNewsModel& topic = *(*m->DYArray())[1];
  EXPECT_EQ(topic.ID().value_or(""), "101");
  EXPECT_EQ(topic.title().value_or(""), "新能源汽车");
  EXPECT_TRUE(topic.isAdd() && strategy.isAdd());
  // Three hot stocks: the first and the third.
  EXPECT_EQ(topic.lihaoID().value_or(""), "600009.SH");
  EXPECT_EQ(topic.lihaoName().value_or(""), market.find("600009")->name);
  EXPECT_EQ(topic.lihaoID2().value_or(""), "600002.SH");
  EXPECT_EQ(topic.lihaoName2().value_or(""), market.find("600002")->name);
  EXPECT_EQ(topic.lihao().value_or(""), "0");
  const kvxsim::NewsTopic* served = kvxsim::NewsData::topic("101");
  EXPECT_EQ(topic.wuriValue().value_or(""), ns::Value(served->avgRiseTotal).description());
  EXPECT_EQ(topic.rise().value_or(""), std::to_string(served->ranking));

  // An empty "data" keeps the list; the success block runs all the same.
  news.setSubscriptions("u1", {});
  auto o = run([&](ZNetSuccessBlock s, ZNetFailureBlock f) { m->updateDYArray_succ(s, f); });
  EXPECT_TRUE(o.success);
  EXPECT_EQ(m->getDYIDs(), "2201,101");
  // A failure keeps it too.
  news.script(kvxsim::kSimNewsQueryPath, kvxsim::NewsFault::Status500);
  auto failed = run([&](ZNetSuccessBlock s, ZNetFailureBlock f) { m->updateDYArray_succ(s, f); });
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(m->getDYIDs(), "2201,101");
  // Two topics replace it exactly.
  news.script(kvxsim::kSimNewsQueryPath, kvxsim::NewsFault::None);
  news.setSubscriptions("u1", {"105", "2203"});
  run([&](ZNetSuccessBlock s, ZNetFailureBlock f) { m->updateDYArray_succ(s, f); });
  EXPECT_EQ(m->getDYIDs(), "105,2203");
}

TEST_F(ZRLModelTest, EntriesBecomeTopicItems) {
  struct Case {
    ns::Dictionary entry;
    std::string id, title, name1, id1, name2, id2;
  } cases[] = {
      {{{"businessType", 22}, {"strategyId", "S9"}, {"strategyName", "策略"}, {"topicId", 4}}, "S9", "策略", "", "", "",
       ""},
      {{{"businessType", "22"}, {"strategyId", 9}, {"strategyName", "策略"}}, "9", "策略", "", "", "", ""},
      {{{"businessType", 1}, {"topicId", 4}, {"topicName", "主题"}, {"strategyId", "S9"}}, "4", "主题", "", "", "", ""},
      {{{"topicId", 4}}, "4", "(null)", "", "", "", ""},
      {{{"topicId", 4},
        {"hotStock", ns::Array{ns::Dictionary{{"stockCnName", "甲"}, {"windStockCode", "600001.SH"}},
                               ns::Dictionary{{"stockCnName", "乙"}, {"windStockCode", "600002.SH"}},
                               ns::Dictionary{{"stockCnName", "丙"}, {"windStockCode", "600003.SH"}}}}},
       "4", "(null)", "甲", "600001.SH", "丙", "600003.SH"},
      {{{"topicId", 4}, {"hotStock", ns::Array{ns::Dictionary{{"stockCnName", "甲"}}}}}, "4", "(null)", "甲", "(null)",
       "", ""},
  };
  for (const auto& c : cases) {
    auto t = ZRLModel::TopicFromEntry(c.entry);
    EXPECT_EQ(t->ID().value_or(""), c.id);
    EXPECT_EQ(t->title().value_or(""), c.title);
    EXPECT_EQ(t->lihaoName().value_or(""), c.name1);
    EXPECT_EQ(t->lihaoID().value_or(""), c.id1);
    EXPECT_EQ(t->lihaoName2().value_or(""), c.name2);
    EXPECT_EQ(t->lihaoID2().value_or(""), c.id2);
    EXPECT_EQ(t->lihao().has_value(), !c.name1.empty());
    EXPECT_TRUE(t->isAdd());
  }
}

TEST_F(ZRLModelTest, SubscribingAndUnsubscribing) {
  news.setSubscriptions("u1", {"101"});
  auto m = model();
  ASSERT_EQ(m->getDYIDs(), "101");

  // A listed topic: nothing inserted, marked subscribed.
  auto listed = zrlTopic("101");
  EXPECT_TRUE(ZRLModel::AddDY(listed));
  EXPECT_TRUE(listed->isAdd());
  EXPECT_EQ(m->getDYIDs(), "101");

  // A new one goes first, and the server stores it.
  auto fresh = zrlTopic("2204");
  EXPECT_TRUE(ZRLModel::AddDelDY(fresh));
  EXPECT_TRUE(fresh->isAdd());
  EXPECT_EQ(m->getDYIDs(), "2204,101");
  EXPECT_TRUE(until([&] { return news.subscriptions("u1").size() == 2; }));
  auto add = sim.httpRoutes().requests(kvxsim::kSimNewsAddPath).at(0);
  EXPECT_EQ(names(add), (std::vector<std::string>{"user", "key", "userId", "topicIds", "sys_type", "app_version",
                                                  "uid", "access_token", "uuid"}));
  EXPECT_EQ(add.value("topicIds"), "2204");
  EXPECT_EQ(add.value("userId"), "u1");

  // IsAdd marks by the list.
  auto probe = zrlTopic("2204");
  EXPECT_TRUE(ZRLModel::IsAdd(probe));
  EXPECT_TRUE(probe->isAdd());
  auto absent = zrlTopic("777", true);
  EXPECT_FALSE(ZRLModel::IsAdd(absent));
  EXPECT_FALSE(absent->isAdd());

  // An unknown one: false, still sent, still marked.
  auto unknown = zrlTopic("105", true);
  EXPECT_FALSE(ZRLModel::AddDelDY(unknown));
  EXPECT_TRUE(unknown->isAdd());
  EXPECT_TRUE(until([&] { return count(kvxsim::kSimNewsDelPath) == 1; }));
  EXPECT_EQ(sim.httpRoutes().requests(kvxsim::kSimNewsDelPath).at(0).value("topicIds"), "105");

  // A listed one goes, on both items.
  auto leaving = zrlTopic("101", true);
  EXPECT_TRUE(ZRLModel::AddDelDY(leaving));
  EXPECT_FALSE(leaving->isAdd());
  EXPECT_EQ(m->getDYIDs(), "2204");
  EXPECT_TRUE(until([&] { return news.subscriptions("u1") == std::vector<std::string>{"2204"}; }));
  // An item without an ID never matches.
  auto noId = std::make_shared<ZNewsModel>();
  EXPECT_FALSE(ZRLModel::DelDY(noId));
}

// A list the server answered before a subscribe reached it (its reply held back until the
// subscribe is stored) still lists the topic, and the feed's id list names it; the same for
// an unsubscribe. Once the change is answered, a later list is the server's word alone.
TEST_F(ZRLModelTest, AListAnsweredBeforeAChangeReachedTheServerCarriesTheChange) {
  news.setSubscriptions("u1", {"101"});
  auto m = model();
  const size_t queries = count(kvxsim::kSimNewsQueryPath);
  std::string ids;
  {
    auto held = sim.httpRoutes().hold(kvxsim::kSimNewsQueryPath);
    m->updateDYArray_succ(nullptr, nullptr);
    ZRLModel::GetTopicIDsFromNetwork_succ(
        [&](bool, const ns::Dictionary& reply) { ids = KORDWEN::GetValueWithDict(reply, "topicIds"); }, nullptr);
    // Both lists answered ("101") and held; then the subscribe, stored by the server.
    ASSERT_TRUE(until([&] { return count(kvxsim::kSimNewsQueryPath) >= queries + 3; }));
    auto fresh = zrlTopic("2204");
    ZRLModel::AddDelDY(fresh);
    ASSERT_TRUE(until([&] { return news.subscriptions("u1").size() == 2; }));
    EXPECT_EQ(m->getDYIDs(), "2204,101");
  }
  settle(queries + 3);
  ASSERT_TRUE(until([&] { return !ids.empty(); }));
  EXPECT_EQ(m->getDYIDs(), "2204,101");
  EXPECT_EQ(ids, "2204,101");
  EXPECT_TRUE((*m->DYArray())[0]->isAdd());

  // The unsubscribe while a list with the topic is out: the topic stays gone.
  {
    auto held = sim.httpRoutes().hold(kvxsim::kSimNewsQueryPath);
    m->updateDYArray_succ(nullptr, nullptr);
    ASSERT_TRUE(until([&] { return count(kvxsim::kSimNewsQueryPath) >= queries + 4; }));
    auto leaving = zrlTopic("101", true);
    ZRLModel::AddDelDY(leaving);
    ASSERT_TRUE(until([&] { return news.subscriptions("u1") == std::vector<std::string>{"2204"}; }));
  }
  settle(queries + 4);
  EXPECT_EQ(m->getDYIDs(), "2204");

  // Both changes answered before the next list went: another device's change counts.
  news.setSubscriptions("u1", {"103"});
  auto o = run([&](ZNetSuccessBlock s, ZNetFailureBlock f) { m->updateDYArray_succ(s, f); });
  ASSERT_TRUE(o.success) << o.message;
  EXPECT_EQ(m->getDYIDs(), "103");
}

// A subscribe the server refuses while a list is out is not carried by that list.
TEST_F(ZRLModelTest, ARefusedChangeIsNotCarriedByAListOut) {
  news.setSubscriptions("u1", {"101"});
  auto m = model();
  const size_t queries = count(kvxsim::kSimNewsQueryPath);
  {
    auto held = sim.httpRoutes().hold(kvxsim::kSimNewsQueryPath);
    m->updateDYArray_succ(nullptr, nullptr);
    ASSERT_TRUE(until([&] { return count(kvxsim::kSimNewsQueryPath) >= queries + 1; }));
    auto bogus = zrlTopic("999");  // an id the service does not know
    ZRLModel::AddDelDY(bogus);
    EXPECT_EQ(m->getDYIDs(), "999,101");
    // The refusal's repair asks the list again (held too).
    ASSERT_TRUE(until([&] { return count(kvxsim::kSimNewsQueryPath) >= queries + 2; }));
  }
  settle(queries + 2);
  EXPECT_EQ(m->getDYIDs(), "101");
}

TEST_F(ZRLModelTest, TheFirstIdRequestSendsTwoRefreshesAndOneIdRequest) {
  news.setSubscriptions("u1", {"103", "2201"});
  auto o = run([](ZNetSuccessBlock s, ZNetFailureBlock f) { ZRLModel::GetTopicIDsFromNetwork_succ(s, f); });
  ASSERT_TRUE(o.success) << o.message;
  EXPECT_EQ(KORDWEN::GetValueWithDict(o.reply, "topicIds"), "103,2201");
  settle(3);
  auto queries = sim.httpRoutes().requests(kvxsim::kSimNewsQueryPath);
  ASSERT_EQ(queries.size(), 3u);
  size_t idRequests = 0;
  for (const auto& q : queries) idRequests += q.value("needExistSub") == "true";
  EXPECT_EQ(idRequests, 1u);
  EXPECT_EQ(ZRLModel::shareZRLModel()->getDYIDs(), "103,2201");
  // Later calls: one refresh and one id request each.
  run([](ZNetSuccessBlock s, ZNetFailureBlock f) { ZRLModel::GetTopicIDsFromNetwork_succ(s, f); });
  settle(5);
  EXPECT_EQ(count(kvxsim::kSimNewsQueryPath), 5u);
}

TEST_F(ZRLModelTest, ARefusedSubscribeIsTakenBackFromTheServersList) {
  news.setSubscriptions("u1", {"101"});
  auto m = model();
  // The service refuses an id it does not know.
  auto bogus = zrlTopic("999");
  EXPECT_TRUE(ZRLModel::AddDelDY(bogus));
  EXPECT_EQ(m->getDYIDs(), "999,101");
  EXPECT_TRUE(until([&] { return m->getDYIDs() == "101"; })) << m->getDYIDs();
  EXPECT_EQ(count(kvxsim::kSimNewsAddPath), 1u);

  // A failed unsubscribe comes back the same way, the server's list being all that counts
  // (an empty one too).
  news.script(kvxsim::kSimNewsDelPath, kvxsim::NewsFault::Status500);
  auto leaving = zrlTopic("101", true);
  EXPECT_TRUE(ZRLModel::AddDelDY(leaving));
  EXPECT_EQ(m->getDYIDs(), "");
  EXPECT_TRUE(until([&] { return m->getDYIDs() == "101"; })) << m->getDYIDs();
  EXPECT_EQ(news.subscriptions("u1"), std::vector<std::string>{"101"});

  news.script(kvxsim::kSimNewsDelPath, kvxsim::NewsFault::None);
  news.script(kvxsim::kSimNewsAddPath, kvxsim::NewsFault::NotJson);
  news.setSubscriptions("u1", {});
  m->setDYArray(std::make_shared<ZNewsModelArray>());
  auto lost = zrlTopic("102");
  ZRLModel::AddDelDY(lost);
  EXPECT_TRUE(until([&] { return m->DYArray()->empty(); }));
}

TEST_F(ZRLModelTest, WhenTheServerCannotBeAskedTheChangeIsUndone) {
  news.setSubscriptions("u1", {"101"});
  auto m = model();
  news.script(kvxsim::kSimNewsAddPath, kvxsim::NewsFault::Status500);
  news.script(kvxsim::kSimNewsDelPath, kvxsim::NewsFault::Status500);
  news.script(kvxsim::kSimNewsQueryPath, kvxsim::NewsFault::Status500);
  auto added = zrlTopic("102");
  ZRLModel::AddDelDY(added);
  EXPECT_EQ(m->getDYIDs(), "102,101");
  EXPECT_TRUE(until([&] { return m->getDYIDs() == "101"; })) << m->getDYIDs();
  EXPECT_FALSE(added->isAdd());
  auto removed = zrlTopic("101", true);
  ZRLModel::AddDelDY(removed);
  EXPECT_EQ(m->getDYIDs(), "");
  EXPECT_TRUE(until([&] { return m->getDYIDs() == "101"; })) << m->getDYIDs();
  EXPECT_TRUE(removed->isAdd());
}

TEST_F(ZRLModelTest, WithoutAStoredUserNothingIsSent) {
  KORDWEN::NSUserDefaults_SetObject_WithObject("", "ZK_SaveUIDKey");
  auto m = ZRLModel::shareZRLModel();
  auto refresh = run([&](ZNetSuccessBlock s, ZNetFailureBlock f) { m->updateDYArray_succ(s, f); });
  EXPECT_FALSE(refresh.success);
  EXPECT_EQ(refresh.message, "no user");
  EXPECT_FALSE(refresh.ranInsideCall);
  auto ids = run([](ZNetSuccessBlock s, ZNetFailureBlock f) { ZRLModel::GetTopicIDsFromNetwork_succ(s, f); });
  EXPECT_EQ(ids.message, "no user");
  EXPECT_EQ(ids.calls, 1);
  auto t = zrlTopic("101");
  EXPECT_TRUE(ZRLModel::AddDelDY(t));
  EXPECT_EQ(m->getDYIDs(), "101");
  // A request would be under way, or answered, once what the step queued has run.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  ASSERT_TRUE(gcd::runMainLoopUntil([] { return net::HttpClient::shared().runningCount() == 0; }, 10s));
  EXPECT_EQ(sim.httpRoutes().requestCount(), 0u);
}

}  // namespace
