#pragma once
// The day's net money flow of one security (function 20118), minute by minute, as a line
// under the minute chart: an amount axis on the left, a legend of the five flow figures
// (net, main force, large, medium, retail) along the top and a cursor line that follows the
// minute chart's cursor. It loads the whole day once (up to 1000 rows) and then asks for the
// rows from its last one on; a row whose time equals the last record's replaces it.
//
// It does not lay itself out against time: the host chart sets fLeftWidth (its price axis
// width), nMaxCount (its minute positions) and pCurPoint, so that the points stand under the
// chart's minutes. Main thread only.
//
//   auto flows = kvxHqBaseView::create<KVXUIFundFlowsView>(cg::Rect(0, 200, 375, 80));
//   chart->kvxFundFlows = flows;            // the chart passes axis width, count, security
//   flows->setHidden(false);                // a shown chart requests
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxQuoteValues.h"

namespace cg {
class Context;
}

class KVXUIFundFlowsView : public kvxHqBaseView {
 public:
  explicit KVXUIFundFlowsView(const cg::Rect& frame = cg::Rect());
  ~KVXUIFundFlowsView() override;
  std::string className() const override { return "KVXUIFundFlowsView"; }

  void initdata() override;
  void setHidden(bool hidden) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void drawRect(const cg::Rect& rect) override;
  void removeFromSuperview() override;

  void DrawMap(cg::Context& ctx);
  void DrawBG(cg::Context& ctx);
  void DrawCurLine(cg::Context& ctx);
  void DrawTop(cg::Context& ctx);
  float ValueToPoint(float amount) const;
  void GetMinAndMax();
  float GetLeftMargin();
  // An amount ending in "万" cut to its integer part ("1234.56万" -> "1234万"); others as given.
  static std::string ValueSubstring(std::string_view text);
  // The number before the last character, x 10000 when that is "亿"; 0 for an empty text.
  static float NSstringChangFloat(std::string_view text);
  // An axis label of an amount in units of 10000: "%.2f万" within ±10000, else "%.2f亿".
  static std::string axisText(float tenThousands);

  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void setBCursorLine(bool on) { bCursorLine = on; }

  std::vector<std::shared_ptr<kvxFundFlowsValue>> ayFundFlowsValues;
  // The net flow of each record (units of 10000), one per record.
  std::vector<float> netValues;
  std::string pPreStockCode;
  int32_t nMaxCount = 0;
  float fLeftWidth = 0;
  cg::Point pCurPoint;
  bool bCursorLine = false;
  bool bMove = false;
  float fTwoPointWidth = 0, fMinValue = 0, fMaxValue = 0;
};
