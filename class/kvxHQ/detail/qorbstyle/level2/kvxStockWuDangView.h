#pragma once
// The order-book page of the pop-up side panel: a scrollable pane with five levels a side,
// or for a Hong Kong security as many as the account's HK quote level allows (ten in a pane
// taller than the panel that keeps its scroll position across refreshes; fewer levels are
// padded with empty rows to five). Only the detail page's chart panel (KVXTimeTechView)
// feeds it. Main thread only.
//
//   auto page = kvxHqBaseView::create<kvxStockWuDangView>(cg::Rect(0, 0, 375, 200));
//   page->setPStockInfo(stock);
//   page->UpdateData(*chartPanel);
#include <functional>
#include <memory>
#include <string>

#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"
#include "ui/ScrollView.h"

// The drawing view inside the pane.
class kvxStockWuDangScrollView : public ui::View {
 public:
  using ui::View::View;
  std::string className() const override { return "kvxStockWuDangScrollView"; }
  void setTPriceData(const void* data, int32_t nLen);
  void setTPriceDataEx(const void* data, int32_t nLen);
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  void drawRect(const cg::Rect& rect) override;
  void drawBook(cg::Context& ctx, const cg::Rect& rect);
  void drawLinerect(cg::Context& ctx, const cg::Rect& rect, const cg::Color& color);
  const TNewPriceData& priceData() const { return price_; }

  kvxStockInfoPtr pStockInfo;
  int64_t nAmount = 100;

 private:
  TNewPriceData price_{};
  TNewPriceDataEx priceEx_{};
};

class kvxStockWuDangView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxStockWuDangView"; }
  void initdata() override;
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  // Only a KVXTimeTechView sender is taken.
  void UpdateData(ui::View& sender);

  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<kvxStockWuDangScrollView> pScrollView;
};
