/*
 * Drives the carousel with simulated swipes and checks page positions, the scroll offset and the
 * pages reported to the delegate. Most cases go through Carousel, which builds a view 300 wide in
 * a window and lets it settle, so slots lie at x 0, 300 and 600. Two cases set up their own view
 * because they need fields that Carousel does not take.
 */
#include "kvxMutilScrollView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"

namespace {
// Keeps the reported pages in order, so a test can tell a missing report from a repeated one.
struct Appear : kvxMutilScrollViewDelegate {
  std::vector<int64_t> pages;
  void kvxMutilPageViewDidAppear(int64_t p) override { pages.push_back(p); }
};

std::vector<std::shared_ptr<ui::View>> makePages(int n) {
  std::vector<std::shared_ptr<ui::View>> v;
  for (int i = 0; i < n; ++i) {
    v.push_back(std::make_shared<ui::View>());
    v.back()->setTag(900 + i);
  }
  return v;
}

struct Carousel {
  uitest::Screen s;
  // The carousel holds its delegate weakly, so the fixture has to own it for reports to arrive.
  std::shared_ptr<Appear> owner = std::make_shared<Appear>();
  std::shared_ptr<kvxMutilScrollView> view;
  std::vector<std::shared_ptr<ui::View>> pages;
  Carousel(int n, bool loop, int64_t current = 0) {
    view = kvxMutilScrollView::initWithFrame(cg::Rect(0, 100, 300, 200));
    view->bSupportLoop = loop;
    // Set before the pages exist, which checks that the chosen page survives the layout done
    // without pages.
    view->nCurPage = current;
    view->setKvxdelegate(owner);
    pages = makePages(n);
    view->setPageViews(pages);
    s.window->addSubview(view);
    s.driver.settle();
  }
  double x(int page) const { return pages[static_cast<size_t>(page)]->frame().origin.x; }
  double offset() const { return view->scrollView->contentOffset().x; }
  void swipe(ui::TestDriver::Direction d) {
    s.driver.swipe(view->scrollView.get(), d, 200, 0.15);
    // Gives the glide time to end, since the page changes only once the strip is at rest.
    s.driver.advance(2);
  }
};
}  // namespace

// Starts on page 0 with page 2 to its left. One swipe right wraps to page 2, then two swipes left
// lead through 0 to 1, with the offset back near 300 after the first.
TEST(kvxMutilScrollView, LoopingThreePagesRefillsTheSlots) {
  Carousel c(3, true);
  EXPECT_EQ(c.x(2), 0);
  EXPECT_EQ(c.x(0), 300);
  EXPECT_EQ(c.x(1), 600);
  EXPECT_EQ(c.offset(), 300);
  c.swipe(ui::TestDriver::Direction::Right);  // to the left neighbour
  EXPECT_EQ(c.owner->pages, (std::vector<int64_t>{2}));
  EXPECT_EQ(c.view->nCurPage, 2);
  EXPECT_EQ(c.x(1), 0);
  EXPECT_EQ(c.x(2), 300);
  EXPECT_EQ(c.x(0), 600);
  EXPECT_NEAR(c.offset(), 300, 1);
  c.swipe(ui::TestDriver::Direction::Left);
  c.swipe(ui::TestDriver::Direction::Left);
  EXPECT_EQ(c.owner->pages, (std::vector<int64_t>{2, 0, 1}));
}

// Page 1 is current, so 0 and 2 are its neighbours and page 3 is the one left over.
TEST(kvxMutilScrollView, LoopingFourPagesPutsTheRestOffScreen) {
  Carousel c(4, true, 1);
  EXPECT_EQ(c.x(3), -ui::Screen::mainScreen().bounds().size.width);
  EXPECT_EQ(c.x(0), 0);
  EXPECT_EQ(c.x(1), 300);
  EXPECT_EQ(c.x(2), 600);
}

// A drag of 40 from the middle slot stays under half the width of 300, so the same page remains
// and nothing is reported.
TEST(kvxMutilScrollView, SpringBackTellsNothing) {
  Carousel c(3, true);
  c.s.driver.pan(c.view->scrollView.get(), cg::Point(-40, 0), 0.5, 10);
  c.s.driver.advance(2);
  EXPECT_TRUE(c.owner->pages.empty());
  EXPECT_EQ(c.view->nCurPage, 0);
}

// Two pages do not use the full strip or the middle slot, so page 1 lies at x 300 and the offset
// alone gives the page.
TEST(kvxMutilScrollView, TwoPagesWithoutLooping) {
  Carousel preset(2, false, 1);
  EXPECT_EQ(preset.offset(), 300);
  EXPECT_EQ(preset.view->pageControl->page(), 1);

  Carousel c(2, false);
  c.swipe(ui::TestDriver::Direction::Left);
  c.swipe(ui::TestDriver::Direction::Right);
  EXPECT_EQ(c.owner->pages, (std::vector<int64_t>{1, 0}));
}

// The preset index 3 is out of range for a single page and is reset by layout.
TEST(kvxMutilScrollView, OnePageIsAlwaysPageZero) {
  Carousel c(1, false, 3);
  EXPECT_EQ(c.view->nCurPage, 0);
}

TEST(kvxMutilScrollView, HiddenIndicatorGivesPagesTheFullHeight) {
  uitest::Screen s;
  auto v = kvxMutilScrollView::initWithFrame(cg::Rect(0, 0, 300, 200));
  v->hidePagecontrol = true;
  auto pages = makePages(2);
  v->setPageViews(pages);
  s.window->addSubview(v);
  s.driver.settle();
  EXPECT_EQ(pages[0]->frame().size.height, 200);
  EXPECT_EQ(v->pageControl->frame().size.height, 0);
  EXPECT_TRUE(v->pageControl->isHidden());
}

// With nMaxCount 3, two swipes left count to 2 and move to page 2. The third reaches 3 and the
// page stays. Setting the counter to 1 makes one swipe right reach 0, which also keeps the page.
TEST(kvxMutilScrollView, CounterBoundsSwipesWithoutEndlessLooping) {
  uitest::Screen s;
  auto owner = std::make_shared<Appear>();
  auto v = kvxMutilScrollView::initWithFrame(cg::Rect(0, 100, 300, 200));
  v->bSupportLoop = true;
  v->bLoopScroll = false;
  v->nMaxCount = 3;
  v->setKvxdelegate(owner);
  v->setPageViews(makePages(3));
  s.window->addSubview(v);
  s.driver.settle();
  auto swipe = [&](ui::TestDriver::Direction d) {
    s.driver.swipe(v->scrollView.get(), d, 200, 0.15);
    s.driver.advance(2);
  };
  swipe(ui::TestDriver::Direction::Left);
  swipe(ui::TestDriver::Direction::Left);
  EXPECT_EQ(v->nCounter, 2);
  EXPECT_EQ(v->nCurPage, 2);
  swipe(ui::TestDriver::Direction::Left);
  EXPECT_EQ(v->nCounter, 3);
  EXPECT_EQ(v->nCurPage, 2);
  v->nCounter = 1;
  swipe(ui::TestDriver::Direction::Right);
  EXPECT_EQ(v->nCounter, 0);
  EXPECT_EQ(v->nCurPage, 2);
}

// The second call names the page that is already current, so it must add no report.
TEST(kvxMutilScrollView, ScrollToViewMakesItCurrent) {
  Carousel c(2, false);
  c.view->scrollToView(c.pages[1].get(), true);
  EXPECT_EQ(c.view->nCurPage, 1);
  EXPECT_EQ(c.offset(), 300);
  EXPECT_EQ(c.owner->pages, (std::vector<int64_t>{1}));
  c.view->scrollToView(c.pages[1].get(), true);
  EXPECT_EQ(c.owner->pages.size(), 1u);
}

// All three pages keep fixed places here, so page 2 lies at 600 and no slots are refilled between
// swipes.
TEST(kvxMutilScrollView, ThreePagesWithoutLoopingScrollAcrossTheWholeStrip) {
  Carousel c(3, false);
  EXPECT_EQ(c.x(2), 600);
  c.swipe(ui::TestDriver::Direction::Left);
  c.swipe(ui::TestDriver::Direction::Left);
  EXPECT_EQ(c.owner->pages, (std::vector<int64_t>{1, 2}));
}
