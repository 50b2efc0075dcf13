// The T-shaped option board with 30 rows on screen: one drag step of a row's put half (the
// call half mirrored, every other visible row and the title row moved), then the frame
// drawn; beside it, the anchor, the same board drawn once with every half marked for
// drawing and nothing moved. Goal: a drag step under 8 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "kvxBenchCheck.h"
#include "dispatch/Queue.h"
#include "kvxNewMSParse.h"
#include "kvxOptionHQTableView.h"
#include "ui/Window.h"

namespace {

constexpr int kBoardRows = 30;

std::shared_ptr<kvxNewMSParse> boardAnswer() {
  std::string header = "代码|最新价|涨跌幅|涨跌|买价|卖价|成交量|持仓量";
  std::string calls = header, puts = header, strikes;
  for (int i = 0; i < kBoardRows; ++i) {
    std::string n = std::to_string(i);
    std::string row = "|0.1" + n + "|1.2%|0.001|0.1|0.2|1234|5678";
    calls += "\r\nSH.1000" + n + "0" + row;
    puts += "\r\nSH.1000" + n + "1" + row;
    if (i) strikes += "\r\n";
    strikes += "2." + n;
  }
  ns::Dictionary d{{"ACTION", "20412"}, {"GRID", calls}, {"GRID2", puts}, {"BUYSELL", strikes}, {"STOCKCODEINDEX", "0"}};
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(d));
  return a;
}

struct BoardScene {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<kvxOptionHQTableView> board;
  BoardScene() {
    window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 1500));
    window->makeKeyAndVisible();
    board = kvxHqBaseView::create<kvxOptionHQTableView>(cg::Rect(0, 0, 375, 50 + 30 + kBoardRows * 44));
    window->addSubview(board);
    board->CreateTable();  // no months yet: the table only, no request
    board->dealReceiveData(*boardAnswer(), nullptr, 0);
    window->layoutTreeIfNeeded();
  }
  ~BoardScene() {
    gcd::drainMainQueue();
    window->setHidden(true);
  }
  kvxOptionHQTableCell* firstRow() const {
    for (auto& c : board->kvxTableView->visibleCells())
      if (auto* r = dynamic_cast<kvxOptionHQTableCell*>(c.get())) return r;
    return nullptr;
  }
};

void BM_OptionBoardDragStep(benchmark::State& state) {
  BoardScene scene;
  kvxOptionHQTableCell* row = scene.firstRow();
  if (!kvxbench::check(state, row != nullptr, "no rows")) return;
  double x = 0;
  for (auto _ : state) {
    x = x >= 100 ? 0 : x + 10;
    row->scrollViewWillBeginDragging(*row->kvxRightView);
    row->kvxRightView->setContentOffset(cg::Point(x, 0));
    scene.window->layoutTreeIfNeeded();
    auto frame = scene.window->renderToBitmap(1);
    benchmark::DoNotOptimize(frame);
    // Drawn, and the drag moved the other rows' put halves with the dragged one.
    kvxOptionHQTableCell* last = nullptr;
    for (auto& c : scene.board->kvxTableView->visibleCells())
      if (auto* r = dynamic_cast<kvxOptionHQTableCell*>(c.get())) last = r;
    if (!kvxbench::check(
            state, frame != nullptr && last && last != row && std::abs(last->kvxRightView->contentOffset().x - x) < 0.5,
            "the drag did not move the board"))
      break;
  }
  state.counters["rows"] = static_cast<double>(scene.board->kvxTableView->visibleCells().size());
}

void BM_OptionBoardDrawnOnce(benchmark::State& state) {
  BoardScene scene;
  for (auto _ : state) {
    for (auto& c : scene.board->kvxTableView->visibleCells())
      if (auto* r = dynamic_cast<kvxOptionHQTableCell*>(c.get()))
        for (auto* part : {r->kvxLeftView.get(), r->kvxCenterView.get(), r->kvxRightView.get()})
          if (part->pHqView) part->pHqView->setNeedsDisplay();
    scene.window->layoutTreeIfNeeded();
    auto frame = scene.window->renderToBitmap(1);
    benchmark::DoNotOptimize(frame);
    if (!kvxbench::check(state, frame != nullptr && scene.board->kvxTableView->visibleCells().size() >= 10,
                         "the board was not drawn"))
      break;
  }
  state.counters["rows"] = static_cast<double>(scene.board->kvxTableView->visibleCells().size());
}

}  // namespace

BENCHMARK(BM_OptionBoardDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionBoardDrawnOnce)->Unit(benchmark::kMillisecond);
