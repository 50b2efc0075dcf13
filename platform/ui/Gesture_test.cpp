/*
 * Drives recognisers, views and controls with made-up touches and checks which callbacks arrive
 * and in what order. Each test builds its own uitest::Screen, hangs views in its window and plays
 * touches through the screen's driver, whose clock moves on by advance, so the timers for long
 * presses and tap pauses run without real waiting. Actions and view handlers write to local logs
 * that the expectations compare.
 */
#include <gtest/gtest.h>

#include "Controls.h"
#include "Gesture.h"
#include "ScrollView.h"
#include "TestSupport_test.h"

using namespace ui;
using cg::Point;
using cg::Rect;

namespace {
struct Log {
  std::vector<GestureState> states;
  // The action captures this, so the Log has to stay in place for as long as a recogniser may call
  // it.
  std::function<void(GestureRecognizer&)> fn() {
    return [this](GestureRecognizer& g) { states.push_back(g.state()); };
  }
};

// Records the touches that reach the view itself. A lift also notes the tap count of its first
// touch, so "ended2" is the lift of a second tap.
class TouchLog : public View {
 public:
  using View::View;
  std::vector<std::string> events;
  void touchesBegan(const TouchSet&, const Event&) override { events.push_back("began"); }
  void touchesMoved(const TouchSet&, const Event&) override { events.push_back("moved"); }
  void touchesEnded(const TouchSet& t, const Event&) override {
    events.push_back("ended" + std::to_string(t.front()->tapCount));
  }
  void touchesCancelled(const TouchSet&, const Event&) override { events.push_back("cancelled"); }
};
}  // namespace

TEST(Touches, DeliveredToHitViewWithLocationsAndTapCount) {
  uitest::Screen s;
  auto v = std::make_shared<TouchLog>(Rect(100, 100, 100, 100));
  s.window->addSubview(v);
  Point seen, previous;
  auto t = s.driver.touchDown({150, 150});
  s.driver.advance(0.01);
  s.driver.touchMove(t, {160, 155});
  // Read before the lift, so both describe the move. The view starts at (100, 100): the window
  // point (160, 155) becomes (60, 55), and the earlier (150, 150) becomes (50, 50).
  seen = t->locationInView(v.get());
  previous = t->previousLocationInView(v.get());
  s.driver.touchUp(t);
  EXPECT_EQ(seen, (Point{60, 55}));
  EXPECT_EQ(previous, (Point{50, 50}));
  s.driver.advance(1);  // long enough for the next touch to count as a new first tap
  s.driver.tap(v.get(), 2);
  EXPECT_EQ(v->events, (std::vector<std::string>{"began", "moved", "ended1", "began", "ended1", "began", "ended2"}));
}

TEST(Touches, ResponderChainAndFirstResponder) {
  uitest::Screen s;
  auto outer = std::make_shared<TouchLog>(Rect(0, 0, 200, 200));
  auto inner = View::make(Rect(10, 10, 50, 50));  // does not handle touches itself
  s.window->addSubview(outer);
  outer->addSubview(inner);
  // The tap lands on inner, which has no handlers, so the events must climb to outer through
  // nextResponder.
  s.driver.tap(inner.get());
  EXPECT_EQ(outer->events, (std::vector<std::string>{"began", "ended1"}));
  EXPECT_EQ(inner->nextResponder(), outer.get());
  EXPECT_FALSE(inner->becomeFirstResponder());  // plain views cannot
}

TEST(Gestures, LongPressFiresAtMinimumDurationNotBefore) {
  uitest::Screen s;
  auto v = View::make(Rect(0, 100, 200, 200));
  s.window->addSubview(v);
  Log log;
  auto lp = std::make_shared<LongPressGestureRecognizer>(log.fn());
  lp->minimumPressDuration = 0.8;
  v->addGestureRecognizer(lp);
  auto t = s.driver.touchDown({100, 200});
  // 0.79 s is just short of the 0.8 s required; the next 0.01 s completes it and the timer reports
  // Began with the finger still.
  s.driver.advance(0.79);
  EXPECT_TRUE(log.states.empty());
  EXPECT_EQ(lp->state(), GestureState::Possible);
  s.driver.advance(0.01);
  ASSERT_EQ(log.states.size(), 1u);
  EXPECT_EQ(log.states[0], GestureState::Began);
  s.driver.touchMove(t, {105, 200});
  s.driver.touchUp(t);
  EXPECT_EQ(log.states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
  // A press released early fails, and moving too far fails too.
  log.states.clear();
  // 0.5 s is less than 0.8, so the lift fails the press. The second touch moves 40 points against
  // an allowed 10, which cancels the timer, and the further 1.0 s brings nothing.
  s.driver.longPress(v.get(), 0.5);
  auto t2 = s.driver.touchDown({100, 200});
  s.driver.advance(0.2);
  s.driver.touchMove(t2, {140, 200});
  s.driver.advance(1.0);
  s.driver.touchUp(t2);
  EXPECT_TRUE(log.states.empty());
  EXPECT_EQ(lp->state(), GestureState::Possible);  // reset after the failure
}

TEST(Gestures, PinchAndSwipeFromSynthesisedTouches) {
  uitest::Screen s;
  auto v = View::make(Rect(0, 100, 375, 300));
  s.window->addSubview(v);
  double lastScale = 0, velocity = 0;
  std::vector<GestureState> pinchStates;
  auto pinch = std::make_shared<PinchGestureRecognizer>([&](GestureRecognizer& g) {
    pinchStates.push_back(g.state());
    lastScale = static_cast<PinchGestureRecognizer&>(g).scale();
    velocity = static_cast<PinchGestureRecognizer&>(g).velocity();
  });
  v->addGestureRecognizer(pinch);
  s.driver.pinch(v.get(), 2.0);
  // At least Began, one Changed and Ended. The last action still sees the final scale because
  // reset runs after the targets.
  ASSERT_GE(pinchStates.size(), 3u);
  EXPECT_EQ(pinchStates.front(), GestureState::Began);
  EXPECT_EQ(pinchStates.back(), GestureState::Ended);
  EXPECT_NEAR(lastScale, 2.0, 0.01);
  EXPECT_GT(velocity, 0);
  // The new pinch measures from its own starting distance, so 0.5 is not multiplied by the earlier
  // 2.0.
  s.driver.pinch(v.get(), 0.5);
  EXPECT_NEAR(lastScale, 0.5, 0.01);

  std::vector<unsigned> swipes;
  auto left = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { swipes.push_back(SwipeLeft); });
  left->direction = SwipeLeft;
  auto right = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { swipes.push_back(SwipeRight); });
  right->direction = SwipeRight;
  auto w = View::make(Rect(0, 450, 375, 100));
  s.window->addSubview(w);
  w->addGestureRecognizer(left);
  w->addGestureRecognizer(right);
  // Both recognisers follow the same touch. Once it has gone 30 points, the one for the other
  // direction fails and only the matching one fires.
  s.driver.swipe(w.get(), TestDriver::Direction::Left);
  s.driver.swipe(w.get(), TestDriver::Direction::Right);
  s.driver.swipe(w.get(), TestDriver::Direction::Up);             // no vertical recogniser
  s.driver.swipe(w.get(), TestDriver::Direction::Left, 100, 2.0);  // too slow
  EXPECT_EQ(swipes, (std::vector<unsigned>{SwipeLeft, SwipeRight}));
}

TEST(Gestures, TapCountsFailureRequirementAndCancelsTouches) {
  uitest::Screen s;
  auto v = std::make_shared<TouchLog>(Rect(0, 100, 200, 200));
  s.window->addSubview(v);
  std::vector<std::string> fired;
  auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("single"); });
  auto dbl = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("double"); });
  dbl->numberOfTapsRequired = 2;
  single->requireGestureRecognizerToFail(dbl);
  v->addGestureRecognizer(single);
  v->addGestureRecognizer(dbl);
  // At each lift the single tap is held back, as the double tap is still possible. The second lift
  // ends the double tap, which fails the waiting single.
  s.driver.tap(v.get(), 2);
  EXPECT_EQ(fired, (std::vector<std::string>{"double"}));
  fired.clear();
  s.driver.tap(v.get());
  EXPECT_TRUE(fired.empty());  // waits for the double tap to fail
  // Longer than the default pause of 0.35 s, so the double tap's timer fails it and the held-back
  // single tap goes ahead.
  s.driver.advance(0.4);
  EXPECT_EQ(fired, (std::vector<std::string>{"single"}));
  // The recognised tap cancelled the view's touch.
  EXPECT_EQ(v->events.back(), "cancelled");
}

namespace {
struct Refuse : GestureRecognizerDelegate {
  bool begin = true, receive = true, together = false;
  bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) override { return receive; }
  bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
    return together;
  }
};
}  // namespace

TEST(Gestures, DelegateHooksAndSimultaneousRecognition) {
  uitest::Screen s;
  auto outer = View::make(Rect(0, 100, 300, 300));
  auto inner = View::make(Rect(50, 50, 200, 200));
  s.window->addSubview(outer);
  outer->addSubview(inner);
  int innerPans = 0, outerPans = 0;
  auto p1 = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    if (g.state() == GestureState::Began) ++innerPans;
  });
  auto p2 = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    if (g.state() == GestureState::Began) ++outerPans;
  });
  inner->addGestureRecognizer(p1);
  outer->addGestureRecognizer(p2);
  auto d = std::make_shared<Refuse>();
  p1->setDelegate(d);
  // Both pans follow this drag. Once the inner one begins, it fails the outer one, which has not
  // begun yet.
  s.driver.pan(inner.get(), {60, 0});
  EXPECT_EQ(innerPans, 1);
  EXPECT_EQ(outerPans, 0);  // the inner one won
  // Only p1 has a delegate; a yes from one side is enough for both to run.
  d->together = true;
  s.driver.pan(inner.get(), {60, 0});
  EXPECT_EQ(innerPans, 2);
  EXPECT_EQ(outerPans, 1);
  d->together = false;
  d->begin = false;
  s.driver.pan(inner.get(), {60, 0});
  EXPECT_EQ(innerPans, 2);
  EXPECT_EQ(outerPans, 2);  // refused to begin, so the outer one takes it
  d->begin = true;
  // Now p1 is not given the touch at all, so it cannot compete with the outer pan.
  d->receive = false;
  s.driver.pan(inner.get(), {60, 0});
  EXPECT_EQ(innerPans, 2);
  EXPECT_EQ(outerPans, 3);
  // Pan translation and velocity.
  Point tr;
  Point vel;
  auto p3 = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    tr = p.translationInView(outer.get());
    vel = p.velocityInView(outer.get());
  });
  auto lone = View::make(Rect(0, 450, 300, 100));
  s.window->addSubview(lone);
  lone->addGestureRecognizer(p3);
  // 100 points in 0.5 s is 200 points per second; the wide tolerance leaves room for the
  // smoothing.
  s.driver.pan(lone.get(), {100, 0}, 0.5, 10);
  EXPECT_NEAR(tr.x, 100, 1e-6);
  EXPECT_NEAR(vel.x, 200, 20);
}

TEST(Controls, ButtonKeepsItsTapFromAncestorRecognisers) {
  uitest::Screen s;
  auto holder = View::make(Rect(0, 0, 375, 300));
  s.window->addSubview(holder);
  int taps = 0, presses = 0;
  holder->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
  auto b = std::make_shared<Button>(Rect(10, 10, 100, 40));
  b->setTitle("OK", ControlStateNormal);
  b->addTarget(nullptr, [&](Control&, const Event*) { ++presses; }, ControlEventTouchUpInside);
  holder->addSubview(b);
  s.driver.tap(b.get());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(taps, 0);
  // This point is outside the button but inside holder, which shows that the recogniser does work
  // where no control takes the touch.
  s.driver.tapAt({200, 200});
  EXPECT_EQ(taps, 1);
  // Dragging far away and lifting is a touch up outside.
  int outside = 0;
  b->addTarget(nullptr, [&](Control&, const Event*) { ++outside; }, ControlEventTouchUpOutside);
  s.driver.drag(TestDriver::screenCenter(b.get()), {300, 290});
  EXPECT_EQ(outside, 1);
  EXPECT_EQ(presses, 1);
  b->setEnabled(false);
  s.driver.tap(b.get());
  EXPECT_EQ(presses, 1);
}

// A chart in a strip that pages between stocks: a drag along the axis the chart keeps
// scrolls the chart, one that starts beside it pages the strip, and the strip's other axis
// (and any axis a view does not keep) still goes to the ancestors' recognisers.
TEST(Gestures, ADragAlongAnAxisAViewKeepsIsLeftToThatView) {
  uitest::Screen s;
  auto strip = std::make_shared<ScrollView>(Rect(0, 0, 375, 600));
  strip->pagingEnabled = true;
  strip->bounces = false;
  // Three pages wide and taller than the strip, so it can scroll both ways. The chart sits on the
  // middle page, hence the offset of 375 below.
  strip->setContentSize({375 * 3, 1200});
  s.window->addSubview(strip);
  auto page = View::make(Rect(375, 0, 375, 600));
  strip->addSubview(page);
  auto chart = std::make_shared<TouchLog>(Rect(0, 200, 375, 200));
  chart->ownDragAxes(View::DragAxisHorizontal);
  page->addSubview(chart);
  Log swipes;
  auto swipe = std::make_shared<SwipeGestureRecognizer>(swipes.fn());
  swipe->direction = SwipeLeft;
  s.window->addGestureRecognizer(swipe);
  strip->setContentOffset({375, 0});

  // 240 points left and 5 down in 0.3 s is long, straight and quick enough for the window's swipe.
  // It fails only because the chart, below the window, keeps the horizontal axis.
  s.driver.drag({300, 300}, {60, 305}, 0.3, 12);  // on the chart, sideways
  s.driver.advance(1);
  EXPECT_EQ(strip->contentOffset(), (Point{375, 0}));
  EXPECT_TRUE(swipes.states.empty());
  ASSERT_GE(chart->events.size(), 3u);
  EXPECT_EQ(chart->events.front(), "began");
  EXPECT_EQ(chart->events.back(), "ended1");  // never cancelled

  // y 500 is below the chart, which ends at 400, so the same movement now turns one page, from 375
  // to 750.
  s.driver.drag({300, 500}, {60, 505}, 0.3, 12);  // beside the chart: the strip pages
  s.driver.advance(1);
  EXPECT_EQ(strip->contentOffset(), (Point{750, 0}));

  strip->setContentOffset({375, 0});
  chart->events.clear();
  // 130 points up against 5 across makes this a vertical drag. The chart does not keep that axis,
  // so the strip scrolls and the chart's touch is cancelled.
  s.driver.drag({200, 380}, {205, 250}, 0.3, 12);  // on the chart, up: not the chart's axis
  s.driver.advance(1);
  EXPECT_EQ(strip->contentOffset().x, 375);
  EXPECT_GT(strip->contentOffset().y, 50);
  ASSERT_FALSE(chart->events.empty());
  EXPECT_EQ(chart->events.back(), "cancelled");
}

// A pan's speed comes from its events' stamps, not from when they are read: a drag stamped
// long ago reads as the finger made it, and a finger held still before it lifts flings nothing.
TEST(Gestures, APansSpeedIsTheStampsOfItsTouches) {
  struct Case {
    double liftAfterLastMove;
    double wantVelocity;
  };
  // A lift right after the last move keeps the speed of 12 points per 0.03 s, which is 400. A lift
  // 0.2 s later is past the pan's limit of 0.1 s and reads 0.
  for (const Case& c : {Case{0.0, 400}, Case{0.2, 0}}) {
    uitest::Screen s;
    auto lone = View::make(Rect(0, 100, 300, 300));
    s.window->addSubview(lone);
    // Neither case expects -1, so an Ended that never arrives shows up as a failure.
    Point vel{-1, -1};
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
      if (g.state() == GestureState::Ended) vel = static_cast<PanGestureRecognizer&>(g).velocityInView(lone.get());
    });
    lone->addGestureRecognizer(pan);
    // Ten moves of 12 points, 0.03 s apart, made 30 s before this test reads them.
    const double start = gcd::monotonicNow() - 30;
    auto t = s.driver.touchDown({20, 250}, start);
    for (int i = 1; i <= 10; ++i) s.driver.touchMove(t, {20.0 + 12 * i, 250}, start + 0.03 * i);
    s.driver.touchUp(t, start + 0.3 + c.liftAfterLastMove);
    s.driver.settle();
    EXPECT_NEAR(vel.x, c.wantVelocity, 1) << c.liftAfterLastMove;
    EXPECT_NEAR(vel.y, 0, 1e-9);
  }
}
