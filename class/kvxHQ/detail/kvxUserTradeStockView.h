#pragma once
// The holding strip under the detail header: for a security the user holds in the current
// trade login, the quantity, the cost price and the profit or loss at the latest price, with
// a refresh button that asks the trade server for the holdings again (function 117 through
// the start-up data object).
//
// A quote view that sends no request of its own: the values come from the holdings of the
// trade login and the shared display dictionary. Main thread only. It observes
// "kvxRefreshTradeData" from initdata until it goes away.
//
//   auto strip = kvxHqBaseView::create<kvxUserTradeStockView>(cg::Rect(5, 175, 365, 20));
//   strip->setStockInfo(stock, false);
//   strip->updateContent();          // after KVXPriceData::setStockDic
#include <memory>
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class kvxUserTradeStockView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  ~kvxUserTradeStockView() override;
  std::string className() const override { return "kvxUserTradeStockView"; }

  void initdata() override;
  void layoutSubviews() override;
  // Ignored for an empty or null rectangle.
  void setFrame(const cg::Rect& frame) override;
  // The holdings of the current trade login again; nothing before the start-up data object.
  void OnRefreshData();
  // Takes the latest price of the shared quote, then DealWithData.
  void updateContent();
  // Fills the values from the holding record of the security; nothing when it is not held.
  void DealWithData();

  ui::ButtonPtr pBtnRefresh, btnRefresh;
  ui::LabelPtr lbCCTitle, lbCCValue, lbCBTitle, lbCBValue, lbYKTitle, lbYKValue;
  double fNewPrice = 0;

 protected:
  void ensureParts();
  // Frames the parts in the bounds (built by then).
  virtual void layoutParts();
};

// The position row of the newer detail header: the same values and refresh, its columns
// spaced by the title width.
class kvxUserTradeStockViewNew : public kvxUserTradeStockView {
 public:
  using kvxUserTradeStockView::kvxUserTradeStockView;
  std::string className() const override { return "kvxUserTradeStockViewNew"; }

 protected:
  void layoutParts() override;
};
