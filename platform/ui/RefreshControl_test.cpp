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
  // The content comes to rest below the header, which stays in view while refreshing.
  screen.driver.advance(2);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -ui::RefreshComponent::kHeaderHeight);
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
  screen.driver.advance(2);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 300 + ui::RefreshComponent::kFooterHeight);  // the footer in view
  footer->endRefreshing();
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 0);
}

}  // namespace

namespace {

// The pull held: the finger down, dragged, not lifted yet.
struct HeldPull {
  ui::TestDriver& driver;
  ui::TouchPtr touch;
  HeldPull(ui::TestDriver& d, ui::ScrollView& s, double dy) : driver(d) {
    const cg::Point c = ui::TestDriver::screenCenter(&s);
    touch = driver.touchDown(c);
    for (int i = 1; i <= 20; ++i) {
      driver.advance(0.02);
      driver.touchMove(touch, cg::Point(c.x, c.y + dy * i / 20));
    }
  }
  void lift() {
    driver.touchUp(touch);
    driver.settle();
    driver.advance(1);
  }
};

TEST_F(RefreshTest, TheAlphaFollowsThePullWhenAskedAndIsWholeWhileRefreshing) {
  auto header = ui::RefreshHeader::attach(*scroll, [this] { ++pulls; });
  EXPECT_DOUBLE_EQ(header->alpha(), 1);  // off by default
  header->setAutomaticallyChangeAlpha(true);
  EXPECT_DOUBLE_EQ(header->alpha(), 0);
  {
    HeldPull held(screen.driver, *scroll, 60);
    const double pulled = -scroll->contentOffset().y;
    ASSERT_GT(pulled, 0);
    ASSERT_LT(pulled, ui::RefreshComponent::kHeaderHeight);
    EXPECT_NEAR(header->alpha(), pulled / ui::RefreshComponent::kHeaderHeight, 1e-6);
    held.lift();
  }
  EXPECT_FALSE(header->isRefreshing());
  screen.driver.advance(2);  // bounced back
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
  EXPECT_NEAR(header->alpha(), 0, 1e-6);
  pull(300);
  ASSERT_TRUE(header->isRefreshing());
  EXPECT_DOUBLE_EQ(header->alpha(), 1);
  header->endRefreshing();
  EXPECT_NEAR(header->alpha(), 0, 1e-6);
  header->setAutomaticallyChangeAlpha(false);
  EXPECT_DOUBLE_EQ(header->alpha(), 1);
}

TEST_F(RefreshTest, TheTimeLineIsHiddenUnlessAskedAndTellsTheLastRefresh) {
  screen.clock->setNow(1704090600);  // 2024-01-01 06:30 UTC
  auto header = ui::RefreshHeader::attach(*scroll, [this] { ++pulls; });
  ASSERT_TRUE(header->lastUpdatedTimeLabel());
  EXPECT_TRUE(header->isLastUpdatedTimeLabelHidden());
  EXPECT_DOUBLE_EQ(header->stateLabel()->frame().size.height, ui::RefreshComponent::kHeaderHeight);
  EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), "最后更新：无记录");
  header->setLastUpdatedTimeLabelHidden(false);
  EXPECT_DOUBLE_EQ(header->stateLabel()->frame().size.height, ui::RefreshComponent::kHeaderHeight / 2);
  EXPECT_DOUBLE_EQ(header->lastUpdatedTimeLabel()->frame().origin.y, ui::RefreshComponent::kHeaderHeight / 2);
  pull(300);
  ASSERT_TRUE(header->isRefreshing());
  header->endRefreshing();
  EXPECT_NEAR(header->lastUpdatedTime(), screen.clock->now(), 2);
  const std::string text = header->lastUpdatedTimeLabel()->text();
  EXPECT_EQ(text.rfind("最后更新：今天 ", 0), 0u) << text;
  EXPECT_EQ(text.size(), std::string("最后更新：今天 ").size() + 5) << text;  // "HH:mm"
}

TEST_F(RefreshTest, ADetachedControlComesBackAsItWas) {
  auto header = ui::RefreshHeader::attach(*scroll, [this] { ++pulls; });
  header->idleText = "下拉刷新数据";
  header->detach();
  EXPECT_FALSE(ui::RefreshHeader::of(*scroll));
  EXPECT_FALSE(header->superview());
  EXPECT_EQ(header->scrollView(), nullptr);
  pull(300);  // nothing hangs on the scroll view
  EXPECT_EQ(pulls, 0);
  EXPECT_EQ(ui::RefreshHeader::attach(*scroll, header), header);
  EXPECT_EQ(ui::RefreshHeader::of(*scroll), header);
  EXPECT_EQ(header->stateLabel()->text(), "下拉刷新数据");
  pull(300);
  EXPECT_EQ(pulls, 1);
  // A refreshing footer detached ends its refresh and gives its inset back.
  auto footer = ui::RefreshFooter::attach(*scroll, [this] { ++mores; });
  footer->beginRefreshing();
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, ui::RefreshComponent::kFooterHeight);
  footer->detach();
  EXPECT_FALSE(footer->isRefreshing());
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 0);
  EXPECT_EQ(ui::RefreshFooter::attach(*scroll, footer), footer);
  EXPECT_EQ(ui::RefreshFooter::of(*scroll), footer);
}

}  // namespace

namespace {

TEST_F(RefreshTest, TheAutomaticFooterLoadsWhenItsWholeHeightScrollsIntoView) {
  const double F = ui::RefreshComponent::kFooterHeight;
  auto footer = ui::RefreshAutoFooter::attach(*scroll, [this] { ++mores; });
  EXPECT_EQ(ui::RefreshAutoFooter::of(*scroll), footer);
  EXPECT_EQ(footer->stateLabel()->text(), "点击或上拉加载更多");
  // Right under the content, its height kept as inset.
  EXPECT_DOUBLE_EQ(footer->frame().origin.y, 800);
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, F);
  // The end of the content in view, not yet the whole footer: nothing.
  scroll->setContentOffset(cg::Point(0, 300 + F - 1));
  screen.driver.settle();
  EXPECT_EQ(mores, 0);
  scroll->setContentOffset(cg::Point(0, 300 + F));
  screen.driver.settle();
  ASSERT_TRUE(footer->isRefreshing());
  EXPECT_EQ(mores, 1);
  EXPECT_EQ(footer->stateLabel()->text(), "正在加载更多的数据...");
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, F);  // no second inset while loading
  scroll->setContentOffset(cg::Point(0, 300));
  scroll->setContentOffset(cg::Point(0, 300 + F));
  screen.driver.settle();
  EXPECT_EQ(mores, 1);  // once until ended
  // More rows: the footer moves down with the content.
  scroll->setContentSize(cg::Size(375, 1200));
  EXPECT_DOUBLE_EQ(footer->frame().origin.y, 1200);
  footer->endRefreshing();
  EXPECT_EQ(footer->state(), ui::RefreshState::Idle);
  scroll->setContentOffset(cg::Point(0, 700 + F));
  screen.driver.settle();
  EXPECT_EQ(mores, 2);
  // Nothing more: the text says so and no scroll or tap starts it; reset, it starts again.
  footer->endRefreshingWithNoMoreData();
  EXPECT_TRUE(footer->isNoMoreData());
  EXPECT_FALSE(footer->isRefreshing());
  EXPECT_EQ(footer->stateLabel()->text(), "已经全部加载完毕");
  scroll->setContentOffset(cg::Point(0, 600));
  scroll->setContentOffset(cg::Point(0, 700 + F));
  screen.driver.tap(footer.get());
  screen.driver.settle();
  EXPECT_EQ(mores, 2);
  footer->resetNoMoreData();
  EXPECT_EQ(footer->state(), ui::RefreshState::Idle);
  EXPECT_EQ(footer->stateLabel()->text(), "点击或上拉加载更多");
  screen.driver.tap(footer.get());
  screen.driver.settle();
  EXPECT_EQ(mores, 3);
}

TEST_F(RefreshTest, TheAutomaticFooterHiddenTakesNoInsetAndStartsNothing) {
  const double F = ui::RefreshComponent::kFooterHeight;
  auto footer = ui::RefreshAutoFooter::attach(*scroll, [this] { ++mores; });
  footer->setHidden(true);
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 0);
  scroll->setContentOffset(cg::Point(0, 300 + F));
  screen.driver.settle();
  EXPECT_EQ(mores, 0);
  footer->setHidden(true);  // twice: still one inset's worth when shown
  footer->setHidden(false);
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, F);
  scroll->setContentOffset(cg::Point(0, 300));
  scroll->setContentOffset(cg::Point(0, 300 + F));
  screen.driver.settle();
  EXPECT_EQ(mores, 1);
  // Replaced by another footer, it gives its inset back.
  footer->endRefreshing();
  auto again = ui::RefreshAutoFooter::attach(*scroll, [this] { ++mores; });
  EXPECT_FALSE(footer->superview());
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, F);
  again->detach();
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 0);
  scroll->setContentSize(cg::Size(375, 900));  // a detached footer follows nothing
  EXPECT_DOUBLE_EQ(again->frame().origin.y, 800);
}

TEST_F(RefreshTest, TheAutomaticFooterUnderAShortContentStartsOnAPullUp) {
  scroll->setContentSize(cg::Size(375, 200));
  auto footer = ui::RefreshAutoFooter::attach(*scroll, [this] { ++mores; });
  EXPECT_DOUBLE_EQ(footer->frame().origin.y, 200);  // in view at once, but idle
  screen.driver.settle();
  EXPECT_EQ(mores, 0);
  pull(100);  // down: nothing
  EXPECT_EQ(mores, 0);
  pull(-100);
  EXPECT_EQ(mores, 1);
}

}  // namespace
