// The paging scroll view's back-swipe test, driven through the ui driver's touches on a
// navigation stack: drags near a page's left edge go to the back gesture, others scroll.
#include "ZUIScrollView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NewsTestSupport_test.h"
#include "dispatch/Clock.h"
#include "ui/TestDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

// A navigation stack of two screens, the top one showing three pages of a paging
// ZUIScrollView, the second page in view.
struct ZUIScrollViewFixture : ::testing::Test {
  gcd::TestClockScope clock;
  std::shared_ptr<ui::Window> window;
  ui::TestDriver driver;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::ViewController> top;
  std::shared_ptr<ZUIScrollView> pages;

  void SetUp() override {
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*window, nav);
    nav->setNavigationBarHidden(true);
    top = std::make_shared<ui::ViewController>();
    nav->pushViewController(top, false);
    driver.settle();
    const cg::Rect b = top->view()->bounds();
    pages = std::make_shared<ZUIScrollView>(cg::Rect(0, 0, b.width(), b.height()));
    pages->pagingEnabled = true;
    pages->setContentSize({3 * b.width(), b.height()});
    pages->setContentOffset({b.width(), 0});
    top->view()->addSubview(pages);
    driver.settle();
  }
  // Drags in steps of one point; answers the content offset while the finger is still down.
  double drag(double fromX, double toX) {
    auto t = driver.touchDown({fromX, 300});
    const int steps = static_cast<int>(std::abs(toX - fromX));
    for (int i = 1; i <= steps; ++i) {
      driver.advance(0.01);
      driver.touchMove(t, {fromX + (toX - fromX) * i / steps, 300});
    }
    double during = pages->contentOffset().x;
    driver.touchUp(t);
    driver.settle();
    driver.advance(1.0);  // paging and transitions settle
    return during;
  }
};

TEST_F(ZUIScrollViewFixture, RightwardDragsNearAPageEdgeAreBackSwipes) {
  const double w = ui::Screen::mainScreen().bounds().width();
  struct Case {
    double from, to;
    bool pagesMove;
  };
  const Case cases[] = {
      {30, 230, false},   // 30 points into the second page: left to the back gesture
      {39, 239, false},
      {40, 240, true},    // 40 points or more scroll
      {200, 370, true},
      {300, 60, true},    // leftward
      {30, 20, true},     // leftward from near the edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    pages->setContentOffset({w, 0});
    driver.settle();
    const double during = drag(c.from, c.to);
    EXPECT_EQ(during != w, c.pagesMove) << during;
    EXPECT_EQ(nav->topViewController(), top);
  }
}

TEST_F(ZUIScrollViewFixture, BackSwipeFromTheEdgePopsWithoutMovingThePages) {
  const double w = ui::Screen::mainScreen().bounds().width();
  EXPECT_EQ(drag(5, 300), w);
  EXPECT_EQ(pages->contentOffset().x, w);
  EXPECT_NE(nav->topViewController(), top);
}

TEST_F(ZUIScrollViewFixture, AnswersOnlyForItsOwnPan) {
  ui::PanGestureRecognizer other;
  EXPECT_FALSE(pages->panBack(other));
  EXPECT_TRUE(pages->gestureRecognizerShouldBegin(other));
  EXPECT_FALSE(pages->gestureRecognizer(other, *pages->panGestureRecognizer()));
  // The pinch keeps the scroll view's own answer (no zooming set up: no).
  EXPECT_FALSE(pages->gestureRecognizerShouldBegin(*pages->pinchGestureRecognizer()));
}

}  // namespace
