#include "foundation/Value.h"

#include <benchmark/benchmark.h>

static void BM_TextIntegerValue(benchmark::State& state) {
  const std::string text = "  -1234567890123abc";
  for (auto _ : state) benchmark::DoNotOptimize(ns::textIntegerValue(text));
}
BENCHMARK(BM_TextIntegerValue);

static void BM_DictionaryBuildAndLookup(benchmark::State& state) {
  for (auto _ : state) {
    ns::Dictionary d;
    for (int i = 0; i < 64; ++i) d.set("key" + std::to_string(i), i);
    benchmark::DoNotOptimize(d.get("key42").intValue());
  }
}
BENCHMARK(BM_DictionaryBuildAndLookup);
