#pragma once
// The tabbed quote side panels of the detail screen: the narrow vertical panel under the
// chart (five levels, ticks, price-volume; page dots, no visible tab bar) and the larger pop
// panel over the chart area (book, paged ticks, sortable price-volume; tab bar and close
// button). Both own their pages and only the page on screen asks the quote channel for
// data. Main thread only.
//
// The chart panel and the detail table sit below this library, so they reach the panels by
// name (kvxRegisterQuoteSidePanels registers the classes and their operations):
//
//   auto panel = kvxCreateObjectAs<kvxHqBaseView>("kvxVerticalGroupView");
//   panel->setKvxdelegate(chartPanel);                   // told "kvxShowVerticalDetal:"
//   panel->setFrame(level2Rect);
//   panel->setStockInfo(stock, true);
//   kvxperformSelector(panel.get(), "UpdateData:", ns::Value(ns::ObjectRef(chart)));
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXSegmentView.h"
#include "kvxHqBaseView.h"
#include "kvxMutilScrollView.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

// The tab titles for a kind (pop: the pop panel, which adds "资金" for a level-2 kind).
std::vector<std::string> kvxQuoteSideTitles(int32_t kind, bool pop);
bool kvxSideIsUSKind(int32_t kind);
bool kvxSideIsHKKind(int32_t kind);
bool kvxSideIsLevel2Kind(int32_t kind);

class kvxQuoteSidePanelBase : public kvxHqBaseView, public kvxHqBaseViewDelegate, public kvxMutilScrollViewDelegate,
                              public kvxSegmentViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  // Asks the visible page and silences the others.
  void kvxRefreshSelectView();
  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override;
  // Opens the mobile-number login in level-2 mode.
  void OnLevel2Login();
  int64_t carouselPage() const { return kvxScrollView ? kvxScrollView->nCurPage : 0; }

  std::shared_ptr<KVXSegSectionView> kvxTitleSegment;
  std::shared_ptr<kvxMutilScrollView> kvxScrollView;
  std::vector<std::shared_ptr<kvxHqBaseView>> pAyViews;

 protected:
  std::shared_ptr<kvxMutilScrollView> makeCarousel();
  void applyTitles(bool pop);
};

class kvxVerticalGroupView : public kvxQuoteSidePanelBase {
 public:
  using kvxQuoteSidePanelBase::kvxQuoteSidePanelBase;
  ~kvxVerticalGroupView() override;
  std::string className() const override { return "kvxVerticalGroupView"; }
  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void kvxMutilPageViewDidAppear(int64_t page) override;
  // The host's chart updates (and the pages' own reports) reach the five-level page.
  std::optional<bool> UpdateData(ui::View& sender) override;
  void onReloadViews();
  void singleTap();
  void setBAutoPush(bool on) { bAutoPush = on; }

  uint16_t nMarketType = 0;
  int32_t nGGTStock = -1;
  int64_t nCurrentPageIndex = 0;
  std::shared_ptr<ui::View> sepLineView;
  std::shared_ptr<kvxHqBaseView> kvxTenPriceView, kvxDetailsViewQorb, kvxFenJiaView;
  std::shared_ptr<ui::TapGestureRecognizer> singleRecognizer;

 private:
  void CreateScrollViews();
  void observe(const kvxStockInfoPtr& stock);
  void stopObserving();
  void onKindChanged(int32_t kind);
  void givePagesStock();
  std::weak_ptr<kvxStockInfo> observed_;
  uint64_t token_ = 0;
};

class kvxStockQuotePopView : public kvxQuoteSidePanelBase {
 public:
  using kvxQuoteSidePanelBase::kvxQuoteSidePanelBase;
  std::string className() const override { return "kvxStockQuotePopView"; }
  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void setNCurrentIndex(int64_t index);
  void kvxMutilPageViewDidAppear(int64_t page) override;
  void onRequestDataAutoPush(const std::vector<std::string>&) override { onRequestData(false); }
  std::optional<bool> UpdateData(ui::View& sender) override;
  void OnClose();

  int64_t nCurrentIndex = 0;
  std::shared_ptr<ui::Button> btnClose;
  std::shared_ptr<kvxHqBaseView> kvxWuDangView, kvxDetailsViewQorb, kvxFenJiaView;
};

// Registers both panels, the Hong Kong connect notice and the money-flow views by name.
void kvxRegisterQuoteSidePanels();
