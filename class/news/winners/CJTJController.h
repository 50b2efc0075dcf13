#pragma once
// The trade statistics of one listed stock over a date range ("成交统计", the second page of
// the listed-stock container): a date bar with the start and end boxes and "开始查询"; then
// "异动(start 至 end)" with the listing reasons of the range (CJTJCell_news), and the
// branches that traded the stock in it with their buying, selling and net amounts
// (CJTJCell_sales). One call of the news service ("queryLhDetailAccount") per query; the
// reply's "range" sets the two dates and its "listDate" the days the wheel offers.
//
// A query and a pull-down with the end before the start are refused with the prompt
// "开始日期不能大于结束日期" and send nothing (equal dates are accepted). A query blanks the
// lists first; a pull-down keeps them until its reply. The text "暂无数据, 请选择其他日期"
// stands when there are no lists and no request in flight; after a failure, "加载失败,请稍后
// 再尝试刷新". A branch
// row opens the profile ("ZRLBusinessHallVController" by name, with the branch's "name" and
// the container to come back to); nothing else in the table reacts.
//
// The tab holds no navigation bar: the container makes it, shows its view and owns the date
// wheel, which it fills with the tab's dates when asked (CJTJ_DateClick_start / _end) and whose
// every confirmed day it hands back (ConfirmSelect: taken only after a tap on a date box).
// Replies arrive on the main queue, the last one winning. Neither delegate is owned.
//
//   auto tab = CJTJController::shareVCWithHeight(pageHeight, container, date, name, code, host);
//   container->addChildViewController(tab);
//   scroll->addSubview(tab->view());
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZNewsModel.h"
#include "ZRLWinnersList.h"

class CJTJControllerDelegate {
 public:
  virtual ~CJTJControllerDelegate() = default;
  virtual void CJTJ_DateClick_start() = 0;
  virtual void CJTJ_DateClick_end() = 0;
};

// Whether the end date may follow the start: the end greater in numeric order (runs of
// digits compared by their value), or the two texts equal.
bool CJTJDateOrderAccepted(const std::string& startDate, const std::string& endDate);

class CJTJController : public ZRLWinnersTabController {
 public:
  std::string className() const override { return "CJTJController"; }
  static std::shared_ptr<CJTJController> shareVCWithHeight(float height, std::weak_ptr<CJTJControllerDelegate> delegate,
                                                           const std::string& date, const std::string& stockName,
                                                           const std::string& winCode,
                                                           std::weak_ptr<ZRLDelegate> zrlDelegate);

  // Properties (H, W, stockName, winCode, zrlDelegate: the tab's).
  std::shared_ptr<CJTJControllerDelegate> delegate() const { return delegate_.lock(); }
  const std::string& startDate() const { return startDate_; }
  const std::string& endDate() const { return endDate_; }
  // The texts of the last good reply's "listDate"; absent before one, and when it had none.
  const std::optional<std::vector<std::string>>& dateStrArray_start() const { return dateStrArray_start_; }
  const std::optional<std::vector<std::string>>& dateStrArray_end() const { return dateStrArray_end_; }

  void GetData_StartDate(const std::string& start, const std::string& end, const std::string& winCode, bool isDown);
  void startDateClick();
  void endDateClick();
  void queryClick();
  void ConfirmSelect(const std::string& date);
  void GetCellH_news(ZNewsModel& row) const;
  void GetCellH_sales(ZNewsModel& row) const;

  // Screen.
  void viewDidLoad() override;

  // The table.
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t section) override;
  bool shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  // State and views, for the container and tests.
  const std::vector<ZNewsModelArray>& array() const { return array_; }
  ui::Label* startDateLabel() const { return startDateLabel_.get(); }
  ui::Label* endDateLabel() const { return endDateLabel_.get(); }
  ui::Label* notDataLabel() const { return emptyLabel_.get(); }
  static constexpr const char* kNoDataText = "暂无数据, 请选择其他日期";
  static constexpr const char* kDateOrderText = "开始日期不能大于结束日期";
  void rejectDateOrder();
  bool operateStartDate() const { return operateStartDate_; }

 private:
  void initUI();
  void apply(const ns::Dictionary& reply);
  std::shared_ptr<ZNewsModel> branchRow(const ns::Value& shop) const;
  ui::ViewPtr dateBar();
  ui::ViewPtr reasonsHeader();
  ui::ViewPtr columnsHeader();
  const ZNewsModel* rowAt(const ui::IndexPath& ip) const;

  std::weak_ptr<CJTJControllerDelegate> delegate_;
  std::string startDate_, endDate_;
  std::optional<std::vector<std::string>> dateStrArray_start_, dateStrArray_end_;

  std::vector<ZNewsModelArray> array_;
  std::shared_ptr<ui::Label> startDateLabel_, endDateLabel_;
  bool operateStartDate_ = false;
};
