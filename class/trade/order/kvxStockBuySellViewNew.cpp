/*
 * Runs an order ticket for one security, from typing its code to settling the order's answer. A
 * new code starts a chain of requests: OnRefreshWithAccountType asks the stock information while
 * the account type is unknown, dealStockInfo leads to the quote, and dealQuote asks the maximum,
 * whose answer fills the accounts. A marker in the request number tells the chain's answers from
 * periodic ones. OnCommNotify routes the answers by function number. An order passes its checks in
 * OnSendBuySell, goes out from OnConfirm and ends in dealOrderAnswer or dealOrderLost. The
 * controls exist only after the first non-empty setFrame.
 */
#include "kvxStockBuySellViewNew.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxBuyTrendView.h"
#include "kvxFormatAmountUnit.h"
#include "kvxHTTPSendData.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxLinkDownStrip.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOrderDecimal.h"
#include "kvxOrderFormKit.h"
#include "kvxPopMenuListView.h"
#include "kvxQuickStockBuySellView.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxTradeFormCommon.h"
#include "kvxTradeHQObject.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIProgressView.h"
#include "kvxUITextField.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

// The longest beginning of a typed price that is a number with one point at most and at
// most `decimals` places (none when below 1).
std::string orderFormPricePrefix(const std::string& text, int64_t decimals) {
  // With 2 decimals, "10.019.95" gives "10.01": the scan ends at the 9, the third digit after the
  // point. With 0 decimals "12.5" gives "12", as the point itself is refused.
  std::string out;
  bool point = false;
  int64_t places = 0;
  for (char c : text) {
    if (c == '.') {
      if (point || decimals < 1) break;
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point && ++places > decimals) break;
    } else {
      break;
    }
    out += c;
  }
  return out;
}

// Red stands for a rise and green for a fall, as is usual on Chinese markets. The same red also
// marks the buying side.
const cg::Color kOrderUp = cg::Color::rgb255(228, 57, 60);
const cg::Color kOrderDown = cg::Color::rgb255(28, 160, 80);
const cg::Color kOrderYellow = cg::Color::rgb255(230, 180, 20);
const cg::Color kOrderGrey = cg::Color::rgb255(170, 170, 170);

// The shared parts under the names this file uses.
constexpr auto& orderFlatColour = kvxTradeFlatColour;
constexpr auto& orderField = kvxTradeField;
constexpr auto& orderSameText = kvxTradeSameText;
constexpr auto& orderWithTrend = kvxTradeWithTrend;

// The colour of a value against the reference price.
cg::Color orderPriceColour(const std::string& value, const kvxOrderDecimal& ref) {
  // The flat colour covers a value that is no number, a zero, an equal price and a missing
  // reference (zero). Against 10.00, "10.05" is red, "9.95" green and "10.00" flat.
  auto v = kvxOrderDecimal::parse(value);
  if (!v || ref.isZero() || v->isZero() || *v == ref) return orderFlatColour();
  return *v > ref ? kOrderUp : kOrderDown;
}

}  // namespace

// --- price types and steps ---------------------------------------------------------------

kvxOrderPriceTypes kvxOrderPriceTypesFor(const std::string& accountType) {
  // Only the first two characters decide, in upper or lower case. The two lists run in parallel,
  // and in each case entry 0 is the limit order "0": isMarketType, SetTransType and OnSendBuySell
  // count on this when they treat index 0 as a limit order.
  std::string head = ns::uppercaseString(accountType.substr(0, std::min<size_t>(2, accountType.size())));
  if (head == "SH")
    return {{"0", "U", "R"}, {"限价委托", "最优五档即时成交剩余撤销", "五档成交剩余转限"}};
  if (head == "SZ")
    return {{"0", "Q", "S", "U", "T", "V"},
            {"限价委托", "对手方最优价格", "本方最优价格", "最优五档即时成交剩余撤销", "即时成交剩余撤销",
             "全额成交或撤销"}};
  // Any other account type, the empty one included, gets the limit order alone.
  return {{"0"}, {"限价委托"}};
}

// Sets the quantity step from the minimum unit, 100 when none is given. nAmountDotValid is 0 for a
// whole unit and the negated number of decimals for a fractional one: "100" gives 0, "0.001" gives
// -3. The sign is the reverse of nDotValid for prices, so readers test for below zero and negate
// it.
void kvxOrderSteps::takeUnit(const std::string& unit) {
  std::string u = unit.empty() ? "100" : unit;
  if (u.find('.') == std::string::npos) {
    amountStep = std::to_string(ns::textIntegerValue(u));
    nAmountDotValid = 0;
  } else {
    nAmountDotValid = -kvxOrderDecimal::decimalsOf(u);
    amountStep = u;
  }
}

// bDealPriceUnit tells whether a step was accepted. A text that does not parse, or a value not
// above 0.0001, leaves it false and the former step in place, and takeQuoteDecimals may then set
// one.
void kvxOrderSteps::takePriceStep(const std::string& step) {
  bDealPriceUnit = false;
  auto v = kvxOrderDecimal::parse(step);
  if (!v || !(*v > *kvxOrderDecimal::parse("0.0001"))) return;
  if (step.find('.') == std::string::npos) {
    nDotValid = 0;
    priceStep = std::to_string(v->integerPart());
  } else {
    // Trailing zeros go before the decimals are counted, because the count decides how prices are
    // shown: "0.010" becomes "0.01" and gives 2 places, not 3.
    std::string s = step;
    while (!s.empty() && s.back() == '0') s.pop_back();
    nDotValid = kvxOrderDecimal::decimalsOf(s);
    priceStep = kvxOrderNumber(s).text(static_cast<int>(nDotValid));
  }
  bDealPriceUnit = true;
}

// The fallback when the stock information gave no price step: the step becomes one unit of the
// last decimal place. With n = 2 it is "0.01"; with n = -1 it is "10", and the negative nDotValid
// then makes prices whole numbers.
void kvxOrderSteps::takeQuoteDecimals(int64_t n) {
  if (bDealPriceUnit) return;
  nDotValid = n;
  priceStep = n < 0 ? kvxOrderDecimal::pow10(static_cast<int>(-n)).text(0)
                    : kvxOrderDecimal::pow10(static_cast<int>(-n)).text(static_cast<int>(n));
}

std::string kvxOrderSteps::priceText(const std::string& value) const {
  // A negative nDotValid means steps of ten or more, which are shown without decimals.
  return kvxOrderNumber(value).text(nDotValid < 0 ? 0 : static_cast<int>(nDotValid));
}

std::string kvxOrderSteps::stepLabel() const {
  return kvxOrderNumber(priceStep).text(static_cast<int>(nDotValid < 0 ? 0 : nDotValid));
}

std::string kvxOrderSteps::amountLabel() const {
  if (nAmountDotValid < 0) return kvxOrderNumber(amountStep).text(static_cast<int>(-nAmountDotValid));
  return std::to_string(kvxOrderNumber(amountStep).integerPart());
}

// The typed price is not aligned to the step: with a step of 0.05, "10.02" goes up to "10.07". A
// result below one step becomes zero, so stepping down never ends in a negative price: with a step
// of 0.01, "0.01" goes down to "0.00".
std::string kvxOrderStepPrice(const std::string& price, const kvxOrderSteps& steps, bool up) {
  kvxOrderDecimal step = kvxOrderNumber(steps.priceStep);
  kvxOrderDecimal v = kvxOrderNumber(price);
  v = up ? v.plus(step) : v.minus(step);
  if (v < step) v = kvxOrderDecimal();
  return steps.nDotValid < 0 ? std::to_string(v.integerPart()) : v.text(static_cast<int>(steps.nDotValid));
}

// Like the price, the quantity is moved by one step and not rounded to a multiple of it. With a
// step of 100, "150" goes down to 50 and then to 0, where it stays. A whole unit drops the
// fraction of the quantity first, a fractional unit keeps its decimals.
std::string kvxOrderStepAmount(const std::string& amount, const kvxOrderSteps& steps, bool up) {
  kvxOrderDecimal step = kvxOrderNumber(steps.amountStep);
  if (steps.nAmountDotValid < 0) {
    kvxOrderDecimal v = kvxOrderNumber(amount);
    v = up ? v.plus(step) : v.minus(step);
    if (!(v > kvxOrderDecimal())) v = kvxOrderDecimal();
    return v.text(static_cast<int>(-steps.nAmountDotValid));
  }
  int64_t v = kvxOrderNumber(amount).integerPart();
  int64_t s = step.integerPart();
  v = up ? v + s : v - s;
  return std::to_string(std::max<int64_t>(v, 0));
}

// Turns a quick key into a share of the maximum, rounded down to whole steps. With a maximum of
// 1250 and a step of 100, key 501 (half) gives 600, 502 (a third) 400 and 503 (a quarter) 300. Key
// 500 gives 1200 when buying but the full 1250 when selling, so that a holding can be sold to the
// last share. A maximum of "--" gives an empty text.
std::string kvxOrderQuickQuantity(int64_t key, const std::string& maximum, const kvxOrderSteps& steps, bool buy) {
  if (maximum == "--") return "";
  int64_t m = kvxOrderNumber(maximum).integerPart();
  // A fractional step such as 0.001 has a whole part of 0; the lower bound of 1 prevents a
  // division by zero below.
  int64_t s = std::max<int64_t>(kvxOrderNumber(steps.amountStep).integerPart(), 1);
  int64_t q = m;
  switch (key) {
    case 500: q = buy ? s * (m / s) : m; break;
    case 501: q = s * ((m / 2) / s); break;
    case 502: q = s * ((m / 3) / s); break;
    case 503: q = s * ((m / 4) / s); break;
    default: break;
  }
  if (steps.nAmountDotValid < 0) return kvxOrderDecimal::ofInteger(q).text(static_cast<int>(-steps.nAmountDotValid));
  return std::to_string(q);
}

// Gives price times quantity, or an empty text when there is nothing to show: a field that is no
// number, a quantity not above zero, or a price below one step. The price is rounded to the
// instrument's decimals before it is used. "10.01" times "300" gives "3003.00".
std::string kvxOrderMoneyTip(const std::string& price, const std::string& quantity, const kvxOrderSteps& steps) {
  auto q = kvxOrderDecimal::parse(quantity);
  auto praw = kvxOrderDecimal::parse(price);
  if (!q || !praw) return "";
  kvxOrderDecimal p = praw->rounded(static_cast<int>(steps.nDotValid < 0 ? 0 : steps.nDotValid));
  if (!(*q > kvxOrderDecimal()) || p < kvxOrderNumber(steps.priceStep)) return "";
  kvxOrderDecimal amount = q->times(p);
  // Money has at least two places; a price with three decimals gives an amount with three.
  int places = std::max(steps.priceDecimals(), 2);
  return amount.text(places);
}

// --- life cycle ----------------------------------------------------------------------------

std::shared_ptr<kvxStockBuySellViewNew> kvxStockBuySellViewNew::make(kvxOrderFormConfig config) {
  // The set-up is a second step because initForm needs shared_from_this, which works only once a
  // shared_ptr owns the object. A constructor could not do it.
  auto form = std::shared_ptr<kvxStockBuySellViewNew>(new kvxStockBuySellViewNew());
  form->initForm(std::move(config));
  return form;
}

// Connects the form to its two sources: quotes come from hqObject through relay_, trade answers
// from the shared trade channel the form is added to. registered_ records that it was added, and
// kvxTradeFormJoinChannel gets it in onSetViewRequest.
void kvxStockBuySellViewNew::initForm(kvxOrderFormConfig c) {
  auto form = self();
  config = std::move(c);
  bRequest = true;
  hqObject = kvxTradeHQObject::make();
  relay_ = std::make_shared<kvxTradeQuoteRelay<kvxStockBuySellViewNew>>("kvxOrderQuoteRelay");
  relay_->form = form;
  hqObject->kvxDelegate = relay_;
  if (auto trade = kvxMoblieStockComm::getShareInstance()) {
    trade->addObj(form);
    registered_ = true;
  }
}

kvxStockBuySellViewNew::~kvxStockBuySellViewNew() {
  if (hqObject) hqObject->freeData();
  // The busy overlay does not belong to the form, so a request still waiting at this point must
  // not leave it on the screen.
  kvxUIProgressView::hidden();
}

std::shared_ptr<kvxStockBuySellViewNew> kvxStockBuySellViewNew::self() {
  return std::static_pointer_cast<kvxStockBuySellViewNew>(shared_from_this());
}

// The side follows from the message type: these three types buy, the others sell. build() reads
// bBuyFlag for titles, colours and images, so the type has to be set before the first frame.
void kvxStockBuySellViewNew::setNMsgType(int64_t type) {
  nMsgType = type;
  bBuyFlag = type == 3803 || type == 12310 || type == 12770;
}

// bRequest is set before anything else, as OnRefreshWithAccountType returns at once without it.
// The kept order is opened after the channel is joined, since opening it sends requests.
void kvxStockBuySellViewNew::onSetViewRequest(bool request) {
  bRequest = request;
  kvxTradeFormJoinChannel(self(), request, registered_);
  if (request) openKeptOrder();
  if (request) kvxMutilPageViewDidAppear(currentPage_);
  // The trend page gets its data only while it is the page in view, page 0.
  if (pBuyTrendView) pBuyTrendView->onSetViewRequest(request && currentPage_ == 0);
  if (hqObject) hqObject->onSetViewRequest(request);
}

// Builds the controls at the first frame with a real size; an empty frame is ignored. Calls that
// may come earlier, such as setStockCode, therefore test the controls for null.
void kvxStockBuySellViewNew::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  const bool first = !kvxTradeView;
  if (first) build();
  layoutControls();
  // A code and a kept order given before the controls existed are put into the fields now.
  if (first && restoring_ && pStockCode) {
    pStockCode->setText(CurStockCode);
    showKeptOrder();
  }
  // The positions page loads at once unless the form is hidden: the trade home shows its
  // first tab without a request, so it would otherwise stay empty until the tab changes.
  if (first && !isHidden()) kvxMutilPageViewDidAppear(currentPage_);
}

// Creates the inputs, the price panel and the pages once; layoutControls places them.
// functionNumber, the side, config and buySaleMaxValue are read here and should be set by then.
// The tags are the link to the rest: OnButton, panelTitle and setPanelValue know the cells by
// them.
void kvxStockBuySellViewNew::build() {
  auto me = self();
  std::string drop = bBuyFlag ? "kvxDropAdd.png" : "kvxDropSell.png";
  kvxTradeView = std::make_shared<ui::View>();
  addSubview(kvxTradeView);

  pStockCode = kvxUITextField::initWithProperty(
      "tag=2000|keyboardtype=number|placeholder=输入证券代码|maxlen=30|maxaction=1|type=nodot|borderWidth=0|"
      "textalignment=center|");
  pAccountList = kvxUIDroplistView::initWithProperty(
      "tag=1000|placeholder=选择股东账号|backgroundcolor=233,233,233|dropbtn=1|dropimage=" + drop +
      "|transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1");
  pWTTypeList = kvxUIDroplistView::initWithProperty("tag=1010|placeholder=委托方式|dropbtn=1|textalignment=center|"
                                                    "cornerradius=0|borderwidth=1|dropimage=" + drop + "|transform=1|");
  const cg::Color side = bBuyFlag ? kOrderUp : cg::Color::rgb255(40, 120, 220);
  pPriceDel = kvxOrderStepButton(8000, false, bBuyFlag, side);
  pStockPrice = kvxUITextField::initWithProperty(
      "tag=2001|keyboardtype=number|placeholder=委托价格|maxlen=9|type=noabc&isnumber|borderWidth=0|textalignment=center|");
  pPriceAdd = kvxOrderStepButton(8001, true, bBuyFlag, side);
  pAmountDel = kvxOrderStepButton(9000, false, bBuyFlag, side);
  pStockAmount = kvxUITextField::initWithProperty("tag=2002|keyboardtype=number|placeholder=委托数量|maxlen=9|dotvalue=0|"
                                                  "type=noabc&isnumber&stocknum|textalignment=center|borderWidth=0|placechange=1|");
  pAmountAdd = kvxOrderStepButton(9001, true, bBuyFlag, side);
  std::string title = functionNumber == 13311 ? "下单" : bBuyFlag ? config.buyTitle : config.sellTitle;
  pButtonOK = kvxUIButton::initWithProperty("tag=6801|type=custom|title=" + title + "|font=18|backimage=" +
                                            (bBuyFlag ? "KVXStockTradeBuy.png" : "KVXStockTradeSell.png") +
                                            (functionNumber == 13311 ? "|cornerradius=2.5|" : "|cornerradius=0|"));
  pButtonOK->setBackgroundColor(side);
  kvxOrderAddInputs(*kvxTradeView, me, {pStockCode, pStockPrice, pStockAmount}, {pAccountList, pWTTypeList},
                    {pPriceDel, pPriceAdd, pAmountDel, pAmountAdd, pButtonOK});
  pLabelPriceDel = kvxOrderStepLabel(*kvxTradeView, "0.01");
  pLabelPriceAdd = kvxOrderStepLabel(*kvxTradeView, "0.01");
  pLabelAmountDel = kvxOrderStepLabel(*kvxTradeView, "100");
  pLabelAmountAdd = kvxOrderStepLabel(*kvxTradeView, "100");
  if (functionNumber == 13311) {
    // The reverse repo steps by its minimum unit.
    pLabelAmountDel->setText(buySaleMaxValue);
    pLabelAmountAdd->setText(buySaleMaxValue);
  }
  pLabelZT = kvxOrderLabel(12, cg::TextAlignment::Left);
  pLabelZT->setText("涨停:");
  pLabelDT = kvxOrderLabel(12, cg::TextAlignment::Left);
  pLabelDT->setText("跌停:");
  // The handlers hold the form weakly. The form owns the controls that own these closures, so a
  // strong reference would keep them all alive for ever.
  std::weak_ptr<kvxStockBuySellViewNew> weak = me;
  auto limitButton = [&](int64_t tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    b->setTitleColor(kOrderUp, ui::ControlStateNormal);
    b->addTarget(b.get(), [weak, tag](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnButton(tag);
    }, ui::ControlEventTouchUpInside);
    kvxTradeView->addSubview(b);
    return b;
  };
  kvxTradeView->addSubview(pLabelZT);
  kvxTradeView->addSubview(pLabelDT);
  pMaxPrice = limitButton(5002);
  pMinPrice = limitButton(5003);
  pMinPrice->setTitleColor(kOrderDown, ui::ControlStateNormal);
  lbCanUseMoney = kvxOrderLabel(12, cg::TextAlignment::Left);
  lbHoldDays = kvxOrderLabel(12, cg::TextAlignment::Right);
  lbStockName = kvxOrderLabel(12, cg::TextAlignment::Left);
  lbStockName->setTag(3000);
  kvxTradeView->addSubview(lbCanUseMoney);
  kvxTradeView->addSubview(lbHoldDays);
  // The reverse repo form has no money tip, which is why setTipsShow and layoutControls test the
  // label for null.
  if (functionNumber != 13311) {
    labelMoneyTips = std::make_shared<kvxTipsInfoView>();
    labelMoneyTips->setFFontSize(13);
    labelMoneyTips->setClTextColor(cg::Color::white());
    labelMoneyTips->setBackColor(cg::Color::rgb255(233, 120, 11));
    labelMoneyTips->setHidden(true);
    kvxTradeView->addSubview(labelMoneyTips);
  }

  // The five-level panel: latest price row, ask 5 to ask 1, the volume bars, bid 1 to bid 5,
  // funds and maximum.
  wudang = std::make_shared<ui::View>();
  wudang->setBackgroundColor(kvxThemeBackgroundColorJY());
  wudang->layer()->setBorderWidth(1);
  wudang->layer()->setBorderColor(kvxThemeBorderColorEditor());
  addSubview(wudang);
  // Makes one cell and keeps it in panel_, where the member function of the same name finds it by
  // tag. This lambda hides that function, hence the this-> in the lookup further down. Tappable
  // cells hold prices and pass their tag to OnButton; the others only show a figure.
  auto panelButton = [&](int64_t tag, bool tappable) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    b->setTitle(std::string("--"), ui::ControlStateNormal);
    b->setTitleColor(kOrderGrey, ui::ControlStateNormal);
    // A cell's figure shrinks to its column rather than losing digits (the day's turnover
    // in 万 beside the latest price is the widest).
    if (auto* l = b->titleLabel()) {
      l->setFont(cg::Font::systemFont(12));
      l->setAdjustsFontSizeToFitWidth(true);
    }
    if (tappable)
      b->addTarget(b.get(), [weak, tag](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->OnButton(tag);
      }, ui::ControlEventTouchUpInside);
    panel_.push_back(b);
    return b;
  };
  // rows_ and rowNames_ grow together, so one index serves both. layoutControls finds the bar's
  // row by name this way, and OnLongPress passes both on to find a price row.
  auto row = [&](const std::string& name, const std::string& caption, std::vector<std::shared_ptr<ui::Button>> cells) {
    auto r = std::make_shared<ui::View>();
    rowNames_.push_back(name);
    auto l = kvxOrderLabel(12, cg::TextAlignment::Left);
    l->setText(caption);
    r->addSubview(l);
    for (auto& c : cells) r->addSubview(c);
    wudang->addSubview(r);
    rows_.push_back(r);
  };
  row("KVXTop", "最新", {panelButton(4998, true), panelButton(4999, false)});
  const char* askNames[] = {"卖五", "卖四", "卖三", "卖二", "卖一"};
  // The asks run from level five down to level one. Price tags rise from 5004 while volume tags
  // fall from 5026, so the last row, "卖一", has 5008 and 5022.
  for (int i = 0; i < 5; ++i)
    row("KVXSALE" + std::to_string(i + 1), askNames[i], {panelButton(5004 + i, true), panelButton(5026 - i, false)});
  // This row has no cells: it keeps the strip free over which showBuySellAmount lays the balance
  // bar.
  row("KVXLine", "", {});
  const char* bidNames[] = {"买一", "买二", "买三", "买四", "买五"};
  // The bid rows carry on the numbering, KVXSALE6 to KVXSALE10, with prices at 5009 to 5013 and
  // volumes at 5017 to 5021. Over all ten rows the price tag is the row number plus 5003, which
  // OnLongPress relies on.
  for (int i = 0; i < 5; ++i)
    row("KVXSALE" + std::to_string(i + 6), bidNames[i], {panelButton(5009 + i, true), panelButton(5017 + i, false)});
  row("KVXBottom", "", {panelButton(5000, false), panelButton(5001, false)});
  // Without the trend page these three go to the input column: the panel's would stay empty.
  if (!orderWithTrend())
    for (int64_t t : {4998, 5000, 5001})
      if (auto* b = this->panelButton(t)) b->setHidden(true);
  balanceBar = std::make_shared<kvxOrderBalanceBar>(2, kOrderUp, kOrderDown);
  wudang->addSubview(balanceBar);
  // The panel keeps its last figures when a channel goes: it says they are not current. Its
  // levels come by the quote channel (on the trade channel's tick), the code's information
  // and maximum by the trade channel: either one down or silent leaves them stale.
  bookDown_ = kvxLinkDownStrip::make(1 | 2);
  bookDown_->setNumberOfLines(2);
  bookDown_->setFont(cg::Font::systemFont(10));
  wudang->addSubview(bookDown_);
  // The strip going away means the channels are back, the moment to ask again for what failed
  // meanwhile.
  bookDown_->setOnChange([weak](bool down) {
    if (auto s = weak.lock(); s && !down) s->askLostFigures();
  });
  pLongPress = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->OnLongPress(g);
  });
  // A tenth of a second starts the row selection; after that the finger may slide from row to row.
  pLongPress->minimumPressDuration = 0.1;
  wudang->addGestureRecognizer(pLongPress);

  // The pages below the form.
  auto made = kvxTradeMakeFormPages(orderWithTrend() && functionNumber != 13311);
  kvxOrderTakePages(made, pBuyTrendView, pTradeStock, pTradeWithDraw);
  std::vector<std::shared_ptr<ui::View>> pages = made.all;
  pMutilViews = kvxOrderMakeCarousel(pages, me);
  if (functionNumber == 13311) pMutilViews->hidePagecontrol = true;
  // With three pages the form opens on page 1, otherwise on page 0.
  currentPage_ = pages.size() > 2 ? 1 : 0;
  // Three pages loop and open on the positions page; the carousel shows what the form reads.
  pMutilViews->bSupportLoop = pages.size() > 2;
  pMutilViews->nCurPage = currentPage_;
  // One slot for each page, as kvxMutilPageViewDidAppear writes the address by page index.
  pageURLs_.assign(pages.size(), std::string());
  addSubview(pMutilViews);
}

// Places everything from the current bounds with a running y, so it can run again at each change
// of size. At a width of 375 the panel takes 135 points and the input column 235.
void kvxStockBuySellViewNew::layoutControls() {
  cg::Rect b = bounds();
  bool small = b.size.width <= 320 && b.size.height <= 480;
  double upper = small ? 230 : 270, gap = small ? 2 : 4;
  double panelW = b.size.width * 0.36, leftW = std::max(0.0, b.size.width - panelW - 5);
  // The height of one input row. At the normal size this is (270 - 40 - 12 - 5) / 6 = 35.5 points,
  // on the small screen (230 - 40 - 6 - 5) / 6, just under 30.
  double h = (upper - 40 - 3 * gap - 5) / 6;
  // Each extra row asked for by layoutExtraRows moves the inputs down by a row and a gap, 39.5
  // points at the normal size.
  double x = 5, y = 5 + layoutExtraRows() * (h + gap), w = std::max(0.0, leftW - 5);
  kvxTradeView->setFrame(cg::Rect(0, 0, leftW, upper + 30));
  // A field between its minus and plus buttons, the step shown in the buttons' lower third.
  auto stepRow = [&](ui::View& minus, ui::View& field, ui::View& plus, ui::View& minusStep, ui::View& plusStep) {
    minus.setFrame(cg::Rect(x, y, h, h));
    field.setFrame(cg::Rect(x + h, y, std::max(0.0, w - 2 * h), h));
    plus.setFrame(cg::Rect(x + w - h, y, h, h));
    minusStep.setFrame(cg::Rect(x, y + h * 2 / 3, h, h / 3));
    plusStep.setFrame(cg::Rect(x + w - h, y + h * 2 / 3, h, h / 3));
  };
  pStockCode->setFrame(cg::Rect(x, y, w, h));
  y += h + gap;
  pAccountList->setFrame(cg::Rect(x, y, w, h));
  y += h + gap;
  pWTTypeList->setFrame(cg::Rect(x, y, w, h));
  y += h + gap;
  stepRow(*pPriceDel, *pStockPrice, *pPriceAdd, *pLabelPriceDel, *pLabelPriceAdd);
  y += h + gap;
  pLabelZT->setFrame(cg::Rect(x, y, 34, 20));
  pMaxPrice->setFrame(cg::Rect(x + 34, y, w / 2 - 34, 20));
  pLabelDT->setFrame(cg::Rect(x + w / 2, y, 34, 20));
  pMinPrice->setFrame(cg::Rect(x + w / 2 + 34, y, w / 2 - 34, 20));
  y += 20 + gap;
  stepRow(*pAmountDel, *pStockAmount, *pAmountAdd, *pLabelAmountDel, *pLabelAmountAdd);
  y += h + gap;
  lbCanUseMoney->setFrame(cg::Rect(x, y, w * 0.7, 20));
  lbHoldDays->setFrame(cg::Rect(x + w * 0.7, y, w * 0.3, 20));
  y += 20;
  // In the free row above the order button: the limit prices and the quantity stay in sight.
  if (labelMoneyTips) labelMoneyTips->setFrame(cg::Rect(x, y, w, 20));
  pButtonOK->setFrame(cg::Rect(x, y + 20, w, h + 4));
  double bottom = y + 20 + h + 4;
  // Fits the column to the real end of its controls, replacing the provisional height set above.
  // The panel ends at the same line.
  kvxTradeView->setFrame(cg::Rect(0, 0, leftW, bottom));

  // Panel rows: 12 rows share the height less the bar row's 15 points.
  double panelH = bottom - 5;
  wudang->setFrame(cg::Rect(b.size.width - panelW - 2, 5, panelW, panelH));
  double rowH = (panelH - 15) / 12, ry = 0;
  for (size_t ri = 0; ri < rows_.size(); ++ri) {
    auto& r = rows_[ri];
    bool line = rowNames_[ri] == "KVXLine";
    double rh = line ? 15 : rowH;
    r->setFrame(cg::Rect(0, ry, panelW, rh));
    ry += rh;
    const auto& subs = r->subviews();
    // The caption takes the first 30 points and two cells share the rest: 52.5 points each in a
    // panel of 135.
    double cw = (panelW - 30) / 2;
    for (size_t i = 0; i < subs.size(); ++i)
      subs[i]->setFrame(i == 0 ? cg::Rect(2, 0, 28, rh) : cg::Rect(30 + (i - 1) * cw, 0, cw, rh));
  }
  if (bookDown_ && !rows_.empty()) {
    // The strip covers the "最新" row and has to be in front of it while it shows.
    bookDown_->setFrame(rows_.front()->frame());
    if (!bookDown_->isHidden()) wudang->bringSubviewToFront(bookDown_.get());
  }
  // The bar takes its place from the frame of its row, so this call must follow the loop above.
  showBuySellAmount();
  pMutilViews->setFrame(cg::Rect(0, bottom + 5, b.size.width, std::max(0.0, b.size.height - bottom - 5)));
}

// Gives null for a tag without a cell in panel_, among them the limit prices 5002 and 5003, whose
// buttons are in the input column.
ui::Button* kvxStockBuySellViewNew::panelButton(int64_t tag) const {
  for (const auto& b : panel_)
    if (b->tag() == tag) return b.get();
  return nullptr;
}

// The limit prices are looked up apart, as they are not panel cells. A missing cell gives an empty
// text, which OnButton ignores as it does "--".
std::string kvxStockBuySellViewNew::panelTitle(int64_t tag) const {
  ui::Button* b = tag == 5002 ? pMaxPrice.get() : tag == 5003 ? pMinPrice.get() : panelButton(tag);
  if (!b) return "";
  return b->titleForState(ui::ControlStateNormal).value_or("");
}

void kvxStockBuySellViewNew::setPanelValue(int64_t tag, const std::string& text, const cg::Color& colour) {
  // Without the trend page the input column carries the latest price, the funds and the
  // maximum instead of the panel, and the other quote values as well as the panel.
  bool trend = orderWithTrend();
  // Without the trend page, funds (5000) and maximum (5001) go to the column alone, while a level
  // price such as 5004 goes to the panel and also to a column button with that tag, if there is
  // one.
  bool columnOnly = !trend && (tag == 4998 || tag == 5000 || tag == 5001);
  ui::Button* column = !trend && kvxTradeView ? kvxTradeView->viewWithTagAs<ui::Button>(tag) : nullptr;
  // A column without a latest-price cell would lose the price, and the panel's "最新" row would
  // show only the amount beside it; funds and maximum have the column's label and placeholder.
  if (columnOnly && tag == 4998 && !column) {
    columnOnly = false;
    if (auto* p = panelButton(tag)) p->setHidden(false);
  }
  auto write = [&](ui::Button* b) {
    if (!b) return;
    b->setTitle(text, ui::ControlStateNormal);
    b->setTitleColor(colour, ui::ControlStateNormal);
  };
  if (!columnOnly) write(panelButton(tag));
  write(column);
}

// The range has gaps: 5002, 5003 and 5014 to 5016 have no panel cell and are passed over. The two
// limit prices are emptied separately, and the totals are zeroed so that the bar does not keep the
// former security's balance.
void kvxStockBuySellViewNew::resetPanel() {
  for (int64_t t = 4998; t <= 5026; ++t)
    if (auto* b = panelButton(t)) {
      b->setTitle(std::string("--"), ui::ControlStateNormal);
      b->setTitleColor(kOrderGrey, ui::ControlStateNormal);
    }
  if (pMaxPrice) pMaxPrice->setTitle(std::string(), ui::ControlStateNormal);
  if (pMinPrice) pMinPrice->setTitle(std::string(), ui::ControlStateNormal);
  fBuyTotal = fSellTotal = 0;
  showBuySellAmount();
}

// Needed after a change of the rows' frames as well as of the totals. Before the panel is built
// there is no bar, and the call does nothing.
void kvxStockBuySellViewNew::showBuySellAmount() {
  if (!balanceBar || rows_.empty()) return;
  for (size_t ri = 0; ri < rows_.size(); ++ri)
    if (rowNames_[ri] == "KVXLine") return balanceBar->show(rows_[ri]->frame(), fBuyTotal, fSellTotal);
}

// --- clearing ------------------------------------------------------------------------------

void kvxStockBuySellViewNew::clearUnusedData() {
  // dealQuote fills in a price only while the field is empty, so emptying it lets the next quote
  // offer a fresh one.
  if (pStockPrice) pStockPrice->setText("");
  nsNewPrice.clear();
}

// Forgets what was learnt about the security but keeps the code, the account and the steps. The
// leading flag returns to 1, which lets goBuySell pass, whereas a flag of -1 left over from the
// former security would block the next one.
void kvxStockBuySellViewNew::ClearDataWithOutCode() {
  nLeadTSFlag = 1;
  nsTSInfo.clear();
  nsStockKind.clear();
  if (pStockPrice) pStockPrice->setText("");
  if (pStockAmount) pStockAmount->setText("");
  if (lbStockName) lbStockName->setText("");
  if (lbCanUseMoney) lbCanUseMoney->setText("");
  if (lbHoldDays) lbHoldDays->setText("");
  CurStockName.clear();
  ayTransType.clear();
  if (pWTTypeList) {
    pWTTypeList->setAyValue({});
    pWTTypeList->setAyData({});
    pWTTypeList->setText("");
    pWTTypeList->setSelectindex(-1);
  }
  if (pAccountList) {
    pAccountList->setAyValue({});
    pAccountList->setAyData({});
    pAccountList->setText("");
    pAccountList->setSelectindex(-1);
  }
  ayAccount.clear();
  ayAccountName.clear();
  ayType.clear();
  ayTypeContent.clear();
  ayStockNum.clear();
  nsNewPrice.clear();
  nsMarketNo.clear();
  // Stops the periodic quotes until dealQuote has accepted an answer for the code now in the form.
  bRequestStockHQ = false;
  if (pBuyTrendView) pBuyTrendView->onClearData();
  if (pStockPrice) pStockPrice->setEnabled(true);
  resetPanel();
  setQuantityPlaceholder("委托数量");
  // Lets the chain begin with the stock information again, as the next security may have another
  // account type.
  bKeepTradeFlag = false;
  // Figures that failed for the former code are no longer wanted when the channel returns.
  figuresLost_ = false;
}

// The full reset: code, account and steps go as well, and the step labels return to 0.01 and 100.
void kvxStockBuySellViewNew::ClearData() {
  steps = kvxOrderSteps();
  for (auto& l : {pLabelPriceDel, pLabelPriceAdd})
    if (l) l->setText("0.01");
  for (auto& l : {pLabelAmountDel, pLabelAmountAdd})
    if (l) l->setText("100");
  CurStockCode.clear();
  CurStockName.clear();
  nsWTAccount.clear();
  nsWTAccountType.clear();
  if (pStockCode) pStockCode->setText("");
  ClearDataWithOutCode();
  // The host is told with an empty code, so that it does not go on holding the one dropped here.
  if (auto d = delegate.lock())
    if (auto o = std::dynamic_pointer_cast<ns::Object>(d)) kvxperformSelector(o.get(), ns::Value("setStockCode:"), ns::Value(""));
  if (pMutilViews && pMutilViews->getPageViews().size() > 1) setPage(1);
}

void kvxStockBuySellViewNew::setQuantityPlaceholder(const std::string& text) {
  if (pStockAmount) pStockAmount->setPlaceholder(text);
}

// --- buttons and tool bar -----------------------------------------------------------------

bool kvxStockBuySellViewNew::OnToolbarMenuClick(int64_t tag) {
  switch (tag) {
    case 6803: ClearData(); return true;
    // Unlike the button with the same number in OnButton, this keeps the price and asks the
    // maximum again, or the stock information if no account type is known yet.
    case 6802: OnRefreshWithAccountType(nsWTAccountType, ""); return true;
    case 6801: goBuySell(); return true;
    default: return kvxBaseTradeView::OnToolbarMenuClick(tag);
  }
}

// Framework buttons carry their tag code in the property string.
void kvxStockBuySellViewNew::OnButtonClick(kvxUIButton& button) {
  auto code = button.kvxtagcode();
  OnButton(code ? ns::textIntegerValue(*code) : button.tag());
}

// Index 0 is the limit order, and without a selection (-1) the order counts as a limit order too.
bool kvxStockBuySellViewNew::isMarketType() const {
  int64_t i = priceTypeIndex();
  return i > 0 && i < static_cast<int64_t>(ayTransType.size()) && ayTransType[static_cast<size_t>(i)] != "0";
}

int64_t kvxStockBuySellViewNew::priceTypeIndex() const { return pWTTypeList ? pWTTypeList->selectindex() : -1; }

// nsNewPrice remembers a price put in by a quote, a tapped cell or a step button. Typed prices do
// not pass here. SetTransType and the price type list fill the field from it when the user returns
// from a market order to a limit order.
void kvxStockBuySellViewNew::setPriceText(const std::string& text) {
  nsNewPrice = text;
  if (pStockPrice) pStockPrice->setText(text);
}

// The common entry for panel cells, step buttons and the order button, told apart by tag.
// OnLongPress comes here too, with the tag of the chosen price.
void kvxStockBuySellViewNew::OnButton(int64_t tag) {
  restoring_.reset();  // a tap changes the order: it is the user's from now on
  if (pAccountList) pAccountList->doHideList();
  if (pWTTypeList) pWTTypeList->doHideList();
  // The latest price, the two limits and the ten level prices are copied into the price field, but
  // not while a market type is chosen. A cell still showing a placeholder changes nothing.
  if (tag == 4998 || (tag >= 5002 && tag <= 5013)) {
    if (priceTypeIndex() > 0 || !takesQuotePrices()) return;
    std::string t = panelTitle(tag);
    if (t.empty() || t == "-" || t == "--") return;
    setPriceText(t);
    // Where the maximum depends on the price, the one shown is out of date now and is asked again.
    if (isPriceSensitive()) OnRefreshWithAccountType(nsWTAccountType, "");
    return;
  }
  switch (tag) {
    case 5030:
    case 6801:
      // Editing ends first: kvxUIBaseView_focuseChanged is where a held price returns to the
      // field, and goBuySell reads the field.
      if (pStockCode) pStockCode->resignFirstResponder();
      if (pStockPrice) pStockPrice->resignFirstResponder();
      if (pStockAmount) pStockAmount->resignFirstResponder();
      goBuySell();
      return;
    case 6802:
      clearUnusedData();
      // Not quiet, so the request carries the marker and the maximum is asked again after the
      // quote.
      InquireHQData(false);
      return;
    case 6803: ClearData(); return;
    case 6804:
      if (auto d = delegate.lock())
        if (auto o = std::dynamic_pointer_cast<ns::Object>(d)) kvxperformSelector(o.get(), ns::Value("pushQHView"));
      return;
    case 8000:
    case 8001: {
      if (isMarketType()) return;
      // Beginning to edit empties the price field. Leaving it brings the held price back, so the
      // step starts from the price the user saw and not from an empty field.
      if (pStockPrice && pStockPrice->isFirstResponder()) pStockPrice->resignFirstResponder();
      std::string v = kvxOrderStepPrice(pStockPrice ? pStockPrice->text() : "", steps, tag == 8001);
      setPriceText(v);
      // Quick taps in a row: the busy overlay of each new maximum would swallow the next tap.
      if (isPriceSensitive() && kvxOrderNumber(v) >= kvxOrderNumber(steps.priceStep)) {
        // OnRefreshWithAccountType reads the flag during the call, so it is raised just around it.
        quietMaximum_ = true;
        OnRefreshWithAccountType(nsWTAccountType, "");
        quietMaximum_ = false;
      }
      setTipsShow(pStockAmount ? pStockAmount->text() : "");
      return;
    }
    case 9000:
    case 9001: {
      // A copy, so that stepping by the reverse repo's minimum unit leaves the form's own steps
      // unchanged.
      kvxOrderSteps s = steps;
      if (functionNumber == 13311 && !buySaleMaxValue.empty()) {
        s.amountStep = buySaleMaxValue;
        s.nAmountDotValid = 0;
      }
      std::string v = kvxOrderStepAmount(pStockAmount ? pStockAmount->text() : "", s, tag == 9001);
      if (pStockAmount) pStockAmount->setText(v);
      setTipsShow(v);
      return;
    }
    default: return;
  }
}

void kvxStockBuySellViewNew::kvxDidKeyboardViewClicked(int64_t key) {
  std::string q = kvxOrderQuickQuantity(key, selectedMaximum(), steps, bBuyFlag);
  if (pStockAmount) pStockAmount->setText(q);
  if (!q.empty()) setTipsShow(q);
}

// The maximum of the chosen account. Without a valid selection it is that of the first account,
// and an empty text when there are no accounts yet.
std::string kvxStockBuySellViewNew::selectedMaximum() const {
  int64_t i = pAccountList ? pAccountList->selectindex() : -1;
  if (i < 0 || i >= static_cast<int64_t>(ayStockNum.size())) i = 0;
  return i < static_cast<int64_t>(ayStockNum.size()) ? ayStockNum[static_cast<size_t>(i)] : "";
}

// --- money tip -------------------------------------------------------------------------------

std::string kvxStockBuySellViewNew::moneyTipAmount(const std::string& quantity) const {
  return kvxOrderMoneyTip(pStockPrice ? pStockPrice->text() : "", quantity, steps);
}

// Shows the order value for 3.2 seconds after the last change. Each call adds one to nTimerCount
// and starts one timer, and the label goes when the count is back at zero. With calls at 0 s and 2
// s, the timer at 3.2 s lowers the count from 2 to 1 and the label stays; the one at 5.2 s hides
// it.
void kvxStockBuySellViewNew::setTipsShow(const std::string& quantity) {
  if (!labelMoneyTips) return;
  std::string amount = moneyTipAmount(quantity);
  if (amount.empty()) {
    nTimerCount = 0;
    labelMoneyTips->setAlpha(0);
    labelMoneyTips->setHidden(true);
    return;
  }
  if (nTimerCount < 1) {
    labelMoneyTips->setAlpha(0);
    labelMoneyTips->setHidden(false);
  }
  labelMoneyTips->setText(amount + "  不含手续费");
  kvxTradeView->bringSubviewToFront(labelMoneyTips.get());
  labelMoneyTips->setAlpha(1);
  ++nTimerCount;
  std::weak_ptr<kvxStockBuySellViewNew> weak = self();
  gcd::after(std::chrono::milliseconds(3200), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->OnTimer();
  });
}

void kvxStockBuySellViewNew::OnTimer() {
  // Timers started before setTipsShow set the count to zero still fire; without this check they
  // would take it below zero.
  if (nTimerCount < 1) {
    nTimerCount = 0;
    return;
  }
  if (--nTimerCount == 0 && labelMoneyTips) {
    labelMoneyTips->setAlpha(0);
    labelMoneyTips->setHidden(true);
  }
}

// --- code entry and the chain ----------------------------------------------------------------

void kvxStockBuySellViewNew::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  // What the user types from now on is the order.
  if (&control == pStockAmount.get() || &control == pStockPrice.get() || &control == pStockCode.get())
    restoring_.reset();
  if (&control == pStockAmount.get()) {
    setTipsShow(text);
    return;
  }
  if (&control == pStockPrice.get()) {
    // Tells kvxUIBaseView_focuseChanged that the user typed, so a price deleted on purpose is not
    // put back.
    priceTyped_ = true;
    // A hardware keyboard types past the custom keyboard's rules: "10.01" + "9.95" would be
    // taken as a price. Keep the valid beginning, at the instrument's decimals.
    if (pStockPrice->isEnabled() && !isMarketType()) {
      std::string kept = orderFormPricePrefix(text, pStockPrice->kvxdotvalue);
      if (kept != text) pStockPrice->setText(kept);
    }
    setTipsShow(pStockAmount ? pStockAmount->text() : "");
    return;
  }
  if (&control != pStockCode.get()) return;
  std::string t = text;
  if (t.empty()) {
    CurStockCode.clear();
    ClearData();
    return;
  }
  if (ns::utf16Length(t) > 6) {
    t = ns::utf16Substring(t, 0, 6);
    pStockCode->setText(t);
  }
  if (t.find('(') != std::string::npos) return;  // the code shown with its name
  // A complete code that differs from the current one drops the account and starts afresh. The
  // same code again returns early, so that a filled form is not cleared.
  if (ns::utf16Length(t) == 6) {
    if (t != CurStockCode) {
      nsWTAccount.clear();
      nsWTAccountType.clear();
      CurStockCode = t;
      ClearDataWithOutCode();
    } else {
      return;
    }
    ns6Text = t;
  } else {
    // With an incomplete text the former code no longer holds: all its data goes, while the typed
    // characters stay in the field.
    nsWTAccount.clear();
    nsWTAccountType.clear();
    CurStockCode.clear();
    ClearDataWithOutCode();
  }
  // Six characters stand here only when a new code was just taken. The form turns to page 0 and
  // OnRefresh starts the chain.
  if (ns::utf16Length(CurStockCode) == 6) {
    if (pMutilViews && pMutilViews->getPageViews().size() > 1) setPage(0);
    OnRefresh();
    pStockCode->resignFirstResponder();
  }
}

void kvxStockBuySellViewNew::kvxUIBaseView_beginEditText(ui::View& control, const std::string&) {
  if (pAccountList) pAccountList->doHideList();
  if (pWTTypeList) pWTTypeList->doHideList();
  // While it is edited the field holds the bare code; showCodeWithName adds the name again
  // afterwards.
  if (&control == pStockCode.get() && ns::utf16Length(CurStockCode) == 6) pStockCode->setText(CurStockCode);
  if (&control == pStockPrice.get()) {
    // A price typed into the filled field replaces the one shown, as the keypad and a
    // hardware keyboard would otherwise append to it and drop what is typed.
    heldPrice_.clear();
    priceTyped_ = false;
    if (pStockPrice->isEnabled() && !isMarketType() && !pStockPrice->text().empty()) {
      // The old price is kept in heldPrice_ and shown as the placeholder, so the user still sees
      // what is being replaced.
      heldPrice_ = pStockPrice->text();
      pStockPrice->setText("");
      pStockPrice->setPlaceholder(heldPrice_);
    }
  }
}

void kvxStockBuySellViewNew::kvxUIBaseView_focuseChanged(ui::View& control, const std::string&) {
  if (&control == pStockCode.get()) {
    showCodeWithName();
    // Left without a code, the form goes to page 1, the same page ClearData turns to.
    if (CurStockCode.empty() && pMutilViews && pMutilViews->getPageViews().size() > 1) setPage(1);
    return;
  }
  if (&control == pStockPrice.get() && !heldPrice_.empty()) {
    // Only an untouched field gets its price back: one typed into and then emptied stays empty.
    if (!priceTyped_ && pStockPrice->text().empty()) pStockPrice->setText(heldPrice_);
    pStockPrice->setPlaceholder("委托价格");
    heldPrice_.clear();
  }
  if (&control == pStockPrice.get() && isPriceSensitive() && !pStockPrice->isFirstResponder()) {
    // No maximum is asked for a price below one step; the old figure is blanked instead. With a
    // step of 0.01, a typed "0.001" is 0.00 at the instrument's decimals and falls short.
    if (kvxOrderNumber(steps.priceText(pStockPrice->text())) >= kvxOrderNumber(steps.priceStep)) {
      OnRefreshWithAccountType(nsWTAccountType, "");
    } else {
      setPanelValue(5001, "", kOrderUp);
      setQuantityPlaceholder("委托数量");
    }
  }
}

void kvxStockBuySellViewNew::showCodeWithName() {
  // Nothing is written while the user edits the field, or the name would get mixed into the code
  // being typed.
  if (!pStockCode || pStockCode->isFirstResponder() || CurStockCode.empty()) return;
  pStockCode->setText(CurStockName.empty() ? CurStockCode : CurStockCode + "(" + CurStockName + ")");
}

// One slot for all forms, outside any instance: the form that lost its session saves the order
// here, and another instance picks it up after the new login.
std::optional<kvxStockBuySellViewNew::KeptOrder>& kvxStockBuySellViewNew::keptOrder() {
  static std::optional<KeptOrder> kept;
  return kept;
}

void kvxStockBuySellViewNew::forgetKeptOrder() { keptOrder().reset(); }

void kvxStockBuySellViewNew::OnNeedLoginOut() {
  // Saves the typed order before the base class deals with the lost session. The price of a market
  // order is left out, because the field then holds the words "市价委托". The saving form is recorded
  // too, so that takeKeptOrder can refuse to hand the order back to it.
  if (!CurStockCode.empty()) {
    KeptOrder k{nMsgType, CurStockCode, nsWTAccount, "", "", self()};
    if (pStockPrice && !isMarketType()) k.price = pStockPrice->text();
    if (pStockAmount) k.amount = pStockAmount->text();
    keptOrder() = std::move(k);
  }
  kvxBaseTradeView::OnNeedLoginOut();
}

void kvxStockBuySellViewNew::showKeptOrder() {
  // The kept figures belong to their own code: with another code in the form the fields are left
  // alone.
  if (!restoring_ || !pStockPrice || !pStockAmount || restoring_->code != CurStockCode) return;
  if (!restoring_->price.empty()) pStockPrice->setText(restoring_->price);
  pStockAmount->setText(restoring_->amount);
  // Shown for the user to keep or type over: a figure typed replaces the one kept.
  pStockPrice->selectAll();
  pStockAmount->selectAll();
  // A host may hand the same code over again (each time clearing price and quantity): the
  // order is shown again until the user types or sends it.
}

// Moves the kept order into restoring_ if the form has the same message type and is not the one
// that saved it. The slot is emptied even when the given code does not match, so an order is
// offered once only. The result tells whether a restoration is under way, and that may be one
// begun earlier.
bool kvxStockBuySellViewNew::takeKeptOrder(const std::string& code) {
  auto& kept = keptOrder();
  // The form that lost its session is on its way out (its host may still hand it codes).
  if (!kept || kept->msgType != nMsgType || kept->keeper.lock().get() == this) return false;
  // Opened again without a code (or on the same one) after the session end: the typed order
  // comes back; opened on another code, the user chose afresh.
  if (ns::utf16Length(code) < 6 || code == kept->code) {
    restoring_ = kept;
    // An account the form was already given goes before the one kept with the order.
    if (nsWTAccount.empty()) nsWTAccount = kept->account;
  }
  kept.reset();
  return restoring_.has_value();
}

void kvxStockBuySellViewNew::openKeptOrder() {
  // setStockCode tries the slot once more, but it is empty by then and restoring_ carries the
  // order on.
  if (CurStockCode.empty() && takeKeptOrder("")) setStockCode(restoring_->code);
}

// Opens the form on a code from outside. While an order is being restored, a short code or the
// same one leads to the order's code, and a different one gives the restoration up. With no code
// of at least six characters in the end, the form is cleared.
void kvxStockBuySellViewNew::setStockCode(const std::string& given) {
  // openKeptOrder passes a reference into restoring_, which may change below; the copy keeps the
  // text valid.
  std::string code = given;
  takeKeptOrder(code);
  if (restoring_) {
    if (ns::utf16Length(code) < 6 || code == restoring_->code) code = restoring_->code;
    else restoring_.reset();
  }
  if (ns::utf16Length(code) > 5) {
    nsMarketNo.clear();
    ClearDataWithOutCode();
    CurStockCode = code;
    if (pStockCode) pStockCode->setText(code);
    // The empty account type starts the chain at the stock information, as the clearing above has
    // also reset bKeepTradeFlag.
    OnRefreshWithAccountType("", "");
    if (orderWithTrend() && pMutilViews) setPage(0);
    // Comes last because ClearDataWithOutCode has emptied price and quantity.
    showKeptOrder();
  } else {
    ClearData();
  }
}

// Presets the account: dealMaximum selects the row that matches it. A type that is not empty also
// lets the chain skip the stock information.
void kvxStockBuySellViewNew::setWTAccount(const std::string& account, const std::string& accountType) {
  nsWTAccount = account;
  nsWTAccountType = accountType;
}

// The host is given the code too, so that it follows one typed into the form.
void kvxStockBuySellViewNew::OnRefresh() {
  OnRefreshWithAccountType(nsWTAccountType, nsMarketNo);
  if (auto d = delegate.lock())
    if (auto o = std::dynamic_pointer_cast<ns::Object>(d))
      kvxperformSelector(o.get(), ns::Value("setStockCode:"), ns::Value(CurStockCode));
}

// Numbers a trade request. The marker travels inside the number and is read back from the answer
// by hasMarker, so no list of open requests is needed to know which answers belong to the chain.
std::string kvxStockBuySellViewNew::nextReqnoText(bool marker) {
  nextReqNo(true);
  auto r = kvxNewReqno::reqnoWithString(kvxMakeReqno(*this, nkvxReqNo));
  if (marker) r->setReqdefOne(kChainMarker);
  return r->getReqnoValue();
}

// Quotes have a counter of their own, which OnCommNotify passes to the filter. It runs from 1 to
// 0xFFFE and then starts at 1 again, so 0 is never used.
std::string kvxStockBuySellViewNew::nextQuoteReqnoText(bool marker) {
  nkvxReqNoHQ = nkvxReqNoHQ >= 0xFFFE ? 1 : static_cast<uint16_t>(nkvxReqNoHQ + 1);
  auto r = kvxNewReqno::reqnoWithString(kvxMakeReqno(*this, nkvxReqNoHQ));
  if (marker) r->setReqdefOne(kChainMarker);
  return r->getReqnoValue();
}

bool kvxStockBuySellViewNew::hasMarker(kvxNewMSParse& answer) const {
  return kvxNewReqno::reqnoWithString(answer.GetByName("Reqno"))->getReqdefOne() == kChainMarker;
}

void kvxStockBuySellViewNew::sendTrade(const std::string& function, ns::Dictionary& request, bool showBusy) {
  kvxAddRequestFields(function, request);
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(function, request, false);
  // Whoever handles the answer has to take the overlay down: dealMaximum does, as do the error
  // branches of OnCommNotify for the maximum and the order.
  if (showBusy) kvxUIProgressView::showWithMsg("正在处理,请稍候...");
}

// The first link of the chain. It needs no marker, since dealStockInfo goes on to the quote or to
// a choice in either case.
void kvxStockBuySellViewNew::OnRequestStockInfo() {
  ns::Dictionary d{{"StockCode", CurStockCode}, {"Reqno", nextReqnoText(false)}};
  if (!nsWTAccountType.empty()) d.set("WTACCOUNTTYPE", nsWTAccountType);
  sendTrade(config.infoFunction, d, false);
}

// Asks the maximum for the current code, price and account. While the account type is unknown, the
// stock information is asked instead. bKeepTradeFlag records that the information brought nothing,
// and the maximum is then asked without a type; otherwise the form would ask for the information
// over and over.
void kvxStockBuySellViewNew::OnRefreshWithAccountType(const std::string& accountType, const std::string& marketNo,
                                                      bool needReqdef) {
  if (ns::utf16Length(CurStockCode) < 6 || !bRequest) return;
  if (accountType.empty() && !bKeepTradeFlag) {
    OnRequestStockInfo();
    return;
  }
  ns::Dictionary d{{"StockCode", CurStockCode}, {"CommBatchEntrustInfo", "1"}, {"StartPos", "1"},
                   {"NeedCheck", "1"},           {"Maxcount", "100"},            {"Accountlist", "1"},
                   {"updatesign", "1"},          {"AccountIndex", "2"}};
  if (!marketNo.empty()) {
    nsMarketNo = marketNo;
    d.set("NewMarketNo", marketNo);
  }
  std::string price = pStockPrice ? pStockPrice->text() : "";
  if (kvxOrderNumber(price) > kvxOrderDecimal()) d.set("PRICE", price);
  int64_t i = priceTypeIndex();
  std::string code = i >= 0 && i < static_cast<int64_t>(ayTransType.size()) ? ayTransType[static_cast<size_t>(i)] : "0";
  d.set("PriceType", code);
  // A market order has no price of its own and the field holds words, so a fixed "1" goes in its
  // place. OnConfirm does the same for the order.
  if (code != "0") d.set("PRICE", "1");
  // The marker is set only when the account type is known. An answer without it makes dealMaximum
  // ask the quote once more, now with the type it has learnt.
  d.set("Reqno", nextReqnoText(!accountType.empty() && needReqdef));
  if (!accountType.empty()) d.set("WTAccountType", accountType);
  if (!nsWTAccount.empty()) d.set("WTAccount", nsWTAccount);
  // Message type 12319 counts as a selling form in setNMsgType, yet its maximum is asked with the
  // buyer's function and direction.
  bool asBuy = bBuyFlag || nMsgType == 12319;
  d.set("Direction", asBuy ? "B" : "S");
  sendTrade(asBuy ? config.buyMaxFunction : config.sellMaxFunction, d, !quietMaximum_);
}

// Asks the quote in one of two ways. Not quiet, it is a link of the chain: its marker makes
// dealQuote go on to the trend and the maximum. Quiet, it is the periodic refresh, which renews
// the figures and ends there.
void kvxStockBuySellViewNew::InquireHQData(bool quiet) {
  if (ns::utf16Length(CurStockCode) < 6 || !hqObject) return;
  ns::Dictionary d{{"Reqno", nextQuoteReqnoText(!quiet)},
                   {"kvxshowprocess", quiet ? "0" : "1"},
                   {"StockCode", CurStockCode},
                   {"BuySell", !config.quoteBuySell.empty() ? config.quoteBuySell : bBuyFlag ? "0" : "1"},
                   {"NewMarketNo", "0"}};
  if (!nsWTAccountType.empty()) d.set("WTAccountType", nsWTAccountType);
  kvxAddQuoteFields(d);
  hqObject->sendHQData(config.quoteFunction, d, 15);
}

void kvxStockBuySellViewNew::askLostFigures() {
  if (!figuresLost_) return;
  // Lowered before asking, so that a new failure can raise it again.
  figuresLost_ = false;
  if (bRequest && ns::utf16Length(CurStockCode) == 6) OnRefresh();
}

void kvxStockBuySellViewNew::QuoteFailed(const ns::Dictionary&) {
  // Not sent or not answered: as a quote lost at its channel's deadline, the chain ends here
  // and is asked again once the channel is back.
  figuresLost_ = true;
  kvxUIProgressView::hidden();
}

// The trend page learns the security even when it is out of view, but it may send requests only as
// page 0 in view.
void kvxStockBuySellViewNew::requestTrend() {
  if (!pBuyTrendView || functionNumber == 13311) return;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(CurStockCode);
  stock->setStockName(CurStockName);
  if (!nsMarketNo.empty()) stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(nsMarketNo)));
  pBuyTrendView->setPStockInfo(stock);
  pBuyTrendView->onSetViewRequest(bRequest && currentPage_ == 0);
  pBuyTrendView->setStockInfo(stock, true);
}

std::optional<uint64_t> kvxStockBuySellViewNew::OnRequestData(uint64_t wParam, uint64_t) {
  // The tick comes on the channel's queue: the form is read on the main queue only.
  std::weak_ptr<kvxStockBuySellViewNew> weak = self();
  gcd::async(gcd::mainQueue(), [weak, wParam] {
    if (auto s = weak.lock()) s->RefreshOnMain(wParam);
  });
  return 0;
}

// The periodic refresh. It runs only for a form on screen with a complete code and an accepted
// quote, and only when wParam contains the bit of value 2: 3 passes, 1 does not. bRequestStockHQ
// keeps the ticks out until the chain's own quote has come.
uint64_t kvxStockBuySellViewNew::RefreshOnMain(uint64_t wParam) {
  if (isHidden() || !window() || !bRequest || ns::utf16Length(CurStockCode) < 6 || !(wParam & 2) || !bRequestStockHQ)
    return 0;
  ns::logIf(kvxLogBitTrace, "买卖界面行情定时刷新\r\n");
  InquireHQData(true);
  return 1;
}

// --- price types -----------------------------------------------------------------------------

void kvxStockBuySellViewNew::SetTransType(const std::string& accountType, int64_t index) {
  // Fills the price types of an account type and puts the price field and its step buttons in the
  // matching state. dealQuote and dealMaximum call it with the current selection to keep the
  // user's choice.
  if (accountType.empty() || !pWTTypeList || !usesPriceTypes()) return;
  auto types = priceTypesFor(config.limitOnly ? std::string() : accountType);
  ayTransType = types.codes;
  pWTTypeList->setAyValue(types.texts);
  pWTTypeList->setAyData(types.texts);
  // An index that the new list does not have falls back to the limit order: 5 is valid in the SZ
  // list of six but not in the SH list of three.
  if (index < 0 || index >= static_cast<int64_t>(types.codes.size())) index = 0;
  pWTTypeList->setSelectindex(index);
  pWTTypeList->setText(types.texts[static_cast<size_t>(index)]);
  pStockPrice->setEnabled(true);
  std::string add = bBuyFlag ? "Ex" : "";
  if (index != 0) {
    // A market order locks the price field and shows words in it, and both step buttons get their
    // disabled image.
    pStockPrice->setText("市价委托");
    pStockPrice->setEnabled(false);
    pPriceAdd->setImagebtnname("KVXNavAddStockTradeEx_NO");
    pPriceDel->setImagebtnname("KVXNavDelStockTradeEx_NO");
  } else {
    // Only an empty field or the market words are replaced by the last offered price. A price
    // already there stays, and so does a field the user is editing.
    if (!pStockPrice->isFirstResponder() && (pStockPrice->text().empty() || pStockPrice->text() == "市价委托"))
      pStockPrice->setText(nsNewPrice);
    pPriceAdd->setImagebtnname("KVXNavAddStockTrade" + add);
    pPriceDel->setImagebtnname("KVXNavDelStockTrade" + add);
  }
}

// Serves both lists. A new price type locks or frees the price and asks the maximum again, while a
// new account goes back to the quote, from which the chain runs on.
void kvxStockBuySellViewNew::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (&list == pWTTypeList.get()) {
    if (index < 0 || index >= static_cast<int64_t>(ayTransType.size())) return;
    pWTTypeList->setText(pWTTypeList->ayValue() ? pWTTypeList->ayValue()->at(static_cast<size_t>(index)) : "");
    if (index != 0) {
      pStockPrice->setEnabled(false);
      pStockPrice->setText("市价委托");
    } else {
      pStockPrice->setEnabled(true);
      pStockPrice->setText(nsNewPrice);
    }
    OnRefreshWithAccountType(nsWTAccountType, "");
    return;
  }
  if (&list != pAccountList.get()) return;
  if (index < 0 || index >= static_cast<int64_t>(ayType.size())) return;
  const std::string& type = ayType[static_cast<size_t>(index)];
  // With another account type the same code may be another security, so name, price and quantity
  // of the former one are dropped.
  if (!nsWTAccountType.empty() && !orderSameText(type, nsWTAccountType)) {
    nsNewPrice.clear();
    pStockPrice->setText("");
    pStockAmount->setText("");
    CurStockName.clear();
    pStockCode->setText(CurStockCode);
  }
  nsWTAccountType = type;
  // The same account chosen again keeps its price type; another one starts with the limit order.
  int64_t keep = index == nAccountIndex ? priceTypeIndex() : 0;
  nAccountIndex = index;
  SetTransType(type, keep);
  pAccountList->setText(ayAccount[static_cast<size_t>(index)] + " 股东账户");
  if (index < static_cast<int64_t>(ayStockNum.size())) {
    setPanelValue(5001, kvxFormatAmountUnit(ayStockNum[static_cast<size_t>(index)], 2), kOrderUp);
    // Remembered so that dealMaximum selects this account again when it rebuilds the lists.
    nsWTAccount = ayAccount[static_cast<size_t>(index)];
    resetPanel();
    setQuantityPlaceholder("委托数量");
    InquireHQData(false);
    // Emptied after their last use here. Until dealMaximum has filled them again, OnSendBuySell
    // finds no account and opens no confirmation, and dealQuote leaves the account list alone.
    ayAccount.clear();
    ayType.clear();
  }
}

// --- checks, confirmation, order -------------------------------------------------------------

void kvxStockBuySellViewNew::goBuySell() {
  // One order at a time: the button does nothing while an order's answer is outstanding.
  if (!kvxOrderSendGate{bIsSending, bOrderOutstanding}.mayOpen()) return;
  // A flag of -1 stops the order, and only the notice is shown if there is one. A flag of 0 lets
  // it pass, but OnSendBuySell adds the notice to the confirmation.
  if (nLeadTSFlag != -1) {
    OnSendBuySell();
    return;
  }
  if (!nsTSInfo.empty()) showMessageBox(*this, nsTSInfo, 3, static_cast<int32_t>(kTagNotice), self(), "提示");
}

// Checks the inputs, gathers the warnings and opens the confirmation; the order itself goes out
// from OnConfirm. True means that the box was opened, false that a check ended the attempt.
bool kvxStockBuySellViewNew::OnSendBuySell() {
  if (!kvxTradeView) return false;
  if (CurStockCode.empty()) {
    kvxShowMessage("您好，请输入相关信息");
    return false;
  }
  int64_t acc = pAccountList->selectindex();
  // Both lists are read with this index below, and both are empty while a new maximum is awaited
  // after a change of account.
  if (acc < 0 || acc >= static_cast<int64_t>(ayAccount.size()) || acc >= static_cast<int64_t>(ayType.size()))
    return false;
  if (!checkBeforePrice()) return false;
  int64_t typeIndex = priceTypeIndex();
  bool validType = typeIndex >= 0 && typeIndex < static_cast<int64_t>(ayTransType.size());
  std::string code = validType ? ayTransType[static_cast<size_t>(typeIndex)] : "0";
  std::string price = pStockPrice->text(), volume = pStockAmount->text();
  // A form without price types always sends limit orders. The price is checked for those and for
  // index 0, but not for a market type, where the field holds words.
  bool limit = typeIndex <= 0 || code == "0" || !usesPriceTypes();
  if ((typeIndex == 0 || !usesPriceTypes()) && (price.empty() || !(kvxOrderNumber(price) > kvxOrderDecimal()))) {
    kvxShowMessage("委托价格输入有误!");
    return false;
  }
  if (volume.empty() || !(kvxOrderNumber(volume) > kvxOrderDecimal())) {
    kvxShowMessage("委托数量输入有误!");
    return false;
  }
  // Agreed trades of the transfer system name the agreement and the other side's seat. A form
  // that keeps them elsewhere (the offer answering form: its own labels and checks) has no
  // such fields, and nothing is missing there.
  if (nMsgType == 13012 || nMsgType == 13013 || nMsgType == 3903 || nMsgType == 3904) {
    auto emptyField = [this](int64_t tag) {
      auto* field = dynamic_cast<ui::TextField*>(kvxTradeView->viewWithTag(tag));
      return field && field->text().empty();
    };
    if (emptyField(2003)) {
      kvxShowMessageWithTitle("约定序号输入有误!", "股转系统");
      return false;
    }
    if (emptyField(2004)) {
      kvxShowMessageWithTitle("对方席位号输入有误!", "股转系统");
      return false;
    }
  }
  if (!checkBeforeConfirm()) return false;
  // Entered only after the last check: an early return behind this line would leave the form
  // waiting for a confirmation that never appears.
  kvxOrderSendGate{bIsSending, bOrderOutstanding}.open();
  const std::string& X = bBuyFlag ? config.buyWord : config.sellWord;
  const std::string& Y = bBuyFlag ? config.buyCanWord : config.sellCanWord;
  std::string A = acc < static_cast<int64_t>(ayStockNum.size()) ? ayStockNum[static_cast<size_t>(acc)] : "";
  kvxOrderDecimal a = kvxOrderNumber(A), q = kvxOrderNumber(volume);
  // Too large a quantity only brings a warning, and the user may still confirm. A maximum of 500
  // warns at 600; an unknown, empty maximum never warns.
  bool over = !A.empty() && a < q;
  std::string W = over ? X + "数量大于最大" + Y + "，交易可能不会成功。" : "";
  if (limit) {
    // Prices and limits as exact decimals, never as texts.
    std::string up = pMaxPrice->titleForState(ui::ControlStateNormal).value_or("");
    std::string down = pMinPrice->titleForState(ui::ControlStateNormal).value_or("");
    auto upV = kvxOrderDecimal::parse(up), downV = kvxOrderDecimal::parse(down), p = kvxOrderDecimal::parse(price);
    // Replaces the quantity warning rather than adding to it, so that text is built in again when
    // it applies. With an upper limit of 11.00, a price of 11.01 warns and 11.00 does not. Limits
    // without a figure are passed over.
    if (p && upV && up != "-" && up != "--" && *p > *upV)
      W = over ? "委托价格超过涨停价，" + X + "数量大于最大" + Y + "，交易可能不会成功。" : "委托价格超过涨停价，交易可能不会成功。";
    if (p && downV && down != "-" && down != "--" && *p < *downV)
      W = over ? "委托价格低于跌停价，" + X + "数量大于最大" + Y + "，交易可能不会成功。" : "委托价格低于跌停价，交易可能不会成功。";
  }
  std::string name = CurStockName.empty() ? lbStockName->text() : CurStockName;
  const std::string& account = ayAccount[static_cast<size_t>(acc)];
  bool notice = nLeadTSFlag == 0 && !nsTSInfo.empty();
  // The copies that OnConfirm sends from. A detail added to the order has to be copied here too,
  // as the controls may change while the box is open.
  pending_ = kvxOrderConfirmation{account, ayType[static_cast<size_t>(acc)], CurStockCode, name, price,
                                  pWTTypeList->text(), volume, W, notice ? nsTSInfo : std::string(), code, limit};
  std::string text = confirmationText(pending_);
  orderAccount_ = account;
  orderType_ = ayType[static_cast<size_t>(acc)];
  orderCode_ = CurStockCode;
  orderPrice_ = price;
  orderVolume_ = volume;
  orderName_ = name;
  std::weak_ptr<kvxStockBuySellViewNew> weak = self();
  auto shown = kvxShowMessageBox(text, confirmationTitle(), confirmationButtons(), 3, [weak](int64_t index) {
    if (auto s = weak.lock()) s->OnConfirm(index);
  });
  if (auto box = std::dynamic_pointer_cast<KVXUIMessageBox>(shown)) {
    cg::TextAttributes red;
    red.foregroundColor = kOrderUp;
    red.font = cg::Font::named("HelveticaNeue", 13);
    // The passage to colour is named by its text, so confirmationText has to contain the warning
    // and the notice unchanged.
    if (!W.empty()) box->setTextArrtibutes(red, W);
    if (notice) box->setTextArrtibutes(red, nsTSInfo);
  }
  return true;
}

std::string kvxStockBuySellViewNew::confirmationText(const kvxOrderConfirmation& c) const {
  const std::string& X = bBuyFlag ? config.buyWord : config.sellWord;
  // A market order shows its method where a limit order shows its price.
  std::string text = c.limit ? "委托账号: " + c.account + "\r\n证券代码: " + c.code + "\r\n证券名称: " + c.name +
                                   "\r\n委托价格: " + c.price + "\r\n委托数量: " + c.volume
                             : "委托账号: " + c.account + "\r\n证券代码: " + c.code + "\r\n证券名称: " + c.name +
                                   "\r\n委托方式: " + c.method + "\r\n委托数量: " + c.volume;
  // The holding days are added only for the kind of security dealMaximum marked with nStockType 1.
  if (nStockType == 1 && lbHoldDays && !lbHoldDays->text().empty()) text += "\r\n" + lbHoldDays->text();
  if (!c.warning.empty()) text += "\r\n\r\n" + c.warning;
  text += "\r\n确认" + X + "该证券" + config.confirmMark;
  if (!c.notice.empty()) text += "\r\n\r\n" + c.notice;
  return text;
}

// Lets the finger slide over the ten price rows, lifting the one beneath it. Releasing on a row
// acts like a tap on its price: row 5, "卖一", gives tag 5008, row 6, "买一", gives 5009.
void kvxStockBuySellViewNew::OnLongPress(ui::GestureRecognizer& recognizer) {
  if (!wudang) return;
  auto priceRow = [this](int32_t i) { return kvxOrderBookRow(rows_, rowNames_, i); };
  ui::GestureState state = recognizer.state();
  if (state == ui::GestureState::Began || state == ui::GestureState::Changed) {
    cg::Point p = recognizer.locationInView(wudang.get());
    // Searched anew at each move, so sliding off the price rows, onto the bar for example, leaves
    // nothing chosen.
    nCurSelPrice = -1;
    for (int32_t i = 1; i <= 10; ++i) {
      ui::View* r = priceRow(i);
      if (!r) continue;
      bool hit = nCurSelPrice < 0 && r->frame().contains(p);
      if (hit) nCurSelPrice = i;
      kvxOrderBookLift(*r, hit);
    }
    nPreSelPrice = nCurSelPrice;
    return;
  }
  if (state != ui::GestureState::Ended && state != ui::GestureState::Cancelled) return;
  for (int32_t i = 1; i <= 10; ++i)
    if (ui::View* r = priceRow(i)) kvxOrderBookLift(*r, false);
  int32_t picked = nCurSelPrice;
  nCurSelPrice = nPreSelPrice = -1;
  // A cancelled press (the system took the touch) picks nothing.
  if (state == ui::GestureState::Ended && picked >= 1 && picked <= 10) OnButton(picked + 5003);
}

void kvxStockBuySellViewNew::OnConfirm(int64_t index) {
  // The gate judges the button pressed and keeps the sending state; when it does not report a
  // confirmation, nothing is sent.
  if (!kvxOrderSendGate{bIsSending, bOrderOutstanding}.confirmed(index)) return;
  restoring_.reset();
  // What the box showed is sent, whatever answers changed meanwhile.
  strPriceType = pending_.priceType.empty() ? "0" : pending_.priceType;
  ns::Dictionary d{{"WTAccount", orderAccount_},
                   {"WTAccountType", orderType_},
                   {"Price", strPriceType == "0" ? orderPrice_ : std::string("1")},
                   {"Volume", orderVolume_},
                   {"StockCode", orderCode_},
                   {"PriceType", strPriceType},
                   {"Direction", bBuyFlag ? "B" : "S"},
                   {"CommBatchEntrustInfo", "1"}};
  // While this flag is set, OnCommNotify drops order answers, so it has to be down before the
  // answer to this order can come.
  bOrderUnknown = false;
  lastOrder_ = {orderCode_, orderVolume_, bBuyFlag ? "B" : "S", strPriceType == "0" ? orderPrice_ : std::string(), {}};
  // Today's orders first: should the order's answer be lost, the rows like it that were
  // there before are known not to be it.
  ns::Dictionary fields;
  kvxAddRequestFields(config.todayOrdersFunction, fields);
  std::weak_ptr<kvxStockBuySellViewNew> weak = self();
  // The order leaves from the first callback, once today's orders are in. The second one runs when
  // that list fails and frees the order button again.
  orderAfterList_.start(
      weak, lastOrder_, config.todayOrdersFunction, std::move(fields), std::move(d),
      [this](ns::Dictionary order) {
        nextReqNo();
        auto r = kvxNewReqno::reqnoWithString(kvxMakeReqno(*this, nkvxReqNo));
        r->setPageData(ns::Value(std::to_string(orderKind()) + "+" + lastOrder_.code));
        order.set("Reqno", r->getReqnoValue());
        // The busy overlay is up since 确定 (it counts its shows): the order's answer takes it down.
        sendTrade(orderFunctionNow(), order, false);
      },
      [this] {
        // The channel is down or the server silent (hung): the order is held back, so nothing
        // is unknown (a lost query changes nothing).
        bOrderOutstanding = false;
        bOrderUnknown = false;
      });
}

// Reports an order for sharing. A field missing from the order is sent as an empty text, and the
// direction is "1" or "2" here, not "B" or "S" as in the order itself.
void kvxStockBuySellViewNew::OnFenXiang(const std::string& remark, const ns::Dictionary& order) {
  auto field = [&](const char* k) {
    const ns::Value* v = order.find(k);
    return v ? v->stringValue() : std::string();
  };
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())},
                   {"gdaccount", field("Account")},
                   {"price", field("Price")},
                   {"consign", field("Amount")},
                   {"stockcode", field("Code")},
                   {"stockname", field("Name")},
                   {"Type", strPriceType},
                   {"direction", bBuyFlag ? "1" : "2"},
                   {"remark", remark}};
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0))
    {
      const auto& zj = login->ZjAccountInfo();
      d.set("yybcode", zj.nsCellIndex());
      d.set("zjaccount", zj.nsAccount());
    }
  sendTrade(config.shareFunction, d, false);
}

void kvxStockBuySellViewNew::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  // This handler serves the notice box alone; the confirmation reports to OnConfirm through its
  // own callback.
  if (box.tag() != kTagNotice) return;
  // The first button opens a page for these two stock kinds. Whichever button was pressed, the
  // form is cleared afterwards, as the notice concerned the security in it.
  if (index == 0 && (nsStockKind == "SHD" || nsStockKind == "SZD"))
    KVXUIBaseVCMsg::OnMsg(3100, ns::Value("10061/?fullscreen=1&&type=9&&url=" + kvxAppHttpString("kvxurl_pt_tszl_sh")),
                          ns::Value());
  ClearData();
}

// --- answers ---------------------------------------------------------------------------------

std::optional<uint64_t> kvxStockBuySellViewNew::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  int32_t action = a.GetAction();
  // The order's answer comes in even while a confirmation is open: it ends the outstanding order.
  bool orderAnswer = isOrderFunction(std::to_string(action)) || !dropsAnswersWhileConfirming();
  bool wasSending = bIsSending;
  // Lowered only for the filter call, so that it lets the answer in, and restored right after: an
  // open confirmation still depends on it.
  if (orderAnswer) bIsSending = false;
  auto verdict = FilterOrderAnswer(a, nkvxReqNoHQ);
  if (orderAnswer) bIsSending = wasSending;
  if (verdict == kvxTradeAnswerVerdict::LoggedOut) {
    // The outstanding order ends with the session, or the order button would stay blocked.
    if (isOrderFunction(std::to_string(action))) bOrderOutstanding = false;
    return 1;
  }
  if (verdict != kvxTradeAnswerVerdict::Dispatch) return 0;
  bool marker = hasMarker(a);
  std::string fn = std::to_string(action);
  // Once an order is unknown, today's orders tell its outcome: its own answer, should it come
  // late, is dropped, so one box tells it whether or not the form asked anything since.
  if (isOrderFunction(fn) && bOrderUnknown) return 1;
  // A negative number is a failure, and what follows depends on the function: a failed link of the
  // chain passes on to the next where it can, while a failed order frees the button or is looked
  // up.
  if (a.GetErrorNo() < 0) {
    if ((a.GetErrorNo() == kvxErrorNetDown || a.GetErrorNo() == kvxErrorTimeOut) &&
        (fn == config.infoFunction || fn == config.quoteFunction || fn == config.buyMaxFunction ||
         fn == config.sellMaxFunction)) {
      // The channel is down or its server silent: the rest of the code's chain would wait the
      // same deadline again, each under the busy ring. All of it is asked again once the
      // channel is back.
      figuresLost_ = true;
      kvxUIProgressView::hidden();
      return 1;
    }
    if (fn == config.infoFunction) {
      // The chain goes on without the information. The flag keeps OnRefreshWithAccountType from
      // asking for it again.
      bKeepTradeFlag = true;
      InquireHQData(false);
    } else if (fn == config.quoteFunction) {
      // No periodic refresh without a working quote. A quote of the chain still leads to the
      // maximum, which can be had without it.
      bRequestStockHQ = false;
      if (marker) OnRefreshWithAccountType(nsWTAccountType, "");
    } else if (isOrderFunction(fn)) {
      kvxUIProgressView::hidden();
      if (a.GetErrorNo() == kvxErrorNetDown || a.GetErrorNo() == kvxErrorTimeOut) dealOrderLost(a);
      else {
        bOrderOutstanding = false;
        if (a.GetReqno() != 0) kvxShowMessage(a.GetErrorMessage());
      }
    } else if (fn == config.buyMaxFunction || fn == config.sellMaxFunction) {
      kvxUIProgressView::hidden();
      if (a.GetErrorNo() == -206010) dealSeveral(a);
    } else if (a.GetReqno() != 0) {
      kvxShowMessage(a.GetErrorMessage());
    }
    return 1;
  }
  if (fn == config.infoFunction) dealStockInfo(a);
  else if (fn == config.quoteFunction) dealQuote(a);
  else if (fn == config.buyMaxFunction || fn == config.sellMaxFunction) dealMaximum(a, marker);
  else if (isOrderFunction(fn)) dealOrderAnswer(a);
  else if (fn == config.shareFunction) {
    kvxShowMessage(a.GetErrorMessage());
    ClearData();
  }
  return 1;
}

// Takes steps and account type from the stock information and goes on to the quote, or lets the
// user choose when the code stands for several securities.
void kvxStockBuySellViewNew::dealStockInfo(kvxNewMSParse& a) {
  // The answer itself names the columns by number. A column it does not name becomes -1, for which
  // cell below gives an empty text.
  auto index = [&](const char* name) {
    std::string v = orderField(a, name);
    return v.empty() ? -1 : ns::textIntValue(v);
  };
  int codeI = index("StockCodeIndex"), nameI = index("StockNameIndex"), typeI = index("WTAccountTypeIndex");
  int unitI = index(bBuyFlag ? "NewBuyUnitIndex" : "NewSellUnitIndex"), stepI = index("PriceStepIndex");
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  auto cell = [](const std::vector<std::string>& row, int i) {
    return i >= 0 && i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : std::string();
  };
  // Row 0 holds the headings and the data begins at row 1, so fewer than two rows carry no unit.
  if (!rows.empty() && rows.size() >= 2)
    for (size_t c = 0; c < rows[0].size(); ++c)
      if (rows[0][c] == "买入最小单位") {
        buySaleMaxValue = cell(rows[1], static_cast<int>(c));
        pLabelAmountDel->setText(buySaleMaxValue);
        pLabelAmountAdd->setText(buySaleMaxValue);
      }
  std::vector<std::pair<std::string, std::string>> choices;
  for (size_t r = 1; r < rows.size(); ++r) {
    std::string code = cell(rows[r], codeI);
    if (code.empty()) continue;
    std::string type = cell(rows[r], typeI);
    // Two rows are the headings and a single security, whose type can be taken at once. With more,
    // the type stays empty until OnChooseSecurity sets it.
    if (rows.size() == 2 && !type.empty()) nsWTAccountType = type;
    else nsWTAccountType.clear();
    std::string unit = cell(rows[r], unitI);
    if (unit.empty()) unit = "100";
    std::string name = cell(rows[r], nameI);
    // The second text is the value the menu returns. "|600000 NAME|600000|SH||100" splits at the
    // bars into an empty part, the title, the code, the type, an empty part and the unit, so the
    // type is part 3, where OnChooseSecurity reads it.
    choices.push_back({code + " " + name, "|" + code + " " + name + "|" + code + "|" + type + "||" + unit});
    steps.takeUnit(unit);
    if (stepI >= 0) steps.takePriceStep(cell(rows[r], stepI));
  }
  if (choices.size() > 1) showChoices(choices);
  else {
    // Nothing usable came, so the chain goes on without an account type.
    if (choices.empty()) bKeepTradeFlag = true;
    InquireHQData(false);
  }
}

void kvxStockBuySellViewNew::showChoices(const std::vector<std::pair<std::string, std::string>>& choices) {
  ns::Array data;
  for (const auto& [title, value] : choices)
    data.push_back(ns::Value(ns::Dictionary{{"kvxPopMenuTitle", title}, {"kvxValue", value}}));
  cg::Rect anchor = pStockCode ? cg::Rect(pStockCode->convertPointToView(cg::Point(0, 0), nullptr),
                                          pStockCode->bounds().size)
                               : cg::Rect();
  // Kept so that the value can be found by index if the menu's own data does not bring it back.
  pendingChoices_ = choices;
  kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, self(), data, -1, anchor.size.width, 44, 15);
}

void kvxStockBuySellViewNew::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index,
                                                                const ns::Value& data) {
  if (const ns::Dictionary* dict = data.ifDictionary())
    if (const ns::Value* v = dict->find("kvxValue")) {
      OnChooseSecurity(v->stringValue());
      return;
    }
  if (index >= 0 && index < static_cast<int64_t>(pendingChoices_.size()))
    OnChooseSecurity(pendingChoices_[static_cast<size_t>(index)].second);
}

// Takes the account type from part 3 of the value, the place both dealStockInfo and dealSeveral
// put it, and resumes the chain at the quote. The market number is dropped because the quote
// brings the right one.
void kvxStockBuySellViewNew::OnChooseSecurity(const std::string& value) {
  auto parts = ns::componentsSeparatedByString(value, "|");
  if (parts.size() > 3) {
    nsWTAccountType = parts[3];
    nsMarketNo.clear();
    InquireHQData(false);
  }
}

// Brings a quote into the form and, when it belongs to the chain, asks for the trend and the
// maximum. A late answer for another code or another account type is dropped before it changes
// anything.
void kvxStockBuySellViewNew::dealQuote(kvxNewMSParse& a) {
  if (!orderSameText(orderField(a, "StockCode"), CurStockCode)) return;
  std::string askedType = kvxNewReqno::reqnoWithString(a.GetByName("Reqno"))->getURLPath();
  if (!askedType.empty() && !nsWTAccountType.empty() && !orderSameText(askedType, nsWTAccountType)) return;
  std::string title = orderField(a, "Title");
  if (!title.empty()) {
    CurStockName = title;
    showCodeWithName();
  }
  // In this answer Volume carries the number of price decimals. It counts only if the stock
  // information gave no price step.
  if (!steps.bDealPriceUnit && !orderField(a, "Volume").empty()) steps.takeQuoteDecimals(ns::textIntegerValue(orderField(a, "Volume")));
  pLabelPriceDel->setText(steps.stepLabel());
  pLabelPriceAdd->setText(steps.stepLabel());
  // kvxUIBaseView_textchange cuts typed prices to this number of decimals.
  pStockPrice->kvxdotvalue = steps.priceDecimals();
  pStockAmount->kvxdotvalue = steps.nAmountDotValid < 0 ? -steps.nAmountDotValid : 0;
  std::string amountLabel = functionNumber == 13311 && !buySaleMaxValue.empty() ? buySaleMaxValue : steps.amountLabel();
  pLabelAmountDel->setText(amountLabel);
  pLabelAmountAdd->setText(amountLabel);
  nsMarketNo = orderField(a, "NewMarketNO");
  // The price offered to the user is ContactID when the answer has one, otherwise the latest
  // price.
  std::string offered = orderField(a, "ContactID");
  if (offered.empty()) offered = orderField(a, "Price");
  if (!ayAccount.empty()) {
    int64_t sel = pAccountList->selectindex();
    if (sel < 0 || sel >= static_cast<int64_t>(ayAccount.size())) sel = 0;
    fillAccountList(sel);
    // Passing the current index keeps the chosen price type through the refresh.
    SetTransType(ayType[static_cast<size_t>(sel)], priceTypeIndex());
  }
  if (isMarketType()) {
    pStockPrice->setText("市价委托");
    pStockPrice->setEnabled(false);
  } else if (takesQuotePrices() && pStockPrice->text().empty() && !pStockPrice->isFirstResponder()) {
    // Only an empty field that is not being edited is filled, so a typed or restored price
    // outlives the periodic quotes.
    setPriceText(offered);
  }
  DealWithBuySell(a);
  // Without this test each periodic quote would ask for a maximum too and put up its busy overlay
  // at every tick.
  if (hasMarker(a)) {
    requestTrend();
    bRequestStockHQ = true;
    OnRefreshWithAccountType(nsWTAccountType, nsMarketNo);
  } else {
    bRequestStockHQ = true;
  }
}

// Fills the panel from one text of values between bars, each known by its position. If the text is
// short, the cells it does not reach keep what they show. Prices are coloured against the previous
// close; without one they stay in the flat colour.
void kvxStockBuySellViewNew::DealWithBuySell(kvxNewMSParse& a) {
  auto values = ns::componentsSeparatedByString(orderField(a, "buysell"), "|");
  kvxOrderDecimal ref =
      values.size() > kvxOrderBookPreviousClose ? kvxOrderNumber(values[kvxOrderBookPreviousClose]) : kvxOrderDecimal();
  std::string price = orderField(a, "Price");
  if (price.empty()) setPanelValue(4998, "--", cg::Color::white());
  else setPanelValue(4998, price, orderPriceColour(price, ref));
  // The totals are summed again from the volumes of each quote, as the balance bar compares all
  // bids with all asks.
  fBuyTotal = fSellTotal = 0;
  auto at = [&](size_t i) { return i < values.size() ? values[i] : std::string(); };
  if (!values.empty()) setPanelValue(4999, kvxFormatAmountUnit(at(kvxOrderBookVolume), 2), kOrderYellow);
  for (const auto& c : kvxOrderBookCells()) {
    if (c.index >= values.size()) continue;
    const std::string& v = values[c.index];
    if (c.price) {
      setPanelValue(c.tag, v, orderPriceColour(v, ref));
    } else {
      setPanelValue(c.tag, kvxFormatAmountUnit(v, 2), kvxThemeTextColorLabel());
      (c.bid ? fBuyTotal : fSellTotal) += ns::textDoubleValue(v);
    }
  }
  auto limit = [&](size_t i, const std::shared_ptr<ui::Button>& b) {
    if (i >= values.size()) return;
    // A limit of practically zero means that there is none. It is shown as "--", which OnButton
    // and the price check in OnSendBuySell both pass over.
    std::string v = kvxOrderNumber(at(i)) < *kvxOrderDecimal::parse("0.00001") ? "--" : at(i);
    b->setTitle(v, ui::ControlStateNormal);
    b->setTitleColor(orderPriceColour(v, ref), ui::ControlStateNormal);
  };
  limit(kvxOrderBookLimitUp, pMaxPrice);
  limit(kvxOrderBookLimitDown, pMinPrice);
  showBuySellAmount();
}

void kvxStockBuySellViewNew::fillAccountList(int64_t selection) {
  // The lists given here follow the order of ayAccount, so one selection index is valid for all of
  // them.
  pAccountList->setAyValue(ayTypeContent);
  pAccountList->setAyData(ayAccountName);
  pAccountList->nsIgnore = " 股东账户";
  pAccountList->setSelectindex(selection);
  if (selection >= 0 && selection < static_cast<int64_t>(ayAccount.size()))
    pAccountList->setText(ayAccount[static_cast<size_t>(selection)] + " 股东账户");
}

// Fills in the accounts with their maximums, the funds and the notice. It is the last link of the
// chain when the answer carries the marker.
void kvxStockBuySellViewNew::dealMaximum(kvxNewMSParse& a, bool marker) {
  // Done before the code is compared, so that the overlay also goes for an answer that is no
  // longer wanted.
  kvxUIProgressView::hidden();
  if (orderField(a, "StockCode") != CurStockCode) return;
  std::string title = orderField(a, "Title");
  if (!title.empty()) {
    CurStockName = title;
    lbStockName->setText(title);
    showCodeWithName();
  } else {
    lbStockName->setText("");
  }
  std::string usable = orderField(a, "usable");
  lbCanUseMoney->setText(orderField(a, "fundtitle") + " " + usable);
  std::string lead = orderField(a, "CommBatchEntrustInfo");
  // An answer without the flag counts as 1, an order without a notice.
  nLeadTSFlag = lead.empty() ? 1 : ns::textIntegerValue(lead);
  nsTSInfo = orderField(a, "BankMoney");
  nsStockKind = orderField(a, "StockKind");
  // These five lists share one index, so they are emptied together and each accepted row adds one
  // entry to all of them.
  ayAccount.clear();
  ayAccountName.clear();
  ayType.clear();
  ayTypeContent.clear();
  ayStockNum.clear();
  for (const auto& row : a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{})) {
    // A row holds the account, its type and its maximum; a shorter row, or one without an account,
    // is left out.
    if (row.size() <= 2 || row[0].empty()) continue;
    std::string type = row.size() > 1 ? row[1] : "";
    std::string content = kvxJYLoginInfo::GetAccountNameWithType(type, config.accountLoginType);
    ayAccount.push_back(row[0]);
    ayType.push_back(type);
    ayTypeContent.push_back(content);
    ayAccountName.push_back(row[0] + "(" + content + ")");
    ayStockNum.push_back(row.size() > 2 ? row[2] : "");
  }
  if (!ayAccount.empty()) {
    int64_t sel = 0;
    // The account used before, or preset by setWTAccount, stays selected; if it is not in the
    // list, the first one is taken.
    for (size_t i = 0; i < ayAccount.size(); ++i)
      if (!nsWTAccount.empty() && ayAccount[i] == nsWTAccount) sel = static_cast<int64_t>(i);
    fillAccountList(sel);
    if (nsWTAccountType.empty()) nsWTAccountType = ayType[static_cast<size_t>(sel)];
    SetTransType(ayType[static_cast<size_t>(sel)], priceTypeIndex());
    nsWTAccount = ayAccount[static_cast<size_t>(sel)];
    const std::string& m = ayStockNum[static_cast<size_t>(sel)];
    if (!m.empty()) {
      setPanelValue(5001, kvxFormatAmountUnit(m, 2), kOrderUp);
      setQuantityPlaceholder(functionNumber == 13311 ? "可融:" + m : (bBuyFlag ? config.buyCanWord : config.sellCanWord) + ":" + m);
      if (functionNumber == 13311) lbCanUseMoney->setText("可融数量 " + m);
    }
  }
  std::string funds = orderField(a, "Banklsh");
  // The funds may come under one of three names. The first one filled is used, and "0" is shown
  // when all are empty.
  if (funds.empty()) funds = orderField(a, "Usable");
  if (funds.empty()) funds = orderField(a, "BankVolume");
  if (funds.empty()) funds = "0";
  setPanelValue(5000, kvxFormatAmountUnit(funds, 2), kOrderYellow);
  // Reset before the test, so that the holding days of the former security do not reach the next
  // confirmation.
  nStockType = 0;
  lbHoldDays->setText("");
  if (orderField(a, "STOCKTYPE") == "1") {
    nStockType = 1;
    lbHoldDays->setText(orderField(a, "FUNDDAYSTITLE") + " " + orderField(a, "FUNDUSEDDAYS"));
    if (!usable.empty()) lbCanUseMoney->setText(lbCanUseMoney->text() + (functionNumber == 13311 ? "（张）" : "（元）"));
  }
  if (config.noticeOnMaximum && nLeadTSFlag == -1 && !nsTSInfo.empty())
    showMessageBox(*this, nsTSInfo, 1, static_cast<int32_t>(kTagNotice), self(), "提示");
  // An answer without the marker was asked for before the account type was known. The type is set
  // by now, so the quote follows, and its answer asks for the marked maximum that ends the chain.
  if (!marker) InquireHQData(false);
}

// Reads the securities that came with a refused maximum. With none the chain goes on without an
// account type, a single one gives its name and goes on to the quote, and several are offered as a
// menu.
void kvxStockBuySellViewNew::dealSeveral(kvxNewMSParse& a) {
  std::vector<std::pair<std::string, std::string>> choices;
  for (const auto& row : a.GetArrayByName("accountlist").value_or(kvxNewMSParse::Rows{})) {
    if (row.size() <= 2 || row[0].empty()) continue;
    choices.push_back({row[0] + " " + row[1],
                       "|" + row[0] + " " + row[1] + "|" + row[0] + "|" + row[2] + "|" + (row.size() >= 5 ? row[4] : "")});
  }
  if (choices.empty()) {
    bKeepTradeFlag = true;
    InquireHQData(false);
  } else if (choices.size() == 1) {
    auto words = ns::componentsSeparatedByString(choices[0].first, " ");
    CurStockName = words.size() > 1 ? words[1] : "";
    showCodeWithName();
    InquireHQData(false);
  } else {
    showChoices(choices);
  }
}

void kvxStockBuySellViewNew::dealOrderAnswer(kvxNewMSParse& a) {
  bOrderOutstanding = false;
  bOrderUnknown = false;
  std::string message = a.GetErrorMessage();
  int64_t acc = pAccountList->selectindex();
  // Collected before afterOrderPlaced clears the form, since account and quantity are still read
  // from the controls here. If the account list was emptied meanwhile, the account the order was
  // sent with is used.
  kvxChaogenOrder order{message,
                        acc >= 0 && acc < static_cast<int64_t>(ayAccount.size()) ? ayAccount[static_cast<size_t>(acc)] : orderAccount_,
                        orderCode_,
                        orderPrice_,
                        pStockAmount->text(),
                        orderName_,
                        strPriceType};
  if (config.offerShare) kvxChaogenOfferAfterOrder(self(), order);
  else kvxShowMessage(message);
  afterOrderPlaced();
}

// The order stands: the form starts afresh and the pages below it show the account as it now is.
void kvxStockBuySellViewNew::afterOrderPlaced() {
  bOrderOutstanding = false;
  bOrderUnknown = false;
  ClearData();
  // Matches no entry of the account list, so the next choice of an account starts with the limit
  // order.
  nAccountIndex = -1;
  // With one or two pages the positions are loaded again after a second; otherwise the form turns
  // to page 2 and loads that at once.
  if (pMutilViews && pMutilViews->getPageViews().size() < 3) {
    std::weak_ptr<kvxStockBuySellViewNew> weak = self();
    gcd::after(std::chrono::seconds(1), gcd::mainQueue(), [weak] {
      if (auto s = weak.lock()) s->kvxRefreshWeb();
    });
  } else {
    setPage(2);
    kvxMutilPageViewDidAppear(2);
  }
  kvxUIProgressView::hidden();
}

// The order may have been placed although its answer was lost: the inputs stay, nothing is
// sent again by itself, and today's orders tell whether it is there, also after the user
// left the form or had to log in again. An order the channel never sent is not unknown:
// the user hears the channel's words and may send it again.
void kvxStockBuySellViewNew::dealOrderLost(kvxNewMSParse& a) {
  bOrderOutstanding = false;
  if (kvxAnswerNotSent(a)) {
    bOrderUnknown = false;
    kvxShowMessage(kvxOrderNotSentMessage(a.GetErrorMessage()));
    return;
  }
  // Raised before the lookup begins, because its callback acts only while the flag is still up.
  bOrderUnknown = true;
  ns::Dictionary fields;
  kvxAddRequestFields(config.todayOrdersFunction, fields);
  // Found placed, it is settled as if its answer had come: nothing is left to send again.
  std::weak_ptr<kvxStockBuySellViewNew> weak = self();
  kvxLookUpLostOrder(lastOrder_, config.todayOrdersFunction, std::move(fields), nMsgType, [weak] {
    // Only while the form still holds that order (no other one was sent since).
    if (auto s = weak.lock(); s && s->bOrderUnknown) s->afterOrderPlaced();
  });
}

// --- pages -----------------------------------------------------------------------------------

void kvxStockBuySellViewNew::setPage(int64_t page) { kvxOrderScrollToPage(pMutilViews.get(), page, currentPage_); }

// Notes the page in view and loads its address again each time it appears. A null view means that
// this page has no address to load.
void kvxStockBuySellViewNew::kvxMutilPageViewDidAppear(int64_t page) {
  currentPage_ = page;
  ui::View* v = kvxOrderPageAppeared(pMutilViews.get(), page, pBuyTrendView.get(), bRequest);
  if (!v) return;
  std::string url = pageAddress(v == pTradeWithDraw.get());
  pageURLs_[static_cast<size_t>(page)] = url;
  kvxOrderLoadPage(*v, url, !isHidden());
}

std::string kvxStockBuySellViewNew::pageAddress(bool withdraw) const {
  // The integer division makes one test of two types: 12770 / 2 and 12771 / 2 both give 6385.
  bool fjjj = nMsgType / 2 == 6385;
  std::string key = withdraw ? (fjjj ? "kvxurl_fjjj_withdraw" : "kvxurl_pt_withdraw")
                             : (fjjj ? "kvxurl_fjjj_chicang" : "kvxurl_pt_chicang");
  std::string url = kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString(key));
  // The positions address ends with the side, "0" for buying and "1" for selling; the withdrawal
  // address has none.
  if (!withdraw) url += bBuyFlag ? "0" : "1";
  // The reverse repo form replaces the positions page with its own, whatever was built above.
  if (!withdraw && functionNumber == 13311)
    url = kvxlocalHTTPServer::getLocalHttpUrl("/plwa/gzReverse/myReTrade.html?type=1&oType=rqgh");
  return url;
}

void kvxStockBuySellViewNew::kvxRefreshData() {
  setPage(2);
  kvxMutilPageViewDidAppear(2);
}

void kvxStockBuySellViewNew::kvxRefreshWeb() {
  // A hidden form loads nothing now; onSetViewRequest loads the current page when requests are
  // turned on again.
  if (isHidden()) return;
  if (int64_t page = kvxOrderPageIndex(pMutilViews.get(), pTradeStock.get()); page >= 0) kvxMutilPageViewDidAppear(page);
}

// --- registration ----------------------------------------------------------------------------

void kvxRegisterOrderForms() {
  // Makes the form known by name, so that a host can create it and call it through texts such as
  // "setStockCode:".
  kvxRegisterQuickOrder();
  const char* cls = "kvxStockBuySellViewNew";
  kvxRegisterClass(cls, "kvxBaseTradeView", [] { return kvxStockBuySellViewNew::make(); });
  kvxRegisterOrderFormSelectors<kvxStockBuySellViewNew>(cls);
  auto form = [](ns::Object& o) -> kvxStockBuySellViewNew& { return static_cast<kvxStockBuySellViewNew&>(o); };
  // Accepted but without effect, so a host may send it to this form.
  kvxRegisterSelector(cls, "setStockCode:Request:", [](ns::Object&, const ns::Array&) { return ns::Value(); });
  kvxRegisterSelector(cls, "setStockCode:", [form](ns::Object& o, const ns::Array& a) {
    std::string code = a.empty() ? "" : a[0].stringValue();
    // An empty code does not clear the form here, as setStockCode would do: it opens the order
    // kept from a lost session, if there is one.
    if (!code.empty()) form(o).setStockCode(code);
    else form(o).openKeptOrder();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setFunctionNumber:", [form](ns::Object& o, const ns::Array& a) {
    // build() reads the number for titles, tip and pages, so it has to arrive before the first
    // frame. 13311 gives the reverse repo form.
    form(o).functionNumber = a.empty() ? 0 : a[0].integerValue();
    return ns::Value();
  });
}
