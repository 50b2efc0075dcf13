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
}  // namespace detail
using detail::RenderDepth;
using detail::tlCullBox;
using detail::tlCullFrame;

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
