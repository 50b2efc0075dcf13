#pragma once
// "聊天室列表": the server's public chat rooms (1003016), asked again on every appearance;
// a tapped room opens its room chat. Any failure says "请求超时" and keeps the rooms shown
// before. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMRoomListViewController>(), true);
#include <cstdint>
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRoomDB.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMRoomListViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  explicit JQIMRoomListViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain) : style_(style) {
    edgesForExtendedLayout = ui::RectEdgeNone;
    navigationItem()->title = "聊天室列表";
  }
  std::string className() const override { return "JQIMRoomListViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const JQIMRoomList& groupArray() const { return groupArray_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(groupArray_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  ui::TableViewStyle style_;
  std::shared_ptr<ui::TableView> tableView_;
  JQIMRoomList groupArray_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
