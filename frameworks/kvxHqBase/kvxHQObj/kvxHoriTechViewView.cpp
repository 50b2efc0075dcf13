/*
 * Builds two stacked chart hosts inside a chart view, feeds both from that view's bars and mirrors
 * on one what happens on the other. Data runs downwards: bars land in ayTechValue,
 * onTechDataChanged hands them to UpdateData, and both hosts get the same list. Gestures run
 * sideways: a host reports with its scroll view, hostOf and otherOf tell which side spoke, and the
 * other is brought into line. The syncing_ flag stops scroll and cross-hair updates from echoing
 * back. For a cycle change, set KLineCycleStyle first, then call changeKLineCycleStyle, then
 * kvxChangeCycle.
 */
#include "kvxHoriTechViewView.h"

#include <algorithm>
#include <cmath>

#include "graphics/Context.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"

void kvxHoriTechViewView::initdata() {
  kvxTechView::initdata();
  initSubView();
}

// Builds each host only if it is missing, so a second call adds nothing. The view must already be
// held by a shared_ptr, so this cannot move into the constructor.
void kvxHoriTechViewView::initSubView() {
  auto self = std::static_pointer_cast<kvxHoriTechViewView>(selfPtr());
  std::weak_ptr<kvxKlineScroollViewDelegate> layout =
      std::static_pointer_cast<kvxKlineScroollViewDelegate>(self);
  if (!klineScroolView) {
    klineScroolView = kvxKlineScroollView::create();
    klineScroolView->fLeftMarginOfParam = isHorizon_ ? 0 : 35;
    klineScroolView->setKvxDelegate(layout);
    klineScroolView->setHoriTechObj(self);
    klineScroolView->bShowLeftInSide = false;
    klineScroolView->bIsDrawParams = true;
    klineScroolView->bShowObj = true;
    klineScroolView->bShowMaxMin = false;
    addSubview(klineScroolView);
  }
  if (!klineVolScroolView) {
    klineVolScroolView = kvxKlineVolScroollView::create();
    klineVolScroolView->setKvxDelegate(layout);
    klineVolScroolView->setHoriTechObj(self);
    klineVolScroolView->fLeftMarginOfParam = 35;
    klineVolScroolView->bShowLeftInSide = false;
    klineVolScroolView->bIsDrawParams = true;
    klineVolScroolView->bShowObj = true;
    klineVolScroolView->bShowMaxMin = false;
    // The view owns the host and the host stores these closures; a strong capture would close the
    // circle and keep the view alive for good.
    std::weak_ptr<kvxHoriTechViewView> weak = self;
    // The delegate is looked up at each press, so one set after the hosts were built still gets
    // the call. With no delegate, or one that is not an ns::Object, the press does nothing.
    auto perform = [weak](const char* selector, ui::Button& b) {
      auto v = weak.lock();
      if (!v) return;
      auto* target = dynamic_cast<ns::Object*>(v->kvxdelegate().get());
      if (target) kvxperformSelector(target, selector, ns::Value(ns::ObjectRef(b.shared_from_this())));
    };
    klineVolScroolView->clickZhibiao = [perform](ui::Button& b) { perform("kvxDealTechZhiBiao:", b); };
    klineVolScroolView->clickChuquan = [perform](ui::Button& b) { perform("kvxDealTechChuQuan:", b); };
    klineVolScroolView->clickRommInoutAcion = [weak](int64_t shift) {
      auto v = weak.lock();
      if (!v || !v->klineScroolView) return;
      v->klineScroolView->nRoominoutObjIndex = shift;
      v->klineScroolView->reloadView();
    };
    addSubview(klineVolScroolView);
  }
  // The chart view's own panes and buttons stay out of sight: the hosts draw.
  forEachOwnView();
}

// Works before or after the hosts exist: the stored flag is read by initSubView, and a host
// already built is changed here. Only false touches the price button; true leaves it as it is.
void kvxHoriTechViewView::setIsHorizon(bool horizon) {
  isHorizon_ = horizon;
  if (!klineScroolView) return;
  klineScroolView->fLeftMarginOfParam = horizon ? 0 : 35;
  if (!horizon) klineScroolView->setBShowPriceBtn(true);
}

void kvxHoriTechViewView::layoutSubviews() {
  kvxTechView::layoutSubviews();
  forEachOwnView();
  if (!klineScroolView || !klineVolScroolView) return;
  const double W = bounds().size.width, H = bounds().size.height;
  // Rounded down so the hosts meet on a whole point: a height of 280 gives 186 above and 94 below.
  const double top = std::floor(H / 3 * 2);
  klineScroolView->setFrame(cg::Rect(0, 0, W, top));
  klineVolScroolView->setFrame(cg::Rect(0, top, W, std::floor(H - top)));
  // A reorder flags this view for layout again: only when the hosts are not on top already,
  // or every pass would ask for the next one and the main loop would never go idle.
  const auto& subs = subviews();
  const size_t n = subs.size();
  // The size test comes first because n - 2 would wrap around below two. The two calls must keep
  // this order: it leaves the lower host last, as the test expects, and swapped they would run on
  // each pass.
  if (n < 2 || subs[n - 2] != klineScroolView || subs[n - 1] != klineVolScroolView) {
    bringSubviewToFront(klineScroolView.get());
    bringSubviewToFront(klineVolScroolView.get());
  }
}

void kvxHoriTechViewView::drawRect(const cg::Rect&) {
  if (cg::Context* ctx = cg::currentContext()) {
    ctx->setFillColor(kvxThemeBackgroundColorHQ());
    ctx->fillRect(bounds());
  }
}

void kvxHoriTechViewView::forEachOwnView() {
  for (auto* v : {TechObjPKLine.get(), TechObjVol.get(), TechObjMACD.get()})
    if (v) v->setHidden(true);
  for (auto* b : {btnZoomIn.get(), btnZoomOut.get(), btnCycle.get(), btnZhiBiao.get(), btnChuQuan.get(), btnDrawLine.get(),
                  btnSetUserPrice.get()})
    if (b) b->setHidden(true);
}

// --- data and requests ------------------------------------------------------------------------

void kvxHoriTechViewView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // The base goes first because the hosts are given the pStockInfo member as it stands after that
  // call, not the argument.
  kvxTechView::setStockInfo(stock, request);
  forEachOwnView();
  if (klineScroolView) klineScroolView->setPStockInfo(pStockInfo);
  if (klineVolScroolView) klineVolScroolView->setPStockInfo(pStockInfo);
}

// The number goes to this view and the lower host; the price host keeps its own indicator.
void kvxHoriTechViewView::kvxChangeZhiBiao(int64_t number) {
  kvxTechView::setKLineZhibiao(number);
  if (klineVolScroolView) klineVolScroolView->kvxChangeZhiBiao(number);
  setNeedsDisplay();
}

// Copies the style and resets both hosts but asks for no bars; kvxChangeCycle does that.
void kvxHoriTechViewView::changeKLineCycleStyle() {
  for (auto* h : {static_cast<kvxKlineVolScroollView*>(klineScroolView.get()), klineVolScroolView.get()}) {
    if (!h) continue;
    h->setKLineCycleStyle(KLineCycleStyle);
    h->ResetInitData();
  }
}

// Clears before asking, so bars of the old cycle are not on show while the new ones are under way.
void kvxHoriTechViewView::kvxChangeCycle() {
  onClearData();
  onRequestData(true);
  if (klineVolScroolView) klineVolScroolView->setZhibiaoChuquanText();
}

void kvxHoriTechViewView::onClearData() {
  kvxTechView::onClearData();
  if (klineScroolView) klineScroolView->onClearData();
  if (klineVolScroolView) klineVolScroolView->onClearData();
  setNeedsDisplay();
}

// An empty list is not passed on; emptying the hosts is left to onClearData.
void kvxHoriTechViewView::onTechDataChanged() {
  if (!ayTechValue.empty()) UpdateData(ayTechValue);
}

// The view's own bars win over the argument, which counts only while ayTechValue is empty. Nothing
// is fed until both hosts exist.
void kvxHoriTechViewView::UpdateData(const kvxTechValues& bars) {
  if (!klineScroolView || !klineVolScroolView) return;
  const kvxTechValues& use = ayTechValue.empty() ? bars : ayTechValue;
  klineScroolView->UpdateData(use);
  klineVolScroolView->UpdateData(use);
}

std::string kvxHoriTechViewView::GetHisDate(const ui::View& view, int64_t direction) {
  if (&view != this || !klineVolScroolView) return "";
  auto& lower = *klineVolScroolView;
  const auto N = static_cast<int64_t>(ayTechValue.size());
  // crossStart counts from the first drawn bar, so the sum is an index into all bars: 20 with a
  // start of 100 is bar 120, and direction 1 makes it 121. At either end the index stays put; with
  // no bars both directions fall through to the empty string.
  int64_t i = lower.crossStart + lower.TechStartIndex;
  if (direction == 1) i = std::min(i + 1, N - 1);
  else if (direction == 0) i = std::max<int64_t>(i - 1, 0);
  if (i < 0 || i >= N) return "";
  // Stored relative to the start again, so the next call steps on from here. The price host's
  // crossStart is not changed.
  lower.crossStart = i - lower.TechStartIndex;
  return std::to_string(ayTechValue[static_cast<size_t>(i)]->ulTime);
}

// --- keeping the pair in step -----------------------------------------------------------------

kvxKlineVolScroollView* kvxHoriTechViewView::hostOf(const ui::ScrollView& s) const {
  // Compares addresses, so a scroll view belonging to neither host gives null, and the callers
  // then do nothing.
  if (klineScroolView && klineScroolView->klineVolScrollView.get() == &s) return klineScroolView.get();
  if (klineVolScroolView && klineVolScroolView->klineVolScrollView.get() == &s) return klineVolScroolView.get();
  return nullptr;
}

kvxKlineVolScroollView* kvxHoriTechViewView::otherOf(const ui::ScrollView& s) const {
  auto* host = hostOf(s);
  if (!host) return nullptr;
  return host == klineScroolView.get() ? static_cast<kvxKlineVolScroollView*>(klineVolScroolView.get())
                                       : static_cast<kvxKlineVolScroollView*>(klineScroolView.get());
}

// With together set, both hosts take content size and offset, size first so the offset meets the
// new width; otherwise only the other host's offset moves. Add no return while syncing_ is true,
// or scrolls and cross-hairs would stop being mirrored.
void kvxHoriTechViewView::kvxKlineScrollViewDidScroolled(ui::ScrollView& scroll, bool together) {
  auto* other = otherOf(scroll);
  if (!other || syncing_) return;
  // The other host's own scroll report would come back here.
  syncing_ = true;
  if (together) {
    for (auto* h : {static_cast<kvxKlineVolScroollView*>(klineScroolView.get()), klineVolScroolView.get()}) {
      h->klineVolScrollView->setContentSize(scroll.contentSize());
      h->klineVolScrollView->setContentOffset(scroll.contentOffset());
    }
  } else {
    other->klineVolScrollView->setContentOffset(scroll.contentOffset());
  }
  syncing_ = false;
}

void kvxHoriTechViewView::kvxChangeScrollViewCellWdith(double width, ui::ScrollView& scroll) {
  auto* other = otherOf(scroll);
  if (!other) return;
  other->setKLineCellWidth(width);
  // btnZoomIn goes with the narrow limit and btnZoomOut with the wide one. Only the other host's
  // buttons are set here, not those of the host that reported.
  const bool atMin = width <= other->bKlineMinScallWidth, atMax = width >= other->bKlineMaxScallWidth;
  for (auto [b, off] : {std::pair{other->btnZoomIn.get(), atMin}, std::pair{other->btnZoomOut.get(), atMax}})
    if (b) {
      b->setEnabled(!off);
      b->setAlpha(off ? 0.5 : 1.0);
    }
  other->reloadView();
}

void kvxHoriTechViewView::kvxKlineUpdateBscroolToP(bool top) {
  if (klineScroolView) klineScroolView->bScroollTop = top;
  if (klineVolScroolView) klineVolScroolView->bScroollTop = top;
}

void kvxHoriTechViewView::kvxKlineUpdateBhaveMoved(bool moved) {
  if (klineScroolView) klineScroolView->bHaveMoved = moved;
  if (klineVolScroolView) klineVolScroolView->bHaveMoved = moved;
}

// Fills in the other host only; the pressed one is expected to hold its own point and index. Both
// values are written before setShowCross, so that call already sees the new position.
void kvxHoriTechViewView::kvxKlineClickShowCross(bool show, cg::Point point, int64_t crossStart, ui::ScrollView& scroll) {
  auto* host = hostOf(scroll);
  if (!host || syncing_) return;
  syncing_ = true;
  if (host == klineScroolView.get()) {
    klineVolScroolView->crossPoint = point;
    klineVolScroolView->crossStart = crossStart;
    klineVolScroolView->setShowCross(show);
  } else {
    klineScroolView->crossStart = crossStart;
    // The finger is below the price host, so only x carries over and y is pinned to its bottom
    // edge, 200 in a view 300 high.
    klineScroolView->crossPoint = cg::Point(point.x, klineScroolView->frame().maxY());
    klineScroolView->setShowCross(show);
  }
  syncing_ = false;
  for (auto* h : {static_cast<kvxKlineVolScroollView*>(klineScroolView.get()), klineVolScroolView.get()}) {
    h->klineVolScrollView->setScrollEnabled(!show);
    h->setNeedsLayout();
    h->setNeedsDisplay();
  }
}

// Switches all touches rather than scrolling alone, a separate setting from the one the cross-hair
// uses, so neither undoes the other.
void kvxHoriTechViewView::kvxDrawLineSetScrollViewEnableScrolled(bool enabled, ui::ScrollView&) {
  for (auto* h : {static_cast<kvxKlineVolScroollView*>(klineScroolView.get()), klineVolScroolView.get()})
    if (h) h->klineVolScrollView->setUserInteractionEnabled(enabled);
}

// --- by name: what the history-trend screen asks of the view that opened it -------------------

namespace {
bool horiTechRegister() {
  kvxRegisterClass("kvxHoriTechViewView", "kvxTechView",
                   [] { return kvxHqBaseView::create<kvxHoriTechViewView>(); });
  // A missing direction becomes -1, which is neither 0 nor 1 and so reads the current bar. A
  // missing or wrong view gives an empty string.
  kvxRegisterSelector("kvxHoriTechViewView", "GetHisDate:direction:", [](ns::Object& self, const ns::Array& a) {
    auto* v = dynamic_cast<kvxHoriTechViewView*>(&self);
    auto view = a.empty() ? nullptr : a[0].objectAs<ui::View>();
    if (!v || !view) return ns::Value("");
    return ns::Value(v->GetHisDate(*view, a.size() > 1 ? a[1].integerValue() : -1));
  });
  kvxRegisterSelector("kvxHoriTechViewView", "kvxStopRequest:", [](ns::Object& self, const ns::Array& a) {
    if (auto* v = dynamic_cast<kvxHoriTechViewView*>(&self)) v->kvxStopRequest(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  return true;
}
// Registration runs in the static initialisers, so the names exist only if this object file is
// linked in; nothing reads the constant itself.
[[maybe_unused]] const bool kHoriTechRegistered = horiTechRegister();
}  // namespace
