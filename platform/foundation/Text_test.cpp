/*
 * Holds the text helpers to fixed results, from UTF-16 indexes, case mapping and trimming to
 * GB18030 and percent-coding. Many inputs sit on a border: half a surrogate pair, an empty needle
 * or separator, a character or an escape that is cut off. Both codings are also run in the two
 * directions, so that encoder and decoder are checked against each other.
 */
#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace {

std::string hex(std::string_view b) {
  static const char d[] = "0123456789abcdef";
  std::string out;
  // The unsigned loop variable matters: where char is signed, a byte such as 0xD6 would be
  // negative, and so would the index c >> 4.
  for (unsigned char c : b) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

TEST(Text, Utf16LengthsSubstringsAndRanges) {
  EXPECT_EQ(ns::utf16Length(""), 0u);
  EXPECT_EQ(ns::utf16Length("abc"), 3u);
  EXPECT_EQ(ns::utf16Length("行情"), 2u);
  EXPECT_EQ(ns::utf16Length("a😀b"), 4u);
  // The emoji fills units 1 and 2, b is unit 3 and 行 unit 4, so only two units are left from
  // location 3 in the next check.
  EXPECT_EQ(ns::utf16Substring("a😀b行", 1, 2), "😀");
  EXPECT_EQ(ns::utf16Substring("a😀b行", 3, 10), "b行");  // clamped
  EXPECT_EQ(ns::utf16Substring("abc", 5, 1), "");
  // The three expected bytes are U+FFFD in UTF-8.
  EXPECT_EQ(ns::utf16Substring("a😀", 1, 1), "\xEF\xBF\xBD");  // half a pair
  EXPECT_EQ(ns::substringFromIndex("行情数据", 2), "数据");
  EXPECT_EQ(ns::substringToIndex("行情数据", 2), "行情");
  // Units before the first match: a is 0, the emoji 1 and 2, b 3. The match fills 4 and 5, c is 6,
  // and so the last match starts at 7.
  EXPECT_EQ(ns::rangeOfString("a😀b&&c&&d", "&&"), (ns::Range{4, 2}));
  EXPECT_EQ(ns::rangeOfString("a😀b&&c&&d", "&&", ns::kBackwardsSearch), (ns::Range{7, 2}));
  EXPECT_EQ(ns::rangeOfString("Hello", "LL", ns::kCaseInsensitiveSearch), (ns::Range{2, 2}));
  EXPECT_FALSE(ns::rangeOfString("Hello", "LL").found());
  EXPECT_FALSE(ns::rangeOfString("Hello", "").found());
  EXPECT_TRUE(ns::rangeOfString("Hello", "he", ns::kAnchoredSearch | ns::kCaseInsensitiveSearch).found());
  EXPECT_FALSE(ns::rangeOfString("Hello", "lo", ns::kAnchoredSearch).found());
  EXPECT_EQ(ns::rangeOfString("Hello", "lo", ns::kAnchoredSearch | ns::kBackwardsSearch), (ns::Range{3, 2}));
  EXPECT_EQ(ns::utf16ToUtf8(ns::utf8ToUtf16("行😀")), "行😀");
  EXPECT_EQ(ns::utf8ToUtf16("a\xFF").size(), 2u);  // U+FFFD for the bad byte
  EXPECT_FALSE(ns::isValidUtf8("a\xC3"));
  EXPECT_TRUE(ns::isValidUtf8("é"));
}

TEST(Text, CaseMappingAndComparison) {
  EXPECT_EQ(ns::uppercaseString("action reqno ß é"), "ACTION REQNO SS É");
  // A text of ASCII alone is upper-cased as the same bytes beside a non-ASCII letter are.
  for (int c = 0; c < 0x80; ++c) {
    const std::string one(1, static_cast<char>(c));
    // The lone character takes the ASCII shortcut, while the added é sends the same character
    // through ICU. Equal results for all 128 values show that the two paths agree.
    EXPECT_EQ(ns::uppercaseString(one) + "É", ns::uppercaseString(one + "é")) << "byte " << c;
  }
  // The explicit length of 11 keeps the part behind the zero byte, which a plain literal would
  // lose.
  EXPECT_EQ(ns::uppercaseString(std::string_view("wang\0wei 12", 11)), std::string("WANG\0WEI 12", 11));
  // In the root locale İ becomes two code points, i and the combining dot U+0307.
  EXPECT_EQ(ns::lowercaseString("ÉCOLE İ"), "école i̇");
  EXPECT_EQ(ns::caseInsensitiveCompare("Reqno", "REQNO"), 0);
  EXPECT_EQ(ns::caseInsensitiveCompare("straße", "STRASSE"), 0);
  EXPECT_LT(ns::caseInsensitiveCompare("abc", "ABD"), 0);
  EXPECT_GT(ns::caseInsensitiveCompare("b", "A"), 0);
  EXPECT_TRUE(ns::equalsIgnoreCase("Équipe", "éQUIPE"));
  EXPECT_EQ(ns::compareText("a", "b"), -1);
  EXPECT_EQ(ns::compareText("B", "a"), -1);  // unit order: upper case first
  EXPECT_EQ(ns::compareText("x", "x"), 0);
}

TEST(Text, TrimSplitReplace) {
  // U+3000, the ideographic space, is a space separator and takes three bytes in UTF-8.
  EXPECT_EQ(ns::trimWhitespace(" \t\u3000 a b \t"), "a b");
  // The newlines are no blanks for trimWhitespace, so they also shield the spaces inside them.
  EXPECT_EQ(ns::trimWhitespace("\n a \n"), "\n a \n");
  EXPECT_EQ(ns::trimWhitespaceAndNewlines("\r\n\t a b \u2028\n"), "a b");
  EXPECT_EQ(ns::trimWhitespaceAndNewlines(" \n "), "");
  using V = std::vector<std::string>;
  EXPECT_EQ(ns::componentsSeparatedByString("fullscreen=1&&url=x", "&&"), (V{"fullscreen=1", "url=x"}));
  EXPECT_EQ(ns::componentsSeparatedByString("a||b|", "|"), (V{"a", "", "b", ""}));
  EXPECT_EQ(ns::componentsSeparatedByString("", "|"), (V{""}));
  EXPECT_EQ(ns::componentsSeparatedByString("abc", ""), (V{"abc"}));
  // The replacement contains the target, which would never end if inserted text were searched
  // again.
  EXPECT_EQ(ns::replaceOccurrences("a-b-c", "-", "+-"), "a+-b+-c");
  EXPECT_EQ(ns::replaceOccurrences("abc", "", "x"), "abc");
  EXPECT_TRUE(ns::containsString("行情数据", "数"));
  EXPECT_FALSE(ns::containsString("abc", ""));
}

TEST(Text, Gb18030RoundTrip) {
  struct Case {
    const char* utf8;
    const char* gbHex;
  };
  // The rows cover the encoded lengths of one byte (41 for A), two bytes (d6d0 for 中) and four
  // bytes (9439fc36 for the emoji).
  const Case cases[] = {{"中文", "d6d0cec4"}, {"行情A", "d0d0c7e941"}, {"€", "a2e3"}, {"😀", "9439fc36"},
                        {"ㄅ", "a8c5"}, {"", ""}};
  for (const auto& c : cases) {
    auto gb = ns::utf8ToGb18030(c.utf8);
    ASSERT_TRUE(gb) << c.utf8;
    EXPECT_EQ(hex(*gb), c.gbHex) << c.utf8;
    auto back = ns::gb18030ToUtf8(*gb);
    // Needed before the dereference below, which is undefined for an empty optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.utf8);
  }
  EXPECT_FALSE(ns::gb18030ToUtf8("\xD6"));          // cut in the middle of a character
  EXPECT_FALSE(ns::gb18030ToUtf8("\x81\x30\xFF"));  // broken four-byte form
  EXPECT_FALSE(ns::utf8ToGb18030("\xC3"));          // no UTF-8 to begin with
}

// Each row serves three functions: the text is encoded in both ways, and both results must decode
// to it again.
struct EncodeCase {
  const char* text;
  const char* query;
  const char* reserved;
};

TEST(Text, PercentEncodingTable) {
  const EncodeCase cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b", "a%20b"},
      {"k=v&x=y", "k=v&x=y", "k%3Dv%26x%3Dy"},
      {"/path?q#frag", "/path?q%23frag", "%2Fpath%3Fq%23frag"},
      {"+", "+", "%2B"},
      {"100%", "100%25", "100%25"},
      {"!$'()*,;:@", "!$'()*,;:@", "%21%24%27%28%29%2A%2C%3B%3A%40"},
      {"\"<>\\^`{|}[]", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      {"中", "%E4%B8%AD", "%E4%B8%AD"},
      {"é\n", "%C3%A9%0A", "%C3%A9%0A"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ns::percentEncodeQuery(c.text), c.query) << c.text;
    EXPECT_EQ(ns::percentEncodeReserved(c.text), c.reserved) << c.text;
    EXPECT_EQ(ns::percentDecode(c.reserved), c.text) << c.text;
    // Works for the "+" row because plusAsSpace is off by default; with it on, the unescaped plus
    // would come back as a blank.
    EXPECT_EQ(ns::percentDecode(c.query), c.text) << c.text;
  }
}

TEST(Text, PercentDecoding) {
  EXPECT_EQ(ns::percentDecode("a+b%20c"), "a+b c");
  EXPECT_EQ(ns::percentDecode("a+b%20c", true), "a b c");
  EXPECT_EQ(ns::percentDecode("%2B", true), "+");
  EXPECT_EQ(ns::percentDecode("%e4%b8%ad"), "中");
  EXPECT_EQ(ns::percentDecode("%"), std::nullopt);
  EXPECT_EQ(ns::percentDecode("%4"), std::nullopt);
  EXPECT_EQ(ns::percentDecode("%G1"), std::nullopt);
  EXPECT_EQ(ns::percentDecode("%FF"), std::nullopt);  // no UTF-8
  // Compares with a present but empty text, which differs from nullopt: empty input is a success.
  EXPECT_EQ(ns::percentDecode(""), "");
}

}  // namespace
