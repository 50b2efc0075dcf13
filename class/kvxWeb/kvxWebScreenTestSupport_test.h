#pragma once
// The common set-up of web screen tests: a key window on the test clock, a bundle with the
// shipped pictures, headless page views and the router's messages recorded; show() puts a
// screen in a framework navigation controller as the window's root.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kvxAppRoutes.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxUINavigationController.h"
#include "kvxWebViewController.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

struct kvxWebScreenTest : ::testing::Test {
  kvxRegistryScope registry;
  uitest::Screen screen;
  kvx::testing::TestBundle bundle;
  std::shared_ptr<kvxUINavigationController> nav;
  std::vector<std::string> routed;

  void SetUp() override {
    std::filesystem::create_directories(bundle.root() / "kvx.bundle");
    std::filesystem::copy(kvx::testing::sourceDir() / "resources/kvx.bundle/image", bundle.root() / "kvx.bundle/image",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    kvxResetResourceCachesForTests();
    kvxWebViewController::setHeadlessPages(true);
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value&) {
      routed.push_back(std::to_string(m) + ":" + w.stringValue());
    });
  }
  void TearDown() override {
    kvxWebViewController::setHeadlessPages(false);
    kvxlocalHTTPServer::freeShareInstance();
  }
  void showScreen(const ui::ViewControllerPtr& root) {
    nav = kvxUINavigationController::make(root);
    nav->setNavigationBarHidden(true, false);
    kvxSetCurrentNavController(nav);
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
    screen.driver.advance(0.5);
  }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) screen.driver.writeScreenPNG(*pngFile);
  }
};
