#pragma once
// Shared by the tests of this folder: resets and a key window with the test clock.
//
// On the test thread; a Screen puts the test clock in place while it lives.
//
//   uitest::Screen s;  // a key window of the screen's size, on the test clock
//   auto b = std::make_shared<ui::Button>(cg::Rect(20, 100, 80, 40));
//   int taps = 0;
//   b->addTarget(nullptr, [&](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
//   s.window->addSubview(b);
//   s.driver.tap(b.get());  // taps == 1
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestDriver.h"
#include "graphics/Context.h"
#include "Window.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "kvx_testing.h"

namespace uitest {

inline const bool kResetUi = kvx::testing::registerReset("ui", [] {
  gcd::resetForTests();
  ui::Application::resetForTests();
  ns::NotificationCenter::resetForTests();
});

// For EXPECT_PRED_FORMAT2: frames computed in floating point differ in their last bits
// between optimisation levels, so they are compared within a tolerance.
inline ::testing::AssertionResult RectsNear(const char* ea, const char* eb, const cg::Rect& a, const cg::Rect& b) {
  // A thousandth of a point: far below a pixel, above what float layout arithmetic leaves.
  const double eps = 1e-3;
  if (std::fabs(a.origin.x - b.origin.x) <= eps && std::fabs(a.origin.y - b.origin.y) <= eps &&
      std::fabs(a.size.width - b.size.width) <= eps && std::fabs(a.size.height - b.size.height) <= eps) {
    return ::testing::AssertionSuccess();
  }
  auto text = [](const cg::Rect& r) {
    return "{" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " +
           std::to_string(r.size.width) + ", " + std::to_string(r.size.height) + "}";
  };
  return ::testing::AssertionFailure() << ea << " is " << text(a) << ", " << eb << " is " << text(b);
}

struct Screen {
  gcd::TestClockScope clock;
  std::shared_ptr<ui::Window> window;
  ui::TestDriver driver;
  Screen() {
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(cg::Color::white());
    window->makeKeyAndVisible();
  }
};

// Rows of a screen area (points, rendered at scale 1) holding red ink, and rows holding
// dark ink: tells coloured runs of text from plain ones.
struct InkRows {
  std::vector<int> red, dark;
};
inline InkRows inkRows(ui::TestDriver& driver, const cg::Rect& area) {
  InkRows rows;
  auto bmp = driver.renderScreen(1);
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    bool red = false, dark = false;
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      cg::Pixel p = bmp->pixelAt(x, y);
      red = red || (p.r > 150 && p.g < 90 && p.b < 90);
      dark = dark || (p.r < 90 && p.g < 90 && p.b < 90);
    }
    if (red) rows.red.push_back(y);
    if (dark) rows.dark.push_back(y);
  }
  return rows;
}

}  // namespace uitest
