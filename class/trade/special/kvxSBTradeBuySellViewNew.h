#pragma once
// The transfer-system priced order form: the order-form core configured for the ordinary
// account with "tokentype" "0": stock information 5061, quote 33, maximum 150/151, order 178
// with "PriceType" "a" (limit, 13010/13011) or "b" (fixed price, 13014/13015). It offers no
// price types: the third row shows the security's transfer type from 5124 (fixed request
// number 10240, the last row wins, errors silent). Clearing tells the host the order type
// (setFuctionID:) so its buy and sell tabs keep the same one. Every order needs a price above
// 0, and the confirmation shows its warnings on both sides.
//
// Promises: main queue only, as the core; an order is sent once, as in the core.
//
//   auto form = kvxSBTradeBuySellViewNew::make();
//   form->setNMsgType(13014);              // fixed-price buy
//   host->addSubview(form);
//   form->setFrame(bounds);
//   form->onSetViewRequest(true);
//   form->setStockCode("430001");
#include <cstdint>
#include <memory>
#include <string>

#include "kvxStockBuySellViewNew.h"

class kvxSBTradeBuySellViewNew : public kvxStockBuySellViewNew {
 public:
  static constexpr int32_t kTransTypeReqno = 10240;
  static std::shared_ptr<kvxSBTradeBuySellViewNew> make();
  std::string className() const override { return "kvxSBTradeBuySellViewNew"; }

  static bool IsBuyType(int64_t msg) { return msg == 13010 || msg == 13014; }
  // "PriceType" of an order type: "a", "b" or "0".
  static std::string PriceTypeOf(int64_t msg);

  void setNMsgType(int64_t type) override;
  void ClearData() override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void InquireContactType();
  // The order type: the data value of the hidden order-type list (1002).
  int64_t orderType() const;
  std::shared_ptr<kvxUIDroplistView> pWTMsgList;

 protected:
  kvxSBTradeBuySellViewNew() = default;
  void build() override;
  void kvxAddRequestFields(const std::string& function, ns::Dictionary& request) override;
  bool usesPriceTypes() const override { return false; }
  int64_t orderKind() const override { return orderType(); }
  std::string confirmationText(const kvxOrderConfirmation& c) const override;
  std::string confirmationTitle() const override;
  std::vector<std::string> confirmationButtons() const override;
  std::string pageAddress(bool withdraw) const override;

 private:
  void showType();
};

void kvxRegisterSpecialTradeScreens();
