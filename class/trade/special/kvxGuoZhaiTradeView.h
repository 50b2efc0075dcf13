#pragma once
// The treasury reverse repo screen: the ordinary order form configured to lend only. Every
// request is a buy ("Direction" "B", "PriceType" "0"), the quote asks the sell side
// ("BuySell" "1"), the button lends now, the maximum is what can be lent ("可借:%@"), prices
// step by 0.001 with three decimals until the stock information says otherwise, and the order
// (110) with its share offer is the form's own. Under the order button three rows tell what
// a loan brings: the actual annualised yield (the price less the fee over the term), the
// expected income (interest less fee) and the fee, from the code's term ("RepoDaysIndex") and
// fee rate ("FeeRateIndex") of the stock information; "--" until price, quantity and both
// are known. Each unit lent is 100 yuan of face value. The screen hosts one form under its
// title.
//
//   auto vc = std::make_shared<kvxGuoZhaiTradeViewController>();
//   vc->setNMsgType(12352);
//   vc->CurStockCode = "204001";
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxStockBuySellViewNew.h"

class kvxGuoZhaiTradeView : public kvxStockBuySellViewNew {
 public:
  static std::shared_ptr<kvxGuoZhaiTradeView> make();
  std::string className() const override { return "kvxGuoZhaiTradeView"; }
  // The lending configuration of the order form.
  static kvxOrderFormConfig LendConfig();

  // Whatever the number, the form buys (lends).
  void setNMsgType(int64_t type) override;
  void ClearData() override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void OnButtonClick(kvxUIButton& button) override;

  // What the three rows show for a price (yield in percent), a quantity, a term in days and a
  // fee rate; "--" where an input is missing or not a number.
  struct RepoReturn {
    std::string yield = "--", income = "--", fee = "--";
  };
  static RepoReturn kvxRepoReturn(const std::string& price, const std::string& quantity, const std::string& days,
                                  const std::string& feeRate);
  // Rewrites the three rows from the form's price and quantity.
  void refreshRepoRows();
  // The money a loan of the quantity takes from the account (units × 100 yuan): the price is
  // a yield, not money.
  std::string moneyTipAmount(const std::string& quantity) const override;
  // A loan goes in whole buy units (张): any other quantity is told before the confirmation.
  bool checkBeforeConfirm() override;

  std::shared_ptr<ui::Label> pLabelSYTitle, pLabelSYValue, pLabelYQSYTitle, pLabelYQSYValue, pLabelSXFTitle,
      pLabelSXFValue;
  // The current code's term and fee rate from its stock information; "" until known.
  std::string nsRepoDays, nsFeeRate;

 protected:
  kvxGuoZhaiTradeView() = default;
  void build() override;
  void layoutControls() override;
};

class kvxGuoZhaiTradeViewController : public KVXUIBaseViewController, public kvxBaseTradeViewDelegate {
 public:
  std::string className() const override { return "kvxGuoZhaiTradeViewController"; }
  void viewDidLoad() override;
  void LoadLayoutView() override;

  std::shared_ptr<kvxGuoZhaiTradeView> kvxTradeView;
  std::string CurStockCode;
};

void kvxRegisterGuoZhaiTradeScreen();
