#pragma once
// The detail screen's price-volume pane: the day's distribution table with its own margins
// and title row. With sorting on it starts by volume, largest first, and each column title
// cycles its own sort (largest first, smallest first, unmarked); a title tapped while the
// other column is sorted starts its own at largest first. Main thread only.
//
//   auto dist = kvxHqBaseView::create<kvxStockFenJiaView>(cg::Rect(0, 0, 320, 200));
//   dist->bSupportSort = true;
//   dist->onSetViewRequest(true);
//   dist->setStockInfo(stock, true);
#include <string>

#include "kvxFenJiaView.h"

class kvxStockFenJiaView : public kvxFenJiaView {
 public:
  using kvxFenJiaView::kvxFenJiaView;
  std::string className() const override { return "kvxStockFenJiaView"; }
  void setBSupportSort(bool on) { bSupportSort = on; }

  void initdata() override;
  void layoutSubviews() override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView& t, int64_t section) override;
  void OnSortByPrice() override;
  void OnSortByAmount() override;
  // The titles as the title row shows them ("%@↑", "%@↓", "%@⋮" with sorting on).
  std::string sortedPriceTitle() const;
  std::string sortedVolumeTitle() const;
};
