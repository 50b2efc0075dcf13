#include "StartScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "KVXTabBarProfile.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIReportGridView.h"
#include "KVXUITabBar.h"
#include "kvxMessageLabel.h"
#include "kvxThemeColor.h"
#include "kvxUserStock.h"

namespace kvxapp {
namespace {

constexpr double kTabBarHeight = 49;
// Title kind: the settings button on the right.
constexpr int32_t kTitleWithSettings = 0x400;

struct WatchEntry {
  std::string code, name;
};

// The saved watch list; the settings' default list while nothing is saved. The default
// list holds bare codes, the saved one entry dictionaries.
std::vector<WatchEntry> watchList() {
  ns::Array list = kvxUserStock::GetUserStockArray();
  if (list.empty()) list = KVXCSystermConfig::getShareClass()->ayDefaultUserStock();
  std::vector<WatchEntry> out;
  for (const ns::Value& v : list) {
    if (const std::string* code = v.ifText()) {
      out.push_back({*code, "--"});
    } else if (v.isDictionary()) {
      std::string code = v["Code"].stringValue(), name = v["Name"].stringValue();
      if (code.empty()) continue;
      out.push_back({code, name.empty() ? "--" : name});
    }
  }
  return out;
}

class WatchListScreen : public KVXUIBaseViewController, public KVXUITabBarDelegate {
 public:
  // The tab bar lives inside this screen, so the screen takes the full height.
  WatchListScreen() { hidesBottomBarWhenPushed = true; }
  std::string className() const override { return "WatchListScreen"; }

  void LoadLayoutView() override {
    onSetKvxTitleView(std::string("自选股"), kTitleWithSettings);
    cg::Rect b = kvxBaseView()->bounds();
    double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : 0;

    grid_ = KVXUIReportGridView::initWithFrame(
        cg::Rect(b.origin.x, top, b.size.width, b.size.height - top - kTabBarHeight));
    // The base view takes the controller view's final size later; the grid and the tab bar
    // follow it.
    grid_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    kvxBaseView()->addSubview(grid_);
    KVXGridRow titles;
    for (const char* t : {"名称", "最新", "涨幅", "代码"}) {
      auto title = std::make_shared<KVXGridDataTitle>(t);
      title->setTagValue();
      titles.push_back(title);
    }
    KVXGridRows rows;
    // Quotes are not fetched yet: the price columns stay placeholders.
    cg::Color text = kvxThemeTextColorNormal();
    for (const WatchEntry& e : watchList()) {
      rows.push_back({std::make_shared<KVXGridData>(e.name, text), std::make_shared<KVXGridData>("--", text),
                      std::make_shared<KVXGridData>("--", text), std::make_shared<KVXGridData>(e.code, text)});
    }
    grid_->CreatePageData(&rows, &titles, 0);

    auto profile = KVXTabBarProfile::shareInstance();
    profile->LoadTabBarItem();
    tabBar_ = std::make_shared<KVXUITabBar>(cg::Rect(b.origin.x, b.maxY() - kTabBarHeight, b.size.width, kTabBarHeight));
    std::vector<std::shared_ptr<KVXUITabBarItem>> items;
    for (const auto& info : profile->ayTabBarItem) {
      if (!info) continue;
      // The page behind a tab gives its item a name and an icon; the pages do not exist
      // yet, so the entry's own name and icon stand in.
      auto item = info->CreateTabBarItem();
      item->title = info->nsPageName;
      item->unselectedImage = info->ImgNormal;
      if (!item->selectedImage) item->selectedImage = info->ImgNormal;
      items.push_back(item);
    }
    tabBar_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    tabBar_->SetItemList(std::move(items));
    tabBar_->setDelegate(std::dynamic_pointer_cast<KVXUITabBarDelegate>(selfPtr()));
    kvxBaseView()->addSubview(tabBar_);
    layoutBody();
  }

  void viewDidLayoutSubviews() override {
    KVXUIBaseViewController::viewDidLayoutSubviews();
    layoutBody();
  }

  // The bar has marked the tapped tab; the pages behind the tabs do not exist yet.
  void tabBarItemClicked(KVXUITabBarItem&) override { tabBar_->setNeedsDisplay(); }

  void OnSetButton(ui::Button&) override { kvxShowToast("设置尚未开放"); }

 private:
  // The grid fills the base view under the title bar; the tab bar sits on the bottom of the
  // part of the base view the window shows (the base view may reach below the screen).
  void layoutBody() {
    if (!grid_ || !tabBar_) return;
    cg::Rect b = kvxBaseView()->bounds();
    double bottom = b.maxY();
    if (ui::View* w = kvxBaseView()->window()) {
      cg::Rect shown = w->convertRectToView(w->bounds(), kvxBaseView().get());
      bottom = std::min(bottom, shown.maxY());
    }
    double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
    tabBar_->setFrame(cg::Rect(b.origin.x, bottom - kTabBarHeight, b.size.width, kTabBarHeight));
    grid_->setFrame(cg::Rect(b.origin.x, top, b.size.width, std::max(0.0, bottom - kTabBarHeight - top)));
  }

  std::shared_ptr<KVXUIReportGridView> grid_;
  std::shared_ptr<KVXUITabBar> tabBar_;
};

}  // namespace

std::shared_ptr<kvxUINavigationController> makeStartRoot() {
  KVXCSystermConfig::initShareClass();
  auto nav = kvxUINavigationController::make(std::make_shared<WatchListScreen>());
  // Framework screens draw their own title bar.
  nav->setNavigationBarHidden(true);
  return nav;
}

}  // namespace kvxapp
