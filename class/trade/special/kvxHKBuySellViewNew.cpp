/*
 * Runs the buy and sell form for Hong Kong connect shares, from the typed code to the answered
 * order, with the price-band, quantity and account helpers it relies on. A five-character code
 * sends a quote request (43); its answer fills the order book and default price and leads to an
 * account, and that account's stock information (5100 or 5101) brings the exchange rate, lot size,
 * tick bands and largest quantity. Answers return through OnCommNotify, which drops those whose
 * receiver key or request number is not current. bIsSending and bOrderOutstanding hold the form to
 * one order at a time: OnSendBuySell copies the input, OnConfirm sends the copy, and DealOrder
 * ends the wait.
 */
#include "kvxHKBuySellViewNew.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxBJHGOpenView.h"
#include "kvxBuyTrendView.h"
#include "kvxFormatAmountUnit.h"
#include "kvxGuoZhaiTradeView.h"
#include "kvxHTTPSendData.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOrderDecimal.h"
#include "kvxOrderFormKit.h"
#include "kvxPrivate.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "KVXPriceData.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxTradeHQObject.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIProgressView.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"
#include "kvxZYHGTradeView.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "kvxTradeFormCommon.h"

namespace {

// Red stands for a price above the previous close and for the buy side, green for a price below
// it, blue for the sell side and orange for volumes in the book.
const cg::Color kHKUp = cg::Color::rgb255(228, 57, 60);
const cg::Color kHKDown = cg::Color::rgb255(28, 160, 80);
const cg::Color kHKSell = cg::Color::rgb255(40, 120, 220);
const cg::Color kHKOrange = cg::Color::rgb255(240, 140, 20);
const cg::Color kHKGrey = cg::Color::rgb255(170, 170, 170);
const cg::Color kHKTip = cg::Color::rgb255(233, 120, 11);

std::string hkFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string hkNoBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// A login field as text: the login keeps some answer fields as the bytes received.
std::string hkValueText(const ns::Value& v) {
  // Text is returned as it is. Bytes lose their trailing NULs and are used only when the rest is
  // valid UTF-8; otherwise the result is empty, which kvxHKAccountsFromList reads as a login
  // without connect accounts.
  if (v.isText()) return v.text();
  if (v.isData()) {
    std::string s(v.data().begin(), v.data().end());
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return ns::isValidUtf8(s) ? s : std::string();
  }
  return v.stringValue();
}

// The tick in units of the last decimal.
int64_t hkUnits(const std::string& value, int decimals) {
  // A tick of "0.05" at three decimals becomes 50. Working in whole units lets the tick be kept as
  // an integer and scaled back later by kvxHKStepPrice and setBtnRegionShow, which must use the
  // same number of decimals.
  return kvxOrderNumber(value).times(kvxOrderDecimal::pow10(decimals)).integerPart();
}

// Levels of the order book per layout: the layout with the HK quote right.
int64_t hkLevels(const std::string& layout) {
  // A name other than these two gives ten levels, which is how the last result of hkLayoutFor,
  // "kvxUIHKWudangSetting", gets its rows.
  if (layout == "kvxUIHKWudangSettingNoRight") return 1;
  if (layout == "kvxUIHKWudangSettingRight5") return 5;
  return 10;
}

std::string hkLayoutFor(int64_t right) {
  // Below 1 gives the one-level book and exactly 2 the five-level book; 1, 3 and above give the
  // ten-level book.
  if (right < 1) return "kvxUIHKWudangSettingNoRight";
  if (right == 2) return "kvxUIHKWudangSettingRight5";
  return "kvxUIHKWudangSetting";
}

}  // namespace

// --- price side helpers ------------------------------------------------------------------

std::vector<kvxHKPriceBand> kvxHKSortBands(std::vector<kvxHKPriceBand> bands) {
  // kvxHKPriceRegion looks at the neighbours of a band, so the bands must ascend. The starts are
  // compared as numbers, because as text "10.00" would come before "9.00"; bands with equal starts
  // keep the order of the answer.
  std::stable_sort(bands.begin(), bands.end(), [](const kvxHKPriceBand& a, const kvxHKPriceBand& b) {
    return kvxOrderNumber(a.start) < kvxOrderNumber(b.start);
  });
  return bands;
}

// Returns the tick for a step down first and for a step up second, in units of the last decimal.
// The first band that matches decides. With bands 0.25–0.50 (tick 0.005) and 0.50–10.00 (tick
// 0.010) at three decimals, the price 0.50 meets the end of the lower band: going up gives {5,
// 10}, going down gives {5, 5}.
std::pair<int64_t, int64_t> kvxHKPriceRegion(const std::string& price, const std::vector<kvxHKPriceBand>& bands,
                                             int decimals, bool up) {
  // Before any band is known a step is one unit of the last decimal, 0.001 at three decimals.
  if (bands.empty()) return {1, 1};
  // Exact decimals: 0.25 × 1000 must meet the edge 250 exactly.
  kvxOrderDecimal p = kvxOrderNumber(price);
  for (size_t i = 0; i < bands.size(); ++i) {
    kvxOrderDecimal s = kvxOrderNumber(bands[i].start), e = kvxOrderNumber(bands[i].end);
    int64_t t = hkUnits(bands[i].tick, decimals);
    bool last = i + 1 == bands.size();
    // A price under the first band steps by that band's tick, and a price over the last band by
    // the last tick, so prices outside the table can still be moved back into it.
    if (i == 0 && p < s) return {t, t};
    if (p > e && last) return {t, t};
    if (p > s && p < e) return {t, t};
    // With sorted bands a later band gets here only when the band before ends below this start,
    // since a shared edge has already returned through that band's end. The step down then takes
    // the tick of the band below.
    if (p == s) {
      if (!up && i >= 1) return {hkUnits(bands[i - 1].tick, decimals), t};
      return {t, t};
    }
    if (p == e) {
      if (up && !last) return {t, hkUnits(bands[i + 1].tick, decimals)};
      return {t, t};
    }
  }
  // The price lies in a gap between two bands: fall back to one unit of the last decimal, as with
  // no bands at all.
  return {1, 1};
}

std::string kvxHKStepPrice(const std::string& price, const std::vector<kvxHKPriceBand>& bands, int decimals, bool up) {
  auto ticks = kvxHKPriceRegion(price, bands, decimals, up);
  kvxOrderDecimal p = kvxOrderNumber(price);
  kvxOrderDecimal scale = kvxOrderDecimal::pow10(-decimals);
  if (up) {
    p = p.plus(kvxOrderDecimal::ofInteger(ticks.second).times(scale));
  } else {
    kvxOrderDecimal tick = kvxOrderDecimal::ofInteger(ticks.first).times(scale);
    p = p.minus(tick);
    // A remainder smaller than one tick, or below zero, becomes zero: 0.008 less 0.005 leaves
    // 0.003, which is no full tick, so the price is 0.
    if (p < tick) p = kvxOrderDecimal();
  }
  return p.text(3);
}

// The order's value in yuan: 50 × 200 shares × 0.9 gives " ¥9000.000". A rate that is zero or not
// yet known counts as 1, so the tip then shows the Hong Kong dollar amount unconverted.
std::string kvxHKRateRMB(const std::string& price, const std::string& quantity, double rate) {
  double r = rate > 0.0000001 ? rate : 1;
  double v = std::strtod(price.c_str(), nullptr) * static_cast<double>(ns::textIntegerValue(quantity)) * r;
  // The negated test also catches a value that is not a number. The empty result makes setTipsShow
  // hide the tip, which is how a missing price or quantity removes it.
  if (!(v >= 0.00001)) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, " ¥%.3f", v);
  return buf;
}

// Keys 501, 502 and 503 take a half, a third and a quarter of the maximum, other keys the whole.
// The result is cut down to full lots: a third of 1000 is 333, which gives 300 with a lot of 100.
// No value is returned for a maximum of "--", so the caller can tell an unknown maximum from a
// true 0.
std::optional<int64_t> kvxHKQuickQuantity(int64_t key, const std::string& maximum, int64_t unit) {
  if (ns::lowercaseString(maximum) == "--") return std::nullopt;
  double m = std::strtod(maximum.c_str(), nullptr);
  double part = key == 501 ? m / 2 : key == 502 ? m / 3 : key == 503 ? m / 4 : m;
  auto q = static_cast<int64_t>(part);
  // A lot size of zero would divide by zero below, so it gives a quantity of 0.
  if (unit <= 0) return 0;
  return q / unit * unit;
}

// The result is an index into ayWTType, where 0 is the auction limit order and 1 the enhanced
// limit order. A PriceLevels value in the answer wins: "0" selects 1 and another number 0. Without
// it the server's time decides, and a time without a colon keeps the auction type.
int64_t kvxHKDefaultOrderType(const std::string& priceLevels, const std::string& currentTime) {
  if (!priceLevels.empty()) return ns::textIntegerValue(priceLevels) == 0 ? 1 : 0;
  auto parts = ns::componentsSeparatedByString(currentTime, ":");
  if (currentTime.empty() || parts.size() < 2) return 0;
  // 570 is 09:30 in minutes, and 870 minutes later is midnight. "10:15" is 615 minutes, 45 after
  // the start, and selects the enhanced type; "09:15" gives -15 and selects the auction.
  int64_t v = ns::textIntegerValue(parts[0]) * 60 + ns::textIntegerValue(parts[1]) - 570;
  // From 09:30 up to midnight; before 09:30 the value is negative and keeps the auction.
  return v >= 0 && v < 870 ? 1 : 0;
}

// Undoes the shown form "account(label)" made by kvxHKAccountsFromList and setWTAccount, since
// requests carry the bare account. A text that begins with the parenthesis is returned whole,
// because nothing would be left of it.
std::string kvxHKOriginAccount(const std::string& shown) {
  size_t at = shown.find('(');
  if (at != std::string::npos && at >= 1) return shown.substr(0, at);
  return shown;
}

// Hosts may pass the code with its market letter: "H01234" gives "01234". A code of four
// characters or fewer gives an empty string, and setStockCode then clears the form. The length is
// tested before the letter goes, so "H0123" passes and comes out with four characters.
std::string kvxHKHostCode(const std::string& code) {
  if (ns::utf16Length(code) <= 4) return "";
  std::string c = ns::lowercaseString(code);
  if (!c.empty() && c[0] == 'h') c.erase(0, 1);
  return c;
}

// The keys in byType are stored in upper case, so the type asked for is raised too. An empty
// result means the login has no account of that type, and chooseAccount then takes the first
// account there is.
std::string kvxHKAccounts::forType(const std::string& type) const {
  std::string t = ns::uppercaseString(type);
  for (const auto& [k, v] : byType)
    if (k == t) return v;
  return "";
}

// Each line reads type|account|label, and only the two connect types are kept. "HKACCOUNT|A1|X" is
// shown as "A1(X)". The lists shown and types grow together and must stay the same length, because
// takeAccount reads both with one index.
kvxHKAccounts kvxHKAccountsFromList(const std::string& accountList) {
  kvxHKAccounts out;
  for (const auto& line : ns::componentsSeparatedByString(accountList, "\r\n")) {
    auto cols = ns::componentsSeparatedByString(line, "|");
    if (cols.size() < 2 || cols[0].empty() || cols[1].empty()) continue;
    std::string upper = ns::uppercaseString(cols[0]);
    if (upper != "HKACCOUNT" && upper != "HKSZACCOUNT") continue;
    // Only a type written in capitals gets its label in parentheses. A type in other letters shows
    // the bare account, and types keeps the spelling received, which is what later requests send.
    bool exact = cols[0] == "HKACCOUNT" || cols[0] == "HKSZACCOUNT";
    std::string label = cols.size() > 2 ? cols[2] : "";
    std::string shown = exact ? cols[1] + "(" + label + ")" : cols[1];
    out.shown.push_back(shown);
    out.types.push_back(cols[0]);
    // For one type the last line wins in byType, while shown and types keep every accepted line,
    // so the user can still pick the earlier account from the list.
    bool replaced = false;
    for (auto& [k, v] : out.byType)
      if (k == upper) v = shown, replaced = true;
    if (!replaced) out.byType.emplace_back(upper, shown);
  }
  return out;
}

// --- life cycle ----------------------------------------------------------------------------

std::shared_ptr<kvxHKBuySellViewNew> kvxHKBuySellViewNew::make() {
  // The wiring is done here and not in the constructor because the relay and the trade channel are
  // handed a shared pointer to the form, and that exists only once the object is owned.
  // setNMsgType still has to follow before the first frame, since the side shapes the controls.
  auto form = std::shared_ptr<kvxHKBuySellViewNew>(new kvxHKBuySellViewNew());
  form->bRequest = true;
  // The accounts are read once, from the login current at this moment. Without a login or an
  // account list they stay empty: the account list then has nothing to offer, and requests go out
  // without an account.
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0)) {
    const ns::Value* list = kvxObjectForKey(login->dictLoginInfo(), "AccountList");
    if (list) form->accounts = kvxHKAccountsFromList(hkValueText(*list));
  }
  form->ayWTType = {"竞价限价", "增强限价"};
  form->hqObject = kvxTradeHQObject::make();
  form->relay_ = std::make_shared<kvxTradeQuoteRelay<kvxHKBuySellViewNew>>("kvxHKQuoteRelay");
  form->relay_->form = form;
  form->hqObject->kvxDelegate = form->relay_;
  if (auto trade = kvxMoblieStockComm::getShareInstance()) {
    trade->addObj(form);
    form->registered_ = true;
  }
  return form;
}

kvxHKBuySellViewNew::~kvxHKBuySellViewNew() {
  if (hqObject) hqObject->freeData();
}

std::shared_ptr<kvxHKBuySellViewNew> kvxHKBuySellViewNew::self() {
  return std::static_pointer_cast<kvxHKBuySellViewNew>(shared_from_this());
}

// Only 16010 buys; any other number sells. 16016 offers a single order type. The number must be
// set before the first frame, because build takes the titles, images and colours from bBuyFlag and
// does not run again.
void kvxHKBuySellViewNew::setNMsgType(int64_t type) {
  nMsgType = type;
  bBuyFlag = type == 16010;
  if (type == 16016) ayWTType = {"限价盘"};
  else ayWTType = {"竞价限价", "增强限价"};
}

// Turns the form's traffic on or off as its screen comes and goes. The trend view asks for data
// only while its own page, page 0, is in front.
void kvxHKBuySellViewNew::onSetViewRequest(bool request) {
  bRequest = request;
  kvxTradeFormJoinChannel(self(), request, registered_);
  if (request) kvxMutilPageViewDidAppear(currentPage_);
  if (pBuyTrendView) pBuyTrendView->onSetViewRequest(request && currentPage_ == 0);
  if (hqObject) hqObject->onSetViewRequest(request);
}

// The controls are built on the first frame with a real size, not on creation. Until then the
// control pointers are null, which is why methods that can run earlier test them. The balance bar
// is drawn after the layout because it takes its place from the frame of a laid-out row.
void kvxHKBuySellViewNew::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  if (!kvxTradeView) build();
  layoutControls();
  showBuySellAmount();
}

void kvxHKBuySellViewNew::build() {
  auto me = self();
  std::weak_ptr<kvxHKBuySellViewNew> weak = me;
  std::string drop = bBuyFlag ? "kvxDropAdd.png" : "kvxDropSell.png";
  cg::Color side = bBuyFlag ? kHKUp : kHKSell;
  kvxTradeView = std::make_shared<ui::View>();
  addSubview(kvxTradeView);
  pStockCode = kvxUITextField::initWithProperty("tag=1000|keyboardtype=number|placeholder=输入证券代码|maxlen=30|"
                                                "maxaction=1|type=nodot|borderWidth=0|textalignment=center|");
  pAccountList = kvxUIDroplistView::initWithProperty("tag=2020|placeholder=选择股东账号|dropbtn=1|textalignment=center|"
                                                     "cornerradius=0|borderwidth=1|dropimage=" + drop + "|transform=1");
  pWTTypeList = kvxUIDroplistView::initWithProperty("tag=2000|placeholder=委托方式|dropbtn=1|textalignment=center|"
                                                    "cornerradius=0|borderwidth=1|dropimage=" + drop + "|transform=1");
  // The number given to each step button is the tag OnButton switches on: 3000 and 3001 move the
  // price up and down, 3002 and 3003 the quantity. A tag changed here must change there too.
  pPriceDel = kvxOrderStepButton(3001, false, bBuyFlag, side);
  pStockPrice = kvxUITextField::initWithProperty("tag=1001|keyboardtype=number|placeholder=委托价格|maxlen=9|"
                                                 "type=noabc&isnumber|borderWidth=0|textalignment=left|");
  // Four decimals may be typed until a quote arrives; DealHQData then sets the stock's own number.
  pStockPrice->kvxdotvalue = 4;
  pPriceAdd = kvxOrderStepButton(3000, true, bBuyFlag, side);
  pAmountDel = kvxOrderStepButton(3003, false, bBuyFlag, side);
  pStockAmount = kvxUITextField::initWithProperty("tag=1002|keyboardtype=number|placeholder=委托数量|maxlen=9|"
                                                  "type=noabc&nodot&isnumber&stocknum|textalignment=center|"
                                                  "borderWidth=0|placechange=1|");
  pAmountAdd = kvxOrderStepButton(3002, true, bBuyFlag, side);
  pButtonOK = kvxUIButton::initWithProperty(std::string("tag=5000|type=custom|title=") + (bBuyFlag ? "立即买入" : "立即卖出") +
                                            "|font=18|backimage=" +
                                            (bBuyFlag ? "KVXStockTradeBuy.png" : "KVXStockTradeSell.png") + "|cornerradius=0|");
  pButtonOK->setBackgroundColor(side);
  // The price field's currency in front of the number.
  auto hkd = std::make_shared<ui::Label>();
  hkd->setText("HK$:");
  hkd->setFont(cg::Font::named("HelveticaNeue", 11));
  hkd->setTextColor(kHKGrey);
  hkd->setTextAlignment(cg::TextAlignment::Right);
  hkd->setFrame(cg::Rect(0, 0, 30, 20));
  pStockPrice->setLeftView(hkd, ui::TextFieldViewMode::Always);
  kvxOrderAddInputs(*kvxTradeView, me, {pStockCode, pStockPrice, pStockAmount}, {pAccountList, pWTTypeList},
                    {pPriceDel, pPriceAdd, pAmountDel, pAmountAdd, pButtonOK});
  pWTTypeList->setAyValue(ayWTType);
  pWTTypeList->setAyData(ayWTType);
  // A type must be selected from the start: orderTypeCode and OnSendBuySell read the index, and -1
  // refuses the order.
  pWTTypeList->setSelectindex(0);
  pWTTypeList->setText(ayWTType[0]);
  pLabelPriceDel = kvxOrderStepLabel(*kvxTradeView, "0.01", true);
  pLabelPriceAdd = kvxOrderStepLabel(*kvxTradeView, "0.01", true);
  pLabelAmountDel = kvxOrderStepLabel(*kvxTradeView, "100", true);
  pLabelAmountAdd = kvxOrderStepLabel(*kvxTradeView, "100", true);
  pLabelZH = kvxOrderLabel(12, cg::TextAlignment::Left, true);
  pLabelZH->setText("汇率:");
  pLabelZHValue = kvxOrderLabel(14, cg::TextAlignment::Left, true);
  pLabelMax = kvxOrderLabel(12, cg::TextAlignment::Left, true);
  pLabelMaxValue = kvxOrderLabel(14, cg::TextAlignment::Left, true);
  for (auto& l : {pLabelZH, pLabelZHValue, pLabelMax, pLabelMaxValue}) kvxTradeView->addSubview(l);
  auto tip = [&] {
    auto t = std::make_shared<kvxTipsInfoView>();
    t->setFFontSize(13);
    t->setBackgroundColor(cg::Color::clear());
    t->setClTextColor(cg::Color::white());
    t->setBackColor(kHKTip);
    t->setHidden(true);
    kvxTradeView->addSubview(t);
    return t;
  };
  tipsView = tip();
  tipsViewCAS = tip();
  // The notice runs longer than the entry column: it lies over the form's whole width.
  tipsViewCAS->removeFromSuperview();
  addSubview(tipsViewCAS);

  kvxDetailView = std::make_shared<ui::View>();
  kvxDetailView->setBackgroundColor(kvxThemeBackgroundColorJY());
  kvxDetailView->layer()->setBorderWidth(1);
  kvxDetailView->layer()->setBorderColor(kvxThemeBorderColorEditor());
  addSubview(kvxDetailView);
  balanceBar = std::make_shared<kvxOrderBalanceBar>(3, kHKUp, kHKDown);
  // The recognizer belongs to the form through pLongPress, so its handler holds the form weakly; a
  // strong pointer would keep the form alive in a cycle.
  pLongPress = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->OnLongPress(g);
  });
  pLongPress->minimumPressDuration = 0.1;
  kvxDetailView->addGestureRecognizer(pLongPress);
  nHaveGGTRight = kvxHKQuoteRights();
  nsDetailLayout = nHaveGGTRight == 2 ? "kvxUIHKWudangSettingRight5" : "kvxUIHKWudangSettingNoRight";
  buildDetail(hkLevels(nsDetailLayout));

  bool trend = kvxTradeWithTrend();
  auto made = kvxTradeMakeFormPages(trend);
  kvxOrderTakePages(made, pBuyTrendView, pTradeStock, pTradeWithDraw);
  std::vector<std::shared_ptr<ui::View>> pages = made.all;
  pMutilViews = kvxOrderMakeCarousel(pages, me);
  pMutilViews->setBackgroundColor(cg::Color::clear());
  // With three pages the trend stands at page 0 and the form opens on the page after it; with
  // fewer pages it opens on the first.
  currentPage_ = pages.size() > 2 ? 1 : 0;
  // There must be one slot per page before kvxMutilPageViewDidAppear runs, since it writes the
  // address of the page at that page's index.
  pageURLs_.assign(pages.size(), std::string());
  addSubview(pMutilViews);
  if (!isHidden()) kvxMutilPageViewDidAppear(currentPage_);
}

// The order book: ask n .. ask 1 (rows KVXSALE1..n), the volume bar, bid 1 .. bid n.
void kvxHKBuySellViewNew::buildDetail(int64_t levels) {
  // Also runs again when the quote rights change, so the old rows go first. rows_ and rowNames_
  // are read by the same index and have to be emptied and filled together. New rows have no frame
  // until layoutControls has run.
  for (auto& r : rows_) r->removeFromSuperview();
  rows_.clear();
  rowNames_.clear();
  cells_.clear();
  std::weak_ptr<kvxHKBuySellViewNew> weak = self();
  // The tags follow fixed ranges whatever the number of levels: bid prices 7000–7009, ask prices
  // 7010–7019, bid volumes 7020–7029, ask volumes 7030–7039, with level one lowest in each.
  // fillDetail writes by these tags and OnButton reads prices by them.
  auto cell = [&](int64_t tag, bool price) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    b->setTitle(std::string("--"), ui::ControlStateNormal);
    b->setTitleColor(kHKGrey, ui::ControlStateNormal);
    if (auto* l = b->titleLabel()) {
      l->setFont(cg::Font::systemFont(11));
      l->setAdjustsFontSizeToFitWidth(true);
    }
    // Only price cells answer a tap. The handler keeps a weak form because the form owns the cell.
    if (price)
      b->addTarget(b.get(), [weak, tag](ui::Control&, const ui::Event*) {
        if (auto s = weak.lock()) s->OnButton(tag);
      }, ui::ControlEventTouchUpInside);
    cells_.push_back(b);
    return b;
  };
  static const char* const kNum[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  // The caption has to be the first subview: layoutControls gives the first one the narrow strip
  // on the left and divides the rest of the width among the others.
  auto row = [&](const std::string& name, const std::string& caption, std::vector<std::shared_ptr<ui::Button>> cs) {
    auto r = std::make_shared<ui::View>();
    auto l = kvxOrderLabel(11, cg::TextAlignment::Left, true);
    l->setText(caption);
    r->addSubview(l);
    for (auto& c : cs) r->addSubview(c);
    kvxDetailView->addSubview(r);
    rows_.push_back(r);
    rowNames_.push_back(name);
  };
  // Row numbers follow the cells: KVXSALE(k) stands for the price cell 6999 + k, so bids
  // are 1..10 and asks 11..20 whichever rows the layout shows.
  for (int64_t k = levels; k >= 1; --k)
    row("KVXSALE" + std::to_string(10 + k), std::string("卖") + kNum[k - 1],
        {cell(7009 + k, true), cell(7029 + k, false)});
  // A row without cells or caption between asks and bids. It reserves the place where
  // showBuySellAmount draws the balance bar, which finds it by this name.
  row("KVXLine", "", {});
  for (int64_t k = 1; k <= levels; ++k)
    row("KVXSALE" + std::to_string(k), std::string("买") + kNum[k - 1], {cell(6999 + k, true), cell(7019 + k, false)});
  kvxDetailView->addSubview(balanceBar);
}

// Places the entry column in the left 64 percent and the order book beside it, over the same
// height. The running y is shared with stepRow, so each row has to be placed before y moves on. At
// a width of 375 the column is 225 wide, and with buttons of 35 each a step field gets 155.
void kvxHKBuySellViewNew::layoutControls() {
  cg::Rect b = bounds();
  bool small = b.size.width <= 320 && b.size.height <= 480;
  double rowH = small ? 28 : 35, gap = small ? 2 : 5;
  double colW = b.size.width * 0.64 - 15, x = 5, y = gap;
  auto stepRow = [&](ui::View& minus, ui::View& field, ui::View& plus, ui::View& minusStep, ui::View& plusStep) {
    minus.setFrame(cg::Rect(x, y, rowH, rowH));
    field.setFrame(cg::Rect(x + rowH, y, std::max(0.0, colW - 2 * rowH), rowH));
    plus.setFrame(cg::Rect(x + colW - rowH, y, rowH, rowH));
    minusStep.setFrame(cg::Rect(x, y + rowH * 2 / 3, rowH, rowH / 3));
    plusStep.setFrame(cg::Rect(x + colW - rowH, y + rowH * 2 / 3, rowH, rowH / 3));
  };
  double top = y;
  pStockCode->setFrame(cg::Rect(x, y, colW, rowH));
  y += rowH + 4;
  pAccountList->setFrame(cg::Rect(x, y, colW, rowH));
  y += rowH + 4;
  pWTTypeList->setFrame(cg::Rect(x, y, colW, rowH));
  y += rowH + 4;
  // At this point y is the top of the price row, so the notice ends there and lies over the
  // order-type row. It spans the whole form and not just the column.
  tipsViewCAS->setFrame(cg::Rect(x, y - 25, b.size.width - 2 * x, 25));
  stepRow(*pPriceDel, *pStockPrice, *pPriceAdd, *pLabelPriceDel, *pLabelPriceAdd);
  y += rowH + 2;
  pLabelZH->setFrame(cg::Rect(x, y, 36, 18));
  pLabelZHValue->setFrame(cg::Rect(x + 36, y, colW - 36, 18));
  // The yuan tip shares its place with the exchange-rate row and covers it while it is shown.
  tipsView->setFrame(cg::Rect(x, y, colW, 22));
  y += 18 + 2;
  stepRow(*pAmountDel, *pStockAmount, *pAmountAdd, *pLabelAmountDel, *pLabelAmountAdd);
  y += rowH + 2;
  pLabelMax->setFrame(cg::Rect(x, y, rowH * 1.5, 18));
  pLabelMaxValue->setFrame(cg::Rect(x + rowH * 1.5, y, colW - rowH * 1.5, 18));
  y += 18 + 2;
  pButtonOK->setFrame(cg::Rect(x, y, colW, rowH));
  double bottom = y + rowH;
  kvxTradeView->setFrame(cg::Rect(0, 0, b.size.width * 0.64 - 5, bottom + 2));

  double dx = b.size.width * 0.64 - 5, dw = b.size.width * 0.36;
  kvxDetailView->setFrame(cg::Rect(dx, top, dw, bottom - top));
  // Rows keep the height of the ten-level book; fewer levels stand in the vertical centre.
  double lineH = 7;
  // The height less the line is divided by twenty whatever the layout, so a price row is equally
  // high with one, five or ten levels.
  double rh = (bottom - top - lineH) / 20;
  // One row is the line, hence the size less one. With five levels there are ten price rows, which
  // leaves ten row heights free, so the book starts five row heights down.
  double ry = std::max(0.0, (bottom - top - lineH - rh * static_cast<double>(rows_.size() - 1)) / 2);
  for (size_t i = 0; i < rows_.size(); ++i) {
    bool line = rowNames_[i] == "KVXLine";
    double h = line ? lineH : rh;
    rows_[i]->setFrame(cg::Rect(0, ry, dw, h));
    ry += h;
    const auto& subs = rows_[i]->subviews();
    double cw = (dw - 26) / 2;
    for (size_t k = 0; k < subs.size(); ++k)
      subs[k]->setFrame(k == 0 ? cg::Rect(2, 0, 24, h) : cg::Rect(26 + (k - 1) * cw, 0, cw, h));
  }
  // The pages get the space under the column once. A later layout, such as the one after a change
  // of quote rights, leaves their frame as it is.
  if (pMutilViews && pMutilViews->frame().size.height <= 0)
    pMutilViews->setFrame(cg::Rect(0, bottom + 5, b.size.width, std::max(0.0, b.size.height - bottom - 5)));
}

// --- order book ------------------------------------------------------------------------------

ui::Button* kvxHKBuySellViewNew::detailButton(int64_t tag) const {
  // Null is an ordinary result here: fillDetail writes ten levels even when the layout has cells
  // for one or five, and SetValueForDetail passes over those without a cell.
  for (const auto& c : cells_)
    if (c->tag() == tag) return c.get();
  return nullptr;
}

std::string kvxHKBuySellViewNew::detailTitle(int64_t tag) const {
  ui::Button* b = detailButton(tag);
  return b ? b->titleForState(ui::ControlStateNormal).value_or("") : "";
}

// Fills one cell. A volume of zero shows "--" and is always orange; a price is coloured by its
// place against compare, the previous close. The raw prices and compare share one integer scale,
// so they are compared before formatting.
void kvxHKBuySellViewNew::SetValueForDetail(uint32_t value, uint32_t compare, uint32_t divisor, int decimals, int64_t tag,
                                            bool volume) {
  ui::Button* b = detailButton(tag);
  if (!b) return;
  std::string text;
  cg::Color colour = kvxTradeFlatColour();
  if (volume) {
    text = value == 0 ? "--" : kvxFormatVolume(value / (divisor == 0 ? 1 : divisor));
    colour = kHKOrange;
  } else {
    text = kvxFormatPrice(value, decimals, 1000);
    colour = value > compare ? kHKUp : value < compare ? kHKDown : kvxTradeFlatColour();
  }
  b->setTitle(text, ui::ControlStateNormal);
  b->setTitleColor(colour, ui::ControlStateNormal);
}

void kvxHKBuySellViewNew::resetDetail() {
  for (auto& c : cells_) {
    c->setTitle(std::string("--"), ui::ControlStateNormal);
    c->setTitleColor(kHKGrey, ui::ControlStateNormal);
  }
  fBuyTotal = fSellTotal = 0;
  showBuySellAmount();
}

// Levels one to five come from the basic record and six to ten from the extended one. Then the
// price an order would meet first becomes the default: the best ask when buying, the best bid when
// selling.
void kvxHKBuySellViewNew::fillDetail(const TNewPriceData& price, const TNewPriceDataEx& ex) {
  int d = price.cDecimals;
  auto prev = static_cast<uint32_t>(price.lPreClosePrice);
  const TNewStockView s = price.view.stock;
  const int32_t bids[10] = {s.lBuyPrice1, s.lBuyPrice2, s.lBuyPrice3, s.lBuyPrice4, s.lBuyPrice5,
                            ex.buy[0].lPrice, ex.buy[1].lPrice, ex.buy[2].lPrice, ex.buy[3].lPrice, ex.buy[4].lPrice};
  const uint32_t bidV[10] = {s.lBuyCount1, s.lBuyCount2, s.lBuyCount3, s.lBuyCount4, s.lBuyCount5,
                             ex.buy[0].ulVolume, ex.buy[1].ulVolume, ex.buy[2].ulVolume, ex.buy[3].ulVolume, ex.buy[4].ulVolume};
  const int32_t asks[10] = {s.lSellPrice1, s.lSellPrice2, s.lSellPrice3, s.lSellPrice4, s.lSellPrice5,
                            ex.sell[0].lPrice, ex.sell[1].lPrice, ex.sell[2].lPrice, ex.sell[3].lPrice, ex.sell[4].lPrice};
  const uint32_t askV[10] = {s.lSellCount1, s.lSellCount2, s.lSellCount3, s.lSellCount4, s.lSellCount5,
                             ex.sell[0].ulVolume, ex.sell[1].ulVolume, ex.sell[2].ulVolume, ex.sell[3].ulVolume, ex.sell[4].ulVolume};
  fBuyTotal = fSellTotal = 0;
  for (int k = 0; k < 10; ++k) {
    SetValueForDetail(static_cast<uint32_t>(bids[k]), prev, 1000, d, 7000 + k, false);
    SetValueForDetail(static_cast<uint32_t>(asks[k]), prev, 1000, d, 7010 + k, false);
    SetValueForDetail(bidV[k], 0, 1, d, 7020 + k, true);
    SetValueForDetail(askV[k], 0, 1, d, 7030 + k, true);
    // The totals cover all ten levels of the record, including those the layout does not show, so
    // the balance bar can tell more than the visible rows add up to.
    fBuyTotal += bidV[k];
    fSellTotal += askV[k];
  }
  std::string def = detailTitle(bBuyFlag ? 7010 : 7000);
  // With nothing on the other side of the book the latest price is used, then the previous close;
  // with neither, the default is empty and requests leave the price out.
  if (def.empty() || def == "--") {
    if (price.lNewPrice >= 1) def = kvxFormatPrice(price.lNewPrice, d, 1000);
    else if (price.lPreClosePrice >= 1) def = kvxFormatPrice(price.lPreClosePrice, d, 1000);
    else def.clear();
  }
  nsNewPrice = def;
  showDefaultPrice();
}

void kvxHKBuySellViewNew::showDefaultPrice() {
  // Quotes repeat on a timer, so only an empty field without focus is filled. A price that was
  // typed, stepped or picked from the book stays.
  if (pStockPrice && pStockPrice->text().empty() && !pStockPrice->isFirstResponder()) pStockPrice->setText(nsNewPrice);
}

void kvxHKBuySellViewNew::showBuySellAmount() {
  if (!balanceBar || !kvxDetailView) return;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rowNames_[i] == "KVXLine") return balanceBar->show(rows_[i]->frame(), fBuyTotal, fSellTotal);
}

// Lets the user slide a finger over the book and pick a price on release. nCurSelPrice holds the
// lifted row, -1 for none; sliding off the rows keeps the last one lifted. Rows the layout lacks
// are skipped.
void kvxHKBuySellViewNew::OnLongPress(ui::GestureRecognizer& recognizer) {
  if (!kvxDetailView) return;
  auto rowOf = [this](int32_t i) { return kvxOrderBookRow(rows_, rowNames_, i); };
  ui::GestureState state = recognizer.state();
  if (state == ui::GestureState::Began || state == ui::GestureState::Changed) {
    cg::Point p = recognizer.locationInView(kvxDetailView.get());
    for (int32_t i = 1; i <= 20; ++i) {
      ui::View* r = rowOf(i);
      if (r && r->frame().contains(p)) {
        // Moves within one row change nothing; the rows are lifted and lowered only when the
        // finger reaches another.
        if (i != nCurSelPrice) {
          nCurSelPrice = i;
          for (int32_t k = 1; k <= 20; ++k)
            if (ui::View* o = rowOf(k)) kvxOrderBookLift(*o, k == i);
        }
        break;
      }
    }
    return;
  }
  if (state != ui::GestureState::Ended && state != ui::GestureState::Cancelled) return;
  for (int32_t i = 1; i <= 20; ++i)
    if (ui::View* r = rowOf(i)) kvxOrderBookLift(*r, false);
  int32_t picked = nCurSelPrice;
  nCurSelPrice = -1;
  // Row i owns the price cell 6999 + i: row 11, the best ask, gives 7010, and OnButton treats it
  // like a tap on that cell. A cancelled press only lowers the rows.
  if (state == ui::GestureState::Ended && picked > 0) OnButton(6999 + picked);
}

// --- ticks, quantity keys and tips -----------------------------------------------------------

std::pair<int64_t, int64_t> kvxHKBuySellViewNew::GetPriceRegion(bool up) const {
  return kvxHKPriceRegion(pStockPrice ? pStockPrice->text() : "", ayJC, static_cast<int>(nDotValid), up);
}

// Turns the ticks back into prices for the small labels: {5, 10} at three decimals shows "0.005"
// and "0.010". A negative number of decimals is printed with none.
void kvxHKBuySellViewNew::setBtnRegionShow(std::pair<int64_t, int64_t> ticks) {
  double scale = std::pow(10.0, static_cast<double>(nDotValid));
  int d = static_cast<int>(std::max<int64_t>(nDotValid, 0));
  if (pLabelPriceDel) pLabelPriceDel->setText(hkFixed(static_cast<double>(ticks.first) / scale, d));
  if (pLabelPriceAdd) pLabelPriceAdd->setText(hkFixed(static_cast<double>(ticks.second) / scale, d));
}

void kvxHKBuySellViewNew::DealJCData() { setBtnRegionShow(GetPriceRegion(false)); }

void kvxHKBuySellViewNew::CalcRateRMB() {
  setTipsShow(kvxHKRateRMB(pStockPrice ? pStockPrice->text() : "", pStockAmount ? pStockAmount->text() : "", fRate));
}

// Each showing adds one to nTimerCount and starts a timer of three seconds, and the tip hides when
// the count is back at zero. Shown at 0 and again at 2 seconds, it therefore hides at 5 and not at
// 3. An empty text hides it at once.
void kvxHKBuySellViewNew::setTipsShow(const std::string& text) {
  if (!tipsView) return;
  if (text.empty()) {
    nTimerCount = 0;
    tipsView->setAlpha(0);
    tipsView->setHidden(true);
    return;
  }
  if (nTimerCount < 1) {
    tipsView->setAlpha(0);
    tipsView->setHidden(false);
  }
  kvxTradeView->bringSubviewToFront(tipsView.get());
  tipsView->setAlpha(1);
  tipsView->setText(text + "  不含手续费");
  ++nTimerCount;
  std::weak_ptr<kvxHKBuySellViewNew> weak = self();
  gcd::after(std::chrono::milliseconds(3000), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->OnTimer();
  });
}

void kvxHKBuySellViewNew::OnTimer() {
  // The tip was cleared before this timer ran, so there is nothing left to count down.
  if (nTimerCount < 1) {
    nTimerCount = 0;
    return;
  }
  if (--nTimerCount == 0 && tipsView) {
    tipsView->setAlpha(0);
    tipsView->setHidden(true);
  }
}

// Shows a notice while the stock is in a special trading phase: state 1 gives the cooling-off
// period with its times and price range, another non-zero state the unmatched volume, its side and
// the price range of the closing auction. State 0 shows nothing.
void kvxHKBuySellViewNew::DealHKVCMandCAS(const TNewPriceData& record) {
  int mark = kvxHKAuctionState(&record);
  if (mark == 0) return;
  ns::Dictionary dict;
  KVXPriceData::dealWithHKStockPrice(&record, 1000, &dict);
  if (dict.empty()) return;
  std::string code = hkNoBlanks(kvxQuoteValueText(dict, "Stock_Code"));
  if (ns::utf16Length(code) > 1 && (code[0] == 'H' || code[0] == 'h')) code.erase(0, 1);
  // The record's market letter has been removed, so both codes compare without it. A record for
  // another code than the form's gives no notice.
  if (ns::lowercaseString(code) != ns::lowercaseString(hkNoBlanks(CurStockCode))) return;
  std::string v[4];
  if (mark == 1) {
    v[0] = kvxQuoteValueText(dict, "Stock_HKBeginTime");
    v[1] = kvxQuoteValueText(dict, "Stock_HKEndTime");
    v[2] = kvxQuoteValueText(dict, "Stock_HKLowPrice");
    v[3] = kvxQuoteValueText(dict, "Stock_HKHighPrice");
  } else {
    v[0] = kvxQuoteValueText(dict, "Stock_HKMisMatchAmount");
    std::string dir = kvxQuoteValueText(dict, "Stock_HKMisMatchDirection");
    v[1] = dir == "B" ? "买盘" : dir == "S" ? "卖盘" : "";
    v[2] = kvxQuoteValueText(dict, "Stock_HKCloseLowPrice");
    v[3] = kvxQuoteValueText(dict, "Stock_HKCloseHighPrice");
  }
  for (int k = 0; k < 2; ++k)
    if (ns::utf16Length(v[k]) > 7) v[k] = ns::utf16Substring(v[k], 0, 5);
  std::string text = mark == 1 ? "冷静期 " + v[0] + "~" + v[1] + " 报价区间 " + v[2] + "~" + v[3] + " "
                               : "未匹配 " + v[0] + "股" + v[1] + " 报价区间 " + v[2] + "~" + v[3] + " ";
  setTipsShowCAS(text);
}

void kvxHKBuySellViewNew::setTipsShowCAS(const std::string& text) {
  if (!tipsViewCAS) return;
  if (text.empty()) {
    nTimerCountCAS = 0;
    tipsViewCAS->setAlpha(0);
    tipsViewCAS->setHidden(true);
    return;
  }
  if (nTimerCountCAS < 1) {
    tipsViewCAS->setAlpha(0);
    tipsViewCAS->setHidden(false);
  }
  // Counts its showings like the yuan tip, with its own counter and five seconds. It is raised
  // within the form and not within the entry column, because the form is its parent.
  bringSubviewToFront(tipsViewCAS.get());
  tipsViewCAS->setAlpha(1);
  tipsViewCAS->setText(text);
  ++nTimerCountCAS;
  std::weak_ptr<kvxHKBuySellViewNew> weak = self();
  gcd::after(std::chrono::milliseconds(5000), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->OnTimerCAS();
  });
}

void kvxHKBuySellViewNew::OnTimerCAS() {
  if (nTimerCountCAS < 1) {
    nTimerCountCAS = 0;
    return;
  }
  if (--nTimerCountCAS == 0 && tipsViewCAS) {
    tipsViewCAS->setAlpha(0);
    tipsViewCAS->setHidden(true);
  }
}

// Handles the keyboard's whole, half, third and quarter keys. When the maximum is "--" the typed
// quantity stays and the placeholder tells 0; otherwise the result replaces the quantity and the
// yuan tip is worked out again.
void kvxHKBuySellViewNew::kvxDidKeyboardViewClicked(int64_t key) {
  if (key < 500 || key > 503 || !pStockAmount) return;
  auto q = kvxHKQuickQuantity(key, nsCanUseAmount, nUnit);
  if (!q) {
    setQuantityPlaceholder(std::string(bBuyFlag ? "可买" : "可卖") + "0");
    return;
  }
  pStockAmount->setText(std::to_string(*q));
  CalcRateRMB();
}

// --- buttons ---------------------------------------------------------------------------------

void kvxHKBuySellViewNew::hideLists() {
  if (pAccountList) pAccountList->doHideList();
  if (pWTTypeList) pWTTypeList->doHideList();
}

void kvxHKBuySellViewNew::OnButtonClick(kvxUIButton& button) {
  auto code = button.kvxtagcode();
  // A tag code on the button wins over its plain tag, so buttons made from a property string and
  // others end in the same switch.
  OnButton(code ? ns::textIntegerValue(*code) : button.tag());
}

bool kvxHKBuySellViewNew::OnToolbarMenuClick(int64_t tag) {
  switch (tag) {
    case 6801: OnSendBuySell(); return true;
    case 6802: OnRefresh(true); return true;
    case 6803: ClearData(); return true;
    default: return kvxBaseTradeView::OnToolbarMenuClick(tag);
  }
}

void kvxHKBuySellViewNew::OnButton(int64_t tag) {
  hideLists();
  for (auto& f : {pStockCode, pStockPrice, pStockAmount})
    if (f && f->isFirstResponder()) f->resignFirstResponder();
  // A tap in the book takes over that price, but an empty level has none to take. Buying asks the
  // maximum again, since what the money buys depends on the price.
  if (tag >= 7000 && tag <= 7019) {
    std::string t = detailTitle(tag);
    if (t.empty() || t == "--") return;
    nsNewPrice = t;
    if (pStockPrice) pStockPrice->setText(t);
    if (bBuyFlag) RequestMaxValueData();
    CalcRateRMB();
    return;
  }
  switch (tag) {
    case 5000: OnSendBuySell(); return;
    // Switches to the opposite side, 16011 from buying and 16010 otherwise, and takes the current
    // code along in a stock object.
    case 5001: {
      auto stock = std::make_shared<kvxStockInfo>();
      stock->setStockCode(CurStockCode);
      KVXUIBaseVCMsg::OnMsg(bBuyFlag ? 16011 : 16010, ns::Value(std::static_pointer_cast<ns::Object>(stock)),
                            ns::Value(int64_t{1}));
      return;
    }
    case 5002: OnRefresh(true); return;
    case 5003: ClearData(); return;
    case 3000:
    case 3001: {
      if (!pStockPrice) return;
      std::string v = kvxHKStepPrice(pStockPrice->text(), ayJC, static_cast<int>(nDotValid), tag == 3000);
      pStockPrice->setText(v);
      // The new price must be stored before the request, because OnRequestStockInfo sends
      // nsNewPrice and does not read the field.
      nsNewPrice = v;
      if (bBuyFlag) OnRequestStockInfo();
      CalcRateRMB();
      return;
    }
    case 3002:
    case 3003: {
      if (!pStockAmount) return;
      int64_t q = ns::textIntegerValue(pStockAmount->text());
      // Going down stops at zero: with a lot of 100, a quantity of 150 becomes 50 and then 0. A
      // text without a number counts as 0.
      q = tag == 3002 ? q + nUnit : std::max<int64_t>(q - nUnit, 0);
      pStockAmount->setText(std::to_string(q));
      CalcRateRMB();
      return;
    }
    default: return;
  }
}

// --- code entry ------------------------------------------------------------------------------

void kvxHKBuySellViewNew::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (&control == pStockPrice.get()) {
    setBtnRegionShow(GetPriceRegion(true));
    CalcRateRMB();
    return;
  }
  if (&control == pStockAmount.get()) {
    CalcRateRMB();
    return;
  }
  if (&control != pStockCode.get()) return;
  if (text.empty()) {
    CurStockCode.clear();
    ClearData();
    return;
  }
  if (text.find('(') != std::string::npos) return;  // the code shown with its name
  size_t n = ns::utf16Length(text);
  // The code is still being typed. What belongs to the old code goes, but the field keeps the
  // user's characters, which ClearData would erase.
  if (n < 5) {
    CurStockCode.clear();
    ClearDataWithOutCode();
    return;
  }
  std::string code = n > 5 ? ns::utf16Substring(text, 0, 5) : text;
  if (n > 5) pStockCode->setText(code);
  // The same code entered again keeps the price and quantity and only asks for a fresh quote.
  if (code != CurStockCode) {
    CurStockCode = code;
    ClearDataWithOutCode();
  }
  bool paged = pMutilViews && pMutilViews->getPageViews().size() > 1;
  if (paged && n == 5) setPage(0);
  pStockCode->resignFirstResponder();
  OnRefresh(true);
  if (paged && n > 5) setPage(0);
}

void kvxHKBuySellViewNew::kvxUIBaseView_beginEditText(ui::View& control, const std::string&) {
  hideLists();
  // The field may show the code with its name; for editing it goes back to the bare code.
  if (&control == pStockCode.get() && ns::utf16Length(CurStockCode) == 5) pStockCode->setText(CurStockCode);
}

void kvxHKBuySellViewNew::kvxUIBaseView_focuseChanged(ui::View& control, const std::string&) {
  hideLists();
  if (&control == pStockCode.get()) {
    showCodeWithName();
    return;
  }
  // Runs when the price field has lost the focus: the finished price is stored, and for a buy the
  // stock information is asked again, because its maximum depends on the price.
  if (&control == pStockPrice.get() && !pStockPrice->isFirstResponder()) {
    nsNewPrice = pStockPrice->text();
    if (bBuyFlag) OnRequestStockInfo();
  }
}

void kvxHKBuySellViewNew::showCodeWithName() {
  if (!pStockCode || pStockCode->isFirstResponder() || ns::utf16Length(CurStockCode) != 5) return;
  // The parenthesis matters beyond the display: kvxUIBaseView_textchange ignores a text that has
  // one, so showing the name does not count as typing a new code.
  pStockCode->setText(nsStockName.empty() ? CurStockCode : CurStockCode + "(" + nsStockName + ")");
}

// Entry point for a code from outside. Before the controls exist the code is only stored, and no
// quote is asked for here. The old stock's values go first, but an account preset by setWTAccount
// stays, since ClearDataWithOutCode does not touch it.
void kvxHKBuySellViewNew::setStockCode(const std::string& code) {
  std::string c = kvxHKHostCode(code);
  if (c.empty()) {
    ClearData();
    return;
  }
  ClearDataWithOutCode();
  CurStockCode = c;
  if (kvxTradeView) {
    pStockCode->setText(c);
    OnRefresh(true);
    if (pMutilViews && kvxTradeWithTrend()) setPage(0);
  }
}

// Presets the account for the next quote the user causes. chooseAccount uses it once and needs
// both account and type, so a call with one of them empty has no effect there. The label is added
// so the text can match an entry of the account list.
void kvxHKBuySellViewNew::setWTAccount(const std::string& account, const std::string& accountType) {
  std::string label = accountType == "HKSZACCOUNT" ? "深HK" : accountType == "HKACCOUNT" ? "沪HK" : "HKSZUndef";
  if (accountType == "HKSZACCOUNT" || accountType == "HKACCOUNT") needHKAccountList = true;
  if (!account.empty()) nsWTAccountFirst = account + "(" + label + ")";
  if (!accountType.empty()) nsWTAccountTypeFirst = accountType;
}

void kvxHKBuySellViewNew::tellHostCode() {
  // The host is held weakly and told by selector, so a host that is gone or is not an ns::Object
  // is passed over. It hears the code on each refresh and an empty code when the form is cleared.
  if (auto d = delegate.lock())
    if (auto o = std::dynamic_pointer_cast<ns::Object>(d)) kvxperformSelector(o.get(), ns::Value("setStockCode:"), ns::Value(CurStockCode));
}

// --- requests --------------------------------------------------------------------------------

void kvxHKBuySellViewNew::sendTrade(const std::string& function, ns::Dictionary& request, bool busy) {
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(function, request, false);
  // The overlay stays until an answer takes it down, so a function sent with busy needs an answer
  // branch that hides it, as 5112 has.
  if (busy) kvxUIProgressView::showWithMsg("正在处理,请稍候...");
}

void kvxHKBuySellViewNew::OnRefresh(bool user) {
  if (ns::utf16Length(CurStockCode) < 5 || !hqObject) return;
  // Each quote takes a new number, so an answer to an older quote never passes as the latest.
  nkvxReqNoHQ = nkvxReqNoHQ >= 0xFFFE ? 1 : static_cast<uint16_t>(nkvxReqNoHQ + 1);
  auto r = kvxNewReqno::reqnoWithString(kvxMakeReqno(*this, nkvxReqNoHQ));
  // The mark travels inside the request number and comes back with the answer. It separates a
  // quote the user asked for, which goes on to choose an account, from one of the timer, which
  // only updates prices.
  if (user) r->setReqdefOne(kUserQuote);
  ns::Dictionary d{{"Reqno", r->getReqnoValue()}, {"StockCode", "H" + CurStockCode}, {"level", "2"},
                   {"AccountIndex", "2"},         {"NewMarketNo", "0"}};
  kvxAddHKAccountFields(d);
  hqObject->sendHQData("43", d, 15);
  tellHostCode();
}

void kvxHKBuySellViewNew::OnRequestStockInfo() {
  if (ns::utf16Length(CurStockCode) < 5) return;
  // Stock information has its own counter, so a quote or another trade request in between does not
  // make its answer look outdated.
  nkvxReqInfo = nkvxReqInfo >= 65534 ? 21845 : static_cast<uint16_t>(nkvxReqInfo + 1);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nkvxReqInfo)}, {"AccountIndex", "2"}, {"StockCode", CurStockCode},
                   {"MaxCount", "100"}};
  // The answer's maximum depends on price and account, so both are sent when known and left out
  // when empty. The account goes without its label.
  if (!nsNewPrice.empty()) d.set("Price", nsNewPrice);
  std::string account = kvxHKOriginAccount(nsWTAccount);
  if (!account.empty()) d.set("WTACCOUNT", account);
  if (!nsWTAccountType.empty()) d.set("WTACCOUNTTYPE", nsWTAccountType);
  if (nMsgType == 16016) d.set("ENTRUSTTYPE", "1");
  sendTrade(bBuyFlag ? kvxTradeFn(kvxFnHKMaxBuy) : kvxTradeFn(kvxFnHKMaxSell), d, false);
}

void kvxHKBuySellViewNew::RequestMaxValueData() {
  if (!bBuyFlag || ns::utf16Length(CurStockCode) < 5) return;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}, {"StockCode", CurStockCode}};
  if (!nsNewPrice.empty()) d.set("Price", nsNewPrice);
  sendTrade(kvxTradeFn(kvxFnHKInfo), d, true);
}

void kvxHKBuySellViewNew::RequestHKCCData() {
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}, {"StartPos", "1"}, {"MaxCount", "200"}};
  sendTrade(kvxTradeFn(kvxFnHKHoldings), d, false);
}

// List position and code run opposite ways: position 0, the auction limit order, is sent as "1"
// and position 1, the enhanced one, as "0". This agrees with kvxHKDefaultOrderType, where
// PriceLevels "0" selects position 1. 16016 has one type, sent as "0".
std::string kvxHKBuySellViewNew::orderTypeCode() const {
  if (nMsgType == 16016) return "0";
  int64_t i = pWTTypeList ? pWTTypeList->selectindex() : -1;
  return i == 0 ? "1" : i == 1 ? "0" : "";
}

bool kvxHKBuySellViewNew::OnSendBuySell() {
  // One order at a time: the button does nothing while an order's answer is outstanding.
  if (!kvxTradeView || !kvxOrderSendGate{bIsSending, bOrderOutstanding}.mayOpen()) return false;
  if (ns::utf16Length(CurStockCode) <= 4) {
    kvxShowMessage("请输入正确的股票代码!");
    return false;
  }
  // After a clear the index is -1 until the stock information has come, so an order cannot be
  // asked for before its type is known.
  int64_t t = pWTTypeList->selectindex();
  if (t < 0 || t >= static_cast<int64_t>(ayWTType.size())) {
    kvxShowMessage("无法正确获取委托类型，请退出重试!");
    return false;
  }
  std::string price = pStockPrice->text(), volume = pStockAmount->text();
  if (price.empty()) {
    kvxShowMessage("请输入正确的委托价格!");
    return false;
  }
  if (volume.empty() || ns::textIntegerValue(volume) <= 0) {
    kvxShowMessage("请输入正确的委托数量!");
    return false;
  }
  // The gate opens after the last check, so a refused input leaves the form ready for the next
  // try.
  kvxOrderSendGate{bIsSending, bOrderOutstanding}.open();
  // Code, price, quantity and order type are copied now and sent from these copies, so the order
  // carries the values named in the confirmation whatever happens to the fields meanwhile.
  orderPrice_ = price;
  orderVolume_ = volume;
  orderCode_ = CurStockCode;
  orderLevels_ = orderTypeCode();
  std::string text = "委托账号:" + nsWTAccount + "\r\n委托类型:" + pWTTypeList->text() + "\r\n股票代码:" + CurStockCode +
                     "\r\n股票名称:" + nsStockName + "\r\n委托价格:" + price + "港元\r\n委托数量:" + volume +
                     "\r\n\r\n确认" + (bBuyFlag ? "买入" : "卖出") + "该股票?";
  std::weak_ptr<kvxHKBuySellViewNew> weak = self();
  kvxShowMessageBox(text, kvxFunctionTitle(nMsgType).value_or(""), {}, 3, [weak](int64_t index) {
    if (auto s = weak.lock()) s->OnConfirm(index);
  });
  return true;
}

void kvxHKBuySellViewNew::OnConfirm(int64_t index) {
  if (!kvxOrderSendGate{bIsSending, bOrderOutstanding}.confirmed(index)) return;
  ns::Dictionary d;
  if (!nsWTAccountType.empty()) d.set("WTAccountType", nsWTAccountType);
  std::string account = kvxHKOriginAccount(nsWTAccount);
  if (!account.empty()) d.set("WTACCOUNT", account);
  d.set("StockCode", orderCode_);
  d.set("price", orderPrice_);
  d.set("Volume", orderVolume_);
  d.set("Direction", bBuyFlag ? "B" : "S");
  d.set("PriceLevels", orderLevels_);
  d.set("TIMETYPE", "0");
  if (nMsgType == 16016) d.set("ENTRUSTTYPE", "1");
  bOrderUnknown = false;
  // Kept beyond the sending: if the answer is lost, DealOrder looks this order up among today's
  // orders by these values.
  lastOrder_ = {orderCode_, orderVolume_, bBuyFlag ? "B" : "S", orderPrice_, {}};
  // Today's orders first (connect orders are listed there too): should the order's answer
  // be lost, the rows like it that were there before are known not to be it.
  std::weak_ptr<kvxHKBuySellViewNew> weak = self();
  orderAfterList_.start(
      weak, lastOrder_, kvxTradeFn(kvxFnTodayOrders), {}, std::move(d),
      [this](ns::Dictionary order) {
        // The order takes its number when it leaves, not when it is put together. OnCommNotify
        // accepts only the latest number, and the query for today's orders goes out first.
        order.set("Reqno", kvxMakeReqno(*this, nextReqNo()));
        // The busy overlay is up since 确定 (it counts its shows): the order's answer takes it down.
        sendTrade(kvxTradeFn(kvxFnHKOrder), order, false);
      },
      [this] { bOrderOutstanding = false; });
}

void kvxHKBuySellViewNew::requestTrend() {
  if (!pBuyTrendView || CurStockCode.empty()) return;
  std::string code = ns::uppercaseString(CurStockCode);
  if (ns::utf16Length(code) == 5 && code[0] != 'H') code = "H" + code;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(code);
  stock->setStockName(nsStockName);
  stock->setStockType(static_cast<int32_t>(nStockType));
  // Must be read before setPStockInfo below replaces it, or old and new would always be the same.
  // A quote for the stock already shown then updates the stock object without loading the chart
  // again.
  auto shown = pBuyTrendView->pStockInfo;
  bool same = shown && ns::lowercaseString(shown->stockCode()) == ns::lowercaseString(code);
  pBuyTrendView->setPStockInfo(stock);
  pBuyTrendView->onSetViewRequest(bRequest && currentPage_ == 0);
  if (!same) pBuyTrendView->setStockInfo(stock, true);
}

std::optional<uint64_t> kvxHKBuySellViewNew::OnRequestData(uint64_t wParam, uint64_t) {
  // Called on the channel's queue: the form is read on the main queue only.
  std::weak_ptr<kvxHKBuySellViewNew> weak = self();
  gcd::async(gcd::mainQueue(), [weak, wParam] {
    if (auto s = weak.lock()) s->RefreshOnMain(wParam);
  });
  return 0;
}

uint64_t kvxHKBuySellViewNew::RefreshOnMain(uint64_t wParam) {
  // Until a quote has succeeded there is nothing to keep fresh, so ticks are ignored; ClearData
  // and a failed quote return the form to this state.
  if (!bRequestHQ) return static_cast<uint64_t>(-1);
  // The form is registered on the trade channel only: its tick drives the quote refresh.
  if (!(wParam & 3) || isHidden() || !bRequest) return 0;
  // Asks without the user's mark, so a refresh neither chooses an account again nor opens a list.
  OnRefresh(false);
  return 1;
}

void kvxHKBuySellViewNew::QuoteFailed(const ns::Dictionary& request) {
  const ns::Value* r = request.find("Reqno");
  auto reqno = kvxNewReqno::reqnoWithString(r ? std::optional<std::string>(r->stringValue()) : std::nullopt);
  // Without a quote the user can still choose an account and go on, but a failed refresh by the
  // timer must not open the account list over the form.
  if (reqno->getReqdefOne() != kUserQuote) return;
  bRequestHQ = false;
  offerAccounts();
}

// --- answers ---------------------------------------------------------------------------------

std::optional<uint64_t> kvxHKBuySellViewNew::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // While bIsSending is set answers are dropped, not kept for later, so the values behind an open
  // confirmation do not change.
  if (!answer || bIsSending) return 0;
  kvxNewMSParse& a = *answer;
  int32_t action = a.GetAction();
  auto reqno = kvxNewReqno::reqnoWithString(a.GetByName("Reqno"));
  // Other receivers use the same channel; an answer with another key is not for this form.
  if (reqno->getIphoneKey() != kvxReceiverKey()) return 0;
  int32_t n = reqno->getReqno();
  // Each group has its own counter: quotes, stock information and the rest. An answer overtaken by
  // a newer request of its group is dropped, so slow data for an old code or price cannot replace
  // the current one.
  bool latest = (action == 43 && n == nkvxReqNoHQ) || ((action == 5100 || action == 5101) && n == nkvxReqInfo) ||
                (action != 43 && action != 5100 && action != 5101 && n == nkvxReqNo);
  if (!latest) return 0;
  int32_t err = a.GetErrorNo();
  if (err < 0 && IsExitError(err)) {
    // The login is over, so no further answer to this order will be handled; without this the
    // order button would stay blocked.
    if (action == 5102) bOrderOutstanding = false;
    OnNeedLoginOut();
    kvxShowMessage(a.GetErrorMessage());
    return 1;
  }
  bool user = reqno->getReqdefOne() == kUserQuote;
  switch (action) {
    case 5102: DealOrder(a); break;
    case 43:
      if (err < 0) {
        bRequestHQ = false;
        if (user) offerAccounts();
        break;
      }
      bRequestHQ = true;
      // Comes before the steps for the user's quote because they use its results: requestTrend the
      // stock name, chooseAccount the supported markets.
      DealHQData(a, user);
      if (user) {
        std::string kind = kvxTradeField(a, "NewMarketNo");
        if (kind.empty()) kind = kvxTradeField(a, "stocktype");
        if (!kind.empty()) nStockType = ns::textIntegerValue(kind);
        requestTrend();
        chooseAccount();
      }
      break;
    case 5106: DealHoldings(a); break;
    case 5112: {
      kvxUIProgressView::hidden();
      if (err < 0) {
        kvxShowMessage(a.GetErrorMessage());
        break;
      }
      std::string m = kvxTradeField(a, "MaxQty");
      nsCanUseAmount = m.empty() ? "0" : m;
      std::string f = kvxFormatAmountUnit(nsCanUseAmount, 2);
      setQuantityPlaceholder("可买" + (f.empty() ? std::string("0") : f));
      break;
    }
    case 5100:
    case 5101: DealStockInfo(a); break;
    default: break;
  }
  return 1;
}

void kvxHKBuySellViewNew::DealHQData(kvxNewMSParse& a, bool user) {
  std::string prop = kvxTradeField(a, "StockProp");
  // The eighth character of StockProp adds 1, for HKACCOUNT, and the ninth adds 2, for
  // HKSZACCOUNT: "000000011" gives 3, both. This is set before the record is checked, so the
  // account can be chosen even when the answer holds no prices.
  nSupportGGTType = 0;
  if (ns::utf16Length(prop) >= 8 && ns::utf16Substring(prop, 7, 1) == "1") nSupportGGTType += 1;
  if (ns::utf16Length(prop) >= 9 && ns::utf16Substring(prop, 8, 1) == "1") nSupportGGTType += 2;
  std::string bin = kvxTradeField(a, "BinData");
  if (bin.empty()) {
    showBuySellAmount();
    return;
  }
  // The rights in the answer are stored with the login first, because kvxHKQuoteRights is read
  // right after and decides how many levels the book shows.
  if (auto account = kvxCurrentLoginAccount()) {
    std::string rights = kvxTradeField(a, "Ggt_rights"), end = kvxTradeField(a, "Ggt_rightsEndDate");
    if (!rights.empty()) account->setGgt_rights(rights);
    if (!end.empty()) account->setGgt_rightsEndDate(end);
    kvxTakeHKQuoteLevelCount(account.get());
  }
  int64_t r = kvxHKQuoteRights();
  if (r != nHaveGGTRight) {
    nHaveGGTRight = r;
    nsDetailLayout = hkLayoutFor(r);
    if (kvxDetailView) {
      // New rows start without frames and with "--", so the layout has to follow here, and
      // fillDetail further down then fills them from this same answer.
      buildDetail(hkLevels(nsDetailLayout));
      layoutControls();
    }
  }
  TNewPriceData price{};
  TNewPriceDataEx ex{};
  kvxParsePriceData(&price, bin);
  if (user) DealHKVCMandCAS(price);
  kvxParsePriceDataEx(&ex, kvxTradeField(a, "Level2Bin"));
  // The record's code: six bytes, the market letter first when all six are used.
  std::string code = kvxRecordGBText(price.szCode, 6);
  if (ns::utf16Length(code) == 6) code = ns::utf16Substring(code, 1, 5);
  // The record must be for the code now in the form; otherwise its name, decimals and prices are
  // left out.
  if (code.empty() || ns::lowercaseString(code) != ns::lowercaseString(CurStockCode)) {
    showBuySellAmount();
    return;
  }
  nsStockName = hkNoBlanks(kvxPriceDataName(&price));
  showCodeWithName();
  // The decimals set the unit in which ticks are counted, so the step buttons and their labels
  // follow this quote.
  nDotValid = price.cDecimals;
  if (pStockPrice) pStockPrice->kvxdotvalue = nDotValid;
  fillDetail(price, ex);
  showBuySellAmount();
}

void kvxHKBuySellViewNew::loadAccountList(bool open) {
  if (!pAccountList) return;
  pAccountList->setAyValue(accounts.shown);
  pAccountList->setAyData(accounts.types);
  if (open && accounts.shown.size() > 1) pAccountList->doShowList(1);
}

void kvxHKBuySellViewNew::takeAccount(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(accounts.shown.size())) return;
  nsWTAccount = accounts.shown[static_cast<size_t>(index)];
  nsWTAccountType = accounts.types[static_cast<size_t>(index)];
  if (pAccountList) {
    pAccountList->setSelectindex(index);
    pAccountList->setText(nsWTAccount);
  }
}

// One account is taken without asking. With several the list opens, and the stock information is
// requested once the user has picked.
void kvxHKBuySellViewNew::offerAccounts() {
  loadAccountList(false);
  if (accounts.shown.size() == 1) {
    takeAccount(0);
    OnRequestStockInfo();
  } else if (accounts.shown.size() > 1 && pAccountList) {
    pAccountList->doShowList(1);
  }
}

// Picks the account after a user's quote: first the preset, used once; then the account of the one
// market that trades the stock; with no market given, the first account. When both markets trade
// it the choice is left to the user, unless there is just one account.
void kvxHKBuySellViewNew::chooseAccount() {
  if (!nsWTAccountFirst.empty() && !nsWTAccountTypeFirst.empty()) {
    nsWTAccount = nsWTAccountFirst;
    nsWTAccountType = nsWTAccountTypeFirst;
    nsWTAccountFirst.clear();
    nsWTAccountTypeFirst.clear();
  } else if (nSupportGGTType == 1 || nSupportGGTType == 2) {
    nsWTAccountType = nSupportGGTType == 1 ? "HKACCOUNT" : "HKSZACCOUNT";
    nsWTAccount = accounts.forType(nsWTAccountType);
  } else if (nSupportGGTType == 0) {
    nsWTAccount = accounts.shown.empty() ? "" : accounts.shown[0];
    nsWTAccountType = accounts.types.empty() ? "" : accounts.types[0];
  } else {
    loadAccountList(false);
    if (accounts.shown.size() == 1) {
      takeAccount(0);
      OnRequestStockInfo();
    } else if (accounts.shown.size() > 1 && !needHKAccountList && pAccountList) {
      pAccountList->doShowList(1);
    }
    // No stock information is requested here: it depends on the account, and
    // kvxDroplistView_didSelectIndex asks for it after the choice.
    return;
  }
  // The login has no account of the type wanted, so its first account stands in. With no accounts
  // at all both fields stay empty.
  if (nsWTAccount.empty() && !accounts.shown.empty()) {
    nsWTAccount = accounts.shown[0];
    nsWTAccountType = accounts.types[0];
  }
  if (pAccountList) {
    pAccountList->setText(nsWTAccount);
    loadAccountList(false);
    // The selection is found by the shown text, so a preset account whose label differs from the
    // login's is displayed but marks no entry.
    for (size_t i = 0; i < accounts.shown.size(); ++i)
      if (accounts.shown[i] == nsWTAccount) pAccountList->setSelectindex(static_cast<int64_t>(i));
  }
  OnRequestStockInfo();
}

void kvxHKBuySellViewNew::setOrderTypes() {
  if (!pWTTypeList) return;
  pWTTypeList->setAyValue(ayWTType);
  pWTTypeList->setAyData(ayWTType);
}

void kvxHKBuySellViewNew::DealStockInfo(kvxNewMSParse& a) {
  if (a.GetErrorNo() < 0) kvxShowMessage(a.GetErrorMessage());
  bool buy = a.GetAction() == 5100;
  if (nMsgType == 16016) ayWTType = {"限价盘"};
  else ayWTType = {"竞价限价", "增强限价"};
  setOrderTypes();
  int64_t index = nMsgType == 16016 ? 0 : kvxHKDefaultOrderType(kvxTradeField(a, "PriceLevels"), kvxTradeField(a, "currentTime"));
  if (pWTTypeList) {
    pWTTypeList->setSelectindex(index);
    pWTTypeList->setText(ayWTType[static_cast<size_t>(index)]);
  }
  std::string rate = kvxTradeField(a, buy ? "BuyRate" : "SellRate");
  if (pLabelZHValue) pLabelZHValue->setText(rate);
  // An empty rate keeps the last one for the yuan tip, although the label shows it as missing. The
  // lot size below is likewise kept when the answer has none.
  if (!rate.empty()) fRate = std::strtod(rate.c_str(), nullptr);
  std::string unit = kvxTradeField(a, buy ? "BuyUnit" : "SellUnit");
  if (!unit.empty()) {
    nUnit = ns::textIntegerValue(unit);
    if (pLabelAmountDel) pLabelAmountDel->setText(unit);
    if (pLabelAmountAdd) pLabelAmountAdd->setText(unit);
  }
  std::string title = kvxTradeField(a, "fundtitle"), usable = kvxTradeField(a, "usable");
  if (!title.empty() && pLabelMax) pLabelMax->setText(title);
  if (!usable.empty() && pLabelMaxValue) pLabelMaxValue->setText(usable);
  // Emptied before the columns are checked, so an answer without tick columns cannot leave the
  // bands of the stock before in use.
  ayJC.clear();
  // Looks up a column number by its first name, then by the other when the first is missing or
  // negative; -1 means neither gave one.
  auto column = [&](const char* name, const char* fallback) -> int64_t {
    std::string v = kvxTradeField(a, name);
    if (v.empty() || ns::textIntegerValue(v) < 0) v = kvxTradeField(a, fallback);
    return v.empty() ? -1 : ns::textIntegerValue(v);
  };
  int64_t step = column("pricestepindex", "PRICEINDEX"), upper = column("uppriceindex", "PRICEUPINDEX"),
          lower = column("downpriceindex", "PRICEDOWNINDEX");
  if (step < 0 || upper < 0 || lower < 0) return;
  if (auto rows = a.GetArrayByName("Grid")) {
    auto at = [](const std::vector<std::string>& row, int64_t i) {
      return i >= 0 && i < static_cast<int64_t>(row.size()) ? row[static_cast<size_t>(i)] : std::string();
    };
    // The grid's first row is passed over as the heading, and rows with fewer than four columns
    // are skipped.
    for (size_t i = 1; i < rows->size(); ++i) {
      const auto& row = (*rows)[i];
      if (row.size() < 4) continue;
      ayJC.push_back({at(row, lower), at(row, upper), at(row, step)});
    }
  }
  std::string m = kvxTradeField(a, "MaxQty");
  nsCanUseAmount = m.empty() ? "0" : m;
  std::string f = kvxFormatAmountUnit(nsCanUseAmount, 2);
  setQuantityPlaceholder(std::string(bBuyFlag ? "可买" : "可卖") + (f.empty() ? std::string("0") : f));
  showDefaultPrice();
  // The bands must be in order before DealJCData looks up the price's tick in them.
  ayJC = kvxHKSortBands(std::move(ayJC));
  DealJCData();
}

void kvxHKBuySellViewNew::DealHoldings(kvxNewMSParse& a) {
  if (a.GetErrorNo() < 0) {
    kvxShowMessage(a.GetErrorMessage());
    return;
  }
  std::vector<std::string> entries;
  int64_t ci = ns::textIntegerValue(kvxTradeField(a, "StockCodeIndex")), ni = ns::textIntegerValue(kvxTradeField(a, "StockNameIndex"));
  if (!kvxTradeField(a, "StockCodeIndex").empty() && !kvxTradeField(a, "StockNameIndex").empty() && ci >= 0 && ni >= 0) {
    if (auto rows = a.GetArrayByName("Grid"))
      for (size_t i = 1; i < rows->size(); ++i) {
        const auto& row = (*rows)[i];
        if (static_cast<int64_t>(row.size()) <= ci || row[static_cast<size_t>(ci)].empty()) continue;
        std::string name = static_cast<int64_t>(row.size()) > ni ? row[static_cast<size_t>(ni)] : "";
        entries.push_back(name + "(" + row[static_cast<size_t>(ci)] + ")");
      }
  }
  if (entries.empty()) {
    std::string m = a.GetErrorMessage();
    kvxShowMessage(m.empty() ? "查无记录" : m);
  }
  // The entry column built here has no holdings combo (tag 2010): a layout that adds one
  // gets the entries through its list.
}

void kvxHKBuySellViewNew::DealOrder(kvxNewMSParse& a) {
  kvxUIProgressView::hidden();
  // Cleared ahead of all the outcomes below, so success, refusal and a lost answer alike allow the
  // next order.
  bOrderOutstanding = false;
  int32_t err = a.GetErrorNo();
  if (err == kvxErrorNetDown && kvxAnswerNotSent(a)) {
    // Never left the device: nothing can stand, and the user may send it again.
    bOrderUnknown = false;
    kvxShowMessage(kvxOrderNotSentMessage(a.GetErrorMessage()));
    return;
  }
  if (err == -10000 || err == -10001) {
    // The order went out but its answer did not come back: it may stand. Never sent again.
    bOrderUnknown = true;
    kvxLookUpLostOrder(lastOrder_, kvxTradeFn(kvxFnTodayOrders), {}, nMsgType);
    return;
  }
  if (err < 0) {
    kvxShowMessage(a.GetErrorMessage());
    return;
  }
  std::string m = a.GetErrorMessage();
  kvxShowMessage(!m.empty() ? m : "委托成功!\r\n委托序号:" + kvxTradeField(a, "answerno"));
  size_t pages = pMutilViews ? pMutilViews->getPageViews().size() : 0;
  // Without the withdrawal page the positions page is loaded again after a second. With three
  // pages ClearData2 moves to the last page and loads that one instead.
  if (pages < 3) {
    std::weak_ptr<kvxHKBuySellViewNew> weak = self();
    gcd::after(std::chrono::milliseconds(1000), gcd::mainQueue(), [weak] {
      if (auto s = weak.lock()) s->kvxRefreshWeb();
    });
  }
  // Only a successful order clears the form; after a refusal the input stays for the user to
  // correct.
  ClearData2();
}

// --- clearing --------------------------------------------------------------------------------

void kvxHKBuySellViewNew::setQuantityPlaceholder(const std::string& text) {
  if (pStockAmount) pStockAmount->setPlaceholder(text);
}

// Removes what belongs to one stock but keeps the code, the chosen account, the preset account and
// the lot size, so callers can use it while a code is being typed or replaced. ClearData resets
// those as well.
void kvxHKBuySellViewNew::ClearDataWithOutCode() {
  nSupportGGTType = 0;
  nsCanUseAmount.clear();
  for (auto& l : {pAccountList, pWTTypeList}) {
    if (!l) continue;
    l->setText("");
    l->setAyValue({});
    l->setAyData({});
    // No selection blocks OnSendBuySell until DealStockInfo has filled the types again.
    l->setSelectindex(-1);
  }
  nsNewPrice.clear();
  nsStockName.clear();
  if (pStockPrice) pStockPrice->setText("");
  if (pStockAmount) pStockAmount->setText("");
  setQuantityPlaceholder("委托数量");
  for (auto& l : {pLabelZHValue, pLabelMax, pLabelMaxValue})
    if (l) l->setText("");
  nStockType = 0;
  if (pBuyTrendView) {
    pBuyTrendView->onClearData();
    // With no stock held, requestTrend counts the next one as different and loads its chart, even
    // if the code is the same.
    pBuyTrendView->setPStockInfo(nullptr);
    pBuyTrendView->setNeedsDisplay();
  }
  resetDetail();
}

void kvxHKBuySellViewNew::ClearData() {
  if (pStockCode) pStockCode->setText("");
  nUnit = 100;
  for (auto& l : {pLabelAmountDel, pLabelAmountAdd})
    if (l) l->setText("100");
  nsWTAccount.clear();
  nsWTAccountType.clear();
  nsWTAccountFirst.clear();
  nsWTAccountTypeFirst.clear();
  ClearDataWithOutCode();
  CurStockCode.clear();
  nsCanUseAmount.clear();
  // Stops the timer's refresh until another quote succeeds.
  bRequestHQ = false;
  // Called after the code is emptied, so the host hears the empty code and not the old one.
  tellHostCode();
  if (pMutilViews && pMutilViews->getPageViews().size() > 1) setPage(1);
}

void kvxHKBuySellViewNew::ClearData2() {
  ClearData();
  if (pMutilViews && pMutilViews->getPageViews().size() > 1) {
    setPage(2);
    // The page is loaded directly as well, so it shows the new order even when it was already in
    // front.
    kvxMutilPageViewDidAppear(2);
  }
}

// --- pages -----------------------------------------------------------------------------------

void kvxHKBuySellViewNew::setPage(int64_t page) { kvxOrderScrollToPage(pMutilViews.get(), page, currentPage_); }

void kvxHKBuySellViewNew::kvxMutilPageViewDidAppear(int64_t page) {
  currentPage_ = page;
  ui::View* v = kvxOrderPageAppeared(pMutilViews.get(), page, pBuyTrendView.get(), bRequest);
  // No view comes back when the page has no web address to load.
  if (!v) return;
  std::string url = v == pTradeWithDraw.get()
                        ? kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_hk_withdraw"))
                        : kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_hk_chicang")) + std::to_string(nMsgType);
  pageURLs_[static_cast<size_t>(page)] = url;
  kvxOrderLoadPage(*v, url, !isHidden());
}

void kvxHKBuySellViewNew::kvxRefreshWeb() {
  if (isHidden()) return;
  // The position of this page depends on whether the trend page exists, so it is searched by its
  // view; a negative result means there is no such page.
  if (int64_t page = kvxOrderPageIndex(pMutilViews.get(), pTradeStock.get()); page >= 0) kvxMutilPageViewDidAppear(page);
}

void kvxHKBuySellViewNew::kvxDroplistViewGetData(kvxUIDroplistView& list) {
  // A layout's holdings list (tag 2010) asks the connect holdings.
  if (list.tag() == 2010) RequestHKCCData();
  // A cleared list still offers what the login has: the connect accounts and the order types
  // of the form (the information answer picks the default type later).
  if (&list == pAccountList.get() && !accounts.shown.empty()) {
    loadAccountList(false);
    list.doShowList(1);
  } else if (&list == pWTTypeList.get() && !ayWTType.empty()) {
    setOrderTypes();
    list.doShowList(1);
  }
}

std::optional<bool> kvxHKBuySellViewNew::kvxDroplistView_showlistview(kvxUIDroplistView& list,
                                                                      const std::shared_ptr<ui::View>&) {
  // An open list grows its field downwards: the field comes above the rows it then covers,
  // so its entries are drawn and tapped there instead of under the price and order-type rows.
  if (auto sup = list.superview()) sup->bringSubviewToFront(&list);
  return std::nullopt;
}

void kvxHKBuySellViewNew::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (&list == pAccountList.get()) {
    takeAccount(index);
    // The request carries the account, so another account needs its own maximum, rate and lot
    // size.
    OnRequestStockInfo();
    return;
  }
  if (&list == pWTTypeList.get() && index >= 0 && index < static_cast<int64_t>(ayWTType.size())) {
    pWTTypeList->setSelectindex(index);
    pWTTypeList->setText(ayWTType[static_cast<size_t>(index)]);
  }
}

// --- registration ----------------------------------------------------------------------------

void kvxRegisterHKOrderForm() {
  // One call also registers the treasury, quoted and pledge repo screens, so the application needs
  // no separate call for them.
  kvxRegisterGuoZhaiTradeScreen();
  kvxRegisterQuotedRepoScreen();
  kvxRegisterPledgeRepoScreens();
  const char* cls = "kvxHKBuySellViewNew";
  kvxRegisterClass(cls, "kvxBaseTradeView", [] { return kvxHKBuySellViewNew::make(); });
  kvxRegisterOrderFormSelectors<kvxHKBuySellViewNew>(cls);
  // Lets a host pass a code by selector name without knowing the class. A call without arguments
  // hands over an empty code, which clears the form.
  kvxRegisterSelector(cls, "setStockCode:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxHKBuySellViewNew&>(o).setStockCode(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
}
