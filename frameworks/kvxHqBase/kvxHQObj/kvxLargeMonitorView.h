#pragma once
// The big-order monitor of one security (function 20119): how today's actively bought and
// actively sold volume in hands splits over four order-size classes each, as a table with a
// buy half and a sell half, a pie of the eight class shares and, on phones, a small side
// table of further figures in colours the server sends.
//
// Main thread only. Texts come from the server; the view fixes the layout, the eight slice
// colours and the default half titles. A share that is not a number, zero or negative keeps
// a thin slice (value 1); all shares zero draws no pie; a side table whose colour bytes are
// short is not drawn.
//
//   auto big = kvxHqBaseView::create<kvxLargeMonitorView>(cg::Rect(0, 0, 375, 300));
//   host->addSubview(big);
//   big->setStockInfo(stock, true);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "kvxHqBaseView.h"

class kvxLargeMonitorView : public kvxHqBaseView {
 public:
  explicit kvxLargeMonitorView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxLargeMonitorView"; }

  void initdata() override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  void drawRect(const cg::Rect& rect) override;
  void onDrawView(cg::Context& ctx, const cg::Rect& rect);
  void drawBackGroundRect(cg::Context& ctx, const cg::Rect& rect);
  void drawLargeInfo(cg::Context& ctx, const cg::Rect& rect);
  // Values with their colours, drawn as wedges from angle 0 in order.
  void DrawPie(cg::Context& ctx, cg::Point centre, float radius, const std::vector<std::pair<double, cg::Color>>& values);
  void drawOther(cg::Context& ctx, const cg::Rect& rect);
  // The pie values of the class shares: each × 100, at least 1.
  static std::vector<double> pieValues(const std::vector<std::string>& shares);

  std::vector<std::vector<std::string>> _ayGridData, _ayOtherData;
  std::vector<cg::Color> _ayBinData;
  std::vector<std::string> _ayPieData;
  std::vector<std::string> _ayRGB;
  cg::Rect rcInfo, rcPie, rcOhter;
  bool bHave = false;
};
