/*
 * Keeps the scroll position as the origin of the view's bounds and moves it by finger, by timer or
 * by direct call. All of these end in the one-argument setContentOffset, which tells the delegate,
 * the observers and the attached subviews. A drag ends by choosing a resting place and handing it
 * to animateOffset, whose timer steps there until it finishes or stopMotion cancels it. Pinches
 * scale the delegate's zoom view and resize the content to match. Timed motion needs the view to
 * be owned by a shared_ptr, because each tick locks a weak pointer to it.
 */
#include "ScrollView.h"

#include <algorithm>
#include <cmath>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::Point;
using cg::Rect;
using cg::Size;

namespace {
constexpr double kFrame = 1.0 / 60;
// The share of an overshoot that is shown: a drag 40 past the edge moves the content 20 past it.
constexpr double kRubber = 0.5;
}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->addTarget([this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g)); });
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  pinch_->addTarget([this](GestureRecognizer& g) { handlePinch(static_cast<PinchGestureRecognizer&>(g)); });
  addGestureRecognizer(pan_);
  addGestureRecognizer(pinch_);
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& g) {
  // The pinch zooms only when zooming is set up; otherwise pinches go to the ancestors.
  if (&g == pinch_.get()) return zoomView() && maximumZoomScale > minimumZoomScale;
  return true;
}

// Negative sizes become 0, and observers hear only of a real change. The offset is not moved here,
// so a caller that shrinks the content clamps it afterwards, as handlePinch does.
void ScrollView::setContentSize(Size s) {
  const Size old = contentSize_;
  contentSize_ = {std::max(0.0, s.width), std::max(0.0, s.height)};
  if (sizeObservers_.empty() || (old.width == contentSize_.width && old.height == contentSize_.height)) return;
  // A copy: observers may add or remove observers while they are told.
  auto observers = sizeObservers_;
  for (const auto& [token, fn] : observers) {
    // An observer removed earlier in this round is skipped, and one added now waits for the next
    // change. The copied shared_ptr keeps a function alive even if it removes itself while
    // running.
    bool still = std::any_of(sizeObservers_.begin(), sizeObservers_.end(), [t = token](const auto& o) { return o.first == t; });
    if (still && *fn) (*fn)(*this, old, contentSize_);
  }
}

int64_t ScrollView::addContentSizeObserver(ContentSizeObserver fn) {
  // Both observer lists draw on this counter, so a token is never shared between them.
  int64_t token = nextObserverToken_++;
  sizeObservers_.emplace_back(token, std::make_shared<ContentSizeObserver>(std::move(fn)));
  return token;
}

void ScrollView::removeContentSizeObserver(int64_t token) {
  std::erase_if(sizeObservers_, [token](const auto& o) { return o.first == token; });
}

void ScrollView::setContentInset(const cg::EdgeInsets& in) {
  inset_ = in;
  // At rest the offset is clamped at once. During a drag it is left alone, since handlePan clamps
  // against the new inset on the next move.
  if (!dragging_ && !decelerating_) {
    setContentOffset(clamp(contentOffset()));
  } else if (decelerating_ && clamp(motionTarget_) != motionTarget_) {
    // A glide aimed at a resting place the new inset no longer allows: aimed again.
    animateOffset(clamp(motionTarget_), 0.3, false, 0);
  }
}

void ScrollView::setScrollEnabled(bool e) {
  scrollEnabled_ = e;
  pan_->setEnabled(e);
}

Point ScrollView::minimumContentOffset() const { return {-inset_.left, -inset_.top}; }
// The lower bound wins when the content is smaller than the view, which pins it to the top left
// and keeps the range valid for std::clamp. Content 1000 high in a view 600 high with a bottom
// inset of 50 gives 450; content 300 high gives 0 with no insets.
Point ScrollView::maximumContentOffset() const {
  Size b = bounds().size;
  Point mn = minimumContentOffset();
  return {std::max(mn.x, contentSize_.width - b.width + inset_.right),
          std::max(mn.y, contentSize_.height - b.height + inset_.bottom)};
}

Point ScrollView::clamp(Point p) const {
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

// Does not clamp, so that a drag can rest beyond an edge. An unchanged offset tells nobody. The
// bounds change before the callbacks, so they read the new position, and keep holds the view alive
// while they run.
void ScrollView::setContentOffset(Point p) {
  Rect b = bounds();
  if (b.origin == p) return;
  setBounds(Rect(p, b.size));
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
  if (!offsetObservers_.empty()) {
    // A copy: observers may add or remove observers while they are told.
    auto observers = offsetObservers_;
    for (const auto& [token, fn] : observers) {
      bool still = std::any_of(offsetObservers_.begin(), offsetObservers_.end(),
                               [t = token](const auto& o) { return o.first == t; });
      // Passes the two ends of this move, even if an earlier callback has already scrolled
      // elsewhere.
      if (still && *fn) (*fn)(*this, b.origin, p);
    }
  }
  contentOffsetChanged();
  tellAttachments(false);
}

void ScrollView::tellAttachments(bool endedDrag) {
  // A copy: an attachment may change the view tree while it is told.
  const auto views = subviews();
  for (const auto& v : views) {
    auto* a = dynamic_cast<ScrollViewAttachment*>(v.get());
    if (!a) continue;
    if (endedDrag) a->scrollViewDidEndDraggingAttached(*this);
    else a->scrollViewDidScrollAttached(*this);
  }
}

int64_t ScrollView::addContentOffsetObserver(ContentOffsetObserver fn) {
  int64_t token = nextObserverToken_++;
  offsetObservers_.emplace_back(token, std::make_shared<ContentOffsetObserver>(std::move(fn)));
  return token;
}

void ScrollView::removeContentOffsetObserver(int64_t token) {
  std::erase_if(offsetObservers_, [token](const auto& o) { return o.first == token; });
}

void ScrollView::setContentOffset(Point p, bool animated) {
  // A running glide would otherwise overwrite the new offset on its next tick.
  stopMotion();
  if (!animated) return setContentOffset(p);
  animateOffset(p, 0.3, false, 1);
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
  Rect b = bounds();
  Point o = b.origin;
  // The far edge is fitted first and the near edge second, so a rectangle larger than the view
  // shows its start. With offset 0 and width 100, a span of 150 to 190 scrolls to 90, while 150 to
  // 300 first gives 200 and then 150.
  if (r.maxX() > b.maxX()) o.x = r.maxX() - b.width();
  if (r.x() < o.x) o.x = r.x();
  if (r.maxY() > b.maxY()) o.y = r.maxY() - b.height();
  if (r.y() < o.y) o.y = r.y();
  setContentOffset(clamp(o), animated);
}

bool ScrollView::touchesShouldBegin(const TouchSet&, const Event&, View*) { return true; }
bool ScrollView::touchesShouldCancelInContentView(View*) { return canCancelContentTouches; }

// Stops without telling the delegate that the motion ended; only the finish step in animateOffset
// does that.
void ScrollView::stopMotion() {
  motion_.cancel();
  if (decelerating_) {
    decelerating_ = false;
  }
}

// kind: 0 deceleration after a drag, 1 animated offset.
void ScrollView::animateOffset(Point target, double duration, bool decelerate, int kind) {
  // Remembered so that setContentInset can tell whether a glide still ends in the allowed range.
  motionTarget_ = target;
  Point start = contentOffset();
  double t0 = gcd::monotonicNow();
  // The rate is the share of speed kept per millisecond, so 0.998 gives about 2 per second. The
  // clamp keeps k above 0, as it is divided by later.
  double k = -std::log(std::clamp(decelerationRate, 0.5, 0.99999)) * 1000;  // per second
  auto finish = [this, kind] {
    motion_.cancel();
    auto keep = weak_from_this().lock();
    if (kind == 0) {
      decelerating_ = false;
      if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
    } else {
      if (auto d = delegate_.lock()) d->scrollViewDidEndScrollingAnimation(*this);
    }
  };
  if (duration <= 0 || start == target) {
    setContentOffset(target);
    gcd::async(gcd::mainQueue(), finish);
    return;
  }
  std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  motion_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(kFrame), gcd::seconds(kFrame),
                             [weak, start, target, t0, duration, decelerate, k, finish] {
                               auto self = weak.lock();
                               if (!self) return;
                               // Progress comes from the clock, not from counting ticks, so a late
                               // tick catches up and the duration holds.
                               double t = std::min(1.0, (gcd::monotonicNow() - t0) / duration);
                               double f;
                               // The decelerating curve is divided by its own end value so that it
                               // reaches 1 at the end. The other eases in and out: a quarter of
                               // the time covers 0.125 of the way.
                               if (decelerate)
                                 f = (1 - std::exp(-k * t * duration)) / (1 - std::exp(-k * duration));
                               else
                                 f = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
                               // Lands exactly on the target, without rounding error.
                               if (t >= 1) f = 1;
                               self->setContentOffset({start.x + (target.x - start.x) * f,
                                                       start.y + (target.y - start.y) * f});
                               if (t >= 1) finish();
                             });
}

void ScrollView::handlePan(PanGestureRecognizer& g) {
  auto keep = weak_from_this().lock();
  // An axis scrolls only if the content exceeds the space inside the insets by more than half a
  // point, so rounding in layout does not make it movable, or if bouncing is forced.
  bool canX = contentSize_.width > bounds().width() - inset_.left - inset_.right + 0.5 || alwaysBounceHorizontal;
  bool canY = contentSize_.height > bounds().height() - inset_.top - inset_.bottom + 0.5 || alwaysBounceVertical;
  Point tr = g.translationInView(nullptr);
  switch (g.state()) {
    case GestureState::Began: {
      stopMotion();
      tracking_ = true;
      dragging_ = true;
      // Each move is computed from this start and the total translation, so clamping and rubber
      // banding do not build up from one event to the next.
      dragStart_ = contentOffset();
      lockAxis_ = 0;
      // 1 locks to horizontal and 2 to vertical; a tie goes to horizontal. The choice holds until
      // the next drag begins.
      if (directionalLockEnabled) lockAxis_ = std::fabs(tr.x) >= std::fabs(tr.y) ? 1 : 2;
      if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    }
    case GestureState::Changed: {
      // The offset runs against the finger: from 10, a pull down of 50 wants -40, which becomes
      // -20 when bouncing with no inset.
      Point want{dragStart_.x - (canX && lockAxis_ != 2 ? tr.x : 0),
                 dragStart_.y - (canY && lockAxis_ != 1 ? tr.y : 0)};
      Point c = clamp(want);
      if (bounces) {
        // Beyond an edge the content follows at half the finger's pace.
        c.x += (want.x - c.x) * kRubber;
        c.y += (want.y - c.y) * kRubber;
      }
      setContentOffset(c);
      break;
    }
    case GestureState::Ended: {
      tracking_ = false;
      dragging_ = false;
      Point v = g.velocityInView(nullptr);
      Point sv{canX && lockAxis_ != 2 ? -v.x : 0, canY && lockAxis_ != 1 ? -v.y : 0};
      Point o = contentOffset();
      Point target = o;
      double duration = 0.3;
      bool decel = true;
      if (pagingEnabled) {
        Size page = bounds().size;
        // A fast flick goes to the next page in its direction and a slow release to the nearest,
        // but at most one page from where the drag began. With pages of 320 and a start at 320, a
        // fast release at 1000 gives page 4, held to page 2, so 640.
        auto pick = [](double off, double startOff, double vel, double size) {
          if (size <= 0) return off;
          double startPage = std::round(startOff / size);
          double p = off / size;
          double pg = std::fabs(vel) > 200 ? (vel > 0 ? std::ceil(p) : std::floor(p)) : std::round(p);
          pg = std::clamp(pg, startPage - 1, startPage + 1);
          return pg * size;
        };
        target = {canX ? pick(o.x, dragStart_.x, sv.x, page.width) : o.x,
                  canY ? pick(o.y, dragStart_.y, sv.y, page.height) : o.y};
        target = clamp(target);
        decel = false;
      } else {
        double k = -std::log(std::clamp(decelerationRate, 0.5, 0.99999)) * 1000;
        double speed = std::hypot(sv.x, sv.y);
        // Speed that decays at rate k covers speed / k in all: 1000 with k near 2 travels about
        // 500. The duration is the time until the speed falls to 10, here about 2.3 seconds.
        // Slower releases only return from beyond an edge.
        if (speed > 20) {
          target = {o.x + sv.x / k, o.y + sv.y / k};
          duration = std::max(0.3, std::log(speed / 10) / k);
        }
        target = clamp(target);
        if (target == o) decel = false;
      }
      // The delegate may rewrite the target, so whether there is motion to come is worked out
      // after this call.
      if (auto d = delegate_.lock()) d->scrollViewWillEndDragging(*this, sv, &target);
      bool willDecelerate = target != o;
      if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, willDecelerate);
      // Both values must be read before the attachments are told, because clamp depends on the
      // inset they may change.
      const bool wasBeyondEdge = clamp(o) != o;
      const cg::EdgeInsets insetBefore = inset_;
      tellAttachments(true);
      if (inset_ != insetBefore) {
        // An attachment took (or gave back) an inset as the drag ended, a refresh control
        // starting: content pulled past an edge comes to rest at the new edge, so what the
        // control showed stays in view.
        target = wasBeyondEdge ? clamp(contentOffset()) : clamp(target);
      }
      // Once the delegate has been told of a deceleration it is started even if the target is
      // already reached, so its end is still reported. The second test catches a target or offset
      // changed by the callbacks.
      if (willDecelerate || target != contentOffset()) {
        decelerating_ = true;
        if (auto d = delegate_.lock()) d->scrollViewWillBeginDecelerating(*this);
        animateOffset(target, duration, decel, 0);
      }
      break;
    }
    case GestureState::Cancelled:
    case GestureState::Failed: {
      tracking_ = false;
      dragging_ = false;
      // A cancelled drag has no throw; it only returns from beyond an edge.
      Point o = contentOffset(), c = clamp(o);
      if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, c != o);
      tellAttachments(true);
      if (c != o) {
        decelerating_ = true;
        animateOffset(c, 0.3, false, 0);
      }
      break;
    }
    default: break;
  }
}

View* ScrollView::zoomView() {
  auto d = delegate_.lock();
  return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::applyZoom(double s) {
  View* z = zoomView();
  zoomScale_ = s;
  if (!z) return;
  // Bounds are read because the transform does not alter them, so the scale is absolute and
  // repeated calls do not compound.
  Size base = z->bounds().size;
  z->setTransform(cg::AffineTransform::scale(s, s));
  Rect f = z->frame();
  // Brings the scaled frame back to start at 0, 0: if it began at -50, -50, the centre moves by 50
  // each way.
  z->setCenter({z->center().x - f.x(), z->center().y - f.y()});
  setContentSize({base.width * s, base.height * s});
  if (auto d = delegate_.lock()) d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double s, bool) {
  // If the maximum lies below the minimum, the minimum wins, as std::clamp needs ordered limits.
  s = std::clamp(s, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
  applyZoom(s);
}

void ScrollView::zoomToRect(const Rect& r, bool animated) {
  if (r.isEmpty()) return;
  // The smaller ratio lets the whole rectangle fit: a 100 by 100 area in a 300 by 600 view gives
  // 3.
  double s = std::min(bounds().width() / r.width(), bounds().height() / r.height());
  setZoomScale(s, animated);
  // Uses the stored scale, since setZoomScale may have limited s.
  setContentOffset(clamp({r.x() * zoomScale_, r.y() * zoomScale_}), animated);
}

void ScrollView::handlePinch(PinchGestureRecognizer& g) {
  View* z = zoomView();
  if (!z || maximumZoomScale <= minimumZoomScale) return;
  auto keep = weak_from_this().lock();
  switch (g.state()) {
    case GestureState::Began:
      zooming_ = true;
      // The gesture's scale multiplies this start value: zoom 2 and a pinch of 1.5 ask for 3.
      zoomStart_ = zoomScale_;
      if (auto d = delegate_.lock()) d->scrollViewWillBeginZooming(*this, z);
      [[fallthrough]];
    case GestureState::Changed: {
      double s = zoomStart_ * g.scale();
      double lo = minimumZoomScale, hi = maximumZoomScale;
      if (bouncesZoom) {
        lo *= 0.9;
        hi *= 1.1;
      }
      applyZoom(std::clamp(s, lo, hi));
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled:
      zooming_ = false;
      // The scale returns to its limits first, as that sets the content size the offset is then
      // clamped against.
      applyZoom(std::clamp(zoomScale_, minimumZoomScale, maximumZoomScale));
      setContentOffset(clamp(contentOffset()));
      if (auto d = delegate_.lock()) d->scrollViewDidEndZooming(*this, z, zoomScale_);
      break;
    default: break;
  }
}

}  // namespace ui
