#pragma once
// The option order form and the base of the option form family (quick order, close from a
// position, exercise). One class serves opening orders: 17610 buy to open, 17612 sell to
// open, 17616 covered open. The user walks underlying → expiry → strike → call or put; each
// answer fills the next list; one resolved contract brings its order types, quote, five-level
// panel, usable quantity and trend. Orders go out from the confirmation box only.
//
// Promises: main queue only; the channels' refresh ticks (any queue) hop to the main queue.
// Timers (money tip, after-order refresh) run on the dispatch clock. Three request counters:
// the quote counter (expiry dates, quote), the form counter (lists, usable quantity) and the
// order counter, so no later request can drop an order's answer. The order sent is exactly the
// one the box showed: every 5404 field is captured when the box opens.
//
// Specialisations override the hooks marked "hook" and keep the rest:
//
//   class kvxOptionCloseView : public kvxOptionOpenView {
//     std::string orderButtonTitle() const override { return "买入平仓"; }
//     void fillUsableRequest(ns::Dictionary& d) override { ...; d.set("octype", "C"); }
//   };
//   auto form = kvxOptionOpenView::make<kvxOptionCloseView>();
//   form->setNMsgType(17611);
//   host->addSubview(form);
//   form->setFrame(bounds);   // controls made on the first frame
//   form->setStockCode("510001");
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"
#include "kvxGroupRadioView.h"
#include "kvxMutilScrollView.h"
#include "kvxPopMenuListView.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxAddDelTextView.h"
#include "ui/Gesture.h"

class kvxTradeHQObject;
class kvxUITextField;
class kvxUIDroplistView;
class kvxUIButton;
class kvxTipsInfoView;
class kvxBuyTrendView;
class kvxOrderBalanceBar;
class kvxUIVCBaseView;
template <class Form>
class kvxTradeQuoteRelay;
namespace ui {
class Button;
class Label;
}

// An order type: {"kvxTitle": text, "kvxValue": code}.
struct kvxOptionOrderTypes {
  // The default list (130, 134, 132, 131, 133, 122 "全额即时市价委托").
  static ns::Array DefaultList();
  // The list for an exchange account type: empty or "SHACCOUNT" (any case) five types,
  // every other seven.
  static ns::Array ListFor(const std::string& accountType);
  static bool IsLimit(const std::string& code) { return code == "130" || code == "131"; }
};

// The amount format of the panel: above 100,000 in "万", from 100,000,000 in "亿", two decimals.
std::string kvxOptionAmountText(const std::string& raw);
// The quantity a shortcut key (500 all, 501 half, 502 third, 503 quarter) writes; nullopt
// while the usable quantity is "--".
std::optional<std::string> kvxOptionKeyQuantity(int64_t key, const std::string& usable, int64_t dotValidAmount);

class kvxOptionOpenView : public kvxBaseTradeView,
                          public kvxUIBaseViewTextDelegate,
                          public kvxUIButtonDelegate,
                          public kvxUIDroplistViewDelegate,
                          public kvxAddDelTextViewDelegate,
                          public kvxGroupRadioViewDelegate,
                          public kvxMutilScrollViewDelegate,
                          public kvxPopMenuListViewDelegate {
 public:
  static constexpr int32_t kFirstQuoteMark = 10050;
  static constexpr int32_t kUnderlyingsReqNo = 10240;

  template <class T = kvxOptionOpenView>
  static std::shared_ptr<T> make() {
    auto v = std::shared_ptr<T>(new T());
    v->initData();
    return v;
  }
  ~kvxOptionOpenView() override;
  std::string className() const override { return "kvxOptionOpenView"; }

  // --- life cycle and layout ---
  virtual void initData();
  virtual void setNMsgType(int64_t type);
  virtual void onSetViewRequest(bool request);
  void setFrame(const cg::Rect& f) override;
  void setStockCode(const std::string& code) override;

  // --- clearing cascade ---
  void ClearData() override;
  void ClearDataWithOutCode() override;
  virtual void ClearDataWhenSelectDate();
  virtual void ClearDataWhenSelectPrice();

  // --- panel, money tip, pages ---
  virtual void DealWithBuySell(kvxNewMSParse& quote);
  void showBuySellAmount();
  void setTipsShow(const std::string& quantity);
  void OnTimer();
  void kvxMutilPageViewDidAppear(int64_t page) override;
  void kvxRefreshWeb();
  void kvxRefreshWithDrawData();
  void requestTrend();
  void showPage(int64_t page);

  // --- order types, price and quantity ---
  void setWTTypeList();
  void chooseOrderType(const std::string& code);
  void takePriceDecimals(int64_t m);
  void kvxDidKeyboardViewClicked(int64_t key);
  void OnLongPress(ui::GestureRecognizer& recognizer);
  std::string selectedOrderCode() const;  // "" while none is selected
  bool selectedIsLimit() const;           // a missing selection counts as 130

  // --- requests ---
  void OnRequestTTypeData();
  void OnRefresh() override;
  int InquireContactXQPrice(const std::string& date);
  int InquireContactData(const std::string& strike);
  void InquireContactDataWithCode(const std::string& code);
  virtual void InquireUseable();
  void InqueiredHQData(bool refresh);
  virtual void OnSendBuySellData();
  // Sends the order captured when the box opened (fields without "Reqno").
  void sendCapturedOrder(const ns::Dictionary& order);

  // --- answers ---
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  uint64_t RefreshOnMain(uint64_t wParam);
  void QuoteFailed(const ns::Dictionary& request);
  void applyContactRow(const ns::Dictionary& row, bool byCode);

  // --- control reports ---
  void kvxUIBaseView_beginEditText(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& list) override;
  // Open lists are placed over the form, above its rows, panel and pages.
  std::optional<cg::Point> kvxDroplistView_point(kvxUIDroplistView& list, cg::Point proposed) override;
  std::optional<bool> kvxDroplistView_showlistview(kvxUIDroplistView& list,
                                                   const std::shared_ptr<ui::View>& listView) override;
  void kvxGroupRadioView_selectAtIndex(kvxGroupRadioView& group, int64_t index, bool state) override;
  void kvxAddDelTextView_onButtonClick(kvxAddDelTextView& view, kvxUIButton& button, int64_t type) override;
  void OnButtonClick(kvxUIButton& button) override;
  virtual void OnPanelTag(int64_t tag, const std::string& title);
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;

  // --- hooks of the specialised forms ---
  virtual std::string orderButtonTitle() const;
  // The property text of the code entry (tag 1000).
  virtual std::string codeListProperty() const;
  virtual std::string orderDirection() const { return _bBuyFlag ? "B" : "S"; }
  virtual std::string orderOCType() const { return "O"; }
  virtual std::string coveredFlag() const { return nMsgType == 17616 ? "1" : "0"; }
  virtual std::string quoteBuySell() const { return _bBuyFlag ? "0" : "1"; }
  virtual bool busyRingForOrder() const { return true; }
  virtual void afterOrderAnswer();
  virtual void fillUsableRequest(ns::Dictionary& d);
  // The account, price and order terms of a usable-quantity request.
  void fillUsableTerms(ns::Dictionary& d);
  virtual void fillOrderRequest(ns::Dictionary& d);
  // The confirmation text without the out-of-the-money warning.
  virtual std::string confirmationText(const std::string& account, const std::string& price,
                                       const std::string& volume, bool limit) const;
  // The positions page address (before the local server's prefix is applied).
  virtual std::string positionsPath() const;
  // The usable quantity is asked again on a price step, a tapped price and the price focus.
  virtual bool reAskUsableOnPriceChange() const { return true; }
  // The contract's reminder appears in the confirmation.
  virtual bool showsReminder() const { return true; }
  virtual bool busyRingForUsable() const { return true; }
  // The money tip shows from this price up.
  virtual double tipMinimumPrice() const { return _fMoveStepPrice; }
  // Contract information (5402) and the answers a specialised form adds (1 when handled).
  virtual void dealInfoAnswer(kvxNewMSParse& a);
  virtual bool dealOtherAnswer(int32_t action, kvxNewMSParse& a);
  virtual void dealUsable(kvxNewMSParse& a);
  // Appends the deep out-of-the-money warning, captures the order and opens the box.
  void openConfirmation(std::string text);
  // The red line under the confirmation ("" for none): the deep out-of-the-money warning.
  virtual std::string confirmationWarning() const;
  // The local address of the positions page: the path, then the message number.
  virtual std::string positionsURL() const;

  // --- fields ---
  int32_t _nTimerCount = 0;
  double _fMoveStepPrice = 0.0001;
  int64_t _nDotValidPrice = 4;
  double _fMoveStepAmount = 1;
  int64_t _nDotValidAmount = 0;
  double _fBuyTotal = 0, _fSellTotal = 0;
  bool _bBuyFlag = false;
  // An order is out and its answer not yet in; no confirmation opens meanwhile.
  bool bOrderOutstanding = false;
  uint16_t _nkvxHqReq = 0;
  bool _bInquireHQData = false;
  int32_t _nOutOfPriceFlag = 0;
  int32_t _nCurSelPrice = -1, _nPreSelPrice = -1;
  // The order counter: 5404 only.
  uint16_t nOrderReqNo = 0;
  std::string CurStockCode, CurContactID, CurStockName, CurContactName;
  std::string nsWTAccountType, nsRemindMsg, nsContactUnit = "1", nsOptionType, nsCanUseAmount;
  ns::Array ayWTType;
  ns::Array ayContactData;

  std::shared_ptr<kvxUITextField> pStockCode;  // declared, not created by this form
  std::shared_ptr<kvxUIDroplistView> pStockCodeList, pDateListView, pXQPriceListView, pWTTypeListView;
  std::shared_ptr<kvxUITextField> pContactName;
  std::shared_ptr<kvxGroupRadioView> pGroupType;
  std::shared_ptr<kvxAddDelTextView> pContactPrice, pContactAmount;
  std::shared_ptr<kvxUIButton> pBtnOK;
  std::shared_ptr<kvxUIVCBaseView> kvxTradeView, wudangView;
  std::shared_ptr<ui::View> pBackView;
  std::shared_ptr<kvxOrderBalanceBar> balanceBar;
  std::shared_ptr<ui::Label> lbZTTitle, lbDTTitle;
  std::shared_ptr<ui::Button> btnZTValue, btnDTValue;
  std::shared_ptr<kvxTipsInfoView> lbMoneyTips;
  std::shared_ptr<ui::LongPressGestureRecognizer> pLongPress;
  std::shared_ptr<kvxMutilScrollView> pMutilViews;
  std::shared_ptr<ui::View> pTradeStock, pTradeWithDraw;
  std::shared_ptr<kvxBuyTrendView> pBuyTrendView;
  std::shared_ptr<kvxTradeHQObject> hqObject;

  // The panel's text at a tag (4998 to 5026); "" when there is none.
  std::string panelTitle(int64_t tag) const;
  int64_t currentPage() const { return currentPage_; }
  int64_t pageCount() const;
  // The gap between rows: 2 on a 320 x 480 main screen, else 4.
  static double RowGap();
  // The order button's text of a message number ("买入开仓", ...; "确定" for others).
  static std::string KindTitle(int64_t msgType);
  // The exchange account of an account type in the options login ("" when none).
  static std::string WTAccountFor(const std::string& accountType);
  std::shared_ptr<kvxOptionOpenView> self();

 protected:
  kvxOptionOpenView() = default;
  virtual void build();
  virtual void layoutControls();
  void sendTrade(const std::string& function, ns::Dictionary& request);
  std::string reqnoText(int32_t number, bool mark = false);
  void dealUnderlyings(kvxNewMSParse& a);
  void dealDates(kvxNewMSParse& a);
  void dealStrikes(kvxNewMSParse& a);
  void dealContract(kvxNewMSParse& a);
  void dealLookup(kvxNewMSParse& a);
  void dealQuote(kvxNewMSParse& a);
  void dealOrder(kvxNewMSParse& a);
  void dealUnderlyings20410(kvxNewMSParse& a);
  void showCodeWithName();
  void resetPanel();
  // The order book fills a panel of the given size: ten price rows with the 15-point bar
  // row between asks and bids. Its rows are read from the shipped settings once.
  void layOutBook(double width, double height);
  void setPanelButton(int64_t tag, const std::string& title, const cg::Color& colour);
  ui::View* priceRow(int32_t i) const;
  std::string dateTitle(const std::string& date) const;
  std::string selectedDate() const;
  void selectRadio(int64_t index);

  int64_t currentPage_ = 0;
  bool registered_ = false;
  bool editingCode_ = false;
  std::shared_ptr<kvxTradeQuoteRelay<kvxOptionOpenView>> relay_;
  ns::Array pendingRows_;  // contract rows of a lookup with several answers
};

// The screen of the opening form: title with the options login's user line, the form below.
class kvxOptionOpenViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxOptionOpenViewController"; }
  void viewDidLoad() override;
  void LoadLayoutView() override;
  void onRequestData();
  // The form this screen makes (a specialised screen makes its own kind).
  virtual std::shared_ptr<kvxOptionOpenView> makeForm() const;
  virtual std::string formStockCode() const;
  // The title when neither the screen nor the function table has one.
  virtual std::string fallbackTitle() const { return kvxOpenView ? kvxOpenView->orderButtonTitle() : ""; }
  // Starts the new form on CurStockCode even without start values.
  virtual bool startsOnCurStockCode() const { return false; }

  std::string CurStockCode;
  std::shared_ptr<kvxOptionOpenView> kvxOpenView;
};

// The router makes the form and its screen by name.
void kvxRegisterOptionOrderForms();
// The selectors every options host answers ("setCurStockCode:", "onRequestData") on `cls`.
void kvxRegisterOptionHostSelectors(const char* cls);
