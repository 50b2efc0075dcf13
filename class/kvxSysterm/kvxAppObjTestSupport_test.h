#pragma once
// Shared by the application object's tests: a key window on the test clock, the bundle's
// server table pointing every channel at the simulator, the router's messages recorded
// where the application hook takes them, and a fresh application object.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXServerListDeal.h"
#include "KVXTabBarProfile.h"
#include "KVXUserInfoDeal.h"
#include "SimServer.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxSelector.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxTestBundle.h"
#include "kvxResourcePath.h"
#include "kvx_testing.h"
#include "ui/TestSupport_test.h"

namespace apptest {

using namespace std::chrono_literals;

inline const bool kResets = kvx::testing::registerReset("kvxAppObj", [] {
  KVXServerListDeal::resetForTests();
  KVXTabBarProfile::resetForTests();
  KVXAppObj::setMainInterfaceBuilder(nullptr);
  KVXAppObj::setCreationHook(nullptr);
});

struct Routed {
  int64_t msg;
  ns::Value w, l;
};

struct AppFixture : ::testing::Test {
  kvxRegistryScope registry;
  uitest::Screen screen;
  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
  std::vector<Routed> routed;

  void SetUp() override {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    g_nConnectMode.store(1);
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_list\" = \"" + sim.address() +
                                     "\";\n\"kvxserver_3\" = \"0\";\n");
    kvxResetResourceCachesForTests();
    KVXServerListDeal::resetForTests();
    kvxUserData::getShareClass();
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      routed.push_back({a.at(0).integerValue(), a.size() > 1 ? a[1] : ns::Value(), a.size() > 2 ? a[2] : ns::Value()});
      return ns::Value(int64_t(1));
    });
  }
  bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    return gcd::runMainLoopUntil(pred, limit);
  }
  std::vector<int64_t> numbers() const {
    std::vector<int64_t> out;
    for (const auto& r : routed) out.push_back(r.msg);
    return out;
  }
  void png(const std::string& name) {
    if (const char* dir = std::getenv("KVX_PNG_DIR")) screen.driver.writeScreenPNG(std::string(dir) + "/" + name + ".png");
  }
};

}  // namespace apptest
