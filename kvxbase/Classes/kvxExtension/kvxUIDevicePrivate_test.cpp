/*
 * Sets known device facts, then checks the dictionary and the marketing names derived from them.
 * The facts are shared by the process, so a reset for them is registered during static
 * initialisation.
 */
#include "kvxUIDevicePrivate.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "dispatch/TestReset.h"

namespace {

const bool kUIDevicePrivateReset = gcd::registerTestReset("device", [] { dev::resetForTests(); });

TEST(kvxDeviceInfo, SixFactsOfTheDevice) {
  // Uses the flag, so that a failed registration shows up before the facts are changed.
  ASSERT_TRUE(kUIDevicePrivateReset);
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.machine = "iPhone4,1";
    f.model = "iPhone";
    f.name = "desk";
    f.systemName = "Linux";
    f.systemVersion = "9.3";
    // Size times scale gives the reported pixels: 320 * 2 = 640 and 568 * 2 = 1136.
    f.screenSize = {320, 568};
    f.screenScale = 2;
  });
  ns::Dictionary info = kvxDeviceInfo();
  EXPECT_EQ(info.size(), 6u);
  EXPECT_EQ(info.get("devicemodel").text(), "iPhone");
  EXPECT_EQ(info.get("devicename").text(), "desk");
  EXPECT_EQ(info.get("systemname").text(), "Linux");
  EXPECT_EQ(info.get("systemversion").text(), "9.3");
  EXPECT_EQ(info.get("systemnameex").text(), "iPhone4S");
  EXPECT_EQ(info.get("screensize").text(), "{640, 1136}");
  // A second call must read the facts anew, and half pixels must survive as text.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenScale = 1.5; f.screenSize = {375, 667}; });
  EXPECT_EQ(kvxDeviceInfo().get("screensize").text(), "{562.5, 1000.5}");
}

TEST(kvxDeviceInfo, MarketingNames) {
  EXPECT_EQ(kvxDeviceMarketingName("iPhone5,1"), "iPhone5,1");  // no row for it
  EXPECT_EQ(kvxDeviceMarketingName("iPhone5,2"), "iPhone5");
  EXPECT_EQ(kvxDeviceMarketingName("iPhone3,2"), "VerizoniPhone4");
  EXPECT_EQ(kvxDeviceMarketingName("iPad2,3"), "iPad2(CDMA)");
  EXPECT_EQ(kvxDeviceMarketingName("x86_64"), "Simulator");
  // Unknown identifiers, the empty one included, come back as they are.
  EXPECT_EQ(kvxDeviceMarketingName("aarch64"), "aarch64");
  EXPECT_EQ(kvxDeviceMarketingName(""), "");
}

}  // namespace
