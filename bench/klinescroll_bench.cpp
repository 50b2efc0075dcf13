// The paired K-line view over 10,000 demo bars: one scroll step of the pair (the offset moved
// by one bar, both hosts' windows and value passes; goal: under 1 ms), the redraw of both
// hosts into a 568 x 300 bitmap (goal: under 8 ms) and a new answer drawn (a refresh answer
// of the two newest bars, the newest one changed, into both hosts and drawn; goal: under
// 4 ms). Anchor: filling the same bitmap once with the background colour.
#include <benchmark/benchmark.h>

#include <string>

#include "kvxBenchCheck.h"
#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "kvxBenchInk.h"
#include "kvxBenchKLineBars.h"
#include "kvxHoriTechViewView.h"

namespace {

std::shared_ptr<kvxHoriTechViewView> klineScrollBenchPair() {
  KVXCSystermConfig::getShareClass();
  static const kvxTechValues bars = kvxBenchKLineDemoBars(10000);
  auto v = kvxHqBaseView::create<kvxHoriTechViewView>(cg::Rect(0, 0, 568, 300));
  v->setIsHorizon(true);
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode("600001");
  s->setStockType(0x1101);
  v->setStockInfo(s, false);
  v->layoutIfNeeded();
  v->ayTechValue = bars;
  v->UpdateData(bars);
  return v;
}

void klineScrollBenchDraw(kvxHoriTechViewView& v, cg::BitmapContext& bmp) {
  cg::pushContext(&bmp);
  v.klineScroolView->drawRect(v.klineScroolView->bounds());
  bmp.saveGState();
  bmp.translateCTM(0, v.klineScroolView->frame().size.height);
  v.klineVolScroolView->drawRect(v.klineVolScroolView->bounds());
  bmp.restoreGState();
  cg::popContext();
}

// Both hosts show bars and their indicator panes have lines; else the benchmark stops with
// an error.
bool klineScrollBenchShown(benchmark::State& state, kvxHoriTechViewView& v) {
  for (kvxKlineVolScroollView* h : {static_cast<kvxKlineVolScroollView*>(v.klineScroolView.get()), v.klineVolScroolView.get()})
    if (!kvxbench::check(state,
                         h->TechDrawNum >= 20 && h->ayDrawTechValue.size() == static_cast<size_t>(h->TechDrawNum) &&
                             !h->TechObjMACD->ayParamsValue.empty(),
                         [&] { return "a host is not filled (" + std::to_string(h->TechDrawNum) + " bars shown)"; }))
      return false;
  return true;
}

void KLinePairScrollStep(benchmark::State& state) {
  auto v = klineScrollBenchPair();
  cg::BitmapContext bmp(cg::Size(568, 300), 1);
  klineScrollBenchDraw(*v, bmp);
  auto& low = *v->klineVolScroolView;
  low.scrollViewWillBeginDragging(*low.klineVolScrollView);
  const double right = low.klineVolScrollView->contentOffset().x;
  double step = -low.KLineCellWidth();
  auto& price = *static_cast<kvxKlineVolScroollView*>(v->klineScroolView.get());
  int64_t shownFrom = low.TechStartIndex;
  for (auto _ : state) {
    cg::Point o = low.klineVolScrollView->contentOffset();
    if (o.x + step < right - 2000 || o.x + step > right) step = -step;
    low.klineVolScrollView->setContentOffset(cg::Point(o.x + step, 0));  // the price host follows
    for (kvxKlineVolScroollView* h : {&price, &low}) {
      h->CalculateDrawIndex(2);
      h->TechObjMACD->resetKlineStartLocationStartIndex(h->TechStartIndex, h->TechDrawNum, h->ayDrawTechValue);
    }
    benchmark::DoNotOptimize(low.ayDrawTechValue.data());
    if (!klineScrollBenchShown(state, *v)) break;
    // The step moved both hosts' first bar the step's way: older bars for a step left.
    const int64_t from = low.TechStartIndex;
    if (!kvxbench::check(state, (step < 0 ? from < shownFrom : from > shownFrom) && price.TechStartIndex == from, [&] {
          return "the step did not move the bars (first bar " + std::to_string(shownFrom) + " -> " +
                 std::to_string(from) + ", the price host's " + std::to_string(price.TechStartIndex) + ")";
        }))
      break;
    shownFrom = from;
  }
  state.counters["visible"] = static_cast<double>(low.TechDrawNum);
}
BENCHMARK(KLinePairScrollStep)->Unit(benchmark::kMicrosecond);

void KLinePairRedraw(benchmark::State& state) {
  auto v = klineScrollBenchPair();
  cg::BitmapContext bmp(cg::Size(568, 300), 1);
  for (auto _ : state) {
    klineScrollBenchDraw(*v, bmp);
    if (!klineScrollBenchShown(state, *v)) break;
    if (!kvxBenchCheckFreshInk(state, bmp, 0.05, 4, "K-line pair")) break;
  }
}
BENCHMARK(KLinePairRedraw)->Unit(benchmark::kMillisecond);

void KLinePairNewAnswer(benchmark::State& state) {
  auto v = klineScrollBenchPair();
  cg::BitmapContext bmp(cg::Size(568, 300), 1);
  klineScrollBenchDraw(*v, bmp);
  const kvxTechValues held = v->ayTechValue;
  uint32_t k = 0;
  for (auto _ : state) {
    v->dealParse(kvxBenchKLineRefreshAnswer(held, ++k), true);
    klineScrollBenchDraw(*v, bmp);
    if (!kvxbench::check(state, v->klineVolScroolView->ayTechValue.size() >= held.size(),
                         "the answer lost the held bars"))
      break;
    if (!klineScrollBenchShown(state, *v)) break;
  }
  state.counters["bars"] = static_cast<double>(v->klineVolScroolView->ayTechValue.size());
}
BENCHMARK(KLinePairNewAnswer)->Unit(benchmark::kMillisecond);

void KLinePairAnchorFill(benchmark::State& state) {
  cg::BitmapContext bmp(cg::Size(568, 300), 1);
  for (auto _ : state) {
    bmp.setFillColor(cg::Color(0.1, 0.1, 0.1));
    bmp.fillRect(cg::Rect(0, 0, 568, 300));
    if (!kvxbench::check(state, bmp.pixelAt(567, 299).r == bmp.pixelAt(0, 0).r && bmp.pixelAt(0, 0).a == 255,
                         "the fill did not cover the bitmap"))
      break;
  }
}
BENCHMARK(KLinePairAnchorFill)->Unit(benchmark::kMillisecond);

}  // namespace
