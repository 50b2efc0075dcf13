// The topic service against the HTTP test server and a real broker (mosquitto).
#include "JQMqttService.h"

#include <gtest/gtest.h>

#include "JQIMHttpTestSupport_test.h"
#include "JQMqttManager.h"
#include "MosquittoTestServer.h"

namespace {

// Each test gets its own fixture and so a new service, while the channel behind
// JQMqttManager::shareInstance is shared by the tests and has to be put back in TearDown.
class JQMqttServiceTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    JQMqttManager::setMqttUser("mq-user");
  }
  // Logs out only when this test connected, so that the next one starts with an unconnected
  // channel. The wait is needed because the handler writes to a local variable by reference.
  void TearDown() override {
    if (!connected) return;
    bool out = false;
    JQMqttManager::shareInstance()->loginOut([&](const mqtt::ErrorRef&) { out = true; });
    waitFor([&] { return out; });
  }
  // The channel connected to the test broker (its user name stays "mq-user").
  void connectChannel() {
    broker = mqtt::MosquittoTestServer::shared();
    if (!broker->running()) broker->start();
    // GTEST_SKIP leaves only this helper, which is why the tests check IsSkipped right after
    // calling it.
    if (!broker->running()) GTEST_SKIP() << broker->lastError();
    configure("<item key='mqttUrl' value='127.0.0.1:" + std::to_string(broker->port()) + "'/>");
    bool done = false;
    mqtt::ErrorRef error;
    JQMqttManager::shareInstance()->loginWithClientId(mqtt::MosquittoTestServer::freshClientId("kvx-topics"),
                                                      [&](const mqtt::ErrorRef& e) {
                                                        done = true;
                                                        error = e;
                                                      });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_FALSE(error);
    // Set only after a login without error; otherwise TearDown would log out of a channel that
    // never connected.
    connected = true;
    // Set again after the login, so the "username" the tests expect does not depend on what the
    // login stored.
    JQMqttManager::setMqttUser("mq-user");
  }
  static JQMqttTopicInfoRef topic(const std::string& id, const std::string& name, bool isSub) {
    auto t = std::make_shared<JQMqttTopicInfo>();
    t->topicId = id;
    t->topic = name;
    t->isSub = isSub;
    return t;
  }

  mqtt::MosquittoTestServer* broker = nullptr;
  bool connected = false;
  // Made with make_shared because the channel step calls self(), which needs a shared owner.
  std::shared_ptr<JQMqttService> service = std::make_shared<JQMqttService>();
};

// parseResult is static and works on the reply alone, so this test needs neither server nor
// broker. The three rows cover a missing "status", "0" and "1".
TEST(JQMqttTopicRows, ARowBecomesARecord) {
  JQIMResultVo reply;
  reply.errorNo = 0;
  reply.results = ns::Value(ns::Array{
      ns::Dictionary{{"id", "1"}, {"topic", "a"}, {"name", "A"}},
      ns::Dictionary{{"id", "2"}, {"topic", "b"}, {"status", "0"}},
      ns::Dictionary{{"id", "3"}, {"topic", "c"}, {"status", "1"}},
  });
  auto rows = JQMqttService::parseResult(reply);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->topicId, "1");
  EXPECT_EQ(rows[0]->topic, "a");
  EXPECT_EQ(rows[0]->name, "A");
  EXPECT_TRUE(rows[0]->isSub);  // no "status": followed
  EXPECT_FALSE(rows[1]->isSub);
  EXPECT_FALSE(rows[1]->name);
  EXPECT_TRUE(rows[2]->isSub);
}

TEST_F(JQMqttServiceTest, TopicListsBecomeRecordsOnlyOnSuccess) {
  // The script maps a function number to its reply. One list succeeds and the other fails with -5,
  // so both branches of requestTopics run in one test.
  sim->script("{\"1003602\":" + jqimHttpReply(ns::Array{ns::Dictionary{{"id", "9"}, {"topic", "news"}}}) +
              ",\"1003601\":" + jqimHttpReply(ns::Array{ns::Dictionary{{"id", "8"}}}, "-5") + "}");
  std::optional<JQIMResultVo> all, unsub;
  service->requestAllTopics([&](const JQIMResultVo& r) { all = r; });
  service->requestUnSubTopics([&](const JQIMResultVo& r) { unsub = r; });
  // Waits for both answers together, so the test does not depend on which comes first.
  ASSERT_TRUE(waitFor([&] { return all && unsub; }));
  ASSERT_EQ(all->errorNo, 0);
  auto topics = JQMqttService::topicsOf(*all);
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0]->topic, "news");
  EXPECT_EQ(unsub->errorNo, -5);
  ASSERT_EQ(unsub->rows().size(), 1u);
  EXPECT_TRUE(unsub->rows()[0].isDictionary());  // untouched
  auto seen = sim->requests("/fn");
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& r : seen) EXPECT_EQ(r.fields()["username"], "mq-user");
}

TEST_F(JQMqttServiceTest, ModifyTopicsSendsEachRecordsState) {
  sim->script("{\"1003604\":" + jqimHttpReply({}) + "}");
  std::optional<JQIMResultVo> r;
  // One record is on and one is off, which shows that every record's own state is sent and not one
  // value for the list.
  service->modifyTopics({topic("1", "a", true), topic("2", "b", false)}, [&](const JQIMResultVo& v) { r = v; });
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  EXPECT_EQ(r->errorNo, 0);
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1003604");
  // Parsed back and compared as values, so the check does not depend on how the JSON text is laid
  // out.
  auto params = ns::parseJson(f["params"]);
  ASSERT_TRUE(params);
  EXPECT_EQ(*params.value, ns::Value(ns::Array{ns::Dictionary{{"id", "1"}, {"status", "1"}},
                                               ns::Dictionary{{"id", "2"}, {"status", "0"}}}));
}

TEST_F(JQMqttServiceTest, EmptyListsAndEmptyTopicNamesAskNobody) {
  std::optional<JQIMResultVo> empty, noName;
  service->subscribeTopics({}, [&](const JQIMResultVo& r) { empty = r; });
  // No wait here: the empty list must have answered before subscribeTopics returned. The empty
  // name below goes through the channel, so its answer is waited for.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->errorNo, 0);
  service->subscribeTopic("5", "", [&](const JQIMResultVo& r) { noName = r; });
  ASSERT_TRUE(waitFor([&] { return noName.has_value(); }));
  EXPECT_EQ(noName->errorNo, -1);
  EXPECT_EQ(noName->errorInfo, "主题不能为空");
  // Finding no request proves something only after outstanding work has had its turn, hence this
  // wait before the list is read.
  ASSERT_TRUE(answersHandled());
  EXPECT_TRUE(sim->requests("/fn").empty());
}

TEST_F(JQMqttServiceTest, ASubscriptionWaitsForTheChannelsConnection) {
  sim->script("{\"1003603\":" + jqimHttpReply({}) + "}");
  std::optional<JQIMResultVo> r;
  service->subscribeTopic("7", "kvx/topic/7", [&](const JQIMResultVo& v) { r = v; });
  // The channel answers on the main queue in the order asked: once a later refusal is here,
  // an answer to the kept subscription would have come, and its request gone out, before it.
  bool later = false;
  // An empty map is refused without a connection, so this call gets an answer although the channel
  // is down.
  JQMqttManager::shareInstance()->subscriptionsTopics({}, [&](const mqtt::ErrorRef&, const std::vector<int>&) { later = true; });
  ASSERT_TRUE(waitFor([&] { return later; }));
  ASSERT_TRUE(answersHandled());
  EXPECT_FALSE(r);
  EXPECT_TRUE(sim->requests("/fn").empty());
  // Connecting releases the kept subscription; only its answer triggers the server request checked
  // below.
  connectChannel();
  if (IsSkipped()) return;
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  EXPECT_EQ(r->errorNo, 0);
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1003603");
  EXPECT_EQ(f["id"], "7");
  EXPECT_EQ(f["status"], "1");
  EXPECT_EQ(f["username"], "mq-user");
}

TEST_F(JQMqttServiceTest, UnsubscribingAConnectedChannelRecordsTheChoice) {
  connectChannel();
  if (IsSkipped()) return;
  sim->script("{\"1003603\":" + jqimHttpReply({}) + ",\"1003604\":" + jqimHttpReply({}) + "}");
  std::optional<JQIMResultVo> sub, unsub;
  // The list form records its choice with 1003604 and the single form below with 1003603, so both
  // replies are scripted. lastFields is read after each callback, before the next call adds a
  // request.
  service->subscribeTopics({topic("1", "kvx/t/1", true), topic("2", "kvx/t/2", true)},
                           [&](const JQIMResultVo& v) { sub = v; });
  ASSERT_TRUE(waitFor([&] { return sub.has_value(); }));
  EXPECT_EQ(sub->errorNo, 0);
  EXPECT_EQ(lastFields()["funcNo"], "1003604");
  service->unSubscribeTopic("1", "kvx/t/1", [&](const JQIMResultVo& v) { unsub = v; });
  ASSERT_TRUE(waitFor([&] { return unsub.has_value(); }));
  EXPECT_EQ(unsub->errorNo, 0);
  EXPECT_EQ(lastFields()["status"], "0");
}

TEST_F(JQMqttServiceTest, AServiceGoneBeforeTheChannelAnswersSkipsTheServerStep) {
  bool called = false;
  service->subscribeTopic("7", "kvx/topic/gone", [&](const JQIMResultVo&) { called = true; });
  // Drops the only strong reference while the subscription still waits in the channel, so the weak
  // pointer in afterChannel can no longer be locked.
  service.reset();
  connectChannel();
  if (IsSkipped()) return;
  // The kept subscription goes out on the connect; the broker answers in order, so once a
  // later subscription is answered the kept one's answer has been handled too.
  bool later = false;
  // Asked of the manager directly, since the service is gone. The map must not be empty here: a
  // refusal would come without the broker and prove nothing about the order of its answers.
  JQMqttManager::shareInstance()->subscriptionsTopics({{"kvx/topic/after", 1}},
                                                      [&](const mqtt::ErrorRef&, const std::vector<int>&) { later = true; });
  ASSERT_TRUE(waitFor([&] { return later; }));
  ASSERT_TRUE(answersHandled());
  EXPECT_FALSE(called);
  EXPECT_TRUE(sim->requests("/fn").empty());
}

}  // namespace
