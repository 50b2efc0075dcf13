#pragma once
// Shared by the capture tests: the shipped resources as the main bundle, a key window on the
// test clock on a screen of a given size, a navigation stack, a page host that records the
// scripts it is handed, PNGs for a person, and waits for the camera's queues.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/Device.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "graphics/Image.h"
#include "kits/Camera.h"
#include "kits/IDCardKit.h"
#include "kvxIDCardCapture.h"
#include "kvxIDCardDemo.h"
#include "kvx_testing.h"
#include "ui/TestDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

namespace camtest {

inline const bool kCameraTestReset = kvx::testing::registerReset("camera tests", [] { dev::resetForTests(); });

// The main screen's size from now on (before the window is made).
inline void useScreenSize(double width, double height) {
  dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenSize = {width, height}; });
}

struct Bundle {
  Bundle() {
    ::setenv("KVX_BUNDLE_DIR", (kvx::testing::sourceDir() / "resources").c_str(), 1);
    reset();
  }
  ~Bundle() {
    ::unsetenv("KVX_BUNDLE_DIR");
    reset();
  }
  static void reset() {
    ns::Bundle::resetForTests();
    cg::Image::resetCache();
  }
};

struct Screen {
  gcd::TestClockScope clock;
  std::shared_ptr<ui::Window> window;
  ui::TestDriver driver;
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::NavigationController> nav;
  Screen() {
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(cg::Color::white());
    window->makeKeyAndVisible();
    nav = std::make_shared<ui::NavigationController>(root);
    ui::setRootViewController(*window, nav);
    driver.settle();
  }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
  }
  // Runs the main loop (real time) until pred holds, moving the test clock on a little between.
  bool until(const std::function<bool()>& pred, double seconds = 10) {
    return gcd::runMainLoopUntil([&] {
      driver.advance(0.05);
      return pred();
    }, std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
  }
};

// The container's side of the capture: the scripts it was handed.
struct Page : kvxIDCardPageHost {
  std::vector<std::string> scripts;
  void ImageByOCR(const std::string& script) override { scripts.push_back(script); }
};

// The camera with the demo card's face (the portrait face unless told).
inline void useDemoCamera(bool emblem = false) {
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
  kits::CaptureDevice::setScenesForTesting({kvxIDCardDemo::scene(emblem)});
}

// The demo's camera and reader for one test: the reader of pictures and frames, and the
// hook that turns the demo card for each scan screen, gone again after.
struct DemoReader {
  explicit DemoReader(double secondsPerFace = 3600) { kvxIDCardDemo::install(secondsPerFace); }
  ~DemoReader() {
    kvxSetIDCardSideHook({});
    kits::IDCardKit::setScriptForTesting(nullptr);
  }
  DemoReader(const DemoReader&) = delete;
  DemoReader& operator=(const DemoReader&) = delete;
};

// Every file under the folder, as text, for searching.
inline std::string allFilesText(const std::filesystem::path& root) {
  std::string all;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::FILE* f = std::fopen(it->path().c_str(), "rb");
    if (!f) continue;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
    std::fclose(f);
  }
  return all;
}

}  // namespace camtest

