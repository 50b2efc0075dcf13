/*
 * Runs the landscape K-line page on two charts: pHoriTechView is the one shown, while pTechView
 * stays hidden, takes the indicator and cursor changes and supplies the indicator values that
 * UpdateData hands to the shown chart. Both are made by the first setFrame with a real size, so
 * the other methods check for them. Buttons and child views reach the page through named
 * selectors, and most chart reports are passed on to the page's delegate. The page also opens a
 * past day's minute chart in a container outside its own view tree, and so has to remove it
 * itself.
 */
#include "kvxHoriTechView.h"

#include <numbers>

#include "KVXCSystermConfig.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "ui/Layer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

std::shared_ptr<kvxHoriTechView> horiTechOf(ns::Object& self) {
  return std::dynamic_pointer_cast<kvxHoriTechView>(self.shared_from_this());
}

// Null if the argument is missing or is not a button; the selectors below then do nothing.
ui::Button* horiTechButtonArg(const ns::Array& a, size_t i) {
  return i < a.size() ? dynamic_cast<ui::Button*>(a[i].object().get()) : nullptr;
}

std::shared_ptr<ui::Transition> horiTechPush(ui::TransitionSubtype from) {
  auto t = std::make_shared<ui::Transition>();
  t->type = ui::TransitionType::Push;
  t->subtype = from;
  t->duration = 0.3;
  return t;
}

// The charts, the history chart and the frame reach the page by name.
[[maybe_unused]] const bool kHoriTechSelectors = [] {
  kvxRegisterSelector("kvxHoriTechView", "kvxDealTechZhiBiao:", [](ns::Object& self, const ns::Array& a) {
    if (auto* b = horiTechButtonArg(a, 0)) horiTechOf(self)->kvxDealTechZhiBiao(*b);
    return ns::Value();
  });
  kvxRegisterSelector("kvxHoriTechView", "kvxDealTechChuQuan:", [](ns::Object& self, const ns::Array& a) {
    if (auto* b = horiTechButtonArg(a, 0)) horiTechOf(self)->kvxDealTechChuQuan(*b);
    return ns::Value();
  });
  kvxRegisterSelector("kvxHoriTechView", "kvxDealTechDrawLine:withFrame:", [](ns::Object& self, const ns::Array& a) {
    if (auto* b = horiTechButtonArg(a, 0)) horiTechOf(self)->kvxDealTechDrawLine(*b, a.size() > 1 ? a[1].stringValue() : "");
    return ns::Value();
  });
  kvxRegisterSelector("kvxHoriTechView", "kvxStopRequest:", [](ns::Object& self, const ns::Array& a) {
    // A missing argument counts as false, which is the value sent while the user steps through
    // past days.
    horiTechOf(self)->kvxStopRequest(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxHoriTechView", "GetHisDate:direction:", [](ns::Object& self, const ns::Array& a) {
    // Without a direction -1 is passed, which is neither 0 (previous) nor 1 (next).
    return ns::Value(horiTechOf(self)->GetHisDate(a.size() > 1 ? a[1].integerValue() : -1));
  });
  kvxRegisterSelector("kvxHoriTechView", "kvxTimeTechTitleView:OnCloser:", [](ns::Object& self, const ns::Array&) {
    horiTechOf(self)->closeHisTrend();
    return ns::Value();
  });
  return true;
}();

}  // namespace

// The history view sits in another container and would outlive the page there. Its delegate is
// cleared first because its destructor calls kvxStopRequest: on whatever owner it still has.
kvxHoriTechView::~kvxHoriTechView() {
  if (horiHisTrend) {
    horiHisTrend->setKvxdelegate({});
    horiHisTrend->removeFromSuperview();
  }
}

// Does nothing if there is no delegate or it is not an ns::Object.
void kvxHoriTechView::ownerPerform(const char* selector, const ns::Value& first, const ns::Value& second) {
  if (auto o = std::dynamic_pointer_cast<ns::Object>(kvxdelegate())) kvxperformSelector(o.get(), ns::Value(selector), first, second);
}

void kvxHoriTechView::setFrame(const cg::Rect& frame) {
  // An empty frame is ignored, so the charts are not built until the page has a real size.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  kvxHqBaseView::setFrame(frame);
  // Needs a shared_ptr owner: shared_from_this fails on a page that is not held by one.
  auto self = std::static_pointer_cast<kvxHoriTechView>(shared_from_this());
  const bool push = kvxAutoPushSwitch.load() != 0;
  if (!pTechView) {
    pTechView = kvxHqBaseView::create<kvxTechView>(bounds());
    pTechView->pStockInfo = pStockInfo;
    pTechView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    pTechView->bTechMoved = true;
    pTechView->bAutoPush = push;
    pTechView->bShowTips = false;
    pTechView->bShowHisBtn = false;
    pTechView->setFLeftMarginOfParam(50);
    pTechView->PKLineAxisStyle = 3;
    pTechView->ObjAxisStyle = 2;
    pTechView->setBShowChuQuan(true);
    // A cycle chosen before the first frame waits in KLineCycleStyle_ and is handed to both charts
    // here.
    pTechView->KLineCycleStyle = KLineCycleStyle_;
    addSubview(pTechView);
    // A stock set before the charts existed is handed over now, with the page's own request flag.
    if (pStockInfo) pTechView->setStockInfo(pStockInfo, bRequest);
  }
  if (!pHoriTechView) {
    pHoriTechView = kvxHqBaseView::create<kvxHoriTechViewView>(bounds());
    pHoriTechView->setIsHorizon(true);
    pHoriTechView->pStockInfo = pStockInfo;
    pHoriTechView->KLineCycleStyle = KLineCycleStyle_;
    pHoriTechView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    addSubview(pHoriTechView);
  }
  // The shown chart follows every frame and the current push switch, not just those at its
  // creation.
  pHoriTechView->setFrame(bounds());
  pHoriTechView->bAutoPush = push;
  pTechView->setHidden(true);
}

void kvxHoriTechView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (pHoriTechView) pHoriTechView->onSetViewRequest(request);
  // The hidden chart is set to false whatever the argument, so this switch reaches only the shown
  // chart.
  if (pTechView) pTechView->onSetViewRequest(false);
}

// Drawn lines belong to the previous stock, so they are wiped and line mode is ended before the
// new stock is set. The old data is cleared and the cycle applied first, so that the request in
// the last step goes out for the right cycle.
void kvxHoriTechView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  kvxHqBaseView::setStockInfo(stock, request);
  if (pLineDrawView) {
    pLineDrawView->setHidden(true);
    pLineDrawView->clearAllLines();
  }
  if (!pHoriTechView) return;
  pHoriTechView->onClearData();
  // Both charts take touches again.
  if (pHoriTechView->klineScroolView) pHoriTechView->klineScroolView->setDrawLineBtnSelected(false);
  pHoriTechView->KLineCycleStyle = KLineCycleStyle_;
  pHoriTechView->changeKLineCycleStyle();
  pHoriTechView->setStockInfo(stock, request);
}

// Only stores the cycle; the shown chart applies it through changeKLineCycleStyle in the next
// setStockInfo.
void kvxHoriTechView::setKLineCycleStyle(int64_t cycle) {
  KLineCycleStyle_ = cycle;
  if (pTechView) pTechView->KLineCycleStyle = cycle;
  if (pHoriTechView) pHoriTechView->KLineCycleStyle = cycle;
}

// The pushed list is not looked at: any push makes both charts ask again.
void kvxHoriTechView::onRequestDataAutoPush(const std::vector<std::string>&) {
  if (pTechView) pTechView->onRequestData(false);
  if (pHoriTechView) pHoriTechView->onRequestData(false);
}

// The pointer leads into the shown chart and must not be kept beyond that chart's life. It is null
// before the first real frame.
const TNewPriceData* kvxHoriTechView::GetNewPriceData() const {
  return pHoriTechView ? &pHoriTechView->GetNewPriceData() : nullptr;
}

// Despite the name, true resumes and false stops: the history view sends false on each day step
// and true when it goes.
void kvxHoriTechView::kvxStopRequest(bool request) {
  if (pTechView) pTechView->kvxStopRequest(request);
}

// Returns an empty string while there is no chart.
std::string kvxHoriTechView::GetHisDate(int64_t direction) {
  return pHoriTechView ? pHoriTechView->GetHisDate(*pHoriTechView, direction) : "";
}

// The number is stored before the notification goes out, so an observer that reads the setting
// finds the new one. Callers change the hidden chart first, since it is the object the
// notification carries.
void kvxHoriTechView::announceZhiBiao(int64_t number) {
  if (auto store = kvxUserSaveDataObj::getShareInstance())
    store->setUserDataValue(std::to_string(number), "kvxTechLastZhiBiao");
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechZhiBiaoChangeNoti",
                                                               ns::Value(ns::ObjectRef(pTechView)));
}

std::optional<bool> kvxHoriTechView::kvxChangeZhiBiao(int64_t number) {
  if (pTechView) pTechView->kvxChangeZhiBiao(number);
  announceZhiBiao(number);
  return true;
}

// The origin is converted to window coordinates, while the size stays the button's own. The menu
// is turned by a quarter like the history chart. It gets the page only as a weak pointer, and the
// tag is what later tells the selection handler which menu was used.
void kvxHoriTechView::showMenu(ui::Button& button, const ns::Array& entries, int64_t selected, int64_t tag,
                               int64_t position) {
  const cg::Rect f = button.frame();
  const cg::Point at = button.superview() ? button.superview()->convertPointToView(f.origin, nullptr) : f.origin;
  kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(
      cg::Rect(at, f.size), std::weak_ptr<ns::Object>(shared_from_this()), entries, selected, 120, 44, 15, tag, position, 7,
      cg::AffineTransform::rotation(std::numbers::pi / 2));
}

void kvxHoriTechView::kvxDealTechZhiBiao(ui::Button& button) {
  ns::Array entries;
  std::vector<int32_t> numbers;
  for (int32_t n : GetTechObjArray()) {
    const std::string name = kvxIndicatorName(n);
    // Indicators without a name are left out, so a row number is not an index into
    // GetTechObjArray. Example: of 3, 5 and 8 with 5 unnamed, 8 is row 1. That is why numbers is
    // filled in step with entries.
    if (name.empty()) continue;
    entries.push_back(ns::Value(ns::Dictionary{{kvxPopMenuTitle, ns::Value(name)}, {"kvxValue", ns::Value(int64_t{n})}}));
    numbers.push_back(n);
  }
  // Stays -1, no row marked, if the current indicator is not listed.
  int64_t selected = -1;
  const int64_t current = pTechView ? pTechView->KLineZhibiao() : -1;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == current) selected = static_cast<int64_t>(i);
  showMenu(button, entries, selected, kZhiBiaoMenuTag, 4);
}

void kvxHoriTechView::kvxDealTechChuQuan(ui::Button& button) {
  ns::Array entries;
  // The row index is itself the stored setting (0, 1 or 2), both here and in the selection
  // handler, so the order of these titles must not change.
  const char* titles[] = {"不复权", "前复权", "后复权"};
  for (int i = 0; i < 3; ++i)
    entries.push_back(ns::Value(ns::Dictionary{{kvxPopMenuTitle, ns::Value(titles[i])}, {"kvxValue", ns::Value(std::to_string(i))}}));
  showMenu(button, entries, static_cast<int64_t>(kvxTechSetting::getInstance()->nKLineChuQuan()), kChuQuanMenuTag, 3);
}

// Handles both menus, told apart by tag. The adjustment setting is stored and saved before the
// charts are told, so a chart that reads it while reloading finds the new choice.
void kvxHoriTechView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value&) {
  if (menu.nTag == kChuQuanMenuTag) {
    auto setting = kvxTechSetting::getInstance();
    setting->setNKLineChuQuan(static_cast<uint64_t>(index));
    setting->SaveData();
    if (pTechView) pTechView->kvxChangeCycle(200, nullptr);
    if (pHoriTechView) pHoriTechView->kvxChangeCycle();
  } else if (menu.nTag == kZhiBiaoMenuTag) {
    if (index < 0 || index >= static_cast<int64_t>(menu.ayData.size())) return;
    const ns::Value& entry = menu.ayData[static_cast<size_t>(index)];
    // The indicator number comes from the entry, not from the row, because rows skip unnamed
    // indicators. An entry that is no dictionary gives 0.
    const int64_t v = entry.isDictionary() ? entry.dictionary().get("kvxValue").integerValue() : 0;
    if (pTechView) pTechView->kvxChangeZhiBiao(v);
    announceZhiBiao(v);
  }
}

// The button's selected state decides: on shows the drawing layer over the given rectangle, off
// hides it and erases its lines. The layer is made the first time the mode is switched on, so
// switching off before that does nothing.
void kvxHoriTechView::kvxDealTechDrawLine(ui::Button& button, const std::string& rect) {
  const bool on = button.isSelected();
  const cg::Rect r = ui::rectFromString(rect);
  if (!pLineDrawView && on) {
    pLineDrawView = std::make_shared<kvxLineDrawView>();
    pLineDrawView->setFLineWidth(1);
    pLineDrawView->setLineColor(kvxThemeHQTechLineDrawColor(static_cast<int>(kvxCurrentThemeIndex())));
    addSubview(pLineDrawView);
  }
  if (!pLineDrawView) return;
  pLineDrawView->setFrame(r);
  pLineDrawView->setHidden(!on);
  if (!on) pLineDrawView->clearAllLines();
  // Charts and layer are siblings, so the layer has to be in front to be seen over them.
  bringSubviewToFront(pLineDrawView.get());
}

// The delegate is told first, with the page as sender in place of the chart. The indicator values
// then go from the hidden chart to the shown one.
std::optional<bool> kvxHoriTechView::UpdateData(ui::View&) {
  if (auto d = kvxdelegate()) d->UpdateData(*this);
  if (pHoriTechView && pTechView) pHoriTechView->UpdateData(pTechView->ayTechValue);
  return true;
}

std::optional<bool> kvxHoriTechView::kvxHqView_clickAction(ui::View&, int64_t taps) {
  // A single tap does nothing here; from two taps on, with quote style 1, the delegate is asked to
  // close the page.
  if (taps > 1 && kvxFuctionListObj::getShareInstance()->nQuoteShowStyle() == 1)
    ownerPerform("kvxTimeTechTitleView:OnCloser:", ns::Value(ns::ObjectRef(shared_from_this())), ns::Value());
  return true;
}

std::optional<bool> kvxHoriTechView::kvxHqView_ShowCursorTipsView(ui::View&, bool show) {
  // Sent with the page as the view, whereas the cursor values and title status below keep the view
  // they came from.
  if (auto d = std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate())) d->kvxHqView_ShowCursorTipsView(*this, show);
  return true;
}

std::optional<bool> kvxHoriTechView::kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) {
  if (auto d = std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate())) d->kvxHqView_SetCursorData(view, values);
  return true;
}

std::optional<bool> kvxHoriTechView::kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) {
  if (auto d = kvxdelegate()) d->kvxHqView_setTitleStatus(view, bits, kind);
  return true;
}

// Shows the past day in the top controller's view, or in the key window if there is none. While a
// history view is open, a further request runs the transition but leaves its day alone.
std::optional<bool> kvxHoriTechView::kvxhqView_RequestHisTrend(ui::View&, const kvxStockInfoPtr& stock, const std::string& date) {
  ui::Application::shared().setStatusBarHidden(true);
  ui::ViewPtr container;
  if (auto nav = kvxCurrentNavController())
    if (auto top = nav->topViewController()) container = top->view();
  if (!container) container = ui::Application::shared().sharedKeyWindow();
  if (!container) return true;
  if (!horiHisTrend) {
    horiHisTrend = kvxHqBaseView::create<kvxHoriHisTrendView>(bounds());
    horiHisTrend->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(
        std::static_pointer_cast<kvxHoriTechView>(shared_from_this())));
    horiHisTrend->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
    container->addSubview(horiHisTrend);
    // Set after the turn, as the frame then describes the rotated view's outer box: a container of
    // 375 x 667 gives the view bounds of 667 x 375. The date follows last, when the view has its
    // chart.
    horiHisTrend->setFrame(container->frame());
    horiHisTrend->setRequestDate(date, stock ? stock : pStockInfo);
  }
  container->layer()->addAnimation(horiTechPush(ui::TransitionSubtype::FromRight), "transition");
  return true;
}

// Modes from 1 up move the cursor and report it to the delegate. Of the rest, -2 is passed on as 0
// and the others, such as 0 and -1, as -1.
void kvxHoriTechView::kvxTechCursor(cg::Point p, int64_t mode) {
  if (!pTechView) return;
  if (mode >= 1) {
    pTechView->trendTouchMoved(p, 1);
    kvxHqView_ShowCursorTipsView(*this, true);
  } else {
    pTechView->trendTouchMoved(p, mode == -2 ? 0 : -1);
  }
}

void kvxHoriTechView::closeHisTrend() {
  if (!horiHisTrend) return;
  // Emptied before the removal, so a repeated close returns early and a later request builds a new
  // view. The local reference holds the view to the end of this method; its destructor then calls
  // kvxStopRequest: with true on this page.
  auto his = std::move(horiHisTrend);
  his->removeFromSuperview();
  if (auto* w = ui::Application::shared().keyWindow())
    w->layer()->addAnimation(horiTechPush(ui::TransitionSubtype::FromRight), "transition");
}
