#pragma once
// The vertical side panel's price-volume page: from the day's volume at every price
// (function 35, up to 2000 levels) the fourteen prices with the largest volume, in a grid of
// three columns by five rows under a "价"/"量" header, each cell a price in its colour and
// its volume in lots.
//
// Main thread only. It registers on the quote channel when it is made; only the answer to
// its latest request counts. An answer without a kind leaves the security's kind as it was.
// A Hong Kong security without the quote right shows an empty grid.
//
//   auto dist = kvxHqBaseView::create<kvxFenJiaViewNew>(cg::Rect(0, 0, 300, 150));
//   dist->setKvxdelegate(panel);       // UpdateData, updateFenjiaArray
//   dist->onSetViewRequest(true);
//   dist->setStockInfo(stock, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "kvxFenJiaView.h"
#include "kvxHqBaseView.h"

using kvxNewFenjiaValue = kvxFenJiaData;

class kvxFenJiaViewNew : public kvxHqBaseView {
 public:
  explicit kvxFenJiaViewNew(const cg::Rect& frame = cg::Rect());
  ~kvxFenJiaViewNew() override;
  std::string className() const override { return "kvxFenJiaViewNew"; }

  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  void reloadFenJiaView();

  const TNewPriceData& GetNewPriceData() const { return PriceData_; }
  const std::vector<kvxFenJiaDataPtr>& ayData() const { return ayData_; }
  const KVXGridRows& fenjiaArray() const { return fenjiaArray_; }
  const std::shared_ptr<ui::View>& fenjiaView() const { return fenjiaView_; }
  double RowHeight = 0;
  int32_t nMessageBoxCount = 0;

 private:
  TNewDetailHead tNewDetailHead_{};
  TNewPriceData PriceData_{};
  std::vector<kvxFenJiaDataPtr> ayData_;
  KVXGridRows fenjiaArray_;
  std::shared_ptr<ui::View> fenjiaView_;
};
