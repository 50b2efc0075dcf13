#pragma once
// What the news module's list pages are built on (the my-news feed, the hot topics, the
// subscribed topics). ZRLNewsListController: made with the frame of its page and the host
// delegate (not owned), the bottom bar hidden and no navigation bar of the platform's; the
// table it serves, its pull-down and load-more controls, the empty state shown as the
// section header over the whole table, the failure state (ZRLListKit), and the detail screen a row opens once the host
// agrees (type 2, "pushType" "1"). ZRLTopicListController adds the topic rows (ZhuTiCell) of a list the subclass names:
// their height and gap, a tap on a row, on a stock.
//
//   class ZhuTiListController : public ZRLTopicListController { ... };
//   auto page = ZRLNewsListController::make<ZhuTiListController>(frame, host);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ZNewsModel.h"
#include "ZRLDelegate.h"
#include "ZRLScreenKit.h"
#include "ZhuTiCell.h"
#include "ui/Controls.h"
#include "ui/RefreshControl.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class ZRLNewsListController : public ZRLListKit<ZRLScreenKit<ui::ViewController>>,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
 public:
  template <class T>
  static std::shared_ptr<T> make(const cg::Rect& frame, std::weak_ptr<ZRLDelegate> zrlDelegate) {
    auto vc = std::make_shared<T>();
    vc->viewFrame_ = frame;
    vc->zrlDelegate_ = std::move(zrlDelegate);
    vc->hidesBottomBarWhenPushed = true;
    return vc;
  }

  const cg::Rect& viewFrame() const { return viewFrame_; }
  void setViewFrame(const cg::Rect& r) { viewFrame_ = r; }
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }
  ui::View* noView() const { return noView_.get(); }

  // The detail screen of the item, of that type.
  void DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model);
  void back();

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

 protected:
  // Both controls end.
  void endRefreshing();

  // The table's delegate and data source are this page.
  void serve(ui::TableView& table);

  // Type 2 to the host; true when it answered "pushType" "1".
  bool askHost(const std::string& ID, const std::string& name, const std::string& type);
  // The item's detail screen, once the host agrees (its ID, title and infoType asked).
  void openIfHostAgrees(const std::shared_ptr<ZNewsModel>& item);

  // The empty state: a grey view as large as the page with a picture of that width
  // (0.913 as tall) centred 64 down; returns the picture.
  std::shared_ptr<ui::ImageView> buildEmptyView(double imageWidth, const char* imageName);
  // The section header: the empty state over the whole table while the list is empty.
  double emptyHeaderHeight(const ui::TableView& table, bool empty) const;
  ui::ViewPtr emptyHeaderView(bool empty) const;

  cg::Rect viewFrame_;
  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  std::shared_ptr<ui::View> noView_;
};

class ZRLTopicListController : public ZRLNewsListController, public ZhuTiCell_Delegate {
 public:
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  void stock1Click(ZhuTiCell& cell) override;
  void stock2Click(ZhuTiCell& cell) override;

 protected:
  // The page's grouped table over `frame` for topic rows: white, without separators.
  std::shared_ptr<ui::TableView> addTopicTable(const cg::Rect& frame);
  // The topics the rows show, in order.
  virtual const ZNewsModelArray& topicRows() const = 0;
  virtual ui::TableView* topicTable() const = 0;
  // The row's topic; nullptr for a row outside the list.
  std::shared_ptr<ZNewsModel> topicOf(const ZhuTiCell& cell) const;
  // The cell of row ip (rank badges when `ranked`), a blank one outside the list.
  ui::TableViewCellPtr topicCell(ui::TableView& table, const ui::IndexPath& ip, bool ranked);

 private:
  void stockClick(ZhuTiCell& cell, bool second);
};
