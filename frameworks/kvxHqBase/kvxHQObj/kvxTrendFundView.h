#pragma once
// Today's money flow of one security by investor category: a pie of the inflows and
// outflows of the main force and the retail investors around a centre disc "今日资金" /
// "Capital Flows", and under it a table (kvxTrendFundDataView) of each category's inflow,
// outflow and net with colour keys. Fed by function 20130, as the money-flow bars.
//
// Main thread only. The colours are those of two categories (main force, retail), so only
// the first two category rows of an answer enter the pie and the table; further rows are
// kept in ayFundValues. The pie reloads on the main queue after the answer was taken.
//
//   auto pie = kvxHqBaseView::create<kvxTrendFundView>();
//   pie->setFrame(cg::Rect(0, 0, 375, 400));   // builds pie, disc and table
//   host->addSubview(pie);
//   pie->setStockInfo(stock, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxPieView.h"
#include "kvxQuoteRecords.h"
#include "kvxQuoteValues.h"

namespace ui {
class Label;
}

class kvxTrendFundDataView : public ui::View {
 public:
  kvxTrendFundDataView() : ui::View(cg::Rect()) {}
  std::string className() const override { return "kvxTrendFundDataView"; }
  void drawRect(const cg::Rect& rect) override;
  void DrawData(cg::Context& ctx, const cg::Rect& rect);
  // The width of a value column for a table width.
  int64_t columnWidth(double width) const;

  int64_t nColCount = 0;
  int64_t nRowCount = 0;
  std::vector<std::string> ayTitle;
  std::vector<std::shared_ptr<kvxTrendFundFlows>> ayData;
  // Two per row: inflow key, outflow key ("r,g,b").
  std::vector<std::string> ayColor;
};

class kvxTrendFundView : public kvxHqBaseView, public kvxPieViewDataSource, public kvxPieViewDelegate {
 public:
  explicit kvxTrendFundView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  std::string className() const override { return "kvxTrendFundView"; }

  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void onRequestData(bool show) override;
  void onRequestDataAutoPush(const std::vector<std::string>&) override { onRequestData(false); }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  const TNewPriceData* GetNewPriceData() const { return &price_; }
  void drawRect(const cg::Rect&) override {}

  int64_t numberOfSlicesInPieView(kvxPieView*) override;
  double kvxPieView_valueForSliceAtIndex(kvxPieView*, int64_t index) override;
  std::optional<cg::Color> kvxPieView_colorForSliceAtIndex(kvxPieView*, int64_t index) override;
  std::optional<std::string> kvxPieChart_textForSliceAtIndex(kvxPieView*, int64_t index) override;

  std::vector<std::string> ayTitle;
  std::vector<std::shared_ptr<kvxTrendFundFlows>> ayFundValues, ayPieValues;
  // Main-force inflow, retail inflow, retail outflow, main-force outflow.
  std::vector<std::string> ayRGB;
  std::shared_ptr<kvxPieView> pPieViewChart;
  std::shared_ptr<ui::View> pCenterView;
  std::shared_ptr<ui::Label> pLabelName, pLabelNameEn;
  std::shared_ptr<kvxTrendFundDataView> pTrendFundDataView;

 private:
  void layoutParts(const cg::Rect& b);
  TNewPriceData price_{};
};
