// The pull-down history header on a message table driven by real touches on the test
// clock: what a pull starts, what it does not, the end of a load, its observer, and a
// picture of each state to $KVX_PNG_DIR.
#include "JQIMRefreshHeaderView.h"

#include <gtest/gtest.h>

#include "JQIMScreenBaseTestSupport_test.h"
#include "graphics/Text.h"
#include "ui/TableView.h"

namespace {

struct RhRows : ui::TableViewDataSource {
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 30; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    auto c = t.dequeueReusableCellWithIdentifier("m", ip);
    c->textLabel()->setText("消息 " + std::to_string(ip.row));
    return c;
  }
};

struct JQIMRefreshHeader : ::testing::Test {
  uitest::Screen s;
  std::shared_ptr<RhRows> rows = std::make_shared<RhRows>();
  std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(cg::Rect(0, 64, 375, 500));
  int loads = 0;
  JQIMRefreshHeaderView* calledWith = nullptr;
  ui::TouchPtr finger;
  cg::Point fingerAt;

  void SetUp() override {
    table->registerClass<ui::TableViewCell>("m");
    table->setDataSource(rows);
    s.window->addSubview(table);
    s.driver.settle();
  }
  std::shared_ptr<JQIMRefreshHeaderView> attach(bool withBlock = true) {
    auto h = JQIMRefreshHeaderView::initWithScrollView(
        table, withBlock ? JQIMRefreshHeaderView::BeginLoadMoreBlock([this](JQIMRefreshHeaderView& v) {
          ++loads;
          calledWith = &v;
        })
                         : nullptr);
    s.driver.settle();
    return h;
  }
  // Finger down on the table, then down by dy in 2-point steps; the finger stays.
  void press() {
    fingerAt = ui::TestDriver::screenCenter(table.get());
    finger = s.driver.touchDown(fingerAt);
  }
  void move(double dy) {
    for (double done = 0; done < dy; done += 2) {
      fingerAt.y += 2;
      s.driver.advance(0.01);
      s.driver.touchMove(finger, fingerAt);
    }
  }
  void lift() {
    s.driver.touchUp(finger);
    finger.reset();
  }
  void pull(double dy) {
    press();
    move(dy);
    lift();
    s.driver.settle();
  }
  double offsetY() const { return table->contentOffset().y; }
  double insetTop() const { return table->contentInset().top; }
};

}  // namespace

TEST_F(JQIMRefreshHeader, AStripAboveTheContentObservingTheOffset) {
  const size_t before = table->contentOffsetObserverCount();
  auto h = attach();
  EXPECT_EQ(h->superview(), table);
  EXPECT_EQ(h->scrollView(), table);
  EXPECT_TRUE(jqimsb::rectNear(h->frame(), cg::Rect(0, -40, 375, 40)));
  EXPECT_EQ(h->backgroundColor(), std::optional<cg::Color>(cg::Color::clear()));
  EXPECT_TRUE(h->haveMoreHistoryData());
  EXPECT_EQ(h->tipLabel()->text(), "数据加载中...");
  EXPECT_EQ(h->tipLabel()->textAlignment(), cg::TextAlignment::Left);
  EXPECT_DOUBLE_EQ(h->tipLabel()->font().pointSize(), 13);
  EXPECT_EQ(h->indicatorView()->style, ui::ActivityIndicatorStyle::Gray);
  EXPECT_FALSE(h->indicatorView()->isAnimating());
  EXPECT_EQ(h->noDataLabel()->text(), "无更多历史数据");
  EXPECT_EQ(h->noDataLabel()->textAlignment(), cg::TextAlignment::Center);
  EXPECT_EQ(table->contentOffsetObserverCount(), before + 1);
  // Laid out around the tip's fitting width.
  const double w = cg::sizeWithFont(h->tipLabel()->text(), h->tipLabel()->font()).width;
  const double x = (375 - w) / 2 + 20;
  EXPECT_TRUE(jqimsb::rectNear(h->tipLabel()->frame(), cg::Rect(x, 0, w, 40)));
  EXPECT_TRUE(jqimsb::rectNear(h->indicatorView()->frame(), cg::Rect(x - 40, 0, 40, 40)));
  EXPECT_TRUE(jqimsb::rectNear(h->noDataLabel()->frame(), cg::Rect(0, 0, 375, 40)));
  // When it goes it stops observing, and scrolling stays harmless.
  h->removeFromSuperview();
  h.reset();
  EXPECT_EQ(table->contentOffsetObserverCount(), before);
  pull(80);
  EXPECT_EQ(loads, 0);
}

TEST_F(JQIMRefreshHeader, APullPastTheTopLoadsOnceUntilTheLoadEnds) {
  auto h = attach();
  press();
  move(30);
  ASSERT_TRUE(table->isDragging());
  ASSERT_LT(offsetY(), 0);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(calledWith, h.get());
  EXPECT_TRUE(h->indicatorView()->isAnimating());
  EXPECT_EQ(h->tipLabel()->text(), "加载中...");
  EXPECT_DOUBLE_EQ(insetTop(), 40);
  EXPECT_TRUE(h->noDataLabel()->isHidden());
  // Further down, lifted, pulled again: still the one load.
  move(60);
  lift();
  s.driver.advance(1);
  pull(100);
  EXPECT_EQ(loads, 1);
  EXPECT_DOUBLE_EQ(insetTop(), 40);  // the strip stays in sight
  s.driver.advance(3);
  EXPECT_DOUBLE_EQ(offsetY(), -40);
  // The end: the inset goes back over 0.3 s, then the spinner stops and the tip empties.
  h->setHaveMoreHistoryData(true);
  h->endRefresh();
  s.driver.advance(0.1);
  EXPECT_TRUE(h->indicatorView()->isAnimating());
  EXPECT_TRUE(table->layer()->hasAnimations());  // the content on its way to the top
  s.driver.advance(0.25);
  EXPECT_DOUBLE_EQ(insetTop(), 0);
  EXPECT_DOUBLE_EQ(offsetY(), 0);
  EXPECT_FALSE(h->indicatorView()->isAnimating());
  EXPECT_EQ(h->tipLabel()->text(), "");
  EXPECT_FALSE(h->noDataLabel()->isHidden());
  // Idle again: the next pull loads again.
  s.driver.advance(1);
  pull(40);
  EXPECT_EQ(loads, 2);
}

TEST_F(JQIMRefreshHeader, OneNegativePointWhileDraggingIsEnough) {
  auto h = attach();
  // The finger drags the content up first, so the offset comes down to 0 and past it.
  table->setContentOffset(cg::Point(0, 100));
  press();
  move(20);
  ASSERT_TRUE(table->isDragging());
  ASSERT_GT(offsetY(), 0);
  EXPECT_EQ(loads, 0);
  table->setContentOffset(cg::Point(0, 0));  // at the top: nothing yet
  EXPECT_EQ(loads, 0);
  table->setContentOffset(cg::Point(0, -1));
  EXPECT_EQ(loads, 1);
  lift();
}

TEST_F(JQIMRefreshHeader, NoLoadByCodeOrBounceAndNoneWithoutMoreHistory) {
  auto h = attach();
  // By code, not dragging.
  table->setContentOffset(cg::Point(0, -50));
  EXPECT_EQ(loads, 0);
  EXPECT_FALSE(h->indicatorView()->isAnimating());
  table->setContentOffset(cg::Point(0, 0));
  // Without more history a pull shows the notice only.
  h->setHaveMoreHistoryData(false);
  h->noDataLabel()->setHidden(true);
  press();
  move(60);
  EXPECT_FALSE(h->noDataLabel()->isHidden());
  EXPECT_EQ(loads, 0);
  EXPECT_DOUBLE_EQ(insetTop(), 0);
  EXPECT_FALSE(h->indicatorView()->isAnimating());
  // The bounce back after the finger lifts (offset still below 0) starts nothing, even
  // with more history now.
  h->setHaveMoreHistoryData(true);
  lift();
  ASSERT_LT(offsetY(), 0);
  EXPECT_FALSE(table->isDragging());
  s.driver.advance(2);
  EXPECT_DOUBLE_EQ(offsetY(), 0);
  EXPECT_EQ(loads, 0);
  // Another key path is ignored.
  h->observeValueForKeyPath("contentSize", *table, cg::Point(0, 0), cg::Point(0, -80));
  EXPECT_EQ(loads, 0);
  EXPECT_FALSE(h->indicatorView()->isAnimating());
}

TEST_F(JQIMRefreshHeader, WithoutABlockItLoadsUntilEnded) {
  auto h = attach(false);
  pull(60);
  EXPECT_TRUE(h->indicatorView()->isAnimating());
  EXPECT_EQ(h->tipLabel()->text(), "加载中...");
  s.driver.advance(5);
  EXPECT_TRUE(h->indicatorView()->isAnimating());
  EXPECT_DOUBLE_EQ(insetTop(), 40);
  h->endRefresh();
  s.driver.advance(0.4);
  EXPECT_FALSE(h->indicatorView()->isAnimating());
  EXPECT_DOUBLE_EQ(insetTop(), 0);
}

TEST_F(JQIMRefreshHeader, AHeaderThatGoesDuringItsEndIsHarmless) {
  auto h = attach();
  pull(60);
  h->endRefresh();
  h->removeFromSuperview();
  h.reset();
  s.driver.advance(1);
  EXPECT_EQ(loads, 1);
}

// The header's states as the user sees them, to $KVX_PNG_DIR; ink probes in the strip.
TEST_F(JQIMRefreshHeader, PictureOfEachState) {
  auto h = attach();
  // Ink in the strip's rows of the screen (it lies 40 points above the content's top).
  auto inkIn = [&](double fromX, double toX) {
    auto bmp = s.driver.renderScreen(1);
    cg::Rect strip = h->convertRectToView(h->bounds(), nullptr);
    int ink = 0;
    for (int y = static_cast<int>(strip.minY()); y < static_cast<int>(strip.maxY()); ++y)
      for (int x = static_cast<int>(fromX); x < static_cast<int>(toX); ++x) ink += bmp->pixelAt(x, y).r < 200 ? 1 : 0;
    return ink;
  };
  const double w = 375;
  // Loading: the finger lifted, the strip held in sight by the inset.
  pull(60);
  s.driver.advance(1);
  ASSERT_TRUE(h->indicatorView()->isAnimating());
  jqimsb::writePng(s.driver, "im-refresh-header-loading");
  const cg::Rect spinner = h->indicatorView()->convertRectToView(h->indicatorView()->bounds(), nullptr);
  EXPECT_GT(inkIn(spinner.minX(), spinner.maxX()), 0);                                 // the spinner
  EXPECT_GT(inkIn(h->tipLabel()->frame().minX(), h->tipLabel()->frame().maxX()), 0);  // "加载中..."
  // Ended: the strip out of sight again, nothing drawn above the first row.
  h->setHaveMoreHistoryData(false);
  h->endRefresh();
  s.driver.advance(1);
  jqimsb::writePng(s.driver, "im-refresh-header-idle");
  EXPECT_DOUBLE_EQ(offsetY(), 0);
  // No more history: a pull held down shows the notice.
  press();
  move(80);
  s.driver.settle();
  jqimsb::writePng(s.driver, "im-refresh-header-no-more");
  EXPECT_FALSE(h->noDataLabel()->isHidden());
  const double notice = cg::sizeWithFont("无更多历史数据", h->noDataLabel()->font()).width;
  EXPECT_GT(inkIn((w - notice) / 2, (w + notice) / 2), 0);
  EXPECT_EQ(inkIn(0, (w - notice) / 2 - 2), 0);
  lift();
  s.driver.advance(2);
}
