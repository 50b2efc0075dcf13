#pragma once
// The my-news feed: the latest news of the user's subscribed topics, in the service's
// order, one news row (MyNewsCell) per item with up to three stock chips. The topic ids
// come from the user's subscription (the shared model's ids when the service gives none
// or cannot be asked); the feed is asked 20 items a page relative to the release time of
// the newest item of the last first page; the automatic footer asks the next page, a
// pull-down starts again from the topic ids. After each page one quote request fills every
// chip of the list. An empty list shows an illustration with "订阅主题资讯", which opens the
// subscription screen. A chip asks the host to open the stock (type 1); a row or its topic
// line asks about the detail (type 2) and pushes the detail screen on "pushType" "1".
//
// Each feed request carries its page and a generation (a new one for every first page):
// a reply of an older generation is dropped, and a reply is applied with the page it asked
// for, so a late answer can neither replace nor extend the wrong list. A failed next page
// is asked again by the next load-more. A changed set of subscribed topics when the screen
// appears reloads the feed from its first page.
//
// The news root makes it as its first page, with the frame of that page and itself as the
// host; the user id goes to "ZK_SaveUIDKey". Main thread; replies come on the main queue.
// A failure leaves the list as it was; with nothing to show it says "加载失败,请稍后再尝试刷新"
// inside the table, where a pull asks again.
//
//   auto page = ZRLMyNewsController::shareVCWithViewFrame({0, 0, W, h}, root, userId);
//   root->addChildViewController(page);
//   pageArea->addSubview(page->view());   // the topic ids, then the feed, are asked for now
#include <cstdint>
#include <memory>
#include <string>

#include "MyNewsCell.h"
#include "ZLoad.h"
#include "ZRLModel.h"
#include "ZRLNewsList.h"

class ZRLMyNewsController : public ZRLNewsListController, public MyNewsCellDelegate {
 public:
  static constexpr int32_t kPageSize = 20;
  std::string className() const override { return "ZRLMyNewsController"; }
  static std::shared_ptr<ZRLMyNewsController> shareVCWithViewFrame(const cg::Rect& frame,
                                                                   std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                   const std::string& UserID);

  // Operations.
  void refresh();
  void loadMore();
  void GetData_TopicIDs();
  void GetData();
  void GetData_StockDetails();
  void DYZhuTiClick();

  // The news item of one feed entry (its height computed); nullptr for an entry that is no
  // non-empty dictionary.
  static std::shared_ptr<ZNewsModel> ItemFromEntry(const ns::Value& entry);

  // Properties and state (failureView: shown in the table, so a pull still reloads, when the
  // first page failed with nothing to show).
  ui::TableView* TableView() const { return TableView_.get(); }
  const ZNewsModelArray& array() const { return array_; }
  ui::Button* noButton() const { return noButton_.get(); }
  ZLoad* zload() const { return zload_.get(); }
  const std::string& topicIDs() const { return topicIDs_; }
  int32_t pageNum() const { return pageNum_; }
  const std::string& releaseTime() const { return releaseTime_; }
  // refreshFooter(): nullptr until a first page brought items.

  // Screen.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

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
  void MyNewsCellDelegate_StockClick(MyNewsCell& cell, int64_t index) override;
  void MyNewsCellDelegate_TopicClick(MyNewsCell& cell) override;
  void MyNewsCellDelegate_DeleteClick(MyNewsCell&) override {}

 private:
  void initUI();
  void buildNoView();
  // A first page: a new generation, the page reset.
  void startOver();
  void feedReply(int32_t page, uint64_t generation, const ns::Dictionary& reply);
  void feedFailed(int32_t page, uint64_t generation);
  std::shared_ptr<ZNewsModel> itemOf(const MyNewsCell& cell) const;

  std::shared_ptr<ui::TableView> TableView_;
  ZNewsModelArray array_;
  std::shared_ptr<ui::Button> noButton_;
  std::shared_ptr<ZLoad> zload_;
  std::shared_ptr<ZRLModel> zrlModel_;
  std::string topicIDs_;
  int32_t pageNum_ = 1;
  std::string releaseTime_;
  uint64_t generation_ = 0;
};
