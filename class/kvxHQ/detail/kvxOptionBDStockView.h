#pragma once
// The strip of an option's underlying security. setOptionContactCode asks the quote server
// for the underlying of a new contract code (function 20413 with "Reqno" and "StockCode").
// The underlying, once known (setUnderlying), becomes the strip's security, is handed to the
// delegate by name ("kvxSetOptionBDStock:") and is named on the strip.
//
// Main thread only; answers arrive on the main queue.
//
//   auto bd = kvxHqBaseView::create<kvxOptionBDStockView>(cg::Rect(4, 175, 367, 18));
//   bd->setKvxdelegate(header);
//   bd->onSetViewRequest(true);
//   bd->setOptionContactCode("10000001");
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class kvxOptionBDStockView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxOptionBDStockView"; }

  void initdata() override;
  void layoutSubviews() override;
  // A code other than the last one asks for its underlying.
  void setOptionContactCode(const std::string& code);
  const std::string& optionContactCode() const { return nsOptionCode_; }
  void onRequestData(bool show) override;
  void setUnderlying(const kvxStockInfoPtr& underlying);

  ui::LabelPtr pLabelTxt;

 private:
  std::string nsOptionCode_;
};
