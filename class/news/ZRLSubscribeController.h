#pragma once
// The topic subscription screen: under its own bar titled "订阅" (with a back button), a
// strip of two tabs, "热门主题" and "我的订阅", with a sliding indicator, over a paged area
// (tag 22) of one page per tab: the hot-topic ranking (ZhuTiListController), where topics
// are subscribed, and the subscribed topics (MySubscribeController). A tab tap scrolls to
// its page; a swipe selects the tab only when the page area rests on a page boundary (to
// the whole point). Either way the indicator moves in 0.15 s and the tab's list is redrawn
// from its data.
//
// It is made for a host and a user id, which it stores under "ZK_SaveUIDKey" (every later
// request of the subscription model carries it). Pushed (the bottom bar hides) or embedded
// in a host screen, whose stack its back button then pops. Main thread; the host is not
// owned.
//
//   navigationController->pushViewController(ZRLSubscribeController::shareVCWithZRLDelegate(host, uid), true);
//   subscribe->ItemClickWithIndex(0);   // the hot-topic tab
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZRLDelegate.h"
#include "ZUIScrollView.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class MySubscribeController;
class ZhuTiListController;

class ZRLSubscribeController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr int64_t kPageAreaTag = 22;
  std::string className() const override { return "ZRLSubscribeController"; }
  static std::shared_ptr<ZRLSubscribeController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                       const std::string& UserID);
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }

  // Selects the tab: its page's list redrawn, the indicator moved, the page scrolled to.
  void ItemClick(ui::Button& sender);
  // The tab at the index; nothing for an index outside the tabs.
  void ItemClickWithIndex(int64_t index);
  void back(ui::Control& sender);

  // After the view loaded.
  const std::vector<std::string>& ItemStrArray() const { return ItemStrArray_; }
  const std::string& Item_RMZT() const { return Item_RMZT_; }
  const std::string& Item_WDDY() const { return Item_WDDY_; }
  const std::vector<std::shared_ptr<ui::Button>>& ItemBtnArray() const { return ItemBtnArray_; }
  ui::ImageView* line() const { return line_.get(); }
  ui::ScrollView* tabStrip() const { return tabStrip_.get(); }
  ZUIScrollView* ScrollView() const { return ScrollView_.get(); }
  const std::shared_ptr<ZhuTiListController>& ZhuTiList() const { return ZhuTiList_; }
  const std::shared_ptr<MySubscribeController>& MyDingYue() const { return MyDingYue_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void initNavi();
  void initContent();
  // Steps 1 to 3 of a tab's selection (no scroll).
  void selectTab(ui::Button& sender);

  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  std::vector<std::string> ItemStrArray_;
  std::string Item_RMZT_ = "热门主题";
  std::string Item_WDDY_ = "我的订阅";
  std::vector<std::shared_ptr<ui::Button>> ItemBtnArray_;
  std::shared_ptr<ui::ImageView> line_;
  std::shared_ptr<ui::ScrollView> tabStrip_;
  std::shared_ptr<ZUIScrollView> ScrollView_;
  std::shared_ptr<ZhuTiListController> ZhuTiList_;
  std::shared_ptr<MySubscribeController> MyDingYue_;
};
