#pragma once
// Shared by the start-up tests: a key window on the test clock, a bundle whose server
// table points every channel (and load balancing, when asked) at the simulator, the
// start-up library installed, and the resets its singletons need.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXServerListDeal.h"
#include "KVXUserInfoDeal.h"
#include "SimServer.h"
#include "SimStartup.h"
#include "device/Device.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxGCDDataSocket.h"
#include "kvxInitAppParams.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxUserData.h"
#include "kvx_testing.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace inittest {

using namespace std::chrono_literals;

inline const bool kResets = kvx::testing::registerReset("kvxInit", [] {
  dev::resetForTests();
  KVXCSystermConfig::resetForTests();
  KVXUserInfoDeal::resetForTests();
  kvxJYLoginInfo::resetForTests();
  kvxUserData::resetForTests();
  kvxKeyChain::resetForTests();
  kvxMobileInitParams::resetForTests();
  KVXServerListDeal::resetForTests();
  KVXAppObj::freeShareInstance();
  KVXAppObj::setCreationHook(nullptr);
  KVXAppObj::setMainInterfaceBuilder(nullptr);
  ns::resetLogForTests();
});

struct StartFixture : ::testing::Test {
  kvxRegistryScope registry;
  uitest::Screen screen;
  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
  std::vector<std::string> notices;  // objects of "KVX_OnInitFinish" and the device-token notice

  void SetUp() override {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    // The start picture the app bundle ships.
    std::filesystem::create_directories(bundle.root() / "kvx.bundle/image");
    std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/image/Default.png",
                               bundle.root() / "kvx.bundle/image/Default.png");
    g_nConnectMode.store(1);
    servers(true);
    kvxInitInstall();
    auto& c = ns::NotificationCenter::defaultCenter();
    c.addObserver(this, [this](const ns::Notification& n) { notices.push_back(n.object.stringValue()); }, KVX_OnInitFinish);
    c.addObserver(this, [this](const ns::Notification& n) { notices.push_back("token:" + n.object.stringValue()); },
                  "KVX_OnSendDeviceToken");
  }
  void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

  // Every channel at the simulator; with balancing, the balancer too.
  void servers(bool balance) {
    std::string t = "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_list\" = \"" + sim.address() + "\";\n";
    t += balance ? "\"kvxserver_3\" = \"1\";\n\"kvxserver_list_3\" = \"" + sim.address() + "\";\n"
                 : std::string("\"kvxserver_3\" = \"0\";\n");
    bundle.table("kvxappserver", t);
    kvxResetResourceCachesForTests();
    KVXServerListDeal::resetForTests();
  }
  bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    return gcd::runMainLoopUntil(pred, limit);
  }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) screen.driver.writeScreenPNG(*pngFile);
  }
  size_t count(const std::string& what) const {
    size_t n = 0;
    for (const auto& s : notices) n += s == what;
    return n;
  }
};

}  // namespace inittest
