// Message storage on real SQLCipher files: 10,000 messages stored through the facade
// (goal: under 1 s), beside the anchor of raw SQLite inserts of the same rows in one
// transaction, and a conversation paged back 20 at a time by time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"

namespace {

const bool kHome = [] {
  auto dir = std::filesystem::temp_directory_path() / ("kvximdb-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("KVX_APP_HOME", dir.c_str(), 1);
  return true;
}();

constexpr int kCount = 10000;
constexpr int64_t kT0 = 1767225600000;

JQIMMessageList makeMessages() {
  JQIMMessageList list;
  list.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    auto m = std::make_shared<JQIMMessage>();
    m->setMessageId("m" + std::to_string(i));
    m->setFromUser("bob");
    m->setToUser("me");
    m->setSenderName("Bob");
    m->setText("message number " + std::to_string(i));
    m->setTime(JQIMDateHelper::formatDate(ns::Date{static_cast<double>(kT0 + i) / 1000.0}, kJQIMWireTimeFormat));
    list.push_back(m);
  }
  return list;
}

std::shared_ptr<JQIMDBManager> freshStore(int round) {
  (void)kHome;
  JQIMDBManager::destroy();
  JQIMCacheHelper::setValue(ns::Value("bench" + std::to_string(round)), kJQIMUserNameKey);
  return JQIMDBManager::shareInstance();
}

void BM_Store10000ThroughFacade(benchmark::State& state) {
  auto msgs = makeMessages();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = freshStore(round++);
    state.ResumeTiming();
    db->insertMsgs(msgs);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Store10000ThroughFacade)->Unit(benchmark::kMillisecond);

void BM_Raw10000OneTransaction(benchmark::State& state) {
  auto msgs = makeMessages();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = freshStore(1000 + round++);
    std::vector<ns::Dictionary> rows;
    for (auto& m : msgs) rows.push_back(JQIMMsgDB::rowValues(*m));
    state.ResumeTiming();
    db->msgDB()->dbQueue()->inTransaction([&](JQIMDatabase& d, bool*) {
      for (auto& r : rows) JQIMDB::insertOrReplace(r, d, "userMsgTable");
    });
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Raw10000OneTransaction)->Unit(benchmark::kMillisecond);

void BM_PageBack20AtATime(benchmark::State& state) {
  auto db = freshStore(5000);
  db->insertMsgs(makeMessages());
  for (auto _ : state) {
    double t = static_cast<double>(kT0 + kCount);
    int pages = 0;
    for (;;) {
      auto page = db->queryHisMessageByTargetId_timestamp("bob", t, 20);
      if (page.empty()) break;
      t = static_cast<double>(JQIMMessageTimeMs(page.front()->time()).value_or(0));
      ++pages;
    }
    benchmark::DoNotOptimize(pages);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PageBack20AtATime)->Unit(benchmark::kMillisecond);

}  // namespace
