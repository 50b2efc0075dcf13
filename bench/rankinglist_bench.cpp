// The ranking list screen's paged list with a 5,000-row ranking: one scroll frame (an
// offset step, the visible rows placed and drawn) and one refresh of the visible rows'
// quotes (an answer page decoded by the row converter and applied to the grid, in
// process, no socket).
#include <benchmark/benchmark.h>

#include <string>

#include "kvxBenchCheck.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxReportListView.h"
#include "ui/Window.h"

namespace {

// A ranking answer of rows [first, first + count) with the page total of a long list.
std::shared_ptr<kvxNewMSParse> rankingBenchAnswer(kvxReportListView& list, int first, int count, int total) {
  std::string grid = "名称|最新|涨跌|幅度|成交量|代码|";
  // Two leading bytes, then one 3-3-2 colour byte a cell, titles first.
  ns::Data colours(2 + 6 * static_cast<size_t>(count + 1), 0xB6);
  for (int i = first; i < first + count; ++i) {
    const std::string n = std::to_string(i);
    grid += "\r\n证券" + n + "|" + std::to_string(i % 100) + ".25|+0.12|+1.23%|12.3万|L" + n + "|";
  }
  ns::Dictionary d;
  d.set("ACTION", std::to_string(20401));
  d.set("REQNO", kvxMakeReqno(list, list.requestNumber()));
  d.set("GRID", grid);
  d.set("BINDATA", kvxbase64EncodedString(colours));
  d.set("STOCKNAMEINDEX", "0");
  d.set("STOCKCODEINDEX", "5");
  d.set("MAXCOUNT", std::to_string(total));
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(d));
  return a;
}

struct RankingBenchScreen {
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  std::shared_ptr<kvxReportListView> list;
  RankingBenchScreen() {
    window->makeKeyAndVisible();
    list = kvxHqBaseView::create<kvxReportListView>(cg::Rect(0, 64, 375, 554));
    window->addSubview(list);
    list->setReqAction("20401");
    window->layoutTreeIfNeeded();
  }
  ~RankingBenchScreen() {
    gcd::drainMainQueue();
    window->setHidden(true);
  }
};

void BM_RankingListScrollFrame(benchmark::State& state) {
  RankingBenchScreen s;
  s.list->OnCommNotify(rankingBenchAnswer(*s.list, 1, 5000, 5000), 0);
  s.window->layoutTreeIfNeeded();
  state.counters["rows"] = static_cast<double>(s.list->ayStockData.size());
  if (!kvxbench::check(state, s.list->ayStockData.size() == 5000, "the list does not hold the 5,000 rows")) return;
  auto& grid = *s.list->reportView;
  const double maxY = grid.centerview->contentSize().height - grid.centerview->frame().size.height;
  double y = 0;
  for (auto _ : state) {
    y += 20;
    if (y > maxY) y = 0;
    grid.centerview->setContentOffset({0, y});
    s.window->layoutTreeIfNeeded();
    auto frame = s.window->renderToBitmap(1);
    benchmark::DoNotOptimize(frame);
    if (!kvxbench::check(state,
                         frame != nullptr && grid.inLeftView()->shownRowCount() >= 8 &&
                             std::abs(grid.centerview->contentOffset().y - y) < 0.5,
                         "the rows were not shown"))
      break;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RankingListRefreshVisibleRows(benchmark::State& state) {
  RankingBenchScreen s;
  s.list->OnCommNotify(rankingBenchAnswer(*s.list, 1, 20, 5000), 0);
  auto page = rankingBenchAnswer(*s.list, 1, 20, 5000);
  state.counters["rows"] = static_cast<double>(s.list->ayStockData.size());
  for (auto _ : state) {
    s.list->OnCommNotify(page, 0);
    s.window->layoutTreeIfNeeded();
    if (!kvxbench::check(state, s.list->ayStockData.size() == 20, "the refresh lost the visible rows")) break;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_RankingListScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankingListRefreshVisibleRows)->Unit(benchmark::kMicrosecond);
