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
// replies arrive on the main queue; failures show nothing.
//
//   auto list = ZhuTiListController::shareVC_Frame({W, 0, W, h}, host);
//   parent->addChildViewController(list);
//   pageArea->addSubview(list->view());   // the first page is asked for now
#include <cstdint>
#include <memory>
#include <string>

#include "ZLoad.h"
#include "ZNewsModel.h"
#include "ZRLDelegate.h"
#include "ZRLModel.h"
#include "ZhuTiCell.h"
#include "ui/RefreshControl.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class ZhuTiListController : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ZhuTiCell_Delegate {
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
  void DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model);
  void back();

  // Properties and state.
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }
  const cg::Rect& viewFrame() const { return viewFrame_; }
  void setViewFrame(const cg::Rect& r) { viewFrame_ = r; }
  bool isRefresh() const { return isRefresh_; }
  void setIsRefresh(bool v) { isRefresh_ = v; }
  ui::TableView* tableView() const { return tableView_.get(); }
  const ZNewsModelArray& array() const { return array_; }
  int32_t Offset() const { return Offset_; }
  ZLoad* zload() const { return zload_.get(); }
  ui::RefreshHeader* refreshHeader() const { return header_.get(); }
  // Up while a failed page left the list empty ("加载失败,请稍后再尝试刷新"); null otherwise.
  ui::View* failureView() const { return failureView_.get(); }
  // The load-more footer; nullptr before a first page came.
  ui::RefreshAutoFooter* refreshFooter() const { return footer_.get(); }

  // Screen.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // Table.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  // The cells.
  void stock1Click(ZhuTiCell& cell) override;
  void stock2Click(ZhuTiCell& cell) override;
  void addClick(ZhuTiCell& cell) override;

 private:
  // The row's topic; nullptr for a row outside the list.
  std::shared_ptr<ZNewsModel> topicOf(const ZhuTiCell& cell) const;
  void stockClick(ZhuTiCell& cell, bool second);
  void endRefreshing();
  void refresh();

  std::string releaseTime_;
  int32_t Offset_ = 0;
  ZNewsModelArray array_;
  std::shared_ptr<ZLoad> zload_;
  std::shared_ptr<ZRLModel> zrlModel_;
  bool isRefresh_ = false;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> failureView_;
  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  cg::Rect viewFrame_;
  std::shared_ptr<ui::RefreshHeader> header_;
  std::shared_ptr<ui::RefreshAutoFooter> footer_;
};
