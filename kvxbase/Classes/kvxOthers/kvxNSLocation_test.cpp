#include "kvxNSLocation.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Plist.h"
#include "kvxTestBundle.h"
#include "kvx_test_queues.h"

namespace {

using dev::AuthorizationRequest;
using dev::AuthorizationStatus;
using dev::LocationManager;

const bool kNSLocationReset = gcd::registerTestReset("location device", [] { dev::resetForTests(); });

struct LocationFixture : ::testing::Test {
  gcd::TestClockScope clock;
  kvx::testing::TestBundle bundle;
  std::vector<std::pair<std::string, std::string>> fixes;
  LocationFixture() {
    EXPECT_TRUE(kNSLocationReset);
    dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "10.3"; });
  }
  void info(const ns::Dictionary& d) {
    ASSERT_TRUE(ns::writePlistFile((bundle.root() / "Info.plist").string(), ns::Value(d), ns::PlistFormat::Xml, true));
    ns::Bundle::resetForTests();
  }
  kvxNSLocation::FinishBlock recorder() {
    return [this](const std::string& x, const std::string& y) { fixes.emplace_back(x, y); };
  }
  // The fixes are put on the main queue: all of them have arrived once it has caught up.
  static void pump() { ASSERT_TRUE(kvx::testing::mainQueueCaughtUp()); }
};

TEST_F(LocationFixture, OneFixPerCycleAsSixDecimalTexts) {
  info({{"NSLocationWhenInUseUsageDescription", ns::Value("to find branches")}});
  LocationManager::setAuthorizationAnswer(AuthorizationStatus::AuthorizedWhenInUse);
  auto loc = kvxNSLocation::getShareInstance();
  ASSERT_NE(loc->LocationManager(), nullptr);
  EXPECT_EQ(loc->LocationManager()->desiredAccuracy, dev::kLocationAccuracyNearestTenMeters);
  EXPECT_EQ(LocationManager::lastAuthorizationRequest(), AuthorizationRequest::WhenInUse);
  // Asking for the right starts nothing.
  EXPECT_FALSE(loc->LocationManager()->isUpdatingLocation());
  loc->getLocation(recorder());
  LocationManager::deliverLocation({31.25, 121.5, 4});
  LocationManager::deliverLocation({0, 0, 0});
  pump();
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes[0], (std::pair<std::string, std::string>{"121.500000", "31.250000"}));
  EXPECT_TRUE(loc->bGetOk());
  EXPECT_EQ(loc->strGpsX(), "121.500000");
  EXPECT_FALSE(loc->LocationManager()->isUpdatingLocation());

  // Fetching the service again clears the fix: it reaches callers only through the block.
  auto again = kvxNSLocation::getShareClass();
  EXPECT_EQ(again, loc);
  EXPECT_FALSE(again->bGetOk());
  EXPECT_EQ(again->strGpsX(), "");
  EXPECT_EQ(again->strGpsY(), "");
  EXPECT_EQ(LocationManager::managerCount(), 1u);
}

TEST_F(LocationFixture, ServicesOffAnswersAtOnceWithEmptyTexts) {
  LocationManager::setLocationServicesEnabled(false);
  auto loc = kvxNSLocation::getShareInstance();
  EXPECT_EQ(loc->LocationManager(), nullptr);
  loc->getLocation(recorder());
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes[0], (std::pair<std::string, std::string>{"", ""}));
  EXPECT_EQ(LocationManager::managerCount(), 0u);
}

TEST_F(LocationFixture, DeniedRightEndsTheCycleWithEmptyTexts) {
  info({{"NSLocationAlwaysUsageDescription", ns::Value("always")}});
  LocationManager::setAuthorizationAnswer(AuthorizationStatus::Denied);
  auto loc = kvxNSLocation::getShareInstance();
  EXPECT_EQ(LocationManager::lastAuthorizationRequest(), AuthorizationRequest::Always);
  loc->getLocation(recorder());
  pump();
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes[0].first, "");
  EXPECT_FALSE(loc->bGetOk());
  EXPECT_TRUE(loc->isFinish());
  // Later reports of the ended cycle are ignored.
  loc->LocationManager()->startUpdatingLocation();
  LocationManager::deliverLocation({1, 2, 3});
  pump();
  EXPECT_EQ(fixes.size(), 1u);
}

TEST_F(LocationFixture, ErrorsEndTheCycle) {
  for (int64_t code : {0, 2, 9}) {
    fixes.clear();
    LocationManager::setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto loc = kvxNSLocation::getShareInstance();
    loc->getLocation(recorder());
    LocationManager::deliverError(code);
    LocationManager::deliverError(code);
    pump();
    ASSERT_EQ(fixes.size(), 1u) << code;
    EXPECT_FALSE(loc->bGetOk());
  }
}

TEST_F(LocationFixture, OlderSystemsStartUpdatingWithoutAsking) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "7.1"; });
  info({{"NSLocationWhenInUseUsageDescription", ns::Value("x")}});
  auto loc = kvxNSLocation::getShareInstance();
  EXPECT_TRUE(loc->LocationManager()->isUpdatingLocation());
  EXPECT_EQ(LocationManager::authorizationRequestCount(), 0);
}

TEST_F(LocationFixture, NoDescriptionMeansNoQuestionAndTipsFlagIsCleared) {
  auto loc = kvxNSLocation::getShareInstance();
  EXPECT_EQ(LocationManager::authorizationRequestCount(), 0);
  loc->setBHiddenTips(true);
  EXPECT_FALSE(kvxNSLocation::getShareInstance()->bHiddenTips());
}

}  // namespace
