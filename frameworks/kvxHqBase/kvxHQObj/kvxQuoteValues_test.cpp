/*
 * Checks the value classes by feeding them hand-built records and words and comparing the
 * resulting fields. Objects and records are reused between checks, so several expectations depend
 * on what an earlier step left behind.
 */
#include "kvxQuoteValues.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kvxThemeColor.h"

TEST(QuoteValues, FundFlowKinds) {
  kvxTrendFundFlows f;
  EXPECT_EQ(f.nKind(), 0);
  EXPECT_EQ(f.nsKind(), "");
  EXPECT_EQ(f.nsFundIn(), "");
  struct {
    const char* name;
    int64_t kind;
    const char* kept;
  } steps[] = {{"主力", 4, "主力"}, {"大户", 2, "大户"}, {"其他", 2, "其他"}, {"", 2, "其他"},
               {"机构", 1, "机构"}, {"散户", 3, "散户"}};
  // One object runs through all the steps, so their order matters: "其他" expects 2 only because
  // "大户" came just before it, and the empty name expects the text "其他" to survive.
  for (const auto& s : steps) {
    f.setNsKind(s.name);
    EXPECT_EQ(f.nKind(), s.kind) << s.name;
    EXPECT_EQ(f.nsKind(), s.kept) << s.name;
  }
}

TEST(QuoteValues, ShareDataFromItsRecord) {
  TShareData d{};
  d.ulDate = 20170322;
  d.ulTime = 935;
  d.cOrderType = 1;
  d.cTradeMode = 2;
  d.cDecimals = 3;
  d.ulPrice = 10235;
  kvxShareData s(&d);
  EXPECT_EQ(s.nsDate, "20170322");
  EXPECT_EQ(s.nsTime, "9:35");
  EXPECT_EQ(s.nsWTType, "委买(模)");
  EXPECT_EQ(s.nsPrice, "10.235");  // the record's decimals
  EXPECT_EQ(s.Color, kvxThemeHQUpColor());
  EXPECT_TRUE(s.isVaild());

  // The date and the price word carry over from the first record. With 0 decimals the same 10235
  // is now shown whole.
  d.cOrderType = 2;
  d.cTradeMode = 1;
  d.cDecimals = 0;
  d.ulTime = 1500;
  kvxShareData sell(&d);
  EXPECT_EQ(sell.nsWTType, "委卖(实)");
  EXPECT_EQ(sell.nsTime, "15:0");
  EXPECT_EQ(sell.nsPrice, "10235");
  EXPECT_EQ(sell.Color, kvxThemeHQDownColor());

  d.cOrderType = 7;  // no order type: no marker text, so not valid
  kvxShareData other(&d);
  EXPECT_EQ(other.nsWTType, "");
  EXPECT_FALSE(other.Color);
  EXPECT_FALSE(other.isVaild());
  EXPECT_FALSE(kvxShareData(nullptr).isVaild());

  // The packed record may sit at any offset of an answer buffer.
  uint8_t buf[1 + sizeof(TShareData)];
  d.cOrderType = 1;
  std::memcpy(buf + 1, &d, sizeof d);
  EXPECT_EQ(kvxShareData(reinterpret_cast<const TShareData*>(buf + 1)).nsDate, "20170322");
}

TEST(QuoteValues, IndicatorSamples) {
  uint32_t words[34];
  // Each word holds 100 plus its index, so a wrong value names the word it came from: m_NewPr7
  // must be 111, word 11.
  for (uint32_t i = 0; i < 34; ++i) words[i] = 100 + i;
  kvxZJZS z(words);
  EXPECT_EQ(z.m_ulTime, 100u);
  EXPECT_EQ(z.m_SHline, 102u);
  EXPECT_TRUE(z.isVaild());
  uint32_t noTime[3] = {0, 5, 6};
  z.setdata(noTime);
  EXPECT_FALSE(z.isVaild());
  // Null leaves the sample alone, so the 5 from noTime is still there.
  z.setdata(nullptr);
  EXPECT_EQ(z.m_ZLline, 5u);

  kvxYCWW y(words);
  EXPECT_EQ(y.m_ulTime, 100u);
  EXPECT_EQ(y.m_NewPr7, 111u);
  EXPECT_EQ(y.m_lNum1, 112u);
  EXPECT_EQ(y.m_lNum4, 115u);
  EXPECT_EQ(y.m_A1, 116u);
  EXPECT_EQ(y.m_A18, 133u);
  EXPECT_FALSE(y.isVaild());
}
