#pragma once
// The active hot-money branches ("活跃游资"): the branches the news service ranks as hot
// money over one of four periods chosen by tabs ("当天", "近5天", "近10天", "近1月": 1, 5, 10
// and 30 days), numbered from 1 in reply order, each with its trader as a chip, the
// operations and the amount bought (亿). One call of the news service ("listYZ") per page of
// 20; scrolling to the end loads the next page, a pull-down the first again. Each period
// keeps its own rows and page counter, so coming back to a period shows it without a
// request (and a fresh footer that can load its next page). A row opens the branch profile
// ("ZRLBusinessHallVController" by name, with the branch's "name").
//
// Promises: a reply is filed under the period it was asked for, ranked on from that
// period's rows, whichever period shows when it comes; a page-1 request empties its list
// and the table at once; a failed load-more takes its page back, so the next one asks for
// the same page. A failure that leaves the shown period without rows says "加载失败,请稍后再
// 尝试刷新" in the table, where a pull asks again. Replies arrive on the main queue; the host
// delegate is not owned.
//
//   auto vc = ActiveController::shareVCWithZRLDelegate(host);
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZLoad.h"
#include "ZRLWinnersList.h"
#include "searchModel.h"
#include "ui/Gesture.h"

using searchModelArray = std::vector<std::shared_ptr<searchModel>>;

class ActiveController : public ZRLWinnersListController {
 public:
  std::string className() const override { return "ActiveController"; }
  static std::shared_ptr<ActiveController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);

  const std::vector<std::string>& timeArr() const { return timeArr_; }
  int32_t timeNum() const { return timeNum_; }
  int32_t pageNum() const { return pageNum_; }
  // The rows and the last page asked for of a period (1, 5, 10; any other 30).
  const searchModelArray& arrayOf(int32_t days) const;
  int32_t pageNumOf(int32_t days) const;
  // The rows shown.
  const searchModelArray& array() const { return arrayOf(shown_); }

  void GetData_Days(int32_t days, int32_t pageNo, bool isLoad);
  void timeClick(ui::GestureRecognizer& g);
  void SetCellHeight(searchModel& row) const;
  void back(ui::Control& sender);

  void viewDidLoad() override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  // Views, for tests.
  ui::TableView* TableView() const { return TableView_.get(); }
  ui::ImageView* lineImage() const { return lineImage_.get(); }
  ZLoad* load() const { return load_.get(); }
  const std::vector<std::shared_ptr<ui::Label>>& tabs() const { return tabs_; }

 private:
  void initUI();
  void initContent();
  void loadMore();
  void applyReply(int32_t days, int32_t pageNo, const ns::Dictionary& reply);
  void applyFailure(int32_t days, int32_t pageNo);
  searchModelArray& listOf(int32_t days);
  int32_t& pageOf(int32_t days);
  static int32_t periodOf(int32_t days);

  std::vector<std::string> timeArr_;
  int32_t timeNum_ = 1;
  // The period whose list the table shows (`array`).
  int32_t shown_ = 1;
  searchModelArray array_1_, array_5_, array_10_, array_30_;
  int32_t pageNum_1_ = 1, pageNum_5_ = 1, pageNum_10_ = 1, pageNum_30_ = 1;
  int32_t pageNum_ = 1;
  std::shared_ptr<ui::View> content_, tabBar_;
  std::vector<std::shared_ptr<ui::Label>> tabs_;
  std::shared_ptr<ui::TableView> TableView_;
  std::shared_ptr<ui::ImageView> lineImage_;
  std::shared_ptr<ZLoad> load_;
};
