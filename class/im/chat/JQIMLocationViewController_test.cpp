// The location screen on the platform's location stand-ins: a message's place with its pin
// and no locating, the own position found (twice) and sent with the map's middle band, send
// before a fix, a receiver that takes nothing, and a failed location.
#include "JQIMLocationViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMLayerUtils.h"
#include "JQIMMessage.h"
#include "JQIMPictureTestSupport_test.h"
#include "kits/Location.h"

namespace {

// Shanghai and a place next to it, with more digits than single precision keeps.
constexpr kits::Coordinate kFirst{31.2304567891, 121.4737012345};
// Both numbers differ from those of kFirst, so a fix that failed to replace the earlier one would
// show in either coordinate.
constexpr kits::Coordinate kSecond{31.2351234567, 121.4801234567};

// Plays the chat screen's part: it keeps what it accepts, so a test can look at the message after
// the location screen has gone.
class Receiver : public JQIMLocationViewControllerDelegate {
 public:
  // When false, sendLocation answers as the interface's default does, which is how a receiver
  // without the method looks to the screen.
  bool takes = true;
  std::vector<std::shared_ptr<JQIMLocationMessage>> sent;
  bool sendLocation(const std::shared_ptr<JQIMLocationMessage>& location) override {
    if (!takes) return false;
    sent.push_back(location);
    return true;
  }
};

// The area and the city carry the same name, so an address joined from the parts has it twice:
// "上海市上海市黄浦区南京东路".
kits::Placemark place(kits::Coordinate c, const char* street) {
  kits::Placemark p;
  p.coordinate = c;
  p.administrativeArea = "上海市";
  p.locality = "上海市";
  p.subLocality = "黄浦区";
  p.thoroughfare = street;
  return p;
}

class JQIMLocationScreenTest : public jqimpt::PictureScreen {
 protected:
  // The resets come first, so the permission and the two placemarks set below start from a known
  // state whatever an earlier test left.
  void SetUp() override {
    jqimpt::PictureScreen::SetUp();
    kits::LocationManager::resetForTesting();
    kits::Geocoder::resetForTesting();
    kits::LocationManager::setAuthorizationStatusForTesting(kits::AuthorizationStatus::WhenInUse);
    kits::Geocoder::addPlacemarkForTesting(place(kFirst, "南京东路"));
    kits::Geocoder::addPlacemarkForTesting(place(kSecond, "河南中路"));
    // A page beneath the location screen gives the pop somewhere to go and lets a test tell that
    // it happened.
    under = std::make_shared<ui::ViewController>();
    under->setTitle("聊天");
    nav = std::make_shared<ui::NavigationController>(under);
    ui::setRootViewController(*screen.window, nav);
    driver().settle();
  }
  void TearDown() override {
    kits::LocationManager::resetForTesting();
    kits::Geocoder::resetForTesting();
    jqimpt::PictureScreen::TearDown();
  }
  // The message is set before the push because the screen decides in loadView whether to show a
  // place or to locate. The receiver is held weakly by the screen, so the fixture's member is what
  // keeps it alive.
  std::shared_ptr<JQIMLocationViewController> push(const std::shared_ptr<JQIMLocationMessage>& msg) {
    auto s = std::make_shared<JQIMLocationViewController>();
    s->setLocation(msg);
    s->setDelegate(receiver);
    nav->pushViewController(s, true);
    driver().advance(0.6);
    driver().settle();
    return s;
  }
  // The map finds the user at c; its address comes from the geocoder.
  void fix(JQIMLocationViewController& s, kits::Coordinate c) {
    s.mapView()->setShowsUserLocation(true);
    s.mapView()->deliverUserLocationForTesting(c);
    driver().advance(0.1);
    driver().settle();
  }
  // The item is tested for null first: a screen that shows a message's place has no button on the
  // right.
  bool sendShown(JQIMLocationViewController& s) {
    auto item = s.navigationItem()->rightBarButtonItem();
    return item && item->title == "发送";
  }

  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
  ui::ViewControllerPtr under;
  std::shared_ptr<ui::NavigationController> nav;
};

// With a message given, loadView returns before the send button, the indicator and the start of
// locating, and the checks cover each of these.
TEST_F(JQIMLocationScreenTest, AMessagesPlaceShowsWithItsPinAndNoLocating) {
  auto msg = std::make_shared<JQIMLocationMessage>();
  msg->setAddress("上海市黄浦区南京东路");
  msg->setLatitude(kFirst.latitude);
  msg->setLongitude(kFirst.longitude);
  // The count is taken before the push and compared with itself afterwards, so the test does not
  // rely on it starting at zero.
  const int asked = kits::LocationManager::authorizationRequestsForTesting();
  auto s = push(msg);
  EXPECT_EQ(s->title(), "位置信息");
  EXPECT_FALSE(sendShown(*s));
  EXPECT_FALSE(driver().findByText("正在定位"));
  EXPECT_FALSE(s->layerUtils()->isShowing());
  EXPECT_FALSE(s->mapView()->showsUserLocation());
  EXPECT_FALSE(s->locationHelper()->locationManager());
  EXPECT_EQ(kits::LocationManager::authorizationRequestsForTesting(), asked);
  EXPECT_EQ(s->mapView()->frame(), s->view()->bounds());
  ASSERT_EQ(s->mapView()->annotations().size(), 1u);
  const auto pin = s->mapView()->annotations()[0];
  EXPECT_EQ(pin->coordinate(), kFirst);
  EXPECT_EQ(pin->title(), "上海市黄浦区南京东路");
  ASSERT_TRUE(s->mapView()->region());
  EXPECT_EQ(s->mapView()->region()->center, kFirst);
  EXPECT_EQ(s->mapView()->region()->latitudinalMeters, 250);
  EXPECT_EQ(s->mapView()->region()->longitudinalMeters, 250);
  driver().advance(1.2);
  driver().settle();
  EXPECT_EQ(s->mapView()->selectedAnnotation(), pin);
  jqimsb::writePng(driver(), "chat_location_message");
  // The pin stands in the middle of the map.
  const auto at = s->mapView()->pointForCoordinate(kFirst);
  // The point is optional, so its presence is asserted before it is read.
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, s->mapView()->bounds().midX(), 0.5);
  EXPECT_NEAR(at->y, s->mapView()->bounds().midY(), 0.5);
}

TEST_F(JQIMLocationScreenTest, TheOwnPlaceIsLocatedAndTheLastFixIsSentWithTheMapsMiddleBand) {
  auto s = push(nullptr);
  EXPECT_EQ(s->title(), "位置信息");
  ASSERT_TRUE(sendShown(*s));
  EXPECT_EQ(s->navigationItem()->rightBarButtonItem()->style, ui::BarButtonItemStyle::Bordered);
  EXPECT_TRUE(driver().findByText("正在定位"));
  EXPECT_TRUE(s->layerUtils()->isShowing());
  EXPECT_TRUE(s->mapView()->showsUserLocation());
  jqimsb::writePng(driver(), "chat_location_locating");
  // Send before a fix: the tip, nothing sent, the screen stays.
  driver().tap(driver().findByText("发送"));
  driver().settle();
  EXPECT_TRUE(driver().findByText("暂时无法获取位置信息"));
  EXPECT_TRUE(receiver->sent.empty());
  EXPECT_EQ(nav->topViewController(), s);
  // The tip lasts 2 seconds, so 2.5 is past its end.
  driver().advance(2.5);
  driver().settle();
  EXPECT_FALSE(driver().findByText("暂时无法获取位置信息"));
  // Two fixes: each replaces the last; the coordinates keep every digit.
  fix(*s, kFirst);
  EXPECT_FALSE(s->layerUtils()->isShowing());
  ASSERT_TRUE(s->location());
  EXPECT_EQ(s->location()->address(), "上海市上海市黄浦区南京东路");
  // Keeping the first message alive makes the pointer comparison below sound: its memory cannot be
  // reused for the second one.
  const auto first = s->location();
  fix(*s, kSecond);
  ASSERT_TRUE(s->location());
  EXPECT_NE(s->location(), first);
  // The comparison is exact on purpose. Near 121 neighbouring single-precision values lie about
  // 0.0000076 apart, so a detour through float would change these digits and fail here.
  EXPECT_EQ(s->location()->latitude(), kSecond.latitude);
  EXPECT_EQ(s->location()->longitude(), kSecond.longitude);
  EXPECT_EQ(s->location()->address(), "上海市上海市黄浦区河南中路");
  driver().advance(1.2);
  driver().settle();
  jqimsb::writePng(driver(), "chat_location_own");
  // The map as it shows, to compare the band with.
  const cg::Rect m = s->mapView()->bounds();
  // The whole map is drawn before the tap, since sending pops the screen. Scale 1 makes one pixel
  // one point, as in the bitmap made for the band.
  auto whole = s->mapView()->renderToBitmap(1);
  driver().tap(driver().findByText("发送"));
  driver().advance(0.6);
  driver().settle();
  ASSERT_EQ(receiver->sent.size(), 1u);
  const auto sent = receiver->sent[0];
  EXPECT_EQ(sent->latitude(), kSecond.latitude);
  EXPECT_EQ(sent->longitude(), kSecond.longitude);
  ASSERT_TRUE(sent->addressImage());
  const cg::Size band = sent->addressImage()->size();
  EXPECT_NEAR(band.width, m.width(), 0.5);
  EXPECT_NEAR(band.height, m.height() * 0.4, 0.5);
  // Row by row the band is the map from 20 % of its height down.
  auto bandBitmap = std::make_shared<cg::BitmapContext>(band, 1, true);
  bandBitmap->drawImage(*sent->addressImage(), cg::Rect(cg::Point(0, 0), band));
  int same = 0, rows = 0;
  // A grid of samples, 4 points clear of the band's top and bottom edges. On a 375-point width x
  // takes seven values, 10, 63 and so on up to 328.
  for (double y = 4; y < band.height - 4; y += 17) {
    for (double x = 10; x < band.width; x += 53) {
      ++rows;
      const cg::Pixel a = bandBitmap->pixelAt(static_cast<int>(x), static_cast<int>(y));
      // The band's row 0 is the map's row at 20 %: on a map 600 high, row 4 of the band is
      // compared with row 124.
      const cg::Pixel b = whole->pixelAt(static_cast<int>(x), static_cast<int>(y + m.height() * 0.2));
      // The comparison binds tighter than the assignment, so a sample adds 1 when its three
      // channel differences total less than 12: 3 + 4 + 4 counts, 4 + 4 + 4 does not.
      same += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 12;
    }
  }
  // More than nine tenths must match: of 70 samples at least 64. With no samples at all, 0 > 0
  // fails, so an empty band cannot pass.
  EXPECT_GT(same, rows * 9 / 10) << same << " of " << rows;
  // And the screen went back.
  EXPECT_EQ(nav->topViewController(), under);
}

// A refusal and a missing receiver take different exits in sendLocation, and both must leave the
// screen on top with its button still working.
TEST_F(JQIMLocationScreenTest, AReceiverThatTakesNothingLeavesTheScreenWhereItIs) {
  receiver->takes = false;
  auto s = push(nullptr);
  fix(*s, kFirst);
  driver().tap(driver().findByText("发送"));
  driver().advance(0.6);
  driver().settle();
  EXPECT_EQ(nav->topViewController(), s);
  // No receiver at all: the same.
  receiver.reset();
  // The fixture held the only lasting strong pointer, so the screen's weak one has expired and
  // this tap finds no delegate.
  driver().tap(driver().findByText("发送"));
  driver().advance(0.6);
  driver().settle();
  EXPECT_EQ(nav->topViewController(), s);
}

// The error's own text is not what the user sees; the tip carries the helper's wording.
TEST_F(JQIMLocationScreenTest, AFailedLocationSaysSoAtTheBottom) {
  auto s = push(nullptr);
  s->mapView()->failToLocateUserForTesting(kits::LocationError{0, "unknown location"});
  driver().settle();
  EXPECT_FALSE(s->layerUtils()->isShowing());
  auto* tip = driver().findByText("定位失败");
  ASSERT_TRUE(tip);
  EXPECT_GT(ui::TestDriver::screenCenter(tip).y, screen.window->bounds().height() / 2);
  driver().advance(2.5);
  driver().settle();
  EXPECT_FALSE(driver().findByText("定位失败"));
  // Leaving hides the indicator.
  auto again = push(nullptr);
  EXPECT_TRUE(again->layerUtils()->isShowing());
  // Popped without animation while still locating, so it is viewWillDisappear that has to hide the
  // indicator, not a fix or a failure.
  nav->popViewControllerAnimated(false);
  driver().settle();
  EXPECT_FALSE(again->layerUtils()->isShowing());
}

}  // namespace
