// Scrolling a 10,000-row table through its full height: the cost of one frame (an offset
// step of 20 points, the tiling it causes, and optionally the rendering of the window).
#include <benchmark/benchmark.h>

#include <string>

#include "kvxBenchCheck.h"
#include "dispatch/Queue.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

struct Rows : ui::TableViewDataSource {
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 10000; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    auto c = t.dequeueReusableCellWithIdentifier("r");
    if (!c) c = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "r");
    c->textLabel()->setText("证券 " + std::to_string(ip.row));
    c->detailTextLabel()->setText(std::to_string(ip.row * 7 % 1000) + ".00");
    return c;
  }
};

void scroll(benchmark::State& state, bool render) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 375, 667));
  window->addSubview(table);
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  double maxY = table->contentSize().height - 667;
  double y = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    y += 20;
    if (y > maxY) y = 0;  // a full pass, then back to the top
    table->setContentOffset({0, y});
    if (render) benchmark::DoNotOptimize(window->renderToBitmap(1));
    ++frames;
    // The screen is filled with the rows of the offset, each cell with its own row's text.
    const auto shown = table->indexPathsForVisibleRows();
    const auto first = shown.empty() ? nullptr : table->cellForRowAtIndexPath(shown.front());
    if (!kvxbench::check(
            state,
            !(shown.size() < 12 || !first || first->textLabel()->text() != "证券 " + std::to_string(shown.front().row)),
            [&] { return "the table shows " + std::to_string(shown.size()) + " rows, not the screen's"; }))
      break;
  }
  state.counters["cells"] = static_cast<double>(table->cellsCreated());
  state.SetItemsProcessed(frames);
  gcd::drainMainQueue();
  window->setHidden(true);
}

void BM_TableScrollFrame(benchmark::State& state) { scroll(state, false); }
void BM_TableScrollFrameRendered(benchmark::State& state) { scroll(state, true); }

}  // namespace

BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMicrosecond)->Iterations(22000);
BENCHMARK(BM_TableScrollFrameRendered)->Unit(benchmark::kMillisecond);
