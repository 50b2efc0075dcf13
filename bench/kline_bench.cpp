// K-line indicators: one calculation pass of every indicator of both pane classes (the price
// pane's moving averages and the volume pane's among them) over 10,000 daily bars of the demo
// market (goal: under 5 ms for all of them together). AllIndicatorsBothPanes is the goal's
// figure; OlderPane and NewerPane split it. Anchor: the plain loop of one 20-bar moving sum
// over the same closes.
#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>
#include <vector>

#include "kvxBenchKLineBars.h"
#include "kvxTechObj.h"
#include "kvxTechSetting.h"

namespace {

// Like the chart view, the owner reads the bars' prices once for all its panes.
struct KLineBenchOwner : kvxTechObjDelegate, kvxTechObjNewDelegate {
  kvxTechValues bars;
  kvxTechSeries series;
  const kvxTechValues& kvxTechObjAyValue(kvxTechObj&) override { return bars; }
  ns::Value kvxTechObjAyValueTime(kvxTechObj&) override { return ns::Value(); }
  const kvxTechSeries* kvxTechObjSeries(kvxTechObj&) override { return &series; }
  const kvxTechValues& kvxTechObjNewAyValue(kvxTechObjNew&) override { return bars; }
  ns::Value kvxTechObjNewAyValueTime(kvxTechObjNew&) override { return ns::Value(); }
  const kvxTechSeries* kvxTechObjNewSeries(kvxTechObjNew&) override { return &series; }
};

// The demo market's daily bars, read once for all panes.
std::shared_ptr<KLineBenchOwner> klineBenchBars() {
  static std::shared_ptr<KLineBenchOwner> owner = [] {
    auto o = std::make_shared<KLineBenchOwner>();
    o->bars = kvxBenchKLineDemoBars(10000);
    o->series = kvxTechSeries(o->bars);
    return o;
  }();
  return owner;
}

const int64_t kKLineBenchNumbers[] = {1900, 1901, 1902, 1903, 1904, 1905, 1906, 1907, 1908, 1909, 1910, 1911,
                                      1912, 1913, 1914, 1915, 1916, 1917, 1918, 1920, 1921, 1925, 1926};

template <class Pane>
std::vector<std::shared_ptr<Pane>> klineBenchPanes(const std::shared_ptr<KLineBenchOwner>& owner) {
  kvxTechSetting::getInstance();
  std::vector<std::shared_ptr<Pane>> panes;
  for (int64_t n : kKLineBenchNumbers) {
    auto p = kvxHqBaseView::create<Pane>();
    if constexpr (std::is_same_v<Pane, kvxTechObj>)
      p->setTechView(std::static_pointer_cast<kvxTechObjDelegate>(owner));
    else
      p->setTechView(std::static_pointer_cast<kvxTechObjNewDelegate>(owner));
    p->setKLineZhibiao(n);
    p->setKLineCellWidth(4);
    p->KLineStart = 10000 - 80;
    p->KLineCount = 80;
    panes.push_back(std::move(p));
  }
  return panes;
}

// Every pane computed its lines over all the bars, and `indicators` of them have lines (the
// older pane has no big-order lines); else the benchmark stops with an error.
template <class Pane>
bool klineBenchComputed(benchmark::State& state, const std::vector<std::shared_ptr<Pane>>& panes, size_t indicators) {
  size_t withLines = 0;
  for (const auto& p : panes) {
    for (const auto& line : p->ayParamsValue)
      if (line.size() != 10000) {
        state.SkipWithError("an indicator line does not cover the 10,000 bars");
        return false;
      }
    withLines += p->ayParamsValue.empty() ? 0 : 1;
  }
  if (withLines == indicators) return true;
  state.SkipWithError(("only " + std::to_string(withLines) + " indicators computed").c_str());
  return false;
}

void BM_KLineAllIndicatorsBothPanes(benchmark::State& state) {
  auto owner = klineBenchBars();
  auto older = klineBenchPanes<kvxTechObj>(owner);
  auto newer = klineBenchPanes<kvxTechObjNew>(owner);
  for (auto _ : state) {
    for (auto& p : older) p->CalculateValue();
    for (auto& p : newer) p->CalculateValue();
    benchmark::DoNotOptimize(newer.back()->ayParamsValue.data());
    if (!klineBenchComputed(state, older, 21) || !klineBenchComputed(state, newer, 23)) break;
  }
}
BENCHMARK(BM_KLineAllIndicatorsBothPanes)->Unit(benchmark::kMillisecond);

template <class Pane>
void BM_KLinePane(benchmark::State& state) {
  auto owner = klineBenchBars();
  auto panes = klineBenchPanes<Pane>(owner);
  for (auto _ : state) {
    for (auto& p : panes) p->CalculateValue();
    benchmark::DoNotOptimize(panes.back()->ayParamsValue.data());
    if (!klineBenchComputed(state, panes, std::is_same_v<Pane, kvxTechObj> ? 21 : 23)) break;
  }
}
BENCHMARK_TEMPLATE(BM_KLinePane, kvxTechObj)->Name("BM_KLineOlderPane")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KLinePane, kvxTechObjNew)->Name("BM_KLineNewerPane")->Unit(benchmark::kMillisecond);

// Anchor: one 20-bar moving sum of the closes, written as a plain loop.
void BM_KLinePlainMovingSum(benchmark::State& state) {
  auto owner = klineBenchBars();
  std::vector<double> out(owner->bars.size());
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < owner->bars.size(); ++i) {
      sum += owner->bars[i]->nClosePrice;
      if (i >= 20) sum -= owner->bars[i - 20]->nClosePrice;
      out[i] = sum / 20;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_KLinePlainMovingSum)->Unit(benchmark::kMillisecond);

}  // namespace
