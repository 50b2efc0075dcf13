#pragma once
// Shared by the application object's tests: a key window on the test clock, the bundle's
// server table pointing every channel at the simulator, the router's messages recorded
// where the application hook takes them, and a fresh application object.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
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
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxTestBundle.h"
#include "kvxResourcePath.h"
#include "kvx_test_queues.h"
#include "kvx_testing.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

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

// The channel's answers come back on one connection and are handed out in order: once an
// answer asked for now has come back, every answer the server sent before it (a late one a
// test just released) has been handled. A test waits for that instead of for a while.
struct ChannelRoundTrip : ns::Object, kvxSocketDataDelegate {
  bool answered = false;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) override {
    if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), 1)) return std::nullopt;
    answered = true;
    return 1;
  }
};
inline bool channelCaughtUp(const std::shared_ptr<kvxMoblieStockComm>& channel,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto probe = std::make_shared<ChannelRoundTrip>();
  channel->addObj(probe);
  ns::Dictionary d;
  d.set("Reqno", ns::Value(kvxMakeReqno(*probe, 1)));
  // Answered by the simulator with an empty reply.
  const bool sent = channel->onSendDataAction("25026", d, false) != 0;
  const bool ok = sent && gcd::runMainLoopUntil([&] { return probe->answered; }, limit);
  channel->removeObj(probe);
  return ok;
}

// The quote and trade channels both caught up, twice over, with the main queue between: the
// answers to what a step sent have been handled, and so have the answers to what those
// started. A check that nothing more was asked, or that an answer changed something, reads
// the record then.
inline bool channelsCaughtUp() {
  for (int round = 0; round < 2; ++round)
    if (!kvx::testing::mainQueueCaughtUp() || !channelCaughtUp(kvxMoblieStockComm::getSharehqInstance()) ||
        !channelCaughtUp(kvxMoblieStockComm::getShareInstance()))
      return false;
  return kvx::testing::mainQueueCaughtUp();
}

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
    systest::registerScreenFoldersOutsideStandIn();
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
    if (auto pngFile = kvx::testing::pngPath(name)) screen.driver.writeScreenPNG(*pngFile);
  }
};

}  // namespace apptest
