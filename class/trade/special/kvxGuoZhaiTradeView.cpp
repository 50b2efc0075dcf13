#include "kvxGuoZhaiTradeView.h"

#include "KVXUIBaseTitleView.h"
#include "foundation/Text.h"
#include "kvxSelector.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"

kvxOrderFormConfig kvxGuoZhaiTradeView::LendConfig() {
  kvxOrderFormConfig c;
  c.buyTitle = "立即借出";
  c.buyWord = "借出";  // the confirmation asks to lend, not to buy
  c.buyCanWord = "可借";
  c.quoteBuySell = "1";
  c.confirmMark = "？";
  c.limitOnly = true;
  return c;
}

std::shared_ptr<kvxGuoZhaiTradeView> kvxGuoZhaiTradeView::make() {
  auto form = std::shared_ptr<kvxGuoZhaiTradeView>(new kvxGuoZhaiTradeView());
  form->initForm(LendConfig());
  form->ClearData();
  return form;
}

void kvxGuoZhaiTradeView::setNMsgType(int64_t type) {
  kvxStockBuySellViewNew::setNMsgType(type);
  bBuyFlag = true;
}

void kvxGuoZhaiTradeView::build() {
  kvxStockBuySellViewNew::build();
  // Repo prices are yields with three decimals.
  for (auto& l : {pLabelPriceDel, pLabelPriceAdd})
    if (l) l->setText(steps.stepLabel());
  for (auto& l : {pLabelAmountDel, pLabelAmountAdd})
    if (l) l->setText(steps.amountLabel());
}

void kvxGuoZhaiTradeView::ClearData() {
  kvxStockBuySellViewNew::ClearData();
  steps.priceStep = "0.001";
  steps.nDotValid = 3;
  steps.amountStep = "1000";
  steps.nAmountDotValid = 0;
  for (auto& l : {pLabelPriceDel, pLabelPriceAdd})
    if (l) l->setText("0.001");
  for (auto& l : {pLabelAmountDel, pLabelAmountAdd})
    if (l) l->setText("1000");
}

void kvxGuoZhaiTradeViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxGuoZhaiTradeViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  onSetKvxTitleView(nsTitle().empty() ? std::string("国债逆回购") : nsTitle(), 1);
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  cg::Rect frame(0, titleH, bounds.size.width, std::max(0.0, bounds.size.height - titleH));
  if (!kvxTradeView) {
    kvxTradeView = kvxGuoZhaiTradeView::make();
    kvxTradeView->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    kvxTradeView->setNMsgType(nMsgType());
    kvxTradeView->dictOption = dictOption();
    base->addSubview(kvxTradeView);
    kvxTradeView->setFrame(frame);
    const ns::Dictionary& o = dictOption();
    const ns::Value* acc = o.find("wtaccount");
    const ns::Value* type = o.find("wtaccounttype");
    if (acc || type) kvxTradeView->setWTAccount(acc ? acc->stringValue() : "", type ? type->stringValue() : "");
    kvxTradeView->onSetViewRequest(true);
    if (!CurStockCode.empty()) kvxTradeView->setStockCode(CurStockCode);
  } else {
    kvxTradeView->setFrame(frame);
  }
  if (auto t = kvxTitleView()) base->bringSubviewToFront(t.get());
}

void kvxRegisterGuoZhaiTradeScreen() {
  const char* cls = "kvxGuoZhaiTradeViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxGuoZhaiTradeViewController>(); });
  kvxRegisterSelector(cls, "setCurStockCode:", [](ns::Object& o, const ns::Array& a) {
    auto& vc = static_cast<kvxGuoZhaiTradeViewController&>(o);
    vc.CurStockCode = a.empty() ? "" : a[0].stringValue();
    if (vc.kvxTradeView && !vc.CurStockCode.empty()) vc.kvxTradeView->setStockCode(vc.CurStockCode);
    return ns::Value();
  });
}
