// The K-line chart view: one frame (candles, three moving averages, a volume and an
// indicator pane, 120 visible of 10,000 demo bars) into a 375-point bitmap (goal: under
// 8 ms), one zoom or scroll step (the window and value pass, goal: under 1 ms), and a new
// answer drawn (a refresh answer of the two newest bars, the newest one changed: parsed,
// merged, every shown pane's values passed again and the frame drawn; goal: under 4 ms).
// Anchor: filling the same 375 x 300 bitmap once with the background colour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "kvxBenchCheck.h"
#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "kvxBenchInk.h"
#include "kvxBenchKLineBars.h"
#include "kvxTechView.h"

namespace {

std::shared_ptr<kvxTechView> klineViewBenchChart() {
  KVXCSystermConfig::getShareClass();
  static const kvxTechValues bars = kvxBenchKLineDemoBars(10000);
  auto v = kvxHqBaseView::create<kvxTechView>(cg::Rect(0, 0, 375, 300));
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode("600001");
  s->setStockType(0x1101);
  v->setStockInfo(s, false);
  v->setTechMapNum(7);  // price, volume and indicator
  v->kvxChangeZhiBiao(1902);
  v->ayTechValue = bars;
  v->onCacluteTechArray();
  // The narrowest zoom level fits about 80 bars; the goal's 120 take cells under 3 points.
  v->onSetTechZoom(0);
  v->CalculateValue();
  double cell = (375 - v->YAxisWidth - 2) / 120.5;
  // The view widens its cells from its zoom's cell width on every window pass: that is the
  // width to set, else the next pass puts the level's back.
  v->zoomCellWidth = cell;
  v->KLineCellWidth = cell;
  for (auto* p : {v->TechObjPKLine.get(), v->TechObjVol.get(), v->TechObjMACD.get()}) {
    p->setKLineCellWidth(cell);
    p->KLineWidth = cell - 1;
  }
  return v;
}

// The chart after its first frame (which sets the window).
std::shared_ptr<kvxTechView> klineViewBenchDrawn() {
  auto v = klineViewBenchChart();
  cg::BitmapContext bmp(cg::Size(375, 300), 1);
  cg::pushContext(&bmp);
  v->drawRect(cg::Rect(0, 0, 375, 300));
  cg::popContext();
  return v;
}

// The chart is filled: it shows as many bars as its cells fit beside its price axis (which
// widens to the widest label the window met, so 116 to 120 at the benchmark's cells), at
// least `bars` of them (about 60 at the zoom steps' 4 and 5 points), and its three panes
// have their lines; else the benchmark stops with an error.
bool klineViewBenchShown(benchmark::State& state, kvxTechView& v, int64_t bars = 110) {
  const int64_t visible = v.TechEndIndex - v.TechStartIndex;
  const int64_t fit = v.KLineCellWidth > 0
                          ? static_cast<int64_t>((v.KLineDrawRect.size.width - v.YAxisWidth - 2) / v.KLineCellWidth)
                          : 0;
  kvxbench::noteCheck();
  if (visible >= bars && visible >= std::min<int64_t>(fit, static_cast<int64_t>(v.ayTechValue.size())) &&
      !v.TechObjPKLine->ayParamsValue.empty() && !v.TechObjVol->ayParamsValue.empty() &&
      v.TechObjMACD->ayParamsValue.size() == 3)
    return true;
  state.SkipWithError(
      ("the chart is not filled (" + std::to_string(visible) + " / " + std::to_string(fit) + " bars shown)").c_str());
  return false;
}

void KLineViewFrame(benchmark::State& state) {
  auto v = klineViewBenchChart();
  cg::BitmapContext bmp(cg::Size(375, 300), 1);
  for (auto _ : state) {
    cg::pushContext(&bmp);
    v->drawRect(cg::Rect(0, 0, 375, 300));
    cg::popContext();
    if (!klineViewBenchShown(state, *v)) break;
    if (!kvxBenchCheckFreshInk(state, bmp, 0.05, 4, "K-line frame")) break;
  }
  state.counters["visible"] = static_cast<double>(v->TechEndIndex - v->TechStartIndex);
}
BENCHMARK(KLineViewFrame)->Unit(benchmark::kMillisecond);

void KLineViewZoomStep(benchmark::State& state) {
  auto v = klineViewBenchDrawn();
  int64_t level = 0;
  for (auto _ : state) {
    level = level == 0 ? 4 : 0;  // cells of 4 and 5 points
    v->onSetTechZoom(level);
    if (!klineViewBenchShown(state, *v, 55)) break;
  }
}
BENCHMARK(KLineViewZoomStep)->Unit(benchmark::kMicrosecond);

void KLineViewScrollStep(benchmark::State& state) {
  auto v = klineViewBenchDrawn();
  int64_t base = v->TechStartIndex;
  int64_t k = 0;
  for (auto _ : state) {
    v->TechStartIndex = base - (++k % 50);
    v->CalculateValue();
    v->CalculateDrawIndex(1);
    if (!klineViewBenchShown(state, *v)) break;
  }
}
BENCHMARK(KLineViewScrollStep)->Unit(benchmark::kMicrosecond);

void KLineViewNewAnswer(benchmark::State& state) {
  auto v = klineViewBenchDrawn();
  const kvxTechValues held = v->ayTechValue;
  cg::BitmapContext bmp(cg::Size(375, 300), 1);
  int32_t step = 0;
  for (auto _ : state) {
    v->dealParse(kvxBenchKLineRefreshAnswer(held, ++step), true);
    cg::pushContext(&bmp);
    v->drawRect(cg::Rect(0, 0, 375, 300));
    cg::popContext();
    if (!kvxbench::check(state, v->ayTechValue.size() >= held.size(), "the answer lost the held bars")) break;
    if (!klineViewBenchShown(state, *v)) break;
    if (!kvxBenchCheckFreshInk(state, bmp, 0.05, 4, "K-line after an answer")) break;
  }
  state.counters["bars"] = static_cast<double>(v->ayTechValue.size());
}
BENCHMARK(KLineViewNewAnswer)->Unit(benchmark::kMillisecond);

void KLineViewAnchorFill(benchmark::State& state) {
  cg::BitmapContext bmp(cg::Size(375, 300), 1);
  for (auto _ : state) {
    bmp.setFillColor(cg::Color(0.2, 0.2, 0.2));
    bmp.fillRect(cg::Rect(0, 0, 375, 300));
    if (!kvxbench::check(state, bmp.pixelAtPoint(374, 299).r == bmp.pixelAt(0, 0).r && bmp.pixelAt(0, 0).a == 255,
                         "the fill did not cover the bitmap"))
      break;
  }
}
BENCHMARK(KLineViewAnchorFill)->Unit(benchmark::kMillisecond);

}  // namespace
