#pragma once
// The full-screen landscape chart of one security: the title bar above three pages in one
// place (the minute chart with its side panel, the five-day chart, the K-line page), only
// one visible, and below them a bar choosing the page and the K-line cycle. The bar lists
// "分时" "五日" "日K" "周K" "月K" "1分钟" "5分钟" "15分钟" "30分钟" "60分钟", without "五日"
// when the five-day switch is off; nCurrentIndex is the entry in the ten-entry numbering.
// Only the visible page requests. The owner (the chart area that opened it) is told by name:
// "setOverlayStockInfo:" and "kvxHoriViewClosedAtIndex:" (the bar position) at closing,
// "kvxChangeStockInfo:" with YES (next) or NO (previous) from the title bar's arrows.
// Main thread only.
//
//   auto hori = kvxHqBaseView::create<kvxHoriView>();
//   hori->setNCurrentIndex(2);               // "日K"
//   hori->setKvxdelegate(chartArea);
//   hori->setPStockInfo(stock);
//   hori->setFrame(cg::Rect(0, 0, 667, 375));
//   hori->setStockInfo(stock, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXSegmentView.h"
#include "KVXTimeTechTitleViewNew.h"
#include "kvxFiveTrendView.h"
#include "kvxHoriTechView.h"
#include "kvxHoriTrendView.h"

class kvxHoriView : public kvxHqBaseView,
                    public kvxHqBaseViewDelegate,
                    public kvxTrendOwnerDelegate,
                    public kvxSegmentViewDelegate {
 public:
  explicit kvxHoriView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  std::string className() const override { return "kvxHoriView"; }

  // The bar's titles with or without "五日".
  static std::vector<std::string> segmentTitles(bool fiveDay);
  // The K-line cycle of an entry 2 ... 9; -1 for the minute pages.
  static int64_t cycleOfEntry(int64_t entry);

  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void setNCurrentIndex(int64_t position);
  int64_t nCurrentIndex() const { return nCurrentIndex_; }
  void setSegment(int64_t position) { updateSelected(position); }
  void selectedSeg(int64_t position) { updateSelected(position); }
  void updateSelected(int64_t position);
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override;

  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void setPStockInfoOverlay(const kvxStockInfoPtr& stock);
  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  std::optional<bool> UpdateData(ui::View& view) override;
  const TNewPriceData* GetNewPriceData() const;

  void close();
  // From the title bar: the number (YES next, NO previous) passed on to the owner.
  void kvxTimteTechTitleViewChangeStock(const ns::Value& next);

  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View& view, bool show) override;
  std::optional<bool> kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) override;
  std::optional<bool> kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) override;
  void kvxShowCurSorDataNew(bool show);
  void OnLongPress(ui::GestureRecognizer& recogniser);
  void OnDoubleClick();

  std::shared_ptr<ui::View> blackView;
  std::shared_ptr<KVXTimeTechTitleViewNew> titleViewNew;
  std::shared_ptr<kvxHoriTrendView> horTrend;
  std::shared_ptr<kvxFiveTrendView> horFiveTrend;
  std::shared_ptr<kvxHoriTechView> horTech;
  std::shared_ptr<KVXSegSectionView> segmentView;
  kvxStockInfoPtr pStockInfoOverlay;
  bool bShowCursor = false;

 private:
  bool fiveDay() const;
  int64_t positionOfEntry(int64_t entry) const;
  ui::View* firstVisiblePage() const;
  void ownerPerform(const char* selector, const ns::Value& argument);
  int64_t nCurrentIndex_ = 0;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
  std::shared_ptr<ui::TapGestureRecognizer> doubleTap_;
};
