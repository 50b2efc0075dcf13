// Pull-to-refresh on a scroll view driven by real drags: far enough starts it once, the
// action runs after the drag, ending gives the inset back; a short pull does nothing.
#include "ui/RefreshControl.h"

#include <gtest/gtest.h>

#include "ui/TestSupport_test.h"
#include "ui/Window.h"

namespace {

struct RefreshTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<ui::ScrollView> scroll;
  int pulls = 0, mores = 0;
  void SetUp() override {
    scroll = std::make_shared<ui::ScrollView>(cg::Rect(0, 64, 375, 500));
    scroll->setContentSize(cg::Size(375, 800));
    scroll->alwaysBounceVertical = true;
    screen.window->addSubview(scroll);
    screen.driver.settle();
  }
  void pull(double dy) {
    const cg::Point c = ui::TestDriver::screenCenter(scroll.get());
    screen.driver.drag(c, cg::Point(c.x, c.y + dy), 0.5, 20);
    screen.driver.settle();
    screen.driver.advance(1);
  }
};

TEST_F(RefreshTest, APullPastTheHeaderRefreshesOnceUntilEnded) {
  auto header = ui::RefreshHeader::attach(*scroll, [this] { ++pulls; });
  EXPECT_EQ(ui::RefreshHeader::of(*scroll), header);
  EXPECT_EQ(header->stateLabel()->text(), "下拉可以刷新");
  pull(30);
  EXPECT_FALSE(header->isRefreshing());
  EXPECT_EQ(pulls, 0);
  pull(300);
  ASSERT_TRUE(header->isRefreshing());
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(header->stateLabel()->text(), "正在刷新数据中...");
  EXPECT_DOUBLE_EQ(scroll->contentInset().top, ui::RefreshComponent::kHeaderHeight);
  // While refreshing another pull does not start it again.
  pull(300);
  EXPECT_EQ(pulls, 1);
  header->endRefreshing();
  EXPECT_FALSE(header->isRefreshing());
  EXPECT_DOUBLE_EQ(scroll->contentInset().top, 0);
  EXPECT_EQ(header->stateLabel()->text(), "下拉可以刷新");
  // Attached again: one header.
  auto again = ui::RefreshHeader::attach(*scroll, [this] { ++pulls; });
  EXPECT_EQ(ui::RefreshHeader::of(*scroll), again);
  EXPECT_FALSE(header->superview());
}

TEST_F(RefreshTest, APullUpPastTheEndLoadsMore) {
  auto footer = ui::RefreshFooter::attach(*scroll, [this] { ++mores; });
  EXPECT_DOUBLE_EQ(footer->frame().origin.y, 800);
  scroll->setContentOffset(cg::Point(0, 300));  // the end of the content in view
  pull(-300);
  ASSERT_TRUE(footer->isRefreshing());
  EXPECT_EQ(mores, 1);
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, ui::RefreshComponent::kFooterHeight);
  footer->endRefreshing();
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 0);
}

}  // namespace
