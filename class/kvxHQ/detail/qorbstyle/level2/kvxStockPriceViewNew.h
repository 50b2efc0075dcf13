#pragma once
// The compact order book of the detail screen's side panel: the best asks (left column) and
// bids (right), each row with title, price, lots and a volume bar, optionally under an
// ask/bid ratio strip. Five levels for most securities, one for US ones, the account's HK
// quote level for Hong Kong ones. It requests nothing: the host hands it the chart view that
// has new records (UpdateData) and it copies them. Main thread only.
//
//   auto book = kvxHqBaseView::create<kvxStockPriceViewNew>(cg::Rect(0, 0, 375, 180));
//   book->pStockInfo = stock;
//   book->UpdateData(*chart);          // a kvxTrendView, kvxHoriTrendView or kvxTechView
#include <functional>
#include <string>

#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"

class kvxStockPriceViewNew : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxStockPriceViewNew"; }
  void initdata() override;

  // From a minute, landscape minute or K-line chart: both records cleared, then copied.
  // Any other sender keeps them. Always marks the panel for redraw.
  void UpdateData(ui::View& sender);
  void setTPriceData(const void* data, int32_t nLen);
  void setTPriceDataEx(const void* data, int32_t nLen);
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  const TNewPriceData& priceData() const { return price_; }

  void drawRect(const cg::Rect& rect) override;
  void drawPrice(cg::Context& ctx, const cg::Rect& rect);
  void drawPriceHK(cg::Context& ctx, const cg::Rect& rect);
  // Every volume bar goes through here.
  void drawLinerect(cg::Context& ctx, const cg::Rect& rect, const cg::Color& color);

 private:
  void drawBook(cg::Context& ctx, const cg::Rect& rect, bool hk);
  TNewPriceData price_{};
  TNewPriceDataEx priceEx_{};
};
