/*
 * Draws paths, images and gradients through cairo and keeps beside it the state cairo does not
 * hold in this form: colours, alpha, blend mode, shadow. saveGState and restoreGState move cairo's
 * own stack and stack_ together, so the two must stay in step. A path is built in cairo directly
 * or replayed from a Path, and paintPath then sets source and operator for that one painting.
 * While recording is on, painting also leaves a DrawRecord with device bounds. A BitmapContext
 * owns the surface it draws into, and stacks kept per thread say which context is current.
 */
#include "Context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace cg {

namespace {

// The switch has no default, so a compiler that warns about missing enumerators points out a mode
// added without an operator; a value outside the cases draws as OVER.
cairo_operator_t toCairo(BlendMode m) {
  switch (m) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    // In cairo IN, OUT, DEST_IN and DEST_ATOP are unbounded: they also change the area outside the
    // shape drawn, as far as the clip reaches.
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusDarker: return CAIRO_OPERATOR_SATURATE;
    case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
  }
  return CAIRO_OPERATOR_OVER;
}

// Returns the upright device rectangle around the user rectangle between two corners. All four
// corners are mapped, as under a rotation any of them can be the outermost: turned by 90 degrees,
// (0, 0) to (10, 20) becomes x from -20 to 0 and y from 0 to 10.
Rect userToDevice(cairo_t* cr, double x0, double y0, double x1, double y1) {
  double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    // The first corner seeds the extremes; the zeros they start with would otherwise count as a
    // point of their own.
    if (i == 0 || xs[i] < minx) minx = xs[i];
    if (i == 0 || xs[i] > maxx) maxx = xs[i];
    if (i == 0 || ys[i] < miny) miny = ys[i];
    if (i == 0 || ys[i] > maxy) maxy = ys[i];
  }
  return Rect(minx, miny, maxx - minx, maxy - miny);
}

// One radius serves all the rounded corners: the smaller of the two given, each first cut to half
// its side. A 100 by 20 rectangle with radii of 30 gets rx = 30 and ry = 10, so its corners are
// rounded by 10.
void appendRoundedRect(Path& p, const Rect& r0, unsigned corners, Size radii) {
  Rect r = r0.standardized();
  double rx = std::min(std::fabs(radii.width), r.width() / 2);
  double ry = std::min(std::fabs(radii.height), r.height() / 2);
  double rad = std::min(rx, ry);
  if (rad <= 0) {
    p.addRect(r);
    return;
  }
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  // A corner not asked for gets radius 0: its two lines then meet in the corner itself and its arc
  // is skipped.
  auto tl = (corners & CornerTopLeft) ? rad : 0.0, tr = (corners & CornerTopRight) ? rad : 0.0;
  auto bl = (corners & CornerBottomLeft) ? rad : 0.0, br = (corners & CornerBottomRight) ? rad : 0.0;
  // The outline starts just after the top left corner and runs along the top, right, bottom and
  // left. Each arc begins where the line before it ended, so the line that appendArc adds to join
  // them has no length.
  p.moveTo({x0 + tl, y0});
  p.lineTo({x1 - tr, y0});
  if (tr > 0) p.addArc({x1 - tr, y0 + tr}, tr, -M_PI / 2, 0, true);
  p.lineTo({x1, y1 - br});
  if (br > 0) p.addArc({x1 - br, y1 - br}, br, 0, M_PI / 2, true);
  p.lineTo({x0 + bl, y1});
  if (bl > 0) p.addArc({x0 + bl, y1 - bl}, bl, M_PI / 2, M_PI, true);
  p.lineTo({x0, y0 + tl});
  if (tl > 0) p.addArc({x0 + tl, y0 + tl}, tl, M_PI, 3 * M_PI / 2, true);
  p.close();
}

// Appends an arc as cubic curves (quarter turns at most).
void appendArc(Path& p, Point c, double r, double a0, double a1, bool increasing) {
  // Shifts the end angle by whole turns until it lies on the side asked for: increasing from 0 to
  // -π/2 becomes 0 to 3π/2. Equal angles stay a sweep of zero, and a sweep of more than one turn
  // in the right direction is kept.
  if (increasing) {
    while (a1 < a0) a1 += 2 * M_PI;
  } else {
    while (a1 > a0) a1 -= 2 * M_PI;
  }
  double total = a1 - a0;
  // The 1e-9 keeps rounding from adding a piece: a sweep a hair over π/2 still takes one curve
  // where ceil alone would say two. A zero sweep also gets one piece, so step is never divided by
  // zero.
  int n = std::max(1, static_cast<int>(std::ceil(std::fabs(total) / (M_PI / 2) - 1e-9)));
  double step = total / n;
  for (int i = 0; i < n; ++i) {
    double s = a0 + i * step, e = s + step;
    // The handle length that makes a cubic follow a circle: for a quarter turn tan(π/8) is 0.4142
    // and k is 0.5523. A falling sweep makes k negative, which turns the handles round as well.
    double k = 4.0 / 3.0 * std::tan((e - s) / 4);
    Point p0{c.x + r * std::cos(s), c.y + r * std::sin(s)};
    Point p3{c.x + r * std::cos(e), c.y + r * std::sin(e)};
    Point c1{p0.x - k * r * std::sin(s), p0.y + k * r * std::cos(s)};
    Point c2{p3.x + k * r * std::sin(e), p3.y - k * r * std::cos(e)};
    // Only the first piece has to join what is already in the path; the later ones begin where the
    // last one ended.
    if (i == 0) {
      if (p.currentPoint())
        p.lineTo(p0);
      else
        p.moveTo(p0);
    }
    p.curveTo(c1, c2, p3);
  }
}

// Replays the elements into cairo's current path without clearing it, so a caller who wants this
// path alone begins a new one first. The points go through the matrix in force during this call;
// changing it later does not move them.
void emitPath(cairo_t* cr, const Path& p) {
  for (auto& e : p.elements()) {
    switch (e.op) {
      case Path::Op::Move: cairo_move_to(cr, e.p[0].x, e.p[0].y); break;
      case Path::Op::Line: cairo_line_to(cr, e.p[0].x, e.p[0].y); break;
      case Path::Op::Curve:
        cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
        break;
      case Path::Op::Close: cairo_close_path(cr); break;
    }
  }
}

// tlContexts holds plain pointers it does not own. tlImageContexts owns the bitmaps made by
// beginImageContext, each of which also has its pointer pushed on tlContexts.
thread_local std::vector<Context*> tlContexts;
thread_local std::vector<std::unique_ptr<BitmapContext>> tlImageContexts;
// Shared by all threads, unlike the two stacks; setDefaultImageScale keeps it above zero.
double gDefaultScale = 1;

}  // namespace

// --- Path ------------------------------------------------------------------------

void Path::moveTo(Point p) {
  elements_.push_back({Op::Move, {p}});
  start_ = p;
  hasCurrent_ = true;
}
void Path::lineTo(Point p) {
  // A line with nothing before it becomes a move: its point starts the subpath and no line is
  // drawn.
  if (!hasCurrent_) return moveTo(p);
  elements_.push_back({Op::Line, {p}});
}
void Path::curveTo(Point c1, Point c2, Point end) {
  // Without a current point the curve starts at its first control point, the rule cairo_curve_to
  // follows too.
  if (!hasCurrent_) moveTo(c1);
  elements_.push_back({Op::Curve, {c1, c2, end}});
}
void Path::quadCurveTo(Point c, Point end) {
  // Raises the quadratic to a cubic of the same shape: each handle lies two thirds of the way from
  // its end to c. From (0, 0) over (3, 3) to (6, 0) the handles are (2, 2) and (4, 2). With no
  // current point the curve starts at c.
  Point p0 = currentPoint().value_or(c);
  Point c1{p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)};
  Point c2{end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)};
  curveTo(c1, c2, end);
}
// Clockwise means growing angles here, which looks clockwise with y pointing down. Context::addArc
// takes the same word the other way and goes through falling angles, so the flag cannot be passed
// from one to the other unchanged.
void Path::addArc(Point center, double radius, double a0, double a1, bool clockwise) {
  appendArc(*this, center, radius, a0, a1, clockwise);
}
void Path::close() {
  if (!hasCurrent_) return;
  elements_.push_back({Op::Close, {}});
  // The Move after the Close makes the start of the subpath the current point, so a line added
  // next begins there, as it does after cairo_close_path.
  elements_.push_back({Op::Move, {start_}});
}
void Path::addRect(const Rect& r0) {
  Rect r = r0.standardized();
  moveTo(r.origin);
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  close();
}
void Path::addEllipse(const Rect& r0) {
  Rect r = r0.standardized();
  double rx = r.width() / 2, ry = r.height() / 2;
  // An ellipse without width or height adds nothing and leaves the current point as it was.
  if (rx <= 0 || ry <= 0) return;
  Path unit;
  // Built as a unit circle of four quarter curves, then stretched to rx by ry and moved to the
  // centre. Transforming the control points of a cubic transforms the curve itself, so no arc has
  // to be worked out for unequal radii.
  appendArc(unit, {0, 0}, 1, 0, 2 * M_PI - 1e-12, true);
  unit.close();
  unit.applyTransform(AffineTransform::scale(rx, ry).concat(AffineTransform::translation(r.midX(), r.midY())));
  hasCurrent_ = false;
  addPath(unit);
}
void Path::addRoundedRect(const Rect& r, double radius) { appendRoundedRect(*this, r, CornerAll, {radius, radius}); }
void Path::addRoundedRect(const Rect& r, unsigned corners, Size radii) { appendRoundedRect(*this, r, corners, radii); }
void Path::addLines(const std::vector<Point>& pts) {
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0)
      moveTo(pts[i]);
    else
      lineTo(pts[i]);
  }
}
void Path::addPath(const Path& o) {
  // The elements are taken as they stand, and no line joins the two paths. Drawing then goes on
  // from the last subpath of o; an empty o leaves the state here alone.
  for (auto& e : o.elements_) elements_.push_back(e);
  if (o.hasCurrent_) {
    hasCurrent_ = true;
    start_ = o.start_;
  }
}
void Path::applyTransform(const AffineTransform& t) {
  for (auto& e : elements_)
    for (auto& p : e.p) p = t.apply(p);
  // Without this the next close would return to where the subpath began before the transform.
  start_ = t.apply(start_);
}
Path Path::rect(const Rect& r) {
  Path p;
  p.elements_.reserve(5);
  p.addRect(r);
  return p;
}
Path Path::ellipse(const Rect& r) {
  Path p;
  p.addEllipse(r);
  return p;
}
Path Path::roundedRect(const Rect& r, double radius) {
  Path p;
  p.addRoundedRect(r, radius);
  return p;
}
Path Path::roundedRect(const Rect& r, unsigned corners, Size radii) {
  Path p;
  p.addRoundedRect(r, corners, radii);
  return p;
}
std::optional<Point> Path::currentPoint() const {
  if (!hasCurrent_ || elements_.empty()) return std::nullopt;
  auto& e = elements_.back();
  switch (e.op) {
    case Op::Move:
    case Op::Line: return e.p[0];
    case Op::Curve: return e.p[2];
    case Op::Close: return start_;
  }
  return std::nullopt;
}
Rect Path::boundingBox() const {
  // Control points count too, so the box can be larger than the curve: the quadratic from (0, 0)
  // over (3, 3) to (6, 0) rises only to y = 1.5, while its handles lie at y = 2. A path without
  // elements gives the null rectangle.
  Rect r = Rect::null();
  for (auto& e : elements_) {
    int n = e.op == Op::Curve ? 3 : (e.op == Op::Close ? 0 : 1);
    for (int i = 0; i < n; ++i) r = r.unionWith(Rect(e.p[i], {0, 0}));
  }
  return r;
}
bool Path::contains(Point p, bool evenOdd) const {
  // One pixel is enough: cairo_in_fill looks at the geometry alone, whatever the size of the
  // surface or the clip, so p may lie anywhere. Each call makes and frees a surface and a context,
  // a cost to mind in loops.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  emitPath(cr, *this);
  cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  bool in = cairo_in_fill(cr, p.x, p.y);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return in;
}
void Path::fill() const {
  Context* c = currentContext();
  if (!c) return;
  c->saveGState();
  // Saving the state does not cover cairo's path: a path the context was in the middle of building
  // is lost here.
  c->beginPath();
  c->addPath(*this);
  if (usesEvenOddFillRule)
    c->eoFillPath();
  else
    c->fillPath();
  c->restoreGState();
}
void Path::stroke() const {
  Context* c = currentContext();
  if (!c) return;
  c->saveGState();
  c->setLineWidth(lineWidth);
  c->setLineCap(lineCap);
  c->setLineJoin(lineJoin);
  // A path without dashes of its own leaves those set on the context in force.
  if (!dashes.empty()) c->setLineDash(dashPhase, dashes);
  c->beginPath();
  c->addPath(*this);
  c->strokePath();
  c->restoreGState();
}

Gradient Gradient::make(const std::vector<Color>& colors, const std::vector<double>& locations) {
  Gradient g;
  for (size_t i = 0; i < colors.size(); ++i) {
    // A colour without a location is placed evenly by its index: three colours and no locations
    // give 0, 0.5 and 1. A single colour goes to 0, which also avoids dividing by zero. Locations
    // beyond the colours are ignored.
    double loc = i < locations.size() ? locations[i]
                                      : (colors.size() > 1 ? static_cast<double>(i) / (colors.size() - 1) : 0);
    g.stops.push_back({loc, colors[i]});
  }
  return g;
}

// --- Context ---------------------------------------------------------------------

Context::Context(cairo_t* cr) : cr_(cairo_reference(cr)) {
  // A screen's tree nests its saved states about this deep: no growing while it draws.
  stack_.reserve(16);
  // The bottom state, which restoreGState never pops, so there is one to read at any time.
  stack_.push_back({});
}
Context::~Context() { cairo_destroy(cr_); }

void Context::restart(cairo_t* cr) {
  cairo_t* old = cr_;
  // The new context is referenced before the old one is released, so that restarting with the same
  // one cannot free it on the way.
  cr_ = cairo_reference(cr);
  cairo_destroy(old);
  // The states go back to a single default one and the records are dropped, but whether recording
  // is on stays as it was.
  stack_.assign(1, GState{});
  records_.clear();
}

bool Context::hasPlainState() const {
  // Colours, line width, matrix and clip have no say in the answer.
  const GState& g = gs();
  return g.alpha == 1 && g.blend == BlendMode::Normal && g.antialias && g.dashes.empty() && !g.shadow &&
         !recording_;
}

void Context::saveGState() {
  // Cairo's stack keeps matrix, clip, line settings and antialiasing, and stack_ what is kept
  // beside them. Where cairo_save is called alone in this code, stack_ does not move, and
  // cairo_restore has to match it, not restoreGState.
  cairo_save(cr_);
  stack_.push_back(stack_.back());
}
void Context::restoreGState() {
  // An extra restore is ignored: cairo_restore without a matching save would leave cr_ in an error
  // state that does not go away.
  if (stack_.size() <= 1) return;
  cairo_restore(cr_);
  stack_.pop_back();
}
void Context::setAlpha(double a) { gs().alpha = std::clamp(a, 0.0, 1.0); }
void Context::setFillColor(const Color& c) { gs().fill = c; }
void Context::setStrokeColor(const Color& c) { gs().stroke = c; }
void Context::setLineWidth(double w) { cairo_set_line_width(cr_, w); }
void Context::setLineJoin(LineJoin j) {
  cairo_set_line_join(cr_, j == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                           : j == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                  : CAIRO_LINE_JOIN_MITER);
}
void Context::setLineCap(LineCap c) {
  cairo_set_line_cap(cr_, c == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                          : c == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                 : CAIRO_LINE_CAP_BUTT);
}
void Context::setMiterLimit(double m) { cairo_set_miter_limit(cr_, m); }
void Context::setLineDash(double phase, const std::vector<double>& lengths) {
  // All-zero lengths would make cairo fail: treat them as no dashes.
  bool any = std::any_of(lengths.begin(), lengths.end(), [](double d) { return d > 0; });
  // A negative length is an error to cairo as well, so it ends as a solid line too, and so does an
  // empty list. The lengths {0, 3} pass, since one of them is above zero.
  bool bad = std::any_of(lengths.begin(), lengths.end(), [](double d) { return d < 0; });
  if (!any || bad) {
    cairo_set_dash(cr_, nullptr, 0, 0);
    gs().dashes.clear();
    return;
  }
  cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
  // Kept beside cairo's own copy for the records and for hasPlainState.
  gs().dashes = lengths;
}
void Context::setShouldAntialias(bool on) {
  gs().antialias = on;
  cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
// Only noted here: beginDrawing hands the operator to cairo for one painting, and in between cairo
// stays at OVER.
void Context::setBlendMode(BlendMode m) { gs().blend = m; }
void Context::setShadow(Size offset, double blur, const Color& color) {
  // A colour with zero alpha turns the shadow off; offset and blur are stored all the same.
  gs().shadow = color.a > 0;
  gs().shadowOffset = offset;
  gs().shadowBlur = blur;
  gs().shadowColor = color;
}
void Context::clearShadow() { gs().shadow = false; }

void Context::translateCTM(double tx, double ty) { cairo_translate(cr_, tx, ty); }
void Context::scaleCTM(double sx, double sy) {
  if (sx == 0 || sy == 0) return;  // a singular matrix would put cairo in an error state
  cairo_scale(cr_, sx, sy);
}
void Context::rotateCTM(double a) { cairo_rotate(cr_, a); }
void Context::concatCTM(const AffineTransform& t) {
  // A determinant of zero, as from a scale of 0 along one axis, cannot be inverted and is skipped
  // for the same reason as in scaleCTM.
  if (t.a * t.d - t.b * t.c == 0) return;
  // cairo_matrix_t lists xx, yx, xy, yy, x0, y0, which is the order a, b, c, d, tx, ty; getCTM
  // reads them back the same way.
  cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
  cairo_transform(cr_, &m);
}
// In a BitmapContext the result includes the scale it was made with: a fresh one at scale 2 gives
// a = d = 2, not the identity.
AffineTransform Context::getCTM() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void Context::beginPath() { cairo_new_path(cr_); }
void Context::moveToPoint(double x, double y) { cairo_move_to(cr_, x, y); }
void Context::addLineToPoint(double x, double y) {
  if (!cairo_has_current_point(cr_))
    cairo_move_to(cr_, x, y);
  else
    cairo_line_to(cr_, x, y);
}
void Context::addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  cairo_curve_to(cr_, c1x, c1y, c2x, c2y, x, y);
}
void Context::addQuadCurveToPoint(double cx, double cy, double x, double y) {
  double x0 = cx, y0 = cy;
  if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x0, &y0);
  cairo_curve_to(cr_, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                 y + 2.0 / 3 * (cy - y), x, y);
}
void Context::addArc(double x, double y, double r, double a0, double a1, bool clockwise) {
  if (r < 0) return;
  if (clockwise)
    cairo_arc_negative(cr_, x, y, r, a0, a1);
  else
    cairo_arc(cr_, x, y, r, a0, a1);
}
// Rounds the corner at (x1, y1) with a circle touching both the line from the current point and
// the line to (x2, y2). From (0, 0) with the corner (10, 0), the end (10, 10) and r = 2, it draws
// a line to (8, 0) and an arc around (8, 2) to (10, 2), not on to the end.
void Context::addArcToPoint(double x1, double y1, double x2, double y2, double r) {
  double x0 = x1, y0 = y1;
  if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x0, &y0);
  double v1x = x0 - x1, v1y = y0 - y1, v2x = x2 - x1, v2y = y2 - y1;
  double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
  // Without a side or a radius there is no corner to round, and a line to the corner point is all
  // that is added.
  if (l1 == 0 || l2 == 0 || r <= 0) {
    addLineToPoint(x1, y1);
    return;
  }
  v1x /= l1; v1y /= l1; v2x /= l2; v2y /= l2;
  double cosA = v1x * v2x + v1y * v2y;
  double ang = std::acos(std::clamp(cosA, -1.0, 1.0));
  // The sides lie on each other or in one straight line. In the first case the tangent below would
  // be zero, in the second the bisector would have no length, and both are divided by.
  if (ang < 1e-9 || std::fabs(ang - M_PI) < 1e-9) {
    addLineToPoint(x1, y1);
    return;
  }
  // d is the distance from the corner to the two touching points, h the distance along the
  // bisector to the centre. In the example ang is π/2, d is 2 and h is 2.83.
  double d = r / std::tan(ang / 2);
  double t1x = x1 + v1x * d, t1y = y1 + v1y * d, t2x = x1 + v2x * d, t2y = y1 + v2y * d;
  double bx = v1x + v2x, by = v1y + v2y, bl = std::hypot(bx, by);
  double h = r / std::sin(ang / 2);
  double cx = x1 + bx / bl * h, cy = y1 + by / bl * h;
  double s = std::atan2(t1y - cy, t1x - cx), e = std::atan2(t2y - cy, t2x - cx);
  // The sign tells which way the path turns and so which direction gives the short arc. In the
  // example cross is -1, and cairo_arc goes from -π/2 to 0.
  double cross = v1x * v2y - v1y * v2x;
  addLineToPoint(t1x, t1y);
  if (cross > 0)
    cairo_arc_negative(cr_, cx, cy, r, s, e);
  else
    cairo_arc(cr_, cx, cy, r, s, e);
}
void Context::closePath() { cairo_close_path(cr_); }
void Context::addRect(const Rect& r0) {
  Rect r = r0.standardized();
  if (r.isNull()) return;
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
}
void Context::addEllipseInRect(const Rect& r) {
  Path p;
  p.addEllipse(r);
  emitPath(cr_, p);
}
void Context::addPath(const Path& p) { emitPath(cr_, p); }
bool Context::isPathEmpty() const {
  cairo_path_t* p = cairo_copy_path(cr_);
  bool empty = p->num_data == 0;
  cairo_path_destroy(p);
  return empty;
}
Point Context::pathCurrentPoint() const {
  double x = 0, y = 0;
  if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x, &y);
  return {x, y};
}
Rect Context::pathBoundingBox() const {
  double x0, y0, x1, y1;
  cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
  // Cairo reports an empty path as zeros, which a real point at the origin would give too, so
  // emptiness is asked for separately.
  if (isPathEmpty()) return Rect::null();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Context::applySource(const Color& c) {
  if (c.pattern && c.pattern->surface()) {
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(c.pattern->surface());
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern's matrix leads from user units to image pixels, so the scale goes in as it is: at
    // scale 2, 10 units cover 20 pixels.
    cairo_matrix_init_scale(&m, c.pattern->scale(), c.pattern->scale());
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr_, pat);
    // cairo_set_source holds a reference of its own, so this one can go at once.
    cairo_pattern_destroy(pat);
  } else {
    // A pattern whose image has no surface also ends here, with its plain components. The state's
    // alpha is then left out, because paintPath applies it to the whole shape.
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * (c.pattern ? 1 : gs().alpha));
  }
}
void Context::applyFillSource() { applySource(gs().fill); }
void Context::applyStrokeSource() { applySource(gs().stroke); }
void Context::beginDrawing() { cairo_set_operator(cr_, toCairo(gs().blend)); }
void Context::endDrawing() { cairo_set_operator(cr_, CAIRO_OPERATOR_OVER); }

void Context::record(const std::string& op, const Rect& b, const Color& c, double lw) {
  // Callers test recording_ as well, so that the bounds are not worked out for nothing. The bounds
  // arrive in device space; the rest is read from the state as it is now.
  if (!recording_) return;
  DrawRecord r;
  r.op = op;
  r.bounds = b;
  r.color = c;
  r.lineWidth = lw;
  r.dashes = gs().dashes;
  r.alpha = gs().alpha;
  r.blend = gs().blend;
  r.antialias = gs().antialias;
  records_.push_back(std::move(r));
}

// Measures the current path, so it has to run before the fill, stroke or clip that uses the path
// up.
Rect Context::deviceExtents(bool stroke) const {
  double x0, y0, x1, y1;
  // Without antialiasing cairo reports only the pixels a thin line happens to cover (often
  // none); the record is of the geometry drawn.
  cairo_antialias_t aa = cairo_get_antialias(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  if (stroke)
    cairo_stroke_extents(cr_, &x0, &y0, &x1, &y1);
  else
    cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
  // Put back before anything is painted, so that the drawing itself runs with the antialiasing the
  // caller chose.
  cairo_set_antialias(cr_, aa);
  return userToDevice(cr_, x0, y0, x1, y1);
}

void Context::drawShadowFor(const std::function<void()>& paint) {
  if (!gs().shadow) return;
  // Shadows are drawn as an offset copy in the shadow colour (no blur).
  cairo_save(cr_);
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  cairo_identity_matrix(cr_);
  cairo_translate(cr_, gs().shadowOffset.width, gs().shadowOffset.height);
  cairo_transform(cr_, &m);
  Color sc = gs().shadowColor;
  cairo_set_source_rgba(cr_, sc.r, sc.g, sc.b, sc.a * gs().alpha);
  paint();
  cairo_restore(cr_);
}

void Context::paintPath(bool stroke, bool evenOdd, bool preserve) {
  // Set for every painting, since an earlier eoFillPath or eoClip leaves its rule behind in cairo.
  // It comes before the record because the extents of a fill follow it too.
  cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  const Color& c = stroke ? gs().stroke : gs().fill;
  if (recording_) record(stroke ? "stroke" : "fill", deviceExtents(stroke), c, stroke ? cairo_get_line_width(cr_) : 0);
  beginDrawing();
  if (gs().shadow) {
    // The preserving calls keep the path, which the fill or stroke proper still needs.
    drawShadowFor([&] {
      if (stroke)
        cairo_stroke_preserve(cr_);
      else
        cairo_fill_preserve(cr_);
    });
  }
  // An image source cannot have the alpha multiplied in as a plain colour can. The shape is
  // painted at full strength into a group, and the group is then laid down with the alpha.
  bool patternAlpha = c.pattern && gs().alpha < 1;
  if (patternAlpha) {
    // The painting inside the group uses the path up, so the copy serves twice: in the group, and
    // afterwards when preserve is set.
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_push_group(cr_);
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    applySource(c);
    if (stroke)
      cairo_stroke(cr_);
    else
      cairo_fill(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, gs().alpha);
    cairo_new_path(cr_);
    if (preserve) cairo_append_path(cr_, path);
    cairo_path_destroy(path);
  } else {
    applySource(c);
    if (stroke) {
      if (preserve)
        cairo_stroke_preserve(cr_);
      else
        cairo_stroke(cr_);
    } else {
      if (preserve)
        cairo_fill_preserve(cr_);
      else
        cairo_fill(cr_);
    }
  }
  endDrawing();
}

void Context::fillPath() { paintPath(false, false, false); }
void Context::eoFillPath() { paintPath(false, true, false); }
void Context::strokePath() { paintPath(true, false, false); }
void Context::drawPath(PathDrawingMode mode) {
  switch (mode) {
    case PathDrawingMode::Fill: fillPath(); break;
    case PathDrawingMode::EOFill: eoFillPath(); break;
    case PathDrawingMode::Stroke: strokePath(); break;
    case PathDrawingMode::FillStroke:
      // The fill keeps the path for the stroke, which comes second so that its inner half lies
      // over the filled edge.
      paintPath(false, false, true);
      paintPath(true, false, false);
      break;
    case PathDrawingMode::EOFillStroke:
      paintPath(false, true, true);
      paintPath(true, false, false);
      break;
  }
}
void Context::fillRect(const Rect& r) {
  if (r.isNull()) return;
  // A path being built is dropped here, so that the rectangle is filled alone.
  cairo_new_path(cr_);
  addRect(r);
  fillPath();
}
void Context::fillRects(const std::vector<Rect>& rs) {
  cairo_new_path(cr_);
  // All go into one path and one fill: where two rectangles overlap, the winding rule fills the
  // area once, and a half transparent colour does not get darker there.
  for (auto& r : rs) addRect(r);
  fillPath();
}
void Context::strokeRect(const Rect& r) {
  if (r.isNull()) return;
  cairo_new_path(cr_);
  addRect(r);
  strokePath();
}
void Context::strokeRectWithWidth(const Rect& r, double w) {
  // Saving cairo alone is enough, since the line width is not kept in stack_.
  cairo_save(cr_);
  cairo_set_line_width(cr_, w);
  strokeRect(r);
  cairo_restore(cr_);
}
void Context::clearRect(const Rect& r0) {
  Rect r = r0.standardized();
  if (r.isNull()) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  addRect(r);
  if (recording_) record("clear", deviceExtents(false), Color::clear());
  // Set on cairo directly and not through beginDrawing, so the blend mode, alpha and shadow of the
  // state play no part; the clip still does.
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr_);
  cairo_restore(cr_);
}
void Context::fillEllipseInRect(const Rect& r) {
  cairo_new_path(cr_);
  addEllipseInRect(r);
  fillPath();
}
void Context::strokeEllipseInRect(const Rect& r) {
  cairo_new_path(cr_);
  addEllipseInRect(r);
  strokePath();
}
void Context::strokeLineSegments(const std::vector<Point>& pts) {
  cairo_new_path(cr_);
  // Each pair of points is a line of its own: four points make two lines that are not joined. A
  // last point without a partner is left out, and i + 1 < size() also holds for an empty list,
  // where size() - 1 would wrap round.
  for (size_t i = 0; i + 1 < pts.size(); i += 2) {
    cairo_move_to(cr_, pts[i].x, pts[i].y);
    cairo_line_to(cr_, pts[i + 1].x, pts[i + 1].y);
  }
  strokePath();
}

void Context::clip() {
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  if (recording_) record("clip", deviceExtents(false), Color::clear());
  // Uses the path up and can only narrow the clip; the way back to a wider one is a restore of a
  // state saved before.
  cairo_clip(cr_);
}
void Context::eoClip() {
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  if (recording_) record("clip", deviceExtents(false), Color::clear());
  cairo_clip(cr_);
}
void Context::clipToRect(const Rect& r) {
  cairo_new_path(cr_);
  if (r.isNull()) {
    // addRect would add nothing for a null rectangle. One without area says the same plainly:
    // after this clip nothing can be painted.
    cairo_rectangle(cr_, 0, 0, 0, 0);
  } else {
    addRect(r);
  }
  clip();
}
Rect Context::clipBoundingBox() const {
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

static void addStops(cairo_pattern_t* pat, const Gradient& g, double alpha) {
  for (auto& s : g.stops)
    cairo_pattern_add_color_stop_rgba(pat, s.location, s.color.r, s.color.g, s.color.b, s.color.a * alpha);
}

void Context::drawLinearGradient(const Gradient& g, Point s, Point e, unsigned options) {
  if (g.stops.empty()) return;
  cairo_pattern_t* pat = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
  addStops(pat, g, gs().alpha);
  // paintGradient makes the restore that belongs to this save, and frees pat.
  cairo_save(cr_);
  if (options == (DrawsBeforeStartLocation | DrawsAfterEndLocation)) {
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  } else {
    // Without both options the platform leaves the area outside the two ends unpainted:
    // clip to the band between the normals at the ends.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
    if (len > 0) {
      // 1e5 units stand in for endless: the band reaches that far to both sides of the line, and
      // an end whose option is set is pushed out by as much. From (0, 0) to (0, 10) without
      // options it covers y from 0 to 10 and x from -1e5 to 1e5.
      double nx = -dy / len * 1e5, ny = dx / len * 1e5;
      double bx = -dx / len * 1e5, by = -dy / len * 1e5;
      Point a0 = s, a1 = e;
      if (options & DrawsBeforeStartLocation) a0 = {s.x + bx, s.y + by};
      if (options & DrawsAfterEndLocation) a1 = {e.x - bx, e.y - by};
      cairo_new_path(cr_);
      cairo_move_to(cr_, a0.x + nx, a0.y + ny);
      cairo_line_to(cr_, a1.x + nx, a1.y + ny);
      cairo_line_to(cr_, a1.x - nx, a1.y - ny);
      cairo_line_to(cr_, a0.x - nx, a0.y - ny);
      cairo_close_path(cr_);
      cairo_clip(cr_);
    }
  }
  cairo_new_path(cr_);
  paintGradient(pat, g);
}

// Paints pat over the clip, restores the state the caller saved and frees pat.
void Context::paintGradient(cairo_pattern_t* pat, const Gradient& g) {
  cairo_set_source(cr_, pat);
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  // front() needs a stop; both callers return early for a gradient without one.
  if (recording_) record("gradient", userToDevice(cr_, x0, y0, x1, y1), g.stops.front().color);
  // The restore below puts the operator back, so endDrawing is not called.
  beginDrawing();
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_pattern_destroy(pat);
}

void Context::drawRadialGradient(const Gradient& g, Point sc, double sr, Point ec, double er, unsigned options) {
  if (g.stops.empty()) return;
  cairo_pattern_t* pat = cairo_pattern_create_radial(sc.x, sc.y, sr, ec.x, ec.y, er);
  addStops(pat, g, gs().alpha);
  // EXTEND_NONE leaves the area outside the circles unpainted, so no clip has to be built as for
  // the linear gradient.
  cairo_pattern_set_extend(pat, (options & DrawsAfterEndLocation) ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_save(cr_);
  paintGradient(pat, g);
}

namespace {
// Draws the part src (pixels) of the surface into dst (user units).
void blit(cairo_t* cr, cairo_surface_t* s, Rect src, Rect dst, double alpha, bool tile) {
  // Besides having nothing to show, an empty dst would make the scale further down divide by zero.
  if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
  if (!tile) {
    // Shrunk past what pixman's fixed-point mapping holds (a view growing from nothing in
    // its first frames), a picture draws nothing visible, and cairo fails the drawing by
    // putting the target into an error that refuses every drawing after it.
    double wx = dst.width(), wy = 0, hx = 0, hy = dst.height();
    cairo_user_to_device_distance(cr, &wx, &wy);
    cairo_user_to_device_distance(cr, &hx, &hy);
    constexpr double kMostShrink = 16384;
    // hypot gives the sides in device pixels under any rotation. A picture 100 pixels wide is
    // still drawn at a width of 0.01 (0.01 * 16384 = 163.84), but not at 0.005 (81.92).
    if (std::hypot(wx, wy) * kMostShrink < src.width() || std::hypot(hx, hy) * kMostShrink < src.height()) return;
  }
  cairo_save(cr);
  cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
  // Padded and repeated patterns have no end of their own; the clip is what bounds the painting.
  cairo_clip(cr);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
  cairo_matrix_t m;
  if (tile) {
    // The caller has made one user unit one source pixel, with dst at the tile origin.
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(s, src.x(), src.y(), src.width(), src.height());
    cairo_pattern_destroy(pat);
    pat = cairo_pattern_create_for_surface(sub);
    // The pattern holds its own reference of the sub-surface.
    cairo_surface_destroy(sub);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_matrix_init_identity(&m);
  } else {
    // A sub-surface keeps the filter from pulling in pixels beyond the part; the whole
    // surface (a layer's kept drawing, most pictures) has none beyond it.
    const bool whole = src.x() == 0 && src.y() == 0 && cairo_image_surface_get_width(s) == src.width() &&
                       cairo_image_surface_get_height(s) == src.height();
    if (!whole) {
      cairo_surface_t* sub = cairo_surface_create_for_rectangle(s, src.x(), src.y(), src.width(), src.height());
      cairo_pattern_destroy(pat);
      pat = cairo_pattern_create_for_surface(sub);
      cairo_surface_destroy(sub);
    }
    // The matrix leads from user units to source pixels. Each cairo call puts its step before
    // those already there, so the translation, written last, applies first. With a source 40 wide
    // and dst 20 wide at x = 5, user x = 15 reads pixel (15 - 5) * 2 = 20.
    cairo_matrix_init_identity(&m);
    cairo_matrix_scale(&m, src.width() / dst.width(), src.height() / dst.height());
    cairo_matrix_translate(&m, -dst.x(), -dst.y());
    // Repeating the edge pixels keeps the filter from mixing transparency into the border.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  }
  if (!tile) {
    // Shown at its own size less than 1/128 pixel off whole device pixels (a row laid out at
    // 298.004), the filter's weights (steps of 1/128 pixel) make it a copy or nearly, the
    // same whatever the offset below a step: laid at the whole pixels it is one, and drawn as
    // such, without resampling every pixel.
    cairo_matrix_t device, toDevice, back = m;
    cairo_get_matrix(cr, &device);
    if (cairo_matrix_invert(&back) == CAIRO_STATUS_SUCCESS) {
      // back leads from source pixels to user units, and with the device matrix after it toDevice
      // tells where each source pixel lands.
      cairo_matrix_multiply(&toDevice, &back, &device);
      constexpr double kHair = 1.0 / 128;
      const double rx = std::round(toDevice.x0), ry = std::round(toDevice.y0);
      // Only an unscaled, unturned placement counts. At 298.004 the offset is 0.004, below 1/128
      // (0.0078), so it is taken as 298; one that is whole already needs no change.
      if (std::fabs(toDevice.xx - 1) < 1e-9 && std::fabs(toDevice.yy - 1) < 1e-9 && std::fabs(toDevice.xy) < 1e-9 &&
          std::fabs(toDevice.yx) < 1e-9 && std::fabs(toDevice.x0 - rx) < kHair && std::fabs(toDevice.y0 - ry) < kHair &&
          (toDevice.x0 != rx || toDevice.y0 != ry)) {
        cairo_matrix_t whole;
        cairo_matrix_init_translate(&whole, -rx, -ry);
        // User units go to device pixels and then back by the whole offset, which leaves source
        // pixels one to one.
        cairo_matrix_multiply(&m, &device, &whole);
      }
    }
  }
  cairo_pattern_set_matrix(pat, &m);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pat);
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(pat);
  cairo_restore(cr);
}
}  // namespace

namespace {
// Maps the stored picture, drawn into (0, 0, stored width, stored height), onto the shown
// rectangle (0, 0, w, h) as the orientation tag turns it.
cairo_matrix_t orientationMatrix(ImageOrientation o, double w, double h) {
  // The six numbers are xx, yx, xy, yy, x0, y0, so x' = xx * x + xy * y + x0. For Right, shown 30
  // by 40, the stored picture is 40 by 30: its corner (0, 0) goes to (30, 0) and (40, 0) goes to
  // (30, 40).
  cairo_matrix_t m;
  switch (o) {
    case ImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case ImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case ImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case ImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case ImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, w, 0); break;
    case ImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, h); break;
    case ImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case ImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, w, h); break;
  }
  return m;
}
}  // namespace

void Context::drawImage(const Image& img, const Rect& r0, BlendMode mode, double alpha) {
  const Rect shown = r0.standardized();
  if (shown.isEmpty() || !img.surface()) return;
  const Image* src = &img;
  // An image with frames is drawn by its first one, while the orientation is still that of img.
  if (!img.frames().empty()) src = img.frames().front().get();
  cairo_save(cr_);
  // A mode given in the call wins over the state's; Normal leaves the choice to the state. The
  // restore at the end puts the operator back.
  cairo_set_operator(cr_, toCairo(mode == BlendMode::Normal ? gs().blend : mode));
  // A tagged picture: the stored pixels are drawn into a rectangle of their own sides, turned.
  Rect r = shown;
  if (img.imageOrientation() != ImageOrientation::Up) {
    cairo_translate(cr_, shown.x(), shown.y());
    cairo_matrix_t m = orientationMatrix(img.imageOrientation(), shown.width(), shown.height());
    cairo_transform(cr_, &m);
    // A quarter turn swaps the sides: a place of 30 by 40 is filled by a 40 by 30 rectangle, which
    // the matrix turns into it.
    r = orientationSwapsSides(img.imageOrientation()) ? Rect(0, 0, shown.height(), shown.width())
                                                      : Rect(0, 0, shown.width(), shown.height());
  }
  double a = alpha * gs().alpha;
  double sc = src->scale();
  double pw = src->pixelWidth(), ph = src->pixelHeight();
  if (!src->isResizable()) {
    blit(cr_, src->surface(), Rect(0, 0, pw, ph), r, a, false);
  } else {
    // Nine parts: the caps keep their size in points, the middle stretches or tiles.
    EdgeInsets in = src->capInsets();
    double L = in.left, R = in.right, T = in.top, B = in.bottom;
    double sw = pw / sc, sh = ph / sc;
    // Caps that need more than the room share it in halves, so that the middle never gets a
    // negative width: caps of 10 and 20 in a width of 20 become 10 and 10. The source is then cut
    // at these new caps too.
    if (L + R > r.width()) L = R = r.width() / 2 * (L + R > 0 ? 1 : 0);
    if (T + B > r.height()) T = B = r.height() / 2 * (T + B > 0 ? 1 : 0);
    // Borders of the three columns and rows, in points. A picture 30 wide with caps of 10, shown
    // 100 wide at x = 0, has source borders 0, 10, 20, 30 and shown borders 0, 10, 90, 100.
    double xs[4] = {0, L, sw - R, sw}, ys[4] = {0, T, sh - B, sh};
    double xd[4] = {r.x(), r.x() + L, r.maxX() - R, r.maxX()};
    double yd[4] = {r.y(), r.y() + T, r.maxY() - B, r.maxY()};
    bool tile = src->resizingMode() == ImageResizingMode::Tile;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The source part is turned into pixels here, while d stays in user units. A part without
        // area, as from a cap of 0, is dropped by blit.
        Rect s(xs[j] * sc, ys[i] * sc, (xs[j + 1] - xs[j]) * sc, (ys[i + 1] - ys[i]) * sc);
        Rect d(xd[j], yd[i], xd[j + 1] - xd[j], yd[i + 1] - yd[i]);
        // True for the four edges and the centre. The corners keep their size, so they are never
        // tiled.
        bool middle = (i == 1 || j == 1);
        if (tile && middle) {
          cairo_save(cr_);
          cairo_translate(cr_, d.x(), d.y());
          // Makes one user unit one source pixel, as blit needs for tiles; the sides of d are
          // multiplied by sc to cover the same area.
          cairo_scale(cr_, 1 / sc, 1 / sc);
          blit(cr_, src->surface(), s, Rect(0, 0, d.width() * sc, d.height() * sc), a, true);
          cairo_restore(cr_);
        } else {
          blit(cr_, src->surface(), s, d, a, false);
        }
      }
  }
  // Restored before the record is made, since its bounds need the caller's matrix and not the one
  // turned for the orientation.
  cairo_restore(cr_);
  if (recording_) {
    records_.push_back({});
    auto& rec = records_.back();
    rec.op = "image";
    rec.bounds = userToDevice(cr_, shown.x(), shown.y(), shown.maxX(), shown.maxY());
    rec.alpha = alpha * gs().alpha;
    rec.blend = mode;
  }
}

void Context::drawImageAtPoint(const Image& img, Point p, BlendMode mode, double alpha) {
  drawImage(img, Rect(p, img.size()), mode, alpha);
}

void Context::drawTiledImage(const Image& img, const Rect& r) {
  if (!img.surface() || r.isEmpty()) return;
  cairo_save(cr_);
  // The empty deleter makes a pointer that does not own img. That holds because the colour lives
  // only in this call and cairo keeps its own reference of the surface.
  Color c = Color::withPatternImage(std::shared_ptr<const Image>(&img, [](const Image*) {}));
  // A pattern lays its first tile at the user origin, so the origin is moved to the corner of r.
  cairo_translate(cr_, r.x(), r.y());
  cairo_rectangle(cr_, 0, 0, r.width(), r.height());
  applySource(c);
  beginDrawing();
  cairo_fill(cr_);
  cairo_restore(cr_);
  if (recording_) record("image", userToDevice(cr_, r.x(), r.y(), r.maxX(), r.maxY()), Color::clear());
}

void Context::recordText(const std::string& text, const Rect& u, const Color& color) {
  // Nothing is drawn here. The bounds are mapped with the matrix of this moment, so the call
  // belongs before any change to it.
  if (!recording_) return;
  DrawRecord r;
  r.op = "text";
  r.bounds = userToDevice(cr_, u.x(), u.y(), u.maxX(), u.maxY());
  r.color = color;
  r.text = text;
  r.alpha = gs().alpha;
  records_.push_back(std::move(r));
}

std::vector<DrawRecord> Context::recordsOf(const std::string& op) const {
  std::vector<DrawRecord> out;
  for (auto& r : records_)
    if (r.op == op) out.push_back(r);
  return out;
}

// --- BitmapContext ---------------------------------------------------------------

namespace {
cairo_surface_t* makeSurface(Size size, double scale, bool opaque) {
  // Rounded up, so that a part of a pixel at the edge still has room: 10.2 points at scale 2 are
  // 20.4, which makes 21 pixels.
  int w = std::max(0, static_cast<int>(std::ceil(size.width * scale)));
  int h = std::max(0, static_cast<int>(std::ceil(size.height * scale)));
  // Keep absurd sizes from allocating gigabytes.
  if (static_cast<int64_t>(w) * h > (int64_t{1} << 28)) w = h = 0;
  return cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
}
cairo_t* makeCairo(cairo_surface_t* s, double scale) {
  cairo_t* cr = cairo_create(s);
  if (scale > 0) cairo_scale(cr, scale, scale);
  return cr;
}
}  // namespace

// A scale of zero or less counts as 1, for the size of the surface as well as for the matrix.
BitmapContext::BitmapContext(Size size, double scale, bool opaque)
    : BitmapContext(makeSurface(size, scale <= 0 ? 1 : scale, opaque), size, scale <= 0 ? 1 : scale) {}

// Takes over the caller's reference of s, which the destructor gives back.
BitmapContext::BitmapContext(cairo_surface_t* s, Size size, double scale)
    : Context([&] {
        // The base is built before surface_ and scale_ have values, so this works from the
        // parameters.
        cairo_t* cr = makeCairo(s, scale);
        return cr;
      }()),
      surface_(s),
      size_(size),
      scale_(scale) {
  // Context took its own reference of the cairo context.
  cairo_destroy(cairo());
}

// ~Context releases the cairo context only after this, which is fine because that context holds
// its own reference of the surface.
BitmapContext::~BitmapContext() { cairo_surface_destroy(surface_); }

void BitmapContext::reset() {
  // A new cairo context starts without clip, path or saved states, so the whole surface is cleared
  // whatever the old one had set. On an opaque surface clearing leaves black.
  cairo_t* cr = makeCairo(surface_, scale_);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  restart(cr);
  // restart has taken its own reference.
  cairo_destroy(cr);
}

std::shared_ptr<Image> BitmapContext::makeImage() const {
  cairo_surface_flush(surface_);
  int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
  // The pixels are copied, so drawing that goes on here does not change the image.
  cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(surface_), w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto img = std::make_shared<Image>(copy, scale_);
  cairo_surface_destroy(copy);
  return img;
}

Pixel BitmapContext::pixelAt(int x, int y) const {
  // Cairo asks for a flush before the pixels of a surface are read directly.
  cairo_surface_flush(surface_);
  Image tmp(surface_, scale_);
  return tmp.pixelAt(x, y);
}
Pixel BitmapContext::pixelAtPoint(double x, double y) const {
  // A cast alone cuts towards zero and would put points just outside into pixel 0: at scale 2, x =
  // -0.25 has to give -1.
  return pixelAt(static_cast<int>(std::floor(x * scale_)), static_cast<int>(std::floor(y * scale_)));
}
bool BitmapContext::writePNG(const std::string& path) const { return makeImage()->writePNG(path); }
std::vector<uint8_t> BitmapContext::pngData() const { return makeImage()->pngData(); }
std::vector<uint8_t> BitmapContext::jpegData(double q) const { return makeImage()->jpegData(q); }

// --- current context -------------------------------------------------------------

Context* currentContext() { return tlContexts.empty() ? nullptr : tlContexts.back(); }
// Only the pointer is kept: the caller owns the context and has to pop it before it goes away.
void pushContext(Context* c) { tlContexts.push_back(c); }
void popContext() {
  if (!tlContexts.empty()) tlContexts.pop_back();
}

void beginImageContext(Size size, bool opaque, double scale) {
  if (scale <= 0) scale = gDefaultScale;
  tlImageContexts.push_back(std::make_unique<BitmapContext>(size, scale, opaque));
  pushContext(tlImageContexts.back().get());
}
std::shared_ptr<Image> imageFromCurrentImageContext() {
  // Answers only while the innermost image context is also the current one; with another context
  // pushed over it the result is null.
  if (tlImageContexts.empty() || currentContext() != tlImageContexts.back().get()) return nullptr;
  return tlImageContexts.back()->makeImage();
}
void endImageContext() {
  if (tlImageContexts.empty()) return;
  // Popped before the bitmap is destroyed, as tlContexts would otherwise keep a pointer to it.
  // Contexts pushed since beginImageContext have to be popped before this call.
  if (currentContext() == tlImageContexts.back().get()) popContext();
  tlImageContexts.pop_back();
}
void setDefaultImageScale(double s) { gDefaultScale = s > 0 ? s : 1; }
double defaultImageScale() { return gDefaultScale; }

}  // namespace cg
