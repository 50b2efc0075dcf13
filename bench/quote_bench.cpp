// Quote records: the price-record parser on a full 30-part "WTAccount" (goal: under 10 us,
// no heap allocation per part) against the framework's base64 reader on the same parts, and
// the display converter on a stock record (goal: under 100 us) against building a
// dictionary of the same size of plain entries.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kvxBenchCheck.h"
#include "KVXPriceData.h"
#include "SimMarket.h"
#include "SimQuoteEncode.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxQuoteParse.h"

// Heap allocations of the process, to show the parser makes none. The replacement pair is
// malloc and free underneath, which the compiler cannot see when it pairs builtins.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<uint64_t> g_allocations{0};
}
void* operator new(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct Sample {
  std::string text;
  kvxStockInfoPtr stock = std::make_shared<kvxStockInfo>();
  Sample() {
    kvxsim::Market market;
    const kvxsim::Instrument& bank = *market.find("600001");  // a Chinese name, a twin, every block
    text = kvxsim::wtAccountText(market.quoteAt(bank, {20170322, 10, 45}));
    stock->setStockType(bank.kind);
  }
};

const Sample& sample() {
  static Sample s;
  return s;
}

void ParsePriceData(benchmark::State& state) {
  const std::string& text = sample().text;
  TNewPriceData rec;
  std::memset(&rec, 0, sizeof rec);
  kvxParsePriceData(&rec, text);  // converters opened once
  const TNewPriceData want = rec;
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    std::memset(&rec, 0, sizeof rec);
    const auto parsed = kvxParsePriceData(&rec, text);
    benchmark::DoNotOptimize(parsed);
    benchmark::ClobberMemory();
    // Every part read again into the cleared record: the same bytes as the first parse.
    if (!kvxbench::check(state, parsed && std::memcmp(&rec, &want, sizeof rec) == 0, "the record was not filled"))
      break;
  }
  state.counters["allocs/parse"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ParsePriceData);

// Anchor: the same parts split and decoded with the framework's base64 reader (one data
// object per part), without the GB18030 copies.
void ParseAnchorFrameworkBase64(benchmark::State& state) {
  const std::string& text = sample().text;
  TNewPriceData rec;
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    auto parts = ns::componentsSeparatedByString(text, "|");
    size_t at = 0;
    for (const auto& p : parts) {
      if (auto d = kvxdataFromBase64String(p)) {
        size_t n = std::min(d->size(), sizeof rec - at % sizeof rec);
        std::memcpy(reinterpret_cast<uint8_t*>(&rec) + at % sizeof rec, d->data(), n);
        at += n;
      }
    }
    benchmark::DoNotOptimize(&rec);
    if (!kvxbench::check(state, parts.size() >= 30 && at > 0, "the parts were not decoded")) break;
  }
  state.counters["allocs/parse"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(ParseAnchorFrameworkBase64);

void DealNewPriceData(benchmark::State& state) {
  TNewPriceData rec;
  kvxParsePriceData(&rec, sample().text);
  size_t keys = 0;
  for (auto _ : state) {
    auto d = KVXPriceData::dealNewPriceData(&rec, sample().stock);
    keys = d ? d->size() : 0;
    benchmark::DoNotOptimize(d);
    if (!kvxbench::check(state, keys > 20, "the record was not converted")) break;
  }
  state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(DealNewPriceData);

// Anchor: a dictionary of as many entries, each a small dictionary of a formatted text.
void DictionaryAnchor(benchmark::State& state) {
  TNewPriceData rec;
  kvxParsePriceData(&rec, sample().text);
  size_t n = KVXPriceData::dealNewPriceData(&rec, sample().stock)->size();
  for (auto _ : state) {
    ns::Dictionary d;
    for (size_t i = 0; i < n; ++i) {
      char key[32], value[32];
      std::snprintf(key, sizeof key, "Stock_Key%zu", i);
      std::snprintf(value, sizeof value, "%.2f", static_cast<double>(i) / 7.0);
      ns::Dictionary entry;
      entry.set("kvxValue", std::string(value));
      d.set(key, ns::Value(std::move(entry)));
    }
    benchmark::DoNotOptimize(d);
    if (!kvxbench::check(state, d.size() == n, "entries missing")) break;
  }
}
BENCHMARK(DictionaryAnchor);

}  // namespace
