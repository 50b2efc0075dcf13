#pragma once
// The header above a ranking of a block's member stocks (or of a block fund-flow ranking):
// the block index's last price in large type, its change and change ratio, and either its
// turnover, open, high and low or, for the fund-flow ranking (kvxBlockType 6), one fund-flow
// figure. It sends no request of its own: the ranking list hands it the block's row of each
// answer (kvxBlockIndexInfo_updateInfo), and a tap gives the block to the host.
//
// Main thread only. It keeps the price panel's set-up without using its records.
//
//   auto header = kvxHqBaseView::create<kvxBlockIndexInfo>(cg::Rect(0, 0, 320, 80));
//   header->setKvxdelegate(screen);
//   header->kvxBlockType = 5;
//   screen forwards the list's kvxBlockIndexInfo_updateInfo(nullptr, info) to
//   header->kvxBlockIndexInfo_updateInfo(nullptr, info);
#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxPriceView.h"

class kvxBlockIndexInfo : public kvxPriceView {
 public:
  explicit kvxBlockIndexInfo(const cg::Rect& frame = cg::Rect());
  ~kvxBlockIndexInfo() override;
  std::string className() const override { return "kvxBlockIndexInfo"; }

  void initdata() override;
  // The reset state: every text "--" except the name, balance colours.
  void intdata();
  // info: [title cells, block row cells, kind, rising, falling, unchanged] (see the host
  // delegate); a short or uneven array only resets the texts and colours.
  void kvxBlockIndexInfo_updateInfo(ui::View* sender, const ns::Array& info);

  void drawRect(const cg::Rect& rect) override;
  void drawDataNormal(cg::Context& ctx, const cg::Rect& rect);
  void drawFundflows(cg::Context& ctx, const cg::Rect& rect);
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

  std::string nsNewPrice, nsRatio, nsRange, nsChangeValue, nsOpenPrice, nsMaxPrice, nsMinPrice, nsClosePrice;
  std::string nsStockName, nsStockCode, nsUpStocks, nsDownStocks, nsDrawStocks;
  std::string nsFundflowTitle, nsFundflowValue;
  cg::Color clNewPriceColor, clOpenColor, clMaxColor, clMinColor, clFundValue;
  int32_t nStockType = 0;
  int64_t kvxBlockType = 0;
  ns::Array pArrayValue;
  bool hasArrayValue = false;
};
