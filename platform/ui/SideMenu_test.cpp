#include "SideMenu.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

const bool kSideMenuResetControllers = kvx::testing::registerReset("ui side menu", [] { ui::resetControllersForTests(); });

struct SideMenuTest : ::testing::Test {
  uitest::Screen screen;
  ui::ViewControllerPtr center = std::make_shared<ui::ViewController>();
  ui::ViewControllerPtr left = std::make_shared<ui::ViewController>();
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
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_FALSE(menu->ignoresTouches());
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, ui::SideMenuContainer::kDefaultPanelWidth);
  EXPECT_TRUE(left->isViewVisible());
  EXPECT_EQ(left->view()->window(), screen.window.get());
}

TEST_F(SideMenuTest, ATapOnTheCentreClosesTheOpenSide) {
  menu->openSide(ui::SideMenuSide::Left, false);
  screen.driver.tapAt(cg::Point(ui::SideMenuContainer::kDefaultPanelWidth + 40, 300));
  EXPECT_EQ(menu->openSideValue(), 0);
  EXPECT_FALSE(menu->isClosed());  // the slide back runs
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_TRUE(menu->isClosed());
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, 0);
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
  menu->setSideOffset(ui::SideMenuSide::Left, 0, true);
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, w);
  EXPECT_EQ(menu->openSideValue(), 2);
  menu->setSideOffset(ui::SideMenuSide::Left, -1, false);
  EXPECT_FALSE(menu->sideOffset(ui::SideMenuSide::Left));
  EXPECT_DOUBLE_EQ(center->view()->frame().origin.x, ui::SideMenuContainer::kDefaultPanelWidth);
}

}  // namespace
