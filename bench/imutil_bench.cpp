// Messaging utilities on the paths the chat lists and the storage hit for every row:
// data-row reads, pinyin of names, wire-time labels, JSON bodies and the memory cache.
#include <benchmark/benchmark.h>

#include "JQDataRow.h"
#include "JQIMDataHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMMemoryCacheManager.h"
#include "JQIMStringHelper.h"
#include "JQStringHelper.h"

static void BM_DataRowTypedReads(benchmark::State& state) {
  ns::Dictionary row{{"isLoadFromService", "1"}, {"LoadFromServiceMsgCount", 25}, {"SDKDefaultAction", "open"},
                     {"notAcceptPush", false},   {"price", 12.75}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(getBoolWithKey(row, "isLoadFromService"));
    benchmark::DoNotOptimize(getIntWithKey(row, "LoadFromServiceMsgCount"));
    benchmark::DoNotOptimize(getStringWithKey(row, "SDKDefaultAction"));
    benchmark::DoNotOptimize(getDoubleWithKey(row, "price"));
  }
}
BENCHMARK(BM_DataRowTypedReads);

static void BM_PinyinOfName(benchmark::State& state) {
  ns::Value name("欧阳明华");
  for (auto _ : state) benchmark::DoNotOptimize(JQIMStringHelper::parseCnToEn(name));
}
BENCHMARK(BM_PinyinOfName);

static void BM_ChatListLabel(benchmark::State& state) {
  std::string wire = JQIMDateHelper::formatDate(JQIMDateHelper::now(), kJQIMWireTimeFormat);
  for (auto _ : state) benchmark::DoNotOptimize(JQIMDateHelper::formattedTime(wire));
}
BENCHMARK(BM_ChatListLabel);

static void BM_MessageBodyJsonRoundTrip(benchmark::State& state) {
  ns::Value body(ns::Dictionary{{"type", "txt"}, {"content", "你好，今天的行情怎么样？"},
                                {"ext", ns::Dictionary{{"action", "none"}, {"count", 3}}}});
  for (auto _ : state) {
    auto text = JQIMDataHelper::jsonToString(body);
    benchmark::DoNotOptimize(JQIMDataHelper::stringToJson(ns::Value(*text)));
  }
}
BENCHMARK(BM_MessageBodyJsonRoundTrip);

static void BM_SplitSheetList(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(JQStringHelper::string_splitWith("JQTheme/common.css|JQTheme/theme1.css", "\\|"));
}
BENCHMARK(BM_SplitSheetList);

static void BM_MemoryCacheStoreAndRead(benchmark::State& state) {
  auto cache = JQIMMemoryCacheManager::shareInstance();
  ns::Value reply(ns::Dictionary{{"error_no", 0}, {"results", ns::Array{1, 2, 3}}});
  int64_t i = 0;
  for (auto _ : state) {
    std::string key = "flow" + std::to_string(i++ % 1024);
    cache->setValue(reply, key);
    benchmark::DoNotOptimize(cache->valueForKey(key));
  }
}
BENCHMARK(BM_MemoryCacheStoreAndRead);
