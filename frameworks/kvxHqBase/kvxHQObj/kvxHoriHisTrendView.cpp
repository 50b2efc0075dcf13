/*
 * Lays out one past day's minute chart between a quote header and two day buttons, and carries
 * events between them and the opener. Every layout ends in setRequestDate, the one place that
 * switches the day, so a new frame also asks for the day again. The chart reports back through the
 * delegate methods, which fill the header with either the day's summary or the values under the
 * cursor. A day step asks the opener by selector for the neighbouring date. The layout calls
 * shared_from_this, so the view must already be owned by a shared_ptr when its frame is set.
 */
#include "kvxHoriHisTrendView.h"

#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIViewPrivate.h"
#include "kvxUtility.h"

namespace {

std::shared_ptr<kvxHoriHisTrendView> horiHisOf(ns::Object& self) {
  return std::dynamic_pointer_cast<kvxHoriHisTrendView>(self.shared_from_this());
}

// The header and the chart reach this view by name.
[[maybe_unused]] const bool kHoriHisSelectors = [] {
  // The class name given here must equal className(). The registration runs during static
  // initialisation, before any such view exists.
  kvxRegisterSelector("kvxHoriHisTrendView", "getWeekDayByDate", [](ns::Object& self, const ns::Array&) {
    auto v = horiHisOf(self);
    return v ? ns::Value(v->getWeekDayByDate()) : ns::Value();
  });
  kvxRegisterSelector("kvxHoriHisTrendView", "kvxTimeTechTitleView:OnCloser:", [](ns::Object& self, const ns::Array& a) {
    // v holds the view through the call: the opener may drop its own reference while it handles
    // the close. Missing arguments are passed on as null values.
    if (auto v = horiHisOf(self)) v->kvxTimeTechTitleViewOnCloser(a.empty() ? ns::Value() : a[0], a.size() > 1 ? a[1] : ns::Value());
    return ns::Value();
  });
  return true;
}();

cg::Rect horiHisInset(const cg::Rect& r, double dx, double dy) {
  const dev::Rect d = kvxCGRectInset(dev::Rect{r.origin.x, r.origin.y, r.size.width, r.size.height}, dx, dy);
  return cg::Rect(d.x, d.y, d.width, d.height);
}

}  // namespace

// An opener that clears the delegate first, as ~kvxHoriTechView does, gets no call from here,
// because owner() is then null.
kvxHoriHisTrendView::~kvxHoriHisTrendView() {
  if (titleView) titleView->setKvxdelegate({});
  titleView.reset();
  // The K-line beneath refreshes again.
  if (auto o = owner()) kvxperformSelector(o.get(), ns::Value("kvxStopRequest:"), ns::Value(true));
}

void kvxHoriHisTrendView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  LoadLayoutView();
}

// Makes the subviews on the first call and only moves them afterwards. With bounds of 667 x 375, R
// is (4, 3, 659, 369): the header takes y 3 to 48, the chart (6, 55, 655, 268) ends at 323, and
// the buttons fill y 329 to 369.
void kvxHoriHisTrendView::LoadLayoutView() {
  const cg::Rect R = horiHisInset(bounds(), 4, 3);
  auto self = std::static_pointer_cast<kvxHoriHisTrendView>(shared_from_this());
  const cg::Rect head(R.origin.x, R.origin.y, R.size.width, 45);
  if (!titleView) {
    titleView = kvxHqBaseView::create<kvxHoriHisHeadView>(head);
    titleView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    titleView->pStockInfo = pStockInfo;
    addSubview(titleView);
  } else {
    titleView->setFrame(head);
    titleView->setNeedsLayout();
  }
  const cg::Rect chart =
      horiHisInset(cg::Rect(R.origin.x, R.origin.y + 50, R.size.width, R.size.height - R.origin.y - 94), 2, 2);
  if (!pHisTrendView) {
    pHisTrendView = kvxHqBaseView::create<kvxHisTrendView>(chart);
    pHisTrendView->bShowTips = false;
    pHisTrendView->bHiddenParams = true;
    pHisTrendView->bShowLeftPriceInSide = false;
    pHisTrendView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    addSubview(pHisTrendView);
    pHisTrendView->onSetViewRequest(true);
    if (!nsHisDate.empty()) {
      pHisTrendView->setStockInfo(pStockInfo, false);
      pHisTrendView->onRequestHisData(nsHisDate, true);
    }
    pHisTrendView->setUserInteractionEnabled(true);
    // The recogniser hangs on the chart, which this view owns, so a strong capture would form a
    // cycle and the destructor, which resumes the opener's refresh, would not run.
    std::weak_ptr<kvxHoriHisTrendView> weak = self;
    longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& r) {
      if (auto v = weak.lock()) v->OnLongPress(r);
    });
    longPress_->minimumPressDuration = 0.5;
    pHisTrendView->addGestureRecognizer(longPress_);
  } else {
    pHisTrendView->setFrame(chart);
  }
  // Creates a button once but sets its colours on every layout, so a changed theme shows after the
  // next frame change. The action holds the view weakly for the same reason as the long press.
  auto button = [this, &self](ui::ButtonPtr& b, const char* title, void (kvxHoriHisTrendView::*action)()) {
    if (!b) {
      b = ui::Button::buttonWithType(ui::ButtonType::Custom);
      setKvxTitle(*b, title);
      std::weak_ptr<kvxHoriHisTrendView> weak = self;
      b->addTarget(this, [weak, action](ui::Control&, const ui::Event*) {
        if (auto v = weak.lock()) ((*v).*action)();
      }, ui::ControlEventTouchUpInside);
      addSubview(b);
    }
    b->setBackgroundColor(kvxThemeBackgroundColorSection());
    b->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
    b->layer()->setBorderWidth(1);
    b->layer()->setBorderColor(kvxThemeHQGridColor());
  };
  button(btnPreDay, "上一日", &kvxHoriHisTrendView::OnPreDayBtn);
  button(btnNextDay, "下一日", &kvxHoriHisTrendView::OnNextDayBtn);
  btnPreDay->setFrame(cg::Rect(R.origin.x, R.size.height - 40, R.size.width / 2, 40));
  btnNextDay->setFrame(cg::Rect(R.origin.x + R.size.width / 2, R.size.height - 40, R.size.width / 2, 40));
  setRequestDate(nsHisDate, pStockInfo);
}

// Both arguments may refer to this view's own members, as in the call from LoadLayoutView, so no
// member may be cleared before the arguments are read. Cursor mode is left first, since the header
// would otherwise keep the old day's cursor values when the new answer arrives.
void kvxHoriHisTrendView::setRequestDate(const std::string& date, const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  if (titleView) {
    titleView->setShowCursorData(false);
    titleView->pStockInfo = stock;
  }
  nsHisDate = date;
  if (!pHisTrendView) return;  // the layout asks when it makes the chart
  pHisTrendView->bTrendDrawCursor = false;
  pHisTrendView->setStockInfo(pStockInfo, false);
  pHisTrendView->onClearData();
  pHisTrendView->onRequestHisData(nsHisDate, false);
}

bool kvxHoriHisTrendView::OnToolbarMenuClick(int64_t tag) {
  if (tag == 6809) kvxUIHisTrendChanged(0);
  else if (tag == 6810) kvxUIHisTrendChanged(1);
  return true;
}

// Direction 0 is the previous day and 1 the next. A null date becomes an empty string, while no
// result at all leaves the shown day as it is.
std::optional<bool> kvxHoriHisTrendView::kvxUIHisTrendChanged(int64_t direction) {
  auto o = owner();
  if (!o) return true;
  kvxperformSelector(o.get(), ns::Value("kvxStopRequest:"), ns::Value(false));
  auto date = kvxperformSelector(o.get(), ns::Value("GetHisDate:direction:"), ns::Value(o), ns::Value(direction));
  if (date) setRequestDate(date->isNull() ? "" : date->stringValue(), pStockInfo);
  return true;
}

std::optional<bool> kvxHoriHisTrendView::UpdateData(ui::View& view) {
  if (titleView) titleView->UpdateData(view);
  return true;
}

std::optional<bool> kvxHoriHisTrendView::kvxHqView_setTitleStatus(ui::View&, int64_t bits, int32_t kind) {
  if (titleView) titleView->setStockDetailInfo(kind, static_cast<uint64_t>(bits));
  return true;
}

// Accepts values only from this view's chart and only while it draws a cursor, so a late report
// can't put the header back into cursor mode. The mode is switched on before the content, which
// the header ignores outside it.
std::optional<bool> kvxHoriHisTrendView::kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) {
  if (!titleView || &view != pHisTrendView.get() || !pHisTrendView->bTrendDrawCursor) return true;
  titleView->setShowCursorData(true);
  titleView->UpDateContent(values, true);
  return true;
}

// Returns the header to the day's summary, whatever the flag says. Cursor mode must end first,
// because the header holds its cursor values against UpdateData.
std::optional<bool> kvxHoriHisTrendView::kvxHqView_ShowCursorTipsView(ui::View& view, bool) {
  if (!titleView) return true;
  titleView->setShowCursorData(false);
  titleView->UpdateData(view);
  return true;
}

std::string kvxHoriHisTrendView::getWeekDayByDate() const { return kvxTrendView::getWeekDayByDate(nsHisDate); }

void kvxHoriHisTrendView::OnLongPress(ui::GestureRecognizer& r) {
  if (!pHisTrendView) return;
  const cg::Point p = r.locationInView(pHisTrendView.get());
  const auto s = r.state();
  if (s == ui::GestureState::Ended || s == ui::GestureState::Cancelled || s == ui::GestureState::Failed) {
    pHisTrendView->trendTouchMoved(p, -1);
    return;
  }
  pHisTrendView->trendTouchMoved(p, 1);
  // This puts the summary back for a moment; the chart's next drawing reports the values at the
  // cursor and turns cursor mode on again.
  kvxHqView_ShowCursorTipsView(*pHisTrendView, true);
}

void kvxHoriHisTrendView::kvxTimeTechTitleViewOnCloser(const ns::Value& view, const ns::Value& button) {
  if (auto o = owner()) kvxperformSelector(o.get(), ns::Value("kvxTimeTechTitleView:OnCloser:"), view, button);
}
