/*
 * Runs an order form whose trade direction can change in place, with nMsgType (17610 to 17613) as
 * the state that decides side, opening or closing, button colour and titles. A tap on a direction
 * button stores the new number, clears price and amount and asks for the contract again. The
 * answer goes through dealInfoAnswer(): a single match is taken at once, while several are offered
 * in a menu whose choice comes back through applyEntry(). Both paths then ask for quote and trend,
 * and DealWithBuySell() writes the quote's prices onto the four buttons.
 */
#include "kvxOptionQuickTradeView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>

#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxAddDelTextView.h"
#include "kvxJYLoginInfo.h"
#include "kvxNewMSParse.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxUIVCBaseView.h"
#include "ui/Controls.h"
#include "kvxOptionFormCommon.h"
#include "kvxTradeFormCommon.h"

namespace {
// Looks a column number up under two names before using the default. A default of -1 stands for a
// column the answer does not name.
int64_t quickColumn(kvxNewMSParse& a, const char* name, const char* fallback, int64_t byDefault) {
  std::string v = kvxTradeField(a, name);
  if (v.empty()) v = kvxTradeField(a, fallback);
  return v.empty() ? byDefault : ns::textIntegerValue(v);
}
// Only the first three numbers are tested, so any other value reads as "卖平"; callers here pass
// numbers that come from DirectionForTag() on the four button tags.
const char* directionWord(int64_t msg) {
  switch (msg) {
    case 17610: return "买开";
    case 17611: return "买平";
    case 17612: return "卖开";
    default: return "卖平";
  }
}

}  // namespace

// Returns 0 for a tag that is no direction button, which switchDirection() uses to leave the form
// untouched.
int64_t kvxOptionQuickTradeView::DirectionForTag(int64_t tag) {
  switch (tag) {
    case 5100: return 17610;
    case 5101: return 17611;
    case 5102: return 17612;
    case 5103: return 17613;
    default: return 0;
  }
}

void kvxOptionQuickTradeView::initData() {
  kvxOptionPositionView::initData();
  setNMsgType(17610);
}

// Maps any number outside the four directions to a direction before the base class sees it, so
// nMsgType does not take a foreign value through this setter.
void kvxOptionQuickTradeView::setNMsgType(int64_t type) {
  // The screen's own number keeps the direction chosen in the form.
  bool direction = type >= 17610 && type <= 17613;
  // With 17612 chosen, an incoming 17609 leaves 17612 in force; if no direction was set yet, 17609
  // becomes 17610.
  if (!direction) type = nMsgType >= 17610 && nMsgType <= 17613 ? nMsgType : 17610;
  kvxOptionOpenView::setNMsgType(type);
  // Side and colour are separate questions: 17611 buys, so the flag is true, yet it closes, so the
  // button turns blue. isOpening() reads nMsgType, hence the colour comes after the base setter.
  _bBuyFlag = type == 17610 || type == 17611;
  if (pBtnOK) pBtnOK->setBackgroundColor(isOpening() ? kvxThemeHQUpColor() : cg::Color::rgb255(40, 120, 220));
}

std::string kvxOptionQuickTradeView::orderButtonTitle() const {
  switch (nMsgType) {
    case 17611: return "买入平仓下单";
    case 17612: return "卖出开仓下单";
    case 17613: return "卖出平仓下单";
    default: return "买入开仓下单";
  }
}

std::string kvxOptionQuickTradeView::codeListProperty() const {
  return "tag=1000|placeholder=输入合约代码|keyboardtype=number|maxlen=30|type=listedit|textlen=8|borderwidth=1|"
         "textalignment=center|backgroundcolor=233,233,233|dropbtn=0|cornerradius=0";
}

// The base class builds first because the panel that receives the direction buttons comes from
// there.
void kvxOptionQuickTradeView::build() {
  kvxOptionPositionView::build();
  if (pBtnOK) pBtnOK->setBackgroundColor(kvxThemeHQUpColor());
  auto me = self();
  for (int i = 0; i < 4; ++i) {
    int64_t tag = kDirectionTags[i];
    // Image and colour follow opening or closing, not buying or selling: 5101 buys to close and
    // gets the sell image and the blue.
    bool open = tag == 5100 || tag == 5102;
    auto b = kvxUIButton::initWithProperty("tag=" + std::to_string(tag) + "|type=custom|font=15|backimage=" +
                                           (open ? "KVXStockTradeBuy.png" : "KVXStockTradeSell.png") + "|cornerradius=0|");
    b->setBackgroundColor(open ? kvxThemeHQUpColor() : cg::Color::rgb255(40, 120, 220));
    b->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
    b->setKvxdelegate(me);
    kvxTradeView->addSubview(b);
    directionButtons[i] = b;
    // Until a quote arrives the price line shows "--". The line labels get their final size in
    // layoutControls(), once the button has its frame.
    setKvxTitleEx(std::string("--\r\n") + directionWord(DirectionForTag(tag)), *b);
  }
}

void kvxOptionQuickTradeView::layoutControls() {
  kvxOptionPositionView::layoutControls();
  cg::Rect b = bounds();
  double W = b.size.width, g = RowGap();
  // The 46 is two side margins of 5 plus three gaps of 12. At a width of 390 each button is (390 -
  // 46) / 4 = 86 wide, with left edges at 5, 103, 201 and 299, and the last one ends at 385.
  double y = 3 * g + 248, w = (W - 46) / 4;
  for (int i = 0; i < 4; ++i)
    if (directionButtons[i]) {
      directionButtons[i]->setFrame(cg::Rect(5 + i * (w + 12), y, w, 41));
      // The line labels are sized from the button's bounds, so the title has to be applied again
      // after each setFrame(). The current title is read back to keep the prices already shown.
      setKvxTitleEx(directionButtons[i]->kvxTitleForState(ui::ControlStateNormal).empty()
                        ? std::string()
                        : directionButtons[i]->kvxTitleForState(ui::ControlStateNormal),
                    *directionButtons[i]);
    }
  cg::Rect c = kvxTradeView->frame();
  // The panel is stretched to 2 points below the buttons so that they lie inside it; the paged
  // area below takes the remaining height, never less than zero.
  kvxTradeView->setFrame(cg::Rect(c.origin.x, c.origin.y, c.size.width, y + 41 + 2));
  double pagesY = y + 46;
  pMutilViews->setFrame(cg::Rect(0, pagesY, W, std::max(0.0, b.size.height - pagesY)));
}

// Splits the title at "\r\n" and gives each line a label of equal height. For "0.0512\r\n买开" in a
// button 41 high, each label is floor(41 / 2) = 20 high, at y 0 and 20. An empty title changes
// nothing.
void kvxOptionQuickTradeView::setKvxTitleEx(const std::string& title, ui::View& button) {
  if (title.empty()) return;
  // The whole title is also stored on the button, since layoutControls() reads it back from there.
  if (auto* k = dynamic_cast<kvxUIButton*>(&button)) k->kvxSetTitle(title, ui::ControlStateNormal);
  auto lines = ns::componentsSeparatedByString(title, "\r\n");
  double h = lines.empty() ? 0 : std::floor(button.bounds().size.height / static_cast<double>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    int64_t tag = 4132 + static_cast<int64_t>(i);
    // Labels are found again by tag, so repeated quotes and layouts reuse them instead of stacking
    // new ones.
    auto* label = dynamic_cast<ui::Label*>(button.viewWithTag(tag));
    if (!label) {
      auto l = std::make_shared<ui::Label>();
      l->setTag(tag);
      l->setBackgroundColor(cg::Color::clear());
      l->setTextAlignment(cg::TextAlignment::Center);
      l->setAdjustsFontSizeToFitWidth(true);
      // The labels cover the button, so they must let touches through to it.
      l->setUserInteractionEnabled(false);
      button.addSubview(l);
      label = l.get();
    }
    label->setFont(cg::Font::named("HelveticaNeue-Bold", 15));
    label->setTextColor(cg::Color::white());
    label->setText(lines[i]);
    label->setFrame(cg::Rect(0, h * static_cast<double>(i), button.bounds().size.width, h));
  }
  // The value button's own title would draw over the lines.
  if (auto* k = dynamic_cast<kvxUIButton*>(&button); k && k->valuebtn)
    k->valuebtn->setTitleColor(cg::Color::clear(), ui::ControlStateNormal);
}

// Asks for the contract named by CurStockCode; the rows come back to dealInfoAnswer(). Without a
// code nothing is sent.
void kvxOptionQuickTradeView::OnRefresh() {
  if (CurStockCode.empty()) return;
  CurContactID = CurStockCode;
  ns::Dictionary d{{"optionCode", CurStockCode}};
  // The fund account and customer code are added only when the login has them; the request goes
  // out either way.
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(8)) {
    if (!login->nsFundAccount().empty()) d.set("fundaccount", login->nsFundAccount());
    if (!login->nsUserCode().empty()) d.set("UserCode", login->nsUserCode());
  }
  d.set("Reqno", reqnoText(nextReqNo()));
  d.set("tokentype", "8");
  sendTrade(kvxTradeFn(kvxFnOptionInfo), d);
}

// Keeps the rows whose code equals CurStockCode, ignoring case, and branches on how many there
// are: none gives a message, one is used directly, several open a menu. The fields are written
// inside the loop, so with several matches they hold the last one until the user chooses.
void kvxOptionQuickTradeView::dealInfoAnswer(kvxNewMSParse& a) {
  // Cleared first so that the account type of the previous contract cannot carry over when the new
  // rows have none.
  nsWTAccountType.clear();
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  int64_t code = quickColumn(a, "OPTIONCODEINDEX", "ContractCodeIndex", 2);
  int64_t name = quickColumn(a, "OPTIONNAMEINDEX", "contractnameindex", 4);
  int64_t unit = quickColumn(a, "OPTIONUNITINDEX", "ContractCompanyIndex", -1);
  int64_t trade = quickColumn(a, "WTAccountTypeIndex", "WTAccountTypeIndex", -1);
  int64_t last = quickColumn(a, "LastPriceIndex", "LastPriceIndex", -1);
  int64_t type = quickColumn(a, "OptionTypeIndex", "OptionTypeIndex", -1);
  int64_t remind = quickColumn(a, "REMINDMSGINDEX", "REMINDMSGINDEX", -1);
  int64_t out = quickColumn(a, "OutOfPriceIndex", "OutOfPriceIndex", -1);
  // Only code, name and account type decide whether a row is long enough. With code 2, name 4 and
  // no account type column, a row needs at least 5 cells; the remaining columns may be absent.
  int64_t widest = std::max({code, name, trade});
  ns::Array menu;
  std::vector<std::string> entries;
  for (const auto& row : rows) {
    if (static_cast<int64_t>(row.size()) <= widest) continue;
    std::string c = kvxOptionCell(row, code);
    if (c.empty() || ns::lowercaseString(c) != ns::lowercaseString(CurStockCode)) continue;
    std::string n = kvxOptionCell(row, name), t = kvxOptionCell(row, trade), u = kvxOptionCell(row, unit);
    if (pContactName) pContactName->setText(n);
    if (!t.empty()) nsWTAccountType = t;
    nsOptionType = kvxOptionCell(row, type);
    nsContactUnit = u.empty() ? "1" : u;
    nsRemindMsg = kvxOptionCell(row, remind);
    _nOutOfPriceFlag = static_cast<int32_t>(ns::textIntegerValue(kvxOptionCell(row, out)));
    CurContactName = n;
    // The leading "|" makes part 0 empty after splitting, so "code-name" is part 1, the account
    // type parts 3 and 4, the price 5, the unit 6, then option type, reminder and out-of-price
    // flag. applyEntry() reads by these positions, so both must change together.
    std::string entry = "|" + c + "-" + n + "|" + c + "|" + t + "|" + t + "|" + kvxOptionCell(row, last) + "|" +
                        (u.empty() ? "1" : u) + "|" + nsOptionType + "|" + nsRemindMsg + "|" + kvxOptionCell(row, out);
    entries.push_back(entry);
    menu.push_back(ns::Value(ns::Dictionary{{"kvxPopMenuTitle", c + "-" + n}, {"kvxValue", entry}}));
  }
  // The loop has already stored this contract's fields, so only the account list, the quote and
  // the trend remain to be asked for.
  if (entries.size() == 1) {
    setWTTypeList();
    _bInquireHQData = true;
    InqueiredHQData(false);
    requestTrend();
  } else if (entries.empty()) {
    kvxShowMessage("查无相关记录!");
  } else {
    // Removes the name the loop left behind, as no contract has been chosen yet.
    if (pContactName) pContactName->setText("");
    // Kept in menu order so that a selection can be resolved by its index alone.
    pendingRows_ = menu;
    ui::View* anchorView = pStockCodeList.get();
    cg::Rect anchor = anchorView ? anchorView->convertRectToView(anchorView->bounds(), nullptr) : cg::Rect();
    kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, self(), menu, -1, anchor.size.width, 44, 15);
  }
}

// Prefers the entry carried by the chosen item and falls back to pendingRows_ by index. If neither
// yields one, the empty text is ignored by applyEntry().
void kvxOptionQuickTradeView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index,
                                                                  const ns::Value& data) {
  std::string value;
  if (const ns::Dictionary* d = data.ifDictionary())
    if (const ns::Value* v = d->find("kvxValue")) value = v->stringValue();
  if (value.empty() && index >= 0 && index < static_cast<int64_t>(pendingRows_.size()))
    if (const ns::Value* v = pendingRows_[static_cast<size_t>(index)].dictionary().find("kvxValue"))
      value = v->stringValue();
  applyEntry(value);
}

// Takes over the chosen contract, then asks for quote and trend as the single-match path does.
// Fewer than four parts leaves the form as it is.
void kvxOptionQuickTradeView::applyEntry(const std::string& entry) {
  auto p = ns::componentsSeparatedByString(entry, "|");
  if (p.size() <= 3) return;
  auto part = [&](size_t i) { return i < p.size() ? p[i] : std::string(); };
  // The name is all after the first "-": names may hold "-" themselves.
  auto dash = part(1).find('-');
  // "10001110-A-B" gives the name "A-B"; a part without "-" gives an empty name.
  std::string name = dash == std::string::npos ? "" : part(1).substr(dash + 1);
  if (pContactName) pContactName->setText(name);
  CurContactName = name;
  // An entry that ends before part 4 keeps the account type already held.
  if (p.size() > 4) nsWTAccountType = part(4);
  std::string price = part(5);
  nsContactUnit = part(6).empty() ? "1" : part(6);
  nsOptionType = part(7);
  nsRemindMsg = part(8);
  _nOutOfPriceFlag = static_cast<int32_t>(ns::textIntegerValue(part(9)));
  // The choice is made, so the index fallback must find no old rows afterwards.
  pendingRows_.clear();
  setWTTypeList();
  _bInquireHQData = true;
  InqueiredHQData(false);
  requestTrend();
  if (pContactPrice) pContactPrice->setText(price, std::nullopt, false);
}

// Splits the "buysell" text at "|" and shows field 3 on the two buying buttons and field 1 on the
// two selling ones. For "5|0.0512|8|0.0515" buyers see 0.0515 and sellers 0.0512. A quote without
// this text leaves the buttons unchanged.
void kvxOptionQuickTradeView::DealWithBuySell(kvxNewMSParse& quote) {
  kvxOptionOpenView::DealWithBuySell(quote);
  std::string text = kvxTradeField(quote, "buysell");
  if (text.empty()) return;
  auto e = ns::componentsSeparatedByString(text, "|");
  auto price = [&](size_t i) {
    std::string v = i < e.size() ? e[i] : "";
    // A missing field, a zero or text that does not read as a number shows as "--" rather than as
    // a price.
    return v.empty() || ns::textDoubleValue(v) < 0.00001 ? std::string("--") : v;
  };
  for (int i = 0; i < 4; ++i) {
    if (!directionButtons[i]) continue;
    int64_t msg = DirectionForTag(kDirectionTags[i]);
    bool buys = msg == 17610 || msg == 17611;
    setKvxTitleEx(price(buys ? 3 : 1) + "\r\n" + directionWord(msg), *directionButtons[i]);
  }
}

// The number is switched first, so that the clearing, the new contract request and the page
// refresh all run under the new direction. Price and amount are emptied because they were entered
// for the old one.
void kvxOptionQuickTradeView::switchDirection(int64_t tag) {
  int64_t msg = DirectionForTag(tag);
  if (!msg) return;
  setNMsgType(msg);
  if (pContactPrice) pContactPrice->setText("", std::nullopt, false);
  if (pContactAmount) pContactAmount->setText("", std::nullopt, false);
  OnRefresh();
  kvxRefreshWeb();
}

void kvxOptionQuickTradeView::OnButtonClick(kvxUIButton& button) {
  // A tag code on the button takes precedence over its plain tag.
  int64_t tag = button.kvxtagcode() ? ns::textIntegerValue(*button.kvxtagcode()) : button.tag();
  if (tag >= 5100 && tag <= 5103) {
    kvxUIVCBaseView::OnCloseKeybord(*this);
    switchDirection(tag);
    return;
  }
  kvxOptionPositionView::OnButtonClick(button);
}

void kvxOptionQuickTradeView::fillOrderRequest(ns::Dictionary& d) {
  // The base class fills the request first, because the account is read back from it below.
  // "ChildAccount" is left out when there is no account or no child for it.
  kvxOptionPositionView::fillOrderRequest(d);
  // The login's account map also maps an account to its child account.
  const std::string account = d.get("WTAccount").stringValue();
  const std::string child = account.empty() ? std::string() : WTAccountFor(account);
  if (!child.empty()) d.set("ChildAccount", child);
}

std::shared_ptr<kvxOptionOpenView> kvxOptionQuickTradeViewController::makeForm() const {
  return kvxOptionOpenView::make<kvxOptionQuickTradeView>();
}

void kvxRegisterOptionQuickTrade() {
  const char* cls = "kvxOptionQuickTradeViewController";
  kvxRegisterClass(cls, "kvxOptionOpenViewController", [] { return std::make_shared<kvxOptionQuickTradeViewController>(); });
  kvxRegisterOptionHostSelectors(cls);
  kvxRegisterClass("kvxOptionQuickTradeView", "kvxOptionPositionView",
                   [] { return kvxOptionOpenView::make<kvxOptionQuickTradeView>(); });
}
