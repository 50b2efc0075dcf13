/*
 * Runs two quote side panels, a vertical one and a pop-up one, each a looping carousel of order
 * book, tick details and price distribution beneath a title segment. A page's position in pAyViews
 * is also its tab index, and only the page in view is allowed to request data. Both panels build
 * their pages on the first non-empty frame, so stock and index set earlier are stored and applied
 * then. The vertical panel also watches its stock's kind and rebuilds the pages when it changes.
 * Selectors registered at the end let callers reach the panels by name.
 */
#include "kvxQuoteSidePanels.h"

#include <algorithm>
#include <cctype>

#include "dispatch/Queue.h"

#include "StockDetailPopViewQorb.h"
#include "kvxDetailViewQorb.h"
#include "kvxDetailsViewNew.h"
#include "kvxFenJiaViewNew.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2RightObj.h"
#include "kvxQuoteParse.h"
#include "kvxSelector.h"
#include "kvxStockFenJiaView.h"
#include "kvxStockInfo.h"
#include "kvxStockPriceViewNew.h"
#include "kvxStockWuDangView.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUIFundFlowsViewNew.h"
#include "kvxUIImagePrivate.h"

// The mask drops the lowest four bits, so the kinds 0x5F40 to 0x5F4F match.
bool kvxSideIsUSKind(int32_t kind) { return (kind & 0xFFF0) == 0x5F40; }

bool kvxSideIsHKKind(int32_t kind) {
  // Takes 110 to 112 and the 0x2000 block, less those whose third hex digit from the right is 3:
  // 0x2101 matches and 0x2301 does not.
  return ((kind >= 110 && kind <= 112) || (kind & 0xF000) == 0x2000) && (kind & 0xF00) != 0x300;
}

// Two tests must both pass: the kind's range, then its lowest hex digit. 0x1006 passes with the
// digit 6, 33 (0x21) passes with 1, and 0x1003 fails on its 3.
bool kvxSideIsLevel2Kind(int32_t kind) {
  if (!((kind & 0xF000) == 0x1000 || kind < 70 || kind == 210 || kind == 211)) return false;
  if (kind == 16 || kind == 32 || kind == 51 || kind == 52) return false;
  const int32_t low = kind & 0xF;
  return low == 1 || low == 2 || low == 6 || low == 11 || low == 12;
}

// The order of the tests matters: US and Hong Kong kinds return before the feature switch is
// looked at, so they keep their "分价" tab even when it is off. The number of titles may differ from
// the number of pages, which is three.
std::vector<std::string> kvxQuoteSideTitles(int32_t kind, bool pop) {
  if (kvxSideIsUSKind(kind)) return {"一档", "明细", "分价"};
  if (kvxSideIsHKKind(kind)) return {kvxHKQuoteLevelName(), "明细", "分价"};
  if (!kvxFuctionListObj::getShareInstance()->bSupportFenJia()) return {"五档", "明细"};
  // The pop panel offers the money tab while level-2 quotes are on for the kind.
  if (pop && kvxSideIsLevel2Kind(kind) && kvxLevel2RightObj::kvxIsLevel2Right() != 0) return {"五档", "明细", "分价", "资金"};
  return {"五档", "明细", "分价"};
}

// --- shared ---

std::shared_ptr<kvxMutilScrollView> kvxQuoteSidePanelBase::makeCarousel() {
  // Wires the panel in as delegate through a cast from its base pointer, so the finished object
  // must implement kvxMutilScrollViewDelegate; otherwise the carousel is given null.
  auto carousel = kvxMutilScrollView::init();
  carousel->bSupportLoop = true;
  carousel->bUseSysPageControl = true;
  carousel->bounces = true;
  carousel->setKvxdelegate(std::dynamic_pointer_cast<kvxMutilScrollViewDelegate>(selfPtr()));
  return carousel;
}

void kvxQuoteSidePanelBase::applyTitles(bool pop) {
  if (!kvxTitleSegment) return;
  // The selection is read before the items are replaced and put back afterwards, so a change of
  // titles does not move the user to another tab. A negative index means there is nothing to
  // restore.
  const int64_t selected = kvxTitleSegment->getCurrentIndex();
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  kvxTitleSegment->SetSegmentViewItems(kvxQuoteSideTitles(kind, pop));
  if (selected >= 0) kvxTitleSegment->setCurrentSelect(selected);
}

// Switches requesting on for the page in view before asking it for data, and off for the others,
// so hidden pages cause no traffic.
void kvxQuoteSidePanelBase::kvxRefreshSelectView() {
  const int64_t page = carouselPage();
  for (size_t i = 0; i < pAyViews.size(); ++i) {
    auto& v = pAyViews[i];
    if (!v) continue;
    if (static_cast<int64_t>(i) == page) {
      v->onSetViewRequest(true);
      v->onRequestData(true);
    } else {
      v->onSetViewRequest(false);
    }
  }
}

// Turning off reaches every page; turning on reaches only the one in view. No data is asked for
// here, that takes a following onRequestData.
void kvxQuoteSidePanelBase::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  const int64_t page = carouselPage();
  for (size_t i = 0; i < pAyViews.size(); ++i)
    if (pAyViews[i]) pAyViews[i]->onSetViewRequest(request && static_cast<int64_t>(i) == page);
}

// The argument is ignored: the panel's own request flag decides.
void kvxQuoteSidePanelBase::onRequestData(bool) {
  if (bRequest) kvxRefreshSelectView();
}

void kvxQuoteSidePanelBase::kvxSegmentView_didSelectAtIndex(ui::View&, int64_t index) {
  // The money tab of the pop panel has no page: choosing it changes nothing.
  if (index < 0 || index >= static_cast<int64_t>(pAyViews.size()) || !kvxScrollView) return;
  // Only scrolls. The refresh and the stored index follow in kvxMutilPageViewDidAppear.
  kvxScrollView->scrollToIndex(index, true);
}

void kvxQuoteSidePanelBase::OnLevel2Login() {
  // The level-2 switch stays with the rights object: a cancelled login must not take the
  // user's level-2 quotes away.
  if (auto msg = kvxUIBaseVCOtherMsg::getShareInstance()) msg->kvxSystermLogin(ns::Value("leve2Login"));
}

// --- vertical panel ---

kvxVerticalGroupView::~kvxVerticalGroupView() { stopObserving(); }

void kvxVerticalGroupView::initdata() {
  // No base set-up: requesting starts off until the host turns it on.
  nGGTStock = -1;
  bAutoPush = true;
  kvxTitleSegment = KVXSegSectionView::initWithFrame(cg::Rect(), {"五档", "明细", "分价"},
                                                     std::dynamic_pointer_cast<kvxSegmentViewDelegate>(selfPtr()));
  kvxTitleSegment->setBackgroundColor(kvxThemeBackgroundColorHQ());
  // The segment stays hidden in this panel and gets a height of 0 in setFrame, yet it still holds
  // the titles and the selected index that the shared code works with.
  kvxTitleSegment->setHidden(true);
  addSubview(kvxTitleSegment);
  sepLineView = std::make_shared<ui::View>(cg::Rect());
  sepLineView->setBackgroundColor(kvxThemeBorderColor());
  addSubview(sepLineView);
}

// Builds the carousel once; later calls return at once until onReloadViews has dropped it. A page
// that already exists is reused.
void kvxVerticalGroupView::CreateScrollViews() {
  if (kvxScrollView) return;
  kvxScrollView = makeCarousel();
  addSubview(kvxScrollView);
  pAyViews.clear();
  auto self = std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr());
  if (!kvxTenPriceView) {
    auto v = kvxHqBaseView::create<kvxStockPriceViewNew>();
    if (pStockInfo) v->setPStockInfo(pStockInfo);
    kvxTenPriceView = v;
  }
  if (!kvxDetailsViewQorb) {
    auto v = kvxHqBaseView::create<kvxDetailViewQorb>();
    if (pStockInfo) v->pStockInfo = pStockInfo;
    v->bAutoPush = bAutoPush;
    kvxDetailsViewQorb = v;
  }
  if (!kvxFenJiaView) {
    auto v = kvxHqBaseView::create<kvxFenJiaViewNew>();
    if (pStockInfo) v->pStockInfo = pStockInfo;
    v->bAutoPush = bAutoPush;
    kvxFenJiaView = v;
  }
  // This order must match the titles, as a tab index is used directly as a page index.
  pAyViews = {kvxTenPriceView, kvxDetailsViewQorb, kvxFenJiaView};
  std::vector<std::shared_ptr<ui::View>> pages;
  for (auto& v : pAyViews) {
    v->setKvxdelegate(self);
    pages.push_back(v);
  }
  kvxScrollView->setPageViews(pages);
  kvxScrollView->scrollToIndex(0, false);
  // The recognizer is held by the panel, so its handler takes a weak pointer to avoid a cycle.
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  singleRecognizer = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = std::dynamic_pointer_cast<kvxVerticalGroupView>(weak.lock())) s->singleTap();
  });
  kvxScrollView->addGestureRecognizer(singleRecognizer);
}

// Also serves as the rebuild step: after onReloadViews the code calls it with the present frame.
// If that frame is empty, the pages wait for the next real one.
void kvxVerticalGroupView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  CreateScrollViews();
  const cg::Rect b = bounds();
  kvxTitleSegment->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, 0));
  kvxTitleSegment->setHidden(true);
  sepLineView->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, 1));
  // One point goes to the separator above and one stays free below, so a height of 300 leaves 298
  // for the pages.
  kvxScrollView->setFrame(cg::Rect(b.origin.x, b.origin.y + 1, b.size.width, std::max(0.0, b.size.height - 2)));
  applyTitles(false);
}

// The host is called by selector name with the index of the page last shown, so it has to be an
// ns::Object but needs no special interface.
void kvxVerticalGroupView::singleTap() {
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("kvxShowVerticalDetal:"),
                     ns::Value(nCurrentPageIndex));
}

// The stock is held weakly: if it is gone there is nothing to unregister from. Clearing both
// fields makes a repeated call harmless, which the destructor and the setters rely on.
void kvxVerticalGroupView::stopObserving() {
  if (auto s = observed_.lock(); s && token_) s->removeObserver(token_);
  observed_.reset();
  token_ = 0;
}

// Drops the previous registration first, so at most one stock is watched at a time. A null stock
// just ends the watching.
void kvxVerticalGroupView::observe(const kvxStockInfoPtr& stock) {
  stopObserving();
  if (!stock) return;
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  token_ = stock->addObserver("_stockType", [weak](const kvxStockInfo& record, std::string_view key, const std::string&) {
    auto s = std::dynamic_pointer_cast<kvxVerticalGroupView>(weak.lock());
    // Ten is the length of "_stockType". The name is then compared without regard to case.
    if (!s || key.size() != 10) return;
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != "_stocktype") return;
    // The kind is copied out here because the record reference is not carried into the deferred
    // block.
    const int32_t kind = record.stockType();
    // Deferred a turn: the setter is still running inside the record.
    gcd::async(gcd::mainQueue(), [weak, kind] {
      if (auto p = std::dynamic_pointer_cast<kvxVerticalGroupView>(weak.lock())) p->onKindChanged(kind);
    });
  });
  observed_ = stock;
}

void kvxVerticalGroupView::onKindChanged(int32_t kind) {
  // nMarketType keeps the low 16 bits of the kind, so the new kind is cut the same way before
  // comparing. Several notices with one kind therefore rebuild the pages only once.
  if (static_cast<uint16_t>(kind) == nMarketType) return;
  // Tests the stock held now, which may have been replaced while the block was waiting.
  if (!pStockInfo || !kvxSideIsLevel2Kind(pStockInfo->stockType())) return;
  // The kind is stored before the rebuild. The new pages start without requests, so the one in
  // view is refreshed last.
  nMarketType = static_cast<uint16_t>(kind);
  onReloadViews();
  setFrame(frame());
  if (bRequest) kvxRefreshSelectView();
}

void kvxVerticalGroupView::givePagesStock() {
  for (auto& v : pAyViews)
    if (v) v->pStockInfo = pStockInfo;
}

// Swaps the stock quietly: pages get the pointer, but nothing is rebuilt, retitled or requested.
// The old observer has to go before the new stock is watched.
void kvxVerticalGroupView::setPStockInfo(const kvxStockInfoPtr& stock) {
  stopObserving();
  pStockInfo = stock;
  nMarketType = stock ? static_cast<uint16_t>(stock->stockType()) : 0;
  observe(stock);
  givePagesStock();
}

void kvxVerticalGroupView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  stopObserving();
  kvxHqBaseView::setStockInfo(stock, request);
  // Set before a possible rebuild, because CreateScrollViews hands this pointer to the new pages.
  pStockInfo = stock;
  const uint16_t kind = stock ? static_cast<uint16_t>(stock->stockType()) : 0;
  // A stored kind of 0 means no stock was known yet, so the first one keeps the existing pages.
  // Going from kind 1 to 17 rebuilds them and returns to page 0.
  if (kind != nMarketType && nMarketType != 0) {
    onReloadViews();
    setFrame(frame());
  }
  nMarketType = kind;
  observe(stock);
  givePagesStock();
  applyTitles(false);
  const int64_t page = carouselPage();
  for (size_t i = 0; i < pAyViews.size(); ++i) {
    auto& v = pAyViews[i];
    if (!v) continue;
    // The remembered index and the carousel must agree. If they differ, no page requests here, and
    // the one that appears is refreshed by kvxMutilPageViewDidAppear.
    if (static_cast<int64_t>(i) == nCurrentPageIndex && static_cast<int64_t>(i) == page) {
      v->onSetViewRequest(true);
      if (stock) v->setStockInfo(stock, request);
      v->onRequestData(true);
    } else {
      v->onSetViewRequest(false);
    }
  }
}

// The index is remembered even while requesting is off, since singleTap reports it and
// setStockInfo compares it.
void kvxVerticalGroupView::kvxMutilPageViewDidAppear(int64_t page) {
  if (bRequest) kvxRefreshSelectView();
  nCurrentPageIndex = page;
  if (kvxTitleSegment) kvxTitleSegment->setCurrentSelect(page);
}

// Requests are stopped before the pages are let go, in case something else still holds one.
// Dropping the carousel as well is what makes the next setFrame build a new set.
void kvxVerticalGroupView::onReloadViews() {
  for (auto& v : pAyViews)
    if (v) {
      v->onSetViewRequest(false);
      v->removeFromSuperview();
    }
  kvxTenPriceView.reset();
  kvxDetailsViewQorb.reset();
  kvxFenJiaView.reset();
  pAyViews.clear();
  if (kvxScrollView) kvxScrollView->removeFromSuperview();
  kvxScrollView.reset();
  nCurrentPageIndex = 0;
}

std::optional<bool> kvxVerticalGroupView::UpdateData(ui::View& sender) {
  // An update that comes from the quote page itself must not be fed back into it.
  if (&sender == kvxTenPriceView.get()) return true;
  const TNewPriceData* record = nullptr;
  if (auto* t = dynamic_cast<kvxTrendView*>(&sender)) record = t->GetNewPriceData();
  else if (auto* k = dynamic_cast<kvxTechView*>(&sender)) record = &k->GetNewPriceData();
  else if (auto* d = dynamic_cast<kvxDetailsViewNew*>(&sender)) record = &d->GetNewPriceData();
  else if (auto* f = dynamic_cast<kvxFenJiaViewNew*>(&sender)) record = &f->GetNewPriceData();
  // Without a record, or with a sender of another type, the flag returns to -1, the value it
  // starts with. The quote page is still given the sender.
  nGGTStock = record ? kvxPriceDataHKFlag(record, nMarketType) : -1;
  if (auto* page = dynamic_cast<kvxStockPriceViewNew*>(kvxTenPriceView.get())) page->UpdateData(sender);
  return true;
}

// --- pop panel ---

void kvxStockQuotePopView::initdata() {
  bAutoPush = true;
  setBackgroundColor(kvxThemeBackgroundColorHQ());
}

// Creates each part the first time a non-empty frame arrives and afterwards only moves it, so
// repeated layouts keep the pages and their state.
void kvxStockQuotePopView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  auto self = std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr());
  if (!kvxTitleSegment) {
    kvxTitleSegment = KVXSegSectionView::initWithFrame(cg::Rect(), {"五档", "明细", "分价"},
                                                       std::dynamic_pointer_cast<kvxSegmentViewDelegate>(selfPtr()));
    // Applies an index that was set before the panel was first laid out.
    kvxTitleSegment->setCurrentSelect(nCurrentIndex);
    addSubview(kvxTitleSegment);
  }
  if (!btnClose) {
    btnClose = std::make_shared<ui::Button>();
    // The button takes the segment's colour so that the two read as one bar, or the section colour
    // if the segment has none.
    btnClose->setBackgroundColor(kvxTitleSegment->backgroundColor() ? kvxTitleSegment->backgroundColor()
                                                                      : std::optional<cg::Color>(kvxThemeBackgroundColorSection()));
    auto closeImage = imageKvxNamed("KVXStockdetail_landscape_close_down.png");
    btnClose->setImage(closeImage, ui::ControlStateNormal);
    // Without the image in the bundle the button still has to be seen to be pressed.
    if (!closeImage) {
      btnClose->setTitle(std::string("✕"), ui::ControlStateNormal);
      btnClose->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
    }
    std::weak_ptr<kvxHqBaseView> weak = selfPtr();
    btnClose->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto s = std::dynamic_pointer_cast<kvxStockQuotePopView>(weak.lock())) s->OnClose();
    }, ui::ControlEventTouchUpInside);
    addSubview(btnClose);
  }
  if (!kvxScrollView) {
    kvxScrollView = makeCarousel();
    addSubview(kvxScrollView);
    auto book = kvxHqBaseView::create<kvxStockWuDangView>();
    book->setPStockInfo(pStockInfo);
    auto ticks = kvxHqBaseView::create<StockDetailPopViewQorb>();
    if (pStockInfo) ticks->pStockInfo = pStockInfo;
    ticks->bAutoPush = bAutoPush;
    auto dist = kvxHqBaseView::create<kvxStockFenJiaView>();
    dist->setBGridLines(false);
    dist->setBSupportSort(true);
    dist->pDrawFont = cg::Font("HelveticaNeue", 12);
    dist->fCellHeight = 25;
    dist->bShowPercent = true;
    dist->bAutoPush = bAutoPush;
    dist->setBScrollEnabled(true);
    dist->pStockInfo = pStockInfo;
    kvxWuDangView = book;
    kvxDetailsViewQorb = ticks;
    kvxFenJiaView = dist;
    pAyViews = {kvxWuDangView, kvxDetailsViewQorb, kvxFenJiaView};
    std::vector<std::shared_ptr<ui::View>> pages;
    for (auto& v : pAyViews) {
      v->setKvxdelegate(self);
      pages.push_back(v);
    }
    kvxScrollView->setPageViews(pages);
    // The index may name a tab without a page: with the money tab chosen, 3 is clamped to the last
    // page, 2.
    kvxScrollView->scrollToIndex(std::clamp<int64_t>(nCurrentIndex, 0, 2), false);
  }
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  // At a width of 320 the segment runs from 1 to 284 and the button from 281 to 320. The button
  // was added later and so covers the 3 points they share.
  kvxTitleSegment->setFrame(cg::Rect(x + 1, y, std::max(0.0, w - 35 - 2), 35));
  btnClose->setFrame(cg::Rect(x + w - 39, y + 1, 39, 33));
  kvxScrollView->setFrame(cg::Rect(x, y + 36, w, std::max(0.0, h - 36)));
  applyTitles(true);
}

void kvxStockQuotePopView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  for (auto& v : pAyViews)
    if (v) v->pStockInfo = stock;
}

// Only the page in view takes the stock through its full setter. The others get the bare pointer
// and load when they come into view. Unlike the vertical panel, a changed kind alters only the
// titles here.
void kvxStockQuotePopView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  kvxHqBaseView::setStockInfo(stock, request);
  pStockInfo = stock;
  applyTitles(true);
  const int64_t page = carouselPage();
  for (size_t i = 0; i < pAyViews.size(); ++i) {
    auto& v = pAyViews[i];
    if (!v) continue;
    if (static_cast<int64_t>(i) == page) {
      v->onSetViewRequest(true);
      if (stock) v->setStockInfo(stock, request);
    } else {
      v->pStockInfo = stock;
      v->onSetViewRequest(false);
    }
  }
}

// Before the first layout this only stores the index for later. Afterwards the scroll comes first,
// so that the refresh below finds the new page. An index without a page is stored and selected but
// does not scroll.
void kvxStockQuotePopView::setNCurrentIndex(int64_t index) {
  nCurrentIndex = index;
  if (kvxScrollView && index >= 0 && index < static_cast<int64_t>(pAyViews.size()) && kvxScrollView->nCurPage != index)
    kvxScrollView->scrollToIndex(index, false);
  if (bRequest) kvxRefreshSelectView();
  if (kvxTitleSegment) kvxTitleSegment->setCurrentSelect(index);
}

void kvxStockQuotePopView::kvxMutilPageViewDidAppear(int64_t page) {
  if (bRequest) kvxRefreshSelectView();
  nCurrentIndex = page;
  if (kvxTitleSegment) kvxTitleSegment->setCurrentSelect(page);
}

std::optional<bool> kvxStockQuotePopView::UpdateData(ui::View& sender) {
  // The book page's own updates are not sent back to it.
  if (&sender == kvxWuDangView.get()) return true;
  if (auto* book = dynamic_cast<kvxStockWuDangView*>(kvxWuDangView.get())) book->UpdateData(sender);
  return true;
}

void kvxStockQuotePopView::OnClose() {
  // The delegate or the removal from the superview may release the last other reference, so the
  // panel holds itself until the method ends.
  auto keep = selfPtr();
  for (auto& v : pAyViews)
    if (v) v->onSetViewRequest(false);
  // Pages and panel have stopped requesting before the delegate hears of the closing. The base
  // version is called directly because the loop has already dealt with the pages.
  kvxHqBaseView::onSetViewRequest(false);
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("kvxCloseVerticalDetail"));
  removeFromSuperview();
}

// --- names ---

namespace {

// Gives null for an empty list, a value that is no object, or an object that is no view; the
// callers then skip the update.
ui::View* kvxSidePanelViewArg(const ns::Array& a) {
  if (a.empty() || !a[0].isObject()) return nullptr;
  return dynamic_cast<ui::View*>(a[0].object().get());
}

}  // namespace

// Makes both panels creatable and callable by name. The handlers cast the target without a check,
// so each selector must be registered under the class it casts to.
void kvxRegisterQuoteSidePanels() {
  kvxRegisterFundFlowsViews();
  // Reports 0 until the first non-empty frame has built the pages, then 3.
  kvxRegisterSelector("kvxVerticalGroupView", "pAyViewsCount", [](ns::Object& o, const ns::Array&) {
    return ns::Value(static_cast<int64_t>(static_cast<kvxVerticalGroupView&>(o).pAyViews.size()));
  });
  kvxRegisterClass("kvxVerticalGroupView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxVerticalGroupView>());
  });
  kvxRegisterClass("kvxStockQuotePopView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxStockQuotePopView>());
  });
  kvxRegisterSelector("kvxVerticalGroupView", "UpdateData:", [](ns::Object& o, const ns::Array& a) {
    if (auto* v = kvxSidePanelViewArg(a)) static_cast<kvxVerticalGroupView&>(o).UpdateData(*v);
    return ns::Value();
  });
  kvxRegisterSelector("kvxVerticalGroupView", "OnLevel2Login:", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxVerticalGroupView&>(o).OnLevel2Login();
    return ns::Value();
  });
  kvxRegisterSelector("kvxVerticalGroupView", "setBAutoPush:", [](ns::Object& o, const ns::Array& a) {
    // A missing argument counts as false.
    static_cast<kvxVerticalGroupView&>(o).setBAutoPush(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxStockQuotePopView", "UpdateData:", [](ns::Object& o, const ns::Array& a) {
    if (auto* v = kvxSidePanelViewArg(a)) static_cast<kvxStockQuotePopView&>(o).UpdateData(*v);
    return ns::Value();
  });
  kvxRegisterSelector("kvxStockQuotePopView", "setNCurrentIndex:", [](ns::Object& o, const ns::Array& a) {
    // A missing argument selects the first page.
    static_cast<kvxStockQuotePopView&>(o).setNCurrentIndex(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxStockQuotePopView", "setPStockInfo:", [](ns::Object& o, const ns::Array& a) {
    // An empty argument list, or an object that is not a kvxStockInfo, sets a null stock.
    static_cast<kvxStockQuotePopView&>(o).setPStockInfo(
        a.empty() ? nullptr : std::dynamic_pointer_cast<kvxStockInfo>(a[0].object()));
    return ns::Value();
  });
  kvxRegisterSelector("kvxStockQuotePopView", "OnLevel2Login:", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxStockQuotePopView&>(o).OnLevel2Login();
    return ns::Value();
  });
}
