#pragma once
// The minute chart of one past trading day: it asks function 20109 with "BeginDate" for the
// day's minutes (caller number 0, so the answer never lands in the day chart's cache), never
// refreshes a past day, and turns a horizontal swipe, while no cursor is drawn, into a move
// to the previous (right swipe) or next (left swipe) trading day through its delegate's
// kvxUIHisTrendChanged. Without a date it is the day chart of today, refreshed as usual.
//
// Main thread only.
//
//   auto chart = kvxHqBaseView::create<kvxHisTrendView>(cg::Rect(0, 0, 375, 300));
//   chart->setKvxdelegate(screen);                  // also a kvxHisTrendDelegate
//   chart->onSetViewRequest(true);
//   chart->setStockInfo(stock, false);
//   chart->onRequestHisData("20170320", true);      // clears, asks once
#include "kvxTrendView.h"

// The day stepping of a past-day chart's owner (optional, as every delegate operation).
class kvxHisTrendDelegate {
 public:
  virtual ~kvxHisTrendDelegate() = default;
  // 0: the previous trading day, 1: the next.
  virtual std::optional<bool> kvxUIHisTrendChanged(int64_t /*direction*/) { return std::nullopt; }
};

class kvxHisTrendView : public kvxTrendView {
 public:
  explicit kvxHisTrendView(const cg::Rect& frame = cg::Rect()) : kvxTrendView(frame) {}
  std::string className() const override { return "kvxHisTrendView"; }

  void initdata() override;
  // An empty date asks for today from the last held minute; a date clears and asks once.
  void onRequestHisData(const std::string& date, bool show);
  // The periodic refresh: today only.
  void onRequestData(bool show) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void OnMoveLeftOrRight(ui::GestureRecognizer& recogniser);

  bool bHisDate = false;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeftTap, swipeRightTap;

 private:
  // The view sees a swipe's first moves before the recogniser does, and they draw the cursor:
  // what counts is whether the cursor was shown when the finger came down.
  bool cursorWhenTouched_ = false;
};
