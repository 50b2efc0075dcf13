/*
 * Pins the display texts of the quote formatters with tables of inputs and exact expected strings,
 * so a moved threshold or a changed rounding shows up as a text difference. The number tests sit
 * on the steps themselves, pairing the last value of one form with the first of the next. The name
 * and help tests walk the known cycle and indicator numbers and some outside them. The tests share
 * no state and can run in any order.
 */
#include "kvxQuoteFormat.h"

#include <gtest/gtest.h>

#include "foundation/Text.h"

// Only 0 and 0x7FFFFFFF itself mean no value: 2147483646, -0x7FFFFFFF and 0x80000000 are formatted
// as numbers, which needs 64-bit arithmetic. Divisor 0 gives "0" without decimals but "--" with
// them.
TEST(QuoteFormat, Prices) {
  struct {
    int64_t value;
    int decimals;
    int64_t divisor;
    const char* want;
  } cases[] = {
      {12345, 2, 1000, "12.35"},  // printf rounding of 12.345
      {-500, 3, 1000, "-0.500"},   {0, 2, 1000, "--"},         {0x7FFFFFFF, 2, 1000, "--"},
      {7, 0, 1000, "0"},           {12345, 0, 1000, "12"},     {12345, -1, 1000, "12"},
      {12345, 0, 0, "0"},          {12345, 2, 0, "--"},        {25805, 4, 10000, "2.5805"},
      {2147483646, 2, 1000, "2147483.65"}, {-0x7FFFFFFF, 2, 1000, "-2147483.65"},
      {0x80000000LL, 1, 10, "214748364.8"},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxFormatPrice(c.value, c.decimals, c.divisor), c.want) << c.value;
}

// Two decimals give way to truncated whole 万 at 10000001, so 99999999 (9999.9999 万) reads "9999万"
// and is not rounded up to 10000.
TEST(QuoteFormat, VolumeSteps) {
  struct {
    uint64_t count;
    const char* want;
  } cases[] = {{0, "0"},
               {100000, "100000"},
               {100001, "10.00万"},
               {234567, "23.46万"},
               {10000000, "1000.00万"},
               {10000001, "1000万"},
               {99999999, "9999万"},
               {100000000, "10000万"},
               {100000001, "1.00亿"},
               {123456789012ULL, "1234.57亿"},
               {UINT64_MAX, "184467440737.10亿"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kvxFormatVolume(c.count), c.want) << c.count;
    EXPECT_EQ(kvxFormatLongVolume(c.count), c.want) << c.count;
  }
  EXPECT_EQ(kvxFormatVolumeOrDash(0), "--");
  EXPECT_EQ(kvxFormatVolumeOrDash(5), "5");
}

// INT64_MIN has no positive int64_t counterpart, so its magnitude has to be taken as unsigned for
// this row to hold.
TEST(QuoteFormat, SignedVolumes) {
  struct {
    int64_t count;
    const char* want;
  } cases[] = {{-234567, "-23.46万"}, {-10000001, "-1000万"}, {-100000, "-100000"}, {-100000001, "-1.00亿"},
               {0, "0"},              {234567, "23.46万"},    {-1, "-1"},            {INT64_MIN, "-92233720368.55亿"}};
  for (const auto& c : cases) EXPECT_EQ(kvxFormatSignedVolume(c.count), c.want) << c.count;
}

// Steps are strict: 10000 stays plain and 10001 becomes 1.00万. A negative amount is below both
// thresholds and prints unscaled.
TEST(QuoteFormat, Amounts) {
  EXPECT_EQ(kvxFormatAmount(10000.0f), "10000.00");
  EXPECT_EQ(kvxFormatAmount(10001.0f), "1.00万");
  EXPECT_EQ(kvxFormatAmount(100000000.0f), "10000.00万");
  EXPECT_EQ(kvxFormatAmount(123456789.0f), "1.23亿");
  EXPECT_EQ(kvxFormatAmount(0.0f), "0.00");
  EXPECT_EQ(kvxFormatAmount(-5e9f), "-5000000000.00");
}

// With b and c both 0 the result is 2 whatever a is. One zero is an ordinary value: for (10, 4, 0)
// the distances are 6 and 10, giving 10.
TEST(QuoteFormat, TrueRange) {
  EXPECT_EQ(kvxTrueRangeOf3(999, 0, 0), 2);
  EXPECT_EQ(kvxTrueRangeOf3(-5, 0, 0), 2);
  EXPECT_EQ(kvxTrueRangeOf3(10, 15, 3), 7);
  EXPECT_EQ(kvxTrueRangeOf3(10, 0, 12), 10);
  EXPECT_EQ(kvxTrueRangeOf3(10, 4, 0), 10);
}

TEST(QuoteFormat, CycleNames) {
  const char* names[] = {"日线", "5分钟", "15分钟", "30分钟", "60分钟", "周线", "月线", "自定日线", "自定分钟线", "1分钟"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kvxCycleName(i), names[i]);
  EXPECT_EQ(kvxCycleName(200), "复权");
  EXPECT_EQ(kvxCycleName(201), "运筹帷幄");
  for (int other : {10, -1, 199, 202}) EXPECT_EQ(kvxCycleName(other), "周期");
}

TEST(QuoteFormat, IndicatorNames) {
  EXPECT_EQ(kvxIndicatorName(1900), "K线");
  EXPECT_EQ(kvxIndicatorName(1902), "MACD");
  EXPECT_EQ(kvxIndicatorLongName(1902), "平滑异同平均");
  EXPECT_EQ(kvxIndicatorLongName(1908), "累积能量线/能量潮");
  EXPECT_EQ(kvxIndicatorName(1923), "资金指数");
  EXPECT_EQ(kvxIndicatorLongName(1921), "SAR");
  for (int other : {1899, 1924, 0, 201}) {
    EXPECT_EQ(kvxIndicatorName(other), "");
    EXPECT_EQ(kvxIndicatorLongName(other), "");
  }
}

TEST(QuoteFormat, HelpTextsHaveTheirForm) {
  for (int n = 1900; n <= 1918; ++n) {
    std::string help = kvxIndicatorHelpText(n);
    // Also fails for a text without any line break, because npos is not equal to npos + 1.
    EXPECT_EQ(help.find('\n'), help.find("\r\n") + 1) << n;  // lines end in CR LF
    auto lines = ns::componentsSeparatedByString(help, "\r\n");
    ASSERT_GE(lines.size(), 2u) << n;
    int hints = 0;
    // 1900 has no usage heading: all five lines are numbered hints.
    if (n == 1900) {
      for (const auto& l : lines) {
        ++hints;
        EXPECT_TRUE(l.starts_with(std::to_string(hints) + "、")) << l;
      }
      EXPECT_EQ(hints, 5);
      continue;
    }
    size_t usage = 0;
    while (usage < lines.size() && lines[usage] != (n == 1910 ? "参考用法:" : "参考用法：")) ++usage;
    ASSERT_LT(usage, lines.size()) << n;
    EXPECT_GE(usage, 1u) << n;  // a sentence first
    // Hints must count up from 1 without a gap, directly after the heading.
    for (size_t i = usage + 1; i < lines.size(); ++i) {
      ++hints;
      EXPECT_TRUE(lines[i].starts_with(std::to_string(hints) + ".")) << lines[i];
    }
    EXPECT_GE(hints, 1) << n;
    EXPECT_LE(hints, 5) << n;
  }
  EXPECT_EQ(kvxIndicatorHelpText(1919), "EXPMA");
  EXPECT_EQ(kvxIndicatorHelpText(1923), "资金指数");
  EXPECT_EQ(kvxIndicatorHelpText(5), "");
}
