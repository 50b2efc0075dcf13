#pragma once
// Shared by the tests of the picture viewers, the photo picker and the location screen: the
// HTTP test server's picture routes (tools/imsim/imhttp.py: "/files/picture/<w>x<h>/<name>"
// for the secret "ps-<name>", a slow one, a missing one) as the configured file server, a
// fixture bundle with the picker's tick boxes, photo library folders of plain pictures, and
// pixel helpers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <system_error>
#include <string>
#include <vector>

#include "JQIMChatTestSupport_test.h"
#include "JQIMSDKConfig.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "graphics/Context.h"
#include "kits/AssetsLibrary.h"
#include "kits/Photos.h"
#include "kvx_test_process.h"
#include "net/HttpClient.h"
#include "ui/Alert.h"
#include "ui/TestDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace jqimpt {

namespace fs = std::filesystem;

// One picture server for the whole program; port 0 when it did not start.
class PictureServer {
 public:
  static PictureServer& shared() {
    static PictureServer server;
    return server;
  }
  uint16_t port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Keeps back the download of the picture of that name (of a slow one, the rest of its
  // body) while the result lives.
  [[nodiscard]] kvx::testing::HeldAnswer hold(const std::string& name) const {
    return kvx::testing::HeldAnswer(holds_ / name);
  }

 private:
  PictureServer() {
    char tmpl[] = "/tmp/kvx-pictures-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    holds_ = tmpl;
    const std::string py = kvx::testing::sourceDir().string() + "/tools/imsim/imhttp.py";
    child_ = std::make_unique<kvx::testing::ChildProcess>(
        std::vector<std::string>{"python3", py, "--hold", holds_.string()});
    std::istringstream ports(child_->firstLine());
    int p = 0;
    ports >> p;
    port_ = static_cast<uint16_t>(p);
  }
  ~PictureServer() {
    child_.reset();  // before its folder goes
    std::error_code ec;
    if (!holds_.empty()) fs::remove_all(holds_, ec);
  }
  fs::path holds_;
  std::unique_ptr<kvx::testing::ChildProcess> child_;
  uint16_t port_ = 0;
};

// A plain picture of a colour, w x h pixels at scale 1.
inline cg::ImagePtr plainPicture(const cg::Color& colour, int w, int h) {
  cg::BitmapContext ctx(cg::Size(w, h), 1, true);
  ctx.setFillColor(colour);
  ctx.fillRect(cg::Rect(0, 0, w, h));
  return ctx.makeImage();
}

// A photo file in an album of the folder library.
inline void putPhoto(const std::string& album, const std::string& file, const cg::Color& colour, int w = 120, int h = 90) {
  const fs::path dir = fs::path(kits::AssetsLibrary::libraryFolder()) / album;
  fs::create_directories(dir);
  ASSERT_TRUE(plainPicture(colour, w, h)->writePNG((dir / file).string()));
}

// A distinct colour for the i-th photo.
inline cg::Color photoColour(int i) { return cg::Color::fromHSB((i * 37 % 360) / 360.0, 0.7, 0.85); }

// The shipped bundle's pictures the picker and bubbles use, the configured file server, a
// key window with a root screen.
class PictureScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"photo_checked@2x.png", "photo_unchecked@2x.png", "im_icon_userDefault@2x.png"})
      bundle.copyShipped(name);
    port = PictureServer::shared().port();
    bundle.putRoot("JQIMSDKConfiguration.xml",
                   "<?xml version='1.0'?><config><item key='fileUpDownUrl' value='" + PictureServer::shared().base() +
                       "'/><item key='appkey' value='k'/></config>");
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
    root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, root);
    screen.driver.settle();
  }
  void TearDown() override { JQIMSDKConfig::resetForTests(); }

  ui::TestDriver& driver() { return screen.driver; }
  // An address on the file server.
  std::string fileUrl(const std::string& path) const { return PictureServer::shared().base() + path; }
  std::string pictureUrl(const std::string& kind, const std::string& size, const std::string& name) const {
    return fileUrl("/files/" + kind + "/" + size + "/" + name + "?secret=ps-" + name);
  }
  [[nodiscard]] static kvx::testing::HeldAnswer hold(const std::string& name) {
    return PictureServer::shared().hold(name);
  }
  // Pumps the main loop (real time) until the condition holds.
  static bool waitFor(const std::function<bool()>& pred, double seconds = 10) {
    return gcd::runMainLoopUntil(pred, std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
  }
  // Until what the last steps started is over, on the test clock's time as it is: the
  // queues settled, no HTTP transfer running, and what their ends handed on run. What has
  // not happened by then is not going to.
  void quiet() {
    gcd::TestClock().advance(gcd::Duration(0));
    ASSERT_TRUE(waitFor([] { return net::HttpClient::shared().runningCount() == 0; }));
    gcd::TestClock().advance(gcd::Duration(0));
    driver().settle();
  }
  // The visible alert with the title, or nullptr.
  static std::shared_ptr<ui::AlertView> alertTitled(const std::string& title) {
    for (const auto& a : ui::AlertView::visibleAlerts())
      if (a->title == title) return a;
    return nullptr;
  }
  // Whether the view and all its superviews show.
  static bool showing(const ui::View* v) {
    for (; v; v = v->superviewPtr())
      if (v->isHidden() || v->alpha() < 0.01) return false;
    return true;
  }

  jqimsb::Bundle bundle{jqimsb::Assets{}};
  uitest::Screen screen;
  ui::ViewControllerPtr root;
  uint16_t port = 0;
};

}  // namespace jqimpt
