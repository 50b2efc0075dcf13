#pragma once
// The treasury reverse repo screen: the ordinary order form configured to lend only. Every
// request is a buy ("Direction" "B", "PriceType" "0"), the quote asks the sell side
// ("BuySell" "1"), the button lends now, the maximum is what can be lent ("可借:%@"), prices
// step by 0.001 with three decimals until the stock information says otherwise, and the order
// (110) with its share offer is the form's own. The screen hosts one form under its title.
//
//   auto vc = std::make_shared<kvxGuoZhaiTradeViewController>();
//   vc->setNMsgType(12352);
//   vc->CurStockCode = "204001";
//   nav->pushViewController(vc, true);
#include <memory>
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
  void setNMsgType(int64_t type);
  void ClearData() override;

 protected:
  kvxGuoZhaiTradeView() = default;
  void build() override;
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
