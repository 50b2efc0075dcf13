// Tick list: one answer of 50 ticks (half of them already held) merged into 5,000 held rows,
// sorted latest first and cleaned of duplicates (goal: under 5 ms), against a plain
// std::sort of the same 5,050 time texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "kvxBenchCheck.h"
#include "kvxDetailView.h"

namespace {

KVXGridRow row(int n, int volume) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d", 9 + n / 3600, (n / 60) % 60, n % 60);
  auto time = std::make_shared<KVXGridData>(t, cg::Color::white());
  time->setTextRev(t);
  return {time, std::make_shared<KVXGridData>("10.00", cg::Color::white()),
          std::make_shared<KVXGridData>(std::to_string(volume) + "↑", cg::Color::white())};
}

struct Rows {
  KVXGridRows held, merged;
  Rows() {
    for (int i = 0; i < 5000; ++i) held.push_back(row(i, 10 + i % 90));
    kvxSortDetailRows(held);
    merged = held;
    for (int i = 0; i < 50; ++i) merged.push_back(row(4975 + i, 10 + (4975 + i) % 90));  // 25 held, 25 new
  }
};

const Rows& rows() {
  static Rows r;
  return r;
}

void MergeTickAnswer(benchmark::State& state) {
  const KVXGridRows& input = rows().merged;
  size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KVXGridRows work = input;
    state.ResumeTiming();
    kvxSortDetailRows(work);
    kept = work.size();
    // The 5,000 held and the 25 new ones; the 25 already held dropped.
    if (!kvxbench::check(state, kept == 5025, "the merge did not keep the 5,025 distinct ticks")) break;
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["rows"] = static_cast<double>(kept);
}
BENCHMARK(MergeTickAnswer)->Unit(benchmark::kMillisecond);

// The anchor: the same number of time texts sorted by std::sort.
void SortTimeTexts(benchmark::State& state) {
  std::vector<std::string> input;
  for (const auto& r : rows().merged) input.push_back(r[0]->textRev());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> work = input;
    state.ResumeTiming();
    std::sort(work.begin(), work.end(), std::greater<>());
    benchmark::DoNotOptimize(work.data());
    if (!kvxbench::check(state, !work.empty() && work.front() >= work.back(), "not sorted")) break;
  }
}
BENCHMARK(SortTimeTexts)->Unit(benchmark::kMillisecond);

}  // namespace
