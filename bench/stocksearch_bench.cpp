// The local stock search over 10,000 securities in a real SQLCipher file: one keystroke's
// search ("6", "600", "PA", "平安"; goal under 1 ms) through the in-memory index rebuilt
// after each download, beside the anchor of the plain LIKE query on the file that gives the
// same rows in the same order. And a search answer of 100 results read and shown in the
// search list (goal under 1 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kvxBenchCheck.h"
#include "kvxBenchHome.h"
#include "kvxInitStockCode.h"
#include "kvxNewMSParse.h"
#include "kvxUISearchStockViewEx.h"

namespace {

const char* const kStockSearchKeys[] = {"6", "600", "PA", "平安"};

bool stockSearchHome() {
  return !kvxbench::benchHome("kvxstocksearch-").empty();
}

std::shared_ptr<kvxInitStockCode> stockTable() {
  // Kept to the end of the process (never destroyed after the queues it uses).
  static auto* table = new std::shared_ptr<kvxInitStockCode>([] {
    stockSearchHome();
    auto t = std::make_shared<kvxInitStockCode>();
    t->initdata();  // no channel connected: the request goes nowhere
    const char* names[] = {"平安", "银行", "科技", "电力", "医药", "地产", "证券", "汽车"};
    const char* initials[] = {"PA", "YH", "KJ", "DL", "YY", "DC", "ZQ", "QC"};
    const int markets[] = {4353, 4609, 4619, 4358};
    kvxInitStockCode::Rows codes, marketRows;
    for (int i = 0; i < 10000; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "%06d", (i % 4 == 0 ? 600000 : i % 4 == 1 ? 0 : i % 4 == 2 ? 300000 : 500000) + i / 4);
      int a = i % 8, b = (i / 8) % 8;
      codes.push_back({std::to_string(markets[i % 4]), code, std::string(names[a]) + names[b], std::string(initials[a]) + initials[b]});
    }
    for (size_t m = 0; m < 4; ++m) marketRows.push_back({std::to_string(markets[m]), std::to_string(m + 1)});
    t->DealIniteStockInfo("20170101", codes, marketRows);
    return t;
  }());
  return *table;
}

void BM_SearchStockLocal(benchmark::State& state) {
  auto t = stockTable();
  const std::string key = kStockSearchKeys[state.range(0)];
  // The same rows in the same order as the anchor.
  if (t->SearchStockLocalRowsInMemory(key) != t->SearchStockLocalRows(key)) state.SkipWithError("rows differ from the query");
  size_t n = 0;
  for (auto _ : state) {
    auto found = t->SearchStockLocal(key);
    n = found ? found->size() : 0;
    benchmark::DoNotOptimize(found);
    if (!kvxbench::check(state, n > 0, "nothing found")) break;
  }
  state.SetLabel(key + ": " + std::to_string(n) + " rows");
}
BENCHMARK(BM_SearchStockLocal)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Anchor: the plain LIKE query on the file.
void BM_SearchStockLocalPlainQuery(benchmark::State& state) {
  auto t = stockTable();
  const std::string key = kStockSearchKeys[state.range(0)];
  for (auto _ : state) {
    auto rows = t->SearchStockLocalRows(key);
    benchmark::DoNotOptimize(rows);
    if (!kvxbench::check(state, rows && !rows->empty(), "nothing found")) break;
  }
  state.SetLabel(key);
}
BENCHMARK(BM_SearchStockLocalPlainQuery)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_SearchAnswerShown100(benchmark::State& state) {
  std::string bin, kinds;
  for (int i = 0; i < 100; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%06d", 600000 + i);
    bin += std::string(i ? "|" : "") + code + "|平安银行" + std::to_string(i);
    kinds += std::string(i ? "|" : "") + "4353";
  }
  kvxNewMSParse answer;
  answer.setDictvalue(ns::Dictionary{{"BINDATA", ns::Value(bin)}, {"NEWMARKETNO", ns::Value(kinds)}});
  auto view = kvxHqBaseView::create<kvxUISearchStockViewEx>(cg::Rect(0, 0, 375, 600));
  view->nMsgType = 12057;
  view->setFrame(cg::Rect(0, 0, 375, 600));
  for (auto _ : state) {
    view->refreshUI(kvxUISearchStockViewEx::StocksOfSearchAnswer(answer, true));
    view->pContentView->layoutIfNeeded();
    if (!kvxbench::check(state, view->pStockArray.size() == 100, "the answer's 100 rows are not in the list")) break;
  }
  state.SetLabel(std::to_string(view->pStockArray.size()) + " rows");
  view->removeFromSuperview();
}
BENCHMARK(BM_SearchAnswerShown100)->Unit(benchmark::kMicrosecond);

}  // namespace
