#pragma once
// The news module's root as the app reaches it (router message 10005): its own dark header
// with a back button, the two-tab switch "我的资讯" / "个股雷达" and "订阅", over a paging
// area of two pages, the feed of the user's subscribed topics (ZRLMyNewsController) and the
// brokerage's stock radar list ("PLWAGGLDViewController", made by name; a placeholder page
// while that screen is not in the app). It is the module's host (ZRLDelegate): stocks open
// the stock detail screen, topic and news details the module's own screen.
//
// A tab tap scrolls to its page; a drag selects the tab only when it comes to rest on a
// whole page. "订阅" opens the subscription host (ZRLSubscribe) for a user with a stored
// mobile number of 11 characters or more, else the phone login (show kind 65543, message
// 10301), and the subscription host once the user is back with a number and the root has
// appeared.
//
// Main thread. The bottom bar hides when it is pushed; it keeps the navigation bar hidden
// while shown.
//
//   auto news = ZRLNews::shareVC();
//   nav->pushViewController(news, true);
//   news->view();
//   news->setSelectedIndex(1);   // the stock radar page
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZRLDelegate.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class ZRLMyNewsController;

class ZRLNews : public ui::ViewController, public ZRLDelegate, public ui::ScrollViewDelegate {
 public:
  std::string className() const override { return "ZRLNews"; }
  static std::shared_ptr<ZRLNews> shareVC();

  // Selects the tab as a tap would (0 "我的资讯", 1 "个股雷达"); the view must be loaded.
  void setSelectedIndex(int64_t index);
  int64_t selectedIndex() const { return selectedIndex_; }
  const std::shared_ptr<ui::View>& itemSup() const { return itemSup_; }
  void setItemSup(std::shared_ptr<ui::View> v) { itemSup_ = std::move(v); }

  // Actions.
  void back(ui::Control& sender);
  void dingyue(ui::Control& sender);
  void itemClick(ui::Button& sender);

  // The host.
  ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override;
  void goToHQDetailWithStkInfo(const ns::Dictionary& info);

  // Views and pages (after the view loaded).
  const std::string& myNews() const { return myNews_; }
  const std::string& stockRadar() const { return stockRadar_; }
  const std::vector<std::shared_ptr<ui::Button>>& itemBtnArr() const { return itemBtnArr_; }
  ui::ScrollView* ScrollView() const { return ScrollView_.get(); }
  const std::shared_ptr<ZRLMyNewsController>& myNewsPage() const { return myNewsPage_; }
  const ui::ViewControllerPtr& radarPage() const { return radarPage_; }
  bool isCheckRegist() const { return isCheckRegist_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  // The stored mobile number counts from 11 characters.
  static bool HasMobileNumber();

 private:
  void pushSubscribe();

  std::string myNews_ = "我的资讯";
  std::string stockRadar_ = "个股雷达";
  std::vector<std::shared_ptr<ui::Button>> itemBtnArr_;
  std::shared_ptr<ui::ScrollView> ScrollView_;
  bool isCheckRegist_ = false;
  bool subscribeOnAppear_ = false;
  int64_t selectedIndex_ = 0;
  std::shared_ptr<ui::View> itemSup_;
  std::shared_ptr<ZRLMyNewsController> myNewsPage_;
  ui::ViewControllerPtr radarPage_;
};

// Registers ZRLNews, ZRLSubscribe and ZRLWinners by name (made with their shareVC), so
// the router and the brokerage screens make them without linking the module.
void ZRLRegisterScreens();
