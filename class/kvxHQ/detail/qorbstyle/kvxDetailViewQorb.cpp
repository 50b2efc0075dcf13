#include "kvxDetailViewQorb.h"

kvxDetailViewQorb::kvxDetailViewQorb(const cg::Rect& frame) : kvxTickPaneView(frame, "分笔", true) {
  style_.seconds = true;
  style_.hkFieldsNeedLogVolume = true;
}

kvxDetailViewQorb::~kvxDetailViewQorb() = default;

void kvxDetailViewQorb::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  nMessageBoxCount = 0;
  kvxTickPaneView::setStockInfo(stock, request);
}

void kvxDetailViewQorb::tellDetailRows() {
  if (auto d = delegate()) d->updateDetailArray(detailArray_);
}
