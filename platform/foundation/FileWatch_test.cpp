#include "foundation/FileWatch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kvx_testing.h"

namespace {

namespace fs = std::filesystem;

void writeInPlace(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void replaceWhole(const fs::path& p, const std::string& bytes) {
  fs::path tmp = p.string() + ".tmp";
  writeInPlace(tmp, bytes);
  fs::rename(tmp, p);
}

// Sets the file's times an hour back, as for a file written long before it is watched.
void ageFile(const fs::path& p) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// Every kind of change is seen at the next look, however soon after the mark it comes; an
// edit of the same size within the same clock tick is what the byte comparison is for.
TEST(FileWatch, EveryChangeIsSeen) {
  const fs::path p = kvx::testing::appHome() / "watched";
  struct Case {
    const char* name;
    void (*change)(const fs::path&);
  } cases[] = {
      {"same size in place", [](const fs::path& f) { writeInPlace(f, "ABCD"); }},
      {"other size in place", [](const fs::path& f) { writeInPlace(f, "abcdef"); }},
      {"replaced whole", [](const fs::path& f) { replaceWhole(f, "abcd"); }},
      {"removed", [](const fs::path& f) { fs::remove(f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeInPlace(p, "abcd");
    ns::FileWatch w;
    ASSERT_TRUE(w.mark(p.string()));
    EXPECT_TRUE(w.unchanged(p.string()));
    c.change(p);
    EXPECT_FALSE(w.unchanged(p.string()));
  }
}

TEST(FileWatch, MissingFileIsAStateOfItsOwn) {
  const fs::path p = kvx::testing::appHome() / "absent";
  ns::FileWatch w;
  EXPECT_FALSE(w.unchanged(p.string()));  // nothing marked yet
  ASSERT_TRUE(w.mark(p.string()));
  EXPECT_TRUE(w.unchanged(p.string()));
  writeInPlace(p, "");
  EXPECT_FALSE(w.unchanged(p.string()));
  EXPECT_FALSE(w.unchanged((p.string() + "-other")));  // another path is never the marked one
}

TEST(FileWatch, AnOldFileIsToldByItsStampAndStillSeesEdits) {
  const fs::path p = kvx::testing::appHome() / "old";
  writeInPlace(p, "abcd");
  ageFile(p);
  ns::FileWatch w;
  ASSERT_TRUE(w.mark(p.string()));
  EXPECT_TRUE(w.unchanged(p.string()));
  // An edit that puts the old times back still changes the status-change time.
  writeInPlace(p, "ABCD");
  ageFile(p);
  EXPECT_FALSE(w.unchanged(p.string()));
  w.forget();
  EXPECT_FALSE(w.unchanged(p.string()));
}

}  // namespace
