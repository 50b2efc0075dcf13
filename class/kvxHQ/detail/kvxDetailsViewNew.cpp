/*
 * Asks for ticks with function 44 and turns an accepted answer into label rows. onRequestData
 * stamps the request with a fresh Reqno, and OnCommNotify lets through only an answer that matches
 * it. The answer first updates the security's kind and the price record, since the rows are built
 * from both, and then replaces the ticks. A clear empties records, rows and labels together.
 */
#include "kvxDetailsViewNew.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteParse.h"
#include "kvxThemeColor.h"

kvxDetailsViewNew::kvxDetailsViewNew(const cg::Rect& frame) : kvxHqBaseView(frame) {
  style_.lotsOfRecord = true;
  style_.neutralMark.clear();
}

kvxDetailsViewNew::~kvxDetailsViewNew() = default;

void kvxDetailsViewNew::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  // Both records are zeroed as raw bytes, so they must stay plain data with no owning members.
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
  detailArray_.clear();
  nStartPos = 0;
  nMaxCount = 20;
  registerOnQuoteChannel();
}

void kvxDetailsViewNew::onRequestData(bool show) {
  if (bRequest && pStockInfo && !pStockInfo->stockCode().empty()) {
    ns::logIf(kvxLogBitTrace, "成交明细请求数据");
    ns::Dictionary d = kvxTickRequestFields(*pStockInfo, nStartPos, nMaxCount, style_);
    d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
    if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("44", d, show);
  }
  kvxHqBaseView::onRequestData(show);
}

// Returns 0 for an answer that is not this pane's or carries a negative error number, otherwise 1,
// even when nothing was drawn.
std::optional<uint64_t> kvxDetailsViewNew::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || answer->GetAction() != 44) return 1;
  if (!isOwnAnswer(answer) || answer->GetErrorNo() < 0) return 0;
  if (!pStockInfo) return 1;
  std::string kind = answer->GetByName("NewMarketNo").value_or("");
  if (kind.empty()) kind = answer->GetByName("stocktype").value_or("");
  if (!kind.empty()) pStockInfo->setStockType(ns::textIntValue(kind));
  int32_t stockKind = pStockInfo->stockType();

  std::string wt = answer->GetByName("WTAccount").value_or("");
  if (!wt.empty()) {
    if (!kvxParsePriceData(&PriceData_, wt))
      ns::logIf(kvxLogBitError, "成交明细: 行情记录有误 " + pStockInfo->stockCode());
    std::string add = answer->GetByName("QuoteAdd").value_or("");
    if (!add.empty()) kvxParseQuoteAddField(&PriceData_, add, stockKind);
    bool blocked = kvxTickHKBlocked(stockKind, PriceData_);
    // Clearing comes before the report, so a host reading the price record during UpdateData finds
    // it zeroed. The kind was tested on the full record beforehand.
    if (blocked) onClearData();
    tellUpdateData();
    if (blocked) return 1;
  }
  kvxParseDetailHeadField(&tNewDetailHead_, answer->GetByName("BinData").value_or(""));

  ayDetailData_.clear();
  if (auto ticks = kvxTickDecodeAnswer(*answer, style_, "成交明细")) ayDetailData_ = std::move(*ticks);
  KVXGridRows rows = kvxTickRowsOf(ayDetailData_, tNewDetailHead_, PriceData_, stockKind, style_);
  // Without rows, detailArray_ and the labels on screen stay as the last good answer left them.
  if (!rows.empty()) {
    detailArray_ = std::move(rows);
    if (auto d = kvxdelegate()) d->updateDetailArray(*this, detailArray_);
    reloadDetailView();
  }
  return 1;
}

void kvxDetailsViewNew::onClearData() {
  kvxHqBaseView::onClearData();
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
  detailArray_.clear();
  reloadDetailView();
}

void kvxDetailsViewNew::reloadDetailView() { kvxTickLayoutLabels(*this, detailArray_, false); }

void kvxDetailsViewNew::drawRect(const cg::Rect& rect) { kvxTickPaneTabletDraw(rect); }
