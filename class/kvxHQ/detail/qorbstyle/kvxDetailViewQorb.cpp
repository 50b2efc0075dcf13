#include "kvxDetailViewQorb.h"

#include <cstring>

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
  if (bRequest) kvxTickSendRequest(*this, nStartPos, nMaxCount, style_, show);
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxDetailViewQorb::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (auto stop = kvxTickTakeAnswerHead(*this, answer, 44, PriceData_, tNewDetailHead_, "分笔", true)) return *stop;
  KVXGridRows rows =
      kvxTickAnswerRows(*answer, tNewDetailHead_, PriceData_, pStockInfo->stockType(), style_, ayDetailData_, "分笔");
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
