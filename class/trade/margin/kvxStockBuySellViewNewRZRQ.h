#pragma once
// The credit account's buy and sell form: the order-form core configured for the credit
// functions (5061, 33, 428/429, 400 or 422, today's orders 404) with "tokentype" "1" and the
// "CREDITTYPE" of the trade kind. The message type chooses the side and the trade kind
// (collateral or financed buy, collateral or short sell); the trade kind lives in a hidden
// list (1002) whose changes tell the host its new function id. A short sell offers only the
// limit order. The confirmation carries the kind's function title and its first button
// "买入"/"卖出"; a blocked delisting stock only shows its notice, titled "退市提醒".
//
// Promises: main queue only, as the core; an order is sent once, as in the core.
//
//   auto form = kvxStockBuySellViewNewRZRQ::make();
//   form->setNMsgType(15012);              // financed buy
//   host->addSubview(form);
//   form->setFrame(bounds);
//   form->onSetViewRequest(true);
//   form->setStockCode("600000");
#include <cstdint>
#include <memory>
#include <string>

#include "kvxGroupRadioView.h"
#include "kvxStockBuySellViewNew.h"

class kvxStockBuySellViewNewRZRQ : public kvxStockBuySellViewNew, public kvxGroupRadioViewDelegate {
 public:
  static std::shared_ptr<kvxStockBuySellViewNewRZRQ> make();
  std::string className() const override { return "kvxStockBuySellViewNewRZRQ"; }

  // Side and trade kind by message type.
  static bool BuyFlagOf(int64_t msgType);
  static int64_t TradeKindOf(int64_t msgType);
  // "CREDITTYPE" of a trade kind; "" for none.
  static std::string CreditTypeOf(int64_t kind);
  static bool IsBuySideKind(int64_t kind) { return kind == 15012 || kind == 3924; }
  // The quick-quantity radio group's quantity for an item (0 all, 1 half, 2 third) and its
  // check state, from the maximum text; nullopt for an index it does not know.
  static std::optional<std::string> RadioQuantity(int64_t index, const std::string& maximum, bool buySide, bool checked);

  void setNMsgType(int64_t type) override;
  void goBuySell() override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  // A variant may attach a radio group (pRadioView); the form makes none.
  void kvxGroupRadioView_selectAtIndex(kvxGroupRadioView& group, int64_t index, bool state) override;
  std::shared_ptr<kvxGroupRadioView> pRadioView;

  // The trade kind of the hidden list (its selected data value).
  int64_t tradeKind() const;
  std::shared_ptr<kvxUIDroplistView> pWTMsgList;

 protected:
  kvxStockBuySellViewNewRZRQ() = default;
  void build() override;
  void kvxAddRequestFields(const std::string& function, ns::Dictionary& request) override;
  bool isPriceSensitive() const override;
  kvxOrderPriceTypes priceTypesFor(const std::string& accountType) const override;
  std::string orderFunctionNow() const override;
  bool isOrderFunction(const std::string& function) const override;
  int64_t orderKind() const override { return tradeKind(); }
  std::string confirmationText(const kvxOrderConfirmation& c) const override;
  std::string confirmationTitle() const override;
  std::vector<std::string> confirmationButtons() const override;
  std::string pageAddress(bool withdraw) const override;

 private:
  void showKind();
  int64_t kind_ = 15010;
};

// The credit forms and screens by name (the trade home and the router make them).
void kvxRegisterCreditOrderForms();
