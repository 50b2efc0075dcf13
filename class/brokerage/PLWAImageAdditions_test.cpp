/*
 * Checks the picture makers by reading back sizes, scales, cap insets and single pixels, and the
 * snapshot with one view inside a window and one outside. The named backgrounds must be found by
 * cg::Image::named, or the cases marked as made fail.
 */
#include "PLWAImageAdditions.h"

#include <gtest/gtest.h>

#include "PLWATestSupport_test.h"
#include "graphics/Context.h"
#include "ui/Controls.h"

namespace {

TEST(PLWAImageAdditions, PictureMakers) {
  auto dot = PLWAImageWithColor(cg::Color::red());
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->size(), cg::Size(1, 1));
  EXPECT_DOUBLE_EQ(dot->scale(), 1);
  EXPECT_EQ(dot->pixelAt(0, 0), (cg::Pixel{255, 0, 0, 255}));
  auto half = PLWAImageWithColorAndSize(cg::Color(0, 0, 1, 0.5), {4, 3});
  ASSERT_TRUE(half);
  EXPECT_EQ(half->pixelWidth(), 4);
  EXPECT_EQ(half->pixelHeight(), 3);
  // Half of 255 is 127.5, so the tolerance of 1 takes either rounding; (3, 2) is the last pixel of
  // the 4 × 3 picture.
  EXPECT_NEAR(half->pixelAt(3, 2).a, 128, 1);  // not opaque
  auto solid = PLWAImageSolidColorImageWithSize({2, 5}, cg::Color::green());
  EXPECT_EQ(solid->size(), cg::Size(2, 5));
  EXPECT_FALSE(PLWAImageWithColorAndSize(cg::Color::red(), {0, 3}));

  // 2 and -1 lie just outside the two known types.
  struct Case {
    int64_t type;
    bool made;
  } inputs[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
  for (const auto& c : inputs) {
    auto image = PLWAImageInputImageWithType(c.type);
    EXPECT_EQ(static_cast<bool>(image), c.made) << c.type;
    if (!image) continue;
    EXPECT_TRUE(image->isResizable());
    EXPECT_EQ(image->capInsets(), (cg::EdgeInsets{0, 10, 3, 9})) << c.type;
  }
  // Catches both types giving the same picture, which the inset checks would not notice.
  EXPECT_NE(PLWAImageInputImageWithType(0)->pixelAt(0, 0), PLWAImageInputImageWithType(1)->pixelAt(0, 0));
  auto button = PLWAImageButtonImageWithName("plwa_func_news");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->capInsets(), (cg::EdgeInsets{0, 5, 0, 5}));
  EXPECT_FALSE(PLWAImageButtonImageWithName("no_such_picture"));
}

TEST(PLWAImageAdditions, ASnapshotOfAView) {
  plwatest::Screen screen;
  // The frame lies away from the origin, so a snapshot without the shift to its corner would miss
  // the card.
  auto card = ui::View::make(cg::Rect(30, 40, 20, 10));
  card->setBackgroundColor(cg::Color::white());
  auto mark = ui::View::make(cg::Rect(10, 0, 10, 10));
  mark->setBackgroundColor(cg::Color::red());
  card->addSubview(mark);
  screen.window->addSubview(card);
  auto shot = PLWAImageWithView(*card);
  ASSERT_TRUE(shot);
  EXPECT_DOUBLE_EQ(shot->scale(), 1);
  EXPECT_EQ(shot->size(), cg::Size(20, 10));
  // The mark covers x from 10 to 20, so x 2 shows the card's white and x 15 the red.
  EXPECT_EQ(shot->pixelAt(2, 5), (cg::Pixel{255, 255, 255, 255}));
  EXPECT_EQ(shot->pixelAt(15, 5), (cg::Pixel{255, 0, 0, 255}));
  // A view that is not on screen is drawn too.
  auto alone = ui::View::make(cg::Rect(0, 0, 3, 3));
  alone->setBackgroundColor(cg::Color::blue());
  EXPECT_EQ(PLWAImageWithView(*alone)->pixelAt(1, 1), (cg::Pixel{0, 0, 255, 255}));
}

}  // namespace
