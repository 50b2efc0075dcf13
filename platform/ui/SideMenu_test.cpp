/*
 * Runs the side menu as the root controller of a test window and steps the clock by hand to look
 * at it during and after a slide. The fixture gives the menu a centre and a left panel but no
 * right one, which serves the case of a side that cannot open. The callback test builds a second
 * container with both sides and a recording delegate that notes whether the menu counted as closed
 * at each call.
 */
#include "SideMenu.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

// The constant is there for its initialiser, which registers the controller reset when the program
// starts.
const bool kSideMenuResetControllers = kvx::testing::registerReset("ui side menu", [] { ui::resetControllersForTests(); });

struct SideMenuTest : ::testing::Test {
  uitest::Screen screen;
  ui::ViewControllerPtr center = std::make_shared<ui::ViewController>();
  ui::ViewControllerPtr left = std::make_shared<ui::ViewController>();
  // Declared after center and left, since members are initialised in order and this one takes
  // both.
  ui::SideMenuContainerPtr menu = std::make_shared<ui::SideMenuContainer>(center, left, nullptr);
  void SetUp() override {
    ui::setRootViewController(*screen.window, menu);
    screen.driver.settle();
  }
};

TEST_F(SideMenuTest, OpensTheLeftPanelAndSlidesTheCentreAside) {
  EXPECT_TRUE(menu->isClosed());
  EXPECT_EQ(menu->openSideValue(), 0);
  menu->openSide(ui::SideMenuSide::Left, true);
  EXPECT_EQ(menu->openSideValue(), 2);
  EXPECT_FALSE(menu->isClosed());
  EXPECT_TRUE(menu->ignoresTouches());  // while it slides
  // The slide lasts 0.3 seconds, so 0.35 is past its end.
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_FALSE(menu->ignoresTouches());
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, ui::SideMenuContainer::kDefaultPanelWidth);
  EXPECT_TRUE(left->isViewVisible());
  EXPECT_EQ(left->view()->window(), screen.window.get());
}

TEST_F(SideMenuTest, ATapOnTheCentreClosesTheOpenSide) {
  menu->openSide(ui::SideMenuSide::Left, false);
  // The centre's left edge now stands at x 280, so 320 lands on the part still in sight, where the
  // shield takes the tap.
  screen.driver.tapAt(cg::Point(ui::SideMenuContainer::kDefaultPanelWidth + 40, 300));
  EXPECT_EQ(menu->openSideValue(), 0);
  EXPECT_FALSE(menu->isClosed());  // the slide back runs
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_TRUE(menu->isClosed());
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, 0);
  // The closing slide's completion takes the panel out of the container, not the call to
  // closeSide().
  EXPECT_EQ(left->view()->superview(), nullptr);
  EXPECT_FALSE(left->isViewVisible());
}

TEST_F(SideMenuTest, ASideWithoutPanelStaysShutAndTouchesCanBeSwitchedOff) {
  menu->openSide(ui::SideMenuSide::Right, true);
  EXPECT_TRUE(menu->isClosed());
  EXPECT_FALSE(menu->ignoresTouches());
  menu->view()->setUserInteractionEnabled(false);
  EXPECT_TRUE(menu->ignoresTouches());
}

}  // namespace

namespace {

TEST_F(SideMenuTest, ASideOffsetLeavesThatMuchOfTheCentreAndZeroCoversTheScreen) {
  const double w = menu->view()->bounds().width();
  menu->setSideOffset(ui::SideMenuSide::Left, 30, false);
  ASSERT_EQ(menu->sideOffset(ui::SideMenuSide::Left), 30);
  EXPECT_FALSE(menu->sideOffset(ui::SideMenuSide::Right));
  menu->openSide(ui::SideMenuSide::Left, false);
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, w - 30);
  EXPECT_EQ(left->view()->frame(), menu->view()->bounds());  // the panel spans the container
  // Zero is a set offset, not a cleared one: the centre moves the full width w and the side still
  // counts as open.
  menu->setSideOffset(ui::SideMenuSide::Left, 0, true);
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, w);
  EXPECT_EQ(menu->openSideValue(), 2);
  menu->setSideOffset(ui::SideMenuSide::Left, -1, false);
  EXPECT_FALSE(menu->sideOffset(ui::SideMenuSide::Left));
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, ui::SideMenuContainer::kDefaultPanelWidth);
}

// Records the container's callbacks in order.
struct SideMenuRecordingDelegate : ui::SideMenuContainerDelegate {
  std::vector<std::string> calls;
  // Not owned. While it is null the entries simply lack the " closed" suffix.
  ui::SideMenuContainer* menu = nullptr;
  void sideMenuWillOpenSide(ui::SideMenuSide side) override {
    // Told before the panel is on screen.
    calls.push_back("open " + std::to_string(static_cast<int>(side)) + (menu && menu->isClosed() ? " closed" : ""));
  }
  void sideMenuDidReturnToCenter() override {
    calls.push_back(std::string("centre") + (menu && menu->isClosed() ? " closed" : ""));
  }
};

TEST_F(SideMenuTest, TheDelegateHearsEachOpeningAndTheReturnToTheCentreOnceTheSlideEnds) {
  auto right = std::make_shared<ui::ViewController>();
  auto both = std::make_shared<ui::SideMenuContainer>(center, left, right);
  ui::setRootViewController(*screen.window, both);
  screen.driver.settle();
  // The container holds its delegate weakly, so this pointer keeps it alive.
  auto d = std::make_shared<SideMenuRecordingDelegate>();
  d->menu = both.get();
  both->setDelegate(d);
  both->openSide(ui::SideMenuSide::Left, true);
  both->openSide(ui::SideMenuSide::Left, true);  // already open: nothing
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // Straight across to the other side: the centre is never shown between.
  both->openSide(ui::SideMenuSide::Right, false);
  EXPECT_EQ(d->calls, (std::vector<std::string>{"open 2 closed"}));
  both->closeSide(true);
  EXPECT_EQ(d->calls.size(), 1u);  // not before the slide ends
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_EQ(d->calls, (std::vector<std::string>{"open 2 closed", "centre closed"}));
  // Closed and opened again within one slide: the centre never showed, nothing is told.
  both->openSide(ui::SideMenuSide::Left, false);
  both->closeSide(true);
  // The new slide's serial drops the completion of the closing one, so the advance that follows,
  // past the time it would have ended, adds no entry.
  both->openSide(ui::SideMenuSide::Left, false);
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // Without animation the return is told inside the call, so the clock need not advance.
  both->closeSide(false);
  both->closeSide(false);  // nothing open: nothing told
  EXPECT_EQ(d->calls, (std::vector<std::string>{"open 2 closed", "centre closed", "open 2 closed", "centre closed"}));
}

}  // namespace
