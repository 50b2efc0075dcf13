/*
 * Runs the order form for bond pledge moves and repo trades, and the list behind the related
 * queries. The message number gives a mode, and the mode decides the rows, the request numbers and
 * the wording. A refresh asks for the stock's data, the answer fills controls by tag, and the
 * order button reads those same controls back, checks them, asks for confirmation and sends. In
 * the repo modes ayAccountInfo runs parallel to the account drop list, index for index. The
 * message number must be set before the first non-empty frame, because the rows are built then and
 * only once.
 */
#include "kvxZYHGTradeView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <cstdlib>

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
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"
#include "kvxTradeFormCommon.h"
#include "kvxRepoFormCommon.h"

// Looks at the first two letters only, ignoring case: "sza" gives "张", while any other type, an
// empty one included, gives "手".
std::string kvxZYHGUnit(const std::string& accountType) {
  std::string t = ns::uppercaseString(accountType);
  return t.rfind("SZ", 0) == 0 ? "张" : "手";
}

namespace {

// Reads a column position that the answer itself supplies. A missing or empty field becomes -1, so
// it can't be mistaken for column 0.
int64_t zyIndex(kvxNewMSParse& a, const char* name) {
  std::string v = kvxTradeField(a, name);
  return v.empty() ? -1 : ns::textIntegerValue(v);
}

void zyBox(ui::View& view, const std::string& text) {
  showMessageBox(view, text, 0, std::weak_ptr<KVXUIMessageBoxDelegate>());
}

}  // namespace

// Each mode answers to two message numbers. None yields a form without rows or buttons.
kvxZYHGTradeView::Mode kvxZYHGTradeView::ModeOf(int64_t msg) {
  switch (msg) {
    case 13610: case 50042: return Mode::BondIn;
    case 13611: case 50043: return Mode::BondOut;
    case 13612: case 50045: return Mode::Financing;
    case 13613: case 50046: return Mode::Lending;
    default: return Mode::None;
  }
}

std::string kvxZYHGTradeView::DefaultTitle(int64_t msg) {
  switch (ModeOf(msg)) {
    case Mode::BondIn: return "质押债券入库";
    case Mode::BondOut: return "质押债券出库";
    case Mode::Financing: return "融资回购";
    case Mode::Lending: return "融券回购";
    default: return "";
  }
}

// Joining the trade channel happens here and not in the constructor, because it needs a shared
// pointer to the finished form.
std::shared_ptr<kvxZYHGTradeView> kvxZYHGTradeView::make() {
  auto form = std::shared_ptr<kvxZYHGTradeView>(new kvxZYHGTradeView());
  form->bRequest = true;
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(form);
  return form;
}

std::shared_ptr<kvxZYHGTradeView> kvxZYHGTradeView::self() {
  return std::static_pointer_cast<kvxZYHGTradeView>(shared_from_this());
}

// Callers also name tags that the current mode lacks, such as 2002 in the repo modes or 3000 in
// the bond modes, so a lookup may find nothing and its result has to be tested before use.
ui::View* kvxZYHGTradeView::control(int64_t tag) const { return kvxRepoControl(controls_, tag); }
std::string kvxZYHGTradeView::textOf(int64_t tag) const { return kvxRepoTextOf(controls_, tag); }
void kvxZYHGTradeView::setTextOf(int64_t tag, const std::string& text) { kvxRepoSetTextOf(controls_, tag, text); }

// The mode's rows: captions beside their controls, then the three buttons.
void kvxZYHGTradeView::build() {
  auto me = self();
  kvxTradeView = std::make_shared<ui::View>();
  addSubview(kvxTradeView);
  Mode m = mode();
  if (m == Mode::None) return;
  bool bond = m == Mode::BondIn || m == Mode::BondOut;
  // A caption with a tag is also kept in controls_, which lets setUnit rewrite it later; tag 0
  // marks a caption that stays as built.
  auto caption = [&](const std::string& text, int64_t tag) {
    auto l = std::make_shared<ui::Label>();
    l->setText(text);
    if (tag) {
      l->setTag(tag);
      controls_[tag] = l;
    }
    l->setFont(cg::Font::named("HelveticaNeue", 14));
    l->setTextColor(kvxThemeTextColorLabel());
    kvxTradeView->addSubview(l);
    return l;
  };
  // Adds the caption and then its control with nothing in between; setFrame finds a caption as the
  // subview just before the control. The two quantity rows, 2003 and 1002, get the caption tags
  // 2100 and 2101 because their unit changes with the account type.
  auto row = [&](const std::string& title, int64_t tag, std::shared_ptr<ui::View> v) {
    caption(title, tag == 2003 ? 2100 : tag == 1002 ? 2101 : 0);
    controls_[tag] = v;
    kvxTradeView->addSubview(v);
    rows_.emplace_back(tag, v);
  };
  auto field = [&](int64_t tag, const std::string& placeholder, const std::string& type) {
    auto f = kvxUITextField::initWithProperty("tag=" + std::to_string(tag) + "|keyboardtype=number|placeholder=" +
                                              placeholder + "|maxlen=10|type=" + type + "|textalignment=left|");
    f->setKvxdelegate(me);
    f->layer()->setBorderWidth(1);
    f->layer()->setBorderColor(kvxThemeBorderColorEditor());
    f->setBackgroundColor(cg::Color::white());
    return f;
  };
  auto label = [&](int64_t tag) {
    auto l = std::make_shared<ui::Label>();
    l->setTag(tag);
    l->setFont(cg::Font::named("HelveticaNeue", 14));
    l->setTextColor(kvxThemeTextColorLabel());
    return l;
  };
  std::string in = m == Mode::BondIn ? "入库" : "出库";
  std::string rz = m == Mode::Financing ? "融资" : "融券";
  row("证券代码", 1000, field(1000, "输入证券代码", "nodot"));
  row("证券名称", 2000, label(2000));
  // A pledge move takes its account from the answer and only shows it; a repo order lets the user
  // pick one from the list.
  if (bond) {
    row("证券账号", 2001, label(2001));
    row(in + "代码", 2002, label(2002));
  } else {
    auto list = kvxUIDroplistView::initWithProperty("tag=3000|placeholder=选择股东账号|dropbtn=1|textalignment=left|"
                                                    "cornerradius=0|borderwidth=1|");
    list->setKvxdelegate(me);
    row("证券账号", 3000, list);
    row(rz + "价格", 1001, field(1001, "委托价格", "noabc&isnumber"));
  }
  row(bond ? (m == Mode::BondIn ? "可入数量(手)" : "可出数量(手)") : "可融数量(手)", 2003, label(2003));
  row(bond ? in + "数量(手)" : rz + "数量(手)", 1002, field(1002, "委托数量", "noabc&nodot&isnumber"));
  if (bond) {
    // The bond modes price at 1: the field is there for the order, not shown.
    auto price = field(1001, "", "noabc&isnumber");
    price->setHidden(true);
    // Kept in controls_ so that OnTrade can read the price like any other, but left out of rows_
    // so that it takes no line in the layout.
    controls_[1001] = price;
    kvxTradeView->addSubview(price);
  }
  // The three tags must stay consecutive, since setFrame reaches the buttons as 5000 + k.
  for (auto [tag, title, colour] : {std::tuple<int64_t, const char*, cg::Color>{5000, "确定", cg::Color::rgb255(228, 57, 60)},
                                    {5001, "清空", cg::Color::rgb255(120, 120, 120)},
                                    {5002, "刷新", cg::Color::rgb255(40, 120, 220)}}) {
    auto b = kvxUIButton::initWithProperty("tag=" + std::to_string(tag) + "|type=custom|title=" + title + "|font=16|");
    b->setBackgroundColor(colour);
    b->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
    b->setKvxdelegate(me);
    controls_[tag] = b;
    kvxTradeView->addSubview(b);
  }
}

// Stacks rows of 40 points from y = 8 and puts the buttons below them. At a width of 320 the
// controls start at 122 and are 188 wide; the six rows end at 248, and the buttons stand at 258,
// each about 93 wide with gaps of 10.
void kvxZYHGTradeView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  if (!kvxTradeView) build();
  cg::Rect b = bounds();
  kvxTradeView->setFrame(cg::Rect(0, 0, b.size.width, b.size.height));
  double y = 8, rowH = 40, capW = 110, x = capW + 12, w = b.size.width - x - 10;
  const auto& subs = kvxTradeView->subviews();
  for (const auto& [tag, v] : rows_) {
    // The caption is the view added just before the row's control.
    for (size_t i = 1; i < subs.size(); ++i)
      if (subs[i] == v) subs[i - 1]->setFrame(cg::Rect(10, y, capW, rowH));
    v->setFrame(cg::Rect(x, y + 3, w, rowH - 6));
    y += rowH;
  }
  y += 10;
  double bw = (b.size.width - 40) / 3;
  for (int k = 0; k < 3; ++k)
    if (auto* btn = control(5000 + k)) btn->setFrame(cg::Rect(10 + k * (bw + 10), y, bw, 40));
}

// Empties what belongs to one stock and leaves the code. One tag list serves all modes. The drop
// list and ayAccountInfo are emptied together, because an index into one is used on the other.
void kvxZYHGTradeView::ClearDataWithOutCode() {
  for (int64_t tag : {1001, 1002, 2000, 2001, 2002, 2003}) setTextOf(tag, "");
  if (auto* d = dynamic_cast<kvxUIDroplistView*>(control(3000))) {
    d->setAyValue({});
    d->setAyData({});
    d->setSelectindex(-1);
    d->setText("");
  }
  ayAccountInfo.clear();
}

void kvxZYHGTradeView::ClearData() {
  setTextOf(1000, "");
  ClearDataWithOutCode();
  // The remembered code goes with the visible one, since kvxRepoCodeEdited works from both.
  CurStockCode.clear();
}

// Changes both quantity captions together, so the available and the ordered amount are labelled in
// the same unit. With an account type of "SZA" the bond-in form reads "可入数量(张)" and "入库数量(张)".
void kvxZYHGTradeView::setUnit(const std::string& accountType) {
  std::string u = "(" + kvxZYHGUnit(accountType) + ")";
  switch (mode()) {
    case Mode::BondIn: setTextOf(2100, "可入数量" + u); setTextOf(2101, "入库数量" + u); break;
    case Mode::BondOut: setTextOf(2100, "可出数量" + u); setTextOf(2101, "出库数量" + u); break;
    case Mode::Financing: setTextOf(2100, "可融数量" + u); setTextOf(2101, "融资数量" + u); break;
    case Mode::Lending: setTextOf(2100, "可融数量" + u); setTextOf(2101, "融券数量" + u); break;
    default: break;
  }
}

void kvxZYHGTradeView::kvxUIBaseView_textchange(ui::View& c, const std::string& text) {
  // Only edits of the code matter here; typing a price or a volume passes through without effect.
  if (&c != control(1000)) return;
  kvxRepoCodeEdited(*this, CurStockCode, textOf(1000), text);
}

// Asks for the data that fills the form: 607 or 608 for the bond modes, the maximum-buy query for
// both repo modes. The request number sent along is what lets OnCommNotify tell this form's
// answers from others.
void kvxZYHGTradeView::OnRefresh() {
  std::string code = textOf(1000);
  if (ns::utf16Length(code) < 6) {
    zyBox(*this, "请输入证券的证券代码!");
    return;
  }
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}, {"StockCode", code}};
  std::string fn = mode() == Mode::BondIn    ? kvxTradeFn(607)
                   : mode() == Mode::BondOut ? kvxTradeFn(608)
                                             : kvxTradeFn(kvxFnStockMaxBuy);
  // These extra fields belong to the maximum-buy query alone; the bond queries go out with the
  // code and request number.
  if (fn == kvxTradeFn(kvxFnStockMaxBuy))
    for (auto [k, v] : {std::pair{"CommBatchEntrustInfo", "1"}, {"StartPos", "1"}, {"NeedCheck", "1"}, {"Maxcount", "100"}})
      d.set(k, v);
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(fn, d, false);
}

// Makes one account current: unit captions, available amount and list text all follow it. It
// serves both the user's choice and the first fill in dealRepo. An index outside the accounts
// falls back to the first, so -1, or 3 with two accounts, selects account 0.
void kvxZYHGTradeView::OnSelectAccountAtIndex(int64_t index) {
  if (ayAccountInfo.empty()) return;
  if (index < 0 || index >= static_cast<int64_t>(ayAccountInfo.size())) index = 0;
  auto& a = ayAccountInfo[static_cast<size_t>(index)];
  setUnit(a["kvxAccountType"]);
  setTextOf(2003, kvxFormatAmountUnit(a["kvxStockNum"], 2));
  if (auto* d = dynamic_cast<kvxUIDroplistView*>(control(3000))) {
    d->setSelectindex(index);
    d->setText(a["kvxAccount"]);
  }
}

// Runs twice for one order. The first pass checks the controls and opens the confirmation; its
// first button calls back with true, and the second pass reads and checks the controls again
// before sending. The form must therefore still be filled when the user confirms.
void kvxZYHGTradeView::OnTrade(bool confirmed) {
  Mode m = mode();
  bool bond = m == Mode::BondIn || m == Mode::BondOut;
  std::string code = textOf(1000), price = textOf(1001), volume = textOf(1002);
  if (ns::utf16Length(code) < 6) {
    zyBox(*this, "请输入证券代码!");
    return;
  }
  // Written as a negated comparison so that text that reads as NaN fails too; "0.005" is refused
  // and "0.01" passes. In the bond modes the hidden price is filled by dealBond, so an order
  // pressed before that answer stops here.
  if (price.empty() || !(std::strtod(price.c_str(), nullptr) >= 0.01)) {
    zyBox(*this, "请输入委托价格!");
    return;
  }
  if (volume.empty() || ns::textIntegerValue(volume) <= 0) {
    zyBox(*this, "请输入委数量!");
    return;
  }
  std::string name = textOf(2000), other = textOf(2002);
  std::string account = bond ? textOf(2001) : textOf(3000);
  // The in or out code is what a pledge move is sent with, so it can't be missing. dealBond copies
  // it from the matched row, where the cell may be empty.
  if (bond && other.empty()) {
    zyBox(*this, m == Mode::BondIn ? "入库代码为空,请重新刷新数据!" : "出库代码为空,请重新刷新数据!");
    return;
  }
  if (!confirmed) {
    std::string text;
    if (bond) {
      std::string w = m == Mode::BondIn ? "入库" : "出库";
      text = " 证券代码:" + code + "\r\n 证券名称:" + name + "\r\n 证券账号:" + account + "\r\n " + w + "代码:" + other +
             "\r\n " + w + "数量:" + volume + "\r\n 确认委托？";
    } else {
      std::string w = m == Mode::Financing ? "融资" : "融券";
      text = " 证券代码:" + code + "\r\n 证券名称:" + name + "\r\n 证券账号:" + account + "\r\n " + w + "价格:" + price +
             "\r\n " + w + "数量:" + volume + "\r\n 确认委托？";
    }
    // The box may outlive the form, so it holds only a weak reference; an answer after the form
    // has gone is dropped. Any button but the first leaves the order unsent.
    std::weak_ptr<kvxZYHGTradeView> weak = self();
    auto box = kvxShowMessageBox(text, "", {}, 3, [weak](int64_t index) {
      if (auto s = weak.lock(); s && index == 0) s->OnTrade(true);
    });
    if (box) box->setTag(kConfirmTag);
    return;
  }
  // A pledge move goes out under the in or out code from the answer, not under the code the user
  // typed.
  ns::Dictionary d{{"StockCode", bond ? other : code}, {"Price", price}, {"Volume", volume}};
  if (!bond) {
    // The account the user chose and confirmed goes with the repo order.
    auto* list = dynamic_cast<kvxUIDroplistView*>(control(3000));
    int64_t i = list ? list->selectindex() : -1;
    // Same fallback to the first account as in OnSelectAccountAtIndex. With no accounts loaded
    // both account fields are left out of the request.
    if (i < 0 || i >= static_cast<int64_t>(ayAccountInfo.size())) i = 0;
    if (!ayAccountInfo.empty()) {
      d.set("WTAccount", ayAccountInfo[static_cast<size_t>(i)]["kvxAccount"]);
      d.set("WTAccountType", ayAccountInfo[static_cast<size_t>(i)]["kvxAccountType"]);
    }
  }
  const std::string fn = m == Mode::BondIn      ? kvxTradeFn(600)
                         : m == Mode::BondOut   ? kvxTradeFn(601)
                         : m == Mode::Financing ? kvxTradeFn(602)
                                                : kvxTradeFn(603);
  // Pledge moves and repo orders are listed in today's orders: financing as a buy, lending as
  // a sell; a pledge move by code and size, at whatever side and price the server shows.
  kvxSentOrder sent{bond ? other : code,
                    volume,
                    m == Mode::Financing ? "B"
                    : m == Mode::Lending ? "S"
                                         : "",
                    bond ? "" : price,
                    {}};
  // The description of the order travels with the request because OnCommNotify may later need
  // orderSend_ to look the order up.
  orderSend_.send(*this, std::move(sent), kvxTradeFn(kvxFnTodayOrders), fn, std::move(d));
}

// Fills the bond form from the first grid row that carries the typed code, compared without regard
// to case. The column positions come with the answer, and if one of the six is missing the form
// stays as it was.
void kvxZYHGTradeView::dealBond(kvxNewMSParse& a) {
  bool in = mode() == Mode::BondIn;
  int64_t acc = zyIndex(a, "AccountIndex"), ci = zyIndex(a, "StockCodeIndex"), ni = zyIndex(a, "StockNameIndex"),
          ui = zyIndex(a, "UseableIndex"), ti = zyIndex(a, "WTAccountTypeIndex"),
          oi = zyIndex(a, in ? "StockCodeInIndex" : "StockCodeOutIndex");
  // A row must reach past the largest position before its cells are read: with positions 0, 1, 2,
  // 3, 4 and 6 it needs at least seven cells.
  int64_t top = std::max({acc, ci, ni, ui, ti, oi});
  if (std::min({acc, ci, ni, ui, ti, oi}) < 0) return;
  auto rows = a.GetArrayByName("Grid");
  if (!rows) return;
  std::string code = ns::uppercaseString(textOf(1000));
  // Row 0 is never matched against the code; the search begins with the second row.
  for (size_t r = 1; r < rows->size(); ++r) {
    const auto& row = (*rows)[r];
    if (static_cast<int64_t>(row.size()) <= top || ns::uppercaseString(row[static_cast<size_t>(ci)]) != code) continue;
    setTextOf(2000, row[static_cast<size_t>(ni)]);
    setTextOf(2001, row[static_cast<size_t>(acc)]);
    setTextOf(2002, row[static_cast<size_t>(oi)]);
    setTextOf(2003, row[static_cast<size_t>(ui)]);
    setTextOf(1001, "1");
    // Without an account type in the row the captions keep the unit they have.
    if (!row[static_cast<size_t>(ti)].empty()) setUnit(row[static_cast<size_t>(ti)]);
    return;
  }
}

void kvxZYHGTradeView::dealRepo(kvxNewMSParse& a) {
  // The user may have typed another code since the request went out; an answer for the earlier one
  // must not fill the form.
  if (ns::uppercaseString(kvxTradeField(a, "StockCode")) != ns::uppercaseString(textOf(1000))) return;
  if (auto* price = dynamic_cast<kvxUITextField*>(control(1001))) price->kvxdotvalue = ns::textIntegerValue(kvxTradeField(a, "Volume"));
  ayAccountInfo.clear();
  if (auto rows = a.GetArrayByName("Grid"))
    for (const auto& row : *rows) {
      // Skipped rows leave no gap, so positions in ayAccountInfo count the accepted accounts and
      // not the grid rows. The drop list is filled from ayAccountInfo below for that reason.
      if (row.size() <= 2 || row[0].empty()) continue;
      ayAccountInfo.push_back({{"kvxAccount", row[0]}, {"kvxAccountType", row[1]}, {"kvxStockNum", row[2]}});
    }
  if (ayAccountInfo.empty()) return;
  setTextOf(2000, kvxTradeField(a, "Title"));
  std::string p = kvxTradeField(a, "ContactID");
  // The price in "ContactID" has priority; "Price" is used only when that field is empty.
  setTextOf(1001, p.empty() ? kvxTradeField(a, "Price") : p);
  if (auto* d = dynamic_cast<kvxUIDroplistView*>(control(3000))) {
    std::vector<std::string> accounts, types;
    for (auto& i : ayAccountInfo) accounts.push_back(i["kvxAccount"]), types.push_back(i["kvxAccountType"]);
    d->setAyValue(accounts);
    d->setAyData(types);
    d->setSelectindex(0);
  }
  // Brings the unit, the available amount and the list text in line with the first account, which
  // the lines above only marked as selected.
  OnSelectAccountAtIndex(0);
}

// Takes only answers that carry this form's key and request number. Errors are dealt with before
// the action is looked at, so the fill methods don't see a failed answer. It returns 1 once an
// answer has passed both tests, even for an action it has no use for, and 0 otherwise.
std::optional<uint64_t> kvxZYHGTradeView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
  kvxNewMSParse& a = *answer;
  if (a.GetErrorNo() < 0) {
    // A lost order answer: the order may stand; it is not sent again but looked up.
    bool order = a.GetAction() >= 600 && a.GetAction() <= 603;
    // The error text is shown unless orderSend_ takes charge of a lost order; a failed query
    // always shows it.
    if (!(order && orderSend_.lost(a, nMsgType))) zyBox(*this, a.GetErrorMessage());
    if (IsExitError(a.GetErrorNo())) OnNeedLoginOut();
    return 0;
  }
  switch (a.GetAction()) {
    case 607:
    case 608: dealBond(a); break;
    case 150: dealRepo(a); break;
    case 600:
    case 601:
    case 602:
    case 603: {
      std::string m = a.GetErrorMessage();
      zyBox(*this, m.empty() ? "委托处理成功!" : m);
      // Clearing removes the code as well, so a further press on the order button stops at the
      // first check instead of sending the same order again.
      ClearData();
      break;
    }
    default: break;
  }
  return 1;
}

void kvxZYHGTradeView::OnButtonClick(kvxUIButton& button) {
  auto code = button.kvxtagcode();
  // The text tag code has priority over the numeric tag. The order button always starts with the
  // unconfirmed pass.
  switch (code ? ns::textIntegerValue(*code) : button.tag()) {
    case 5000: OnTrade(false); return;
    case 5001: ClearData(); return;
    case 5002: OnRefresh(); return;
    default: return;
  }
}

void kvxZYHGTradeView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (&list == control(3000)) OnSelectAccountAtIndex(index);
}

// --- queries ---------------------------------------------------------------------------------

std::shared_ptr<kvxZYHGSearchView> kvxZYHGSearchView::make() {
  auto list = std::shared_ptr<kvxZYHGSearchView>(new kvxZYHGSearchView());
  Register(list);
  return list;
}

// Two message numbers lead to each of the functions 604 to 606. 13664 uses 608, the same query
// that refreshes the bond-out form.
std::optional<std::string> kvxZYHGSearchView::FunctionOf(int64_t msg) {
  switch (msg) {
    case 13660:
    case 50044: return kvxTradeFn(604);
    case 13661:
    case 50047: return kvxTradeFn(605);
    case 13662:
    case 50048: return kvxTradeFn(606);
    case 13664: return kvxTradeFn(608);
    default: return std::nullopt;
  }
}

// A message number without a function leaves reqAction as it was, and that earlier value is
// returned.
std::string kvxZYHGSearchView::GetReqAction(int64_t msg) {
  if (auto f = FunctionOf(msg)) reqAction = *f;
  return reqAction;
}

// Only 50047 and 50048 name the account; 13661 and 13662 use the same functions without it. With
// no login the request stays unchanged, and an empty value is left out rather than sent as an
// empty field.
void kvxZYHGSearchView::AddSearchInfo(ns::Dictionary& request) {
  if (nMsgType != 50047 && nMsgType != 50048) return;
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  if (!login) return;
  if (!login->nsFundAccount().empty()) request.set("fundaccount", login->nsFundAccount());
  const auto& zj = login->ZjAccountInfo();
  if (!zj.nsAccount().empty()) request.set("WTAccount", zj.nsAccount());
  if (!zj.nsAccountType().empty()) request.set("WTAccountType", zj.nsAccountType());
}

// --- screens ---------------------------------------------------------------------------------

void kvxRegisterPledgeRepoScreens() {
  const char* cls = "kvxZYHGTradeView";
  // The factory goes through make, so a form created by name joins the trade channel just like one
  // made directly.
  kvxRegisterClass(cls, "kvxBaseTradeView", [] { return kvxZYHGTradeView::make(); });
  kvxRegisterTradeViewSelectors(cls);
  kvxRegisterClass("kvxZYHGSearchView", "kvxTradeSearchView", [] { return kvxZYHGSearchView::make(); });
}
