#pragma once
// The Hong Kong trading-status strip: in a cooling-off period of the volatility control
// mechanism or in the closing auction, an icon and one line with the period, the reference
// price and the permitted price band, centred together. The detail screen passes it each
// new price record (the auction state is read from the strip's own copy) and display
// dictionary, and decides when it shows.
//
// Main thread only; the record copy is owned by the strip.
//
//   auto strip = kvxHqBaseView::create<kvxHKStatusView>(cg::Rect(0, 64, 375, 24));
//   strip->setStockInfo(stock, false);
//   strip->setTNewPriceData(&record);
//   strip->UpDateContent(*KVXPriceData::dealNewPriceData(&record, stock));
#include <memory>
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class kvxHKStatusView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxHKStatusView"; }

  void initdata() override;
  // Zero-fills the copy, then copies the record (nothing more for nullptr).
  void setTNewPriceData(const TNewPriceData* record);
  const TNewPriceData& record() const { return *record_; }
  void layoutSubviews() override;
  // Composes the line from the dictionary; a dictionary of another security is ignored.
  void UpDateContent(const ns::Dictionary& quote);

  ui::ImageViewPtr imgView;
  ui::LabelPtr labelInfo;

 private:
  void placeForLine();
  std::unique_ptr<TNewPriceData> record_;
};
