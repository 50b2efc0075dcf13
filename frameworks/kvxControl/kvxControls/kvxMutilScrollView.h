#pragma once
// A carousel: page views shown one at a time in a horizontally paging strip with a page
// indicator. The current page and its neighbours fill at most three slots; when looping,
// the slots are refilled after each swipe so that the pages wrap around.
//
// Main thread only; the delegate is held weakly.
//
//   auto pages = kvxMutilScrollView::initWithFrame(cg::Rect(0, 100, 300, 200));
//   pages->setKvxdelegate(owner);  // told when a page appears and disappears
//   pages->setPageViews({first, second, third});
//   pages->scrollToIndex(1, false);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxPageControl.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"

class kvxMutilScrollViewDelegate {
 public:
  virtual ~kvxMutilScrollViewDelegate() = default;
  virtual void kvxMutilPageViewDidAppear(int64_t /*page*/) {}
  virtual void kvxMutilPageViewDidDisappear(int64_t /*page*/) {}
};

class kvxMutilScrollView : public ui::View, public ui::ScrollViewDelegate, public kvxPageControlDelegate {
 public:
  kvxMutilScrollView();
  ~kvxMutilScrollView() override;
  std::string className() const override { return "kvxMutilScrollView"; }
  // With the system indicator.
  static std::shared_ptr<kvxMutilScrollView> init();
  // With the framework's image indicator.
  static std::shared_ptr<kvxMutilScrollView> initWithFrame(const cg::Rect& frame);

  void setPageViews(const std::vector<std::shared_ptr<ui::View>>& views);
  const std::vector<std::shared_ptr<ui::View>>& getPageViews() const { return pageViews; }
  void setFrame(const cg::Rect& f) override;
  void layoutSubviews() override;
  void setScrollEnabled(bool enabled);
  void scrollToIndex(int64_t index, bool animated);
  void scrollToView(const ui::View* view, bool animated);
  void setKvxdelegate(std::weak_ptr<kvxMutilScrollViewDelegate> d) { kvxdelegate_ = std::move(d); }

  void scrollViewDidEndDragging(ui::ScrollView& sv, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;

  std::shared_ptr<ui::ScrollView> scrollView;
  std::vector<std::shared_ptr<ui::View>> pageViews;
  int64_t nCurPage = 0;
  bool bSupportLoop = false;
  bool bLoopScroll = true;
  int64_t nMaxCount = 0;
  int64_t nCounter = 0;
  bool bounces = false;
  bool hidePagecontrol = false;
  bool bUseSysPageControl = false;
  std::shared_ptr<kvxPageControl> pageControl;
  std::shared_ptr<ui::PageControl> sysPageControl;

 private:
  void build();
  void applyColours();
  void layoutPass();
  void endOfSwipe();
  // Puts the neighbours and the current page into their slots.
  void placeSlots(bool middle);
  void placeOffScreen();
  void showIndicatorPage();
  double pageHeight() const;
  int64_t pageCount() const { return static_cast<int64_t>(pageViews.size()); }
  // Without looping and with three or more pages: every page in its own width.
  bool fullStrip() const { return !bSupportLoop && pageCount() > 2; }
  std::weak_ptr<kvxMutilScrollViewDelegate> kvxdelegate_;
};
