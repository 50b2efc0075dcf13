// Minute chart: one frame of a 241-minute day with volume, fill, average line, grid and
// labels into a 375 x 300 bitmap context (goal: under 4 ms), one frame of the five-day chart
// (1205 slots with volume, separators and dates; goal: under 8 ms), and applying one new
// minute (the last replaced, one appended; goal: under 50 us). Anchors: the plain loops that
// stroke the 241 (1205) price points straight into the context, and the plain decoding of the
// two records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "kvxBenchCheck.h"
#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "kvxBenchInk.h"
#include "kvxBase64.h"
#include "kvxBenchQuoteData.h"
#include "kvxNewMSParse.h"
#include "kvxFiveTrendView.h"
#include "kvxNewReqno.h"
#include "kvxTrendView.h"

namespace {

std::shared_ptr<kvxNewMSParse> benchTrendAnswer(kvxTrendView& v, int start, int n, int reqdef, int maxCount = 241,
                                                const std::string& endDate = "") {
  std::vector<int32_t> recs;
  for (int i = start; i < start + n; ++i) {
    recs.push_back(200 + static_cast<int32_t>(std::lround(150 * std::sin(i / 15.0))));
    recs.push_back(80);
    recs.push_back(1000 + (i % 10) * 100);
  }
  auto a = std::make_shared<kvxNewMSParse>();
  ns::Dictionary d{{"ACTION", "20109"},
                                 {"REQNO", kvxMakeReqnoWithToken(v.kvxReceiverKey(), v.requestNumber(), 0, 0, reqdef)},
                                 {"NEWMARKETNO", "4353"},
                                 {"ERRORNO", std::to_string(n)},
                                 {"STARTPOS", std::to_string(start)},
                                 {"MAXCOUNT", std::to_string(maxCount)},
                                 {"BINDATA", kvxBenchTrendHead()},
                                 {"GRID", kvxBenchTrendWords(recs)}};
  if (!endDate.empty()) d.set("ENDDATE", endDate);
  a->setDictvalue(std::move(d));
  return a;
}

// A chart of the kind for 600001, not yet answered.
template <class Chart = kvxTrendView>
std::shared_ptr<Chart> benchTrendEmptyChart() {
  KVXCSystermConfig::getShareClass();
  auto v = kvxHqBaseView::create<Chart>(cg::Rect(0, 0, 375, 300));
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode("600001");
  s->setStockType(0x1101);
  v->pStockInfo = s;
  return v;
}

std::shared_ptr<kvxTrendView> benchTrendChart() {
  auto v = benchTrendEmptyChart();
  // Not a live full answer: nothing goes to the cache file.
  v->dealParse(*benchTrendAnswer(*v, 0, 241, 2), false);
  return v;
}

// Frames of a chart holding `minutes` minutes; the first frame must be drawn.
void benchTrendFrames(benchmark::State& state, kvxTrendView& v, size_t minutes) {
  cg::BitmapContext ctx(cg::Size(375, 300), 1);
  for (auto _ : state) {
    cg::pushContext(&ctx);
    v.drawRect(v.bounds());
    cg::popContext();
    benchmark::ClobberMemory();
    if (!kvxbench::check(state, v.ayTrendValues.size() == minutes,
                         [&] { return "the chart holds " + std::to_string(v.ayTrendValues.size()) + " minutes"; }))
      break;
    if (!kvxBenchCheckFreshInk(state, ctx, 0.03, 4, "minute chart")) break;
  }
}

// n price points stroked as one path.
void benchTrendPlainLine(benchmark::State& state, int n) {
  cg::BitmapContext ctx(cg::Size(375, 300), 1);
  for (auto _ : state) {
    ctx.beginPath();
    for (int i = 0; i < n; ++i) {
      double x = 40 + i * 335.0 / (n - 1), y = 90 - 60 * std::sin(i / 15.0);
      if (i == 0)
        ctx.moveToPoint(x, y);
      else
        ctx.addLineToPoint(x, y);
    }
    ctx.strokePath();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.0005, 2, "the plain minute line")) break;
  }
}

void TrendFrame241(benchmark::State& state) {
  auto v = benchTrendChart();
  benchTrendFrames(state, *v, 241);
}
BENCHMARK(TrendFrame241)->Unit(benchmark::kMillisecond);

// Anchor: the 241 price points stroked as one path.
void TrendFramePlainLine(benchmark::State& state) { benchTrendPlainLine(state, 241); }
BENCHMARK(TrendFramePlainLine)->Unit(benchmark::kMillisecond);

void TrendFrameFiveDays(benchmark::State& state) {
  auto v = benchTrendEmptyChart<kvxFiveTrendView>();
  v->dealParse(*benchTrendAnswer(*v, 0, 1205, 2, 1205, "20170316|20170317|20170320|20170321|20170322"), false);
  if (v->ayTrendValues.size() != 1205 || v->nDayCount != 241) state.SkipWithError("five days not decoded");
  benchTrendFrames(state, *v, 1205);
}
BENCHMARK(TrendFrameFiveDays)->Unit(benchmark::kMillisecond);

// Anchor: the 1205 price points stroked as one path.
void TrendFrameFiveDaysPlainLine(benchmark::State& state) { benchTrendPlainLine(state, 1205); }
BENCHMARK(TrendFrameFiveDaysPlainLine)->Unit(benchmark::kMillisecond);

void TrendApplyOneMinute(benchmark::State& state) {
  auto v = benchTrendChart();
  auto a = benchTrendAnswer(*v, 240, 2, 2);
  v->dealParse(*benchTrendAnswer(*v, 0, 240, 2), false);
  for (auto _ : state) {
    v->dealParse(*a, false);  // 241 held: minutes 240 on replaced, one appended
    benchmark::DoNotOptimize(v->ayTrendValues.size());
    if (!kvxbench::check(state, v->ayTrendValues.size() == 242, "the new minute was not applied")) break;
    v->ayTrendValues.pop_back();
  }
}
BENCHMARK(TrendApplyOneMinute)->Unit(benchmark::kMicrosecond);

// Anchor: decoding the two records of the same answer's "Grid".
void TrendApplyPlainDecode(benchmark::State& state) {
  auto v = benchTrendChart();
  auto a = benchTrendAnswer(*v, 240, 2, 2);
  for (auto _ : state) {
    auto grid = a->GetNSDataBase64("Grid");
    int32_t sum = 0;
    for (size_t k = 0; grid && k + 12 <= grid->size(); k += 12) sum += kvxRecordI32(grid->data(), k);
    benchmark::DoNotOptimize(sum);
    if (!kvxbench::check(state, grid && grid->size() >= 24 && sum != 0, "the grid's records were not decoded")) break;
  }
}
BENCHMARK(TrendApplyPlainDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
