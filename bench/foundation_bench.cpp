// Property-list and JSON reading of ~1 MB inputs made here, each beside the bare library
// doing the same parse into its own tree: the "ratio" counter is our time over theirs.
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/Json.h"
#include "foundation/Plist.h"
#include "foundation/Value.h"

namespace {

using Clock = std::chrono::steady_clock;

// About 1 MB of quote-like records once serialised.
ns::Value makeDocument(int count, bool withPlistKinds) {
  ns::Array rows;
  for (int i = 0; i < count; ++i) {
    ns::Dictionary r{
        {"code", "60" + std::to_string(1000 + i)},
        {"name", "行情样本" + std::to_string(i)},
        {"price", 10.0 + i * 0.01},
        {"volume", int64_t{5000000000} + i},
        {"open", i % 2 == 0},
        {"levels", ns::Array{1.5, 2.5, 3.5, i}},
    };
    if (withPlistKinds) {
      r.set("when", ns::Date{1506643507.0 + i});
      r.set("raw", ns::Data{1, 2, 3, static_cast<uint8_t>(i)});
    }
    rows.push_back(std::move(r));
  }
  return ns::Dictionary{{"version", 2}, {"rows", std::move(rows)}};
}

const std::string& xmlPlist() {
  static const std::string s = *ns::plistToXml(makeDocument(2000, true));
  return s;
}
const std::string& binaryPlist() {
  static const std::string s = [] {
    auto b = *ns::plistToBinary(makeDocument(8000, true));
    return std::string(b.begin(), b.end());
  }();
  return s;
}
const std::string& jsonText() {
  static const std::string s = *ns::toJson(makeDocument(8500, false)).text;
  return s;
}

template <class Ours, class Bare>
void compare(benchmark::State& state, size_t bytes, Ours ours, Bare bare) {
  double oursSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours();
    auto t1 = Clock::now();
    state.PauseTiming();
    auto b0 = Clock::now();
    bare();
    auto b1 = Clock::now();
    state.ResumeTiming();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(b1 - b0).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["input_kB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["ours_ms"] = oursSeconds / n * 1e3;
  state.counters["bare_ms"] = bareSeconds / n * 1e3;
  state.counters["ratio"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_PlistReadXml(benchmark::State& state) {
  const std::string& in = xmlPlist();
  compare(
      state, in.size(), [&] { benchmark::DoNotOptimize(ns::plistFromBytes(in)); },
      [&] {
        plist_t p = nullptr;
        plist_from_xml(in.data(), static_cast<uint32_t>(in.size()), &p);
        benchmark::DoNotOptimize(p);
        plist_free(p);
      });
}
BENCHMARK(BM_PlistReadXml)->Unit(benchmark::kMillisecond);

void BM_PlistReadBinary(benchmark::State& state) {
  const std::string& in = binaryPlist();
  compare(
      state, in.size(), [&] { benchmark::DoNotOptimize(ns::plistFromBytes(in)); },
      [&] {
        plist_t p = nullptr;
        plist_from_bin(in.data(), static_cast<uint32_t>(in.size()), &p);
        benchmark::DoNotOptimize(p);
        plist_free(p);
      });
}
BENCHMARK(BM_PlistReadBinary)->Unit(benchmark::kMillisecond);

void BM_PlistWriteBinary(benchmark::State& state) {
  const ns::Value doc = makeDocument(8000, true);
  plist_t tree = nullptr;
  plist_from_bin(binaryPlist().data(), static_cast<uint32_t>(binaryPlist().size()), &tree);
  compare(
      state, binaryPlist().size(), [&] { benchmark::DoNotOptimize(ns::plistToBinary(doc)); },
      [&] {
        char* out = nullptr;
        uint32_t len = 0;
        plist_to_bin(tree, &out, &len);
        benchmark::DoNotOptimize(out);
        plist_to_bin_free(out);
      });
  plist_free(tree);
}
BENCHMARK(BM_PlistWriteBinary)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
  const std::string& in = jsonText();
  compare(
      state, in.size(), [&] { benchmark::DoNotOptimize(ns::parseJson(in)); },
      [&] { benchmark::DoNotOptimize(nlohmann::json::parse(in, nullptr, false)); });
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
  const ns::Value doc = makeDocument(8500, false);
  const nlohmann::json tree = nlohmann::json::parse(jsonText());
  compare(
      state, jsonText().size(), [&] { benchmark::DoNotOptimize(ns::toJson(doc)); },
      [&] { benchmark::DoNotOptimize(tree.dump()); });
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

}  // namespace
