#pragma once
// The money-flow panel: the chart of the day in panel mode on top of a small table of the
// same answer's summary, class by class (row 0 the unit and class names, then one figure
// row each). The panel reloads its table whenever its chart reports. Main thread only.
//
//   auto panel = kvxHqBaseView::create<kvxUIFundFlowsPopView>();
//   panel->setFrame(cg::Rect(0, 0, 375, 330));
//   panel->onSetViewRequest(true);
//   panel->setStockInfo(stock, true);
#include <memory>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxUIFundFlowsViewNew.h"
#include "ui/TableView.h"

class fundFlowCell : public ui::TableViewCell {
 public:
  static constexpr int64_t kLabelTag = 4660;
  fundFlowCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "fundFlowCell"; }
  void setSubLables(const std::vector<std::string>& labels);
  void layoutSubviews() override;
  // The colour of label i (i >= 1) in the row.
  static cg::Color figureColour(int64_t row, const std::string& text);
  std::vector<std::string> subLables;
  int64_t changeColorIndex = 0;

 private:
  void initSubViews();
};

class kvxUIFundFlowsPopView : public kvxHqBaseView, public kvxHqBaseViewDelegate,
                              public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxUIFundFlowsPopView"; }
  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  std::optional<bool> UpdateData(ui::View& view) override;
  void drawRect(const cg::Rect& rect) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }

  std::shared_ptr<ui::TableView> pTableView;
  std::shared_ptr<kvxUIFundFlowsViewNew> pFunFlowView;
};
