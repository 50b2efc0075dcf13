/*
 * Turns the generic order form into the credit account's form. A message number passed to
 * setNMsgType is reduced to a side and one of four trade kinds, and the side can still change
 * until the controls are built. After build() the hidden list holds the kind. Request fields,
 * price types, order function, confirmation texts and the position page address read it back
 * through tradeKind(), so a list change alters them together. The list callback then clears the
 * shown funds and refreshes the form for the new kind.
 */
#include "kvxStockBuySellViewNewRZRQ.h"
#include "kvxTradeFunctions.h"

#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxOrderFormKit.h"
#include "kvxSelector.h"
#include "kvxUIButton.h"
#include "kvxUITextField.h"
#include "kvxUIDroplistView.h"
#include "kvxlocalHTTPServer.h"

namespace {

kvxOrderFormConfig creditConfig() {
  kvxOrderFormConfig c;
  c.infoFunction = kvxTradeFn(kvxFnStockInfo);
  c.quoteFunction = kvxTradeFn(kvxFnTradeQuote);
  c.buyMaxFunction = kvxTradeFn(kvxFnMarginMaxBuy);
  c.sellMaxFunction = kvxTradeFn(kvxFnMarginMaxSell);
  c.orderFunction = kvxTradeFn(kvxFnMarginOrder);
  c.todayOrdersFunction = kvxTradeFn(kvxFnMarginTodayOrders);
  c.noticeOnMaximum = false;
  c.offerShare = false;
  c.accountLoginType = 1;
  return c;
}

}  // namespace

std::shared_ptr<kvxStockBuySellViewNewRZRQ> kvxStockBuySellViewNewRZRQ::make() {
  // The protected constructor rules out make_shared. initForm runs on the finished object, so
  // virtual calls it makes reach this class's overrides.
  auto form = std::shared_ptr<kvxStockBuySellViewNewRZRQ>(new kvxStockBuySellViewNewRZRQ());
  form->initForm(creditConfig());
  return form;
}

// A number not listed here counts as a sell: 15099 gives false, and TradeKindOf then makes it
// 15011.
bool kvxStockBuySellViewNewRZRQ::BuyFlagOf(int64_t m) {
  return m == 15010 || m == 15012 || m == 15014 || m == 3922 || m == 3924 || m == 3926;
}

// Folds both number families into 15010 to 15013. For example 3924 becomes 15012, while 15014
// matches neither special case and, being a buy, becomes 15010.
int64_t kvxStockBuySellViewNewRZRQ::TradeKindOf(int64_t m) {
  if (m == 15012 || m == 3924) return 15012;
  if (m == 15013 || m == 3925) return 15013;
  return BuyFlagOf(m) ? 15010 : 15011;
}

// Does not fold as TradeKindOf does: 15014 gives "" here, and kvxAddRequestFields then leaves the
// field out.
std::string kvxStockBuySellViewNewRZRQ::CreditTypeOf(int64_t k) {
  if (k == 15010 || k == 3922) return "1";
  if (k == 15011 || k == 3923) return "2";
  if (k == 15012 || k == 3924) return "3";
  if (k == 15013 || k == 3925) return "4";
  return "";
}

void kvxStockBuySellViewNewRZRQ::setNMsgType(int64_t type) {
  nMsgType = type;
  bool buy = BuyFlagOf(type);
  // The side is fixed once the controls exist (their images and lists are the side's); a
  // later number only chooses the kind within it.
  if (!kvxTradeView) bBuyFlag = buy;
  int64_t kind = TradeKindOf(type);
  // A kind of the other side falls back to the collateral kind of the fixed side: a sell form told
  // 15012 ends with 15011, not 15013.
  if ((kind == 15010 || kind == 15012) != bBuyFlag) kind = bBuyFlag ? 15010 : 15011;
  kind_ = kind;
  showKind();
}

int64_t kvxStockBuySellViewNewRZRQ::tradeKind() const {
  // The list's selected data wins once there is one; kind_ answers before build(), when no list
  // exists.
  if (pWTMsgList && pWTMsgList->nsData && !pWTMsgList->nsData->empty()) return ns::textIntegerValue(*pWTMsgList->nsData);
  return kind_;
}

void kvxStockBuySellViewNewRZRQ::build() {
  kvxStockBuySellViewNew::build();
  std::string drop = bBuyFlag ? "kvxDropAdd.png" : "kvxDropSell.png";
  // The collateral kind must stay first and the financed or short kind second, because showKind
  // selects them by index 0 and 1. The names and the data numbers have to keep the same order.
  pWTMsgList = kvxUIDroplistView::initWithProperty(
      "tag=1002|placeholder=选择委托类型|backgroundcolor=233,233,233|dropbtn=1|dropimage=" + drop +
      "|transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1|" +
      (bBuyFlag ? "listvalue= 担保品买入, 融资买入|listdata=15010,15012" : "listvalue= 担保品卖出, 融券卖出|listdata=15011,15013"));
  pWTMsgList->setKvxdelegate(self());
  pWTMsgList->setTextAlignment(cg::TextAlignment::Left);
  pWTMsgList->setHidden(true);
  kvxTradeView->addSubview(pWTMsgList);
  // A setNMsgType call before the list existed returned early from showKind, so the stored kind is
  // applied now.
  showKind();
}

void kvxStockBuySellViewNewRZRQ::showKind() {
  if (!pWTMsgList) return;
  int64_t index = kind_ == 15012 || kind_ == 15013 ? 1 : 0;
  pWTMsgList->setSelectindex(index);
  // The first list name begins with a space, which must not reach the button title.
  std::string title = ns::trimWhitespace(pWTMsgList->text());
  if (title.empty()) title = bBuyFlag ? "立即买入" : "立即卖出";
  if (pButtonOK) pButtonOK->kvxSetTitle(title, ui::ControlStateNormal);
}

void kvxStockBuySellViewNewRZRQ::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (&list != pWTMsgList.get()) {
    kvxStockBuySellViewNew::kvxDroplistView_didSelectIndex(list, index);
    return;
  }
  // The list already holds the new selection, so tradeKind() reads the new kind, and kind_ is
  // brought level before the host is told.
  kind_ = tradeKind();
  showKind();
  if (auto d = delegate.lock())
    if (auto o = std::dynamic_pointer_cast<ns::Object>(d))
      kvxperformSelector(o.get(), ns::Value("setFuctionID:"), ns::Value(std::to_string(kind_)));
  // The shown amount belonged to the former kind; it is cleared before the refresh below.
  if (lbCanUseMoney) lbCanUseMoney->setText("");
  // A short sell offers the limit order only: the price types follow the kind.
  if (!nsWTAccountType.empty()) SetTransType(nsWTAccountType, 0);
  OnRefreshWithAccountType(nsWTAccountType, "");
}

std::optional<std::string> kvxStockBuySellViewNewRZRQ::RadioQuantity(int64_t index, const std::string& maximum,
                                                                       bool buySide, bool checked) {
  // Tested before the index, so "--" gives an empty text even for an unknown index, where a number
  // would give nullopt.
  if (maximum == "--") return std::string();
  if (index < 0 || index > 2) return std::nullopt;
  int64_t m = ns::textIntegerValue(maximum);
  // A sell-side maximum below one lot is taken whole by the half and third items.
  if (!buySide && index > 0 && m < 100) return maximum;
  // The odd-lot return above comes first, so unchecking "half" with a sell maximum of 50 still
  // gives 50.
  if (!checked) return std::string();
  if (!buySide && index == 0) return maximum;
  // Divides by whole lots of 100 and rounds down: 1234 with index 2 is 1234 / 300 = 4, so 400; a
  // buy of 50 with index 1 gives 0.
  return std::to_string(m / (100 * (index + 1)) * 100);
}

void kvxStockBuySellViewNewRZRQ::kvxGroupRadioView_selectAtIndex(kvxGroupRadioView& group, int64_t index, bool state) {
  if (&group != pRadioView.get() || !pStockAmount) return;
  int64_t i = pAccountList ? pAccountList->selectindex() : -1;
  // No selection, or an index beyond the maxima received, falls back to the first account.
  if (i < 0 || i >= static_cast<int64_t>(ayStockNum.size())) i = 0;
  std::string maximum = i < static_cast<int64_t>(ayStockNum.size()) ? ayStockNum[static_cast<size_t>(i)] : "";
  auto q = RadioQuantity(index, maximum, bBuyFlag || IsBuySideKind(tradeKind()), state);
  if (!q) return;
  pStockAmount->setText(*q);
  if (maximum != "--") setTipsShow(*q);
}

void kvxStockBuySellViewNewRZRQ::kvxAddRequestFields(const std::string& function, ns::Dictionary& request) {
  if (function == config.shareFunction) return;
  request.set("tokentype", "1");
  if (function == config.buyMaxFunction || function == config.sellMaxFunction || isOrderFunction(function)) {
    // An unknown kind omits the field instead of sending it empty.
    std::string credit = CreditTypeOf(tradeKind());
    if (!credit.empty()) request.set("CREDITTYPE", credit);
  }
}

bool kvxStockBuySellViewNewRZRQ::isPriceSensitive() const { return bBuyFlag || tradeKind() != 15011; }

kvxOrderPriceTypes kvxStockBuySellViewNewRZRQ::priceTypesFor(const std::string& accountType) const {
  // The empty account type for a short sell leaves the single price type "0", whatever the stock's
  // market.
  return kvxOrderPriceTypesFor(tradeKind() == 15013 ? std::string() : accountType);
}

std::string kvxStockBuySellViewNewRZRQ::orderFunctionNow() const {
  int64_t k = tradeKind();
  return k == 15017 || k == 3928 ? "422" : "400";
}

// Accepts both order numbers, not just the one orderFunctionNow() currently picks, so either gets
// the credit type.
bool kvxStockBuySellViewNewRZRQ::isOrderFunction(const std::string& f) const {
  return f == kvxTradeFn(kvxFnMarginOrder) || f == kvxTradeFn(kvxFnMarginRepayOrder);
}

std::string kvxStockBuySellViewNewRZRQ::confirmationText(const kvxOrderConfirmation& c) const {
  bool financed = IsBuySideKind(tradeKind());
  std::string word = financed ? "买入" : bBuyFlag ? config.buyWord : config.sellWord;
  // The warning has its own line. A kind that is not financed gets one more line break before it,
  // so a short sell without a warning shows two blank lines above the question.
  std::string text = "委托账号:" + c.account + "\r\n股票代码:" + c.code + "\r\n股票名称:" + c.name + "\r\n" +
                     (c.limit ? "委托价格:" + c.price : "委托方式:" + c.method) + "\r\n委托数量:" + c.volume + "\r\n" +
                     (financed ? "" : "\r\n") + c.warning + "\r\n确认" + word + "该股票？";
  if (!c.notice.empty()) text += "\r\n" + c.notice;
  return text;
}

std::string kvxStockBuySellViewNewRZRQ::confirmationTitle() const {
  int64_t k = tradeKind();
  bool known = k == 15010 || k == 15012 || k == 3922 || k == 3924 || k == 15011 || k == 15013 || k == 3923;
  if (!known) return "系统提示";
  return kvxFunctionTitle(k).value_or("");
}

// The order is part of the contract: index 0 confirms and index 1 cancels.
std::vector<std::string> kvxStockBuySellViewNewRZRQ::confirmationButtons() const {
  int64_t k = tradeKind();
  if (k == 15010 || k == 15012 || k == 3922 || k == 3924) return {"买入", "取消"};
  if (k == 15011 || k == 15013 || k == 3923) return {"卖出", "取消"};
  return {"确定", "取消"};
}

std::string kvxStockBuySellViewNewRZRQ::pageAddress(bool withdraw) const {
  if (withdraw) return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_xy_withdraw"));
  // The kind is appended directly, so the configured address must end where the number belongs.
  return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_xy_chicang")) + std::to_string(tradeKind());
}

void kvxStockBuySellViewNewRZRQ::goBuySell() {
  if (!kvxOrderSendGate{bIsSending, bOrderOutstanding}.mayOpen()) return;
  // With an empty notice the tap does nothing at all.
  if (nLeadTSFlag == -1) {
    // A delisting stock under this flag is not ordered here: its notice is all the button does.
    if (!nsTSInfo.empty()) kvxShowMessageWithTitle(nsTSInfo, "退市提醒");
    return;
  }
  OnSendBuySell();
}

void kvxRegisterCreditOrderForms() {
  kvxRegisterOrderForms();
  kvxRegisterClass("kvxStockBuySellViewNewRZRQ", "kvxStockBuySellViewNew", [] { return kvxStockBuySellViewNewRZRQ::make(); });
}
