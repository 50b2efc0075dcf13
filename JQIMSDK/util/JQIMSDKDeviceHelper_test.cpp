/*
 * Exercises the device, colour, view-controller and XML helpers against simulated platform state.
 * Each test first puts facts into the fakes (machine id, radio technology, location, stored
 * values, window tree), then calls a static helper and compares its answer. That state is shared
 * by the process, so the order of calls inside a test matters, and a reset callback is registered
 * for part of it. The location tests are asynchronous and run the main loop until the stored
 * result appears.
 */
#include "JQIMSDKDeviceHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "JQIMCacheHelper.h"
#include "JQIMColorHelper.h"
#include "JQIMUIHelper.h"
#include "JQIMXmlHelper.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "net/Reachability.h"
#include "net/Telephony.h"
#include "ui/Window.h"
#include "kvx_testing.h"

namespace {

// Initialising this constant registers the callback, so no test has to call it. It covers the
// reachability status, the radio technology and the application's window state, all of which the
// tests below change.
const bool kSDKDeviceHelperReset = kvx::testing::registerReset("JQIMUtil.device", [] {
  net::Reachability::resetForTesting();
  net::resetTelephonyForTesting();
  ui::Application::resetForTests();
});

// An id in the model table gives a marketing name, while an unlisted one comes back unchanged, as
// "iPhone10,3" does. Without an argument the machine fact of the device is looked up instead, so
// "iPhone9,1" has to be set before that call.
TEST(JQIMSDKDeviceHelper, FixedAnswersAndModelNames) {
  EXPECT_EQ(JQIMSDKDeviceHelper::deviceType(), "ios");
  EXPECT_EQ(JQIMSDKDeviceHelper::sdkVersion(), "34");
  struct Case {
    const char* id;
    const char* name;
  } cases[] = {{"iPhone7,1", "iPhone 6 Plus"}, {"iPhone7,2", "iPhone 6"}, {"x86_64", "iPhone Simulator"},
               {"iPod3,1", "iPod Touch 3G"},   {"iPad2,6", "iPad Mini 1G"}, {"iPhone10,3", "iPhone10,3"}};
  for (const auto& c : cases) EXPECT_EQ(JQIMSDKDeviceHelper::iphoneType(c.id), c.name) << c.id;
  dev::modifyFacts([](dev::DeviceFacts& f) { f.machine = "iPhone9,1"; });
  EXPECT_EQ(JQIMSDKDeviceHelper::iphoneType(), "iPhone 7");
}

// The rows pin which source wins. On Wi-Fi the radio technology is ignored, so LTE still gives
// "WIFI". On a cellular status the technology decides, even against the status: ReachableVia4G
// with Edge gives "2G". A cellular status with no technology at all is expected to give "WIFI".
TEST(JQIMSDKDeviceHelper, NetworkTypes) {
  struct Case {
    int64_t status;
    const char* tech;
    const char* type;
  } cases[] = {{net::NotReachable, "", "未知"},
               {net::ReachableViaWiFi, net::kRadioAccessTechnologyLTE, "WIFI"},
               {net::ReachableViaWWAN, net::kRadioAccessTechnologyLTE, "4G"},
               {net::ReachableVia4G, net::kRadioAccessTechnologyEdge, "2G"},
               {net::ReachableViaWWAN, net::kRadioAccessTechnologyGPRS, "2G"},
               {net::ReachableViaWWAN, net::kRadioAccessTechnologyWCDMA, "3G"},
               {net::ReachableViaWWAN, "", "WIFI"}};
  for (const auto& c : cases) {
    net::Reachability::setStatusForTesting(c.status);
    net::setCurrentRadioAccessTechnology(c.tech);
    EXPECT_EQ(JQIMSDKDeviceHelper::getNetWorkType(), c.type) << c.status << " " << c.tech;
  }
}

// The same six bytes appear in two forms: joined for getMacAddress and hyphenated for deviceId.
// The system version selects the source of deviceId: 6.1 uses the hardware address, 10.3 the
// vendor identifier. The address of en0 stays set in the second half, which shows that the version
// makes the difference.
TEST(JQIMSDKDeviceHelper, HardwareAddressAndDeviceId) {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.hardwareAddresses["en0"] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    f.systemVersion = "6.1";
  });
  EXPECT_EQ(JQIMSDKDeviceHelper::getMacAddress(), "0A1B2C3D4E5F");
  EXPECT_EQ(JQIMSDKDeviceHelper::deviceId(), "0A-1B-2C-3D-4E-5F");
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.systemVersion = "10.3";
    f.identifierForVendor = "A1B2C3D4-0000-0000-0000-000000000000";
  });
  EXPECT_EQ(JQIMSDKDeviceHelper::deviceId(), "A1B2C3D4-0000-0000-0000-000000000000");
}

// Follows one position from request to storage. Permission and placemark must be in place before
// getLoc and the delivery, because the address is looked up from the delivered coordinate.
TEST(JQIMSDKDeviceHelper, OneFixIsStoredWithItsAddress) {
  kits::LocationManager::setAuthorizationStatusForTesting(kits::AuthorizationStatus::Always);
  kits::Placemark p;
  p.coordinate = {31.2, 121.5};
  p.locality = "上海市";
  p.thoroughfare = "世纪大道";
  kits::Geocoder::addPlacemarkForTesting(p);
  // Nothing may be stored yet, otherwise the later checks could pass on an old value.
  EXPECT_FALSE(JQIMSDKDeviceHelper::longitude());
  JQIMSDKDeviceHelper::getLoc();
  auto manager = JQIMSDKDeviceHelper::instance()->lManager();
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->isUpdating());
  EXPECT_EQ(manager->desiredAccuracy(), 100);
  kits::LocationManager::deliverLocationForTesting({31.2, 121.5});
  // The address arrives after the delivery call has returned, so the test runs the main loop until
  // the city is there, for at most five seconds. ASSERT stops the test on a timeout, before the
  // dependent checks.
  ASSERT_TRUE(gcd::runMainLoopUntil([] { return JQIMSDKDeviceHelper::addressCity().has_value(); },
                                    std::chrono::seconds(5)));
  // Coordinates are kept as text with six decimals, so 121.5 becomes "121.500000". The address
  // name is the locality followed directly by the street.
  EXPECT_EQ(JQIMSDKDeviceHelper::longitude(), "121.500000");
  EXPECT_EQ(JQIMSDKDeviceHelper::latitude(), "31.200000");
  EXPECT_EQ(JQIMSDKDeviceHelper::addressName(), "上海市世纪大道");
  EXPECT_EQ(JQIMSDKDeviceHelper::addressCity(), "上海市");
  // Updating ends after the first fix, though the manager itself is still held here.
  EXPECT_FALSE(manager->isUpdating());
}

// No placemark is registered for this coordinate, so the lookup finds nothing. The position must
// be stored all the same, which is why the wait is on the longitude and not on the city.
TEST(JQIMSDKDeviceHelper, NoAddressStoresOnlyThePosition) {
  JQIMSDKDeviceHelper::getLoc();
  kits::LocationManager::deliverLocationForTesting({1, 2});
  ASSERT_TRUE(gcd::runMainLoopUntil([] { return JQIMSDKDeviceHelper::longitude().has_value(); },
                                    std::chrono::seconds(5)));
  // The address lookup answers on the main queue; its answer is there now.
  gcd::drainMainQueue();
  EXPECT_FALSE(JQIMSDKDeviceHelper::addressName());
}

// Both questions record their answer as they are asked: the first call gives true and the next
// gives false. Storing another version text under the key makes the launch count as first again,
// once.
TEST(JQIMDeviceHelper, FirstInstallAndLaunch) {
  EXPECT_TRUE(JQIMDeviceHelper::isFirstInstall());
  EXPECT_TRUE(JQIMDeviceHelper::isFirstLaunch());
  EXPECT_FALSE(JQIMDeviceHelper::isFirstInstall());
  EXPECT_FALSE(JQIMDeviceHelper::isFirstLaunch());
  JQIMCacheHelper::setValue(ns::Value("0.0.1"), "JQIMSDKAppVersion");  // an older version ran
  EXPECT_TRUE(JQIMDeviceHelper::isFirstLaunch());
  EXPECT_FALSE(JQIMDeviceHelper::isFirstLaunch());
}

// Two hexadecimal digits make one channel, divided by 255: "DC" is 13 * 16 + 12 = 220, and "cc" is
// 204. Alpha is 1 because the text carries none. Empty and absent texts give no colour at all,
// unlike a short one.
TEST(JQIMColorHelper, SevenCharacterTexts) {
  auto c = JQIMColorHelper::stringToColor("#DCDCDC");
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->r, 220 / 255.0);
  EXPECT_DOUBLE_EQ(c->a, 1);
  EXPECT_DOUBLE_EQ(JQIMColorHelper::stringToColor("#cccccc")->g, 204 / 255.0);
  EXPECT_FALSE(JQIMColorHelper::stringToColor(""));
  EXPECT_FALSE(JQIMColorHelper::stringToColor(std::nullopt));
  EXPECT_DOUBLE_EQ(JQIMColorHelper::stringToColor("#ff")->g, 0);  // short: missing pairs read 0
}

// Builds a tab bar whose second tab holds a navigation stack a, b, c. The expected answer is c:
// the selected tab first, then the top of its stack.
TEST(JQIMUIHelper, FrontScreen) {
  auto window = std::make_shared<ui::Window>(cg::Rect{0, 0, 320, 480});
  auto a = std::make_shared<ui::ViewController>();
  auto b = std::make_shared<ui::ViewController>();
  auto c = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(a);
  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  auto other = std::make_shared<ui::ViewController>();
  auto tab = std::make_shared<ui::TabBarController>();
  tab->setViewControllers({other, nav});
  tab->setSelectedIndex(1);
  ui::setRootViewController(*window, tab);
  window->makeKeyAndVisible();
  EXPECT_EQ(JQIMUIHelper::getCurrentVC(), c);

  auto plain = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*window, plain);
  // The added subview gives the search a deeper starting point, from which it must still climb to
  // the controller that owns the view.
  plain->view()->addSubview(std::make_shared<ui::View>(cg::Rect{0, 0, 10, 10}));
  EXPECT_EQ(JQIMUIHelper::getCurrentVC(), plain);
  EXPECT_EQ(JQIMUIHelper::getLoadedCtl(plain), plain);
  EXPECT_EQ(JQIMUIHelper::getLoadedCtl(nullptr), nullptr);
}

// Elements count by their attributes and not by their names, so "entry" works like "item". Reading
// in order, "a" goes from 1 to 3, "b" is set and then removed by an element without a value, and
// "c" keeps its empty text. That leaves two keys.
TEST(JQIMXmlHelper, KeyValueConfiguration) {
  std::string path = ns::documentsDirectory() + "/conf.xml";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is parsed.
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<config>\n  <item key=\"a\" value=\"1\"/>\n"
                         "  <entry key=\"b\" value=\"two\"/>\n  <item value=\"nokey\"/>\n"
                         "  <item key=\"a\" value=\"3\"/>\n  <item key=\"b\"/>\n  <item key=\"c\" value=\"\"/>\n</config>\n";
  auto d = JQIMXmlHelper::parseXmlToDictionary(path);
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d["a"], ns::Value("3"));
  EXPECT_EQ(d["c"], ns::Value(""));
  EXPECT_EQ(d.find("b"), nullptr);
  EXPECT_TRUE(JQIMXmlHelper::parseXmlToDictionary(path + ".missing").empty());
  EXPECT_TRUE(JQIMXmlHelper::parseXmlToDictionary("").empty());
  // The unclosed item makes the document malformed, so not even the readable pair "a" is returned.
  std::ofstream(path) << "<config><item key=\"a\" value=\"1\"></config>";
  EXPECT_TRUE(JQIMXmlHelper::parseXmlToDictionary(path).empty());
}

}  // namespace
