// Shape, text and gradient layers: their animatable keys and how each draws.
#include "Layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "LayerInternal.h"

namespace ui {

using cg::AffineTransform;
using cg::Color;
using cg::Point;
using cg::Rect;
using cg::Size;
using detail::as;

// --- shape, text and gradient layers ---------------------------------------------

std::optional<AnimValue> ShapeLayer::valueForKey(const std::string& k) const {
  // Reads the model values; each key returns the variant alternative that setValueForKey accepts
  // for it, so the two lists of keys have to stay in step.
  if (k == "strokeEnd") return strokeEnd;
  if (k == "strokeStart") return strokeStart;
  if (k == "lineWidth") return lineWidth;
  // An unset colour reads as clear rather than as no value, so this key yields a Color either way.
  if (k == "fillColor") return fillColor.value_or(Color::clear());
  if (k == "strokeColor") return strokeColor.value_or(Color::clear());
  return Layer::valueForKey(k);
}
// The value's type is matched before its key: a Color sent to "lineWidth" passes both blocks and
// ends in Layer::setValueForKey. Writing a colour engages the optional, so clear written here
// counts as a set colour, and drawShape then skips the fill by its alpha.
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
// Exact, element by element comparison; two unset paths are equal, an unset and an empty one are
// not. All three point slots are compared whichever operation the element has, so a difference in
// a slot the operation does not use also counts, at the price of one more redraw.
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

// The braces fill Drawn by position, so their order has to follow its members. Neighbours such as
// strokeStart and strokeEnd share a type, and a swap would still compile.
ShapeLayer::Drawn ShapeLayer::fields() const {
  return Drawn{path,      fillColor,       strokeColor, lineWidth, lineDashPhase, strokeStart,
               strokeEnd, lineDashPattern, lineCap,     lineJoin,  evenOddFill};
}

// The cheap fields come first and the path last, so its elements are walked only when all else
// matches. A new property that affects drawing belongs here and in fields(), or a change to it
// would go unnoticed and old pixels would be reused.
bool ShapeLayer::sameFields(const Drawn& d) const {
  return d.fillColor == fillColor && d.strokeColor == strokeColor && d.lineWidth == lineWidth &&
         d.lineDashPhase == lineDashPhase && d.strokeStart == strokeStart && d.strokeEnd == strokeEnd &&
         d.lineDashPattern == lineDashPattern && d.lineCap == lineCap && d.lineJoin == lineJoin &&
         d.evenOddFill == evenOddFill && samePath(d.path, path);
}

// A shape that was never drawn has no record and counts as changed.
bool ShapeLayer::dynamicContentChanged() const { return !drawn_ || !sameFields(*drawn_); }

// Copies the path and the dash pattern only when something differs from the last record.
void ShapeLayer::dynamicContentDrawn() {
  if (dynamicContentChanged()) drawn_ = fields();
}

// A bitmap of the shape and the key under which it stays valid. A move by whole device pixels
// changes none of the key: offsets 10.25 and 37.25 both have phase 0.25, so the same pixels serve
// at both places.
struct ShapeLayer::KeptPixels {
  Drawn fields;
  // The transform's turn and scale, and its offset's place within a device pixel.
  double xx = 0, yx = 0, xy = 0, yy = 0, phaseX = 0, phaseY = 0;
  // The pixels' corner, in device pixels less the transform's offset.
  double cornerX = 0, cornerY = 0;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> pixels{nullptr, &cairo_surface_destroy};
};

// Draws the shape from its bitmap, rendering that first when the key no longer fits. Each false
// return comes before anything was painted on ctx, so the caller can still draw the shape
// directly.
bool ShapeLayer::drawKeptPixels(cg::Context& ctx) {
  // Animating, it changes or moves every frame: stroked where it is.
  if (!ctx.hasPlainState() || movingOnScreen()) return false;
  cairo_t* cr = ctx.cairo();
  // The bitmap is painted with its transparent margin; an operator such as SOURCE would wipe what
  // lies under that margin.
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Near 1e7 neighbouring doubles lie about 1.9e-9 apart, coarser than the 1e-9 tolerance used for
  // the phase below, and a value that is not finite has no phase at all.
  if (!std::isfinite(m.x0) || !std::isfinite(m.y0) || std::fabs(m.x0) > 1e7 || std::fabs(m.y0) > 1e7) return false;
  // Nothing animates here: the presentation values are the fields.
  const double phaseX = m.x0 - std::floor(m.x0), phaseY = m.y0 - std::floor(m.y0);
  // The same fraction taken from offsets of different size differs in its last bits, hence a
  // tolerance. Phases just under 1 and just over 0 do not match, which only costs a new rendering.
  const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  KeptPixels* k = keptPixels_ ? keptPixels_.p.get() : nullptr;
  const bool same = k && k->pixels && sameFields(k->fields) && k->xx == m.xx && k->yx == m.yx && k->xy == m.xy &&
                    k->yy == m.yy && near(k->phaseX, phaseX) && near(k->phaseY, phaseY);
  if (!same) {
    // Where the fill and the stroke reach (half the line and a miter past the path's box).
    const double reach = strokeColor ? lineWidth * 5 + 1 : 1;
    // With a line width of 2 the box grows by 11 units on each side, in the path's own
    // coordinates; the transform below scales the margin along with the path.
    const Rect r = path->boundingBox().insetBy(-reach, -reach);
    // Under a rotation any of the four corners may become the outermost, so all are transformed
    // and the device box is taken around them.
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
      cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
      x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]), x1 = std::max(x1, xs[i]), y1 = std::max(y1, ys[i]);
    }
    // Written as negations so that NaN is refused too. The area limit keeps one bitmap to about
    // two million pixels, 8 MiB at four bytes each; a larger shape is drawn directly, and pixels
    // kept earlier stay with their own key.
    if (!(x1 > x0) || !(y1 > y0) || (x1 - x0) * (y1 - y0) > 2048.0 * 1024.0) return false;
    // Whole device pixels with one to spare on each side for antialiased edges: a box from 3.4 to
    // 10.2 gives px0 = 2 and w = 11 + 1 - 2 = 10.
    const double px0 = std::floor(x0) - 1, py0 = std::floor(y0) - 1;
    const int w = static_cast<int>(std::ceil(x1) + 1 - px0), h = static_cast<int>(std::ceil(y1) + 1 - py0);
    if (!keptPixels_) keptPixels_.p = std::make_shared<KeptPixels>();
    k = keptPixels_.p.get();
    // A surface of the right size is reused but must be cleared first, since the shape is
    // composited over what it holds.
    if (k->pixels && cairo_image_surface_get_width(k->pixels.get()) == w &&
        cairo_image_surface_get_height(k->pixels.get()) == h &&
        cairo_surface_status(k->pixels.get()) == CAIRO_STATUS_SUCCESS) {
      cairo_t* clear = cairo_create(k->pixels.get());
      cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
      cairo_paint(clear);
      cairo_destroy(clear);
    } else {
      // A new image surface starts out transparent; if its creation fails, the status check
      // further down catches it.
      k->pixels.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    }
    cairo_t* pc = cairo_create(k->pixels.get());
    // The same transform shifted by whole pixels only, so the phase is kept and edges are
    // antialiased as they would be on the target.
    cairo_matrix_t shifted = m;
    shifted.x0 -= px0, shifted.y0 -= py0;
    cairo_set_matrix(pc, &shifted);
    {
      // The inner scope ends the wrapper before the cairo context it draws on is destroyed.
      cg::Context own(pc);
      drawShape(own);
    }
    cairo_destroy(pc);
    cairo_surface_flush(k->pixels.get());
    // After a failed rendering nothing is kept, so the next call starts from an empty state while
    // this one falls back to direct drawing.
    if (cairo_surface_status(k->pixels.get()) != CAIRO_STATUS_SUCCESS) {
      keptPixels_.p.reset();
      return false;
    }
    // The key is stored only once the pixels were drawn without error, so it never describes a
    // rendering that failed.
    k->fields = fields();
    k->xx = m.xx, k->yx = m.yx, k->xy = m.xy, k->yy = m.yy, k->phaseX = phaseX, k->phaseY = phaseY;
    // Kept relative to the offset so that the bitmap follows the layer: with m.x0 = 10.25 and px0
    // = 2 the corner is -8.25, and at a later offset of 37.25 the pixels go to 29.
    k->cornerX = px0 - m.x0, k->cornerY = py0 - m.y0;
  }
  // The sum is a whole number but for the phase tolerance; rounding removes that rest, so the
  // bitmap is not resampled.
  const double ox = std::round(m.x0 + k->cornerX), oy = std::round(m.y0 + k->cornerY);
  cairo_save(cr);
  // The bitmap is already in device pixels, so the transform must not be applied to it a second
  // time.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, k->pixels.get(), ox, oy);
  cairo_rectangle(cr, ox, oy, cairo_image_surface_get_width(k->pixels.get()),
                  cairo_image_surface_get_height(k->pixels.get()));
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

// The helpers dereference path without a check, so an unset one has to stop here.
void ShapeLayer::renderDynamicContent(cg::Context& ctx) {
  if (!path || path->empty()) return;
  if (!drawKeptPixels(ctx)) drawShape(ctx);
}

// Fills first, then strokes over the fill's edge, with the presentation values so that running
// animations show. The model colours decide whether there is a fill or stroke at all: with
// fillColor unset, nothing is filled. Needs path to be set.
void ShapeLayer::drawShape(cg::Context& ctx) {
  ctx.saveGState();
  if (fillColor) {
    Color fc = std::get<Color>(*presentationValue("fillColor"));
    if (fc.a > 0) {
      ctx.setFillColor(fc);
      ctx.beginPath();
      ctx.addPath(*path);
      if (evenOddFill) ctx.eoFillPath();
      else ctx.fillPath();
    }
  }
  double lw = presentationDouble("lineWidth");
  double s0 = presentationDouble("strokeStart"), s1 = presentationDouble("strokeEnd");
  // An empty or reversed range, such as start 0.6 and end 0.4, draws no stroke.
  if (strokeColor && lw > 0 && s1 > s0) {
    ctx.setStrokeColor(std::get<Color>(*presentationValue("strokeColor")));
    ctx.setLineWidth(lw);
    ctx.setLineCap(lineCap);
    ctx.setLineJoin(lineJoin);
    ctx.beginPath();
    ctx.addPath(*path);
    // A partial stroke takes the place of lineDashPattern: the context has one dash setting, and
    // the trim uses it.
    if (s0 > 0 || s1 < 1) {
      // A partial stroke: a dash of the wanted length over the path's length.
      cairo_t* cr = ctx.cairo();
      // Curves come back as short line segments, so lengths can be summed with hypot. The copy
      // leaves the context's path in place for strokePath below.
      cairo_path_t* flat = cairo_copy_path_flat(cr);
      double len = 0, lx = 0, ly = 0, mx = 0, my = 0;
      // header.length counts the header and its points, so the step lands on the next element's
      // header.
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
          // Closing draws a line back to the subpath's start, which is part of the length.
          len += std::hypot(mx - lx, my - ly);
          lx = mx;
          ly = my;
        }
      }
      cairo_path_destroy(flat);
      // On a single line of length 200 with start 0.25 and end 0.75, the dash is 100 long and the
      // offset -50: nothing for the first 50 units, then ink up to 150. The gap of len + 1 keeps
      // the dash from repeating, and the floor of 1e-6 keeps it positive for a path without
      // length.
      double on = std::max(1e-6, (s1 - s0) * len);
      ctx.setLineDash(-s0 * len, {on, len + 1});
    } else if (!lineDashPattern.empty()) {
      ctx.setLineDash(lineDashPhase, lineDashPattern);
    }
    ctx.strokePath();
  }
  ctx.restoreGState();
}

// Returns false when there is no text to draw. Otherwise lays the text out anew on each call; an
// attributed string wins over a plain one.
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
  // Truncation decides first; word wrap is chosen only for wrapped text without truncation.
  // Unwrapped text without truncation is clipped at the end of its single line.
  cg::LineBreakMode m = cg::LineBreakMode::Clip;
  if (truncation_ == TruncationMode::End) m = cg::LineBreakMode::TruncateTail;
  if (truncation_ == TruncationMode::Start) m = cg::LineBreakMode::TruncateHead;
  if (truncation_ == TruncationMode::Middle) m = cg::LineBreakMode::TruncateMiddle;
  if (wrapped_ && truncation_ == TruncationMode::None) m = cg::LineBreakMode::WordWrap;
  l->setLineBreakMode(m);
  l->setHeight(b.height());
  l->draw(ctx, b.origin, foreground_);
  // The base class runs after the text, and its result is dropped because text was drawn in any
  // case.
  Layer::drawInContext(ctx);
  return true;
}

std::optional<AnimValue> GradientLayer::valueForKey(const std::string& k) const {
  if (k == "startPoint") return startPoint;
  if (k == "endPoint") return endPoint;
  return Layer::valueForKey(k);
}
// Only Point values reach the two gradient keys; anything else is left to the base class.
void GradientLayer::setValueForKey(const std::string& k, const AnimValue& v) {
  if (auto p = as<Point>(v)) {
    if (k == "startPoint") return void(startPoint = *p);
    if (k == "endPoint") return void(endPoint = *p);
  }
  Layer::setValueForKey(k, v);
}

// Like ShapeLayer, a gradient never drawn counts as changed; the comparison covers exactly what
// dynamicContentDrawn records.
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
  // Both points are fractions of the bounds: with x 10 and width 200, 0.5 maps to 110.
  Point s = std::get<Point>(*presentationValue("startPoint"));
  Point e = std::get<Point>(*presentationValue("endPoint"));
  ctx.saveGState();
  // The options below extend the end colours without limit, so without this clip the gradient
  // would paint outside the layer.
  ctx.clipToRect(b);
  ctx.drawLinearGradient(cg::Gradient::make(colors, locations), {b.x() + s.x * b.width(), b.y() + s.y * b.height()},
                         {b.x() + e.x * b.width(), b.y() + e.y * b.height()},
                         cg::DrawsBeforeStartLocation | cg::DrawsAfterEndLocation);
  ctx.restoreGState();
}

// How far the stroke may reach, or none without one. The larger of the model and the presentation
// width counts: animating from 10 down to a model value of 2 still paints a wide line, and the
// reach starts at 51.
std::optional<Rect> ShapeLayer::strokeExtent() const {
  if (!path || path->empty() || !strokeColor) return std::nullopt;
  const double reach = std::max(lineWidth, presentationDouble("lineWidth")) * 5 + 1;
  return path->boundingBox().insetBy(-reach, -reach);
}

// A path may leave the layer's bounds, so its grown box is joined to them. Without a stroke one
// unit is added around the fill.
Rect ShapeLayer::paintExtent(const Rect& bounds) const {
  if (!path || path->empty()) return bounds;
  // Half the line and a miter's reach past the path's box.
  const double reach = strokeColor ? std::max(lineWidth, presentationDouble("lineWidth")) * 5 + 1 : 1;
  return bounds.unionWith(path->boundingBox().insetBy(-reach, -reach));
}

}  // namespace ui
