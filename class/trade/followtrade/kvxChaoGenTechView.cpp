/*
 * Narrows the general K-line view to one price pane with order markers and turns touches into bar
 * dates. The base's extra buttons and tips are switched off at the start and again around each
 * draw, and the single pane is restored after each stock change. The order records reach the pane
 * through kvxTechObjAyValueTime, while a touch goes through barIndexAtX to tellBarAt, which sends
 * the bar's ulTime to the delegate.
 */
#include "kvxChaoGenTechView.h"

#include <cstdio>

#include "kvxTechObj.h"
#include "ui/Controls.h"
#include "ui/View.h"

void kvxChaoGenTechView::initdata() {
  kvxTechView::initdata();
  // The order records are read on day bars at this width, in every K-line view after it.
  kvxSetTechZoomLevel(kZoomLevel);
  setTechMapNum(1);
  setBHiddenCycle(true);
  setBHiddenObj(true);
  setHisBtnShow(false);
  setTipsShow(false);
  // No day's minute chart from the cursor's date here.
  bSupportHisTrend = false;
  ayDataByTime = ns::Dictionary();
  if (btnCycle) btnCycle->setHidden(true);
  if (btnZhiBiao) btnZhiBiao->setHidden(true);
}

void kvxChaoGenTechView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  kvxTechView::setStockInfo(stock, request);
  setTechMapNum(1);
}

void kvxChaoGenTechView::drawRect(const cg::Rect& rect) {
  setHisBtnShow(false);
  setTipsShow(false);
  // The parameter line stays: the base sets it for every pass with the value axis.
  if (TechObjPKLine) TechObjPKLine->fKLineViewChangeHeight = 15;
  kvxTechView::drawRect(rect);
  if (btnCycle) btnCycle->setHidden(true);
  if (btnZhiBiao) btnZhiBiao->setHidden(true);
}

bool kvxChaoGenTechView::bCheDan() const { return showCheDan_; }

void kvxChaoGenTechView::bShowCheDan(bool show) {
  showCheDan_ = show;
  if (TechObjPKLine) TechObjPKLine->bIsShowCheDan = show;
  if (TechObjPKLine) TechObjPKLine->setNeedsDisplay();
  setNeedsDisplay();
}

std::string kvxChaoGenTechView::getTimeString(uint32_t t) const {
  if (TechObjPKLine) return TechObjPKLine->getTimeString(t);
  // Without a price pane the number is cut up as yyyymmdd: 20170322 gives 2017, 03 and 22, so
  // "2017/03/22".
  char b[32];
  std::snprintf(b, sizeof b, "%4u/%02u/%02u", t / 10000, t / 100 % 100, t % 100);
  return b;
}

// With bars from x = 40, cells 8 wide and TechStartIndex 100, x = 57 gives 17 / 8, cut to 2, so
// bar 102. TechEndIndex itself is already outside the window.
int64_t kvxChaoGenTechView::barIndexAtX(double x) const {
  if (KLineCellWidth <= 0 || ayTechValue.empty()) return -1;
  double left = KLineDrawRect.minX() + YAxisWidth;
  // The cast cuts toward zero, so without this test a point just left of the first bar would count
  // as that bar.
  if (x < left) return -1;
  int64_t i = TechStartIndex + static_cast<int64_t>((x - left) / KLineCellWidth);
  if (i < TechStartIndex || i >= TechEndIndex || i >= static_cast<int64_t>(ayTechValue.size())) return -1;
  return i;
}

ns::Value kvxChaoGenTechView::kvxTechObjAyValueTime(kvxTechObj&) { return ns::Value(ayDataByTime); }

void kvxChaoGenTechView::tellBarAt(cg::Point p) {
  int64_t i = barIndexAtX(p.x);
  if (i < 0) return;
  if (auto d = kvxChaoGenDelegate()) d->TouchBuySaleMap(std::to_string(ayTechValue[static_cast<size_t>(i)]->ulTime));
}

void kvxChaoGenTechView::touchesMoved(const ui::TouchSet& touches, const ui::Event& e) {
  kvxTechView::touchesMoved(touches, e);
  if (touches.size() == 1) tellBarAt(touches.front()->locationInView(this));
}

void kvxChaoGenTechView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  cg::Point p = touches.front()->locationInView(this);
  tellBarAt(p);
  // Every lift switches the cross-hair, at the lifted point.
  TechCursorDraw = !TechCursorDraw;
  TechCursorPoint = p;
  bMoved = false;
  CalculateDrawIndex(1);
  setNeedsDisplay();
}
