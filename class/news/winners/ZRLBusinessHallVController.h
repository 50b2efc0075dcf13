#pragma once
// A brokerage branch's profile: under the module's bar, titled with the branch's display
// name ("--" until the profile came), the profile card (ZRLBusinessHallTopCell, one
// "queryRecordByShop" request) and the branch's investment history ("投资明细") for one of
// four periods chosen in a drop-down under the period button: "当天" (0), "一个月" (1),
// "三个月" (2), "半年" (3), paged 15 rows at a time by "queryHistoryByShop" (LNetWork), with
// the period's operations and buying total in the header. Each period keeps its rows, its
// last reply's totals, its page and its flags, so a period already loaded shows again
// without a request and its load-more goes on after its last page. Before the user picks a
// period, an empty latest day turns the screen to one month (once). A pull-down asks for
// the profile and page 1 again. The list's empty states: "加载失败,请稍后再尝试刷新" after a
// failure, "暂无数据" (picture "noBangData") for a period without rows, else a spinner.
//
// Taps: a history row goes back to the listed-stock container it came from (`bsckVC`) when
// that shows the row's stock, else pops to the first container in the stack with the row's
// stock and date, else pushes one ("WinnersDetailsController" by name); the card's strip
// opens the synergy branches ("ZRLSynergyBusinessVController" by name, with the branch's
// name and display name), its question mark the description page (the setting
// "ZRLBranchDescriptionURL", else "description" below the page server "ZRLNewsPageServerURL")
// in the detail screen.
//
// Promises: a reply is filed under the period it was asked for; a failed load-more takes
// its page back; with no network nothing is sent and the list shows its failure state (a
// pull-down ends). Replies on the main queue. Opened by name ("shareVCWithZRLDelegate:",
// then "setBusinessName:" with the branch's name as the lists give it and "setBsckVC:" with
// the container it came from). The host delegate is not owned; the container is held.
//
//   auto vc = ZRLWinnersMakeScreen("ZRLBusinessHallVController", host);
//   ZRLWinnersTell(vc, "setBusinessName:", ns::Value(row->plateID().value_or("")));
//   nav->pushViewController(vc, true);
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DateSelectView.h"
#include "ZRLBusinessHallTopCell.h"
#include "ZRLBusinessHallTopModel.h"
#include "ZRLInvestDetailCell.h"
#include "ZRLWinnersList.h"

class WinnersDetailsController;

// The address of the branch description page of the settings; "" when none is set.
std::string ZRLBranchDescriptionURL();

class ZRLBusinessHallVController : public ZRLWinnersListController,
                                   public ZRLBusinessHallTopCellDelegate,
                                   public ZRLDateGapChooseViewDelegate {
 public:
  using Rows = std::vector<std::shared_ptr<ZRLInvestDeatilModel>>;
  std::string className() const override { return "ZRLBusinessHallVController"; }
  static std::shared_ptr<ZRLBusinessHallVController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);

  const std::string& businessName() const { return businessName_; }
  void setBusinessName(std::string v) { businessName_ = std::move(v); }
  const std::shared_ptr<WinnersDetailsController>& bsckVC() const { return bsckVC_; }
  void setBsckVC(std::shared_ptr<WinnersDetailsController> v) { bsckVC_ = std::move(v); }
  const std::shared_ptr<ZRLBusinessHallTopModel>& businessHallTopModel() const { return businessHallTopModel_; }

  // The period's state (0 to 3; another type has none: empty rows, page 1).
  const Rows& investDeatilArrays(int32_t dateType) const;
  const std::optional<ns::Dictionary>& investDeatilDic(int32_t dateType) const;
  int64_t pageNoOf(int32_t dateType) const;
  bool isNoDataOf(int32_t dateType) const;
  bool isRequestFailureOf(int32_t dateType) const;
  const std::optional<std::string>& sumBuy() const { return sumBuy_; }
  int64_t optTimes() const { return optTimes_; }
  int32_t dateType() const { return dateType_; }
  int64_t pageNo() const { return pageNo_; }
  const std::optional<std::vector<std::string>>& buttonTextArrays() const { return buttonTextArrays_; }
  bool isClickNowDate() const { return isClickNowDate_; }

  void reqBusinessHallTopData();
  void reqInvestDetailData(bool isRefresh, int64_t pageNo);
  void dateGapBtnClick(ui::Control& sender);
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
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  void BusinessHallTopCellLookDetailBtnDidClickWithView(ZRLBusinessHallTopCell& cell) override;
  void BusinessHallTopCellLookQuestionBtnDidClickWithView(ZRLBusinessHallTopCell& cell) override;
  void DateGapChooseViewBtnDidClickWithView(ZRLDateGapChooseView& view, ui::Button& btn) override;

  ui::Label* titleL() const { return titleL_.get(); }
  ui::TableView* tableView() const { return tableView_.get(); }
  // Of the current section header (nullptr before the table built one).
  ui::Button* dateChoose() const { return dateChoose_.lock().get(); }
  ZRLDateGapChooseView* dateGapChooseView() const { return dateGapChooseView_.lock().get(); }
  ui::Label* optTimesLabel() const { return optTimesL_.lock().get(); }
  ui::Label* sumBuyLabel() const { return sumBuyL_.lock().get(); }
  // refreshFooter(): nullptr until a first page brought rows.
  // Profile replies (and failures) received, for tests.
  int replies() const { return replies_; }
  // History replies (and failures) received, for tests.
  int historyReplies() const { return historyReplies_; }

 private:
  struct Period {
    Rows rows;
    std::optional<ns::Dictionary> dic;
    int64_t pageNo = 1;
    bool isNoData = false;
    bool isRequestFailure = false;
  };
  Period* periodOf(int32_t dateType);
  const Period* periodOf(int32_t dateType) const;
  void loadMore();
  void applyHistory(int32_t type, bool isRefresh, const ns::Dictionary& reply);
  void failHistory(int32_t type, bool isRefresh, int64_t pageNo);
  void takeTotals(const ns::Dictionary& data);
  ui::ViewPtr historyHeader();

  std::string businessName_;
  std::shared_ptr<WinnersDetailsController> bsckVC_;
  std::shared_ptr<ZRLBusinessHallTopModel> businessHallTopModel_;
  std::array<Period, 4> periods_;
  std::optional<std::string> sumBuy_;
  int64_t optTimes_ = 0;
  int32_t dateType_ = 0;
  int64_t pageNo_ = 1;
  std::optional<std::vector<std::string>> buttonTextArrays_;
  bool isClickNowDate_ = false;
  std::shared_ptr<ui::Label> titleL_;
  std::shared_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::Button> dateChoose_;
  std::weak_ptr<ZRLDateGapChooseView> dateGapChooseView_;
  std::weak_ptr<ui::Label> optTimesL_, sumBuyL_;
  int replies_ = 0;
  int historyReplies_ = 0;
};
