// Names spelled in a batch read exactly as each spelled alone, whatever mix of Chinese
// characters, Latin letters, digits, blanks and punctuation they hold.
#include "Pinyin.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(Pinyin, ABatchSpellsEachNameAsItsOwnCallWould) {
  std::vector<std::string> names = {"平安银行", "王伟12", "12王伟", "a王b", "A王", "王1伟", "王 伟", "王伟 12", "张三 Tom",
                                    "重庆", "长城a", "王伟，12", "王伟.x", "[王]", "Ünïcode王", "", "   ", "kvxdemo", "O'Neil"};
  // Random mixes, punctuation among them (it changes the spacing, so those are spelled whole).
  const std::vector<std::string> han = {"王", "李", "张", "萧", "伟", "芳", "券", "商", "安", "阿", "鹅", "儿", "重", "长", "行"};
  const std::string ascii = " 0123456789AZaz;[(.!'";
  std::mt19937 rng(7);
  for (int n = 0; n < 2000; ++n) {
    std::string s;
    for (int k = 0, len = 1 + static_cast<int>(rng() % 7); k < len; ++k)
      s += rng() % 2 ? han[rng() % han.size()] : std::string(1, ascii[rng() % ascii.size()]);
    names.push_back(s);
  }
  const std::vector<std::string> batch = ns::latinSpellings(names);
  ASSERT_EQ(batch.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(batch[i], ns::latinSpelling(names[i])) << "[" << names[i] << "]";
  EXPECT_EQ(ns::latinSpellings({"王伟12"}), std::vector<std::string>{"wang wei12"});
}
