#pragma once
// The vertical side panel's tick list: the latest trades of a security in two columns of
// labels (time with seconds when the answer has them, price against the previous close,
// volume in hundreds or magnitude units with a direction mark and arrow), asked for with
// function 44. Each answer with ticks replaces the rows; one without leaves them.
//
// Main thread only. Only the answer to its latest request counts. A Hong Kong security
// without the quote right gets no new ticks (the rows shown stay).
//
//   auto ticks = kvxHqBaseView::create<kvxDetailViewQorb>(cg::Rect(0, 0, 300, 200));
//   ticks->setKvxdelegate(panel);      // UpdateData
//   ticks->setDelegate(panel);         // updateDetailArray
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

using NewDetailValue = kvxDetailValue;

class kvxDetailViewQorb : public kvxHqBaseView {
 public:
  explicit kvxDetailViewQorb(const cg::Rect& frame = cg::Rect());
  ~kvxDetailViewQorb() override;
  std::string className() const override { return "kvxDetailViewQorb"; }

  void initdata() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  void drawRect(const cg::Rect& rect) override;
  void reloadDetailView();

  std::shared_ptr<DetailDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DetailDelegate> d) { delegate_ = std::move(d); }
  const TNewPriceData& GetNewPriceData() const { return PriceData_; }
  const TNewDetailHead& tNewDetailHead() const { return tNewDetailHead_; }
  const std::vector<kvxDetailValuePtr>& ayDetailData() const { return ayDetailData_; }
  const KVXGridRows& detailArray() const { return detailArray_; }

  int64_t nStartPos = 0;
  int64_t nMaxCount = 20;
  int32_t nMessageBoxCount = 0;

 private:
  kvxTickStyle style_;
  TNewDetailHead tNewDetailHead_{};
  TNewPriceData PriceData_{};
  std::vector<kvxDetailValuePtr> ayDetailData_;
  KVXGridRows detailArray_;
  std::weak_ptr<DetailDelegate> delegate_;
};
