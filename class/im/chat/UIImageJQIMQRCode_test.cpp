// QR code pictures: whole-pixel modules without smoothing at 200 and 300, the recoloured
// code on a transparent ground, the logo over the middle fifth, and every form read back
// to its text by zbarimg (zbar-tools) once set on a white card with a quiet zone.
#include "UIImageJQIMQRCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JQIMScreenBaseTestSupport_test.h"
#include "graphics/Context.h"
#include "kvx_test_process.h"
#include "kvx_testing.h"
#include "kvx_test_png.h"

namespace {

// 20 bytes: a version 2 code, 25 modules a side, at correction M.
constexpr const char* kText = "jqim:user:1234567890";

bool isBlack(const cg::Pixel& p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 255; }
bool isWhite(const cg::Pixel& p) { return p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255; }

cg::ImagePtr plain(const cg::Color& c, int side) {
  cg::BitmapContext ctx(cg::Size(side, side), 1, true);
  ctx.setFillColor(c);
  ctx.fillRect(cg::Rect(0, 0, side, side));
  return ctx.makeImage();
}

// The text zbarimg reads off the picture set on white with a margin; "" when it reads none.
std::string decoded(const cg::ImagePtr& code, const std::string& name) {
  const int w = code->pixelWidth(), margin = 40;
  cg::BitmapContext card(cg::Size(w + 2 * margin, w + 2 * margin), 1, true);
  card.setFillColor(cg::Color::white());
  card.fillRect(cg::Rect(0, 0, w + 2 * margin, w + 2 * margin));
  card.drawImage(*code, cg::Rect(margin, margin, w, w));
  const std::string file = (kvx::testing::appHome() / (name + ".png")).string();
  if (!card.writePNG(file)) return "";
  kvx::testing::ChildProcess zbar({"zbarimg", "--raw", "-q", file});
  return zbar.firstLine();
}

bool zbarimgThere() {
  kvx::testing::ChildProcess probe({"sh", "-c", "command -v zbarimg"});
  return !probe.firstLine().empty();
}

TEST(JQIMQRCodeTest, TheRawCodeHasAPixelAModuleWithItsFinderPatterns) {
  auto raw = qrByContent(kText);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->pixelWidth(), 25);
  EXPECT_EQ(raw->pixelHeight(), 25);
  EXPECT_EQ(raw->scale(), 1);
  // The three finder patterns: dark ring, light ring, dark centre.
  for (const auto& [x0, y0] : std::vector<std::pair<int, int>>{{0, 0}, {18, 0}, {0, 18}}) {
    EXPECT_TRUE(isBlack(raw->pixelAt(x0, y0))) << x0 << "," << y0;
    EXPECT_TRUE(isWhite(raw->pixelAt(x0 + 1, y0 + 1))) << x0 << "," << y0;
    EXPECT_TRUE(isBlack(raw->pixelAt(x0 + 3, y0 + 3))) << x0 << "," << y0;
  }
  // The light separators beside the top-left finder; the alignment pattern's dark centre.
  EXPECT_TRUE(isWhite(raw->pixelAt(7, 3)));
  EXPECT_TRUE(isWhite(raw->pixelAt(3, 7)));
  EXPECT_TRUE(isBlack(raw->pixelAt(18, 18)));
  EXPECT_TRUE(isWhite(raw->pixelAt(17, 17)));
  EXPECT_FALSE(qrByContent(""));
}

TEST(JQIMQRCodeTest, AtTwoHundredEachModuleIsASolidEightPixelSquare) {
  auto raw = qrByContent(kText);
  auto code = qrImageWithContent(kText, 200);
  ASSERT_TRUE(raw && code);
  ASSERT_EQ(code->pixelWidth(), 200);
  ASSERT_EQ(code->pixelHeight(), 200);
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const cg::Pixel p = code->pixelAt(x, y);
      // Unsmoothed: only black or white, and the module's own.
      wrong += !(isBlack(p) || isWhite(p)) || isBlack(p) != isBlack(raw->pixelAt(x / 8, y / 8));
    }
  EXPECT_EQ(wrong, 0);
}

TEST(JQIMQRCodeTest, SizesThatDoNotDivideStillGiveWholePixelModules) {
  struct Case {
    std::string text;
    double size;
    int pixels;
  };
  // 29 modules (version 3) at 200; 25 at 300; 25 at 100.5 (4 a module, 100 pixels).
  const Case cases[] = {{std::string(30, 'a'), 200, 200}, {kText, 300, 300}, {kText, 100.5, 100}};
  for (const auto& c : cases) {
    auto code = qrImageWithContent(c.text, c.size);
    ASSERT_TRUE(code) << c.size;
    EXPECT_EQ(code->pixelWidth(), c.pixels) << c.size;
    int grey = 0;
    for (int y = 0; y < code->pixelHeight(); ++y)
      for (int x = 0; x < code->pixelWidth(); ++x) grey += !(isBlack(code->pixelAt(x, y)) || isWhite(code->pixelAt(x, y)));
    EXPECT_EQ(grey, 0) << c.size;
  }
  EXPECT_EQ(qrByContent(std::string(30, 'a'))->pixelWidth(), 29);
  EXPECT_FALSE(qrImageWithContent(kText, 0));
}

TEST(JQIMQRCodeTest, RecolouredModulesSitOnATransparentGround) {
  auto raw = qrByContent(kText);
  struct Case {
    int r, g, b;
  };
  for (const Case c : {Case{0, 0, 0}, Case{200, 30, 40}}) {
    auto code = qrImageWithContent(kText, 200, c.r, c.g, c.b);
    ASSERT_TRUE(code);
    ASSERT_EQ(code->pixelWidth(), 200);
    int wrong = 0;
    for (int y = 0; y < 200; y += 3)
      for (int x = 0; x < 200; x += 3) {
        const cg::Pixel p = code->pixelAt(x, y);
        if (isBlack(raw->pixelAt(x / 8, y / 8)))
          wrong += !(p.a == 255 && p.r == c.r && p.g == c.g && p.b == c.b);
        else
          wrong += p.a != 0;
      }
    EXPECT_EQ(wrong, 0) << c.r;
  }
}

TEST(JQIMQRCodeTest, TheLogoCoversTheSquareFromEightyToOneHundredTwenty) {
  auto code = qrImageWithContent(kText, plain(cg::Color::red(), 64), 200, 0, 0, 0);
  ASSERT_TRUE(code);
  ASSERT_EQ(code->pixelWidth(), 200);
  auto isRed = [](const cg::Pixel& p) { return p.r == 255 && p.g == 0 && p.b == 0 && p.a == 255; };
  for (int i = 80; i < 120; i += 3) {
    EXPECT_TRUE(isRed(code->pixelAt(i, 80))) << i;
    EXPECT_TRUE(isRed(code->pixelAt(119, i))) << i;
  }
  for (int i = 82; i < 118; i += 5) {
    EXPECT_FALSE(isRed(code->pixelAt(79, i))) << i;
    EXPECT_FALSE(isRed(code->pixelAt(120, i))) << i;
    EXPECT_FALSE(isRed(code->pixelAt(i, 79))) << i;
    EXPECT_FALSE(isRed(code->pixelAt(i, 120))) << i;
  }
  // Outside the logo the code is the same whatever the logo (a code with a logo is made at
  // the highest correction); no logo: just the code.
  auto bare = qrImageWithContent(kText, 200, 0, 0, 0);
  auto otherLogo = qrImageWithContent(kText, plain(cg::Color::blue(), 64), 200, 0, 0, 0);
  ASSERT_TRUE(otherLogo);
  int differ = 0;
  for (int y = 0; y < 200; y += 3)
    for (int x = 0; x < 200; x += 3)
      if (x < 80 || x >= 120 || y < 80 || y >= 120) differ += code->pixelAt(x, y).a != otherLogo->pixelAt(x, y).a;
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(code->pixelAt(10, 10), bare->pixelAt(10, 10));
  auto none = qrImageWithContent(kText, nullptr, 200, 0, 0, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->pixelAt(100, 100).a, bare->pixelAt(100, 100).a);
}

TEST(JQIMQRCodeTest, TheThreeHundredFormFillsItsPicture) {
  auto raw = qrByContent(kText);
  auto code = qrImageByContent(kText);
  ASSERT_TRUE(code);
  ASSERT_EQ(code->pixelWidth(), 300);
  ASSERT_EQ(code->pixelHeight(), 300);
  int wrong = 0;
  for (int y = 0; y < 300; y += 2)
    for (int x = 0; x < 300; x += 2) wrong += isBlack(code->pixelAt(x, y)) != isBlack(raw->pixelAt(x / 12, y / 12));
  EXPECT_EQ(wrong, 0);
  // Upright: the finder patterns at the top left, top right and bottom left.
  EXPECT_TRUE(isBlack(code->pixelAt(2, 2)));
  EXPECT_TRUE(isBlack(code->pixelAt(297, 2)));
  EXPECT_TRUE(isBlack(code->pixelAt(2, 297)));
}

TEST(JQIMQRCodeTest, EachFormReadsBackToItsText) {
  if (!zbarimgThere()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  const std::string card = "jqim://user/zhang.san?from=card";
  auto withLogo = qrImageWithContent(card, plain(cg::Color::fromHSB(0.6, 0.6, 0.8), 40), 200, 0, 0, 0);
  ASSERT_TRUE(withLogo);
  if (auto pngFile = kvx::testing::pngPath("chat_qr_logo")) {
    cg::BitmapContext shown(cg::Size(240, 240), 1, true);
    shown.setFillColor(cg::Color::white());
    shown.fillRect(cg::Rect(0, 0, 240, 240));
    shown.drawImage(*withLogo, cg::Rect(20, 20, 200, 200));
    shown.writePNG(*pngFile);
  }
  struct Case {
    const char* name;
    cg::ImagePtr code;
    std::string text;
  };
  const Case cases[] = {
      {"raw", qrByContent(kText), kText},
      {"scaled", qrImageWithContent(kText, 200), kText},
      {"coloured", qrImageWithContent(card, 200, 30, 60, 140), card},
      {"logo", withLogo, card},
      {"logo300", qrImageWithContent(card, plain(cg::Color::gray(), 40), 300, 0, 0, 0), card},
      {"form300", qrImageByContent(card), card},
      // A short login name under a logo: the logo's fifth must not take it beyond repair.
      {"nameLogo200", qrImageWithContent("alice", plain(cg::Color::white(), 40), 200, 0, 0, 0), "alice"},
      {"nameLogo300", qrImageWithContent("alice", plain(cg::Color::gray(), 40), 300, 0, 0, 0), "alice"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.code) << c.name;
    // The one-pixel-a-module code is enlarged first: zbar wants more than a pixel a module.
    cg::ImagePtr readable = c.code;
    if (c.code->pixelWidth() < 100) {
      const int n = c.code->pixelWidth(), k = 8;
      cg::BitmapContext big(cg::Size(n * k, n * k), 1, true);
      big.setShouldAntialias(false);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          big.setFillColor(isBlack(c.code->pixelAt(x, y)) ? cg::Color::black() : cg::Color::white());
          big.fillRect(cg::Rect(x * k, y * k, k, k));
        }
      readable = big.makeImage();
    }
    EXPECT_EQ(decoded(readable, std::string("qr_") + c.name), c.text) << c.name;
  }
}

}  // namespace
