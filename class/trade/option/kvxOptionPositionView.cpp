/*
 * Drives two option order forms built on the open form: one closes a held contract and one
 * exercises it. A contract code arrives typed, picked from the holdings list or set from outside,
 * and lands in CurStockCode, which the other steps read. OnRefresh then asks for the contract's
 * details, dealInfoAnswer keeps the rows with that code, and takeContract stores the terms before
 * the quote and trend are requested. Clearing has to come before the new contract's fields are
 * filled, because it wipes what the form held. Sending checks the fields and opens a confirmation.
 * The exercise form reuses this path with fixed order terms and a price that can't be edited.
 */
#include "kvxOptionPositionView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxAddDelTextView.h"
#include "kvxBuyTrendView.h"
#include "kvxGroupRadioView.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIProgressView.h"
#include "kvxUITextField.h"
#include "kvxUIVCBaseView.h"
#include "ui/Controls.h"
#include "kvxOptionFormCommon.h"
#include "kvxTradeFormCommon.h"

namespace {

// What the number's row says the close form sends or shows; otherwise when it says nothing
// (the exercise form's numbers).
std::string posRowSetting(int64_t n, std::string_view key, const char* otherwise) {
  // The first row that holds the key decides, even if its value is an empty string; the fallback
  // is used when no row has the key.
  for (const kvxRoute* r : kvxRoutesFor(n))
    if (const ns::Value* v = r->settings.find(key)) return v->stringValue();
  return otherwise;
}

// The name of a "code-name" entry: everything after the first "-" (names may hold "-").
std::string posEntryName(const std::string& entry) {
  // Cuts at the first dash: "12-A-B" gives "A-B", and an entry without a dash gives an empty name
  // rather than the entire entry.
  auto at = entry.find('-');
  return at == std::string::npos ? std::string() : entry.substr(at + 1);
}

}  // namespace

// --- close from a position ---------------------------------------------------------------

void kvxOptionPositionView::setNMsgType(int64_t type) {
  // The flag is set after the base call so that this rule has the last word. 17611 is the one type
  // that counts as a buy here; any other value makes the flag false.
  kvxOptionOpenView::setNMsgType(type);
  _bBuyFlag = type == 17611;
}

std::string kvxOptionPositionView::orderButtonTitle() const { return posRowSetting(nMsgType, "button", "确定"); }

// The length limit of 8 goes with kvxUIBaseView_textchange, which takes a code as complete at 8
// characters. Change the two together, or a full code could no longer be typed or would not start
// a query.
std::string kvxOptionPositionView::codeListProperty() const {
  return "tag=1000|placeholder=选择合约代码|backgroundcolor=233,233,233|dropbtn=1|dropimage=kvxDropDel.png|"
         "transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1|type=listedit|"
         "keyboardtype=number|textlen=8";
}

std::string kvxOptionExerciseView::codeListProperty() const {
  // Picked from the list, not typed.
  return "tag=1000|placeholder=选择合约代码|backgroundcolor=233,233,233|dropbtn=1|dropimage=kvxDropDel.png|"
         "transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1";
}

// "S" stands in when the route rows have no direction. This text is looked up apart from
// _bBuyFlag, so a new message type needs both its row and the test in setNMsgType to agree.
std::string kvxOptionPositionView::orderDirection() const { return posRowSetting(nMsgType, "direction", "S"); }

std::string kvxOptionPositionView::coveredFlag() const { return posRowSetting(nMsgType, "covered", "0"); }

std::string kvxOptionPositionView::quoteBuySell() const { return posRowSetting(nMsgType, "quoteside", "1"); }

// An empty result is meaningful: InquireChicangContactData then leaves "optionside" out of the
// query instead of sending it blank.
std::string kvxOptionPositionView::optionSide() const { return posRowSetting(nMsgType, "optionside", ""); }

void kvxOptionPositionView::build() {
  // The base creates the controls that the rest of this method hides, moves and recolours, so it
  // has to run first.
  kvxOptionOpenView::build();
  // The contract is typed or picked from the holdings: no underlying, expiry, strike or
  // call/put rows.
  for (ui::View* v : {static_cast<ui::View*>(pDateListView.get()), static_cast<ui::View*>(pXQPriceListView.get()),
                      static_cast<ui::View*>(pGroupType.get())})
    if (v) v->setHidden(true);
  // The limit line sits under the price in the column.
  for (ui::View* v : {static_cast<ui::View*>(lbZTTitle.get()), static_cast<ui::View*>(lbDTTitle.get()),
                      static_cast<ui::View*>(btnZTValue.get()), static_cast<ui::View*>(btnDTValue.get())}) {
    // The extra shared pointer holds the view while it has no parent, and addSubview needs one
    // anyway. These four views are used without a null test, so the base build must have created
    // them.
    auto keep = v->shared_from_this();
    v->removeFromSuperview();
    kvxTradeView->addSubview(std::static_pointer_cast<ui::View>(keep));
  }
  if (pBtnOK) {
    auto keep = pBtnOK;
    pBtnOK->removeFromSuperview();
    kvxTradeView->addSubview(keep);
    pBtnOK->setBackgroundColor(cg::Color::rgb255(40, 120, 220));
  }
}

// Places the controls in a left column beside the quote panel. Rows are 33 high and RowGap()
// apart, so with a gap of 5 the first four start at 5, 43, 81 and 119. The limit line starts at
// 152, right where the price row ends, and the amount follows at 172. A change to one row's height
// has to be carried into the offsets below it.
void kvxOptionPositionView::layoutControls() {
  cg::Rect b = bounds();
  double W = b.size.width, H = b.size.height, g = RowGap();
  double c = 0.64 * W - 15;
  kvxTradeView->setFrame(cg::Rect(b.origin.x, b.origin.y, W, 6 * g + 243));
  pStockCodeList->setFrame(cg::Rect(5, 5, c, 33));
  pContactName->setFrame(cg::Rect(5, g + 38, c, 33));
  pWTTypeListView->setFrame(cg::Rect(5, 2 * g + 71, c, 33));
  pContactPrice->setFrame(cg::Rect(5, 3 * g + 104, c, 33));
  // Two titles of 36 and two equal value buttons fill the column exactly. At a width of 320 the
  // column is 189.8, so each button gets (189.8 - 72) / 2 = 58.9.
  double lw = 36, half = (c - 2 * lw) / 2, ly = 3 * g + 137;
  lbZTTitle->setFrame(cg::Rect(5, ly, lw, 20));
  btnZTValue->setFrame(cg::Rect(5 + lw, ly, half, 20));
  lbDTTitle->setFrame(cg::Rect(5 + lw + half, ly, lw, 20));
  btnDTValue->setFrame(cg::Rect(5 + 2 * lw + half, ly, half, 20));
  lbMoneyTips->setFrame(cg::Rect(5, ly, c - 5, 2 * g + 18));
  pContactAmount->setFrame(cg::Rect(5, 3 * g + 157, c, 33));
  // Sized like the order form's steppers (no images in the bundle).
  for (auto* s : {pContactPrice.get(), pContactAmount.get()})
    if (s && (s->szImageLeft.width <= 0 || s->szImageRight.width <= 0)) {
      // Both sides get a size if either width is missing. The frame is then set to its own value
      // again, because the earlier setFrame ran while the old sizes were in place.
      s->szImageLeft = s->szImageRight = cg::Size{33, 33};
      s->setFrame(s->frame());
    }
  pBtnOK->setFrame(cg::Rect(5, 3 * g + 200, c, 33 + g));
  double panelH = 3 * g + 238;
  // At a width of 320 the column ends at 194.8 and the panel runs from 199.8 to 315, which leaves
  // 5 between them and 5 at the right edge.
  pBackView->setFrame(cg::Rect(0.64 * W - 5, 5, 0.36 * W, panelH));
  layOutBook(0.36 * W, panelH);
  showBuySellAmount();
  double pagesY = 3 * g + 248;
  // A zero width marks the first layout. Later passes skip this block, so they neither switch the
  // page the user is on nor load the positions address again. The max keeps the height from going
  // negative on a short view.
  if (pMutilViews->frame().size.width <= 0) {
    pMutilViews->setFrame(cg::Rect(0, pagesY, W, std::max(0.0, H - pagesY)));
    showPage(currentPage_);
    if (!isHidden() && pTradeStock) kvxperformSelector(pTradeStock.get(), ns::Value("setWebURL:"), ns::Value(positionsURL()));
  }
}

void kvxOptionPositionView::ClearDataWithOutCode() {
  // The code is held across the base call and put back, so it survives whatever the base clears.
  // Callers that want it gone must empty CurStockCode themselves, as the text handler does.
  std::string code = CurStockCode;
  kvxOptionOpenView::ClearDataWithOutCode();
  CurStockCode = code;
}

void kvxOptionPositionView::ClearData() {
  kvxOptionOpenView::ClearData();
  // The selection is an index into ayContactData, so the two are reset together; -1 means nothing
  // is chosen.
  if (pStockCodeList) pStockCodeList->setSelectindex(-1);
  ayContactData.clear();
}

// Entry point for a code that comes from outside the form. An empty code resets the form and sends
// nothing.
void kvxOptionPositionView::setStockCode(const std::string& code) {
  if (code.empty()) {
    ClearData();
    return;
  }
  // Clearing comes first, then the text, the code and the start values for option type and account
  // type. OnRefresh goes last because its request carries both the code and the option type.
  ClearDataWithOutCode();
  if (pStockCodeList) pStockCodeList->setText(code);
  CurStockCode = code;
  if (!dictOption.empty()) {
    nsOptionType = kvxOptionStartValue(dictOption, "optiontype");
    nsWTAccountType = kvxOptionStartValue(dictOption, "wtaccounttype");
  }
  OnRefresh();
  if (pageCount() > 1) showPage(0);
}

void kvxOptionPositionView::InquireChicangContactData() {
  // Asks for rows from position 0, up to 200, in a single request; no further page is requested
  // here. Side and option type narrow the query when they are known and are left out otherwise.
  ns::Dictionary d{{"Reqno", reqnoText(nextReqNo())}, {"startpos", "0"}, {"maxcount", "200"}};
  if (std::string side = optionSide(); !side.empty()) d.set("optionside", side);
  if (!nsOptionType.empty()) d.set("OptionType", nsOptionType);
  d.set("tokentype", "8");
  sendTrade(kvxTradeFn(kvxFnOptionHoldings), d);
}

// Starts the lookup that dealInfoAnswer finishes. Without a code there is nothing to ask, so it
// returns before using up a request number.
void kvxOptionPositionView::OnRefresh() {
  if (CurStockCode.empty()) return;
  CurContactID = CurStockCode;
  // The counter runs from 1 to 65534 and then starts over: 65533 goes to 65534, and the next call
  // gives 1. A wrap therefore doesn't produce 0.
  _nkvxHqReq = _nkvxHqReq >= 65534 ? 1 : static_cast<uint16_t>(_nkvxHqReq + 1);
  ns::Dictionary d{{"Reqno", reqnoText(_nkvxHqReq)}, {"NewMarketNo", "6100"}, {"optionCode", CurStockCode}};
  if (!nsOptionType.empty()) d.set("optionType", nsOptionType);
  d.set("tokentype", "8");
  sendTrade(kvxTradeFn(kvxFnOptionInfo), d);
}

void kvxOptionPositionView::fillUsableRequest(ns::Dictionary& d) {
  d.set("optionCode", CurStockCode);
  fillUsableTerms(d);
}

// True tells the caller that the answer has been used. Three action numbers share the holdings
// handling; for other numbers nothing is touched and false is returned.
bool kvxOptionPositionView::dealOtherAnswer(int32_t action, kvxNewMSParse& a) {
  if (action == 5411 || action == 5410 || action == 5456) {
    dealHoldings(a);
    return true;
  }
  return false;
}

// Turns the holdings answer into the drop list and opens it. Reading starts at row 1, so row 0 is
// not treated as a holding.
void kvxOptionPositionView::dealHoldings(kvxNewMSParse& a) {
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  int64_t code = kvxOptionColumn(a, "OPTIONCODEINDEX", "CONTRACTCODEINDEX"), name = kvxOptionColumn(a, "OPTIONNAMEINDEX", "CONTRACTNAMEINDEX");
  int64_t trade = kvxOptionColumn(a, "wtaccounttype"), type = kvxOptionColumn(a, "OPTIONTYPEINDEX");
  ayContactData.clear();
  std::vector<std::string> titles;
  for (size_t r = 1; r < rows.size(); ++r) {
    std::string c = kvxOptionCell(rows[r], code);
    // A row without a code is dropped from both ayContactData and titles. The two must stay in
    // step, because the index picked in the list is used directly on ayContactData: codes "A", ""
    // and "C" leave "C" at index 1 in both.
    if (c.empty()) continue;
    std::string n = kvxOptionCell(rows[r], name);
    ayContactData.push_back(ns::Value(ns::Dictionary{{"kvxOptionContactCode", c},
                                                     {"kvxOptionContactName", n},
                                                     {"kvxOptionContactMarketCode", kvxOptionCell(rows[r], trade)},
                                                     {"kvxOptionContactType", kvxOptionCell(rows[r], type)}}));
    titles.push_back(n.empty() ? c : c + "(" + n + ")");
  }
  if (titles.empty()) {
    kvxShowMessage("查无相关数据!");
    return;
  }
  pStockCodeList->setAyValue(titles);
  pStockCodeList->setAyData(titles);
  pStockCodeList->setText("");
  pStockCodeList->setSelectindex(-1);
  // The list marks the chosen entry by its "(name)" suffix.
  const ns::Dictionary& first = ayContactData[0].dictionary();
  std::string n = kvxOptionText(first, "kvxOptionContactName");
  pStockCodeList->nsIgnoreEx = n.empty() ? "" : "(" + n + ")";
  pStockCodeList->doShowList();
}

// The holdings are fetched on demand: a list that already has values is shown without a new query.
// Other drop lists belong to the base form.
void kvxOptionPositionView::kvxDroplistViewGetData(kvxUIDroplistView& list) {
  if (&list != pStockCodeList.get()) {
    kvxOptionOpenView::kvxDroplistViewGetData(list);
    return;
  }
  if (!list.ayValue() || list.ayValue()->empty()) InquireChicangContactData();
}

void kvxOptionPositionView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (&list != pStockCodeList.get()) {
    kvxOptionOpenView::kvxDroplistView_didSelectIndex(list, index);
    return;
  }
  // The index may be -1 or point past the end once ayContactData has been emptied, so it is
  // checked before use.
  if (index < 0 || index >= static_cast<int64_t>(ayContactData.size())) return;
  // The entry is copied and the form cleared before the fields are filled. In the other order, the
  // clear could wipe the account type, name and option type just taken from the holding.
  ns::Dictionary entry = ayContactData[static_cast<size_t>(index)].dictionary();
  ClearDataWithOutCode();
  CurStockCode = kvxOptionText(entry, "kvxOptionContactCode");
  nsWTAccountType = kvxOptionText(entry, "kvxOptionContactMarketCode");
  CurStockName = kvxOptionText(entry, "kvxOptionContactName");
  nsOptionType = kvxOptionText(entry, "kvxOptionContactType");
  pStockCodeList->setText(CurStockCode);
  if (pContactName) pContactName->setText(CurStockName);
  OnRefresh();
}

// Decides what an edit of the code means. The sender may be the drop list or the text field inside
// it, so both are compared; edits elsewhere go to the base.
void kvxOptionPositionView::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (!pStockCodeList || !(&control == pStockCodeList.get() || &control == pStockCodeList->textfield.get())) {
    kvxOptionOpenView::kvxUIBaseView_textchange(control, text);
    return;
  }
  if (text.empty()) {
    CurStockCode.clear();
    ClearData();
  } else if (ns::utf16Length(text) != 8) {
    CurStockCode.clear();
    ClearDataWithOutCode();
  } else if (text != CurStockCode) {
    CurStockCode = text;
    ClearDataWithOutCode();
  }
  // The stored code is tested rather than the text, so a partial entry sends nothing. Entering the
  // same 8 characters again skips the clear but still refreshes.
  if (ns::utf16Length(CurStockCode) == 8) {
    kvxUIVCBaseView::OnCloseKeybord(*this);
    OnRefresh();
  }
}

void kvxOptionPositionView::kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) {
  if (pStockCodeList && (&control == pStockCodeList.get() || &control == pStockCodeList->textfield.get())) {
    // The field goes back to the stored code when focus changes, whatever it showed. With no
    // complete code stored, the typed text is left alone.
    if (!CurStockCode.empty()) pStockCodeList->setText(CurStockCode);
    return;
  }
  kvxOptionOpenView::kvxUIBaseView_focuseChanged(control, text);
}

// Shared by the single-match path and the menu choice. An empty account type keeps the present
// one, so a caller that must not inherit the last contract's type clears it first, as
// dealInfoAnswer does. A missing unit counts as "1".
void kvxOptionPositionView::takeContract(const std::string& code, const std::string& name,
                                         const std::string& accountType, const std::string& unit, int32_t outOfPrice) {
  CurContactID = code;
  CurContactName = name;
  if (pContactName) pContactName->setText(name);
  if (!accountType.empty()) nsWTAccountType = accountType;
  nsContactUnit = unit.empty() ? "1" : unit;
  _nOutOfPriceFlag = outOfPrice;
}

// Finishes the lookup begun by OnRefresh: one matching row is taken at once, none gives a message,
// and several open a menu for the user to choose from.
void kvxOptionPositionView::dealInfoAnswer(kvxNewMSParse& a) {
  nsWTAccountType.clear();
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  int64_t code = kvxOptionColumn(a, "ContractCodeIndex", "OPTIONCODEINDEX"), name = kvxOptionColumn(a, "OPTIONNAMEINDEX", "contractnameindex");
  int64_t trade = kvxOptionColumn(a, "WTAccountTypeIndex"), unit = kvxOptionColumn(a, "OPTIONUNITINDEX", "ContractCompanyIndex");
  int64_t out = kvxOptionColumn(a, "OutOfPriceIndex");
  // A row must reach the rightmost of the code, name and account type columns. With these at 0, 1
  // and 4, a row of 4 cells is skipped and one of 5 is kept. Unit and out-of-price are not part of
  // the test, so they may be absent.
  int64_t widest = std::max({code, name, trade});
  ns::Array menu;
  std::vector<ns::Dictionary> matches;
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (static_cast<int64_t>(row.size()) <= widest) continue;
    std::string c = kvxOptionCell(row, code);
    if (c.empty() || !kvxTradeSameText(c, CurStockCode)) continue;
    std::string n = kvxOptionCell(row, name), t = kvxOptionCell(row, trade), u = kvxOptionCell(row, unit), o = kvxOptionCell(row, out);
    // This runs for each matching row, so with several matches the fields hold the last one until
    // the menu choice replaces it.
    takeContract(c, n, t, u, static_cast<int32_t>(ns::textIntegerValue(o)));
    ns::Dictionary m{{"code", c}, {"name", n}, {"trade", t}, {"unit", u.empty() ? "1" : u}, {"out", o}};
    matches.push_back(m);
    // The value starts with a bar, so splitting it gives an empty field 0, then code-name, code,
    // account type twice, an empty field, unit and the out-of-price text as field 7. The menu
    // handler reads these by position, so both places must change together.
    menu.push_back(ns::Value(ns::Dictionary{{"kvxPopMenuTitle", c + "-" + n},
                                            {"kvxValue", "|" + c + "-" + n + "|" + c + "|" + t + "|" + t + "||" +
                                                             (u.empty() ? "1" : u) + "|" + o}}));
  }
  if (matches.size() == 1) {
    // The terms are already stored by takeContract at this point. The flag is raised before
    // InqueiredHQData is called, the same order as in the menu handler.
    setWTTypeList();
    _bInquireHQData = true;
    InqueiredHQData(false);
    if (pageCount() > 1) showPage(0);
    requestTrend();
  } else if (matches.empty()) {
    kvxShowMessage("查无数据!");
  } else {
    // The rows are kept so that the menu handler can still find the choice by index if the menu
    // hands back no value.
    pendingRows_.clear();
    for (auto& v : menu) pendingRows_.push_back(v);
    ui::View* anchorView = pStockCodeList.get();
    cg::Rect anchor = anchorView ? anchorView->convertRectToView(anchorView->bounds(), nullptr) : cg::Rect();
    kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, self(), menu, -1, anchor.size.width, 44, 15);
  }
}

// Completes the several-matches path of dealInfoAnswer. The value handed over by the menu comes
// first, and the kept row at the same index is the fallback.
void kvxOptionPositionView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index,
                                                                const ns::Value& data) {
  std::string value;
  if (const ns::Dictionary* d = data.ifDictionary()) value = kvxOptionText(*d, "kvxValue");
  if (value.empty() && index >= 0 && index < static_cast<int64_t>(pendingRows_.size()))
    value = kvxOptionText(pendingRows_[static_cast<size_t>(index)].dictionary(), "kvxValue");
  auto f = ns::componentsSeparatedByString(value, "|");
  // Fields 1 and 2 are needed, so a short value is ignored and the form stays as it was. The later
  // fields have defaults instead: no account type, unit "1" and flag 0.
  if (f.size() < 4) return;
  pendingRows_.clear();
  std::string name = posEntryName(f[1]);
  takeContract(f[2], name, f.size() > 4 ? f[4] : "", f.size() > 6 ? f[6] : "1",
               f.size() > 7 ? static_cast<int32_t>(ns::textIntegerValue(f[7])) : 0);
  setWTTypeList();
  // The choice empties the price: a new contract takes the price of its own quote.
  if (pContactPrice) pContactPrice->setText("", std::nullopt, false);
  _bInquireHQData = true;
  InqueiredHQData(false);
  if (pageCount() > 1) showPage(0);
  requestTrend();
}

void kvxOptionPositionView::dealUsable(kvxNewMSParse& a) {
  kvxUIProgressView::hidden();
  nsCanUseAmount = kvxTradeField(a, "ANSWERNO");
  // An answer without a quantity is shown as 0. The amount the user had entered is emptied, and
  // the quantity is passed beside the empty text instead of being filled in as the order amount.
  if (nsCanUseAmount.empty()) nsCanUseAmount = "0";
  if (pContactAmount) pContactAmount->setText("", "可用数量:" + nsCanUseAmount, false);
}

// Checks the form and opens the confirmation; the order itself is not sent from here. The first
// failed check shows its message and stops.
void kvxOptionPositionView::OnSendBuySellData() {
  if (!kvxTradeView) return;
  int64_t i = pWTTypeListView ? pWTTypeListView->selectindex() : -1;
  // The selection has to fall inside ayWTType. If it doesn't and no contract has been entered, the
  // method returns silently, as the form is merely still empty.
  if (i < 0 || i >= static_cast<int64_t>(ayWTType.size())) {
    if (!CurStockCode.empty()) kvxShowMessage("委托类型数据错误，请退出后重试!");
    return;
  }
  std::string price = pContactPrice ? pContactPrice->GetText() : "";
  std::string volume = pContactAmount ? pContactAmount->GetText() : "";
  bool limit = selectedIsLimit();
  std::string shown = pStockCodeList ? pStockCodeList->text() : "";
  if (shown.empty() || CurStockCode.empty()) {
    kvxShowMessage("请输入合约代码!");
    return;
  }
  if (price.empty()) {
    kvxShowMessage("请输入委托价格!");
    return;
  }
  // A price above zero is demanded for limit orders alone; the other order types pass with
  // whatever non-empty text the field holds.
  if (limit && ns::textDoubleValue(price) <= 0) {
    kvxShowMessage("请输入有效的委托价格!");
    return;
  }
  // At least one contract is required, so "0.5" is refused just like an empty field.
  if (volume.empty() || ns::textDoubleValue(volume) < 1) {
    kvxShowMessage("请输入委托数量!");
    return;
  }
  CurContactID = CurStockCode;
  openConfirmation(confirmationText(WTAccountFor(nsWTAccountType), price, volume, limit));
}

// --- exercise ----------------------------------------------------------------------------

void kvxOptionExerciseView::setNMsgType(int64_t type) {
  // Calls the open form's setter directly and skips the close form's, so the 17611 rule has no
  // effect here and the flag is false for each type.
  kvxOptionOpenView::setNMsgType(type);
  _bBuyFlag = false;
}

void kvxOptionExerciseView::build() {
  kvxOptionPositionView::build();
  lbXQPriceTitle = std::make_shared<ui::Label>();
  lbXQPriceTitle->setText("行权价格");
  lbXQPriceTitle->setFont(cg::Font::named("HelveticaNeue", 15));
  lbXQPriceTitle->setTextAlignment(cg::TextAlignment::Center);
  lbXQPriceTitle->setTextColor(cg::Color::rgb255(90, 90, 90));
  lbXQPriceTitle->setBackgroundColor(cg::Color::rgb255(233, 233, 233));
  // The title lives inside the price control, so its frame in layoutControls is relative to that
  // control and it moves along with it.
  if (pContactPrice) pContactPrice->addSubview(lbXQPriceTitle);
}

void kvxOptionExerciseView::layoutControls() {
  // The close form's layout has to run first: it sizes the price control, and the title and text
  // field below are measured from those bounds.
  kvxOptionPositionView::layoutControls();
  // The price is the contract's exercise price: no steps, no limit prices; its title stands
  // where the steps were. The order-type row shows the maximum quantity.
  if (pContactPrice) {
    pContactPrice->setEnabled(false);
    for (ui::View* v : {static_cast<ui::View*>(pContactPrice->buttonLeft.get()),
                        static_cast<ui::View*>(pContactPrice->buttonRight.get())})
      if (v) v->setHidden(true);
    const cg::Rect b = pContactPrice->bounds();
    // The title takes half the control but at most 80. A control 189.8 wide gives it 80 and leaves
    // the text field 108.8, starting at 81; a control 100 wide gives it 50.
    const double tw = std::min(b.size.width / 2, 80.0);
    if (lbXQPriceTitle) lbXQPriceTitle->setFrame(cg::Rect(0, 0, tw, b.size.height));
    if (pContactPrice->textField)
      pContactPrice->textField->setFrame(cg::Rect(tw + 1, 0, std::max(0.0, b.size.width - tw - 1), b.size.height));
  }
  for (ui::View* v : {static_cast<ui::View*>(lbZTTitle.get()), static_cast<ui::View*>(lbDTTitle.get()),
                      static_cast<ui::View*>(btnZTValue.get()), static_cast<ui::View*>(btnDTValue.get())})
    if (v) v->setHidden(true);
  if (pWTTypeListView) {
    pWTTypeListView->setPlaceholder("最大可行");
    if (pWTTypeListView->dropbtn) pWTTypeListView->dropbtn->setHidden(true);
    pWTTypeListView->setEnabled(false);
  }
}

// Uses its own function for the list and sends neither side nor option type, unlike the close
// form's query. dealHoldings can still fill the drop list from the rows.
void kvxOptionExerciseView::InquireChicangContactData() {
  ns::Dictionary d{{"Reqno", reqnoText(nextReqNo())}, {"startpos", "0"}, {"maxcount", "200"}, {"tokentype", "8"}};
  sendTrade(kvxTradeFn(kvxFnOptionExercisable), d);
}

void kvxOptionExerciseView::ClearDataWithOutCode() {
  // The base clear goes first so that the price hint, the blank maximum row and the disabled price
  // stand whatever it did to those controls.
  kvxOptionPositionView::ClearDataWithOutCode();
  nsXQPrice.clear();
  nsUnderlyingPrice.clear();
  if (pContactPrice) pContactPrice->setText("", "行权价格", false);
  if (pWTTypeListView) pWTTypeListView->setText("");
  if (pContactPrice) pContactPrice->setEnabled(false);
}

// Replaces the close form's handling: it also reads strike, underlying price and exercise day, and
// offers no menu when several rows match. Continuing requires exactly one match.
void kvxOptionExerciseView::dealInfoAnswer(kvxNewMSParse& a) {
  nsWTAccountType.clear();
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  int64_t code = kvxOptionColumn(a, "OPTIONCODEINDEX", "ContractCodeIndex"), name = kvxOptionColumn(a, "OPTIONNAMEINDEX", "contractnameindex");
  int64_t unit = kvxOptionColumn(a, "OPTIONUNITINDEX", "ContractCompanyIndex"), trade = kvxOptionColumn(a, "WTAccountTypeIndex");
  int64_t type = kvxOptionColumn(a, "OptionTypeIndex"), strike = kvxOptionColumn(a, "ExercisePriceIndex"), out = kvxOptionColumn(a, "outofpriceIndex");
  int64_t underlying = kvxOptionColumn(a, "UnderlyingPriceIndex");
  int64_t day = kvxOptionColumn(a, "EXERCISEDATEINDEX");
  nsXQDate.clear();
  int64_t widest = std::max({code, name, trade});
  int matches = 0;
  nsUnderlyingPrice.clear();
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (static_cast<int64_t>(row.size()) <= widest) continue;
    std::string c = kvxOptionCell(row, code);
    if (c.empty() || !kvxTradeSameText(c, CurStockCode)) continue;
    ++matches;
    takeContract(c, kvxOptionCell(row, name), kvxOptionCell(row, trade), kvxOptionCell(row, unit),
                 static_cast<int32_t>(ns::textIntegerValue(kvxOptionCell(row, out))));
    // An empty cell leaves the option type from the holdings list or the start values in place.
    if (std::string t = kvxOptionCell(row, type); !t.empty()) nsOptionType = t;
    nsXQPrice = kvxOptionCell(row, strike);
    nsUnderlyingPrice = kvxOptionCell(row, underlying);
    nsXQDate = kvxOptionCell(row, day);
  }
  if (matches != 1) {
    // Two rows leave the exercise price unknown: OK then asks for it.
    nsXQPrice.clear();
    return;
  }
  // The exercise sends "entrustprop" 100; the order-type list holds it alone.
  ayWTType = ns::Array{ns::Value(ns::Dictionary{{"kvxTitle", "行权"}, {"kvxValue", "100"}})};
  if (pWTTypeListView) {
    pWTTypeListView->setAyValue({"行权"});
    pWTTypeListView->setAyData({"100"});
    pWTTypeListView->setSelectindex(0);
    // The row is blanked after the selection because it serves as a display here; dealUsable later
    // writes the maximum quantity into it.
    pWTTypeListView->setText("");
  }
  _bInquireHQData = true;
  // The strike goes into the field before the queries start, since fillUsableRequest reads the
  // price from there.
  if (pContactPrice) pContactPrice->setText(nsXQPrice, std::nullopt, false);
  InqueiredHQData(false);
  if (pageCount() > 1) showPage(0);
  requestTrend();
}

// Direction, entrustprop, octype and coveredflag match those in fillOrderRequest. Keep them equal,
// or the maximum would be asked for a different order than the one sent.
void kvxOptionExerciseView::fillUsableRequest(ns::Dictionary& d) {
  if (!CurStockCode.empty()) d.set("optionCode", CurStockCode);
  if (!nsWTAccountType.empty()) {
    std::string account = WTAccountFor(nsWTAccountType);
    if (!account.empty()) d.set("WTAccount", account);
    d.set("WTAccountType", nsWTAccountType);
  }
  d.set("Price", pContactPrice ? pContactPrice->GetText() : "");
  d.set("Direction", "S");
  d.set("entrustprop", "100");
  d.set("octype", "X");
  d.set("coveredflag", "0");
  if (!nsOptionType.empty()) d.set("optionType", nsOptionType);
  d.set("tokentype", "8");
}

void kvxOptionExerciseView::dealUsable(kvxNewMSParse& a) {
  // The base call stores nsCanUseAmount, which the text below needs. A quantity of 12 gives
  // "最大可行:12", and the month and day follow when the exercise day has 8 characters.
  kvxOptionPositionView::dealUsable(a);
  std::string text = "最大可行:" + nsCanUseAmount;
  if (nsXQDate.size() == 8) text += "(行权日" + nsXQDate.substr(4, 2) + "-" + nsXQDate.substr(6, 2) + ")";
  if (pWTTypeListView) pWTTypeListView->setText(text);
}

// Goes by length alone: "abcdefgh" becomes "abcd-ef-gh", and text of another length is returned
// unchanged.
std::string kvxOptionExerciseView::exerciseDayText(const std::string& d) {
  return d.size() == 8 ? d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) : d;
}

// The order terms are fixed here instead of coming from orderDirection() and coveredFlag(), so the
// route rows can't alter an exercise order.
void kvxOptionExerciseView::fillOrderRequest(ns::Dictionary& d) {
  d.set("optionCode", CurStockCode);
  if (!nsWTAccountType.empty()) {
    d.set("WTAccount", WTAccountFor(nsWTAccountType));
    d.set("WTAccountType", nsWTAccountType);
  }
  if (!nsOptionType.empty()) d.set("OptionType", nsOptionType);
  d.set("Price", pContactPrice ? pContactPrice->GetText() : "");
  d.set("volume", pContactAmount ? pContactAmount->GetText() : "");
  d.set("Direction", "S");
  d.set("octype", "X");
  d.set("coveredflag", "0");
  d.set("entrustprop", "100");
  d.set("tokentype", "8");
}

std::string kvxOptionExerciseView::confirmationText(const std::string& account, const std::string& price,
                                                    const std::string& volume, bool) const {
  std::string name = pContactName ? pContactName->text() : "";
  std::string code = pStockCodeList ? pStockCodeList->text() : CurStockCode;
  // Account and exercise day get a line when they have a value, so the dialog shows no bare label
  // for them.
  std::string text = account.empty() ? "" : "委托账号:" + account + "\r\n";
  text += "合约代码:" + code + "\r\n合约名称:" + name + "\r\n行权价格:" + price + "\r\n委托数量:" + volume;
  if (!nsXQDate.empty()) text += "\r\n行权日期:" + exerciseDayText(nsXQDate);
  return text + "\r\n\r\n确认进行该委托？";
}

bool kvxOptionExerciseView::outOfTheMoney() const {
  const double s = ns::textDoubleValue(nsUnderlyingPrice), k = ns::textDoubleValue(nsXQPrice);
  // A price that is missing or not above zero makes the comparison meaningless, so the answer is
  // false and no warning comes from it.
  if (!(s > 0) || !(k > 0)) return false;
  // Whatever is not "P" or "p" is treated as a call, an empty type included. With the underlying
  // at 3.0 and a strike of 3.2, a call is out of the money and a put is not; equal prices give
  // false for both.
  const bool put = ns::equalsIgnoreCase(nsOptionType, "P");
  return put ? k < s : k > s;
}

std::string kvxOptionExerciseView::confirmationWarning() const {
  // The flag from the contract answer goes before the form's own comparison, and the base supplies
  // the text for it. An empty result means there is nothing to warn about.
  if (_nOutOfPriceFlag > 0) return kvxOptionPositionView::confirmationWarning();
  if (!outOfTheMoney()) return "";
  return "该合约为价外期权(标的现价" + nsUnderlyingPrice + ",行权价格" + nsXQPrice + "),行权将产生亏损";
}

// Needs no order-type check, as dealInfoAnswer sets the one type there is. An empty price here
// means that no single contract row was found, so the order stops at that message.
void kvxOptionExerciseView::OnSendBuySellData() {
  if (!kvxTradeView) return;
  std::string price = pContactPrice ? pContactPrice->GetText() : "";
  std::string volume = pContactAmount ? pContactAmount->GetText() : "";
  std::string shown = pStockCodeList ? pStockCodeList->text() : "";
  if (shown.empty() || CurStockCode.empty()) {
    kvxShowMessage("请输入合约代码!");
    return;
  }
  if (price.empty()) {
    kvxShowMessage("请输入委托价格!");
    return;
  }
  // The price is the strike, so it must be above zero in each case, with no exception by order
  // type as in the close form.
  if (ns::textDoubleValue(price) <= 0) {
    kvxShowMessage("请输入有效的委托价格!");
    return;
  }
  if (volume.empty() || ns::textDoubleValue(volume) <= 0) {
    kvxShowMessage("请输入委托数量!");
    return;
  }
  CurContactID = CurStockCode;
  openConfirmation(confirmationText(WTAccountFor(nsWTAccountType), price, volume, true));
}

// --- screens -----------------------------------------------------------------------------

std::shared_ptr<kvxOptionOpenView> kvxOptionPositionViewController::makeForm() const {
  // The two screens differ in the form they create here; both take their start code from the
  // "optioncode" start value.
  return kvxOptionOpenView::make<kvxOptionPositionView>();
}
std::string kvxOptionPositionViewController::formStockCode() const { return kvxOptionStartValue(dictOption(), "optioncode"); }

std::shared_ptr<kvxOptionOpenView> kvxOptionExerciseViewController::makeForm() const {
  return kvxOptionOpenView::make<kvxOptionExerciseView>();
}
std::string kvxOptionExerciseViewController::formStockCode() const { return kvxOptionStartValue(dictOption(), "optioncode"); }

// Makes the screens and forms available by class name, each with the name of its parent class. The
// table spares writing out the same selectors for both screens.
void kvxRegisterOptionPositionForms() {
  struct Screen {
    const char* cls;
    std::function<ui::ViewControllerPtr()> make;
  } screens[] = {
      {"kvxOptionPositionViewController", [] { return std::make_shared<kvxOptionPositionViewController>(); }},
      {"kvxOptionExerciseViewController", [] { return std::make_shared<kvxOptionExerciseViewController>(); }},
  };
  for (auto& s : screens) {
    // The factory is copied into the lambda because the table is local and is gone once this
    // function returns.
    kvxRegisterClass(s.cls, "kvxOptionOpenViewController", [make = s.make] { return make(); });
    kvxRegisterSelector(s.cls, "setCurStockCode:", [](ns::Object& o, const ns::Array& a) {
      // The cast has no type check and relies on the selector being called on an object of the
      // registered class. A call without arguments empties the code.
      static_cast<kvxOptionOpenViewController&>(o).CurStockCode = a.empty() ? "" : a[0].stringValue();
      return ns::Value();
    });
    kvxRegisterSelector(s.cls, "onRequestData", [](ns::Object& o, const ns::Array&) {
      static_cast<kvxOptionOpenViewController&>(o).onRequestData();
      return ns::Value();
    });
  }
  kvxRegisterClass("kvxOptionPositionView", "kvxOptionOpenView",
                   [] { return kvxOptionOpenView::make<kvxOptionPositionView>(); });
  kvxRegisterClass("kvxOptionExerciseView", "kvxOptionPositionView",
                   [] { return kvxOptionOpenView::make<kvxOptionExerciseView>(); });
}
