#pragma once
// The detail screen's compact tick pane: the newest 20 trades of the security in two
// columns of labels (time, price against the previous close, volume in lots with a small
// direction arrow), asked for with function 44 and redrawn whole on every answer. A side
// panel hosts it and takes its UpdateData and updateDetailArray reports.
//
// Main thread only. It registers on the quote channel when it is made; only the answer to
// its latest request counts. A Hong Kong security without the quote right empties it.
//
//   auto ticks = kvxHqBaseView::create<kvxDetailsViewNew>(cg::Rect(0, 0, 320, 200));
//   ticks->setKvxdelegate(panel);
//   ticks->onSetViewRequest(true);
//   ticks->setStockInfo(stock, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "kvxDetailView.h"
#include "kvxHqBaseView.h"
#include "kvxTickRows.h"

using kvxNewDetailValue = kvxDetailValue;

class kvxDetailsViewNew : public kvxHqBaseView {
 public:
  explicit kvxDetailsViewNew(const cg::Rect& frame = cg::Rect());
  ~kvxDetailsViewNew() override;
  std::string className() const override { return "kvxDetailsViewNew"; }

  void initdata() override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  void drawRect(const cg::Rect& rect) override;
  const TNewPriceData& GetNewPriceData() const { return PriceData_; }
  const TNewDetailHead& tNewDetailHead() const { return tNewDetailHead_; }
  void reloadDetailView();

  const std::vector<kvxDetailValuePtr>& ayDetailData() const { return ayDetailData_; }
  const KVXGridRows& detailArray() const { return detailArray_; }
  int64_t nStartPos = 0;
  int64_t nMaxCount = 20;

 private:
  kvxTickStyle style_;
  TNewDetailHead tNewDetailHead_{};
  TNewPriceData PriceData_{};
  std::vector<kvxDetailValuePtr> ayDetailData_;
  KVXGridRows detailArray_;
};
