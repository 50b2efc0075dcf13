#include "kvxTechValue.h"

#include <gtest/gtest.h>

#include "kvxTechTestSupport_test.h"

namespace {

std::vector<uint8_t> techValueRecord(uint32_t time, int32_t o, int32_t h, int32_t l, int32_t c, uint32_t vol) {
  std::vector<uint8_t> r;
  for (uint32_t v : {time, static_cast<uint32_t>(o), static_cast<uint32_t>(h), static_cast<uint32_t>(l),
                     static_cast<uint32_t>(c), vol})
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return r;
}

TEST(kvxTechValue, RecordFieldsWithTheVolumeFactor) {
  auto r = techValueRecord(20261214, 10100, 10500, 9900, -5, 0xFFFFFFFF);
  auto bar = kvxTechValue::initwithdata(r.data(), 100);
  EXPECT_EQ(bar->ulTime, 20261214u);
  EXPECT_EQ(bar->nOpenPrice, 10100);
  EXPECT_EQ(bar->nHighPrice, 10500);
  EXPECT_EQ(bar->nLowPrice, 9900);
  EXPECT_EQ(bar->nClosePrice, -5);  // one whole signed value
  EXPECT_EQ(bar->ulTotal_h, 4294967295.0 * 100);
  EXPECT_EQ(bar->nVolume, 100);
  EXPECT_EQ(bar->uYear, 0);
  EXPECT_TRUE(bar->isVaild());
  for (int zero = 0; zero < 5; ++zero) {
    int32_t v[5] = {20261214, 1, 1, 1, 1};
    v[zero] = 0;
    auto z = techValueRecord(static_cast<uint32_t>(v[0]), v[1], v[2], v[3], v[4], 9);
    EXPECT_FALSE(kvxTechValue::initwithdata(z.data())->isVaild()) << zero;
  }
}

TEST(kvxTechValue, MergeKeepsTheLargerVolumeAndOrdersByYearThenTime) {
  using techtest::bar;
  kvxTechValues bars = {bar(1, 1, 1, 1, 1000, 300), bar(1, 1, 1, 1, 900, 300), bar(1, 1, 1, 1, 5, 100),
                        bar(1, 1, 1, 1, 5, 200)};
  bars[3]->uYear = 126;
  bars[0]->uYear = bars[1]->uYear = bars[2]->uYear = 125;
  kvxMergeTechValues(bars);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0]->ulTime, 100u);
  EXPECT_EQ(bars[1]->ulTime, 300u);
  EXPECT_EQ(bars[1]->ulTotal_h, 1000);
  EXPECT_EQ(bars[2]->ulTime, 200u);  // the next year
}

}  // namespace
