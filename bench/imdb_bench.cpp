// Message storage on real SQLCipher files: 10,000 messages stored through the facade
// (goal: under 1 s), beside the anchor of the same rows inserted on the bare SQLCipher API
// (one statement prepared once, bound per row, one transaction, the same file settings),
// and a conversation paged back 20 at a time by time.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "kvxBenchCheck.h"
#include "kvxBenchImStore.h"

namespace {

const bool kHome = kvxbench::useImStoreHome("kvximdb-");

constexpr int kCount = 10000;
constexpr int64_t kImdb_benchT0 = 1767225600000;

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
    m->setTime(JQIMDateHelper::formatDate(ns::Date{static_cast<double>(kImdb_benchT0 + i) / 1000.0}, kJQIMWireTimeFormat));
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
  // Across repetitions too: every round stores into a new file, as the anchor does.
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = freshStore(round++);
    state.ResumeTiming();
    db->insertMsgs(msgs);
    state.PauseTiming();
    const int64_t stored = kvxbench::storedMessages();
    if (!kvxbench::check(state, stored == kCount, "messages not stored")) break;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Store10000ThroughFacade)->Unit(benchmark::kMillisecond);

bool bind(sqlite3_stmt* st, int i, const ns::Value& v) {
  switch (v.type()) {
    case ns::Value::Type::Null:
      return sqlite3_bind_null(st, i) == SQLITE_OK;
    case ns::Value::Type::Bool:
    case ns::Value::Type::Integer:
      return sqlite3_bind_int64(st, i, v.integerValue()) == SQLITE_OK;
    case ns::Value::Type::Double:
      return sqlite3_bind_double(st, i, v.doubleValue()) == SQLITE_OK;
    case ns::Value::Type::Text:
      return sqlite3_bind_text(st, i, v.text().data(), static_cast<int>(v.text().size()), SQLITE_STATIC) == SQLITE_OK;
    case ns::Value::Type::Data:
      return sqlite3_bind_blob(st, i, v.data().data(), static_cast<int>(v.data().size()), SQLITE_STATIC) == SQLITE_OK;
    default:
      return false;
  }
}

// The anchor: the facade makes the file (schema, indexes, key, write-ahead log) and lets go
// of it; the rows then go in through one prepared statement on a connection of our own.
void BM_Raw10000OneTransaction(benchmark::State& state) {
  auto msgs = makeMessages();
  std::vector<ns::Dictionary> rows;
  for (auto& m : msgs) rows.push_back(JQIMMsgDB::rowValues(*m));
  const std::vector<std::string> cols = rows.front().keys();
  std::string names, marks;
  for (const auto& c : cols) {
    names += (names.empty() ? "" : ",") + c;
    marks += marks.empty() ? "?" : ",?";
  }
  const std::string sql = "insert or replace into userMsgTable (" + names + ") values (" + marks + ")";
  const JQIMDBSettings settings = JQIMDBManager::settings();
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = freshStore(1000000 + round++)->msgDB()->dbQueue()->path();
    JQIMDBManager::destroy();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok && settings.isNeedDBEncrypt)
      ok = sqlite3_key(db, settings.passphrase.data(), static_cast<int>(settings.passphrase.size())) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
    state.ResumeTiming();
    ok = ok && sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t r = 0; ok && r < rows.size(); ++r) {
      for (size_t c = 0; ok && c < cols.size(); ++c) ok = bind(st, static_cast<int>(c + 1), rows[r].get(cols[c]));
      ok = ok && sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    state.PauseTiming();
    std::string why = db ? sqlite3_errmsg(db) : "no connection";
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!kvxbench::check(state, ok, [&] { return "raw insert failed: " + why; })) break;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Raw10000OneTransaction)->Unit(benchmark::kMillisecond);

void BM_PageBack20AtATime(benchmark::State& state) {
  auto db = freshStore(5000);
  db->insertMsgs(makeMessages());
  for (auto _ : state) {
    double t = static_cast<double>(kImdb_benchT0 + kCount);
    int pages = 0, items = 0;
    bool inOrder = true;
    for (;;) {
      auto page = db->queryHisMessageByTargetId_timestamp("bob", t, 20);
      if (page.empty()) break;
      const double oldest = static_cast<double>(JQIMMessageTimeMs(page.front()->time()).value_or(0));
      // Each page lies before the one read last: a page that came again would never end.
      inOrder = inOrder && oldest < t && page.size() <= 20;
      if (!inOrder) break;
      t = oldest;
      ++pages;
      items += static_cast<int>(page.size());
    }
    // The whole conversation, 20 a page, back to its first message.
    if (!kvxbench::check(state, inOrder && items == kCount && pages == kCount / 20, [&] {
          return "paged back " + std::to_string(items) + " messages in " + std::to_string(pages) + " pages";
        }))
      break;
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PageBack20AtATime)->Unit(benchmark::kMillisecond);

}  // namespace
