/*
 * Tests the lookups both with explicit arguments and through faked device facts and a faked
 * carrier. Those fakes are global, so a registered reset restores them.
 */
#include "QXPhoneMessage.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "net/Telephony.h"

namespace {

// Registration happens during static initialisation, before any test runs; the constant keeps its
// result for the assertion in the first test.
const bool kQXPhoneMessageReset = gcd::registerTestReset("phone facts", [] {
  dev::resetForTests();
  net::resetTelephonyForTesting();
});

TEST(QXPhoneMessage, ModelNamesWithBlanks) {
  ASSERT_TRUE(kQXPhoneMessageReset);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.machine = "iPhone5,1"; });
  EXPECT_EQ(QXPhoneMessage::iphoneType(), "iPhone 5");
  EXPECT_EQ(QXPhoneMessage::iphoneType("iPhone3,3"), "iPhone 4");
  EXPECT_EQ(QXPhoneMessage::iphoneType("iPhone8,4"), "iPhone SE");
  EXPECT_EQ(QXPhoneMessage::iphoneType("iPad2,1"), "iPad2,1");
  EXPECT_EQ(QXPhoneMessage::iphoneType("x86_64"), "x86_64");
}

TEST(QXPhoneMessage, NetworkTypes) {
  const char* expected[] = {"无网络", "2G", "3G", "4G", "LTE", "Wifi", ""};
  // Index 6 is the first number past the known types and must give the empty text.
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(QXPhoneMessage::networktype(i), expected[i]);
  EXPECT_EQ(QXPhoneMessage::networktype(-1), "");
  dev::modifyFacts([](dev::DeviceFacts& f) { f.dataNetworkType = 5; });
  EXPECT_EQ(QXPhoneMessage::networktype(), "Wifi");
}

TEST(QXPhoneMessage, CarrierName) {
  // This must run before a provider is set, since it expects none.
  EXPECT_EQ(QXPhoneMessage::getcarrierName(), std::nullopt);
  net::setSubscriberCellularProvider(net::CarrierInfo{"中国移动", "460", "00", "cn", true});
  EXPECT_EQ(QXPhoneMessage::getcarrierName(), "中国移动");
}

}  // namespace
