// Layers: the tree and its properties, the key-value access animations use. Animations are
// in LayerAnimation.cpp, drawing a tree in LayerDraw.cpp, the shape, text and gradient
// layers in LayerShapes.cpp, the screen compositor in LayerComposite.cpp.
#include "Layer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "LayerInternal.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::AffineTransform;
using cg::Color;
using cg::Point;
using cg::Rect;
using cg::Size;
using detail::as;

// --- layer -----------------------------------------------------------------------

namespace {
// The open animation blocks, innermost last; the pointers are not owned.
thread_local std::vector<Layer::ActionContext*> tlActions;
// A count, not a flag, so that withoutActions calls can nest.
thread_local int tlActionsDisabled = 0;
// Changes to anything any layer shows; relaxed: layers belong to the main thread, the
// counter only has to move.
std::atomic<uint64_t> gLayerVisualChanges{1};
// Who each layer is to the compositor, and the last of the layers' own changes.
uint64_t gLayerIds = 0;
uint64_t gOwnChanges = 0;
}  // namespace

void Layer::noteVisualChange() { gLayerVisualChanges.fetch_add(1, std::memory_order_relaxed); }
uint64_t Layer::visualChangeCount() { return gLayerVisualChanges.load(std::memory_order_relaxed); }

Layer::Layer() : id_(++gLayerIds) { noteOwnChange(); }

uint64_t Layer::ownChangeCount() { return gOwnChanges; }

// Stamps the layer with the next number of one global sequence. If that is 57, this layer's
// ownChanges_ becomes 57 and so does treeChanges_ here and in every ancestor, while the ancestors'
// ownChanges_ stay as they were: something below them changed, not they themselves.
void Layer::noteOwnChange() {
  ownChanges_ = ++gOwnChanges;
  // Up the tree, so a compositor passes over trees with nothing changed in them.
  for (Layer* l = this; l; l = l->superlayer_) l->treeChanges_ = ownChanges_;
  noteVisualChange();
}
Layer::~Layer() {
  noteVisualChange();
  // Sublayers may be held elsewhere and live on; their bare back pointer must not point here.
  for (auto& s : sublayers_) s->superlayer_ = nullptr;
  // A layer that goes while it animates ends its animations as interrupted, so whoever waits
  // for their end (an animation block's completion) is told; later, off the destructor.
  for (auto& a : animations_) {
    if (a.finished || !a.anim->onStop) continue;
    // The handler is moved into the task, which therefore needs nothing of the layer by the time
    // it runs.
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

// Setters call this before they store the new value: the presentation value is worked out over the
// model, which must still be the old one here. toValue stays unset; valueAt is handed the model
// value when it is asked.
void Layer::willChange(const std::string& key, const AnimValue& oldValue) {
  ActionContext* ac = currentActionContext();
  // Only a layer that backs a view animates implicitly; a bare sublayer changed inside a block
  // takes its new value at once.
  if (!ac || !delegate_ || !delegate_->viewForLayer()) return;
  if (ac->duration <= 0) return;
  auto anim = std::make_shared<BasicAnimation>(key);
  // Starting from what is on screen avoids a jump: a fade from 1 to 0 caught at 0.4 and sent back
  // to 1 starts at 0.4, not at the model's 0.
  anim->fromValue = ac->beginFromCurrentState ? presentationValue(key).value_or(oldValue) : oldValue;
  anim->duration = ac->duration;
  anim->beginDelay = ac->delay;
  anim->timing = ac->timing;
  anim->repeatCount = ac->repeatCount;
  anim->autoreverses = ac->autoreverses;
  // The model takes the new value right away, so during a delay the start value has to be filled
  // backwards, or the end state would show before the animation begins.
  anim->fillMode = ac->delay > 0 ? FillMode::Backwards : FillMode::Removed;
  // The block hears of the animation before it is attached, so its bookkeeping is in place by the
  // time it can run.
  if (ac->added) ac->added(anim);
  // With nextSerial_ at 3, an opacity change gets the key "ui.opacity.3".
  addAnimation(anim, "ui." + key + "." + std::to_string(nextSerial_));
}

void Layer::setBounds(const Rect& b) {
  if (b == bounds_) return;
  willChange("bounds", bounds_);
  // Compared before bounds_ is overwritten. A change of origin alone, as in scrolling, does not
  // ask for a redraw.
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
// The position stays, so the frame shifts: on an untransformed 100 by 100 layer, going from (0.5,
// 0.5) to (0, 0) moves the frame 50 right and 50 down. No implicit animation is recorded.
void Layer::setAnchorPoint(Point a) {
  if (a == anchor_) return;
  anchor_ = a;
  noteOwnChange();
}
void Layer::setAffineTransform(const AffineTransform& t) {
  if (t == transform_) return;
  willChange("transform", transform_);
  transform_ = t;
  noteOwnChange();
}
// Derived, not stored: the bounds size is laid out around the anchor, transformed, then moved to
// the position. Size 200 by 100, anchor (0.5, 0.5) and position (150, 100) give a local rect at
// (-100, -50) and a frame at (50, 50). The bounds origin plays no part.
Rect Layer::frame() const {
  Rect local(-anchor_.x * bounds_.width(), -anchor_.y * bounds_.height(), bounds_.width(), bounds_.height());
  Rect r = transform_.apply(local);
  return r.offsetBy(position_.x, position_.y);
}
void Layer::setFrame(const Rect& f0) {
  Rect f = f0.standardized();
  if (f.isNull()) return;
  // Under a transform the bounds keep their size and only the position follows the given rect.
  if (transform_.isIdentity()) {
    setBounds(Rect(bounds_.origin, f.size));
  }
  setPosition({f.x() + anchor_.x * f.width(), f.y() + anchor_.y * f.height()});
}
void Layer::setZPosition(double z) {
  if (z == zPosition_) return;
  zPosition_ = z;
  // The superlayer caches whether its sublayers share one z, and this may have changed the answer.
  if (superlayer_) superlayer_->subZKnown_ = false;
  noteOwnChange();
}
bool Layer::sublayersShareZ() const {
  if (!subZKnown_) {
    // With no sublayers the predicate never runs, so front() is not called on an empty list and
    // the answer is true.
    subZShared_ = std::all_of(sublayers_.begin(), sublayers_.end(),
                              [&](auto& s) { return s->zPosition_ == sublayers_.front()->zPosition_; });
    subZKnown_ = true;
  }
  return subZShared_;
}
void Layer::setHidden(bool h) {
  if (h == hidden_) return;
  hidden_ = h;
  noteOwnChange();
}
void Layer::setOpacity(double o) {
  // Clamped before the comparison, so 1.5 on an opaque layer is no change and starts no animation.
  o = std::clamp(o, 0.0, 1.0);
  if (o == opacity_) return;
  willChange("opacity", opacity_);
  opacity_ = o;
  noteOwnChange();
}
void Layer::setBackgroundColor(std::optional<Color> c) {
  // The same colour again (a table laying out its rows) shows nothing new: no frame's work.
  if (c == background_) return;
  // No background animates as clear, so a first colour fades in from transparent.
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
  if (c == borderColor_) return;
  willChange("borderColor", borderColor_);
  borderColor_ = c;
  noteOwnChange();
}
void Layer::setMasksToBounds(bool m) {
  if (m == masksToBounds_) return;
  masksToBounds_ = m;
  noteOwnChange();
}
// The shadow setters do not compare with the old value: every call counts as a change.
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
// The mask gets no link back to this layer, so later changes inside it move the global counters
// but do not stamp this layer's tree. Null removes the mask.
void Layer::setMask(std::shared_ptr<Layer> m) {
  if (m.get() == this) return;
  mask_ = std::move(m);
  noteOwnChange();
}
void Layer::setContents(cg::ImagePtr img) {
  if (img == contents_) return;
  contents_ = std::move(img);
  noteOwnChange();
}
void Layer::setContentsGravity(ContentsGravity g) {
  if (g == gravity_) return;
  gravity_ = g;
  noteOwnChange();
}

void Layer::addSublayer(std::shared_ptr<Layer> l) { insertSublayer(std::move(l), sublayers_.size()); }

// Null, the layer itself and any of its ancestors are ignored without notice; an index past the
// end means on top.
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
    // Taking the layer out moved the later ones down by one. In [A, B, C], moving A to index 2
    // erases it, leaves [B, C] and inserts at 1, giving [B, A, C]: still just under C.
    if (old < index && index > 0) --index;
  } else {
    l->removeFromSuperlayer();
  }
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  subZKnown_ = false;
  // Set before the change is noted, so the stamp climbs through the new ancestors.
  keep->superlayer_ = this;
  // The layer put in (or moved in the order) changed; what its superlayer draws did not.
  keep->noteOwnChange();
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> l, const Layer* sibling) {
  for (size_t i = 0; i < sublayers_.size(); ++i)
    if (sublayers_[i].get() == sibling) return insertSublayer(std::move(l), i);
  // An unknown sibling puts the layer at the bottom here; insertSublayerAbove puts it on top.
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
  // The superlayer's list may hold the last reference, so this one keeps the layer alive until the
  // function ends.
  auto self = std::static_pointer_cast<Layer>(shared_from_this());
  auto& v = s->sublayers_;
  v.erase(std::remove(v.begin(), v.end(), self), v.end());
  s->subZKnown_ = false;
  // Cleared first, so the note below stops at this layer; the old ancestors then get the same
  // number in treeChanges_ only.
  superlayer_ = nullptr;
  noteOwnChange();
  // The tree it left lost what it showed.
  for (Layer* l = s; l; l = l->superlayer_) l->treeChanges_ = ownChanges_;
}

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  drawnStraight_ = false;
  // An earlier draw may have reported that there is nothing to draw; this gives drawInContext
  // another chance.
  drawsContent_ = true;
  noteOwnChange();
}

// --- key-value -------------------------------------------------------------------

std::optional<AnimValue> Layer::valueForKey(const std::string& k) const {
  // By the key's first letter: asked for each animation several times a frame while a layer
  // moves, a run down every name was most of the question.
  switch (k.empty() ? '\0' : k[0]) {
    case 'b':
      if (k == "bounds") return bounds_;
      if (k == "bounds.size") return bounds_.size;
      if (k == "bounds.origin") return bounds_.origin;
      if (k == "backgroundColor") return background_.value_or(Color::clear());
      if (k == "borderWidth") return borderWidth_;
      if (k == "borderColor") return borderColor_;
      // A key that matches no name under its letter goes on to the custom table.
      break;
    case 'p':
      if (k == "position") return position_;
      if (k == "position.x") return position_.x;
      if (k == "position.y") return position_.y;
      break;
    case 'a':
      if (k == "anchorPoint") return anchor_;
      break;
    case 't':
      if (k == "transform") return transform_;
      // The square root of the area factor, so rotation does not affect it: a scale of 2 by 2
      // gives 2, and 2 by 8 gives 4.
      if (k == "transform.scale")
        return std::sqrt(std::fabs(transform_.a * transform_.d - transform_.b * transform_.c));
      // In radians, from where the x axis points: a quarter turn has a = 0 and b = 1, which gives
      // pi / 2.
      if (k == "transform.rotation" || k == "transform.rotation.z") return std::atan2(transform_.b, transform_.a);
      if (k == "transform.translation.x") return transform_.tx;
      if (k == "transform.translation.y") return transform_.ty;
      break;
    case 'o':
      if (k == "opacity") return opacity_;
      break;
    case 'c':
      if (k == "cornerRadius") return cornerRadius_;
      break;
    case 's':
      if (k == "shadowOpacity") return shadowOpacity_;
      if (k == "shadowOffset") return shadowOffset_;
      if (k == "shadowRadius") return shadowRadius_;
      break;
    case 'z':
      if (k == "zPosition") return zPosition_;
      break;
    default: break;
  }
  auto it = custom_.find(k);
  if (it != custom_.end()) return it->second;
  return std::nullopt;
}

// Built-in keys go through the setters, so their comparisons, clamping and implicit animations
// apply here too.
void Layer::setValueForKey(const std::string& k, const AnimValue& v) {
  auto d = as<double>(v);
  if (k == "bounds" && as<Rect>(v)) return setBounds(std::get<Rect>(v));
  if (k == "bounds.size" && as<Size>(v)) return setBounds(Rect(bounds_.origin, std::get<Size>(v)));
  if (k == "position" && as<Point>(v)) return setPosition(std::get<Point>(v));
  // One coordinate changes and the other is passed back as it stands.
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
  // Custom drawing may read the property, so the content is drawn again.
  setNeedsDisplay();
}

// The fallback also covers a value of another type: "position" holds a point, so it returns the
// fallback, while "position.x" returns its number.
double Layer::doubleForKey(const std::string& key, double fallback) const {
  auto v = valueForKey(key);
  if (v && as<double>(*v)) return std::get<double>(*v);
  return fallback;
}

}  // namespace ui
