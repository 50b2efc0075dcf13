// Orientation tags: a re-tagged copy shares the pixels, its size is the shown one, and
// drawing turns (and mirrors) the stored pixels as each of the eight tags says.
#include "Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Context.h"

using namespace cg;

namespace {

// A 3 x 2 picture with a distinct colour in each pixel, stored rows:
//   A B C
//   D E F
const Color kA = Color::rgb255(255, 0, 0), kB = Color::rgb255(0, 255, 0), kC = Color::rgb255(0, 0, 255),
            kD = Color::rgb255(255, 255, 0), kE = Color::rgb255(0, 255, 255), kF = Color::rgb255(255, 0, 255);

ImagePtr sixPixels() {
  BitmapContext ctx(Size(3, 2), 1, true);
  const Color colours[2][3] = {{kA, kB, kC}, {kD, kE, kF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      ctx.setFillColor(colours[y][x]);
      ctx.fillRect(Rect(x, y, 1, 1));
    }
  return ctx.makeImage();
}

Pixel px(const Color& c) {
  return {static_cast<uint8_t>(c.r * 255 + 0.5), static_cast<uint8_t>(c.g * 255 + 0.5), static_cast<uint8_t>(c.b * 255 + 0.5),
          255};
}

// Drawing enlarged filters the edges a little: the middle of a shown pixel is near its colour.
::testing::AssertionResult Near(const char*, const char*, const Pixel& a, const Pixel& b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 40; };
  if (close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") is not near (" << int(b.r)
                                       << "," << int(b.g) << "," << int(b.b) << ")";
}

}  // namespace

TEST(ImageOrientation, RetaggingSharesThePixelsAndSwapsTheShownSides) {
  auto up = sixPixels();
  EXPECT_EQ(up->imageOrientation(), ImageOrientation::Up);
  auto right = up->withOrientation(ImageOrientation::Right);
  EXPECT_EQ(right->surface(), up->surface());
  EXPECT_EQ(right->imageOrientation(), ImageOrientation::Right);
  EXPECT_EQ(right->size(), Size(2, 3));
  EXPECT_EQ(right->pixelWidth(), 3);  // stored pixels
  EXPECT_EQ(right->pixelAt(0, 0), px(kA));
  auto down2x = up->withOrientation(ImageOrientation::Down, 2);
  EXPECT_EQ(down2x->size(), Size(1.5, 1));
  // Back to up: the original again.
  EXPECT_EQ(right->withOrientation(ImageOrientation::Up)->size(), Size(3, 2));
  EXPECT_EQ(static_cast<int>(ImageOrientation::RightMirrored), 7);
}

TEST(ImageOrientation, DrawingHonoursEachTag) {
  auto up = sixPixels();
  // The shown picture, row by row, for each tag.
  struct Case {
    ImageOrientation tag;
    int w, h;
    std::vector<std::vector<Color>> rows;
  } cases[] = {
      {ImageOrientation::Up, 3, 2, {{kA, kB, kC}, {kD, kE, kF}}},
      {ImageOrientation::UpMirrored, 3, 2, {{kC, kB, kA}, {kF, kE, kD}}},
      {ImageOrientation::Down, 3, 2, {{kF, kE, kD}, {kC, kB, kA}}},
      {ImageOrientation::DownMirrored, 3, 2, {{kD, kE, kF}, {kA, kB, kC}}},
      // A quarter turn clockwise: the left column, read bottom up, becomes the top row.
      {ImageOrientation::Right, 2, 3, {{kD, kA}, {kE, kB}, {kF, kC}}},
      {ImageOrientation::Left, 2, 3, {{kC, kF}, {kB, kE}, {kA, kD}}},
      {ImageOrientation::LeftMirrored, 2, 3, {{kA, kD}, {kB, kE}, {kC, kF}}},
      {ImageOrientation::RightMirrored, 2, 3, {{kF, kC}, {kE, kB}, {kD, kA}}},
  };
  for (const auto& c : cases) {
    auto tagged = up->withOrientation(c.tag);
    ASSERT_EQ(tagged->size(), Size(c.w, c.h)) << static_cast<int>(c.tag);
    // Drawn ten times as large, so each shown pixel is probed in its middle.
    BitmapContext ctx(Size(c.w * 10, c.h * 10), 1, true);
    ctx.drawImage(*tagged, Rect(0, 0, c.w * 10, c.h * 10));
    auto shot = ctx.makeImage();
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        EXPECT_PRED_FORMAT2(Near, shot->pixelAt(x * 10 + 5, y * 10 + 5), px(c.rows[y][x]))
            << "tag " << static_cast<int>(c.tag) << " at " << x << "," << y;
  }
}

TEST(ImageOrientation, ATaggedPictureDrawnOffTheOriginStaysInItsRectangle) {
  auto right = sixPixels()->withOrientation(ImageOrientation::Right);
  BitmapContext ctx(Size(60, 60), 1, true);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 60, 60));
  ctx.setRecording(true);
  ctx.drawImage(*right, Rect(20, 10, 20, 30));
  auto shot = ctx.makeImage();
  EXPECT_PRED_FORMAT2(Near, shot->pixelAt(25, 15), px(kD));
  EXPECT_PRED_FORMAT2(Near, shot->pixelAt(35, 35), px(kC));
  EXPECT_EQ(shot->pixelAt(15, 20), px(Color::white()));
  EXPECT_EQ(shot->pixelAt(45, 20), px(Color::white()));
  auto recs = ctx.recordsOf("image");
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].bounds, Rect(20, 10, 20, 30));
}

// A picture shown at its own size less than a filter's step (1/128 pixel) off whole pixels
// (a row laid out at 298.004) is laid at the whole pixels, as the filter's weights nearly make
// it; a step or a third of a pixel off, it is still resampled there. (The edges are the
// clip's, partly covered either way.)
TEST(ImageOffset, AHairOffWholePixelsIsACopyAndAThirdIsResampled) {
  BitmapContext checker(Size(6, 6), 1, true);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      checker.setFillColor((x + y) % 2 ? kA : kC);
      checker.fillRect(Rect(x, y, 1, 1));
    }
  auto picture = checker.makeImage();
  auto shown = [&](double dx, double dy) {
    BitmapContext ctx(Size(10, 10), 1, true);
    ctx.setFillColor(Color::white());
    ctx.fillRect(Rect(0, 0, 10, 10));
    ctx.drawImage(*picture, Rect(2 + dx, 2 + dy, 6, 6));
    return ctx.makeImage();
  };
  auto whole = shown(0, 0);
  ASSERT_EQ(whole->pixelAt(3, 3), px(kC));
  ASSERT_EQ(whole->pixelAt(4, 3), px(kA));
  const struct {
    double dx, dy;
    bool copy;
  } cases[] = {{0.003, 0, true},  {0, -0.003, true}, {-0.002, 0.002, true}, {0, 0.004, true},
               {0.0075, 0, true}, {0.01, 0, false},  {0.33, 0, false},      {0, 0.5, false}};
  for (const auto& c : cases) {
    auto got = shown(c.dx, c.dy);
    bool same = true;
    for (int y = 3; y < 7; ++y)
      for (int x = 3; x < 7; ++x) same = same && got->pixelAt(x, y) == whole->pixelAt(x, y);
    EXPECT_EQ(same, c.copy) << c.dx << ", " << c.dy;
  }
}

// A white mark on a clear ground, tinted: the mark takes the colour at its own coverage
// (opaque, half covered), the clear ground stays clear; the scale is kept.
TEST(ImageTint, TheMarkTakesTheColourAtItsOwnCoverage) {
  BitmapContext ctx(Size(3, 1), 2, false);
  ctx.setFillColor(Color::white(1));
  ctx.fillRect(Rect(0, 0, 1, 0.5));
  ctx.setFillColor(Color::white(1, 0.5));
  ctx.fillRect(Rect(1, 0, 1, 0.5));
  auto mark = ctx.makeImage();
  ASSERT_TRUE(mark);
  const Color grey = Color::rgb255(120, 120, 120);
  auto t = mark->tinted(grey);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->size(), mark->size());
  EXPECT_DOUBLE_EQ(t->scale(), mark->scale());
  Pixel full = t->pixelAt(0, 0), half = t->pixelAt(2, 0), clear = t->pixelAt(5, 1);
  EXPECT_EQ(full, (Pixel{120, 120, 120, 255}));
  EXPECT_NEAR(half.a, 128, 2);
  EXPECT_NEAR(half.r, 120, 3);
  EXPECT_EQ(clear.a, 0);
}

// A rectangle's pixels read at once are pixelAt's, row by row, clipped to the picture; one
// outside it or empty reads nothing. Half-covered pixels come out straight, as pixelAt's.
TEST(ImagePixels, ARectangleReadsAsPixelAtDoesClippedToThePicture) {
  auto six = sixPixels();
  const std::vector<Pixel> all = six->pixelsIn(0, 0, 3, 2);
  ASSERT_EQ(all.size(), 6u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(all[y * 3 + x], six->pixelAt(x, y)) << x << "," << y;
  EXPECT_EQ(six->pixelsIn(-5, 1, 2, 9), (std::vector<Pixel>{px(kD), px(kE)}));
  EXPECT_TRUE(six->pixelsIn(3, 0, 9, 2).empty());
  EXPECT_TRUE(six->pixelsIn(1, 1, 1, 2).empty());
  EXPECT_TRUE(six->pixelsIn(2, 1, 0, 0).empty());

  BitmapContext ctx(Size(2, 1), 1, false);
  ctx.setFillColor(Color::rgb255(200, 100, 50, 0.5));
  ctx.fillRect(Rect(0, 0, 1, 1));
  auto half = ctx.makeImage();
  EXPECT_EQ(half->pixelsIn(0, 0, 2, 1), (std::vector<Pixel>{half->pixelAt(0, 0), half->pixelAt(1, 0)}));
  EXPECT_NEAR(half->pixelAt(0, 0).r, 200, 2);
  EXPECT_EQ(half->pixelAt(1, 0).a, 0);
}
