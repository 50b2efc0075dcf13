/*
 * Checks the string helpers by exact values where the answer is fixed and by pattern or comparison
 * where it is random or depends on font metrics. Tables and literal pairs cover the borders: null
 * against blank, zero and negative numbers, the ends of a character range, and a pattern that does
 * not compile. Two reset callbacks are registered for the foundation and device state beneath the
 * helpers.
 */
#include "JQIMStringHelper.h"

#include <gtest/gtest.h>

#include <regex>

#include "device/Device.h"
#include "foundation/TestSupport.h"
#include "kvx_testing.h"

namespace {
// The value is never read; it exists so that its initialiser performs the registration, hence
// maybe_unused.
[[maybe_unused]] const bool kStringHelperReset = kvx::testing::registerReset("foundation", ns::resetFoundationForTests);
[[maybe_unused]] const bool kDevReset = kvx::testing::registerReset("device", dev::resetForTests);

// The word "null" counts as empty only in lower case. A blank, the number 0 and an empty
// dictionary are all values, so callers cannot use this test for "nothing useful inside".
TEST(JQIMStringHelper, TwoMeaningsOfEmptyStayApart) {
  EXPECT_TRUE(JQIMStringHelper::isEmpty(nullptr));
  EXPECT_TRUE(JQIMStringHelper::isEmpty(ns::Value()));
  EXPECT_TRUE(JQIMStringHelper::isEmpty(ns::Value("")));
  EXPECT_TRUE(JQIMStringHelper::isEmpty(ns::Value("null")));
  EXPECT_FALSE(JQIMStringHelper::isEmpty(ns::Value("NULL")));
  EXPECT_FALSE(JQIMStringHelper::isEmpty(ns::Value(" ")));
  EXPECT_FALSE(JQIMStringHelper::isEmpty(ns::Value("0")));
  EXPECT_FALSE(JQIMStringHelper::isEmpty(ns::Value(0)));
  EXPECT_FALSE(JQIMStringHelper::isEmpty(ns::Value(ns::Dictionary{})));
}

TEST(JQIMStringHelper, Identifiers) {
  auto uuid = JQIMStringHelper::generateUUID();
  ASSERT_TRUE(uuid);
  // The pattern fixes the version digit to 4 and the variant digit to 8, 9, a or b, as a random
  // UUID has them. It also rejects capitals.
  EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  // The ids are random, so several are drawn to give a wrong character class more chances to show.
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(std::regex_match(JQIMStringHelper::generateMsgId(), std::regex("[A-Z0-9]{5}-[0-9]{2}-[a-z0-9]{5}")));
  std::string ab = JQIMStringHelper::generateRandomStr(5, "ab");
  EXPECT_TRUE(std::regex_match(ab, std::regex("[ab]{5}")));
  EXPECT_EQ(JQIMStringHelper::generateRandomStr(0, "ab"), "");
  EXPECT_EQ(JQIMStringHelper::generateRandomStr(-3, "ab"), "");
  // This character is three bytes in UTF-8 but one UTF-16 unit. Drawing by bytes would produce
  // broken text here.
  EXPECT_EQ(JQIMStringHelper::generateRandomStr(3, "中"), "中中中");
}

// The two conversions treat leading zeros differently. A number has none, so 0 gives "", while a
// byte always takes two digits, so a line feed gives "0a". INT64_MAX checks the full width of 16
// digits.
TEST(JQIMStringHelper, Hex) {
  struct Case {
    int64_t n;
    const char* hex;
  } cases[] = {{0, ""}, {10, "a"}, {255, "ff"}, {4096, "1000"}, {-5, ""}, {INT64_MAX, "7fffffffffffffff"}};
  for (const auto& c : cases) EXPECT_EQ(JQIMStringHelper::toHex(c.n), c.hex) << c.n;
  EXPECT_EQ(JQIMStringHelper::hexStringFromString("中"), "e4b8ad");
  EXPECT_EQ(JQIMStringHelper::hexStringFromString("A\n"), "410a");
  EXPECT_EQ(JQIMStringHelper::hexStringFromString(""), "");
}

// Absent and empty names are spelled as three blanks, yet their initials are "", since blanks
// contain no word. In a mixed name each word gives one letter: "tom 李" is spelled as two words and
// becomes "TL".
TEST(JQIMStringHelper, Pinyin) {
  EXPECT_EQ(JQIMStringHelper::parseCnToEn(ns::Value("")), "   ");
  EXPECT_EQ(JQIMStringHelper::parseCnToEn(ns::Value()), "   ");
  EXPECT_EQ(JQIMStringHelper::parseCnToEn(ns::Value("张三")), "zhang san");
  EXPECT_EQ(JQIMStringHelper::parseCnToEn(ns::Value("李明")), "li ming");
  EXPECT_EQ(JQIMStringHelper::parseCnToEn(ns::Value("Xi'an")), "Xian");
  EXPECT_EQ(JQIMStringHelper::parseCnToEn(ns::Value("Abc 12")), "Abc 12");
  EXPECT_EQ(JQIMStringHelper::pinyinInitials(ns::Value("张三")), "ZS");
  EXPECT_EQ(JQIMStringHelper::pinyinInitials(ns::Value("欧阳明华")), "OYMH");
  EXPECT_EQ(JQIMStringHelper::pinyinInitials(ns::Value("tom 李")), "TL");
  EXPECT_EQ(JQIMStringHelper::pinyinInitials(ns::Value("")), "");
}

TEST(JQIMStringHelper, CharacterClasses) {
  // These bytes are U+4E00 and U+9FFF, the first and last code points that IsChinese accepts, so
  // both comparisons are tested as inclusive.
  std::string cjkStart = "\xe4\xb8\x80", cjkEnd = "\xe9\xbf\xbf";
  EXPECT_TRUE(JQIMStringHelper::IsChinese("a" + cjkStart));
  EXPECT_TRUE(JQIMStringHelper::IsChinese(cjkEnd));
  EXPECT_FALSE(JQIMStringHelper::IsChinese("latin"));
  EXPECT_FALSE(JQIMStringHelper::IsChinese(""));
  EXPECT_FALSE(JQIMStringHelper::containsUpper("abc123"));
  EXPECT_TRUE(JQIMStringHelper::containsUpper("abC"));
  EXPECT_TRUE(JQIMStringHelper::containsUpper("ab-c"));
  EXPECT_FALSE(JQIMStringHelper::containsUpper("中文"));
  // This letter is U+00E9, below U+0800 and outside ASCII, so it falls into the same branch as
  // punctuation.
  EXPECT_TRUE(JQIMStringHelper::containsUpper("é"));
}

// The brackets are escaped to match literally, and \d+ takes one digit or several. Both tokens are
// listed in text order and each becomes "|", giving "hi|x|".
TEST(JQIMStringHelper, RegexSplit) {
  ns::Dictionary r = JQIMStringHelper::replaceString("hi[@emoji_1]x[@emoji_22]", "\\[@emoji_\\d+\\]", "|");
  EXPECT_EQ(r.get("matchResults"), ns::Value(ns::Array{"[@emoji_1]", "[@emoji_22]"}));
  EXPECT_EQ(r.get("replaceString"), ns::Value("hi|x|"));
  ns::Dictionary none = JQIMStringHelper::replaceString("plain", "\\d", "|");
  EXPECT_EQ(none.get("matchResults"), ns::Value(ns::Array{}));
  EXPECT_EQ(none.get("replaceString"), ns::Value("plain"));
  ns::Dictionary bad = JQIMStringHelper::replaceString("plain", "(", "|");
  EXPECT_EQ(bad.get("replaceString"), ns::Value("plain"));
}

// Exact sizes depend on the font, so only relations are checked: a 120-wide box forces more lines
// and hence more height than the practically unlimited one, and doubling the font size widens the
// single line.
TEST(JQIMStringHelper, MeasuringWrapsWithinTheBox) {
  std::string text = "聊天消息 chat message text that is long enough to wrap";
  cg::Size one = JQIMStringHelper::sizeForFont(std::nullopt, {10000, 10000}, 0, text);
  cg::Size narrow = JQIMStringHelper::sizeForFont(std::nullopt, {120, 10000}, 0, text);
  EXPECT_GT(one.width, 120);
  EXPECT_LE(narrow.width, 120);
  EXPECT_GT(narrow.height, one.height);
  cg::Size big = JQIMStringHelper::sizeForFont(cg::Font::systemFont(24), {10000, 10000}, 0, text);
  EXPECT_GT(big.width, one.width);
  auto attributed = JQIMStringHelper::getAttributedString("下划线", cg::Color::blue());
  cg::Size a = JQIMStringHelper::sizeForFont(std::nullopt, {10000, 10000}, 0, attributed);
  EXPECT_GT(a.width, 0);
  EXPECT_EQ(attributed.length(), 3u);
  // Index 2 is the last of three characters, which shows that the attributes reach the end.
  EXPECT_EQ(attributed.attributesAt(2).underline, true);
  EXPECT_EQ(attributed.attributesAt(0).foregroundColor, cg::Color::blue());
}

}  // namespace
