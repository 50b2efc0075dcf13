// The coloured bar view and layer of the money-flow bars: colours by direction, empty frames
// ignored, and animations from what is on screen.
#include "kvxTrendBarView.h"

#include <gtest/gtest.h>

#include "kvxQuoteViewsTestSupport_test.h"

using namespace qvtest;

namespace {

cg::Pixel barPixel(ui::View& v, double x, double y) {
  auto bmp = v.renderToBitmap(1);
  return bmp->pixelAtPoint(x, y);
}

void expectNear(const cg::Pixel& p, int r, int g, int b) {
  EXPECT_NEAR(p.r, r, 12);
  EXPECT_NEAR(p.g, g, 12);
  EXPECT_NEAR(p.b, b, 12);
}

}  // namespace

TEST(kvxTrendBarView, ColoursFollowTheDirectionWhenTheFrameIsSet) {
  uitest::Screen screen;
  struct Case {
    int64_t direction;
    int top[3], bottom[3];
  } cases[] = {{1, {229, 36, 8}, {255, 175, 125}},
               {2, {229, 36, 8}, {255, 175, 125}},
               {0, {0, 173, 201}, {0, 97, 167}},
               {-1, {0, 173, 201}, {0, 97, 167}}};
  for (const auto& c : cases) {
    auto bar = std::make_shared<kvxTrendBarView>();
    bar->setNDirection(c.direction);
    bar->setFrame(cg::Rect(10, 10, 20, 100));
    screen.window->addSubview(bar);
    auto cols = bar->gradientLayer()->colors;
    ASSERT_EQ(cols.size(), 2u);
    // The first colour at the top, the second at the bottom.
    expectNear(barPixel(*bar, 10, 0.5), c.top[0], c.top[1], c.top[2]);
    expectNear(barPixel(*bar, 10, 99.5), c.bottom[0], c.bottom[1], c.bottom[2]);
    bar->removeFromSuperview();
  }
}

TEST(kvxTrendBarView, EmptyFramesChangeNothingAndTheDirectionAloneDoesNotRecolour) {
  auto bar = std::make_shared<kvxTrendBarView>();
  bar->setNDirection(1);
  bar->setFrame(cg::Rect(5, 40, 30, 60));
  auto before = bar->gradientLayer()->colors;
  bar->setNDirection(0);
  for (const cg::Rect& r : {cg::Rect(5, 40, 30, 0), cg::Rect(5, 40, 0, 10), cg::Rect()}) {
    bar->setFrame(r);
    EXPECT_EQ(bar->frame(), cg::Rect(5, 40, 30, 60));
    EXPECT_EQ(bar->gradientLayer()->colors, before);
  }
  bar->setFrame(cg::Rect(5, 40, 30, 61));
  EXPECT_NE(bar->gradientLayer()->colors, before);
  EXPECT_EQ(bar->backgroundColor(), cg::Color::clear());
}

TEST(kvxTrendBarLayer, PaintsItsFrameWithTheGradient) {
  auto layer = kvxTrendBarLayer::layer();
  layer->setFrame(cg::Rect(4, 6, 10, 20));
  layer->setNDirection(1);
  cg::BitmapContext bmp(cg::Size(30, 30), 1);
  ASSERT_TRUE(layer->drawInContext(bmp));
  auto inside = bmp.pixelAtPoint(8, 7);
  expectNear(inside, 229, 36, 8);
  EXPECT_EQ(bmp.pixelAtPoint(2, 2).a, 0);   // outside the frame: untouched
  EXPECT_EQ(bmp.pixelAtPoint(20, 20).a, 0);
  layer->setNDirection(-3);
  cg::BitmapContext other(cg::Size(30, 30), 1);
  layer->drawInContext(other);
  expectNear(other.pixelAtPoint(8, 25.5), 0, 97, 167);
}

TEST(kvxTrendBarLayer, AnimationsStartFromTheScreenOrTheGivenStart) {
  gcd::TestClockScope clock;
  auto layer = kvxTrendBarLayer::layer();
  // No value on screen for the key yet: the given start.
  layer->createArcAnimationForKey("barHeight", 5.0, 50.0, {});
  auto a = std::dynamic_pointer_cast<ui::BasicAnimation>(layer->animationForKey("barHeight"));
  ASSERT_TRUE(a);
  EXPECT_EQ(std::get<double>(*a->fromValue), 5.0);
  EXPECT_EQ(std::get<double>(*a->toValue), 50.0);
  EXPECT_DOUBLE_EQ(layer->doubleForKey("barHeight"), 50.0);  // the model stays at the end
  // Halfway through, a new animation starts from what is on screen, not from the start given.
  clock.advance(std::chrono::milliseconds(125));
  double shown = layer->presentationDouble("barHeight");
  EXPECT_GT(shown, 5.0);
  EXPECT_LT(shown, 50.0);
  layer->createArcAnimationForKey("barHeight", 0.0, 10.0, {});
  a = std::dynamic_pointer_cast<ui::BasicAnimation>(layer->animationForKey("barHeight"));
  EXPECT_NEAR(std::get<double>(*a->fromValue), shown, 1e-9);
}
