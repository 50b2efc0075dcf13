#pragma once
// A scrollable list of twenty level rows, the ten best asks ("卖10" .. "卖1") above the ten
// best bids ("买1" .. "买10"), each with the host's ready texts (title, price, volume), and
// between them a thin two-coloured divider showing the bid share of the listed volume. It
// opens at "卖5". A tap on a row's price hands the price text to the delegate as
// "clickPriceViewGetPrice:". It formats nothing and requests nothing. Main thread only.
//
//   auto list = kvxHqBaseView::create<kvxLevel2BuysellTenPriceView>();
//   list->setKvxdelegate(orderForm);       // answers "clickPriceViewGetPrice:" by selector
//   list->setFrame(cg::Rect(0, 0, 160, 300));
//   list->updataPriceDataArray(rows);      // {"buysellKey", "priceKey", "kvxColor", "AmountKey"}
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"

class kvxLevel2BuysellTenPriceView;

class kvxLevel2BuysellTenPriceViewCell : public ui::View {
 public:
  using ui::View::View;
  std::string className() const override { return "kvxLevel2BuysellTenPriceViewCell"; }
  void setFrame(const cg::Rect& frame) override;
  // Creates what is missing, lays the three parts out in thirds and shows "--".
  void addSubView();
  // A null row changes nothing.
  void upDataPriceValue(const ns::Value& row);
  void clearData();
  void OnPriceClick();

  std::shared_ptr<ui::Label> buysellKey, amountKey;
  std::shared_ptr<ui::Button> priceKey;
  std::weak_ptr<kvxLevel2BuysellTenPriceView> kvxdelegate;
};

class kvxLevel2BuysellTenPriceView : public kvxHqBaseView {
 public:
  static constexpr int64_t kLineTag = 2457, kBidBarTag = 4369, kAskBarTag = 8738, kCellTag = 2184;
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxLevel2BuysellTenPriceView"; }
  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void setCellHeight(int64_t h);
  void setScrollViewContextSize();
  void loadScrollViewCell();
  void updataPriceDataArray(const ns::Array& rows);
  void clearData();
  void kvxShowBuySellAmount(double bid, double sell);
  void clickSelfWithLabelText(const std::string& text);
  std::shared_ptr<ui::View> getLineView() const { return lineView; }
  kvxLevel2BuysellTenPriceViewCell* cellAt(int64_t i) const;

  static ns::Array defaultRows();

  ns::Array dataArray;
  int64_t cellHeight = 0;
  std::shared_ptr<ui::ScrollView> pScrollView;
  std::shared_ptr<ui::View> lineView;

 private:
  double rowHeight() const { return cellHeight > 0 ? static_cast<double>(cellHeight) : 22; }
  ui::View* bar(int64_t tag, const cg::Color& color);
};
