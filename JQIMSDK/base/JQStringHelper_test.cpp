/*
 * Pins down the edge cases of JQStringHelper with small literal inputs, one test for each group of
 * methods. Many checks set regular-expression behaviour against literal behaviour, or an absent
 * argument against an empty one, since the helpers answer these differently. The tests share no
 * state and can run in any order.
 */
#include "JQStringHelper.h"

#include <gtest/gtest.h>

namespace {

using Parts = std::vector<std::string>;

TEST(JQStringHelper, TrimAndEmptiness) {
  // The explicit length keeps the NUL in the string; built from the literal alone it would stop
  // before it.
  EXPECT_EQ(JQStringHelper::stringWithTrim(ns::Value(std::string("  ab\0", 5))), "ab");
  EXPECT_EQ(JQStringHelper::stringWithTrim(ns::Value(std::string("\0 ab", 4))), " ab");
  EXPECT_EQ(JQStringHelper::stringWithTrim(ns::Value(5)), "5");
  EXPECT_TRUE(JQStringHelper::isEmpty(ns::Value()));
  EXPECT_TRUE(JQStringHelper::isEmpty(nullptr));
  EXPECT_TRUE(JQStringHelper::isEmpty(ns::Value(std::string("\0", 1))));
  EXPECT_TRUE(JQStringHelper::isEmpty(ns::Value(" \n")));
  // "0" counts as text: emptiness looks at characters, not at a numeric value.
  EXPECT_TRUE(JQStringHelper::isNotEmpty(ns::Value("0")));
}

TEST(JQStringHelper, RandomDigits) {
  std::string s = JQStringHelper::stringWithRandom(40);
  ASSERT_EQ(s.size(), 40u);
  for (char c : s) EXPECT_TRUE(c >= '0' && c <= '9');
  EXPECT_EQ(JQStringHelper::stringWithRandom(0), "");
}

TEST(JQStringHelper, SplitWithPatterns) {
  EXPECT_EQ(*JQStringHelper::string_splitWith("a|b|", "\\|"), (Parts{"a", "b", ""}));
  // An unescaped bar is an alternation of two empty patterns, so it matches with zero width at 0,
  // 1 and 2 and yields four pieces.
  EXPECT_EQ(*JQStringHelper::string_splitWith("ab", "|"), (Parts{"", "a", "b", ""}));
  // "." matches each of the three characters, leaving the four empty gaps around them.
  EXPECT_EQ(*JQStringHelper::string_splitWith("x.y", "."), (Parts{"", "", "", ""}));
  EXPECT_EQ(*JQStringHelper::string_splitWith("x.y", "\\."), (Parts{"x", "y"}));
  EXPECT_EQ(*JQStringHelper::string_splitWith("aXbxc", "x"), (Parts{"a", "b", "c"}));  // case-insensitive
  EXPECT_EQ(*JQStringHelper::string_splitWith("a(b(c", "("), (Parts{"a", "b", "c"}));  // literal fallback
  EXPECT_EQ(*JQStringHelper::string_splitWith("", "x"), (Parts{""}));
  // Absent text gives nullopt, while the empty text above gives one empty piece.
  EXPECT_FALSE(JQStringHelper::string_splitWith(std::nullopt, "x"));
}

TEST(JQStringHelper, SearchAndSubstrings) {
  EXPECT_EQ(JQStringHelper::string_indexOf("a.b", "."), 1);
  EXPECT_EQ(JQStringHelper::string_lastIndexOf("a.b", "."), 2);
  EXPECT_EQ(JQStringHelper::string_indexOf("a.b", ""), -1);
  EXPECT_EQ(JQStringHelper::string_lastIndexOf("a.b", "("), -1);
  // Each Chinese character is one UTF-16 unit but three UTF-8 bytes, so the answer is 2 and not 6.
  EXPECT_EQ(JQStringHelper::string_indexOf("中文a", "a"), 2);
  EXPECT_EQ(JQStringHelper::subStringWith_toIndex("hello", 1, 3), "el");
  EXPECT_EQ(JQStringHelper::subStringWith_toIndex("hello", 2, 2), "");
  // The text has five units, so an end of 6 is out of range and gives "" rather than the whole
  // text.
  EXPECT_EQ(JQStringHelper::subStringWith_toIndex("hello", 0, 6), "");
  EXPECT_EQ(JQStringHelper::subStringWith_count("hello", 3, 2), "lo");
  EXPECT_EQ(JQStringHelper::subStringWith_count("hello", 4, 2), "");
  EXPECT_TRUE(JQStringHelper::string_beginWith("hello", "he"));
  // An empty prefix does not count as a match, unlike with starts_with itself.
  EXPECT_FALSE(JQStringHelper::string_beginWith("hello", ""));
  EXPECT_TRUE(JQStringHelper::string_endWith("hello", "lo"));
  EXPECT_EQ(JQStringHelper::firstSubStringWith("a1b22c333", "\\d+"), "1");
  EXPECT_EQ(JQStringHelper::lastSubStringWith("a1b22c333", "\\d+"), "333");
  EXPECT_EQ(*JQStringHelper::subStringsWith("a1b22", "\\d+"), (Parts{"1", "22"}));
  EXPECT_FALSE(JQStringHelper::subStringsWith("abc", "\\d"));
}

TEST(JQStringHelper, Replace) {
  EXPECT_EQ(JQStringHelper::stringWithReplace("a1b2", "(\\d)", "<$1>"), "a<1>b<2>");
  // $1 puts the captured digit back into the replacement.
  EXPECT_EQ(JQStringHelper::stringWithReplace("A(b", "(", "["), "A[b");
  EXPECT_EQ(JQStringHelper::stringWithReplace(std::nullopt, "a", "b"), "");
  EXPECT_EQ(JQStringHelper::stringWithReplace("abc", std::nullopt, "b"), "abc");
  auto fn = [](const std::string& m, size_t i) { return m + std::to_string(i); };
  EXPECT_EQ(JQStringHelper::stringWithReplace("xaxa", "A", fn), "xa0xa1");
  // The same input as in the literal case above, but the function overload has no literal
  // fallback.
  EXPECT_EQ(JQStringHelper::stringWithReplace("A(b", "(", fn), "");
  EXPECT_EQ(JQStringHelper::stringWithReplace("abc", "z", fn), "abc");
}

TEST(JQStringHelper, UrlParameters) {
  ns::Dictionary p = JQStringHelper::getUrlParam("page?x=1&y&z=2");
  EXPECT_EQ(p, (ns::Dictionary{{"x", "1"}, {"y", ""}, {"z", "2"}}));
  // Without any "=" after the question mark there are no parameters, not even one with an empty
  // value.
  EXPECT_TRUE(JQStringHelper::getUrlParam("http://h/p?abc").empty());
  EXPECT_EQ(JQStringHelper::getUrlParam("a=b=c").get("a").text(), "b");
}

TEST(JQStringHelper, UrlEncoding) {
  EXPECT_EQ(JQStringHelper::encodeURL("a b/?:&=#-_.!;"), "a%20b/?:&=#-_.!;");
  EXPECT_EQ(JQStringHelper::encodeURL("$'()*+,@~%[]"), "%24%27%28%29%2A%2B%2C%40%7E%25%5B%5D");
  // One character becomes three escapes, one for each UTF-8 byte.
  EXPECT_EQ(JQStringHelper::encodeURL("中"), "%E4%B8%AD");
  EXPECT_EQ(JQStringHelper::decodeURL("%E4%B8%AD%20"), "中 ");
  // ZZ are not hex digits, so decoding fails as a whole instead of passing the text through.
  EXPECT_EQ(JQStringHelper::decodeURL("%ZZ"), std::nullopt);
  EXPECT_EQ(JQStringHelper::decodeURL(std::nullopt), "");
}

TEST(JQStringHelper, UnicodeEscapes) {
  // The space is escaped too, as anything but an ASCII letter or digit is; its code is 0x20.
  EXPECT_EQ(JQStringHelper::utfToUnicode("a b中"), "a\\u20b\\u4e2d");
  // The quotes come back unchanged although unicodeToUTF escapes them on the way to the reader.
  EXPECT_EQ(JQStringHelper::unicodeToUTF("\\u4e2d\\u6587 \"q\""), "中文 \"q\"");
  EXPECT_EQ(JQStringHelper::unicodeToUTF(JQStringHelper::utfToUnicode("x y:中")), "x y:中");
}

}  // namespace
