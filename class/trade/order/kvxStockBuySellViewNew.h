#pragma once
// The buy and sell order form of the ordinary account, and the core the other order forms
// configure: the input column (code, account, price type, price, limits, quantity, funds,
// order button), the five-level panel with its volume bars, the money tip, the pages below
// (trend, positions, withdraws), the request chain stock information → quote → maximum
// quantity marked with 10050, the answer filter, the checks, warnings and confirmation, and
// the order. A form's differences are data (kvxOrderFormConfig) and a few virtual steps.
//
// Promises: main queue only. The channel's refresh tick (on the channel's queue) only hands
// itself to the main queue; the form is read there. Prices and amounts are exact decimals of
// the field texts. An order is sent once: from the confirmation's first button, never while
// another order is outstanding, never again by itself after a dropped or timed-out answer
// (the form asks today's orders instead and says whether the order is there).
//
//   auto form = kvxStockBuySellViewNew::make();
//   form->setNMsgType(12310);              // buy
//   host->addSubview(form);
//   form->setFrame(bounds);
//   form->onSetViewRequest(true);
//   form->setStockCode("600000");          // the chain starts
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxTradeFunctions.h"
#include "KVXUIMessageBox.h"
#include "kvxBaseTradeView.h"
#include "kvxChaoGenView.h"
#include "kvxMutilScrollView.h"
#include "kvxPopMenuListView.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Gesture.h"

class kvxTradeHQObject;
class kvxUITextField;
class kvxLinkDownStrip;
class kvxUIDroplistView;
class kvxUIButton;
class kvxTipsInfoView;
class kvxBuyTrendView;
class kvxOrderBalanceBar;
template <class Form>
class kvxTradeQuoteRelay;
namespace ui {
class Button;
class Label;
}

// What tells one order form from another.
struct kvxOrderFormConfig {
  std::string infoFunction = kvxTradeFn(kvxFnStockInfo), quoteFunction = kvxTradeFn(kvxFnTradeQuote),
              buyMaxFunction = kvxTradeFn(kvxFnStockMaxBuy), sellMaxFunction = kvxTradeFn(kvxFnStockMaxSell),
              orderFunction = kvxTradeFn(kvxFnStockOrder), shareFunction = kvxTradeFn(kvxFnOrderShare),
              todayOrdersFunction = kvxTradeFn(kvxFnTodayOrders);
  std::string buyTitle = "立即买入", sellTitle = "立即卖出";
  std::string buyWord = "买入", sellWord = "卖出", buyCanWord = "可买", sellCanWord = "可卖";
  // The quote's "BuySell" (empty: by the form's side), the question mark of the confirmation,
  // and whether only the limit order is offered whatever the account type.
  std::string quoteBuySell, confirmMark = "?";
  bool limitOnly = false;
  // The delisting notice is shown as soon as the maximum answer says ordering is blocked.
  bool noticeOnMaximum = true;
  // After an order: the follow-trade share offer, or (off) only the server's text.
  bool offerShare = true;
  // The login type whose account list names the markets of the shareholder accounts.
  int64_t accountLoginType = 0;
};

// What a confirmation shows, taken when the box opens.
struct kvxOrderConfirmation {
  std::string account, accountType, code, name, price, method, volume, warning, notice;
  std::string priceType = "0";  // the price type's code
  bool limit = true;  // a limit order (price shown), else a market price type (method shown)
};

// The price types of an account type: codes and texts (the limit order "0" first).
struct kvxOrderPriceTypes {
  std::vector<std::string> codes, texts;
};
kvxOrderPriceTypes kvxOrderPriceTypesFor(const std::string& accountType);

// Steps of the price and the quantity as the answers teach them.
struct kvxOrderSteps {
  std::string priceStep = "0.01";  // exact text of the step
  int64_t nDotValid = 2;           // price decimals; -n: whole prices in steps of 10^n
  std::string amountStep = "100";
  int64_t nAmountDotValid = 2;     // -n: n decimals; 0 or more: whole units
  bool bDealPriceUnit = false;
  // The unit text of a stock-information row.
  void takeUnit(const std::string& unit);
  // The price step text of a stock-information row (ignored at 0.0001 and below).
  void takePriceStep(const std::string& step);
  // The quote's "Volume" (price decimals) when no step came from the stock information.
  void takeQuoteDecimals(int64_t n);
  int priceDecimals() const { return nDotValid < 0 ? 0 : static_cast<int>(nDotValid); }
  std::string priceText(const std::string& value) const;  // formatted to the decimals
  std::string stepLabel() const;
  std::string amountLabel() const;
};

// The quick quantities of the custom keyboard (tags 500 to 503); max "--" gives "".
std::string kvxOrderQuickQuantity(int64_t key, const std::string& maximum, const kvxOrderSteps& steps, bool buy);
// Price ∓ one step; below one step: 0.
std::string kvxOrderStepPrice(const std::string& price, const kvxOrderSteps& steps, bool up);
// Quantity ∓ one step; negative: 0.
std::string kvxOrderStepAmount(const std::string& amount, const kvxOrderSteps& steps, bool up);
// The money tip's amount (price × quantity) or "" when there is none to show.
std::string kvxOrderMoneyTip(const std::string& price, const std::string& quantity, const kvxOrderSteps& steps);

class kvxStockBuySellViewNew : public kvxBaseTradeView,
                               public kvxUIBaseViewTextDelegate,
                               public kvxUIButtonDelegate,
                               public kvxUIDroplistViewDelegate,
                               public KVXUIMessageBoxDelegate,
                               public kvxChaoGenShareDelegate,
                               public kvxMutilScrollViewDelegate,
                               public kvxPopMenuListViewDelegate {
 public:
  static constexpr int64_t kChainMarker = 10050;
  static constexpr int64_t kTagNotice = 4641;
  static std::shared_ptr<kvxStockBuySellViewNew> make(kvxOrderFormConfig config = {});
  ~kvxStockBuySellViewNew() override;
  std::string className() const override { return "kvxStockBuySellViewNew"; }

  // Lifecycle.
  virtual void setNMsgType(int64_t type);
  void onSetViewRequest(bool request);
  void setFrame(const cg::Rect& f) override;
  void ClearData() override;
  void ClearDataWithOutCode() override;
  void clearUnusedData();
  bool OnToolbarMenuClick(int64_t tag) override;
  void OnButton(int64_t tag);
  // The five-level panel's long press: the row under the finger is lifted while held, and
  // its price is taken as a tap on it when the finger lifts.
  void OnLongPress(ui::GestureRecognizer& recognizer);
  // Panel row under the finger during a long press, 1 to 10 (ask 5 to bid 5); -1.
  int32_t nCurSelPrice = -1, nPreSelPrice = -1;
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  // The refresh on the main queue: 1 when a quiet quote was sent.
  uint64_t RefreshOnMain(uint64_t wParam);

  // Code entry and the chain.
  void setStockCode(const std::string& code) override;
  // A session end keeps what was typed (code, account, price, quantity) for the next form of
  // the same message type, which the login the app asks for opens: it comes back filled
  // unless it is opened on another code.
  void OnNeedLoginOut() override;
  // Shown or handed no code by its host: the order kept for this form's type, if any.
  void openKeptOrder();
  static void forgetKeptOrder();
  void setWTAccount(const std::string& account, const std::string& accountType);
  void OnRefresh() override;
  void OnRequestStockInfo();
  void OnRefreshWithAccountType(const std::string& accountType, const std::string& marketNo, bool needReqdef = true);
  void InquireHQData(bool quiet);
  void QuoteFailed(const ns::Dictionary& request);
  // Once the trade channel is back: the figures lost with it asked again, as for the code
  // typed.
  void askLostFigures();
  void requestTrend();

  // Price types, price and quantity.
  void SetTransType(const std::string& accountType, int64_t index);
  void kvxDidKeyboardViewClicked(int64_t key);
  void setTipsShow(const std::string& quantity);
  // The money the tip names for a quantity: price × quantity; "" for none.
  virtual std::string moneyTipAmount(const std::string& quantity) const;
  void OnTimer();

  // Checks, confirmation and order.
  virtual void goBuySell();
  bool OnSendBuySell();
  void OnConfirm(int64_t index);
  void OnFenXiang(const std::string& remark, const ns::Dictionary& order) override;

  // Answers.
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void DealWithBuySell(kvxNewMSParse& quote);
  void showBuySellAmount();
  void OnChooseSecurity(const std::string& value);
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  // The address each page shows (the positions and withdraw pages), by page.
  const std::vector<std::string>& pageURLs() const { return pageURLs_; }

  // Control reports.
  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_beginEditText(ui::View& control, const std::string& text) override;
  void OnButtonClick(kvxUIButton& button) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  void kvxMutilPageViewDidAppear(int64_t page) override;
  void kvxRefreshData();
  void kvxRefreshWeb();

  // Fields.
  kvxOrderFormConfig config;
  bool bBuyFlag = true;
  int64_t functionNumber = 0;
  std::string CurStockCode, CurStockName, nsWTAccount, nsWTAccountType, nsMarketNo, nsNewPrice, nsStockKind;
  int64_t nStockType = 0;
  std::string nsTSInfo;
  int64_t nLeadTSFlag = 1;
  kvxOrderSteps steps;
  std::string buySaleMaxValue;
  std::vector<std::string> ayAccount, ayAccountName, ayType, ayTypeContent, ayStockNum, ayTransType;
  std::string strPriceType = "0";
  int64_t nAccountIndex = -1;
  bool bKeepTradeFlag = false;
  bool bRequestStockHQ = false;
  // A request for the code's figures (its information, quote or maximum) ended unanswered
  // because a channel was down or silent: the form asks again once the trade channel is back.
  bool figuresLost_ = false;
  uint16_t nkvxReqNoHQ = 0;
  double fBuyTotal = 0, fSellTotal = 0;
  int32_t nTimerCount = 0;
  std::string ns6Text;
  // An order is out and its answer not yet in; the button does nothing meanwhile.
  bool bOrderOutstanding = false;
  // The last order's answer was lost: today's orders are asked to tell whether it is there
  // (kvxTradeOutcomeCheck, which outlives the form).
  bool bOrderUnknown = false;
  // The last order sent (a limit's price only), with the like rows of today's orders read
  // just before it went: what tells it in today's orders should its answer be lost.
  kvxSentOrder lastOrder_;
  // The confirmed order while the rows before it are read (sent once they are).
  kvxOrderAfterList orderAfterList_;

  // Controls (made on the first frame).
  std::shared_ptr<ui::View> kvxTradeView, wudang;
  // Over the panel's top row while the quote channel (which brings the levels) or the trade
  // channel is down.
  std::shared_ptr<kvxLinkDownStrip> bookDown_;
  std::shared_ptr<kvxUITextField> pStockCode, pStockPrice, pStockAmount;
  std::shared_ptr<kvxUIDroplistView> pAccountList, pWTTypeList;
  std::shared_ptr<kvxUIButton> pPriceDel, pPriceAdd, pAmountDel, pAmountAdd, pButtonOK;
  std::shared_ptr<ui::Label> pLabelPriceDel, pLabelPriceAdd, pLabelAmountDel, pLabelAmountAdd, pLabelZT, pLabelDT,
      lbCanUseMoney, lbHoldDays, lbStockName;
  std::shared_ptr<ui::Button> pMaxPrice, pMinPrice;
  std::shared_ptr<kvxTipsInfoView> labelMoneyTips;
  std::shared_ptr<kvxOrderBalanceBar> balanceBar;
  std::shared_ptr<ui::LongPressGestureRecognizer> pLongPress;
  std::shared_ptr<kvxMutilScrollView> pMutilViews;
  std::shared_ptr<kvxBuyTrendView> pBuyTrendView;
  std::shared_ptr<ui::View> pTradeStock, pTradeWithDraw;
  std::shared_ptr<kvxTradeHQObject> hqObject;

  // The panel button of a tag (4998 to 5026), or nullptr.
  ui::Button* panelButton(int64_t tag) const;
  std::string panelTitle(int64_t tag) const;
  int64_t currentPage() const { return currentPage_; }

 protected:
  kvxStockBuySellViewNew() = default;
  // What make() does after construction; a form that configures the core calls it on itself.
  void initForm(kvxOrderFormConfig config);
  virtual void build();
  virtual void layoutControls();

  // Hooks of the forms that configure the core (defaults: the ordinary form).
  // Fields a form adds to each trade request it sends, by function number.
  virtual void kvxAddRequestFields(const std::string& /*function*/, ns::Dictionary& /*request*/) {}
  // Fields a form adds to (or removes from) its quote request.
  virtual void kvxAddQuoteFields(ns::Dictionary& /*request*/) {}
  // Whether the maximum depends on the price (asked again when the price changes).
  virtual bool isPriceSensitive() const { return bBuyFlag; }
  // Whether taps on the panel's prices and the quote may set the price (an offer's price is
  // fixed).
  virtual bool takesQuotePrices() const { return true; }
  // Whether the form offers price types at all (without them every order is priced).
  virtual bool usesPriceTypes() const { return true; }
  // The price types offered for an account type.
  virtual kvxOrderPriceTypes priceTypesFor(const std::string& accountType) const { return kvxOrderPriceTypesFor(accountType); }
  // The function an order is sent with now, and whether an answer's function is an order's.
  virtual std::string orderFunctionNow() const { return config.orderFunction; }
  virtual bool isOrderFunction(const std::string& function) const { return function == config.orderFunction; }
  // The kind named in an order's page data ("kind+code").
  virtual int64_t orderKind() const { return nMsgType; }
  // A form's own checks before the price and quantity are checked; false refuses.
  virtual bool checkBeforePrice() { return true; }
  // The last check before the confirmation opens (after price and quantity); false refuses.
  virtual bool checkBeforeConfirm() { return true; }
  // The confirmation's text, title and buttons (empty: "确定" and "取消").
  virtual std::string confirmationText(const kvxOrderConfirmation& c) const;
  virtual std::string confirmationTitle() const { return "系统提示"; }
  virtual std::vector<std::string> confirmationButtons() const { return {}; }
  // The address of the positions page (withdraw false) or of the withdraw page.
  virtual std::string pageAddress(bool withdraw) const;
  // Rows a form adds above the code field (the column and the panel grow by as many rows).
  virtual int layoutExtraRows() const { return 0; }
  // Whether answers that come while the confirmation is open are dropped.
  virtual bool dropsAnswersWhileConfirming() const { return true; }
  // The confirmation as it was when the box opened.
  const kvxOrderConfirmation& pendingConfirmation() const { return pending_; }
  std::shared_ptr<kvxStockBuySellViewNew> self();
  void sendTrade(const std::string& function, ns::Dictionary& request, bool showBusy);
  std::string nextReqnoText(bool marker);
  std::string nextQuoteReqnoText(bool marker);
  bool hasMarker(kvxNewMSParse& answer) const;
  void dealStockInfo(kvxNewMSParse& a);
  void dealQuote(kvxNewMSParse& a);
  void dealMaximum(kvxNewMSParse& a, bool marker);
  void dealSeveral(kvxNewMSParse& a);
  void dealOrderAnswer(kvxNewMSParse& a);
  void dealOrderLost(kvxNewMSParse& a);
  void afterOrderPlaced();
  void fillAccountList(int64_t selection);
  void resetPanel();
  void setPanelValue(int64_t tag, const std::string& text, const cg::Color& colour);
  void showCodeWithName();
  void setPriceText(const std::string& text);
  void setQuantityPlaceholder(const std::string& text);
  bool isMarketType() const;
  int64_t priceTypeIndex() const;
  std::string selectedMaximum() const;
  void setPage(int64_t page);
  void showChoices(const std::vector<std::pair<std::string, std::string>>& choices);

 private:
  std::shared_ptr<kvxTradeQuoteRelay<kvxStockBuySellViewNew>> relay_;
  std::vector<std::shared_ptr<ui::View>> rows_;  // KVXSALE1..10 and KVXLine
  std::vector<std::string> rowNames_, pageURLs_;
  std::vector<std::pair<std::string, std::string>> pendingChoices_;
  std::vector<std::shared_ptr<ui::Button>> panel_;
  std::string orderAccount_, orderType_, orderCode_, orderPrice_, orderVolume_, orderName_;
  kvxOrderConfirmation pending_;
  int64_t currentPage_ = 0;
  bool registered_ = false;
  // The price shown when the price field took focus: the first key typed replaces it, and it
  // comes back when nothing was typed.
  std::string heldPrice_;
  // The order typed before a session end, until this form's controls show it.
  struct KeptOrder {
    int64_t msgType = 0;
    std::string code, account, price, amount;
    std::weak_ptr<kvxStockBuySellViewNew> keeper;  // the form that lost its session
  };
  static std::optional<KeptOrder>& keptOrder();
  std::optional<KeptOrder> restoring_;
  bool takeKeptOrder(const std::string& code);
  void showKeptOrder();
  bool priceTyped_ = false;
  bool quietMaximum_ = false;
};

// The router and the trade home make the form by name.
void kvxRegisterOrderForms();
