/*
 * Checks the picture operations by size and by single pixels of small generated images. Tests that
 * depend on the screen set the device facts themselves, so the numbers do not depend on the
 * machine.
 */
#include "JQIMImageHelper.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "dispatch/Queue.h"
#include "graphics/Context.h"
#include "kits/Photos.h"
#include "ui/View.h"

namespace {

TEST(JQIMImageHelper, ScalingKeepsTheAspect) {
  auto img = cg::Image::withColor(cg::Color::red(), {1000, 500});
  auto s = JQIMImageHelper::compressImage(img, 200);
  EXPECT_EQ(s->size().width, 200);
  EXPECT_EQ(s->size().height, 100);
  JQIMImageHelper helper;
  auto jpeg = helper.imageCompressForWidth(img, 200);
  ASSERT_GT(jpeg.size(), 2u);
  // A JPEG stream begins with the byte FF; the size assertion before it keeps the index valid.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(cg::Image::fromData(std::vector<uint8_t>(jpeg.begin(), jpeg.end()))->pixelWidth(), 200);
}

TEST(JQIMImageHelper, LimitToTheScreenTestsTheHeight) {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
  auto tall = cg::Image::withColor(cg::Color::red(), {100, 1400});
  // 1400 exceeds 667 * 2 = 1334, so the width becomes 375 * 2 + 200 = 950. At exactly 1334 the
  // very same image object comes back.
  EXPECT_EQ(JQIMImageHelper::compressImage(tall)->size().width, 950);
  auto fits = cg::Image::withColor(cg::Color::red(), {100, 1334});
  EXPECT_EQ(JQIMImageHelper::compressImage(fits), fits);
}

TEST(JQIMImageHelper, TintFillsTheShape) {
  cg::BitmapContext ctx({4, 4}, 1, false);
  ctx.setFillColor(cg::Color::red());
  ctx.fillRect({{0, 0}, {2, 4}});  // left half only
  auto shape = ctx.makeImage();
  auto tinted = JQIMImageHelper::imageMaskedWithColor(cg::Color::blue(), shape);
  // Columns 0 and 1 were filled, 2 and 3 left transparent: one sample lies inside the shape, one
  // outside.
  auto in = tinted->pixelAt(0, 1), out = tinted->pixelAt(3, 1);
  EXPECT_EQ(in.b, 255);
  EXPECT_EQ(in.r, 0);
  EXPECT_EQ(in.a, 255);
  EXPECT_EQ(out.a, 0);
  EXPECT_EQ(JQIMImageHelper::imageMaskedWithColor(std::nullopt, shape), shape);
}

TEST(JQIMImageHelper, ScreenshotOfABand) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenScale = 1; });
  auto map = std::make_shared<ui::View>(cg::Rect{0, 0, 100, 100});
  map->setBackgroundColor(cg::Color::white());
  auto mark = std::make_shared<ui::View>(cg::Rect{0, 40, 100, 10});
  mark->setBackgroundColor(cg::Color::red());
  map->addSubview(mark);
  // The mark covers map rows 40 to 49, which are band rows 20 to 29. White also has red 255, so
  // the green value is what tells mark from map.
  auto band = JQIMImageHelper::screenshotWithRect({0, 20, 100, 40}, map);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->pixelHeight(), 40);
  EXPECT_EQ(band->pixelAt(50, 25).r, 255);
  EXPECT_EQ(band->pixelAt(50, 25).g, 0);
  EXPECT_EQ(band->pixelAt(50, 5).g, 255);  // white above the mark
  EXPECT_FALSE(JQIMImageHelper::screenshotWithRect({0, 0, 1, 1}, nullptr));
}

TEST(JQIMImageHelper, VideoThumbnailIsAlways240By320) {
  kits::MediaAsset::setFrameForTesting("/v.mp4", cg::Image::withColor(cg::Color::green(), {64, 36}));
  cg::ImagePtr thumb, empty;
  JQIMImageHelper::captureVideoImage("/v.mp4", [&](cg::ImagePtr i) { thumb = i; });
  JQIMImageHelper::captureVideoImage("/none.mp4", [&](cg::ImagePtr i) { empty = i; });
  // Both results must be non-null to end the wait, so a missing video has to deliver a blank
  // picture and not null.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return thumb && empty; }, std::chrono::seconds(5)));
  EXPECT_EQ(thumb->size().width, 240);
  EXPECT_EQ(thumb->size().height, 320);
  // Kept in proportion, 64 x 36 would be just 135 high at width 240; green at row 300 shows the
  // stretching.
  EXPECT_EQ(thumb->pixelAt(120, 300).g, 255);
  EXPECT_EQ(empty->size().height, 320);
  EXPECT_EQ(empty->pixelAt(120, 160).a, 0);
}

}  // namespace
