/*
 * Builds and runs the minute chart with its side panel as one view. setStockInfo takes a security,
 * setPStockInfo decides from its kind whether the panel shows, and layoutSubviews shares out the
 * width. Data flows back through UpdateData: the chart reports, the host is told, and the chart's
 * price records are then handed to the overlay bar and the price panel. Tab changes go through
 * doSelectAtIndex, which sets what is hidden before the request flags are derived from it.
 * nMarketType holds the kind last applied, and a differing kind in an answer starts the whole
 * setup again.
 */
#include "kvxHoriTrendView.h"

#include <algorithm>

#include "device/Device.h"
#include "foundation/Text.h"
#include "kvxDetailView.h"
#include "kvxFenJiaView.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxPriceView.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxTrendOverlayView.h"
#include "kvxTrendView.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/Layer.h"

namespace {

// The constant exists so that its initialiser registers the selector at program start. The cast to
// kvxHoriTrendView below relies on the class name given here matching className().
[[maybe_unused]] const bool kHoriOverlaySelector =
    kvxRegisterSelector("kvxHoriTrendView", "setStockInfoOverlay:", [](ns::Object& self, const ns::Array& a) {
      kvxStockInfoPtr stock;
      // A missing argument, or one that is no stock record, leaves stock null, and the call then
      // removes the overlay.
      if (!a.empty() && a[0].isObject()) stock = std::dynamic_pointer_cast<kvxStockInfo>(a[0].object());
      static_cast<kvxHoriTrendView&>(self).setStockInfoOverlay(stock);
      return ns::Value();
    });

std::shared_ptr<kvxFuctionListObj> horiSwitches() { return kvxFuctionListObj::getShareInstance(); }

// Compares exact sizes in one orientation only: 375 by 667 matches, 667 by 375 does not.
bool horiTallPhone() {
  auto s = dev::facts().screenSize;
  return (s.width == 375 && s.height == 667) || (s.width == 414 && s.height == 736);
}

// The third hex digit separates the kinds: 0x2101 gives 0x100 and may have a panel, while a Hong
// Kong kind with 0x300 there may not.
bool horiHKPanelKind(int32_t k) { return kvxIsHKKind(k) && (k & 0xF00) != 0x300; }

// Kinds whose portrait chart keeps room for the host's fund-flow strip.
bool horiKeepsFundFlowHeight(int32_t k) {
  // These are whole kind values, compared before the digit test below, which they could not pass
  // because their 0xF000 digit is 0.
  switch (k) {
    case 17: case 22: case 26: case 27: case 33: case 37: case 38: case 42: case 43:
      return true;
    default:
      break;
  }
  // For 0x1101 the digits are 0x1000, 0x100 and 1, so the height is kept; for the index 0x1100 the
  // last digit is 0 and it is not.
  int last = k & 0xF;
  return (k & 0xF000) == 0x1000 && ((k & 0xF00) == 0x100 || (k & 0xF00) == 0x200) &&
         (last == 1 || last == 5 || last == 6 || last == 11 || last == 12);
}

}  // namespace

// Shared by setPStockInfo and layoutSubviews, so hiding the panel and giving its width to the
// chart follow the same test.
bool kvxHoriSidePanelKind(int32_t k) {
  return kvxIsExchangeSecurityKind(k) || kvxIsStockOptionKind(k) || horiHKPanelKind(k) || kvxIsShareCountKind(k);
}

// The position of a name is the index doSelectAtIndex receives: price panel 0, ticks 1,
// distribution 2. Reordering the names would open the wrong panel.
std::vector<std::string> kvxHoriTabItems(const kvxStockInfo& stock) {
  int32_t k = stock.stockType();
  // Two names are returned although tabCount answers 1 for these kinds; their tab bar is hidden,
  // so the cycle stays on the price panel.
  if (kvxIsShareCountKind(k)) return {"一档", "明细"};
  std::vector<std::string> items;
  if (horiHKPanelKind(k)) {
    items = {kvxHKQuoteLevelName(), "明细"};
  } else if (kvxUseLevel2Quote(&stock)) {
    items = {"十档", "明细"};
  } else {
    items = {"五档", "明细"};
  }
  // The same switch is read by tabCount and CreateFenJiaView, so the third name, the cycle length
  // and the panel itself must change together.
  if (horiSwitches()->bSupportFenJia()) items.push_back("分价");
  return items;
}

kvxHoriTrendView::~kvxHoriTrendView() = default;

// shared_from_this needs an existing shared owner, so this, and initdata which calls it, cannot
// run from the constructor.
std::shared_ptr<kvxHoriTrendView> kvxHoriTrendView::selfHori() {
  return std::static_pointer_cast<kvxHoriTrendView>(shared_from_this());
}

// Null both when there is no host and when the host does not implement kvxTrendOwnerDelegate;
// callers test for it.
std::shared_ptr<kvxTrendOwnerDelegate> kvxHoriTrendView::hostOwner() const {
  return std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate());
}

// Sends a selector to the host by name, so the host needs no compile-time interface for it. The
// flag two must agree with the selector's arguments: true for "kvxTimeTechTitleView:OnCloser:",
// false for "kvxShowVerticalDetal:".
void kvxHoriTrendView::hostPerform(const char* selector, const ns::Value& first, const ns::Value& second, bool two) {
  auto host = std::dynamic_pointer_cast<ns::Object>(kvxdelegate());
  if (!host) return;
  if (two) {
    kvxperformSelector(host.get(), ns::Value(selector), first, second);
  } else {
    kvxperformSelector(host.get(), ns::Value(selector), first);
  }
}

// Each subview is created only if absent, so a second call adds no duplicates, but it does put the
// plain fields back to their defaults. A portrait host therefore clears bHoriShow, and sets its
// own fDetailWidth, after this has run; the next layout passes them on.
void kvxHoriTrendView::initdata() {
  kvxHqBaseView::initdata();
  bHoriShow = true;
  bShowLeftPriceInSide = bShowMaxMinPrice = bHiddenTime = false;
  kvxPriceStyle = 0;
  fDetailWidth = 100;
  nCurIndex = 0;
  auto self = selfHori();
  auto sw = horiSwitches();
  if (!pBackView) {
    pBackView = std::make_shared<ui::View>(cg::Rect());
    pBackView->setBackgroundColor(cg::Color::clear());
    pBackView->layer()->setBorderWidth(0.5);
    pBackView->layer()->setBorderColor(kvxThemeHQGridColor());
    addSubview(pBackView);
  }
  if (!pOverlayView) {
    pOverlayView = std::make_shared<kvxTrendOverlayView>(cg::Rect());
    pOverlayView->bIsHori = bHoriShow;
    pOverlayView->kvxDelegate = std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::View>(self));
    addSubview(pOverlayView);
  }
  // The switch is read only here: with it off no legend exists, which is why layoutSubviews tests
  // the pointer.
  if (!labelGGQQInfo && sw->bShowGGQQBDStock()) {
    labelGGQQInfo = std::make_shared<ui::Label>(cg::Rect());
    labelGGQQInfo->setFont(cg::Font("HelveticaNeue", 13));
    labelGGQQInfo->setTextAlignment(cg::TextAlignment::Left);
    labelGGQQInfo->setAdjustsFontSizeToFitWidth(true);
    labelGGQQInfo->setBackgroundColor(cg::Color::clear());
    labelGGQQInfo->setText(" ● 期权走势  ● 正股走势");
    labelGGQQInfo->setHidden(true);
    addSubview(labelGGQQInfo);
  }
  if (!pTrendView) {
    pTrendView = kvxHqBaseView::create<kvxTrendView>(cg::Rect());
    pTrendView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    pTrendView->setBHoriShow(bHoriShow);
    pTrendView->bShowTips = false;
    pTrendView->bAutoPush = bAutoPush;
    pTrendView->bIgnorTouch = sw->nQuoteShowStyle() == 1 ? true : bHoriShow;
    pTrendView->bHiddenParams = true;
    pTrendView->bDrawHoriSwtich = false;
    pTrendView->setUserInteractionEnabled(true);
    // The chart owns its recognisers and this view owns the chart, so a strong capture would form
    // a cycle and keep all of them alive.
    std::weak_ptr<kvxHoriTrendView> weak = self;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto v = weak.lock()) v->OnLongPress(g);
    });
    press->minimumPressDuration = 0.5;
    press->cancelsTouchesInView = false;
    pTrendView->addGestureRecognizer(press);
    auto twice = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto v = weak.lock(); v && g.state() == ui::GestureRecognized) v->OnDoubleClick();
    });
    twice->numberOfTapsRequired = 2;
    twice->cancelsTouchesInView = false;
    pTrendView->addGestureRecognizer(twice);
    addSubview(pTrendView);
  }
  if (!pSegControl) {
    pSegControl = KVXSegSectionView::initWithFrame(cg::Rect(), {}, std::static_pointer_cast<kvxSegmentViewDelegate>(self));
    pSegControl->setFontSize(13);
    addSubview(pSegControl);
  }
  // Unlike the other two panels this one is made at once, because setStockInfo, layoutSubviews and
  // the tab code use pPriceView without testing it.
  CreatePriceView();
}

void kvxHoriTrendView::CreatePriceView() {
  if (pPriceView) return;
  pPriceView = kvxHqBaseView::create<kvxPriceView>(cg::Rect());
  pPriceView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(selfHori()));
  pPriceView->bAutoPush = bAutoPush;
  pPriceView->setBHoriShow(bHoriShow);
  addSubview(pPriceView);
}

// Common setup of the two panels made on demand. They start hidden, and doSelectAtIndex reveals
// the one it wants; the chart's frame is only a first placement until the next layout. A tap on
// the panel moves to the next tab.
void kvxHoriTrendView::setupPanel(kvxHqBaseView& panel) {
  panel.bAutoPush = bAutoPush;
  panel.setHidden(true);
  panel.setFrame(pTrendView ? pTrendView->frame() : cg::Rect());
  std::weak_ptr<kvxHoriTrendView> weak = selfHori();
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto v = weak.lock(); v && g.state() == ui::GestureRecognized) v->toggleAction();
  });
  panel.addGestureRecognizer(tap);
}

namespace {
// The 19 for landscape is a starting value: layoutSubviews sets 20 there, while in portrait the
// height chosen at creation remains.
double horiPanelRowHeight(bool landscape) { return landscape ? 19 : (horiTallPhone() ? 20 : 15); }
}  // namespace

void kvxHoriTrendView::CreateDetailView() {
  if (pDetailView) return;
  pDetailView = kvxHqBaseView::create<kvxDetailView>(cg::Rect());
  pDetailView->pDrawFont = kvxThemeHQWudangFont();
  pDetailView->fTopCellHeight = 15;
  pDetailView->fCellHeight = horiPanelRowHeight(bHoriShow);
  pDetailView->setBScrollEnabled(bHoriShow);
  pDetailView->setBGridLines(false);
  pDetailView->bShowSeconds = bHoriShow;
  setupPanel(*pDetailView);
  addSubview(pDetailView);
}

void kvxHoriTrendView::CreateFenJiaView() {
  // pFenJiaView can stay null after this call when the switch is off, so every user of it tests
  // the pointer.
  if (pFenJiaView || !horiSwitches()->bSupportFenJia()) return;
  pFenJiaView = kvxHqBaseView::create<kvxFenJiaView>(cg::Rect());
  pFenJiaView->pDrawFont = kvxThemeHQWudangFont();
  pFenJiaView->fTopCellHeight = 15;
  pFenJiaView->fCellHeight = horiPanelRowHeight(bHoriShow);
  pFenJiaView->setBScrollEnabled(bHoriShow);
  pFenJiaView->bShowPercent = true;
  setupPanel(*pFenJiaView);
  addSubview(pFenJiaView);
}

void kvxHoriTrendView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  setNeedsLayout();
}

// Works from top to bottom and then right: r is the height of the row above the chart, Wc the
// chart's width, and the rest places the panel. For 0x1101 in 667 by 375 with fDetailWidth 150, r
// is 20 and Wc is 517, so the chart gets (0, 20, 517, 355).
void kvxHoriTrendView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  if (!pTrendView) return;
  auto sw = horiSwitches();
  cg::Rect b = bounds();
  double x = b.x(), y = b.y(), W = b.width(), H = b.height();
  int32_t K = kind();
  bool panelKind = kvxHoriSidePanelKind(K);
  // Portrait with the book placed elsewhere: the member itself is set to 0, so Wc becomes the full
  // width and the width stays 0 until it is assigned again.
  if (!bHoriShow && sw->nWuDangPosition() == 1) fDetailWidth = 0;
  double Wc = panelKind ? W - fDetailWidth : W;
  double a = bShowLeftPriceInSide ? 0 : pTrendView->fYAxisWidth;
  double r = 0;
  if (sw->bStockOverlay()) {
    pOverlayView->bIsHori = bHoriShow;
    // The row is reserved only for kinds whose top digit is 1: 0x1101 gives 20, 0x2101 gives 0 and
    // the chart starts at the top.
    r = (K & 0xF000) == 0x1000 ? 20 : 0;
    pOverlayView->setHidden(false);
    pOverlayView->setFrame(cg::Rect(x + a, y, Wc - a, r));
  } else {
    pOverlayView->setHidden(true);
  }
  if (labelGGQQInfo) {
    bool option = kvxIsStockOptionKind(K);
    labelGGQQInfo->setHidden(!option);
    if (option) {
      // An option takes the row for the legend even if the overlay switch left r at 0, and the bar
      // is hidden so that the two do not share the space.
      r = 20;
      pOverlayView->setHidden(true);
    }
    labelGGQQInfo->setFrame(cg::Rect(x + a, y, Wc - a, r));
    const std::string& text = labelGGQQInfo->text();
    if (!text.empty()) {
      cg::AttributedString s(text);
      std::string first = " ● 期权走势";
      // Measured through AttributedString, not as the byte size of the string, so that the split
      // uses the same units as s.length() below. The text must still begin with this exact part.
      size_t firstLen = cg::AttributedString(first).length();
      cg::TextAttributes own, under;
      // The chart's own fall-backs when the theme names no line colours.
      own.foregroundColor = kvxThemeTrendLineColor().value_or(kvxThemeHQBalanceColor());
      under.foregroundColor = kvxTHemeTrendLineExternColor(-1).value_or(*own.foregroundColor);
      s.addAttributes(own, 0, firstLen);
      s.addAttributes(under, firstLen, s.length() - firstLen);
      labelGGQQInfo->setAttributedText(s);
    }
  }
  pTrendView->bShowLeftPriceInSide = bShowLeftPriceInSide;
  pTrendView->bShowMaxMinPrice = bShowMaxMinPrice;
  pTrendView->bHiddenTime = bHiddenTime;
  pTrendView->setKvxPriceStyle(kvxPriceStyle);
  pTrendView->setBHoriShow(bHoriShow);
  pTrendView->bIgnorTouch = true;
  pTrendView->bHiddenParams = true;
  pTrendView->bDrawHoriSwtich = false;
  // A height left from an earlier security would otherwise still be subtracted below, where
  // portrait charts with level 2 quotes give up that space.
  if (!horiKeepsFundFlowHeight(K)) fVerticalFundFlowHeight = 0;
  double chartH = H - r;
  if (!bHoriShow && kvxUseLevel2Quote(pStockInfo)) chartH -= fVerticalFundFlowHeight;
  pTrendView->setFrame(cg::Rect(x, y + r, Wc, chartH));

  bool shareCount = kvxIsShareCountKind(K);
  // The names are rebuilt on each layout, so a changed switch, quote level or level 2 right shows
  // after layoutSubviews without setting the stock again.
  if (pStockInfo) pSegControl->SetSegmentViewItems(kvxHoriTabItems(*pStockInfo));
  double M = fDetailWidth, t = shareCount ? 0 : 20;
  // N is the panel's left edge and P its width, with 2 given up to the gap: 667 and 150 make N 519
  // and P 148. Share-count kinds have no tab row, so t is 0 and the price panel moves up to y 1.
  double N = W - M + 2, P = M > 0 ? M - 2 : 0;
  pSegControl->setFrame(cg::Rect(N + 1, 1, P - 2, t - 2));
  pSegControl->setNeedsLayout();
  // The height below the tab row, less 12 at the bottom unless the time is hidden: 375 - 20 - 12 =
  // 343, and the price panel, inset by 2, gets 341.
  double U = bHiddenTime ? H - t : H - t - 12;
  pBackView->setFrame(bHoriShow ? cg::Rect(N, y, P, H - 12) : cg::Rect(N, 0, P, t + U));
  pPriceView->setBHoriShow(bHoriShow);
  pPriceView->setFrame(cg::Rect(N + 1, y + t + 1, P - 2, U - 2));
  cg::Rect list(N + 2, y + t + 1, P - 4, U - 2);
  if (pDetailView) {
    pDetailView->bShowSeconds = bHoriShow;
    pDetailView->setBScrollEnabled(bHoriShow);
    if (bHoriShow) pDetailView->fCellHeight = 20;
    pDetailView->setFrame(list);
  }
  if (pFenJiaView && sw->bSupportFenJia()) {
    if (bHoriShow) pFenJiaView->fCellHeight = 20;
    pFenJiaView->setFrame(list);
    pFenJiaView->setBScrollEnabled(bHoriShow);
    pFenJiaView->setBGridLines(false);
  }
  // Layout only ever hides here. Showing is left to setPStockInfo and doSelectAtIndex, since they
  // know which tab is chosen.
  if (!panelKind) {
    pSegControl->setHidden(true);
    pPriceView->setHidden(true);
    if (pDetailView) pDetailView->setHidden(true);
    if (pFenJiaView) pFenJiaView->setHidden(true);
  }
}

// Applies the kind without asking for a quote itself. A visible view with a side panel goes back
// to tab 0 for each stock set, so a tab chosen earlier is not kept; a null stock changes nothing.
void kvxHoriTrendView::setPStockInfo(const kvxStockInfoPtr& stock) {
  if (!stock) return;
  pStockInfo = stock;
  // UpdateData compares later answers with this value, so it must always follow the stock that was
  // applied.
  nMarketType = stock->stockType();
  if (pTrendView) pTrendView->bTrendDrawCursor = false;
  if (!kvxHoriSidePanelKind(nMarketType)) {
    pSegControl->setHidden(true);
    pPriceView->setHidden(true);
    if (pDetailView) pDetailView->setHidden(true);
    if (pFenJiaView) pFenJiaView->setHidden(true);
    pBackView->setHidden(true);
    return;
  }
  pBackView->setHidden(false);
  pSegControl->setHidden(false);
  if (!isHidden()) {
    doSelectAtIndex(0);
    pSegControl->setCurrentSelect(0);
  }
  if (kvxIsShareCountKind(nMarketType) || (!bHoriShow && horiSwitches()->nWuDangPosition() == 1))
    pSegControl->setHidden(true);
}

// setPStockInfo comes first because choosing tab 0 there switches requests on; the calls after it
// set each part's flag again from request, so that false really keeps the parts quiet.
void kvxHoriTrendView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  if (!stock) return;
  setPStockInfo(stock);
  pTrendView->onSetViewRequest(request && !pTrendView->isHidden());
  pTrendView->setStockInfo(stock, request);
  pPriceView->onSetViewRequest(false);
  pPriceView->pStockInfo = stock;
  pPriceView->setStockInfo(stock, false);
  // A panel not yet created is skipped; it gets its stock from requestDetailData when its tab is
  // first opened.
  for (kvxHqBaseView* panel : {static_cast<kvxHqBaseView*>(pDetailView.get()), static_cast<kvxHqBaseView*>(pFenJiaView.get())}) {
    if (!panel) continue;
    bool on = request && !panel->isHidden();
    panel->onSetViewRequest(on);
    panel->setStockInfo(stock, on);
  }
  pOverlayView->pStockInfo = stock;
  // Called directly because the new kind can change the chart's width, the row above it and the
  // tab names at once.
  layoutSubviews();
}

void kvxHoriTrendView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (pTrendView) pTrendView->onSetViewRequest(request);
  if (pPriceView) pPriceView->onSetViewRequest(false);
  if (pDetailView) pDetailView->onSetViewRequest(request && !pDetailView->isHidden());
  if (pFenJiaView) pFenJiaView->onSetViewRequest(request && !pFenJiaView->isHidden());
}

// The ticks panel receives the pushed items, while the other parts are told to ask with false.
// Hidden panels are passed over; the chart is not tested for being hidden.
void kvxHoriTrendView::onRequestDataAutoPush(const std::vector<std::string>& items) {
  if (pTrendView) pTrendView->onRequestData(false);
  if (pPriceView && !pPriceView->isHidden()) pPriceView->onRequestData(false);
  if (pDetailView && !pDetailView->isHidden()) pDetailView->onRequestDataAutoPush(items);
  if (pFenJiaView && !pFenJiaView->isHidden()) pFenJiaView->onRequestData(false);
}

void kvxHoriTrendView::setStockInfoOverlay(const kvxStockInfoPtr& stock) {
  // Read before the member is replaced, so removing an overlay also causes one request, without
  // which the chart would wait for its next refresh.
  bool had = pStockInfoOverlay && !pStockInfoOverlay->stockCode().empty();
  pStockInfoOverlay = stock;
  if (!pTrendView) return;
  pTrendView->pOverlayStockInfo = stock;
  pTrendView->onClearDataAdd();
  pTrendView->setNeedsDisplay();
  if (had || (stock && !stock->stockCode().empty())) pTrendView->onRequestData(false);
}

void kvxHoriTrendView::setPStockInfoOverlay(const kvxStockInfoPtr& stock) {
  pStockInfoOverlay = stock;
  if (pTrendView) pTrendView->pOverlayStockInfo = stock;
  // The bar did not make this choice and has to be told; setStockInfoOverlay leaves it out because
  // there the call comes from the bar.
  if (pOverlayView) pOverlayView->setOverlayStockInfo(stock);
}

// Shows one panel, creating it on first use, and hides the others. Indexes outside 0 to 2 are
// ignored and leave nCurIndex as it was. It does not move the tab bar's mark; toggleAction does
// that itself.
void kvxHoriTrendView::doSelectAtIndex(int64_t i) {
  if (i < 0 || i > 2) return;
  nCurIndex = i;
  if (i == 0) {
    pPriceView->setHidden(false);
    pPriceView->setAlpha(1);
    if (pDetailView) pDetailView->setHidden(true);
    if (pFenJiaView) pFenJiaView->setHidden(true);
  } else if (i == 1) {
    pPriceView->setHidden(true);
    if (pFenJiaView) pFenJiaView->setHidden(true);
    CreateDetailView();
    pDetailView->setHidden(false);
  } else {
    pPriceView->setHidden(true);
    if (pDetailView) pDetailView->setHidden(true);
    CreateFenJiaView();
    if (pFenJiaView) pFenJiaView->setHidden(false);
  }
  // Must follow the changes above, because onSetViewRequest derives each panel's flag from whether
  // it is hidden.
  onSetViewRequest(true);
}

void kvxHoriTrendView::kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) {
  if (&sender != pSegControl.get()) return;
  doSelectAtIndex(index);
  requestDetailData();
}

int64_t kvxHoriTrendView::tabCount() const {
  if (kvxIsShareCountKind(kind())) return 1;
  return horiSwitches()->bSupportFenJia() ? 3 : 2;
}

// The step wraps at tabCount: with three tabs 2 goes to 0, with two tabs 1 goes to 0, and with a
// single tab 0 stays 0.
void kvxHoriTrendView::toggleAction() {
  int64_t next = nCurIndex + 1;
  if (next >= tabCount()) next = 0;
  doSelectAtIndex(next);
  pSegControl->setCurrentSelect(next);
  requestDetailData();
}

std::optional<bool> kvxHoriTrendView::OnSwitch() {
  toggleAction();
  return true;
}

// Brings the shown panel up to date after a tab change. A panel without a stock is new and gets
// one through setStockInfo; one that has a stock is only told to ask again, and only while
// visible.
void kvxHoriTrendView::requestDetailData() {
  pPriceView->onSetViewRequest(false);
  if (pDetailView) pDetailView->onSetViewRequest(!pDetailView->isHidden());
  if (pFenJiaView) pFenJiaView->onSetViewRequest(!pFenJiaView->isHidden());
  if (!pPriceView->pStockInfo) {
    pPriceView->setStockInfo(pStockInfo, false);
  } else if (!pPriceView->isHidden()) {
    pPriceView->onRequestData(false);
  }
  if (pFenJiaView) pFenJiaView->bSupportSort = true;
  for (kvxHqBaseView* panel : {static_cast<kvxHqBaseView*>(pDetailView.get()), static_cast<kvxHqBaseView*>(pFenJiaView.get())}) {
    if (!panel) continue;
    if (!panel->pStockInfo) {
      panel->setStockInfo(pStockInfo, !panel->isHidden());
    } else if (!panel->isHidden()) {
      panel->onRequestData(false);
    }
  }
}

std::optional<bool> kvxHoriTrendView::UpdateData(ui::View& sender) {
  // A sender that is no quote view, or has no stock, skips the kind check but is still reported to
  // the host below.
  if (auto* quote = dynamic_cast<kvxHqBaseView*>(&sender); quote && pStockInfo && quote->pStockInfo) {
    const auto& s = *quote->pStockInfo;
    // Codes are compared without regard to case, so an answer for another security, such as the
    // overlay, cannot change the kind. Kind 0 counts as unknown and is never taken over. A stock
    // set as 0 and answered as 0x1101 passes once; afterwards nMarketType is 0x1101 and the same
    // answer no longer restarts the requests.
    if (ns::lowercaseString(s.stockCode()) == ns::lowercaseString(pStockInfo->stockCode()) && s.stockType() != 0 &&
        s.stockType() != nMarketType) {
      pStockInfo->setStockType(s.stockType());
      if (!s.stockProp().empty()) pStockInfo->setStockProp(s.stockProp());
      nMarketType = s.stockType();
      setStockInfo(pStockInfo, true);
    }
  }
  // The host sees this view as the sender, not the chart inside it, and can read the chart's
  // prices through GetNewPriceData.
  if (auto host = kvxdelegate()) host->UpdateData(*this);
  if (pTrendView && !pTrendView->isHidden()) pOverlayView->UpDateContent(*pTrendView);
  if (pTrendView && pPriceView && !pPriceView->isHidden()) {
    pPriceView->setPriceData(pTrendView->GetNewPriceData(), static_cast<int32_t>(sizeof(TNewPriceData)));
    pPriceView->setPriceDataEx(pTrendView->GetNewPriceDataEx(), static_cast<int32_t>(sizeof(TNewPriceDataEx)));
    pPriceView->setNeedsDisplay();
  }
  return true;
}

const TNewPriceData* kvxHoriTrendView::GetNewPriceData() const {
  return pTrendView ? pTrendView->GetNewPriceData() : nullptr;
}

const TNewPriceDataEx* kvxHoriTrendView::GetNewPriceDataEx() const {
  return pTrendView ? pTrendView->GetNewPriceDataEx() : nullptr;
}

void kvxHoriTrendView::OnLongPress(ui::GestureRecognizer& g) {
  if (!pTrendView) return;
  cg::Point p = g.locationInView(pTrendView.get());
  auto st = g.state();
  // All three endings send -1, so a cancelled press also finishes the cursor movement; any other
  // state sends 1 and reports to the host.
  if (st == ui::GestureState::Ended || st == ui::GestureState::Cancelled || st == ui::GestureState::Failed) {
    pTrendView->trendTouchMoved(p, -1);
    return;
  }
  pTrendView->trendTouchMoved(p, 1);
  if (auto host = hostOwner()) host->kvxHqView_ShowCursorTipsView(*this, true);
}

void kvxHoriTrendView::OnDoubleClick() {
  if (horiSwitches()->nQuoteShowStyle() != 1) return;
  // The chart reports the second tap itself and the recogniser does on the lift: one close.
  double now = ui::animationTime();
  // The initial -1 means no close yet. After a close at 10.0 a report at 10.1 is dropped, and one
  // at 10.5 or later closes again. Dropped reports do not move the time, so they cannot extend the
  // wait.
  if (lastCloseAt_ >= 0 && now - lastCloseAt_ < 0.5) return;
  lastCloseAt_ = now;
  hostPerform("kvxTimeTechTitleView:OnCloser:", ns::Value(std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::View>(selfHori()))),
              ns::Value(), true);
}

// The chart's own report of a tap joins the recogniser's path here, so both pass the style test
// and the half-second limit.
std::optional<bool> kvxHoriTrendView::kvxHqView_clickAction(ui::View&, int64_t) {
  OnDoubleClick();
  return true;
}

std::optional<bool> kvxHoriTrendView::showHorizenView(ui::View&) {
  auto host = hostOwner();
  if (!host) return false;
  // A host that gives no answer counts as not having handled the tap.
  return host->showHorizenView(*this).value_or(false);
}

std::optional<bool> kvxHoriTrendView::kvxHqView_setTitleStatus(ui::View&, int64_t bits, int32_t k) {
  if (auto host = kvxdelegate()) host->kvxHqView_setTitleStatus(*this, bits, k);
  return true;
}

std::optional<bool> kvxHoriTrendView::kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) {
  if (auto host = hostOwner()) host->kvxHqView_SetCursorData(*this, values);
  // Cursor values go to the host from any sender, but the overlay bar is refreshed only from the
  // chart.
  if (dynamic_cast<kvxTrendView*>(&view)) pOverlayView->UpDateContent(view);
  return true;
}

std::optional<bool> kvxHoriTrendView::kvxHqView_ShowCursorTipsView(ui::View&, bool) {
  // The chart's own flag is not passed on: from here the host hears false, and true comes from
  // OnLongPress.
  if (auto host = hostOwner()) host->kvxHqView_ShowCursorTipsView(*this, false);
  return true;
}

void kvxHoriTrendView::kvxShowVerticalDetal(const ns::Value& argument) {
  hostPerform("kvxShowVerticalDetal:", argument, ns::Value(), false);
}
