/*
 * Checks the colour conversions, mainly at their edges: missing, empty or non-numeric parts,
 * values beyond 255, stray characters and pattern colours. Colours are compared component by
 * component within a tolerance, packed integers and texts exactly.
 */
#include "kvxUIColorPrivate.h"

#include <gtest/gtest.h>

#include "graphics/Image.h"

namespace {

// The tolerance absorbs float rounding, yet is far below one step of 1/255, about 0.0039.
void expectColor(const cg::Color& c, double r, double g, double b, double a) {
  EXPECT_NEAR(c.r, r, 1e-6);
  EXPECT_NEAR(c.g, g, 1e-6);
  EXPECT_NEAR(c.b, b, 1e-6);
  EXPECT_NEAR(c.a, a, 1e-6);
}

TEST(kvxUIColorPrivate, ColourTexts) {
  struct Case {
    std::optional<std::string_view> text;
    double r, g, b, a;
  };
  const Case cases[] = {
      {"255,0,0", 1, 0, 0, 1},
      {"0,0,0,0.5", 0, 0, 0, 0.5},
      {"128", 128 / 255.0, 1, 1, 1},
      {std::nullopt, 1, 1, 1, 1},
      {"", 0, 1, 1, 1},                    // one empty part: red 0
      {"10,20,30,abc", 10 / 255.0, 20 / 255.0, 30 / 255.0, 0},
      {" 12x, -3 ,300", 12 / 255.0, -3 / 255.0, 300 / 255.0, 1},  // not clamped
  };
  for (const auto& c : cases) {
    // Names the text under test, as a failure inside expectColor would point only at the helper.
    SCOPED_TRACE(c.text ? std::string(*c.text) : "nil");
    expectColor(colorWithKvxRGBStr(c.text), c.r, c.g, c.b, c.a);
  }
}

TEST(kvxUIColorPrivate, HexStrings) {
  struct Case {
    const char* text;
    std::optional<uint64_t> rgb;
  } cases[] = {{"#FF8000", 0xFF8000}, {"ff8000", 0xFF8000}, {"00ff00zz", 0x00FF00}, {"12", 0x12},
               {"#", std::nullopt},   {"xyz", std::nullopt}, {"", std::nullopt},    {" 12", std::nullopt}};
  for (const Case& c : cases) {
    auto color = colorWithHexString(c.text);
    // Presence must agree before either optional is read; an empty rgb marks a text that has to be
    // rejected.
    ASSERT_EQ(color.has_value(), c.rgb.has_value()) << c.text;
    if (color) expectColor(*color, ((*c.rgb >> 16) & 0xFF) / 255.0, ((*c.rgb >> 8) & 0xFF) / 255.0, (*c.rgb & 0xFF) / 255.0, 1);
  }
}

TEST(kvxUIColorPrivate, InverseColours) {
  // 255 - 55 leaves 200 for blue, and the fourth part is ignored: alpha is 1, not 0.2.
  expectColor(colorXORWithKvxRGBStr("255,0,55,0.2"), 0, 1, 200 / 255.0, 1);
  expectColor(colorXORWithKvxRGBStr("10"), 245 / 255.0, 0, 0, 1);
  expectColor(colorXORUIColor(cg::Color(0.25, 0.5, 1, 0.3)), 0.75, 0.5, 0, 0.3);
  auto pattern = cg::Color::withPatternImage(cg::Image::withColor(cg::Color::red()));
  EXPECT_EQ(colorXORUIColor(pattern), pattern);
}

TEST(kvxUIColorPrivate, PaletteCodes) {
  // The lowest level of each component is clamped to 0, never negative.
  expectColor(colorWithChar(0), 0, 0, 0, 1);
  // 0xE0 sets only the three red bits: 36 * 7 - 16 = 236.
  expectColor(colorWithChar(static_cast<int8_t>(0xE0)), 236 / 255.0, 0, 0, 1);
  expectColor(colorWithChar(static_cast<int8_t>(0x1C)), 0, 236 / 255.0, 0, 1);
  expectColor(colorWithChar(-1), 236 / 255.0, 236 / 255.0, 212 / 255.0, 1);
  // Level 1 in each component: 36 - 16 = 20 for red and green, 84 - 40 = 44 for blue.
  expectColor(colorWithChar(static_cast<int8_t>(0b00100101)), 20 / 255.0, 20 / 255.0, 44 / 255.0, 1);
}

TEST(kvxUIColorPrivate, PackedIntegersAndTextsBack) {
  // The bits above 23 are dropped, leaving 78ABCD.
  EXPECT_EQ(colorToRGBULong(colorWithRGBULong(0x12345678ABCDull)), 0x78ABCDu);
  EXPECT_EQ(colorToRGBULong(colorWithRGBULong(0xFF8001)), 0xFF8001u);
  EXPECT_EQ(colorToRGBStr(cg::Color::red()), "255,0,0");
  // 0.5 * 255 is 127.5, cut to 127; alpha does not appear in the text.
  EXPECT_EQ(colorToRGBStr(cg::Color(0.5, 0.5, 0.5, 0.1)), "127,127,127");
  auto pattern = cg::Color::withPatternImage(cg::Image::withColor(cg::Color::red()));
  EXPECT_EQ(colorToRGBULong(pattern), 0xFFFFFFu);
  EXPECT_EQ(colorToRGBStr(pattern), "");
  // Starting from 9 shows that the failing call overwrites all four outputs.
  double r = 9, g = 9, b = 9, a = 9;
  EXPECT_FALSE(getKvxRed(pattern, &r, &g, &b, &a));
  EXPECT_EQ(r + g + b, 0);
  EXPECT_EQ(a, 1);
  EXPECT_TRUE(getKvxRed(cg::Color(0.1, 0.2, 0.3, 0.4), &r, &g, &b, &a));
  EXPECT_DOUBLE_EQ(a, 0.4);
}

}  // namespace
