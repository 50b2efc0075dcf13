#include "kvxChannelNumber.h"

#include <gtest/gtest.h>

#include "kvxTestBundle.h"

namespace {

using kvx::testing::TestBundle;

TEST(kvxChannelNumber, DefaultsWithoutSettings) {
  TestBundle b;
  EXPECT_EQ(kvxMaxChannelCount(), 6);
  EXPECT_EQ(kvxChannelBitOfIndex(-1), 4);
  EXPECT_EQ(kvxSessionKey(0), "kvxsession_4");
  EXPECT_EQ(kvxHttpServerChannelBit(-1), 4);
  EXPECT_EQ(kvxSessionKey(0x20), "kvxsession_32");
}

TEST(kvxChannelNumber, CountFromTable) {
  struct Case {
    const char* maxnum;
    const char* server3;
    int32_t count;
  };
  for (const Case& c : {Case{"3", "1", 4}, Case{"8", "1", 8}, Case{"2", "0", 2}}) {
    TestBundle b;
    b.table("kvxappserver", std::string("\"kvxserver_maxnum\" = \"") + c.maxnum +
                                "\";\n\"kvxserver_3\" = \"" + c.server3 + "\";\n");
    b.table("kvxappsys", "\"kvxapp_strings\" = \"kvxappserver\";\n");
    EXPECT_EQ(kvxMaxChannelCount(), c.count) << c.maxnum << "/" << c.server3;
  }
}

TEST(kvxChannelNumber, BitsAndIndexes) {
  TestBundle b;
  EXPECT_EQ(kvxChannelBitOfIndex(7), 64);
  EXPECT_EQ(kvxChannelBitOfIndex(6), 64);
  EXPECT_EQ(kvxChannelBitOfIndex(5), 0x20);
  EXPECT_EQ(kvxChannelBitOfIndex(0), 1);
  EXPECT_EQ(kvxChannelIndexOfBit(0x10), 4);
  EXPECT_EQ(kvxChannelIndexOfBit(1), 0);
  EXPECT_EQ(kvxChannelIndexOfBit(3), 1);
  EXPECT_EQ(kvxChannelIndexOfBit(6), 2);
  EXPECT_EQ(kvxChannelIndexOfBit(0), -1);
  EXPECT_EQ(kvxChannelIndexOfBit(-8), -1);
}

TEST(kvxChannelNumber, LocalChannelsFromSettings) {
  TestBundle b;
  b.table("kvxappserver", "\"kvxserver_httpReqLinkType\" = \"1\";\n\"kvxserver_httpStart\" = \"|3|2\";\n");
  EXPECT_EQ(kvxChannelBitOfIndex(-5), 2);
  EXPECT_EQ(kvxSessionKey(-1), "kvxsession_2");
  EXPECT_EQ(kvxHttpServerChannelBit(-1), 8);
  EXPECT_EQ(kvxHttpServerChannelBit(5), 0x20);
}

TEST(kvxChannelNumber, HttpStartWithOnlyABarGivesZero) {
  TestBundle b;
  b.table("kvxappserver", "\"kvxserver_httpStart\" = \"|\";\n");
  EXPECT_EQ(kvxHttpServerChannelBit(-1), 0);
}

TEST(kvxChannelNumber, HugeCountSaturatesInsteadOfOverflowing) {
  TestBundle b;
  b.table("kvxappserver", "\"kvxserver_maxnum\" = \"40\";\n");
  EXPECT_EQ(kvxChannelBitOfIndex(35), INT32_MAX);
  EXPECT_EQ(kvxChannelBitOfIndex(30), 1 << 30);
}

}  // namespace
