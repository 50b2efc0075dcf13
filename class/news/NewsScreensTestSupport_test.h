#pragma once
// The news screens' tests: the simulator's news data service on loopback with the client's
// settings pointed at it, the 375 x 667 reference screen, a window with a navigation stack
// on the test clock (set to the market's now, so relative times read as on the day), a
// recording host (ZRLDelegate) and the router's messages recorded, and waits for the
// requests of a path to have been answered and their replies applied.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KDWView.h"
#include "KORDWEN.h"
#include "NewsNetTestSupport_test.h"
#include "ZRLDelegate.h"
#include "dispatch/Clock.h"
#include "foundation/Json.h"
#include "graphics/Context.h"
#include "kvxAppRoutes.h"
#include "kvxUserData.h"
#include "ui/TestDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

inline const bool kNewsScreensResetRegistered = kvx::testing::registerReset("news-screens", [] {
  kvxResetAppRoutesForTests();
  kvxUserData::resetForTests();
});

// The application's host: records each request; type 2 answers what the test says.
struct NsHost : ZRLDelegate {
  std::vector<std::pair<int32_t, ns::Dictionary>> calls;
  ns::Dictionary answer2{{"pushType", ns::Value("1")}};
  ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override {
    calls.emplace_back(type, info);
    return type == 2 ? answer2 : ns::Dictionary();
  }
};

// One message the page router was sent.
struct NsRouted {
  int64_t msg = 0;
  ns::Value wParam, lParam;
};

class NewsScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dev::modifyFacts([](dev::DeviceFacts& f) {
      f.screenSize = {375, 667};
      f.screenScale = 2;
    });
    ZFontSize::resetForTests();
    ASSERT_TRUE(sim.start()) << sim.lastError();
    ZNetwork::setSettings(NewsNetFixture::settingsFor(sim));
    ZRLModel::resetForTests();
    clock = std::make_unique<gcd::TestClockScope>(static_cast<double>(news.nowSeconds()));
    kvxSetRouterHandler([this](int64_t msg, const ns::Value& w, const ns::Value& l) { routed.push_back({msg, w, l}); });
    root = std::make_shared<ui::ViewController>();
    nav = std::make_shared<ui::NavigationController>(root);
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(cg::Color::white());
    ui::setRootViewController(*window, nav);
    window->makeKeyAndVisible();
    driver.settle();
  }
  void TearDown() override {
    // Whatever is still under way lands before the screens go.
    idle();
    nav.reset();
    window.reset();
    root.reset();
    clock.reset();
    ZRLModel::resetForTests();
  }

  bool until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return gcd::runMainLoopUntil(
        [&] {
          driver.settle();
          return condition();
        },
        limit);
  }
  size_t count(const std::string& path) { return sim.httpRoutes().requestCount(path); }
  std::vector<kvxsim::HttpRequest> requests(const std::string& path) { return sim.httpRoutes().requests(path); }
  // Until the path has seen n requests and every transfer ended, their replies applied.
  bool answered(const std::string& path, size_t n) {
    const bool ok = until([&] { return count(path) >= n && net::HttpClient::shared().runningCount() == 0; });
    idle();
    return ok;
  }
  // The change ratio ("zdf") the service's stock list gives a code, asked of it directly.
  std::string serviceRatio(const std::string& code) {
    kvxsim::HttpRequest r;
    r.path = kvxsim::kSimNewsStockListPath;
    r.query = {{"user", kvxsim::kSimNewsUser}, {"key", kvxsim::kSimNewsKey}, {"codeStr", code}};
    auto v = ns::parseJson(news.answer(r).body);
    return v ? (*v.value)["data"].at(0)["zdf"].stringValue() : std::string();
  }
  // Until no request is asked for or running and the main queue has run what they queued.
  void idle() {
    newsUntilQuiet([this] { driver.settle(); });
  }
  void push(const ui::ViewControllerPtr& vc) {
    nav->pushViewController(vc, false);
    driver.settle();
  }
  // Lets an animation (a push, a scroll) run its course.
  void rest(double seconds = 1) { driver.advance(seconds); }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
  }
  double W() const { return ui::Screen::mainScreen().bounds().width(); }
  double H() const { return ui::Screen::mainScreen().bounds().height(); }
  static cg::Rect onScreen(const ui::View* v) { return v->convertRectToView(v->bounds(), nullptr); }
  // Pixels of a screen area (rendered at scale 1) near a colour.
  size_t near(const cg::Rect& area, const char* hex, int tolerance = 24) {
    auto bmp = driver.renderScreen(1);
    const cg::Color c = ColorWithHexString(hex);
    const int r = static_cast<int>(std::lround(c.r * 255)), g = static_cast<int>(std::lround(c.g * 255)),
              b = static_cast<int>(std::lround(c.b * 255));
    size_t n = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
      for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
        cg::Pixel p = bmp->pixelAt(x, y);
        if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) ++n;
      }
    return n;
  }

  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::NewsData news{sim, market};
  std::shared_ptr<NsHost> host = std::make_shared<NsHost>();
  std::vector<NsRouted> routed;
  std::unique_ptr<gcd::TestClockScope> clock;
  ui::TestDriver driver;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
};
