// Animation values, timing, the animations attached to a layer and the presentation values
// read from them on the dispatch clock.
#include "Layer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "LayerInternal.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::AffineTransform;
using cg::Color;
using cg::Point;
using cg::Rect;
using cg::Size;
using detail::as;

// Works out what an animated layer shows at a given moment. addAnimation attaches a private copy
// of an animation with an absolute start time and queues its end on the main queue;
// finishAnimation and the remove methods then detach it and report the stop. No value is advanced
// between frames: presentationValue starts from the model value at each read and runs the attached
// animations over it in the order they were added, through progressAt, the timing curve and
// valueAt. Start times and reads must use this one clock, or progress would be meaningless.
double animationTime() { return gcd::monotonicNow(); }

// --- values ----------------------------------------------------------------------

namespace {
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

// Values of different kinds can't be blended, so the result switches from a to b at t 0.5. t is
// not clamped: a timing curve that overshoots gives a value beyond b.
AnimValue interpolate(const AnimValue& a, const AnimValue& b, double t) {
  if (a.index() != b.index()) return t < 0.5 ? a : b;
  if (auto x = as<double>(a)) return lerp(*x, std::get<double>(b), t);
  if (auto x = as<Point>(a)) {
    auto& y = std::get<Point>(b);
    return Point{lerp(x->x, y.x, t), lerp(x->y, y.y, t)};
  }
  if (auto x = as<Size>(a)) {
    auto& y = std::get<Size>(b);
    return Size{lerp(x->width, y.width, t), lerp(x->height, y.height, t)};
  }
  if (auto x = as<Rect>(a)) {
    auto& y = std::get<Rect>(b);
    return Rect(lerp(x->x(), y.x(), t), lerp(x->y(), y.y(), t), lerp(x->width(), y.width(), t),
                lerp(x->height(), y.height(), t));
  }
  if (auto x = as<Color>(a)) {
    auto& y = std::get<Color>(b);
    // Patterns have no components to blend, so they switch halfway too.
    if (x->pattern || y.pattern) return t < 0.5 ? a : b;
    return Color(lerp(x->r, y.r, t), lerp(x->g, y.g, t), lerp(x->b, y.b, t), lerp(x->a, y.a, t));
  }
  // The kind left over must be a transform, since std::get throws on anything else; a new kind of
  // AnimValue needs its own branch above. Matrices are blended entry by entry, while animating
  // "transform.rotation" blends the angle.
  auto& x = std::get<AffineTransform>(a);
  auto& y = std::get<AffineTransform>(b);
  return AffineTransform{lerp(x.a, y.a, t), lerp(x.b, y.b, t),   lerp(x.c, y.c, t),
                         lerp(x.d, y.d, t), lerp(x.tx, y.tx, t), lerp(x.ty, y.ty, t)};
}

// Transforms are combined by concatenation, a first and then b. Rects, colors and mismatched kinds
// are not summed: b is returned as it is.
AnimValue addValues(const AnimValue& a, const AnimValue& b) {
  if (a.index() != b.index()) return b;
  if (auto x = as<double>(a)) return *x + std::get<double>(b);
  if (auto x = as<Point>(a)) {
    auto& y = std::get<Point>(b);
    return Point{x->x + y.x, x->y + y.y};
  }
  if (auto x = as<Size>(a)) {
    auto& y = std::get<Size>(b);
    return Size{x->width + y.width, x->height + y.height};
  }
  if (auto x = as<AffineTransform>(a)) return x->concat(std::get<AffineTransform>(b));
  return b;
}

double TimingFunction::evaluate(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  // Control points on the diagonal make y(s) equal x(s), so the curve is the identity and needs no
  // solving.
  if (c1x == c1y && c2x == c2y) return t;
  // Solve x(s) = t for the cubic bezier (0,0) c1 c2 (1,1), then return y(s). Newton's steps
  // from s = t reach the root in a few (a moving layer asks a dozen times a frame); where the
  // slope flattens, halving the interval finds it.
  const double cx = 3 * c1x, bx = 3 * (c2x - c1x) - cx, ax = 1 - cx - bx;
  // Polynomial form of the curve. The three coefficients add up to 1, so s = 1 gives exactly the
  // end point: c1x = c2x = 0.25 gives cx 0.75, bx -0.75, ax 1.
  const double cy = 3 * c1y, by = 3 * (c2y - c1y) - cy, ay = 1 - cy - by;
  auto x = [&](double s) { return ((ax * s + bx) * s + cx) * s; };
  auto y = [&](double s) { return ((ay * s + by) * s + cy) * s; };
  constexpr double kClose = 1e-12;
  double s = t;
  for (int i = 0; i < 8; ++i) {
    const double off = x(s) - t;
    if (std::fabs(off) < kClose) return y(s);
    const double slope = (3 * ax * s + 2 * bx) * s + cx;
    if (std::fabs(slope) < 1e-6) break;
    s -= off / slope;
    // A step outside the curve's range won't be trusted; the bisection below starts over from the
    // full interval.
    if (s < 0 || s > 1) break;
  }
  double lo = 0, hi = 1;
  s = t;
  // Relies on x rising with s. The interval halves each time, so it drops below 1e-12 after 40
  // rounds.
  for (int i = 0; i < 50 && hi - lo > kClose; ++i) {
    s = (lo + hi) / 2;
    if (x(s) < t) lo = s;
    else hi = s;
  }
  return y(s);
}

// A repeat count of zero or less means one run. An infinite count makes the result infinite, which
// callers test with isfinite.
double Animation::activeDuration() const {
  double reps = repeatCount > 0 ? repeatCount : 1;
  return duration * reps * (autoreverses ? 2 : 1);
}

double Animation::progressAt(double now) const {
  double local = now - startTime;
  double d = duration > 0 ? duration : 0;
  // A zero duration is complete at once; returning here also keeps the fmod and the division below
  // away from zero.
  if (d <= 0) return 1;
  double act = activeDuration();
  // Past the end, time is held at the last moment, so the animation keeps its final value for as
  // long as it stays attached.
  if (std::isfinite(act) && local >= act) local = act;
  double cycle = d * (autoreverses ? 2 : 1);
  double t = std::fmod(std::max(local, 0.0), cycle);
  // With duration 2 and two repeats, local 4 gives fmod 0, which would show the start again; t
  // becomes 2 and progress 1.
  if (std::isfinite(act) && local >= act && t == 0) t = cycle;  // ends on the end of a cycle
  // The way back mirrors time: with duration 2, local 3 becomes 1, progress 0.5. A full cycle, t =
  // 4, becomes 0, so the animation ends where it began.
  if (autoreverses && t > d) t = 2 * d - t;
  return timing.evaluate(t / d);
}

// Missing ends are filled in from the model: from alone runs to the model value, by alone runs
// from the model to model plus by. From 10 with by 5 runs 10 to 15 whatever the model is. When
// from and to are both set, by is ignored.
std::optional<AnimValue> BasicAnimation::valueAt(double p, const AnimValue& model) const {
  AnimValue from = model, to = model;
  if (fromValue) {
    from = *fromValue;
    to = toValue ? *toValue : (byValue ? addValues(from, *byValue) : model);
  } else if (toValue) {
    to = *toValue;
    from = byValue ? model : model;
  } else if (byValue) {
    from = model;
    to = addValues(model, *byValue);
  }
  return interpolate(from, to, p);
}

std::optional<AnimValue> KeyframeAnimation::valueAt(double p, const AnimValue& model) const {
  if (values.empty()) return model;
  if (values.size() == 1) return values[0];
  size_t n = values.size();
  std::vector<double> times = keyTimes;
  // Key times count only if there is one per value; otherwise the values are spaced evenly. Five
  // values get 0, 0.25, 0.5, 0.75 and 1, so p = 0.6 lies in the third segment at t = 0.4.
  if (times.size() != n) {
    times.clear();
    for (size_t i = 0; i < n; ++i) times.push_back(static_cast<double>(i) / (n - 1));
  }
  if (p <= times.front()) return values.front();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (p <= times[i + 1]) {
      double span = times[i + 1] - times[i];
      double t = span > 0 ? (p - times[i]) / span : 1;
      // p has already passed through the animation's own timing; this eases within the segment.
      // Segments without a function stay linear.
      if (i < timingFunctions.size()) t = timingFunctions[i].evaluate(t);
      return interpolate(values[i], values[i + 1], t);
    }
  }
  return values.back();
}

// --- animations ------------------------------------------------------------------

void Layer::addAnimation(AnimationPtr anim0, const std::string& key) {
  if (!anim0) return;
  // The copy is what gets a start time, so the caller's object can be reused or changed without
  // affecting this run.
  AnimationPtr anim = anim0->copy();
  anim->startTime = animationTime() + std::max(0.0, anim->beginDelay);
  removeAnimation(key);
  // The serial identifies this run, not the key. If the key is reused, the old run's timer finds
  // no match and can't end the new one.
  uint64_t serial = nextSerial_++;
  animations_.push_back({key, anim, false, serial});
  noteOwnChange();
  // A weak reference, so a pending timer doesn't keep the layer alive.
  std::weak_ptr<Layer> weak = std::static_pointer_cast<Layer>(weak_from_this().lock());
  gcd::async(gcd::mainQueue(), [anim] {
    if (auto d = anim->delegate.lock()) d->animationDidStart(*anim);
  });
  double total = std::max(0.0, anim->beginDelay) + anim->activeDuration();
  // Endless animations get no timer and end only by removal. A delay of 0.5 with duration 0.25,
  // two repeats and autoreverse ends after 1.5 seconds.
  if (std::isfinite(total)) {
    gcd::after(gcd::seconds(total), gcd::mainQueue(), [weak, serial] {
      if (auto l = weak.lock()) l->finishAnimation(serial);
    });
  }
}

void Layer::finishAnimation(uint64_t serial) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& a) { return a.serial == serial; });
  if (it == animations_.end() || it->finished) return;
  // Keeps the animation alive past the erase for the callbacks, which come last because they may
  // change animations_.
  AnimationPtr anim = it->anim;
  if (anim->removedOnCompletion) animations_.erase(it);
  else it->finished = true;
  noteOwnChange();
  if (auto d = anim->delegate.lock()) d->animationDidStop(*anim, true);
  if (anim->onStop) anim->onStop(true);
}

void Layer::removeAnimation(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& a) { return a.key == key; });
  if (it == animations_.end()) return;
  // Copied because the erase invalidates the iterator.
  Attached a = *it;
  animations_.erase(it);
  noteOwnChange();
  // A finished animation that stayed attached has already reported its stop.
  if (a.finished) return;
  if (auto d = a.anim->delegate.lock()) d->animationDidStop(*a.anim, false);
  if (a.anim->onStop) a.anim->onStop(false);
}

void Layer::removeAllAnimations() {
  // The list is emptied before any callback runs, so an animation added by a callback lands in the
  // fresh list and survives.
  auto all = std::move(animations_);
  animations_.clear();
  noteOwnChange();
  for (auto& a : all) {
    if (a.finished) continue;
    if (auto d = a.anim->delegate.lock()) d->animationDidStop(*a.anim, false);
    if (a.anim->onStop) a.anim->onStop(false);
  }
}

// Endless animations don't count, as no timer will ever finish them.
bool Layer::hasAnimationsToEnd() const {
  return std::any_of(animations_.begin(), animations_.end(), [](const Attached& a) {
    return !a.finished && std::isfinite(std::max(0.0, a.anim->beginDelay) + a.anim->activeDuration());
  });
}

// Returns the attached copy, not the object passed to addAnimation.
AnimationPtr Layer::animationForKey(const std::string& key) const {
  for (auto& a : animations_)
    if (a.key == key) return a.anim;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> out;
  for (auto& a : animations_) out.push_back(a.key);
  return out;
}

namespace {
// Puts an animated part (suffix of parent key) into the parent's value.
AnimValue composePart(const std::string& parent, const AnimValue& pv, const std::string& part, const AnimValue& v) {
  auto d = as<double>(v);
  if (parent == "transform" && d) {
    auto t = std::get<AffineTransform>(pv);
    // Scale and rotation replace the whole linear part and keep only the offset. Translating last
    // leaves that offset unscaled: scale 2 with offset (10, 5) still sits at (10, 5).
    if (part == "scale") return AffineTransform::scale(*d, *d).concat(AffineTransform::translation(t.tx, t.ty));
    if (part == "rotation" || part == "rotation.z")
      return AffineTransform::rotation(*d).concat(AffineTransform::translation(t.tx, t.ty));
    if (part == "translation.x") return AffineTransform{t.a, t.b, t.c, t.d, *d, t.ty};
    if (part == "translation.y") return AffineTransform{t.a, t.b, t.c, t.d, t.tx, *d};
  }
  if (parent == "position" && d) {
    auto p = std::get<Point>(pv);
    if (part == "x") return Point{*d, p.y};
    if (part == "y") return Point{p.x, *d};
  }
  if (parent == "bounds") {
    auto b = std::get<Rect>(pv);
    if (part == "size" && as<Size>(v)) return Rect(b.origin, std::get<Size>(v));
    if (part == "origin" && as<Point>(v)) return Rect(std::get<Point>(v), b.size);
  }
  // An unknown part or a value of the wrong kind leaves the parent unchanged.
  return pv;
}

// The key an attached animation (view animations carry "ui.<key>.<n>") animates.
std::optional<AnimValue> animatedValue(const Animation& anim, double now, const AnimValue& model) {
  // During the delay the first value shows only with a backwards fill; nullopt tells the caller to
  // keep what it has.
  if (now < anim.startTime) {
    if (anim.fillMode == FillMode::Backwards || anim.fillMode == FillMode::Both) return anim.valueAt(0, model);
    return std::nullopt;
  }
  return anim.valueAt(anim.progressAt(now), model);
}
}  // namespace

std::optional<AnimValue> Layer::presentationValue(const std::string& key) const {
  auto model = valueForKey(key);
  if (!model || animations_.empty()) return model;
  AnimValue v = *model;
  double now = animationTime();
  // Each animation sees the result of the earlier ones as its model, so for one key a later
  // animation builds on or overrides them.
  auto apply = [&](const Animation& anim, double t0) {
    const std::string& kp = anim.keyPath();
    if (kp == key) {
      if (auto r = animatedValue(anim, t0, v)) v = *r;
    } else if (kp.size() > key.size() && kp.compare(0, key.size(), key) == 0 && kp[key.size()] == '.') {
      // A part starts from the layer's model part, not from v. The dot test above lets
      // "transform.scale" affect "transform" but not a key that merely shares the prefix.
      auto part = valueForKey(kp);
      if (!part) return;
      if (auto r = animatedValue(anim, t0, *part)) v = composePart(key, v, kp.substr(key.size() + 1), *r);
    }
  };
  for (auto& a : animations_) {
    // An animation past its end but not yet marked finished still applies, so the value doesn't
    // jump back before the main queue runs its timer.
    if (a.finished && !(a.anim->fillMode == FillMode::Forwards || a.anim->fillMode == FillMode::Both)) continue;
    if (const AnimationGroup* g = a.anim->asGroup()) {
      for (auto& child : g->animations) {
        // Children get their start time on a copy, because this read must not alter the attached
        // group.
        auto c = child->copy();
        c->startTime = g->startTime + child->beginDelay;
        // Time stops at the group's end: a 3 second child in a 1 second group gets a third of the
        // way.
        apply(*c, std::min(now, g->startTime + g->activeDuration()));
      }
    } else {
      apply(*a.anim, now);
    }
  }
  return v;
}

// A missing key or a value that isn't a double reads as 0.
double Layer::presentationDouble(const std::string& key) const {
  auto v = presentationValue(key);
  if (v && as<double>(*v)) return std::get<double>(*v);
  return 0;
}

// Going through the presentation copy lets frame() work from animated geometry instead of the
// model's.
Rect Layer::presentationFrame() const {
  auto p = presentationLayer();
  return p->frame();
}

std::shared_ptr<Layer> Layer::presentationLayer() const {
  auto copy = makeEmptyCopy();
  // Geometry and appearance only: no tree, no animations, no delegate.
  copy->bounds_ = std::get<Rect>(*presentationValue("bounds"));
  // These reads are dereferenced unchecked, so valueForKey must always know the keys used here.
  copy->position_ = std::get<Point>(*presentationValue("position"));
  copy->anchor_ = anchor_;
  copy->transform_ = std::get<AffineTransform>(*presentationValue("transform"));
  copy->opacity_ = presentationDouble("opacity");
  copy->hidden_ = hidden_;
  copy->background_ =
      background_ ? std::optional<Color>(std::get<Color>(*presentationValue("backgroundColor"))) : std::nullopt;
  copy->cornerRadius_ = presentationDouble("cornerRadius");
  copy->borderWidth_ = presentationDouble("borderWidth");
  copy->zPosition_ = zPosition_;
  // Custom properties can be animated as well, so each is read through presentationValue instead
  // of copied.
  for (auto& [k, v] : custom_) copy->custom_[k] = *presentationValue(k);
  copy->sublayers_.clear();
  copy->subZKnown_ = false;
  copy->superlayer_ = nullptr;
  copy->animations_.clear();
  copy->delegate_ = nullptr;
  copy->mask_ = nullptr;
  return copy;
}

}  // namespace ui
