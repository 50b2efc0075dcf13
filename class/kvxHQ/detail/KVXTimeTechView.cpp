/*
 * Runs the chart panel: a tab bar over one chart at a time, a tips strip lying over the tabs and,
 * when configured, a further view below the chart. Tab taps, minute-menu choices and the closing
 * of the landscape view all end in showSelected, which makes the five-day and K-line charts on
 * first need, stops the others and hands the shown one its security and cycle. nPreSelectIndex
 * decides which chart that is, nMinuteCycle the bars under the minute tab. Chart answers travel up
 * through UpdateData, cursor values into the tips strip. initdata must run before the rest.
 */
#include "KVXTimeTechView.h"

#include <cmath>

#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxHoriView.h"
#include "ui/Gesture.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "KVXPriceData.h"
#include "kvxSetUserPriceView.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "KVXCSystermConfig.h"

namespace {

// One tab's title changed, the selection kept.
void kvxSegmentSetTitle(KVXSegSectionView& bar, int64_t index, const std::string& title) {
  std::vector<std::string> titles = bar.ayItems;
  // An index out of range or an unchanged title ends here, which spares the bar a rebuild.
  if (index < 0 || index >= static_cast<int64_t>(titles.size()) || titles[static_cast<size_t>(index)] == title) return;
  // Read before the titles are replaced and put back afterwards; a negative index means nothing
  // was selected.
  const int64_t selected = bar.getCurrentIndex();
  titles[static_cast<size_t>(index)] = title;
  bar.SetSegmentViewItems(titles);
  if (selected >= 0) bar.setCurrentSelect(selected);
}

}  // namespace

const std::vector<KVXTimeTechView::MinuteCycle>& KVXTimeTechView::minuteCycles() {
  // A row's position is what nPopSelectIndex, applyMinuteItem and landscapeIndex count by, and it
  // differs from the cycle number: row 0, "1分钟", has cycle 9. Reordering the rows changes what a
  // landscape index means.
  static const std::vector<MinuteCycle> kCycles{
      {"1分钟", 15004, 9}, {"5分钟", 15000, 1}, {"15分钟", 15001, 2}, {"30分钟", 15002, 3}, {"60分钟", 15003, 4}};
  return kCycles;
}

std::vector<std::string> KVXTimeTechView::tabTitles(bool fiveDays) {
  // The minute title is always last, so the tabs before it keep their indices whatever the menu
  // chooses.
  const std::string minute = std::string("分钟 ") + kvxSegmentMarker;
  if (fiveDays) return {"分时", "五日", "日K", "周K", "月K", minute};
  return {"分时", "日K", "周K", "月K", minute};
}

// Maps a tab to a K-line cycle: -1 stands for a trend chart and -2 for the minute tab, whose cycle
// is in nMinuteCycle. Without the five-day tab, tab 1 is moved to 2 and gives 0, the daily bars;
// tab 4 is moved to 5 and gives -2. An index outside the tabs also gives -1.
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
  // Read once and kept: each later tab index is interpreted by this flag, so it must agree with
  // the titles the bar was built with.
  bFiveDays = kvxFuctionListObj::getShareInstance()->bShowFiveTrend();
  segmentView = KVXSegSectionView::initWithFrame(cg::Rect(0, 0, 375, kTabHeight), tabTitles(bFiveDays),
                                                 std::dynamic_pointer_cast<kvxSegmentViewDelegate>(selfPtr()));
  addSubview(segmentView);
  tipsView = std::make_shared<kvxTipsView>(cg::Rect(0, 0, 375, kTabHeight));
  tipsView->setAlpha(0);
  // The strip lies exactly over the tab bar, so it must let touches through to the tabs.
  tipsView->setUserInteractionEnabled(false);
  // Portrait: the price scale inside on the left with the extremes marked, the time axis
  // shown; a tall phone's side panel 20 points wider.
  pHoriTrend = kvxHqBaseView::create<kvxHoriTrendView>();
  pHoriTrend->bHoriShow = false;
  pHoriTrend->kvxPriceStyle = 0;
  pHoriTrend->bShowLeftPriceInSide = true;
  pHoriTrend->bShowMaxMinPrice = true;
  pHoriTrend->bHiddenTime = false;
  const auto screen = dev::facts().screenSize;
  if ((screen.width == 375 && screen.height == 667) || (screen.width == 414 && screen.height == 736))
    pHoriTrend->fDetailWidth += 20;
  pHoriTrend->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  // A sideways drag on a chart moves its cursor or its bars; the detail screen pages
  // between stocks only from outside the charts.
  pHoriTrend->ownDragAxes(ui::View::DragAxisHorizontal);
  // A second handle on the chart inside the frame; cursor calls and answers may name either of the
  // two.
  pTrend = pHoriTrend->pTrendView;
  addSubview(pHoriTrend);
  addSubview(tipsView);
  bWuDangBelow = kvxFuctionListObj::getShareInstance()->nWuDangPosition() == 1;
  if (bWuDangBelow) {
    // Held weakly, so that a panel released before the main queue gets to this block is neither
    // kept alive nor touched.
    std::weak_ptr<kvxHqBaseView> weak = selfPtr();
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto s = std::dynamic_pointer_cast<KVXTimeTechView>(weak.lock())) s->createVerticalGroupView();
    });
  }
}

// Makes the lower view by class name, once. It runs later than initdata, so the panel may already
// have a security and be requesting; the end of the method passes that state on, or the new view
// would stay empty until the next change.
void KVXTimeTechView::createVerticalGroupView() {
  if (kvxVerticalGroupView || !bWuDangBelow) return;
  kvxVerticalGroupView = kvxCreateObjectAs<kvxHqBaseView>("kvxVerticalGroupView");
  // The class may not be available by name; the other methods test the pointer for that reason.
  if (!kvxVerticalGroupView) return;
  kvxVerticalGroupView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  kvxperformSelector(kvxVerticalGroupView.get(), ns::Value("setBAutoPush:"), ns::Value(bAutoPush));
  addSubview(kvxVerticalGroupView);
  // Gives the new view its frame at once, before it gets its security.
  layoutSubviews();
  if (pStockInfo) kvxVerticalGroupView->setStockInfo(pStockInfo, true);
  kvxVerticalGroupView->onSetViewRequest(bRequest);
  if (bRequest) kvxVerticalGroupView->onRequestData(true);
}

void KVXTimeTechView::setFVerticalPriceHeight(double height) {
  fVerticalPriceHeight = height;
  // The height is taken from the charts in chartRect, so they are laid out anew along with the
  // lower view.
  setNeedsLayout();
}

// Starts or stops only the lower view. A start counts only while the panel itself requests, so a
// hidden panel can't be made to poll through it.
void KVXTimeTechView::kvxVerticalRequest(bool request) {
  if (!bWuDangBelow || !kvxVerticalGroupView) return;
  kvxVerticalGroupView->onSetViewRequest(request && bRequest);
  if (request && bRequest) kvxVerticalGroupView->onRequestData(true);
}

cg::Rect KVXTimeTechView::chartRect() const {
  const cg::Rect b = bounds();
  // The height set for the lower view takes nothing from the charts unless that view is
  // configured.
  const double below = bWuDangBelow ? fVerticalPriceHeight : 0;
  // Clamped at 0 for the time before the panel has a size, or when the lower part takes more than
  // there is.
  return cg::Rect(0, kTabHeight, b.size.width, std::max(0.0, b.size.height - kTabHeight - below));
}

void KVXTimeTechView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  const cg::Rect b = bounds();
  if (segmentView) segmentView->setFrame(cg::Rect(0, 0, b.size.width, kTabHeight));
  if (tipsView) {
    tipsView->setFrame(cg::Rect(0, 0, b.size.width, kTabHeight));
    // Over the charts made later; reordering marks the layout again, so only when needed.
    if (subviews().empty() || subviews().back().get() != tipsView.get()) bringSubviewToFront(tipsView.get());
  }
  // Hidden charts are sized as well, so one brought back already has the right frame.
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pHoriTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())})
    if (chart) chart->setFrame(chartRect());
  if (bWuDangBelow) {
    const cg::Rect c = chartRect();
    // Four points are left free on each side, hence the 8 taken from the width.
    Level2Rect = cg::Rect(4, c.origin.y + c.size.height, std::max(0.0, b.size.width - 8), fVerticalPriceHeight);
    if (kvxVerticalGroupView) {
      if (kvxVerticalGroupView->frame() != Level2Rect) kvxVerticalGroupView->setFrame(Level2Rect);
      // A height under one point means there is no room for it, so it is hidden rather than drawn
      // flat.
      kvxVerticalGroupView->setHidden(fVerticalPriceHeight < 1);
    }
  }
}

// Derives the chart from the tab alone. It returns null while the tab's chart has not been made
// yet, which is the case between a change of nPreSelectIndex and showSelected, so callers test it.
kvxHqBaseView* KVXTimeTechView::visibleChart() const {
  const int64_t cycle = tabCycle(bFiveDays, nPreSelectIndex);
  if (cycle == -1) return bFiveDays && nPreSelectIndex == 1 ? static_cast<kvxHqBaseView*>(pFiveTrend.get()) : pHoriTrend.get();
  return pTech.get();
}

// Answers from the chart on show, never from a hidden one. The result points into that chart, so
// it must not be kept beyond it.
const TNewPriceData* KVXTimeTechView::GetNewPriceData() const {
  kvxHqBaseView* shown = visibleChart();
  if (pHoriTrend && shown == pHoriTrend.get()) return pHoriTrend->GetNewPriceData();
  if (pTech && shown == pTech.get()) return &pTech->GetNewPriceData();
  if (pFiveTrend && shown == pFiveTrend.get()) return pFiveTrend->GetNewPriceData();
  return nullptr;
}

const TNewPriceDataEx* KVXTimeTechView::GetNewPriceDataEx() const {
  kvxHqBaseView* shown = visibleChart();
  if (pHoriTrend && shown == pHoriTrend.get()) return pHoriTrend->GetNewPriceDataEx();
  if (pTech && shown == pTech.get()) return &pTech->GetNewPriceDataEx();
  if (pFiveTrend && shown == pFiveTrend.get()) return pFiveTrend->GetNewPriceDataEx();
  return nullptr;
}

// Brings the panel in line with nPreSelectIndex: makes a missing chart, shows one, stops the rest,
// then loads. With request false it still loads a chart that holds another security; with true it
// reloads in any case.
void KVXTimeTechView::showSelected(bool request) {
  const int64_t cycle = tabCycle(bFiveDays, nPreSelectIndex);
  auto self = std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr());
  if (bFiveDays && nPreSelectIndex == 1 && !pFiveTrend) {
    pFiveTrend = kvxHqBaseView::create<kvxFiveTrendView>(chartRect());
    pFiveTrend->setKvxdelegate(self);
    pFiveTrend->ownDragAxes(ui::View::DragAxisHorizontal);
    // The cursor comes by a long press only and its values go to the panel's tips strip:
    // the chart's own box would cover the days it explains.
    pFiveTrend->bShowTips = false;
    pFiveTrend->bIgnorTouch = true;
    pFiveTrend->bHiddenParams = true;
    // The chart ignores plain touches, so this recogniser is what drives its cursor.
    addChartPress(*pFiveTrend, 0.5);
    addSubview(pFiveTrend);
  }
  if (cycle != -1 && !pTech) {
    pTech = kvxHqBaseView::create<kvxTechView>(chartRect());
    pTech->setKvxdelegate(self);
    pTech->ownDragAxes(ui::View::DragAxisHorizontal);
    // The panel's K-line: the indicator button left of its parameters and the rights button
    // at the indicator pane's right, value labels inside with the extremes marked, the time
    // axis under the lower pane, the cursor data in the panel's tips strip. The zoom buttons
    // sit at the price pane's lower right, clear of the parameter lines; no pinch. A drag
    // scrolls through the history, a long press shows the bar's values in the tips strip.
    pTech->setFLeftMarginOfParam(50);
    pTech->setBShowChuQuan(true);
    pTech->bSupportScale = false;
    pTech->bZoomInPricePane = true;
    pTech->bTouchParams = true;
    pTech->bShowTechParams = true;
    pTech->bShowLeftInSide = true;
    pTech->bShowMaxMin = true;
    pTech->PKLineAxisStyle = 3;
    pTech->ObjAxisStyle = 2;
    pTech->bTechMoved = true;
    pTech->setTipsShow(false);
    pTech->setHisBtnShow(false);
    // The shared level and the chart's own are set as a pair; kvxHoriViewClosedAtIndex repeats
    // both when the landscape view goes.
    kvxSetTechZoomLevel(kPanelZoomLevel);
    pTech->onSetTechZoom(kPanelZoomLevel);
    addChartPress(*pTech, 0.7);
    addSubview(pTech);
  }
  // Asked only now, after the missing chart was made; earlier it could have been null.
  kvxHqBaseView* shown = visibleChart();
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pHoriTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())}) {
    if (!chart) continue;
    chart->setHidden(chart != shown);
    // The hidden charts stop before the shown one starts below, so two never request at the same
    // time.
    if (chart != shown) chart->onSetViewRequest(false);
  }
  if (!shown) return;
  shown->onSetViewRequest(bRequest);
  // Charts that were hidden during a change of security still hold the old one; code and kind are
  // both compared, since one code can exist in two markets.
  const bool changed = !shown->pStockInfo || !pStockInfo || shown->pStockInfo->stockCode() != pStockInfo->stockCode() ||
                       shown->pStockInfo->stockType() != pStockInfo->stockType();
  if (pStockInfo && (changed || request)) shown->setStockInfo(pStockInfo, true);
  if (shown == pTech.get() && pStockInfo) {
    // For the minute tab the cycle chosen last applies: after "15分钟" that is 2. The comparison
    // avoids a second load when the chart already shows the wanted bars.
    const int64_t wanted = cycle == -2 ? nMinuteCycle : cycle;
    if (pTech->KLineCycleStyle != wanted) pTech->kvxChangeCycle(wanted);
  }
}

void KVXTimeTechView::addChartPress(kvxHqBaseView& chart, double seconds) {
  // The panel owns the chart and the chart its recogniser; a strong pointer here would close a
  // ring that never frees.
  std::weak_ptr<KVXTimeTechView> weak = std::static_pointer_cast<KVXTimeTechView>(selfPtr());
  ui::View* target = &chart;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak, target](ui::GestureRecognizer& g) {
    if (auto v = weak.lock()) v->OnLongPress(g, target);
  });
  press->minimumPressDuration = seconds;
  // Once the press is recognised it has the finger: a move drags the cursor along the bars
  // (no scroll), and the cursor and its values go when the finger lifts.
  chart.addGestureRecognizer(press);
}

// Follows one press from recognition to lift. Each state before the end moves the cursor to the
// finger and keeps the strip visible; an ended, cancelled or failed press takes both away, so an
// interrupted press leaves no cursor behind.
void KVXTimeTechView::OnLongPress(ui::GestureRecognizer& g, ui::View* chart) {
  kvxHqBaseView* shown = visibleChart();
  // The tab may have changed under the finger; a press on a chart no longer shown is dropped.
  if (!shown || shown != chart) return;
  // While lines are being drawn the finger belongs to the drawing view.
  if (shown == pTech.get() && pLineDrawView && !pLineDrawView->isHidden()) return;
  const cg::Point p = g.locationInView(chart);
  const auto st = g.state();
  const bool over = st == ui::GestureState::Ended || st == ui::GestureState::Cancelled || st == ui::GestureState::Failed;
  if (shown == pTech.get()) pTech->trendTouchMoved(p, over ? 0 : 1);
  else if (shown == pFiveTrend.get()) pFiveTrend->trendTouchMoved(p, over ? 0 : 1);
  else return;
  kvxHqView_ShowCursorTipsView(*this, !over);
}

void KVXTimeTechView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // A change of security hides the tips and forgets their rows.
  if (tipsView && (!stock || !pStockInfo || stock->stockCode() != pStockInfo->stockCode())) {
    tipsView->setAlpha(0);
    tipsView->clearViews();
    // Forces the next cursor call to count as a new kind and build its rows afresh.
    nShowType = -1;
  }
  // Only the panel's own field is set. The charts keep their old security, which is how
  // showSelected recognises that the shown one must load, now or when its tab is chosen.
  pStockInfo = stock;
  showSelected(request);
  if (kvxVerticalGroupView && stock) kvxVerticalGroupView->setStockInfo(stock, request);
}

// Sets the security without loading anything. As the charts receive it too, showSelected sees no
// change afterwards and loads them only when asked to.
void KVXTimeTechView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pHoriTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())})
    if (chart) chart->pStockInfo = stock;
}

void KVXTimeTechView::onSetViewRequest(bool request) {
  // Remembered for charts and views made later, which take their state from it.
  bRequest = request;
  // A stop reaches every chart, a start only the visible one.
  for (kvxHqBaseView* chart : {static_cast<kvxHqBaseView*>(pHoriTrend.get()), static_cast<kvxHqBaseView*>(pFiveTrend.get()),
                               static_cast<kvxHqBaseView*>(pTech.get())})
    if (chart) chart->onSetViewRequest(request && chart == visibleChart());
  if (kvxVerticalGroupView) kvxVerticalGroupView->onSetViewRequest(request);
}

// Selects a tab from code or from a tap; an index outside the titles changes nothing.
void KVXTimeTechView::setSegment(int64_t index) {
  const auto count = static_cast<int64_t>(tabTitles(bFiveDays).size());
  if (index < 0 || index >= count) return;
  if (segmentView && segmentView->getCurrentIndex() != index) segmentView->setCurrentSelect(index);
  // Compared before the index is overwritten: choosing the current tab again must not count as a
  // move and reload the chart.
  const bool moved = index != nPreSelectIndex;
  nPreSelectIndex = index;
  // A chart brought back while the panel refreshes asks at once rather than at the next tick.
  showSelected(moved && bRequest);
}

void KVXTimeTechView::kvxSegmentView_didSelectAtIndex(ui::View&, int64_t index) {
  if (index == minuteTab()) {
    // The tab to return to if the menu is closed without a choice. From tab 2 it becomes 2, and a
    // second tap on the minute tab keeps that 2 instead of storing the minute tab itself.
    nTabBeforeMenu = nPreSelectIndex == minuteTab() ? nTabBeforeMenu : nPreSelectIndex;
    // The chart changes at once, to the minute cycle used last, while the menu is still open.
    setSegment(index);
    showMinuteMenu();
    return;
  }
  // Another tab: the minute tab takes its plain title back.
  nPopSelectIndex = -1;
  if (segmentView) kvxSegmentSetTitle(*segmentView, minuteTab(), std::string("分钟 ") + kvxSegmentMarker);
  setSegment(index);
}

void KVXTimeTechView::showMinuteMenu() {
  // Entries as the list draws them: a title and the item's command as its value.
  ns::Array items;
  for (const auto& c : minuteCycles())
    items.push_back(ns::Value(ns::Dictionary{{kvxPopMenuTitle, ns::Value(std::string(c.title))},
                                             {"kvxValue", ns::Value(std::to_string(c.command))}}));
  cg::Rect anchor = bounds();
  if (segmentView) {
    // The tabs share the width equally: 375 points over six tabs make 62.5 each, and the menu's
    // arrow is aimed at the minute tab's share.
    const double w = bounds().size.width / static_cast<double>(tabTitles(bFiveDays).size());
    anchor = segmentView->convertRectToView(cg::Rect(w * static_cast<double>(minuteTab()), 2, w, kTabHeight), nullptr);
  }
  // Cleared before each showing; the disappearing callback tells a choice from a plain close by
  // it.
  bMenuChosen = false;
  auto menu = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, std::weak_ptr<ns::Object>(selfPtr()), items,
                                                                 nPopSelectIndex, 120, 44, 15);
  // A second tap closed the menu shown before: nothing chosen.
  if (!menu && nPopSelectIndex < 0) setSegment(nTabBeforeMenu);
}

// Turns a row of the minute list into the panel's state: marked row, cycle, tab title and tab. Row
// 2 gives cycle 2 and the title "15分钟" with the marker. The landscape view's closing comes through
// here as well.
void KVXTimeTechView::applyMinuteItem(int64_t k) {
  const auto& cycles = minuteCycles();
  // Checked before anything is written, so a bad row leaves cycle and title in agreement.
  if (k < 0 || k >= static_cast<int64_t>(cycles.size())) return;
  nPopSelectIndex = k;
  nMinuteCycle = cycles[static_cast<size_t>(k)].cycle;
  if (segmentView) kvxSegmentSetTitle(*segmentView, minuteTab(), std::string(cycles[static_cast<size_t>(k)].title) + " " + kvxSegmentMarker);
  // Set here and not by setSegment, because choosing another cycle on the minute tab is no move
  // between tabs but must still refresh.
  nPreSelectIndex = minuteTab();
  if (segmentView && segmentView->getCurrentIndex() != minuteTab()) segmentView->setCurrentSelect(minuteTab());
  showSelected(bRequest);
}

// Three lists report here and are told apart by their tag; one with neither tool tag is the minute
// list, which goes by its row and ignores the entry's value.
void KVXTimeTechView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value&) {
  if (menu.nTag == kChuQuanMenuTag) {
    // Rows 0 to 2 are the modes themselves, in the order kvxDealTechChuQuan lists them.
    if (index < 0 || index > 2) return;
    auto setting = kvxTechSetting::getInstance();
    // Stored before the reload, which depends on the new mode.
    setting->setNKLineChuQuan(static_cast<uint64_t>(index));
    setting->SaveData();
    // 200 reloads the bars in the current cycle under the new mode.
    if (pTech) pTech->kvxChangeCycle(200, nullptr);
    return;
  }
  if (menu.nTag == kZhiBiaoMenuTag) {
    if (index < 0 || index >= static_cast<int64_t>(menu.ayData.size())) return;
    const ns::Value& entry = menu.ayData[static_cast<size_t>(index)];
    const ns::Dictionary* d = entry.ifDictionary();
    if (!d) return;
    // The number comes from the entry, not from the row: indicators without a name are left out of
    // the list, so rows and numbers don't match.
    const int64_t number = d->get("kvxValue").integerValue();
    if (pTech) pTech->kvxChangeZhiBiao(number);
    if (auto store = kvxUserSaveDataObj::getShareInstance()) store->setUserDataValue(std::to_string(number), "kvxTechLastZhiBiao");
    ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechZhiBiaoChangeNoti", ns::Value(ns::ObjectRef(pTech)));
    return;
  }
  // Set before the choice is applied, so that the list's disappearance doesn't switch back to the
  // earlier tab.
  bMenuChosen = true;
  applyMinuteItem(index);
}

void KVXTimeTechView::kvxPopMenuListView_didDisappearAtnIndex(kvxPopMenuListView& menu, int64_t, const ns::Value&) {
  // The tool lists belong to the current chart; closing them must not move the tab.
  if (menu.nTag == kChuQuanMenuTag || menu.nTag == kZhiBiaoMenuTag) return;
  // Closed without a choice and no minute cycle chosen before: back to the tab before.
  if (!bMenuChosen && nPopSelectIndex < 0) setSegment(nTabBeforeMenu);
}

namespace {

// A K-line tool's list at its button: cells 120 x 44, font 15, up to 7 rows shown.
void showToolMenu(ui::Button& button, const std::shared_ptr<ns::Object>& owner, const ns::Array& entries,
                  int64_t selected, int64_t tag, int64_t arrow) {
  const cg::Rect f = button.frame();
  // The frame is relative to the button's superview, so that view does the converting; a button
  // without one is used as it stands.
  const cg::Point at = button.superview() ? button.superview()->convertPointToView(f.origin, nullptr) : f.origin;
  kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(at, f.size), std::weak_ptr<ns::Object>(owner), entries,
                                                      selected, 120, 44, 15, tag, arrow, 7, cg::AffineTransform());
}

}  // namespace

void KVXTimeTechView::kvxDealTechZhiBiao(ui::Button& button) {
  ns::Array entries;
  int64_t selected = -1;
  const int64_t current = pTech ? pTech->KLineZhibiao() : -1;
  for (int32_t n : GetTechObjArray()) {
    const std::string name = kvxIndicatorName(n);
    if (name.empty()) continue;
    // The size before the append is the row this entry will get. With one unnamed indicator ahead
    // of it, the third number lands in row 1, and that row is marked.
    if (n == current) selected = static_cast<int64_t>(entries.size());
    entries.push_back(ns::Value(ns::Dictionary{{kvxPopMenuTitle, ns::Value(name)}, {"kvxValue", ns::Value(int64_t{n})}}));
  }
  showToolMenu(button, selfPtr(), entries, selected, kZhiBiaoMenuTag, 4);
}

void KVXTimeTechView::kvxDealTechChuQuan(ui::Button& button) {
  ns::Array entries;
  const char* titles[] = {"不复权", "前复权", "后复权"};
  for (int i = 0; i < 3; ++i)
    entries.push_back(ns::Value(ns::Dictionary{{kvxPopMenuTitle, ns::Value(titles[i])}, {"kvxValue", ns::Value(std::to_string(i))}}));
  // The stored mode serves directly as the marked row, so the order of the titles must stay 0, 1,
  // 2.
  showToolMenu(button, selfPtr(), entries, static_cast<int64_t>(kvxTechSetting::getInstance()->nKLineChuQuan()),
               kChuQuanMenuTag, 3);
}

// Follows the button's selected state, which must already be the new one when this is called. The
// drawing view is made at the first switch-on and kept; switching off earlier than that has
// nothing to do.
void KVXTimeTechView::kvxDealTechDrawLine(ui::Button& button, const std::string& rect) {
  if (!pTech) return;
  const bool on = button.isSelected();
  if (!pLineDrawView && on) {
    pLineDrawView = std::make_shared<kvxLineDrawView>();
    pLineDrawView->setFLineWidth(1);
    pLineDrawView->setLineColor(kvxThemeHQTechLineDrawColor(-1));
    // A child of the K-line chart, so it disappears with it when another tab is shown.
    pTech->addSubview(pLineDrawView);
  }
  if (!pLineDrawView) return;
  if (on) {
    // Drawing and the cursor share the finger: the cursor goes.
    pTech->trendTouchMoved(cg::Point(), 0);
    // Set at each switch-on, because the drawing area may have changed since the last time.
    pLineDrawView->setFrame(ui::rectFromString(rect));
    pTech->bringSubviewToFront(pLineDrawView.get());
  } else {
    // The lines go with the mode, so the next switch-on starts empty.
    pLineDrawView->clearAllLines();
  }
  pLineDrawView->setHidden(!on);
}

std::string KVXTimeTechView::latestPriceText() const {
  const TNewPriceData* record = GetNewPriceData();
  // Without a record or a security there is no price to offer, nor a kind from which to take the
  // divisor.
  if (!record || !pStockInfo) return "";
  return kvxFormatPrice(record->lNewPrice, record->cDecimals, kvxPriceDivisor(pStockInfo->stockType()));
}

void KVXTimeTechView::kvxDealTechSetUserPrice() {
  if (!pStockInfo) return;
  // The price view can outlast the panel, so its completion holds it weakly.
  std::weak_ptr<ns::Object> weak = selfPtr();
  kvxSetUserPriceView::kvxSetUserPrice(pStockInfo, latestPriceText(), [weak] {
    auto self = std::dynamic_pointer_cast<KVXTimeTechView>(weak.lock());
    if (!self) return;
    // The cost line is part of the chart's drawing.
    if (kvxHqBaseView* shown = self->visibleChart()) {
      if (shown == self->pTech.get()) self->pTech->CalculateValue();
      shown->setNeedsDisplay();
    }
  });
}

// Builds the tips strip's rows of title, value and colour from a cursor dictionary. showType 1 is
// the K-line with eight rows, 2 the five-day chart, and anything else is laid out as today's
// trend. It reads no panel state, so the caller passes the security, which may be null: unit and
// average are then left out.
ns::Array KVXTimeTechView::cursorTipRows(int64_t showType, const ns::Dictionary& v, const kvxStockInfo* stock) {
  // A missing key gives an empty text, so its row stays and the others keep their places.
  auto text = [&](const char* key) { return v.get(key).isNull() ? std::string() : v.get(key).stringValue(); };
  auto colourObj = [](const cg::Color& c) { return ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<kvxColorObj>(c))); };
  const cg::Color up = kvxThemeHQUpColor(), down = kvxThemeHQDownColor(), flat = kvxThemeHQBalanceColor();
  // Against 10.00, a value of 10.20 is up and 9.80 is down; an equal one takes the colour the
  // caller names.
  auto against = [&](const std::string& value, double ref, const cg::Color& otherwise) {
    const double x = ns::textDoubleValue(value);
    return x > ref ? up : x < ref ? down : otherwise;
  };
  ns::Array rows;
  auto add = [&](const std::string& title, const std::string& value, const cg::Color& c) {
    rows.push_back(ns::Value(ns::Dictionary{{"kvxTitle", ns::Value(title)}, {"kvxValue", ns::Value(value)}, {"kvxColor", colourObj(c)}}));
  };
  if (showType == 1) {
    const double ref = ns::textDoubleValue(text("kvxKLinePreClose"));
    std::string time = text("Stock_Time");
    if (time.find(':') != std::string::npos) {
      // A minute bar's date and clock ("12-28\r\n13:40") read apart: run together they
      // made "122813:40".
      time = ns::replaceOccurrences(time, "\r\n", " ");
    } else {
      // A bar with a date alone is closed up instead: "12-28" becomes "1228".
      std::erase(time, '\r');
      std::erase(time, '\n');
      std::erase(time, '-');
    }
    // Worked out first since they also serve as fallbacks. With a reference of 10.00 and an open
    // of 9.90, a high of exactly 10.00 takes the open's down colour; a low equal to the reference
    // takes the close's.
    const cg::Color open = against(text("Stock_StartPrice"), ref, flat);
    const cg::Color close = against(text("Stock_NewPrice"), ref, flat);
    add("时:", time, flat);
    add("开:", text("Stock_StartPrice"), open);
    add("高:", text("Stock_MaxPrice"), against(text("Stock_MaxPrice"), ref, open));
    add("涨:", text("Stock_UpDown"), close);
    // The bar's volume with its unit, as on every cycle: hands, or the shares or contracts
    // a market counts in.
    std::string volume = text("Stock_NowVolume");
    // A placeholder gets no unit, and without a security the unit can't be told.
    if (!volume.empty() && volume != "--" && stock) {
      const int32_t k = stock->stockType();
      // The first match decides, so options are tested before the kinds counted in shares.
      volume += kvxIsStockOptionKind(k)                    ? "张"
                : kvxIsHKKind(k) || kvxIsShareCountKind(k) ? "股"
                : kvxIsOuterMarketKind(k)                  ? ""
                                                           : "手";
    }
    add("量:", volume, flat);
    add("收:", text("Stock_NewPrice"), close);
    add("低:", text("Stock_MinPrice"), against(text("Stock_MinPrice"), ref, close));
    add("幅:", text("Stock_PriceRange"), close);
    return rows;
  }
  const bool five = showType == 2;
  const double ref = ns::textDoubleValue(text("Stock_YesTodayPrice"));
  std::string time = text("Stock_Time");
  if (five) {
    // Of a text in several lines the second is used: "12-28\r\n13:40" shows as "13:40". A single
    // line is kept whole.
    const auto lines = ns::componentsSeparatedByString(time, "\r\n");
    if (lines.size() > 1 && !lines[1].empty()) time = lines[1];
  }
  const cg::Color price = against(text("Stock_NewPrice"), ref, flat);
  add("", time, flat);
  add("价:", text("Stock_NewPrice"), price);
  add(five ? "涨:" : "涨跌", text("Stock_UpDown"), price);
  add(five ? "幅:" : "涨幅:", text("Stock_PriceRange"), price);
  add("量:", text("Stock_NowVolume"), kvxThemeHQFixTextColor());
  // Only the five-day strip has an average, and options have none.
  if (five && stock && !kvxIsStockOptionKind(stock->stockType())) {
    const int32_t t = stock->stockType();
    // An average equal to the reference takes the price's colour instead of the flat one.
    const cg::Color avg = against(text("Stock_AveragePrice"), ref, price);
    // These two codes carry the title "领:" in place of "均:". For the rest the kind decides: 0x1101
    // ends in 1 and gets its average row, while 0x1100 ends in 0 within the same group and gets
    // none.
    if (ns::equalsIgnoreCase(stock->stockCode(), "1A0001") || ns::equalsIgnoreCase(stock->stockCode(), "2A01"))
      add("领:", text("Stock_AveragePrice"), avg);
    else if (!(t == 0x10 || t == 0x20 || t == 0x5A ||
               ((t & 0xF000) == 0x1000 && (t & 0x0F00) != 0 && ((t & 0xF) == 0 || (t & 0xF) == 0xE))))
      add("均:", text("Stock_AveragePrice"), avg);
  }
  return rows;
}

std::optional<bool> KVXTimeTechView::kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) {
  if (!tipsView) return true;
  int64_t type = -1;
  // Today's trend may report as the frame or as the chart inside it; both count as one kind.
  if (&view == pHoriTrend.get() || &view == pTrend.get()) type = 0;
  else if (pFiveTrend && &view == pFiveTrend.get()) type = 2;
  else if (pTech && &view == pTech.get()) type = 1;
  // The kinds differ in their number of rows, so the old row views go only when the kind changes;
  // moving along one chart reuses them.
  if (type != nShowType) tipsView->clearViews();
  nShowType = type;
  // An unknown sender empties the strip, so that no other chart's values remain in it.
  if (type < 0) {
    tipsView->setContent(ns::Array{});
    return true;
  }
  // The K-line's eight rows come as two runs of four: time to rise, then volume to ratio.
  tipsView->setNNumberOfLines(type == 1 ? 4 : 0);
  tipsView->setContent(cursorTipRows(type, values, pStockInfo.get()));
  return true;
}

std::optional<bool> KVXTimeTechView::kvxHqView_ShowCursorTipsView(ui::View&, bool show) {
  if (!tipsView) return true;
  // A copy for the animation, so the strip outlives the block even if the panel goes meanwhile.
  auto tips = tipsView;
  ui::View::animate(0.2, [tips, show] { tips->setAlpha(show ? 1 : 0); });
  return true;
}

// Counts tabs and minute rows in one sequence: with the minute tab at 5 and "15分钟" in row 2 it is
// 7. kvxHoriViewClosedAtIndex undoes this by subtracting the minute tab, 7 - 5 = 2.
int64_t KVXTimeTechView::landscapeIndex() const {
  return nPreSelectIndex + (nPreSelectIndex == minuteTab() && nPopSelectIndex != -1 ? nPopSelectIndex : 0);
}

bool KVXTimeTechView::showHorizenView() {
  // One landscape view at a time; the flag is cleared only when it has closed.
  if (isHorizon) return false;
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("onSetViewRequest:"), ns::Value(false));
  // The tips are tested before anything changes, so that a refused opening leaves the page
  // requesting.
  if (tipsView && !tipsView->isHidden() && tipsView->alpha() > 0) {
    // Takes back the stop sent to the owner a few lines above.
    kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("onSetViewRequest:"), ns::Value(true));
    return false;
  }
  isHorizon = true;
  ui::Window* key = ui::Application::shared().keyWindow();
  ui::Application::shared().setStatusBarHidden(true);
  ui::View* host = nullptr;
  if (auto nav = kvxCurrentNavController())
    if (auto top = nav->topViewController()) host = top->view().get();
  // Without a navigation page the key window carries the view.
  if (!host && key) host = key;
  if (!blackView) {
    blackView = kvxHqBaseView::create<kvxHoriView>();
    blackView->setNCurrentIndex(landscapeIndex());
    blackView->setBackgroundColor(kvxThemeBackgroundColorHQ());
    blackView->setAlpha(1);
    blackView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
    blackView->setPStockInfo(pStockInfo);
    if (host) {
      // A quarter turn over the screen: the long side becomes the width.
      host->addSubview(blackView);
      const cg::Rect hb = host->bounds();
      // A host of 375 x 667 gives a frame of 667 x 375, centred at (187.5, 333.5); turned by a
      // quarter it covers the host exactly. The frame is set before the transform because a frame
      // is not meaningful once a rotation is applied.
      blackView->setFrame(cg::Rect(0, 0, hb.size.height, hb.size.width));
      blackView->setCenter(cg::Point{hb.origin.x + hb.size.width / 2, hb.origin.y + hb.size.height / 2});
      // Orientation 4 turns by 270 degrees and any other by 90, so the picture is upright for
      // either way of holding the device.
      blackView->setTransform(cg::AffineTransform::rotation(nDeviceOrientation == 4 ? 3 * M_PI / 2 : M_PI / 2));
    }
  }
  if (pTrend) blackView->setPStockInfoOverlay(pTrend->pOverlayStockInfo);
  // The panel's charts stop before the landscape view starts requesting.
  onSetViewRequest(false);
  blackView->setStockInfo(pStockInfo, true);
  blackView->onSetViewRequest(true);
  return true;
}

// Only asks the landscape view to close; the panel's own state is put back in
// kvxHoriViewClosedAtIndex. With no such view, an open list is all there is to close.
void KVXTimeTechView::closeHorizenView() {
  if (blackView) blackView->close();
  else kvxPopMenuListView::kvxPopMenuListDisAppear();
}

// Takes the panel back after landscape, at the index the landscape view ended on: below the minute
// tab it is a tab, from there on a minute row.
void KVXTimeTechView::kvxHoriViewClosedAtIndex(int64_t i) {
  const int64_t m = minuteTab();
  // Cleared first, so that a plain tab leaves no minute row marked; applyMinuteItem sets it again
  // for the others.
  nPopSelectIndex = -1;
  if (i >= m) {
    applyMinuteItem(i - m);
  } else {
    if (segmentView) kvxSegmentSetTitle(*segmentView, m, std::string("分钟 ") + kvxSegmentMarker);
    setSegment(i);
  }
  isHorizon = false;
  // Requests must be on before showSelected, which hands bRequest to the shown chart.
  onSetViewRequest(true);
  showSelected(true);
  kvxSetTechZoomLevel(kPanelZoomLevel);
  if (pTech) pTech->onSetTechZoom(kPanelZoomLevel);
  ui::Application::shared().setStatusBarHidden(false);
  if (blackView) {
    // The owner is taken away first, so that the view can't call back into the panel while it is
    // being removed.
    blackView->setKvxdelegate({});
    blackView->onSetViewRequest(false);
    blackView->removeFromSuperview();
    // Dropped altogether; the next opening makes a new one with the index and orientation of that
    // time.
    blackView.reset();
  }
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_StockInfoChanged",
                                                                ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo)));
  kvxPopMenuListView::kvxPopMenuListDisAppear();
}

void KVXTimeTechView::setOverlayStockInfo(const kvxStockInfoPtr& stock) {
  if (pHoriTrend) pHoriTrend->setPStockInfoOverlay(stock);
}

// Steps to the neighbour in ayStocks, round the ends. It does nothing when the list has fewer than
// two entries or doesn't contain the current security.
void KVXTimeTechView::kvxChangeStockInfo(bool next) {
  const auto n = static_cast<int64_t>(ayStocks.size());
  if (n < 2 || !pStockInfo) return;
  // An entry is either a security object or a dictionary, whose fields may be plain values or
  // dictionaries holding the text under "value". An entry of neither form gives an empty code.
  auto codeOf = [](const ns::Value& e) -> std::pair<std::string, int32_t> {
    if (auto s = e.objectAs<kvxStockInfo>()) return {s->stockCode(), s->stockType()};
    const ns::Dictionary* d = e.ifDictionary();
    if (!d) return {};
    auto text = [&](const char* k) {
      const ns::Value v = d->get(k);
      if (const ns::Dictionary* inner = v.ifDictionary()) return inner->get("value").stringValue();
      return v.isNull() ? std::string() : v.stringValue();
    };
    return {text("Code"), static_cast<int32_t>(ns::textIntegerValue(text("StockType")))};
  };
  int64_t i = -1;
  for (int64_t k = 0; k < n && i < 0; ++k) {
    auto [code, kind] = codeOf(ayStocks[static_cast<size_t>(k)]);
    // Kind 0 means the entry states none, and then the code alone decides; otherwise both must
    // agree, as codes repeat between markets.
    if (ns::equalsIgnoreCase(code, pStockInfo->stockCode()) && (kind == 0 || kind == pStockInfo->stockType())) i = k;
  }
  if (i < 0) return;
  // With three entries, next from 2 goes to 0 and previous from 0 goes to 2.
  const int64_t j = next ? (i + 1 == n ? 0 : i + 1) : (i == 0 ? n - 1 : i - 1);
  const ns::Value& e = ayStocks[static_cast<size_t>(j)];
  // A security object is passed on as it is; only a dictionary needs a new one built from its
  // code, kind and name.
  kvxStockInfoPtr stock = e.objectAs<kvxStockInfo>();
  if (!stock) {
    stock = std::make_shared<kvxStockInfo>();
    auto [code, kind] = codeOf(e);
    stock->setStockCode(code);
    stock->setStockType(kind);
    if (const ns::Dictionary* d = e.ifDictionary()) {
      const ns::Value name = d->get("Name");
      stock->setStockName(name.ifDictionary() ? name.dictionary().get("value").stringValue()
                                              : (name.isNull() ? std::string() : name.stringValue()));
    }
  }
  setStockInfo(stock, true);
  onSetViewRequest(false);
  if (blackView) {
    // Cleared before the new security is set, so the old one's data doesn't stand under the new
    // name.
    blackView->onClearData();
    blackView->setPStockInfo(stock);
    blackView->setStockInfo(stock, true);
  }
}

void KVXTimeTechView::onRequestDataAutoPush(const std::vector<std::string>& items) {
  // While landscape is open it takes the pushes alone; the charts beneath are stopped.
  if (isHorizon && blackView) {
    blackView->onRequestDataAutoPush(items);
    return;
  }
  if (kvxHqBaseView* shown = visibleChart()) shown->onRequestDataAutoPush(items);
}

std::optional<bool> KVXTimeTechView::UpdateData(ui::View& view) {
  // A late answer of a chart no longer shown must not overwrite the values of the visible one.
  if (view.isHidden()) return true;
  // Today's trend speaks through its frame; the order books read the chart's records.
  ui::View& source = pHoriTrend && pTrend && &view == pHoriTrend.get() ? static_cast<ui::View&>(*pTrend) : view;
  // The lower view's own answers are not fed back into it.
  if (kvxVerticalGroupView && &source != kvxVerticalGroupView.get())
    kvxperformSelector(kvxVerticalGroupView.get(), ns::Value("UpdateData:"), ns::Value(source.shared_from_this()));
  if (auto d = kvxdelegate()) d->UpdateData(source);
  return true;
}

// Makes the panel's methods callable by name, for callers that hold it only as an object. It must
// run before the first such call, and the class name given here must be the panel's own, since the
// casts below are unchecked.
void kvxRegisterTimeTechViewNames() {
  auto self = [](ns::Object& o) -> KVXTimeTechView& { return static_cast<KVXTimeTechView&>(o); };
  kvxRegisterSelector("KVXTimeTechView", "kvxHoriViewClosedAtIndex:", [self](ns::Object& o, const ns::Array& a) {
    self(o).kvxHoriViewClosedAtIndex(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXTimeTechView", "setOverlayStockInfo:", [self](ns::Object& o, const ns::Array& a) {
    // No argument, or one that is no security, passes null on as the overlay.
    self(o).setOverlayStockInfo(a.empty() ? nullptr : a[0].objectAs<kvxStockInfo>());
    return ns::Value();
  });
  kvxRegisterSelector("KVXTimeTechView", "kvxChangeStockInfo:", [self](ns::Object& o, const ns::Array& a) {
    // A missing argument counts as false, the step to the previous security.
    self(o).kvxChangeStockInfo(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXTimeTechView", "closeHorizenView", [self](ns::Object& o, const ns::Array&) {
    self(o).closeHorizenView();
    return ns::Value();
  });
  kvxRegisterSelector("KVXTimeTechView", "showHorizenView:", [self](ns::Object& o, const ns::Array&) {
    return ns::Value(self(o).showHorizenView());
  });
  // Gives null for a missing argument or an object that is no button; the tool handlers then do
  // nothing.
  auto buttonArg = [](const ns::Array& a) { return a.empty() ? nullptr : dynamic_cast<ui::Button*>(a[0].object().get()); };
  kvxRegisterSelector("KVXTimeTechView", "kvxDealTechZhiBiao:", [self, buttonArg](ns::Object& o, const ns::Array& a) {
    if (auto* b = buttonArg(a)) self(o).kvxDealTechZhiBiao(*b);
    return ns::Value();
  });
  kvxRegisterSelector("KVXTimeTechView", "kvxDealTechChuQuan:", [self, buttonArg](ns::Object& o, const ns::Array& a) {
    if (auto* b = buttonArg(a)) self(o).kvxDealTechChuQuan(*b);
    return ns::Value();
  });
  kvxRegisterSelector("KVXTimeTechView", "kvxDealTechDrawLine:withFrame:", [self, buttonArg](ns::Object& o, const ns::Array& a) {
    if (auto* b = buttonArg(a)) self(o).kvxDealTechDrawLine(*b, a.size() > 1 ? a[1].stringValue() : "");
    return ns::Value();
  });
  kvxRegisterSelector("KVXTimeTechView", "kvxDealTechSetUserPrice:", [self](ns::Object& o, const ns::Array&) {
    self(o).kvxDealTechSetUserPrice();
    return ns::Value();
  });
  // The side panel's tap goes on to the host unchanged.
  kvxRegisterSelector("KVXTimeTechView", "kvxShowVerticalDetal:", [](ns::Object& o, const ns::Array& a) {
    auto& self = static_cast<KVXTimeTechView&>(o);
    kvxperformSelector(dynamic_cast<ns::Object*>(self.kvxdelegate().get()), ns::Value("kvxShowVerticalDetal:"),
                       a.empty() ? ns::Value() : a[0]);
    return ns::Value();
  });
}
