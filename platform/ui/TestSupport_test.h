#pragma once
// Shared by the tests of this folder: resets and a key window with the test clock.
#include "TestDriver.h"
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

}  // namespace uitest
