#include "KVXTimeTechView.h"

#include "dispatch/Queue.h"
#include "kvxFuctionListObj.h"
#include "kvxSelector.h"

const std::vector<KVXTimeTechView::MinuteCycle>& KVXTimeTechView::minuteCycles() {
  static const std::vector<MinuteCycle> kCycles{
      {"1分钟", 15004, 9}, {"5分钟", 15000, 1}, {"15分钟", 15001, 2}, {"30分钟", 15002, 3}, {"60分钟", 15003, 4}};
  return kCycles;
}

std::vector<std::string> KVXTimeTechView::tabTitles(bool fiveDays) {
  const std::string minute = std::string("分钟 ") + kvxSegmentMarker;
  if (fiveDays) return {"分时", "五日", "日K", "周K", "月K", minute};
  return {"分时", "日K", "周K", "月K", minute};
}

int64_t KVXTimeTechView::tabCycle(bool fiveDays, int64_t tab) {
  if (!fiveDays && tab >= 1) ++tab;  // without the five-day tab the K-line tabs move left
  switch (tab) {
    case 2: return 0;
    case 3: return 5;
    case 4: return 6;
    case 5: return -2;
    default: return -1;
  }
}

void KVXTimeTechView::initdata() {
  kvxHqBaseView::initdata();
  bFiveDays = kvxFuctionListObj::getShareInstance()->bShowFiveTrend();
  segmentView = KVXSegSectionView::initWithFrame(cg::Rect(0, 0, 375, kTabHeight), tabTitles(bFiveDays),
                                                 std::dynamic_pointer_cast<kvxSegmentViewDelegate>(selfPtr()));
  addSubview(segmentView);
  pTrend = kvxHqBaseView::create<kvxTrendView>();
  pTrend->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  addSubview(pTrend);
  bWuDangBelow = kvxFuctionListObj::getShareInstance()->nWuDangPosition() == 1;
  if (bWuDangBelow) {
    std::weak_ptr<kvxHqBaseView> weak = selfPtr();
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto s = std::dynamic_pointer_cast<KVXTimeTechView>(weak.lock())) s->createVerticalGroupView();
    });
  }
}

void KVXTimeTechView::createVerticalGroupView() {
  if (kvxVerticalGroupView || !bWuDangBelow) return;
  kvxVerticalGroupView = kvxCreateObjectAs<kvxHqBaseView>("kvxVerticalGroupView");
  if (!kvxVerticalGroupView) return;
  kvxVerticalGroupView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  kvxperformSelector(kvxVerticalGroupView.get(), ns::Value("setBAutoPush:"), ns::Value(bAutoPush));
  addSubview(kvxVerticalGroupView);
  layoutSubviews();
  if (pStockInfo) kvxVerticalGroupView->setStockInfo(pStockInfo, true);
  kvxVerticalGroupView->onSetViewRequest(bRequest);
  if (bRequest) kvxVerticalGroupView->onRequestData(true);
}

void KVXTimeTechView::setFVerticalPriceHeight(double height) {
  fVerticalPriceHeight = height;
  setNeedsLayout();
}

void KVXTimeTechView::kvxVerticalRequest(bool request) {
  if (!bWuDangBelow || !kvxVerticalGroupView) return;
  kvxVerticalGroupView->onSetViewRequest(request && bRequest);
  if (request && bRequest) kvxVerticalGroupView->onRequestData(true);
}

cg::Rect KVXTimeTechView::chartRect() const {
  const cg::Rect b = bounds();
  const double below = bWuDangBelow ? fVerticalPriceHeight : 0;
  return cg::Rect(0, kTabHeight, b.size.width, std::max(0.0, b.size.height - kTabHeight - below));
}

void KVXTimeTechView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  const cg::Rect b = bounds();
  if (segmentView) segmentView->setFrame(cg::Rect(0, 0, b.size.width, kTabHeight));
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())})
    if (chart) chart->setFrame(chartRect());
  if (bWuDangBelow) {
    const cg::Rect c = chartRect();
    Level2Rect = cg::Rect(4, c.origin.y + c.size.height, std::max(0.0, b.size.width - 8), fVerticalPriceHeight);
    if (kvxVerticalGroupView) {
      if (kvxVerticalGroupView->frame() != Level2Rect) kvxVerticalGroupView->setFrame(Level2Rect);
      kvxVerticalGroupView->setHidden(fVerticalPriceHeight < 1);
    }
  }
}

kvxHqBaseView* KVXTimeTechView::visibleChart() const {
  const int64_t cycle = tabCycle(bFiveDays, nPreSelectIndex);
  if (cycle == -1) return bFiveDays && nPreSelectIndex == 1 ? static_cast<kvxHqBaseView*>(pFiveTrend.get()) : pTrend.get();
  return pTech.get();
}

const TNewPriceData* KVXTimeTechView::GetNewPriceData() const {
  kvxHqBaseView* shown = visibleChart();
  if (pTrend && shown == pTrend.get()) return pTrend->GetNewPriceData();
  if (pTech && shown == pTech.get()) return &pTech->GetNewPriceData();
  return nullptr;
}

const TNewPriceDataEx* KVXTimeTechView::GetNewPriceDataEx() const {
  kvxHqBaseView* shown = visibleChart();
  if (pTrend && shown == pTrend.get()) return pTrend->GetNewPriceDataEx();
  if (pTech && shown == pTech.get()) return &pTech->GetNewPriceDataEx();
  return nullptr;
}

void KVXTimeTechView::showSelected(bool request) {
  const int64_t cycle = tabCycle(bFiveDays, nPreSelectIndex);
  auto self = std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr());
  if (bFiveDays && nPreSelectIndex == 1 && !pFiveTrend) {
    pFiveTrend = kvxHqBaseView::create<kvxFiveTrendView>(chartRect());
    pFiveTrend->setKvxdelegate(self);
    addSubview(pFiveTrend);
  }
  if (cycle != -1 && !pTech) {
    pTech = kvxHqBaseView::create<kvxTechView>(chartRect());
    pTech->setKvxdelegate(self);
    addSubview(pTech);
  }
  kvxHqBaseView* shown = visibleChart();
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())}) {
    if (!chart) continue;
    chart->setHidden(chart != shown);
    if (chart != shown) chart->onSetViewRequest(false);
  }
  if (!shown) return;
  shown->onSetViewRequest(bRequest);
  const bool changed = !shown->pStockInfo || !pStockInfo || shown->pStockInfo->stockCode() != pStockInfo->stockCode() ||
                       shown->pStockInfo->stockType() != pStockInfo->stockType();
  if (pStockInfo && (changed || request)) shown->setStockInfo(pStockInfo, true);
  if (shown == pTech.get() && pStockInfo) {
    const int64_t wanted = cycle == -2 ? nMinuteCycle : cycle;
    if (pTech->KLineCycleStyle != wanted) pTech->kvxChangeCycle(wanted);
  }
}

void KVXTimeTechView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  pStockInfo = stock;
  showSelected(request);
  if (kvxVerticalGroupView && stock) kvxVerticalGroupView->setStockInfo(stock, request);
}

void KVXTimeTechView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())})
    if (chart) chart->pStockInfo = stock;
}

void KVXTimeTechView::onSetViewRequest(bool request) {
  bRequest = request;
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())})
    if (chart) chart->onSetViewRequest(request && chart == visibleChart());
  if (kvxVerticalGroupView) kvxVerticalGroupView->onSetViewRequest(request);
}

void KVXTimeTechView::setSegment(int64_t index) {
  const auto count = static_cast<int64_t>(tabTitles(bFiveDays).size());
  if (index < 0 || index >= count) return;
  if (segmentView && segmentView->getCurrentIndex() != index) segmentView->setCurrentSelect(index);
  const bool moved = index != nPreSelectIndex;
  nPreSelectIndex = index;
  // A chart brought back while the panel refreshes asks at once rather than at the next tick.
  showSelected(moved && bRequest);
}

void KVXTimeTechView::kvxSegmentView_didSelectAtIndex(ui::View&, int64_t index) { setSegment(index); }

std::optional<bool> KVXTimeTechView::UpdateData(ui::View& view) {
  if (view.isHidden()) return true;
  if (kvxVerticalGroupView && &view != kvxVerticalGroupView.get())
    kvxperformSelector(kvxVerticalGroupView.get(), ns::Value("UpdateData:"), ns::Value(view.shared_from_this()));
  if (auto d = kvxdelegate()) d->UpdateData(view);
  return true;
}

void kvxRegisterTimeTechViewNames() {
  // The side panel's tap goes on to the host unchanged.
  kvxRegisterSelector("KVXTimeTechView", "kvxShowVerticalDetal:", [](ns::Object& o, const ns::Array& a) {
    auto& self = static_cast<KVXTimeTechView&>(o);
    kvxperformSelector(dynamic_cast<ns::Object*>(self.kvxdelegate().get()), ns::Value("kvxShowVerticalDetal:"),
                       a.empty() ? ns::Value() : a[0]);
    return ns::Value();
  });
}
