#pragma once
// The tab pages by page id: which navigation controller a page id means, selecting a tab
// page, the root screens of the tab pages, and the find-or-create of a screen within a tab
// page's stack that the router and its handlers use. Main queue only.
//
//   bool push = false;
//   auto vc = kvxFindOrCreateViewController("kvxWebViewController", 0x10006, "1", &push, true);
//   if (vc && push) kvxCurrentNavController()->pushViewController(vc, true);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KVXTabBarProfile.h"
#include "foundation/Value.h"
#include "kvxUINavigationController.h"
#include "ui/ViewController.h"

// Page ids beside those of the base screen (0x10001 home ... 0x10007 current).
inline constexpr int32_t kvxPageCurrent = 0x10000, kvxPageSettings = 0x10006, kvxPageMine = 0x10016;

class kvxMainViewController : public ui::ViewController {
 public:
  std::string className() const override { return "kvxMainViewController"; }

  // 0x10007 and 0x10000: the current navigation controller; otherwise the root tab bar's
  // page of that id (0x10006 also takes the mine page 0x10016), else the current one.
  static std::shared_ptr<ui::NavigationController> getNavController(int32_t pageID);
  // Selects the tab page when there is a root tab bar; its navigation controller becomes the
  // current one.
  static void didSelectNavController(int64_t pageID, const ns::Value& options);
  // One navigation controller per tab entry of the tab bar profile; the pages are made
  // kTabPagesAfterSeconds later on the main queue (or when their tab shows them first).
  static std::vector<ui::ViewControllerPtr> makeTabBarViewController();
  static constexpr double kTabPagesAfterSeconds = 0.5;
  // The root of a tab page wrapped in its navigation controller; nullptr unless the item is
  // given and the flag is 1. The application's builder is asked first, then a stand-in the
  // program set for the page; a page whose root screen is not built gets this placeholder
  // (its first tap pushes the page's first real screen, addViewController).
  static std::shared_ptr<kvxUINavigationController> GetTabBarViewController(int64_t msg, const KVXPageInfoItemPtr& item,
                                                                           int64_t flag);
  static void addViewController(const KVXPageInfoItemPtr& item, const std::shared_ptr<ui::NavigationController>& nav);
  // A tab page's navigation controller for its root: the item's page id and tab bar item,
  // its navigation bar hidden. Nothing of the page is built before its view loads (and with
  // it the root's), which hides the bar.
  static std::shared_ptr<kvxUINavigationController> makeTabPageNavigation(const ui::ViewControllerPtr& root,
                                                                          const KVXPageInfoItemPtr& item);
  // A root the program supplies for a page whose own screen is not built yet (none: cleared).
  static void setTabRootStandIn(int32_t pageID, std::function<ui::ViewControllerPtr()> maker);

  void viewDidLoad() override;

  KVXPageInfoItemPtr pPageInfoItem;
  int32_t nItemIndex = 0;
};

// Finds a screen of the class (or a subclass) for the page id and show type in that page's
// stack, never its root, or makes a new one with that show kind and show type. A found
// screen comes back on top when reuse is allowed (the intraday chart always is), otherwise
// it is dropped. *needsPush is false only for a screen that came back on top. nullptr when
// the class is not registered.
ui::ViewControllerPtr kvxFindOrCreateViewController(std::string_view className, int32_t pageID,
                                                    const std::string& showType, bool* needsPush, bool reuse);
