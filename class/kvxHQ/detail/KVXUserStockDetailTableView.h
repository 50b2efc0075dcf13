#pragma once
// One page of the stock detail screen, the body of the single-security screen: from top to
// bottom the title (the stock title view, or the framework title bar when the configuration
// asks for one), the Hong Kong trading-status strip while it shows, a table and the bottom
// operation bar. Table section 0 is the price header (one of three by the market entry's
// header type) with its extra rows over the chart area; sections 1 and up are the market
// entry's section groups, each with a segment bar over the content of its selected segment:
// a local web page, a component list from the quote server, or a native view made by class
// name (the handicap panel, ...). Content views are made once per segment and kept in the
// group, so that switching back is instant.
//
// Main thread only. The page registers on the shared quote channel (the component list);
// only the answer to its latest request counts. The chart area reports each new price
// record through UpdateData; the page turns it into the shared display dictionary and
// passes it to its header, title, strips, bar, pop view and segment views.
//
//   auto page = kvxHqBaseView::create<KVXUserStockDetailTableView>(frame);
//   page->setCurrentStockArray(rows);
//   page->setKvxdelegate(screen);
//   page->setStockInfo(stock, true);
//   page->onSetViewRequest(true);     // only the visible page refreshes
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "KVXBottomOperateView.h"
#include "KVXSegmentView.h"
#include "KVXTimeTechView.h"
#include "kvxTrendDetailConfig.h"
#include "kvxTrendView.h"
#include "KVXUIStockDetailHeaderView.h"
#include "kvxUIStockDetailHeaderViewEx.h"
#include "kvxUIStockDetailHeaderViewNew.h"
#include "kvxHKStatusView.h"
#include "KVXStockDetailTittleVeiw.h"
#include "KVXUIBaseTitleView.h"
#include "ui/TableView.h"

class KVXUserStockDetailTableView : public kvxHqBaseView,
                                    public kvxHqBaseViewDelegate,
                                    public kvxBottomOperateViewDelegate,
                                    public kvxDetailHeaderDelegate,
                                    public kvxSegmentViewDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  static constexpr double kHeaderHeight = 150;
  static constexpr double kChartHeight = 290;
  static constexpr double kBarHeight = 44;
  static constexpr int64_t kSegmentBarTagBase = 4660;
  using kvxHqBaseView::kvxHqBaseView;
  ~KVXUserStockDetailTableView() override;
  std::string className() const override { return "KVXUserStockDetailTableView"; }

  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void setCurrentStockArray(const ns::Array& rows);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  // Queued on the main queue: a caller reading back in the same pass still sees the old one.
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void ClearData();
  void scrollToTop();
  // Room at the top of the page's list (the link-down strip lies there): a page at its top
  // stays at its top, its first figures below the room.
  void setTopInset(double top);
  void SetDefaultSelect() {
    if (pTimeTechView) pTimeTechView->setSegment(0);
  }
  void reFrame();
  bool bIsHoriViewShow() const;
  // Landscape opens the chart area's landscape chart, portrait closes it (any pop-up list
  // dismissed first); NO when the opening is refused.
  bool DealWithHoriShow(bool landscape);
  void dealWithDrawKLineScroll(bool dragging);
  void kvxSetOptionBDStock(const kvxStockInfoPtr& underlying);
  std::optional<bool> kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) override;
  void OnLevel2RightChanged();
  // The ten-price panel's height change (minus or plus five line heights).
  void OnLevel2ShowOrHiddenTenPrice(double change);

  // The chart area's records: the display dictionary, the strips, the header, title, bar,
  // pop view, segment views and the delegate.
  std::optional<bool> UpdateData(ui::View& view) override;
  std::optional<bool> kvxhqViewNeedsDisplay(ui::View& view) override;

  // --- configuration and layout --------------------------------------------------------
  std::shared_ptr<kvxTrendDetailConfig> trendDetailConfig;
  kvxTrendDetailObjPtr marketEntry() const;
  // The key the groups are read under, and the number of table sections (1 + its groups).
  std::string groupKey() const;
  int64_t numberOfSections() const;
  kvxTrendDetailSectionObjPtr groupAt(int64_t section) const;
  // Title height: 44 and the status bar.
  double titleHeight() const;
  // Whether the kind has a bottom bar when the configuration does not keep it always.
  static bool kindHasBottomBar(int32_t kind);
  double bottomBarHeight() const;
  double sectionZeroHeight() const;
  // The quote height the header of the entry needs now (grows with holdings and strips).
  double headerHeight() const;
  ui::View* activeHeader() const;

  std::shared_ptr<ui::TableView> pTableView;
  std::shared_ptr<ui::View> pBackView;
  std::shared_ptr<KVXStockDetailTittleVeiw> stockDetailTittleView;
  std::shared_ptr<KVXUIBaseTitleView> kvxTitleTypeOne;
  std::shared_ptr<kvxHKStatusView> pHKStatusView;
  std::shared_ptr<kvxUIStockDetailHeaderViewEx> pHeaderView;
  // The header of the configuration's type for the kind: 2 the newer header, 1 the older one
  // with its expand handle, else pHeaderView. Made on first use; the others stay hidden.
  std::shared_ptr<kvxUIStockDetailHeaderViewNew> pHeaderViewNew;
  std::shared_ptr<KVXUIStockDetailHeaderView> pHeaderViewOld;
  int64_t nHeaderType = 0;
  double fHeaderPriceHeight = 0;
  int64_t nTimeTechHeight = 0;
  double fTimeTechViewHeight = kChartHeight;
  int64_t nSectionExHeight = 0;
  double fPreTradeCCHeight = 0, fCurrnetTradeCCHeight = 0;
  bool bIsAHStock = false, bIsSBStock = false, bIsBDStock = false, bIsZYHGStock = false;
  double fCurrentAHHeight = 0, fCurrentSBHeight = 0, fCurrentBDHeight = 0, fCurrentZYHGHeight = 0;
  bool bIsHKStatusViewShow = false;
  double fLevel2TenPriceHeight = 0;
  bool bShowBottom = true;
  bool change = false;
  // Title messages sent on scroll crossings (for the screen's own bookkeeping and tests).
  int64_t nTitleMessages = 0;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  void kvxDetailHeader_OnTapClicked(KVXUIStockDetailHeaderView& header, bool expanded) override;

  // --- bottom bar and pop view ---------------------------------------------------------
  void OnBottomOperateButtonClick(ui::Button& button) override;
  void onBottomAction(int64_t tag, ui::Button* button);
  // The link texts of message 3100 for the bar's trade links; nullopt for other tags.
  static std::optional<std::string> tradeLinkText(int64_t tag, const std::string& code);
  // "1" ordinary or "2" credit for a quick order of the tag.
  static std::string quickOrderLoginType(int64_t tag);
  // The analytics event id of a tag; "" for none.
  static std::string analyticsEventId(int64_t tag);
  void sendAnalytics(int64_t tag);
  static constexpr double kDefaultVerticalPriceHeight = 180;
  void kvxShowVerticalDetal(int64_t index);
  void kvxCloseVerticalDetail();
  double verticalPriceHeight() const;
  std::shared_ptr<kvxHqBaseView> kvxStockPopView;

  // --- segment sections ----------------------------------------------------------------
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override;
  void RequestInfo(const kvxTrendDetailSectionObjPtr& group, bool scroll, const cg::Rect& frame, ui::View* contentView);
  bool IsIndexMarket() const;
  // Reads "action", "direction", "accountindex", "sectionname", "showcols" of a list URL.
  void readListParameters(const std::string& url);
  // The request's "StockCode" for the security; sets nReqAction where the kind decides it.
  std::string listStockCode();
  // A configured web page: "%@" the code, "%d"/"%ld" the kind, both percent-encoded; any
  // other conversion gives no page ("").
  static std::string formatSegmentURL(const std::string& format, const std::string& code, int64_t kind);
  void OnReloadWebWithHeight(double height, ui::View& web);
  void kvxWebViewDidSetHeight(ui::View& web, double height);
  void kvxWebViewDidFinishLoad(ui::View& web, bool failed);
  void onRowButton(int64_t row, int64_t index);
  void onRowScrollState(bool centre);
  // Takes down every shown segment view of the entry's groups (web pages told to go back).
  void takeDownSegmentViews(const kvxTrendDetailObjPtr& entry);

  int64_t nReqAction = 0;
  std::string strDirection = "1", strAccountIndex = "0", strSectionName = "Stock_PriceRange";
  std::vector<std::string> ayShowCols{"Name", "NewPrice", "Range"};
  ns::Array dataArray;
  std::vector<std::string> ayStockType;
  bool bNOFresh = false;
  int64_t centerCount = 0, nonCenCount = 0;
  // The last list request's fields (for tests and the log).
  ns::Dictionary lastListRequest;

  // --- table ---------------------------------------------------------------------------
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::vector<ui::TableViewRowActionPtr> editActionsForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  std::shared_ptr<KVXTimeTechView> pTimeTechView;
  std::shared_ptr<KVXBottomOperateView> pBottomView;
  // The panel's minute chart.
  std::shared_ptr<kvxTrendView> pTrendView;
  ns::Array ayStocks;

 private:
  void ensureConfig();
  void applyStockChange(const kvxStockInfoPtr& stock, bool request, bool now);
  void updateHeaders(bool request);
  void layoutSectionZero();
  void updateExtraRows(const ns::Dictionary& values);
  void updateHKStatus(const TNewPriceData* record, const ns::Dictionary& values);
  void forEachShownSegmentView(const std::function<void(const kvxTrendDetailSectionObjPtr&, bool, ui::View&)>& f);
  double extraRowHeight() const;
  bool bLaidOut_ = false;
};

void kvxRegisterStockDetailTableView();
