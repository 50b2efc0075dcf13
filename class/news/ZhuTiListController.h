#pragma once
// The hot-topic ranking ("热门主题") of the news data service: one topic row (ZhuTiCell,
// with the rank badges of the first three) per topic, loaded in pages of 20 by offset, the
// next page by the automatic load-more footer, then the two hot stocks' changes of every
// row in one request. A pull-down refreshes the subscriptions and starts again at offset 0
// (the rows stay until the new first page replaces them). A row asks the host about the
// topic (type 2) and pushes the detail screen only when the answer's "pushType" is "1"; a
// stock label hands the stock to the host (type 1); the subscribe button toggles the
// topic's subscription and redraws that row alone.
//
// It lives as a page of the subscription screen, made one page wide; made with a
// full-screen frame it draws its own bar with a back button. The first 100 rows are kept in
// the archive "ZK_CacheFileName_ReMenFKList" after each change-ratio reply. Main thread;
// replies arrive on the main queue. A failed page that leaves the list empty says "加载失败,
// 请稍后再尝试刷新" in the table, where a pull asks again; other failures leave the list.
//
//   auto list = ZhuTiListController::shareVC_Frame({W, 0, W, h}, host);
//   parent->addChildViewController(list);
//   pageArea->addSubview(list->view());   // the first page is asked for now
#include <cstdint>
#include <memory>
#include <string>

#include "ZLoad.h"
#include "ZRLModel.h"
#include "ZRLNewsList.h"

class ZhuTiListController : public ZRLTopicListController {
 public:
  static constexpr int32_t kPageSize = 20;
  std::string className() const override { return "ZhuTiListController"; }
  static std::shared_ptr<ZhuTiListController> shareVC_Frame(const cg::Rect& frame, std::weak_ptr<ZRLDelegate> zrlDelegate);

  // Requests.
  void GetData_ReMenZT_Offset(int32_t offset);
  void GetPCR_ReMenFK();
  // Installs the automatic load-more footer.
  void loadMore();
  void ReloadData();

  // Properties and state (failureView: up while a failed page left the list empty).
  bool isRefresh() const { return isRefresh_; }
  void setIsRefresh(bool v) { isRefresh_ = v; }
  ui::TableView* tableView() const { return tableView_.get(); }
  const ZNewsModelArray& array() const { return array_; }
  int32_t Offset() const { return Offset_; }
  ZLoad* zload() const { return zload_.get(); }
  // refreshFooter(): the load-more footer; nullptr before a first page came.

  // Screen.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Table.
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;

  // The cells.
  void addClick(ZhuTiCell& cell) override;

 private:
  const ZNewsModelArray& topicRows() const override { return array_; }
  ui::TableView* topicTable() const override { return tableView_.get(); }

  std::string releaseTime_;
  int32_t Offset_ = 0;
  ZNewsModelArray array_;
  std::shared_ptr<ZLoad> zload_;
  std::shared_ptr<ZRLModel> zrlModel_;
  bool isRefresh_ = false;
  std::shared_ptr<ui::TableView> tableView_;
};
