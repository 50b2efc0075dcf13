#include "security/SecRandom.h"

#include <gtest/gtest.h>

#include <array>

TEST(SecRandom, FillsDistinctBuffers) {
  std::array<uint8_t, 32> a{}, b{};
  ASSERT_TRUE(sec::randomBytes(a.data(), a.size()));
  ASSERT_TRUE(sec::randomBytes(b.data(), b.size()));
  EXPECT_NE(a, b);
  EXPECT_TRUE(sec::randomBytes(nullptr, 0));
}
