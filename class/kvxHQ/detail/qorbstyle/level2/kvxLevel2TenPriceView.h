#pragma once
// The level-2 book of the detail screen: ten ask and ten bid levels (five when collapsed)
// drawn by kvxLevel2ShiDangView, with the totals row (average price and total volume of all
// pending asks, "总卖", and bids, "总买") and the "收缩十档"/"展开十档" control underneath.
// Collapsing or expanding moves the totals row by five rows and posts
// "kvxLevel2TenPriceShowOrHidden" with the shift (a double); a layout taller than 200 points
// for a level-2 security opens the book again. Fed by the host through UpdateData with the
// chart view that has new records. Main thread only.
//
//   auto ten = kvxHqBaseView::create<kvxLevel2TenPriceView>();
//   ten->setPStockInfo(stock);
//   ten->setFrame(cg::Rect(0, 0, 375, 330));
//   ten->UpdateData(*chartPanel);
#include <memory>
#include <string>

#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"
#include "ui/Controls.h"

inline constexpr const char* kvxLevel2TenPriceShowOrHidden = "kvxLevel2TenPriceShowOrHidden";

class kvxLevel2ShiDangView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxLevel2ShiDangView"; }
  void initdata() override;
  void setTPriceData(const void* data, int32_t nLen);
  void setTPriceDataEx(const void* data, int32_t nLen);
  bool bVerticalOpen() const { return bVerticalOpen_; }
  void setBVerticalOpen(bool on) { bVerticalOpen_ = on; }
  void drawRect(const cg::Rect& rect) override;
  // Nothing for a rect of width 0.
  void drawBook(cg::Context& ctx, const cg::Rect& rect);
  void drawLinerect(cg::Context& ctx, const cg::Rect& rect, const cg::Color& color);
  int64_t nAmount = 100;

 private:
  TNewPriceData price_{};
  TNewPriceDataEx priceEx_{};
  bool bVerticalOpen_ = true;
};

class kvxLevel2TenPriceView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxLevel2TenPriceView"; }
  void initdata() override;
  void UpdateData(ui::View& sender);
  void setTPriceData(const void* data, int32_t nLen);
  void setTPriceDataEx(const void* data, int32_t nLen);
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setBFullShow(bool on) { bFullShow = on; }
  void setFrame(const cg::Rect& frame) override;
  void OnHiddenTen();

  std::shared_ptr<kvxLevel2ShiDangView> shiDangView;
  std::shared_ptr<ui::View> backView, sepLine;
  std::shared_ptr<ui::Label> labelTotalBuyTitle, labelTotalBuyPrice, labelTotalBuyAmount;
  std::shared_ptr<ui::Label> labelTotalSellTitle, labelTotalSellPrice, labelTotalSellAmount;
  std::shared_ptr<ui::Button> btnHiddenTen;
  std::shared_ptr<ui::Label> lblHiddenTen;
  bool bFullShow = false;
  double fLineHeight = 0;

 private:
  void layoutTotals(double W, double a);
  TNewPriceData price_{};
  TNewPriceDataEx priceEx_{};
};
