/*
 * Turns the general stock order form into one for transfer orders by handing it a set of functions
 * and overriding its hooks. The order type drives the rest: setNMsgType stores it, build creates
 * the hidden list that carries it from then on, and orderType reads it back for request fields,
 * titles and the host. Answers enter through OnCommNotify, which handles 5124 itself, gives the
 * others to the base class and asks for the transfer type after a chained quote. Once the controls
 * exist setNMsgType no longer changes the side, because their images and list entries were chosen
 * for it.
 */
#include "kvxSBTradeBuySellViewNew.h"
#include "kvxTradeFunctions.h"

#include "kvxSBTradeHBQRBuySellView.h"
#include "kvxSBTradeHQSelectView.h"

#include "KVXUIBaseView.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxlocalHTTPServer.h"

namespace {

// kvxAddRequestFields compares a request's function with these same strings to decide which fields
// it gets, so changing a function here moves its fields along with it.
kvxOrderFormConfig transferConfig() {
  kvxOrderFormConfig c;
  c.infoFunction = kvxTradeFn(kvxFnStockInfo);
  c.quoteFunction = kvxTradeFn(kvxFnTradeQuote);
  c.buyMaxFunction = kvxTradeFn(kvxFnStockMaxBuy);
  c.sellMaxFunction = kvxTradeFn(kvxFnStockMaxSell);
  c.orderFunction = kvxTradeFn(kvxFnTransferOrder);
  c.todayOrdersFunction = kvxTradeFn(kvxFnTodayOrders);
  c.noticeOnMaximum = false;
  c.offerShare = false;
  c.accountLoginType = 0;
  return c;
}

}  // namespace

std::shared_ptr<kvxSBTradeBuySellViewNew> kvxSBTradeBuySellViewNew::make() {
  // The constructor is protected, which std::make_shared cannot reach, hence the plain new inside
  // the class's own factory.
  auto form = std::shared_ptr<kvxSBTradeBuySellViewNew>(new kvxSBTradeBuySellViewNew());
  form->initForm(transferConfig());
  return form;
}

std::string kvxSBTradeBuySellViewNew::PriceTypeOf(int64_t m) {
  if (m == 13010 || m == 13011) return "a";
  if (m == 13014 || m == 13015) return "b";
  return "0";
}

// Until build has made the list, or while its data is empty, the stored nMsgType stands in;
// afterwards the list's value wins.
int64_t kvxSBTradeBuySellViewNew::orderType() const {
  if (pWTMsgList && pWTMsgList->nsData && !pWTMsgList->nsData->empty()) return ns::textIntegerValue(*pWTMsgList->nsData);
  return nMsgType;
}

void kvxSBTradeBuySellViewNew::setNMsgType(int64_t type) {
  nMsgType = type;
  // The side is the built controls' once they exist; a later number picks the type within it.
  if (!kvxTradeView) bBuyFlag = IsBuyType(type);
  showType();
  // The positions page follows the order type.
  if (pTradeStock && !isHidden()) kvxRefreshWeb();
}

void kvxSBTradeBuySellViewNew::build() {
  // Has to come first: the code below uses kvxTradeView, pWTTypeList and pButtonOK without
  // checking them for null.
  kvxStockBuySellViewNew::build();
  std::string drop = bBuyFlag ? "kvxDropAdd.png" : "kvxDropSell.png";
  // The third row shows the transfer type: a display without entries in the place of the
  // price types.
  pWTTypeList->removeFromSuperview();
  pWTTypeList = kvxUIDroplistView::initWithProperty("tag=1010|placeholder=转让类型|dropbtn=1|textalignment=center|"
                                                    "cornerradius=0|borderwidth=1|dropbtn=0|dropimage=" + drop + "|transform=1|");
  pWTTypeList->layer()->setBorderWidth(1);
  pWTTypeList->layer()->setBorderColor(kvxThemeBorderColorEditor());
  pWTTypeList->setEnabled(false);
  kvxTradeView->addSubview(pWTTypeList);
  pWTMsgList = kvxUIDroplistView::initWithProperty(
      "tag=1002|placeholder=选择委托类型|backgroundcolor=233,233,233|dropbtn=1|dropimage=" + drop +
      "|transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1|" +
      (bBuyFlag ? "listvalue= 限价买入, 定价买入|listdata=13010,13014" : "listvalue= 限价卖出, 定价卖出|listdata=13011,13015"));
  pWTMsgList->setTextAlignment(cg::TextAlignment::Left);
  // Never shown, but it must stay: orderType takes its number from here.
  pWTMsgList->setHidden(true);
  kvxTradeView->addSubview(pWTMsgList);
  if (auto* l = pButtonOK->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 15));
  showType();
}

void kvxSBTradeBuySellViewNew::showType() {
  // setNMsgType and ClearData may both call this before build has run; build calls it again at its
  // end to catch up.
  if (!pWTMsgList) return;
  // Only the position is chosen, the list supplies the number: on a form built for selling, a
  // later 13014 picks entry 1, which is 13015.
  pWTMsgList->setSelectindex(nMsgType == 13014 || nMsgType == 13015 ? 1 : 0);
  std::string title = kvxFunctionTitle(orderType()).value_or("");
  if (title.empty()) title = bBuyFlag ? "立即买入" : "立即卖出";
  if (pButtonOK) pButtonOK->kvxSetTitle(title, ui::ControlStateNormal);
}

void kvxSBTradeBuySellViewNew::ClearData() {
  kvxStockBuySellViewNew::ClearData();
  // Puts the selection back to match nMsgType before the host is told, so the number sent below is
  // the form's own order type.
  showType();
  if (pWTTypeList) pWTTypeList->setText("");
  // The delegate is held weakly and called by selector name, so a host that is gone or is not an
  // ns::Object is skipped silently.
  if (auto d = delegate.lock())
    if (auto o = std::dynamic_pointer_cast<ns::Object>(d))
      kvxperformSelector(o.get(), ns::Value("setFuctionID:"), ns::Value(std::to_string(orderType())));
}

void kvxSBTradeBuySellViewNew::kvxAddRequestFields(const std::string& function, ns::Dictionary& request) {
  if (function == config.shareFunction) return;
  request.set("tokentype", "0");
  bool buy = IsBuyType(orderType());
  if (function == config.buyMaxFunction || function == config.sellMaxFunction || function == config.orderFunction) {
    // 13011 is no buy type but is listed here, so it gives "a" with Direction "S"; a number
    // outside the four gives "0" and "S".
    request.set("PriceType", buy || orderType() == 13011 || orderType() == 13015 ? PriceTypeOf(orderType()) : "0");
    request.set("Direction", buy ? "B" : "S");
  }
}

void kvxSBTradeBuySellViewNew::InquireContactType() {
  if (ns::utf16Length(CurStockCode) < 6) return;
  // The fixed number is what OnCommNotify later matches the answer against, so both places must
  // use kTransTypeReqno.
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, kTransTypeReqno)}, {"startpos", "1"}, {"stockcode", CurStockCode}};
  if (auto trade = kvxMoblieStockComm::getShareInstance())
    trade->onSendDataAction(kvxTradeFn(kvxFnTransferQuote), d, false);
}

std::optional<uint64_t> kvxSBTradeBuySellViewNew::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer,
                                                               int64_t lParam) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  if (a.GetAction() == 5124) {
    if (bIsSending || !a.IsIphoneKey(kvxReceiverKey(), kTransTypeReqno)) return 0;
    // A failed query only leaves the field empty.
    if (a.GetErrorNo() < 0) return 0;
    pWTTypeList->setText("");
    std::string index = a.GetByName("TransTypeIndex").value_or("");
    // A missing index becomes -1 and leaves the field empty. With an index of 2 each non-empty row
    // writes its third cell over the one before, and a row too short for it writes "".
    int i = index.empty() ? -1 : ns::textIntValue(index);
    if (i < 0) return 1;
    for (const auto& row : a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{}))
      if (!row.empty()) pWTTypeList->setText(i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : "");
    return 1;
  }
  bool quote = a.GetAction() == 33 && a.GetErrorNo() >= 0 &&
               kvxNewReqno::reqnoWithString(a.GetByName("Reqno"))->getReqdefOne() == kChainMarker;
  // Both are read before the base class handles the answer, since they are compared afterwards: a
  // different code means the quote is no longer for this security, and an unchanged request number
  // means no follow-up request was made.
  std::string code = CurStockCode;
  int32_t before = nkvxReqNo;
  auto r = kvxStockBuySellViewNew::OnCommNotify(answer, lParam);
  // The chain's quote asked the maximum: the transfer type follows.
  if (quote && code == CurStockCode && nkvxReqNo != before) InquireContactType();
  return r;
}

std::string kvxSBTradeBuySellViewNew::confirmationText(const kvxOrderConfirmation& c) const {
  // Both sides show their warnings (the sell side's were dropped).
  std::string word = bBuyFlag ? "买入" : "卖出";
  // The warning keeps its line even when empty, which leaves a blank line above the question; the
  // notice adds a line only when there is one.
  std::string text = "委托账号:" + c.account + "\r\n股票代码:" + c.code + "\r\n股票名称:" + c.name + "\r\n委托价格:" + c.price +
                     "\r\n委托数量:" + c.volume + "\r\n" + c.warning + "\r\n确认" + word + "该股票？";
  if (!c.notice.empty()) text += "\r\n" + c.notice;
  return text;
}

std::string kvxSBTradeBuySellViewNew::confirmationTitle() const { return kvxFunctionTitle(orderType()).value_or(""); }

std::vector<std::string> kvxSBTradeBuySellViewNew::confirmationButtons() const {
  // The order matters: index 0 confirms and index 1 cancels when the box reports its button.
  return {bBuyFlag ? "买入" : "卖出", "取消"};
}

std::string kvxSBTradeBuySellViewNew::pageAddress(bool withdraw) const {
  if (withdraw) return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_gz_withdraw"));
  // The positions address ends in the order type, so a form set to 13014 loads the address with
  // 13014 appended; this is why setNMsgType reloads the page.
  return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_gz_chicang")) + std::to_string(nMsgType);
}

void kvxRegisterSpecialTradeScreens() {
  kvxRegisterOrderForms();
  // The factory goes through make, so a form created by its class name has been given its
  // configuration too.
  kvxRegisterClass("kvxSBTradeBuySellViewNew", "kvxStockBuySellViewNew", [] { return kvxSBTradeBuySellViewNew::make(); });
  kvxRegisterTransferHostScreens();
  kvxRegisterTransferQuoteScreens();
}
