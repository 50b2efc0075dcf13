// Scrolling a 10,000-row report grid: one frame is an offset step of 20 points through the
// cell area (the frozen column and header follow, the on-screen rows are re-placed), then
// the layout pass and the rendering of one screen.
#include <benchmark/benchmark.h>

#include <string>

#include "kvxBenchCheck.h"
#include "KVXUIReportGridView.h"
#include "dispatch/Queue.h"
#include "ui/Window.h"

namespace {

// Each row is five separately allocated cells, so 10,000 rows make 50,000 objects, all built
// before the timed loop. Row 123 reads 证券123, 23.25, +1.23%, 12.3万, 600123; the price repeats
// every 100 rows.
KVXGridRows makeRows(int n) {
  KVXGridRows rows;
  rows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string s = std::to_string(i);
    rows.push_back({std::make_shared<KVXGridData>("证券" + s, cg::Color::white()),
                    std::make_shared<KVXGridData>(std::to_string(i % 100) + ".25", cg::Color::red()),
                    std::make_shared<KVXGridData>("+1.23%", cg::Color::red()),
                    std::make_shared<KVXGridData>("12.3万", cg::Color::white()),
                    std::make_shared<KVXGridData>("600" + s, cg::Color::white())});
  }
  return rows;
}

// Both benchmarks share this body; `render` adds the bitmap to each timed frame, so the difference
// between their times is the cost of drawing.
void scroll(benchmark::State& state, bool render) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto grid = KVXUIReportGridView::initWithFrame(cg::Rect(0, 64, 375, 554));
  grid->haveCode = true;
  window->addSubview(grid);
  window->layoutTreeIfNeeded();
  KVXGridRows rows = makeRows(10000);
  KVXGridRow titles;
  for (const char* t : {"名称", "最新", "涨幅", "总额", "代码"}) {
    auto title = std::make_shared<KVXGridDataTitle>(t);
    title->setTagValue();
    titles.push_back(title);
  }
  // The grid gets the addresses of two locals, which live until this function returns, past the
  // last frame.
  grid->CreatePageData(&rows, &titles, 0);
  window->layoutTreeIfNeeded();
  // The largest offset that still fills the view with rows, read only after the layout pass that
  // follows the new page data.
  const double maxY = grid->centerview->contentSize().height - grid->centerview->frame().size.height;
  double y = 0;
  for (auto _ : state) {
    y += 20;
    // Past the end the offset returns to 0, so that one frame is a jump over the whole table
    // instead of a 20-point step.
    if (y > maxY) y = 0;
    grid->centerview->setContentOffset({0, y});
    window->layoutTreeIfNeeded();
    if (render) benchmark::DoNotOptimize(window->renderToBitmap(1));
    // The screen's rows are placed, with their fixed column.
    if (!kvxbench::check(state, !(grid->inLeftView()->shownRowCount() < 8 || grid->inLeftView()->madeViewCount() == 0),
                         [&] { return "only " + std::to_string(grid->inLeftView()->shownRowCount()) + " rows shown"; }))
      break;
  }
  // Read once after the loop and reported as a plain total, not divided by the iterations.
  state.counters["leftViews"] = static_cast<double>(grid->inLeftView()->madeViewCount());
  state.SetItemsProcessed(state.iterations());
  // Blocks still waiting on the main queue run here, outside the timing and while the window and
  // grid are alive.
  gcd::drainMainQueue();
  window->setHidden(true);
}

void BM_ReportGridScrollFrame(benchmark::State& state) { scroll(state, false); }
void BM_ReportGridScrollFrameRendered(benchmark::State& state) { scroll(state, true); }

}  // namespace

BENCHMARK(BM_ReportGridScrollFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportGridScrollFrameRendered)->Unit(benchmark::kMillisecond);
