/*
 * Checks the theme from table entry to finished colour or picture, and the hexadecimal conversions
 * by themselves. Most lookup tests write small strings tables and one-colour pictures into a
 * plwatest::Bundle, then call the public lookup functions and compare the result. The last test
 * creates no such bundle and examines the shipped tables instead. The theme is shared between
 * tests and some of them change its style, so the ones that read the dark tables count on the
 * registered reset having put style 0 back.
 */
#include "PLWATheme.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PLWATestSupport_test.h"
#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "graphics/Context.h"

namespace {

// The tolerance absorbs the difference between float and double arithmetic: 51 / 255 is not
// exactly 0.2 in either type. The label says which case failed, since the failing line is the same
// for all of them.
void expectColor(const cg::Color& c, double r, double g, double b, double a, const std::string& what) {
  EXPECT_NEAR(c.r, r, 1e-6) << what;
  EXPECT_NEAR(c.g, g, 1e-6) << what;
  EXPECT_NEAR(c.b, b, 1e-6) << what;
  EXPECT_NEAR(c.a, a, 1e-6) << what;
}

// A picture of one colour under the name, so a lookup can tell which one it found.
void themePicture(const plwatest::Bundle& bundle, const std::string& name, const cg::Color& c) {
  cg::BitmapContext ctx({2, 2}, 1);
  ctx.setFillColor(c);
  ctx.fillRect(cg::Rect(0, 0, 2, 2));
  std::string path = (bundle.root() / "image" / (name + ".png")).string();
  // The folder has to exist before the PNG is written; calling this again for a second picture
  // does no harm.
  std::filesystem::create_directories(bundle.root() / "image");
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so the lookup that
  // follows may fail as well.
  ASSERT_TRUE(ctx.writePNG(path));
}

TEST(PLWATheme, ColourEntriesAndTypes) {
  plwatest::Bundle bundle;
  // Only the dark table is written, because the theme starts at style 0. Each entry takes a
  // different path through the parser: three, four, two and five parts, then numbers with blanks
  // and letters around them.
  bundle.strings("PLWABlackColor",
                 "\"PLWAColorTypeHeaderColor\" = \"255,0,0\";\n"
                 "\"PLWAColorTypeHeaderTitleColor\" = \"255,0,0,0.5\";\n"
                 "\"PLWAColorTypeBottomColor\" = \"10,20\";\n"
                 "\"PLWAColorTypeBgColor\" = \"0,255,0,0.5,9\";\n"
                 "\"PLWAToolBarNormalColor\" = \" 51x, ,abc\";\n"
                 "\"PLWAColorTypeMeLoginBtnColor\" = \"0,0,255\";\n");
  // In the lenient entry " 51x" reads as 51, and the blank and "abc" both read as 0. The type 27
  // equals PLWAColorTypeCount, the first number with no key.
  struct Case {
    uint32_t type;
    double r, g, b, a;
    const char* what;
  } cases[] = {
      {PLWAColorTypeHeaderColor, 1, 0, 0, 1, "three numbers"},
      {PLWAColorTypeHeaderTitleColor, 1, 0, 0, 0.5, "a fourth number is the alpha"},
      {PLWAColorTypeBottomColor, 1, 1, 1, 1, "two parts give white"},
      {PLWAColorTypeBgColor, 0, 1, 0, 1, "five parts keep alpha 1"},
      {PLWAToolBarNormalColor, 51 / 255.0, 0, 0, 1, "numbers read leniently"},
      {PLWAColorTypeMeLoginBtnColor, 0, 0, 1, 1, "the last type"},
      {PLWAColorTypeGoldColor, 1, 1, 1, 1, "a key missing from the table"},
      {27, 1, 1, 1, 1, "past the last type"},
      {1000, 1, 1, 1, 1, "far past the last type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const cg::Color got = PLWAThemeColorOfType(c.type);
    // Only red is cast to float, as 51 / 255 is the one expected value here that float cannot hold
    // exactly; 0, 0.5 and 1 are exact in both types.
    expectColor(got, static_cast<float>(c.r), c.g, c.b, c.a, c.what);
  }
}

TEST(PLWATheme, TheStyleChoosesTheTables) {
  plwatest::Bundle bundle;
  // Every table gives the same key a different colour channel and a different picture, so the
  // result alone shows which table was read.
  bundle.strings("PLWABlackColor", "\"PLWAColorTypeHQUPColor\" = \"1,0,0\";");
  bundle.strings("PLWAWhiteColor", "\"PLWAColorTypeHQUPColor\" = \"0,2,0\";");
  bundle.strings("PLWABlackImage", "\"PLWAImageTypeBack\" = \"dark_back\";");
  bundle.strings("PLWAWhiteImage", "\"PLWAImageTypeBack\" = \"white_back\";");
  // This is the bundle's default table, reached when the style is neither 0 nor 1 and the table
  // name is therefore empty.
  bundle.strings("Localizable", "\"PLWAColorTypeHQUPColor\" = \"0,0,3\";\n\"PLWAImageTypeBack\" = \"plain_back\";");
  themePicture(bundle, "dark_back", cg::Color::red());
  themePicture(bundle, "white_back", cg::Color::green());
  themePicture(bundle, "plain_back", cg::Color::blue());
  auto& theme = PLWATheme::defaultTheme();
  EXPECT_EQ(theme.themeStyle(), 0);  // dark until a brokerage screen loads
  EXPECT_EQ(theme.colorManager(), PLWAColorThemeManager::defaultColorManager());
  // The constructor sets the colour manager only.
  EXPECT_EQ(theme.ImageManager(), nullptr);
  struct Case {
    int32_t style;
    double r, g, b;
    cg::Pixel back;
  } cases[] = {
      {0, 1 / 255.0, 0, 0, {255, 0, 0, 255}},
      {1, 0, 2 / 255.0, 0, {0, 255, 0, 255}},
      {2, 0, 0, 3 / 255.0, {0, 0, 255, 255}},
      {-1, 0, 0, 3 / 255.0, {0, 0, 255, 255}},
  };
  for (const auto& c : cases) {
    // Both lookups are repeated after each change of style, so a result cached from the previous
    // round would show up as the wrong colour.
    theme.setThemeStyle(c.style);
    expectColor(PLWAThemeColorOfType(PLWAColorTypeHQUPColor), static_cast<float>(c.r), static_cast<float>(c.g),
                static_cast<float>(c.b), 1, "style " + std::to_string(c.style));
    auto back = PLWAThemeImageOfType(PLWAImageTypeBack);
    // Stops the test before a null image is dereferenced on the next line.
    ASSERT_TRUE(back) << c.style;
    EXPECT_EQ(back->pixelAt(0, 0), c.back) << c.style;
  }
}

TEST(PLWATheme, ImagesByType) {
  plwatest::Bundle bundle;
  bundle.strings("PLWABlackImage", "\"PLWAImageTypeSearch\" = \"find\";\n\"PLWAImageTypeMsg\" = \"\";");
  themePicture(bundle, "find", cg::Color::red());
  themePicture(bundle, "white_yjfk", cg::Color::green());
  // The picture is named like a key that the table above leaves out. The lookup returns that key,
  // and the key then finds this picture.
  themePicture(bundle, "PLWAImageTypeSetting", cg::Color::blue());
  struct Case {
    uint32_t type;
    // No value means that the lookup must give a null image.
    std::optional<cg::Pixel> pixel;
    const char* what;
  } cases[] = {
      {PLWAImageTypeSearch, cg::Pixel{255, 0, 0, 255}, "the named picture"},
      {PLWAImageTypeMsg, cg::Pixel{0, 255, 0, 255}, "an empty entry gives white_yjfk"},
      {PLWAImageTypeSetting, cg::Pixel{0, 0, 255, 255}, "a missing key names the picture like the key"},
      {PLWAImageTypeBack, std::nullopt, "a missing key without such a picture gives none"},
      {30, cg::Pixel{0, 255, 0, 255}, "past the last type"},
  };
  for (const auto& c : cases) {
    auto image = PLWAThemeImageOfType(c.type);
    if (!c.pixel) {
      EXPECT_FALSE(image) << c.what;
      // There is no pixel to compare when no image is expected.
      continue;
    }
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(image->pixelAt(1, 1), *c.pixel) << c.what;
  }
}

TEST(PLWATheme, HexadecimalText) {
  struct Case {
    const char* text;
    // Expected components, written as the byte over 255; the alpha is 1 in every case, rejected
    // texts included, because white is opaque.
    double r, g, b;
  } cases[] = {
      {"#1a2B3c", 0x1a / 255.0, 0x2b / 255.0, 0x3c / 255.0},
      {" \t#1a2b3c\n ", 0x1a / 255.0, 0x2b / 255.0, 0x3c / 255.0},
      {"1A2B3C", 0x1a / 255.0, 0x2b / 255.0, 0x3c / 255.0},
      {"#FFF", 1, 1, 1},
      {"0x1A2B3C", 1, 1, 1},
      {"#1A2B3C4D", 1, 1, 1},
      {"#1A2B", 1, 1, 1},
      {"", 1, 1, 1},
  };
  // The rejected texts fail on length: "#FFF" and "#1A2B" have at most five characters, "0x1A2B3C"
  // has eight, and "#1A2B3C4D" still has eight once "#" is gone.
  for (const auto& c : cases) {
    expectColor(PLWATheme::colorWithHexString(c.text), static_cast<float>(c.r), static_cast<float>(c.g),
                static_cast<float>(c.b), 1, c.text);
  }
  // Lower case with blanks around it is the same colour as upper case alone.
  EXPECT_EQ(PLWATheme::colorWithHexString(" #d4af37\n"), PLWATheme::colorWithHexString("D4AF37"));

  // Tells cutting from rounding: 127.5 is cut to 127, "7F", where rounding up would give "80".
  EXPECT_EQ(PLWATheme::hexRGBWithColor(cg::Color(1, 0.5, 0)), "#FF7F00");
  // Bytes below 16 show that each pair keeps its leading zero through the round trip.
  EXPECT_EQ(PLWATheme::hexRGBWithColor(PLWATheme::colorWithHexString("#0A0B0C")), "#0A0B0C");
  struct Hex {
    int32_t value;
    const char* text;
  } hex[] = {{0, "00"}, {9, "09"}, {171, "AB"}, {255, "FF"}};
  for (const auto& h : hex) EXPECT_EQ(PLWATheme::ToHex(h.value), h.text) << h.value;
  EXPECT_EQ(PLWATheme::orangeColor(), cg::Color::orange());
  EXPECT_EQ(PLWATheme::clearColor().a, 0);
}

// The shipped tables give every type a colour or a picture that exists, in both schemes.
TEST(PLWATheme, TheShippedTablesHaveEveryKey) {
  auto main = ns::Bundle::mainBundle();
  ASSERT_TRUE(main);
  for (const char* table : {"PLWABlackColor", "PLWAWhiteColor"}) {
    auto entries = main->stringsTable(table);
    ASSERT_TRUE(entries) << table;
    // The equal count, together with finding each key below, proves that the table has no entry
    // beyond the known types.
    EXPECT_EQ(entries->size(), PLWAColorTypeCount) << table;
    for (uint32_t t = 0; t < PLWAColorTypeCount; ++t) {
      const ns::Value* v = entries->find(PLWAColorTypeKey(t));
      ASSERT_TRUE(v) << table << " " << PLWAColorTypeKey(t);
      auto parts = ns::componentsSeparatedByString(v->text(), ",");
      // Stricter than the parser, which also accepts five parts but then ignores the alpha.
      EXPECT_TRUE(parts.size() == 3 || parts.size() == 4) << table << " " << v->text();
    }
  }
  for (const char* table : {"PLWABlackImage", "PLWAWhiteImage"}) {
    auto entries = main->stringsTable(table);
    ASSERT_TRUE(entries) << table;
    EXPECT_EQ(entries->size(), PLWAImageTypeCount) << table;
    for (uint32_t t = 0; t < PLWAImageTypeCount; ++t) {
      const ns::Value* v = entries->find(PLWAImageTypeKey(t));
      ASSERT_TRUE(v) << table << " " << PLWAImageTypeKey(t);
      // Loads the picture itself, so an entry that names a picture the bundle lacks fails here.
      EXPECT_TRUE(cg::Image::named(v->text())) << table << " " << v->text();
    }
  }
  // The image lookup falls back to this name, so the picture must exist whatever the tables say.
  EXPECT_TRUE(cg::Image::named("white_yjfk"));
  // The white scheme as the brokerage screens see it: a red header, dark main text.
  PLWATheme::defaultTheme().setThemeStyle(1);
  // Passes through the whole chain of style, table, parser and conversion; C8, 25 and 2C are 200,
  // 37 and 44.
  EXPECT_EQ(PLWATheme::hexRGBWithColor(PLWAThemeColorOfType(PLWAColorTypeHeaderColor)), "#C8252C");
  EXPECT_EQ(PLWATheme::hexRGBWithColor(PLWAThemeColorOfType(PLWAColorTypeMainFontColor)), "#333333");
  EXPECT_TRUE(PLWAThemeImageOfType(PLWAImageTypeTabBarTradeSelected));
}

}  // namespace
