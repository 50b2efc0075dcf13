// The brokerage home screen with every section filled from fixtures (three banners, ten grid
// items, two news, ten radar rows, three products): from making the screen to its first
// layout, the rows placed and drawn (goal under 30 ms); beside its anchor, a plain table
// of the same rows and heights laid out once. The screen's own requests go to a closed
// port and their failures are served between the timed rounds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kvxBenchCheck.h"
#include "KVXCSystermConfig.h"
#include "MyNewsCell.h"
#include "PLWAConfigModels.h"
#include "PLWAFinacingHomeViewModel.h"
#include "PLWAFinacingViewController.h"
#include "PLWASettings.h"
#include "ZNewsModel.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvxBenchHome.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

void useHomeBenchSetting() {
  static bool done = false;
  if (done) return;
  kvxbench::benchHome("kvx-home-bench-");
  // The shipped configuration and pictures: the main bundle finds the resources beside the
  // build folder (the compiler cache makes __FILE__ relative, so it cannot name them).
  ns::setLogFlags(0);
  for (const char* key : {kPLWAConfigServiceURL, kPLWAInfoServiceURL, kPLWAStockInfoServiceURL, kPLWAWealthSiteURL})
    PLWASettings::setValue(key, ns::Value("http://127.0.0.1:9"));
  // So does the news service the home asks for its subscribed news: left unset, its relative
  // URLs named a host "zrlnews", and every round waited on a name lookup that fails.
  auto config = KVXCSystermConfig::getShareClass();
  ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
  d.set("ZRLNewsBaseURL", "http://127.0.0.1:9/");
  config->setPDict(d);
  done = true;
}

// The fixtures, made once: what the loader would hold after its answers.
struct HomeBenchFixtures {
  ns::Array banners, radar, products;
  std::shared_ptr<ZNewsModelArray> news = std::make_shared<ZNewsModelArray>();
  std::vector<PLWAConfigItemDetailPtr> grid;

  HomeBenchFixtures() {
    for (const char* picture : {"plwa_banner_news", "plwa_banner_market", "plwa_banner_account"})
      banners.push_back(ns::Value(ns::Dictionary{{"imageName", ns::Value(picture)}, {"linkUrl", ns::Value("")}}));
    for (int i = 0; i < 10; ++i)
      radar.push_back(ns::Value(ns::Dictionary{{"id", ns::Value("GL" + std::to_string(i))},
                                               {"stockcode", ns::Value(std::to_string(600001 + i % 5))},
                                               {"infotitle", ns::Value("海岳银行：主力资金连续三日净流入")},
                                               {"dates", ns::Value("2017-03-22 09:57")}}));
    const char* kinds[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i)
      products.push_back(ns::Value(ns::Dictionary{{"product_type_home", ns::Value(kinds[i])},
                                                  {"product_code", ns::Value("P1000" + std::to_string(i))},
                                                  {"product_name", ns::Value("示范稳健增利1号")},
                                                  {"yield", ns::Value("4.85")},
                                                  {"min_money", ns::Value("10000")},
                                                  {"risk_level", ns::Value("3")}}));
    for (int i = 0; i < 2; ++i) {
      auto item = std::make_shared<ZNewsModel>();
      item->setID("N" + std::to_string(i));
      item->setTitle(std::string("新能源汽车板块异动，资金抢筹龙头"));
      item->setContent(std::string("盘中新能源汽车方向快速拉升，多只成分股涨幅居前，成交额较昨日明显放大。"));
      item->setInfoType(std::string("1"));
      item->setTag(std::string("新能源汽车"));
      item->setArr(std::make_shared<ZNewsModelArray>());
      for (const char* name : {"长风汽车", "智联电子"}) {
        auto stock = std::make_shared<ZNewsModel>();
        stock->setStockName(std::string(name));
        stock->setStockWindCode(std::string("600001.SH"));
        item->Arr()->push_back(stock);
      }
      MyNewsCell::SetCellHeight(item);
      news->push_back(item);
    }
    // Nine chosen functions; the grid adds 定制.
    for (int i = 0; i < 9; ++i) {
      auto item = std::make_shared<PLWAConfigItemDetail>();
      item->setFuncId(ns::Value(std::to_string(10201 + i)));
      item->setTitle(ns::Value("功能" + std::to_string(i)));
      item->setDefImg(ns::Value("plwa_func_news"));
      grid.push_back(item);
    }
  }
};

void homeBenchFill(PLWAFinacingViewController& home, const HomeBenchFixtures& f) {
  auto& m = *home.homeViewModel();
  m.setBannerRespond(f.banners);
  m.setGgldRespond(f.radar);
  m.setRxlcRespond(f.products);
  m.setInfomationRespond(f.news);
  m.finacingRespond()(PLWAFinacingChangeBanner);
}

// The rows the fixtures fill (the anchor's 23): banner, functions, morning meeting, grid, the
// news header and two news, the radar header and ten rows, the products header and three, the
// activity.
constexpr int64_t kHomeBenchRows = 1 + 1 + 1 + 1 + 3 + 11 + 4 + 1;

int64_t homeBenchRows(PLWAFinacingViewController& home) {
  auto& table = *home.myTableView();
  int64_t rows = 0;
  for (int64_t s = 0; s < table.numberOfSections(); ++s) rows += table.numberOfRowsInSection(s);
  return rows;
}

void BM_HomeScreenFilledToFirstLayout(benchmark::State& state) {
  useHomeBenchSetting();
  HomeBenchFixtures fixtures;
  PLWAFinacingHomeViewModel::initWithBlock(nullptr)->writeToDocumentWithDict(fixtures.grid);
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  int64_t rows = 0, cells = 0;
  for (auto _ : state) {
    auto home = std::make_shared<PLWAFinacingViewController>();
    auto nav = std::make_shared<ui::NavigationController>(home);
    nav->setNavigationBarHidden(true, false);
    ui::setRootViewController(*window, nav);
    homeBenchFill(*home, fixtures);
    window->layoutTreeIfNeeded();
    benchmark::DoNotOptimize(window->renderToBitmap(1));
    // Filled: every row is there and the first screen's cells were placed.
    rows = homeBenchRows(*home);
    cells = static_cast<int64_t>(home->myTableView()->visibleCells().size());
    kvxbench::noteCheck();
    if (rows != kHomeBenchRows || cells < 4) {
      const std::string why = "the home screen is not filled: " + std::to_string(rows) + " rows, " +
                              std::to_string(cells) + " cells placed";
      state.SkipWithError(why.c_str());
      break;
    }
    state.PauseTiming();
    ui::setRootViewController(*window, nullptr);
    nav.reset();
    home.reset();
    gcd::drainMainQueue();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["cells"] = static_cast<double>(cells);
  window->setHidden(true);
}
BENCHMARK(BM_HomeScreenFilledToFirstLayout)->Unit(benchmark::kMillisecond);

// Anchor: a plain table of the same 23 rows and heights, made and laid out once.
class HomeBenchPlainTable : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::vector<double>> heights{{160}, {128}, {50}, {180}, {44, 210, 210}, {44, 140, 140, 140, 140, 140, 140, 140, 140, 140, 140},
                                           {44, 110, 110, 110}, {70}};
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    table_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    table_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    view()->addSubview(table_);
  }
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(heights.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t s) override {
    return static_cast<int64_t>(heights[static_cast<size_t>(s)].size());
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    return heights[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)];
  }
  size_t rowsPlaced() const { return table_ ? table_->visibleCells().size() : 0; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "row");
    cell->textLabel()->setText("海岳银行：主力资金连续三日净流入 " + std::to_string(ip.row));
    cell->detailTextLabel()->setText("2017-03-22 09:57");
    return cell;
  }

 private:
  std::shared_ptr<ui::TableView> table_;
};

void BM_Anchor_PlainTableOfTheSameRows(benchmark::State& state) {
  useHomeBenchSetting();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  for (auto _ : state) {
    auto plain = std::make_shared<HomeBenchPlainTable>();
    auto nav = std::make_shared<ui::NavigationController>(plain);
    nav->setNavigationBarHidden(true, false);
    ui::setRootViewController(*window, nav);
    window->layoutTreeIfNeeded();
    auto frame = window->renderToBitmap(1);
    benchmark::DoNotOptimize(frame);
    if (!kvxbench::check(state, frame != nullptr && plain->rowsPlaced() >= 4, "the plain table was not laid out"))
      break;
    state.PauseTiming();
    ui::setRootViewController(*window, nullptr);
    gcd::drainMainQueue();
    state.ResumeTiming();
  }
  window->setHidden(true);
}
BENCHMARK(BM_Anchor_PlainTableOfTheSameRows)->Unit(benchmark::kMillisecond);

}  // namespace
