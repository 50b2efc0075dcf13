/*
 * Drives gestures as small state machines. The touch hooks of the subclasses measure the tracked
 * touches in window coordinates and ask setState for the next state; tap and long press also get
 * there from timers on the main queue. For a start, setState asks the delegate and the view,
 * checks the failure requirements, then settles the rivals on the same touches before the targets
 * run. A start held back by a requirement is kept in pendingState_ and replayed by
 * dependencyFailed. resetIfFinished must find no touch down before a finished recogniser can start
 * again.
 */
#include "Gesture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Window.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::Point;

namespace {
double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Fingers at (100, 50) and (200, 70) give (150, 60). An empty set gives the origin, which avoids a
// division by zero.
Point centroid(const TouchSet& ts) {
  Point c{0, 0};
  if (ts.empty()) return c;
  for (auto& t : ts) {
    c.x += t->windowLocation.x;
    c.y += t->windowLocation.y;
  }
  c.x /= ts.size();
  c.y /= ts.size();
  return c;
}
bool touchLive(const TouchPtr& t) { return t->phase != TouchPhase::Ended && t->phase != TouchPhase::Cancelled; }
Point windowToView(Point p, const View* v) {
  if (!v) return p;
  return v->convertPointFromView(p, v->window());
}
}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

double GestureRecognizer::now() const { return gcd::monotonicNow(); }

void GestureRecognizer::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!e) {
    // enabled_ is already false here, but setState still lets Cancelled through, so the targets
    // hear that a running gesture is over.
    if (state_ == GestureState::Began || state_ == GestureState::Changed)
      setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible)
      state_ = GestureState::Failed;
    resetIfFinished();
  }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  requiredToFail_.push_back(other);
  // Both links are weak, so neither recogniser keeps the other alive. weakSelf needs this object
  // to be owned by a shared_ptr already.
  other->dependents_.push_back(weakSelf());
}

void GestureRecognizer::trackTouch(const TouchPtr& t) {
  if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
}

TouchSet GestureRecognizer::liveTouches() const {
  TouchSet live;
  std::copy_if(touches_.begin(), touches_.end(), std::back_inserter(live), touchLive);
  return live;
}

Point GestureRecognizer::locationInView(const View* v) const {
  const TouchSet live = liveTouches();
  // After the last finger lifts no touch is live, so the tracked ones stand in and an Ended action
  // still reads the final position, not the origin.
  return windowToView(centroid(live.empty() ? touches_ : live), v);
}

Point GestureRecognizer::locationOfTouch(size_t i, const View* v) const {
  if (i >= touches_.size()) return {};
  return touches_[i]->locationInView(v);
}

size_t GestureRecognizer::numberOfTouches() const {
  return static_cast<size_t>(std::count_if(touches_.begin(), touches_.end(), touchLive));
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(GestureState::Cancelled); }

void GestureRecognizer::failOrCancel() {
  if (state_ == GestureState::Possible)
    fail();
  else
    setState(GestureState::Cancelled);
}

bool GestureRecognizer::dragAxisOwnedBelow(bool horizontal) const {
  const unsigned axis = horizontal ? View::DragAxisHorizontal : View::DragAxisVertical;
  for (const auto& t : touches_) {
    auto v = t->view.lock();
    // Stops short of view_, so the recogniser's own view cannot block it. A touch whose view is
    // gone is passed over.
    for (const View* p = v.get(); p && p != view_; p = p->superviewPtr())
      if (p->ownedDragAxes() & axis) return true;
  }
  return false;
}

void GestureRecognizer::callTargets() {
  // An action may change the targets or drop the last reference to this recogniser; the copy and
  // keep hold both steady until the loop ends.
  auto keep = weak_from_this().lock();
  auto targets = targets_;
  for (auto& t : targets) t(*this);
}

bool GestureRecognizer::canBegin() {
  if (auto d = delegate_.lock())
    if (!d->gestureRecognizerShouldBegin(*this)) return false;
  if (view_ && !view_->gestureRecognizerShouldBegin(*this)) return false;
  return true;
}

bool GestureRecognizer::simultaneousWith(GestureRecognizer& o) {
  if (auto d = delegate_.lock())
    if (d->gestureRecognizerShouldRecognizeSimultaneously(*this, o)) return true;
  if (auto d = o.delegate_.lock())
    if (d->gestureRecognizerShouldRecognizeSimultaneously(o, *this)) return true;
  return false;
}

void GestureRecognizer::resolveAgainstOthers() {
  // Strong references are collected before a rival is changed, because the changes run callbacks.
  // The search stops a rival that shares two touches from being handled twice.
  std::vector<std::shared_ptr<GestureRecognizer>> others;
  for (auto& t : touches_)
    for (auto& w : t->recognizers)
      if (auto g = w.lock(); g && g.get() != this && std::find(others.begin(), others.end(), g) == others.end())
        others.push_back(g);
  for (auto& o : others) {
    if (!o->isActive() || simultaneousWith(*o)) continue;
    // One that requires this recogniser to fail is left alone here; if it is already waiting,
    // setState fails it when this one ends.
    bool dependsOnMe = std::any_of(o->requiredToFail_.begin(), o->requiredToFail_.end(),
                                   [&](auto& w) { return w.lock().get() == this; });
    if (dependsOnMe) continue;  // it fails through its requirement
    // A rival that has not begun fails without a call to its targets. One under way has already
    // reported Began, so its targets get a closing Cancelled.
    if (o->state_ == GestureState::Possible) {
      o->state_ = GestureState::Failed;
      o->waiting_ = false;
      o->failed();
    } else {
      o->state_ = GestureState::Cancelled;
      o->callTargets();
    }
  }
  if (cancelsTouchesInView) {
    for (auto& t : touches_) {
      if (t->cancelledForView) continue;
      // Set before the call into the view, so this loop cancels a touch there at most once.
      t->cancelledForView = true;
      if (auto v = t->view.lock()) {
        Event e;
        e.timestamp = t->timestamp;
        e.allTouches = {t};
        v->touchesCancelled({t}, e);
      }
    }
  }
}

void GestureRecognizer::failed() {
  stopTimers();
  auto deps = dependents_;
  for (auto& w : deps)
    if (auto d = w.lock()) d->dependencyFailed();
}

void GestureRecognizer::dependencyFailed() {
  if (!waiting_) return;
  for (auto& w : requiredToFail_)
    if (auto r = w.lock(); r && r->state_ == GestureState::Possible && r->enabled_) return;
  waiting_ = false;
  // waiting_ is cleared first because resetIfFinished does nothing while it is set. Replaying
  // through setState asks the delegate and the view again. For Ended the fingers may have lifted
  // long ago, so the reset is made here.
  GestureState s = pendingState_;
  setState(s);
  if (s == GestureState::Ended) resetIfFinished();
}

void GestureRecognizer::setState(GestureState s) {
  auto keep = weak_from_this().lock();
  if (!enabled_ && s != GestureState::Failed && s != GestureState::Cancelled) return;
  bool starting = state_ == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended);
  if (starting) {
    if (!canBegin()) {
      state_ = GestureState::Failed;
      failed();
      return;
    }
    for (auto& w : requiredToFail_) {
      auto r = w.lock();
      if (!r || !r->enabled_) continue;
      if (r->state_ == GestureState::Began || r->state_ == GestureState::Changed || r->state_ == GestureState::Ended) {
        state_ = GestureState::Failed;
        waiting_ = false;
        failed();
        return;
      }
      // A requirement still following touches could yet succeed, so state_ stays Possible and only
      // pendingState_ remembers the start. Take a single tap that requires a double tap to fail:
      // its lift stops here with Ended pending, the double tap's 0.35 s timer then fails that one,
      // and dependencyFailed replays Ended. A requirement without touches does not block.
      if (r->state_ == GestureState::Possible && !r->touches_.empty()) {
        waiting_ = true;
        pendingState_ = s;
        return;
      }
    }
    // Rivals are settled before the targets run, so an action finds them already failed or
    // cancelled.
    resolveAgainstOthers();
  }
  if (state_ == GestureState::Possible && s == GestureState::Changed) return;
  state_ = s;
  if (s == GestureState::Failed) {
    waiting_ = false;
    failed();
    return;
  }
  if (s == GestureState::Possible) return;
  callTargets();
  if (s == GestureState::Ended || s == GestureState::Cancelled) {
    // Recognisers waiting on this one fail now.
    auto deps = dependents_;
    for (auto& w : deps)
      if (auto d = w.lock(); d && d->waiting_) {
        d->waiting_ = false;
        d->state_ = GestureState::Failed;
        d->failed();
      }
  }
}

void GestureRecognizer::resetIfFinished() {
  // A start held back still needs touches_, through which resolveAgainstOthers finds the rivals,
  // so nothing is cleared yet.
  if (waiting_) return;
  bool live = std::any_of(touches_.begin(), touches_.end(), touchLive);
  bool final = state_ == GestureState::Ended || state_ == GestureState::Cancelled || state_ == GestureState::Failed;
  // While a finger is still down the final state stays, so the same touch cannot start the gesture
  // again.
  if (final && !live) {
    state_ = GestureState::Possible;
    touches_.clear();
    reset();
  } else if (state_ == GestureState::Possible && !live) {
    // Between the taps of a multi-tap gesture the touches are dropped, the state stays.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [](auto& t) { return !touchLive(t); }),
                   touches_.end());
  }
}

// --- tap -------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  timer_.cancel();
  if (static_cast<int>(numberOfTouches()) > numberOfTouchesRequired) return fail();
  Point p = centroid(trackedTouches());
  // start_ belongs to the first tap. Later taps are measured from it with four times the slack, 40
  // points for the default 10.
  if (taps_ == 0)
    start_ = p;
  else if (dist(p, start_) > 4 * allowableMovement)
    return fail();
  last_ = p;
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  Point p = centroid(trackedTouches());
  last_ = p;
  // The wider limit must match touchesBegan, or a later tap accepted there could fail on its first
  // small move.
  if (dist(p, start_) > allowableMovement * (taps_ == 0 ? 1 : 4)) fail();
}

void TapGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  if (numberOfTouches() > 0 || state() != GestureState::Possible) return;
  ++taps_;
  if (taps_ >= numberOfTapsRequired) {
    setState(GestureState::Ended);
    return;
  }
  // The timer belongs to this object, so its handler holds a weak reference. With two taps
  // required, the first lift makes taps_ 1 and starts the wait; the next touch cancels it.
  auto weak = weakSelf();
  timer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(maximumTapInterval), gcd::kOneShot, [weak] {
    auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
    if (self && self->state() == GestureState::Possible) {
      self->fail();
      // No finger is down between taps, so no lift will follow to bring the reset that clears
      // taps_.
      self->resetIfFinished();
    }
  });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { fail(); }

void TapGestureRecognizer::reset() {
  taps_ = 0;
  timer_.cancel();
}

Point TapGestureRecognizer::locationInView(const View* v) const { return windowToView(last_, v); }

// --- long press ------------------------------------------------------------------

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  if (state() != GestureState::Possible) return;
  if (static_cast<int>(numberOfTouches()) > numberOfTouchesRequired) return fail();
  start_ = centroid(trackedTouches());
  if (static_cast<int>(numberOfTouches()) < numberOfTouchesRequired) return;
  auto weak = weakSelf();
  timer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(minimumPressDuration), gcd::kOneShot, [weak] {
    auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
    // The press may have failed or lost its fingers since the timer was set, so both are checked
    // again.
    if (self && self->state() == GestureState::Possible && self->numberOfTouches() > 0)
      self->setState(GestureState::Began);
  });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  // allowableMovement counts only before Began; afterwards the finger may go anywhere and each
  // move reports Changed.
  if (state() == GestureState::Possible) {
    if (dist(centroid(trackedTouches()), start_) > allowableMovement) {
      timer_.cancel();
      fail();
    }
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  timer_.cancel();
  if (state() == GestureState::Possible)
    fail();
  else if (state() == GestureState::Began || state() == GestureState::Changed)
    setState(GestureState::Ended);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  timer_.cancel();
  failOrCancel();
}

void LongPressGestureRecognizer::reset() { timer_.cancel(); }

// --- pan -------------------------------------------------------------------------

Point PanGestureRecognizer::translationInView(const View* v) const {
  Point c = centroid(trackedTouches());
  Point d{c.x - origin_.x, c.y - origin_.y};
  if (!v) return d;
  // Directions in the view's coordinates: map the two ends and subtract.
  Point a = windowToView(origin_, v), b = windowToView(c, v);
  return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point t, const View* v) {
  // Shifts origin_ so that translationInView reads t from now on. With no view, a centroid at
  // (150, 80) and t (20, 0) put origin_ at (130, 80).
  Point c = centroid(trackedTouches());
  Point tw = t;
  if (v) {
    // t is a direction, not a place, so the converted zero point is subtracted to remove the
    // view's own offset.
    Point a = v->convertPointToView({0, 0}, v->window()), b = v->convertPointToView(t, v->window());
    tw = {b.x - a.x, b.y - a.y};
  }
  origin_ = {c.x - tw.x, c.y - tw.y};
}

Point PanGestureRecognizer::velocityInView(const View* v) const {
  if (!v) return velocity_;
  Point a = v->convertPointFromView({0, 0}, v->window()), b = v->convertPointFromView(velocity_, v->window());
  return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& e) {
  if (numberOfTouches() > maximumNumberOfTouches) {
    if (state() == GestureState::Possible) fail();
    return;
  }
  if (state() == GestureState::Possible) {
    origin_ = centroid(trackedTouches());
    velocity_ = {0, 0};
  }
  // A new finger makes the centroid jump; sampling afresh from here keeps that jump out of the
  // velocity.
  last_ = centroid(trackedTouches());
  lastTime_ = e.timestamp;
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& e) {
  Point c = centroid(trackedTouches());
  double dt = e.timestamp - lastTime_;
  // Events with equal stamps would divide by zero, so velocity_ is kept. Steady moves of 12 points
  // in 0.03 s sample 400, and from rest velocity_ reads 320, 384, 396.8.
  if (dt > 0) {
    Point v{(c.x - last_.x) / dt, (c.y - last_.y) / dt};
    // Light smoothing, so one uneven sample does not decide the fling.
    velocity_ = {0.8 * v.x + 0.2 * velocity_.x, 0.8 * v.y + 0.2 * velocity_.y};
  }
  last_ = c;
  lastTime_ = e.timestamp;
  if (state() == GestureState::Possible) {
    if (numberOfTouches() < minimumNumberOfTouches) return;
    if (dist(c, origin_) < hysteresis) return;
    // A drag along an axis a view under the finger keeps is that view's.
    if (dragAxisOwnedBelow(std::fabs(c.x - origin_.x) >= std::fabs(c.y - origin_.y))) return fail();
    // If a requirement holds the start back, the state is still Possible and the next move asks
    // again.
    setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event& e) {
  if (e.timestamp - lastTime_ > 0.1) velocity_ = {0, 0};  // held still before lifting
  if (numberOfTouches() > 0 && numberOfTouches() >= minimumNumberOfTouches) return;
  if (state() == GestureState::Possible)
    fail();
  else if (state() == GestureState::Began || state() == GestureState::Changed)
    setState(GestureState::Ended);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { failOrCancel(); }

void PanGestureRecognizer::reset() {
  velocity_ = {0, 0};
  origin_ = last_ = {0, 0};
}

// --- swipe -----------------------------------------------------------------------

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& e) {
  if (static_cast<int>(numberOfTouches()) > numberOfTouchesRequired) return fail();
  start_ = last_ = centroid(trackedTouches());
  startTime_ = e.timestamp;
}

void SwipeGestureRecognizer::check(bool ended) {
  // Moves and lifts still arrive after the verdict while the finger is down; only the first
  // verdict counts.
  if (state() != GestureState::Possible) return;
  Point c = centroid(trackedTouches());
  last_ = c;
  double dx = c.x - start_.x, dy = c.y - start_.y;
  double elapsed = now() - startTime_;
  auto allowed = [&](unsigned d) { return (direction & d) != 0; };
  // The larger movement picks the axis, a tie being horizontal. With dx -40 and dy 10, main is 40,
  // off is 10 and dir is SwipeLeft.
  bool horiz = std::fabs(dx) >= std::fabs(dy);
  double main = horiz ? std::fabs(dx) : std::fabs(dy), off = horiz ? std::fabs(dy) : std::fabs(dx);
  unsigned dir = horiz ? (dx > 0 ? SwipeRight : SwipeLeft) : (dy > 0 ? SwipeDown : SwipeUp);
  if (main >= minimumDistance) {
    // Covering minimumDistance forces the verdict, so turning back cannot mend a wrong direction.
    // At 40 points along, up to 20 across is accepted.
    if (!allowed(dir) || off > main * 0.5 || elapsed > maximumDuration || dragAxisOwnedBelow(horiz)) return fail();
    if (static_cast<int>(trackedTouches().size()) < numberOfTouchesRequired) return fail();
    setState(GestureState::Ended);
    return;
  }
  if (ended || elapsed > maximumDuration) fail();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event&) { check(false); }
void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) { check(true); }
void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { fail(); }
void SwipeGestureRecognizer::reset() { start_ = last_ = {0, 0}; }
Point SwipeGestureRecognizer::locationInView(const View* v) const { return windowToView(start_, v); }

// --- pinch -----------------------------------------------------------------------

double PinchGestureRecognizer::distance() const {
  const TouchSet live = liveTouches();
  if (live.size() < 2) return 0;
  return dist(live[0]->windowLocation, live[1]->windowLocation);
}

void PinchGestureRecognizer::setScale(double s) {
  double d = distance();
  // Picks the base that makes the present distance read as s: at 200 apart, s 2 gives base_ 100,
  // and 300 then reads 3.
  if (s > 0 && d > 0) base_ = d / s;
  scale_ = s;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& e) {
  if (numberOfTouches() > 2) {
    if (state() == GestureState::Possible) fail();
    return;
  }
  if (numberOfTouches() == 2 && state() == GestureState::Possible) {
    base_ = distance();
    scale_ = 1;
    lastTime_ = e.timestamp;
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& e) {
  double d = distance();
  if (d <= 0 || base_ <= 0) return;
  double s = d / base_;
  double dt = e.timestamp - lastTime_;
  if (dt > 0) velocity_ = (s - scale_) / dt;
  lastTime_ = e.timestamp;
  if (state() == GestureState::Possible) {
    // Fingers 100 apart must reach 95 or 105 before the pinch begins.
    if (std::fabs(d - base_) < 5) return;
    scale_ = s;
    setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    scale_ = s;
    setState(GestureState::Changed);
  }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  // Before the pinch begins one finger may lift and return, which sets a new base_; afterwards the
  // first lift ends it.
  if (state() == GestureState::Possible) {
    if (numberOfTouches() == 0) fail();
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Ended);
  }
}

void PinchGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { failOrCancel(); }

void PinchGestureRecognizer::reset() {
  base_ = 0;
  scale_ = 1;
  velocity_ = 0;
}

}  // namespace ui
