#pragma once
// The option forms that start from a held contract: closing a position (17611 buy to close,
// 17613 sell to close, 17617 covered close) and exercising (17618, 17619). Both specialise the
// option order form and keep its panel, steppers, keys, money tip, order types, quote,
// confirmation, captured order and paged area; they differ in how the contract is chosen (a
// list of held contracts, 5411 or 5456, or an 8-character code) and in the fields of the
// quantity and order requests. A close form's button, direction, covered flag, quote side and
// holdings side are its number's row's (class/trade/base/kvxTradeKindRoutes.cpp). Main queue
// only.
//
//   auto close = kvxOptionOpenView::make<kvxOptionPositionView>();
//   close->setNMsgType(17613);
//   host->addSubview(close);
//   close->setFrame(bounds);
//   close->setStockCode("10001150");   // contract information, quote, closable quantity
#include <memory>
#include <string>

#include "kvxOptionOpenView.h"

class kvxOptionPositionView : public kvxOptionOpenView {
 public:
  std::string className() const override { return "kvxOptionPositionView"; }
  void setNMsgType(int64_t type) override;
  void setStockCode(const std::string& code) override;
  void ClearData() override;
  void ClearDataWithOutCode() override;

  // The held contracts (5411; 5456 for the exercise form).
  virtual void InquireChicangContactData();
  // The contract information of the code (5402 on the quote counter).
  void OnRefresh() override;
  void OnSendBuySellData() override;

  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& list) override;
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;

  std::string orderButtonTitle() const override;
  std::string codeListProperty() const override;
  std::string orderDirection() const override;
  std::string orderOCType() const override { return "C"; }
  std::string coveredFlag() const override;
  std::string quoteBuySell() const override;
  bool busyRingForOrder() const override { return false; }
  bool busyRingForUsable() const override { return false; }
  bool reAskUsableOnPriceChange() const override { return false; }
  double tipMinimumPrice() const override { return 0.00001; }
  void fillUsableRequest(ns::Dictionary& d) override;
  void dealInfoAnswer(kvxNewMSParse& a) override;
  bool dealOtherAnswer(int32_t action, kvxNewMSParse& a) override;
  void dealUsable(kvxNewMSParse& a) override;
  // "optionside" of the holdings request; "" for numbers that send none.
  std::string optionSide() const;

  // The exercise price (exercise form only).
  std::string nsXQPrice;

 protected:
  void build() override;
  void layoutControls() override;
  void dealHoldings(kvxNewMSParse& a);
  void takeContract(const std::string& code, const std::string& name, const std::string& accountType,
                    const std::string& unit, int32_t outOfPrice);
  friend class kvxOptionOpenView;
};

class kvxOptionExerciseView : public kvxOptionPositionView {
 public:
  std::string className() const override { return "kvxOptionExerciseView"; }
  void setNMsgType(int64_t type) override;
  void InquireChicangContactData() override;
  void ClearDataWithOutCode() override;
  void OnSendBuySellData() override;
  // Taps on the panel leave the price: it is the exercise price.
  void OnPanelTag(int64_t, const std::string&) override {}
  std::string orderButtonTitle() const override { return "行权"; }
  std::string codeListProperty() const override;
  std::string orderDirection() const override { return "S"; }
  std::string orderOCType() const override { return "X"; }
  std::string coveredFlag() const override { return "0"; }
  std::string quoteBuySell() const override { return "1"; }
  void fillUsableRequest(ns::Dictionary& d) override;
  void fillOrderRequest(ns::Dictionary& d) override;
  void dealInfoAnswer(kvxNewMSParse& a) override;
  void dealUsable(kvxNewMSParse& a) override;
  std::string confirmationText(const std::string& account, const std::string& price, const std::string& volume,
                               bool limit) const override;
  std::string confirmationWarning() const override;

  // The underlying's price the contract answer gave ("" when none): an exercise of a call
  // above it or a put below it loses the difference, and the confirmation says so.
  std::string nsUnderlyingPrice;
  bool outOfTheMoney() const;
  // The contract's exercise day (yyyyMMdd, "" when the answer gave none): told beside the
  // maximum (none outside that day's hours, the server says) and in the confirmation.
  std::string nsXQDate;
  static std::string exerciseDayText(const std::string& yyyymmdd);

 protected:
  void build() override;
  void layoutControls() override;
  // "行权价格" in front of the exercise price, which has no steps.
  std::shared_ptr<ui::Label> lbXQPriceTitle;
};

class kvxOptionPositionViewController : public kvxOptionOpenViewController {
 public:
  std::string className() const override { return "kvxOptionPositionViewController"; }
  std::shared_ptr<kvxOptionOpenView> makeForm() const override;
  std::string formStockCode() const override;
};

class kvxOptionExerciseViewController : public kvxOptionOpenViewController {
 public:
  std::string className() const override { return "kvxOptionExerciseViewController"; }
  std::shared_ptr<kvxOptionOpenView> makeForm() const override;
  std::string formStockCode() const override;
};

// The router makes the close and exercise screens by name.
void kvxRegisterOptionPositionForms();
