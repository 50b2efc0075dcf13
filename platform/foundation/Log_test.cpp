/*
 * Checks which lines pass the flag word and where they end up, using a sink in one test and a real
 * file in the other. The log state is process-wide, so both finish by resetting it.
 */
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/FileManager.h"
#include "kvx_testing.h"

namespace {

TEST(Log, FlagWordGatesAndSinksReceiveLines) {
  std::vector<std::string> lines;
  ns::setLogToStderr(false);
  ns::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(ns::logFlags(), 3);
  ns::logIf(0x8, "trace off");
  ns::logIf(0x2, "errors on");
  // The word is now 0x28: 0x20 shares a bit with it and passes, 0x1 does not.
  ns::setLogFlags(0x8 | 0x20);
  ns::logIf(0x20, "comm trace");
  ns::logIf(0x1, "not now");
  ns::logLine("always");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("errors on\n"), std::string::npos);
  EXPECT_NE(lines[1].find("comm trace"), std::string::npos);
  EXPECT_NE(lines[2].find("always"), std::string::npos);
  // Also drops the sink, which refers to the local lines and must not outlive it.
  ns::resetLogForTests();
  EXPECT_EQ(ns::logFlags(), 3);
}

TEST(Log, AlsoToAFile) {
  const std::string path = kvx::testing::appHome().string() + "/log.txt";
  ns::setLogToStderr(false);
  ASSERT_TRUE(ns::setLogFile(path));
  ns::logLine("first");
  ns::logLine("second\n");
  ns::setLogFile("");
  ns::logLine("not in the file");
  auto text = ns::readFileText(path);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("first\n"), std::string::npos);
  EXPECT_NE(text->find("second\n"), std::string::npos);
  EXPECT_EQ(text->find("not in the file"), std::string::npos);
  EXPECT_FALSE(ns::setLogFile(kvx::testing::appHome().string() + "/no/such/dir/log"));
  ns::resetLogForTests();
}

}  // namespace
