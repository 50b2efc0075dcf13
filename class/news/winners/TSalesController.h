#pragma once
// The T-trading branches ("做T营业部"), day by day back in time: for each day the branches
// the news service counts as T-trading, each a section headed by its name (blue, a tap opens
// its profile, "ZRLBusinessHallVController" by name with the branch's "storeName"), with the
// stocks it traded that day: change, bought, sold and net (万). The day's first branch
// carries the day's date in a grey pill above it. One call of the news service
// ("listStockByShop") per day: an empty date asks for the latest day, the date of the last
// reply for the listed day before it (load-more); a pull-down starts again from the latest.
// A stock row opens the listed-stock container ("WinnersDetailsController" by name) for the
// stock and that day.
//
// Promises: paging stops (the footer says there is no more) at a reply without branches, at
// a reply without "date" and at one that does not go back from the date sent, so the list
// is never wiped or given a day twice by a load-more. A first-page request empties the
// list at once. A failure leaves the list; with nothing to show it says "加载失败,请稍后再尝试
// 刷新" in the table, where a pull asks again. Replies arrive on the main queue; the host
// delegate is not owned.
//
//   auto vc = TSalesController::shareVCWithZRLDelegate(host);
//   nav->pushViewController(vc, true);
#include <memory>
#include <string>
#include <vector>

#include "ZLoad.h"
#include "ZRLWinnersList.h"
#include "searchModel.h"
#include "ui/Gesture.h"

class TSalesController : public ZRLWinnersListController {
 public:
  using Rows = std::vector<std::shared_ptr<searchModel>>;
  std::string className() const override { return "TSalesController"; }
  static std::shared_ptr<TSalesController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);

  const Rows& arraySection() const { return arraySection_; }
  const std::vector<Rows>& arrayRow() const { return arrayRow_; }
  const std::string& dateStr() const { return dateStr_; }

  void GetData_Date(const std::string& date, bool isDown);
  void nameClick(ui::GestureRecognizer& g);
  void back(ui::Control& sender);

  void viewDidLoad() override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  ui::TableView* TableView() const { return TableView_.get(); }
  ZLoad* load() const { return load_.get(); }
  // refreshFooter(): nullptr until a first page brought branches.

 private:
  void apply(const std::string& asked, bool isDown, const ns::Dictionary& reply);
  double nameHeight(size_t section) const;
  const searchModel* rowAt(const ui::IndexPath& ip) const;

  float left_ = 0;
  Rows arraySection_;
  std::vector<Rows> arrayRow_;
  std::string dateStr_;
  std::shared_ptr<ui::TableView> TableView_;
  std::shared_ptr<ZLoad> load_;
};
