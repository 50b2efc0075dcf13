#include "StartScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIReportGridView.h"
#include "kvxMessageLabel.h"
#include "kvxThemeColor.h"
#include "kvxUserStock.h"

namespace kvxapp {
namespace {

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

class WatchListScreen : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "WatchListScreen"; }

  void LoadLayoutView() override {
    onSetKvxTitleView(std::string("自选股"), kTitleWithSettings);
    grid_ = KVXUIReportGridView::initWithFrame(gridFrame());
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
  }

  void viewDidLayoutSubviews() override {
    KVXUIBaseViewController::viewDidLayoutSubviews();
    if (grid_) grid_->setFrame(gridFrame());
  }

  void OnSetButton(ui::Button&) override { kvxShowToast("设置尚未开放"); }

 private:
  // Under the title bar, down to the part of the base view the window shows (the base view
  // may reach below it).
  cg::Rect gridFrame() const {
    cg::Rect b = kvxBaseView()->bounds();
    double bottom = b.maxY();
    if (ui::View* w = kvxBaseView()->window()) {
      cg::Rect shown = w->convertRectToView(w->bounds(), kvxBaseView().get());
      bottom = std::min(bottom, shown.maxY());
    }
    double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
    return cg::Rect(b.origin.x, top, b.size.width, std::max(0.0, bottom - top));
  }

  std::shared_ptr<KVXUIReportGridView> grid_;
};

}  // namespace

std::shared_ptr<KVXUIBaseViewController> makeWatchListScreen() {
  KVXCSystermConfig::initShareClass();
  return std::make_shared<WatchListScreen>();
}

}  // namespace kvxapp
