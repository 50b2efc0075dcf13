#include "JQIMDatabase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
