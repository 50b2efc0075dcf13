#pragma once
// The dragon-tiger list home: for one trading day, the T-trading card with the day's count
// as a badge, the active hot-money card with the day's buying ("当天买入%@亿"), and the
// stocks listed that day (WinnersListCell). The date box opens the calendar sheet that
// changes the day; a pull reloads the summary and the list. A row opens the listed-stock
// container, the cards the T-trading and active lists: all three by class name
// (ZRLWinnersSupport.h), each given this screen's host delegate; an unregistered one does
// nothing.
//
// Requests go through the news client (ZNetwork) and arrive on the main queue; the first
// list request carries an empty date and the first reply's date becomes the list's.
// Failures show no message. The badge stays hidden for a day whose T-trading list was
// opened from it (the day is kept under "ZK_WinnersListSalesNewsDate_Key").
//
// The host makes it and embeds it as a child screen; the host delegate is not owned.
//
//   auto home = ZRLWinnersHomeController::shareVCWithZRLDelegate(host, userId);
//   host->addChildViewController(home);
//   host->view()->addSubview(home->view());
#include <memory>
#include <string>
#include <vector>

#include "DateSelectView.h"
#include "ZLoad.h"
#include "ZRLDelegate.h"
#include "searchModel.h"
#include "ui/Controls.h"
#include "ui/RefreshControl.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class ZRLWinnersHomeController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public DateSelectViewDelegate {
 public:
  std::string className() const override { return "ZRLWinnersHomeController"; }
  static std::shared_ptr<ZRLWinnersHomeController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                         const std::string& UserID);

  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }

  // Requests.
  void GetData();
  void GetData_LhStockNum();
  void GetData_stock_IsDown(bool isDown);
  // The badge rule (count text, summary date).
  void setSalesNewsLabel(const std::string& count, const std::string& date);

  // Actions.
  void salesClick();
  void activeClick();
  void dateClick();
  void back(ui::Control& sender);
  void ConfirmSelect(const std::string& date) override;

  // Screen.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // The table.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  // State and views (nullptr before the view loaded).
  double left() const { return left_; }
  ui::ScrollView* ScrollView() const { return ScrollView_.get(); }
  ui::Label* salesNewsLabel() const { return salesNewsLabel_.get(); }
  ui::Label* activeNewsLabel() const { return activeNewsLabel_.get(); }
  ui::Label* stockDesc() const { return stockDesc_.get(); }
  ui::Label* dateLabel() const { return dateLabel_.get(); }
  ui::TableView* stockTableView() const { return stockTableView_.get(); }
  const std::vector<std::shared_ptr<searchModel>>& stockArray() const { return stockArray_; }
  ui::ImageView* notWinnersImage() const { return notWinnersImage_.get(); }
  // The line under the picture: why the list is empty ("当日无上榜股票", or
  // "加载失败,请稍后再尝试刷新" when the service did not answer; a pull asks again).
  ui::Label* notWinnersLabel() const { return notWinnersLabel_.get(); }
  DateSelectView* dateSelectView() const { return dateSelectView_.get(); }
  ZLoad* load() const { return load_.get(); }
  const std::string& salesNewsDate() const { return salesNewsDate_; }
  ui::View* salesCard() const { return salesCard_.get(); }
  ui::View* activeCard() const { return activeCard_.get(); }
  ui::View* dateBox() const { return dateBox_.get(); }
  ui::RefreshHeader* refreshHeader() const { return header_.get(); }

 private:
  void initUI();
  void refresh();
  void buildCard(ui::View& card, const char* icon, const char* title, const char* subtitle);
  void endRefreshing();
  void push(const ui::ViewControllerPtr& vc);
  std::shared_ptr<ZRLWinnersHomeController> self();

  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  double left_ = 0;
  std::shared_ptr<ui::ScrollView> ScrollView_;
  std::shared_ptr<ui::Label> salesNewsLabel_, activeNewsLabel_, stockDesc_, dateLabel_;
  std::shared_ptr<ui::TableView> stockTableView_;
  std::vector<std::shared_ptr<searchModel>> stockArray_;
  std::shared_ptr<ui::ImageView> notWinnersImage_;
  std::shared_ptr<ui::Label> notWinnersLabel_;
  std::shared_ptr<DateSelectView> dateSelectView_;
  std::shared_ptr<ZLoad> load_;
  std::string salesNewsDate_;
  // The latest list request: an answer for an earlier one (a day left behind) is dropped.
  uint64_t listRound_ = 0;
  std::shared_ptr<ui::View> salesCard_, activeCard_, dateBox_;
  std::shared_ptr<ui::RefreshHeader> header_;
};
