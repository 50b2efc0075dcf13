#include "kvxRZRQBuySellReturnView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <cctype>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxFormatAmountUnit.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "kvxTradeFormCommon.h"

namespace {

kvxOrderFormConfig returnConfig() {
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

std::string beforeDash(const std::string& s) {
  size_t p = s.find('-');
  return p == std::string::npos ? s : s.substr(0, p);
}

std::string afterDash(const std::string& s) {
  size_t p = s.find('-');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string dashJoin(const std::string& a, const std::string& b) { return b.empty() ? a : a + "-" + b; }

// A column number of an answer: -1 when missing, empty or negative.
int returnIndex(kvxNewMSParse& a, const char* name) {
  std::string v = a.GetByName(name).value_or("");
  if (v.empty()) return -1;
  int i = ns::textIntValue(v);
  return i < 0 ? -1 : i;
}

std::string returnCell(const std::vector<std::string>& row, int i) {
  return i >= 0 && i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : std::string();
}

}  // namespace

std::shared_ptr<kvxRZRQBuyReturnView> kvxRZRQBuyReturnView::make() {
  auto form = std::shared_ptr<kvxRZRQBuyReturnView>(new kvxRZRQBuyReturnView());
  form->initForm(returnConfig());
  return form;
}

std::shared_ptr<kvxRZRQSellReturnView> kvxRZRQSellReturnView::make() {
  auto form = std::shared_ptr<kvxRZRQSellReturnView>(new kvxRZRQSellReturnView());
  form->initForm(returnConfig());
  return form;
}

void kvxRZRQReturnView::setNMsgType(int64_t type) {
  nMsgType = type;
  bBuyFlag = buyForm_;
}

std::string kvxRZRQReturnView::creditType() const {
  if (buyForm_) return nMsgType == 15054 ? "Z5" : "5";
  return nMsgType == 15055 ? "Z6" : "6";
}

std::string kvxRZRQReturnView::contractFunction() const {
  if (buyForm_) return nMsgType == 15054 ? "473" : "418";
  return nMsgType == 15055 ? "471" : "417";
}

std::string kvxRZRQReturnView::orderFunctionNow() const {
  return nMsgType == (buyForm_ ? 15054 : 15055) ? "466" : "400";
}

bool kvxRZRQReturnView::isOrderFunction(const std::string& f) const {
  return f == kvxTradeFn(kvxFnMarginOrder) || f == kvxTradeFn(kvxFnMarginRepayOrder) ||
         f == kvxTradeFn(kvxFnMarginRepayStock);
}

int64_t kvxRZRQReturnView::returnMethod() const {
  return pReturnTypeList && pReturnTypeList->selectindex() == 1 ? 1 : 0;
}

void kvxRZRQReturnView::build() {
  kvxStockBuySellViewNew::build();
  auto me = self();
  std::string drop = buyForm_ ? "kvxDropAdd.png" : "kvxDropSell.png";
  std::string common = "|backgroundcolor=233,233,233|dropbtn=1|dropimage=" + drop +
                       "|transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1";
  pReturnTypeList = kvxUIDroplistView::initWithProperty(
      buyForm_ ? "tag=1003|placeholder=选择还券方式" + common + "|listvalue=系统自动顺序还券,指定合约还券|listdata=0,1"
               : "tag=1003|placeholder=选择还款方式" + common + "|listvalue=系统自动顺序还款,指定合约还款|listdata=0,1");
  // The code list takes the code field's place: its own field is the field the core reads.
  pStockCode->removeFromSuperview();
  pStockCodeList = kvxUIDroplistView::initWithProperty("tag=2000|placeholder=请输入证券代码" + common +
                                                       "|type=listedit|keyboardtype=number");
  pStockCode = pStockCodeList->textfield;
  pWTMsgList = kvxUIDroplistView::initWithProperty(
      "tag=1002|placeholder=合约编号|backgroundcolor=233,233,233|dropbtn=" + std::string(buyForm_ ? "0" : "1") +
      "|dropimage=" + drop + "|transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1|");
  for (auto& l : {pReturnTypeList, pStockCodeList, pWTMsgList}) {
    l->setKvxdelegate(me);
    l->layer()->setBorderWidth(1);
    l->layer()->setBorderColor(kvxThemeBorderColorEditor());
    kvxTradeView->addSubview(l);
  }
  pWTMsgList->setTextAlignment(cg::TextAlignment::Left);
  pWTMsgList->textColor = cg::Color::rgb255(150, 150, 150);
  pWTMsgList->setText(pWTMsgList->text());
  pWTMsgList->setEnabled(false);
  pReturnTypeList->setSelectindex(0);
  kvxTradeView->bringSubviewToFront(pButtonOK.get());
}

void kvxRZRQReturnView::layoutControls() {
  kvxStockBuySellViewNew::layoutControls();
  cg::Rect account = pAccountList->frame(), type = pWTTypeList->frame();
  double h = account.size.height, gap = type.origin.y - account.origin.y - h;
  cg::Rect code(account.origin.x, account.origin.y - h - gap, account.size.width, h);
  pReturnTypeList->setFrame(cg::Rect(code.origin.x, code.origin.y - h - gap, code.size.width, h));
  pStockCodeList->setFrame(code);
  pStockCodeList->setNeedsLayout();
  pStockCodeList->layoutSubviews();
  pStockCodeList->listviewwidth = code.size.width;
  pWTMsgList->listviewwidth = code.size.width;
  DealViewShow(false);
}

void kvxRZRQReturnView::DealViewShow(bool animated) {
  if (!pButtonOK || !pWTMsgList) return;
  cg::Rect code = pReturnTypeList->frame();
  cg::Rect b = pButtonOK->frame();
  double x = code.origin.x, w = code.size.width;
  double cw = w / 2 + 15;
  pWTMsgList->setFrame(cg::Rect(x, b.origin.y, cw, b.size.height));
  cg::Rect target = returnMethod() == 1 ? cg::Rect(x + cw + 4, b.origin.y, std::max(0.0, w - cw - 4), b.size.height)
                                        : cg::Rect(x, b.origin.y, w, b.size.height);
  auto button = pButtonOK;
  if (animated) ui::View::animate(0.5, [button, target] { button->setFrame(target); });
  else button->setFrame(target);
  if (auto* l = button->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", widened_ ? 18 : 15));
}

void kvxRZRQReturnView::setReturnMethod(int64_t method, bool animated) {
  if (!pReturnTypeList) return;
  pReturnTypeList->setSelectindex(method == 1 ? 1 : 0);
  ClearData();
  pWTMsgList->setAyValue({});
  pWTMsgList->setAyData({});
  pWTMsgList->setSelectindex(-1);
  pWTMsgList->setText("");
  bool specified = returnMethod() == 1;
  pWTMsgList->setEnabled(specified);
  pWTMsgList->textColor = specified ? kvxThemeTextColorLabel() : cg::Color::rgb255(150, 150, 150);
  pWTMsgList->setText(pWTMsgList->text());
  // With a specified contract the code comes from the list only.
  pStockCode->setEnabled(!specified);
  pStockCodeList->setPlaceholder(specified ? "请选择证券代码" : "请输入证券代码");
  pStockCodeList->setNeedsLayout();
  widened_ = true;
  DealViewShow(animated);
}

void kvxRZRQReturnView::ClearDataWithOutCode() {
  kvxStockBuySellViewNew::ClearDataWithOutCode();
  if (buyForm_ && pWTMsgList) {
    pWTMsgList->setAyValue({});
    pWTMsgList->setAyData({});
    pWTMsgList->setText("");
    pWTMsgList->setSelectindex(-1);
  }
}

void kvxRZRQReturnView::ClearData() {
  kvxStockBuySellViewNew::ClearData();
  if (pStockCodeList) {
    pStockCodeList->setAyValue({});
    pStockCodeList->setAyData({});
    pStockCodeList->setText("");
    pStockCodeList->setSelectindex(-1);
  }
  if (pWTMsgList) {
    pWTMsgList->setText("");
    pWTMsgList->setAyValue({});
    pWTMsgList->setAyData({});
    pWTMsgList->setSelectindex(buyForm_ ? 0 : -1);
  }
  if (lbCanUseMoney) lbCanUseMoney->setText("");
  if (pStockCodeList) pStockCodeList->setPlaceholder(returnMethod() == 1 ? "请选择证券代码" : "请输入证券代码");
}

void kvxRZRQReturnView::kvxAddRequestFields(const std::string& function, ns::Dictionary& request) {
  if (function == config.shareFunction) return;
  request.set("tokentype", "1");
  if (function == config.buyMaxFunction || function == config.sellMaxFunction) {
    request.set("CREDITTYPE", creditType());
    if (buyForm_) request.remove("updatesign");
    else request.remove("PriceType");
  }
  if (isOrderFunction(function)) {
    request.set("CREDITTYPE", creditType());
    request.set("CONTACTID", contract_);
  }
}

void kvxRZRQReturnView::kvxAddQuoteFields(ns::Dictionary& request) {
  request.remove("NewMarketNo");
  if (buyForm_ || nsMarketNo.empty()) return;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(CurStockCode);
  stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(nsMarketNo)));
  if (kvxUseLevel2Quote(stock.get())) request.set("Level", "2");
}

std::string kvxRZRQReturnView::contractNumber() const {
  if (returnMethod() != 1 || !pWTMsgList) return "";
  return beforeDash(pWTMsgList->text());
}

bool kvxRZRQReturnView::checkBeforeConfirm() {
  // Taken now: what the box shows is what the order carries.
  contract_ = contractNumber();
  if (returnMethod() == 1 && contract_.empty()) {
    kvxShowMessage("请选择指定合约编号!");
    return false;
  }
  return true;
}

std::string kvxRZRQReturnView::confirmationText(const kvxOrderConfirmation& c) const {
  std::string word = buyForm_ ? "买入" : "卖出";
  std::string line = contract_.empty() ? "" : "合约编号:" + contract_;
  std::string head = "委托账号:" + c.account + "\r\n股票代码:" + c.code + "\r\n股票名称:" + c.name + "\r\n" +
                     (c.limit ? "委托价格:" + c.price : "委托方式:" + c.method) + "\r\n委托数量:" + c.volume + "\r\n" + line;
  std::string text = buyForm_ ? head + "\r\n" + c.warning + "\r\n确认" + word + "该股票？"
                              : head + "\r\n确认" + word + "该股票？" + "\r\n" + c.warning;
  if (!c.notice.empty()) text += "\r\n" + c.notice;
  return text;
}

std::string kvxRZRQReturnView::confirmationTitle() const { return kvxFunctionTitle(nMsgType).value_or(""); }

std::vector<std::string> kvxRZRQReturnView::confirmationButtons() const {
  return {buyForm_ ? "买入" : "卖出", "取消"};
}

std::string kvxRZRQReturnView::pageAddress(bool withdraw) const {
  if (withdraw) return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_xy_withdraw"));
  return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_xy_chicang")) + std::to_string(nMsgType);
}

// --- lists -----------------------------------------------------------------------------------

void kvxRZRQReturnView::InquireContactData() {
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, kListReqno)}, {"startpos", "1"}, {"Maxcount", "100"}};
  if (nMsgType == 15054) d.set("query_mode", returnMethod() == 1 ? "0" : "1");
  sendTrade(contractFunction(), d, false);
}

void kvxRZRQReturnView::InquireChicangData() {
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, kListReqno)}, {"startpos", "1"}, {"Maxcount", "100"}};
  sendTrade(kvxTradeFn(kvxFnMarginPositions), d, false);
}

void kvxRZRQReturnView::kvxDroplistViewGetData(kvxUIDroplistView& list) {
  if (&list == pStockCodeList.get()) {
    if (buyForm_) InquireContactData();
    else InquireChicangData();
  } else if (&list == pWTMsgList.get() && !buyForm_) {
    InquireContactData();
  }
}

void kvxRZRQReturnView::dealContracts(kvxNewMSParse& a) {
  int contactI = returnIndex(a, "CONTACTINDEX");
  if (contactI < 0) return;
  int codeI = returnIndex(a, "STOCKCODEINDEX"), nameI = returnIndex(a, "STOCKNAMEINDEX"),
      numI = returnIndex(a, "STOCKNUMINDEX");
  std::vector<std::string> shown, data;
  std::vector<std::string> codes;
  bool automatic = returnMethod() == 0;
  for (const auto& row : a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{})) {
    std::string contact = returnCell(row, contactI);
    if (contact.empty()) continue;
    std::string code = returnCell(row, codeI), name = returnCell(row, nameI), num = returnCell(row, numI);
    if (buyForm_ && automatic && !code.empty()) {
      if (std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
      codes.push_back(code);
      shown.push_back(dashJoin(code, name));
      data.push_back(dashJoin(code, num));
      continue;
    }
    shown.push_back(dashJoin(contact, name));
    data.push_back(code.empty() ? (num.empty() ? "" : "-" + num) : dashJoin(code, num));
  }
  kvxUIDroplistView* list = buyForm_ ? pStockCodeList.get() : pWTMsgList.get();
  if (shown.empty()) {
    kvxShowMessage(buyForm_ ? "查无相关数据!" : "查无相关合约数据!");
    return;
  }
  list->setAyValue(shown);
  list->setAyData(data);
  if (!buyForm_) list->setText("");
  kvxTradeView->bringSubviewToFront(list);
  bringSubviewToFront(kvxTradeView.get());  // the contract list opens over the pages below
  list->doShowList();
}

void kvxRZRQReturnView::dealHoldings(kvxNewMSParse& a) {
  int codeI = returnIndex(a, "StockCodeIndex"), nameI = returnIndex(a, "StockNameIndex");
  std::vector<std::string> entries;
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  for (const auto& row : rows) {
    std::string code = returnCell(row, codeI);
    // The header row names its columns; only rows of six-character codes are holdings.
    if (code.empty() || ns::utf16Length(code) != 6 || !std::isdigit(static_cast<unsigned char>(code[0]))) continue;
    entries.push_back(dashJoin(code, returnCell(row, nameI)));
  }
  if (entries.empty()) {
    kvxShowMessage("查无相关数据!");
    return;
  }
  pStockCodeList->setAyValue(entries);
  pStockCodeList->setAyData(entries);
  kvxTradeView->bringSubviewToFront(pStockCodeList.get());
  pStockCodeList->doShowList();
}

void kvxRZRQReturnView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  auto at = [&](const kvxUIDroplistView::Strings& v) {
    return v && index >= 0 && index < static_cast<int64_t>(v->size()) ? (*v)[static_cast<size_t>(index)] : std::string();
  };
  if (&list == pReturnTypeList.get()) {
    setReturnMethod(index);
    return;
  }
  if (&list == pStockCodeList.get()) {
    std::string data = at(list.ayData()), shown = at(list.ayValue());
    if (data.empty()) return;
    setStockCode(beforeDash(data));
    if (buyForm_) {
      if (returnMethod() == 1) lbCanUseMoney->setText("合约应还数量: " + afterDash(data));
      pWTMsgList->setText(beforeDash(shown));
    }
    return;
  }
  if (&list == pWTMsgList.get()) {
    if (buyForm_) return;
    std::string shown = at(list.ayValue()), data = at(list.ayData());
    list.setText(beforeDash(shown));
    lbCanUseMoney->setText("合约需还款额: " + afterDash(data));
    return;
  }
  kvxStockBuySellViewNew::kvxDroplistView_didSelectIndex(list, index);
}

std::optional<uint64_t> kvxRZRQReturnView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  std::string fn = std::to_string(a.GetAction());
  bool list = fn == kvxTradeFn(kvxFnMarginPositions) || fn == kvxTradeFn(kvxFnMarginFinanceContracts) ||
              fn == kvxTradeFn(kvxFnMarginStockContracts) || fn == kvxTradeFn(kvxFnMarginFinanceContractsOpen) ||
              fn == kvxTradeFn(kvxFnMarginStockContractsOpen);
  if (list) {
    // The lists answer the fixed number whatever the counter is now.
    if (!a.IsIphoneKey(kvxReceiverKey(), kListReqno)) return kvxStockBuySellViewNew::OnCommNotify(answer, lParam);
    if (a.GetErrorNo() < 0) {
      if (IsExitError(a.GetErrorNo())) OnNeedLoginOut();
      kvxShowMessage(a.GetErrorMessage());
      return 0;
    }
    if (fn == kvxTradeFn(kvxFnMarginPositions)) dealHoldings(a);
    else dealContracts(a);
    return 1;
  }
  // With a specified contract the funds line keeps what the contract owes.
  bool keep = returnMethod() == 1 && (fn == config.buyMaxFunction || fn == config.sellMaxFunction);
  std::string line = keep && lbCanUseMoney ? lbCanUseMoney->text() : "";
  auto r = kvxStockBuySellViewNew::OnCommNotify(answer, lParam);
  if (keep && lbCanUseMoney) lbCanUseMoney->setText(line);
  if (!buyForm_ && (fn == config.sellMaxFunction) && !ayStockNum.empty())
    setQuantityPlaceholder("可卖:" + kvxFormatAmountUnit(ayStockNum[0], 2));
  return r;
}

// --- host ------------------------------------------------------------------------------------

std::shared_ptr<kvxRZRQReturnView> kvxRZRQBuySellReturnViewController::currentForm() const {
  if (IsBuyReturnType(nMsgType())) return pRZRQBuyView;
  return pRZRQSellView;
}

void kvxRZRQBuySellReturnViewController::handTo(kvxRZRQReturnView& form, bool created) {
  kvxOrderFormTakeHost(form, *this, CurStockCode, created);
}

void kvxRZRQBuySellReturnViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  std::string title = nsTitle();
  if (title.empty()) title = kvxFunctionTitle(nMsgType()).value_or("");
  if (auto user = kvxJYLoginInfo::GetUserNameAndAccount(1); user && !user->empty()) title += "\\r\\n" + *user;
  onSetKvxTitleView(title, 257);
  cg::Rect frame = kvxOrderHostFormFrame(*this);
  bool buy = IsBuyReturnType(nMsgType());
  std::shared_ptr<kvxRZRQReturnView> form = buy ? std::static_pointer_cast<kvxRZRQReturnView>(pRZRQBuyView)
                                                : std::static_pointer_cast<kvxRZRQReturnView>(pRZRQSellView);
  bool created = !form;
  if (created) {
    if (buy) form = pRZRQBuyView = kvxRZRQBuyReturnView::make();
    else form = pRZRQSellView = kvxRZRQSellReturnView::make();
    form->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    form->setNMsgType(nMsgType());
    form->setFrame(frame);
    base->addSubview(form);
    form->onSetViewRequest(true);
    handTo(*form, true);
  } else {
    form->setFrame(frame);
  }
  // The other form, when there is one, is not on show.
  std::shared_ptr<kvxRZRQReturnView> other = buy ? std::static_pointer_cast<kvxRZRQReturnView>(pRZRQSellView)
                                                 : std::static_pointer_cast<kvxRZRQReturnView>(pRZRQBuyView);
  form->setHidden(false);
  if (other) {
    other->setHidden(true);
    other->onSetViewRequest(false);
  }
  kvxOrderHostRaiseTitle(*this);
}

void kvxRZRQBuySellReturnViewController::OnRequestData(int64_t msgType) {
  setNMsgType(msgType);
  auto form = currentForm();
  if (!form) {
    // The other kind of form was asked for: it is built and shown now.
    LoadLayoutView();
    return;
  }
  LoadLayoutView();
  form->onSetViewRequest(true);
  handTo(*form, false);
}

// --- registration ----------------------------------------------------------------------------

void kvxRegisterCreditReturnScreens() {
  kvxRegisterClass("kvxRZRQBuyReturnView", "kvxStockBuySellViewNew", [] { return kvxRZRQBuyReturnView::make(); });
  kvxRegisterClass("kvxRZRQSellReturnView", "kvxStockBuySellViewNew", [] { return kvxRZRQSellReturnView::make(); });
  const char* cls = "kvxRZRQBuySellReturnViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxRZRQBuySellReturnViewController>(); });
  auto host = [](ns::Object& o) -> kvxRZRQBuySellReturnViewController& {
    return static_cast<kvxRZRQBuySellReturnViewController&>(o);
  };
  kvxRegisterSelector(cls, "setCurStockCode:", [host](ns::Object& o, const ns::Array& a) {
    host(o).CurStockCode = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "OnRequestData:", [host](ns::Object& o, const ns::Array& a) {
    host(o).OnRequestData(a.empty() ? host(o).nMsgType() : a[0].integerValue());
    return ns::Value();
  });
}
