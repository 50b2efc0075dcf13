#include "kvxDetailsViewNew.h"

#include <cstring>

#include "foundation/Log.h"
#include "kvxLogFile.h"
#include "kvxThemeColor.h"

kvxDetailsViewNew::kvxDetailsViewNew(const cg::Rect& frame) : kvxHqBaseView(frame) {
  style_.lotsOfRecord = true;
  style_.neutralMark.clear();
}

kvxDetailsViewNew::~kvxDetailsViewNew() = default;

void kvxDetailsViewNew::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
  detailArray_.clear();
  nStartPos = 0;
  nMaxCount = 20;
  registerOnQuoteChannel();
}

void kvxDetailsViewNew::onRequestData(bool show) {
  if (bRequest && kvxTickSendRequest(*this, nStartPos, nMaxCount, style_, show))
    ns::logIf(kvxLogBitTrace, "成交明细请求数据");
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxDetailsViewNew::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (auto stop = kvxTickTakeAnswerHead(*this, answer, 44, PriceData_, tNewDetailHead_, "成交明细", true)) return *stop;
  KVXGridRows rows =
      kvxTickAnswerRows(*answer, tNewDetailHead_, PriceData_, pStockInfo->stockType(), style_, ayDetailData_, "成交明细");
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
