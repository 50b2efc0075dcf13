// The page bridge: filling the placeholders of a page's request (100 fields, 20 of them
// with a placeholder) with and without the app's extension, beside a plain find-and-replace
// loop over the same texts; and reading a 200 KiB enciphered page from the page store,
// beside a bare zlib inflate of the same stream.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "foundation/FileManager.h"
#include "kvxBenchCheck.h"
#include "kvxBenchHome.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPData.h"
#include "kvxHTTPDataExten.h"
#include "kvxHTTPFile.h"
#include "kvxHttpPrivate.h"
#include "kvxRC4Zlib.h"
#include "kvxSelector.h"

namespace {

const bool kHome = !kvxbench::benchHome("kvxbench-pages-").empty();

ns::Dictionary pageFields() {
  ns::Dictionary f;
  for (int i = 0; i < 100; ++i) {
    std::string key = "field" + std::to_string(i);
    f.set(key, i % 5 == 0 ? "v" + std::to_string(i) + "=($name" + std::to_string(i % 20) + ")&x" : "value" + key);
  }
  f.set("action", "300");
  return f;
}

void fillStore() {
  auto store = kvxHTTPData::getShareInstance();
  for (int i = 0; i < 20; ++i) store->setlocalValue("NAME" + std::to_string(i), "val" + std::to_string(i));
}

// Every field copied, the placeholders filled from the store ("($name15)" by "NAME15").
bool filled(const ns::Dictionary& request) {
  return request.size() == 101 && request.get("field0").stringValue() == "v0=val0&x" &&
         request.get("field95").stringValue() == "v95=val15&x" && request.get("field1").stringValue() == "valuefield1";
}

void substitution(benchmark::State& state) {
  fillStore();
  ns::Dictionary fields = pageFields();
  for (auto _ : state) {
    ns::Dictionary request;
    const bool replaced = kvxHTTPData::replaceValue(request, fields, 0);
    benchmark::DoNotOptimize(request);
    if (!kvxbench::check(state, replaced && filled(request), "the placeholders were not filled")) break;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("requests/s; goal above 20000");
}

void BM_SubstitutionBaseStore(benchmark::State& state) {
  kvxHTTPDataExten::resetForTests();
  substitution(state);
}
BENCHMARK(BM_SubstitutionBaseStore);

void BM_SubstitutionWithExtension(benchmark::State& state) {
  kvxHTTPDataExten::registerHooks();
  substitution(state);
  kvxHTTPDataExten::resetForTests();
}
BENCHMARK(BM_SubstitutionWithExtension);

// Anchor: the same replacements as a plain loop over the texts, no store and no hooks.
void BM_SubstitutionAnchorPlainReplace(benchmark::State& state) {
  ns::Dictionary fields = pageFields();
  for (auto _ : state) {
    ns::Dictionary request;
    for (const auto& [key, value] : fields) {
      std::string text = value.text();
      for (size_t at = text.find("($"); at != std::string::npos; at = text.find("($", at)) {
        size_t close = text.find(')', at);
        if (close == std::string::npos) break;
        std::string v = "val" + text.substr(at + 6, close - at - 6);
        text.replace(at, close - at + 1, v);
        at += v.size();
      }
      request.set(key, std::move(text));
    }
    benchmark::DoNotOptimize(request);
    if (!kvxbench::check(state, filled(request), "the placeholders were not filled")) break;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("requests/s (anchor)");
}
BENCHMARK(BM_SubstitutionAnchorPlainReplace);

struct Page {
  ns::Data plain, compressed;
};

const Page& page() {
  static const Page p = [] {
    Page out;
    std::mt19937 rng(7);
    std::string text = "<html><body>";
    while (text.size() < 200 * 1024) {
      text += "<div class=\"row" + std::to_string(rng() % 97) + "\">行情 " + std::to_string(rng() % 100000) +
              " kvx page content</div>\n";
    }
    out.plain.assign(text.begin(), text.end());
    uLongf n = compressBound(uLong(out.plain.size()));
    out.compressed.resize(n);
    compress2(out.compressed.data(), &n, out.plain.data(), uLong(out.plain.size()), 6);
    out.compressed.resize(n);
    ns::Data stored(out.compressed.size());
    std::string key = kvxHttpFilePageKey();
    kvxRC4Crypt(key.c_str(), out.compressed.data(), stored.data(), stored.size());
    for (int i = 0; i < 4; ++i) stored.push_back(uint8_t(i + 1));
    std::string file = kvxHttpfilepathRSA("/bench/page.html", kvxSessionKey(4));
    ns::FileManager::createDirectory(std::filesystem::path(file).parent_path().string(), true);
    ns::writeFile(file, stored);
    return out;
  }();
  return p;
}

void BM_ReadEncipheredPage(benchmark::State& state) {
  const Page& p = page();
  auto store = kvxHTTPFile::getShareInstance(4);
  for (auto _ : state) {
    auto data = store->readFile("/bench/page.html", 4);
    benchmark::DoNotOptimize(data);
    if (!kvxbench::check(state, data && *data == p.plain, "page did not read back")) break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.plain.size()));
  state.SetLabel("MB/s of page; goal above 100");
}
BENCHMARK(BM_ReadEncipheredPage);

// Anchor: zlib alone on the same stream, into a buffer of the known size.
void BM_ReadAnchorBareInflate(benchmark::State& state) {
  const Page& p = page();
  ns::Data out(p.plain.size());
  for (auto _ : state) {
    uLongf n = uLongf(out.size());
    const int z = uncompress(out.data(), &n, p.compressed.data(), uLong(p.compressed.size()));
    benchmark::DoNotOptimize(out);
    if (!kvxbench::check(state, z == Z_OK && out == p.plain, "the stream did not inflate")) break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.plain.size()));
  state.SetLabel("MB/s (anchor)");
}
BENCHMARK(BM_ReadAnchorBareInflate);

}  // namespace
