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
#include <string>

#include "kvxDetailView.h"
#include "kvxTickPaneView.h"

using kvxNewDetailValue = kvxDetailValue;

class kvxDetailsViewNew : public kvxTickPaneView {
 public:
  explicit kvxDetailsViewNew(const cg::Rect& frame = cg::Rect());
  ~kvxDetailsViewNew() override;
  std::string className() const override { return "kvxDetailsViewNew"; }

  void initdata() override;
  // Empties the rows shown as well.
  void onClearData() override;

 protected:
  void tellDetailRows() override;
};
