// The screen compositor: which parts of the screen changed since the last frame, and
// redrawing only those.
#include "Layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "LayerInternal.h"

namespace ui {

using cg::AffineTransform;
using cg::Color;
using cg::Point;
using cg::Rect;
using cg::Size;

namespace detail {
constinit thread_local uint64_t tlCullFrame = 0;
constinit thread_local int tlCullBox[4] = {0, 0, 0, 0};
constinit thread_local const Layer* tlDrawFrom = nullptr;
}  // namespace detail
using detail::RenderDepth;
using detail::tlCullBox;
using detail::tlCullFrame;
using detail::tlDrawFrom;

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

bool contains(const ScreenCompositor::Box& outer, const ScreenCompositor::Box& inner) {
  return !outer.empty() && outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

// Cairo takes coordinates at 1/256 of a pixel, to the nearest: an edge nearer a whole pixel
// than half that is drawn on the whole pixel (a row laid out under a 0.001-point header).
constexpr double kOnWholePixel = 0.0019;

// r's box in whole device pixels under m, which neither turns nor mirrors: the pixels inside
// it, or (outward) those it touches.
ScreenCompositor::Box wholePixels(const cairo_matrix_t& m, const Rect& r, bool outward) {
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  const double e = outward ? kOnWholePixel : -kOnWholePixel;
  auto start = [&](double v) { return clampInt(outward ? std::floor(v + e) : std::ceil(v + e)); };
  auto end = [&](double v) { return clampInt(outward ? std::ceil(v - e) : std::floor(v - e)); };
  return {start(m.x0 + m.xx * r.minX()), start(m.y0 + m.yy * r.minY()), end(m.x0 + m.xx * r.maxX()),
          end(m.y0 + m.yy * r.maxY())};
}

bool turnsOrMirrors(const cairo_matrix_t& m) { return m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0); }

// The whole device pixels inside r under m; empty where m turns or mirrors.
ScreenCompositor::Box innerBox(const cairo_matrix_t& m, const Rect& r) {
  return turnsOrMirrors(m) ? ScreenCompositor::Box{} : wholePixels(m, r, false);
}

// The device pixels a clip to r under m leaves anything in: those the rectangle touches (a
// clip softens no edge past them), unless m turns it.
ScreenCompositor::Box clipBox(const cairo_matrix_t& m, const Rect& r) {
  return turnsOrMirrors(m) ? deviceBox(m, r) : wholePixels(m, r, true);
}

bool sameTransform(const AffineTransform& a, const AffineTransform& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

uint64_t gCullKeys = 0;

}  // namespace

void ScreenCompositor::SurfaceRelease::operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }

ScreenCompositor::Walked ScreenCompositor::collect(Layer& l, const AffineTransform& parent, const Box& clip,
                                                   const Box& solid, double opacity, uint64_t parentId, Box& cover,
                                                   std::vector<Box>& damage) {
  const bool attached = !l.animations_.empty();
  if (l.hidden_) {
    l.coverStamp_ = 0;
    return {false, false};
  }
  // Nothing in its tree changed since the last frame, nothing there changes unnoted, and it
  // is reached as it was: what the last frame found stands.
  // Found once: the map's nodes stay where they are while others come and go (this one is
  // not dropped while its tree is walked), so the walk keeps its address.
  Node* known = nullptr;
  if (auto it = nodes_.find(l.id_); it != nodes_.end()) {
    Node& n = it->second;
    if (!n.live && l.treeChanges_ <= seenChanges_ && n.parent == parentId && n.walked != frameNumber_ &&
        n.opacity == opacity && sameBox(n.clip, clip) && sameBox(n.solid, solid) && sameTransform(n.at, parent)) {
      n.walked = frameNumber_;
      l.coverStamp_ = walkKey_;
      growBy(cover, n.tree);
      return {true, false};
    }
    known = &n;
  }
  // Presentation values; with nothing attached they are the model's, read directly.
  double op = attached ? l.presentationDouble("opacity") : l.opacity_;
  Point toff{0, 0};
  if (attached) l.transitionOffset(toff, op);
  // Not shown now; an animation may show it again.
  if (op <= 0) {
    l.coverStamp_ = 0;
    // Its superlayer walks it again at each frame while it may come back: not from a node
    // it does not have, so the whole walk does.
    if (attached && liveDepth_ == 0) liveRoots_.push_back({&l, l.id_});
    return {false, attached};
  }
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
  Box strokeBox;
  if (!own.empty()) {
    std::optional<Rect> stroked = l.strokeExtent();
    if (border > 0 && (attached ? l.presentationDouble("cornerRadius") : l.cornerRadius_) > 0)
      stroked = stroked ? stroked->unionWith(b) : b;
    if (stroked) strokeBox = intersect(deviceBox(m, *stroked), clip);
  }

  // What it shows there.
  const bool animating = std::any_of(l.animations_.begin(), l.animations_.end(), [](auto& a) { return !a.finished; });
  uint64_t sig = mix(0, l.ownChanges_);
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, b.x(), b.y(), b.width(), b.height(), op * opacity,
                   attached ? l.presentationDouble("cornerRadius") : l.cornerRadius_, border, l.zPosition_})
    sig = mixDouble(sig, v);
  const std::optional<Color> background =
      l.background_
          ? std::optional<Color>(attached ? std::get<Color>(*l.presentationValue("backgroundColor")) : *l.background_)
          : std::nullopt;
  if (background) sig = mixColor(mix(sig, 1), *background);
  if (border > 0) sig = mixColor(sig, attached ? std::get<Color>(*l.presentationValue("borderColor")) : l.borderColor_);
  if (l.mask_) sig = mix(sig, l.mask_->ownChanges_ + (l.mask_->treeIsStill() ? 0 : frameNumber_));
  // Drawing that moves every frame (an animation of any key, fields drawn afresh) changes
  // with each frame.
  const bool changing = animating || l.dynamicContentChanged();

  const bool fresh = !known;
  Node& n = known ? *known : nodes_.try_emplace(l.id_).first->second;
  if (fresh || n.walked == frameNumber_) {
    // New, or reached twice in one frame (a layer moved under a superlayer walked later).
    if (!own.empty()) damage.push_back(own);
  } else if (changing || n.sig != sig || !sameBox(n.box, own)) {
    if (!own.empty()) damage.push_back(own);
    if (!n.box.empty()) damage.push_back(n.box);
  }
  n.sig = sig, n.box = own;
  n.parent = parentId, n.at = parent, n.clip = clip, n.solid = solid, n.opacity = opacity, n.walked = frameNumber_;
  // A plain opaque fill of its bounds, drawn at its place (an animated layer is drawn at whole
  // pixels, so not exactly where this walk finds it).
  const double radius = attached ? l.presentationDouble("cornerRadius") : l.cornerRadius_;
  const bool plain = !attached && !l.mask_ && op * opacity >= 1;
  n.cover = plain && background && background->a >= 1 && !background->pattern && radius <= 0
                ? intersect(innerBox(m, b), solid)
                : Box{};
  if (n.cover.empty()) n.cover = {};
  if (strokeBox.empty()) strokeBoxes_.erase(l.id_);
  else strokeBoxes_[l.id_] = strokeBox;

  const bool ownLive = attached || l.mask_ || l.hasDynamicContent();
  if (ownLive && liveDepth_ == 0) liveRoots_.push_back({&l, l.id_});
  bool live = ownLive;
  Box tree = own;
  std::vector<uint64_t> children;
  children.reserve(l.sublayers_.size());
  if (!l.sublayers_.empty()) {
    const Box inner = l.masksToBounds_ ? intersect(clip, clipBox(m, b)) : clip;
    // Under a group (a mask, less than full opacity) or an animation nothing covers.
    Box solidInner =
        plain ? (l.masksToBounds_ ? (radius > 0 ? Box{} : intersect(solid, innerBox(m, b))) : solid) : Box{};
    if (solidInner.empty()) solidInner = {};
    const AffineTransform mt{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    liveDepth_ += ownLive;
    for (auto& s : l.sublayers_) {
      const Walked w = collect(*s, mt, inner, solidInner, op * opacity, l.id_, tree, damage);
      if (w.shown) children.push_back(s->id_);
      live = live || w.live;
    }
    liveDepth_ -= ownLive;
  }
  // Sublayers gone, hidden or moved elsewhere since the last frame.
  Node& self = n;
  for (uint64_t was : self.children)
    if (std::find(children.begin(), children.end(), was) == children.end()) drop(was, l.id_, damage);
  self.children = std::move(children);
  self.tree = tree;
  self.live = live;
  l.cullFrame_ = cullKey_;
  l.cullBox_[0] = tree.x0, l.cullBox_[1] = tree.y0, l.cullBox_[2] = tree.x1, l.cullBox_[3] = tree.y1;
  l.coverStamp_ = walkKey_;
  l.coverBox_[0] = n.cover.x0, l.coverBox_[1] = n.cover.y0, l.coverBox_[2] = n.cover.x1, l.coverBox_[3] = n.cover.y1;
  growBy(cover, tree);
  return {true, live};
}

bool ScreenCompositor::collectLive(std::vector<Box>& damage) {
  // The list stands as the last whole walk made it: these walks add nothing to it.
  struct Under {
    int& depth;
    explicit Under(int& d) : depth(++d) {}
    ~Under() { --depth; }
  } under(liveDepth_);
  for (const LiveRoot& r : liveRoots_) {
    auto it = nodes_.find(r.id);
    if (it == nodes_.end()) return false;
    // Reached as the last walk reached it (the walk writes the node again).
    const Node& n = it->second;
    const AffineTransform at = n.at;
    const Box clip = n.clip, solid = n.solid;
    const double opacity = n.opacity;
    const uint64_t parent = n.parent;
    Box tree;
    if (!collect(*r.layer, at, clip, solid, opacity, parent, tree, damage).shown) return false;
    if (parent == 0) continue;
    // The trees above are skipped where their boxes do not reach: this one stays inside.
    auto up = nodes_.find(parent);
    if (up == nodes_.end() || (!tree.empty() && !contains(up->second.tree, tree))) return false;
  }
  return true;
}

void ScreenCompositor::drop(uint64_t id, uint64_t parentId, std::vector<Box>& damage) {
  auto it = nodes_.find(id);
  // Reached this frame from another superlayer, it stays.
  if (it == nodes_.end() || it->second.parent != parentId || it->second.walked == frameNumber_) return;
  const std::vector<uint64_t> children = std::move(it->second.children);
  if (!it->second.box.empty()) damage.push_back(it->second.box);
  nodes_.erase(it);
  strokeBoxes_.erase(id);
  for (uint64_t c : children) drop(c, id, damage);
}

template <class F>
void ScreenCompositor::inDrawingOrder(const Layer& l, F&& f) {
  if (l.sublayersShareZ()) {
    for (auto& s : l.sublayers_) f(*s);
    return;
  }
  auto subs = l.sublayers_;
  std::stable_sort(subs.begin(), subs.end(), [](auto& x, auto& y) { return x->zPosition_ < y->zPosition_; });
  for (auto& s : subs) f(*s);
}

const Layer* ScreenCompositor::coverOf(const std::vector<Layer*>& trees, const Box& box) const {
  const Layer* found = nullptr;
  // In drawing order: a layer, then its sublayers by their z order.
  // From what the walks left in the layers: a layer the last whole walk (or a walk of its
  // tree since) did not find shown is passed over with its tree.
  auto visit = [&](auto& self, const Layer& l) -> void {
    if (l.hidden_ || l.coverStamp_ != walkKey_ || l.cullFrame_ != cullKey_) return;
    const Box tree{l.cullBox_[0], l.cullBox_[1], l.cullBox_[2], l.cullBox_[3]};
    if (intersect(tree, box).empty()) return;
    if (contains(Box{l.coverBox_[0], l.coverBox_[1], l.coverBox_[2], l.coverBox_[3]}, box)) found = &l;
    inDrawingOrder(l, [&](const Layer& s) { self(self, s); });
  };
  for (const Layer* t : trees)
    if (t) visit(visit, *t);
  return found;
}

bool ScreenCompositor::drawnFromCover(const std::vector<Layer*>& trees, const Layer& cover, const Box& box,
                                      std::vector<Placed>& drawn, size_t& laterTrees) const {
  drawn.clear();
  auto place = [&](const Layer& l) {
    auto it = nodes_.find(l.id_);
    if (it == nodes_.end()) return false;
    drawn.push_back({&l, it->second.at});
    return true;
  };
  if (!place(cover)) return false;
  // A layer drawn after the cover's tree: shown there by the last walk of it (its box and
  // place known), not shown (hidden, or transparent and still), or not known.
  enum class Reach { No, Yes, Unknown };
  auto reach = [&](const Layer& l) {
    if (l.hidden_) return Reach::No;
    if (l.coverStamp_ == walkKey_ && l.cullFrame_ == cullKey_)
      return intersect(Box{l.cullBox_[0], l.cullBox_[1], l.cullBox_[2], l.cullBox_[3]}, box).empty() ? Reach::No
                                                                                                     : Reach::Yes;
    return l.opacity_ <= 0 && l.animations_.empty() ? Reach::No : Reach::Unknown;
  };
  const Layer* l = &cover;
  // Above a cover stand only plain layers (no group, animation or rounded clip), their clips
  // holding the cover's box: what they draw under their sublayers is hidden, and their clips
  // cut nothing of the box. A border is drawn after the sublayers.
  for (const Layer* up = l->superlayer_; up; l = up, up = up->superlayer_) {
    if (up->borderWidth_ > 0 || up->hasDynamicContent() || up->mask_.get() == l) return false;
    // Its sublayers drawn after the one the cover is in.
    bool past = false, known = true;
    inDrawingOrder(*up, [&](const Layer& s) {
      if (!past || !known) {
        past = past || &s == l;
        return;
      }
      const Reach r = reach(s);
      known = r != Reach::Unknown && (r == Reach::No || place(s));
    });
    if (!past || !known) return false;
  }
  auto root = std::find(trees.begin(), trees.end(), l);
  if (root == trees.end()) return false;
  laterTrees = static_cast<size_t>(root - trees.begin()) + 1;
  return true;
}

bool ScreenCompositor::startFrame(Size size, double scale) {
  bool whole = false;
  if (!frame_ || frame_->size() != size || frame_->scale() != scale ||
      cairo_surface_status(frame_->surface()) != CAIRO_STATUS_SUCCESS) {
    frame_ = std::make_shared<cg::BitmapContext>(size, scale);
    nodes_.clear();
    roots_.clear();
    whole = true;
  }
  if (nodes_.empty()) {
    strokeBoxes_.clear();
    cullKey_ = ++gCullKeys;
    liveRoots_.clear();
    walkKey_ = 0;
  }
  ++frameNumber_;
  return whole;
}

void ScreenCompositor::collectDamage(const std::vector<Layer*>& trees, const AffineTransform& baseT, const Box& all,
                                     bool whole, std::vector<Box>& damage) {
  // The boxes of what changed, came or went, before and after.
  const uint64_t changes = Layer::ownChangeCount();
  std::vector<uint64_t> given;
  for (Layer* t : trees)
    if (t) given.push_back(t->id_);
  const bool still = !whole && walkKey_ != 0 && changes == seenChanges_ && given == givenTrees_;
  if (!still || !collectLive(damage)) {
    if (still) ++frameNumber_;
    liveRoots_.clear();
    walkKey_ = ++gCullKeys;
    Box covered;
    std::vector<uint64_t> roots;
    for (Layer* t : trees)
      if (t && collect(*t, baseT, all, all, 1, 0, covered, damage).shown) roots.push_back(t->id_);
    for (uint64_t was : roots_)
      if (std::find(roots.begin(), roots.end(), was) == roots.end()) drop(was, 0, damage);
    roots_ = std::move(roots);
    // An animated layer's tree has no cover (nothing covers under an animation): while only
    // those move, the covers stay where this walk found them.
    liveTreesAnimate_ = std::all_of(liveRoots_.begin(), liveRoots_.end(),
                                    [](const LiveRoot& r) { return !r.layer->animations_.empty(); });
  }
  givenTrees_ = std::move(given);
  // Changes made while the frame is drawn show in the next.
  seenChanges_ = changes;
  if (whole) {
    damage.clear();
    damage.push_back(all);
  }
}

void ScreenCompositor::mergeDamage(std::vector<Box>& damage) {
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
}

void ScreenCompositor::drawInFrame(const std::vector<Layer*>& trees, const Box& d, const cairo_matrix_t& base) {
  cairo_t* pc = cairo_create(frame_->surface());
  cairo_rectangle(pc, d.x0, d.y0, d.width(), d.height());
  cairo_clip(pc);
  // Drawn from the last opaque background that fills the box, which needs no clearing.
  if (!liveTreesAnimate_ || coverSoughtIn_ != walkKey_ || !sameBox(coverSought_, d)) {
    coverFound_ = coverOf(trees, d);
    coverSought_ = d, coverSoughtIn_ = walkKey_;
  }
  const Layer* from = coverFound_;
  if (!from) {
    cairo_set_operator(pc, CAIRO_OPERATOR_CLEAR);
    cairo_paint(pc);
    cairo_set_operator(pc, CAIRO_OPERATOR_OVER);
  }
  // Drawn from the cover's tree on, not through every layer above it: the cover's tree
  // from where its superlayer puts it (as the walk found it, as the drawing finds it),
  // then what is drawn after it there, each from where its own superlayer puts it, and
  // the windows over it.
  size_t laterTrees = trees.size();
  const bool fromCover = from && drawnFromCover(trees, *from, d, drawnFromCover_, laterTrees);
  {
    cg::Context partContext(pc);
    tlCullFrame = cullKey_;
    tlCullBox[0] = d.x0, tlCullBox[1] = d.y0, tlCullBox[2] = d.x1, tlCullBox[3] = d.y1;
    RenderDepth depth;
    if (fromCover) {
      for (const Placed& p : drawnFromCover_) {
        const cairo_matrix_t at = cairoMatrix(p.at);
        cairo_set_matrix(pc, &at);
        const_cast<Layer*>(p.layer)->renderInContext(partContext);
      }
      cairo_set_matrix(pc, &base);
      for (size_t i = laterTrees; i < trees.size(); ++i)
        if (trees[i]) trees[i]->renderInContext(partContext);
    } else {
      cairo_set_matrix(pc, &base);
      tlDrawFrom = from;
      for (Layer* t : trees)
        if (t) t->renderInContext(partContext);
    }
    tlCullFrame = 0;
    tlDrawFrom = nullptr;
  }
  cairo_destroy(pc);
}

void ScreenCompositor::drawWithMargin(const std::vector<Layer*>& trees, const Box& d, const cairo_matrix_t& base,
                                      bool everything) {
  cairo_surface_t* surface = frame_->surface();
  const int m = everything ? 0 : kStrokeMargin;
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
    tlCullFrame = cullKey_;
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

std::shared_ptr<cg::BitmapContext> ScreenCompositor::render(const std::vector<Layer*>& trees, Size size, double scale,
                                                            std::vector<Box>& damage) {
  damage.clear();
  const bool whole = startFrame(size, scale);
  cairo_t* cr = frame_->cairo();
  cairo_surface_t* surface = frame_->surface();
  const Box all{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  cairo_matrix_t base;
  cairo_get_matrix(cr, &base);
  const AffineTransform baseT{base.xx, base.yx, base.xy, base.yy, base.x0, base.y0};
  collectDamage(trees, baseT, all, whole, damage);
  if (damage.empty()) return frame_;
  mergeDamage(damage);

  // Box by box. Cairo leaves out of a stroke what lies far beyond its target's extents, which
  // moves the joins near them: a box that a stroked outline reaches is drawn with a margin
  // around it into pixels of its own, cleared first, and only the box is copied into the
  // frame, so its pixels are those a whole frame gets. Any other box is cleared and drawn in
  // the frame itself, clipped to it (fills, pictures and text come out the same whatever the
  // target's extents). Only the trees that reach into the box are walked.
  cairo_surface_flush(surface);
  for (auto& d : damage) {
    const bool everything = sameBox(d, all);
    const Box reached{d.x0 - kStrokeMargin, d.y0 - kStrokeMargin, d.x1 + kStrokeMargin, d.y1 + kStrokeMargin};
    const bool stroked = std::any_of(strokeBoxes_.begin(), strokeBoxes_.end(),
                                     [&](const auto& s) { return !intersect(s.second, reached).empty(); });
    if (!everything && !stroked) drawInFrame(trees, d, base);
    else drawWithMargin(trees, d, base, everything);
  }
  cairo_surface_flush(surface);
  const bool failed = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
                      (scratch_ && cairo_surface_status(scratch_.get()) != CAIRO_STATUS_SUCCESS);
  if (failed) {
    // A drawing cairo refused leaves its target refusing every drawing after it: kept, the
    // frame would show this moment's pixels for good. New pixels, drawn whole, once; after a
    // second refusal the next render starts afresh.
    scratch_.reset();
    nodes_.clear();
    roots_.clear();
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
