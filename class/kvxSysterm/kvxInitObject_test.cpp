/*
 * Runs the start-up steps against a simulated server and reads nInitStep to see how far they came.
 * Function 20190 is the menu request; ignoring it keeps the object in step 3, so a time-out or a
 * failure can be tried there. Step 7 is the end.
 */
#include "kvxInitObject.h"

#include "kvxAppObjTestSupport_test.h"

namespace {

using namespace apptest;

struct InitObjectTest : AppFixture {};

TEST_F(InitObjectTest, WithoutBalancingTheStepsRunToTheHandOver) {
  auto init = std::make_shared<kvxInitObject>();
  init->OpenInit(false);  // straight to the connect step
  // Step 3 is reached inside OpenInit itself; the end needs the server's answer.
  EXPECT_EQ(init->nInitStep(), 3);
  EXPECT_TRUE(KVXAppObj::getShareInstance()->getInitFlag());
  ASSERT_TRUE(until([&] { return init->nInitStep() == 7; }));
  EXPECT_EQ(sim.requestCount(20190), 1u);
  EXPECT_FALSE(KVXAppObj::getShareInstance()->getInitFlag());
}

TEST_F(InitObjectTest, ALateMenuAnswerChangesNothing) {
  sim.onFunction(20190, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto init = std::make_shared<kvxInitObject>();
  init->OpenInit(false, false);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 20190));
  screen.driver.advance(9.9);
  EXPECT_EQ(init->nInitStep(), 3);
  // 9.9 and 0.2 make 10.1 seconds, just past the limit.
  screen.driver.advance(0.2);  // the 10 s time-out: on to the end, without the menu
  EXPECT_EQ(init->nInitStep(), 7);
  EXPECT_FALSE(KVXAppObj::getShareInstance()->getInitFlag());
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXOnInitReportMarketInfo"));
  // The late answer is ignored because the step is no longer 3.
  EXPECT_EQ(init->nInitStep(), 7);
  EXPECT_EQ(sim.requestCount(20190), 1u);  // tried once
}

TEST_F(InitObjectTest, AQuoteChannelFailureEndsTheMenuStep) {
  sim.onFunction(20190, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto init = std::make_shared<kvxInitObject>();
  init->OpenInit(false, false);
  ASSERT_EQ(init->nInitStep(), 3);
  // The balancing channel's failure is its own business.
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXSysOnConnectFail_8"));
  EXPECT_EQ(init->nInitStep(), 3);
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXSysOnConnectFail_1"));
  // The steps after the menu send no requests, so the end comes within this one notification.
  EXPECT_EQ(init->nInitStep(), 7);
}

}  // namespace
