#pragma once
// Shared by the tests of this folder: resets and a key window with the test clock.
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
