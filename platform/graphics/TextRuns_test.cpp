// Attributed text as the rich-text label builds on it: custom attribute values, replacing
// and inserting characters with their runs, line metrics, the character under a point, the
// rectangles of a range, attachments aligned to a font, and outside text laid out as written.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "Font.h"
#include "Geometry.h"
#include "Text.h"
#include "foundation/Text.h"

using namespace cg;

namespace {

int trCustom(const AttributedString& a, size_t i) {
  const std::any* v = a.customAttributeAt("k", i);
  return v ? std::any_cast<int>(*v) : -1;
}

}  // namespace

TEST(TextRuns, CustomValuesFollowTheirCharactersThroughReplacements) {
  struct Case {
    const char* name;
    size_t at, length;
    std::string with;
    std::string text;
    std::vector<int> values;  // the custom value of each UTF-16 unit, -1 for none
  };
  // "abcdef" with k = 1 over "bcd" and k = 2 over "f".
  const std::vector<Case> cases = {
      {"inside the run", 2, 1, "XY", "abXYdef", {-1, 1, -1, -1, 1, -1, 2}},
      {"insert at the start", 0, 0, "\n", "\nabcdef", {-1, -1, 1, 1, 1, -1, 2}},
      {"across the end of a run", 3, 2, "-", "abc-f", {-1, 1, 1, -1, 2}},
      {"the whole text", 0, 6, "Z", "Z", {-1}},
      {"past the end is clamped", 5, 9, "!", "abcde!", {-1, 1, 1, 1, -1, -1}},
      {"a surrogate pair", 1, 0, "\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80" "bcdef", {-1, -1, -1, 1, 1, 1, -1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedString a("abcdef");
    a.addCustomAttribute("k", 1, 1, 3);
    a.addCustomAttribute("k", 2, 5, 1);
    a.replaceCharacters(c.at, c.length, AttributedString(c.with));
    EXPECT_EQ(a.string(), c.text);
    ASSERT_EQ(a.length(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(trCustom(a, i), c.values[i]) << i;
  }
  // The new characters carry their own attributes only; later runs win per name.
  AttributedString a("abc");
  TextAttributes red;
  red.foregroundColor = Color::red();
  a.addAttributes(red, 0, 3);
  AttributedString x("X");
  x.addCustomAttribute("k", 7, 0, 1);
  a.replaceCharacters(1, 1, x);
  EXPECT_FALSE(a.attributesAt(1).foregroundColor);
  EXPECT_TRUE(a.attributesAt(2).foregroundColor);
  EXPECT_EQ(trCustom(a, 1), 7);
  a.addCustomAttribute("k", 8, 0, 3);
  EXPECT_EQ(trCustom(a, 1), 8);
  EXPECT_EQ(std::any_cast<int>(a.attributesAt(1).custom.at("k")), 8);
  // Substrings count UTF-16 units.
  AttributedString cjk("价格\xF0\x9F\x98\x80ok");
  EXPECT_EQ(cjk.substring(2, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(cjk.substring(4, 99), "ok");
  auto part = cjk.attributedSubstring(1, 3);
  EXPECT_EQ(part.string(), "格\xF0\x9F\x98\x80");
}

TEST(TextRuns, LineMetricsAndTheCharacterUnderAPoint) {
  Font f = Font::systemFont(15);
  AttributedString a("ab\ncdef");
  TextLayout l(a, f);
  auto lines = l.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].location, 0u);
  EXPECT_EQ(lines[1].location, 3u);
  EXPECT_EQ(lines[1].length, 4u);
  EXPECT_GT(lines[0].ascent, 0);
  EXPECT_GT(lines[0].descent, 0);
  EXPECT_NEAR(lines[0].width, sizeWithFont("ab", f).width, 0.5);
  EXPECT_GT(lines[1].origin.y, lines[0].origin.y);
  const Rect second = lines[1].rect();
  struct Case {
    const char* name;
    Point p;
    std::optional<size_t> index;
  };
  const double cw = sizeWithFont("c", f).width;
  const std::vector<Case> cases = {
      {"first character", {1, lines[0].origin.y - 2}, 0},
      {"second line, its first character", {cw / 2, second.midY()}, 3},
      {"second line, its last character", {second.maxX() - 1, second.midY()}, 6},
      {"beside the first line", {lines[0].width + 5, lines[0].origin.y - 2}, std::nullopt},
      {"below the last line", {1, second.maxY() + 5}, std::nullopt},
      {"left of the text", {-2, second.midY()}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(l.characterIndexAtPoint(c.p), c.index) << c.name;
  EXPECT_EQ(l.characterIndexInLine(1, 0), 3u);
  EXPECT_EQ(l.characterIndexInLine(1, 1000), 6u);  // clamped into the line
  EXPECT_FALSE(l.characterIndexInLine(2, 0));
  // A range over the line break gives one rectangle a line.
  auto rects = l.rectsForRange(1, 4);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[1].minX(), 0, 0.5);
  EXPECT_NEAR(rects[1].width(), sizeWithFont("cd", f).width, 0.5);
  EXPECT_NEAR(rects[1].minY(), second.minY(), 1e-6);
}

// Every boundary of a line from one layout: a piece's width is the distance of its ends, as
// the piece measures alone (CJK, digits, an emoji's two units).
TEST(TextRuns, CaretOffsetsGiveEveryPiecesWidthFromOneLayout) {
  Font f = Font::systemFont(14);
  const std::string text = "盘中人工智能方向快速拉升，2024年涨幅居前";
  TextLayout l(text, f);
  auto x = l.caretOffsets(0);
  const std::u16string units = u"盘中人工智能方向快速拉升，2024年涨幅居前";
  ASSERT_EQ(x.size(), units.size() + 1);
  EXPECT_EQ(x.front(), 0);
  EXPECT_NEAR(x.back(), l.size().width, 0.01);
  for (size_t i = 1; i < x.size(); ++i) EXPECT_GT(x[i], x[i - 1]) << i;
  for (size_t start : {size_t{0}, size_t{3}, size_t{12}})
    for (size_t end = start + 1; end <= units.size(); end += 4) {
      const std::string piece = ns::utf16ToUtf8(std::u16string_view(units).substr(start, end - start));
      EXPECT_NEAR(x[end] - x[start], sizeWithFont(piece, f).width, 0.01) << start << "-" << end;
    }
  // A pair of UTF-16 units: its inner boundary is where the pair starts.
  TextLayout emoji("a\U0001F600b", f);
  auto e = emoji.caretOffsets(0);
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[1], e[2]);
  EXPECT_GT(e[3], e[2]);
  // No such line.
  EXPECT_TRUE(l.caretOffsets(1).empty());
}

TEST(TextRuns, AttachmentsAlignToAFontAndSayWhereTheyLie) {
  Font sixteen = Font::systemFont(16);
  struct Case {
    TextVerticalAlignment a;
    double bottom;
  };
  const double middle = (sixteen.ascender() + sixteen.descender()) / 2;
  for (const Case& c : {Case{TextVerticalAlignment::Top, sixteen.ascender() - 23},
                        Case{TextVerticalAlignment::Center, middle - 11.5},
                        Case{TextVerticalAlignment::Bottom, sixteen.descender()}}) {
    Rect b = attachmentBoundsAlignedToFont({23, 23}, sixteen, c.a);
    EXPECT_NEAR(b.minY(), c.bottom, 1e-9);
    EXPECT_EQ(b.size, Size(23, 23));
  }
  auto att = std::make_shared<TextAttachment>();
  att->bounds = attachmentBoundsAlignedToFont({23, 23}, sixteen, TextVerticalAlignment::Center);
  att->content = std::string("a view");
  AttributedString a("ab");
  a.appendAttachment(att);
  a.append("c");
  TextLayout l(a, Font::systemFont(15));
  auto places = l.attachmentRects();
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].first, 2u);
  EXPECT_NEAR(places[0].second.minX(), sizeWithFont("ab", Font::systemFont(15)).width, 0.5);
  EXPECT_NEAR(places[0].second.height(), 23, 1e-9);
  // Centred on the font's middle, above the baseline by the bounds' bottom.
  const double baseline = l.lines()[0].origin.y;
  EXPECT_NEAR(places[0].second.maxY(), baseline - att->bounds.minY(), 1e-6);
  EXPECT_EQ(std::any_cast<std::string>(a.attachments()[0].second->content), "a view");
}

TEST(TextRuns, OutsideTextIsLaidOutAsWritten) {
  Font f = Font::systemFont(15);
  for (const std::string text : {"<b>x</b>", "&amp;", "<span foreground=\"red\">x</span>"}) {
    SCOPED_TRACE(text);
    AttributedString a(text);
    TextLayout l(a, f);
    auto lines = l.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].length, a.length());
    EXPECT_NEAR(l.size().width, sizeWithFont(text, f).width, 0.5);
    EXPECT_GT(l.size().width, sizeWithFont("x", f).width * 3);
  }
}

// Text typed key by key in one style keeps one run (a run a key made every layout and edit
// walk the whole text once per character); the styles and attachments typed among it keep
// their own places.
TEST(TextRuns, TypingJoinsRunsOfTheSameStyleAndKeepsTheOthersApart) {
  TextAttributes plain, red;
  plain.font = Font::systemFont(15);
  red.font = Font::systemFont(15);
  red.foregroundColor = Color(1, 0, 0, 1);
  AttributedString a;
  const std::vector<std::string> keys = {"今", "天", "a", "😀", "b"};
  for (int round = 0; round < 200; ++round)
    for (const auto& k : keys) a.replaceCharacters(a.length(), 0, AttributedString(k, plain));
  EXPECT_EQ(a.runs().size(), 1u);
  EXPECT_EQ(a.length(), 200u * 6);
  // In the middle: joined with the run it extends, or kept apart in another style.
  a.replaceCharacters(3, 0, AttributedString("中", plain));
  a.replaceCharacters(0, 0, AttributedString("红", red));
  auto pic = std::make_shared<TextAttachment>();
  pic->bounds = Rect(0, 0, 10, 10);
  AttributedString withPic;
  withPic.appendAttachment(pic);
  a.replaceCharacters(a.length(), 0, withPic);
  a.replaceCharacters(a.length(), 0, withPic);
  a.replaceCharacters(a.length(), 0, AttributedString("尾", plain));
  EXPECT_TRUE(a.attributesAt(0).foregroundColor.has_value());
  for (size_t i : {size_t(1), size_t(4), a.length() - 1})
    EXPECT_FALSE(a.attributesAt(i).foregroundColor.has_value()) << i;
  EXPECT_EQ(a.attachments().size(), 2u);
  EXPECT_LE(a.runs().size(), 6u);
  TextLayout typed(a, Font::systemFont(15));
  EXPECT_GT(typed.size().width, 0);
  EXPECT_EQ(a.substring(a.length() - 1, 1), "尾");
  EXPECT_EQ(a.substring(0, 1), "红");
}
