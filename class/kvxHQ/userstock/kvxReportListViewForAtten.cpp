/*
 * Turns the list's paging and sort state into a request and sends it on the shared quote channel.
 * setStockInfo keeps the security that onRequestData later reads. Both paths of onRequestData end
 * in kvxHqBaseView's version, bypassing any in kvxReportListView.
 */
#include "kvxReportListViewForAtten.h"

#include "foundation/Value.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxUserData.h"

void kvxReportListViewForAtten::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // A null stock, or one without a code object, leaves the earlier security in place; an empty
  // code string is accepted.
  if (stock && stock->stockCodeValue()) pStockInfo = stock;
  if (request) {
    // onRequestData sends nothing unless this is set.
    bRequest = true;
    onRequestData(true);
  }
}

void kvxReportListViewForAtten::onRequestData(bool show) {
  const std::string action = reqAction();
  if (bRequest && !action.empty()) {
    ns::Dictionary d;
    if (ns::textIntValue(action) == 60 && pStockInfo) {
      // An empty code empties the list and sends no request.
      if (pStockInfo->stockCode().empty()) {
        onClearData();
        kvxHqBaseView::onRequestData(show);
        return;
      }
      d.set("Grid", ns::Value(pStockInfo->stockCode()));
      d.set("StockIndex", ns::Value("1"));
    }
    d.set("StartPos", ns::Value(std::to_string(startindex)));
    d.set("MaxCount", ns::Value(std::to_string(maxcount)));
    d.set("MOBILECODE", ns::Value(kvxUserData::getShareClass()->nsMobileCode()));
    d.set("Direction", ns::Value(direction ? "1" : "0"));
    d.set("DeviceType", ns::Value(nsBackColor));
    // Lead is "0" only when the default order and accountIndex are both 6 and bMoveFirst is off; a
    // set nsLead overrides this.
    bool defaultLead = !nsDefautlOrderType.empty() && ns::textIntValue(nsDefautlOrderType) == 6 && !bMoveFirst &&
                       ns::textIntValue(nsDefautlOrderType) == accountIndex;
    d.set("Lead", nsLead.empty() ? ns::Value(defaultLead ? "0" : "1") : ns::Value(nsLead));
    d.set("Reqno", ns::Value(kvxMakeReqno(*this, nextRequestNumber())));
    if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction(action, d, show);
  }
  kvxHqBaseView::onRequestData(show);
}

void kvxRegisterReportListViewForAtten() {
  kvxRegisterClass("kvxReportListViewForAtten", "kvxReportListView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxReportListViewForAtten>());
  });
}
