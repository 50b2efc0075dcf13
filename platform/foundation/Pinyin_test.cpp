// Names spelled in a batch read exactly as each spelled alone, whatever mix of Chinese
// characters, Latin letters, digits, blanks and punctuation they hold.
#include "Pinyin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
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
  // Again, with the characters' spellings known from the first batch.
  EXPECT_EQ(ns::latinSpellings(names), batch);
  EXPECT_EQ(ns::latinSpellings({"王伟12"}), std::vector<std::string>{"wang wei12"});
}

// The build's table of characters answers every character of its range as the
// transliterator spells it alone, and pairs of them (a character beside a table one, an
// ideograph of another plane) as the transliterator spells the pair.
TEST(Pinyin, EveryCharacterOfTheTableSpellsAsTheTransliteratorSpellsIt) {
  auto utf8 = [](char32_t c) {
    std::string s;
    if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    }
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
  };
  std::vector<std::string> texts;
  for (char32_t c = 0x3400; c <= 0x9FFF; ++c) texts.push_back(utf8(c));
  for (char32_t c : {0x20000, 0x2A6D6, 0x2B740, 0xF900}) texts.push_back(utf8(c) + "王" + utf8(c));
  const std::vector<std::string> batch = ns::latinSpellings(texts);
  ASSERT_EQ(batch.size(), texts.size());
  int differ = 0;
  for (size_t i = 0; i < texts.size() && differ < 20; ++i)
    if (batch[i] != ns::latinSpelling(texts[i])) {
      ++differ;
      ADD_FAILURE() << "[" << texts[i] << "] " << batch[i] << " against " << ns::latinSpelling(texts[i]);
    }
}

// Threads spelling the same characters at once, none of them asked before in this program.
TEST(Pinyin, BatchesOnSeveralThreadsAtOnceReadAsOneByOne) {
  const std::vector<std::string> rare = {"鑫", "淼", "焱", "垚", "犇", "骉", "羴", "赑", "磊", "晶", "森", "众"};
  std::vector<std::string> names;
  for (size_t i = 0; i < rare.size(); ++i)
    names.push_back(rare[i] + rare[(i + 1) % rare.size()] + std::to_string(i) + " " + rare[(i + 5) % rare.size()]);
  std::vector<std::vector<std::string>> spelled(6);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < spelled.size(); ++t)
    threads.emplace_back([&, t] {
      // Each thread in its own order, so they meet on different characters first.
      std::vector<std::string> mine(names.begin() + static_cast<long>(t % names.size()), names.end());
      mine.insert(mine.end(), names.begin(), names.begin() + static_cast<long>(t % names.size()));
      spelled[t] = ns::latinSpellings(mine);
      std::rotate(spelled[t].rbegin(), spelled[t].rbegin() + static_cast<long>(t % names.size()), spelled[t].rend());
    });
  for (auto& th : threads) th.join();
  for (size_t t = 0; t < spelled.size(); ++t)
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(spelled[t][i], ns::latinSpelling(names[i])) << "thread " << t << " [" << names[i] << "]";
}

// A company's name is read the usual way first (银行 háng, 重庆 chóng), then every other way
// its characters read; names without such characters have one reading.
TEST(Pinyin, ANamesReadingsPutTheUsualOneFirst) {
  const struct {
    const char* name;
    std::vector<std::string> readings;
  } cases[] = {
      {"海岳银行", {"HYYH", "HYYX"}},
      {"示范银行", {"SFYH", "SFYX"}},
      {"重庆啤酒", {"CQPJ", "ZQPJ"}},
      {"长城汽车", {"CCQC", "ZCQC"}},
      {"厦门钨业", {"XMWY", "SMWY"}},
      {"青川地产", {"QCDC"}},
      {"ST长城", {"SCC", "SZC"}},
      {"行", {"X", "H"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ns::pinyinInitialsReadings(c.name), c.readings) << c.name;
  // Many characters of several readings: at most 16, the usual reading first.
  const auto many = ns::pinyinInitialsReadings("行长重乐藏厦传调");
  EXPECT_EQ(many.size(), 16u);
  EXPECT_EQ(many.front(), "XCZLCSCT");
}
