#pragma once
// The synergy branches of one branch ("协同营业部": two branches on the buying or selling
// seats of one listing together more than 5 times in three months): the explanation, the
// column titles, then one row per synergy branch (ZRLSynergyBusinessCell) from one
// "queryXtShop" request (LNetWork), sent when the view has loaded and by a pull-down. A row's
// name opens that branch's profile ("ZRLBusinessHallVController" by name, with its `name`),
// a stock the listed-stock container ("WinnersDetailsController" by name, with an empty
// date: its latest listing), the arrow folds the row's stock panel (only that row reloads).
// The list's empty states: a spinner while loading, "暂无数据" (picture "noBangData") for an
// empty list, "加载失败,请稍后再尝试刷新" after a failure (earlier rows stay).
//
// With no network nothing is sent: the list shows the failure state and a pull-down ends.
// Opened by name ("shareVCWithZRLDelegate:", "setBusinessName:", "setShowName:"). Replies
// on the main queue; the host delegate is not owned.
//
//   auto vc = ZRLWinnersMakeScreen("ZRLSynergyBusinessVController", host);
//   ZRLWinnersTell(vc, "setBusinessName:", ns::Value(name));
//   ZRLWinnersTell(vc, "setShowName:", ns::Value(showName));
//   nav->pushViewController(vc, true);
#include <memory>
#include <string>
#include <vector>

#include "ZRLSynergyBusinessCell.h"
#include "ZRLWinnersList.h"

// The explanation at the top.
inline constexpr const char* kZRLSynergyDefinition =
    "两个不同营业部在一次龙虎榜中买方/卖方席位中同时出现,在三个月时间内超过5次,则定义为协同营业部";

class ZRLSynergyBusinessVController : public ZRLWinnersListController, public ZRLSynergyBusinessCellDelegate {
 public:
  using Rows = std::vector<std::shared_ptr<ZRLSynergyBusinessModel>>;
  std::string className() const override { return "ZRLSynergyBusinessVController"; }
  static std::shared_ptr<ZRLSynergyBusinessVController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);

  const std::string& businessName() const { return businessName_; }
  void setBusinessName(std::string v) { businessName_ = std::move(v); }
  const std::string& showName() const { return showName_; }
  void setShowName(std::string v) { showName_ = std::move(v); }
  const Rows& synergyDataArrays() const { return synergyDataArrays_; }
  bool isNoData() const { return isNoData_; }
  bool isRequestFailure() const { return isRequestFailure_; }

  void reqSynergyBusinessData();
  void backBtnClick(ui::Control& sender);

  void viewDidLoad() override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t section) override;

  void SynergyBusinessCellSynergyLDidClickWithView(ZRLSynergyBusinessCell& cell) override;
  void SynergyBusinessCellStockDidClickWithView(ZRLSynergyBusinessCell& cell) override;
  void SynergyBusinessCellDownFoldDidClickWithView(ZRLSynergyBusinessCell& cell) override;
  void SynergyBusinessCellSingelStockDidClickWithView(ZRLSynergyBusinessCell& cell, ui::Label& label) override;

  ui::Label* titleL() const { return titleL_.get(); }
  ui::TableView* tableView() const { return tableView_.get(); }
  // Replies (and failures) received, for tests.
  int replies() const { return replies_; }

 private:
  double definitionHeight() const;
  void openStock(const ZRLSynergyBusinessModel& m, size_t index);
  void finish();

  std::string businessName_, showName_;
  Rows synergyDataArrays_;
  bool isNoData_ = false;
  bool isRequestFailure_ = false;
  std::shared_ptr<ui::Label> titleL_;
  std::shared_ptr<ui::TableView> tableView_;
  int replies_ = 0;
};
