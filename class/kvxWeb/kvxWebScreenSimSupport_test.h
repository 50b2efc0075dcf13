#pragma once
// Web screens against the simulator's page site: the browser fixture with the shipped
// pictures, headless page views, and a screen shown in a framework navigation controller
// whose top page the waits watch.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "kvxUINavigationController.h"
#include "kvxWebViewController.h"
#include "kvxWebViewTestSupport_test.h"

namespace kvxwebtest {

class ScreenOnSimTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    web->removeFromSuperview();
    const auto shipped = kvx::testing::sourceDir() / "resources/kvx.bundle";
    std::filesystem::create_directories(bundle.root() / "kvx.bundle/plist");
    std::filesystem::copy(shipped / "image", bundle.root() / "kvx.bundle/image",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const char* t : {"kvxhtmlblack.html", "kvxhtmlwhite.html"})
      std::filesystem::copy_file(shipped / "plist" / t, bundle.root() / "kvx.bundle/plist" / t,
                                 std::filesystem::copy_options::overwrite_existing);
    kvxResetResourceCachesForTests();
    kvxWebViewController::setHeadlessPages(true);
  }
  void TearDown() override {
    kvxWebViewController::setHeadlessPages(false);
    watched.reset();
    nav.reset();
    BrowserTest::TearDown();
  }
  // The screen as the navigation root, or pushed over a first screen; its page is watched
  // when it is a web page screen.
  void showScreen(const ui::ViewControllerPtr& vc, bool pushed = false) {
    if (pushed) {
      nav = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
      nav->pushViewController(vc, false);
    } else {
      nav = kvxUINavigationController::make(vc);
    }
    if (auto w = std::dynamic_pointer_cast<kvxWebViewController>(vc)) watched = w;
    nav->setNavigationBarHidden(true, false);
    kvxSetCurrentNavController(nav);
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
    screen.driver.advance(0.5);
  }
  std::shared_ptr<kvxUIWebView> page() const {
    return watched && watched->pWebView ? watched->pWebView->getCurWebView() : nullptr;
  }
  // The pumped main loop until the condition holds (bounded, real time: pages come over loopback).
  bool until(const std::function<bool()>& pred) {
    return web::WebView::waitFor([&] {
      screen.driver.settle();
      return pred();
    });
  }
  // The watched top page has loaded (showing that path, when one is given).
  bool loadedAt(const std::string& path = "") {
    return until([&] { return page() && !page()->isLoading() && page()->URL().find(path) != std::string::npos; });
  }

  std::shared_ptr<kvxUINavigationController> nav;
  std::shared_ptr<kvxWebViewController> watched;
};

}  // namespace kvxwebtest
