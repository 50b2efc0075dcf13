#include "Layer.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <variant>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::AffineTransform;
using cg::Color;
using cg::Point;
using cg::Rect;
using cg::Size;

double animationTime() { return gcd::monotonicNow(); }

// --- values ----------------------------------------------------------------------

namespace {
double lerp(double a, double b, double t) { return a + (b - a) * t; }

template <class T>
const T* as(const AnimValue& v) {
  return std::get_if<T>(&v);
}
}  // namespace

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
    if (x->pattern || y.pattern) return t < 0.5 ? a : b;
    return Color(lerp(x->r, y.r, t), lerp(x->g, y.g, t), lerp(x->b, y.b, t), lerp(x->a, y.a, t));
  }
  auto& x = std::get<AffineTransform>(a);
  auto& y = std::get<AffineTransform>(b);
  return AffineTransform{lerp(x.a, y.a, t),   lerp(x.b, y.b, t),   lerp(x.c, y.c, t),
                         lerp(x.d, y.d, t),   lerp(x.tx, y.tx, t), lerp(x.ty, y.ty, t)};
}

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
  if (c1x == c1y && c2x == c2y) return t;
  // Solve x(s) = t for the cubic bezier (0,0) c1 c2 (1,1), then return y(s).
  auto bx = [&](double s) { return 3 * (1 - s) * (1 - s) * s * c1x + 3 * (1 - s) * s * s * c2x + s * s * s; };
  auto by = [&](double s) { return 3 * (1 - s) * (1 - s) * s * c1y + 3 * (1 - s) * s * s * c2y + s * s * s; };
  double lo = 0, hi = 1, s = t;
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (bx(s) < t)
      lo = s;
    else
      hi = s;
  }
  return by(s);
}

double Animation::activeDuration() const {
  double reps = repeatCount > 0 ? repeatCount : 1;
  return duration * reps * (autoreverses ? 2 : 1);
}

double Animation::progressAt(double now) const {
  double local = now - startTime;
  double d = duration > 0 ? duration : 0;
  if (d <= 0) return 1;
  double act = activeDuration();
  if (std::isfinite(act) && local >= act) local = act;
  double cycle = d * (autoreverses ? 2 : 1);
  double t = std::fmod(std::max(local, 0.0), cycle);
  if (std::isfinite(act) && local >= act && t == 0) t = cycle;  // ends on the end of a cycle
  if (autoreverses && t > d) t = 2 * d - t;
  return timing.evaluate(t / d);
}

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
  if (times.size() != n) {
    times.clear();
    for (size_t i = 0; i < n; ++i) times.push_back(static_cast<double>(i) / (n - 1));
  }
  if (p <= times.front()) return values.front();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (p <= times[i + 1]) {
      double span = times[i + 1] - times[i];
      double t = span > 0 ? (p - times[i]) / span : 1;
      if (i < timingFunctions.size()) t = timingFunctions[i].evaluate(t);
      return interpolate(values[i], values[i + 1], t);
    }
  }
  return values.back();
}

// --- layer -----------------------------------------------------------------------

namespace {
thread_local std::vector<Layer::ActionContext*> tlActions;
thread_local int tlActionsDisabled = 0;
// Changes to anything any layer shows; relaxed: layers belong to the main thread, the
// counter only has to move.
std::atomic<uint64_t> gLayerVisualChanges{1};
// How deep the current render is: only the outermost render of a tree keeps a frame.
thread_local int tlRenderDepth = 0;
// Who each layer is to the compositor, and the last of the layers' own changes.
uint64_t gLayerIds = 0;
uint64_t gOwnChanges = 0;
// While a ScreenCompositor draws its damage: the frame's number and the damage's device box;
// a tree walked in that frame and wholly outside the box is skipped.
thread_local uint64_t tlCullFrame = 0;
thread_local int tlCullBox[4] = {0, 0, 0, 0};

Rect roundedClipRect(const Rect& b) { return b; }
}  // namespace

void Layer::noteVisualChange() { gLayerVisualChanges.fetch_add(1, std::memory_order_relaxed); }
uint64_t Layer::visualChangeCount() { return gLayerVisualChanges.load(std::memory_order_relaxed); }

// The last frame of a tree rendered on its own: the target's pixels it covered, drawn on
// a clear bitmap of the target's size with the target's transform.
struct Layer::KeptFrame {
  uint64_t changes = 0;  // the counter at the last render
  cairo_matrix_t matrix{};
  int width = 0, height = 0;
  std::shared_ptr<cg::BitmapContext> pixels;
  bool valid = false;
};

Layer::Layer() : id_(++gLayerIds) { noteOwnChange(); }

void Layer::noteOwnChange() {
  ownChanges_ = ++gOwnChanges;
  noteVisualChange();
}
Layer::~Layer() {
  noteVisualChange();
  for (auto& s : sublayers_) s->superlayer_ = nullptr;
  // A layer that goes while it animates ends its animations as interrupted, so whoever waits
  // for their end (an animation block's completion) is told; later, off the destructor.
  for (auto& a : animations_) {
    if (a.finished || !a.anim->onStop) continue;
    gcd::async(gcd::mainQueue(), [stop = std::move(a.anim->onStop)] { stop(false); });
  }
}

Layer::ActionContext* Layer::currentActionContext() {
  if (tlActionsDisabled > 0 || tlActions.empty()) return nullptr;
  return tlActions.back();
}
void Layer::pushActionContext(ActionContext* c) { tlActions.push_back(c); }
void Layer::popActionContext() {
  if (!tlActions.empty()) tlActions.pop_back();
}
void Layer::withoutActions(const std::function<void()>& fn) {
  ++tlActionsDisabled;
  fn();
  --tlActionsDisabled;
}

void Layer::willChange(const std::string& key, const AnimValue& oldValue) {
  ActionContext* ac = currentActionContext();
  if (!ac || !delegate_ || !delegate_->viewForLayer()) return;
  if (ac->duration <= 0) return;
  auto anim = std::make_shared<BasicAnimation>(key);
  anim->fromValue = ac->beginFromCurrentState ? presentationValue(key).value_or(oldValue) : oldValue;
  anim->duration = ac->duration;
  anim->beginDelay = ac->delay;
  anim->timing = ac->timing;
  anim->repeatCount = ac->repeatCount;
  anim->autoreverses = ac->autoreverses;
  anim->fillMode = ac->delay > 0 ? FillMode::Backwards : FillMode::Removed;
  if (ac->added) ac->added(anim);
  addAnimation(anim, "ui." + key + "." + std::to_string(nextSerial_));
}

void Layer::setBounds(const Rect& b) {
  if (b == bounds_) return;
  willChange("bounds", bounds_);
  bool resized = b.size != bounds_.size;
  bounds_ = b;
  noteOwnChange();
  if (resized && needsDisplayOnBoundsChange) setNeedsDisplay();
}
void Layer::setPosition(Point p) {
  if (p == position_) return;
  willChange("position", position_);
  position_ = p;
  noteOwnChange();
}
void Layer::setAnchorPoint(Point a) {
  anchor_ = a;
  noteOwnChange();
}
void Layer::setAffineTransform(const AffineTransform& t) {
  if (t == transform_) return;
  willChange("transform", transform_);
  transform_ = t;
  noteOwnChange();
}
Rect Layer::frame() const {
  Rect local(-anchor_.x * bounds_.width(), -anchor_.y * bounds_.height(), bounds_.width(), bounds_.height());
  Rect r = transform_.apply(local);
  return r.offsetBy(position_.x, position_.y);
}
void Layer::setFrame(const Rect& f0) {
  Rect f = f0.standardized();
  if (f.isNull()) return;
  if (transform_.isIdentity()) {
    setBounds(Rect(bounds_.origin, f.size));
  }
  setPosition({f.x() + anchor_.x * f.width(), f.y() + anchor_.y * f.height()});
}
void Layer::setZPosition(double z) {
  zPosition_ = z;
  noteOwnChange();
}
void Layer::setHidden(bool h) {
  hidden_ = h;
  noteOwnChange();
}
void Layer::setOpacity(double o) {
  o = std::clamp(o, 0.0, 1.0);
  if (o == opacity_) return;
  willChange("opacity", opacity_);
  opacity_ = o;
  noteOwnChange();
}
void Layer::setBackgroundColor(std::optional<Color> c) {
  willChange("backgroundColor", background_.value_or(Color::clear()));
  background_ = std::move(c);
  noteOwnChange();
}
void Layer::setCornerRadius(double r) {
  if (r == cornerRadius_) return;
  willChange("cornerRadius", cornerRadius_);
  cornerRadius_ = std::max(0.0, r);
  noteOwnChange();
}
void Layer::setBorderWidth(double w) {
  if (w == borderWidth_) return;
  willChange("borderWidth", borderWidth_);
  borderWidth_ = std::max(0.0, w);
  noteOwnChange();
}
void Layer::setBorderColor(const Color& c) {
  willChange("borderColor", borderColor_);
  borderColor_ = c;
  noteOwnChange();
}
void Layer::setMasksToBounds(bool m) {
  masksToBounds_ = m;
  noteOwnChange();
}
void Layer::setShadowColor(std::optional<Color> c) {
  shadowColor_ = std::move(c);
  noteOwnChange();
}
void Layer::setShadowOpacity(double o) {
  willChange("shadowOpacity", shadowOpacity_);
  shadowOpacity_ = std::clamp(o, 0.0, 1.0);
  noteOwnChange();
}
void Layer::setShadowOffset(Size s) {
  shadowOffset_ = s;
  noteOwnChange();
}
void Layer::setShadowRadius(double r) {
  shadowRadius_ = std::max(0.0, r);
  noteOwnChange();
}
void Layer::setShadowPath(std::optional<cg::Path> p) {
  shadowPath_ = std::move(p);
  noteOwnChange();
}
void Layer::setMask(std::shared_ptr<Layer> m) {
  if (m.get() == this) return;
  mask_ = std::move(m);
  noteOwnChange();
}
void Layer::setContents(cg::ImagePtr img) {
  contents_ = std::move(img);
  noteOwnChange();
}
void Layer::setContentsGravity(ContentsGravity g) {
  gravity_ = g;
  noteOwnChange();
}

void Layer::addSublayer(std::shared_ptr<Layer> l) { insertSublayer(std::move(l), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> l, size_t index) {
  if (!l || l.get() == this) return;
  // Refuse cycles: a layer cannot become a sublayer of its own descendant.
  for (Layer* p = this; p; p = p->superlayer_)
    if (p == l.get()) return;
  auto keep = l;
  if (l->superlayer_ == this) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), l);
    size_t old = static_cast<size_t>(it - sublayers_.begin());
    sublayers_.erase(it);
    if (old < index && index > 0) --index;
  } else {
    l->removeFromSuperlayer();
  }
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superlayer_ = this;
  // The layer put in (or moved in the order) changed; what its superlayer draws did not.
  keep->noteOwnChange();
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> l, const Layer* sibling) {
  for (size_t i = 0; i < sublayers_.size(); ++i)
    if (sublayers_[i].get() == sibling) return insertSublayer(std::move(l), i);
  insertSublayer(std::move(l), 0);
}
void Layer::insertSublayerAbove(std::shared_ptr<Layer> l, const Layer* sibling) {
  for (size_t i = 0; i < sublayers_.size(); ++i)
    if (sublayers_[i].get() == sibling) return insertSublayer(std::move(l), i + 1);
  addSublayer(std::move(l));
}
void Layer::removeFromSuperlayer() {
  Layer* s = superlayer_;
  if (!s) return;
  auto self = std::static_pointer_cast<Layer>(shared_from_this());
  auto& v = s->sublayers_;
  v.erase(std::remove(v.begin(), v.end(), self), v.end());
  superlayer_ = nullptr;
  noteOwnChange();
}

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  drawnStraight_ = false;
  drawsContent_ = true;
  noteOwnChange();
}

void Layer::releaseDrawnPixels() {
  if (backing_ || backingContext_) needsDisplay_ = true;
  backing_.reset();
  backingContext_.p.reset();
  keptFrame_.p.reset();
  scaledContents_.p.reset();
}

bool Layer::drawInContext(cg::Context& ctx) {
  if (!delegate_) return false;
  return delegate_->drawLayer(*this, ctx);
}

// --- key-value -------------------------------------------------------------------

std::optional<AnimValue> Layer::valueForKey(const std::string& k) const {
  if (k == "bounds") return bounds_;
  if (k == "bounds.size") return bounds_.size;
  if (k == "bounds.origin") return bounds_.origin;
  if (k == "position") return position_;
  if (k == "position.x") return position_.x;
  if (k == "position.y") return position_.y;
  if (k == "anchorPoint") return anchor_;
  if (k == "transform") return transform_;
  if (k == "transform.scale") return std::sqrt(std::fabs(transform_.a * transform_.d - transform_.b * transform_.c));
  if (k == "transform.rotation" || k == "transform.rotation.z") return std::atan2(transform_.b, transform_.a);
  if (k == "transform.translation.x") return transform_.tx;
  if (k == "transform.translation.y") return transform_.ty;
  if (k == "opacity") return opacity_;
  if (k == "backgroundColor") return background_.value_or(Color::clear());
  if (k == "cornerRadius") return cornerRadius_;
  if (k == "borderWidth") return borderWidth_;
  if (k == "borderColor") return borderColor_;
  if (k == "shadowOpacity") return shadowOpacity_;
  if (k == "shadowOffset") return shadowOffset_;
  if (k == "shadowRadius") return shadowRadius_;
  if (k == "zPosition") return zPosition_;
  auto it = custom_.find(k);
  if (it != custom_.end()) return it->second;
  return std::nullopt;
}

void Layer::setValueForKey(const std::string& k, const AnimValue& v) {
  auto d = as<double>(v);
  if (k == "bounds" && as<Rect>(v)) return setBounds(std::get<Rect>(v));
  if (k == "bounds.size" && as<Size>(v)) return setBounds(Rect(bounds_.origin, std::get<Size>(v)));
  if (k == "position" && as<Point>(v)) return setPosition(std::get<Point>(v));
  if (k == "position.x" && d) return setPosition({*d, position_.y});
  if (k == "position.y" && d) return setPosition({position_.x, *d});
  if (k == "anchorPoint" && as<Point>(v)) return setAnchorPoint(std::get<Point>(v));
  if (k == "transform" && as<AffineTransform>(v)) return setAffineTransform(std::get<AffineTransform>(v));
  if (k == "transform.scale" && d) return setAffineTransform(AffineTransform::scale(*d, *d));
  if ((k == "transform.rotation" || k == "transform.rotation.z") && d)
    return setAffineTransform(AffineTransform::rotation(*d));
  if (k == "opacity" && d) return setOpacity(*d);
  if (k == "backgroundColor" && as<Color>(v)) return setBackgroundColor(std::get<Color>(v));
  if (k == "cornerRadius" && d) return setCornerRadius(*d);
  if (k == "borderWidth" && d) return setBorderWidth(*d);
  if (k == "borderColor" && as<Color>(v)) return setBorderColor(std::get<Color>(v));
  if (k == "shadowOpacity" && d) return setShadowOpacity(*d);
  if (k == "shadowOffset" && as<Size>(v)) return setShadowOffset(std::get<Size>(v));
  if (k == "shadowRadius" && d) return setShadowRadius(*d);
  if (k == "zPosition" && d) return setZPosition(*d);
  custom_[k] = v;
  setNeedsDisplay();
}

double Layer::doubleForKey(const std::string& key, double fallback) const {
  auto v = valueForKey(key);
  if (v && as<double>(*v)) return std::get<double>(*v);
  return fallback;
}

// --- animations ------------------------------------------------------------------

void Layer::addAnimation(AnimationPtr anim0, const std::string& key) {
  if (!anim0) return;
  AnimationPtr anim = anim0->copy();
  anim->startTime = animationTime() + std::max(0.0, anim->beginDelay);
  removeAnimation(key);
  uint64_t serial = nextSerial_++;
  animations_.push_back({key, anim, false, serial});
  noteOwnChange();
  std::weak_ptr<Layer> weak = std::static_pointer_cast<Layer>(weak_from_this().lock());
  gcd::async(gcd::mainQueue(), [anim] {
    if (auto d = anim->delegate.lock()) d->animationDidStart(*anim);
  });
  double total = std::max(0.0, anim->beginDelay) + anim->activeDuration();
  if (std::isfinite(total)) {
    gcd::after(gcd::seconds(total), gcd::mainQueue(), [weak, serial] {
      if (auto l = weak.lock()) l->finishAnimation(serial);
    });
  }
}

void Layer::finishAnimation(uint64_t serial) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& a) { return a.serial == serial; });
  if (it == animations_.end() || it->finished) return;
  AnimationPtr anim = it->anim;
  if (anim->removedOnCompletion)
    animations_.erase(it);
  else
    it->finished = true;
  noteOwnChange();
  if (auto d = anim->delegate.lock()) d->animationDidStop(*anim, true);
  if (anim->onStop) anim->onStop(true);
}

void Layer::removeAnimation(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& a) { return a.key == key; });
  if (it == animations_.end()) return;
  Attached a = *it;
  animations_.erase(it);
  noteOwnChange();
  if (a.finished) return;
  if (auto d = a.anim->delegate.lock()) d->animationDidStop(*a.anim, false);
  if (a.anim->onStop) a.anim->onStop(false);
}

void Layer::removeAllAnimations() {
  auto all = std::move(animations_);
  animations_.clear();
  noteOwnChange();
  for (auto& a : all) {
    if (a.finished) continue;
    if (auto d = a.anim->delegate.lock()) d->animationDidStop(*a.anim, false);
    if (a.anim->onStop) a.anim->onStop(false);
  }
}

bool Layer::hasAnimationsToEnd() const {
  return std::any_of(animations_.begin(), animations_.end(), [](const Attached& a) {
    return !a.finished && std::isfinite(std::max(0.0, a.anim->beginDelay) + a.anim->activeDuration());
  });
}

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
  return pv;
}

// The key an attached animation (view animations carry "ui.<key>.<n>") animates.
std::optional<AnimValue> animatedValue(const Animation& anim, double now, const AnimValue& model) {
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
  auto apply = [&](const Animation& anim, double t0) {
    const std::string& kp = anim.keyPath();
    if (kp == key) {
      if (auto r = animatedValue(anim, t0, v)) v = *r;
    } else if (kp.size() > key.size() && kp.compare(0, key.size(), key) == 0 && kp[key.size()] == '.') {
      auto part = valueForKey(kp);
      if (!part) return;
      if (auto r = animatedValue(anim, t0, *part)) v = composePart(key, v, kp.substr(key.size() + 1), *r);
    }
  };
  for (auto& a : animations_) {
    if (a.finished && !(a.anim->fillMode == FillMode::Forwards || a.anim->fillMode == FillMode::Both)) continue;
    if (auto g = std::dynamic_pointer_cast<AnimationGroup>(a.anim)) {
      for (auto& child : g->animations) {
        auto c = child->copy();
        c->startTime = g->startTime + child->beginDelay;
        apply(*c, std::min(now, g->startTime + g->activeDuration()));
      }
    } else {
      apply(*a.anim, now);
    }
  }
  return v;
}

double Layer::presentationDouble(const std::string& key) const {
  auto v = presentationValue(key);
  if (v && as<double>(*v)) return std::get<double>(*v);
  return 0;
}

Rect Layer::presentationFrame() const {
  auto p = presentationLayer();
  return p->frame();
}

std::shared_ptr<Layer> Layer::presentationLayer() const {
  auto copy = makeEmptyCopy();
  // Geometry and appearance only: no tree, no animations, no delegate.
  copy->bounds_ = std::get<Rect>(*presentationValue("bounds"));
  copy->position_ = std::get<Point>(*presentationValue("position"));
  copy->anchor_ = anchor_;
  copy->transform_ = std::get<AffineTransform>(*presentationValue("transform"));
  copy->opacity_ = presentationDouble("opacity");
  copy->hidden_ = hidden_;
  copy->background_ = background_ ? std::optional<Color>(std::get<Color>(*presentationValue("backgroundColor")))
                                  : std::nullopt;
  copy->cornerRadius_ = presentationDouble("cornerRadius");
  copy->borderWidth_ = presentationDouble("borderWidth");
  copy->zPosition_ = zPosition_;
  for (auto& [k, v] : custom_) copy->custom_[k] = *presentationValue(k);
  copy->sublayers_.clear();
  copy->superlayer_ = nullptr;
  copy->animations_.clear();
  copy->delegate_ = nullptr;
  copy->mask_ = nullptr;
  return copy;
}

// --- rendering -------------------------------------------------------------------

bool Layer::transitionOffset(Point& offset, double& alpha) const {
  bool any = false;
  double now = animationTime();
  for (auto& a : animations_) {
    auto t = std::dynamic_pointer_cast<Transition>(a.anim);
    if (!t || a.finished) continue;
    double p = now < t->startTime ? 0 : t->progressAt(now);
    Rect b = bounds_;
    if (t->type == TransitionType::Push || t->type == TransitionType::MoveIn) {
      switch (t->subtype) {
        case TransitionSubtype::FromRight: offset.x += (1 - p) * b.width(); break;
        case TransitionSubtype::FromLeft: offset.x -= (1 - p) * b.width(); break;
        case TransitionSubtype::FromTop: offset.y -= (1 - p) * b.height(); break;
        case TransitionSubtype::FromBottom: offset.y += (1 - p) * b.height(); break;
      }
    } else {
      alpha *= p;
    }
    any = true;
  }
  return any;
}

namespace {
struct RenderDepth {
  RenderDepth() { ++tlRenderDepth; }
  ~RenderDepth() { --tlRenderDepth; }
  RenderDepth(const RenderDepth&) = delete;
  RenderDepth& operator=(const RenderDepth&) = delete;
};
bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}
}  // namespace

void Layer::renderInContext(cg::Context& ctx) {
  if (hidden_) return;
  if (tlCullFrame != 0 && cullFrame_ == tlCullFrame &&
      (cullBox_[2] <= tlCullBox[0] || cullBox_[0] >= tlCullBox[2] || cullBox_[3] <= tlCullBox[1] ||
       cullBox_[1] >= tlCullBox[3]))
    return;
  if (tlRenderDepth == 0 && renderFromKeptFrame(ctx)) return;
  RenderDepth depth;
  renderTree(ctx);
}

bool Layer::treeIsStill() const {
  if (hidden_) return true;
  for (auto& a : animations_)
    if (!a.finished) return false;
  // Never drawn while transparent (and nothing in it animates the opacity back).
  if (opacity_ <= 0) return true;
  if (dynamicContentChanged()) return false;
  if (mask_ && !mask_->treeIsStill()) return false;
  for (auto& s : sublayers_)
    if (!s->treeIsStill()) return false;
  return true;
}

namespace {

void signMix(uint64_t& h, int64_t v) {
  h ^= static_cast<uint64_t>(v);
  h *= 1099511628211ull;
}

// Keys whose values are lengths in points: a change shows once it reaches a device pixel.
bool isGeometryKey(const std::string& key) {
  for (const char* k : {"position", "bounds", "frame", "cornerRadius", "borderWidth", "shadowOffset", "shadowRadius",
                        "lineWidth", "zPosition"})
    if (key == k) return true;
  return false;
}

void signValue(uint64_t& h, const std::string& key, const AnimValue& v, double scale) {
  const double unit = isGeometryKey(key) ? scale : 255;
  auto q = [&](double x, double k) { signMix(h, static_cast<int64_t>(std::llround(x * k))); };
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, double>) {
          q(x, unit);
        } else if constexpr (std::is_same_v<T, cg::Point>) {
          q(x.x, unit), q(x.y, unit);
        } else if constexpr (std::is_same_v<T, cg::Size>) {
          q(x.width, unit), q(x.height, unit);
        } else if constexpr (std::is_same_v<T, cg::Rect>) {
          q(x.origin.x, unit), q(x.origin.y, unit), q(x.size.width, unit), q(x.size.height, unit);
        } else if constexpr (std::is_same_v<T, cg::Color>) {
          q(x.r, 255), q(x.g, 255), q(x.b, 255), q(x.a, 255);
        } else if constexpr (std::is_same_v<T, cg::AffineTransform>) {
          // A factor's change shows across a whole screen's width in device pixels.
          const double factor = 1024 * scale;
          q(x.a, factor), q(x.b, factor), q(x.c, factor), q(x.d, factor), q(x.tx, scale), q(x.ty, scale);
        }
      },
      v);
}

}  // namespace

std::optional<uint64_t> Layer::animatedTreeSignature(double scale) const {
  uint64_t h = 1469598103934665603ull;
  if (!signAnimatedTree(scale, h)) return std::nullopt;
  return h;
}

bool Layer::signAnimatedTree(double scale, uint64_t& h) const {
  if (hidden_) return true;
  bool animating = false;
  for (auto& a : animations_) animating = animating || !a.finished;
  if (!animating && opacity_ <= 0) return true;
  if (dynamicContentChanged()) return false;
  if (animating) {
    signMix(h, static_cast<int64_t>(reinterpret_cast<uintptr_t>(this)));
    auto sign = [&](const Animation& anim) {
      const std::string& path = anim.keyPath();
      const std::string key = path.substr(0, path.find('.'));
      if (auto v = presentationValue(key)) signValue(h, key, *v, scale);
    };
    for (auto& a : animations_) {
      if (a.finished) continue;
      if (auto g = std::dynamic_pointer_cast<AnimationGroup>(a.anim)) {
        for (auto& child : g->animations) sign(*child);
      } else {
        sign(*a.anim);
      }
    }
  }
  if (mask_ && !mask_->signAnimatedTree(scale, h)) return false;
  for (auto& s : sublayers_)
    if (!s->signAnimatedTree(scale, h)) return false;
  return true;
}

bool Layer::renderFromKeptFrame(cg::Context& ctx) {
  cairo_t* cr = ctx.cairo();
  cairo_surface_t* target = cairo_get_group_target(cr);
  double ox = 0, oy = 0;
  if (target) cairo_surface_get_device_offset(target, &ox, &oy);
  // Only a plain image target in a plain state: there the kept frame laid over it gives
  // what drawing the tree gives.
  const bool plain = target && target == cairo_get_target(cr) &&
                     cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE && ox == 0 && oy == 0 &&
                     ctx.hasPlainState() && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER &&
                     cairo_get_dash_count(cr) == 0;
  if (!plain) {
    if (keptFrame_) keptFrame_->valid = false, keptFrame_->changes = 0;
    return false;
  }
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  if (!keptFrame_) keptFrame_.p = std::make_shared<KeptFrame>();
  KeptFrame& k = *keptFrame_;
  const bool still = k.changes == visualChangeCount() && k.width == w && k.height == h && sameMatrix(k.matrix, m) &&
                     treeIsStill();
  if (!still) {
    // Drawn as it is; the counter after the drawing (which may itself change layers).
    {
      RenderDepth depth;
      renderTree(ctx);
    }
    k.changes = visualChangeCount();
    k.matrix = m;
    k.width = w;
    k.height = h;
    k.valid = false;
    return true;
  }
  if (!k.valid) {
    // The second render with nothing changed draws the tree once more, into pixels of its
    // own; later ones only lay them over the target.
    if (!k.pixels || cairo_image_surface_get_width(k.pixels->surface()) != w ||
        cairo_image_surface_get_height(k.pixels->surface()) != h ||
        cairo_surface_status(k.pixels->surface()) != CAIRO_STATUS_SUCCESS)
      k.pixels = std::make_shared<cg::BitmapContext>(Size(w, h), 1);
    else
      k.pixels->reset();
    cairo_set_matrix(k.pixels->cairo(), &m);
    {
      RenderDepth depth;
      renderTree(*k.pixels);
    }
    cairo_surface_flush(k.pixels->surface());
    k.valid = k.changes == visualChangeCount();
    k.changes = visualChangeCount();
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, k.pixels->surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

void Layer::renderTree(cg::Context& ctx) {
  // With nothing attached the presentation values are the model's, read directly (every
  // layer of every frame comes here).
  const bool attached = !animations_.empty();
  double op = attached ? presentationDouble("opacity") : opacity_;
  Point toff{0, 0};
  if (attached) transitionOffset(toff, op);
  if (op <= 0) return;
  const Rect b = attached ? std::get<Rect>(*presentationValue("bounds")) : bounds_;
  const Point pos = attached ? std::get<Point>(*presentationValue("position")) : position_;
  const AffineTransform t = attached ? std::get<AffineTransform>(*presentationValue("transform")) : transform_;
  cairo_t* cr = ctx.cairo();
  ctx.saveGState();
  ctx.translateCTM(pos.x + toff.x, pos.y + toff.y);
  if (!t.isIdentity()) ctx.concatCTM(t);
  ctx.translateCTM(-anchor_.x * b.width() - b.x(), -anchor_.y * b.height() - b.y());
  bool group = op < 1 || mask_;
  if (group) cairo_push_group(cr);
  if (mask_) cairo_push_group(cr);
  renderBody(ctx, op);
  if (mask_) {
    cairo_pattern_t* body = cairo_pop_group(cr);
    cairo_push_group(cr);
    mask_->renderInContext(ctx);
    cairo_pattern_t* m = cairo_pop_group(cr);
    cairo_set_source(cr, body);
    cairo_mask(cr, m);
    cairo_pattern_destroy(m);
    cairo_pattern_destroy(body);
  }
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, op);
  }
  ctx.restoreGState();
}

namespace {
cg::Path boundsPath(const Rect& b, double radius) {
  return radius > 0 ? cg::Path::roundedRect(b, radius) : cg::Path::rect(b);
}
double deviceScale(cg::Context& ctx) {
  auto m = ctx.getCTM();
  double s = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  if (!(s > 0)) s = 1;
  return std::clamp(std::ceil(s * 4 - 0.01) / 4, 1.0, 4.0);
}
bool outsideClip(cg::Context& ctx, const Rect& b) {
  // A layer's own drawing lands within its bounds (its pixels are made at their size),
  // softened by a pixel at most at the edges: drawn where the clip leaves nothing of them it
  // would show nothing, so it waits, still to be drawn, for a frame that shows it (a page
  // beside the one on screen, a screen sliding in, the rows scrolled away).
  cairo_t* cr = ctx.cairo();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return true;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double perUnit = std::min(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
  if (!(perUnit > 1e-9)) return false;
  const double e = 2 / perUnit;
  return b.maxX() + e <= x0 || b.x() - e >= x1 || b.maxY() + e <= y0 || b.y() - e >= y1;
}
}  // namespace

void Layer::renderBody(cg::Context& ctx, double) {
  const bool attached = !animations_.empty();
  const Rect b = attached ? std::get<Rect>(*presentationValue("bounds")) : bounds_;
  const double radius = attached ? presentationDouble("cornerRadius") : cornerRadius_;
  // Shadow, from its path or the background's shape.
  if (shadowOpacity_ > 0 && shadowColor_ && (shadowPath_ || background_)) {
    cg::Path shape = shadowPath_ ? *shadowPath_ : boundsPath(b, radius);
    ctx.saveGState();
    ctx.translateCTM(shadowOffset_.width, shadowOffset_.height);
    int steps = shadowRadius_ > 0 ? 4 : 1;
    for (int i = steps; i >= 1; --i) {
      double grow = shadowRadius_ * i / steps;
      Color c = shadowColor_->withAlpha(shadowColor_->a * shadowOpacity_ / steps);
      ctx.setFillColor(c);
      ctx.beginPath();
      cg::Path p = shape;
      if (grow > 0) {
        cg::Rect bb = shape.boundingBox();
        double sx = bb.width() > 0 ? (bb.width() + 2 * grow) / bb.width() : 1;
        double sy = bb.height() > 0 ? (bb.height() + 2 * grow) / bb.height() : 1;
        p.applyTransform(AffineTransform::translation(-bb.midX(), -bb.midY())
                             .concat(AffineTransform::scale(sx, sy))
                             .concat(AffineTransform::translation(bb.midX(), bb.midY())));
      }
      ctx.addPath(p);
      ctx.fillPath();
    }
    ctx.restoreGState();
  }
  if (background_) {
    const Color bg = attached ? std::get<Color>(*presentationValue("backgroundColor")) : *background_;
    if (bg.a > 0 || bg.pattern) {
      ctx.saveGState();
      ctx.setFillColor(bg);
      ctx.beginPath();
      ctx.addPath(boundsPath(b, radius));
      ctx.fillPath();
      ctx.restoreGState();
    }
  }
  if (masksToBounds_) {
    ctx.saveGState();
    ctx.beginPath();
    ctx.addPath(boundsPath(roundedClipRect(b), radius));
    ctx.clip();
  }
  if (contents_) drawContents(ctx, b);
  paintBacking(ctx, b);
  renderDynamicContent(ctx);
  dynamicContentDrawn();
  if (!sublayers_.empty()) {
    auto subs = sublayers_;
    std::stable_sort(subs.begin(), subs.end(), [](auto& x, auto& y) { return x->zPosition_ < y->zPosition_; });
    for (auto& s : subs) s->renderInContext(ctx);
  }
  if (masksToBounds_) ctx.restoreGState();
  const double bw = attached ? presentationDouble("borderWidth") : borderWidth_;
  if (bw > 0) {
    const Color bc = attached ? std::get<Color>(*presentationValue("borderColor")) : borderColor_;
    ctx.saveGState();
    ctx.setStrokeColor(bc);
    ctx.setLineWidth(bw);
    ctx.beginPath();
    Rect in = b.insetBy(bw / 2, bw / 2);
    if (!in.isNull()) ctx.addPath(boundsPath(in, std::max(0.0, radius - bw / 2)));
    ctx.strokePath();
    ctx.restoreGState();
  }
}

namespace {
// The kinds of delegates (their classes) whose last draw drew nothing, per thread like the
// drawing itself.
std::unordered_set<std::type_index>& kindsThatDrewNothing() {
  static thread_local std::unordered_set<std::type_index> kinds;
  return kinds;
}
bool kindDrewNothing(const LayerDelegate& d) { return kindsThatDrewNothing().count(typeid(d)) != 0; }
void noteKindDrew(const LayerDelegate& d, bool drew) {
  if (drew) kindsThatDrewNothing().erase(typeid(d));
  else kindsThatDrewNothing().insert(typeid(d));
}
}  // namespace

void Layer::paintBacking(cg::Context& ctx, const Rect& b) {
  if (!drawsContent_ || b.isEmpty() || outsideClip(ctx, b)) return;
  // The content is drawn at the model size, where the layer ends up, and shown over the
  // bounds of the moment while they animate: drawn at a passing size (a screen's first
  // layout inside a transition grows its labels from nothing) it would stay clipped.
  const Rect& m = bounds_;
  double scale = deviceScale(ctx);
  // Content that drawsWhereShown, shown at its own size and at the device's scale, unturned,
  // is drawn where the bounds' corner falls within a device pixel and copied there at whole
  // pixels; come to rest at another place within a pixel, it is drawn again there.
  cairo_matrix_t cm;
  cairo_get_matrix(ctx.cairo(), &cm);
  const bool aligned = delegate_ && delegate_->drawsWhereShown() && cm.xy == 0 && cm.yx == 0 &&
                       std::fabs(cm.xx - scale) < 1e-9 && std::fabs(cm.yy - scale) < 1e-9 &&
                       std::fabs(b.width() - m.width()) < 1e-9 && std::fabs(b.height() - m.height()) < 1e-9;
  const double cornerX = b.x() * cm.xx + cm.x0, cornerY = b.y() * cm.yy + cm.y0;
  const auto phaseOf = [](double v) {
    const double f = v - std::floor(v);
    return f < 1e-6 || f > 1 - 1e-6 ? 0.0 : f;
  };
  const double phaseX = aligned ? phaseOf(cornerX) : 0, phaseY = aligned ? phaseOf(cornerY) : 0;
  const bool samePhase = std::fabs(phaseX - backingPhaseX_) < 1e-6 && std::fabs(phaseY - backingPhaseY_) < 1e-6;
  bool stale = needsDisplay_ || !backing_ || backing_->scale() != scale || (aligned && !samePhase && !movingOnScreen());
  // Changed since it was last drawn, it is first drawn straight into the target, clipped to
  // its bounds (what its pixels would hold, at the same place): a text that changes every
  // frame is drawn once a frame, not drawn and copied. Its pixels are made when it is shown
  // again unchanged.
  if (aligned && needsDisplay_ && !drawnStraight_ && drawsContent_ && !m.isEmpty() && ctx.hasPlainState() &&
      !movingOnScreen()) {
    ctx.saveGState();
    ctx.translateCTM(b.x() - m.x(), b.y() - m.y());
    ctx.clipToRect(m);
    cg::pushContext(&ctx);
    const bool drew = drawInContext(ctx);
    cg::popContext();
    ctx.restoreGState();
    if (delegate_) noteKindDrew(*delegate_, drew);
    if (!drew) {
      needsDisplay_ = false;
      drawsContent_ = false;
      backing_.reset();
      backingContext_.p.reset();
    }
    drawnStraight_ = true;
    return;
  }
  if (stale && !m.isEmpty()) {
    needsDisplay_ = false;
    drawnStraight_ = false;
    // Most views draw nothing of their own (a plain view, a table), and a backing made for
    // one is a zero-filled bitmap of its size (a screen's worth for a table) thrown away
    // after the draw. Views of a kind that drew nothing are asked first on no pixels; only
    // one that draws after all gets its backing and is drawn again there.
    if (!backingContext_ && delegate_ && kindDrewNothing(*delegate_)) {
      cg::BitmapContext probe(Size(0, 0), scale);
      cg::pushContext(&probe);
      const bool drew = drawInContext(probe);
      cg::popContext();
      if (!drew) {
        drawsContent_ = false;
        backing_.reset();
        return;
      }
      noteKindDrew(*delegate_, true);
    }
    // The same pixels take the new drawing while the size and scale stay.
    // Pixels cairo put into an error (a drawing it refused) refuse all drawing after: new ones.
    const bool phased = phaseX != 0 || phaseY != 0;
    const Size size =
        phased ? Size(std::ceil(phaseX + m.width() * scale) / scale, std::ceil(phaseY + m.height() * scale) / scale)
               : m.size;
    if (backingContext_ && backingContext_->scale() == scale && backingContext_->size() == size &&
        cairo_surface_status(backingContext_->surface()) == CAIRO_STATUS_SUCCESS) {
      backingContext_->reset();
    } else {
      backingContext_.p = std::make_shared<cg::BitmapContext>(size, scale);
      backing_.reset();
    }
    auto bmp = backingContext_.p;
    backingPhaseX_ = phaseX, backingPhaseY_ = phaseY;
    bmp->translateCTM(phaseX / scale - m.x(), phaseY / scale - m.y());
    // Cut at the bounds, as pixels of their size would cut it.
    if (phased) bmp->clipToRect(m);
    cg::pushContext(bmp.get());
    bool drew = drawInContext(*bmp);
    cg::popContext();
    if (delegate_) noteKindDrew(*delegate_, drew);
    if (!drew) {
      drawsContent_ = false;
      backing_.reset();
      backingContext_.p.reset();
      return;
    }
    cairo_surface_flush(bmp->surface());
    if (!backing_) backing_ = std::make_shared<cg::Image>(bmp->surface(), scale);
  }
  if (!backing_) return;
  if (backingPhaseX_ == 0 && backingPhaseY_ == 0) return ctx.drawImage(*backing_, b);
  cairo_t* cr = ctx.cairo();
  if (aligned && std::fabs(phaseX - backingPhaseX_) < 1e-6 && std::fabs(phaseY - backingPhaseY_) < 1e-6 &&
      ctx.hasPlainState()) {
    cairo_surface_t* px = backing_->surface();
    const double ox = std::round(cornerX - backingPhaseX_), oy = std::round(cornerY - backingPhaseY_);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, px, ox, oy);
    cairo_rectangle(cr, ox, oy, cairo_image_surface_get_width(px), cairo_image_surface_get_height(px));
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  // Elsewhere within a pixel, or at another size: the drawn bounds resampled onto b.
  const double sx = b.width() / m.width(), sy = b.height() / m.height();
  const Size whole = backing_->size();
  ctx.saveGState();
  ctx.clipToRect(b);
  ctx.drawImage(*backing_, Rect(b.x() - backingPhaseX_ / scale * sx, b.y() - backingPhaseY_ / scale * sy,
                                whole.width * sx, whole.height * sy));
  ctx.restoreGState();
}

void Layer::drawContents(cg::Context& ctx, const Rect& b) {
  Size is = contents_->size();
  if (is.width <= 0 || is.height <= 0) return;
  Rect r = contentsRect(b);
  ctx.saveGState();
  if (gravity_ == ContentsGravity::ResizeAspectFill) ctx.clipToRect(b);
  if (!drawScaledContents(ctx, r)) ctx.drawImage(*contents_, r);
  ctx.restoreGState();
}

// The image drawn once at its device size and place within a pixel (its phase); drawn
// again at the same size it is laid over the target at whole pixels (a copy), or, while
// the layer or one above it moves, wherever the frame has it.
struct Layer::ScaledContents {
  const cg::Image* image = nullptr;
  std::weak_ptr<const cg::Image> alive;
  double width = 0, height = 0, phaseX = 0, phaseY = 0;
  std::shared_ptr<cairo_surface_t> pixels;
  // The part whose pixels are all opaque (a photo inside its edges' partly covered pixels),
  // in pixels: laid over the target, it is a copy. Empty when some pixel there shows through.
  int opaque[4] = {0, 0, 0, 0};
};

namespace {
// The box of the pixels inside s's partly covered edges (a pixel on each side where the
// picture's edge falls within a pixel) when every pixel there is opaque; else empty.
void findOpaqueInside(cairo_surface_t* s, double px, double py, double w, double h, int box[4]) {
  box[0] = box[1] = box[2] = box[3] = 0;
  const int pw = cairo_image_surface_get_width(s), ph = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const auto partial = [](double v) { return std::fabs(v - std::round(v)) > 1e-6; };
  const int x0 = partial(px) ? 1 : 0, y0 = partial(py) ? 1 : 0;
  const int x1 = pw - (partial(px + w) ? 1 : 0), y1 = ph - (partial(py + h) ? 1 : 0);
  if (!data || x1 <= x0 || y1 <= y0) return;
  for (int y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = x0; x < x1; ++x)
      if ((row[x] >> 24) != 0xFF) return;
  }
  box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
}
}  // namespace

bool Layer::movingOnScreen() const {
  for (const Layer* l = this; l; l = l->superlayer_)
    for (auto& a : l->animations_)
      if (!a.finished) return true;
  return false;
}

bool Layer::drawScaledContents(cg::Context& ctx, const Rect& r) {
  const cg::Image& img = *contents_;
  if (!img.frames().empty() || img.isResizable() || img.imageOrientation() != cg::ImageOrientation::Up ||
      !img.surface() || !ctx.hasPlainState())
    return false;
  cairo_t* cr = ctx.cairo();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
  const double w = r.width() * m.xx, h = r.height() * m.yy;
  // Drawn at its own size, or bigger than a large screen (its kept pixels would weigh more than
  // 16 MB), the image goes straight.
  if ((std::fabs(w - img.pixelWidth()) < 1e-6 && std::fabs(h - img.pixelHeight()) < 1e-6) || !(w >= 1) || !(h >= 1) ||
      w * h > 2048.0 * 2048.0)
    return false;
  const double x = r.x() * m.xx + m.x0, y = r.y() * m.yy + m.y0;
  const double px = x - std::floor(x), py = y - std::floor(y);
  if (!scaledContents_) scaledContents_.p = std::make_shared<ScaledContents>();
  ScaledContents& k = *scaledContents_;
  const bool sameImage = k.image == &img && !k.alive.expired() && k.alive.lock().get() == &img;
  const bool samePhase = std::fabs(px - k.phaseX) < 1e-6 && std::fabs(py - k.phaseY) < 1e-6;
  if (!k.pixels || !sameImage || std::fabs(w - k.width) > 1e-6 || std::fabs(h - k.height) > 1e-6 ||
      (!samePhase && !movingOnScreen())) {
    // The pictures last resampled, shared by the layers that show them: a banner that hands
    // its pictures from view to view as it slides finds each one made at the size and place
    // within a pixel it is shown at. Up to 4 M pixels in all, the least recently used going
    // first.
    static thread_local std::vector<ScaledContents> kept;
    std::erase_if(kept, [](const ScaledContents& e) { return e.alive.expired(); });
    auto found = std::find_if(kept.begin(), kept.end(), [&](const ScaledContents& e) {
      return e.image == &img && e.alive.lock().get() == &img && std::fabs(e.width - w) < 1e-6 &&
             std::fabs(e.height - h) < 1e-6 && std::fabs(e.phaseX - px) < 1e-6 && std::fabs(e.phaseY - py) < 1e-6;
    });
    if (found != kept.end()) {
      std::rotate(found, found + 1, kept.end());
    } else {
      const int pw = static_cast<int>(std::ceil(px + w)), ph = static_cast<int>(std::ceil(py + h));
      std::shared_ptr<cairo_surface_t> pixels(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph),
                                              &cairo_surface_destroy);
      if (cairo_surface_status(pixels.get()) != CAIRO_STATUS_SUCCESS) return false;
      cairo_t* pc = cairo_create(pixels.get());
      {
        cg::Context resample(pc);
        resample.drawImage(img, Rect(px, py, w, h));
      }
      cairo_destroy(pc);
      cairo_surface_flush(pixels.get());
      ScaledContents e;
      e.image = &img;
      e.alive = std::static_pointer_cast<const cg::Image>(contents_);
      e.width = w, e.height = h, e.phaseX = px, e.phaseY = py;
      e.pixels = std::move(pixels);
      findOpaqueInside(e.pixels.get(), px, py, w, h, e.opaque);
      kept.push_back(std::move(e));
      double total = 0;
      for (auto& x : kept)
        total += static_cast<double>(cairo_image_surface_get_width(x.pixels.get())) *
                 cairo_image_surface_get_height(x.pixels.get());
      while (kept.size() > 1 && total > 4.0 * 1024 * 1024) {
        total -= static_cast<double>(cairo_image_surface_get_width(kept.front().pixels.get())) *
                 cairo_image_surface_get_height(kept.front().pixels.get());
        kept.erase(kept.begin());
      }
    }
    k = kept.back();
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // The edges' coverage is in the pixels already: laid over whole. Moving, at the whole
  // pixel nearest: a copy, never a resampling, and half a pixel off at most while it moves.
  double ox = x - k.phaseX, oy = y - k.phaseY;
  ox = std::round(ox), oy = std::round(oy);
  const int pw = cairo_image_surface_get_width(k.pixels.get()), ph = cairo_image_surface_get_height(k.pixels.get());
  cairo_set_source_surface(cr, k.pixels.get(), ox, oy);
  const int* in = k.opaque;
  if (in[2] > in[0] && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER) {
    // Opaque pixels laid over anything are themselves (a clip's partial cover included):
    // copied, and only the edges around them blended.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, ox + in[0], oy + in[1], in[2] - in[0], in[3] - in[1]);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (in[1] > 0) cairo_rectangle(cr, ox, oy, pw, in[1]);
    if (in[3] < ph) cairo_rectangle(cr, ox, oy + in[3], pw, ph - in[3]);
    if (in[0] > 0) cairo_rectangle(cr, ox, oy + in[1], in[0], in[3] - in[1]);
    if (in[2] < pw) cairo_rectangle(cr, ox + in[2], oy + in[1], pw - in[2], in[3] - in[1]);
  } else {
    cairo_rectangle(cr, ox, oy, pw, ph);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

// Where the contents image goes in bounds b, by the gravity (it may reach past b).
Rect Layer::contentsRect(const Rect& b) const {
  Size is = contents_ ? contents_->size() : Size();
  if (is.width <= 0 || is.height <= 0) return b;
  Rect r = b;
  auto place = [&](double w, double h, double fx, double fy) {
    r = Rect(b.x() + (b.width() - w) * fx, b.y() + (b.height() - h) * fy, w, h);
  };
  switch (gravity_) {
    case ContentsGravity::Resize: break;
    case ContentsGravity::ResizeAspect: {
      double s = std::min(b.width() / is.width, b.height() / is.height);
      place(is.width * s, is.height * s, 0.5, 0.5);
      break;
    }
    case ContentsGravity::ResizeAspectFill: {
      double s = std::max(b.width() / is.width, b.height() / is.height);
      place(is.width * s, is.height * s, 0.5, 0.5);
      break;
    }
    case ContentsGravity::Center: place(is.width, is.height, 0.5, 0.5); break;
    case ContentsGravity::Top: place(is.width, is.height, 0.5, 0); break;
    case ContentsGravity::Bottom: place(is.width, is.height, 0.5, 1); break;
    case ContentsGravity::Left: place(is.width, is.height, 0, 0.5); break;
    case ContentsGravity::Right: place(is.width, is.height, 1, 0.5); break;
    case ContentsGravity::TopLeft: place(is.width, is.height, 0, 0); break;
    case ContentsGravity::TopRight: place(is.width, is.height, 1, 0); break;
    case ContentsGravity::BottomLeft: place(is.width, is.height, 0, 1); break;
    case ContentsGravity::BottomRight: place(is.width, is.height, 1, 1); break;
  }
  return r;
}

std::shared_ptr<cg::BitmapContext> Layer::renderToBitmap(double scale) {
  auto bmp = std::make_shared<cg::BitmapContext>(bounds_.size, scale);
  Rect f = frame();
  bmp->translateCTM(-f.x(), -f.y());
  renderInContext(*bmp);
  return bmp;
}

// --- shape, text and gradient layers ---------------------------------------------

std::optional<AnimValue> ShapeLayer::valueForKey(const std::string& k) const {
  if (k == "strokeEnd") return strokeEnd;
  if (k == "strokeStart") return strokeStart;
  if (k == "lineWidth") return lineWidth;
  if (k == "fillColor") return fillColor.value_or(Color::clear());
  if (k == "strokeColor") return strokeColor.value_or(Color::clear());
  return Layer::valueForKey(k);
}
void ShapeLayer::setValueForKey(const std::string& k, const AnimValue& v) {
  if (auto d = as<double>(v)) {
    if (k == "strokeEnd") return void(strokeEnd = *d);
    if (k == "strokeStart") return void(strokeStart = *d);
    if (k == "lineWidth") return void(lineWidth = *d);
  }
  if (auto c = as<Color>(v)) {
    if (k == "fillColor") return void(fillColor = *c);
    if (k == "strokeColor") return void(strokeColor = *c);
  }
  Layer::setValueForKey(k, v);
}

namespace {
bool samePath(const std::optional<cg::Path>& a, const std::optional<cg::Path>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  const auto &x = a->elements(), &y = b->elements();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i].op != y[i].op) return false;
    for (int j = 0; j < 3; ++j)
      if (!(x[i].p[j] == y[i].p[j])) return false;
  }
  return true;
}
}  // namespace

ShapeLayer::Drawn ShapeLayer::fields() const {
  return Drawn{path,      fillColor,       strokeColor, lineWidth, lineDashPhase, strokeStart,
               strokeEnd, lineDashPattern, lineCap,     lineJoin,  evenOddFill};
}

bool ShapeLayer::sameFields(const Drawn& d) const {
  return d.fillColor == fillColor && d.strokeColor == strokeColor && d.lineWidth == lineWidth &&
         d.lineDashPhase == lineDashPhase && d.strokeStart == strokeStart && d.strokeEnd == strokeEnd &&
         d.lineDashPattern == lineDashPattern && d.lineCap == lineCap && d.lineJoin == lineJoin &&
         d.evenOddFill == evenOddFill && samePath(d.path, path);
}

bool ShapeLayer::dynamicContentChanged() const { return !drawn_ || !sameFields(*drawn_); }

void ShapeLayer::dynamicContentDrawn() {
  if (dynamicContentChanged()) drawn_ = fields();
}

struct ShapeLayer::KeptPixels {
  Drawn fields;
  // The transform's turn and scale, and its offset's place within a device pixel.
  double xx = 0, yx = 0, xy = 0, yy = 0, phaseX = 0, phaseY = 0;
  // The pixels' corner, in device pixels less the transform's offset.
  double cornerX = 0, cornerY = 0;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> pixels{nullptr, &cairo_surface_destroy};
};

bool ShapeLayer::drawKeptPixels(cg::Context& ctx) {
  // Animating, it changes or moves every frame: stroked where it is.
  if (!ctx.hasPlainState() || movingOnScreen()) return false;
  cairo_t* cr = ctx.cairo();
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (!std::isfinite(m.x0) || !std::isfinite(m.y0) || std::fabs(m.x0) > 1e7 || std::fabs(m.y0) > 1e7) return false;
  // Nothing animates here: the presentation values are the fields.
  const double phaseX = m.x0 - std::floor(m.x0), phaseY = m.y0 - std::floor(m.y0);
  const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  KeptPixels* k = keptPixels_ ? keptPixels_.p.get() : nullptr;
  const bool same = k && k->pixels && sameFields(k->fields) && k->xx == m.xx && k->yx == m.yx && k->xy == m.xy &&
                    k->yy == m.yy && near(k->phaseX, phaseX) && near(k->phaseY, phaseY);
  if (!same) {
    // Where the fill and the stroke reach (half the line and a miter past the path's box).
    const double reach = strokeColor ? lineWidth * 5 + 1 : 1;
    const Rect r = path->boundingBox().insetBy(-reach, -reach);
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
      cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
      x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]), x1 = std::max(x1, xs[i]), y1 = std::max(y1, ys[i]);
    }
    if (!(x1 > x0) || !(y1 > y0) || (x1 - x0) * (y1 - y0) > 2048.0 * 1024.0) return false;
    const double px0 = std::floor(x0) - 1, py0 = std::floor(y0) - 1;
    const int w = static_cast<int>(std::ceil(x1) + 1 - px0), h = static_cast<int>(std::ceil(y1) + 1 - py0);
    if (!keptPixels_) keptPixels_.p = std::make_shared<KeptPixels>();
    k = keptPixels_.p.get();
    if (k->pixels && cairo_image_surface_get_width(k->pixels.get()) == w &&
        cairo_image_surface_get_height(k->pixels.get()) == h &&
        cairo_surface_status(k->pixels.get()) == CAIRO_STATUS_SUCCESS) {
      cairo_t* clear = cairo_create(k->pixels.get());
      cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
      cairo_paint(clear);
      cairo_destroy(clear);
    } else {
      k->pixels.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    }
    cairo_t* pc = cairo_create(k->pixels.get());
    cairo_matrix_t shifted = m;
    shifted.x0 -= px0, shifted.y0 -= py0;
    cairo_set_matrix(pc, &shifted);
    {
      cg::Context own(pc);
      drawShape(own);
    }
    cairo_destroy(pc);
    cairo_surface_flush(k->pixels.get());
    if (cairo_surface_status(k->pixels.get()) != CAIRO_STATUS_SUCCESS) {
      keptPixels_.p.reset();
      return false;
    }
    k->fields = fields();
    k->xx = m.xx, k->yx = m.yx, k->xy = m.xy, k->yy = m.yy, k->phaseX = phaseX, k->phaseY = phaseY;
    k->cornerX = px0 - m.x0, k->cornerY = py0 - m.y0;
  }
  const double ox = std::round(m.x0 + k->cornerX), oy = std::round(m.y0 + k->cornerY);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, k->pixels.get(), ox, oy);
  cairo_rectangle(cr, ox, oy, cairo_image_surface_get_width(k->pixels.get()),
                  cairo_image_surface_get_height(k->pixels.get()));
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

void ShapeLayer::renderDynamicContent(cg::Context& ctx) {
  if (!path || path->empty()) return;
  if (!drawKeptPixels(ctx)) drawShape(ctx);
}

void ShapeLayer::drawShape(cg::Context& ctx) {
  ctx.saveGState();
  if (fillColor) {
    Color fc = std::get<Color>(*presentationValue("fillColor"));
    if (fc.a > 0) {
      ctx.setFillColor(fc);
      ctx.beginPath();
      ctx.addPath(*path);
      if (evenOddFill)
        ctx.eoFillPath();
      else
        ctx.fillPath();
    }
  }
  double lw = presentationDouble("lineWidth");
  double s0 = presentationDouble("strokeStart"), s1 = presentationDouble("strokeEnd");
  if (strokeColor && lw > 0 && s1 > s0) {
    ctx.setStrokeColor(std::get<Color>(*presentationValue("strokeColor")));
    ctx.setLineWidth(lw);
    ctx.setLineCap(lineCap);
    ctx.setLineJoin(lineJoin);
    ctx.beginPath();
    ctx.addPath(*path);
    if (s0 > 0 || s1 < 1) {
      // A partial stroke: a dash of the wanted length over the path's length.
      cairo_t* cr = ctx.cairo();
      cairo_path_t* flat = cairo_copy_path_flat(cr);
      double len = 0, lx = 0, ly = 0, mx = 0, my = 0;
      for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        auto& h = flat->data[i].header;
        if (h.type == CAIRO_PATH_MOVE_TO) {
          lx = mx = flat->data[i + 1].point.x;
          ly = my = flat->data[i + 1].point.y;
        } else if (h.type == CAIRO_PATH_LINE_TO) {
          double x = flat->data[i + 1].point.x, y = flat->data[i + 1].point.y;
          len += std::hypot(x - lx, y - ly);
          lx = x;
          ly = y;
        } else if (h.type == CAIRO_PATH_CLOSE_PATH) {
          len += std::hypot(mx - lx, my - ly);
          lx = mx;
          ly = my;
        }
      }
      cairo_path_destroy(flat);
      double on = std::max(1e-6, (s1 - s0) * len);
      ctx.setLineDash(-s0 * len, {on, len + 1});
    } else if (!lineDashPattern.empty()) {
      ctx.setLineDash(lineDashPhase, lineDashPattern);
    }
    ctx.strokePath();
  }
  ctx.restoreGState();
}

bool TextLayer::drawInContext(cg::Context& ctx) {
  if (string_.empty() && !attributed_) return false;
  Rect b = bounds();
  cg::TextAlignment a = cg::TextAlignment::Left;
  if (alignment_ == TextAlignmentMode::Center) a = cg::TextAlignment::Center;
  if (alignment_ == TextAlignmentMode::Right) a = cg::TextAlignment::Right;
  if (alignment_ == TextAlignmentMode::Justified) a = cg::TextAlignment::Justified;
  std::unique_ptr<cg::TextLayout> l = attributed_ ? std::make_unique<cg::TextLayout>(*attributed_, font_)
                                                  : std::make_unique<cg::TextLayout>(string_, font_);
  l->setWidth(b.width());
  l->setAlignment(a);
  if (!wrapped_) l->setMaxLines(1);
  cg::LineBreakMode m = cg::LineBreakMode::Clip;
  if (truncation_ == TruncationMode::End) m = cg::LineBreakMode::TruncateTail;
  if (truncation_ == TruncationMode::Start) m = cg::LineBreakMode::TruncateHead;
  if (truncation_ == TruncationMode::Middle) m = cg::LineBreakMode::TruncateMiddle;
  if (wrapped_ && truncation_ == TruncationMode::None) m = cg::LineBreakMode::WordWrap;
  l->setLineBreakMode(m);
  l->setHeight(b.height());
  l->draw(ctx, b.origin, foreground_);
  Layer::drawInContext(ctx);
  return true;
}

std::optional<AnimValue> GradientLayer::valueForKey(const std::string& k) const {
  if (k == "startPoint") return startPoint;
  if (k == "endPoint") return endPoint;
  return Layer::valueForKey(k);
}
void GradientLayer::setValueForKey(const std::string& k, const AnimValue& v) {
  if (auto p = as<Point>(v)) {
    if (k == "startPoint") return void(startPoint = *p);
    if (k == "endPoint") return void(endPoint = *p);
  }
  Layer::setValueForKey(k, v);
}

bool GradientLayer::dynamicContentChanged() const {
  return !drawn_ || !(drawn_->colors == colors && drawn_->locations == locations && drawn_->startPoint == startPoint &&
                      drawn_->endPoint == endPoint);
}

void GradientLayer::dynamicContentDrawn() {
  if (dynamicContentChanged()) drawn_ = Drawn{colors, locations, startPoint, endPoint};
}

void GradientLayer::renderDynamicContent(cg::Context& ctx) {
  if (colors.empty()) return;
  Rect b = bounds();
  Point s = std::get<Point>(*presentationValue("startPoint"));
  Point e = std::get<Point>(*presentationValue("endPoint"));
  ctx.saveGState();
  ctx.clipToRect(b);
  ctx.drawLinearGradient(cg::Gradient::make(colors, locations), {b.x() + s.x * b.width(), b.y() + s.y * b.height()},
                         {b.x() + e.x * b.width(), b.y() + e.y * b.height()},
                         cg::DrawsBeforeStartLocation | cg::DrawsAfterEndLocation);
  ctx.restoreGState();
}

}  // namespace ui

namespace ui {

std::optional<Rect> ShapeLayer::strokeExtent() const {
  if (!path || path->empty() || !strokeColor) return std::nullopt;
  const double reach = std::max(lineWidth, presentationDouble("lineWidth")) * 5 + 1;
  return path->boundingBox().insetBy(-reach, -reach);
}

Rect ShapeLayer::paintExtent(const Rect& bounds) const {
  if (!path || path->empty()) return bounds;
  // Half the line and a miter's reach past the path's box.
  const double reach = strokeColor ? std::max(lineWidth, presentationDouble("lineWidth")) * 5 + 1 : 1;
  return bounds.unionWith(path->boundingBox().insetBy(-reach, -reach));
}

// --- the compositor ---------------------------------------------------------------

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}
uint64_t mixDouble(uint64_t h, double d) {
  uint64_t bits = 0;
  static_assert(sizeof bits == sizeof d);
  std::memcpy(&bits, &d, sizeof d);
  return mix(h, bits);
}
uint64_t mixColor(uint64_t h, const Color& c) {
  h = mixDouble(mixDouble(mixDouble(mixDouble(h, c.r), c.g), c.b), c.a);
  return mix(h, reinterpret_cast<uintptr_t>(c.pattern.get()));
}

cairo_matrix_t cairoMatrix(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

ScreenCompositor::Box intersect(const ScreenCompositor::Box& a, const ScreenCompositor::Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
void growBy(ScreenCompositor::Box& a, const ScreenCompositor::Box& b) {
  if (b.empty()) return;
  if (a.empty()) {
    a = b;
    return;
  }
  a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
bool sameBox(const ScreenCompositor::Box& a, const ScreenCompositor::Box& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The device box of r under m, a pixel wider on each side for antialiased edges.
ScreenCompositor::Box deviceBox(const cairo_matrix_t& m, const Rect& r) {
  double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    cairo_matrix_transform_point(&m, &x, &y);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  return {clampInt(std::floor(x0)) - 1, clampInt(std::floor(y0)) - 1, clampInt(std::ceil(x1)) + 1,
          clampInt(std::ceil(y1)) + 1};
}

}  // namespace

void ScreenCompositor::SurfaceRelease::operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }

void ScreenCompositor::collect(Layer& l, const AffineTransform& parent, const Box& clip, double opacity, Box& cover) {
  if (l.hidden_) return;
  // Presentation values; with nothing attached they are the model's, read directly (this
  // walk runs over every layer each frame).
  const bool attached = !l.animations_.empty();
  double op = attached ? l.presentationDouble("opacity") : l.opacity_;
  Point toff{0, 0};
  if (attached) l.transitionOffset(toff, op);
  if (op <= 0) return;
  // The transform renderTree sets up.
  const Rect b = attached ? std::get<Rect>(*l.presentationValue("bounds")) : l.bounds_;
  const Point pos = attached ? std::get<Point>(*l.presentationValue("position")) : l.position_;
  const AffineTransform t = attached ? std::get<AffineTransform>(*l.presentationValue("transform")) : l.transform_;
  cairo_matrix_t m = cairoMatrix(parent);
  cairo_matrix_translate(&m, pos.x + toff.x, pos.y + toff.y);
  if (!t.isIdentity() && t.a * t.d - t.b * t.c != 0) {
    cairo_matrix_t tm = cairoMatrix(t);
    cairo_matrix_multiply(&m, &tm, &m);
  }
  cairo_matrix_translate(&m, -l.anchor_.x * b.width() - b.x(), -l.anchor_.y * b.height() - b.y());

  // Where its own drawing reaches: the bounds (border and background inside), the contents
  // image by its gravity, the shadow, what a subclass draws from its fields.
  Rect reach = l.paintExtent(b);
  if (l.contents_) reach = reach.unionWith(l.contentsRect(b));
  if (l.shadowOpacity_ > 0 && l.shadowColor_ && (l.shadowPath_ || l.background_)) {
    Rect shape = l.shadowPath_ ? l.shadowPath_->boundingBox() : b;
    const double grow = l.shadowRadius_ + 1;
    shape = shape.offsetBy(l.shadowOffset_.width, l.shadowOffset_.height).insetBy(-grow, -grow);
    reach = reach.unionWith(shape);
  }
  const Box own = intersect(deviceBox(m, reach), clip);
  const double border = attached ? l.presentationDouble("borderWidth") : l.borderWidth_;
  // A stroked outline (a path, a rounded border) comes out as a whole frame draws it only
  // where the target reaches well past it.
  if (!own.empty()) {
    std::optional<Rect> stroked = l.strokeExtent();
    if (border > 0 && (attached ? l.presentationDouble("cornerRadius") : l.cornerRadius_) > 0)
      stroked = stroked ? stroked->unionWith(b) : b;
    if (stroked) {
      const Box s = intersect(deviceBox(m, *stroked), clip);
      if (!s.empty()) strokeBoxes_.push_back(s);
    }
  }

  // What it shows there.
  const bool animating = std::any_of(l.animations_.begin(), l.animations_.end(), [](auto& a) { return !a.finished; });
  uint64_t sig = mix(0, l.ownChanges_);
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, b.x(), b.y(), b.width(), b.height(), op * opacity,
                   attached ? l.presentationDouble("cornerRadius") : l.cornerRadius_, border, l.zPosition_})
    sig = mixDouble(sig, v);
  if (l.background_)
    sig = mixColor(mix(sig, 1), attached ? std::get<Color>(*l.presentationValue("backgroundColor")) : *l.background_);
  if (border > 0) sig = mixColor(sig, attached ? std::get<Color>(*l.presentationValue("borderColor")) : l.borderColor_);
  if (l.mask_) sig = mix(sig, l.mask_->ownChanges_ + (l.mask_->treeIsStill() ? 0 : frameNumber_));
  // Drawing that moves every frame (an animation of any key, fields drawn afresh) changes
  // with each frame.
  current_[l.id_] = Record{sig, own, animating || l.dynamicContentChanged()};

  Box tree = own;
  if (!l.sublayers_.empty()) {
    const Box inner = l.masksToBounds_ ? intersect(clip, deviceBox(m, b)) : clip;
    const AffineTransform mt{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    for (auto& s : l.sublayers_) collect(*s, mt, inner, op * opacity, tree);
  }
  l.cullFrame_ = frameNumber_;
  l.cullBox_[0] = tree.x0, l.cullBox_[1] = tree.y0, l.cullBox_[2] = tree.x1, l.cullBox_[3] = tree.y1;
  growBy(cover, tree);
}

std::shared_ptr<cg::BitmapContext> ScreenCompositor::render(const std::vector<Layer*>& trees, Size size, double scale,
                                                            std::vector<Box>& damage) {
  damage.clear();
  bool whole = false;
  if (!frame_ || frame_->size() != size || frame_->scale() != scale ||
      cairo_surface_status(frame_->surface()) != CAIRO_STATUS_SUCCESS) {
    frame_ = std::make_shared<cg::BitmapContext>(size, scale);
    previous_.clear();
    whole = true;
  }
  ++frameNumber_;
  cairo_t* cr = frame_->cairo();
  cairo_surface_t* surface = frame_->surface();
  const Box all{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  cairo_matrix_t base;
  cairo_get_matrix(cr, &base);
  const AffineTransform baseT{base.xx, base.yx, base.xy, base.yy, base.x0, base.y0};

  current_.clear();
  strokeBoxes_.clear();
  Box covered;
  for (Layer* t : trees)
    if (t && !t->hidden_) collect(*t, baseT, all, 1, covered);

  // The boxes of what changed, came or went, before and after.
  if (whole) {
    damage.push_back(all);
  } else {
    for (const auto& [id, now] : current_) {
      auto was = previous_.find(id);
      if (was == previous_.end()) {
        if (!now.box.empty()) damage.push_back(now.box);
      } else if (now.changing || was->second.sig != now.sig || !sameBox(was->second.box, now.box)) {
        if (!now.box.empty()) damage.push_back(now.box);
        if (!was->second.box.empty()) damage.push_back(was->second.box);
      }
    }
    for (const auto& [id, was] : previous_)
      if (!current_.count(id) && !was.box.empty()) damage.push_back(was.box);
  }
  previous_.swap(current_);
  if (damage.empty()) return frame_;

  // Boxes inside another go; many boxes become their common box.
  Box bound;
  for (auto& d : damage) growBy(bound, d);
  std::vector<Box> kept;
  for (size_t i = 0; i < damage.size() && damage.size() <= 64; ++i) {
    bool inside = false;
    for (size_t j = 0; j < damage.size() && !inside; ++j)
      inside =
          j != i && sameBox(intersect(damage[i], damage[j]), damage[i]) && (!sameBox(damage[i], damage[j]) || j < i);
    if (!inside) kept.push_back(damage[i]);
  }
  damage = kept.empty() || kept.size() > 12 ? std::vector<Box>{bound} : kept;

  // Box by box. Cairo leaves out of a stroke what lies far beyond its target's extents, which
  // moves the joins near them: a box that a stroked outline reaches is drawn with a margin
  // around it into pixels of its own, cleared first, and only the box is copied into the
  // frame, so its pixels are those a whole frame gets. Any other box is cleared and drawn in
  // the frame itself, clipped to it (fills, pictures and text come out the same whatever the
  // target's extents). Only the trees that reach into the box are walked.
  constexpr int kMargin = 32;
  cairo_surface_flush(surface);
  for (auto& d : damage) {
    const bool everything = sameBox(d, all);
    const Box reached{d.x0 - kMargin, d.y0 - kMargin, d.x1 + kMargin, d.y1 + kMargin};
    const bool stroked = std::any_of(strokeBoxes_.begin(), strokeBoxes_.end(),
                                     [&](const Box& s) { return !intersect(s, reached).empty(); });
    if (!everything && !stroked) {
      cairo_t* pc = cairo_create(surface);
      cairo_rectangle(pc, d.x0, d.y0, d.width(), d.height());
      cairo_clip(pc);
      cairo_set_operator(pc, CAIRO_OPERATOR_CLEAR);
      cairo_paint(pc);
      cairo_set_operator(pc, CAIRO_OPERATOR_OVER);
      cairo_set_matrix(pc, &base);
      {
        cg::Context partContext(pc);
        tlCullFrame = frameNumber_;
        tlCullBox[0] = d.x0, tlCullBox[1] = d.y0, tlCullBox[2] = d.x1, tlCullBox[3] = d.y1;
        RenderDepth depth;
        for (Layer* t : trees)
          if (t) t->renderInContext(partContext);
        tlCullFrame = 0;
      }
      cairo_destroy(pc);
      continue;
    }
    const int m = everything ? 0 : kMargin;
    const int pw = d.width() + 2 * m, ph = d.height() + 2 * m;
    if (everything) {
      scratch_.reset();
    } else if (!scratch_ || cairo_image_surface_get_width(scratch_.get()) < pw ||
               cairo_image_surface_get_height(scratch_.get()) < ph) {
      scratch_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(pw, 64), std::max(ph, 64)));
    }
    cairo_surface_t* target = everything ? surface : scratch_.get();
    cairo_t* pc = cairo_create(target);
    cairo_rectangle(pc, 0, 0, pw, ph);
    cairo_clip(pc);
    cairo_set_operator(pc, CAIRO_OPERATOR_CLEAR);
    cairo_paint(pc);
    cairo_reset_clip(pc);
    cairo_set_operator(pc, CAIRO_OPERATOR_OVER);
    cairo_matrix_t shifted = base;
    shifted.x0 -= d.x0 - m;
    shifted.y0 -= d.y0 - m;
    cairo_set_matrix(pc, &shifted);
    {
      cg::Context partContext(pc);
      tlCullFrame = frameNumber_;
      tlCullBox[0] = d.x0 - m, tlCullBox[1] = d.y0 - m, tlCullBox[2] = d.x1 + m, tlCullBox[3] = d.y1 + m;
      RenderDepth depth;
      for (Layer* t : trees)
        if (t) t->renderInContext(partContext);
      tlCullFrame = 0;
    }
    cairo_destroy(pc);
    if (!everything) {
      cairo_t* out = cairo_create(surface);
      cairo_set_operator(out, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(out, scratch_.get(), d.x0 - m, d.y0 - m);
      cairo_rectangle(out, d.x0, d.y0, d.width(), d.height());
      cairo_fill(out);
      cairo_destroy(out);
    }
  }
  cairo_surface_flush(surface);
  const bool failed = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
                      (scratch_ && cairo_surface_status(scratch_.get()) != CAIRO_STATUS_SUCCESS);
  if (failed) {
    // A drawing cairo refused leaves its target refusing every drawing after it: kept, the
    // frame would show this moment's pixels for good. New pixels, drawn whole, once; after a
    // second refusal the next render starts afresh.
    scratch_.reset();
    previous_.clear();
    if (!redrawing_) {
      frame_.reset();
      redrawing_ = true;
      auto again = render(trees, size, scale, damage);
      redrawing_ = false;
      return again;
    }
  }
  return frame_;
}

}  // namespace ui
