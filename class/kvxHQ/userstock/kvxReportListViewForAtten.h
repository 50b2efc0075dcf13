#pragma once
// The followed-stock ranking list: the framework's paged quote list whose page requests
// name the device user (the registered mobile number in "MOBILECODE") instead of a market,
// so the server answers with the user's own list. Everything else (columns, paging,
// sorting, answers, drawing) is the base list's. The page configuration makes it by name
// ("kvxReportListViewForAtten"). Main thread only.
//
//   auto list = kvxHqBaseView::create<kvxReportListViewForAtten>(frame);
//   list->setReqAction("60");
//   list->onSetViewRequest(true);
//   list->setStockInfo(nullptr, true);
#include <string>

#include "kvxReportListView.h"

class kvxReportListViewForAtten : public kvxReportListView {
 public:
  using kvxReportListView::kvxReportListView;
  std::string className() const override { return "kvxReportListViewForAtten"; }

  // Takes a security that has a code object; with request on, sends the first page with the
  // progress indicator, without clearing the list first.
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
};

void kvxRegisterReportListViewForAtten();
