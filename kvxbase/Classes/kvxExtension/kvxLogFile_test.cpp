/*
 * Checks the log file by writing through its public functions and macros and comparing the bytes
 * that readAll brings back. The fixture resets the global log state around each test and collects
 * echoed lines in lines_, so a test can look at the file and the echo separately. Tests that need
 * other flags set them in their own body, after SetUp. The later tests cover the text helpers
 * beside the log: error records, masking of secret fields and the version history.
 */
#include "kvxLogFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "dispatch/Clock.h"
#include "foundation/Date.h"
#include "foundation/Log.h"
#include "kvx_testing.h"

namespace {

// Opens in binary mode so that "\r\n" comes back as written. A file that cannot be opened gives an
// empty string, not an error.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class kvxLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::resetLogForTests();
    ns::setLogToStderr(false);
    // The sink captures the fixture, so it must not run once the fixture is gone; TearDown resets
    // the log while lines_ still lives. Each line is copied because a string_view does not own its
    // text.
    ns::setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override { ns::resetLogForTests(); }
  std::vector<std::string> lines_;
};

TEST_F(kvxLogFileTest, FlagWordStartsAtThreeAndIsThePlatformWord) {
  EXPECT_EQ(kvxLogFlags(), 3);
  setKvxLogFlags(1);
  EXPECT_EQ(ns::logFlags(), 1);
  EXPECT_TRUE(kvxLogEnabled(kvxLogBitErrorRecord));
  EXPECT_FALSE(kvxLogEnabled(kvxLogBitTrace));
}

TEST_F(kvxLogFileTest, FirstWriteCreatesFolderAndFileWithEntryFormat) {
  EXPECT_FALSE(std::filesystem::exists(kvxLogFolderPath()));
  // The zone must be set before the write, since the entry's time stamp is compared as UTC text.
  ns::setDeviceTimeZone("UTC");
  {
    gcd::TestClockScope clock(1506672307.0);  // 2017-09-29 08:05:07 UTC
    kvxWriteLogFile("hello", true);
  }
  ns::resetDatesForTests();
  EXPECT_EQ(kvxLogFilePath(), kvx::testing::appHome().string() + "/kvxLog/kvxLog.file");
  // The expected stamp has three digits for the seconds: second 7 is written as 007.
  EXPECT_EQ(readAll(kvxLogFilePath()), "<br>2017-09-29 08:05:007\r\nhello\r\n");
}

TEST_F(kvxLogFileTest, WriteFlagFalseWritesAndEchoesNothing) {
  // With all eight low bits set, only the false argument can be what holds back the file and the
  // echo.
  setKvxLogFlags(0xff);
  kvxWriteLogFile("nothing", false);
  EXPECT_FALSE(std::filesystem::exists(kvxLogFilePath()));
  EXPECT_TRUE(lines_.empty());
  kvxWriteLogFile("echoed", true);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("echoed"), std::string::npos);
}

TEST_F(kvxLogFileTest, FileIsEmptiedOnlyPastTheLimit) {
  std::filesystem::create_directories(kvxLogFolderPath());
  // Tries both sides of the limit: a file of exactly the limit is kept and grows, one byte more
  // and it is emptied before the entry is written.
  for (uint64_t size : {kvxLogFileLimit, kvxLogFileLimit + 1}) {
    { std::ofstream(kvxLogFilePath(), std::ios::binary) << std::string(size, 'x'); }
    kvxWriteLogFile("next", true);
    std::string content = readAll(kvxLogFilePath());
    if (size == kvxLogFileLimit) {
      EXPECT_GT(content.size(), kvxLogFileLimit);
      EXPECT_EQ(content.substr(0, 3), "xxx");
    } else {
      EXPECT_EQ(content.substr(0, 4), "<br>");
      EXPECT_NE(content.find("\r\nnext\r\n"), std::string::npos);
      // One entry for "next" takes 32 bytes: 4 for the tag, 20 for the stamp, 2 for the line
      // break, 4 for the text and 2 for the last break.
      EXPECT_LT(content.size(), 64u);
    }
  }
}

TEST_F(kvxLogFileTest, ConcurrentEntriesNeverInterleave) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) kvxWriteLogFile(std::string(200, static_cast<char>('a' + t)), true);
    });
  for (auto& th : threads) th.join();
  std::string content = readAll(kvxLogFilePath());
  size_t entries = 0;
  // Messages are runs of one letter from a to d, so "<br>" can only be the start of an entry. The
  // message begins after the first line break, and its 200 characters must all equal the first
  // one. The count, 4 threads times 50, also shows that no entry was lost.
  for (size_t pos = 0; (pos = content.find("<br>", pos)) != std::string::npos; ++pos) {
    ++entries;
    size_t msg = content.find("\r\n", pos) + 2;
    char c = content[msg];
    EXPECT_EQ(content.substr(msg, 200), std::string(200, c));
  }
  EXPECT_EQ(entries, 200u);
}

TEST_F(kvxLogFileTest, ErrorRecordNamesFileFunctionAndLine) {
  EXPECT_EQ(kvxErrorRecord("/src/kvxbase/kvxMobStats.m", "-[kvxMobStats init]", 42, "boom"),
            "File=kvxMobStats\r\nFunction=-[kvxMobStats init]\r\nLine=42\r\nboom");
  std::string viaMacro = KVX_ERROR_RECORD("x");
  // A prefix test that stops before the line number, so moving the code does not break it.
  // TestBody is the name googletest gives the function around a test's body.
  EXPECT_EQ(viaMacro.rfind("File=kvxLogFile_test\r\nFunction=TestBody\r\nLine=", 0), 0u) << viaMacro;
  setKvxLogFlags(0);
  KVX_WRITE_ERROR_RECORD("dropped");
  EXPECT_FALSE(std::filesystem::exists(kvxLogFilePath()));
  setKvxLogFlags(kvxLogBitErrorRecord);
  KVX_WRITE_ERROR_RECORD("kept");
  EXPECT_NE(readAll(kvxLogFilePath()).find("\r\nkept\r\n"), std::string::npos);
}

TEST_F(kvxLogFileTest, SecretFieldNames) {
  struct Case {
    const char* name;
    bool secret;
  };
  // The hits show that case is ignored and that a word inside a longer name counts. "account"
  // stays visible although "ACCOUNTLIST" is secret.
  for (const Case& c : {Case{"password", true}, Case{"TradePassword", true}, Case{"Token", true},
                        Case{"kvxtoken_1", true}, Case{"newpwd", true}, Case{"PASSWD", true},
                        Case{"pin", true}, Case{"CardPIN", true}, Case{"client_secret", true},
                        Case{"uniqueid", true}, Case{"MobileCode", true}, Case{"ACCOUNTLIST", true},
                        Case{"Action", false}, Case{"Reqno", false}, Case{"account", false}}) {
    EXPECT_EQ(kvxIsSecretFieldName(c.name), c.secret) << c.name;
  }
}

TEST_F(kvxLogFileTest, MaskedCopyLeavesTheOriginal) {
  ns::Dictionary req{{"Action", "100"},
                     {"password", "123456"},
                     {"nested", ns::Dictionary{{"pwd", "x"}, {"ok", "y"}}},
                     {"rows", ns::Array{ns::Dictionary{{"secretKey", "k"}}}}};
  ns::Dictionary masked = kvxMaskedDumpCopy(req);
  EXPECT_EQ(masked.get("Action").text(), "100");
  EXPECT_EQ(masked.get("password").text(), "******");
  // The one-letter "x" gets the same six stars as "123456", so the mask does not show the length
  // of the value.
  EXPECT_EQ(masked.get("nested")["pwd"].text(), "******");
  EXPECT_EQ(masked.get("nested")["ok"].text(), "y");
  EXPECT_EQ(masked.get("rows").at(0)["secretKey"].text(), "******");
  EXPECT_EQ(req.get("password").text(), "123456");
}

TEST_F(kvxLogFileTest, VersionHistoryText) {
  std::string s = kvxVersionHistoryText();
  const std::string stars(18, '*');
  EXPECT_EQ(s.rfind("\r\n" + stars, 0), 0u);
  EXPECT_NE(s.find(" 历史修改信息:" + stars + "\r\n"), std::string::npos);
  EXPECT_NE(s.find("\r\n07-12 (V2.2.72):"), std::string::npos);
  EXPECT_NE(s.find("\r\n09-29 (V2.2.80): 1.处理超时定时器奔溃问题"), std::string::npos);
  // Older versions come first in the text.
  EXPECT_LT(s.find("V2.2.72"), s.find("V2.2.80"));
  EXPECT_TRUE(s.ends_with("打印完成:" + stars + "\r\n"));
}

}  // namespace
