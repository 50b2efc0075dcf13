/*
 * Carries one window of ticks from request to labels. An answer first passes through
 * kvxTickTakeAnswerHead, which fills the price record and head or ends the handling; the rows are
 * then built from both. Rows that are not empty replace the shown ones, are reported and laid out,
 * in that order, so tellDetailRows already sees the new detailArray_.
 */
#include "kvxTickPaneView.h"

#include <cstring>
#include <utility>

#include "foundation/Log.h"
#include "kvxLogFile.h"
#include "kvxNewMSParse.h"
#include "kvxThemeColor.h"

kvxTickPaneView::kvxTickPaneView(const cg::Rect& frame, std::string paneName, bool shrinkRight)
    : kvxHqBaseView(frame), paneName_(std::move(paneName)), shrinkRight_(shrinkRight) {}

kvxTickPaneView::~kvxTickPaneView() = default;

void kvxTickPaneView::clearTickState() {
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
}

void kvxTickPaneView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  clearTickState();
  detailArray_.clear();
  nStartPos = 0;
  nMaxCount = 20;
}

void kvxTickPaneView::onRequestData(bool show) {
  if (bRequest && kvxTickSendRequest(*this, nStartPos, nMaxCount, style_, show) && !requestTrace_.empty())
    ns::logIf(kvxLogBitTrace, requestTrace_);
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxTickPaneView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (auto stop = kvxTickTakeAnswerHead(*this, answer, 44, PriceData_, tNewDetailHead_, paneName_, true)) return *stop;
  // Must follow the head step, since the rows take their decimals and reference price from it. The
  // ticks are replaced even when no rows result.
  KVXGridRows rows =
      kvxTickAnswerRows(*answer, tNewDetailHead_, PriceData_, pStockInfo->stockType(), style_, ayDetailData_, paneName_);
  if (!rows.empty()) {
    detailArray_ = std::move(rows);
    tellDetailRows();
    reloadDetailView();
  }
  return 1;
}

void kvxTickPaneView::onClearData() {
  kvxHqBaseView::onClearData();
  clearTickState();
}

void kvxTickPaneView::reloadDetailView() { kvxTickLayoutLabels(*this, detailArray_, shrinkRight_); }

void kvxTickPaneView::drawRect(const cg::Rect& rect) { kvxTickPaneTabletDraw(rect); }
