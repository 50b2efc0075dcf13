// The loading layer and tips, and the pull-up footer of a list, on the test clock.
#include "JQIMLayerUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMChatTestSupport_test.h"
#include "JQIMRefreshFooterView.h"
#include "ui/ScrollView.h"

namespace {

class JQIMLayerTest : public jqimct::BubbleScreen {
 protected:
  ui::View* toast() { return driver().findByClass("ToastView"); }
};

TEST_F(JQIMLayerTest, ShowTwiceHideOnceHides) {
  auto layer = std::make_shared<JQIMLayerUtils>(root->view());
  auto& hud = layer->hud();
  EXPECT_EQ(hud->superview(), root->view());
  layer->showLoading(true);
  layer->showLoading(true);
  driver().advance(1);
  EXPECT_TRUE(hud->isShown());
  EXPECT_EQ(hud->labelText(), "请等待...");
  // A repeated show still sets the label.
  layer->showLoading(true, std::string("视频下载中"));
  EXPECT_EQ(hud->labelText(), "视频下载中");
  EXPECT_TRUE(driver().findByText("视频下载中"));
  layer->showLoading(false);
  driver().advance(1);
  EXPECT_FALSE(hud->isShown());
  EXPECT_FALSE(layer->isShowing());
  // A second hide is ignored, and the next show shows again.
  layer->showLoading(false);
  layer->showLoading(true);
  driver().advance(1);
  EXPECT_TRUE(hud->isShown());
}

TEST_F(JQIMLayerTest, WhileShownItTakesTheTouchesOfWhatItCovers) {
  int taps = 0;
  auto button = std::make_shared<ui::Button>(cg::Rect(20, 300, 120, 44));
  button->addTarget(this, [&](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
  root->view()->addSubview(button);
  auto layer = std::make_shared<JQIMLayerUtils>(root->view());
  layer->showLoading(true);
  driver().advance(1);
  driver().tapAt(cg::Point(80, 322));
  EXPECT_EQ(taps, 0);
  layer->showLoading(false);
  driver().advance(1);
  driver().tapAt(cg::Point(80, 322));
  EXPECT_EQ(taps, 1);
  // Not locking: the touches pass.
  layer->setIsLockScreen(false);
  layer->showLoading(true);
  driver().advance(1);
  driver().tapAt(cg::Point(80, 322));
  EXPECT_EQ(taps, 2);
  jqimsb::writePng(driver(), "chat_loading_layer");
}

TEST_F(JQIMLayerTest, TheSharedLayerFollowsTheKeyWindow) {
  auto layer = JQIMLayerUtils::instance();
  EXPECT_EQ(layer, JQIMLayerUtils::instance());
  EXPECT_EQ(layer->hud()->superview().get(), screen.window.get());
  EXPECT_EQ(layer->window(), screen.window.get());
  auto other = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  other->makeKeyAndVisible();
  layer->showLoading(true);
  EXPECT_EQ(layer->hud()->superview().get(), other.get());
  EXPECT_EQ(layer->window(), other.get());
  layer->showLoading(false);
  screen.window->makeKeyAndVisible();
}

TEST_F(JQIMLayerTest, TipsByPositionAndTime) {
  struct Case {
    int64_t position;
    double seconds;  // 0: the default
    int where;       // 0 top, 1 centre, 2 bottom
  };
  const std::vector<Case> cases = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {5, 0, 2}, {-1, 0, 2}, {1, 3.5, 1}, {0, 1, 0}};
  auto layer = std::make_shared<JQIMLayerUtils>(root->view());
  const double h = ui::Screen::mainScreen().bounds().height();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.seconds));
    if (c.seconds > 0) {
      layer->showTip("发送失败", c.position, c.seconds);
    } else {
      layer->showTip("发送失败", c.position);
    }
    driver().advance(0.1);
    ui::View* t = toast();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->superview(), root->view());
    const double y = t->convertRectToView(t->bounds(), nullptr).midY();
    if (c.where == 0) { EXPECT_LT(y, h / 3); }
    if (c.where == 1) { EXPECT_NEAR(y, h / 2, 40); }
    if (c.where == 2) { EXPECT_GT(y, 2 * h / 3); }
    if (c.position == 5) jqimsb::writePng(driver(), "chat_tip_bottom");
    const double time = c.seconds > 0 ? c.seconds : 2;
    driver().advance(time - 0.3);
    EXPECT_TRUE(toast());
    driver().advance(1);
    EXPECT_FALSE(toast());
  }
  // The one-argument forms: at the bottom for 2 seconds, or for the time given.
  layer->showTip("已复制");
  driver().advance(0.1);
  ASSERT_TRUE(toast());
  EXPECT_GT(toast()->convertRectToView(toast()->bounds(), nullptr).midY(), 2 * h / 3);
  driver().advance(3);
  EXPECT_FALSE(toast());
  layer->showTip("已复制", 4.0);
  driver().advance(3.5);
  EXPECT_TRUE(toast());
  driver().advance(1.5);
  EXPECT_FALSE(toast());
}

// --- the pull-up footer ---

class JQIMFooterTest : public jqimct::BubbleScreen {
 protected:
  void make(double contentHeight) {
    list = std::make_shared<ui::ScrollView>(cg::Rect(0, 64, 375, 400));
    list->setContentSize(cg::Size(375, contentHeight));
    root->view()->addSubview(list);
    footer = JQIMRefreshFooterView::initWithScrollView(list, [this](JQIMRefreshFooterView& f) {
      ++loads;
      EXPECT_EQ(&f, footer.get());
    });
    driver().settle();
  }
  // Begins a drag on the list (the finger stays down) and puts the offset at y.
  void dragTo(double y) {
    if (!finger) {
      list->setContentOffset(cg::Point(0, 0));  // the drag starts well above the end
      finger = driver().touchDown(cg::Point(180, 400));
      for (int i = 1; i <= 5; ++i) driver().touchMove(finger, cg::Point(180, 400 - 6 * i));
    }
    ASSERT_TRUE(list->isDragging());
    list->setContentOffset(cg::Point(0, y));
  }
  void lift() {
    if (finger) driver().touchUp(finger);
    finger.reset();
    driver().advance(1);
  }
  std::shared_ptr<ui::ScrollView> list;
  std::shared_ptr<JQIMRefreshFooterView> footer;
  ui::TouchPtr finger;
  int loads = 0;
};

TEST_F(JQIMFooterTest, LoadsOnlyPastTheEndWhileDraggingOnceUntilEnded) {
  make(1000);
  EXPECT_FALSE(footer->haveMoreData());
  EXPECT_EQ(footer->frame(), cg::Rect(0, 1000, 375, 40));
  EXPECT_EQ(footer->superview(), list);
  // No more data when made: nothing loads.
  dragTo(700);
  EXPECT_EQ(loads, 0);
  lift();
  footer->setHaveMoreData(true);
  struct Step {
    double y;
    bool dragging;
    int loads;
  };
  const std::vector<Step> steps = {
      {500, true, 0},   // above the end
      {600, true, 0},   // exactly at the end
      {601, false, 0},  // past it, but not by a drag
      {601, true, 1},   // a point more while dragging
      {650, true, 1},   // once until the load ends
  };
  for (const auto& s : steps) {
    if (s.dragging) {
      dragTo(s.y);
    } else {
      lift();
      list->setContentOffset(cg::Point(0, s.y));
    }
    EXPECT_EQ(loads, s.loads) << s.y;
  }
  EXPECT_TRUE(footer->indicatorView()->isAnimating());
  EXPECT_EQ(footer->tipLabel()->text(), "正在加载...");
  EXPECT_EQ(list->contentInset().bottom, 40);
  driver().settle();
  jqimsb::writePng(driver(), "chat_footer_loading");
  lift();
  // The page came and there is more: the strip is empty again and follows the content.
  footer->endRefresh();
  driver().advance(0.5);
  EXPECT_FALSE(footer->indicatorView()->isAnimating());
  EXPECT_EQ(footer->tipLabel()->text(), "");
  EXPECT_EQ(footer->textLabel()->text(), "");
  EXPECT_EQ(list->contentInset().bottom, 0);
  list->setContentSize(cg::Size(375, 1500));
  EXPECT_EQ(footer->frame().minY(), 1500);
  dragTo(1101);
  EXPECT_EQ(loads, 2);
  lift();
  // The last page: "无更多数据", and no more loads.
  footer->setHaveMoreData(false);
  footer->endRefresh();
  driver().advance(0.5);
  EXPECT_EQ(footer->textLabel()->text(), "无更多数据");
  dragTo(1200);
  EXPECT_EQ(loads, 2);
  lift();
}

TEST_F(JQIMFooterTest, AShortListLoadsOnAnyPullUp) {
  make(100);
  footer->setHaveMoreData(true);
  dragTo(0);
  EXPECT_EQ(loads, 0);
  dragTo(1);
  EXPECT_EQ(loads, 1);
  lift();
}

TEST_F(JQIMFooterTest, TheFooterGoesItsObserversWithIt) {
  make(1000);
  footer->setHaveMoreData(true);
  std::weak_ptr<JQIMRefreshFooterView> weak = footer;
  footer->removeFromSuperview();
  footer.reset();
  EXPECT_TRUE(weak.expired());
  dragTo(700);
  list->setContentSize(cg::Size(375, 2000));
  EXPECT_EQ(loads, 0);
  lift();
}

}  // namespace
