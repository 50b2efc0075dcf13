// Framework foundation: request-dictionary access, property strings, string-table lookups
// and the SQLite wrapper's fill and query.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvxBenchHome.h"
#include "kvxDataBase.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"

namespace {

const bool kHome = !kvxbench::benchHome("kvxbench-").empty();

ns::Dictionary answerFields(int n) {
  ns::Dictionary d;
  for (int i = 0; i < n; ++i) d.set("FIELD_" + std::to_string(i), std::to_string(i));
  return d;
}

void BM_kvxObjectForKeyExact(benchmark::State& state) {
  ns::Dictionary d = answerFields(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kvxObjectForKey(d, "FIELD_3"));
}
BENCHMARK(BM_kvxObjectForKeyExact)->Arg(8)->Arg(64);

// A miss of the exact key scans every key ignoring case.
void BM_kvxObjectForKeyIgnoringCase(benchmark::State& state) {
  ns::Dictionary d = answerFields(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kvxObjectForKey(d, "field_3"));
}
BENCHMARK(BM_kvxObjectForKeyIgnoringCase)->Arg(8)->Arg(64);

void BM_setkvxProperty(benchmark::State& state) {
  ns::Dictionary d;
  for (auto _ : state) {
    setkvxProperty(d, "tag=5|placeholder=请输入|keyboard=4|maxlen=10|type=3|");
    benchmark::DoNotOptimize(getkvxProperty(d));
  }
}
BENCHMARK(BM_setkvxProperty);

void BM_kvxTableStringCached(benchmark::State& state) {
  kvxTableString("kvxappserver", "kvxserver_maxnum", "6");
  for (auto _ : state) benchmark::DoNotOptimize(kvxTableInt("kvxappserver", "kvxserver_maxnum", 6));
}
BENCHMARK(BM_kvxTableStringCached);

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
  for (auto _ : state) benchmark::DoNotOptimize(db.kvxInserRecord(rows, stockColumns(), "stock"));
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
  for (auto _ : state) benchmark::DoNotOptimize(db.kvxSearchRecord(ns::Dictionary{{"Code", "6012"}}, "stock"));
}
BENCHMARK(BM_kvxSearchRecordContains)->Unit(benchmark::kMicrosecond);

}  // namespace
