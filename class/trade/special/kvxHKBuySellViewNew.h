#pragma once
// The Hong Kong connect order form: buys and sells through the Shanghai and Shenzhen connect
// channels, and odd-share sales. Its own code entry (five characters, an "H" in quote
// requests), an account per connect channel, the two connect order types, the trading unit
// and the price ticks of the exchange's price bands, the renminbi estimate, the cooling-off
// and closing-auction notices, and a ten-level order book from the quote record.
//
// Promises: main queue only. The trade channel's refresh tick (on the channel's queue) only
// hands itself to the main queue, where a quote is re-sent while the form holds one. Each
// answer is taken only when it names the form and its latest request of that kind. An order
// is sent once, from the confirmation's first button; a dropped or timed-out order answer is
// reported as unknown and never sent again by the form. Band edges and prices are compared
// in decimal, never as binary products.
//
//   auto form = kvxHKBuySellViewNew::make();
//   form->setNMsgType(16010);              // buy; 16011 sell, 16016 odd shares
//   host->addSubview(form);
//   form->setFrame(bounds);
//   form->onSetViewRequest(true);
//   form->setStockCode("h00801");          // quote 43, then 5100
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "kvxBaseTradeView.h"
#include "kvxMutilScrollView.h"
#include "kvxQuoteRecords.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Gesture.h"

class kvxTradeHQObject;
class kvxUITextField;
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

// One price band: lower bound, upper bound and tick, texts in currency units.
struct kvxHKPriceBand {
  std::string start, end, tick;
};

// The (down, up) ticks at a price, in units of the last decimal (currency × 10^decimals).
// Prices and edges are compared as exact decimals; no table or no band gives (1, 1).
std::pair<int64_t, int64_t> kvxHKPriceRegion(const std::string& price, const std::vector<kvxHKPriceBand>& bands,
                                             int decimals, bool up);
// The bands sorted by their lower bound (ascending, as numbers).
std::vector<kvxHKPriceBand> kvxHKSortBands(std::vector<kvxHKPriceBand> bands);
// Price stepped by one tick: up, or down to no less than 0 (below one tick: 0), "%.3f".
std::string kvxHKStepPrice(const std::string& price, const std::vector<kvxHKPriceBand>& bands, int decimals, bool up);
// The renminbi estimate " ¥%.3f" of price × quantity × rate (a rate not above 1e-7 counts as
// 1); "" below 0.00001.
std::string kvxHKRateRMB(const std::string& price, const std::string& quantity, double rate);
// The quantity of a quick key (500 whole, 501 half, 502 third, 503 quarter) cut to the unit
// (0 for a unit of 0); nullopt for a maximum of "--".
std::optional<int64_t> kvxHKQuickQuantity(int64_t key, const std::string& maximum, int64_t unit);
// The default order-type index of an information answer: "PriceLevels" 0 → 1, another
// value → 0; else by "currentTime": from 09:30 to midnight 1, before 0; else 0.
int64_t kvxHKDefaultOrderType(const std::string& priceLevels, const std::string& currentTime);
// The account part of a shown account "%@(%@)".
std::string kvxHKOriginAccount(const std::string& shown);
// The code a host hands in: lower-cased, one leading "h" dropped; "" when four characters or
// fewer.
std::string kvxHKHostCode(const std::string& code);

// The connect accounts of the login's "AccountList".
struct kvxHKAccounts {
  std::vector<std::string> shown, types;
  std::vector<std::pair<std::string, std::string>> byType;  // upper-cased type → shown (last wins)
  std::string forType(const std::string& type) const;
};
kvxHKAccounts kvxHKAccountsFromList(const std::string& accountList);

class kvxHKBuySellViewNew : public kvxBaseTradeView,
                            public kvxUIBaseViewTextDelegate,
                            public kvxUIButtonDelegate,
                            public kvxUIDroplistViewDelegate,
                            public kvxMutilScrollViewDelegate {
 public:
  static constexpr int64_t kUserQuote = 10050;
  static std::shared_ptr<kvxHKBuySellViewNew> make();
  ~kvxHKBuySellViewNew() override;
  std::string className() const override { return "kvxHKBuySellViewNew"; }

  // Life cycle.
  void setNMsgType(int64_t type);
  void onSetViewRequest(bool request);
  void setFrame(const cg::Rect& f) override;
  void setStockCode(const std::string& code) override;
  void setWTAccount(const std::string& account, const std::string& accountType);
  void ClearData() override;
  void ClearData2();
  void ClearDataWithOutCode() override;
  bool OnToolbarMenuClick(int64_t tag) override;

  // Requests.
  void OnRefresh(bool user);
  void OnRequestStockInfo();
  void RequestMaxValueData();
  void RequestHKCCData();
  bool OnSendBuySell();
  void OnConfirm(int64_t index);
  void requestTrend();
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  uint64_t RefreshOnMain(uint64_t wParam);
  void QuoteFailed(const ns::Dictionary& request);

  // Answers.
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void DealHQData(kvxNewMSParse& a, bool user);
  void DealStockInfo(kvxNewMSParse& a);
  void DealHoldings(kvxNewMSParse& a);
  void DealOrder(kvxNewMSParse& a);
  void chooseAccount();
  void offerAccounts();

  // Price side.
  std::pair<int64_t, int64_t> GetPriceRegion(bool up) const;
  void setBtnRegionShow(std::pair<int64_t, int64_t> ticks);
  void DealJCData();
  void CalcRateRMB();
  void setTipsShow(const std::string& text);
  void OnTimer();
  void DealHKVCMandCAS(const TNewPriceData& record);
  void setTipsShowCAS(const std::string& text);
  void OnTimerCAS();
  void SetValueForDetail(uint32_t value, uint32_t compare, uint32_t divisor, int decimals, int64_t tag, bool volume);
  void showBuySellAmount();
  void OnLongPress(ui::GestureRecognizer& recognizer);
  void kvxDidKeyboardViewClicked(int64_t key);
  void OnButton(int64_t tag);

  // Control reports.
  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_beginEditText(ui::View& control, const std::string& text) override;
  void OnButtonClick(kvxUIButton& button) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& list) override;
  std::optional<bool> kvxDroplistView_showlistview(kvxUIDroplistView& list,
                                                   const std::shared_ptr<ui::View>& listView) override;
  void kvxMutilPageViewDidAppear(int64_t page) override;
  void kvxRefreshWeb();

  // Order-book cells (7000 to 7039).
  ui::Button* detailButton(int64_t tag) const;
  std::string detailTitle(int64_t tag) const;
  const std::string& detailLayout() const { return nsDetailLayout; }
  int64_t currentPage() const { return currentPage_; }
  const std::vector<std::string>& pageURLs() const { return pageURLs_; }

  // State.
  bool bBuyFlag = true;
  std::string CurStockCode, nsStockName, nsNewPrice, nsWTAccount, nsWTAccountType, nsWTAccountFirst,
      nsWTAccountTypeFirst, nsCanUseAmount, nsDetailLayout;
  bool needHKAccountList = false;
  kvxHKAccounts accounts;
  int64_t nSupportGGTType = 0;
  std::vector<std::string> ayWTType;
  std::vector<kvxHKPriceBand> ayJC;
  int64_t nDotValid = 3, nUnit = 100;
  double fRate = 0;
  double fBuyTotal = 0, fSellTotal = 0;
  int64_t nStockType = 0, nHaveGGTRight = -1;
  bool bRequestHQ = false;
  uint16_t nkvxReqNoHQ = 0;
  uint16_t nkvxReqInfo = 21845;
  int32_t nTimerCount = 0, nTimerCountCAS = 0;
  int32_t nCurSelPrice = 0;
  // An order is out and its answer not yet in; an order whose answer was lost.
  bool bOrderOutstanding = false, bOrderUnknown = false;
  // The last order sent, told in today's orders should its answer be lost; the confirmed
  // order while the like rows already there are read (sent once they are).
  kvxSentOrder lastOrder_;
  kvxOrderAfterList orderAfterList_;

  // Views (made on the first frame).
  std::shared_ptr<ui::View> kvxTradeView, kvxDetailView;
  std::shared_ptr<kvxUITextField> pStockCode, pStockPrice, pStockAmount;
  std::shared_ptr<kvxUIDroplistView> pAccountList, pWTTypeList;
  std::shared_ptr<kvxUIButton> pPriceDel, pPriceAdd, pAmountDel, pAmountAdd, pButtonOK;
  std::shared_ptr<ui::Label> pLabelPriceDel, pLabelPriceAdd, pLabelAmountDel, pLabelAmountAdd, pLabelZH, pLabelZHValue,
      pLabelMax, pLabelMaxValue;
  std::shared_ptr<kvxTipsInfoView> tipsView, tipsViewCAS;
  std::shared_ptr<kvxOrderBalanceBar> balanceBar;
  std::shared_ptr<ui::LongPressGestureRecognizer> pLongPress;
  std::shared_ptr<kvxMutilScrollView> pMutilViews;
  std::shared_ptr<kvxBuyTrendView> pBuyTrendView;
  std::shared_ptr<ui::View> pTradeStock, pTradeWithDraw;
  std::shared_ptr<kvxTradeHQObject> hqObject;

 protected:
  kvxHKBuySellViewNew() = default;

 private:
  std::shared_ptr<kvxHKBuySellViewNew> self();
  void build();
  void layoutControls();
  void buildDetail(int64_t levels);
  void tellHostCode();
  void sendTrade(const std::string& function, ns::Dictionary& request, bool busy);
  void setPage(int64_t page);
  void loadAccountList(bool open);
  void takeAccount(int64_t index);
  void setOrderTypes();
  std::string orderTypeCode() const;
  void setQuantityPlaceholder(const std::string& text);
  void showDefaultPrice();
  void showCodeWithName();
  void hideLists();
  void fillDetail(const TNewPriceData& price, const TNewPriceDataEx& ex);
  void resetDetail();

  std::shared_ptr<kvxTradeQuoteRelay<kvxHKBuySellViewNew>> relay_;
  std::vector<std::shared_ptr<ui::View>> rows_;
  std::vector<std::string> rowNames_, pageURLs_;
  std::vector<std::shared_ptr<ui::Button>> cells_;
  std::string orderPrice_, orderVolume_, orderCode_, orderLevels_;
  int64_t currentPage_ = 0;
  bool registered_ = false;
};

// The trade home makes the form by name.
void kvxRegisterHKOrderForm();
