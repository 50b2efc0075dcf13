/*
 * Adapts the shared stock order form to lending in government bond repo, and hosts it on a screen.
 * The base class runs the order itself; this form adds rows for yield, expected income and fee,
 * worked out from price, quantity, term and fee rate. Its event handlers let the base class act
 * first and then call refreshRepoRows, so the rows follow whatever the base changed. Term and fee
 * rate come from the info answer for the current code and are forgotten in ClearData. The screen
 * creates the form once, on the first layout with a usable size, and afterwards only resizes it.
 */
#include "kvxGuoZhaiTradeView.h"

#include <cmath>
#include <cstdio>

#include "KVXUIBaseTitleView.h"
#include "kvxNewMSParse.h"
#include "kvxOrderDecimal.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxTradeFormCommon.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxSelector.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"

namespace {

// Face value of one unit lent, in yuan.
constexpr double kRepoUnitFace = 100;

std::shared_ptr<ui::Label> repoRowLabel(const std::string& text, bool value) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font::named("HelveticaNeue", 12));
  l->setTextAlignment(cg::TextAlignment::Left);
  l->setAdjustsFontSizeToFitWidth(true);
  l->setTextColor(value ? cg::Color::rgb255(255, 0, 0) : kvxThemeTextColorLabel());
  l->setText(text);
  return l;
}

// Output beyond 63 characters is cut off, not written past the buffer.
std::string repoFormat(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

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
  // Clearing also sets the loan's price and quantity steps. It updates the step labels if they
  // exist, and build() reads them from steps, so the labels come out right in either order.
  form->ClearData();
  return form;
}

void kvxGuoZhaiTradeView::setNMsgType(int64_t type) {
  kvxStockBuySellViewNew::setNMsgType(type);
  // Lending runs on the buy side whatever the message number, so the flag is set after the base
  // class has handled the number.
  bBuyFlag = true;
}

void kvxGuoZhaiTradeView::build() {
  kvxStockBuySellViewNew::build();
  // Repo prices are yields with three decimals.
  for (auto& l : {pLabelPriceDel, pLabelPriceAdd})
    if (l) l->setText(steps.stepLabel());
  for (auto& l : {pLabelAmountDel, pLabelAmountAdd})
    if (l) l->setText(steps.amountLabel());
  pLabelSYTitle = repoRowLabel("实际年化收益率:", false);
  pLabelSYValue = repoRowLabel("--", true);
  pLabelYQSYTitle = repoRowLabel("预期收益:", false);
  pLabelYQSYValue = repoRowLabel("--", true);
  pLabelSXFTitle = repoRowLabel("手续费参考:", false);
  pLabelSXFValue = repoRowLabel("--", true);
  for (auto& l : {pLabelSYTitle, pLabelSYValue, pLabelYQSYTitle, pLabelYQSYValue, pLabelSXFTitle, pLabelSXFValue})
    kvxTradeView->addSubview(l);
}

void kvxGuoZhaiTradeView::layoutControls() {
  kvxStockBuySellViewNew::layoutControls();
  // Without the extra rows there is nothing to rearrange, and the base layout stands.
  if (!pLabelSYValue) return;
  // A loan has one kind of price and no limit row: the column reads code, account, price,
  // the yield (the money tip lies over it), quantity, expected income, fee, then the button,
  // which keeps the place the order form gives it so the panel beside stays as tall.
  pWTTypeList->setHidden(true);
  for (ui::View* v : {static_cast<ui::View*>(pLabelZT.get()), static_cast<ui::View*>(pLabelDT.get()),
                      static_cast<ui::View*>(pMaxPrice.get()), static_cast<ui::View*>(pMinPrice.get()),
                      static_cast<ui::View*>(lbHoldDays.get())})
    if (v) v->setHidden(true);
  constexpr double rowH = 20;
  const cg::Rect code = pStockCode->frame(), account = pAccountList->frame();
  const double x = code.origin.x, w = code.size.width, h = code.size.height;
  // The base layout's code and account rows serve as the measure. With code at 10, account at 48
  // and height 30, the gap is 8 and the price row starts at 48 + 30 + 8 = 86; the rows below it
  // follow without a gap: yield 116, quantity 136, income 166, fee 186, money 206, end 226.
  const double gap = account.origin.y - code.origin.y - h;
  auto stepRow = [&](double y, ui::View& minus, ui::View& field, ui::View& plus, ui::View* minusStep,
                     ui::View* plusStep) {
    minus.setFrame(cg::Rect(x, y, h, h));
    field.setFrame(cg::Rect(x + h, y, std::max(0.0, w - 2 * h), h));
    plus.setFrame(cg::Rect(x + w - h, y, h, h));
    // The step text lies over the bottom third of its button.
    if (minusStep) minusStep->setFrame(cg::Rect(x, y + h * 2 / 3, h, h / 3));
    if (plusStep) plusStep->setFrame(cg::Rect(x + w - h, y + h * 2 / 3, h, h / 3));
  };
  // A title as wide as its text, its value in the rest of the row.
  auto valueRow = [&](double y, ui::Label& title, ui::Label& value) {
    // The title gets at most 60% of the row, so a long one cannot push the value out.
    double tw = std::min(w * 0.6, cg::sizeWithFont(title.text(), cg::Font::named("HelveticaNeue", 12)).width + 2);
    title.setFrame(cg::Rect(x, y, tw, rowH));
    value.setFrame(cg::Rect(x + tw, y, std::max(0.0, w - tw), rowH));
  };
  double y = account.origin.y + h + gap;
  stepRow(y, *pPriceDel, *pStockPrice, *pPriceAdd, pLabelPriceDel.get(), pLabelPriceAdd.get());
  y += h;
  valueRow(y, *pLabelSYTitle, *pLabelSYValue);
  if (labelMoneyTips) labelMoneyTips->setFrame(cg::Rect(x, y, w, rowH));
  y += rowH;
  stepRow(y, *pAmountDel, *pStockAmount, *pAmountAdd, pLabelAmountDel.get(), pLabelAmountAdd.get());
  y += h;
  valueRow(y, *pLabelYQSYTitle, *pLabelYQSYValue);
  y += rowH;
  valueRow(y, *pLabelSXFTitle, *pLabelSXFValue);
  y += rowH;
  lbCanUseMoney->setFrame(cg::Rect(x, y, w, rowH));
  y += rowH;
  cg::Rect button = pButtonOK->frame();
  if (y > button.origin.y) {
    // A short screen: the button follows the rows, the column and pages move down with it.
    double grow = y - button.origin.y;
    pButtonOK->setFrame(cg::Rect(button.origin.x, y, button.size.width, button.size.height));
    cg::Rect column = kvxTradeView->frame();
    kvxTradeView->setFrame(cg::Rect(column.origin.x, column.origin.y, column.size.width, column.size.height + grow));
    // The pages start lower by the same amount and lose that much height, so their bottom edge
    // stays put until the height reaches 0.
    cg::Rect pages = pMutilViews->frame();
    pMutilViews->setFrame(
        cg::Rect(pages.origin.x, pages.origin.y + grow, pages.size.width, std::max(0.0, pages.size.height - grow)));
  }
}

kvxGuoZhaiTradeView::RepoReturn kvxGuoZhaiTradeView::kvxRepoReturn(const std::string& price,
                                                                   const std::string& quantity,
                                                                   const std::string& days,
                                                                   const std::string& feeRate) {
  RepoReturn r;
  auto p = kvxOrderDecimal::parse(price);
  auto q = kvxOrderDecimal::parse(quantity);
  auto d = kvxOrderDecimal::parse(days);
  auto f = kvxOrderDecimal::parse(feeRate);
  // Price, term and fee rate are needed for any result; a missing or negative one returns the
  // untouched RepoReturn. The term must be at least one whole day, which also keeps the division
  // below from dividing by zero.
  if (!p || p->isNegative() || !d || d->integerPart() <= 0 || !f || f->isNegative()) return r;
  double rate = std::stod(p->text(6)), term = static_cast<double>(d->integerPart()), fr = std::stod(f->text(12));
  // The fee is charged once per loan: spread over the term it lowers the yield.
  r.yield = repoFormat("%.3f%%", rate - fr * 36500.0 / term);
  // Without a quantity the yield is still known, so it is returned alone.
  if (!q || q->integerPart() <= 0) return r;
  double lent = static_cast<double>(q->integerPart()) * kRepoUnitFace;
  double fee = lent * fr, interest = lent * rate / 100.0 * term / 365.0;
  r.fee = repoFormat("%.2f元", fee);
  r.income = repoFormat("%.2f元", interest - fee);
  return r;
}

// The money lent depends on quantity and face value, not on the price, which is a yield here: 10
// units are 1000 yuan at any price. The price must still be above zero, or the tip stays empty.
std::string kvxGuoZhaiTradeView::moneyTipAmount(const std::string& quantity) const {
  auto q = kvxOrderDecimal::parse(quantity);
  auto p = kvxOrderDecimal::parse(pStockPrice ? pStockPrice->text() : "");
  if (!q || q->integerPart() <= 0 || !p || !(*p > kvxOrderDecimal())) return "";
  return kvxOrderDecimal::ofInteger(q->integerPart())
      .times(kvxOrderDecimal::ofInteger(static_cast<int64_t>(kRepoUnitFace)))
      .text(2);
}

// Refuses a quantity that is not a whole multiple of the current step. With a step of 1000, 2000
// passes, while 1500 and 1000.5 are refused with a message.
bool kvxGuoZhaiTradeView::checkBeforeConfirm() {
  auto q = kvxOrderDecimal::parse(pStockAmount ? pStockAmount->text() : "");
  auto unit = kvxOrderDecimal::parse(steps.amountStep);
  // A quantity that does not parse, or a step of 1 or less, is not judged here and passes.
  if (!q || !unit || unit->integerPart() <= 1) return true;
  if (*q == kvxOrderDecimal::ofInteger(q->integerPart()) && q->integerPart() % unit->integerPart() == 0) return true;
  kvxShowMessage("借出数量必须为" + std::to_string(unit->integerPart()) + "张的整数倍");
  return false;
}

// Computes the three values afresh from the fields and the remembered term and fee rate. ClearData
// can call it before the rows exist, hence the check.
void kvxGuoZhaiTradeView::refreshRepoRows() {
  if (!pLabelSYValue) return;
  RepoReturn r = kvxRepoReturn(pStockPrice ? pStockPrice->text() : "", pStockAmount ? pStockAmount->text() : "",
                               nsRepoDays, nsFeeRate);
  pLabelSYValue->setText(r.yield);
  pLabelYQSYValue->setText(r.income);
  pLabelSXFValue->setText(r.fee);
}

std::optional<uint64_t> kvxGuoZhaiTradeView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer,
                                                          int64_t lParam) {
  // The term and fee rate of the current code, read before the core's chain moves on.
  if (answer && std::to_string(answer->GetAction()) == config.infoFunction && answer->GetErrorNo() >= 0) {
    // The answer names its own column numbers. A missing name becomes -1, which cell() turns into
    // an empty string, and an empty term or rate then yields no figures.
    auto index = [&](const char* name) {
      std::string v = kvxTradeField(*answer, name);
      return v.empty() ? -1 : ns::textIntValue(v);
    };
    int codeI = index("StockCodeIndex"), daysI = index("RepoDaysIndex"), feeI = index("FeeRateIndex");
    auto rows = answer->GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
    auto cell = [](const std::vector<std::string>& row, int i) {
      return i >= 0 && i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : std::string();
    };
    // Row 0 is skipped. A row counts only if its code equals CurStockCode, so an answer without
    // the current code leaves the earlier term and rate in place.
    for (size_t r = 1; r < rows.size(); ++r)
      if (!CurStockCode.empty() && cell(rows[r], codeI) == CurStockCode) {
        nsRepoDays = cell(rows[r], daysI);
        nsFeeRate = cell(rows[r], feeI);
        break;
      }
  }
  auto handled = kvxStockBuySellViewNew::OnCommNotify(answer, lParam);
  // Comes after the base class, which may have changed the fields the rows are computed from.
  refreshRepoRows();
  return handled;
}

void kvxGuoZhaiTradeView::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  kvxStockBuySellViewNew::kvxUIBaseView_textchange(control, text);
  refreshRepoRows();
}

void kvxGuoZhaiTradeView::kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) {
  kvxStockBuySellViewNew::kvxUIBaseView_focuseChanged(control, text);
  refreshRepoRows();
}

void kvxGuoZhaiTradeView::OnButtonClick(kvxUIButton& button) {
  kvxStockBuySellViewNew::OnButtonClick(button);
  // A button may have changed price or quantity in the base class, so the rows are computed again.
  refreshRepoRows();
}

void kvxGuoZhaiTradeView::ClearData() {
  kvxStockBuySellViewNew::ClearData();
  nsRepoDays.clear();
  nsFeeRate.clear();
  // With term and rate now empty, the rows fall back to the values of a RepoReturn without
  // figures.
  refreshRepoRows();
  // Set after the base call, so the loan's steps replace whatever it left: 0.001 with three
  // decimals for the price, whole lots of 1000 for the quantity.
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

// May run again for a new size: the form is created once, and later calls just move it under the
// title bar. With no base view or an empty size it returns, and a later call does the work.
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
    // One of the two options is enough to choose the account; the other is passed as an empty
    // string.
    if (acc || type) kvxTradeView->setWTAccount(acc ? acc->stringValue() : "", type ? type->stringValue() : "");
    kvxTradeView->onSetViewRequest(true);
    // The code comes last, when the form already has its type, options, frame and account.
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
    // Before the form exists the code is just kept, and LoadLayoutView hands it over. An empty
    // code clears the kept one but leaves the form as it is.
    if (vc.kvxTradeView && !vc.CurStockCode.empty()) vc.kvxTradeView->setStockCode(vc.CurStockCode);
    return ns::Value();
  });
}
