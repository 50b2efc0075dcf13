/*
 * Checks geometry, drawing, images and text through their results. Drawing goes into small bitmap
 * contexts whose pixels are read back, or whose recorded operations are compared with what was
 * asked for. Text sizes depend on the installed faces, so they are mostly compared with one
 * another rather than with fixed numbers. Files are written under the test home and read again. A
 * test that opens an image context has to close it, because the nesting test expects to start with
 * none open.
 */
#include "testing/kvx_test_images.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Context.h"
#include "Font.h"
#include "Geometry.h"
#include "Image.h"
#include "Text.h"
#include "kvx_testing.h"

using namespace cg;

TEST(Geometry, RectSemantics) {
  // With both sizes negative, (10, 10) is the max corner and the min corner is (10 - 4, 10 - 6) =
  // (6, 4). minX and maxY have to give the same edges without standardising first.
  Rect neg(10, 10, -4, -6);
  EXPECT_EQ(neg.standardized(), Rect(6, 4, 4, 6));
  EXPECT_DOUBLE_EQ(neg.minX(), 6);
  EXPECT_DOUBLE_EQ(neg.maxY(), 10);
  EXPECT_TRUE(Rect::null().isNull());
  EXPECT_TRUE(Rect::null().isEmpty());
  // Empty and null differ: a zero width is empty, but the rectangle keeps its place.
  EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
  EXPECT_FALSE(Rect(0, 0, 0, 5).isNull());
  // Negative insets enlarge; too large insets give null.
  EXPECT_EQ(Rect(10, 10, 20, 20).insetBy(-5, -2), Rect(5, 8, 30, 24));
  // 4 - 2 * 3 leaves a width of -2.
  EXPECT_TRUE(Rect(0, 0, 4, 4).insetBy(3, 0).isNull());
  EXPECT_EQ(Rect(0, 0, 4, 4).offsetBy(2, -1), Rect(2, -1, 4, 4));
  // The gap between the two is covered as well: x runs from 0 to 20 + 5 and y from 0 to 5 + 10.
  EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, 5, 5, 10)), Rect(0, 0, 25, 15));
  EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 1, 1)).isNull());
  // Touching edges: a zero-width intersection, not null, and no intersects().
  EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(10, 0, 5, 5)), Rect(10, 0, 0, 5));
  EXPECT_FALSE(Rect(0, 0, 10, 10).intersects(Rect(10, 0, 5, 5)));
  // The min edges are inside and the max edges outside, so cells laid side by side never both
  // claim a point.
  struct {
    Point p;
    bool in;
  } cases[] = {{{0, 0}, true}, {{9.99, 9.99}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.1, 5}, false}};
  for (auto& c : cases) EXPECT_EQ(Rect(0, 0, 10, 10).contains(c.p), c.in) << c.p.x << "," << c.p.y;
  // The inner rectangle ends at 2 + 8 = 10, on the max edge, and still counts as inside; one wider
  // by 1 ends at 11 and does not.
  EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Rect(2, 2, 8, 8)));
  EXPECT_FALSE(Rect(0, 0, 10, 10).contains(Rect(2, 2, 9, 8)));
  // Insets are given as top, left, bottom, right: the width is 100 - 10 - 20 = 70 and the height
  // 50 - 5 - 15 = 30.
  EXPECT_EQ(insetRect(Rect(0, 0, 100, 50), EdgeInsets{5, 10, 15, 20}), Rect(10, 5, 70, 30));
  EXPECT_EQ(Rect(0.5, 0.2, 10, 10).integral(), Rect(0, 0, 11, 11));
}

TEST(Geometry, AffineTransforms) {
  // The translation comes first: (1, 1) goes to (11, 21) and then to (22, 63). The other order
  // would give (12, 23).
  auto t = AffineTransform::translation(10, 20).concat(AffineTransform::scale(2, 3));
  Point p = t.apply(Point{1, 1});
  EXPECT_DOUBLE_EQ(p.x, 22);
  EXPECT_DOUBLE_EQ(p.y, 63);
  Point back = t.inverted().apply(p);
  // The inverse divides by the determinant, here 6, so the way back is exact only up to rounding.
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);
  // A quarter turn takes the x axis to the y axis. The cosine of M_PI / 2 is not exactly 0 in
  // doubles, hence the tolerance.
  auto r = AffineTransform::rotation(M_PI / 2).apply(Point{1, 0});
  EXPECT_NEAR(r.x, 0, 1e-12);
  EXPECT_NEAR(r.y, 1, 1e-12);
  // translated(): the translation happens first.
  auto s = AffineTransform::scale(2, 2).translated(5, 0);
  // 0 + 5 is doubled to 10; had the scale come first, the result would be 5.
  EXPECT_DOUBLE_EQ(s.apply(Point{0, 0}).x, 10);
  // The corners (1, 1) and (3, 3) go to (2, 2) and (6, 6), so the size doubles along with the
  // origin.
  EXPECT_EQ(AffineTransform::scale(2, 2).apply(Rect(1, 1, 2, 2)), Rect(2, 2, 4, 4));
}

TEST(Drawing, DashedLineHasGaps) {
  BitmapContext ctx({100, 10}, 1);
  ctx.setStrokeColor(Color::black());
  // A width of 2 centred on y 5 covers 4 to 6, so pixel row 5 is on the line and row 1 is well
  // clear of it.
  ctx.setLineWidth(2);
  ctx.setLineDash(0, {10, 5});
  // Without smoothing, the dash ends leave no partial alpha, and the checks can ask for exactly
  // 255 or 0.
  ctx.setShouldAntialias(false);
  ctx.moveToPoint(0, 5);
  ctx.addLineToPoint(100, 5);
  ctx.strokePath();
  // Dash on 0-10, off 10-15, on 15-25, ...
  EXPECT_EQ(ctx.pixelAt(5, 5).a, 255);
  EXPECT_EQ(ctx.pixelAt(12, 5).a, 0);
  EXPECT_EQ(ctx.pixelAt(20, 5).a, 255);
  // 27 lies in the second gap, 25 to 30, which shows that the pattern repeats.
  EXPECT_EQ(ctx.pixelAt(27, 5).a, 0);
  EXPECT_EQ(ctx.pixelAt(5, 1).a, 0);  // off the line
}

TEST(Drawing, RoundedCornerLeavesCornerClear) {
  BitmapContext ctx({40, 40}, 2);
  ctx.setFillColor(Color::red());
  ctx.addPath(Path::roundedRect(Rect(0, 0, 40, 40), 10));
  ctx.fillPath();
  // (0.5, 0.5) is about 13.4 from the corner arc's centre at (10, 10), beyond the radius of 10.
  EXPECT_EQ(ctx.pixelAtPoint(0.5, 0.5).a, 0);
  EXPECT_EQ(ctx.pixelAtPoint(39.5, 39.5).a, 0);
  EXPECT_EQ(ctx.pixelAtPoint(20, 20), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(ctx.pixelAtPoint(20, 0.5).a, 255);  // the edge between the corners is filled
  // Only the chosen corners are rounded.
  BitmapContext c2({40, 40}, 1);
  c2.setFillColor(Color::blue());
  c2.addPath(Path::roundedRect(Rect(0, 0, 40, 40), CornerTopLeft, {10, 10}));
  c2.fillPath();
  EXPECT_EQ(c2.pixelAt(0, 0).a, 0);
  EXPECT_EQ(c2.pixelAt(39, 0).a, 255);
  EXPECT_EQ(c2.pixelAt(0, 39).a, 255);
}

TEST(Drawing, LinearGradientEnds) {
  BitmapContext ctx({100, 10}, 1);
  // The line spans the full width, so the end colours fall at the first and last columns.
  ctx.drawLinearGradient(Gradient::make({Color::red(), Color::blue()}), {0, 0}, {100, 0},
                         DrawsBeforeStartLocation | DrawsAfterEndLocation);
  Pixel left = ctx.pixelAt(0, 5), right = ctx.pixelAt(99, 5), mid = ctx.pixelAt(50, 5);
  // Pixel centres lie half a pixel inside the ends, so the colours there are close to pure red and
  // blue but not exact.
  EXPECT_GT(left.r, 245);
  EXPECT_LT(left.b, 10);
  EXPECT_GT(right.b, 245);
  EXPECT_LT(right.r, 10);
  EXPECT_NEAR(mid.r, 127, 6);
  EXPECT_NEAR(mid.b, 127, 6);
  // Without the options nothing is painted beyond the ends.
  BitmapContext c2({100, 10}, 1);
  // The line runs from 20 to 80 here, so columns 10 and 90 lie outside it and 50 inside.
  c2.drawLinearGradient(Gradient::make({Color::red(), Color::blue()}), {20, 0}, {80, 0});
  EXPECT_EQ(c2.pixelAt(10, 5).a, 0);
  EXPECT_EQ(c2.pixelAt(90, 5).a, 0);
  EXPECT_EQ(c2.pixelAt(50, 5).a, 255);
}

TEST(Drawing, ClipAlphaAntialiasAndRecording) {
  BitmapContext ctx({20, 20}, 1);
  // Turned on before any drawing, since the fill and clip are looked up in the records below.
  ctx.setRecording(true);
  ctx.saveGState();
  ctx.clipToRect(Rect(0, 0, 10, 20));
  ctx.setAlpha(0.5);
  ctx.setFillColor(Color::black());
  ctx.fillRect(Rect(0, 0, 20, 20));
  ctx.restoreGState();
  // Half of 255 is 127.5, so either rounding passes.
  EXPECT_NEAR(ctx.pixelAt(5, 5).a, 128, 1);
  EXPECT_EQ(ctx.pixelAt(15, 5).a, 0);
  auto fills = ctx.recordsOf("fill");
  ASSERT_EQ(fills.size(), 1u);
  // The record holds the rectangle that was asked for, 20 wide, and not the 10 left by the clip.
  EXPECT_EQ(fills[0].bounds, Rect(0, 0, 20, 20));
  EXPECT_DOUBLE_EQ(fills[0].alpha, 0.5);
  EXPECT_EQ(ctx.recordsOf("clip").size(), 1u);
  // Restoring brings the alpha back.
  EXPECT_DOUBLE_EQ(ctx.alpha(), 1);
  // A diagonal without antialiasing has only opaque or clear pixels.
  BitmapContext c2({20, 20}, 1);
  c2.setShouldAntialias(false);
  c2.moveToPoint(0, 0);
  // The slope of 13 in 20 makes the line cross pixels partway, where smoothing would leave alphas
  // between 0 and 255.
  c2.addLineToPoint(20, 13);
  c2.strokePath();
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) {
      auto a = c2.pixelAt(x, y).a;
      EXPECT_TRUE(a == 0 || a == 255);
    }
}

TEST(Drawing, ArcDirectionsAndPathContains) {
  // Starting at the centre and closing after the arc makes a pie slice of one quarter.
  Path p;
  p.moveTo({50, 50});
  p.addArc({50, 50}, 40, 0, M_PI / 2, true);  // clockwise on screen: through the lower right
  p.close();
  // (70, 70) is about 28 from the centre, within the radius of 40. (30, 30) is just as far, but in
  // the opposite quarter.
  EXPECT_TRUE(p.contains({70, 70}));
  EXPECT_FALSE(p.contains({30, 30}));
  BitmapContext ctx({100, 100}, 1);
  ctx.setFillColor(Color::green());
  ctx.moveToPoint(50, 50);
  // The last argument is the opposite of the one given to Path::addArc above, though both draw the
  // same quarter. Making the two flags alike would break one of the checks.
  ctx.addArc(50, 50, 40, 0, M_PI / 2, false);  // the drawing-context form: same quarter
  ctx.closePath();
  ctx.fillPath();
  EXPECT_EQ(ctx.pixelAt(70, 70).a, 255);
  EXPECT_EQ(ctx.pixelAt(30, 30).a, 0);
}

TEST(Images, PngAndJpegRoundTripAndScale) {
  // 10 by 8 points at scale 2 are 20 by 16 pixels.
  BitmapContext ctx({10, 8}, 2);
  ctx.setFillColor(Color::red());
  ctx.fillRect(Rect(0, 0, 10, 8));
  auto img = ctx.makeImage();
  EXPECT_EQ(img->size(), (Size{10, 8}));
  EXPECT_EQ(img->pixelWidth(), 20);
  auto dir = kvx::testing::appHome();
  // The name carries @2x, the platform's mark for two pixels a point. Read back at scale 1, the
  // picture would measure 20 by 16 points instead of 10 by 8.
  auto png = (dir / "dot@2x.png").string();
  ASSERT_TRUE(img->writePNG(png));
  auto back = Image::fromFile(png);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->scale(), 2);
  EXPECT_EQ(back->size(), (Size{10, 8}));
  EXPECT_EQ(back->pixelAt(3, 3), (Pixel{255, 0, 0, 255}));
  auto jpg = Image::fromData(img->jpegData(0.9));
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->pixelWidth(), 20);
  // JPEG loses detail, so red is checked by bounds, where the PNG above has to match exactly.
  EXPECT_GT(jpg->pixelAt(5, 5).r, 240);
  EXPECT_LT(jpg->pixelAt(5, 5).g, 20);
  // Damaged input gives nothing, and no crash.
  auto bytes = img->pngData();
  bytes.resize(bytes.size() / 2);
  EXPECT_EQ(Image::fromData(bytes), nullptr);
  auto jbytes = img->jpegData(0.5);
  // 40 bytes cannot hold even one 64-entry quantisation table, so there is no picture to decode.
  jbytes.resize(40);
  EXPECT_EQ(Image::fromData(jbytes), nullptr);
  EXPECT_EQ(Image::fromData({1, 2, 3}), nullptr);
  EXPECT_EQ(Image::fromFile((dir / "missing.png").string()), nullptr);
}

// A file read again gives the picture decoded before while its bytes are the same; written
// again in place (at once, the same length), it gives its new picture.
TEST(Images, AFileReadAgainIsDecodedAgainOnlyWhenItsBytesChanged) {
  // Both pictures have the same size and a single flat colour, so colour alone tells which one was
  // read. The result is false when the file could not be written.
  auto write = [](const std::string& path, const Color& c) {
    BitmapContext ctx({6, 4}, 1);
    ctx.setFillColor(c);
    ctx.fillRect(Rect(0, 0, 6, 4));
    return ctx.makeImage()->writePNG(path);
  };
  const auto png = (kvx::testing::appHome() / "kept.png").string();
  ASSERT_TRUE(write(png, Color::red()));
  auto first = Image::fromFile(png);
  ASSERT_TRUE(first);
  // Compares pointers: the second read has to give the very same object, not an equal copy.
  EXPECT_EQ(Image::fromFile(png), first);
  // Written straight after the reads, when a check by file time and length alone could take the
  // file for unchanged.
  ASSERT_TRUE(write(png, Color::blue()));
  auto second = Image::fromFile(png);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->pixelAt(2, 2), (Pixel{0, 0, 255, 255}));
  // A picture already handed out keeps its pixels when its file changes.
  EXPECT_EQ(first->pixelAt(2, 2), (Pixel{255, 0, 0, 255}));
  std::filesystem::remove(png);
  // The picture kept from earlier reads must not stand in for a file that is gone.
  EXPECT_EQ(Image::fromFile(png), nullptr);
}

TEST(Images, StretchableKeepsCapsAndBlendModes) {
  // A 9x9 image: a 3-point blue border around a red middle.
  BitmapContext src({9, 9}, 1);
  src.setFillColor(Color::blue());
  src.fillRect(Rect(0, 0, 9, 9));
  src.setFillColor(Color::red());
  src.fillRect(Rect(3, 3, 3, 3));
  // Caps of 3 on every side leave the red 3 by 3 middle as the part that stretches.
  auto img = src.makeImage()->resizableImage({3, 3, 3, 3});
  BitmapContext ctx({60, 30}, 1);
  // The middle now runs from 3 to 57 across and 3 to 27 down. Plain scaling would make the border
  // 20 wide, and column 5 would be blue.
  ctx.drawImage(*img, Rect(0, 0, 60, 30));
  EXPECT_EQ(ctx.pixelAt(1, 15), (Pixel{0, 0, 255, 255}));   // left cap stays 3 wide
  EXPECT_EQ(ctx.pixelAt(5, 15), (Pixel{255, 0, 0, 255}));   // middle starts at 3
  EXPECT_EQ(ctx.pixelAt(55, 15), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(ctx.pixelAt(58, 15), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(ctx.pixelAt(30, 1), (Pixel{0, 0, 255, 255}));
  // Multiply: white under red stays red, and the image alpha applies.
  BitmapContext m({4, 4}, 1);
  m.setFillColor(Color::white());
  m.fillRect(Rect(0, 0, 4, 4));
  m.drawImage(*Image::withColor(Color::red()), Rect(0, 0, 4, 4), BlendMode::Multiply);
  EXPECT_EQ(m.pixelAt(1, 1), (Pixel{255, 0, 0, 255}));
  // The tile is 2 by 2, so green at (7, 7) shows that the pattern repeats beyond its first tile.
  auto pat = Image::withColor(Color::green(), {2, 2});
  BitmapContext pc({10, 10}, 1);
  pc.setFillColor(Color::withPatternImage(pat));
  pc.fillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(pc.pixelAt(7, 7), (Pixel{0, 255, 0, 255}));
}

TEST(Text, FontsMapToInstalledFaces) {
  // Both have the same size, so differences in the measures come from the weight.
  Font regular("HelveticaNeue", 15), bold("HelveticaNeue-Bold", 15);
  EXPECT_TRUE(bold.isBold());
  EXPECT_FALSE(regular.isBold());
  EXPECT_GT(regular.ascender(), 0);
  EXPECT_LT(regular.descender(), 0);
  // The descender is negative, so subtracting it adds the depth below the baseline.
  EXPECT_NEAR(regular.lineHeight(), regular.ascender() - regular.descender(), 1e-9);
  EXPECT_GT(regular.lineHeight(), 15);
  EXPECT_LT(regular.lineHeight(), 25);
  EXPECT_NEAR(Font("HelveticaNeue", 30).lineHeight(), 2 * regular.lineHeight(), 0.5);
  EXPECT_GT(sizeWithFont("Hello World", bold).width, sizeWithFont("Hello World", regular).width);
  // The sizes 14 and 15 differ, but the family list depends on the name alone.
  EXPECT_EQ(Font::systemFont(14).fontconfigFamilies(), regular.fontconfigFamilies());
}

TEST(Text, MeasuresRelateAcrossModes) {
  Font f("HelveticaNeue", 15);
  std::string text = "The quick brown fox jumps over the lazy dog again and again";
  Size one = sizeWithFont(text, f);
  EXPECT_GT(one.width, 200);
  EXPECT_NEAR(one.height, f.lineHeight(), 1.0);
  // A height of 1000 is ample, so the width is the limit that counts.
  Size boxed = sizeWithFont(text, f, {120, 1000}, LineBreakMode::WordWrap);
  EXPECT_LE(boxed.width, 120);
  int lines = static_cast<int>(std::lround(boxed.height / one.height));
  // The cast rounds down, which keeps the bound true when spaces at the breaks take no room.
  EXPECT_GE(lines, static_cast<int>(one.width / 120));
  // A box that holds two lines counts only whole lines.
  Size two = sizeWithFont(text, f, {120, one.height * 2.5}, LineBreakMode::WordWrap);
  // Two and a half lines of room must give the height of two whole ones.
  EXPECT_NEAR(two.height, 2 * one.height, 1.0);
  // Chinese wraps by characters: each line of a width-limited text is near the limit.
  std::string zh = "沪深两市今日开盘后震荡走高，创业板指数上涨百分之二，成交量明显放大";
  Size zhOne = sizeWithFont(zh, f);
  Size zhBox = sizeWithFont(zh, f, {100, 1000}, LineBreakMode::WordWrap);
  EXPECT_LE(zhBox.width, 100);
  // Characters are about 15 wide, so six fit and make 90. A line filled character by character
  // leaves less than one character's room.
  EXPECT_GT(zhBox.width, 85);
  EXPECT_GE(std::lround(zhBox.height / zhOne.height), std::lround(std::ceil(zhOne.width / 100)));
  // Truncation keeps one line within the width.
  for (auto m : {LineBreakMode::TruncateHead, LineBreakMode::TruncateMiddle, LineBreakMode::TruncateTail}) {
    // A new layout for each mode, so no setting carries over from the one before.
    TextLayout l(text, f);
    l.setWidth(100);
    l.setMaxLines(1);
    l.setLineBreakMode(m);
    EXPECT_LE(l.size().width, 100);
    EXPECT_EQ(l.lineCount(), 1);
    EXPECT_TRUE(l.isTruncated());
  }
  // Shrink to fit: the chosen size makes it fit, and not below the minimum.
  double s = shrinkFontSizeToFit(text, f, 200, 6);
  EXPECT_LT(s, 15);
  EXPECT_LE(sizeWithFont(text, f.withSize(s)).width, 200);
  // One point more must overflow, so the chosen size is not needlessly small.
  EXPECT_GT(sizeWithFont(text, f.withSize(s + 1)).width, 200);
  // The text is over 200 wide at 15 and so far over 50 at 10: the minimum is returned though the
  // text does not fit.
  EXPECT_DOUBLE_EQ(shrinkFontSizeToFit(text, f, 50, 10), 10);
  // Text that already fits keeps its size and is not enlarged.
  EXPECT_DOUBLE_EQ(shrinkFontSizeToFit("Hi", f, 200, 6), 15);
}

TEST(Text, AttributedRunsAndInvalidInput) {
  Font f("HelveticaNeue", 15);
  AttributedString a("价格 12.50 ▾");
  TextAttributes small;
  small.font = Font("HelveticaNeue", 9);
  small.baselineOffset = 2;
  // Changes just the last character, the arrow, which is one position although it takes three
  // bytes in UTF-8.
  a.addAttributes(small, a.length() - 1, 1);
  EXPECT_EQ(a.attributesAt(a.length() - 1).font->pointSize(), 9);
  // The font is unset outside the range, so the rest is measured with the font passed in.
  EXPECT_FALSE(a.attributesAt(0).font);
  Size plain = sizeWithFont(a.string(), f);
  Size attr = boundingSize(a, f, {0, 0});
  EXPECT_LT(attr.width, plain.width);
  // Invalid UTF-8 from outside is repaired, not fatal.
  std::string bad = "abc\xff\xfe";
  EXPECT_GT(sizeWithFont(bad, f).width, 0);
  BitmapContext ctx({200, 40}, 1);
  ctx.setRecording(true);
  drawText(ctx, "Hello", Point{10, 10}, f, Color::black());
  auto texts = ctx.recordsOf("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Hello");
  EXPECT_DOUBLE_EQ(texts[0].bounds.x(), 10);
  // Something dark was drawn inside the text box.
  int dark = 0;
  // The context starts clear, so alpha alone shows where glyphs were painted.
  for (int x = 10; x < 60; ++x)
    for (int y = 10; y < 30; ++y) dark += ctx.pixelAt(x, y).a > 128;
  EXPECT_GT(dark, 20);
}

// Emoji are drawn in their own colours (the colour emoji font), not as boxes in the text's
// colour: black text over white leaves coloured pixels.
TEST(Text, EmojiAreDrawnInColour) {
  Font f = Font::systemFont(30);
  BitmapContext ctx({120, 50}, 1, true);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 120, 50));
  drawText(ctx, "👍🎉", Point{5, 5}, f, Color::black());
  int coloured = 0;
  for (int x = 0; x < 120; ++x)
    for (int y = 0; y < 50; ++y) {
      const Pixel p = ctx.pixelAt(x, y);
      // The smoothed edges of black text on white are grey, with nearly equal channels; a
      // difference over 60 means real colour.
      coloured += std::abs(int(p.r) - int(p.b)) > 60 || std::abs(int(p.r) - int(p.g)) > 60;
    }
  EXPECT_GT(coloured, 50);
}

TEST(Text, AttachmentsTakeTheirPlaceAndDrawTheirPicture) {
  Font f("HelveticaNeue", 15);
  auto red = Image::withColor(Color(1, 0, 0), {25, 25});
  AttributedString a("ab");
  auto att = std::make_shared<TextAttachment>();
  att->image = red;
  // The y is measured from the baseline: -6 with height 25 puts 6 below it and 19 above.
  att->bounds = Rect(0, -6, 25, 25);
  att->accessibilityIdentifier = "3.gif";
  a.appendAttachment(att);
  a.append("cd");
  // The attachment stands in the string as U+FFFC. The literal is split because c and d are hex
  // digits and would be read as part of the last escape.
  EXPECT_EQ(a.string(), "ab\xEF\xBF\xBC" "cd");
  ASSERT_EQ(a.attachments().size(), 1u);
  EXPECT_EQ(a.attachments()[0].first, 2u);
  EXPECT_EQ(a.attachments()[0].second->accessibilityIdentifier, "3.gif");
  EXPECT_EQ(a.attributesAt(2).attachment, att);
  // Position 3 is already the c, so positions count characters and not the three bytes of U+FFFC.
  EXPECT_FALSE(a.attributesAt(3).attachment);
  // The place is as wide as the bounds, and as high as the picture reaches.
  AttributedString plain("abcd");
  Size with = boundingSize(a, f, {0, 0});
  Size without = boundingSize(plain, f, {0, 0});
  // The tolerance leaves room for rounding and for spacing between b and c that the picture
  // interrupts.
  EXPECT_NEAR(with.width - without.width, 25, 1.5);
  EXPECT_GE(with.height, 25 - 0.5);
  // The picture is drawn from 19 above the baseline to 6 below it.
  BitmapContext ctx({200, 60}, 1);
  TextLayout l(a, f);
  double baseline = l.baseline();
  l.draw(ctx, Point{0, 10}, Color::black());
  int redAtMiddle = 0;
  // Counts red along the baseline row, which crosses the whole width of the picture. The 10 is the
  // height at which the layout was drawn.
  for (int x = 0; x < 200; ++x) {
    Pixel p = ctx.pixelAt(x, static_cast<int>(10 + baseline));
    redAtMiddle += p.r > 200 && p.g < 50 && p.a > 200;
  }
  EXPECT_NEAR(redAtMiddle, 25, 2);
  // ab takes about half the width of abcd, so adding 12 lands near the middle of the 25 wide
  // picture. 4 below the baseline is still in it; 8 is past its lower edge at 6.
  EXPECT_GT(ctx.pixelAt(static_cast<int>(without.width / 2 + 12), static_cast<int>(10 + baseline + 4)).r, 200);
  EXPECT_EQ(ctx.pixelAt(static_cast<int>(without.width / 2 + 12), static_cast<int>(10 + baseline + 8)).a, 0);
}

TEST(Drawing, ImageContextsNest) {
  EXPECT_EQ(currentContext(), nullptr);
  beginImageContext({10, 10}, false, 1);
  Context* outer = currentContext();
  ASSERT_NE(outer, nullptr);
  outer->setFillColor(Color::red());
  outer->fillRect(Rect(0, 0, 10, 10));
  // Opened while the outer context is still current, at its own scale: 4 points at 2 give the 8
  // pixels checked below.
  beginImageContext({4, 4}, false, 2);
  // The picture has to be taken before endImageContext, which makes the outer context current
  // again.
  auto inner = imageFromCurrentImageContext();
  endImageContext();
  EXPECT_EQ(currentContext(), outer);
  auto img = imageFromCurrentImageContext();
  endImageContext();
  EXPECT_EQ(currentContext(), nullptr);
  EXPECT_EQ(inner->pixelWidth(), 8);
  EXPECT_EQ(img->pixelAt(5, 5), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(imageFromCurrentImageContext(), nullptr);
}

TEST(Images, AnimatedGifFramesAndDelays) {
  // The frames list palette indexes row by row, where the pixels below show 0 as red, 1 green, 2
  // blue and 3 white. Delays are in hundredths of a second, so 20 becomes 0.2.
  auto data = kvx::testing::makeGif(2, 2, {{0, 1, 2, 3}, {3, 3, 0, 0}}, {20, 50});
  auto img = Image::fromData(data);
  ASSERT_TRUE(img);
  ASSERT_EQ(img->frames().size(), 2u);
  EXPECT_EQ(img->frameDelays(), (std::vector<double>{0.2, 0.5}));
  EXPECT_DOUBLE_EQ(img->duration(), 0.7);
  EXPECT_EQ(img->frames()[0]->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img->frames()[0]->pixelAt(1, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(img->frames()[0]->pixelAt(0, 1), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(img->frames()[1]->pixelAt(0, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(img->frames()[1]->pixelAt(1, 1), (Pixel{255, 0, 0, 255}));
  // Cut short inside the second frame: the first frame is kept.
  auto cut = data;
  cut.resize(cut.size() - 8);
  auto part = Image::fromData(cut);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
  // 20 bytes leave 7 after the 13 of the header and screen descriptor, fewer than the 10 that
  // introduce an image, so no frame can be read.
  data.resize(20);
  EXPECT_EQ(Image::fromData(data), nullptr);
}
