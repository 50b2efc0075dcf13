/*
 * Two order forms for negotiated share trades, plus the screen that hosts them and their
 * registration by name. Both forms extend kvxStockBuySellViewNew and change it through overrides:
 * extra fields, a shifted layout, added request fields, their own checks and confirmation text. In
 * the mutual form the user types the counterparty details; in the agreed form they are filled from
 * the offer in dictOption and locked. An order passes from the pre-checks, which also store the
 * values to send, through the confirmation text to kvxAddRequestFields. The host picks a form by
 * message type, creates it on first need and afterwards only resizes it or feeds it new data.
 */
#include "kvxSBTradeHBQRBuySellView.h"
#include "kvxTradeFunctions.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxJYLoginInfo.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "kvxTradeFormCommon.h"
#include "kvxUIButton.h"
#include "kvxMutilScrollView.h"

namespace {

// Shared by both forms, in spite of the name. Whatever differs between them, such as the PriceType
// letter, is added in their kvxAddRequestFields overrides, so a change here reaches both.
kvxOrderFormConfig mutualConfig() {
  kvxOrderFormConfig c;
  c.infoFunction = kvxTradeFn(kvxFnStockInfo);
  c.quoteFunction = kvxTradeFn(kvxFnTradeQuote);
  c.buyMaxFunction = kvxTradeFn(kvxFnStockMaxBuy);
  c.sellMaxFunction = kvxTradeFn(kvxFnStockMaxSell);
  c.orderFunction = kvxTradeFn(kvxFnTransferOrder);
  c.todayOrdersFunction = kvxTradeFn(kvxFnTodayOrders);
  c.noticeOnMaximum = false;
  c.offerShare = false;
  return c;
}

}  // namespace

// The object is owned by a shared_ptr before initForm runs, because the form hands out self() as a
// delegate and needs that ownership to exist.
std::shared_ptr<kvxSBTradeHBQRBuySellView> kvxSBTradeHBQRBuySellView::make() {
  auto form = std::shared_ptr<kvxSBTradeHBQRBuySellView>(new kvxSBTradeHBQRBuySellView());
  form->initForm(mutualConfig());
  return form;
}

// 13016 means buy and any other type means sell. The side is taken only while kvxTradeView is
// null: build() sets the button title from bBuyFlag once, and nothing in this class redraws it, so
// a later type changes nMsgType alone.
void kvxSBTradeHBQRBuySellView::setNMsgType(int64_t type) {
  nMsgType = type;
  if (!kvxTradeView) bBuyFlag = type == 13016;
}

void kvxSBTradeHBQRBuySellView::build() {
  // The base build comes first, since it has to provide kvxTradeView and the controls that are
  // adjusted below.
  kvxStockBuySellViewNew::build();
  auto field = [&](const std::string& tag, const std::string& placeholder) {
    auto f = kvxUITextField::initWithProperty("tag=" + tag + "|keyboardtype=number|placeholder=" + placeholder +
                                              "|maxlen=30|maxaction=1|type=nodot|borderWidth=0|textalignment=center|");
    f->setKvxdelegate(self());
    f->layer()->setBorderWidth(1);
    f->layer()->setBorderColor(kvxThemeBorderColorEditor());
    f->setBackgroundColor(cg::Color::white());
    kvxTradeView->addSubview(f);
    return f;
  };
  pDFGDZH = field("2005", "请输入对方股东账号");
  pYDXH = field("2003", "请输入约定序号");
  pDFXYW = field("2004", "请输入对方席位号");
  // The price type list is hidden but not removed: layoutControls still reads its frame to place
  // the seat field.
  pWTTypeList->setHidden(true);
  pAccountList->setTextAlignment(cg::TextAlignment::Left);
  pButtonOK->kvxSetTitle(bBuyFlag ? "立即买入" : "立即卖出", ui::ControlStateNormal);
  if (auto* l = pButtonOK->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 15));
}

void kvxSBTradeHBQRBuySellView::layoutControls() {
  kvxStockBuySellViewNew::layoutControls();
  // The core's rows one lower: the code goes up, the counterparty fields take the places of
  // the code, the account and the price types, the account moves beside the order button.
  cg::Rect code = pStockCode->frame(), account = pAccountList->frame(), type = pWTTypeList->frame();
  // The gap between rows is measured from the base layout, not fixed. With the code at y 40,
  // height 30, and the account at y 74, the gap is 74 - 40 - 30 = 4, so the code field moves up to
  // 40 - 30 - 4 = 6. All three frames are copied before any control moves, as each one becomes
  // another control's place.
  double h = code.size.height, gap = account.origin.y - code.origin.y - h;
  pStockCode->setFrame(cg::Rect(code.origin.x, code.origin.y - h - gap, code.size.width, h));
  pDFGDZH->setFrame(code);
  pYDXH->setFrame(account);
  pDFXYW->setFrame(type);
  cg::Rect b = pButtonOK->frame();
  // The account takes half the column plus 15 and the button gets the rest after a 4 point space.
  // A column of 200 gives 115 for the account and 81 for the button. Below 38 points the rest
  // would be negative, hence the clamp to zero.
  double w = code.size.width, aw = w / 2 + 15;
  pAccountList->setFrame(cg::Rect(code.origin.x, b.origin.y, aw, b.size.height));
  // The account control is now narrower than the column, so its list width is set separately to
  // the full column width.
  pAccountList->listviewwidth = w;
  pButtonOK->setFrame(cg::Rect(code.origin.x + aw + 4, b.origin.y, std::max(0.0, w - aw - 4), b.size.height));
}

// The stored numbers are cleared along with the fields. Otherwise checkBeforePrice would accept a
// number the user no longer sees, and beginEditText would put it back. The null tests allow a
// clear before build() has made the controls.
void kvxSBTradeHBQRBuySellView::ClearDataWithOutCode() {
  kvxStockBuySellViewNew::ClearDataWithOutCode();
  for (auto& f : {pDFGDZH, pYDXH, pDFXYW})
    if (f) f->setText("");
  nsConferNo.clear();
  nsOppSeatNo.clear();
  if (lbCanUseMoney) lbCanUseMoney->setText("");
}

// Keeps the typed sequence and seat numbers as they change and holds all three counterparty fields
// back from the base handler. The shareholder account has no stored copy; it is read straight from
// its field when the order is checked.
void kvxSBTradeHBQRBuySellView::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (&control == pYDXH.get()) {
    nsConferNo = text;
    return;
  }
  if (&control == pDFXYW.get()) {
    nsOppSeatNo = text;
    return;
  }
  if (&control == pDFGDZH.get()) return;
  kvxStockBuySellViewNew::kvxUIBaseView_textchange(control, text);
}

// When editing ends, a caption is put before the stored number, so 123 shows as 约定序号:123.
// kvxUIBaseView_beginEditText undoes this, and the two must stay paired or the caption would
// become part of the text being edited. An empty value gets no caption, which leaves the
// placeholder visible.
void kvxSBTradeHBQRBuySellView::kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) {
  // The stored values stay bare: only the fields show their captions.
  if (&control == pYDXH.get()) {
    if (!pYDXH->isFirstResponder() && !nsConferNo.empty()) pYDXH->setText("约定序号:" + nsConferNo);
    return;
  }
  if (&control == pDFXYW.get()) {
    if (!pDFXYW->isFirstResponder() && !nsOppSeatNo.empty()) pDFXYW->setText("对方席位号:" + nsOppSeatNo);
    return;
  }
  kvxStockBuySellViewNew::kvxUIBaseView_focuseChanged(control, text);
}

void kvxSBTradeHBQRBuySellView::kvxUIBaseView_beginEditText(ui::View& control, const std::string& text) {
  if (&control == pYDXH.get()) {
    pYDXH->setText(nsConferNo);
    return;
  }
  if (&control == pDFXYW.get()) {
    pDFXYW->setText(nsOppSeatNo);
    return;
  }
  kvxStockBuySellViewNew::kvxUIBaseView_beginEditText(control, text);
}

// Adds this trade kind's fields to a request the base form is preparing. Share requests are left
// untouched, maximum-quantity queries get the price type, and the order itself also gets the
// counterparty values frozen by checkBeforeConfirm.
void kvxSBTradeHBQRBuySellView::kvxAddRequestFields(const std::string& function, ns::Dictionary& request) {
  if (function == config.shareFunction) return;
  request.set("tokentype", "0");
  if (function == config.buyMaxFunction || function == config.sellMaxFunction) request.set("PriceType", "d");
  if (function == config.orderFunction) {
    request.set("PriceType", "d");
    request.set("CONFERNO", conferNo_);
    request.set("OPPOSEATNO", seatNo_);
    request.set("oppclientno", oppClient_);
  }
}

// Reports one missing item at a time, in the order account, sequence number, seat. The last two
// are tested through their stored values because their fields may be showing a caption.
bool kvxSBTradeHBQRBuySellView::checkBeforePrice() {
  const char* missing = pDFGDZH->text().empty() ? "请输入对方股东账号!"
                        : nsConferNo.empty()    ? "请输入约定序号!"
                        : nsOppSeatNo.empty()   ? "请输入对方席位号!"
                                                : nullptr;
  if (missing) kvxShowMessage(missing);
  return !missing;
}

// Copies the three values once, so the confirmation text and the order request use the same data
// even if a field changes in between. It never refuses; the emptiness checks belong to
// checkBeforePrice.
bool kvxSBTradeHBQRBuySellView::checkBeforeConfirm() {
  oppClient_ = pDFGDZH->text();
  conferNo_ = nsConferNo;
  seatNo_ = nsOppSeatNo;
  return true;
}

// Uses the copies from checkBeforeConfirm, not the live fields, so that function has to run first.
// The notice goes after the question and only when there is one.
std::string kvxSBTradeHBQRBuySellView::confirmationText(const kvxOrderConfirmation& c) const {
  // Both sides show their warning line (the sell side's was dropped).
  std::string text = "委托账号:" + c.account + "\r\n股票代码:" + c.code + "\r\n股票名称:" + c.name + "\r\n委托价格:" + c.price +
                     "\r\n委托数量:" + c.volume + "\r\n对方股东账号:" + oppClient_ + "\r\n约定序号:" + conferNo_ +
                     "\r\n对方席位号:" + seatNo_ + "\r\n" + c.warning + "\r\n\r\n确认" + (bBuyFlag ? "买入" : "卖出") +
                     "该股票？";
  if (!c.notice.empty()) text += "\r\n" + c.notice;
  return text;
}

std::string kvxSBTradeHBQRBuySellView::confirmationTitle() const { return kvxFunctionTitle(nMsgType).value_or(""); }

std::vector<std::string> kvxSBTradeHBQRBuySellView::confirmationButtons() const {
  return {bBuyFlag ? "买入" : "卖出", "取消"};
}

std::string kvxSBTradeHBQRBuySellView::pageAddress(bool withdraw) const {
  if (withdraw) return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_gz_withdraw"));
  // The type number is appended directly, with no separator, so the configured address must
  // already end at the point where the number belongs.
  return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_gz_chicang")) + std::to_string(nMsgType);
}

// --- agreed trade ----------------------------------------------------------------------------

namespace {

// Strips the caption from a field's text: 约定序号:123 gives 123. Only the first colon counts, and
// text without one gives an empty string, so a field that was never filled with its caption is
// treated as missing.
std::string afterColon(const std::string& t) {
  size_t p = t.find(':');
  return p == std::string::npos ? std::string() : t.substr(p + 1);
}

}  // namespace

std::shared_ptr<kvxSBTradeQRBuySellView> kvxSBTradeQRBuySellView::make() {
  auto form = std::shared_ptr<kvxSBTradeQRBuySellView>(new kvxSBTradeQRBuySellView());
  form->initForm(mutualConfig());
  return form;
}

// 13012 means buy and any other type means sell. Unlike the mutual form, this one can change side
// after it is built. An unchanged side returns early; before the build applySide does nothing, and
// build() calls it later.
void kvxSBTradeQRBuySellView::setNMsgType(int64_t type) {
  nMsgType = type;
  bool buy = type == 13012;
  if (buy == bBuyFlag) return;
  bBuyFlag = buy;
  // A host re-used with the other direction: the side's title and images follow.
  applySide();
}

// Restyles the controls that depend on the side. Titles and colours are set after setProperty,
// because the property string would otherwise replace them.
void kvxSBTradeQRBuySellView::applySide() {
  if (!kvxTradeView) return;
  cg::Color side = bBuyFlag ? cg::Color::rgb255(228, 57, 60) : cg::Color::rgb255(40, 120, 220);
  // A property string is the control's whole make-up: its tag goes in again, or the button
  // would report no function when tapped.
  pButtonOK->setProperty(
      bBuyFlag ? "tag=6801|type=custom|title=立即买入|font=15|backimage=KVXStockTradeBuy.png|cornerradius=0|"
               : "tag=6801|type=custom|title=立即卖出|font=15|backimage=KVXStockTradeSell.png|cornerradius=0|");
  pButtonOK->kvxSetTitle(bBuyFlag ? "立即买入" : "立即卖出", ui::ControlStateNormal);
  pButtonOK->setBackgroundColor(side);
  pButtonOK->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
  pAmountDel->setProperty(bBuyFlag ? "tag=9000|backimage=KVXNavDelStockTradeEx.png|showsTouchWhenHighlighted=1|"
                                   : "tag=9000|backimage=KVXNavDelStockTrade.png|showsTouchWhenHighlighted=1|");
  pAmountAdd->setProperty(bBuyFlag ? "tag=9001|backimage=KVXNavAddStockTradeEx.png|showsTouchWhenHighlighted=1|"
                                   : "tag=9001|backimage=KVXNavAddStockTrade.png|showsTouchWhenHighlighted=1|");
  for (auto& b : {pAmountDel, pAmountAdd}) {
    b->setBackgroundColor(side);
    b->kvxSetTitle(b == pAmountDel ? "-" : "+", ui::ControlStateNormal);
    b->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
  }
  pAccountList->setProperty(
      std::string("tag=1000|placeholder=选择股东账号|backgroundcolor=233,233,233|dropbtn=1|dropimage=") +
      (bBuyFlag ? "kvxDropAdd.png" : "kvxDropSell.png") +
      "|transform=1|rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1");
}

void kvxSBTradeQRBuySellView::build() {
  kvxStockBuySellViewNew::build();
  auto field = [&](const std::string& tag, const std::string& placeholder) {
    auto f = kvxUITextField::initWithProperty("tag=" + tag + "|keyboardtype=number|placeholder=" + placeholder +
                                              "|maxlen=30|maxaction=1|type=nodot|borderWidth=0|textalignment=center|enabled=0");
    // Both fields are display only. Their text comes from fillOffer, and checkBeforePrice reads it
    // back from there.
    f->setEnabled(false);
    f->layer()->setBorderWidth(1);
    f->layer()->setBorderColor(kvxThemeBorderColorEditor());
    f->setBackgroundColor(cg::Color::white());
    kvxTradeView->addSubview(f);
    return f;
  };
  pYDXH = field("2003", "约定序号");
  pDFXYW = field("2004", "对方席位号");
  pWTTypeList->setHidden(true);
  // The offer's price is fixed.
  pStockPrice->setEnabled(false);
  for (auto& b : {pPriceDel, pPriceAdd}) {
    b->setEnabled(false);
    b->setBackgroundColor(cg::Color::rgb255(150, 150, 150));
  }
  if (auto* l = pButtonOK->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 15));
  applySide();
  // Covers an offer that was assigned to dictOption before the controls existed.
  fillOffer();
}

// Expanded, the account moves into the code's old row and the sequence and seat fields take the
// rows of the account and the price type. Collapsed, only the code field and the pages matter. The
// frames are read after the base layout and before anything is moved, since each serves as a place
// for another control.
void kvxSBTradeQRBuySellView::layoutControls() {
  kvxStockBuySellViewNew::layoutControls();
  cg::Rect code = pStockCode->frame(), account = pAccountList->frame(), type = pWTTypeList->frame();
  double h = code.size.height, gap = account.origin.y - code.origin.y - h;
  cg::Rect top(code.origin.x, code.origin.y - h - gap, code.size.width, h);
  pStockCode->setFrame(top);
  pAccountList->setFrame(code);
  pYDXH->setFrame(account);
  pDFXYW->setFrame(type);
  if (!collapsed_) {
    wudang->setHidden(false);
    pMutilViews->setScrollEnabled(true);
    return;
  }
  // Collapsed: the code field over the full width and the pages right under it.
  cg::Rect b = bounds();
  wudang->setHidden(true);
  pMutilViews->setScrollEnabled(false);
  pStockCode->setFrame(cg::Rect(5, top.origin.y, std::max(0.0, b.size.width - 10), h));
  // The trade view is put at the origin, so the code field's coordinates inside it also hold for
  // the whole form and can be used to place the pages.
  kvxTradeView->setFrame(cg::Rect(0, 0, b.size.width, kvxTradeView->frame().size.height));
  // With the code row at y 6 and height 30, the pages start at 38; in a form 500 high they get
  // 462. They are then raised, because they now overlap the trade view's lower rows.
  double y = top.maxY() + 2;
  pMutilViews->setFrame(cg::Rect(5, y, std::max(0.0, b.size.width - 10), std::max(0.0, b.size.height - y)));
  bringSubviewToFront(pMutilViews.get());
}

// The state is stored even before the build, so the first layout already respects it. After the
// build the form is laid out again at once or within a 0.2 second animation.
void kvxSBTradeQRBuySellView::setCollapsed(bool collapse, bool animated) {
  collapsed_ = collapse;
  if (!kvxTradeView) return;
  // A weak pointer keeps the animation block from extending the form's life, and the block does
  // nothing if the form is gone.
  std::weak_ptr<kvxSBTradeQRBuySellView> weak = std::static_pointer_cast<kvxSBTradeQRBuySellView>(self());
  auto relayout = [weak] {
    if (auto s = weak.lock()) s->layoutControls();
  };
  if (animated) ui::View::animate(0.2, relayout);
  else relayout();
  // Undoes the raising of the pages done by the collapsed layout, so the entry rows are on top
  // again.
  if (!collapse) bringSubviewToFront(kvxTradeView.get()), bringSubviewToFront(wudang.get());
  if (pMutilViews && pMutilViews->getPageViews().size() >= 2) kvxMutilPageViewDidAppear(1);
}

// Writes the offer into the form; a missing key reads as an empty string. Code, price and amount
// are written even when empty, while the sequence and seat numbers are written only when present.
// A caption without a number therefore never appears.
void kvxSBTradeQRBuySellView::fillOffer() {
  if (dictOption.empty() || !kvxTradeView) return;
  auto value = [&](const char* k) {
    const ns::Value* v = dictOption.find(k);
    return v ? v->stringValue() : std::string();
  };
  pStockCode->setText(value("stockcode"));
  pStockPrice->setText(value("price"));
  pStockAmount->setText(value("amount"));
  if (!value("conferno").empty()) pYDXH->setText("约定序号:" + value("conferno"));
  if (!value("oppseatno").empty()) pDFXYW->setText("对方席位号:" + value("oppseatno"));
}

void kvxSBTradeQRBuySellView::ClearDataWithOutCode() {
  // The base clear may change bKeepTradeFlag. The earlier value is put back for a collapsing
  // clear; for one that leaves the form open, the base's result stands.
  bool keep = bKeepTradeFlag;
  kvxStockBuySellViewNew::ClearDataWithOutCode();
  if (!collapseNext_) bKeepTradeFlag = keep;
  if (lbCanUseMoney) lbCanUseMoney->setText("");
  if (pYDXH) pYDXH->setText("");
  if (pDFXYW) pDFXYW->setText("");
  // The price is locked again after each clear, since it belongs to the offer and must not become
  // editable.
  if (pStockPrice) pStockPrice->setEnabled(false);
  setCollapsed(collapseNext_, true);
}

// collapseNext_ tells ClearDataWithOutCode how to leave the form. It holds for this one clear and
// then returns to true, so later clears collapse unless told otherwise.
void kvxSBTradeQRBuySellView::ClearDataCollapsed(bool collapse) {
  collapseNext_ = collapse;
  kvxStockBuySellViewNew::ClearData();
  collapseNext_ = true;
}

// Collapsed, unless an accepted order's answer is clearing it (then it stays open).
void kvxSBTradeQRBuySellView::ClearData() { ClearDataCollapsed(collapseNext_); }

// Opens the form on a given code; five characters or fewer count as no code and just clear it. The
// order matters: the clear empties the offer fields and collapses the form, so the offer is filled
// in afterwards, then the requested code replaces the offer's own, and the form is expanded last.
void kvxSBTradeQRBuySellView::setStockCode(const std::string& code) {
  if (ns::utf16Length(code) <= 5) {
    ClearData();
    return;
  }
  nsMarketNo.clear();
  ClearDataWithOutCode();
  if (!kvxTradeView) return;
  pStockCode->resignFirstResponder();
  fillOffer();
  pStockCode->setText(code);
  CurStockCode = code;
  OnRefreshWithAccountType("", "");
  setCollapsed(false, true);
  // This local config is the application's configuration and hides the form's member of the same
  // name for the rest of the function.
  auto config = KVXCSystermConfig::currentShareClass();
  if (config && config->bBuySellWithTrend() && pMutilViews) kvxMutilPageViewDidAppear(0);
}

// Handles typing in the code field; other controls go to the base. Typing 83000 clears the form
// and CurStockCode. Adding a 1 gives 830001, which differs from the now empty code, so it is
// stored, the form is cleared and the page is reloaded for it.
void kvxSBTradeQRBuySellView::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (&control != pStockCode.get()) {
    kvxStockBuySellViewNew::kvxUIBaseView_textchange(control, text);
    return;
  }
  std::string t = text;
  if (t.empty()) {
    CurStockCode.clear();
    // Emptying the code field leaves the form open, whereas a partial code collapses it.
    ClearDataCollapsed(false);
    return;
  }
  if (ns::utf16Length(t) > 6) {
    t = ns::utf16Substring(t, 0, 6);
    pStockCode->setText(t);
  }
  // Tested after the cut to six characters, so only a bracket among the first six stops the
  // handling here.
  if (t.find('(') != std::string::npos) return;
  if (ns::utf16Length(t) == 6) {
    // Entering the same code again keeps the account and the fields, but the page below is still
    // refreshed.
    if (t != CurStockCode) {
      nsWTAccount.clear();
      nsWTAccountType.clear();
      CurStockCode = t;
      ClearDataWithOutCode();
    }
    ns6Text = t;
  } else {
    nsWTAccount.clear();
    nsWTAccountType.clear();
    CurStockCode.clear();
    ClearDataWithOutCode();
  }
  // A typed code asks nothing of the trade server: the positions page lists its offers.
  if (ns::utf16Length(CurStockCode) == 6) {
    kvxRefreshWeb();
    pStockCode->resignFirstResponder();
  }
}

std::optional<uint64_t> kvxSBTradeQRBuySellView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer,
                                                              int64_t lParam) {
  // An accepted order leaves the form expanded and empty.
  bool order = answer && answer->GetAction() == 178 && answer->GetErrorNo() >= 0;
  // Has to be set before the base handles the answer, because any clearing happens inside that
  // call. It is set back to true afterwards, whether or not a clear took place. A null answer or a
  // negative error number does not count as an accepted order.
  if (order) collapseNext_ = false;
  auto r = kvxStockBuySellViewNew::OnCommNotify(answer, lParam);
  collapseNext_ = true;
  return r;
}

// Same scheme as the mutual form, but with price type c and no counterparty account. The sequence
// number is sent under two keys, CONFERNO and CONFERNUM, so both must stay equal.
void kvxSBTradeQRBuySellView::kvxAddRequestFields(const std::string& function, ns::Dictionary& request) {
  if (function == config.shareFunction) return;
  request.set("tokentype", "0");
  if (function == config.buyMaxFunction || function == config.sellMaxFunction) request.set("PriceType", "c");
  if (function == config.orderFunction) {
    request.set("PriceType", "c");
    request.set("CONFERNO", conferNo_);
    request.set("CONFERNUM", conferNo_);
    request.set("OPPOSEATNO", seatNo_);
  }
}

// Reads the numbers back from the captioned fields and stores them for the confirmation and the
// order. Nothing is stored unless both are present, so a failed check leaves the earlier pair
// unchanged.
bool kvxSBTradeQRBuySellView::checkBeforePrice() {
  std::string confer = afterColon(pYDXH->text()), seat = afterColon(pDFXYW->text());
  if (confer.empty()) {
    kvxShowMessage("约定序号有误，请重新刷新数据!");
    return false;
  }
  if (seat.empty()) {
    kvxShowMessage("对方席位号有误，请重新刷新数据!");
    return false;
  }
  conferNo_ = confer;
  seatNo_ = seat;
  return true;
}

std::string kvxSBTradeQRBuySellView::confirmationText(const kvxOrderConfirmation& c) const {
  // Both sides show their warning line (the sell side's was dropped).
  std::string text = "委托账号:" + c.account + "\r\n股票代码:" + c.code + "\r\n股票名称:" + c.name + "\r\n委托价格:" + c.price +
                     "\r\n委托数量:" + c.volume + "\r\n约定序号:" + conferNo_ + "\r\n对方席位号:" + seatNo_ + "\r\n" +
                     c.warning + "\r\n\r\n确认" + (bBuyFlag ? "买入" : "卖出") + "该股票？";
  if (!c.notice.empty()) text += "\r\n" + c.notice;
  return text;
}

std::string kvxSBTradeQRBuySellView::confirmationTitle() const { return kvxFunctionTitle(nMsgType).value_or(""); }

std::vector<std::string> kvxSBTradeQRBuySellView::confirmationButtons() const {
  return {bBuyFlag ? "买入" : "卖出", "取消"};
}

std::string kvxSBTradeQRBuySellView::pageAddress(bool withdraw) const {
  if (withdraw) return kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_gz_withdraw"));
  std::string url = kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_gz_chicang")) + std::to_string(nMsgType);
  // The code in use wins over the one in the offer. For type 13012 and code 830001 the address
  // ends in 13012&stockcode=830001; with neither code the parameter is left out.
  std::string code = CurStockCode;
  if (code.empty()) {
    const ns::Value* v = dictOption.find("stockcode");
    if (v) code = v->stringValue();
  }
  return code.empty() ? url : url + "&stockcode=" + code;
}

// --- host ------------------------------------------------------------------------------------

void kvxUISBTradeBuySellViewController::feed(kvxStockBuySellViewNew& form, bool always) {
  kvxOrderFormTakeHost(form, *this, CurStockCode, always);
}

// May run repeatedly: the first run with a usable size creates the form, later runs only set its
// frame. Without a base view or a positive size it returns before changing anything.
void kvxUISBTradeBuySellViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  // The type is normalised and stored first, because the title and the choice of form below both
  // read it back.
  setNMsgType(NewerType(nMsgType()));
  std::string title = kvxFunctionTitle(nMsgType()).value_or("");
  if (auto user = kvxJYLoginInfo::GetUserNameAndAccount(0); user && !user->empty()) title += "\\r\\n" + *user;
  onSetKvxTitleView(title, 257);
  cg::Rect frame = kvxOrderHostFormFrame(*this);
  if (IsAgreedType(nMsgType())) {
    if (!pQRBuySellView) {
      pQRBuySellView = kvxSBTradeQRBuySellView::make();
      pQRBuySellView->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
      // The type goes in before the form is framed and added, so its side is known when the
      // controls are built. The offer is assigned early for the same reason: build() fills the
      // fields from it.
      pQRBuySellView->setNMsgType(nMsgType());
      pQRBuySellView->dictOption = dictOption();
      pQRBuySellView->setFrame(frame);
      base->addSubview(pQRBuySellView);
      pQRBuySellView->onSetViewRequest(true);
      feed(*pQRBuySellView, false);
    } else {
      pQRBuySellView->setFrame(frame);
    }
  }
  if (IsMutualType(nMsgType())) {
    if (!pHBQRBuySellView) {
      pHBQRBuySellView = kvxSBTradeHBQRBuySellView::make();
      pHBQRBuySellView->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
      pHBQRBuySellView->setNMsgType(nMsgType());
      pHBQRBuySellView->setFrame(frame);
      base->addSubview(pHBQRBuySellView);
      pHBQRBuySellView->onSetViewRequest(true);
      feed(*pHBQRBuySellView, true);
    } else {
      pHBQRBuySellView->setFrame(frame);
    }
  }
  kvxOrderHostRaiseTitle(*this);
}

// Passes new data to the form that matches the type, or falls back to LoadLayoutView to create it.
// For an agreed trade the offer is replaced before the feed, so that a refill reads the new one.
void kvxUISBTradeBuySellViewController::OnRequestData(int64_t msgType) {
  msgType = NewerType(msgType);
  setNMsgType(msgType);
  if (IsAgreedType(msgType) && pQRBuySellView) {
    pQRBuySellView->dictOption = dictOption();
    feed(*pQRBuySellView, true);
  } else if (IsMutualType(msgType) && pHBQRBuySellView) feed(*pHBQRBuySellView, false);
  else LoadLayoutView();
}

void kvxUISBTradeBuySellViewController::OnToolbarMenuClick(ui::Button& button) {
  // Holds the button for the whole call, so it stays alive even if a handler removes it from the
  // screen.
  auto keep = button.weak_from_this().lock();
  if (pHBQRBuySellView && pHBQRBuySellView->OnToolbarMenuClick(button.tag())) return;
  if (pQRBuySellView && pQRBuySellView->OnToolbarMenuClick(button.tag())) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// Makes the forms and the host available by class name, and the host's setters and request by
// selector. The name strings must match those used by callers.
void kvxRegisterTransferHostScreens() {
  kvxRegisterClass("kvxSBTradeHBQRBuySellView", "kvxStockBuySellViewNew", [] { return kvxSBTradeHBQRBuySellView::make(); });
  kvxRegisterClass("kvxSBTradeQRBuySellView", "kvxStockBuySellViewNew", [] { return kvxSBTradeQRBuySellView::make(); });
  const char* cls = "kvxUISBTradeBuySellViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUISBTradeBuySellViewController>(); });
  // The cast is unchecked. It relies on these selectors being registered under the host's own
  // class name.
  auto host = [](ns::Object& o) -> kvxUISBTradeBuySellViewController& {
    return static_cast<kvxUISBTradeBuySellViewController&>(o);
  };
  kvxRegisterSelector(cls, "setCurStockCode:", [host](ns::Object& o, const ns::Array& a) {
    host(o).CurStockCode = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setBBuyFlag:", [host](ns::Object& o, const ns::Array& a) {
    host(o).bBuyFlag = !a.empty() && a[0].boolValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "OnRequestData:", [host](ns::Object& o, const ns::Array& a) {
    // Without an argument the request repeats for the host's current type; the two setters above
    // fall back to an empty code and to false.
    host(o).OnRequestData(a.empty() ? host(o).nMsgType() : a[0].integerValue());
    return ns::Value();
  });
}
