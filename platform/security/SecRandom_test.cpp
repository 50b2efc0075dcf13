/*
 * Random output can't be compared with fixed values, so these cases check what must hold for any
 * draw: format, range and bounds. The rest, distinctness and even spread, could fail by chance,
 * but only with tiny probability.
 */
#include "security/SecRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <set>

TEST(SecRandom, FillsDistinctBuffers) {
  std::array<uint8_t, 32> a{}, b{};
  ASSERT_TRUE(sec::randomBytes(a.data(), a.size()));
  ASSERT_TRUE(sec::randomBytes(b.data(), b.size()));
  EXPECT_NE(a, b);
  // With a length of zero the loop never runs, so the null pointer goes unused.
  EXPECT_TRUE(sec::randomBytes(nullptr, 0));
}

TEST(SecRandom, WordsVary) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 16; ++i) {
    auto w = sec::randomWord();
    ASSERT_TRUE(w.has_value());
    seen.insert(*w);
  }
  // Tolerates one repeat among the 16 words.
  EXPECT_GT(seen.size(), 14u);
}

TEST(SecRandom, UuidIsUpperCaseVersion4) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto u = sec::uuidString();
    ASSERT_TRUE(u.has_value());
    ASSERT_EQ(u->size(), 36u);
    for (size_t j = 0; j < u->size(); ++j) {
      char c = (*u)[j];
      if (j == 8 || j == 13 || j == 18 || j == 23) {
        EXPECT_EQ(c, '-');
      } else {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << *u;
      }
    }
    // Twelve digits and two hyphens precede byte 6, whose high digit is the version.
    EXPECT_EQ((*u)[14], '4');
    EXPECT_NE(std::string("89AB").find((*u)[19]), std::string::npos) << *u;
    seen.insert(*u);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(SecRandom, UniformStaysBelowTheBoundAndCoversIt) {
  EXPECT_EQ(sec::randomUniform(0), 0u);
  EXPECT_EQ(sec::randomUniform(1), 0u);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 3000; ++i) {
    auto v = sec::randomUniform(3);
    ASSERT_TRUE(v.has_value());
    ASSERT_LT(*v, 3u);
    ++counts[*v];
  }
  // The standard deviation is about 26, so 800 lies over seven below the mean.
  for (int c : counts) EXPECT_GT(c, 800);  // expected 1000 each
  // 0x80000001 rejects nearly half of all words, exercising the redraw.
  for (uint32_t bound : {2u, 0x80000001u, 0xffffffffu}) {
    for (int i = 0; i < 100; ++i) EXPECT_LT(*sec::randomUniform(bound), bound);
  }
}
