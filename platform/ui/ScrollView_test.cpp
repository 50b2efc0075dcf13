#include <gtest/gtest.h>

#include "ScrollView.h"
#include "TestSupport_test.h"

using namespace ui;
using cg::Point;
using cg::Rect;

namespace {
struct Recorder : ScrollViewDelegate {
  std::vector<std::string> calls;
  int scrolls = 0;
  bool decelerate = false;
  std::shared_ptr<View> zoomed;
  // Out of line: GCC 12 warns of an over-read where a long literal becomes a string inline.
  [[gnu::noinline]] void note(const char* call) { calls.emplace_back(call); }
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool d) override {
    decelerate = d;
    note("didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
  View* viewForZoomingInScrollView(ScrollView&) override { return zoomed.get(); }
  void scrollViewDidZoom(ScrollView&) override { note("didZoom"); }
};
}  // namespace

TEST(ScrollView, PagesToTheRightPageAfterDragAndDeceleration) {
  uitest::Screen s;
  auto sv = std::make_shared<ScrollView>(Rect(0, 100, 300, 200));
  sv->setContentSize({1500, 200});
  sv->pagingEnabled = true;
  s.window->addSubview(sv);
  auto rec = std::make_shared<Recorder>();
  sv->setDelegate(rec);
  // A quick flick left by 100 points: past no half page, but fast, so one page on.
  s.driver.pan(sv.get(), {-100, 0}, 0.1, 5);
  EXPECT_TRUE(rec->decelerate);
  EXPECT_TRUE(sv->isDecelerating());
  s.driver.advance(1.0);
  EXPECT_FALSE(sv->isDecelerating());
  EXPECT_EQ(sv->contentOffset(), (Point{300, 0}));
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging", "willBeginDecelerating",
                                                  "didEndDecelerating"}));
  EXPECT_GT(rec->scrolls, 5);
  // A slow drag of less than half a page falls back to the same page.
  s.driver.pan(sv.get(), {-100, 0}, 2.0, 20);
  s.driver.advance(1.0);
  EXPECT_EQ(sv->contentOffset(), (Point{300, 0}));
  // A slow drag past half a page goes on, and a hard flick moves one page only.
  s.driver.pan(sv.get(), {-200, 0}, 2.0, 20);
  s.driver.advance(1.0);
  EXPECT_EQ(sv->contentOffset(), (Point{600, 0}));
  s.driver.pan(sv.get(), {-280, 0}, 0.05, 3);
  s.driver.advance(1.0);
  EXPECT_EQ(sv->contentOffset(), (Point{900, 0}));
  // At the last page a flick further bounces back.
  sv->setContentOffset({1200, 0});
  s.driver.pan(sv.get(), {-150, 0}, 0.1, 5);
  s.driver.advance(1.0);
  EXPECT_EQ(sv->contentOffset(), (Point{1200, 0}));
}

TEST(ScrollView, DecelerationClampsAndAnimatedOffsets) {
  uitest::Screen s;
  auto sv = std::make_shared<ScrollView>(Rect(0, 0, 300, 400));
  sv->setContentSize({300, 3000});
  s.window->addSubview(sv);
  auto rec = std::make_shared<Recorder>();
  sv->setDelegate(rec);
  s.driver.pan(sv.get(), {0, -200}, 0.2, 10);
  Point afterDrag = sv->contentOffset();
  EXPECT_NEAR(afterDrag.y, 200, 1);
  EXPECT_EQ(afterDrag.x, 0);  // no horizontal content: x stays
  s.driver.advance(5);
  Point rest = sv->contentOffset();
  EXPECT_GT(rest.y, afterDrag.y + 100);  // the fling carried on
  EXPECT_LE(rest.y, sv->maximumContentOffset().y);
  EXPECT_EQ(rec->calls.back(), "didEndDecelerating");
  // Without bounces a drag stops at the edge.
  sv->bounces = false;
  sv->setContentOffset({0, 0});
  s.driver.pan(sv.get(), {0, 150}, 1.0, 10);
  EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
  sv->setContentInset({50, 0, 0, 0});
  EXPECT_EQ(sv->minimumContentOffset(), (Point{0, -50}));
  rec->calls.clear();
  sv->setContentOffset({0, 1000}, true);
  EXPECT_NE(sv->contentOffset(), (Point{0, 1000}));
  s.driver.advance(0.5);
  EXPECT_EQ(sv->contentOffset(), (Point{0, 1000}));
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"didEndScrollingAnimation"}));
  // Scrolling disabled: drags do nothing.
  sv->setScrollEnabled(false);
  s.driver.pan(sv.get(), {0, -100}, 0.5, 10);
  EXPECT_EQ(sv->contentOffset(), (Point{0, 1000}));
}

TEST(ScrollView, ZoomsThroughPinchWithinLimits) {
  uitest::Screen s;
  auto sv = std::make_shared<ScrollView>(Rect(0, 0, 300, 300));
  auto content = View::make(Rect(0, 0, 300, 300));
  sv->addSubview(content);
  sv->setContentSize({300, 300});
  sv->minimumZoomScale = 1;
  sv->maximumZoomScale = 3;
  s.window->addSubview(sv);
  auto rec = std::make_shared<Recorder>();
  rec->zoomed = content;
  sv->setDelegate(rec);
  s.driver.pinch(sv.get(), 2.0);
  EXPECT_NEAR(sv->zoomScale(), 2.0, 0.05);
  EXPECT_NEAR(sv->contentSize().width, 600, 20);
  s.driver.pinch(sv.get(), 3.0);
  EXPECT_DOUBLE_EQ(sv->zoomScale(), 3);  // held at the maximum after the pinch
  sv->setZoomScale(0.2);
  EXPECT_DOUBLE_EQ(sv->zoomScale(), 1);
  EXPECT_FALSE(rec->calls.empty());
}

TEST(ScrollView, ContentOffsetObserversGetOldAndNewValues) {
  auto sv = std::make_shared<ScrollView>(Rect(0, 0, 100, 50));
  sv->setContentSize(cg::Size(400, 50));
  std::vector<std::pair<Point, Point>> seen;
  int64_t second = 0;
  int64_t first = sv->addContentOffsetObserver([&](ScrollView&, Point o, Point n) {
    seen.push_back({o, n});
    sv->removeContentOffsetObserver(second);  // removed while told: it hears nothing
  });
  int secondCalls = 0;
  second = sv->addContentOffsetObserver([&](ScrollView&, Point, Point) { ++secondCalls; });
  sv->setContentOffset(Point(30, 0));
  sv->setContentOffset(Point(30, 0));  // no change, no notice
  sv->setContentOffset(Point(70, 0));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, Point(0, 0));
  EXPECT_EQ(seen[0].second, Point(30, 0));
  EXPECT_EQ(seen[1].first, Point(30, 0));
  EXPECT_EQ(seen[1].second, Point(70, 0));
  EXPECT_EQ(secondCalls, 0);
  sv->removeContentOffsetObserver(first);
  EXPECT_EQ(sv->contentOffsetObserverCount(), 0u);
  sv->setContentOffset(Point(10, 0));
  EXPECT_EQ(seen.size(), 2u);
}

// An inset that changes while the content glides back from a pull comes to rest where the
// new inset allows, not where the glide first aimed.
TEST(ScrollView, AGlideAimsAgainWhenTheInsetChanges) {
  uitest::Screen s;
  auto sv = std::make_shared<ScrollView>(Rect(0, 64, 375, 500));
  sv->setContentSize({375, 1500});
  s.window->addSubview(sv);
  auto rec = std::make_shared<Recorder>();
  sv->setDelegate(rec);
  const Point c = TestDriver::screenCenter(sv.get());
  auto finger = s.driver.touchDown(c);
  for (int i = 1; i <= 60; ++i) {
    s.driver.advance(0.01);
    s.driver.touchMove(finger, {c.x, c.y + 2 * i});
  }
  sv->setContentInset({40, 0, 0, 0});  // held open while the finger is down
  ASSERT_LT(sv->contentOffset().y, -40);
  s.driver.touchUp(finger);
  ASSERT_TRUE(sv->isDecelerating());
  s.driver.advance(0.2);
  ASSERT_TRUE(sv->isDecelerating());
  sv->setContentInset({0, 0, 0, 0});
  s.driver.advance(3);
  EXPECT_FALSE(sv->isDecelerating());
  EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "didEndDecelerating"), 1);
  // A change that leaves the resting place allowed changes nothing of the glide.
  finger = s.driver.touchDown(c);
  for (int i = 1; i <= 20; ++i) {
    s.driver.advance(0.01);
    s.driver.touchMove(finger, {c.x, c.y - 5 * i});
  }
  s.driver.touchUp(finger);
  ASSERT_TRUE(sv->isDecelerating());
  sv->setContentInset({10, 0, 0, 0});
  s.driver.advance(5);
  EXPECT_GT(sv->contentOffset().y, 100);
}
