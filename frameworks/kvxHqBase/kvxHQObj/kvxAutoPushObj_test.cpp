// The push subscription through the real quote channel against the simulator.
#include "kvxAutoPushObj.h"

#include <gtest/gtest.h>

#include "dispatch/Clock.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvx_test_queues.h"

using namespace qvtest;

namespace {

class Receiver : public ns::Object, public kvxAutoPushDelegate {
 public:
  std::vector<std::vector<std::string>> notices;
  int failures = 0;
  std::optional<bool> didReceiveAutoPushData(const std::vector<std::string>& items) override {
    notices.push_back(items);
    return true;
  }
  std::optional<bool> setAutoPushDataFailed() override {
    ++failures;
    kvxSetAutoPushFailedFlag(true);
    return true;
  }
};

}  // namespace

TEST(kvxAutoPushObj, ListTextOfSecuritiesAndDictionaries) {
  auto first = stock("A", 4354);
  first->setStockCommMode(4353);
  auto second = stock("B", 4354);
  second->setStockCommMode(0);
  EXPECT_EQ(kvxAutoPushObj::listText({ns::Value(first), ns::Value(second)}), "4353|A,4354|B");
  EXPECT_EQ(kvxAutoPushObj::listText({ns::Value(ns::Dictionary{{"Market", "4609"}, {"Code", "000001"}}), ns::Value(7)}),
            "4609|000001");
  EXPECT_EQ(kvxAutoPushObj::listText({}), "");
}

TEST_F(SimTest, PushSwitchOffSendsNothingButCancelStillForgets) {
  auto r = std::make_shared<Receiver>();
  auto push = kvxAutoPushObj::getShareInstance();
  push->setAutoPushDataWithString("4353|600001", r);
  push->cancelAutoPush(r);
  EXPECT_FALSE(push->delegate());
  EXPECT_EQ(push->nsLastData(), "");
  // A request after them on the same channel: once it is in, nothing else went out.
  ns::Dictionary probe{{"StockCode", "600001"}, {"Reqno", kvxMakeReqno(*push, 9)}};
  kvxMoblieStockComm::getSharehqInstance()->onSendDataAction("35", probe, false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 35));
  EXPECT_EQ(sim.requestCount(20253), 0u);
}

TEST_F(SimTest, SubscribesOnceEndedAndGetsNoticesSplitAtSemicolons) {
  kvxAutoPushSwitch.store(1);
  connectQuoteChannel();
  auto r = std::make_shared<Receiver>();
  auto push = kvxAutoPushObj::getShareInstance();
  push->setAutoPushDataWithString("4353|600001", r);
  push->setAutoPushDataWithString("4353|600001,4609|000001;", r);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20253));
  auto reqs = sim.requests(20253);
  EXPECT_EQ(reqs[0].fields.get("Grid").text(), "4353|600001;");
  EXPECT_EQ(reqs[1].fields.get("Grid").text(), "4353|600001,4609|000001;");
  EXPECT_EQ(push->nsLastData(), "4353|600001,4609|000001;");
  ASSERT_TRUE(until([&] { return views.lastSubscription() == "4353|600001,4609|000001;"; }));
  // The acknowledgement's empty "Grid" is no notice: the acknowledgements come before the
  // first push on the same connection, so the first notice below is the push's own.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_TRUE(r->notices.empty());

  market.setTime({20170322, 10, 40});
  ASSERT_EQ(views.pushMoves(), 1u);
  ASSERT_TRUE(until([&] { return r->notices.size() == 1; }));
  EXPECT_EQ(r->notices[0], (std::vector<std::string>{"4353|600001", "4609|000001", ""}));
  EXPECT_EQ(views.pushMoves(), 0u);  // nothing moved since
}

TEST_F(SimTest, RefusalTurnsPushedViewsBackToTheTickUntilAccepted) {
  kvxAutoPushSwitch.store(1);
  views.setRefusePush(true);
  auto view = kvxHqBaseView::create(cg::Rect(0, 0, 10, 10));
  auto push = kvxAutoPushObj::getShareInstance();
  push->setAutoPushDataWithString("4353|600001", view);
  ASSERT_TRUE(until([] { return kvxAutoPushFailed(); }));
  views.setRefusePush(false);
  push->setAutoPushDataWithString("4353|600001", view);
  ASSERT_TRUE(until([] { return !kvxAutoPushFailed(); }));
}

TEST_F(SimTest, ReconnectionResendsTheLastListAlsoWhenEmpty) {
  kvxAutoPushSwitch.store(1);
  connectQuoteChannel();
  auto r = std::make_shared<Receiver>();
  auto push = kvxAutoPushObj::getShareInstance();
  push->setAutoPushDataWithString("4353|600001", r);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20253));
  for (const char* want : {"4353|600001;", ""}) {
    size_t before = sim.requestCount(20253);
    size_t connections = sim.connectionCount();
    sim.closeConnections();  // the channel connects again by itself, at most once a second
    ASSERT_TRUE(until([&] {
      screen.driver.advance(0.25);  // of the test clock, on which the next attempt waits
      return sim.connectionCount() > connections;
    }));
    ASSERT_TRUE(until([&] { return sim.requestCount(20253) > before; }));
    EXPECT_EQ(sim.requests(20253).back().fields.get("Grid").text(), want);
    push->setAutoPushDataWithString("", r);
    ASSERT_TRUE(sim.waitForRequests(before + 2, 10s, 20253));
  }
}

// The demo market pushes at each turn of its clock's minute what moved, and nothing while it
// rests: through lunch the morning's close stands until 13:01 trades.
TEST_F(SimTest, NoticesAtEachTradedMinuteOfTheMarketClockNoneWhileItRests) {
  kvxAutoPushSwitch.store(1);
  screen.clock->setNow(*gcd::parseClockMoment("2026-12-28T11:28:30"));  // a Monday, Beijing time
  market.followWallClock();
  views.pushEachMinute();
  connectQuoteChannel();
  auto r = std::make_shared<Receiver>();
  // The detail screen's list: the code first, then the mode.
  kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString("600001|4353", r);
  ASSERT_TRUE(until([&] { return views.lastSubscription() == "600001|4353;"; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  const std::vector<std::string> notice{"600001|4353", ""};
  for (int minute : {29, 30}) {
    SCOPED_TRACE(minute);
    const size_t before = r->notices.size();
    screen.clock->advance(minute == 29 ? 30s : 60s);
    ASSERT_TRUE(until([&] { return r->notices.size() == before + 1; }));
    EXPECT_EQ(r->notices.back(), notice);
  }
  screen.clock->advance(std::chrono::minutes(90));  // 13:00: the morning's close still
  // A frame pushed after the lunch's minutes arrives after any notice they sent.
  sim.push(20253, kvxsim::Answer::reply({{"Grid", "marker;"}}), sim.requests(20253).back().reqno);
  ASSERT_TRUE(until([&] { return !r->notices.empty() && r->notices.back().front() == "marker"; }));
  EXPECT_EQ(r->notices.size(), 3u);
  screen.clock->advance(60s);  // 13:01 trades
  ASSERT_TRUE(until([&] { return r->notices.size() == 4; }));
  EXPECT_EQ(r->notices.back(), notice);
}
