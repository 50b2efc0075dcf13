// Messaging utilities on the paths the chat lists and the storage hit for every row:
// data-row reads, pinyin of names, wire-time labels, JSON bodies and the memory cache.
#include <benchmark/benchmark.h>

#include "JQDataRow.h"
#include "JQIMDataHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMMemoryCacheManager.h"
#include "JQIMStringHelper.h"
#include "JQStringHelper.h"
#include "kvxBenchCheck.h"

// Times small helpers one at a time on fixed input, and compares each result with a known value or
// property so that a wrong answer stops the loop. DoNotOptimize keeps the compiler from dropping
// results. Only the memory cache benchmark writes to a shared instance; the others work on local
// values.
static void BM_DataRowTypedReads(benchmark::State& state) {
  ns::Dictionary row{{"isLoadFromService", "1"}, {"LoadFromServiceMsgCount", 25}, {"SDKDefaultAction", "open"},
                     {"notAcceptPush", false},   {"price", 12.75}};
  for (auto _ : state) {
    // The row stores this flag as the text "1", so the read includes a conversion; the other three
    // values are read in the type they are stored in.
    const auto b = getBoolWithKey(row, "isLoadFromService");
    const auto i = getIntWithKey(row, "LoadFromServiceMsgCount");
    const auto t = getStringWithKey(row, "SDKDefaultAction");
    const auto d = getDoubleWithKey(row, "price");
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(i);
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(d);
    if (!kvxbench::check(state, b && i == 25 && t == "open" && d == 12.75, "a typed read differs from the row")) break;
  }
}
BENCHMARK(BM_DataRowTypedReads);

static void BM_PinyinOfName(benchmark::State& state) {
  ns::Value name("欧阳明华");
  for (auto _ : state) {
    const std::string pinyin = JQIMStringHelper::parseCnToEn(name);
    benchmark::DoNotOptimize(pinyin);
    // The first character of the name is read "ou", so the result must begin with o; either case
    // is accepted.
    if (!kvxbench::check(state, !pinyin.empty() && (pinyin[0] == 'o' || pinyin[0] == 'O'),
                         [&] { return "no pinyin: " + pinyin; }))
      break;
  }
}
BENCHMARK(BM_PinyinOfName);

static void BM_ChatListLabel(benchmark::State& state) {
  // Taken once, so every iteration formats the same moment. The label may depend on the current
  // day, which is why the check asks only that it is not empty.
  std::string wire = JQIMDateHelper::formatDate(JQIMDateHelper::now(), kJQIMWireTimeFormat);
  for (auto _ : state) {
    auto label = JQIMDateHelper::formattedTime(wire);
    benchmark::DoNotOptimize(label);
    if (!kvxbench::check(state, label && !label->empty(), [&] { return "no label for the wire time " + wire; })) break;
  }
}
BENCHMARK(BM_ChatListLabel);

static void BM_MessageBodyJsonRoundTrip(benchmark::State& state) {
  // Nested dictionary, Chinese text and a number together: the comparison with the original fails
  // if any of them changes on the way through text, for instance if 3 came back as "3".
  ns::Value body(ns::Dictionary{{"type", "txt"}, {"content", "你好，今天的行情怎么样？"},
                                {"ext", ns::Dictionary{{"action", "none"}, {"count", 3}}}});
  for (auto _ : state) {
    auto text = JQIMDataHelper::jsonToString(body);
    // A failed encoding skips the parse and leaves back empty, which the check then reports.
    auto back = text ? JQIMDataHelper::stringToJson(ns::Value(*text)) : std::nullopt;
    benchmark::DoNotOptimize(back);
    if (!kvxbench::check(state, back && *back == body, "the body did not read back")) break;
  }
}
BENCHMARK(BM_MessageBodyJsonRoundTrip);

static void BM_SplitSheetList(benchmark::State& state) {
  for (auto _ : state) {
    // The function receives a backslash and a bar: in a regular expression a bare bar would mean
    // alternation and not the character itself.
    auto parts = JQStringHelper::string_splitWith("JQTheme/common.css|JQTheme/theme1.css", "\\|");
    benchmark::DoNotOptimize(parts);
    if (!kvxbench::check(state, parts && parts->size() == 2 && parts->back() == "JQTheme/theme1.css",
                         "the list was not split in two"))
      break;
  }
}
BENCHMARK(BM_SplitSheetList);

static void BM_MemoryCacheStoreAndRead(benchmark::State& state) {
  auto cache = JQIMMemoryCacheManager::shareInstance();
  ns::Value reply(ns::Dictionary{{"error_no", 0}, {"results", ns::Array{1, 2, 3}}});
  int64_t i = 0;
  for (auto _ : state) {
    // Keys repeat after 1024 iterations: the first is flow0, and so is the one at i = 1024. The
    // loop thus adds at most 1024 keys to the shared cache, and later rounds time overwriting.
    // Building the key is part of the measured time.
    std::string key = "flow" + std::to_string(i++ % 1024);
    cache->setValue(reply, key);
    const ns::Value back = cache->valueForKey(key);
    benchmark::DoNotOptimize(back);
    if (!kvxbench::check(state, back == reply, "the cache lost the value")) break;
  }
}
BENCHMARK(BM_MemoryCacheStoreAndRead);
