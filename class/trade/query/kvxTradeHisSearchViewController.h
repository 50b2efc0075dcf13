#pragma once
// The history query screen: a local page of past orders, trades or statements under a
// range bar (periods "三天", "一周", "一月", two date buttons with a picker, "确定"). The
// range goes into the page address ("begindate", "enddate" as yyyyMMdd) when the page is
// loaded, or to the loaded page by "refreshhistorydata('yyyyMMdd','yyyyMMdd')" on OK.
// Without a page address the screen shows the trade list of its number instead (past orders,
// trades, the fund flow, the delivery list), asked with "BeginDate" / "EndDate" (yyyyMMdd);
// a range without records says "查无记录!". Dates are China Standard Time days. Main queue only.
//
//   auto vc = std::make_shared<kvxTradeHisSearchViewController>();
//   vc->setNMsgType(12383);
//   vc->strURL = "history/trades.html";
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "KVXTagView.h"
#include "KVXUIBaseViewController.h"

class kvxUIDatePicker;
class kvxTradeSearchView;

class kvxTradeHisSearchViewController : public KVXUIBaseViewController, public kvxTagViewDelegate {
 public:
  static constexpr double kDay = 86400;
  std::string className() const override { return "kvxTradeHisSearchViewController"; }
  ~kvxTradeHisSearchViewController() override;

  // Length of a period (seconds).
  static double PeriodLength(int64_t index);
  // (begin, end) of a period at a moment.
  static std::pair<double, double> PeriodRange(int64_t index, bool includeToday, double now);
  // "yyyy-MM-dd" (dashed) or "yyyyMMdd".
  static std::string StringWithNSDate(double date, bool dashed);
  static std::string PageAddress(const std::string& url, const std::string& begin, const std::string& end);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void SetDate(int64_t index);
  void RefreshData();
  void OnBeginDate();
  void OnEndDate();
  void OnSearch();
  void HidePicker();
  // The picker's value (seconds) for the date button it was opened for.
  void shouldDatePickerChanged(double picked);
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  // A swipe on the page: left (direction 1) the next period, right (2) the previous one.
  void kvxOnSwipe(int64_t direction);
  void kvxWebView_withTitle(const std::string& title);
  void OnToolbarMenuClick(ui::Button& button) override;

  std::string strURL;
  bool bIncludeToday = false;
  int64_t nCurrentTagIndex = 1;
  double pBeginDate = 0, pEndDate = 0;
  int64_t nPickerMark = 0;
  double latestDate = 0;  // the latest date the picker offers
  std::shared_ptr<ui::View> pTopView, pAlphaView, pWebView;
  std::shared_ptr<KVXTagView> kvxTagView;
  std::shared_ptr<ui::Button> pBtnBeginDate, pBtnEndDate, pBtnSearch;
  std::shared_ptr<ui::Label> pLabelTxt;
  // The list shown without a page address, and its no-records line.
  std::shared_ptr<kvxTradeSearchView> pListView;
  std::shared_ptr<ui::Label> pEmptyLabel;
  std::shared_ptr<kvxUIDatePicker> kvxDatePicker;
  // The clock (seconds since 1970); the wall clock unless a test sets it.
  std::function<double()> now;

 private:
  bool datesInOrder() const;
  void askList();
  void showDates();
  double nowSeconds() const;
};

void kvxRegisterTradeHistoryScreen();
