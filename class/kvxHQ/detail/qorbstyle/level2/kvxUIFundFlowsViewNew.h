#pragma once
// The money-flow chart of the day: three investor classes' net flows as lines over the
// session (function 20131), a strip of summary figures above and the session times below.
// A quote view: it registers on the quote channel, the channel's refresh reaches it, and
// each answer replaces the whole picture. Main thread only.
//
//   auto chart = kvxHqBaseView::create<kvxUIFundFlowsViewNew>(cg::Rect(0, 0, 375, 150));
//   chart->setKvxdelegate(page);                 // told "UpdateData:" after a series answer
//   chart->onSetViewRequest(true);
//   chart->setStockInfo(stock, true);            // sends 20131
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"

class kvxUIFundFlowsViewNew : public kvxHqBaseView {
 public:
  static constexpr int64_t kReqDef = 9030;
  static constexpr int64_t kFullDay = 241;
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxUIFundFlowsViewNew"; }
  void initdata() override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
  void onRequestDDJZData(bool show);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  // Parses an answer's texts; false when it has no first-class series (nothing to draw).
  bool dealParseForDDJEData(const std::string& grid, const std::string& grid2, const std::string& maxCount);
  void setFrame(const cg::Rect& frame) override;
  void drawRect(const cg::Rect& rect) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  // Forgets the picture (a security change).
  void onClearData() override;

  // Summary ("grid"): the header fields, the three classes' lines, and the panel's columns.
  std::vector<std::string> summaryZL, summaryJH, summaryDH, summarySH;
  std::vector<std::vector<std::string>> summaryPOP;
  bool bHasSummary = false;
  // Series ("grid2"): one value a minute per class.
  std::vector<std::string> seriesJH, seriesDH, seriesSH;
  std::string UnitsStr;
  float fMaxValue = 0, fMinValue = 0;
  int64_t maxCountValue = 0;
  bool drawYAxisInRect = false;
  cg::Rect FundTipDrawRect, FundFlowsDrawRect, timeDrawRect;

  // The point of a series value (for drawing and for probes).
  cg::Point pointAt(size_t index, const std::string& value) const;
  // A class's summary figure: the line's first part, a blank, its second-last part.
  static std::string figureOf(const std::vector<std::string>& line);

 private:
  std::string shownCode_;
};

void kvxRegisterFundFlowsViews();
