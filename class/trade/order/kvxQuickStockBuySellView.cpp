/*
 * Builds a one-stock order panel on top of the shared order form, hiding the parts of that form it
 * does not use and adding cycling buttons for price type and position. A press on the trade bar
 * passes the number, switch, setting and login checks before the tagged panel is put on the key
 * window or taken off it. The message number drives the rest: it decides direction, title, trade
 * functions and the extra credit fields of a request. Answers run through the base form first, and
 * a finished order then closes the panel. A closed panel stays referenced in a static slot until
 * another one opens or closes.
 */
#include "kvxQuickStockBuySellView.h"
#include "kvxTradeFunctions.h"

#include <cmath>
#include <cstdio>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxBuyTrendView.h"
#include "kvxFormatAmountUnit.h"
#include "kvxFuctionListObj.h"
#include "kvxNewMSParse.h"
#include "kvxOrderDecimal.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

// Both ends count as inside, so in(3925, 3922, 3925) is true.
bool in(int64_t n, int64_t lo, int64_t hi) { return n >= lo && n <= hi; }

// The last panel closed: a share confirmed after its order still reaches it.
std::shared_ptr<kvxQuickStockBuySellView>& lastClosed() {
  // A strong reference, so a closed panel outlives its removal from the window. Opening the next
  // panel empties the slot, and closing another one replaces its content.
  static std::shared_ptr<kvxQuickStockBuySellView> panel;
  return panel;
}

std::shared_ptr<ui::Button> plainButton(const std::string& title, double size, const cg::Color& colour) {
  auto b = std::make_shared<ui::Button>();
  b->setTitle(title, ui::ControlStateNormal);
  b->setTitleColor(colour, ui::ControlStateNormal);
  if (auto* l = b->titleLabel()) l->setFont(cg::Font::systemFont(size));
  return b;
}

}  // namespace

bool kvxQuickStockBuySellView::IsCreditNumber(int64_t n) { return kvxAccountKindOf(n) == kvxAccountKind::Credit; }

// A number missing from this list counts as a sell, so 12311 and 10407 give false without being
// named. A new buying number has to be added here, or its form is titled and sent as a sale.
bool kvxQuickStockBuySellView::BuyFlagOf(int64_t n) {
  for (int64_t b : {3922, 3924, 3926, 12310, 15010, 15012, 15014})
    if (n == b) return true;
  return false;
}

// The six numbers 15010 to 15015 carry their direction in their own title and ignore `buy`. For
// others, such as 12310 or 3922, `buy` picks the title, so the caller passes BuyFlagOf of the same
// number.
std::string kvxQuickStockBuySellView::OrderTitleOf(int64_t n, bool buy) {
  switch (n) {
    case 15010: return "担保品买入";
    case 15011: return "担保品卖出";
    case 15012: return "融资买入";
    case 15013: return "融券卖出";
    case 15014: return "买券还券";
    case 15015: return "卖券还款";
    default: return buy ? "立即买入" : "立即卖出";
  }
}

// Two ranges map onto the same four values: 3924 gives 3924 - 3922 + 1 = "3", and 15012 gives
// 15012 - 15010 + 1 = "3". The numbers 15014 and 15015 lie outside both and give "", which keeps
// the field out of the request.
std::string kvxQuickStockBuySellView::CreditTypeOf(int64_t n) {
  if (in(n, 3922, 3925)) return std::to_string(n - 3922 + 1);
  if (in(n, 15010, 15013)) return std::to_string(n - 15010 + 1);
  return "";
}

// The index is itself the divisor: 1 takes the whole maximum, 4 a quarter of it. A whole-number
// quantity is cut, not rounded, so "1050" at index 4 is 262.5 and becomes "262". A negative
// nAmountDotValid holds the count of decimals, so -2 turns "10.00" at index 3 into "3.33".
std::string kvxQuickStockBuySellView::PositionQuantity(int64_t index, const std::string& maximum,
                                                        const kvxOrderSteps& steps) {
  if (index <= 0 || index > 4) return "";
  auto m = kvxOrderNumber(maximum);
  // The dashes stand for a maximum not known yet. The comparison is written negated so that a
  // value for which >= does not hold, negative or not comparable, also gives the empty text.
  if (maximum.empty() || maximum == "--" || maximum == "-" || !(m >= kvxOrderDecimal())) return "";
  double value = std::strtod(maximum.c_str(), nullptr) / static_cast<double>(index);
  char buf[64];
  if (steps.nAmountDotValid < 0)
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(-steps.nAmountDotValid), value);
  else
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(std::trunc(value)));
  return buf;
}

// Construction takes two steps because build() calls self(), which needs a shared pointer already
// owning the panel. The constructor is protected, which rules out make_shared here.
std::shared_ptr<kvxQuickStockBuySellView> kvxQuickStockBuySellView::make(int64_t msgType) {
  auto panel = std::shared_ptr<kvxQuickStockBuySellView>(new kvxQuickStockBuySellView());
  panel->setNMsgType(msgType);
  kvxOrderFormConfig c;
  // Credit numbers swap in their own maximum and order functions. kvxAddRequestFields compares
  // against these same config entries, so changing a function here also moves the place where
  // "CREDITTYPE" is added.
  if (IsCreditNumber(msgType)) {
    c.buyMaxFunction = kvxTradeFn(kvxFnMarginMaxBuy);
    c.sellMaxFunction = kvxTradeFn(kvxFnMarginMaxSell);
    c.orderFunction = kvxTradeFn(kvxFnMarginOrder);
    c.offerShare = false;
    c.accountLoginType = 1;
  }
  // Must follow setNMsgType, which sets bBuyFlag. Both titles get the same text because a panel
  // has one direction, fixed by its number.
  c.buyTitle = c.sellTitle = OrderTitleOf(msgType, panel->bBuyFlag);
  panel->initForm(std::move(c));
  return panel;
}

// Keeps the direction in step with the number. The button titles and trade functions are chosen in
// make(), so calling this later on a built panel leaves those as they were.
void kvxQuickStockBuySellView::setNMsgType(int64_t type) {
  nMsgType = type;
  bBuyFlag = BuyFlagOf(type);
}

// Returns null in three cases: a code that is too short, no key window, and a panel that was
// already open and has now been closed. Null therefore does not by itself mean failure.
std::shared_ptr<kvxQuickStockBuySellView> kvxQuickStockBuySellView::kvxQuickStockBuySellView_andFuctionID_withDelegate(
    const std::string& code, int64_t msgType, const std::shared_ptr<kvxBaseTradeViewDelegate>& d) {
  if (ns::utf16Length(code) < 6) return nullptr;
  auto* key = ui::Application::shared().keyWindow();
  if (!key) return nullptr;
  // The tag alone decides, whatever stock or number the open panel has, so a press for another
  // stock also just closes it. This path bypasses OnCloseView, so the panel is not put into
  // lastClosed().
  if (auto* open = key->viewWithTag(kTag)) {
    // A second press of the opening button closes the panel.
    open->removeFromSuperview();
    return nullptr;
  }
  // Lets go of the previous panel before a new one exists, so that late answers are not kept for
  // two panels at once.
  lastClosed().reset();
  auto panel = make(msgType);
  panel->setTag(kTag);
  panel->delegate = d;
  key->addSubview(panel);
  panel->setFrame(key->bounds());
  panel->setStockCode(code);
  // The panel starts invisible and fades in. The animation block holds a strong reference, so the
  // panel stays valid for it even if it is closed meanwhile.
  panel->setAlpha(0);
  ui::View::animate(0.2, [panel] { panel->setAlpha(1); });
  return panel;
}

// True means the press was dealt with, not that a panel is showing: a login step that took over, a
// panel just closed and a code that is too short all give true. False tells the caller to go its
// own way.
bool kvxQuickStockBuySellView::OnTradeBar(int64_t msgType, const std::string& code,
                                          const std::shared_ptr<kvxBaseTradeViewDelegate>& d) {
  if (!(msgType == 12310 || msgType == 12311 || in(msgType, 15010, 15015))) return false;
  if (!kvxFuctionListObj::getShareInstance()->bShowQuickTrade()) return false;
  // A setting that was never stored counts as off, as does a number other than 1.
  auto setting = kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxstocktradesetting");
  if (!setting || ns::textIntegerValue(*setting) != 1) return false;
  bool credit = IsCreditNumber(msgType);
  ns::Value gate(std::string("10090/?logintype=") + (credit ? "2" : "1") + "&&loginkind=1");
  // The two gates answer in opposite senses: true from the first and false from the second both
  // end the press here. Either way the panel does not open, and true keeps the caller from opening
  // the full form as well.
  if (KVXUIBaseVCMsg::SystermLogin(3100, gate, ns::Value())) return true;
  if (!KVXUIBaseVCMsg::kvxTradeLogin(3100, gate, ns::Value(), credit ? 1 : 0)) return true;
  kvxQuickStockBuySellView_andFuctionID_withDelegate(code, msgType, d);
  return true;
}

// Both fields give up the focus while they are still in the window.
void kvxQuickStockBuySellView::OnCloseView() {
  if (pStockPrice) pStockPrice->resignFirstResponder();
  if (pStockAmount) pStockAmount->resignFirstResponder();
  // Stored before the removal, because the superview may hold the last other reference and the
  // panel would be destroyed inside its own method.
  lastClosed() = std::static_pointer_cast<kvxQuickStockBuySellView>(self());
  removeFromSuperview();
}

void kvxQuickStockBuySellView::OnFullScreen() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(nMsgType));
  std::string param = std::string(buf) + "/?stockcode=" + CurStockCode;
  // Holds the panel until this method returns, whatever the close and the router do with the other
  // references. The parameter, for example "12310/?stockcode=600000", is already built from its
  // fields by now.
  auto keep = self();
  OnCloseView();
  kvxRouterOnMsg(3100, ns::Value(param), ns::Value());
}

// Credit requests passing through here get "tokentype". "CREDITTYPE" goes only on the maximum and
// order functions, and only for numbers that have one: 15012 sends "3" there, while 15014 sends
// "tokentype" alone.
void kvxQuickStockBuySellView::kvxAddRequestFields(const std::string& function, ns::Dictionary& request) {
  if (!IsCreditNumber(nMsgType)) return;
  request.set("tokentype", "1");
  bool maxOrOrder = function == config.buyMaxFunction || function == config.sellMaxFunction ||
                    function == config.orderFunction;
  std::string credit = CreditTypeOf(nMsgType);
  if (maxOrOrder && !credit.empty()) request.set("CREDITTYPE", credit);
}

// The base build must run first, since the controls hidden and restyled below are created there.
// Unused controls are hidden rather than removed because code still reads them: OnSelectWTType
// takes its names from pWTTypeList.
void kvxQuickStockBuySellView::build() {
  kvxStockBuySellViewNew::build();
  // The panel owns its buttons, so a strong capture in their handlers would form a cycle and the
  // panel would not be freed.
  std::weak_ptr<kvxQuickStockBuySellView> weak = std::static_pointer_cast<kvxQuickStockBuySellView>(self());
  setBackgroundColor(cg::Color(0, 0, 0, 0.5));
  kvxTradeView->setBackgroundColor(kvxThemeBackgroundColorJY());
  kvxTradeView->setClipsToBounds(true);
  // The stock is fixed, the first account is used and the quote has no panel or pages.
  for (ui::View* v : {static_cast<ui::View*>(pStockCode.get()), static_cast<ui::View*>(pAccountList.get()),
                      static_cast<ui::View*>(pWTTypeList.get()), static_cast<ui::View*>(wudang.get()),
                      static_cast<ui::View*>(pMutilViews.get()), static_cast<ui::View*>(lbHoldDays.get())})
    if (v) v->setHidden(true);
  // Asking is switched off before the pointer is dropped, as the trend cannot be reached through
  // this form afterwards.
  if (pBuyTrendView) pBuyTrendView->onSetViewRequest(false);
  pBuyTrendView = nullptr;
  pLabelPriceDel->setText("0.01");
  pLabelPriceAdd->setText("0.01");
  cg::Color text = kvxThemeTextColorNormal();
  auto action = [&](std::shared_ptr<ui::Button> b, void (kvxQuickStockBuySellView::*fn)()) {
    b->addTarget(b.get(), [weak, fn](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) ((*s).*fn)();
    }, ui::ControlEventTouchUpInside);
    kvxTradeView->addSubview(b);
    return b;
  };
  pCloseButton = action(plainButton("关闭", 15, text), &kvxQuickStockBuySellView::OnCloseView);
  pFullButton = action(plainButton("全屏", 15, text), &kvxQuickStockBuySellView::OnFullScreen);
  pTypeButton = action(plainButton("限价", 14, text), &kvxQuickStockBuySellView::OnSelectWTType);
  pCWButton = action(plainButton(ayCWData[0], 14, text), &kvxQuickStockBuySellView::OnCWClick);
  for (auto& b : {pTypeButton, pCWButton}) {
    b->layer()->setBorderWidth(1);
    b->layer()->setBorderColor(kvxThemeBorderColorEditor());
  }
  pTitleLabel = std::make_shared<ui::Label>();
  pTitleLabel->setText("快速下单");
  pTitleLabel->setFont(cg::Font::boldSystemFont(17));
  pTitleLabel->setTextColor(text);
  pTitleLabel->setTextAlignment(cg::TextAlignment::Center);
  kvxTradeView->addSubview(pTitleLabel);
}

// The rows are stacked at fixed heights within 225 points: header 5 to 45, price 50 to 90, limits
// to 110, quantity to 150, money to 170, order button to 215. Changing one height means moving the
// rows below it.
void kvxQuickStockBuySellView::layoutControls() {
  cg::Rect b = bounds();
  const double H = 225, left = 50, x = 5, w = b.size.width - 10;
  kvxTradeView->setFrame(cg::Rect(0, std::max(0.0, b.size.height - H), b.size.width, H));
  pCloseButton->setFrame(cg::Rect(x, 5, 50, 40));
  pTitleLabel->setFrame(cg::Rect(x + 50, 5, std::max(0.0, w - 100), 40));
  pFullButton->setFrame(cg::Rect(x + w - 50, 5, 50, 40));
  // Places a 40-point button at both ends, the field between them and the step texts over the
  // buttons' lower third. With bounds 375 wide, w is 365 and the row starts at 60 with 310 points:
  // the field runs from 100 to 330, where the plus button begins.
  auto stepRow = [&](double y, ui::View& minus, ui::View& field, ui::View& plus, ui::View& minusStep,
                     ui::View& plusStep) {
    double rx = x + left + 5, rw = std::max(0.0, w - left - 5), h = 40;
    minus.setFrame(cg::Rect(rx, y, h, h));
    field.setFrame(cg::Rect(rx + h, y, std::max(0.0, rw - 2 * h), h));
    plus.setFrame(cg::Rect(rx + rw - h, y, h, h));
    minusStep.setFrame(cg::Rect(rx, y + h * 2 / 3, h, h / 3));
    plusStep.setFrame(cg::Rect(rx + rw - h, y + h * 2 / 3, h, h / 3));
  };
  pTypeButton->setFrame(cg::Rect(x, 50, left, 40));
  stepRow(50, *pPriceDel, *pStockPrice, *pPriceAdd, *pLabelPriceDel, *pLabelPriceAdd);
  // Shifting the middle by left / 2 splits the space to the right of the type button into two
  // columns. For w = 365 the upper limit ends at 212.5, the lower limit's label starts there, and
  // its value ends at 370, the row's right edge.
  double half = w / 2;
  pLabelZT->setFrame(cg::Rect(x + left + 5, 90, 34, 20));
  pMaxPrice->setFrame(cg::Rect(x + left + 39, 90, std::max(0.0, half - left / 2 - 39), 20));
  pLabelDT->setFrame(cg::Rect(x + half + left / 2, 90, 34, 20));
  pMinPrice->setFrame(cg::Rect(x + half + left / 2 + 34, 90, std::max(0.0, half - left / 2 - 34), 20));
  pCWButton->setFrame(cg::Rect(x, 110, left, 40));
  stepRow(110, *pAmountDel, *pStockAmount, *pAmountAdd, *pLabelAmountDel, *pLabelAmountAdd);
  lbCanUseMoney->setFrame(cg::Rect(x + left + 5, 150, std::max(0.0, w - left - 5), 20));
  pButtonOK->setFrame(cg::Rect(0, 170, b.size.width, 45));
}

// Does nothing until an account type and its price types have arrived. With six types the index
// runs 0 to 5 and then returns to 0; index 0 is the limit price and the others share one market
// title.
void kvxQuickStockBuySellView::OnSelectWTType() {
  if (ayTransType.empty() || nsWTAccountType.empty()) return;
  int64_t next = priceTypeIndex() + 1;
  if (next < 0 || next >= static_cast<int64_t>(ayTransType.size())) next = 0;
  SetTransType(nsWTAccountType, next);
  pTypeButton->setTitle(std::string(next == 0 ? "限价" : "市价"), ui::ControlStateNormal);
  if (next != 0 && pWTTypeList && pWTTypeList->ayValue()) {
    // The field shows what the market order is priced by.
    const auto& names = *pWTTypeList->ayValue();
    // The names come from the hidden list and the index from ayTransType, so the index is checked
    // against this list's own size.
    if (static_cast<size_t>(next) < names.size()) pStockPrice->setText(names[static_cast<size_t>(next)]);
  } else if (next == 0) {
    pStockPrice->setText(nsNewPrice);
  }
  // Runs last, when the new type and the price text are both in place for the refresh to read.
  OnRefreshWithAccountType(nsWTAccountType, "");
}

// The quantity is worked out from the maximum at the moment of the press. The title moves on even
// if that maximum is unusable, and the field is then cleared; wrapping from index 4 to 0 clears it
// too.
void kvxQuickStockBuySellView::OnCWClick() {
  nCWIndex = (nCWIndex + 1) % static_cast<int64_t>(ayCWData.size());
  pCWButton->setTitle(ayCWData[static_cast<size_t>(nCWIndex)], ui::ControlStateNormal);
  std::string q = PositionQuantity(nCWIndex, selectedMaximum(), steps);
  if (pStockAmount) pStockAmount->setText(q);
}

// The base form handles the answer first and its result is returned unchanged on every path. Only
// an answer it reports as 1, without a negative error number, can affect the panel.
std::optional<uint64_t> kvxQuickStockBuySellView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer,
                                                               int64_t lParam) {
  auto r = kvxStockBuySellViewNew::OnCommNotify(answer, lParam);
  if (!answer || !r || *r != 1 || answer->GetErrorNo() < 0) return r;
  std::string fn = std::to_string(answer->GetAction());
  // The increment sits last in the condition, so it counts just those info answers that arrive
  // while the account type is still empty.
  if (fn == config.infoFunction && nsWTAccountType.empty() && ++infoAnswers_ >= 2) {
    // Asked once more without an account type: the maximum is asked without one.
    bKeepTradeFlag = true;
  }
  if (fn == kvxTradeFn(kvxFnStockOrder) || fn == "350" || fn == "351" || fn == kvxTradeFn(kvxFnMarginOrder)) {
    // The outstanding flag has been through the base handler by now, so a set flag means an order
    // is still waiting and the panel stays. The superview test skips a panel already taken off the
    // window, which would otherwise overwrite lastClosed().
    if (!bOrderOutstanding && superview()) OnCloseView();
  }
  return r;
}

void kvxRegisterQuickOrder() {
  const char* cls = "kvxQuickStockBuySellView";
  kvxRegisterClass(cls, "kvxStockBuySellViewNew", [] { return kvxQuickStockBuySellView::make(12310); });
  // A missing argument, one that is not an object and an object of another class all give a null
  // delegate, so callers by name may leave it out.
  auto delegateOf = [](const ns::Array& a, size_t i) {
    std::shared_ptr<kvxBaseTradeViewDelegate> d;
    if (a.size() > i)
      if (auto o = a[i].object()) d = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(o);
    return d;
  };
  // Missing arguments fall back to an empty code and number 0. The empty code is under six
  // characters, so such a call opens nothing and returns an empty value.
  kvxRegisterClassSelector(cls, "kvxQuickStockBuySellView:andFuctionID:withDelegate:", [delegateOf](const ns::Array& a) {
    auto p = kvxQuickStockBuySellView::kvxQuickStockBuySellView_andFuctionID_withDelegate(
        a.empty() ? "" : a[0].stringValue(), a.size() > 1 ? a[1].integerValue() : 0, delegateOf(a, 2));
    return p ? ns::Value(std::static_pointer_cast<ns::Object>(p)) : ns::Value();
  });
  kvxRegisterClassSelector(cls, "OnTradeBar:stockCode:delegate:", [delegateOf](const ns::Array& a) {
    return ns::Value(kvxQuickStockBuySellView::OnTradeBar(a.empty() ? 0 : a[0].integerValue(),
                                                          a.size() > 1 ? a[1].stringValue() : "", delegateOf(a, 2)));
  });
}
