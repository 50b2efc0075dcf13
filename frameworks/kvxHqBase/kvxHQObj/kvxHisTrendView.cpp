/*
 * Asks for the minutes of a chosen day or of today, and steps between days by swipe.
 * onRequestHisData sets bHisDate, which then holds back the periodic onRequestData. The touch
 * handlers note the cursor state around each gesture, and OnMoveLeftOrRight uses it to tell a day
 * change from a cursor drag.
 */
#include "kvxHisTrendView.h"

#include "kvxPriceView.h"
#include "kvxSelector.h"

namespace {

// The constant exists to run the registration during static initialisation, so the class can be
// made by name.
[[maybe_unused]] const bool kHisTrendViewClass =
    kvxRegisterClass("kvxHisTrendView", "kvxTrendView", [] { return kvxHqBaseView::create<kvxHisTrendView>(); });

}  // namespace

void kvxHisTrendView::initdata() {
  kvxTrendView::initdata();
  setKvxPriceStyle(0);
  bHisDate = false;
  auto action = [](kvxHqBaseView& v, ui::GestureRecognizer& r) { static_cast<kvxHisTrendView&>(v).OnMoveLeftOrRight(r); };
  // The checks keep a repeated initdata from adding a second recogniser, which would report one
  // swipe twice.
  if (!swipeLeftTap) swipeLeftTap = addSwipe(ui::SwipeLeft, action);
  if (!swipeRightTap) swipeRightTap = addSwipe(ui::SwipeRight, action);
}

void kvxHisTrendView::onRequestHisData(const std::string& date, bool show) {
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  if (kvxPriceView_) kvxPriceView_->setPStockInfo(pStockInfo);
  const int32_t kind = pStockInfo->stockType();
  // Types 80 to 89 and 0x8000 to 0x8FFF drop their held minutes even when no date is given.
  if ((kind >= 80 && kind <= 89) || (kind & 0xF000) == 0x8000) onClearData();
  ns::Dictionary extra;
  if (!date.empty()) {
    bHisDate = true;
    onClearData();  // the day asked from its first minute; the held ones belong to another day
    extra.set("BeginDate", date);
  } else {
    bHisDate = false;
  }
  // No level fields, caller number 0: a past day is never cached.
  sendMinuteRequest(show, "StockCode", extra, 0, false);
}

void kvxHisTrendView::onRequestData(bool show) {
  if (!bRequest || bHisDate) return;
  onRequestHisData("", show);
}

void kvxHisTrendView::touchesBegan(const ui::TouchSet& touches, const ui::Event& e) {
  // Must be read before the base handler runs, as that may change the cursor.
  cursorWhenTouched_ = bTrendDrawCursor;
  kvxTrendView::touchesBegan(touches, e);
}

void kvxHisTrendView::touchesEnded(const ui::TouchSet& touches, const ui::Event& e) {
  kvxTrendView::touchesEnded(touches, e);
  // While the cursor is drawn, a horizontal drag belongs to it, so both swipes are switched off.
  if (swipeLeftTap) swipeLeftTap->setEnabled(!bTrendDrawCursor);
  if (swipeRightTap) swipeRightTap->setEnabled(!bTrendDrawCursor);
}

void kvxHisTrendView::OnMoveLeftOrRight(ui::GestureRecognizer& recogniser) {
  if (cursorWhenTouched_) return;
  // The swipe's own moves turned the cursor on: a swipe is no cursor gesture.
  bTrendDrawCursor = false;
  bMoved = false;
  setNeedsDisplay();
  auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recogniser);
  if (!swipe) return;
  auto d = std::dynamic_pointer_cast<kvxHisTrendDelegate>(kvxdelegate());
  if (!d) return;
  if (swipe->direction == ui::SwipeLeft) d->kvxUIHisTrendChanged(1);
  else if (swipe->direction == ui::SwipeRight) d->kvxUIHisTrendChanged(0);
}
