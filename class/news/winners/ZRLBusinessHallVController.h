#pragma once
// A brokerage branch's profile screen as far as its card: under the module's bar, titled
// with the branch's display name ("--" until the profile came), the profile card
// (ZRLBusinessHallTopCell) of one "queryRecordByShop" request (LNetWork) sent when the view
// has loaded. A failure changes nothing. The branch's history by period, and what the card's
// two taps open, come with the profile screen's own work; until then the strip opens the
// synergy branches by name when that screen is registered ("ZRLSynergyBusinessVController"
// with "setBusinessName:" and "setShowName:"), and the question mark nothing.
//
// Opened by name ("shareVCWithZRLDelegate:", then "setBusinessName:" with the branch's name
// as the lists give it and "setBsckVC:" with the listed-stock container it came from). The
// host delegate is not owned; the container is held. Main thread.
//
//   auto vc = ZRLWinnersMakeScreen("ZRLBusinessHallVController", host);
//   ZRLWinnersTell(vc, "setBusinessName:", ns::Value(row->plateID().value_or("")));
//   nav->pushViewController(vc, true);
#include <memory>
#include <string>

#include "ZRLBusinessHallTopCell.h"
#include "ZRLBusinessHallTopModel.h"
#include "ZRLDelegate.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class WinnersDetailsController;

class ZRLBusinessHallVController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ZRLBusinessHallTopCellDelegate {
 public:
  std::string className() const override { return "ZRLBusinessHallVController"; }
  static std::shared_ptr<ZRLBusinessHallVController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);

  const std::string& businessName() const { return businessName_; }
  void setBusinessName(std::string v) { businessName_ = std::move(v); }
  const std::shared_ptr<WinnersDetailsController>& bsckVC() const { return bsckVC_; }
  void setBsckVC(std::shared_ptr<WinnersDetailsController> v) { bsckVC_ = std::move(v); }
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  const std::shared_ptr<ZRLBusinessHallTopModel>& businessHallTopModel() const { return businessHallTopModel_; }

  void reqBusinessHallTopData();
  void backBtnClick(ui::Control& sender);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  void BusinessHallTopCellLookDetailBtnDidClickWithView(ZRLBusinessHallTopCell& cell) override;
  void BusinessHallTopCellLookQuestionBtnDidClickWithView(ZRLBusinessHallTopCell& cell) override;

  ui::Label* titleL() const { return titleL_.get(); }
  ui::TableView* tableView() const { return tableView_.get(); }
  // Replies received, for tests.
  int replies() const { return replies_; }

 private:
  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  std::string businessName_;
  std::shared_ptr<WinnersDetailsController> bsckVC_;
  std::shared_ptr<ZRLBusinessHallTopModel> businessHallTopModel_;
  std::shared_ptr<ui::Label> titleL_;
  std::shared_ptr<ui::TableView> tableView_;
  int replies_ = 0;
};
