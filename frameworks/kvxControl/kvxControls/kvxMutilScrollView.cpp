/*
 * Shows page views one at a time in a horizontally paging scroll view with one of two indicators
 * beneath it. setPageViews stores the views and asks for layout; layoutPass then sizes the strip,
 * places the pages and sets the offset from nCurPage. When a swipe comes to rest, endOfSwipe works
 * out the new page, refills the slots when looping, tells the delegate and updates the indicator.
 * These steps share nCurPage, so code that changes it must also place the pages again. Views come
 * from the two factories, because build creates the subviews that the other methods use.
 */
#include "kvxMutilScrollView.h"

#include <algorithm>
#include <cmath>

#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "ui/Window.h"

kvxMutilScrollView::kvxMutilScrollView() : ui::View(cg::Rect()) {}

kvxMutilScrollView::~kvxMutilScrollView() {
  pageViews.clear();
  kvxdelegate_.reset();
}

std::shared_ptr<kvxMutilScrollView> kvxMutilScrollView::init() {
  auto v = std::make_shared<kvxMutilScrollView>();
  v->bUseSysPageControl = true;
  v->build();
  return v;
}

std::shared_ptr<kvxMutilScrollView> kvxMutilScrollView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<kvxMutilScrollView>();
  v->build();
  v->setFrame(frame);
  return v;
}

// Hands out shared_from_this as the delegate, which needs a shared_ptr that already owns the view.
// That is why the factories call this after make_shared and the constructor does not.
void kvxMutilScrollView::build() {
  scrollView = std::make_shared<ui::ScrollView>();
  scrollView->pagingEnabled = true;
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->showsVerticalScrollIndicator = false;
  scrollView->canCancelContentTouches = false;
  scrollView->bounces = false;
  scrollView->setBackgroundColor(cg::Color::clear());
  scrollView->setDelegate(std::static_pointer_cast<kvxMutilScrollView>(shared_from_this()));
  addSubview(scrollView);
  pageControl = std::make_shared<kvxPageControl>();
  pageControl->setUserInteractionEnabled(false);
  pageControl->setBackgroundColor(cg::Color::clear());
  pageControl->setDelegate(std::static_pointer_cast<kvxMutilScrollView>(shared_from_this()));
  addSubview(pageControl);
  sysPageControl = std::make_shared<ui::PageControl>();
  sysPageControl->setUserInteractionEnabled(false);
  sysPageControl->setBackgroundColor(cg::Color::clear());
  addSubview(sysPageControl);
  applyColours();
}

void kvxMutilScrollView::applyColours() {
  setBackgroundColor(kvxThemeBackgroundColor());
  bool white = kvxCurrentThemeIndex() == 1;
  sysPageControl->pageIndicatorTintColor = cg::Color::white(white ? 0.5 : 0.3, 0.5);
  sysPageControl->currentPageIndicatorTintColor = cg::Color::white(white ? 0 : 0.9, 0.5);
}

void kvxMutilScrollView::setPageViews(const std::vector<std::shared_ptr<ui::View>>& views) {
  // The old views leave the strip before the new ones enter. nCurPage is kept here; layoutPass
  // returns it to 0 if the new list is too short for it.
  for (const auto& v : pageViews) v->removeFromSuperview();
  pageViews.clear();
  for (const auto& v : views) {
    pageViews.push_back(v);
    scrollView->addSubview(v);
  }
  setNeedsLayout();
}

void kvxMutilScrollView::setFrame(const cg::Rect& f) {
  cg::Rect old = bounds();
  ui::View::setFrame(f);
  // An empty frame, or one that leaves the bounds as they were, needs no new layout. The
  // scrollView test covers a call that comes before build.
  if (f.size.width <= 0 || f.size.height <= 0 || bounds() == old || !scrollView) return;
  layoutPass();
  applyColours();
}

void kvxMutilScrollView::layoutSubviews() {
  ui::View::layoutSubviews();
  if (scrollView) layoutPass();
}

void kvxMutilScrollView::setScrollEnabled(bool enabled) {
  scrollView->setScrollEnabled(enabled);
  scrollView->pagingEnabled = enabled;
}

void kvxMutilScrollView::scrollToIndex(int64_t index, bool animated) {
  if (index < 0 || index >= pageCount()) return;
  if (bSupportLoop && (bLoopScroll || pageCount() > 2)) {
    // A looping strip holds three slots with the current page in the middle: the page moves
    // into that slot, and the delegate hears of it as after a swipe.
    const bool moved = index != nCurPage;
    nCurPage = index;
    const double w = bounds().size.width;
    placeSlots(true);
    scrollView->setContentOffset(cg::Point(w, 0), false);
    showIndicatorPage();
    if (moved)
      if (auto d = kvxdelegate_.lock()) d->kvxMutilPageViewDidAppear(nCurPage);
    return;
  }
  scrollView->setContentOffset(cg::Point(static_cast<double>(index) * bounds().size.width, 0), animated);
}

double kvxMutilScrollView::pageHeight() const {
  // The indicator takes a strip 5 high at the bottom, so a height of 200 leaves 195 for the pages.
  return hidePagecontrol ? bounds().size.height : bounds().size.height - 5;
}

void kvxMutilScrollView::placeSlots(bool middle) {
  const double w = bounds().size.width, ph = pageHeight();
  int64_t n = pageCount();
  if (n == 0) return;
  if (nCurPage < 0 || nCurPage >= n) nCurPage = 0;
  auto place = [&](int64_t page, double x) {
    // A neighbour index of -1 stands for no neighbour and is skipped here.
    if (page < 0 || page >= n) return;
    auto& v = pageViews[static_cast<size_t>(page)];
    v->setFrame(cg::Rect(x, 0, w, ph));
  };
  if (fullStrip()) {
    for (int64_t i = 0; i < n; ++i) place(i, w * static_cast<double>(i));
    return;
  }
  // Looping wraps the neighbours at both ends. With three pages, nCurPage 0 and width 300, left
  // becomes 2 and right becomes 1, so page 2 goes to x 0, page 0 to 300 and page 1 to 600.
  int64_t left = nCurPage - 1, right = nCurPage + 1;
  if (left < 0) left = bSupportLoop ? n - 1 : -1;
  if (right >= n) right = bSupportLoop ? 0 : -1;
  if (middle) {
    place(left, 0);
    place(right, 2 * w);
    // The current page goes last, so it keeps its slot even when a neighbour index wraps round to
    // the same page.
    place(nCurPage, w);
  } else {
    place(left, 0);
    place(right, w);
    place(nCurPage, w * static_cast<double>(nCurPage));
  }
  placeOffScreen();
}

void kvxMutilScrollView::placeOffScreen() {
  int64_t n = pageCount();
  // Up to three pages are covered by the current page and its neighbours. From four on, the rest
  // still have frames from earlier slots and would overlap the visible ones unless moved away.
  if (!bSupportLoop || n < 4) return;
  // Adding n before the modulo keeps the index from going negative: page 0 of 4 gives (0 - 1 + 4)
  // % 4 = 3.
  int64_t left = (nCurPage - 1 + n) % n, right = (nCurPage + 1) % n;
  double sw = ui::Screen::mainScreen().bounds().size.width;
  for (int64_t i = 0; i < n; ++i) {
    if (i == left || i == right || i == nCurPage) continue;
    auto& v = pageViews[static_cast<size_t>(i)];
    cg::Rect f = v->frame();
    f.origin.x = -sw;
    v->setFrame(f);
  }
}

void kvxMutilScrollView::showIndicatorPage() {
  if (bUseSysPageControl) sysPageControl->setCurrentPage(nCurPage);
  else pageControl->setPage(nCurPage);
}

void kvxMutilScrollView::layoutPass() {
  const double w = bounds().size.width, h = bounds().size.height, ph = pageHeight();
  // build turns bouncing off; the public field reaches the scroll view here, at the next layout.
  scrollView->bounces = bounces;
  scrollView->setFrame(bounds());
  int64_t n = pageCount();
  double slots = fullStrip() ? static_cast<double>(n) : static_cast<double>(std::min<int64_t>(n, 3));
  scrollView->setContentSize(cg::Size(w * slots, h));
  if (n == 1) nCurPage = 0;
  // With no pages nCurPage is left alone, so a page chosen before setPageViews survives until the
  // pages arrive.
  if (n > 0 && (nCurPage < 0 || nCurPage >= n)) nCurPage = 0;
  bool middle = bSupportLoop && (bLoopScroll || n > 2);
  // The current page sits in the middle slot whenever the slots are filled that way.
  scrollView->setContentOffset(cg::Point(middle ? w : w * static_cast<double>(nCurPage), 0));
  placeSlots(middle);
  // Centred right below the pages: a width of 300 puts it at x 95. When hidden, its height is 0
  // and the pages have the full height.
  cg::Rect indicator((w - 110) / 2, ph, 110, hidePagecontrol ? 0 : 5);
  pageControl->setFrame(indicator);
  sysPageControl->setFrame(indicator);
  if (bUseSysPageControl) {
    // Just the system control is given a count; kvxPageControl takes its number of pages from its
    // pattern.
    sysPageControl->setNumberOfPages(n);
    sysPageControl->setCurrentPage(nCurPage);
    pageControl->setHidden(true);
    sysPageControl->setHidden(hidePagecontrol);
  } else {
    sysPageControl->setHidden(true);
    pageControl->setHidden(hidePagecontrol);
    pageControl->setPage(nCurPage);
  }
}

void kvxMutilScrollView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  // If the strip still glides, scrollViewDidEndDecelerating finishes the swipe, so the page is not
  // worked out from an offset that is still changing.
  if (!willDecelerate) endOfSwipe();
}

void kvxMutilScrollView::scrollViewDidEndDecelerating(ui::ScrollView&) { endOfSwipe(); }

void kvxMutilScrollView::endOfSwipe() {
  // The delegate call below may drop the last outside reference; this one keeps the view alive for
  // the indicator update that follows.
  auto keep = shared_from_this();
  const double w = bounds().size.width;
  int64_t n = pageCount();
  double x = scrollView->contentOffset().x;
  if (bSupportLoop && n > 0) {
    // The current page rests at x = w, so half a width either way decides. With width 300, below
    // 150 is the left neighbour, above 450 the right one, and anything between leaves the page and
    // the delegate alone.
    if (x < w / 2) {
      if (!bLoopScroll) {
        // Without endless looping nCounter stays between 0 and nMaxCount, and a swipe that reaches
        // either end does not change the page.
        if (--nCounter <= 0) {
          nCounter = 0;
          // The page stays: show it again rather than the neighbour.
          scrollView->setContentOffset(cg::Point(w, 0), false);
          return;
        }
      }
      nCurPage = nCurPage == 0 ? n - 1 : nCurPage - 1;
      x += w;
    } else if (x > 1.5 * w) {
      if (!bLoopScroll) {
        if (++nCounter >= nMaxCount) {
          nCounter = nMaxCount;
          // The page stays: show it again rather than the neighbour.
          scrollView->setContentOffset(cg::Point(w, 0), false);
          return;
        }
      }
      nCurPage = nCurPage == n - 1 ? 0 : nCurPage + 1;
      x -= w;
    } else {
      return;
    }
    // The new page moves into the middle slot and the offset moves by one width with it, so the
    // picture stays still. A swipe resting at 600 with width 300 continues at 300.
    scrollView->setContentSize(cg::Size(w * static_cast<double>(std::min<int64_t>(n, 3)), bounds().size.height));
    placeSlots(true);
    scrollView->setContentOffset(cg::Point(x, 0), false);
  } else if (w > 0) {
    // The small addition keeps a quotient a hair under a whole number from dropping to the page
    // before.
    nCurPage = static_cast<int64_t>(std::floor(x / w + 1e-9));
  }
  if (auto d = kvxdelegate_.lock()) d->kvxMutilPageViewDidAppear(nCurPage);
  showIndicatorPage();
}

void kvxMutilScrollView::scrollToView(const ui::View* view, bool) {
  // The pointer is only compared, so a view that is not among the pages is ignored.
  auto it = std::find_if(pageViews.begin(), pageViews.end(), [&](const auto& v) { return v.get() == view; });
  if (it == pageViews.end()) return;
  int64_t index = it - pageViews.begin();
  if (index == nCurPage) return;
  auto keep = shared_from_this();
  nCurPage = index;
  const double w = bounds().size.width;
  int64_t n = pageCount();
  double slots = fullStrip() ? static_cast<double>(n) : static_cast<double>(std::min<int64_t>(n, 3));
  scrollView->setContentSize(cg::Size(w * slots, bounds().size.height));
  bool middle = bSupportLoop && (bLoopScroll || n > 2);
  placeSlots(middle);
  // With the middle slot in use the offset stays, because placeSlots has just put the new page
  // there.
  if (!middle) scrollView->setContentOffset(cg::Point(w * static_cast<double>(nCurPage), 0));
  showIndicatorPage();
  if (auto d = kvxdelegate_.lock()) d->kvxMutilPageViewDidAppear(nCurPage);
}
