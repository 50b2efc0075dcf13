// Framework foundation: request-dictionary access, property strings, string-table lookups
// and the SQLite wrapper's fill and query.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvxBenchCheck.h"
#include "kvxBenchHome.h"
#include "kvxDataBase.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"

namespace {

// Each benchmark here builds its input before the timed loop, runs its operation once per
// iteration and hands the outcome to kvxbench::check, leaving the loop as soon as that returns
// false. The two database benchmarks open a file of their own, drop the stock table and create it
// again from stockColumns(), so rows left by an earlier call cannot change the counts they check.
// kHome is set during static initialisation, so benchHome has run before a benchmark opens a file.
const bool kHome = !kvxbench::benchHome("kvxbench-").empty();

// Values are the index as text, so FIELD_3 holds "3". The lookups need n to be at least 4; the
// registered sizes are 8 and 64.
ns::Dictionary answerFields(int n) {
  ns::Dictionary d;
  for (int i = 0; i < n; ++i) d.set("FIELD_" + std::to_string(i), std::to_string(i));
  return d;
}

void BM_kvxObjectForKeyExact(benchmark::State& state) {
  ns::Dictionary d = answerFields(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const ns::Value* v = kvxObjectForKey(d, "FIELD_3");
    benchmark::DoNotOptimize(v);
    if (!kvxbench::check(state, v && v->stringValue() == "3", "the key was not found")) break;
  }
}
BENCHMARK(BM_kvxObjectForKeyExact)->Arg(8)->Arg(64);

// A miss of the exact key scans every key ignoring case.
void BM_kvxObjectForKeyIgnoringCase(benchmark::State& state) {
  ns::Dictionary d = answerFields(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const ns::Value* v = kvxObjectForKey(d, "field_3");
    benchmark::DoNotOptimize(v);
    if (!kvxbench::check(state, v && v->stringValue() == "3", "the key was not found ignoring case")) break;
  }
}
BENCHMARK(BM_kvxObjectForKeyIgnoringCase)->Arg(8)->Arg(64);

void BM_setkvxProperty(benchmark::State& state) {
  // The dictionary outlives the iterations, so from the second one on the property string is
  // written over entries that are already there.
  ns::Dictionary d;
  for (auto _ : state) {
    setkvxProperty(d, "tag=5|placeholder=请输入|keyboard=4|maxlen=10|type=3|");
    const std::string back = getkvxProperty(d);
    benchmark::DoNotOptimize(back);
    if (!kvxbench::check(state, back.find("placeholder=请输入") != std::string::npos,
                         [&] { return "the property was not kept: " + back; }))
      break;
  }
}
BENCHMARK(BM_setkvxProperty);

void BM_kvxTableStringCached(benchmark::State& state) {
  // Reading the entry once as text before the loop means the timed reads repeat a lookup already
  // made. stoi throws if the text does not begin with a number.
  const int32_t want = std::stoi(kvxTableString("kvxappserver", "kvxserver_maxnum", "6"));
  for (auto _ : state) {
    const int32_t v = kvxTableInt("kvxappserver", "kvxserver_maxnum", 6);
    benchmark::DoNotOptimize(v);
    if (!kvxbench::check(state, v == want, "the cached entry differs from the table's")) break;
  }
}
BENCHMARK(BM_kvxTableStringCached);

// One dictionary per column, in the order of the cells in each Row: code, name, market. Table
// creation and insertion both use this list, so a new column must be added here and to the rows
// together.
ns::Array stockColumns() {
  return {ns::Dictionary{{"Code", "TEXT"}}, ns::Dictionary{{"Name", "TEXT"}}, ns::Dictionary{{"Market", "INTEGER"}}};
}

// The stock-code table is refilled in one transaction; a few thousand rows.
void BM_kvxInserRecord(benchmark::State& state) {
  kvxDataBase db;
  db.setNsDataBaseName("bench_fill.db");
  db.kvxOpenDataBase();
  db.kvxExecSQL("DROP TABLE IF EXISTS stock");
  db.kvxCreateTable("stock", stockColumns(), ns::Array{"Code"});
  std::vector<kvxDataBase::Row> rows;
  for (int64_t i = 0; i < state.range(0); ++i) rows.push_back({std::to_string(600000 + i), "股票", "1"});
  for (auto _ : state) {
    const bool ok = db.kvxInserRecord(rows, stockColumns(), "stock");
    if (!kvxbench::check(state, ok, "the rows were not written")) break;
  }
  // Every iteration writes the same codes, so the count must equal range(0) however many
  // iterations ran. With 1000 rows and 50 iterations it is 1000, not 50000.
  auto stored = db.kvxSearchRecord("SELECT count(*) FROM stock");
  kvxbench::check(state, stored && stored->size() == 1 && stored->front().front() == std::to_string(state.range(0)),
                  "the table does not hold the rows written");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_kvxInserRecord)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_kvxSearchRecordContains(benchmark::State& state) {
  kvxDataBase db;
  db.setNsDataBaseName("bench_search.db");
  db.kvxOpenDataBase();
  db.kvxExecSQL("DROP TABLE IF EXISTS stock");
  db.kvxCreateTable("stock", stockColumns(), ns::Array{"Code"});
  std::vector<kvxDataBase::Row> rows;
  for (int i = 0; i < 5000; ++i) rows.push_back({std::to_string(600000 + i), "股票" + std::to_string(i), "1"});
  db.kvxInserRecord(rows, stockColumns(), "stock");
  // Codes 601200 to 601299 hold "6012".
  for (auto _ : state) {
    // Codes run from 600000 to 604999, so their third digit is 0 to 4 and "6012" can only match at
    // the front. That leaves exactly 100 rows.
    auto found = db.kvxSearchRecord(ns::Dictionary{{"Code", "6012"}}, "stock");
    benchmark::DoNotOptimize(found);
    if (!kvxbench::check(state, found && found->size() == 100,
                         [&] { return "found " + std::to_string(found ? found->size() : 0) + " rows of 100"; }))
      break;
  }
}
BENCHMARK(BM_kvxSearchRecordContains)->Unit(benchmark::kMicrosecond);

}  // namespace
