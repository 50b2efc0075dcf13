#include "JQRegex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Kept patterns give what a fresh one gives, case folding keeps its own entry, and a broken
// pattern is never kept as a good one.
TEST(JQRegex, KeptPatternsAnswerAsFreshOnes) {
  for (int round = 0; round < 2; ++round) {
    auto plain = JQRegex::findAll("Ab ab AB", "ab", false);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), 1u);
    EXPECT_EQ((*plain)[0].start, 3u);
    auto folded = JQRegex::findAll("Ab ab AB", "ab", true);
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->size(), 3u);
    EXPECT_FALSE(JQRegex::findAll("x", "(", false));
    EXPECT_EQ(JQRegex::replaceAll("链接 www.a.cn", "www\\.[a-z.]+", "[$0]", false), "链接 [www.a.cn]");
  }
  // More patterns than are kept: each still answers.
  for (int i = 0; i < 200; ++i) {
    const std::string p = "a{" + std::to_string(i % 7 + 1) + "}" + std::to_string(i);
    auto m = JQRegex::findAll(std::string(static_cast<size_t>(i % 7 + 1), 'a') + std::to_string(i), p, false);
    ASSERT_TRUE(m) << p;
    EXPECT_EQ(m->size(), 1u) << p;
  }
}

// Bubbles measure on several queues at once: one kept pattern serves them all.
TEST(JQRegex, OnePatternServesSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<size_t> found(4);
  for (size_t t = 0; t < found.size(); ++t)
    threads.emplace_back([&found, t] {
      for (int i = 0; i < 200; ++i)
        if (auto m = JQRegex::findAll("[微笑] 和 [大哭] 和 [微笑]", "\\[[^\\]]+\\]", false)) found[t] += m->size();
    });
  for (auto& th : threads) th.join();
  for (size_t n : found) EXPECT_EQ(n, 600u);
}

}  // namespace
