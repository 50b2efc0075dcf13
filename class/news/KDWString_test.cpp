// The text helpers: tests on the forms of missing values, trims, query splitting, number
// texts, the patterns, and measurement with the fixed constants.
#include "KDWString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NewsTestSupport_test.h"
#include "foundation/Text.h"
#include "graphics/Font.h"
#include "graphics/Text.h"

namespace {

// Expected answers of the four predicates for one text, in the order isEffective, isInvalid,
// isBlank, isValid. In the table below isInvalid is the opposite of isEffective in each row, but
// isValid is a separate test: "<null>" is both invalid and valid.
struct TextTestCase {
  const char* text;
  bool effective, invalid, blank, valid;
};

TEST(KDWString, TestsOnMissingAndBlankTexts) {
  // The forms of a missing value match exactly, without a trim: "(null)" is not effective, while
  // "(null) " with a trailing space is ordinary text. White space alone is effective yet blank,
  // and the ideographic space counts as white space too.
  const TextTestCase cases[] = {
      {"", false, true, true, false},          {"(null)", false, true, false, false},
      {"<null>", false, true, false, true},    {" ", true, false, true, false},
      {" \n\t\r ", true, false, true, false},  {"a", true, false, false, true},
      {"(null) ", true, false, false, true},   {"　", true, false, true, false},  // ideographic space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isEffective(c.text), c.effective);
    EXPECT_EQ(isInvalid(c.text), c.invalid);
    EXPECT_EQ(isBlank(c.text), c.blank);
    EXPECT_EQ(isValid(c.text), c.valid);
  }
  EXPECT_FALSE(isEffective(std::optional<std::string>()));
  EXPECT_FALSE(isEffective(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(isEffective(ns::Value()));
  // A value that holds a number is not effective, even though it is not null; of the values tried
  // here only non-empty texts and arrays are.
  EXPECT_FALSE(isEffective(ns::Value(5)));
  EXPECT_TRUE(isEffective(ns::Value("x")));
  EXPECT_FALSE(isEffective(ns::Value("<null>")));
  EXPECT_FALSE(isEffective(ns::Value(ns::Array{})));
  EXPECT_TRUE(isEffective(ns::Value(ns::Array{1})));
  EXPECT_TRUE(isEffective(ns::Array{1}));
  EXPECT_TRUE(isInvalid(ns::Array{}));
}

TEST(KDWString, ContainsAndCharacterClasses) {
  EXPECT_TRUE(containsString("abc", "b"));
  // An empty needle counts as not found, unlike std::string::find, which finds it at position 0.
  // The empty prefix below follows the same rule.
  EXPECT_FALSE(containsString("abc", ""));
  EXPECT_TRUE(isBeginsWith("http://x", "http"));
  EXPECT_FALSE(isBeginsWith("abc", ""));
  EXPECT_TRUE(isEndssWith("a.plist", ".plist"));
  // The suffix is longer than the text, so a start position computed as 2 - 4 in unsigned
  // arithmetic would wrap around; the answer must be a plain false.
  EXPECT_FALSE(isEndssWith("st", "list"));
  EXPECT_TRUE(isInThisarray("b", ns::Array{"a", 1, "b"}));
  // Elements match by type as well as by value: the text "1" is not the number 1.
  EXPECT_FALSE(isInThisarray("1", ns::Array{1}));

  struct Case {
    const char* text;
    bool letters, numbers, alnum, pureInt;
  };
  // The empty text passes the three character checks, as it has no character that breaks them, but
  // it is no integer. IsPureInt takes a sign and surrounding spaces, which containsOnlyNumbers
  // refuses, and needs at least one digit. The Arabic-Indic digits count only in the mixed check,
  // so the mixed check accepts more than the other two together.
  const Case cases[] = {
      {"", true, true, true, false},       {"abcXYZ", true, false, true, false}, {"资讯é", true, false, true, false},
      {"0123", false, true, true, true},   {"١٢", false, false, true, false},    {"a1", false, false, true, false},
      {"a b", false, false, false, false}, {" 12 ", false, false, false, true},  {"-7", false, false, false, true},
      {"1.5", false, false, false, false}, {"+", false, false, false, false},    {"12a", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(containsOnlyLetters(c.text), c.letters);
    EXPECT_EQ(containsOnlyNumbers(c.text), c.numbers);
    EXPECT_EQ(containsOnlyNumbersAndLetters(c.text), c.alnum);
    EXPECT_EQ(IsPureInt(c.text), c.pureInt);
  }
}

TEST(KDWString, EmailPhoneAndUrlPatterns) {
  struct Case {
    const char* text;
    bool email, phone, url;
  };
  // The rows sit on both sides of each limit. The last part of an email's host passes with three
  // or four letters and fails with one or six. Phone numbers pass with 7 or 10 digits, fail with 8
  // or 11, and fail when the first digit is 1. A URL needs a lower-case http or https scheme and a
  // dot after it, and a "?" or a space makes it fail.
  const Case cases[] = {
      {"a.b_c%d+e-f@mail-1.example.com", true, false, false},
      {"user@host.c", false, false, false},
      {"user@host.museum", false, false, false},
      {"user@host.info", true, false, false},
      {"@host.com", false, false, false},
      {"2345678", false, true, false},
      {"9876543210", false, true, false},
      {"1234567", false, false, false},
      {"23456789", false, false, false},
      {"23456789012", false, false, false},
      {"http://www.example.com/a_b-c|d", false, false, true},
      {"https://资讯.cn", false, false, true},
      {"http://localhost", false, false, false},
      {"http://", false, false, false},
      {"ftp://a.b", false, false, false},
      {"http://a.b/c?d=1", false, false, false},
      {"http://a b.c", false, false, false},
      {"HTTP://a.b", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isValidEmail(c.text), c.email);
    EXPECT_EQ(isVAlidPhoneNumber(c.text), c.phone);
    EXPECT_EQ(isValidUrl(c.text), c.url);
  }
}

// A backtracking pattern takes time far beyond the test's run on this text; the one-pass
// check gives the right answers.
TEST(KDWString, UrlCheckOnAMegabyteOfText) {
  // 1 << 20 is 1048576 characters without a dot. The first text below fails for its last character
  // and its missing dot, the second for the missing dot alone, and a single dot at the very end is
  // enough for the third.
  std::string body(1 << 20, 'a');
  EXPECT_FALSE(isValidUrl("http://" + body + "!"));
  EXPECT_FALSE(isValidUrl("http://" + body));
  EXPECT_TRUE(isValidUrl("http://" + body + "."));
  // Here a dot after each two letters gives a pattern a great many places to split. The refused
  // text differs from the accepted one only by its last space, so the whole text has to be read
  // before the answer is known.
  std::string dotted;
  dotted.reserve(1 << 20);
  while (dotted.size() < (1u << 20)) dotted += "ab.";
  EXPECT_FALSE(isValidUrl("https://" + dotted + " "));
  EXPECT_TRUE(isValidUrl("https://" + dotted));
}

TEST(KDWString, Transformations) {
  // Only the ends are trimmed here and the inner space stays; removeSpacesAndNewline on the next
  // line takes out white space everywhere.
  EXPECT_EQ(removeWhiteSpacesFromString("  a b \n"), "a b");
  EXPECT_EQ(removeSpacesAndNewline(" a b\r\nc \n"), "abc");
  EXPECT_EQ(countNumberOfWords("  one two\nthree\t "), 3);
  EXPECT_EQ(countNumberOfWords(""), 0);
  EXPECT_EQ(replaceCharcter("a-b-c", "-", "+"), "a+b+c");
  // The bounds are a start and an end that is not included, counted in characters and not in
  // bytes: 1 to 3 gives the second and third characters, though each takes three bytes in UTF-8.
  // An end before the start gives an empty text, and an end past the text is cut to its length.
  EXPECT_EQ(substringFrom("资讯新闻", 1, 3), "讯新");
  EXPECT_EQ(substringFrom("abc", 2, 1), "");
  EXPECT_EQ(substringFrom("abc", 1, 99), "bc");
  EXPECT_EQ(addString("ab", std::string("c")), "abc");
  EXPECT_EQ(addString("ab", std::nullopt), "ab");
  // Only the first match goes: "abcabc" without its first "bc" is "a" + "abc". Removing all of
  // them would give "aa".
  EXPECT_EQ(removeSubString("abcabc", "bc"), "aabc");
  EXPECT_EQ(removeSubString("abc", "x"), "abc");
  EXPECT_EQ(StringFromArray(ns::Array{"a", 1, 2.5}), "a 1 2.5");
  // Two separators in a row give an empty element between them, whereas countNumberOfWords counts
  // such a run as one gap.
  EXPECT_EQ(GetArray("a b  c"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(convertToData("资"), (ns::Data{0xE8, 0xB5, 0x84}));
  EXPECT_EQ(StringFromData(ns::Data{0xE8, 0xB5, 0x84}), "资");
  // The byte 0xFF occurs nowhere in UTF-8, so the whole conversion fails with no value instead of
  // keeping the readable "A" after it.
  EXPECT_EQ(StringFromData(ns::Data{0xFF, 0x41}), std::nullopt);
}

TEST(KDWString, QueryIntoDictionaries) {
  struct Case {
    const char* text;
    ns::Array expected;
  };
  // Each pair becomes a dictionary of its own, so order and repeated keys survive: "k" appears
  // twice in the fourth row. Reading starts after the last "?", as "x?y?k=v" gives the key "k" and
  // not "y?k". A piece without "=" is dropped, one with nothing after "=" keeps an empty value,
  // and a second "=" ends the value.
  const Case cases[] = {
      {"http://h/p?a=1&b=&c", {ns::Dictionary{{"a", "1"}}, ns::Dictionary{{"b", ""}}}},
      {"a=1&b=2", {ns::Dictionary{{"a", "1"}}, ns::Dictionary{{"b", "2"}}}},
      {"x?y?k=v", {ns::Dictionary{{"k", "v"}}}},
      {"?k=v=w&k=2", {ns::Dictionary{{"k", "v"}}, ns::Dictionary{{"k", "2"}}}},
      {"http://h/p?", {}},
      {"", {}},
      {"(null)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(separateToDictArray(c.text), c.expected);
  }
}

TEST(KDWString, MultiplyingTexts) {
  struct Case {
    const char* text;
    float factor;
    int64_t reserve;
    const char* expected;
  };
  // The third column is the number of decimals, from 0 to 6; the values outside that range, 7 and
  // -1, give six decimals. The last digit is rounded, so 1.23456 at three decimals is 1.235. Text
  // is read up to the first character that is no part of a number: "  3x" counts as 3 and gives
  // 6.0, and "abc" counts as 0.
  const Case cases[] = {
      {"1.5", 2, 0, "3"},          {"1.23456", 1, 1, "1.2"},  {"1.23456", 1, 2, "1.23"},
      {"1.23456", 1, 3, "1.235"},  {"0.1", 3, 4, "0.3000"},   {"2", 0.5f, 5, "1.00000"},
      {"1.25", 1, 6, "1.250000"},  {"1.25", 1, 7, "1.250000"}, {"1.25", 1, -1, "1.250000"},
      {"abc", 5, 2, "0.00"},       {"  3x", 2, 1, "6.0"},
      // Single precision: 16777217 is no float.
      {"16777217", 1, 0, "16777216"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Multiply(c.text, c.factor, c.reserve), c.expected);
  }
  // Without a third argument the result has two decimals; the percent form gives the same number
  // with "%" behind it.
  EXPECT_EQ(Multiply("0.0123", 100), "1.23");
  EXPECT_EQ(Multiply_Percent("0.0123", 100), "1.23%");
  EXPECT_EQ(Multiply_Percent("-0.5", 100), "-50.00%");
}

TEST(KDWString, HundredToOne) {
  // Only the rows worth 100 or -100 are divided by 100 and come back with six decimals. The value
  // decides and not the spelling, as "100.0" shows; the other texts return unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"100", "1.000000"}, {"-100", "-1.000000"}, {"99", "99"}, {"100.0", "1.000000"}, {"abc", "abc"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(HundredToOne(in), out) << in;
}

// Measurement: relations between sizes, as they depend on the installed fonts.
TEST(KDWString, MeasurementWithTheFixedConstants) {
  cg::Font f14 = cg::Font::systemFont(14);
  // The height of one short line is the yardstick for the checks below, which would prove little
  // if it were 0; hence the assertion that follows.
  const double one = getHeightWithFont("我", f14, 300);
  ASSERT_GT(one, 0);
  EXPECT_NEAR(getHeightWithFont("我们我们", f14, 300), one, 0.01);
  // Forty wide letters in a box of 60 points have to wrap, and must need more than three lines.
  EXPECT_GT(getHeightWithFont(std::string(40, 'W'), f14, 60), 3 * one);
  EXPECT_EQ(getHeightWithFont("", f14, 300), 0);
  const double w = getWidthtWithFont("资讯", f14, 23);
  EXPECT_GT(w, 0);
  EXPECT_NEAR(GetWidth_FontSize("资讯", 14), w, 0.01);
  EXPECT_NEAR(GetWidth_WithHeight("资讯", 23, 14), static_cast<float>(w), 0.01);
  // The widest box of all is one line.
  EXPECT_NEAR(getHeightWithFont("资讯资讯资讯", f14, kKDWUnlimited), one, 0.01);
  // The tolerance is 0.5 here and not 0.01, which leaves room for a small difference between one
  // run of four characters and two runs of two.
  EXPECT_NEAR(GetWidth_FontSize("资讯资讯", 14), 2 * w, 0.5);
  EXPECT_GT(GetTextHeight_Width("我", 300, 14), 0);
  EXPECT_GT(GetTextHeight_Width(std::string(60, 'W'), 100, 14, 5), GetTextHeight_Width(std::string(60, 'W'), 100, 14, 0));
}

TEST(KDWString, HeightWithLineSpacingAddsOneSpacingPerWholeLine) {
  const float width = 100;
  const float plain = GetHeight_WithWidth(std::string(60, 'W'), width, 14, 0);
  // The line height loses its fraction before the division, and the quotient loses its own below.
  // With a line of 16.7 and a plain height of 66.8, 66.8 / 16 is 4.175, so 4 lines are counted and
  // a spacing of 4 adds 16.
  const float line = std::trunc(static_cast<float>(getHeightWithFont("我", cg::Font::systemFont(14), width)));
  ASSERT_GT(line, 0);
  const float lines = std::trunc(plain / line);
  // The text must really wrap; with a single line the test could not tell spacing per line from
  // spacing added once.
  ASSERT_GE(lines, 3);
  EXPECT_FLOAT_EQ(GetHeight_WithWidth(std::string(60, 'W'), width, 14, 4), plain + lines * 4);
  EXPECT_FLOAT_EQ(GetHeight_WithWidth("", width, 14, 4), 0);
}

TEST(KDWString, CutToMaximumRows) {
  const double width = 100, font = 14, space = 2;
  const double line = GetTextHeight_Width("我们", width, font, space);
  const std::string text(60, 'W');  // several rows in 100 points
  const double whole = GetTextHeight_Width(text, width, font, space);
  const double wW = GetWidth_WithHeight("W", static_cast<float>(font + space), static_cast<float>(font));
  // A letter without width would never reach the box, and the loop below would not end.
  ASSERT_GT(wW, 0);
  // How many W fill a row: the first count whose width reaches the box.
  int64_t perRow = 1;
  // If a W were 13 points wide, eight would make 104 and stop the loop, so a full row holds seven
  // and a cut after two rows falls at index 14.
  while (GetWidth_WithHeight(std::string(static_cast<size_t>(perRow), 'W'), static_cast<float>(font + space),
                             static_cast<float>(font)) < width)
    ++perRow;
  --perRow;  // the characters of a full row

  struct Case {
    std::string text;
    double width;
    int32_t maxRow;
    // Three texts: the height within the row limit, the height of the whole text, and the index at
    // which the text is cut.
    std::vector<std::string> expected;
  };
  // Heights are compared as text, so the expected values need the same six decimals as the
  // results.
  auto f = [](double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%f", v);
    return std::string(b);
  };
  const Case cases[] = {
      // Fits: the whole height twice and the length.
      {"", width, 2, {f(0), f(0), "0"}},
      {"WW", width, 2, {f(GetTextHeight_Width("WW", width, font, space)), f(GetTextHeight_Width("WW", width, font, space)), "2"}},
      {text, width, 99, {f(whole), f(whole), "60"}},
      // Cut after two full rows.
      {text, width, 2, {f(2 * line), f(whole), std::to_string(2 * perRow)}},
      {text, width, 1, {f(line), f(whole), std::to_string(perRow)}},
      // A limit below 1 counts as 1 (it would loop for ever).
      {text, width, 0, {f(line), f(whole), std::to_string(perRow)}},
      {text, width, -3, {f(line), f(whole), std::to_string(perRow)}},
      // One character wider than the box: the rows fill at once at index 0.
      {"WWWW", wW / 2, 2, {f(2 * GetTextHeight_Width("我们", wW / 2, font, space)),
                           f(GetTextHeight_Width("WWWW", wW / 2, font, space)), "0"}},
      {"WWWW", wW / 2, 0, {f(GetTextHeight_Width("我们", wW / 2, font, space)),
                           f(GetTextHeight_Width("WWWW", wW / 2, font, space)), "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.maxRow));
    EXPECT_EQ(GetTextHeight_Width(c.text, c.width, font, space, c.maxRow), c.expected);
  }
  // Under 2 characters and not fitting (one row of one row allowed is no fit): index 0.
  const double cjk = GetTextHeight_Width("我", width, font, space);
  // One character is as high as the row measured with two, so the text is exactly one row high.
  // With one row allowed it still takes the path of a cut, and the index is 0 and not the length
  // 1.
  ASSERT_NEAR(cjk, line, 0.01);
  EXPECT_EQ(GetTextHeight_Width("我", width, font, space, 1), (std::vector<std::string>{f(line), f(cjk), "0"}));
}

// The cut index is the one of measuring each piece alone, whatever the text: CJK with
// digits and punctuation, kerning pairs, widths around the limit, an emoji (measured alone).
TEST(KDWString, CutIndicesAreThoseOfPiecesMeasuredAlone) {
  const double font = 14, space = 6;
  const float row = static_cast<float>(font + space);
  // A plain model of the cut. The piece from start to end grows by one unit until its width
  // reaches the box; then a row is full, end steps back by one and the next row starts there. If
  // the piece 0 to 8 is too wide, the next piece measured is 7 to 8. A piece that reaches the end
  // of the text is not measured, and the cut stays 0 when too few rows fill.
  auto reference = [&](const std::string& text, double width, int32_t rows) {
    // Indices count UTF-16 units, so an emoji takes two and a piece may end between its halves.
    const std::u16string u = ns::utf8ToUtf16(text);
    const auto n = static_cast<int64_t>(u.size());
    int64_t start = 0, end = 1, cut = 0;
    int32_t full = 0;
    for (;;) {
      const std::string piece = ns::utf16ToUtf8(std::u16string_view(u).substr(static_cast<size_t>(start),
                                                                               static_cast<size_t>(end - start)));
      if (GetWidth_WithHeight(piece, row, static_cast<float>(font)) >= width) {
        ++full;
        --end;
        start = end;
        if (full == rows) {
          cut = start;
          break;
        }
      }
      ++end;
      if (end >= n) break;
    }
    return std::to_string(cut);
  };
  const std::vector<std::string> texts = {
      "今日板块成交额较昨日明显放大，资金关注度提升。相关指数年内表现居前，估值仍处历史中枢附近。盘中人工智能方向快速拉升",
      "2024年第3季度营收同比增长12.5%，净利润1.2亿元，环比改善；机构评级“买入”，目标价45.32元，较现价有20%空间",
      "AVAVAVAV To Yo Te Wa LT AVAVAVAV WAVE TAVA Fy Pa AVAVAVAV To Yo Te Wa LT AVAVAVAV WAVE TAVA Fy Pa AVAVAVAV",
      "龙头公司ETF份额AI芯片Tesla订单饱满AVA资金抢筹龙头AVAVA龙头公司ETF份额AI芯片Tesla订单饱满AVA资金抢筹",
      "表情😀在文中😀测量😀每一段😀表情😀在文中😀测量😀每一段😀表情😀在文中😀测量😀每一段😀表情😀在文中",
  };
  for (const auto& text : texts)
    for (double width : {100.0, 200.0, 333.0, 343.5})
      for (int32_t rows : {1, 2, 3}) {
        SCOPED_TRACE(text.substr(0, 12) + " / " + std::to_string(width) + " / " + std::to_string(rows));
        const auto got = GetTextHeight_Width(text, width, font, space, rows);
        // A text with fewer rows than the limit returns its length as the index, which the
        // reference does not model, so such combinations are left out.
        if (GetTextHeight_Width(text, width, font, space) / GetTextHeight_Width("我们", width, font, space) < rows)
          continue;  // fits: no cut
        EXPECT_EQ(got[2], reference(text, width, rows));
      }
}

}  // namespace
