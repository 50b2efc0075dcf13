#include "JQIMLocationHelper.h"

#include <gtest/gtest.h>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace {

using namespace std::chrono_literals;

struct LocationHelperListener : JQIMLocationDelegate {
  std::vector<ns::Dictionary> found;
  std::vector<std::string> failed;
  void didReceiveUserLocation(const ns::Dictionary& d) override { found.push_back(d); }
  void didFailToLocateUserWithError(const std::string& m) override { failed.push_back(m); }
};

struct LocationFixture : ::testing::Test {
  gcd::TestClockScope clock;
  std::shared_ptr<LocationHelperListener> listener = std::make_shared<LocationHelperListener>();
  std::shared_ptr<JQIMLocationHelper> helper = JQIMLocationHelper::create();
  void SetUp() override {
    helper->setDelegate(listener);
    kits::Placemark p;
    p.coordinate = {31.2, 121.5};
    p.administrativeArea = "上海";
    p.locality = "上海市";
    p.subLocality = "浦东新区";
    p.thoroughfare = "世纪大道";
    kits::Geocoder::addPlacemarkForTesting(p);
  }
};

TEST_F(LocationFixture, SendingALocation) {
  auto map = helper->getMapView({0, 0, 320, 200});
  helper->startLocation();
  EXPECT_TRUE(map->showsUserLocation());
  EXPECT_EQ(helper->locationManager()->distanceFilter(), 1000);
  EXPECT_EQ(kits::LocationManager::authorizationRequestsForTesting(), 1);
  map->deliverUserLocationForTesting({31.2, 121.5});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->found.size() == 1; }, 2s));
  EXPECT_EQ(listener->found[0]["address"], ns::Value("上海上海市浦东新区世纪大道"));
  EXPECT_EQ(listener->found[0]["latitude"], ns::Value(31.2));
  EXPECT_EQ(map->annotations().size(), 1u);
  EXPECT_FALSE(map->showsUserLocation());
  EXPECT_EQ(map->region()->latitudinalMeters, 250);
  EXPECT_FALSE(map->selectedAnnotation());
  gcd::useTestClock().advance(1s);
  EXPECT_EQ(map->selectedAnnotation(), helper->myPoint());

  // A second address replaces the own-position mark.
  helper->getAddressByLatitude(31.2, 121.5);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->found.size() == 2; }, 2s));
  EXPECT_EQ(map->annotations().size(), 1u);
}

TEST_F(LocationFixture, FailuresReportOnce) {
  auto map = helper->getMapView({0, 0, 320, 200});
  helper->startLocation();
  map->failToLocateUserForTesting({0, "no fix"});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->failed.size() == 1; }, 2s));
  EXPECT_EQ(listener->failed[0], "定位失败");
  helper->getAddressByLatitude(0, 0);  // nothing known there
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->failed.size() == 2; }, 2s));
  EXPECT_TRUE(map->annotations().empty());
  EXPECT_TRUE(map->showsUserLocation());
}

TEST_F(LocationFixture, ALookupWhileAnotherRunsIsDropped) {
  helper->getMapView({0, 0, 320, 200});
  kits::Geocoder::setHoldForTesting(true);
  helper->getAddressByLatitude(31.2, 121.5);
  helper->getAddressByLatitude(31.2, 121.5);
  kits::Geocoder::releaseHeldForTesting();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->found.size() == 1; }, 2s));
  gcd::drainMainQueue();
  EXPECT_EQ(listener->found.size(), 1u);
}

TEST_F(LocationFixture, ShowingPlacesKeepsEachMark) {
  auto map = helper->getMapView({0, 0, 320, 200});
  helper->addAnnotation(1, 2, "A");
  helper->addAnnotation(3, 4, "B");
  EXPECT_EQ(map->annotations().size(), 2u);
  EXPECT_EQ(map->region()->center, (kits::Coordinate{3, 4}));
  gcd::useTestClock().advance(1s);
  EXPECT_EQ(map->selectedAnnotation()->title(), "B");
  EXPECT_FALSE(helper->myPoint());
}

}  // namespace
