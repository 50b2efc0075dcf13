/*
 * Checks that location reports reach the right delegates and that permission questions are
 * counted, answered and reported. A Recorder collects what it is told, and pump() must run before
 * its lists are read because the reports arrive as main-queue blocks. The settings are shared by
 * the process, so each test starts by resetting them.
 */
#include "Location.h"

#include <gtest/gtest.h>

#include "dispatch/Queue.h"
#include "kvx_test_queues.h"

namespace {

// Appends each report in arrival order, so a test can compare whole lists and notice extra or
// repeated reports.
struct Recorder : dev::LocationManagerDelegate {
  std::vector<dev::Location> fixes;
  std::vector<int64_t> errors;
  std::vector<dev::AuthorizationStatus> changes;
  void didUpdateLocations(dev::LocationManager&, const std::vector<dev::Location>& l) override {
    fixes.insert(fixes.end(), l.begin(), l.end());
  }
  void didFailWithError(dev::LocationManager&, int64_t code) override { errors.push_back(code); }
  void didChangeAuthorizationStatus(dev::LocationManager&, dev::AuthorizationStatus s) override {
    changes.push_back(s);
  }
};

// The reports are put on the main queue: all of them have arrived once it has caught up.
void pump() { ASSERT_TRUE(kvx::testing::mainQueueCaughtUp()); }

TEST(LocationManager, ReportsGoToUpdatingManagersOnly) {
  dev::LocationManager::resetForTests();
  auto rec = std::make_shared<Recorder>();
  auto on = dev::LocationManager::make(), off = dev::LocationManager::make();
  on->setDelegate(rec);
  // Both managers share one recorder: a report through the idle one would make two fixes instead
  // of one.
  off->setDelegate(rec);
  on->startUpdatingLocation();
  dev::LocationManager::deliverLocation({31.2, 121.4, 3});
  dev::LocationManager::deliverError(dev::kLocationErrorNetwork);
  pump();
  ASSERT_EQ(rec->fixes.size(), 1u);
  EXPECT_DOUBLE_EQ(rec->fixes[0].longitude, 121.4);
  EXPECT_EQ(rec->errors, (std::vector<int64_t>{dev::kLocationErrorNetwork}));
  on->stopUpdatingLocation();
  // Stopped before this delivery, the manager is not collected at all, so the count stays at 1.
  dev::LocationManager::deliverLocation({0, 0, 0});
  pump();
  EXPECT_EQ(rec->fixes.size(), 1u);
}

TEST(LocationManager, QuestionsAndDeniedUpdates) {
  dev::LocationManager::resetForTests();
  auto rec = std::make_shared<Recorder>();
  auto m = dev::LocationManager::make();
  m->setDelegate(rec);
  m->requestAlwaysAuthorization();  // no answer configured: the question stays open
  EXPECT_EQ(dev::LocationManager::authorizationStatus(), dev::AuthorizationStatus::NotDetermined);
  dev::LocationManager::setAuthorizationAnswer(dev::AuthorizationStatus::Denied);
  // The status is still undetermined, so starting posts no error; the single Denied error expected
  // below comes from the answered question.
  m->startUpdatingLocation();
  m->requestWhenInUseAuthorization();
  m->requestWhenInUseAuthorization();  // decided: not asked again
  // The open question counts 1, the answered one 2, and the third call returns before counting.
  EXPECT_EQ(dev::LocationManager::authorizationRequestCount(), 2);
  EXPECT_EQ(dev::LocationManager::lastAuthorizationRequest(), dev::AuthorizationRequest::WhenInUse);
  pump();
  EXPECT_EQ(rec->changes, (std::vector<dev::AuthorizationStatus>{dev::AuthorizationStatus::Denied}));
  EXPECT_EQ(rec->errors, (std::vector<int64_t>{dev::kLocationErrorDenied}));
  dev::LocationManager::resetForTests();
}

}  // namespace
