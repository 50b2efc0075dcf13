// The K-line chart view's visible window, the shared zoom level, pinch and button zoom,
// dragging through the history with paging, and the dispatch of taps.
#include <algorithm>
#include <cmath>

#include "dispatch/TestReset.h"
#include "kvxFuctionListObj.h"
#include "kvxTechView.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

namespace {

// One level for the whole process, so a zoom in one chart view is also the starting level of the
// next zoom in another.
int16_t g_techZoomLevel = 3;
[[maybe_unused]] const bool kTechZoomReset = gcd::registerTestReset("kvxTechZoomLevel", [] { g_techZoomLevel = 3; });

double techTouchDistance(cg::Point a, cg::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

int16_t kvxTechZoomLevel() { return g_techZoomLevel; }
// Only stores the level, limited to 0 through kvxTechZoomBound - 1. A view changes its bars when
// onSetTechZoom runs.
void kvxSetTechZoomLevel(int16_t level) { g_techZoomLevel = std::clamp<int16_t>(level, 0, kvxTechZoomBound - 1); }

// --- window -------------------------------------------------------------------------------

bool kvxTechView::CalculateDrawIndex(int64_t k) {
  // Works out the visible bars, from TechStartIndex up to but not including TechEndIndex, and the
  // bar under the cursor. Kind 0 shows the newest bars, 1 keeps the position, 2 zooms around
  // zoomMiddlePoint and 3 follows a drag towards newer bars. Without an area, a cell width or bars
  // it returns false and changes nothing.
  const cg::Rect& r = KLineDrawRect;
  double left = r.minX(), Y = YAxisWidth;
  int64_t N = static_cast<int64_t>(ayTechValue.size());
  if (r.isEmpty() || KLineCellWidth <= 0 || N == 0) return false;
  // May change KLineCellWidth, so it has to run before the width is read into c.
  fitCellWidthToBars();
  double c = KLineCellWidth;
  int64_t old = TechCount;
  TechCount = N;
  int64_t s = TechStartIndex, cur = TechCurIndex;
  // The first bars to arrive show the newest end, whatever kind was asked for.
  if (old == 0) {
    k = 0;
  } else if (k == 1 || N != old) {
    // Moves the start by the number of bars added, which keeps the same bars in view when older
    // ones are put in front: growing from 200 to 300 bars moves a start of 10 to 110.
    if (s >= 0 && s < N) s += N - old;
    s = std::clamp<int64_t>(s, 0, N - 1);
    if (cur >= 0 && cur < N) cur = std::min(std::max<int64_t>(0, cur + N - old), N - 1);
  }
  // The first zoom has no previous width to divide by: it keeps the position instead.
  if (k == 2 && lastKLineCellWidth <= 0) k = 1;
  // Whole cells that fit beside the axis: a width of 362, an axis of 40 and cells of 8 give 320 /
  // 8 = 40 bars.
  int64_t fit = std::min<int64_t>(N, static_cast<int64_t>((r.size.width - Y - 2) / c));
  double cursorX = TechCursorPoint.x;
  if (k == 0 || k == 1) {
    if (k == 0) s = std::max<int64_t>(0, N - fit);
    // The cursor's distance from the first cell, in cells, added to the start: start 100, distance
    // 85 and cells of 8 give bar 110. Past the last bar the result can exceed the range, so
    // readers check it; -1 means no cursor.
    cur = (TechCursorDraw || bMoved) ? static_cast<int64_t>(static_cast<double>(s) + (cursorX - left - Y) / c) : -1;
  } else if (k == 2 && !TechCursorDraw) {
    // Finds the bar under the zoom centre at the old width, then sets the start so that it stays
    // there at the new one. With an old start of 100, a centre 160 points in and cells going from
    // 8 to 10, bar 120 is kept and the start becomes 105.
    double last = static_cast<double>(lastKLineCellWidth), mid = zoomMiddlePoint - (left + Y);
    cur = lastStartIndex + static_cast<int64_t>(mid / last);
    s = static_cast<int64_t>(static_cast<double>(cur) - mid / c + 1);
  }
  if (N - s < fit) {
    // A zoom keeps the newest bars in view like a drag towards them; paging (kinds 0
    // and 1 past the bars) shows the oldest.
    s = (k == 3 || k == 2) ? std::max<int64_t>(0, N - fit) : 0;
  } else if (s == 0 && k != 1 && nStartPos == 0) {
    // TechEndIndex still holds the previous window's end here. The start is counted back from that
    // window's last bar by the cells left of the cursor.
    cur = TechEndIndex - 1;
    s = std::max<int64_t>(0, static_cast<int64_t>(static_cast<double>(cur) - (cursorX - (left + Y + c)) / c));
  }
  int64_t end = s + std::min(N - s, fit);
  if (end < N) {
    TechEndIndex = end;
  } else {
    // When the window reaches the last bar, the start is recomputed so that the width is filled:
    // 100 bars with room for 40 start at 60.
    TechEndIndex = N;
    s = std::max<int64_t>(0, N - fit);
  }
  TechStartIndex = s;
  TechCurIndex = cur;
  // The next zoom uses this start to find the bar under its centre.
  lastStartIndex = s;
  return true;
}

// --- zoom ---------------------------------------------------------------------------------

bool kvxTechView::onSetTechZoom(int64_t level) {
  // Has to be saved before the width changes, since CalculateDrawIndex(2) divides by it to find
  // the bar that should stay in place.
  lastKLineCellWidth = static_cast<int64_t>(KLineCellWidth);
  int64_t bar = kvxTechBarWidthOfLevel(level), cell = bar + 2;
  // Recorded even if the width turns out unchanged, because fitCellWidthToBars starts from this
  // value.
  zoomCellWidth = static_cast<double>(cell);
  if (static_cast<double>(cell) == KLineCellWidth) return false;
  KLineCellWidth = static_cast<double>(cell);
  forEachPane([&](kvxTechObj& p) {
    p.KLineWidth = static_cast<double>(bar);
    p.setKLineCellWidth(static_cast<double>(cell));
  });
  CalculateValue();
  CalculateDrawIndex(2);
  return true;
}

// Widens the cells when there are too few bars to fill the chart, up to the width of the highest
// zoom level. It starts from zoomCellWidth, not from the current width, so repeated calls do not
// add up and the cells shrink back when more bars arrive. Returns whether the width changed.
bool kvxTechView::fitCellWidthToBars() {
  const int64_t N = static_cast<int64_t>(ayTechValue.size());
  const double room = KLineDrawRect.size.width - YAxisWidth - 2;
  if (N == 0 || room <= 0 || zoomCellWidth <= 0) return false;
  double cell = zoomCellWidth;
  const double widest = static_cast<double>(kvxTechBarWidthOfLevel(kvxTechZoomBound - 1) + 2);
  // 20 bars of 8 need 160 of 320 points, so the cell becomes 16 if the highest level allows it;
  // the gap is then 3 and the bar 13.
  if (static_cast<double>(N) * cell < room)
    cell = std::max(cell, std::min(widest, std::floor(room / static_cast<double>(N))));
  if (cell == KLineCellWidth) return false;
  KLineCellWidth = cell;
  // The gap between bars grows with them, as it does from level to level.
  const double bar = std::max(1.0, cell - std::max(2.0, std::floor(cell / 5)));
  forEachPane([&](kvxTechObj& p) {
    p.KLineWidth = bar;
    p.setKLineCellWidth(cell);
  });
  return true;
}

void kvxTechView::OnZoom(bool narrower) {
  // The zoom-in button widens the bars, the zoom-out button narrows them: each is dimmed at
  // its end of the levels.
  int64_t level = kvxTechZoomLevel();
  // Each direction limits the level at its own end and dims that button, then enables the opposite
  // one, since a step away from the other end makes it usable again.
  if (narrower) {
    level -= 1;
    if (level < 1) {
      level = 0;
      if (btnZoomOut) btnZoomOut->setAlpha(0.5), btnZoomOut->setEnabled(false);
    }
    if (btnZoomIn) btnZoomIn->setAlpha(1), btnZoomIn->setEnabled(true);
  } else {
    level += 1;
    if (level >= kvxTechZoomBound - 1) {
      level = kvxTechZoomBound - 1;
      if (btnZoomIn) btnZoomIn->setAlpha(0.5), btnZoomIn->setEnabled(false);
    }
    if (btnZoomOut) btnZoomOut->setAlpha(1), btnZoomOut->setEnabled(true);
  }
  kvxSetTechZoomLevel(static_cast<int16_t>(level));
  // The redraw is skipped if the cell width stayed the same.
  if (onSetTechZoom(level)) setNeedsDisplay();
}

void kvxTechView::OnZoomAction(bool narrower) {
  // One click is four levels. Steps beyond the end have no further effect: narrowing from level 3
  // goes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) OnZoom(narrower);
}

void kvxTechView::onClickZoom(ui::Control* sender) {
  // The cursor has to be off, because CalculateDrawIndex(2) recentres the window only while no
  // cursor is drawn.
  TechCursorDraw = false;
  // A button zoom keeps the last bar in view at the right edge (today's, unless the user
  // scrolled back): the bars give way on the left.
  zoomMiddlePoint = KLineDrawRect.maxX();
  // Zooming in magnifies: wider bars, fewer of them.
  if (sender && sender == btnZoomIn.get())
    OnZoomAction(false);
  else if (sender && sender == btnZoomOut.get())
    OnZoomAction(true);
}

// Returns false when the chart did not use the wheel, so that the caller can tell.
bool kvxTechView::scrollWheel(double steps, cg::Point p) {
  // Where a pinch or the zoom buttons zoom the chart.
  const bool zoomable = bSupportScale || (btnZoomIn && !btnZoomIn->isHidden() && btnZoomIn->superviewPtr() == this);
  if (!zoomable || steps == 0 || ayTechValue.empty()) return false;
  TechCursorDraw = false;
  zoomMiddlePoint = std::clamp(p.x, KLineDrawRect.minX(), KLineDrawRect.maxX());
  // The steps are rounded, with at least one: 0.2 counts as 1 and 2.6 as 3, each running
  // OnZoomAction once. Negative steps narrow the bars.
  for (int n = static_cast<int>(std::max(1.0, std::round(std::fabs(steps)))); n > 0; --n) OnZoomAction(steps < 0);
  return true;
}

bool kvxTechView::isInZoomButton(cg::Point p) const {
  return (btnZoomIn && btnZoomIn->frame().contains(p)) || (btnZoomOut && btnZoomOut->frame().contains(p));
}

void kvxTechView::OnScale(ui::GestureRecognizer& g) {
  if (!bSupportScale) return;
  auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&g);
  if (!pinch) return;
  // Each change event moves one level; only the side of 1 on which the scale lies matters, not its
  // size.
  if (g.state() == ui::GestureState::Changed) {
    if (pinch->scale() < 1)
      OnZoom(true);
    else if (pinch->scale() > 1)
      OnZoom(false);
  } else if (g.state() == ui::GestureState::Began && g.numberOfTouches() == 2) {
    TechCursorPoint.x = (g.locationOfTouch(0, this).x + g.locationOfTouch(1, this).x) / 2;
  }
}

// --- touches ------------------------------------------------------------------------------

void kvxTechView::touchesBegan(const ui::TouchSet& touches, const ui::Event& e) {
  if (touches.empty()) return;
  const auto& t = touches.front();
  cg::Point p = t->locationInView(this);
  tapHandled_ = false;
  // A repeated tap within 5 points of the previous height goes to the host. tapHandled_ then makes
  // touchesEnded ignore the release, which would otherwise also count as a single tap.
  if (t->tapCount > 1 && std::fabs(p.y - preClickPoint.y) < 5) {
    if (auto d = std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate())) d->kvxHqView_clickAction(*this, t->tapCount);
    tapHandled_ = true;
    return;
  }
  preClickPoint = p;
  // A touch on the time strip leaves the cursor on, because releasing there asks for the history
  // trend of the cursor's bar. A touch elsewhere turns it off.
  if (TechObjPKLine && TechObjPKLine->getTimeDrawRect().contains(p))
    nPrevious = e.timestamp;
  else
    TechCursorDraw = false;
  // A drag's first move compares with this touch, not with the previous gesture's end.
  beginPoint = lastPoint = currentPoint = p;
  dragCarry_ = 0;
}

void kvxTechView::touchesMoved(const ui::TouchSet& touches, const ui::Event& e) {
  if (touches.empty()) return;
  // Read by CalculateDrawIndex, which then keeps a bar under the cursor, and by touchesEnded,
  // which tells a drag from a tap by it.
  bMoved = true;
  const auto& t = touches.front();
  cg::Point p = t->locationInView(this);
  auto finish = [&] {
    beginPoint = p;
    lastPoint = currentPoint;
    lastPointEx = currentPointEx;
  };
  // With the cursor on, the finger moves the cursor and the bars stay where they are.
  if (TechCursorDraw && bSupportTechCursor) {
    if (bIgnorTouch) {
      TechCursorDraw = false;
      return;
    }
    TechCursorPoint = p;
    CalculateDrawIndex(1);
    setNeedsDisplay();
    finish();
    return;
  }
  if (!bTechMoved) return;

  double dt = e.timestamp - nPrevious;
  double dist = techTouchDistance(p, t->previousLocationInView(this));
  nPrevious = e.timestamp;
  // No time between two events gives no speed (it divided by zero).
  float step = dt > 0 ? static_cast<float>(dist / dt / 100) : 0.f;
  // Limits a fast drag on wide bars: 30 points in 0.016 seconds give a step of about 18, cut to 2
  // for cells over 8 and to 1 for cells over 15.
  if (step > 2 && KLineCellWidth > 8) step = KLineCellWidth > 15 ? 1 : 2;
  int64_t N = static_cast<int64_t>(ayTechValue.size());
  // At least the bars the finger passed over: a slow drag (under 100 points a second) or
  // moves that arrive together (no time between them) would otherwise scroll nothing.
  const double cells = (KLineCellWidth > 0 ? std::fabs(p.x - t->previousLocationInView(this).x) / KLineCellWidth : 0) + dragCarry_;
  const int64_t passed = static_cast<int64_t>(cells);
  // The fraction of a cell is kept for the next move. With cells of 8, two moves of 5 points give
  // 0.625 and then 1.25: nothing, then one bar, with 0.25 left over.
  dragCarry_ = cells - static_cast<double>(passed);
  int64_t moveBy = static_cast<int64_t>(std::min<double>(std::max<double>(step, static_cast<double>(passed)), static_cast<double>(N)));
  currentPoint = p;

  ui::TouchSet all = e.touchesForView(this);
  // Two fingers zoom instead of scrolling, one level per event, according to whether their
  // distance grew or shrank since the last one.
  if (all.size() >= 2) {
    currentPoint = all[0]->locationInView(this);
    currentPointEx = all[1]->locationInView(this);
    zoomMiddlePoint = (currentPoint.x + currentPointEx.x) / 2;
    double now = techTouchDistance(currentPoint, currentPointEx), before = techTouchDistance(lastPoint, lastPointEx);
    if (now > before)
      OnZoom(false);
    else if (now < before)
      OnZoom(true);
    lastPoint = currentPoint;
    lastPointEx = currentPointEx;
    return;
  }
  if (currentPoint.x > lastPoint.x) {
    TechStartIndex -= moveBy;
    if (TechStartIndex < 1) {
      // The drag ran past the oldest bar. A start equal to the bar count marks this: if 200 bars
      // grow to 300, a kind 1 calculation moves 200 to 300, limits it to 299, finds too few bars
      // from there and shows the oldest.
      TechStartIndex = N == 0 ? -1 : N;
      TechCurIndex = TechStartIndex;
      OnMovess(N);
      finish();
      return;
    }
    onCacluteTechArray();
    CalculateValue();
    CalculateDrawIndex(TechStartIndex > 0 ? 1 : 0);
    setNeedsDisplay();
  } else if (currentPoint.x < beginPoint.x) {
    TechStartIndex += moveBy;
    if (TechStartIndex >= N) {
      // The start never passes the last bar; the move ends here without a redraw.
      TechStartIndex = N - 1;
      finish();
      return;
    }
    onCacluteTechArray();
    CalculateValue();
    // Kind 3 holds the window against the newest bars when too few are left, where kind 1 would
    // jump to the oldest. With 300 bars and room for 40, a start of 270 becomes 260.
    CalculateDrawIndex(TechStartIndex > 0 ? 3 : 0);
    setNeedsDisplay();
  } else {
    setNeedsDisplay();
  }
  finish();
}

void kvxTechView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  if (tapHandled_) {
    tapHandled_ = false;
    return;
  }
  cg::Point p = touches.front()->locationInView(this);
  auto trend = std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate());
  int64_t N = static_cast<int64_t>(ayTechValue.size());

  if (TechCursorDraw && TechObjPKLine && TechObjPKLine->getTimeDrawRect().contains(p)) {
    auto owner = std::dynamic_pointer_cast<kvxTechOwnerDelegate>(kvxdelegate());
    // The cursor's index can lie outside the bars, so it is checked before the bar's time is sent
    // as text.
    if (owner && TechCurIndex >= 0 && TechCurIndex < N)
      owner->kvxhqView_RequestHisTrend(*this, pStockInfo, std::to_string(ayTechValue[static_cast<size_t>(TechCurIndex)]->ulTime));
    return;
  }
  // The first area containing the point wins, and these button areas are tested before the panes.
  if (rcObjEx.contains(p)) return onClickZhiBiao(btnZhiBiao.get());
  if (rcChuQuanEx.contains(p)) return OnChuQuan(btnChuQuan.get());
  if (rcSetting.contains(p)) return onClickCycle(btnCycle.get());
  if (btnDrawLine && rcDrawLine.contains(p)) return onClickDrawLine(btnDrawLine.get());
  if (btnSetUserPrice && !btnSetUserPrice->isHidden() && rcUserPrice.contains(p))
    return onClickUserPrice(btnSetUserPrice.get());
  if (rcZoomIn.contains(p)) return onClickZoom(btnZoomIn.get());
  if (rcZoomOut.contains(p)) return onClickZoom(btnZoomOut.get());

  bool inLower = (TechObjMACD && !TechObjMACD->isHidden() && TechObjMACD->getDrawRect().contains(p)) ||
                 (TechObjVol && !TechObjVol->isHidden() && TechObjVol->getDrawRect().contains(p));
  if (!TechCursorDraw && inLower) return onNextZhiBiao();

  if (!bMoved && bSupportTechCursor) TechCursorDraw = false;
  // A tap on the price pane is offered to the host first; no answer counts as no, and the tap is
  // then handled below.
  if (TechObjPKLine && TechObjPKLine->getDrawRect().contains(p) && !bMoved && !TechCursorDraw && trend &&
      trend->showHorizenView(*this).value_or(false))
    return;
  if (bIgnorTouch) {
    TechCursorDraw = false;
    // Cleared before the calculation, unlike in the normal path, so that TechCurIndex becomes -1
    // and no bar stays selected.
    bMoved = false;
    if (trend) trend->kvxHqView_ShowCursorTipsView(*this, false);
    CalculateDrawIndex(1);
    setNeedsDisplay();
    return;
  }
  if (!bMoved) TechCursorDraw = false;
  if (!TechCursorDraw && trend) trend->kvxHqView_ShowCursorTipsView(*this, false);
  // Runs while bMoved is still set, so that after a drag the bar under the cursor is worked out
  // once more.
  CalculateDrawIndex(1);
  setNeedsDisplay();
  bMoved = false;
}

void kvxTechView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  bMoved = false;
  tapHandled_ = false;
}

void kvxTechView::trendTouchMoved(cg::Point p, int64_t show) {
  // A negative value is ignored, zero hides the cursor and a positive one shows it at p.
  if (show < 0) return;
  TechCursorPoint = p;
  TechCursorDraw = show != 0;
  CalculateDrawIndex(1);
  setNeedsDisplay();
}

void kvxTechView::OnRefresh() {
  // The bar array comes first, then the values, then the window, as in a drag. A view scrolled
  // away from the first bar keeps its place, otherwise the newest bars are shown. No redraw is
  // requested here.
  onCacluteTechArray();
  CalculateValue();
  CalculateDrawIndex(TechStartIndex > 0 ? 1 : 0);
}
