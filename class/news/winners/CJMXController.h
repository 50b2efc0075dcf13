#pragma once
// The trade details of one listed stock on one day ("成交明细", the first page of the
// listed-stock container): a card with the name, the listings of the last half year, the
// day's chip (another listing day through the container's wheel), price, change,
// amplitude, volume, turnover and the topics as chips; then per listing reason its text,
// the five branches that bought most and the five that sold most (CJMXCell), each list
// with its totals. One call of the news service ("queryLhStockDetail") per load; a pull
// reloads the same day keeping the content on screen, a date change blanks the card first.
//
// A branch opens its profile ("ZRLBusinessHallVController" by name, with "storeName" and
// the container to come back to); a chip opens the topic's page in the detail screen (one
// page for one topic, the paged form for several).
//
// The tab holds no navigation bar: the container makes it, shows its view and owns the
// date wheel, which it fills with dateStrArray when asked (CJMX_DateClick) and whose every
// confirmed day it hands back (ConfirmSelect). Replies arrive on the main queue, the last
// one winning; a failure with not even the card held says "加载失败,请稍后再尝试刷新" where
// "暂无上榜数据" would stand. Neither delegate is owned.
//
//   auto tab = CJMXController::shareVCWithHeight(pageHeight, container, date, name, code, host);
//   container->addChildViewController(tab);
//   scroll->addSubview(tab->view());
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZNewsModel.h"
#include "ZRLWinnersList.h"
#include "ui/Gesture.h"

class CJMXControllerDelegate {
 public:
  virtual ~CJMXControllerDelegate() = default;
  virtual void CJMX_DateClick() = 0;
  virtual void CJMX_SetTitle(const std::string& name) = 0;
};

class CJMXController : public ZRLWinnersTabController {
 public:
  std::string className() const override { return "CJMXController"; }
  static std::shared_ptr<CJMXController> shareVCWithHeight(float height, std::weak_ptr<CJMXControllerDelegate> delegate,
                                                           const std::string& date, const std::string& stockName,
                                                           const std::string& winCode,
                                                           std::weak_ptr<ZRLDelegate> zrlDelegate);

  // Properties (H, W, stockName, winCode, zrlDelegate: the tab's).
  const std::string& date() const { return date_; }
  std::shared_ptr<CJMXControllerDelegate> delegate() const { return delegate_.lock(); }
  // The listing days of the last good reply (its "listDate" texts); absent before one.
  const std::optional<std::vector<std::string>>& dateStrArray() const { return dateStrArray_; }

  void GetData_Date(const std::string& date, const std::string& winCode, bool isDown);
  void ConfirmSelect(const std::string& date);
  void dateSelectClick();
  void zhutiClick(ui::GestureRecognizer& g);
  void WebDetails_Type(int32_t type, const std::string& ID, const std::string& contentType, const std::string& pageType,
                       const std::string& title);
  void computeCellHeight(ZNewsModel& row) const;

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
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  // State and views, for the container and tests.
  const ZNewsModelArray& arraySection() const { return arraySection_; }
  const std::vector<ZNewsModelArray>& arrayRow() const { return arrayRow_; }
  const ZNewsModelArray& arrayZhuTi() const { return arrayZhuTi_; }
  ui::Label* stockNameLabel() const { return stockNameLabel_.lock().get(); }
  ui::Label* dateSelectLabel() const { return dateSelectLabel_.lock().get(); }
  ui::Label* notCJMX() const { return emptyLabel_.get(); }

 private:
  void initUI();
  void apply(const ns::Dictionary& reply);
  ui::ViewPtr cardHeader();
  ui::ViewPtr buyHeader(const ZNewsModel& side);
  ui::ViewPtr sellHeader();
  double reasonHeight(const ZNewsModel& side) const;
  std::shared_ptr<ZNewsModel> branchRow(const ns::Value& b, bool buySide) const;

  std::string date_;
  std::weak_ptr<CJMXControllerDelegate> delegate_;
  std::optional<std::vector<std::string>> dateStrArray_;

  ZNewsModelArray arraySection_;
  std::vector<ZNewsModelArray> arrayRow_;
  ZNewsModelArray arrayZhuTi_;
  std::weak_ptr<ui::Label> stockNameLabel_, dateSelectLabel_;
  // The empty-date follow-up is sent once.
  bool followedUp_ = false;
};
