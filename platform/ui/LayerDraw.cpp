// Drawing a layer tree into a context: the layer's body (background, border, shadow, mask),
// its cached backing drawn by the delegate, scaled contents, and the kept frame a still tree
// is redrawn from.
#include "Layer.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

#include "LayerInternal.h"

namespace ui {

using cg::AffineTransform;
using cg::Color;
using cg::Point;
using cg::Rect;
using cg::Size;
using detail::tlCullBox;
using detail::tlCullFrame;
using detail::tlDrawFrom;

namespace detail {
constinit thread_local int tlRenderDepth = 0;
}  // namespace detail
using detail::RenderDepth;
using detail::tlRenderDepth;

namespace {
Rect roundedClipRect(const Rect& b) { return b; }
}  // namespace

// The last frame of a tree rendered on its own: the target's pixels it covered, drawn on
// a clear bitmap of the target's size with the target's transform.
struct Layer::KeptFrame {
  uint64_t changes = 0;  // the counter at the last render
  cairo_matrix_t matrix{};
  int width = 0, height = 0;
  std::shared_ptr<cg::BitmapContext> pixels;
  bool valid = false;
};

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
  // Drawn before the layer the box is drawn from, and not above it: hidden under it.
  if (tlDrawFrom && tlDrawFrom != this) {
    const Layer* up = tlDrawFrom->superlayer_;
    while (up && up != this) up = up->superlayer_;
    if (!up) return;
  }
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

uint64_t Layer::animatedValueSignature(const std::string& key, const AnimValue& v, double scale) {
  uint64_t h = 1469598103934665603ull;
  signValue(h, key, v, scale);
  return h;
}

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
      if (const AnimationGroup* g = a.anim->asGroup()) {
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
  const bool still =
      k.changes == visualChangeCount() && k.width == w && k.height == h && sameMatrix(k.matrix, m) && treeIsStill();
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
    else k.pixels->reset();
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
  // Carried by an animation, it is shown at whole device pixels: a frame shows what its
  // signature says (geometry to the device pixel), and its pixels are copied, not resampled.
  if (attached && placedByAnimation()) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy == 0 && m.yx == 0) {
      m.x0 = std::round(m.x0), m.y0 = std::round(m.y0);
      cairo_set_matrix(cr, &m);
    }
  }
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
// The box of s's pixels that are not wholly transparent (x0, y0, x1, y1), empty when none.
// Scanned from each edge inwards: a backing drawn all over stops at its first pixel.
void inkBox(cairo_surface_t* s, int box[4]) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  box[0] = box[1] = box[2] = box[3] = 0;
  if (!data || w <= 0 || h <= 0) return;
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    box[2] = w, box[3] = h;
    return;
  }
  auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride); };
  auto rowShows = [&](int y) {
    const uint32_t* r = row(y);
    for (int x = 0; x < w; ++x)
      if (r[x] >> 24) return true;
    return false;
  };
  int y0 = 0, y1 = h;
  while (y0 < h && !rowShows(y0)) ++y0;
  if (y0 == h) return;
  while (y1 > y0 && !rowShows(y1 - 1)) --y1;
  auto columnShows = [&](int x) {
    for (int y = y0; y < y1; ++y)
      if (row(y)[x] >> 24) return true;
    return false;
  };
  int x0 = 0, x1 = w;
  while (x0 < w && !columnShows(x0)) ++x0;
  while (x1 > x0 && !columnShows(x1 - 1)) --x1;
  box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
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
  // Above the layer the box is drawn from: what it draws under its sublayers is hidden.
  const bool covered = tlDrawFrom && tlDrawFrom != this;
  if (tlDrawFrom == this) tlDrawFrom = nullptr;
  // Shadow, from its path or the background's shape.
  if (!covered && shadowOpacity_ > 0 && shadowColor_ && (shadowPath_ || background_)) {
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
  if (background_ && !covered) {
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
  if (!covered) {
    if (contents_) drawContents(ctx, b);
    paintBacking(ctx, b);
    renderDynamicContent(ctx);
  }
  dynamicContentDrawn();
  if (!sublayers_.empty()) {
    // In z order; most layers' sublayers share one z, drawn as they stand (each held while
    // it draws: a drawing may change the list).
    if (sublayersShareZ()) {
      for (size_t i = 0; i < sublayers_.size(); ++i) {
        const std::shared_ptr<Layer> s = sublayers_[i];
        s->renderInContext(ctx);
      }
    } else {
      auto subs = sublayers_;
      std::stable_sort(subs.begin(), subs.end(), [](auto& x, auto& y) { return x->zPosition_ < y->zPosition_; });
      for (auto& s : subs) s->renderInContext(ctx);
    }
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
    // Cut at the bounds, as pixels of their size would cut it. Bounds not a whole number of
    // device pixels (a label as wide as its text, 352.021) get one pixel more, cut there too.
    const bool ragged =
        std::ceil(m.width() * scale) != m.width() * scale || std::ceil(m.height() * scale) != m.height() * scale;
    if (phased || ragged) bmp->clipToRect(m);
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
    inkBox(bmp->surface(), backingInk_);
    if (!backing_) backing_ = std::make_shared<cg::Image>(bmp->surface(), scale);
  }
  if (!backing_) return;
  {
    // Only the pixels that show need the frame's box: none of them there, nothing to draw.
    const Size whole = backing_->size();
    const double ux = m.width() > 0 ? b.width() / m.width() : 1, uy = m.height() > 0 ? b.height() / m.height() : 1;
    const double ox = b.x() - backingPhaseX_ / scale * ux, oy = b.y() - backingPhaseY_ / scale * uy;
    if (backingInk_[2] <= backingInk_[0] || backingInk_[3] <= backingInk_[1]) return;
    const Rect ink(ox + backingInk_[0] / scale * ux, oy + backingInk_[1] / scale * uy,
                   (backingInk_[2] - backingInk_[0]) / scale * ux, (backingInk_[3] - backingInk_[1]) / scale * uy);
    if (whole.width > 0 && outsideClip(ctx, ink)) return;
  }
  if (backingPhaseX_ == 0 && backingPhaseY_ == 0) {
    // Pixels one more than the bounds hold (their last one cut at the bounds) are shown one
    // for one, not squeezed into the bounds: a copy, not a resampling of each pixel.
    const Size whole = backing_->size();
    if (whole.width == m.width() && whole.height == m.height()) return ctx.drawImage(*backing_, b);
    return ctx.drawImage(
        *backing_, Rect(b.x(), b.y(), whole.width * b.width() / m.width(), whole.height * b.height() / m.height()));
  }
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

bool Layer::placedByAnimation() const {
  std::function<bool(const Animation&)> places = [&](const Animation& a) {
    if (const AnimationGroup* g = a.asGroup())
      return std::any_of(g->animations.begin(), g->animations.end(), [&](auto& c) { return c && places(*c); });
    const std::string& k = a.keyPath();
    return k.rfind("position", 0) == 0 || k.rfind("bounds", 0) == 0 || k.rfind("transform.translation", 0) == 0;
  };
  return std::any_of(animations_.begin(), animations_.end(), [&](auto& a) { return !a.finished && places(*a.anim); });
}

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

}  // namespace ui
