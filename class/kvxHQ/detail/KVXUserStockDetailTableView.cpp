#include "KVXUserStockDetailTableView.h"

#include <algorithm>

#include "KVXPriceData.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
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
  if (pHeaderView && pHeaderView->frame().size.height > 0) headerHeight = pHeaderView->frame().size.height;
  if (pHeaderView) pHeaderView->setFrame(cg::Rect(0, 0, b.size.width, headerHeight));
  if (pTimeTechView) pTimeTechView->setFrame(cg::Rect(0, headerHeight, b.size.width, kChartHeight));
  if (pBottomView) pBottomView->setFrame(cg::Rect(0, std::max(0.0, b.size.height - kBarHeight), b.size.width, kBarHeight));
}

void KVXUserStockDetailTableView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  pStockInfo = stock;
  if (!stock) return;
  if (pHeaderView) {
    double height = kHeaderHeight;
    if (auto config = kvxTrendDetailConfig::createForQuoteStyle()) {
      if (auto entry = config->GetSectionDetailByStockInfo(stock)) {
        pHeaderView->setShowKeys(entry->GetQuoteKeys(), entry->GetQuoteExchangeKeys(),
                                 kvxTrendDetailConfig::GetKeyByStockType(static_cast<uint32_t>(stock->stockType())));
        if (entry->fQuoteHeight > 0) height = entry->fQuoteHeight;
      }
    }
    pHeaderView->setStockInfo(stock, request);
    pHeaderView->setFrame(cg::Rect(0, 0, bounds().size.width > 0 ? bounds().size.width : 375, height));
  }
  if (pTimeTechView) pTimeTechView->setStockInfo(stock, request);
  if (pBottomView) pBottomView->setPStockInfo(stock);
  setNeedsLayout();
}

void KVXUserStockDetailTableView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  if (pHeaderView) pHeaderView->pStockInfo = stock;
  if (pTimeTechView) pTimeTechView->setPStockInfo(stock);
}

void KVXUserStockDetailTableView::onSetViewRequest(bool request) {
  bRequest = request;
  if (pHeaderView) pHeaderView->onSetViewRequest(request);
  if (pTimeTechView) pTimeTechView->onSetViewRequest(request);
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
  if (auto d = kvxdelegate()) d->UpdateData(view);
  return true;
}

void KVXUserStockDetailTableView::OnBottomOperateButtonClick(ui::Button& button) {
  if (!pStockInfo) return;
  kvxRouterOnMsg(button.tag(), ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo)), ns::Value());
}

void kvxRegisterStockDetailTableView() {
  kvxRegisterClass("KVXUserStockDetailTableView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<KVXUserStockDetailTableView>());
  });
}
