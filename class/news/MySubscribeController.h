#pragma once
// The "我的订阅" page of the subscription screen: one topic row (ZhuTiCell, without rank
// badges) per subscribed topic, the rows being the shared subscription model's list itself
// (ZRLModel::DYArray, read at every reload; the page keeps no copy). A pull-down asks the
// model to fetch the subscriptions again; a row's subscribe button unsubscribes the topic
// and the list is redrawn at once (the empty state when it was the last). Taps on a row or
// a stock go to the host as on the hot-topic page. With no subscriptions the table shows
// an illustration as its header; a tap on it selects the hosting screen's hot-topic tab.
//
// Made by the subscription screen, which owns it (not owned back). Main thread.
//
//   auto mine = MySubscribeController::shareVC_Frame({W, 0, W, h}, host, subscribeScreen);
//   mine->ReloadData();   // when its tab is selected
#include <cstdint>
#include <memory>
#include <string>

#include "ZNewsModel.h"
#include "ZRLDelegate.h"
#include "ZRLModel.h"
#include "ZhuTiCell.h"
#include "ui/RefreshControl.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class ZRLSubscribeController;

class MySubscribeController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ZhuTiCell_Delegate {
 public:
  std::string className() const override { return "MySubscribeController"; }
  static std::shared_ptr<MySubscribeController> shareVC_Frame(const cg::Rect& frame, std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                              std::weak_ptr<ZRLSubscribeController> supVC);

  // Ends the pull-down and reloads the table from the model.
  void ReloadData();
  // The empty state's tap: the hosting screen's hot-topic tab.
  void DYZhuTiClick();
  void DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model);
  void loadMore() {}
  void back();

  const cg::Rect& viewFrame() const { return viewFrame_; }
  void setViewFrame(const cg::Rect& r) { viewFrame_ = r; }
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }
  std::shared_ptr<ZRLSubscribeController> supVC() const { return supVC_.lock(); }
  void setSupVC(std::weak_ptr<ZRLSubscribeController> v) { supVC_ = std::move(v); }
  ui::TableView* tableView() const { return tableView_.get(); }
  ui::View* noView() const { return noView_.get(); }
  ui::ImageView* noImage() const { return noImage_.get(); }
  ui::RefreshHeader* refreshHeader() const { return header_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  void stock1Click(ZhuTiCell& cell) override;
  void stock2Click(ZhuTiCell& cell) override;
  void addClick(ZhuTiCell& cell) override;

 private:
  const ZNewsModelArray& topics() const;
  std::shared_ptr<ZNewsModel> topicOf(const ZhuTiCell& cell) const;
  void stockClick(ZhuTiCell& cell, bool second);
  void initUI();
  void refresh();

  cg::Rect viewFrame_;
  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  std::weak_ptr<ZRLSubscribeController> supVC_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ZRLModel> zrlModel_;
  std::shared_ptr<ui::View> noView_;
  std::shared_ptr<ui::ImageView> noImage_;
  std::shared_ptr<ui::RefreshHeader> header_;
};
