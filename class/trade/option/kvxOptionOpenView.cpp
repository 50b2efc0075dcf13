/*
 * Runs the order entry form for opening option positions and the screen that hosts it. The user
 * narrows down from underlying to expiry, strike and call or put. Each choice sends a request and
 * clears what depended on the old choice, and the answers come back through OnCommNotify. A single
 * matching contract goes to applyContactRow, which starts the quote; the first quote or its
 * failure then triggers the usable-quantity query. An order is checked, confirmed in a message box
 * and sent from a copy of the fields taken when the box opened. Form controls do not exist until
 * the first non-empty frame is set, so most methods check them for null.
 */
#include "kvxOptionOpenView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxBuyTrendView.h"
#include "kvxHTTPSendData.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOrderDecimal.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxTradeHQObject.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIProgressView.h"
#include "kvxUITextField.h"
#include "kvxUIVCBaseView.h"
#include "kvxUIBaseControlsView.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "ui/Window.h"
#include "kvxPrivate.h"
#include "kvxOptionFormCommon.h"
#include "kvxOrderFormKit.h"
#include "kvxTradeFormCommon.h"

namespace {

// Grey marks a panel cell that has no value, yellow the traded volume, and red the warning line in
// the confirmation box.
const cg::Color kLightGrey = cg::Color::rgb255(170, 170, 170);
const cg::Color kYellow = cg::Color::rgb255(255, 180, 21);
const cg::Color kWarnRed = cg::Color::rgb255(228, 57, 60);

// A drop list with no entries, no text and nothing selected.
void emptyList(kvxUIDroplistView* l) {
  // Callers pass the raw pointer of a control that stays null until build() has run, so clearing
  // an unbuilt form does nothing here.
  if (!l) return;
  l->setAyValue({});
  l->setAyData({});
  l->setText("");
  l->setSelectindex(-1);
}

// Shows the choices `titles` (values `data`) in a drop list; the message `none` where there are none.
void offerChoices(kvxUIDroplistView& l, const std::vector<std::string>& titles, const std::vector<std::string>& data,
                  const char* none) {
  // Where there are no choices the list keeps its old entries and is not opened; callers that want
  // it empty must clear it first.
  if (data.empty()) {
    kvxShowMessage(none);
    return;
  }
  // Titles and data must run in parallel: the selection comes back as an index, and the value sent
  // to the server is looked up in the data by it.
  l.setAyValue(titles);
  l.setAyData(data);
  l.doShowList();
}

double number(const std::string& s) { return ns::textDoubleValue(s); }

// Writes a number with a fixed count of decimals, held between 0 and 10, so a negative count gives
// a whole number. For example 0.00012 with 4 decimals gives "0.0001". Text longer than the buffer
// is cut off rather than written past its end.
std::string formatFixed(double v, int64_t decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", static_cast<int>(std::clamp<int64_t>(decimals, 0, 10)), v);
  return b;
}

// Stepper buttons keep a square size where the bundle has no images to size them.
void squareStepperButtons(kvxAddDelTextView& s) {
  // Before the stepper has been laid out its height is zero, so the row height of 33 that
  // layoutControls uses stands in.
  double h = s.bounds().size.height > 0 ? s.bounds().size.height : 33;
  bool changed = false;
  for (cg::Size* z : {&s.szImageLeft, &s.szImageRight})
    if (z->width <= 0 || z->height <= 0) {
      *z = cg::Size{h, h};
      changed = true;
    }
  // The same frame is set again to prompt a fresh layout, and just when a size was replaced, so
  // steppers with usable images are left alone.
  if (changed) s.setFrame(s.frame());
}

// The two keys are the ones setWTTypeList and selectedOrderCode read back, so a change here must
// be made there too.
ns::Value orderType(const char* title, const char* code) {
  return ns::Value(ns::Dictionary{{"kvxTitle", title}, {"kvxValue", code}});
}

}  // namespace

// --- order types ---------------------------------------------------------------------------

ns::Array kvxOptionOrderTypes::DefaultList() {
  // Stands in from initData until a contract brings its account type. It is the SHACCOUNT list of
  // ListFor with "122" added at the end.
  return {orderType("限价GFD", "130"), orderType("市价IOC剩余即撤", "134"), orderType("市价剩余转限GFD", "132"),
          orderType("限价FOK全成或撤", "131"), orderType("市价FOK全成或撤", "133"), orderType("全额即时市价委托", "122")};
}

// An empty account type gets the same five entries as SHACCOUNT; other types get the seven below.
// Both lists must begin with "130", because setWTTypeList selects entry 0 and then sets up the
// price field for "130".
ns::Array kvxOptionOrderTypes::ListFor(const std::string& accountType) {
  if (!accountType.empty() && !kvxTradeSameText(accountType, "SHACCOUNT"))
    return {orderType("限价GFD", "130"),       orderType("限价FOK全成或撤", "131"), orderType("五档即时成剩撤", "121"),
            orderType("全额成交或撤销", "122"), orderType("本方最优价格", "123"),   orderType("对方最优价格", "124"),
            orderType("即时成交剩撤", "125")};
  return {orderType("限价GFD", "130"), orderType("市价IOC剩余即撤", "134"), orderType("市价剩余转限GFD", "132"),
          orderType("限价FOK全成或撤", "131"), orderType("市价FOK全成或撤", "133")};
}

// Shortens large quantities for the narrow panel cells. 250000000 becomes "2.50亿" and 123456
// becomes "12.35万". The two limits differ: exactly 100000000 is already shortened, while exactly
// 100000 is returned as it came.
std::string kvxOptionAmountText(const std::string& raw) {
  double v = number(raw);
  if (v >= 100000000) return formatFixed(v / 100000000, 2) + "亿";
  if (v > 100000) return formatFixed(v / 10000, 2) + "万";
  return raw;
}

// Turns a quantity key into text: 501 takes half of the usable quantity, 502 a third, 503 a
// quarter, and other keys take all of it. With "10" usable these give 5, 3, 2 and 10. The
// placeholder "--" yields no quantity.
std::optional<std::string> kvxOptionKeyQuantity(int64_t key, const std::string& usable, int64_t dotValidAmount) {
  if (usable == "--") return std::nullopt;
  double u = number(usable);
  double v = key == 501 ? u / 2 : key == 502 ? u / 3 : key == 503 ? u / 4 : u;
  // Here a negative count asks for that many decimals, so a third of 10 with -2 becomes "3.33".
  // With zero or a positive count the fraction is cut off, not rounded, and the result cannot
  // exceed the usable quantity.
  if (dotValidAmount < 0) return formatFixed(v, -dotValidAmount);
  return std::to_string(static_cast<long>(v));
}

// --- life cycle ------------------------------------------------------------------------------

std::shared_ptr<kvxOptionOpenView> kvxOptionOpenView::self() {
  // Works only while a shared_ptr owns the form, so it cannot be used in a constructor or the
  // destructor. That is why the registrations are made in initData.
  return std::static_pointer_cast<kvxOptionOpenView>(shared_from_this());
}

void kvxOptionOpenView::initData() {
  // These four values belong together, and ClearDataWhenSelectPrice puts the same ones back. Four
  // decimals go with a price step of 0.0001, which is also what build() writes on the stepper
  // buttons.
  _fMoveStepPrice = 0.0001;
  _nDotValidPrice = 4;
  _fMoveStepAmount = 1;
  _nDotValidAmount = 0;
  ayWTType = kvxOptionOrderTypes::DefaultList();
  bRequest = true;
  hqObject = kvxTradeHQObject::make();
  // Quote reports reach the form by way of the relay, which is the delegate of the quote object
  // and is pointed back at this form.
  relay_ = std::make_shared<kvxTradeQuoteRelay<kvxOptionOpenView>>("kvxOptionQuoteRelay");
  relay_->form = self();
  hqObject->kvxDelegate = relay_;
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(self());
  // The quote channel's refresh ticks keep the resolved contract's quote fresh.
  if (auto quote = kvxMoblieStockComm::getInstance(1)) quote->addObj(self());
  // Mirrors whether the form is on both channels; onSetViewRequest changes it together with the
  // registrations.
  registered_ = true;
  ayContactData.clear();
}

kvxOptionOpenView::~kvxOptionOpenView() {
  ayWTType.clear();
  ayContactData.clear();
  // The delegate is dropped before the quote object is freed, so nothing that happens during
  // freeing is reported to a form that is being destroyed.
  if (hqObject) {
    hqObject->kvxDelegate.reset();
    hqObject->freeData();
  }
  hqObject.reset();
}

// Must be called before the first setFrame for the type to shape the form, because build() reads
// it for the radio choices and the button title. Later calls still change the button title.
void kvxOptionOpenView::setNMsgType(int64_t type) {
  nMsgType = type;
  // With this flag set, a price picked from the panel or a focus change on the price field may ask
  // for the usable quantity again, since that can depend on the price.
  _bBuyFlag = type == 17610;
  if (pBtnOK) pBtnOK->kvxSetTitle(orderButtonTitle(), ui::ControlStateNormal);
}

std::string kvxOptionOpenView::codeListProperty() const {
  // Eight characters: a contract's code as well as an underlying's six.
  return "tag=1000|placeholder=输入证券代码|keyboardtype=number|maxlen=30|type=listedit|textlen=8|borderwidth=1|"
         "textalignment=center|backgroundcolor=233,233,233|dropbtn=1|dropimage=kvxDropAdd.png|transform=1|cornerradius="
         "0";
}

std::string kvxOptionOpenView::orderButtonTitle() const { return KindTitle(nMsgType); }

// Types other than the three opening kinds get the neutral "确定", so the order button has a title
// whatever type the host passes.
std::string kvxOptionOpenView::KindTitle(int64_t msgType) {
  switch (msgType) {
    case 17610: return "买入开仓";
    case 17612: return "卖出开仓";
    case 17616: return "备兑开仓";
    default: return "确定";
  }
}

// Called as the form comes into view or leaves it. It joins or leaves both channels, and passes
// the same state on to the trend view and the quote object so that they start and stop along with
// the form.
void kvxOptionOpenView::onSetViewRequest(bool request) {
  bRequest = request;
  auto me = self();
  auto trade = kvxMoblieStockComm::getShareInstance();
  auto quote = kvxMoblieStockComm::getInstance(1);
  if (request) {
    if (trade) trade->addObj(me);
    if (quote) quote->addObj(me);
    registered_ = true;
    // Handled as if the current page had just appeared, so its web content is brought up to date
    // when the form comes back.
    kvxMutilPageViewDidAppear(currentPage_);
  } else {
    if (trade) trade->removeObj(me);
    if (quote) quote->removeObj(me);
    registered_ = false;
    // Off the channel the order's answer cannot reach the form: it must not wait for it.
    bOrderOutstanding = false;
  }
  if (pBuyTrendView) pBuyTrendView->onSetViewRequest(request);
  if (hqObject) hqObject->onSetViewRequest(request);
}

// The form has seven gaps, so the value 2 used on a 320 by 480 screen makes it 14 points shorter
// than the usual 4 does.
double kvxOptionOpenView::RowGap() {
  cg::Size s = ui::Screen::mainScreen().bounds().size;
  return (s.width == 320 && s.height == 480) ? 2 : 4;
}

void kvxOptionOpenView::setFrame(const cg::Rect& f) {
  // An empty frame is ignored altogether: the controls are neither built nor laid out with sizes
  // that would come out negative.
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  // kvxTradeView doubles as the mark that build() has run, so the controls are made once and later
  // frames just lay them out again.
  if (!kvxTradeView) build();
  layoutControls();
}

void kvxOptionOpenView::build() {
  // Needs the form to be owned by a shared_ptr, and nMsgType to be set already.
  auto me = self();
  kvxTradeView = kvxUIVCBaseView::init();
  kvxTradeView->setKvxDelegate(me);
  kvxTradeView->setScrollEnabled(false);
  addSubview(kvxTradeView);

  pStockCodeList = kvxUIDroplistView::initWithProperty(codeListProperty());
  pDateListView = kvxUIDroplistView::initWithProperty(
      "tag=2000|placeholder=选择到期日期|backgroundcolor=233,233,233|dropbtn=1|dropimage=kvxDropAdd.png|transform=1|"
      "rect=223,,70,34|textalignment=center|cornerradius=0|borderwidth=1");
  pXQPriceListView = kvxUIDroplistView::initWithProperty(
      "tag=2001|placeholder=选择行权价|dropbtn=1|textalignment=center|cornerradius=0|borderwidth=1|"
      "dropimage=kvxDropAdd.png|transform=1|");
  pContactName = kvxUITextField::initWithProperty(
      "tag=1001|keyboardtype=number|placeholder=合约名称|maxlen=30|maxaction=1|type=nodot|borderWidth=0|"
      "textalignment=center|enabled=0");
  pContactName->layer()->setBorderWidth(1);
  pContactName->layer()->setCornerRadius(0);
  // The order is fixed: index 0 means call and index 1 put, as radioType and selectRadio assume.
  std::vector<std::string> items{"认购|kvx_trade_hold_radio"};
  // Type 17616 offers calls alone. The radio then has a single item, which is why code that wants
  // to select the put first checks the number of items.
  if (nMsgType != 17616) items.push_back("认沽|kvx_trade_hold_radio");
  pGroupType = std::make_shared<kvxGroupRadioView>(cg::Rect(), items, kvxNamedImage("kvx_trade_hold_radio_sel"), 0);
  pGroupType->bNeedChecked = true;
  pGroupType->kvxDelegate = me;
  pWTTypeListView = kvxUIDroplistView::initWithProperty(
      "tag=2002|placeholder=选择委托方式|dropbtn=1|textalignment=center|cornerradius=0|borderwidth=1|"
      "dropimage=kvxDropAdd.png|transform=1|");
  pContactPrice = kvxAddDelTextView::initWithProperty(
      "tag=1010|showlabelunit=1|leftimage=KVXNavDelStockTradeEx.png|rightimage=KVXNavAddStockTradeEx.png|"
      "kvxdotvalue=4|placeholder=委托价格|textalignment=center|labeltextcolor=255,255,255");
  // The text on both stepper buttons must match _fMoveStepPrice; takePriceDecimals updates the two
  // together once a quote gives the decimals.
  pContactPrice->setLabelText(std::string("0.0001"), std::string("0.0001"));
  lbMoneyTips = std::make_shared<kvxTipsInfoView>();
  lbMoneyTips->setFFontSize(13);
  // Stays hidden until setTipsShow has a positive quantity and a usable price to multiply.
  lbMoneyTips->setHidden(true);
  lbMoneyTips->setBackgroundColor(cg::Color::clear());
  lbMoneyTips->setClTextColor(cg::Color::white());
  lbMoneyTips->setBackColor(cg::Color::rgb255(233, 120, 11));
  pContactAmount = kvxAddDelTextView::initWithProperty(
      "tag=1011|showlabelunit=1|leftimage=KVXNavDelStockTradeEx.png|rightimage=KVXNavAddStockTradeEx.png|"
      "kvxdotvalue=4|placeholder=委托数量|textalignment=center|type=noabc&isnumber&stocknum|"
      "labeltextcolor=255,255,255");
  pContactAmount->setLabelText(std::string("1"), std::string("1"));

  for (auto& l : {pStockCodeList, pDateListView, pXQPriceListView, pWTTypeListView}) {
    l->setKvxdelegate(me);
    l->layer()->setBorderColor(kvxThemeBorderColorEditor());
    kvxTradeView->addSubview(l);
  }
  pContactName->setKvxdelegate(me);
  pContactName->layer()->setBorderColor(kvxThemeBorderColorEditor());
  pContactName->setBackgroundColor(cg::Color::white());
  kvxTradeView->addSubview(pContactName);
  kvxTradeView->addSubview(pGroupType);
  for (auto& s : {pContactPrice, pContactAmount}) {
    // Drawn buttons where the bundle has no stepper images.
    for (auto* b : {s->buttonLeft.get(), s->buttonRight.get()})
      if (b) {
        b->setBackgroundColor(kvxThemeHQUpColor());
        b->kvxSetTitle(b == s->buttonLeft.get() ? "-" : "+", ui::ControlStateNormal);
        b->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
        // The sign keeps to the upper part: the step value is written in the lower third, and
        // a centred "+" over the "1" read as one glyph.
        if (b->valuebtn) b->valuebtn->titleEdgeInsets = cg::EdgeInsets(-8, 0, 8, 0);
      }
    s->setKvxdelegate(me);
    s->layer()->setBorderColor(kvxThemeBorderColorEditor());
    // The inner text field reports to the form as well. The edit handlers therefore compare the
    // reporting control with both the stepper and its field.
    if (s->textField) s->textField->setKvxdelegate(me);
    kvxTradeView->addSubview(s);
  }
  kvxTradeView->addSubview(lbMoneyTips);

  // The quote panel.
  pBackView = std::make_shared<ui::View>();
  pBackView->layer()->setBorderWidth(1);
  pBackView->layer()->setBorderColor(kvxThemeBorderColorEditor());
  pBackView->setBackgroundColor(backgroundColor());
  kvxTradeView->addSubview(pBackView);
  wudangView = kvxUIVCBaseView::init();
  wudangView->nXMargin = 0;
  wudangView->nYMargin = 0;
  wudangView->setKvxDelegate(me);
  wudangView->setScrollEnabled(false);
  wudangView->layer()->setBorderWidth(1);
  wudangView->layer()->setBorderColor(kvxThemeBorderColorEditor());
  wudangView->setBackgroundColor(kvxThemeBackgroundColorJY());
  pBackView->addSubview(wudangView);
  balanceBar = std::make_shared<kvxOrderBalanceBar>(3, kvxThemeHQUpColor(), kvxThemeHQDownColor());
  // The closures below are stored in controls that the form owns. A shared pointer in them would
  // form a cycle and the form would never be released, so they hold a weak one.
  std::weak_ptr<kvxOptionOpenView> weak = me;
  pLongPress = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->OnLongPress(g);
  });
  // A tenth of a second is enough for the press to count, so rows lift almost as soon as a finger
  // rests on the book.
  pLongPress->minimumPressDuration = 0.1;
  wudangView->addGestureRecognizer(pLongPress);

  auto limitLabel = [&](const char* text) {
    auto l = std::make_shared<ui::Label>();
    l->setText(text);
    l->setFont(cg::Font::named("HelveticaNeue", 12));
    l->setAdjustsFontSizeToFitWidth(true);
    l->setTextAlignment(cg::TextAlignment::Left);
    l->setTextColor(kvxThemeTextColorLabel());
    l->setBackgroundColor(cg::Color::clear());
    pBackView->addSubview(l);
    return l;
  };
  auto limitButton = [&](int64_t tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    b->setTitle(std::string("--"), ui::ControlStateNormal);
    b->setTitleColor(kLightGrey, ui::ControlStateNormal);
    b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    if (auto* l = b->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 12));
    // The title is read at the moment of the tap, so the price passed on is the one then shown.
    // The raw pointer is valid there because the action belongs to the button itself.
    b->addTarget(b.get(), [weak, tag, raw = b.get()](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnPanelTag(tag, raw->titleForState(ui::ControlStateNormal).value_or(""));
    }, ui::ControlEventTouchUpInside);
    pBackView->addSubview(b);
    return b;
  };
  lbZTTitle = limitLabel("涨停:");
  lbDTTitle = limitLabel("跌停:");
  // These tags are the ones OnPanelTag accepts for the two limit prices, and DealWithBuySell
  // writes the same tags in the book.
  btnZTValue = limitButton(5002);
  btnDTValue = limitButton(5003);

  pBtnOK = kvxUIButton::initWithProperty("tag=5000|type=custom|title=" + orderButtonTitle() +
                                         "|font=18|backimage=KVXStockTradeBuy.png|cornerradius=0|");
  pBtnOK->setBackgroundColor(kvxThemeHQUpColor());
  pBtnOK->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
  pBtnOK->setKvxdelegate(me);
  addSubview(pBtnOK);

  // The pages below.
  bool trend = kvxTradeWithTrend();
  auto made = kvxTradeMakeFormPages(trend);
  kvxOrderTakePages(made, pBuyTrendView, pTradeStock, pTradeWithDraw);
  std::vector<std::shared_ptr<ui::View>> pages = made.all;
  pMutilViews = kvxOrderMakeCarousel(pages, me);
  pMutilViews->setBackgroundColor(cg::Color::clear());
  // Looping is kept for three or more pages; with two, the previous and the next page would be the
  // same one.
  pMutilViews->bLoopScroll = pages.size() > 2;
  addSubview(pMutilViews);
  // Has to agree with the page numbers used elsewhere. With three pages the form starts on page 1,
  // page 0 is shown when the trend is requested and page 2 when the withdrawal page is refreshed.
  // With fewer pages it starts on page 0.
  currentPage_ = pages.size() > 2 ? 1 : 0;
}

void kvxOptionOpenView::layoutControls() {
  cg::Rect b = bounds();
  double W = b.size.width, H = b.size.height, g = RowGap();
  // The left column takes three fifths of the width less 10 for margins; at a width of 320 that is
  // 182.
  double c = W * 3 / 5 - 10;
  // The rows use 256 points and seven gaps, and the other 45 is the height of the order button.
  // With a gap of 4 the amount field ends at 284, the button starts at 289 and this view is 329
  // high. A new row must be added to this sum as well.
  kvxTradeView->setFrame(cg::Rect(b.origin.x, b.origin.y, W, 7 * g + 301));
  cg::Rect container = kvxTradeView->frame();
  pStockCodeList->setFrame(cg::Rect(5, 5, c, 33));
  pDateListView->setFrame(cg::Rect(5, 5 + (33 + g), c, 33));
  pXQPriceListView->setFrame(cg::Rect(5, 5 + 2 * (33 + g), c, 33));
  pContactName->setFrame(cg::Rect(5, 5 + 3 * (33 + g), c, 33));
  double radioY = 5 + 4 * (33 + g);
  pGroupType->setFrame(cg::Rect(5, radioY, c, 20));
  double typeY = radioY + 20 + g;
  pWTTypeListView->setFrame(cg::Rect(5, typeY, c, 33));
  double priceY = typeY + 33 + g;
  pContactPrice->setFrame(cg::Rect(5, priceY, c, 33));
  // The tip lies over the lower part of the price field and ends where the amount field begins, so
  // it takes no row of its own. setTipsShow brings it to the front for that reason.
  lbMoneyTips->setFrame(cg::Rect(5, priceY + 13 + g, c, 20));
  pContactAmount->setFrame(cg::Rect(5, priceY + 33 + g, c, 33));
  // Has to follow the two setFrame calls above, because the button size is taken from the height
  // of the stepper.
  squareStepperButtons(*pContactPrice);
  squareStepperButtons(*pContactAmount);

  double px = W * 3 / 5 + container.origin.x, py = container.origin.y + 5;
  double P = W - (W * 3 / 5 + container.origin.x + 5), Q = container.size.height - 50;
  pBackView->setFrame(cg::Rect(px, py, P, Q));
  // Keeps room under the book for the two limit rows, which need 31 points and two gaps. With a
  // gap of 4 the panel is 279 high, the book gets 238 and the second limit row ends at 277.
  double panelH = Q - (2 * g + 33);
  layOutBook(P, panelH);
  lbZTTitle->setFrame(cg::Rect(6, panelH + 5, 0.21 * P, 9 + 4));
  lbDTTitle->setFrame(cg::Rect(6, panelH + 5 + 2 * g + 9 + 4, 0.21 * P, 9 + 4));
  btnZTValue->setFrame(cg::Rect(0.21 * P + 8, panelH + 5, 0.7 * P, 9 + 4));
  btnDTValue->setFrame(cg::Rect(0.21 * P + 8, panelH + 5 + 2 * g + 9 + 4, 0.7 * P, 9 + 4));

  double okY = py + Q + 5;
  pBtnOK->setFrame(cg::Rect(5, okY, W - 10, 45));
  // The balance bar is placed by the dividing line of the book, which layOutBook has just moved.
  showBuySellAmount();
  double pagesY = okY + 45 + 5;
  // True on the first layout alone. Later frames leave the carousel as it is, so a new layout
  // neither reloads the positions page nor takes the user away from the page being read.
  if (pMutilViews->frame().size.width <= 0) {
    pMutilViews->setFrame(cg::Rect(0, pagesY, W, std::max(0.0, H - pagesY)));
    showPage(currentPage_);
    // Loaded here directly, so the positions page has its content even where the carousel starts
    // on another page.
    if (!isHidden() && pTradeStock) kvxperformSelector(pTradeStock.get(), ns::Value("setWebURL:"), ns::Value(positionsURL()));
  }
}

std::string kvxOptionOpenView::positionsPath() const {
  std::string format = kvxAppHttpString("kvxurl_ggqq_chicang");
  // Used as a format with an empty argument: "%@" disappears.
  auto at = format.find("%@");
  if (at != std::string::npos) format.erase(at, 2);
  return format;
}

std::string kvxOptionOpenView::positionsURL() const {
  // The type number is appended straight after the address, for instance ...17610, so the
  // configured path has to end where that number belongs.
  return kvxlocalHTTPServer::getLocalHttpUrl(positionsPath()) + std::to_string(nMsgType);
}

// --- starting on an underlying ----------------------------------------------------------

std::string kvxOptionOpenView::dateTitle(const std::string& date) const {
  // "20240327" becomes 2024年03月27日. Text shorter than eight characters is returned unchanged, and
  // characters after the eighth are dropped.
  if (ns::utf16Length(date) < 8) return date;
  return ns::utf16Substring(date, 0, 4) + "年" + ns::utf16Substring(date, 4, 2) + "月" + ns::utf16Substring(date, 6, 2) +
         "日";
}

// Starts the form in one of three ways. Without a code it looks up the contract named in
// dictOption. With a code alone it asks for the expiry dates. With a code and dictOption it fills
// in what is known and asks for the next missing step.
void kvxOptionOpenView::setStockCode(const std::string& code) {
  if (code.empty()) {
    ClearData();
    // Set after ClearData, which empties CurContactID. If dictOption names no contract the lookup
    // returns without sending and the form stays empty.
    CurContactID = kvxOptionStartValue(dictOption, "optioncode");
    InquireContactDataWithCode(CurContactID);
    return;
  }
  ClearDataWithOutCode();
  CurStockCode = code;
  if (pStockCodeList) pStockCodeList->setText(code);
  if (dictOption.empty()) {
    OnRefresh();
    return;
  }
  std::string type = kvxOptionStartValue(dictOption, "optiontype");
  // The radio has to be set before the requests below, because they send the option kind read from
  // it. A put is skipped where the form has just the call item.
  if (pGroupType && (kvxTradeSameText(type, "C") || kvxTradeSameText(type, "P"))) {
    int64_t index = kvxTradeSameText(type, "C") ? 0 : 1;
    if (index < static_cast<int64_t>(pGroupType->ayItems.size())) selectRadio(index);
  }
  // This and the contract code are stored after the clearing above, which would otherwise wipe
  // them.
  nsOptionType = type;
  CurContactID = kvxOptionStartValue(dictOption, "optioncode");
  std::string date = kvxOptionStartValue(dictOption, "exercisedate"), strike = kvxOptionStartValue(dictOption, "exerciseprice");
  // The list gets one selected entry, so selectedDate finds the raw date that the contract request
  // needs.
  if (pDateListView && !date.empty()) {
    pDateListView->setAyValue({dateTitle(date)});
    pDateListView->setAyData({date});
    pDateListView->setSelectindex(0);
    pDateListView->setText(dateTitle(date));
  }
  // The strike is set as text with no data behind it; the radio handler falls back on this text
  // when it needs the strike.
  if (pXQPriceListView) pXQPriceListView->setText(strike);
  nsWTAccountType = kvxOptionStartValue(dictOption, "wtaccounttype");
  // Records whether a request really went out. A strike without a date, for example, cannot be
  // asked for, so the count stays 0 and the form falls back to asking for the expiry dates.
  int sent = 0;
  if (!strike.empty()) sent = InquireContactData(strike);
  else if (!date.empty()) sent = InquireContactXQPrice(date);
  if (!sent) OnRefresh();
}

void kvxOptionOpenView::selectRadio(int64_t index) {
  // Index and check marks alike, so that later requests send the matching "optiontype".
  if (!pGroupType) return;
  // The index is taken as it comes: both callers make sure beforehand that the radio has an item
  // for it.
  pGroupType->selectedIndex = index;
  pGroupType->updateStates(index);
}

// --- clearing cascade -------------------------------------------------------------------

void kvxOptionOpenView::ClearData() {
  // Top of the clearing cascade. Code, date and strike each have a method that empties its own
  // list and then calls the one below, so clearing a level also clears what was derived from it.
  CurStockCode.clear();
  CurStockName.clear();
  CurContactID.clear();
  CurContactName.clear();
  if (pStockCodeList) {
    pStockCodeList->setText("");
    pStockCodeList->setAyValue({});
    pStockCodeList->setAyData({});
  }
  ClearDataWithOutCode();
  // With the contract gone the trend on page 0 has nothing to show, so the carousel moves to page
  // 1 where there is one.
  if (pageCount() > 1) showPage(1);
}

// Keeps the underlying's code and clears from the expiry date downwards; its name goes with the
// contract data further down.
void kvxOptionOpenView::ClearDataWithOutCode() {
  emptyList(pDateListView.get());
  ClearDataWhenSelectDate();
}

// Keeps the chosen expiry date and clears from the strike list downwards.
void kvxOptionOpenView::ClearDataWhenSelectDate() {
  emptyList(pXQPriceListView.get());
  ClearDataWhenSelectPrice();
}

// Lowest level of the cascade. The code, the date and the strike stay, while everything that came
// with the contract goes back to its starting value: its codes, account type, unit, quote, order
// types, price and amount.
void kvxOptionOpenView::ClearDataWhenSelectPrice() {
  ayContactData.clear();
  CurContactName.clear();
  CurContactID.clear();
  CurStockName.clear();
  nsWTAccountType.clear();
  nsRemindMsg.clear();
  nsCanUseAmount.clear();
  nsOptionType.clear();
  if (pContactName) pContactName->setText("");
  _nOutOfPriceFlag = 0;
  nsContactUnit = "1";
  // Stops the refresh ticks: RefreshOnMain sends nothing until applyContactRow sets this flag for
  // a new contract.
  _bInquireHQData = false;
  if (pBuyTrendView) {
    pBuyTrendView->onClearData();
    pBuyTrendView->setPStockInfo(nullptr);
  }
  // The totals are zeroed first so that the call below redraws the balance bar without the old
  // contract's quantities.
  _fBuyTotal = _fSellTotal = 0;
  showBuySellAmount();
  _nDotValidPrice = 4;
  _fMoveStepPrice = 0.0001;
  _nDotValidAmount = 0;
  _fMoveStepAmount = 1;
  emptyList(pWTTypeListView.get());
  if (pContactPrice) {
    pContactPrice->setText("", std::nullopt, false);
    pContactPrice->setLabelText(std::string("0.0001"), std::string("0.0001"));
  }
  if (pContactAmount) {
    // Puts back the neutral hint; dealUsable replaces it with the usable quantity, which belonged
    // to the contract now cleared.
    pContactAmount->setText("", std::string("委托数量"), false);
    pContactAmount->setLabelText(std::string("1"), std::string("1"));
  }
  resetPanel();
}

void kvxOptionOpenView::layOutBook(double width, double height) {
  // Ten price rows share the height left by the 15-point dividing line. A height of 238 gives rows
  // of 22.3.
  wudangView->fCellHeight = (height - 15) / 10;
  wudangView->setFrame(cg::Rect(0, 0, width, height));
  // The table is configured on the first pass alone; after that just the frames change and the
  // prices in the rows stay.
  if (wudangView->tablelist.empty()) {
    wudangView->setTableConfig("kvxUIWudangSetting");
    // The form file's price and limit rows outside the ten levels are shown elsewhere.
    for (const char* row : {"KVXLATEST", "KVXLIMIT", "KVXFUNDS", "KVXMAX"}) wudangView->SetImageHidenFlag(row, false);
    wudangView->OnRefreshTableView();
    wudangView->addSubview(balanceBar);
    resetPanel();
  }
  double rowH = wudangView->fCellHeight, y = 0, w = wudangView->bounds().size.width;
  for (int i = 1; i <= 11; ++i) {
    // Steps 1 to 5 are KVXSALE1 to KVXSALE5, step 6 is the dividing line, and steps 7 to 11 are
    // KVXSALE6 to KVXSALE10. A row the table does not have is skipped and takes up no height.
    std::string name = i == 6 ? "KVXLine" : "KVXSALE" + std::to_string(i < 6 ? i : i - 1);
    auto* row = wudangView->getCellWithFlag(name);
    if (!row) continue;
    double h = i == 6 ? 15 : rowH;
    row->setFrame(cg::Rect(0, y, w, h));
    // The configured cell keeps its horizontal place and width; just its height follows the row.
    for (auto& sub : row->subviews()) sub->setFrame(cg::Rect(sub->frame().origin.x, 0, sub->frame().size.width, h));
    y += h;
  }
}

void kvxOptionOpenView::resetPanel() {
  if (wudangView)
    for (int64_t tag = 4998; tag <= 5026; ++tag) setPanelButton(tag, "--", kLightGrey);
  // These two buttons lie outside the book, so the loop over its tags does not reach them.
  for (auto* b : {btnZTValue.get(), btnDTValue.get()})
    if (b) {
      b->setTitle(std::string("--"), ui::ControlStateNormal);
      b->setTitleColor(kLightGrey, ui::ControlStateNormal);
    }
}

void kvxOptionOpenView::setPanelButton(int64_t tag, const std::string& title, const cg::Color& colour) {
  if (wudangView) wudangView->setButtonTitle(title, colour, ui::ControlStateNormal, tag);
}

// Gives an empty text where there is no such title, which OnPanelTag ignores like the
// placeholders.
std::string kvxOptionOpenView::panelTitle(int64_t tag) const {
  if (tag == 5002 && btnZTValue && !wudangView) return btnZTValue->titleForState(ui::ControlStateNormal).value_or("");
  if (!wudangView) return "";
  return wudangView->getButtonTitle(tag, ui::ControlStateNormal).value_or("");
}

// --- five-level panel -------------------------------------------------------------------

void kvxOptionOpenView::DealWithBuySell(kvxNewMSParse& quote) {
  // The answer carries the whole book in one text separated by "|", and the kvxOrderBook constants
  // give the positions in it. An empty text leaves the panel showing the last quote.
  std::string text = kvxTradeField(quote, "buysell");
  if (text.empty()) return;
  auto e = ns::componentsSeparatedByString(text, "|");
  // Guards against a text with fewer parts than expected: a missing position leaves its cell as it
  // was.
  auto at = [&](size_t i) { return i < e.size() ? std::optional<std::string>(e[i]) : std::nullopt; };
  double prev = at(kvxOrderBookPreviousClose) ? number(*at(kvxOrderBookPreviousClose)) : 0;
  cg::Color balance = kvxThemeIsWhite() ? cg::Color::black() : kvxThemeHQBalanceColor();
  auto priceColour = [&](double v) {
    // Without a previous close there is nothing to compare with, so prices stay neutral. With a
    // close of 0.0500, a price of 0.0512 gets the up colour and 0.0488 the down colour.
    if (prev == 0 || v == 0 || v == prev) return balance;
    return v > prev ? kvxThemeHQUpColor() : kvxThemeHQDownColor();
  };
  // The totals are summed afresh from this answer; carrying them over would count the quantities
  // again on each refresh.
  _fBuyTotal = _fSellTotal = 0;
  if (auto v = at(kvxOrderBookVolume)) setPanelButton(4999, kvxOptionAmountText(*v), kYellow);
  for (const auto& c : kvxOrderBookCells()) {
    auto v = at(c.index);
    if (!v) continue;
    if (c.price) {
      setPanelButton(c.tag, *v, priceColour(number(*v)));
    } else {
      // The cell shows the shortened text, but the sum below uses the raw one. A quantity of
      // 123456 is shown as "12.35万" and still counts as 123456.
      setPanelButton(c.tag, kvxOptionAmountText(*v), kvxThemeTextColorLabel());
      (c.bid ? _fBuyTotal : _fSellTotal) += number(*v);
    }
  }
  auto limit = [&](size_t index, int64_t tag, ui::Button* b) {
    auto v = at(index);
    if (!v) return;
    double x = number(*v);
    // A limit price of practically zero means that none was given, so "--" is shown and a tap on
    // it is ignored.
    bool none = x < 0.00001;
    std::string title = none ? "--" : *v;
    cg::Color colour = none ? kLightGrey : priceColour(x);
    // Limit prices are written to the book cell and to the separate button, so both give the same
    // price.
    setPanelButton(tag, title, colour);
    if (b) {
      b->setTitle(title, ui::ControlStateNormal);
      b->setTitleColor(colour, ui::ControlStateNormal);
    }
  };
  limit(kvxOrderBookLimitUp, 5002, btnZTValue.get());
  limit(kvxOrderBookLimitDown, 5003, btnDTValue.get());
  showBuySellAmount();
}

void kvxOptionOpenView::showBuySellAmount() {
  // Called from clearing and layout as well as from quotes, so it may run before the panel exists.
  if (!wudangView || !balanceBar) return;
  if (auto* line = wudangView->getCellWithFlag("KVXLine"))
    balanceBar->show(line->convertRectToView(line->bounds(), wudangView.get()), _fBuyTotal, _fSellTotal);
}

// Rows count from 1 to 10 from the top of the book; a null result means the table has no such row.
ui::View* kvxOptionOpenView::priceRow(int32_t i) const {
  return wudangView ? wudangView->getCellWithFlag("KVXSALE" + std::to_string(i)) : nullptr;
}

// --- money tip --------------------------------------------------------------------------

void kvxOptionOpenView::setTipsShow(const std::string& quantity) {
  // Shows quantity times price times contract unit over the price field for a short while. A
  // quantity of 2 at 0.0512 with a unit of 10000 gives 1024.00. The product is worked out with
  // kvxOrderDecimal rather than with doubles.
  if (!lbMoneyTips) return;
  // The decimals can be negative for prices that move in tens or more, and the sign is dropped
  // here.
  int64_t decimals = std::llabs(_nDotValidPrice);
  std::string priceText = formatFixed(number(pContactPrice ? pContactPrice->GetText() : ""), decimals);
  // A missing or zero unit would make the amount zero, so it is replaced by 1, in the field
  // itself.
  if (number(nsContactUnit) < 0.00001) nsContactUnit = "1";
  kvxOrderDecimal q = kvxOrderNumber(quantity), p = kvxOrderNumber(priceText);
  // Written with one decimal more than the price, so a minimum just below the last price digit is
  // not rounded away.
  kvxOrderDecimal step = kvxOrderNumber(formatFixed(tipMinimumPrice(), std::max<int64_t>(decimals, 0) + 1));
  if (q > kvxOrderDecimal() && p >= step && !p.isZero()) {
    std::string money = q.times(p).times(kvxOrderNumber(nsContactUnit)).text(2);
    // A tip that is already on show keeps its opacity and just changes its text; starting from
    // transparent again would make it flicker with each digit typed.
    if (_nTimerCount < 1) {
      lbMoneyTips->setAlpha(0);
      lbMoneyTips->setHidden(false);
    }
    std::weak_ptr<kvxOptionOpenView> weak = self();
    ui::View::animate(
        0.2,
        [weak, money] {
          auto s = weak.lock();
          if (!s || !s->lbMoneyTips) return;
          s->lbMoneyTips->setAlpha(1);
          if (s->kvxTradeView) s->kvxTradeView->bringSubviewToFront(s->lbMoneyTips.get());
          s->lbMoneyTips->setText(money + "  不含手续费");
        },
        [weak](bool) {
          auto s = weak.lock();
          if (!s) return;
          // Each showing adds one here and starts its own three-second timer, which takes one away
          // again. After three quick changes the first two timers merely count down, and the tip
          // fades three seconds after the last.
          ++s->_nTimerCount;
          gcd::after(std::chrono::seconds(3), gcd::mainQueue(), [weak] {
            if (auto t = weak.lock()) t->OnTimer();
          });
        });
    return;
  }
  // With the count at zero, timers still on their way find nothing to hide.
  _nTimerCount = 0;
  lbMoneyTips->setHidden(true);
}

void kvxOptionOpenView::OnTimer() {
  // Reached by a timer whose tip was already hidden by setTipsShow; the count must not go below
  // zero, or the next tip would be miscounted.
  if (_nTimerCount <= 0) {
    _nTimerCount = 0;
    return;
  }
  // Other timers are still due, so a newer tip is being read and must stay.
  if (--_nTimerCount > 0 || !lbMoneyTips) return;
  std::weak_ptr<kvxOptionOpenView> weak = self();
  ui::View::animate(
      0.5,
      [weak] {
        if (auto s = weak.lock(); s && s->lbMoneyTips) s->lbMoneyTips->setAlpha(0);
      },
      [weak](bool) {
        // The count is checked again because a new tip may have appeared during the half-second
        // fade, and it must not be hidden by the old one's ending.
        if (auto s = weak.lock(); s && s->lbMoneyTips && s->_nTimerCount == 0) s->lbMoneyTips->setHidden(true);
      });
}

// --- paged area -------------------------------------------------------------------------

int64_t kvxOptionOpenView::pageCount() const {
  // Gives 0 before the carousel exists, so the page changes guarded by this count are skipped on
  // an unbuilt form.
  return pMutilViews ? static_cast<int64_t>(pMutilViews->getPageViews().size()) : 0;
}

void kvxOptionOpenView::showPage(int64_t page) { kvxOrderScrollToPage(pMutilViews.get(), page, currentPage_); }

void kvxOptionOpenView::kvxMutilPageViewDidAppear(int64_t page) {
  currentPage_ = page;
  ui::View* v = kvxOrderPageAppeared(pMutilViews.get(), page, pBuyTrendView.get(), true);
  if (!v) return;
  // The withdrawal page gets its own address; other pages that reach this point show the
  // positions.
  kvxOrderLoadPage(*v,
                   v == pTradeWithDraw.get()
                       ? kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_ggqq_withdraw"))
                       : positionsURL(),
                   true);
}

void kvxOptionOpenView::kvxRefreshWeb() {
  // A hidden form is not reloaded; onSetViewRequest loads the page again when the form comes back.
  if (isHidden() || !pTradeStock) return;
  kvxOrderLoadPage(*pTradeStock, positionsURL(), true);
}

void kvxOptionOpenView::kvxRefreshWithDrawData() {
  if (pageCount() > 2) showPage(2);
  if (!pTradeWithDraw) return;
  // A page that already has an address is told by script to reload, while one that was never
  // opened gets its address now.
  auto shown = kvxperformSelector(pTradeWithDraw.get(), ns::Value("nsURL"));
  if (shown && !shown->stringValue().empty())
    kvxperformSelector(pTradeWithDraw.get(), ns::Value("kvxStringByEvaluatingJavaScriptFromString:"),
                       ns::Value("GoBackOnLoad();"));
  else
    kvxperformSelector(pTradeWithDraw.get(), ns::Value("setWebURL:"),
                       ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(kvxAppHttpString("kvxurl_ggqq_withdraw"))));
}

void kvxOptionOpenView::requestTrend() {
  if (!pBuyTrendView) return;
  auto stock = std::make_shared<kvxStockInfo>();
  // The trend is that of the option contract, not of its underlying.
  stock->setStockCode(CurContactID);
  stock->setStockName(CurContactName);
  // The same market number as the "24832" that InqueiredHQData sends, written in hexadecimal.
  stock->setStockType(0x6100);
  pBuyTrendView->setPStockInfo(stock);
  pBuyTrendView->onSetViewRequest(true);
  pBuyTrendView->setStockInfo(stock, true);
}

// --- order types, price and quantity ----------------------------------------------------

void kvxOptionOpenView::setWTTypeList() {
  // The choices depend on the account type, so nsWTAccountType has to be set before this is
  // called.
  ayWTType = kvxOptionOrderTypes::ListFor(nsWTAccountType);
  std::vector<std::string> titles, codes;
  for (const auto& t : ayWTType) {
    const ns::Dictionary* d = t.ifDictionary();
    // An entry of an unexpected kind still takes a place with empty texts. selectedOrderCode uses
    // the list's index on ayWTType, so the two must keep the same positions.
    titles.push_back(d ? kvxOptionText(*d, "kvxTitle") : "");
    codes.push_back(d ? kvxOptionText(*d, "kvxValue") : "");
  }
  if (pWTTypeListView) {
    pWTTypeListView->setAyValue(titles);
    pWTTypeListView->setAyData(codes);
    pWTTypeListView->setSelectindex(0);
    pWTTypeListView->setText(titles.empty() ? "" : titles[0]);
  }
  // Brings the price field in line with entry 0 selected above, which is "130" in both lists.
  chooseOrderType("130");
}

// Gives an empty text while no order type is chosen, as after clearing, when the selected index is
// -1.
std::string kvxOptionOpenView::selectedOrderCode() const {
  if (!pWTTypeListView) return "";
  int64_t i = pWTTypeListView->selectindex();
  if (i < 0 || i >= static_cast<int64_t>(ayWTType.size())) return "";
  const ns::Dictionary* d = ayWTType[static_cast<size_t>(i)].ifDictionary();
  return d ? kvxOptionText(*d, "kvxValue") : "";
}

// With no order type chosen the form counts as a limit order, so the price check still applies.
// chooseOrderType treats an empty code the other way and locks the price field.
bool kvxOptionOpenView::selectedIsLimit() const {
  std::string code = selectedOrderCode();
  return code.empty() || kvxOptionOrderTypes::IsLimit(code);
}

void kvxOptionOpenView::chooseOrderType(const std::string& code) {
  if (!pContactPrice) return;
  if (!code.empty() && kvxOptionOrderTypes::IsLimit(code)) {
    pContactPrice->setEnabled(true);
    // The price is emptied on purpose, since dealQuote fills in the current price just when the
    // field is empty.
    pContactPrice->setText("", std::nullopt, false);
    pContactPrice->setImage("KVXNavDelStockTradeEx.png", "KVXNavAddStockTradeEx.png");
    // New images can bring new button sizes, so the square fallback is applied again after each
    // change of image.
    squareStepperButtons(*pContactPrice);
  } else {
    pContactPrice->setEnabled(false);
    pContactPrice->setImage("KVXNavDelStockTradeEx_NO.png", "KVXNavAddStockTradeEx_NO.png");
    squareStepperButtons(*pContactPrice);
    // This text is more than a label: it keeps the price field from being empty, which
    // OnSendBuySellData would refuse. The order itself is sent with the price "1" in this case.
    pContactPrice->setText("市价委托", std::nullopt, false);
  }
}

// Takes the number of price decimals from the quote. With 3 the step is 0.001 and the buttons read
// "0.001". With -1 the step is 10, the buttons read "10" and the field accepts no decimals.
void kvxOptionOpenView::takePriceDecimals(int64_t m) {
  _nDotValidPrice = m;
  if (m >= 0) {
    _fMoveStepPrice = 1 / std::pow(10.0, static_cast<double>(m));
    std::string unit = formatFixed(_fMoveStepPrice, m);
    if (pContactPrice) {
      pContactPrice->setLabelText(unit, unit);
      pContactPrice->setDotValue(m);
    }
  } else {
    _fMoveStepPrice = std::pow(10.0, static_cast<double>(-m));
    std::string unit = formatFixed(_fMoveStepPrice, 0);
    if (pContactPrice) {
      pContactPrice->setLabelText(unit, unit);
      pContactPrice->setDotValue(0);
    }
  }
}

void kvxOptionOpenView::kvxAddDelTextView_onButtonClick(kvxAddDelTextView& view, kvxUIButton&, int64_t type) {
  kvxUIVCBaseView::OnCloseKeybord(*this);
  if (&view == pContactPrice.get()) {
    double p = number(view.GetText());
    // Type 0 lowers the price by one step and type 1 raises it. For other types the price stays,
    // except that one below a single step becomes zero.
    if (type == 0) p -= _fMoveStepPrice;
    else if (type == 1) p += _fMoveStepPrice;
    else if (p < _fMoveStepPrice) p = 0;
    // Lowering stops at zero, so the field cannot show a negative price.
    if (p <= 0) p = 0;
    // Rounding to the valid decimals removes the small errors of adding steps in binary, so 0.0512
    // plus one step reads 0.0513.
    view.setText(formatFixed(p, std::max<int64_t>(_nDotValidPrice, 0)), std::nullopt, false);
    setTipsShow(pContactAmount ? pContactAmount->GetText() : "");
    if (reAskUsableOnPriceChange()) InquireUseable();
    return;
  }
  if (&view == pContactAmount.get()) {
    // Amounts move in whole numbers and stop at zero. Unlike a price step, a change here does not
    // ask for the usable quantity again.
    int64_t q = ns::textIntegerValue(view.GetText());
    int64_t step = static_cast<int64_t>(_fMoveStepAmount);
    if (type == 0) q = std::max<int64_t>(0, q - step);
    else if (type == 1) q += step;
    view.setText(std::to_string(q), std::nullopt, false);
    setTipsShow(view.GetText());
  }
}

void kvxOptionOpenView::kvxDidKeyboardViewClicked(int64_t key) {
  auto q = kvxOptionKeyQuantity(key, nsCanUseAmount, _nDotValidAmount);
  // With "--" as the usable quantity there is no result, and the amount already typed stays.
  if (!q || !pContactAmount) return;
  pContactAmount->setText(*q, std::nullopt, false);
  setTipsShow(*q);
}

void kvxOptionOpenView::OnButtonClick(kvxUIButton& button) {
  kvxUIVCBaseView::OnCloseKeybord(*this);
  for (auto* l : {pWTTypeListView.get(), pXQPriceListView.get(), pDateListView.get()})
    if (l) l->doHideList();
  // The code from the button's property text has priority; the plain view tag is the fallback for
  // buttons without one.
  int64_t tag = button.kvxtagcode() ? ns::textIntegerValue(*button.kvxtagcode()) : button.tag();
  if (tag == 5000) {
    // One order at a time: the button does nothing while a confirmation is open or an
    // order's answer is outstanding.
    if (kvxOrderSendGate{bIsSending, bOrderOutstanding}.mayOpen()) OnSendBuySellData();
    return;
  }
  OnPanelTag(tag, button.kvxTitleForState(ui::ControlStateNormal));
}

void kvxOptionOpenView::OnPanelTag(int64_t tag, const std::string& title) {
  // Tags 5002 and 5003 are the limit prices and 5004 to 5013 the ten price rows. Other cells of
  // the panel, such as quantities, must not end up in the price field.
  if (!(tag == 4998 || (tag >= 5002 && tag <= 5013))) return;
  std::string code = selectedOrderCode();
  // Just a limit order takes a price, so a tap during a market order must not overwrite the text
  // in the locked field.
  if (ns::utf16Length(code) < 2 || !kvxOptionOrderTypes::IsLimit(code)) return;
  if (title == "-" || title == "--" || title == "-.-" || title.empty()) return;
  if (pContactPrice) pContactPrice->setText(title, std::nullopt, false);
  if (_bBuyFlag && reAskUsableOnPriceChange()) InquireUseable();
}

// Lets the user slide a finger over the book: the row under it is lifted, and letting go takes
// that row's price as a tap would.
void kvxOptionOpenView::OnLongPress(ui::GestureRecognizer& recognizer) {
  if (!wudangView) return;
  if (recognizer.state() != ui::GestureState::Ended) {
    cg::Point p = recognizer.locationInView(wudangView.get());
    int32_t hit = -1;
    for (int32_t i = 1; i <= 10 && hit < 0; ++i)
      if (ui::View* r = priceRow(i); r && r->frame().contains(p)) hit = i;
    // When the finger leaves the rows the last one touched stays selected, and letting go then
    // still takes its price.
    if (hit > 0 && hit != _nCurSelPrice) _nCurSelPrice = hit;
    for (int32_t i = 1; i <= 10; ++i)
      if (ui::View* r = priceRow(i)) kvxOrderBookLift(*r, i == _nCurSelPrice);
    _nPreSelPrice = _nCurSelPrice;
    return;
  }
  for (int32_t i = 1; i <= 10; ++i)
    if (ui::View* r = priceRow(i)) kvxOrderBookLift(*r, false);
  // Row i has its price button at tag i + 5003, so row 3 is read from tag 5006.
  if (_nCurSelPrice > 0) OnPanelTag(_nCurSelPrice + 5003, panelTitle(_nCurSelPrice + 5003));
  // Reset so that a later press which touches no row does not take the price of this one.
  _nCurSelPrice = _nPreSelPrice = -1;
}

// --- requests ---------------------------------------------------------------------------

void kvxOptionOpenView::sendTrade(const std::string& function, ns::Dictionary& request) {
  // Without a trade channel the request is dropped silently, and no answer will follow.
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(function, request, false);
}

// Builds the request number text that lets OnCommNotify recognise the answer. The mark travels
// with it and comes back, which tells the first quote of a contract from the refreshes after it.
std::string kvxOptionOpenView::reqnoText(int32_t n, bool mark) {
  auto r = kvxNewReqno::reqnoWithString(kvxMakeReqno(*this, n));
  if (mark) r->setReqdefOne(kFirstQuoteMark);
  return r->getReqnoValue();
}

// Runs from 1 to 65534 and then starts at 1 again, so 0 does not come up after the first use.
static uint16_t nextCounter(uint16_t n) { return n >= 65534 ? 1 : static_cast<uint16_t>(n + 1); }

std::string kvxOptionOpenView::selectedDate() const {
  if (!pDateListView) return "";
  int64_t i = pDateListView->selectindex();
  const auto& data = pDateListView->ayData();
  // The raw value is preferred. Where nothing is selected the shown title is turned back, so
  // 2024年03月27日 gives "20240327".
  if (data && i >= 0 && i < static_cast<int64_t>(data->size())) return (*data)[static_cast<size_t>(i)];
  std::string t = pDateListView->text();
  for (const char* w : {"年", "月", "日"}) t = ns::replaceOccurrences(t, w, "");
  return t;
}

void kvxOptionOpenView::OnRequestTTypeData() {
  // Uses a fixed request number, so the answer is still accepted after other requests have moved
  // the counters on. Type "1" leads it to dealUnderlyings.
  ns::Dictionary d{{"Reqno", reqnoText(kUnderlyingsReqNo)}, {"type", "1"}, {"MaxCount", "200"}, {"tokentype", "8"},
                   {"StartPos", "0"}};
  sendTrade(kvxTradeFn(kvxFnOptionInfo), d);
}

void kvxOptionOpenView::OnRefresh() {
  // No underlying, no expiry dates to ask for.
  if (CurStockCode.empty()) return;
  // Expiry dates and quotes share this counter. Moving it on means that answers to an earlier
  // request no longer match it.
  _nkvxHqReq = nextCounter(_nkvxHqReq);
  ns::Dictionary d{{"Reqno", reqnoText(_nkvxHqReq)}, {"NewMarketNo", "6100"}, {"StockCode", CurStockCode},
                   {"type", "2"}, {"Maxcount", "1"}, {"tokentype", "8"}};
  sendTrade(kvxTradeFn(kvxFnOptionInfo), d);
}

// Without a radio, or with nothing but the call item, the kind sent is "C".
static std::string radioType(const kvxGroupRadioView* g) { return g && g->selectedIndex == 1 ? "P" : "C"; }

// Asks for the strikes of one expiry date. The result tells whether a request went out, which
// setStockCode uses to choose its fallback.
int kvxOptionOpenView::InquireContactXQPrice(const std::string& date) {
  if (date.empty() || CurStockCode.empty()) return 0;
  ns::Dictionary d{{"Reqno", reqnoText(nextReqNo())}, {"type", "3"}, {"StockCode", CurStockCode},
                   {"optiontype", radioType(pGroupType.get())}, {"MaxCount", "1"}, {"ExerciseDate", date},
                   {"tokentype", "8"}};
  sendTrade(kvxTradeFn(kvxFnOptionInfo), d);
  return 1;
}

int kvxOptionOpenView::InquireContactData(const std::string& strike) {
  // The date is read from the list, so this must be called before the date list is cleared.
  std::string date = selectedDate();
  if (strike.empty() || CurStockCode.empty() || date.empty()) return 0;
  ns::Dictionary d{{"Reqno", reqnoText(nextReqNo())}, {"ExerciseDate", date}, {"StockCode", CurStockCode},
                   {"ExercisePrice", strike}, {"optiontype", radioType(pGroupType.get())}, {"MaxCount", "200"},
                   {"type", "4"}, {"tokentype", "8"}};
  sendTrade(kvxTradeFn(kvxFnOptionInfo), d);
  return 1;
}

void kvxOptionOpenView::InquireContactDataWithCode(const std::string& code) {
  if (code.empty()) return;
  // Asks by contract code alone. An answer whose type is not 1 to 4 goes to dealLookup, which also
  // fills in underlying, date, strike and kind.
  ns::Dictionary d{{"Reqno", reqnoText(nextReqNo())}, {"optionCode", code}, {"tokentype", "8"}};
  sendTrade(kvxTradeFn(kvxFnOptionInfo), d);
}

// Finds the trading account that belongs to an account type in the login data. An empty result
// stands for no login, no account table or no matching type.
std::string kvxOptionOpenView::WTAccountFor(const std::string& accountType) {
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(8);
  if (!login || accountType.empty()) return "";
  const ns::Value* map = kvxObjectForKey(login->dictLoginInfo(), "kvxggqqwtaccount");
  const ns::Dictionary* d = map ? map->ifDictionary() : nullptr;
  if (!d) return "";
  // The keys are compared with kvxTradeSameText, so a direct lookup by key would not be
  // equivalent.
  for (const auto& [k, v] : *d)
    if (kvxTradeSameText(k, accountType)) return v.stringValue();
  return "";
}

void kvxOptionOpenView::fillUsableRequest(ns::Dictionary& d) {
  d.set("optionCode", CurContactID);
  d.set("stockcode", CurStockCode);
  fillUsableTerms(d);
}

void kvxOptionOpenView::fillUsableTerms(ns::Dictionary& d) {
  if (!nsWTAccountType.empty()) {
    std::string account = WTAccountFor(nsWTAccountType);
    // An unknown account is left out of this query while its type is still sent; the order request
    // sets the field even when it is empty.
    if (!account.empty()) d.set("WTAccount", account);
    d.set("WTAccountType", nsWTAccountType);
  }
  d.set("Price", pContactPrice ? pContactPrice->GetText() : "");
  d.set("Direction", orderDirection());
  d.set("entrustprop", selectedOrderCode());
  d.set("octype", orderOCType());
  d.set("coveredflag", coveredFlag());
  d.set("optionType", nsOptionType);
  d.set("tokentype", "8");
}

void kvxOptionOpenView::InquireUseable() {
  int32_t n = nextReqNo();
  if (!pWTTypeListView) return;
  int64_t i = pWTTypeListView->selectindex();
  // The query includes the order type, so nothing is sent while none is chosen, as between
  // clearing and the next contract.
  if (i < 0 || i >= static_cast<int64_t>(ayWTType.size())) return;
  ns::Dictionary d{{"Reqno", reqnoText(n)}};
  fillUsableRequest(d);
  sendTrade(kvxTradeFn(kvxFnOptionUsable), d);
  // Hidden again by dealUsable, or by the error branches of OnCommNotify.
  if (busyRingForUsable()) kvxUIProgressView::showWithMsg("正在处理,请稍候...");
}

void kvxOptionOpenView::InqueiredHQData(bool refresh) {
  // Needs a full contract code of at least eight characters and the flag that applyContactRow
  // sets; after clearing or a failed quote the ticks therefore send nothing.
  if (ns::utf16Length(CurContactID) < 8 || !_bInquireHQData || !hqObject) return;
  _nkvxHqReq = nextCounter(_nkvxHqReq);
  // A first request carries the mark, a refresh does not. The usable quantity is thus asked for
  // once per contract and not on each tick.
  ns::Dictionary d{{"Reqno", reqnoText(_nkvxHqReq, !refresh)}, {"stockcode", CurContactID}, {"NewMarketNo", "24832"},
                   {"BuySell", quoteBuySell()}, {"WTAccountType", nsWTAccountType}};
  hqObject->sendHQData("33", d, 15);
}

std::string kvxOptionOpenView::confirmationText(const std::string& account, const std::string& price,
                                                const std::string& volume, bool limit) const {
  std::string remind = nsRemindMsg.empty() || !showsReminder() ? "" : "\r\n" + nsRemindMsg + "\r\n";
  std::string name = pContactName ? pContactName->text() : "";
  std::string type = pWTTypeListView ? pWTTypeListView->text() : "";
  std::string text;
  // The account line is left out when no account was found, and the price line further down when
  // the order goes at market.
  if (!account.empty()) text += "委托账号:" + account + "\r\n";
  text += "合约代码:" + CurContactID + "\r\n合约名称:" + name + "\r\n委托方式:" + type + "\r\n";
  if (limit) text += "委托价格:" + price + "\r\n";
  text += "委托数量:" + volume + "\r\n" + remind + "\r\n确认进行该委托？";
  return text;
}

void kvxOptionOpenView::fillOrderRequest(ns::Dictionary& d) {
  bool limit = selectedIsLimit();
  d.set("optionCode", CurContactID);
  if (!nsWTAccountType.empty()) {
    d.set("WTAccount", WTAccountFor(nsWTAccountType));
    d.set("WTAccountType", nsWTAccountType);
  }
  // A market order sends "1" here, because the price field then holds a text and not a number.
  d.set("Price", limit ? (pContactPrice ? pContactPrice->GetText() : "") : std::string("1"));
  d.set("volume", pContactAmount ? pContactAmount->GetText() : "");
  d.set("Direction", orderDirection());
  d.set("entrustprop", selectedOrderCode());
  d.set("octype", orderOCType());
  d.set("coveredflag", coveredFlag());
  d.set("tokentype", "8");
}

// Checks the entries one after another and stops at the first that fails, so the user gets one
// message at a time. The confirmation opens after all checks have passed.
void kvxOptionOpenView::OnSendBuySellData() {
  if (!kvxTradeView) return;
  if (CurStockCode.empty()) {
    kvxShowMessage("您好，请输入相关数据!");
    return;
  }
  if (!pWTTypeListView) return;
  int64_t i = pWTTypeListView->selectindex();
  if (i < 0 || i >= static_cast<int64_t>(ayWTType.size())) return;
  std::string price = pContactPrice ? pContactPrice->GetText() : "";
  std::string volume = pContactAmount ? pContactAmount->GetText() : "";
  bool limit = selectedIsLimit();
  if (CurContactID.empty()) {
    kvxShowMessage("请重新选择合约数据!");
    return;
  }
  // A market order passes this check, since chooseOrderType has put its text in the field; the
  // numeric check below is for limit orders alone.
  if (price.empty()) {
    kvxShowMessage("请输入委托价格!");
    return;
  }
  if (limit && number(price) <= 0) {
    kvxShowMessage("请输入有效的委托价格!");
    return;
  }
  // Amounts below one are refused, which also covers text that has no number in it.
  if (volume.empty() || number(volume) < 1) {
    kvxShowMessage("请输入委托数量!");
    return;
  }
  openConfirmation(confirmationText(WTAccountFor(nsWTAccountType), price, volume, limit));
}

std::string kvxOptionOpenView::confirmationWarning() const {
  // The same text is appended to the confirmation and then looked up there to be coloured, so both
  // uses must take it from here.
  return _nOutOfPriceFlag > 0 ? "该合约为严重价外期权" : "";
}

void kvxOptionOpenView::openConfirmation(std::string text) {
  if (!kvxOrderSendGate{bIsSending, bOrderOutstanding}.mayOpen()) return;
  // Marks the confirmation as open, so that another tap on the order button does not open a second
  // box.
  kvxOrderSendGate{bIsSending, bOrderOutstanding}.open();
  const std::string warning = confirmationWarning();
  if (!warning.empty()) text += "\r\n\r\n" + warning;
  // Everything the order sends is taken now: a late answer or a rebuilt list cannot change it.
  ns::Dictionary order;
  fillOrderRequest(order);
  // The box can outlive the form. The closure holds the order by value and the form weakly, so a
  // form that has gone sends nothing.
  std::weak_ptr<kvxOptionOpenView> weak = self();
  auto shown = kvxShowMessageBox(text, kvxFunctionTitle(nMsgType).value_or(""), {"确定", "取消"}, 3,
                                 [weak, order](int64_t index) {
                                   auto s = weak.lock();
                                   if (s && kvxOrderSendGate{s->bIsSending, s->bOrderOutstanding}.confirmed(index))
                                     s->sendCapturedOrder(order);
                                 });
  // Where another kind of message box was shown the warning is still in its text, just without the
  // red colour.
  if (auto box = std::dynamic_pointer_cast<KVXUIMessageBox>(shown); box && !warning.empty()) {
    cg::TextAttributes red;
    red.foregroundColor = kWarnRed;
    red.font = cg::Font::named("HelveticaNeue", 13);
    box->setTextArrtibutes(red, warning);
  }
}

void kvxOptionOpenView::sendCapturedOrder(const ns::Dictionary& order) {
  // Orders have a counter of their own. Quotes and queries sent while the order is under way
  // therefore do not disturb the recognition of its answer.
  nOrderReqNo = nextCounter(nOrderReqNo);
  ns::Dictionary d{{"Reqno", reqnoText(nOrderReqNo)}};
  // The captured fields are copied into a fresh request, so the request number is made at the time
  // of sending and not when the box opened.
  for (const auto& [k, v] : order) d.set(k, v);
  sendTrade(kvxTradeFn(kvxFnOptionOrder), d);
  if (busyRingForOrder()) kvxUIProgressView::showWithMsg("正在处理,请稍候...");
}

// --- answers ----------------------------------------------------------------------------

std::optional<uint64_t> kvxOptionOpenView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  int32_t action = a.GetAction();
  bool isOrder = action == 5404 && a.IsIphoneKey(kvxReceiverKey(), nOrderReqNo);
  // The channel is shared, so an answer counts as this form's own only if it carries one of its
  // request numbers. Orders and queries are numbered separately and can hold equal numbers, so a
  // 5404 answer is not accepted on the query number.
  bool mine = isOrder || a.IsIphoneKey(kvxReceiverKey(), _nkvxHqReq) ||
              (action != 5404 && a.IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) ||
              a.IsIphoneKey(kvxReceiverKey(), kUnderlyingsReqNo);
  if (!mine) return 0;
  // Any answer to the order ends it: placed, refused, or lost with the connection.
  if (isOrder) bOrderOutstanding = false;
  int32_t error = a.GetErrorNo();
  // The session has ended, so this comes before the other errors: the user is signed out and
  // nothing else in the answer is used.
  if (IsExitError(error)) {
    kvxUIProgressView::hidden();
    OnNeedLoginOut();
    kvxShowMessage(a.GetErrorMessage());
    return 1;
  }
  if (error < 0) {
    kvxUIProgressView::hidden();
    if (action == 33) {
      // A failed quote stops further refreshes and shows no message. If it was the first one for
      // the contract, the usable quantity is still asked for, as its success would have done.
      _bInquireHQData = false;
      if (kvxNewReqno::reqnoWithString(a.GetByName("Reqno"))->getReqdefOne() == kFirstQuoteMark) InquireUseable();
      return 1;
    }
    kvxShowMessage(a.GetErrorMessage());
    return 1;
  }
  switch (action) {
    case 5402: dealInfoAnswer(a); return 1;
    case 5406: dealUsable(a); return 1;
    case 33: {
      // A quote for a contract the user has since left would fill the panel with wrong prices, so
      // it is reported as not handled.
      if (!kvxTradeSameText(kvxTradeField(a, "StockCode"), CurContactID)) return 0;
      dealQuote(a);
      return 1;
    }
    case 5404: dealOrder(a); return 1;
    case 20410: dealUnderlyings20410(a); return 1;
    // Actions unknown here go to dealOtherAnswer, whose result decides whether the answer counts
    // as handled.
    default: return dealOtherAnswer(action, a) ? 1 : 0;
  }
}

void kvxOptionOpenView::dealInfoAnswer(kvxNewMSParse& a) {
  // One function serves several questions, and the type field says which of them this answers.
  // Without a known type it is the lookup by contract code.
  std::string type = ns::lowercaseString(kvxTradeField(a, "Type"));
  if (type == "1") dealUnderlyings(a);
  else if (type == "2") dealDates(a);
  else if (type == "3") dealStrikes(a);
  else if (type == "4") dealContract(a);
  else dealLookup(a);
}

bool kvxOptionOpenView::dealOtherAnswer(int32_t, kvxNewMSParse&) { return false; }

void kvxOptionOpenView::dealUnderlyings(kvxNewMSParse& a) {
  // An answer without the grid is treated as one with no rows, which ends in the message for no
  // data.
  auto rows = a.GetArrayByName("Grid2").value_or(kvxNewMSParse::Rows{});
  int64_t nameCol = kvxOptionColumn(a, "STOCKNAMEINDEX"), codeCol = kvxOptionColumn(a, "STOCKCODEINDEX");
  std::vector<std::string> titles, codes;
  // Row 0 is not data, so reading begins at row 1 here and in the other grids below.
  for (size_t r = 1; r < rows.size(); ++r) {
    std::string code = kvxOptionCell(rows[r], codeCol), name = kvxOptionCell(rows[r], nameCol);
    // Skipped before either list grows, so titles and codes keep matching positions.
    if (code.empty()) continue;
    codes.push_back(code);
    titles.push_back(name.empty() ? code : name + "(" + code + ")");
  }
  offerChoices(*pStockCodeList, titles, codes, "暂无相关标的数据!");
}

void kvxOptionOpenView::dealUnderlyings20410(kvxNewMSParse& a) {
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  int64_t codeCol = kvxOptionColumn(a, "StockCodeIndex"), nameCol = kvxOptionColumn(a, "StockNameIndex");
  std::vector<std::string> titles, codes;
  // Takes what follows the first dot, so "12.345678" gives "345678". Without a dot the result is
  // empty: such a code drops the row, and such a name is replaced by the code.
  auto afterDot = [](const std::string& s) {
    auto at = s.find('.');
    return at == std::string::npos ? std::string() : s.substr(at + 1);
  };
  if (codeCol >= 0)
    for (size_t r = 1; r < rows.size(); ++r) {
      std::string code = afterDot(kvxOptionCell(rows[r], codeCol));
      if (code.empty()) continue;
      std::string name = afterDot(kvxOptionCell(rows[r], nameCol));
      codes.push_back(code);
      titles.push_back(name.empty() ? code : name + "(" + code + ")");
    }
  offerChoices(*pStockCodeList, titles, codes, "暂无相关标的数据!");
}

void kvxOptionOpenView::showCodeWithName() {
  // While the user types in the field, writing "code(name)" into it would destroy the entry;
  // kvxUIBaseView_focuseChanged calls this again once the focus has gone.
  if (!pStockCodeList || editingCode_) return;
  pStockCodeList->setText(CurStockName.empty() ? CurStockCode : CurStockCode + "(" + CurStockName + ")");
}

void kvxOptionOpenView::dealDates(kvxNewMSParse& a) {
  auto grid = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  // The answer has two grids: this one describes the underlying and gives its name, and Grid2
  // below holds the dates.
  if (grid.size() > 1) {
    std::string name = kvxOptionCell(grid[1], kvxOptionColumn(a, "StockNameIndex"));
    if (!name.empty()) {
      CurStockName = name;
      showCodeWithName();
    }
  }
  auto rows = a.GetArrayByName("Grid2").value_or(kvxNewMSParse::Rows{});
  std::vector<std::string> titles, dates;
  for (size_t r = 1; r < rows.size(); ++r) {
    std::string d = kvxOptionCell(rows[r], 0);
    if (d.empty()) continue;
    dates.push_back(d);
    titles.push_back(dateTitle(d));
  }
  offerChoices(*pDateListView, titles, dates, "查无该标的合约数据!");
  // An underlying without contracts: the list of those that have some opens under the entry,
  // so the user sees what to type (asked for when the form has none yet).
  if (dates.empty() && pStockCodeList) {
    // The list is opened at once if it already has entries; otherwise they are requested, and the
    // answer opens it.
    if (pStockCodeList->ayValue() && !pStockCodeList->ayValue()->empty()) pStockCodeList->doShowList();
    else OnRequestTTypeData();
  }
}

void kvxOptionOpenView::dealStrikes(kvxNewMSParse& a) {
  auto rows = a.GetArrayByName("Grid2").value_or(kvxNewMSParse::Rows{});
  std::vector<std::string> strikes;
  for (size_t r = 1; r < rows.size(); ++r)
    if (std::string s = kvxOptionCell(rows[r], 0); !s.empty()) strikes.push_back(s);
  // The strike text serves both as the title and as the value sent in the next request.
  offerChoices(*pXQPriceListView, strikes, strikes, "查无记录!");
}

void kvxOptionOpenView::dealContract(kvxNewMSParse& a) {
  // Cleared first so that the account type of an earlier contract does not survive an answer
  // without a usable row.
  nsWTAccountType.clear();
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  // Some columns are known under two names; the second is given as the alternative to the first.
  int64_t code = kvxOptionColumn(a, "OPTIONCODEINDEX", "ContractCodeIndex"), name = kvxOptionColumn(a, "OPTIONNAMEINDEX", "contractnameindex");
  int64_t trade = kvxOptionColumn(a, "WTAccountTypeIndex"), price = kvxOptionColumn(a, "LastPriceIndex");
  int64_t unit = kvxOptionColumn(a, "OPTIONUNITINDEX", "ContractCompanyIndex"), remind = kvxOptionColumn(a, "REMINDMSGINDEX");
  int64_t out = kvxOptionColumn(a, "outofpriceIndex"), stock = kvxOptionColumn(a, "StockNameIndex");
  ayContactData.clear();
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (kvxOptionCell(row, code).empty()) continue;
    std::string u = kvxOptionCell(row, unit);
    // The keys written here are the ones applyContactRow reads. A missing unit is stored as "1",
    // so the money tip does not multiply by nothing.
    ayContactData.push_back(ns::Value(ns::Dictionary{{"kvxOptionContactCode", kvxOptionCell(row, code)},
                                                     {"kvxOptionContactName", kvxOptionCell(row, name)},
                                                     {"kvxOptionContactTrade", kvxOptionCell(row, trade)},
                                                     {"kvxOptionContactPrice", kvxOptionCell(row, price)},
                                                     {"kvxOptionContactUnit", u.empty() ? "1" : u},
                                                     {"kvxOptionStockName", kvxOptionCell(row, stock)},
                                                     {"kvxOptionRemindMsg", kvxOptionCell(row, remind)},
                                                     {"kvxOptionOutofPrice", kvxOptionCell(row, out)}}));
  }
  // The form is filled when exactly one contract matches. The date, strike and kind were chosen by
  // the user already, so they are not taken from the row.
  if (ayContactData.size() == 1) applyContactRow(ayContactData[0].dictionary(), false);
  else if (ayContactData.empty()) kvxShowMessage("查无数据!");
}

void kvxOptionOpenView::dealLookup(kvxNewMSParse& a) {
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  int64_t code = kvxOptionColumn(a, "OPTIONCODEINDEX", "CONTRACTCODEINDEX"), name = kvxOptionColumn(a, "OPTIONNAMEINDEX", "CONTRACTNAMEINDEX");
  int64_t sname = kvxOptionColumn(a, "STOCKNAMEINDEX"), scode = kvxOptionColumn(a, "STOCKCODEINDEX"), type = kvxOptionColumn(a, "OPTIONTYPEINDEX");
  int64_t strike = kvxOptionColumn(a, "EXERCISEPRICEINDEX"), unit = kvxOptionColumn(a, "OPTIONUNITINDEX", "ContractCompanyIndex");
  int64_t trade = kvxOptionColumn(a, "WTACCOUNTTYPEINDEX"), date = kvxOptionColumn(a, "EXERCISEDATEINDEX");
  int64_t remind = kvxOptionColumn(a, "REMINDMSGINDEX"), out = kvxOptionColumn(a, "outofpriceIndex");
  ayContactData.clear();
  ns::Array menu;
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (kvxOptionCell(row, code).empty()) continue;
    std::string u = kvxOptionCell(row, unit);
    // More is stored than in dealContract, because a lookup by code also has to supply the
    // underlying, the date, the strike and the kind.
    ayContactData.push_back(ns::Value(ns::Dictionary{{"kvxOptionContactCode", kvxOptionCell(row, code)},
                                                     {"kvxOptionContactName", kvxOptionCell(row, name)},
                                                     {"kvxOptionContactTrade", kvxOptionCell(row, trade)},
                                                     {"Option_XQPrice", kvxOptionCell(row, strike)},
                                                     {"Option_XQDate", kvxOptionCell(row, date)},
                                                     {"kvxOptionContactUnit", u.empty() ? "1" : u},
                                                     {"kvxOptionStockName", kvxOptionCell(row, sname)},
                                                     {"kvxOptionStockCode", kvxOptionCell(row, scode)},
                                                     {"kvxOPtionContactType", kvxOptionCell(row, type)},
                                                     {"kvxOptionRemindMsg", kvxOptionCell(row, remind)},
                                                     {"kvxOptionOutofPrice", kvxOptionCell(row, out)}}));
    // Added together with the row above, so the index chosen in the menu is also the index of the
    // contract.
    menu.push_back(ns::Value(ns::Dictionary{{"kvxPopMenuTitle", kvxOptionCell(row, name)}}));
  }
  if (ayContactData.size() == 1) {
    applyContactRow(ayContactData[0].dictionary(), true);
  } else if (ayContactData.empty()) {
    kvxShowMessage("查无数据!");
  } else {
    // The menu works on its own copy, because clearing the form while the menu is open empties
    // ayContactData.
    pendingRows_ = ayContactData;
    ui::View* anchorView = pStockCodeList.get();
    cg::Rect anchor = anchorView ? anchorView->convertRectToView(anchorView->bounds(), nullptr) : cg::Rect();
    kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, self(), menu, -1, anchor.size.width, 44, 15);
  }
}

void kvxOptionOpenView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index, const ns::Value&) {
  // A choice among several contracts fills the form as a single answer row does.
  if (index < 0 || index >= static_cast<int64_t>(pendingRows_.size())) return;
  // Copied out before the pending rows are cleared, since the row would go with them. A second
  // report for the same menu then finds no rows and is ignored.
  ns::Dictionary row = pendingRows_[static_cast<size_t>(index)].dictionary();
  pendingRows_.clear();
  ayContactData = ns::Array{ns::Value(row)};
  applyContactRow(row, true);
}

// Makes a row the current contract and starts everything that hangs on it: order types, quote and
// trend. byCode is true when the user gave just the contract code, so the underlying, date, strike
// and kind are filled in from the row too.
void kvxOptionOpenView::applyContactRow(const ns::Dictionary& row, bool byCode) {
  std::string stockName = kvxOptionText(row, "kvxOptionStockName");
  // The underlying's code is replaced just when its name came along, so a row without a name
  // leaves the code as it was.
  if (byCode && !stockName.empty()) CurStockCode = kvxOptionText(row, "kvxOptionStockCode");
  if (!stockName.empty()) {
    CurStockName = stockName;
    showCodeWithName();
  }
  CurContactName = kvxOptionText(row, "kvxOptionContactName");
  if (pContactName) pContactName->setText(CurContactName);
  CurContactID = kvxOptionText(row, "kvxOptionContactCode");
  nsWTAccountType = kvxOptionText(row, "kvxOptionContactTrade");
  nsContactUnit = kvxOptionText(row, "kvxOptionContactUnit");
  if (nsContactUnit.empty()) nsContactUnit = "1";
  nsRemindMsg = kvxOptionText(row, "kvxOptionRemindMsg");
  _nOutOfPriceFlag = static_cast<int32_t>(ns::textIntegerValue(kvxOptionText(row, "kvxOptionOutofPrice")));
  if (byCode) {
    std::string date = kvxOptionText(row, "Option_XQDate");
    if (pDateListView) {
      // One selected entry is enough for selectedDate, so changing between call and put works
      // after a lookup by code as well.
      pDateListView->setAyValue({dateTitle(date)});
      pDateListView->setAyData({date});
      pDateListView->setSelectindex(0);
      pDateListView->setText(dateTitle(date));
    }
    if (pXQPriceListView) pXQPriceListView->setText(kvxOptionText(row, "Option_XQPrice"));
    bool put = kvxTradeSameText(kvxOptionText(row, "kvxOPtionContactType"), "P");
    // A put is not selected where the form offers calls alone, as the radio then has no second
    // item.
    if (pGroupType && (!put || pGroupType->ayItems.size() > 1)) selectRadio(put ? 1 : 0);
  }
  // Comes after the account type, which decides the list, and before the quote, whose answer asks
  // for the usable quantity and needs an order type selected by then.
  setWTTypeList();
  // Must be set before the call below, which otherwise returns without sending.
  _bInquireHQData = true;
  InqueiredHQData(false);
  if (pageCount() > 1) showPage(0);
  requestTrend();
}

void kvxOptionOpenView::dealUsable(kvxNewMSParse& a) {
  kvxUIProgressView::hidden();
  nsCanUseAmount = kvxTradeField(a, "ANSWERNO");
  // An empty answer is shown as zero usable, and the quantity keys then work from zero as well.
  if (nsCanUseAmount.empty()) nsCanUseAmount = "0";
  // The amount already typed is written back unchanged; just the hint text shows the new usable
  // quantity.
  if (pContactAmount) pContactAmount->setText(pContactAmount->GetText(), "可用数量:" + nsCanUseAmount, false);
}

void kvxOptionOpenView::dealQuote(kvxNewMSParse& a) {
  std::string title = kvxTradeField(a, "Title");
  if (!title.empty()) {
    CurContactName = title;
    if (pContactName) pContactName->setText(title);
  }
  std::string volume = kvxTradeField(a, "Volume");
  // In this answer the field named Volume holds the number of price decimals: "4" sets a step of
  // 0.0001. An empty field keeps the current step.
  if (!volume.empty()) takePriceDecimals(ns::textIntegerValue(volume));
  // The price is read from ContactID first and from Price where that is empty.
  std::string price = kvxTradeField(a, "ContactID");
  if (price.empty()) price = kvxTradeField(a, "Price");
  bool editing = pContactPrice && pContactPrice->isFirstResponder();
  // Fills the price into an empty limit field alone, and not while the user is in it. Later
  // refreshes therefore do not replace a price that was typed or picked.
  if (selectedIsLimit() && pContactPrice && pContactPrice->GetText().empty() && !editing)
    pContactPrice->setText(price, std::nullopt, false);
  DealWithBuySell(a);
  // The first quote leads on to the usable quantity, now that the price field has a value to send
  // with that query.
  if (kvxNewReqno::reqnoWithString(a.GetByName("Reqno"))->getReqdefOne() == kFirstQuoteMark) InquireUseable();
}

// Negative error numbers are dealt with earlier in OnCommNotify, so a refused order keeps the
// entries for another try. Here the order was answered without such an error and the form is
// cleared.
void kvxOptionOpenView::dealOrder(kvxNewMSParse& a) {
  kvxUIProgressView::hidden();
  std::string message = a.GetErrorMessage();
  if (!message.empty()) kvxShowMessage(message);
  afterOrderAnswer();
}

void kvxOptionOpenView::afterOrderAnswer() {
  ClearData();
  std::weak_ptr<kvxOptionOpenView> weak = self();
  // The web pages are reloaded a second after the answer and not at once. Three pages lead to the
  // withdrawal page, fewer to a reload of the positions.
  gcd::after(std::chrono::seconds(1), gcd::mainQueue(), [weak] {
    auto s = weak.lock();
    if (!s) return;
    if (s->pageCount() < 3) s->kvxRefreshWeb();
    else s->kvxRefreshWithDrawData();
  });
}

std::optional<uint64_t> kvxOptionOpenView::OnRequestData(uint64_t wParam, uint64_t) {
  // The tick may come on the channel's queue while the form goes: only a weak hand-over.
  std::weak_ptr<ns::Object> weak = weak_from_this();
  // The cast and the refresh run on the main queue, and the caller gets its result before they
  // have happened. If the form has gone by then, nothing is done.
  gcd::async(gcd::mainQueue(), [weak, wParam] {
    if (auto s = std::dynamic_pointer_cast<kvxOptionOpenView>(weak.lock())) s->RefreshOnMain(wParam);
  });
  return 1;
}

uint64_t kvxOptionOpenView::RefreshOnMain(uint64_t wParam) {
  if (!_bInquireHQData) return 1;
  // Just the lowest bit of the tick counts: 3 asks for a new quote, 2 does not.
  if (!(wParam & 1)) return 0;
  InqueiredHQData(true);
  return 1;
}

void kvxOptionOpenView::QuoteFailed(const ns::Dictionary& request) {
  // Does for a request that failed in the quote object what OnCommNotify does for an error answer:
  // refreshing stops, and a marked first request still leads to the usable quantity.
  _bInquireHQData = false;
  const ns::Value* r = request.find("Reqno");
  auto reqno = kvxNewReqno::reqnoWithString(r ? std::optional<std::string>(r->stringValue()) : std::nullopt);
  if (reqno->getReqdefOne() == kFirstQuoteMark) InquireUseable();
}

// --- control reports --------------------------------------------------------------------

void kvxOptionOpenView::kvxUIBaseView_beginEditText(ui::View& control, const std::string&) {
  for (auto* l : {pDateListView.get(), pXQPriceListView.get(), pWTTypeListView.get()})
    if (l) l->doHideList();
  if (pStockCodeList && (&control == pStockCodeList.get() || &control == pStockCodeList->textfield.get())) {
    // From here until the focus leaves, showCodeWithName keeps its hands off the field. The line
    // below shows the bare code, so the user does not have to edit around the name in brackets.
    editingCode_ = true;
    pStockCodeList->setText(CurStockCode);
  }
}

void kvxOptionOpenView::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (pContactAmount && (&control == pContactAmount.get() || &control == pContactAmount->textField.get())) {
    // Takes the text from the report, which is the amount as just typed.
    setTipsShow(text);
    return;
  }
  if (pContactPrice && (&control == pContactPrice.get() || &control == pContactPrice->textField.get())) {
    setTipsShow(pContactAmount ? pContactAmount->GetText() : "");
    return;
  }
  // What remains concerns the code field alone; text changes in other controls are ignored.
  if (!pStockCodeList || !(&control == pStockCodeList.get() || &control == pStockCodeList->textfield.get())) return;
  // Eight digits are a contract's code, not an underlying's: the contract is looked up by it,
  // which brings its underlying, expiry, strike and kind.
  if (ns::utf16Length(text) == 8 &&
      std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    // A repeated report of the same code does not clear the form or ask again.
    if (text != CurContactID) {
      CurStockCode.clear();
      ClearDataWithOutCode();
      // Set after the clearing, which empties it. With it set, the repeated report above is
      // recognised and the quote answer can be matched.
      CurContactID = text;
      InquireContactDataWithCode(text);
    }
    return;
  }
  // Six digits on their way to a contract's code (they begin 1000 or 9000) are no underlying:
  // nothing is asked until the code is whole.
  const bool contractPrefix = text.rfind("1000", 0) == 0 || text.rfind("9000", 0) == 0;
  if (text.empty()) {
    CurStockCode.clear();
    ClearData();
  } else if (ns::utf16Length(text) != 6 || contractPrefix) {
    // An unfinished code must not stay behind as the underlying, so requests that need one are
    // held back until six characters are there.
    CurStockCode.clear();
    ClearDataWithOutCode();
  } else if (text != CurStockCode) {
    CurStockCode = text;
    ClearDataWithOutCode();
  }
  // The branches above leave a six-character code just for a complete underlying. An unchanged
  // code asks for the expiry dates again without clearing the form.
  if (ns::utf16Length(CurStockCode) == 6) OnRefresh();
}

void kvxOptionOpenView::kvxUIBaseView_focuseChanged(ui::View& control, const std::string&) {
  if (pStockCodeList && (&control == pStockCodeList.get() || &control == pStockCodeList->textfield.get())) {
    // The state is read from the field itself, because this report is made for gaining and losing
    // the focus alike.
    bool focused = pStockCodeList->textfield && pStockCodeList->textfield->isFirstResponder();
    editingCode_ = focused;
    if (!focused) showCodeWithName();
    return;
  }
  // The price can limit how many contracts can be bought, so the usable quantity is asked for
  // again when the focus on the price changes. For types other than 17610 this is skipped.
  if (pContactPrice && (&control == pContactPrice.get() || &control == pContactPrice->textField.get()) && _bBuyFlag &&
      reAskUsableOnPriceChange())
    InquireUseable();
}

void kvxOptionOpenView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  // An index outside the data gives an empty text, and the request methods send nothing for that.
  auto dataAt = [&](int64_t i) {
    const auto& d = list.ayData();
    return d && i >= 0 && i < static_cast<int64_t>(d->size()) ? (*d)[static_cast<size_t>(i)] : std::string();
  };
  if (&list == pStockCodeList.get()) {
    setStockCode(dataAt(index));
  } else if (&list == pDateListView.get()) {
    // The request is sent before the clearing, which removes the strikes and the contract of the
    // old date. The date list itself stays, so the choice remains visible.
    InquireContactXQPrice(dataAt(index));
    ClearDataWhenSelectDate();
  } else if (&list == pXQPriceListView.get()) {
    // The chosen strike and date stay after the clearing, so the answer fits what the form shows.
    InquireContactData(dataAt(index));
    ClearDataWhenSelectPrice();
  } else if (&list == pWTTypeListView.get()) {
    chooseOrderType(dataAt(index));
  }
}

void kvxOptionOpenView::kvxDroplistViewGetData(kvxUIDroplistView& list) {
  // A list that already has entries opens with those; just an empty one asks the server, and for
  // dates and strikes only if the choice above it has been made.
  bool empty = !list.ayValue() || list.ayValue()->empty();
  if (!empty) return;
  if (&list == pStockCodeList.get()) OnRequestTTypeData();
  else if (&list == pDateListView.get()) OnRefresh();
  else if (&list == pXQPriceListView.get()) InquireContactXQPrice(selectedDate());
}

std::optional<cg::Point> kvxOptionOpenView::kvxDroplistView_point(kvxUIDroplistView& list, cg::Point) {
  // Below the field, in the form's coordinates (the list lies over the form).
  cg::Point o{0, list.bounds().size.height};
  // Climbs from the field to the form and adds up the origins, taking off each parent's bounds
  // origin so that scrolled parents count correctly. With a gap of 4 the date field lies at 42 and
  // is 33 high, so its list opens at 75.
  for (std::shared_ptr<ui::View> v = std::static_pointer_cast<ui::View>(list.shared_from_this()); v && v.get() != this;) {
    auto sup = v->superview();
    o.x += v->frame().origin.x - (sup ? sup->bounds().origin.x : 0);
    o.y += v->frame().origin.y - (sup ? sup->bounds().origin.y : 0);
    v = sup;
  }
  return o;
}

std::optional<bool> kvxOptionOpenView::kvxDroplistView_showlistview(kvxUIDroplistView& list,
                                                                    const std::shared_ptr<ui::View>& listView) {
  // Open lists lie over the form below their field, above the rows, the panel and the pages.
  if (!listView) return std::nullopt;
  cg::Point o = *kvxDroplistView_point(list, cg::Point{});
  cg::Rect f = listView->frame();
  // The list is at least as wide as its field, and may be wider if it was made so.
  listView->setFrame(cg::Rect(o.x, o.y, std::max(f.size.width, list.bounds().size.width), f.size.height));
  // The list becomes a child of the form itself, because inside the small form view it would lie
  // under the pages or be cut off by them.
  addSubview(listView);
  bringSubviewToFront(listView.get());
  list.nShowSuper = true;
  return true;
}

void kvxOptionOpenView::kvxGroupRadioView_selectAtIndex(kvxGroupRadioView&, int64_t, bool) {
  std::string strike;
  if (pXQPriceListView) {
    int64_t i = pXQPriceListView->selectindex();
    const auto& d = pXQPriceListView->ayData();
    // A strike chosen from the list has data behind it; one filled in from a contract or a start
    // value exists as text alone, so the text is the fallback.
    if (d && i >= 0 && i < static_cast<int64_t>(d->size())) strike = (*d)[static_cast<size_t>(i)];
    else strike = pXQPriceListView->text();
  }
  // Asks for the contract with the same date and strike but the other kind, then clears the old
  // contract's data. The radio already holds the new kind when the request reads it.
  InquireContactData(strike);
  ClearDataWhenSelectPrice();
}

// --- the screen -------------------------------------------------------------------------

std::shared_ptr<kvxOptionOpenView> kvxOptionOpenViewController::makeForm() const {
  return kvxOptionOpenView::make();
}

std::string kvxOptionOpenViewController::formStockCode() const { return kvxOptionStartValue(dictOption(), "stockcode"); }

void kvxOptionOpenViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

// May run more than once: the first pass with a usable size makes the form, and later ones just
// renew the title and the frames.
void kvxOptionOpenViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  bool made = !kvxOpenView;
  if (made) {
    kvxOpenView = makeForm();
    // Type and start values are set before the form gets its frame, because that first frame
    // triggers build(), which depends on the type.
    kvxOpenView->setNMsgType(nMsgType());
    kvxOpenView->dictOption = dictOption();
  }
  std::string title = nsTitle().empty() ? kvxFunctionTitle(nMsgType()).value_or("") : nsTitle();
  if (title.empty()) title = fallbackTitle();
  // The separator is written out as backslash letters and is not a real line break in this string.
  if (auto user = kvxJYLoginInfo::GetUserNameAndAccount(8); user && !user->empty()) title += "\\r\\n" + *user;
  onSetKvxTitleView(title, 1);
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  cg::Rect body(bounds.origin.x, bounds.origin.y + titleH, bounds.size.width, bounds.size.height - titleH);
  if (made) {
    base->addSubview(kvxOpenView);
    kvxOpenView->setFrame(body);
    // Comes after setFrame, so the controls exist and can show the start values. Start values have
    // priority over a stock code that was set beforehand.
    if (!dictOption().empty()) kvxOpenView->setStockCode(formStockCode());
    else if (startsOnCurStockCode() && !CurStockCode.empty()) kvxOpenView->setStockCode(CurStockCode);
  } else {
    kvxOpenView->setFrame(body);
  }
  // Keeps the title above the form, whose open lists and pages could otherwise cover it.
  if (auto t = kvxTitleView()) base->bringSubviewToFront(t.get());
}

void kvxOptionOpenViewController::onRequestData() {
  // Without a code or before the form has been made there is nothing to start; LoadLayoutView
  // picks up the values when it makes the form.
  if (CurStockCode.empty() || !kvxOpenView) return;
  kvxOpenView->setNMsgType(nMsgType());
  kvxOpenView->dictOption = dictOption();
  kvxOpenView->setStockCode(CurStockCode);
}

// --- registration -----------------------------------------------------------------------

void kvxRegisterOptionHostSelectors(const char* cls) {
  // cls must name kvxOptionOpenViewController or a class derived from it, because the casts below
  // are unchecked. A host sets the code through this selector first and then calls onRequestData,
  // which reads it.
  kvxRegisterSelector(cls, "setCurStockCode:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxOptionOpenViewController&>(o).CurStockCode = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "onRequestData", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxOptionOpenViewController&>(o).onRequestData();
    return ns::Value();
  });
}

// Makes the form and its screen available by name, so other code can create and call them without
// knowing the types. It has to run before such a lookup by name.
void kvxRegisterOptionOrderForms() {
  const char* form = "kvxOptionOpenView";
  kvxRegisterClass(form, "kvxBaseTradeView", [] { return kvxOptionOpenView::make(); });
  kvxRegisterSelector(form, "kvxDidKeyboardViewClicked:", [](ns::Object& o, const ns::Array& a) {
    // A call without an argument counts as key 0, which kvxOptionKeyQuantity treats as the whole
    // usable quantity.
    static_cast<kvxOptionOpenView&>(o).kvxDidKeyboardViewClicked(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector(form, "ClearData", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxOptionOpenView&>(o).ClearData();
    return ns::Value();
  });
  kvxRegisterSelector(form, "onSetViewRequest:", [](ns::Object& o, const ns::Array& a) {
    // A missing argument counts as false and takes the form off its channels.
    static_cast<kvxOptionOpenView&>(o).onSetViewRequest(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  const char* cls = "kvxOptionOpenViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxOptionOpenViewController>(); });
  kvxRegisterOptionHostSelectors(cls);
}
