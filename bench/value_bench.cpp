/*
 * Times integer parsing and dictionary use, checking each result inside the timed loop so a wrong
 * answer stops that benchmark.
 */
#include "foundation/Value.h"
#include "kvxBenchCheck.h"

#include <benchmark/benchmark.h>

static void BM_TextIntegerValue(benchmark::State& state) {
  // Leading spaces, a minus sign, trailing letters and a magnitude beyond 32 bits, all in one
  // input.
  const std::string text = "  -1234567890123abc";
  for (auto _ : state) {
    const auto v = ns::textIntegerValue(text);
    benchmark::DoNotOptimize(v);
    if (!kvxbench::check(state, v == -1234567890123, "the text's leading integer not read")) break;
  }
}
BENCHMARK(BM_TextIntegerValue);

static void BM_DictionaryBuildAndLookup(benchmark::State& state) {
  for (auto _ : state) {
    // Rebuilt every iteration, so the time is mostly 64 key constructions and insertions against
    // one lookup.
    ns::Dictionary d;
    for (int i = 0; i < 64; ++i) d.set("key" + std::to_string(i), i);
    const auto v = d.get("key42").intValue();
    benchmark::DoNotOptimize(v);
    if (!kvxbench::check(state, v == 42 && d.size() == 64, "the dictionary lost an entry")) break;
  }
}
BENCHMARK(BM_DictionaryBuildAndLookup);
