#pragma once
// The dragon-tiger tests: the simulator with the news and dragon-tiger services on a demo
// market fixed at 2017-03-22 16:00, the client pointed at it, a window with a navigation
// stack that keeps the detail screens it is asked to push (their web pages are not the
// subject here), the test clock at that afternoon, recording fakes of the screens opened
// by name, a recording host, and pictures into KVX_PNG_DIR.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDWView.h"
#include "KORDWEN.h"
#include "NewsNetTestSupport_test.h"
#include "SimWinnersData.h"
#include "ZHomeDetailsController.h"
#include "ZRLDelegate.h"
#include "ZRLWinnersSupport.h"
#include "dispatch/Clock.h"
#include "foundation/UserDefaults.h"
#include "graphics/Context.h"
#include "kvxSelector.h"
#include "net/Reachability.h"
#include "ui/TestDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

// A host that is a screen object too, as the module's host screens are.
struct WtHost : ui::ViewController, ZRLDelegate {
  std::string className() const override { return "WtHost"; }
  std::vector<std::pair<int32_t, ns::Dictionary>> calls;
  ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override {
    calls.emplace_back(type, info);
    return {};
  }
};

// A screen made by name: records how it was made and what it was told.
struct WtFakeScreen : ui::ViewController {
  explicit WtFakeScreen(std::string name) : name(std::move(name)) {}
  std::string className() const override { return name; }
  std::string name;
  std::weak_ptr<ZRLDelegate> host;
  std::vector<std::pair<std::string, ns::Value>> told;
  ns::Value toldValue(const std::string& selector) const {
    for (const auto& [s, v] : told)
      if (s == selector) return v;
    return ns::Value();
  }
};

// Keeps the detail screens pushed to it without showing them; the rest it pushes.
struct WtNav : ui::NavigationController {
  using ui::NavigationController::NavigationController;
  std::vector<std::shared_ptr<ZHomeDetailsController>> details;
  void pushViewController(const ui::ViewControllerPtr& vc, bool animated) override {
    if (auto d = std::dynamic_pointer_cast<ZHomeDetailsController>(vc)) {
      details.push_back(d);
      return;
    }
    ui::NavigationController::pushViewController(vc, false);
    (void)animated;
  }
};

inline double wtMarketNow() { return newsMoment(2017, 3, 22, 16, 0); }

class WinnersFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dev::modifyFacts([](dev::DeviceFacts& f) {
      f.screenSize = {375, 667};
      f.screenScale = 2;
    });
    ZFontSize::resetForTests();
    ::setenv("KVX_BUNDLE_DIR", (kvx::testing::sourceDir() / "resources").c_str(), 1);
    ns::Bundle::resetForTests();
    cg::Image::resetCache();
    market.setTime({20170322, 16, 0});
    ASSERT_TRUE(sim.start()) << sim.lastError();
    ZNetwork::setSettings(NewsNetFixture::settingsFor(sim));
    registry = std::make_unique<kvxRegistryScope>();
    // A network, whatever the machine's interfaces say.
    net::Reachability::setStatusForTesting(net::ReachableViaWiFi);
    for (const char* name : {"WinnersDetailsController", "TSalesController", "ActiveController",
                             "ZRLBusinessHallVController", "ZRLSynergyBusinessVController"})
      registerFake(name);
    clock = std::make_unique<gcd::TestClockScope>(wtMarketNow());
    driver = std::make_unique<ui::TestDriver>();
    root = std::make_shared<ui::ViewController>();
    nav = std::make_shared<WtNav>(root);
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(cg::Color::white());
    ui::setRootViewController(*window, nav);
    window->makeKeyAndVisible();
    driver->settle();
  }
  void TearDown() override {
    // A case may end while a request it started is still out (the summary beside a failed
    // list): its transfer and its reply's block would outlive the case's server and screens.
    if (driver) linger();
    nav.reset();
    window.reset();
    root.reset();
    driver.reset();
    clock.reset();
    registry.reset();
    fakes.clear();
    net::Reachability::resetForTesting();
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
  }

  void registerFake(const std::string& name) {
    kvxRegisterClassSelector(name, "shareVCWithZRLDelegate:", [this, name](const ns::Array& a) {
      auto vc = std::make_shared<WtFakeScreen>(name);
      vc->host = ZRLWinnersDelegateFrom(a.empty() ? ns::Value() : a[0]);
      fakes.push_back(vc);
      return ns::Value(std::static_pointer_cast<ns::Object>(vc));
    });
    for (const char* selector : {"setStockName:", "setStockWinCode:", "setDateStr:", "setBusinessName:", "setBsckVC:",
                                 "setShowName:"})
      kvxRegisterSelector(name, selector, [selector](ns::Object& o, const ns::Array& a) {
        static_cast<WtFakeScreen&>(o).told.emplace_back(selector, a.empty() ? ns::Value() : a[0]);
        return ns::Value();
      });
  }
  // The top screen of the stack when it is a fake of that name.
  WtFakeScreen* topFake(const std::string& name) const {
    auto top = std::dynamic_pointer_cast<WtFakeScreen>(nav->topViewController());
    return top && top->name == name ? top.get() : nullptr;
  }

  // Serves the main loop until the condition holds (real time, for the loopback replies).
  bool until(const std::function<bool()>& condition, double seconds = 10) {
    bool ok = gcd::runMainLoopUntil(
        [&] {
          ui::runLayoutPass();
          return condition();
        },
        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
    driver->settle();
    return ok;
  }
  // Until every request asked for has been answered and handled, so that a request that
  // should not go is seen if it went.
  void linger() {
    newsUntilQuiet([this] { driver->settle(); });
  }
  size_t requests(const char* path) { return sim.httpRoutes().requestCount(path); }
  std::vector<kvxsim::HttpRequest> recorded(const char* path) { return sim.httpRoutes().requests(path); }

  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) driver->writeScreenPNG(*pngFile);
  }
  // Pixels of a screen area (rendered at scale 1) near a colour.
  size_t near(const cg::Rect& area, const char* hex, int tolerance = 24) {
    auto bmp = driver->renderScreen(1);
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
  static cg::Rect onScreen(const ui::View* v) { return v->convertRectToView(v->bounds(), nullptr); }

  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::NewsData news{sim, market};
  kvxsim::WinnersData winners{sim, market};
  std::unique_ptr<kvxRegistryScope> registry;
  std::vector<std::shared_ptr<WtFakeScreen>> fakes;
  std::shared_ptr<WtHost> host = std::make_shared<WtHost>();
  std::unique_ptr<gcd::TestClockScope> clock;
  std::unique_ptr<ui::TestDriver> driver;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<WtNav> nav;
  std::shared_ptr<ui::Window> window;
};

// The color of a label's attributed text at a UTF-16 index.
inline cg::Color wtColourAt(const ui::Label& label, size_t i) {
  if (!label.attributedText()) return label.textColor();
  return label.attributedText()->attributesAt(i).foregroundColor.value_or(label.textColor());
}
inline bool wtSameColour(const cg::Color& a, const char* hex) {
  const cg::Color b = ColorWithHexString(hex);
  return std::abs(a.r - b.r) < 0.01 && std::abs(a.g - b.g) < 0.01 && std::abs(a.b - b.b) < 0.01;
}
