#pragma once
// Shared by the settings tests: the router's fixture with the simulator on loopback behind
// every channel, the shipped form files in the test bundle, the settings screens
// registered, and helpers for the screen on top and the last message box.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "KVXServerListDeal.h"
#include "KVXUIMessageBox.h"
#include "SimServer.h"
#include "SimSettings.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxSettingInstall.h"
#include "kvxSettingRoutes.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxTechSetting.h"
#include "kvxUIDroplistView.h"
#include "kvxUIVCBaseView.h"

namespace settest {

using namespace std::chrono_literals;

// A quote channel receiver that counts its refresh ticks and connections.
struct RefreshTicks : ns::Object, kvxSocketDataDelegate {
  std::atomic<int> refreshes{0};
  std::atomic<int> connected{0};
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override {
    ++refreshes;
    return 0;
  }
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t e, const ns::Data&, int64_t) override {
    if (e == 2) ++connected;
    return 1;
  }
};

struct SettingFixture : systest::RouterFixture {
  kvxsim::Server sim;
  std::unique_ptr<kvxsim::Settings> simSettings;

  void SetUp() override {
    systest::RouterFixture::SetUp();
    ASSERT_TRUE(sim.start()) << sim.lastError();
    simSettings = std::make_unique<kvxsim::Settings>(sim);
    const auto plist = bundle.root() / "kvx.bundle/plist";
    std::filesystem::create_directories(plist);
    for (const char* f : {"kvxUIHQSetting", "kvxUISystemSetting", "kvxUIHQKLineSetting", "kvxUIServerSetting", "kvxUISendToFriend", "kvxUITZKDSet"})
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/plist" / (std::string(f) + ".plist"),
                                 plist / (std::string(f) + ".plist"), std::filesystem::copy_options::overwrite_existing);
    g_nConnectMode.store(1);
    servers(sim.address());
    kvxSettingInstall();
    kvxRegisterSettingScreenRoutes();
  }
  void TearDown() override {
    g_bTestServerMode.store(false);
    systest::RouterFixture::TearDown();
  }
  // Every channel at these addresses ("&"-joined), no load balancing.
  void servers(const std::string& list) {
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     list + "\";\n");
    kvxResetResourceCachesForTests();
    KVXServerListDeal::resetForTests();
  }
  bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    return gcd::runMainLoopUntil(pred, limit);
  }
  template <class T = ui::ViewController>
  std::shared_ptr<T> top() const {
    auto nav = kvxCurrentNavController();
    return std::dynamic_pointer_cast<T>(nav ? nav->topViewController() : nullptr);
  }
  void pop() {
    if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(false);
    settle();
  }
  static std::string lastBoxText() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
  static std::string lastBoxTitle() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsTitle();
  }
  // Picks a row of a form's drop list as the user does: the list shows it, the form relays.
  static void pick(kvxUIVCBaseView& form, int64_t tag, int64_t index) {
    auto d = std::dynamic_pointer_cast<kvxUIDroplistView>(form.getViewWithTag(tag));
    ASSERT_TRUE(d) << tag;
    d->setSelectindex(index);
    form.kvxDroplistView_didSelectIndex(*d, index);
  }
};

}  // namespace settest
