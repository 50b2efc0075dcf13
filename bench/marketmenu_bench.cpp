// The start-up market menu: a 20190 answer of 5,000 rows turned into the menu tree, stored
// as "kvxMarketMenu.plist" and read back (goal under 40 ms, and linear in the rows), beside
// its anchor, the same rows joined and written as a plain text file; and 10,000 lookups by
// id in a stored menu of 200 entries (goal under 100 ms), beside a plain loop that finds the
// same ids in a vector.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvxBenchCheck.h"
#include "KVXInitReportMarketMenu.h"
#include "foundation/AppHome.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxBenchHome.h"
#include "kvxResourcePath.h"

namespace {

void useScratchHome() {
  static bool done = false;
  if (done) return;
  kvxbench::benchHome("kvx-menu-bench-");
  ns::setLogFlags(0);
  done = true;
}

// 50 top-level entries, each with children, each child with grandchildren.
std::vector<std::vector<std::string>> menuRows(size_t n) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(n);
  size_t tops = 50, perTop = n / tops;
  for (size_t t = 1; t <= tops && rows.size() < n; ++t) {
    std::string top = std::to_string(t);
    rows.push_back({top, "0", "市场" + top, "4353", "4352", top, "", "", "T"});
    for (size_t c = 1; c < perTop && rows.size() < n; ++c) {
      std::string id = top + "0" + std::to_string(c);
      std::string parent = c % 10 == 0 ? top : top + "01";  // a mix of depths
      if (c == 1) parent = top;
      rows.push_back({id, parent, "子项" + id, "4609", "4608", std::to_string(c), "a", "b", "T"});
    }
  }
  return rows;
}

void menuAnswerBuiltAndStored(benchmark::State& state, size_t rowCount) {
  useScratchHome();
  auto rows = menuRows(rowCount);
  KVXInitReportMarketMenu menu;
  menu.nParentIDIndex = 1, menu.nMenuNameIndex = 2, menu.nMenuType = 3, menu.nMarketIndex = 4, menu.nMenuPaixu = 5,
  menu.nShowFlag = 8;
  for (auto _ : state) {
    ns::Dictionary d = menu.BuildMenu(rows, "v", "1.00", false);
    kvxWriteToDocuments(ns::Value(std::move(d)), "kvxMarketMenu.plist");
    auto back = kvxLoadDictionaryPlist("kvxMarketMenu");
    benchmark::DoNotOptimize(back);
    // Stored and read back: a menu whose last row is found by its id (not timed).
    state.PauseTiming();
    const bool whole = back && !back->empty() && menu.GetSubMenuById(*back, rows.back()[0]);
    state.ResumeTiming();
    if (!kvxbench::check(state, whole, "the menu was not stored whole")) break;
  }
  state.SetComplexityN(static_cast<int64_t>(rowCount));
}

void BM_MenuAnswer5000BuiltAndStored(benchmark::State& state) { menuAnswerBuiltAndStored(state, 5000); }
BENCHMARK(BM_MenuAnswer5000BuiltAndStored)->Unit(benchmark::kMillisecond);

// The same at other sizes: the time should grow with the rows, no faster.
void BM_MenuAnswerRowsBuiltAndStored(benchmark::State& state) {
  menuAnswerBuiltAndStored(state, static_cast<size_t>(state.range(0)));
}
BENCHMARK(BM_MenuAnswerRowsBuiltAndStored)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Anchor: the same rows joined and written as text, then read back.
void BM_Anchor_MenuRowsAsText(benchmark::State& state) {
  useScratchHome();
  auto rows = menuRows(5000);
  const std::string path = ns::documentsDirectory() + "/menu.txt";
  std::filesystem::create_directories(ns::documentsDirectory());
  for (auto _ : state) {
    std::string text;
    for (const auto& r : rows) {
      for (const auto& c : r) text += c + "|";
      text += "\n";
    }
    std::ofstream(path, std::ios::binary) << text;
    std::ifstream in(path, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(back);
    if (!kvxbench::check(state, back == text, "the text did not read back")) break;
  }
}
BENCHMARK(BM_Anchor_MenuRowsAsText)->Unit(benchmark::kMillisecond);

void BM_GetSubMenuById10000(benchmark::State& state) {
  useScratchHome();
  auto rows = menuRows(200);
  KVXInitReportMarketMenu build;
  build.nParentIDIndex = 1, build.nMenuNameIndex = 2, build.nMenuType = 3, build.nMarketIndex = 4,
  build.nMenuPaixu = 5, build.nShowFlag = 8;
  kvxWriteToDocuments(ns::Value(build.BuildMenu(rows, "v", "1.00", false)), "kvxMarketMenu.plist");
  KVXInitReportMarketMenu menu;  // reads the stored menu
  std::vector<std::string> ids;
  for (size_t i = 0; i < rows.size(); i += 7) ids.push_back(rows[i][0]);
  for (const auto& id : ids)
    if (!kvxbench::check(state, menu.GetSubMenuById(std::nullopt, id).has_value(),
                         [&] { return "no stored menu item " + id; }))
      return;
  for (auto _ : state) {
    size_t found = 0;
    for (int i = 0; i < 10000; ++i) {
      auto item = menu.GetSubMenuById(std::nullopt, ids[i % ids.size()]);
      found += item.has_value();
      benchmark::DoNotOptimize(item);
    }
    if (!kvxbench::check(state, found == 10000, "ids not found")) break;
  }
}
BENCHMARK(BM_GetSubMenuById10000)->Unit(benchmark::kMillisecond);

// Anchor: a plain loop finding the same ids, case-insensitively, in a vector of ids.
void BM_Anchor_FindIds10000(benchmark::State& state) {
  auto rows = menuRows(200);
  std::vector<std::string> all, ids;
  for (const auto& r : rows) all.push_back(r[0]);
  for (size_t i = 0; i < rows.size(); i += 7) ids.push_back(rows[i][0]);
  for (auto _ : state) {
    size_t found = 0;
    for (int i = 0; i < 10000; ++i)
      for (const auto& a : all)
        if (ns::equalsIgnoreCase(a, ids[i % ids.size()])) {
          ++found;
          break;
        }
    benchmark::DoNotOptimize(found);
    if (!kvxbench::check(state, found == 10000, "ids not found")) break;
  }
}
BENCHMARK(BM_Anchor_FindIds10000)->Unit(benchmark::kMillisecond);

}  // namespace
