#include "device/Device.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kvx_testing.h"

namespace {

const bool kDeviceReset = kvx::testing::registerReset("device", dev::resetForTests);

struct EnvGuard {
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvGuard() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(Device, DefaultsFromThisMachine) {
  struct utsname u {};
  ASSERT_EQ(::uname(&u), 0);
  const auto f = dev::facts();
  EXPECT_EQ(f.machine, u.machine);
  EXPECT_EQ(f.systemName, u.sysname);
  EXPECT_FALSE(f.name.empty());
  EXPECT_EQ(f.model, "iPhone");
  EXPECT_EQ(f.idiom, dev::InterfaceIdiom::Phone);
  EXPECT_EQ(f.screenSize, (dev::Size{375, 667}));
  EXPECT_EQ(f.screenScale, 2);
  EXPECT_EQ(f.statusBarHeight, 20);
  EXPECT_EQ(f.orientation, dev::DeviceOrientation::Portrait);
  EXPECT_GE(dev::systemVersionNumber(), 8);
  EXPECT_TRUE(f.dataNetworkType == 0 || f.dataNetworkType == 5);
  EXPECT_TRUE(f.batteryLevel == -1 || (f.batteryLevel >= 0 && f.batteryLevel <= 1));
  EXPECT_EQ(dev::screenPixelSize(), (dev::Size{750, 1334}));
}

TEST(Device, SettableInTestsAndReset) {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.machine = "iPhone5,1";
    f.screenSize = {320, 568};
    f.systemVersion = "6.1.4";
    f.dataNetworkType = 3;
    f.idiom = dev::InterfaceIdiom::Pad;
  });
  EXPECT_EQ(dev::machine(), "iPhone5,1");
  EXPECT_EQ(dev::screenPixelSize(), (dev::Size{640, 1136}));
  EXPECT_DOUBLE_EQ(dev::systemVersionNumber(), 6.1);
  EXPECT_EQ(dev::facts().dataNetworkType, 3);
  dev::resetForTests();
  EXPECT_EQ(dev::facts().screenSize, (dev::Size{375, 667}));
  EXPECT_EQ(dev::facts().idiom, dev::InterfaceIdiom::Phone);
}

TEST(Device, SystemVersionNumberOfOddTexts) {
  for (auto [text, want] : {std::pair<const char*, double>{"12.4.1", 12.4}, {"7", 7}, {"", 0},
                            {"beta", 0}}) {
    dev::modifyFacts([&](dev::DeviceFacts& f) { f.systemVersion = text; });
    EXPECT_DOUBLE_EQ(dev::systemVersionNumber(), want) << text;
  }
}

TEST(Device, StatusBarFrameFollowsOrientation) {
  EXPECT_EQ(dev::statusBarFrame(), (dev::Rect{0, 0, 375, 20}));
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.interfaceOrientation = dev::InterfaceOrientation::LandscapeLeft;
  });
  EXPECT_EQ(dev::statusBarFrame(), (dev::Rect{0, 0, 20, 667}));
  dev::modifyFacts([](dev::DeviceFacts& f) { f.statusBarHidden = true; });
  EXPECT_EQ(dev::statusBarFrame(), (dev::Rect{}));
}

TEST(Device, VendorIdentifierIsKeptInTheAppHome) {
  const std::string id = dev::identifierForVendor();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(dev::identifierForVendor(), id);
  const auto file = kvx::testing::appHome() / "Library" / "Device" / "identifierForVendor";
  ASSERT_TRUE(std::filesystem::exists(file));
  // A restart reads the same identifier back.
  dev::resetForTests();
  EXPECT_EQ(dev::identifierForVendor(), id);
  // A damaged file gives a new identifier, not the damage.
  { std::ofstream(file, std::ios::trunc) << "../../etc/passwd"; }
  dev::resetForTests();
  const std::string fresh = dev::identifierForVendor();
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_NE(fresh, id);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.identifierForVendor = "SET-BY-TEST"; });
  EXPECT_EQ(dev::identifierForVendor(), "SET-BY-TEST");
}

TEST(Device, LocaleAndTimeZoneFromEnvironment) {
  struct Case {
    const char* lang;
    const char* tz;
    const char* locale;
    const char* zone;
  };
  const Case cases[] = {
      {nullptr, nullptr, "zh_CN", "Asia/Shanghai"},
      {"C.UTF-8", "", "zh_CN", "Asia/Shanghai"},
      {"en_US.UTF-8", "Europe/Berlin", "en_US", "Europe/Berlin"},
      {"zh_TW.UTF-8@stroke", ":UTC", "zh_TW", "UTC"},
      {"de_DE", "/etc/../etc/localtime", "de_DE", "Asia/Shanghai"},
      {"xx;rm", "CST-8", "zh_CN", "Asia/Shanghai"},
  };
  EnvGuard all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
  for (const auto& c : cases) {
    EnvGuard lang("LANG", c.lang), tz("TZ", c.tz);
    const auto f = dev::machineDefaults();
    EXPECT_EQ(f.localeIdentifier, c.locale) << (c.lang ? c.lang : "(unset)");
    EXPECT_EQ(f.timeZoneName, c.zone) << (c.tz ? c.tz : "(unset)");
  }
}

TEST(Device, HardwareAddresses) {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.hardwareAddresses["en0"] = {0x02, 0x00, 0x5e, 0x10, 0x00, 0x01};
  });
  auto a = dev::hardwareAddress("en0");
  ASSERT_TRUE(a);
  EXPECT_EQ((*a)[2], 0x5e);
  EXPECT_FALSE(dev::hardwareAddress("../../../etc"));
  EXPECT_FALSE(dev::hardwareAddress(""));
  EXPECT_FALSE(dev::hardwareAddress("lo"));  // all zero: no address
  dev::resetForTests();
  // The real "en0" is this machine's first interface with an address, when it has one.
  if (auto real = dev::hardwareAddress("en0")) {
    bool allZero = true;
    for (auto b : *real) allZero = allZero && b == 0;
    EXPECT_FALSE(allZero);
  }
}
