/*
 * Checks how a bar is decoded from its 24-byte record and how kvxMergeTechValues orders bars and
 * drops repeated times. Records are built byte by byte here, so the decoder is tested against an
 * independent encoder. The merge, which sorts just the part of the list that is out of order, is
 * compared with a plain reference that sorts everything.
 */
#include "kvxTechValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kvxTechTestSupport_test.h"

namespace {

// Encodes the six fields as little-endian 32-bit words, lowest byte first, whatever the host's
// byte order. A price of -5 becomes FB FF FF FF.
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
  // The largest unsigned volume times 100 does not fit in 32 bits, so the product has to be formed
  // as a double.
  EXPECT_EQ(bar->ulTotal_h, 4294967295.0 * 100);
  EXPECT_EQ(bar->nVolume, 100);
  EXPECT_EQ(bar->uYear, 0);
  EXPECT_TRUE(bar->isVaild());
  // Zeroes the time and each of the four prices in turn; a single zero is enough to make the bar
  // invalid.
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
  // Time 200 of year 126 must come after time 300 of year 125, which shows that the year is
  // compared before the time.
  bars[3]->uYear = 126;
  bars[0]->uYear = bars[1]->uYear = bars[2]->uYear = 125;
  kvxMergeTechValues(bars);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0]->ulTime, 100u);
  EXPECT_EQ(bars[1]->ulTime, 300u);
  EXPECT_EQ(bars[1]->ulTotal_h, 1000);
  EXPECT_EQ(bars[2]->ulTime, 200u);  // the next year
}

// The merge as a stable sort of every bar and then the pass that drops the earlier of two
// equal times: what the merge must give, bar for bar.
kvxTechValues mergedByWholeSort(kvxTechValues bars) {
  // The list is taken by value, so the caller's order and its null entries stay as they were for
  // the real merge.
  std::erase(bars, nullptr);
  std::stable_sort(bars.begin(), bars.end(), [](const kvxTechValuePtr& a, const kvxTechValuePtr& b) {
    if (a->uYear != b->uYear) return a->uYear < b->uYear;
    if (a->ulTime != b->ulTime) return a->ulTime < b->ulTime;
    return a->ulTotal_h < b->ulTotal_h;
  });
  kvxTechValues kept;
  for (size_t i = 0; i < bars.size(); ++i)
    if (i + 1 >= bars.size() || bars[i]->ulTime != bars[i + 1]->ulTime) kept.push_back(bars[i]);
  return kept;
}

TEST(kvxTechValue, MergeGivesWhatAStableSortOfEveryBarGives) {
  using techtest::bar;
  // The volume is 100 plus the time, so overlapping runs yield bars with equal keys, and then
  // position alone decides which one stays.
  auto run = [](int first, int count, int year = 125) {
    kvxTechValues out;
    for (int t = first; t < first + count; ++t) {
      out.push_back(bar(1, 1, 1, 1, 100 + t, static_cast<uint32_t>(t)));
      out.back()->uYear = year;
    }
    return out;
  };
  auto joined = [](std::initializer_list<kvxTechValues> parts) {
    kvxTechValues out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  std::mt19937 random(7);
  // 63 bars go in. Times 30 to 40 occur twice in year 125, so 49 bars of that year and 3 of the
  // next remain, 52 in all.
  kvxTechValues shuffled = joined({run(1, 40), run(30, 20), run(5, 3, 126)});
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  // Two bars alike in year, time and volume: the one later in the list stays.
  kvxTechValues twins = run(1, 5);
  // With the bar from run there are now three alike at time 3. The years are set to 125 by hand,
  // since bar leaves 0 and the bars would otherwise sort in front.
  twins.push_back(bar(1, 1, 1, 1, 103, 3));
  twins[5]->uYear = 125;
  twins.insert(twins.begin() + 2, bar(1, 1, 1, 1, 103, 3));
  twins[2]->uYear = 125;
  struct Case {
    std::string what;
    kvxTechValues bars;
  } cases[] = {
      {"empty", {}},
      {"only gaps", {nullptr, nullptr}},
      {"in order", run(1, 50)},
      {"refresh of the growing last bar", joined({run(1, 50), {bar(1, 1, 1, 1, 500, 50)}})},
      {"refresh with a smaller volume", joined({run(1, 50), {bar(1, 1, 1, 1, 1, 50)}})},
      {"new bars at the end", joined({run(1, 50), run(50, 3)})},
      {"an older page behind", joined({run(100, 50), run(60, 45)})},
      {"an older page overlapping", joined({run(100, 50), run(80, 30)})},
      {"a gap in the middle", joined({run(1, 20), {nullptr}, run(21, 20)})},
      {"the next year at the end", joined({run(1, 20), run(1, 5, 126)})},
      {"shuffled", shuffled},
      {"twins", twins},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const kvxTechValues expected = mergedByWholeSort(c.bars);
    // The merge works in place and moves pointers, so it gets a copy.
    kvxTechValues merged = c.bars;
    kvxMergeTechValues(merged);
    EXPECT_EQ(merged, expected);  // the same bar objects in the same order
  }
}

}  // namespace
