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
#include "kvxBenchCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// About 1 MB of quote-like records once serialised.
ns::Value makeDocument(int count, bool withPlistKinds) {
  // Every field follows from the row number, so equal arguments give equal documents and a
  // benchmark can build one again to compare with.
  ns::Array rows;
  for (int i = 0; i < count; ++i) {
    // Row 5, for example, has code "601005", price 10.05, volume 5000000005 and open false. The
    // volume does not fit in 32 bits, and levels mixes three doubles with an integer.
    ns::Dictionary r{
        {"code", "60" + std::to_string(1000 + i)},
        {"name", "行情样本" + std::to_string(i)},
        {"price", 10.0 + i * 0.01},
        {"volume", int64_t{5000000000} + i},
        {"open", i % 2 == 0},
        {"levels", ns::Array{1.5, 2.5, 3.5, i}},
    };
    // JSON has no date or raw byte type, so these two fields go into the property lists only.
    if (withPlistKinds) {
      r.set("when", ns::Date{1506643507.0 + i});
      // The cast wraps at 256: row 300 stores 44.
      r.set("raw", ns::Data{1, 2, 3, static_cast<uint8_t>(i)});
    }
    rows.push_back(std::move(r));
  }
  // Two top-level keys. rowsOf looks for both, and the libplist anchors expect a dictionary of
  // size 2.
  return ns::Dictionary{{"version", 2}, {"rows", std::move(rows)}};
}

// Built on the first call and kept until the program ends, so the reference stays valid. The
// benchmarks call it before their timed loop, which keeps the writing out of the measurement. XML
// spells out tags around its values, hence 2000 rows here against 8000 in the binary form.
const std::string& xmlPlist() {
  static const std::string s = *ns::plistToXml(makeDocument(2000, true));
  return s;
}
const std::string& binaryPlist() {
  // The writer returns bytes; they are copied into a string so that both readers can take the
  // input as characters.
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

// The rows of a document read back, or -1 when it is not one of makeDocument's.
int64_t rowsOf(const std::optional<ns::Value>& v) {
  // The order matters: the value must exist and be a dictionary before it is indexed. A result of
  // -1 stays distinct from a valid document with 0 rows.
  if (!v || !v->isDictionary() || (*v)["version"].intValue() != 2) return -1;
  return static_cast<int64_t>((*v)["rows"].array().size());
}

// Each round: ours, whose result `proof` checks with the timer stopped (the reason when it is
// not what the input holds, else empty), then the library's, which must answer too.
template <class Ours, class Proof, class Bare>
void compare(benchmark::State& state, size_t bytes, Ours ours, Proof proof, Bare bare) {
  // These sums come from a separate steady clock, because the benchmark's own timer covers our
  // side and not the library's.
  double oursSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto result = ours();
    auto t1 = Clock::now();
    // Stopped while the proof and the library's run take place, so neither enters the time the
    // benchmark reports.
    state.PauseTiming();
    const std::string why = proof(result);
    auto b0 = Clock::now();
    const bool bareDone = bare();
    auto b1 = Clock::now();
    state.ResumeTiming();
    // Leaves before the sums are updated, so a failed round adds nothing to them.
    if (!kvxbench::check(state, why.empty(), why) || !kvxbench::check(state, bareDone, "the library's anchor failed"))
      break;
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(b1 - b0).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["input_kB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["ours_ms"] = oursSeconds / n * 1e3;
  state.counters["bare_ms"] = bareSeconds / n * 1e3;
  // Above 1 means ours is slower: 30 ms against 20 ms gives 1.5. The test avoids a division by
  // zero when no round was completed.
  state.counters["ratio"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// A document read back must hold all its rows.
auto readsRows(int64_t rows) {
  // The expected count is captured by value, since the returned lambda outlives this call. One row
  // lost from 2000 gives "read back 1999 rows of 2000"; an unusable document shows as -1.
  return [rows](const std::optional<ns::Value>& v) {
    const int64_t n = rowsOf(v);
    return n == rows ? std::string() : "read back " + std::to_string(n) + " rows of " + std::to_string(rows);
  };
}

void BM_PlistReadXml(benchmark::State& state) {
  const std::string& in = xmlPlist();
  compare(
      state, in.size(), [&] { return ns::plistFromBytes(in); }, readsRows(2000),
      [&] {
        // Starts as null so that a parse which yields no tree is seen by the test below.
        plist_t p = nullptr;
        plist_from_xml(in.data(), static_cast<uint32_t>(in.size()), &p);
        benchmark::DoNotOptimize(p);
        // Must be worked out before the free, as it reads the tree. Freeing is part of the
        // library's measured time.
        const bool ok = p && plist_dict_get_size(p) == 2;
        plist_free(p);
        return ok;
      });
}
BENCHMARK(BM_PlistReadXml)->Unit(benchmark::kMillisecond);

void BM_PlistReadBinary(benchmark::State& state) {
  const std::string& in = binaryPlist();
  compare(
      state, in.size(), [&] { return ns::plistFromBytes(in); }, readsRows(8000),
      [&] {
        plist_t p = nullptr;
        plist_from_bin(in.data(), static_cast<uint32_t>(in.size()), &p);
        benchmark::DoNotOptimize(p);
        const bool ok = p && plist_dict_get_size(p) == 2;
        plist_free(p);
        return ok;
      });
}
BENCHMARK(BM_PlistReadBinary)->Unit(benchmark::kMillisecond);

void BM_PlistWriteBinary(benchmark::State& state) {
  const ns::Value doc = makeDocument(8000, true);
  plist_t tree = nullptr;
  // The library's writer gets a tree with the same content as doc, parsed once outside the timing.
  // The last lambda uses it in each round, so it is freed only after compare returns.
  plist_from_bin(binaryPlist().data(), static_cast<uint32_t>(binaryPlist().size()), &tree);
  // What we write must read back (through the library) as the document it was made from.
  compare(
      state, binaryPlist().size(), [&] { return ns::plistToBinary(doc); },
      [&](const std::optional<ns::Data>& bytes) -> std::string {
        if (!bytes || bytes->empty()) return "nothing written";
        plist_t back = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(bytes->data()), static_cast<uint32_t>(bytes->size()), &back);
        // A pointer into back, not a tree of its own, so the count is taken before back is freed
        // and rows is not freed separately.
        plist_t rows = back ? plist_dict_get_item(back, "rows") : nullptr;
        const uint32_t n = rows ? plist_array_get_size(rows) : 0;
        if (back) plist_free(back);
        if (n != 8000) return "the library reads " + std::to_string(n) + " rows of 8000 in what we wrote";
        // Reading with the library first shows that the format is understood outside our own code;
        // an error shared by our writer and reader would pass this second test. Here the whole
        // document is compared, not just the row count.
        auto ours = ns::plistFromBytes(*bytes);
        return ours && *ours == doc ? std::string() : "what we wrote does not read back as the document";
      },
      [&] {
        char* out = nullptr;
        uint32_t len = 0;
        plist_to_bin(tree, &out, &len);
        benchmark::DoNotOptimize(out);
        const bool ok = out && len > 0;
        // The buffer was allocated by the library, so it is given back through the library's own
        // function, once per round.
        plist_to_bin_free(out);
        return ok;
      });
  plist_free(tree);
}
BENCHMARK(BM_PlistWriteBinary)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
  const std::string& in = jsonText();
  compare(
      state, in.size(), [&] { return ns::parseJson(in).value; }, readsRows(8500),
      [&] {
        // No callback, and false turns exceptions off: a syntax error gives a discarded value,
        // which must be ruled out before the tree is indexed.
        auto tree = nlohmann::json::parse(in, nullptr, false);
        benchmark::DoNotOptimize(tree);
        return !tree.is_discarded() && tree["rows"].size() == 8500;
      });
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
  const ns::Value doc = makeDocument(8500, false);
  // Parsed from the text of an equal document, so both writers have the same content. Unlike the
  // call in BM_JsonParse, this one throws on bad input.
  const nlohmann::json tree = nlohmann::json::parse(jsonText());
  compare(
      state, jsonText().size(), [&] { return ns::toJson(doc).text; },
      [&](const std::optional<std::string>& text) -> std::string {
        if (!text) return "nothing written";
        auto back = ns::parseJson(*text).value;
        // Compares with the source document and not with the text, so the formatting of the output
        // is free to differ.
        return back && *back == doc ? std::string() : "what we wrote does not read back as the document";
      },
      [&] {
        auto text = tree.dump();
        benchmark::DoNotOptimize(text);
        // A low bound that only shows that a document was written; the exact text is not examined.
        return text.size() > 1000;
      });
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

}  // namespace
