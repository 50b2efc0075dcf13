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
#include <memory>
#include <string>

#include "kvxDetailView.h"
#include "kvxTickPaneView.h"

using NewDetailValue = kvxDetailValue;

class kvxDetailViewQorb : public kvxTickPaneView {
 public:
  explicit kvxDetailViewQorb(const cg::Rect& frame = cg::Rect());
  ~kvxDetailViewQorb() override;
  std::string className() const override { return "kvxDetailViewQorb"; }

  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;

  std::shared_ptr<DetailDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DetailDelegate> d) { delegate_ = std::move(d); }

  int32_t nMessageBoxCount = 0;

 protected:
  void tellDetailRows() override;

 private:
  std::weak_ptr<DetailDelegate> delegate_;
};
