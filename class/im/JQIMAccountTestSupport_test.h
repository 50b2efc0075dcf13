#pragma once
// Shared by the account, editor and notification-settings tests: the engine logged in as
// alice on the test prosody, its HTTP side on the HTTP test server of tools/imsim (scripted
// replies, a record of the requests), the shipped messaging pictures and styles in a fixture
// bundle, a key window on the test clock with a navigation controller in front, and the
// platform's camera and photo library stand-ins.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "JQIMCoreTestSupport_test.h"
#include "JQIMHttpEngineServices.h"
#include "JQIMHttpTestSupport_test.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMModelContext.h"
#include "JQIMNotificationCenter.h"
#include "JQIMRecords.h"
#include "JQIMSDKUserSet.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "JQIMScreens.h"
#include "ProsodyTestServer.h"
#include "XMPPStream.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Context.h"
#include "kits/Camera.h"
#include "net/HttpClient.h"
#include "ui/ImagePickerController.h"
#include "ui/TestDriver.h"
#include "ui/UserNotificationSettings.h"
#include "ui/Window.h"

namespace jqimat {

namespace fs = std::filesystem;

// A picture address on the HTTP test server: a w x h PNG in the name's colour.
inline std::string pictureURL(const std::string& name, int side = 120) {
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  return JQIMHttpSim::shared().base() + "/files/picture/" + size + "/" + name + "?secret=ps-" + name;
}

// A plain picture of a colour.
inline cg::ImagePtr plainPhoto(const cg::Color& colour, int w = 300, int h = 200) {
  cg::BitmapContext ctx(cg::Size(w, h), 1, true);
  ctx.setFillColor(colour);
  ctx.fillRect(cg::Rect(0, 0, w, h));
  return ctx.makeImage();
}

// What a program printed, or "" when it could not run.
inline std::string programOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 512> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
  }
  return out;
}

// A profile row of 1003027 for alice.
inline std::string profileReply(const std::string& nickname, const std::string& thumb, const std::string& original,
                                const std::string& description) {
  ns::Dictionary row{{"username", "alice"}, {"nickname", nickname}, {"thumbpic", thumb}, {"description", description}};
  if (!original.empty()) row.set("originalpic", original);
  return *ns::toJson(ns::Value(ns::Dictionary{
                          {"json", ns::Dictionary{{"error_no", "0"}, {"error_info", ""}, {"results", ns::Array{row}}}}}))
              .text;
}

class AccountScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = &JQIMHttpSim::shared();
    if (!sim->running()) GTEST_SKIP() << "the HTTP test server did not start";
    server = xmpp::ProsodyTestServer::shared();
    if (!server->running()) server->start();
    if (!server->running()) GTEST_SKIP() << server->lastError();
    static const bool registered = server->registerUser("alice", "pw");
    ASSERT_TRUE(registered);
    // No friends or requests left by another case (the server lives for the whole program).
    server->clearUserData();
    sim->clearLog();
    sim->script("");
    const auto opts = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(kvx::testing::sourceDir() / "resources/JQIMSDKAssets.bundle", fixture.assets(), opts);
    fs::copy(kvx::testing::sourceDir() / "resources/image", fixture.assets().parent_path() / "image", opts);
    fs::copy(kvx::testing::sourceDir() / "resources/JQTheme", fixture.assets().parent_path() / "JQTheme", opts);
    // The messaging styles: the system configuration names the theme's sheets.
    fs::copy_file(kvx::testing::sourceDir() / "resources/Configuration.xml",
                  fixture.assets().parent_path() / "Configuration.xml", fs::copy_options::overwrite_existing);
    auto ca = server->caCertificate();
    fixture.putRoot("test-ca.pem", std::string(ca.begin(), ca.end()));
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    jqimEngineConfig(server->port(), server->domain(),
                                     "<item key='xmppCACertificate' value='test-ca.pem'/><item key='generalUrl' value='" +
                                         sim->base() + "/fn'/><item key='fileUpDownUrl' value='" + sim->base() +
                                         "'/><item key='appkey' value='k'/>" + extraConfig()));
    std::ifstream defaults(kvx::testing::sourceDir() / "resources/JQIMSDKUserSet.plist", std::ios::binary);
    fixture.putRoot("JQIMSDKUserSet.plist",
                    std::string((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>()));
    JQIMDBSettings db = JQIMDBManager::settings();
    db.assetsPath = fixture.assets().string();
    JQIMDBManager::setSettings(db);
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    JQIMInstallHttpServices();
    JQIMModelContext::shareInstance().setStore(std::make_shared<JQIMDBModelStore>());
    JQIMManager::resetForTests();
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
    JQIMRegisterScreens();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
  }
  // More configuration items for a test set.
  virtual std::string extraConfig() const { return {}; }
  void TearDown() override {
    // An answer still out reaches this case's store, never the next case's.
    waitForAnswers();
    jqimLogOutAndWait(im);
    JQIMEngineServices::install(nullptr);
    xmpp::XMPPStream::resetReachabilityProbe();
    JQIMSDKConfig::resetForTests();
  }
  // alice logs in with this profile; the engine has stored her record.
  void login(const std::string& nickname = "小艾", const std::string& thumb = "", const std::string& original = "",
             const std::string& description = "价值投资") {
    sim->script("{\"1003027\": " + profileReply(nickname, thumb, original, description) + "}");
    im = JQIMManager::shareInstance();
    JQIMResultVoRef result;
    im->loginWithUserName("alice", "pw", [&](const JQIMResultVoRef& r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result != nullptr; }));
    ASSERT_EQ(result->errorNo, 0) << result->errorInfo.value_or("");
    ASSERT_TRUE(waitFor([&] { return im->loginUser() && im->loginUser()->nickName() == nickname; }));
    sim->clearLog();
  }
  // Pumps the main loop (real time, the test clock standing) until the condition holds.
  bool waitFor(const std::function<bool()>& pred, double seconds = 15) {
    return gcd::runMainLoopUntil(
        [&] {
          screen.driver.settle();
          return pred();
        },
        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
  }
  // Pumps until every HTTP request out has ended and its answer was handled (or dropped):
  // what a check that an answer changed nothing waits for.
  bool waitForAnswers() {
    return waitFor([] { return net::HttpClient::shared().runningCount() == 0; });
  }
  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> vc) {
    nav->pushViewController(vc, false);
    driver().advance(1);
    return vc;
  }
  ui::TestDriver& driver() { return screen.driver; }
  // Whether a view with the text shows on screen.
  bool showsText(const std::string& text) {
    ui::View* found = driver().findByText(text);
    for (ui::View* v = found; v; v = v->superviewPtr())
      if (v->isHidden() || v->alpha() < 0.01) return false;
    return found != nullptr;
  }
  // The requests to /fn of that function number, in order.
  std::vector<JQIMHttpRecord> calls(const std::string& funcNo) const {
    std::vector<JQIMHttpRecord> out;
    for (auto& r : sim->requests("/fn"))
      if (r.fields()["funcNo"] == funcNo) out.push_back(r);
    return out;
  }
  void writePng(const std::string& name) { jqimsb::writePng(driver(), name); }

  jqimsb::Bundle fixture{jqimsb::Assets{}};
  uitest::Screen screen;
  JQIMHttpSim* sim = nullptr;
  xmpp::ProsodyTestServer* server = nullptr;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace jqimat
