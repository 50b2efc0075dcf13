#pragma once
// The credit repay forms and their host. Both configure the order-form core:
//   kvxRZRQBuyReturnView   buy securities to return borrowed ones ("CREDITTYPE" 5, Z5 for
//                          15054; contracts 418, or 473 with "query_mode"; order 400 or 466);
//   kvxRZRQSellReturnView  sell to repay financing ("CREDITTYPE" 6, Z6 for 15055; holdings
//                          403, contracts 417 or 471; order 400 or 466).
// A return method list (1003) above the code chooses automatic or specified-contract
// repayment; a change clears the form and moves the order button beside (or over) the
// contract field (1002) in 0.5 s. The code list (2000, an editable drop list whose field is
// the core's code field) offers the contracts' or holdings' codes. Lists ask with the fixed request number 10240; answers
// are handled while the confirmation is open, and the order sends what the box showed
// (account, type, price, quantity and contract taken when it opened).
//
// The host kvxRZRQBuySellReturnViewController shows the form of its message type (15014 and
// 3926 buy-to-return, any other sell-to-repay) under a title with the credit user line, and
// is re-used through OnRequestData.
//
//   auto vc = std::make_shared<kvxRZRQBuySellReturnViewController>();
//   vc->setNMsgType(15015);
//   nav->pushViewController(vc, true);     // LoadLayoutView builds the sell-to-repay form
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxStockBuySellViewNew.h"

class kvxRZRQReturnView : public kvxStockBuySellViewNew {
 public:
  static constexpr int32_t kListReqno = 10240;
  std::string className() const override { return "kvxRZRQReturnView"; }

  void setNMsgType(int64_t type) override;
  void ClearData() override;
  void ClearDataWithOutCode() override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& list) override;

  // The method: 0 automatic, 1 specified contract.
  int64_t returnMethod() const;
  void setReturnMethod(int64_t method, bool animated = true);
  // Contract queries (buy form: the code list; sell form: the contract list) and holdings.
  void InquireContactData();
  void InquireChicangData();
  // The contract number the order would carry now ("" in the automatic method).
  std::string contractNumber() const;
  // The function numbers and credit type of the message type.
  std::string creditType() const;
  std::string contractFunction() const;

  std::shared_ptr<kvxUIDroplistView> pReturnTypeList, pStockCodeList, pWTMsgList;
  const std::string& sentContract() const { return contract_; }

 protected:
  explicit kvxRZRQReturnView(bool buy) : buyForm_(buy) {}
  void build() override;
  void layoutControls() override;
  int layoutExtraRows() const override { return 1; }
  void kvxAddRequestFields(const std::string& function, ns::Dictionary& request) override;
  void kvxAddQuoteFields(ns::Dictionary& request) override;
  bool isPriceSensitive() const override { return buyForm_; }
  std::string orderFunctionNow() const override;
  bool isOrderFunction(const std::string& function) const override;
  bool checkBeforeConfirm() override;
  std::string confirmationText(const kvxOrderConfirmation& c) const override;
  std::string confirmationTitle() const override;
  std::vector<std::string> confirmationButtons() const override;
  std::string pageAddress(bool withdraw) const override;
  bool dropsAnswersWhileConfirming() const override { return false; }

 private:
  void DealViewShow(bool animated);
  void dealContracts(kvxNewMSParse& a);
  void dealHoldings(kvxNewMSParse& a);
  bool buyForm_;
  bool widened_ = false;  // the button's title font grows with the first method change
  std::string contract_;  // the contract the open confirmation carries
};

class kvxRZRQBuyReturnView : public kvxRZRQReturnView {
 public:
  static std::shared_ptr<kvxRZRQBuyReturnView> make();
  std::string className() const override { return "kvxRZRQBuyReturnView"; }

 private:
  kvxRZRQBuyReturnView() : kvxRZRQReturnView(true) {}
};

class kvxRZRQSellReturnView : public kvxRZRQReturnView {
 public:
  static std::shared_ptr<kvxRZRQSellReturnView> make();
  std::string className() const override { return "kvxRZRQSellReturnView"; }

 private:
  kvxRZRQSellReturnView() : kvxRZRQReturnView(false) {}
};

class kvxRZRQBuySellReturnViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxRZRQBuySellReturnViewController"; }
  static bool IsBuyReturnType(int64_t msg) { return msg == 15014 || msg == 3926; }
  void LoadLayoutView() override;
  void OnRequestData(int64_t msgType);
  // The form on show (the one of the message type).
  std::shared_ptr<kvxRZRQReturnView> currentForm() const;

  std::string CurStockCode;
  std::shared_ptr<kvxRZRQBuyReturnView> pRZRQBuyView;
  std::shared_ptr<kvxRZRQSellReturnView> pRZRQSellView;

 private:
  void handTo(kvxRZRQReturnView& form, bool created);
};

void kvxRegisterCreditReturnScreens();
