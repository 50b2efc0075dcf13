#pragma once
// The rate grid under the detail header: the configured quote fields of the security in a
// fixed number of rows, each cell the field's display text in its colour, filled from the
// shared display dictionary. Keys are taken only when the market key changes (or none was
// set yet) and the list is not empty, so a header re-laid out for the same market keeps them.
//
// Main thread only; sends no request.
//
//   auto grid = kvxHqBaseView::create<KVXReportRateDetailView>(cg::Rect(2, 80, 371, 100));
//   grid->setNNumberOfRow(3);
//   grid->setShowKeys({"Stock_MaxPrice", "Stock_MinPrice"}, "HSTrend");
//   grid->setPStockInfo(stock);
//   grid->updateContent();
#include <cstdint>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class KVXReportRateDetailView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXReportRateDetailView"; }

  void setNNumberOfRow(int64_t rows);
  int64_t nNumberOfRow() const { return nNumberOfRow_; }
  void setShowKeys(const std::vector<std::string>& keys, const std::string& stockType);
  const std::vector<std::string>& showKeys() const { return keys_; }
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void updateContent();
  void layoutSubviews() override;

  // One label per key, in key order.
  std::vector<ui::LabelPtr> cells;

 private:
  void rebuildCells();
  int64_t nNumberOfRow_ = 1;
  std::vector<std::string> keys_;
  std::string stockType_;
};
