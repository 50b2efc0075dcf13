#include "kvxUIProgressView.h"

#include <gtest/gtest.h>

#include <thread>

#include "kvxControlsTestSupport_test.h"

namespace {
class Canceller : public ns::Object, public kvxUIProgressViewDelegate {
 public:
  int cancels = 0;
  void kvxUIProgressViewCancel(kvxUIProgressView&) override { ++cancels; }
};

struct RingScreen : uitest::Screen {
  std::shared_ptr<kvxUIProgressView> overlay() {
    driver.settle();
    return kvxUIProgressView::sharedOverlay();
  }
};
}  // namespace

TEST(BusyRing, ShowsAreCountedAgainstHides) {
  RingScreen s;
  kvxUIProgressView::hidden();  // nothing up: nothing happens
  EXPECT_EQ(s.overlay(), nullptr);
  kvxUIProgressView::showWithMsg("查询中");
  kvxUIProgressView::showWithMsg("");
  auto o = s.overlay();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->nCount, 2);
  EXPECT_EQ(o->superview(), s.window);
  EXPECT_EQ(o->alpha(), 1);
  EXPECT_EQ(o->nsShowMsg, "查询中");  // an empty message keeps the last one
  kvxUIProgressView::hidden();
  EXPECT_EQ(s.overlay(), o);
  kvxUIProgressView::hidden();
  EXPECT_EQ(s.overlay(), nullptr);
  EXPECT_EQ(o->superview(), nullptr);
  EXPECT_TRUE(o->ovalShapeLayer->animationKeys().empty());
  // A new overlay starts again with the default message and a count of one.
  kvxUIProgressView::showWithMsg("");
  auto again = s.overlay();
  ASSERT_TRUE(again);
  EXPECT_NE(again, o);
  EXPECT_EQ(again->nCount, 1);
  EXPECT_EQ(again->nsShowMsg, "正在处理,请稍候...");
}

TEST(BusyRing, ShowAndHideFromAnotherThreadRunOnTheMainQueue) {
  RingScreen s;
  std::thread t([] {
    kvxUIProgressView::showWithMsg("后台");
    kvxUIProgressView::showWithMsg("后台");
    kvxUIProgressView::hidden();
  });
  t.join();
  EXPECT_EQ(kvxUIProgressView::sharedOverlay(), nullptr);  // nothing done off the main queue
  auto o = s.overlay();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->nCount, 1);
}

TEST(BusyRing, TapCancelsAtOnceAndTellsTheDelegateOnce) {
  RingScreen s;
  auto d = std::make_shared<Canceller>();
  for (int i = 0; i < 3; ++i) kvxUIProgressView::showWithMsg("请稍候", d);
  auto o = s.overlay();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->nCount, 3);
  s.driver.tap(o.get());
  EXPECT_EQ(d->cancels, 1);
  EXPECT_EQ(o->alpha(), 0);
  EXPECT_EQ(s.overlay(), nullptr);
  kvxUIProgressView::hidden();
  EXPECT_EQ(s.overlay(), nullptr);
  EXPECT_EQ(d->cancels, 1);
}

TEST(BusyRing, LastDelegateGivenWins) {
  RingScreen s;
  auto first = std::make_shared<Canceller>(), second = std::make_shared<Canceller>();
  kvxUIProgressView::showWithMsg("a", first);
  kvxUIProgressView::showWithMsg("b", second, 1);
  auto o = s.overlay();
  s.driver.tap(o.get());
  EXPECT_EQ(first->cancels, 0);
  EXPECT_EQ(second->cancels, 1);
}

TEST(BusyRing, BoxGeometryAndALongMessageWrapsToTheBox) {
  RingScreen s;
  kvxUIProgressView::showWithMsg("短");
  auto o = s.overlay();
  ASSERT_TRUE(o);
  double W = o->bounds().size.width, H = o->bounds().size.height;
  cg::Rect ring = o->ovalShapeLayer->frame();
  EXPECT_EQ(ring.size, cg::Size(40, 40));
  EXPECT_EQ(ring.origin.x, std::round((W - 40) / 2));
  EXPECT_EQ(o->bottomShapeLayer->frame(), ring);
  EXPECT_EQ(o->szSize.height, 40 + 40 + o->pLabel->frame().size.height + 5);
  EXPECT_EQ(ring.origin.y, std::round((H - o->szSize.height) / 2) + 20);
  EXPECT_EQ(o->pLabel->frame().origin.y, ring.origin.y + 45);

  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "正在处理";
  kvxUIProgressView::showWithMsg(longText);
  s.driver.settle();
  EXPECT_EQ(o->pLabel->frame().size.width, W - 80);
  EXPECT_EQ(o->pLabel->numberOfLines(), 2);
  EXPECT_EQ(o->szSize.width, W - 40);
}

TEST(BusyRing, RingTurnsOnTheTestClock) {
  RingScreen s;
  kvxUIProgressView::showWithMsg("x");
  auto o = s.overlay();
  ASSERT_TRUE(o);
  auto anim = o->ovalShapeLayer->animationForKey(kvxUIProgressView::kRingAnimationKey);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->duration, 1);
  EXPECT_FALSE(anim->removedOnCompletion);
  s.driver.advance(0.25);
  EXPECT_NEAR(o->ovalShapeLayer->presentationDouble("strokeEnd"), 0.25, 0.02);
  EXPECT_NEAR(o->ovalShapeLayer->presentationDouble("strokeStart"), -0.5, 0.04);
  s.driver.advance(1.0);  // repeats: the same place a second later
  EXPECT_NEAR(o->ovalShapeLayer->presentationDouble("strokeEnd"), 0.25, 0.02);
  s.driver.advance(0.5);
  EXPECT_NEAR(o->ovalShapeLayer->presentationDouble("strokeEnd"), 0.75, 0.02);
  // The dark box is drawn in the middle with the ring on it.
  auto bmp = s.driver.renderScreen(1);
  ASSERT_TRUE(bmp);
  cg::Rect ring = o->ovalShapeLayer->frame();
  cg::Pixel p = bmp->pixelAtPoint(ring.origin.x + 20, ring.origin.y + 20);
  EXPECT_NEAR(p.r, 92, 6);  // gray 0.2 at 0.8 over the white window
  EXPECT_NEAR(p.r, p.b, 5);
  p = bmp->pixelAtPoint(ring.origin.x + 1, ring.origin.y + 20);  // the stroke on the left, lit at 3/4 turn
  EXPECT_GT(p.r, 150);
}

TEST(BusyRing, BesideTheLandscapeChartTheOverlayTurnsAQuarter) {
  class HoriView : public ui::View {
   public:
    std::string className() const override { return "KVXHoriView"; }
  };
  RingScreen s;
  s.window->addSubview(std::make_shared<HoriView>());
  kvxUIProgressView::showWithMsg("x");
  auto o = s.overlay();
  ASSERT_TRUE(o);
  EXPECT_NEAR(o->transform().b, 1, 1e-9);
}
