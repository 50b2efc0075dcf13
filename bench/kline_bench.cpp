// K-line indicators: one calculation pass of every indicator of both pane classes (the price
// pane's moving averages and the volume pane's among them) over 10,000 daily bars of the demo
// market (goal: under 4 ms for all of them together). AllIndicatorsBothPanes is the goal's
// figure; OlderPane and NewerPane split it, and AllIndicatorsByBars shows how it grows with
// the bars (1,000 to 100,000: linearly). Anchor: the plain loop of one 20-bar moving sum over
// the same closes.
#include <benchmark/benchmark.h>

#include <iterator>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "kvxBenchCheck.h"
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
std::shared_ptr<KLineBenchOwner> klineBenchBars(size_t n = 10000) {
  static std::map<size_t, std::shared_ptr<KLineBenchOwner>> owners;
  auto& owner = owners[n];
  if (!owner) {
    owner = std::make_shared<KLineBenchOwner>();
    owner->bars = kvxBenchKLineDemoBars(n);
    owner->series = kvxTechSeries(owner->bars);
  }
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
    if constexpr (std::is_same_v<Pane, kvxTechObj>) p->setTechView(std::static_pointer_cast<kvxTechObjDelegate>(owner));
    else p->setTechView(std::static_pointer_cast<kvxTechObjNewDelegate>(owner));
    p->setKLineZhibiao(n);
    p->setKLineCellWidth(4);
    p->KLineStart = static_cast<int64_t>(owner->bars.size()) - 80;
    p->KLineCount = 80;
    panes.push_back(std::move(p));
  }
  return panes;
}

// Every pane computed its lines over all the bars, and `indicators` of them have lines (the
// older pane has no big-order lines); else the benchmark stops with an error.
template <class Pane>
bool klineBenchComputed(benchmark::State& state, const std::vector<std::shared_ptr<Pane>>& panes, size_t indicators,
                        size_t bars = 10000) {
  kvxbench::noteCheck();
  size_t withLines = 0;
  for (const auto& p : panes) {
    for (const auto& line : p->ayParamsValue)
      if (line.size() != bars) {
        state.SkipWithError("an indicator line does not cover all the bars");
        return false;
      }
    withLines += p->ayParamsValue.empty() ? 0 : 1;
  }
  if (withLines == indicators) return true;
  state.SkipWithError(("only " + std::to_string(withLines) + " indicators computed").c_str());
  return false;
}

// Every indicator of both pane classes over n bars, computed each iteration.
void klineBenchAllIndicators(benchmark::State& state, size_t n) {
  auto owner = klineBenchBars(n);
  auto older = klineBenchPanes<kvxTechObj>(owner);
  auto newer = klineBenchPanes<kvxTechObjNew>(owner);
  for (auto _ : state) {
    for (auto& p : older) p->CalculateValue();
    for (auto& p : newer) p->CalculateValue();
    benchmark::DoNotOptimize(newer.back()->ayParamsValue.data());
    if (!klineBenchComputed(state, older, 21, n) || !klineBenchComputed(state, newer, 23, n)) break;
  }
}

void BM_KLineAllIndicatorsBothPanes(benchmark::State& state) { klineBenchAllIndicators(state, 10000); }
BENCHMARK(BM_KLineAllIndicatorsBothPanes)->Unit(benchmark::kMillisecond);

// The same over 1,000, 10,000 and 100,000 bars; `s_per_bar` (seconds a bar) should stay about
// the same.
void BM_KLineAllIndicatorsByBars(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  klineBenchAllIndicators(state, n);
  state.counters["s_per_bar"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KLineAllIndicatorsByBars)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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

// One indicator (its number the argument) in both pane classes, to see where a change to the
// loops goes; the indicators without lines in the older pane compute in the newer one alone.
void BM_KLineIndicator(benchmark::State& state) {
  auto owner = klineBenchBars();
  auto older = klineBenchPanes<kvxTechObj>(owner);
  auto newer = klineBenchPanes<kvxTechObjNew>(owner);
  size_t index = 0;
  while (index < std::size(kKLineBenchNumbers) && kKLineBenchNumbers[index] != state.range(0)) ++index;
  if (!kvxbench::check(state, index != std::size(kKLineBenchNumbers), "not an indicator of the benchmark")) return;
  for (auto _ : state) {
    older[index]->CalculateValue();
    newer[index]->CalculateValue();
    benchmark::DoNotOptimize(newer[index]->ayParamsValue.data());
    // The newer pane's lines and the older pane's (when it has any) cover every bar.
    if (!kvxbench::check(state, !newer[index]->ayParamsValue.empty(), "the indicator computed no line") ||
        !klineBenchComputed(state, std::vector{newer[index]}, 1) ||
        !klineBenchComputed(state, std::vector{older[index]}, older[index]->ayParamsValue.empty() ? 0 : 1))
      break;
  }
}
BENCHMARK(BM_KLineIndicator)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int64_t n : kKLineBenchNumbers) b->Arg(n);
    })
    ->Unit(benchmark::kMicrosecond);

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
    if (!kvxbench::check(state, out.back() > 0, "no moving sum")) break;
  }
}
BENCHMARK(BM_KLinePlainMovingSum)->Unit(benchmark::kMillisecond);

}  // namespace
