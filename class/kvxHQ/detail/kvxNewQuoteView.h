#pragma once
// A two-column grid of configured quote fields, title and value per cell, filled from the
// shared display dictionary. Key entries are dictionaries {"keyname": display key, "name":
// title}; the title "Stock_IndustryName" asks for the industry name itself as title. Title
// buttons carry tag 4661 + 10 i, value buttons 4662 + 1000 i. A tap on either tells the
// delegate "OnTap:" by name.
//
// Main thread only; sends no request.
//
//   auto grid = kvxHqBaseView::create<kvxNewQuoteView>(cg::Rect(0, 80, 375, 100));
//   grid->setAyKeys(keys);
//   grid->setPStockInfo(stock);
//   grid->updateContent();
#include <memory>
#include <string>

#include "kvxHqBaseView.h"

class kvxNewQuoteView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxNewQuoteView"; }

  void layoutSubviews() override;
  void initViews();
  void setAyKeys(const ns::Array& keys);
  const ns::Array& ayKeys() const { return ayKeys_; }
  // Ignored for nullptr; a security of another kind rebuilds the buttons.
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void updateContent();
  void OnTap();

 private:
  ns::Array ayKeys_;
};
