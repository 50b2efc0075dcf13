// The measurement without a layout against the full pango layout: the same sizes and line
// counts to the pango unit wherever it answers, widths just at and beside each break, and
// the texts it must leave to the layout.
#include "TextMeasure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Font.h"
#include "Geometry.h"
#include "Text.h"

using namespace cg;

namespace {

struct Laid {
  Size size;
  int lines = 0;
  std::vector<TextLayout::Line> kept;
};

Laid tmLayout(const std::string& text, const Font& font, const detail::QuickRequest& q,
              LineBreakMode mode = LineBreakMode::WordWrap) {
  TextAttributes a;
  a.font = font;
  ParagraphStyle p;
  p.lineSpacing = q.lineSpacing;
  p.lineBreakMode = mode;
  TextLayout l(AttributedString(text, a, p), font);
  l.setWidth(q.width);
  l.setHeight(q.height);
  Laid out;
  out.size = l.size();
  out.lines = l.lineCount();
  out.kept = l.lines();
  return out;
}

// Compares where the quick path answers; true when it did.
bool tmSame(const std::string& text, const Font& font, const detail::QuickRequest& q,
            LineBreakMode mode = LineBreakMode::WordWrap) {
  auto quick = detail::quickMeasure(text, font, q);
  if (!quick) return false;
  const Laid laid = tmLayout(text, font, q, mode);
  EXPECT_EQ(quick->size.width, laid.size.width) << text << " at " << q.width;
  EXPECT_EQ(quick->size.height, laid.size.height) << text << " at " << q.width;
  EXPECT_EQ(quick->lines, laid.lines) << text << " at " << q.width;
  return true;
}

const std::vector<std::string>& tmTexts() {
  static const std::vector<std::string> texts = {
      // Chinese with its punctuation, quotes and brackets.
      "盘中半导体方向快速拉升，多只成分股涨幅居前。机构认为行业需求稳步增长，龙头公司有望率先受益。",
      "今日板块成交额较昨日明显放大，资金关注度提升。“龙头”公司（含科创板）发布公告：披露在手订单与产能规划！",
      "《证券时报》报道：北向资金连续加仓、【重磅】新能源产业链跟踪……景气度持续回升？",
      // Latin words, kerning pairs, punctuation.
      "The quick brown fox jumps over the lazy dog. AVATAR Tower, WAVE; \"Yo!\" said To.",
      "Hello, world: a fairly long English sentence that needs to wrap over several lines of text.",
      "Wrapping   with   several   spaces   between   words   and a tail   ",
      // Mixed scripts, digits and units.
      "上证指数收报3,245.67点，涨1.23%；成交额8,956亿元，较昨日增加12.5%。",
      "5G概念股午后拉升，AI应用方向走强，ETF份额增加2.3亿份，Apple与TSLA领涨。",
      "代码600519.SH、000001.SZ和300750的市盈率分别为32.5倍、5.6倍与28.9倍",
      "2024-06-28 14:30:00 成交 1,000 股 @ 12.34 元 (+0.56%)",
      // Pictographs, fullwidth forms and explicit newlines.
      "今天大涨😀🚀，继续持有🐂！ＡＢＣ１２３",
      "第一行\n第二行比较长一些，需要换行才能放得下这么多的文字内容\n\n最后一行",
      "ends with a newline\n",
      "中 a 中文 abc 中文",
      "  leading spaces before 中文",
      "日本語のテキストもカタカナとひらがなで書かれています。",
  };
  return texts;
}

}  // namespace

TEST(TextMeasure, AnswersAsTheLayoutAcrossWidthsAndFonts) {
  const std::vector<Font> fonts = {Font::systemFont(14), Font::systemFont(15), Font::boldSystemFont(17),
                                   Font("HelveticaNeue", 12), Font("PingFangSC-Regular", 16)};
  int answered = 0, asked = 0;
  for (const Font& font : fonts)
    for (const std::string& text : tmTexts())
      for (double width : {0.0, 40.0, 97.5, 120.0, 200.0, 333.3, 351.0}) {
        for (double spacing : {0.0, 6.0}) {
          detail::QuickRequest q;
          q.width = width;
          q.lineSpacing = spacing;
          ++asked;
          if (tmSame(text, font, q)) ++answered;
        }
      }
  // Most of the plain texts above are answered without a layout (each mixed text with
  // a space between faces is not).
  EXPECT_GT(answered, asked / 2);
}

TEST(TextMeasure, WidthsJustAtEachBreak) {
  const Font font = Font::systemFont(14);
  int answered = 0;
  for (const std::string& text : tmTexts()) {
    for (double width : {90.0, 180.0, 351.0}) {
      detail::QuickRequest q;
      q.width = width;
      const Laid laid = tmLayout(text, font, q);
      // Widths just enough for each line, and one pango unit less or more.
      for (const auto& line : laid.kept) {
        for (double d : {-1.0, 0.0, 1.0}) {
          detail::QuickRequest at;
          at.width = line.width + d / 1024.0;
          if (tmSame(text, font, at)) ++answered;
          at.width = line.width + d / 1024.0 + 14;  // about one more character
          if (tmSame(text, font, at)) ++answered;
        }
      }
    }
  }
  EXPECT_GT(answered, 100);
}

TEST(TextMeasure, LimitsAndModes) {
  const Font font = Font::systemFont(14);
  const std::string text = tmTexts()[0];
  // A height limit keeps only the whole lines within it, at least one.
  for (double height : {1.0, 20.0, 40.0, 41.0, 80.0}) {
    detail::QuickRequest q;
    q.width = 120;
    q.height = height;
    q.lineSpacing = 6;
    EXPECT_TRUE(tmSame(text, font, q)) << height;
  }
  // Cut under a truncating mode the last line is ellipsized: left to the layout.
  detail::QuickRequest cut;
  cut.width = 120;
  cut.height = 40;
  cut.truncating = true;
  EXPECT_FALSE(detail::quickMeasure(text, font, cut));
  cut.height = 0;
  EXPECT_TRUE(tmSame(text, font, cut, LineBreakMode::TruncateTail));
  // The public functions give the layout's answers either way.
  for (const std::string& t : tmTexts()) {
    TextLayout l(t, font);
    l.setWidth(200);
    EXPECT_EQ(lineCount(t, font, 200, LineBreakMode::WordWrap), l.lineCount()) << t;
    EXPECT_EQ(sizeWithFont(t, font, {200, 0}, LineBreakMode::WordWrap).height, l.size().height) << t;
    TextLayout one(t, font);
    EXPECT_EQ(sizeWithFont(t, font), one.size()) << t;
  }
}

TEST(TextMeasure, LeavesToTheLayoutWhatItCannotAnswer) {
  const Font font = Font::systemFont(15);
  struct Case {
    const char* name;
    std::string text;
    double width;
  };
  const std::vector<Case> cases = {
      {"Arabic", "مرحبا بالعالم", 200},
      {"Thai", "สวัสดีครับ", 200},
      {"Devanagari", "नमस्ते दुनिया", 200},
      {"combining accent", "cafe" "\xCC\x81", 200},
      {"emoji with a modifier", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 200},
      {"emoji sequence", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", 200},
      {"a tab", "a\tb", 200},
      {"a soft hyphen", "hyphen\xC2\xAD" "ation", 200},
      {"a word wider than the line", "Supercalifragilisticexpialidocious", 60},
      {"only spaces", "   ", 200},
      {"invalid UTF-8", "ab\xFF" "cd", 200},
  };
  for (const auto& c : cases) {
    detail::QuickRequest q;
    q.width = c.width;
    EXPECT_FALSE(detail::quickMeasure(c.text, font, q)) << c.name;
    // The public function still answers, through the layout.
    TextLayout l(c.text, font);
    l.setWidth(c.width);
    EXPECT_EQ(sizeWithFont(c.text, font, {c.width, 0}, LineBreakMode::WordWrap).height, l.size().height) << c.name;
  }
}

TEST(TextMeasure, RandomMixesAgreeWithTheLayout) {
  // Characters of every class the quick path takes, spaces and breaks among them.
  const std::vector<std::string> pool = {
      "中", "文", "股", "涨", "，", "。", "、", "：", "；", "！", "？", "“", "”", "‘", "’", "（", "）", "《", "》",
      "【", "】", "…", "—", "·", "a", "b", "T", "o", "V", "A", "W", "y", ".", ",", "-", "%", "$", "(", ")",
      "\"", "'", "/", "0", "1", "7", "9", "+", "ー", "の", "ア", "Ａ", "１", "é", "ß", " ", " ", "\n"};
  std::mt19937 rng(1234);
  const Font font = Font::systemFont(14);
  int answered = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int n = 1 + static_cast<int>(rng() % 60);
    for (int k = 0; k < n; ++k) text += pool[rng() % pool.size()];
    detail::QuickRequest q;
    q.width = 30 + rng() % 300;
    q.lineSpacing = (rng() % 2) ? 6 : 0;
    if (tmSame(text, font, q)) ++answered;
  }
  EXPECT_GT(answered, 1000);
}

TEST(TextMeasure, CaretOffsetsAsTheLayout) {
  const Font font = Font::systemFont(14);
  for (const std::string& text : tmTexts()) {
    if (text.find('\n') != std::string::npos || text.find("😀") != std::string::npos) {
      EXPECT_FALSE(caretOffsetsOnOneLine(text, font));
      continue;
    }
    auto quick = caretOffsetsOnOneLine(text, font);
    if (!quick) continue;
    TextLayout l(text, font);
    EXPECT_EQ(*quick, l.caretOffsets(0)) << text;
  }
  EXPECT_TRUE(caretOffsetsOnOneLine(tmTexts()[0], font));
  EXPECT_TRUE(caretOffsetsOnOneLine(tmTexts()[3], font));
  EXPECT_EQ(caretOffsetsOnOneLine("", font), std::vector<double>{0});
  EXPECT_FALSE(caretOffsetsOnOneLine("مرحبا", font));
}
