#pragma once
// The minute chart of the last nDays (5) trading days side by side: one time axis of
// nDays x the slots of a day, one price scale, the date of each day under its block and a
// separator after each block. It asks function 20109 with "begindate" "-5" (the server counts
// back from today), takes the delivered days from the answer's "EndDate" ("|"-joined, oldest
// first) and keeps room for every day asked, so fewer days sit at the left. Never overlays.
// The last full answer is cached per day count in "Library/Documents/Trend/5/<code>_<kind>.data"
// (codes of [A-Za-z0-9._-] without ".." only), read unless the setting "kvxHQDataCache" is 0.
//
// Main thread only; the cache is read and written as the day chart's is.
//
//   auto five = kvxHqBaseView::create<kvxFiveTrendView>(cg::Rect(0, 0, 375, 260));
//   five->setBShowTips(false); five->bIgnorTouch = true; five->bHiddenParams = true;
//   five->onSetViewRequest(true);
//   five->setStockInfo(stock, true);    // the cached five days first, then the answer
#include "kvxTrendView.h"

class kvxFiveTrendView : public kvxTrendView {
 public:
  explicit kvxFiveTrendView(const cg::Rect& frame = cg::Rect()) : kvxTrendView(frame) {}
  std::string className() const override { return "kvxFiveTrendView"; }

  void initdata() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  bool drawBackGround(cg::Context& ctx, const cg::Rect& r) override;
  void onDrawXAxis(cg::Context& ctx) override;
  // "hh:mm\r\n<date>" of a slot (the date of its day block; without one "hh:mm").
  std::string getstrTimeofPos(int64_t pos) const override;
  std::string getTrendPath() const override;
  void readParse() override;

  int32_t nDays() const { return nDays_; }
  void setNDays(int32_t n) { nDays_ = n; }
  // The slots of one day block (nMaxCount / |nDays|, at least 1).
  int64_t slotsPerDay() const;

 protected:
  bool isMultiDay() const override { return true; }
  int32_t daysAsked() const override { return nDays_ == 0 ? 1 : std::abs(nDays_); }

 private:
  int32_t nDays_ = 5;
};
