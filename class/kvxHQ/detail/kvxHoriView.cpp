#include "kvxHoriView.h"

#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "ui/Window.h"

namespace {

std::shared_ptr<kvxHoriView> horiFrameOf(ns::Object& self) {
  return std::dynamic_pointer_cast<kvxHoriView>(self.shared_from_this());
}

// The title bar and the K-line page reach the frame by name.
[[maybe_unused]] const bool kHoriFrameSelectors = [] {
  kvxRegisterSelector("kvxHoriView", "kvxTimeTechTitleView:OnCloser:", [](ns::Object& self, const ns::Array&) {
    if (auto f = horiFrameOf(self)) f->close();
    return ns::Value();
  });
  kvxRegisterSelector("kvxHoriView", "kvxTimteTechTitleViewChangeStock:", [](ns::Object& self, const ns::Array& a) {
    if (auto f = horiFrameOf(self)) f->kvxTimteTechTitleViewChangeStock(a.empty() ? ns::Value() : a[0]);
    return ns::Value();
  });
  return true;
}();

// Entry → K-line cycle, entries 2 ... 9.
constexpr int64_t kHoriFrameCycles[] = {0, 5, 6, 9, 1, 2, 3, 4};

}  // namespace

std::vector<std::string> kvxHoriView::segmentTitles(bool five) {
  std::vector<std::string> t{"分时", "五日", "日K", "周K", "月K", "1分钟", "5分钟", "15分钟", "30分钟", "60分钟"};
  if (!five) t.erase(t.begin() + 1);
  return t;
}

int64_t kvxHoriView::cycleOfEntry(int64_t entry) {
  return entry >= 2 && entry <= 9 ? kHoriFrameCycles[entry - 2] : -1;
}

bool kvxHoriView::fiveDay() const { return kvxFuctionListObj::getShareInstance()->bShowFiveTrend(); }

int64_t kvxHoriView::positionOfEntry(int64_t entry) const { return !fiveDay() && entry > 1 ? entry - 1 : entry; }

void kvxHoriView::initdata() {
  kvxHqBaseView::initdata();
  ui::Application::shared().setStatusBarHidden(true);
  auto self = std::static_pointer_cast<kvxHoriView>(shared_from_this());
  auto asDelegate = std::static_pointer_cast<kvxHqBaseViewDelegate>(self);
  const bool push = kvxAutoPushSwitch.load() != 0;
  blackView = std::make_shared<ui::View>();
  blackView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  blackView->setAlpha(1);
  addSubview(blackView);
  titleViewNew = kvxHqBaseView::create<KVXTimeTechTitleViewNew>();
  titleViewNew->setKvxdelegate(asDelegate);
  blackView->addSubview(titleViewNew);

  horTrend = kvxHqBaseView::create<kvxHoriTrendView>();
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double w = std::min(screen.size.width, screen.size.height), h = std::max(screen.size.width, screen.size.height);
  const double scale = ui::Screen::mainScreen().scale();
  horTrend->fDetailWidth = (w == 375 && h == 667) || (w == 414 && h == 736) ? 150
                           : (w * scale == 640 && h * scale == 1136)         ? 120
                                                                             : 110;
  horTrend->pStockInfo = pStockInfo;
  horTrend->bAutoPush = push;
  horTrend->setPStockInfoOverlay(pStockInfoOverlay);
  horTrend->setKvxdelegate(asDelegate);
  blackView->addSubview(horTrend);

  horTech = kvxHqBaseView::create<kvxHoriTechView>();
  horTech->pStockInfo = pStockInfo;
  horTech->bAutoPush = push;
  horTech->setKvxdelegate(asDelegate);
  horTech->setKLineCycleStyle(5);
  blackView->addSubview(horTech);

  horFiveTrend = kvxHqBaseView::create<kvxFiveTrendView>();
  horFiveTrend->pStockInfo = pStockInfo;
  horFiveTrend->bHiddenTime = false;
  horFiveTrend->bShowMaxMinPrice = true;
  horFiveTrend->bShowTips = false;
  horFiveTrend->kvxPriceStyle = 0;
  horFiveTrend->setKvxdelegate(asDelegate);
  horFiveTrend->bShowLeadLine = false;
  horFiveTrend->bIgnorTouch = true;
  horFiveTrend->bAutoPush = push;
  horFiveTrend->bHiddenParams = true;
  horFiveTrend->bDrawHoriSwtich = false;
  std::weak_ptr<kvxHoriView> weak = self;
  longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& r) {
    if (auto f = weak.lock()) f->OnLongPress(r);
  });
  longPress_->minimumPressDuration = 0.5;
  horFiveTrend->addGestureRecognizer(longPress_);
  doubleTap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto f = weak.lock()) f->OnDoubleClick();
  });
  doubleTap_->numberOfTapsRequired = 2;
  horFiveTrend->addGestureRecognizer(doubleTap_);
  blackView->addSubview(horFiveTrend);

  // Pages ask only once the frame makes them the visible one.
  for (kvxHqBaseView* p : {static_cast<kvxHqBaseView*>(horTrend.get()), static_cast<kvxHqBaseView*>(horFiveTrend.get()),
                           static_cast<kvxHqBaseView*>(horTech.get())})
    p->bRequest = false;
  segmentView = KVXSegSectionView::initWithFrame(cg::Rect(), segmentTitles(fiveDay()),
                                                 std::static_pointer_cast<kvxSegmentViewDelegate>(self));
  segmentView->setBSepLine(true);
  segmentView->pBordColor = kvxThemeBorderColor();
  addSubview(segmentView);  // on the frame itself, under the content area
}

void kvxHoriView::setFrame(const cg::Rect& frame) {
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  kvxHqBaseView::setFrame(frame);
  ui::Application::shared().setStatusBarHidden(true);
  const cg::Rect content = kvxDetailInset(bounds(), 4, 3);
  blackView->setFrame(content);
  const double W = content.size.width, H = content.size.height;
  titleViewNew->setFrame(cg::Rect(0, 0, W, 45));
  const cg::Rect page(0, 45, W, H - 85);
  for (kvxHqBaseView* p : {static_cast<kvxHqBaseView*>(horTrend.get()), static_cast<kvxHqBaseView*>(horFiveTrend.get()),
                           static_cast<kvxHqBaseView*>(horTech.get())}) {
    p->setFrame(page);
    p->pStockInfo = pStockInfo;
  }
  segmentView->setFrame(cg::Rect(content.origin.x, content.origin.y + H - 35, W, 32));
  segmentView->setCurrentSelect(positionOfEntry(nCurrentIndex_));
}

void kvxHoriView::setNCurrentIndex(int64_t position) {
  nCurrentIndex_ = position;
  updateSelected(position);
}

void kvxHoriView::kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) {
  if (&sender != segmentView.get()) return;
  updateSelected(index);
}

void kvxHoriView::updateSelected(int64_t p) {
  const int64_t k = !fiveDay() && p > 0 ? p + 1 : p;
  if (k == 0) {
    horTech->setHidden(true);
    horFiveTrend->setHidden(true);
    horTrend->setHidden(false);
  } else if (k == 1) {
    horTrend->setHidden(true);
    horTech->setHidden(true);
    horFiveTrend->setHidden(false);
  } else if (k >= 2 && k <= 9) {
    horTrend->setHidden(true);
    horFiveTrend->setHidden(true);
    horTech->setHidden(false);
    horTech->setKLineCycleStyle(cycleOfEntry(k));
  }
  nCurrentIndex_ = k;
  setStockInfo(pStockInfo, true);
  setPStockInfo(pStockInfo);
}

void kvxHoriView::setPStockInfo(const kvxStockInfoPtr& s) {
  if (!s) return;
  const bool changed = !pStockInfo || !ns::equalsIgnoreCase(pStockInfo->stockCode(), s->stockCode()) ||
                       pStockInfo->stockType() != s->stockType();
  pStockInfo = s;
  horFiveTrend->bShowAvgPriceLine = ((s->stockType() >> 8) & 0xFF) != 'a';
  horTrend->pStockInfo = s;
  horTech->pStockInfo = s;
  titleViewNew->setShowCursorData(false);
  if (changed) titleViewNew->setStockDetailInfo(0, 0);
  titleViewNew->pStockInfo = s;
  horFiveTrend->pStockInfo = s;
  horFiveTrend->bTrendDrawCursor = false;
}

void kvxHoriView::setStockInfo(const kvxStockInfoPtr& s, bool request) {
  if (!s) return;
  bRequest = request;
  for (kvxHqBaseView* p : {static_cast<kvxHqBaseView*>(horTrend.get()), static_cast<kvxHqBaseView*>(horFiveTrend.get()),
                           static_cast<kvxHqBaseView*>(horTech.get())})
    p->onSetViewRequest(!p->isHidden());
  // The pages always show the frame's own security.
  if (!horTrend->isHidden()) horTrend->setStockInfo(pStockInfo, request);
  horTech->setStockInfo(pStockInfo, request && !horTech->isHidden());
  horFiveTrend->setStockInfo(pStockInfo, request && !horFiveTrend->isHidden());
  titleViewNew->pStockInfo = pStockInfo;
}

void kvxHoriView::setPStockInfoOverlay(const kvxStockInfoPtr& s) {
  pStockInfoOverlay = s;
  if (horTrend) horTrend->setPStockInfoOverlay(s);
}

void kvxHoriView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  for (kvxHqBaseView* p : {static_cast<kvxHqBaseView*>(horTrend.get()), static_cast<kvxHqBaseView*>(horFiveTrend.get()),
                           static_cast<kvxHqBaseView*>(horTech.get())})
    if (p) p->onSetViewRequest(request && !p->isHidden());  // the five-day and K-line charts come on first use
}

void kvxHoriView::onRequestData(bool) { onRequestDataAutoPush({}); }

void kvxHoriView::onRequestDataAutoPush(const std::vector<std::string>& items) {
  if (!bRequest) return;
  for (kvxHqBaseView* p : {static_cast<kvxHqBaseView*>(horTrend.get()), static_cast<kvxHqBaseView*>(horFiveTrend.get()),
                           static_cast<kvxHqBaseView*>(horTech.get())})
    if (!p->isHidden()) p->onRequestDataAutoPush(items);
}

std::optional<bool> kvxHoriView::UpdateData(ui::View& view) {
  titleViewNew->UpdateData(view);
  return true;
}

ui::View* kvxHoriView::firstVisiblePage() const {
  if (horTrend && !horTrend->isHidden()) return horTrend.get();
  if (horTech && !horTech->isHidden()) return horTech.get();
  if (horFiveTrend && !horFiveTrend->isHidden()) return horFiveTrend.get();
  return nullptr;
}

const TNewPriceData* kvxHoriView::GetNewPriceData() const {
  ui::View* page = firstVisiblePage();
  if (page == horTrend.get()) return horTrend->GetNewPriceData();
  if (page == horTech.get()) return horTech->GetNewPriceData();
  if (page == horFiveTrend.get()) return horFiveTrend->GetNewPriceData();
  return nullptr;
}

std::optional<bool> kvxHoriView::kvxHqView_ShowCursorTipsView(ui::View&, bool show) {
  bShowCursor = show;
  kvxShowCurSorDataNew(show);
  return true;
}

void kvxHoriView::kvxShowCurSorDataNew(bool) {
  titleViewNew->setShowCursorData(bShowCursor);
  if (!bShowCursor)
    if (ui::View* page = firstVisiblePage()) titleViewNew->UpdateData(*page);
}

std::optional<bool> kvxHoriView::kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) {
  if (dynamic_cast<kvxTrendView*>(&view)) titleViewNew->UpDateContent(values, true);
  else if (dynamic_cast<kvxTechView*>(&view) || dynamic_cast<kvxKlineVolScroollView*>(&view))
    titleViewNew->UpDateContent(values, false);
  return true;
}

std::optional<bool> kvxHoriView::kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) {
  // Hidden pages do not change the marks.
  if (!view.isHidden()) titleViewNew->setStockDetailInfo(kind, static_cast<uint64_t>(bits));
  return true;
}

void kvxHoriView::OnLongPress(ui::GestureRecognizer& r) {
  const cg::Point p = r.locationInView(horFiveTrend.get());
  const auto s = r.state();
  if (s == ui::GestureState::Ended || s == ui::GestureState::Cancelled || s == ui::GestureState::Failed) {
    horFiveTrend->trendTouchMoved(p, -1);
    return;
  }
  horFiveTrend->trendTouchMoved(p, 1);
  kvxHqView_ShowCursorTipsView(*horFiveTrend, true);
}

void kvxHoriView::OnDoubleClick() {
  if (kvxFuctionListObj::getShareInstance()->nQuoteShowStyle() == 1) close();
}

void kvxHoriView::ownerPerform(const char* selector, const ns::Value& argument) {
  if (auto o = std::dynamic_pointer_cast<ns::Object>(kvxdelegate())) kvxperformSelector(o.get(), ns::Value(selector), argument);
}

void kvxHoriView::close() {
  if (horTrend) pStockInfoOverlay = horTrend->pStockInfoOverlay;
  for (kvxHqBaseView* p : {static_cast<kvxHqBaseView*>(horTrend.get()), static_cast<kvxHqBaseView*>(horFiveTrend.get()),
                           static_cast<kvxHqBaseView*>(horTech.get())})
    if (p) p->setKvxdelegate({});
  horTrend.reset();
  horFiveTrend.reset();
  horTech.reset();
  auto owner = std::dynamic_pointer_cast<ns::Object>(kvxdelegate());
  auto keep = shared_from_this();  // the owner removes this frame
  if (owner && kvxRespondsToSelector(owner.get(), "kvxHoriViewClosedAtIndex:")) {
    const int64_t position = segmentView ? segmentView->getCurrentIndex() : 0;
    if (blackView) blackView->removeFromSuperview();
    kvxperformSelector(owner.get(), ns::Value("setOverlayStockInfo:"), ns::Value(ns::ObjectRef(pStockInfoOverlay)));
    kvxperformSelector(owner.get(), ns::Value("kvxHoriViewClosedAtIndex:"), ns::Value(position));
  } else {
    removeFromSuperview();
    ui::Application::shared().setStatusBarHidden(false);
  }
}

void kvxHoriView::kvxTimteTechTitleViewChangeStock(const ns::Value& next) {
  if (horTech) horTech->kvxTechCursor(cg::Point(), -2);
  ownerPerform("kvxChangeStockInfo:", next);
}
