#pragma once
// Shared by the share and speech tests: the router's key window on the test clock with the
// share rows, the shipped share and speech pictures and the voice table in the test bundle,
// the app's chat-app ids in its information property list, and the settings the tests change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "KVXCSystermConfig.h"
#include "KVXShareObject.h"
#include "KVXShareView.h"
#include "kvxResourcePath.h"
#include "kvxShareAnswers.h"
#include "kvxShareInstall.h"
#include "kvxShareRoutes.h"
#include "kvxSystermTestSupport_test.h"
#include "ui/Alert.h"

namespace sharetest {

struct ShareFixture : systest::RouterFixture {
  void SetUp() override {
    systest::RouterFixture::SetUp();
    const auto src = kvx::testing::sourceDir() / "resources/kvx.bundle";
    for (const auto& e : std::filesystem::directory_iterator(src / "image")) {
      const std::string n = e.path().filename().string();
      if (n.rfind("share_platform_", 0) == 0 || n.rfind("kvx_media_", 0) == 0 || n == "Icon.png") copy(e.path(), "kvx.bundle/image/" + n);
    }
    copy(src / "plist/kvxSpeechVoices.plist", "kvx.bundle/plist/kvxSpeechVoices.plist");
    copy(src / "image/Icon.png", "Icon.png");
    bundle.write("Info.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                 "<key>SpeechAPPID</key><string>5a1b2c3d</string>"
                 "<key>CFBundleURLTypes</key><array>"
                 "<dict><key>CFBundleURLName</key><string>WeiXin</string><key>CFBundleURLSchemes</key>"
                 "<array><string>wx5f3a9c1e2b7d4a60</string></array></dict>"
                 "<dict><key>CFBundleURLName</key><string>tencentopenapi</string><key>CFBundleURLSchemes</key>"
                 "<array><string>tencent1105123456</string></array></dict>"
                 "</array></dict></plist>");
    ns::Bundle::resetForTests();
    kvxResetResourceCachesForTests();
    cg::Image::resetCache();
    KVXCSystermConfig::getShareClass()->setStrMainTitle("KVX证券");
    kvxShareInstall();
    // The share numbers the tests send.
    kvxRegisterShareScreenRoutes();
  }
  // Adds system settings to the loaded ones.
  static void setting(const std::string& key, const ns::Value& v) {
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    d.set(key, v);
    config->setPDict(d);
  }
  void copy(const std::filesystem::path& from, const std::string& to) {
    auto p = bundle.root() / to;
    std::filesystem::create_directories(p.parent_path());
    std::filesystem::copy_file(from, p, std::filesystem::copy_options::overwrite_existing);
  }
  static std::string lastAlertText() {
    const auto& a = kvxShareShownAlerts();
    return a.empty() ? std::string() : a.back().message;
  }
  // Taps the button of the newest alert whose title is the text.
  void tapAlertButton(const std::string& title) {
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    auto* b = screen.driver.findByText(title);
    ASSERT_TRUE(b) << title;
    screen.driver.tap(b);
    settle();
  }
};

}  // namespace sharetest
