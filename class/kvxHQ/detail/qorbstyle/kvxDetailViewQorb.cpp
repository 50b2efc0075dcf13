/*
 * Asks for the latest ticks of a security with function 44 and turns the answer into rows of
 * labels. onRequestData sends the request under a fresh number, and OnCommNotify takes only the
 * answer that matches it, first updating the security's kind, the price record and the head,
 * because the rows are built from all three. The rows then go to the delegate and onto the pane.
 * detailArray_ holds what is shown and outlives ayDetailData_, which an answer without ticks
 * leaves empty.
 */
#include "kvxDetailViewQorb.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteParse.h"
#include "kvxThemeColor.h"

kvxDetailViewQorb::kvxDetailViewQorb(const cg::Rect& frame) : kvxHqBaseView(frame) {
  style_.seconds = true;
  style_.hkFieldsNeedLogVolume = true;
}

kvxDetailViewQorb::~kvxDetailViewQorb() = default;

void kvxDetailViewQorb::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
  detailArray_.clear();
  nStartPos = 0;
  nMaxCount = 20;
}

void kvxDetailViewQorb::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  nMessageBoxCount = 0;
  kvxHqBaseView::setStockInfo(stock, request);
}

void kvxDetailViewQorb::onRequestData(bool show) {
  if (bRequest && pStockInfo && !pStockInfo->stockCode().empty()) {
    ns::Dictionary d = kvxTickRequestFields(*pStockInfo, nStartPos, nMaxCount, style_);
    // A new number is taken for each request sent, so an answer to an earlier one no longer passes
    // isOwnAnswer.
    d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
    if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("44", d, show);
  }
  kvxHqBaseView::onRequestData(show);
}

// Returns 0 for another view's, an outdated or a failed answer and 1 in the other cases, even when
// nothing was changed.
std::optional<uint64_t> kvxDetailViewQorb::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || answer->GetAction() != 44) return 1;
  if (!isOwnAnswer(answer) || answer->GetErrorNo() < 0) return 0;
  if (!pStockInfo) return 1;
  std::string kind = answer->GetByName("NewMarketNo").value_or("");
  if (kind.empty()) kind = answer->GetByName("stocktype").value_or("");
  if (!kind.empty()) pStockInfo->setStockType(ns::textIntValue(kind));
  int32_t stockKind = pStockInfo->stockType();

  std::string wt = answer->GetByName("WTAccount").value_or("");
  if (!wt.empty()) {
    if (!kvxParsePriceData(&PriceData_, wt)) ns::logIf(kvxLogBitError, "分笔: 行情记录有误 " + pStockInfo->stockCode());
    std::string add = answer->GetByName("QuoteAdd").value_or("");
    if (!add.empty()) kvxParseQuoteAddField(&PriceData_, add, stockKind);
    // The check reads PriceData_, so it has to follow both parsers. Leaving here skips the grid,
    // and onClearData keeps detailArray_, so the old rows stay visible while the host is still
    // told.
    if (kvxTickHKBlocked(stockKind, PriceData_)) {
      onClearData();
      tellUpdateData();
      return 1;
    }
    tellUpdateData();
  }
  kvxParseDetailHeadField(&tNewDetailHead_, answer->GetByName("BinData").value_or(""));

  ayDetailData_.clear();
  if (auto ticks = kvxTickDecodeAnswer(*answer, style_, "分笔")) ayDetailData_ = std::move(*ticks);
  KVXGridRows rows = kvxTickRowsOf(ayDetailData_, tNewDetailHead_, PriceData_, stockKind, style_);
  if (!rows.empty()) {
    detailArray_ = std::move(rows);
    if (auto d = delegate()) d->updateDetailArray(detailArray_);
    reloadDetailView();
  }
  return 1;
}

void kvxDetailViewQorb::onClearData() {
  kvxHqBaseView::onClearData();
  // The rows shown stay until an answer brings ticks.
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
}

void kvxDetailViewQorb::reloadDetailView() { kvxTickLayoutLabels(*this, detailArray_, true); }

void kvxDetailViewQorb::drawRect(const cg::Rect& rect) { kvxTickPaneTabletDraw(rect); }
