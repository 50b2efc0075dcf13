#include "kvxDetailsViewNew.h"

kvxDetailsViewNew::kvxDetailsViewNew(const cg::Rect& frame) : kvxTickPaneView(frame, "成交明细", false) {
  style_.lotsOfRecord = true;
  style_.neutralMark.clear();
  requestTrace_ = "成交明细请求数据";
}

kvxDetailsViewNew::~kvxDetailsViewNew() = default;

void kvxDetailsViewNew::initdata() {
  kvxTickPaneView::initdata();
  registerOnQuoteChannel();
}

void kvxDetailsViewNew::onClearData() {
  kvxTickPaneView::onClearData();
  detailArray_.clear();
  reloadDetailView();
}

void kvxDetailsViewNew::tellDetailRows() {
  if (auto d = kvxdelegate()) d->updateDetailArray(*this, detailArray_);
}
