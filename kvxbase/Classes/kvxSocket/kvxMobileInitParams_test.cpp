/*
 * Checks the parameters' defaults, their reload from a bundle and the freeing of the shared
 * object, then the time-out rule of an outstanding request. The time-out tests run on a test clock
 * moved by hand, so no real waiting takes place.
 */
#include "kvxMobileInitParams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dispatch/Clock.h"
#include "foundation/Bundle.h"
#include "kvxBodyCoder.h"
#include "kvxSendDataObj.h"
#include "kvx_testing.h"

namespace {

// Clears the variable before resetting the bundle, so that the test's directory is not picked up
// again.
const bool kMobileInitParamsReset = kvx::testing::registerReset("kvxMobileInitParams", [] {
  kvxMobileInitParams::resetForTests();
  unsetenv("KVX_BUNDLE_DIR");
  ns::Bundle::resetForTests();
});

TEST(kvxMobileInitParams, DefaultsAndStringsTables) {
  auto p = kvxMobileInitParams::getShareInstance();
  EXPECT_EQ(p->g_nkvxProtocol(), 2013);
  EXPECT_EQ(p->g_Http_MAX_AGE(), 0);
  EXPECT_EQ(p->g_nsJhAction(), "2");
  EXPECT_EQ(p->g_nsBundlename(), "kvx_iphone");
  EXPECT_TRUE(p->g_nsOnLineAction().empty());

  // A bundle whose kvxappsys table says 2016.
  std::filesystem::path dir = kvx::testing::appHome() / "bundle";
  std::filesystem::create_directories(dir / "QPDT_iphone.bundle");
  std::ofstream(dir / "QPDT_iphone.bundle" / "kvxappsys.strings") << "\"kvxapp_protocol\" = \"2016\";\n";
  setenv("KVX_BUNDLE_DIR", dir.c_str(), 1);
  // Makes the bundle look-up start afresh with the directory just set.
  ns::Bundle::resetForTests();
  p->setG_nsBundlename("QPDT_iphone");
  EXPECT_EQ(p->g_nkvxProtocol(), 2016);
  // The bundle has no kvxapphttp table, so the value moves from the initial 0 to the look-up's
  // default of 1800.
  EXPECT_EQ(p->g_Http_MAX_AGE(), 1800);
  EXPECT_FALSE(p->bShowProgress());
  // The setters forward the form of body encoding: off and not 2013 is unsalted.
  EXPECT_TRUE(kvxBodyIsSalted());
  p->setG_bkvxEncode(false);
  EXPECT_FALSE(kvxBodyIsSalted());
  // The flag is still off here; protocol 2013 alone is enough for salting.
  p->setG_nkvxProtocol(2013);
  EXPECT_TRUE(kvxBodyIsSalted());
}

TEST(kvxMobileInitParams, FreeShareInstance) {
  EXPECT_TRUE(kvxMobileInitParams::getShareInstance());
  // Freeing is lasting: the next request for the object must yield null instead of a new one.
  kvxMobileInitParams::freeShareInstance();
  EXPECT_FALSE(kvxMobileInitParams::getShareInstance());
}

TEST(kvxSendDataObj, TimeOutOnTheMonotonicClock) {
  gcd::TestClockScope clock(gcd::kDefaultTestClockStart + 36000);
  kvxSendDataObj never;
  EXPECT_EQ(never.action(), "");
  EXPECT_EQ(never.fTimeOut(), -1);
  kvxSendDataObj o;
  EXPECT_DOUBLE_EQ(o.sendTime(), 36000);
  o.setFTimeOut(30);
  clock.advance(std::chrono::milliseconds(29900));
  // 29.9 s of 30 is still in time; the next 0.1 s reaches the limit exactly, and that already
  // counts as timed out.
  EXPECT_FALSE(o.bIsTimeOut());
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(o.bIsTimeOut());

  clock.advance(std::chrono::hours(100));
  // The default of -1 means no time-out, even after 100 hours, whereas 0 below is due at once.
  EXPECT_FALSE(never.bIsTimeOut());
  kvxSendDataObj zero;
  zero.setFTimeOut(0);
  EXPECT_TRUE(zero.bIsTimeOut());
}

TEST(kvxSendDataObj, MidnightDoesNotHideATimeOut) {
  // Starts 10 s before the day's 86400 s are full. After 31 s the second of the day is 21, so
  // subtracting day seconds would give a negative age and miss the time-out.
  gcd::TestClockScope clock(gcd::kDefaultTestClockStart + 86390);
  kvxSendDataObj o;
  o.setFTimeOut(30);
  clock.advance(std::chrono::seconds(31));  // the seconds of the day turned over
  EXPECT_TRUE(o.bIsTimeOut());
}

}  // namespace
