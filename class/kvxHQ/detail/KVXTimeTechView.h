#pragma once
// The chart section of a detail page: a bar of period tabs over one chart area showing
// today's minute chart, the five-day chart or the K-line chart in the tab's cycle. Only the
// visible chart asks for data, and only while the panel's requests are on.
//
//   auto panel = kvxHqBaseView::create<KVXTimeTechView>(cg::Rect(0, 0, 375, 300));
//   panel->setKvxdelegate(page);
//   panel->setStockInfo(stock, true);
//   panel->setSegment(2);              // "日K" with five days offered
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXSegmentView.h"
#include "kvxFiveTrendView.h"
#include "kvxHoriTrendView.h"
#include "kvxPopMenuListView.h"
#include "kvxHqBaseView.h"
#include "kvxLineDrawView.h"
#include "kvxTechView.h"
#include "kvxTipsView.h"
#include "kvxTrendView.h"
#include "ui/Gesture.h"

class kvxHoriView;

class KVXTimeTechView : public kvxHqBaseView,
                        public kvxHqBaseViewDelegate,
                        public kvxSegmentViewDelegate,
                        public kvxPopMenuListViewDelegate,
                        public kvxTrendOwnerDelegate {
 public:
  static constexpr double kTabHeight = 32;
  // The minute tab's menu items and the K-line cycle each gives.
  struct MinuteCycle {
    const char* title;
    int64_t command;
    int64_t cycle;
  };
  static const std::vector<MinuteCycle>& minuteCycles();
  // The tab titles: six with the five-day tab, five without.
  static std::vector<std::string> tabTitles(bool fiveDays);
  // The K-line cycle of a tab; -1 for the minute and five-day charts, -2 for the minute tab.
  static int64_t tabCycle(bool fiveDays, int64_t tab);

  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXTimeTechView"; }
  void initdata() override;
  void layoutSubviews() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void onSetViewRequest(bool request) override;
  void setSegment(int64_t index);
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override;
  std::optional<bool> UpdateData(ui::View& view) override;
  // The chart shown now.
  kvxHqBaseView* visibleChart() const;
  // The quote records of the visible chart (today's trend or the K-line chart), for the
  // order books the page feeds; nullptr when neither is shown.
  const TNewPriceData* GetNewPriceData() const;
  const TNewPriceDataEx* GetNewPriceDataEx() const;

  bool bFiveDays = true;
  std::shared_ptr<KVXSegSectionView> segmentView;
  // Today's trend with its side panel (five-level book, ticks) for the kinds that have one;
  // pTrend is its chart.
  std::shared_ptr<kvxHoriTrendView> pHoriTrend;
  std::shared_ptr<kvxTrendView> pTrend;
  std::shared_ptr<kvxFiveTrendView> pFiveTrend;
  std::shared_ptr<kvxTechView> pTech;
  int64_t nPreSelectIndex = 0;
  int64_t nMinuteCycle = 1;  // "5分钟" until the menu picks another

  // The level-2 side panel under the chart ("WuDangPosition" 1 only), made by name one turn
  // after set-up so that the creator's frame, delegate and security are in place.
  void setFVerticalPriceHeight(double height);
  void kvxVerticalRequest(bool request);
  double fVerticalPriceHeight = 0;
  cg::Rect Level2Rect;
  std::shared_ptr<kvxHqBaseView> kvxVerticalGroupView;

  // --- the minute tab's menu ----------------------------------------------------------
  // The tab of the minute menu: 5 with the five-day tab, 4 without.
  int64_t minuteTab() const { return bFiveDays ? 5 : 4; }
  // Opens the pop-up list of the minute items under the minute tab; a second tap closes it.
  void showMinuteMenu();
  // Item k: the K-line chart in its cycle, the tab titled "%@ ▾"; nPopSelectIndex = k.
  void applyMinuteItem(int64_t k);
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  void kvxPopMenuListView_didDisappearAtnIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  int64_t nPopSelectIndex = -1;
  // The tab before the minute tab was tapped, selected again when the menu closes unchosen.
  int64_t nTabBeforeMenu = 0;
  bool bMenuChosen = false;

  // --- the K-line chart's tools, which it calls by name with the tapped button --------
  static constexpr int64_t kZhiBiaoMenuTag = 39048, kChuQuanMenuTag = 39049;
  // The indicator list in the user's order, the chart's current one pre-selected.
  void kvxDealTechZhiBiao(ui::Button& button);
  // "不复权" / "前复权" / "后复权", the stored rights mode pre-selected.
  void kvxDealTechChuQuan(ui::Button& button);
  // The drawing overlay over the K-line pane (rect as text) while the button is selected.
  void kvxDealTechDrawLine(ui::Button& button, const std::string& rect);
  // The cost-price editor with the visible chart's latest price; redraws on completion.
  void kvxDealTechSetUserPrice();
  // The latest price of the visible chart's quote record as text; empty without one.
  std::string latestPriceText() const;
  std::shared_ptr<kvxLineDrawView> pLineDrawView;
  // The K-line's bar width on the panel: two button steps wider than the narrowest, so that
  // both zoom buttons act from the start.
  static constexpr int16_t kPanelZoomLevel = 12;
  // A long press on the K-line chart: the cursor follows the finger and the tips strip
  // shows that bar's values.
  void OnLongPress(ui::GestureRecognizer& recogniser, ui::View* chart);

  // --- landscape ---------------------------------------------------------------------------
  // Opens the landscape chart; NO while it is open or while the cursor tips show.
  bool showHorizenView();
  void closeHorizenView();
  // The landscape bar's position the chart closed on: the tab, or the minute item.
  void kvxHoriViewClosedAtIndex(int64_t index);
  void setOverlayStockInfo(const kvxStockInfoPtr& stock);
  // Pages through the list in landscape: YES next, NO previous; both wrap.
  void kvxChangeStockInfo(bool next);
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  void setCurrentStockArray(const ns::Array& rows) { ayStocks = rows; }
  // The landscape bar's position for the portrait selection.
  int64_t landscapeIndex() const;
  bool isHorizon = false;
  // 4 (landscape right) turns the landscape view the other way.
  int64_t nDeviceOrientation = 3;
  std::shared_ptr<kvxHoriView> blackView;
  // The cursor tips strip over the tab bar: alpha 0 while hidden.
  std::shared_ptr<kvxTipsView> tipsView;
  // The rows of the strip for a chart's cursor values: 0 today's trend, 1 the K-line,
  // 2 five days (see the colour rules in the .cpp).
  static ns::Array cursorTipRows(int64_t showType, const ns::Dictionary& values, const kvxStockInfo* stock);
  std::optional<bool> kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) override;
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View& view, bool show) override;
  // 0 today's trend, 1 K-line, 2 five days: the layout now in the strip.
  int64_t nShowType = -1;
  ns::Array ayStocks;

 private:
  void addChartPress(kvxHqBaseView& chart, double seconds);
  void showSelected(bool request);
  cg::Rect chartRect() const;
  void createVerticalGroupView();
  bool bWuDangBelow = false;
};

// The chart panel's operations that its side panel calls by name.
void kvxRegisterTimeTechViewNames();
