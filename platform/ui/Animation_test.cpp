#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Layer.h"
#include "TestSupport_test.h"
#include "View.h"

using namespace ui;
using cg::Point;
using cg::Rect;

TEST(Animation, BlockCompletionRunsAfterItsDurationOnTheTestClock) {
  uitest::Screen s;
  auto v = View::make(Rect(0, 0, 100, 100));
  s.window->addSubview(v);
  std::vector<std::string> order;
  bool done = false, finished = false;
  View::animate(0.5, [&] {
    v->setAlpha(0);
    v->setFrame(Rect(200, 0, 100, 100));
  }, [&](bool f) {
    done = true;
    finished = f;
    order.push_back("first");
  });
  View::animate(0.3, 0.1, AnimationOptionCurveLinear, [&] { v->setCenter({250, 300}); },
                [&](bool) { order.push_back("second"); });
  // The model changes at once; the screen shows the way there.
  EXPECT_DOUBLE_EQ(v->alpha(), 0);
  EXPECT_EQ(v->center(), (Point{250, 300}));
  s.driver.advance(0.25);
  EXPECT_FALSE(done);
  double midAlpha = v->layer()->presentationDouble("opacity");
  EXPECT_GT(midAlpha, 0.1);
  EXPECT_LT(midAlpha, 0.9);
  s.driver.advance(0.2);
  EXPECT_FALSE(done);
  EXPECT_EQ(order, (std::vector<std::string>{"second"}));  // 0.1 + 0.3 comes first
  s.driver.advance(0.06);
  EXPECT_TRUE(done);
  EXPECT_TRUE(finished);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
  EXPECT_DOUBLE_EQ(v->layer()->presentationDouble("opacity"), 0);
  // An empty block still completes, on the next turn of the queue.
  bool empty = false;
  View::animate(0.3, [] {}, [&](bool f) { empty = f; });
  s.driver.settle();
  EXPECT_TRUE(empty);
  // Removing the animations ends them unfinished.
  bool cut = true;
  View::animate(1.0, [&] { v->setAlpha(1); }, [&](bool f) { cut = f; });
  v->layer()->removeAllAnimations();
  EXPECT_FALSE(cut);
}

namespace {
struct StopDelegate : ViewAnimationDelegate {
  std::vector<std::string> stopped;
  void animationDidStop(const std::string& id, bool finished, void*) override {
    stopped.push_back(id + (finished ? ":yes" : ":no"));
  }
};
struct AnimWatcher : AnimationDelegate {
  int starts = 0, stops = 0;
  bool finished = false;
  void animationDidStart(Animation&) override { ++starts; }
  void animationDidStop(Animation&, bool f) override {
    ++stops;
    finished = f;
  }
};
}  // namespace

// A navigation transition waits for its block's completion: a view that goes mid-animation
// (a screen's transition snapshot) must still end the block, as interrupted.
TEST(Animation, AViewReleasedWhileAnimatingStillEndsTheBlock) {
  uitest::Screen s;
  auto kept = View::make(Rect(0, 0, 100, 100));
  auto gone = View::make(Rect(0, 0, 100, 100));
  s.window->addSubview(kept);
  s.window->addSubview(gone);
  int calls = 0;
  bool finished = true;
  View::animate(0.3, [&] {
    kept->setAlpha(0.5);
    gone->setFrame(Rect(200, 0, 100, 100));
  }, [&](bool f) {
    ++calls;
    finished = f;
  });
  gone->removeFromSuperview();
  gone.reset();
  s.driver.advance(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(finished);
}

TEST(Animation, BeginCommitFormTellsItsDelegate) {
  uitest::Screen s;
  auto v = View::make(Rect(0, 0, 100, 100));
  s.window->addSubview(v);
  auto d = std::make_shared<StopDelegate>();
  View::beginAnimations("hideSelectionView");
  View::setAnimationDuration(0.2);
  View::setAnimationDelegate(d);
  v->setAlpha(0.1);
  View::commitAnimations();
  s.driver.advance(0.19);
  EXPECT_TRUE(d->stopped.empty());
  s.driver.advance(0.02);
  EXPECT_EQ(d->stopped, (std::vector<std::string>{"hideSelectionView:yes"}));
}

// Repeat count and auto-reverse of the begin/commit form: three swings there and back,
// then the delegate hears the stop and the model value stays.
TEST(Animation, BeginCommitFormRepeatsAndReverses) {
  uitest::Screen s;
  auto v = View::make(Rect(0, 0, 100, 100));
  s.window->addSubview(v);
  auto d = std::make_shared<StopDelegate>();
  View::beginAnimations("fade");
  View::setAnimationDuration(0.1);
  View::setAnimationRepeatAutoreverses(true);
  View::setAnimationRepeatCount(3);
  View::setAnimationDelegate(d);
  v->setAlpha(0);
  View::commitAnimations();
  s.driver.advance(0.1);
  EXPECT_NEAR(v->layer()->presentationDouble("opacity"), 0, 0.05);  // at the far end
  s.driver.advance(0.1);
  EXPECT_NEAR(v->layer()->presentationDouble("opacity"), 1, 0.05);  // reversed back
  EXPECT_TRUE(d->stopped.empty());
  s.driver.advance(0.41);
  EXPECT_EQ(d->stopped, (std::vector<std::string>{"fade:yes"}));
  EXPECT_DOUBLE_EQ(v->alpha(), 0);
}

// A block's completion comes from a timer at the animation's end; a timer due at the same
// moment but set first runs before it: the time is up, the end still to come. Whoever waits
// for the screen to be still (the app's steps) waits for that end.
TEST(Animation, AnAnimationWhoseTimeIsUpHasItsEndToComeUntilItIsDelivered) {
  uitest::Screen s;
  auto v = View::make(Rect(0, 0, 100, 100));
  s.window->addSubview(v);
  bool toEndAtTime = false, doneAtTime = true, done = false;
  gcd::after(gcd::seconds(0.5), gcd::mainQueue(), [&] {
    toEndAtTime = v->layer()->hasAnimationsToEnd();
    doneAtTime = done;
  });
  View::animate(0.5, [&] { v->setAlpha(0); }, [&](bool) { done = true; });
  EXPECT_TRUE(v->layer()->hasAnimationsToEnd());
  s.driver.advance(0.5);
  EXPECT_TRUE(toEndAtTime);
  EXPECT_FALSE(doneAtTime);
  EXPECT_TRUE(done);
  EXPECT_FALSE(v->layer()->hasAnimationsToEnd());
  // One kept on the layer after its end has had it; one that repeats for ever has none.
  auto kept = std::make_shared<BasicAnimation>("opacity");
  kept->toValue = 1.0;
  kept->duration = 0.2;
  kept->removedOnCompletion = false;
  v->layer()->addAnimation(kept, "kept");
  s.driver.advance(0.2);
  EXPECT_TRUE(v->layer()->hasAnimations());
  EXPECT_FALSE(v->layer()->hasAnimationsToEnd());
  auto spin = std::make_shared<BasicAnimation>("opacity");
  spin->toValue = 0.5;
  spin->repeatCount = HUGE_VAL;
  v->layer()->addAnimation(spin, "spin");
  EXPECT_FALSE(v->layer()->hasAnimationsToEnd());
}

TEST(Animation, LayerAnimationsGivePresentationValuesWhileRunning) {
  uitest::Screen s;
  auto v = View::make(Rect(0, 0, 100, 100));
  s.window->addSubview(v);
  auto d = std::make_shared<AnimWatcher>();
  // The message box's pop-in: a key-frame scale of the transform.
  auto pop = std::make_shared<KeyframeAnimation>("transform");
  pop->values = {cg::AffineTransform::scale(0.01, 0.01), cg::AffineTransform::scale(1.1, 1.1),
                 cg::AffineTransform::scale(0.9, 0.9), cg::AffineTransform::identity()};
  pop->keyTimes = {0.2, 0.5, 0.75, 1.0};
  pop->duration = 0.4;
  pop->delegate = d;
  v->layer()->addAnimation(pop, "pop");
  s.driver.settle();
  EXPECT_EQ(d->starts, 1);
  s.driver.advance(0.2);  // half way: key time 0.5, scale 1.1
  auto t = std::get<cg::AffineTransform>(*v->layer()->presentationValue("transform"));
  EXPECT_NEAR(t.a, 1.1, 1e-6);
  s.driver.advance(0.21);
  EXPECT_EQ(d->stops, 1);
  EXPECT_TRUE(d->finished);
  EXPECT_TRUE(v->layer()->presentationLayer()->affineTransform().isIdentity());
  // A custom animatable property, read from the presentation while it runs.
  auto slice = ShapeLayer::layer();
  slice->setValueForKey("startAngle", 0.0);
  auto arc = std::make_shared<BasicAnimation>("startAngle");
  arc->fromValue = 0.0;
  arc->toValue = M_PI;
  arc->duration = 0.5;
  slice->addAnimation(arc, "startAngle");
  slice->setValueForKey("startAngle", M_PI);
  s.driver.advance(0.25);
  EXPECT_NEAR(slice->presentationDouble("startAngle"), M_PI / 2, 1e-6);
  EXPECT_DOUBLE_EQ(slice->doubleForKey("startAngle"), M_PI);
  s.driver.advance(0.3);
  EXPECT_FALSE(slice->hasAnimations());
  // A push transition slides the content in from the right.
  auto push = std::make_shared<Transition>();
  push->type = TransitionType::Push;
  push->subtype = TransitionSubtype::FromRight;
  push->duration = 1;
  v->setBackgroundColor(cg::Color::red());
  v->layer()->addAnimation(push, "transition");
  s.driver.advance(0.5);
  auto bmp = v->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(25, 50).a, 0);
  EXPECT_EQ(bmp->pixelAt(75, 50).a, 255);
}

TEST(Animation, ATreeSignatureChangesOnlyWhenAnAnimationMovesAVisibleStep) {
  uitest::Screen s;
  auto label = View::make(Rect(0, 0, 200, 20));
  s.window->addSubview(label);
  // A long line rolling slowly, as a marquee: 10 points in 10 s, linearly.
  auto roll = std::make_shared<BasicAnimation>("position");
  roll->fromValue = cg::Point(100, 10);
  roll->toValue = cg::Point(90, 10);
  roll->duration = 10;
  roll->timing = TimingFunction::linear();
  roll->repeatCount = std::numeric_limits<double>::infinity();
  label->layer()->addAnimation(roll, "roll");
  s.driver.settle();
  auto root = s.window->layer();
  const auto at0 = root->animatedTreeSignature(2);
  ASSERT_TRUE(at0);
  // A hundredth of a point is no device pixel at scale 2: the same picture.
  s.driver.advance(0.1);
  EXPECT_EQ(root->animatedTreeSignature(2), at0);
  // Half a point is one at scale 2, none yet at scale 1.
  const auto at1 = root->animatedTreeSignature(1);
  s.driver.advance(0.4);
  EXPECT_NE(root->animatedTreeSignature(2), at0);
  EXPECT_EQ(root->animatedTreeSignature(1), at1);
  // A fade shows in steps of its own (1/255), whatever the scale.
  auto fade = std::make_shared<BasicAnimation>("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.0;
  fade->duration = 10;
  fade->timing = TimingFunction::linear();
  label->layer()->addAnimation(fade, "fade");
  s.driver.settle();
  const auto faded = root->animatedTreeSignature(1);
  s.driver.advance(0.1);  // 1/100 of the way: two steps of 1/255
  EXPECT_NE(root->animatedTreeSignature(1), faded);
}

// The curve's value at t is y(s) where x(s) = t. Where x flattens, floating point leaves a
// range of s whose x is t to 1e-12: any y over that range is the value (found by halving [0, 1]
// to the last bit here). Checked against the timing function's faster solution, on the named
// curves and on ones whose slope in x falls to nothing (where a slope-following solver errs).
TEST(Animation, TimingCurvesGiveTheirValueAtEveryTime) {
  const TimingFunction curves[] = {TimingFunction::easeIn(),
                                   TimingFunction::easeOut(),
                                   TimingFunction::easeInEaseOut(),
                                   TimingFunction::defaultTiming(),
                                   {1, 0, 0, 1},
                                   {0, 1, 1, 0},
                                   {0.9, 0.1, 0.1, 0.9},
                                   {1, 1.5, 0, -0.5}};
  auto bez = [](double s, double p1, double p2) {
    return 3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s;
  };
  for (const TimingFunction& f : curves) {
    auto first = [&](double x) {  // the least s whose x reaches x
      double lo = 0, hi = 1;
      for (int k = 0; k < 200; ++k) (bez((lo + hi) / 2, f.c1x, f.c2x) < x ? lo : hi) = (lo + hi) / 2;
      return hi;
    };
    for (int i = 0; i <= 1000; ++i) {
      const double t = i / 1000.0;
      const double y0 = bez(first(t - 1e-12), f.c1y, f.c2y), y1 = bez(first(t + 1e-12), f.c1y, f.c2y);
      const double v = f.evaluate(t);
      ASSERT_GE(v, std::min(y0, y1) - 1e-9)
          << "curve " << f.c1x << "," << f.c1y << "," << f.c2x << "," << f.c2y << " at " << t;
      ASSERT_LE(v, std::max(y0, y1) + 1e-9)
          << "curve " << f.c1x << "," << f.c1y << "," << f.c2x << "," << f.c2y << " at " << t;
    }
  }
  EXPECT_EQ(TimingFunction::linear().evaluate(0.37), 0.37);
  EXPECT_EQ(TimingFunction::easeIn().evaluate(-1), 0);
  EXPECT_EQ(TimingFunction::easeIn().evaluate(2), 1);
}
