/*
 * Keeps the strips under a stock header in step with two independent events: a layout pass and the
 * arrival of a security or quote. layoutKindStrips creates and places the strips, while
 * setKindStripsStock and updateKindStrips feed those that exist. Either event may come first,
 * because a strip pointer stays null until its creation and creation hands over what the header
 * already holds in pStockInfo. bIsAHStock links the two sides: the quote path writes it and a
 * later layout reads it. Two free functions next to the class handle watch list lookup and opening
 * a block.
 */
#include "kvxDetailHeaderBase.h"

#include "KVXPriceData.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUserStock.h"

// The lookups return a position, so 0 already means the stock is listed and only a negative result
// means it is not.
bool kvxDetailInWatchList(const kvxStockInfo& stock) {
  const ns::Dictionary d = stock.GetStockDict();
  return (kvxDetailIsOption(stock.stockType()) ? kvxUserStock::IndexGGQQUserStock(d) : kvxUserStock::IndexUserStock(d)) >= 0;
}

void kvxDetailOpenBlock(const std::string& code, const std::string& name) {
  if (code.empty() || code == "--") return;
  auto block = std::make_shared<kvxStockInfo>();
  block->setStockCode(code);
  if (!name.empty()) block->setStockName(name);
  KVXUIBaseVCMsg::OnMsg(1193046, ns::Value(std::static_pointer_cast<ns::Object>(block)),
                        ns::Value(ns::Dictionary{{"Action", "20199"}}));
}

void kvxDetailHeaderBase::initdata() {
  kvxHqBaseView::initdata();
  // The cast relies on the selector being registered under this object's own className(). A call
  // without arguments arrives as a null stock.
  kvxRegisterSelector(className(), "kvxSetOptionBDStock:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxDetailHeaderBase&>(self).kvxSetOptionBDStock(a.size() ? a.at(0).objectAs<kvxStockInfo>() : nullptr);
    return ns::Value();
  });
}

void kvxDetailHeaderBase::setFrame(const cg::Rect& frame) {
  // Returning before the base class is reached keeps the previous frame and layout in place.
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  initViews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
}

void kvxDetailHeaderBase::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (pBDStockView) pBDStockView->onSetViewRequest(request);
}

void kvxDetailHeaderBase::kvxSetOptionBDStock(const kvxStockInfoPtr& underlying) {
  kvxDetailTellByName(kvxdelegate().get(), "kvxSetOptionBDStock:",
                      ns::Value(std::static_pointer_cast<ns::Object>(underlying)));
}

void kvxDetailHeaderBase::setKindStripsStock(const kvxStockInfoPtr& stock) {
  if (pAHView) pAHView->setPStockInfo(stock);
  if (pSBStockView) pSBStockView->setPStockInfo(stock);
  if (pBDStockView) {
    // A null stock counts as not an option, so it hides the underlying strip and turns its
    // requests off.
    const bool option = stock && kvxDetailIsOption(stock->stockType());
    pBDStockView->setHidden(!option);
    pBDStockView->onSetViewRequest(option);
    if (option && !stock->stockCode().empty()) pBDStockView->setOptionContactCode(stock->stockCode());
  }
}

void kvxDetailHeaderBase::layoutKindStrips(const cg::Rect& frame, const cg::Color& pairBack,
                                           const cg::Color& underlyingBack) {
  auto& sw = *kvxFuctionListObj::getShareInstance();
  // Without a security the kind is 0. All strips get the same frame, so the hidden flags decide
  // which one is seen.
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const bool transfer = kvxDetailIsThirdBoard(kind), option = kvxDetailIsOption(kind);
  if (sw.bShowAH()) {
    if (!pAHView) {
      pAHView = kvxHqBaseView::create<KVXUIAHStockView>();
      pAHView->setBackgroundColor(pairBack);
      pAHView->setPStockInfo(pStockInfo);
      addSubview(pAHView);
    }
    pAHView->setFrame(frame);
    // The flag starts false, so this strip stays hidden until a quote has confirmed the pair.
    pAHView->setHidden(!bIsAHStock);
  }
  if (sw.bShowGZ()) {
    if (!pSBStockView) {
      pSBStockView = kvxHqBaseView::create<kvxSBStockView>();
      pSBStockView->setBackgroundColor(pairBack);
      pSBStockView->setPStockInfo(pStockInfo);
      addSubview(pSBStockView);
    }
    pSBStockView->setFrame(frame);
    pSBStockView->setHidden(!transfer);
  }
  if (sw.bShowGGQQBDStock()) {
    if (!pBDStockView) {
      pBDStockView = kvxHqBaseView::create<kvxOptionBDStockView>();
      pBDStockView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
      pBDStockView->setBackgroundColor(underlyingBack);
      addSubview(pBDStockView);
      // Made after the security was given: it is told the contract now.
      if (option) {
        pBDStockView->onSetViewRequest(true);
        if (!pStockInfo->stockCode().empty()) pBDStockView->setOptionContactCode(pStockInfo->stockCode());
      }
    }
    pBDStockView->setFrame(frame);
    pBDStockView->setHidden(!option);
  }
}

bool kvxDetailHeaderBase::updateKindStrips(const ns::Dictionary& quote) {
  if (!kvxDetailQuoteIsOf(quote, pStockInfo.get())) return false;
  auto& sw = *kvxFuctionListObj::getShareInstance();
  // Cleared before the switch is tested, so a flag left by an earlier quote cannot survive when
  // the switch is off or "Stock_AH" is missing. A cell value of "1" shows the strip, "0" hides it.
  bIsAHStock = false;
  if (sw.bShowAH()) {
    const ns::Value* ah = kvxObjectForKey(quote, "Stock_AH");
    bIsAHStock = ah && ah->isDictionary() && ns::textIntegerValue(ah->dictionary().get(kvxValueKey).stringValue()) > 0;
    if (pAHView) pAHView->setHidden(!bIsAHStock);
  }
  if (sw.bShowGZ() && pSBStockView && kvxDetailIsThirdBoard(pStockInfo->stockType())) pSBStockView->updateContent();
  return true;
}
