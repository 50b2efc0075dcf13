#include "KVXUserStockDetailTableView.h"

#include <algorithm>
#include <cmath>

#include "KVXPriceData.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "ui/View.h"
#include "kvxTrendDetailConfig.h"

void KVXUserStockDetailTableView::initdata() {
  kvxHqBaseView::initdata();
  pHeaderView = kvxHqBaseView::create<kvxUIStockDetailHeaderViewEx>();
  pHeaderView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  addSubview(pHeaderView);
  pTimeTechView = kvxHqBaseView::create<KVXTimeTechView>();
  pTimeTechView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  addSubview(pTimeTechView);
  pTrendView = pTimeTechView->pTrend;
  pBottomView = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, kBarHeight));
  pBottomView->setKvxDelegate(std::dynamic_pointer_cast<kvxBottomOperateViewDelegate>(selfPtr()));
  addSubview(pBottomView);
}

void KVXUserStockDetailTableView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  const cg::Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  double headerHeight = kHeaderHeight;
  if (nHeaderType == 1 || nHeaderType == 2) {
    headerHeight = this->headerHeight();
    if (auto* h = activeHeader()) h->setFrame(cg::Rect(0, 0, b.size.width, headerHeight));
  } else {
    if (pHeaderView && pHeaderView->frame().size.height > 0) headerHeight = pHeaderView->frame().size.height;
    if (pHeaderView) pHeaderView->setFrame(cg::Rect(0, 0, b.size.width, headerHeight));
  }
  // With the side panel under the chart the page has no scrolling: chart and panel share
  // the room down to the bar, the panel taking at most 45 % of it.
  double vertical = verticalPriceHeight(), chartHeight = kChartHeight;
  if (vertical > 0) {
    chartHeight = std::max(0.0, b.size.height - headerHeight - kBarHeight);
    vertical = std::min(vertical, std::floor(chartHeight * 0.45));
  }
  if (pTimeTechView) {
    pTimeTechView->setFVerticalPriceHeight(vertical);
    pTimeTechView->setFrame(cg::Rect(0, headerHeight, b.size.width, chartHeight));
  }
  if (pBottomView) pBottomView->setFrame(cg::Rect(0, std::max(0.0, b.size.height - kBarHeight), b.size.width, kBarHeight));
}

void KVXUserStockDetailTableView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  pStockInfo = stock;
  if (!stock) return;
  if (pHeaderView) {
    double height = kHeaderHeight;
    kvxTrendDetailObjPtr entry;
    if (auto config = kvxTrendDetailConfig::createForQuoteStyle()) entry = config->GetSectionDetailByStockInfo(stock);
    const std::string kindKey = kvxTrendDetailConfig::GetKeyByStockType(static_cast<uint32_t>(stock->stockType()));
    nHeaderType = entry ? entry->nQuoteType : 0;
    if (entry && entry->fQuoteHeight > 0) height = entry->fQuoteHeight;
    const double W = bounds().size.width > 0 ? bounds().size.width : 375;
    if (nHeaderType == 2) {
      if (!pHeaderViewNew) {
        pHeaderViewNew = kvxHqBaseView::create<kvxUIStockDetailHeaderViewNew>();
        pHeaderViewNew->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
        addSubview(pHeaderViewNew);
      }
      fHeaderPriceHeight = height;
      pHeaderViewNew->setShowKeys(entry->ayQuoteKeyEntries, entry->ayQuoteExchangeKeyEntries, kindKey);
      pHeaderViewNew->setQuoteShowType(entry->nQuoetShowType);
      pHeaderViewNew->setBShowUserStock(entry->bShowUserStock);
      pHeaderViewNew->setStockInfo(stock, request);
      pHeaderViewNew->setFrame(cg::Rect(0, 0, W, headerHeight()));
    } else if (nHeaderType == 1) {
      if (!pHeaderViewOld) {
        pHeaderViewOld = kvxHqBaseView::create<KVXUIStockDetailHeaderView>(cg::Rect(0, 0, W, 110));
        pHeaderViewOld->setClipsToBounds(true);
        pHeaderViewOld->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
        addSubview(pHeaderViewOld);
      }
      pHeaderViewOld->setShowKeys(entry->ayQuoteKeyEntries, entry->ayQuoteExchangeKeyEntries, kindKey);
      pHeaderViewOld->setBShowUserStock(entry->bShowUserStock);
      pHeaderViewOld->setStockInfo(stock, request);
      pHeaderViewOld->setFrame(cg::Rect(0, 0, W, headerHeight()));
    }
    // The field-grid header follows every security (hidden under another type's header).
    if (entry && nHeaderType != 1 && nHeaderType != 2)
      pHeaderView->setShowKeys(entry->GetQuoteKeys(), entry->GetQuoteExchangeKeys(), kindKey);
    pHeaderView->setStockInfo(stock, request);
    pHeaderView->setFrame(cg::Rect(0, 0, W, nHeaderType == 1 || nHeaderType == 2 ? kHeaderHeight : height));
    pHeaderView->setHidden(nHeaderType == 1 || nHeaderType == 2);
    if (pHeaderViewNew) pHeaderViewNew->setHidden(nHeaderType != 2);
    if (pHeaderViewOld) pHeaderViewOld->setHidden(nHeaderType != 1);
  }
  if (pTimeTechView) pTimeTechView->setStockInfo(stock, request);
  if (pBottomView) pBottomView->setPStockInfo(stock);
  setNeedsLayout();
}

void KVXUserStockDetailTableView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  if (pHeaderView) pHeaderView->pStockInfo = stock;
  if (pHeaderViewNew) pHeaderViewNew->pStockInfo = stock;
  if (pHeaderViewOld) pHeaderViewOld->pStockInfo = stock;
  if (pTimeTechView) pTimeTechView->setPStockInfo(stock);
}

void KVXUserStockDetailTableView::onSetViewRequest(bool request) {
  bRequest = request;
  if (pHeaderView) pHeaderView->onSetViewRequest(request);
  if (pHeaderViewNew) pHeaderViewNew->onSetViewRequest(request && nHeaderType == 2);
  if (pHeaderViewOld) pHeaderViewOld->onSetViewRequest(request && nHeaderType == 1);
  if (pTimeTechView) pTimeTechView->onSetViewRequest(request);
  if (kvxStockPopView) kvxStockPopView->onSetViewRequest(request);
}

double KVXUserStockDetailTableView::verticalPriceHeight() const {
  if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() != 1) return 0;
  if (pStockInfo)
    if (auto config = kvxTrendDetailConfig::createForQuoteStyle())
      if (auto entry = config->GetSectionDetailByStockInfo(pStockInfo); entry && entry->fVerticalPriceHeight > 0)
        return entry->fVerticalPriceHeight;
  return kDefaultVerticalPriceHeight;
}

void KVXUserStockDetailTableView::kvxShowVerticalDetal(int64_t index) {
  if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() != 1 || !pTimeTechView) return;
  pTimeTechView->kvxVerticalRequest(false);
  if (kvxStockPopView) return;
  auto pop = kvxCreateObjectAs<kvxHqBaseView>("kvxStockQuotePopView");
  if (!pop) return;
  kvxperformSelector(pop.get(), ns::Value("setNCurrentIndex:"), ns::Value(index));
  pop->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  kvxperformSelector(pop.get(), ns::Value("setPStockInfo:"), ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo)));
  // Over the chart area, from the header's foot to the page's foot; it slides up from below.
  const cg::Rect b = bounds();
  const double top = std::max(0.0, pTimeTechView->frame().origin.y - 10);
  const cg::Rect target(0, top, b.size.width, std::max(0.0, b.size.height - top));
  pop->setFrame(cg::Rect(0, b.size.height, target.size.width, target.size.height));
  kvxperformSelector(pop.get(), ns::Value("setNCurrentIndex:"), ns::Value(index));
  kvxperformSelector(pop.get(), ns::Value("UpdateData:"), ns::Value(std::static_pointer_cast<ns::Object>(pTimeTechView)));
  pop->setStockInfo(pStockInfo, true);
  pop->onSetViewRequest(bRequest);
  if (bRequest) pop->onRequestData(true);
  addSubview(pop);
  kvxStockPopView = pop;
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("setMutilViewScrollEnabled:"), ns::Value(false));
  std::weak_ptr<kvxHqBaseView> weak = pop;
  ui::View::animate(0.35, [weak, target] {
    if (auto p = weak.lock()) p->setFrame(target);
  });
}

void KVXUserStockDetailTableView::kvxCloseVerticalDetail() {
  kvxStockPopView.reset();
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("setMutilViewScrollEnabled:"), ns::Value(true));
  if (pTimeTechView) pTimeTechView->kvxVerticalRequest(true);
}

void KVXUserStockDetailTableView::ClearData() {
  if (pTrendView) pTrendView->onClearData();
}

std::optional<bool> KVXUserStockDetailTableView::UpdateData(ui::View& view) {
  // The visible page's chart answer fills the shared display dictionary the header reads;
  // the neighbours' first answers leave it to the page on screen.
  if (auto* trend = dynamic_cast<kvxTrendView*>(&view); trend && bRequest) {
    if (auto dict = KVXPriceData::dealNewPriceData(trend->GetNewPriceData(), pStockInfo)) KVXPriceData::setStockDic(*dict);
  }
  if (pHeaderView) pHeaderView->updateContent();
  if (pHeaderViewNew && nHeaderType == 2) {
    // The A/H strip is known only from the quote: the header grows or shrinks for it.
    const bool wasAH = pHeaderViewNew->bIsAHStock;
    pHeaderViewNew->updateContent();
    if (wasAH != pHeaderViewNew->bIsAHStock || pHeaderViewNew->frame().size.height != headerHeight()) setNeedsLayout();
  }
  if (pHeaderViewOld && nHeaderType == 1) pHeaderViewOld->updateContent();
  // The open pop panel follows the chart's records.
  if (kvxStockPopView && pTimeTechView && view.superview().get() == pTimeTechView.get())
    kvxperformSelector(kvxStockPopView.get(), ns::Value("UpdateData:"), ns::Value(std::static_pointer_cast<ns::Object>(pTimeTechView)));
  if (auto d = kvxdelegate()) d->UpdateData(view);
  return true;
}

ui::View* KVXUserStockDetailTableView::activeHeader() const {
  if (nHeaderType == 2 && pHeaderViewNew) return pHeaderViewNew.get();
  if (nHeaderType == 1 && pHeaderViewOld) return pHeaderViewOld.get();
  return pHeaderView.get();
}

double KVXUserStockDetailTableView::headerHeight() const {
  if (nHeaderType == 2 && pHeaderViewNew) {
    const auto& h = *pHeaderViewNew;
    auto& sw = *kvxFuctionListObj::getShareInstance();
    const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
    const bool held = pStockInfo && kvxJYLoginInfo::IsTradeStockInfo(pStockInfo->stockCode());
    int due = 0;
    if (h.bIsAHStock && sw.bShowAH()) ++due;
    if ((kind & 0xF00F) == 0x1005 && sw.bShowGZ()) ++due;
    if (kvxIsStockOptionKind(kind) && sw.bShowGGQQBDStock()) ++due;
    if (pStockInfo && kvxIsRepoCode(pStockInfo->stockCode(), kind) && sw.bShowZYHG()) ++due;
    return kvxUIStockDetailHeaderViewNew::HeightFor(fHeaderPriceHeight > 0 ? fHeaderPriceHeight : 80, held,
                                                    h.ayExchangeKeys.size(), due);
  }
  if (nHeaderType == 1 && pHeaderViewOld) {
    // The rate strip, the grid's first row and the handle; the other rows when expanded.
    return 60 + 40 + 10 + (pHeaderViewOld->bExpand ? pHeaderViewOld->GetNeedHeight() : 0);
  }
  return pHeaderView ? pHeaderView->frame().size.height : kHeaderHeight;
}

void KVXUserStockDetailTableView::kvxDetailHeader_OnTapClicked(KVXUIStockDetailHeaderView&, bool) {
  setNeedsLayout();
  layoutIfNeeded();
}

void KVXUserStockDetailTableView::OnBottomOperateButtonClick(ui::Button& button) {
  if (!pStockInfo) return;
  // The quick order panel takes the trade numbers when it is switched on (else: the full form).
  if (auto q = kvxperformClassSelector("kvxQuickStockBuySellView", "OnTradeBar:stockCode:delegate:", {ns::Value(int64_t(button.tag())), ns::Value(pStockInfo->stockCode())}); q && q->boolValue()) return;
  kvxRouterOnMsg(button.tag(), ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo)), ns::Value());
}

void kvxRegisterStockDetailTableView() {
  kvxRegisterTimeTechViewNames();
  kvxRegisterSelector("KVXUserStockDetailTableView", "kvxShowVerticalDetal:", [](ns::Object& o, const ns::Array& a) {
    static_cast<KVXUserStockDetailTableView&>(o).kvxShowVerticalDetal(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXUserStockDetailTableView", "kvxCloseVerticalDetail", [](ns::Object& o, const ns::Array&) {
    static_cast<KVXUserStockDetailTableView&>(o).kvxCloseVerticalDetail();
    return ns::Value();
  });
  kvxRegisterClass("KVXUserStockDetailTableView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<KVXUserStockDetailTableView>());
  });
}
