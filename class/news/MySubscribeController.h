#pragma once
// The "我的订阅" page of the subscription screen: one topic row (ZhuTiCell, without rank
// badges) per subscribed topic, the rows being the shared subscription model's list itself
// (ZRLModel::DYArray, read at every reload; the page keeps no copy). A pull-down asks the
// model to fetch the subscriptions again; a row's subscribe button unsubscribes the topic
// and the list is redrawn at once (the empty state when it was the last). Taps on a row or
// a stock go to the host as on the hot-topic page. With no subscriptions the table shows
// an illustration as its header; a tap on it selects the hosting screen's hot-topic tab.
// A pull whose fetch failed with no subscription to show says "加载失败,请稍后再尝试刷新"
// instead (not the invitation: the service did not answer), and a pull asks again.
//
// Made by the subscription screen, which owns it (not owned back). Main thread.
//
//   auto mine = MySubscribeController::shareVC_Frame({W, 0, W, h}, host, subscribeScreen);
//   mine->ReloadData();   // when its tab is selected
#include <cstdint>
#include <memory>
#include <string>

#include "ZRLModel.h"
#include "ZRLNewsList.h"

class ZRLSubscribeController;

class MySubscribeController : public ZRLTopicListController {
 public:
  std::string className() const override { return "MySubscribeController"; }
  static std::shared_ptr<MySubscribeController> shareVC_Frame(const cg::Rect& frame, std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                              std::weak_ptr<ZRLSubscribeController> supVC);

  // Ends the pull-down and reloads the table from the model; the rows' stock ratios are
  // asked again (through the model) and redrawn when they come.
  void ReloadData();
  // The empty state's tap: the hosting screen's hot-topic tab.
  void DYZhuTiClick();
  void loadMore() {}

  std::shared_ptr<ZRLSubscribeController> supVC() const { return supVC_.lock(); }
  void setSupVC(std::weak_ptr<ZRLSubscribeController> v) { supVC_ = std::move(v); }
  ui::TableView* tableView() const { return tableView_.get(); }
  ui::ImageView* noImage() const { return noImage_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;

  void addClick(ZhuTiCell& cell) override;

 private:
  const ZNewsModelArray& topicRows() const override;
  ui::TableView* topicTable() const override { return tableView_.get(); }
  void fetched(bool answered);

  std::weak_ptr<ZRLSubscribeController> supVC_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ZRLModel> zrlModel_;
  std::shared_ptr<ui::ImageView> noImage_;
};
