#pragma once
// The strip of an option's underlying security. setOptionContactCode asks the quote server
// once per new contract code for the contract's underlying (function 20413). The underlying
// found becomes the strip's security (setPStockInfo): it is handed to the delegate by name
// ("kvxSetOptionBDStock:") and its quote (function 60) is asked for at once while requesting
// is on, and again on every refresh of the quote channel. The quote shows the underlying's
// name on the left ("标的物 : name") and its price, change and change in percent on the right,
// coloured by the change's sign.
//
// Main thread only; answers arrive on the main queue.
//
//   auto bd = kvxHqBaseView::create<kvxOptionBDStockView>(cg::Rect(4, 175, 367, 20));
//   bd->setKvxdelegate(header);
//   bd->onSetViewRequest(true);
//   bd->setOptionContactCode("10000001");
#include <cstdint>
#include <memory>
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class kvxOptionBDStockView : public kvxHqBaseView {
 public:
  // The fixed request number of the underlying request.
  static constexpr int32_t kUnderlyingReqno = 10240;
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxOptionBDStockView"; }

  void initdata() override;
  void layoutSubviews() override;
  // A code other than the last one (ignoring case) asks for its underlying; empty: nothing.
  void setOptionContactCode(const std::string& code);
  const std::string& optionContactCode() const { return nsOptionCode_; }
  // The refresh: the underlying's quote, once the underlying is known.
  void onRequestData(bool show) override;
  // Takes the underlying, asks for its quote while requesting is on and tells the delegate.
  void setPStockInfo(const kvxStockInfoPtr& underlying);
  void setUnderlying(const kvxStockInfoPtr& underlying) { setPStockInfo(underlying); }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  ui::ButtonPtr pBackView;
  ui::LabelPtr pLabelTxt, pLabelTxtEx;

 private:
  void requestUnderlying();
  void requestQuote(bool show);
  void takeUnderlyingRows(kvxNewMSParse& answer);
  void takeQuote(const kvxNewMSParse& answer);
  std::string nsOptionCode_;
};
