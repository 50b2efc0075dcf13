#include "JQIMDatabase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kvx_testing.h"

namespace {

constexpr int kCrashBatch = 50;
const char* const kCrashWriterEnv = "JQIM_CRASH_WRITER";
const JQIMDBOpenOptions kCrashOptions{true, "crash-test-key", 2.0};

// The writer: batches of messages, each batch one transaction, reported on the pipe once
// its commit returned; it writes until it is killed.
[[noreturn]] void crashWriter(const std::string& path, int reportFd) {
  // First its own fresh home, which the parent removes since this process never ends.
  const std::string home = kvx::testing::appHome().string() + "\n";
  if (::write(reportFd, home.data(), home.size()) != static_cast<ssize_t>(home.size())) std::_Exit(5);
  auto db = JQIMDatabase::open(path, kCrashOptions, true);
  if (!db || !db->executeStatements("CREATE TABLE IF NOT EXISTS msgs (id TEXT PRIMARY KEY, batch INTEGER, body TEXT);"))
    std::_Exit(2);
  for (int batch = 0;; ++batch) {
    if (!db->beginExclusive()) std::_Exit(3);
    for (int i = 0; i < kCrashBatch; ++i)
      db->executeUpdate("INSERT INTO msgs (id, batch, body) VALUES (?, ?, ?)",
                        {ns::Value(std::to_string(batch) + "-" + std::to_string(i)), ns::Value(batch),
                         ns::Value(std::string(200, 'x'))});
    if (!db->commit()) std::_Exit(4);
    const std::string line = std::to_string(batch) + "\n";
    if (::write(reportFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(5);
  }
}

// A process killed right after its commits returned: every committed batch is in the
// encrypted file, whole, and no batch is there in part.
TEST(JQIMDatabaseTest, CommittedBatchesSurviveTheWriterBeingKilled) {
  if (const char* env = std::getenv(kCrashWriterEnv)) {
    const std::string setting = env;
    const auto colon = setting.find(':');
    crashWriter(setting.substr(colon + 1), std::atoi(setting.substr(0, colon).c_str()));
  }
  const std::string path = (kvx::testing::appHome() / "crash-store.db").string();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A fresh program image: no thread or lock of the test process comes along.
    ::close(fds[0]);
    const std::string setting = std::to_string(fds[1]) + ":" + path;
    ::setenv(kCrashWriterEnv, setting.c_str(), 1);
    ::execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=JQIMDatabaseTest.CommittedBatchesSurviveTheWriterBeingKilled",
            static_cast<char*>(nullptr));
    std::_Exit(6);
  }
  ::close(fds[1]);
  // Kill it once twenty batches were reported committed, while it is writing more.
  int reported = -1;
  std::string pending, childHome;
  char buf[256];
  while (reported < 19) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      if (childHome.empty())
        childHome = pending.substr(0, nl);
      else
        reported = std::atoi(pending.substr(0, nl).c_str());
    }
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fds[0]);
  if (childHome.find("kvx") != std::string::npos) std::filesystem::remove_all(childHome);
  ASSERT_GE(reported, 19) << "the writer stopped early, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status));

  std::string error;
  auto db = JQIMDatabase::open(path, kCrashOptions, true, &error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(db->firstRow("PRAGMA integrity_check;").value_or(JQIMRow())["integrity_check"].stringValue(), "ok");
  auto rows = db->executeQuery("SELECT batch, count(*) AS n FROM msgs GROUP BY batch ORDER BY batch");
  ASSERT_GT(static_cast<int>(rows.size()), reported);
  for (size_t b = 0; b < rows.size(); ++b) {
    EXPECT_EQ(rows[b]["batch"].integerValue(), static_cast<int64_t>(b));
    EXPECT_EQ(rows[b]["n"].integerValue(), kCrashBatch) << "batch " << b;
  }
  // Every connection logs ahead and syncs at the log's checkpoints, not at each commit.
  EXPECT_EQ(db->firstRow("PRAGMA journal_mode;").value_or(JQIMRow())["journal_mode"].stringValue(), "wal");
  EXPECT_EQ(db->firstRow("PRAGMA synchronous;").value_or(JQIMRow())["synchronous"].integerValue(), 1);
}

// Rows read by name straight from the statement, the look-ups changing from row to row
// (another order, a NULL cell read again through find, a column the query lacks, a joined
// column of an earlier one's name): each look-up gives its own column, as the rows built
// by executeQuery hold them.
TEST(JQIMDatabaseTest, StatementRowsReadByNameWhateverTheOrderOfLookUps) {
  auto db = JQIMDatabase::open((kvx::testing::appHome() / "rows.db").string(), JQIMDBOpenOptions{}, true);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->executeStatements(
      "CREATE TABLE t (id INTEGER, a TEXT, b TEXT, n INTEGER, blob BLOB);"
      "CREATE TABLE u (id INTEGER, a TEXT);"
      "INSERT INTO t VALUES (0, 'a0', 'b0', 10, x'01'), (1, NULL, 'b1', NULL, NULL), (2, 'a2', NULL, 12, x'0203'),"
      " (3, '', 'b3', 'thirteen', NULL), (4, 'a4', 'b4', 14, x''), (5, 'a5', 'b5', 15, NULL);"
      "INSERT INTO u VALUES (0, 'u0'), (1, 'u1'), (2, 'u2'), (3, 'u3'), (4, 'u4'), (5, 'u5');"));
  const std::string sql = "SELECT t.*, u.a FROM t JOIN u ON u.id = t.id ORDER BY t.id";
  const JQIMRows expected = db->executeQuery(sql);
  ASSERT_EQ(expected.size(), 6u);
  // The look-ups of each row, by row id; "?" a column the query does not have.
  const std::vector<std::vector<std::string>> lookUps = {
      {"a", "b", "n", "blob", "id"}, {"a", "b", "n", "blob", "id"}, {"id", "blob", "n", "b", "a"},
      {"a", "?", "b", "n"},          {"n", "n", "a", "a", "b"},     {"b", "a", "id", "blob", "?", "n"}};
  size_t seen = 0;
  ASSERT_TRUE(db->forEachRow(sql, {}, [&](const JQIMStatementRow& row) {
    const size_t r = seen++;
    ASSERT_LT(r, lookUps.size());
    for (const auto& col : lookUps[r]) {
      SCOPED_TRACE("row " + std::to_string(r) + ", column " + col);
      const ns::Value* want = expected[r].find(col);
      const bool missing = !want || want->isNull();
      EXPECT_EQ(row.get(col), missing ? ns::Value() : *want);
      std::string text = "untouched";
      EXPECT_EQ(row.text(col, &text), !missing && want->isText());
      EXPECT_EQ(text, !missing && want->isText() ? want->text() : "untouched");
      int64_t number = -1;
      EXPECT_EQ(row.integer(col, &number), !missing && want->isInteger());
      EXPECT_EQ(number, !missing && want->isInteger() ? want->integerValue() : -1);
      const ns::Value* found = row.find(col);
      EXPECT_EQ(found == nullptr, missing);
      if (found && !missing) {
        EXPECT_EQ(*found, *want);
      }
    }
  }));
  EXPECT_EQ(seen, lookUps.size());
}

// A connection takes no lock of its own: its queue runs one block at a time whichever
// threads ask, so blocks from many threads at once see and leave a consistent store.
TEST(JQIMDatabaseTest, QueueBlocksFromManyThreadsRunOneAtATime) {
  auto q = JQIMDatabaseQueue::databaseQueueWithPath((kvx::testing::appHome() / "threads.db").string(), {});
  ASSERT_TRUE(q);
  q->inDatabase([](JQIMDatabase& db) { ASSERT_TRUE(db.executeStatements("CREATE TABLE c (k INTEGER, v TEXT);")); });
  constexpr int kThreads = 4, kBlocks = 50;
  std::atomic<int> inside{0}, overlaps{0}, badReads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks; ++i)
        q->inDatabase([&](JQIMDatabase& db) {
          if (inside.fetch_add(1) != 0) ++overlaps;
          const int64_t before = db.executeQuery("SELECT count(*) AS n FROM c")[0]["n"].integerValue();
          db.executeUpdate("INSERT INTO c VALUES (?, ?)", {ns::Value(t), ns::Value("v" + std::to_string(i))});
          int64_t rows = 0;
          db.forEachRow("SELECT k, v FROM c", {}, [&](const JQIMStatementRow& row) {
            std::string v;
            if (!row.text("v", &v) || v.empty() || v[0] != 'v') ++badReads;
            ++rows;
          });
          if (rows != before + 1) ++badReads;
          inside.fetch_sub(1);
        });
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(badReads.load(), 0);
  q->inDatabase([&](JQIMDatabase& db) {
    EXPECT_EQ(db.executeQuery("SELECT count(*) AS n FROM c")[0]["n"].integerValue(), kThreads * kBlocks);
  });
}

}  // namespace
