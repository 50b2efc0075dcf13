/*
 * Computes rectangles and affine transforms as plain values, with no shared state and no set order
 * of calls. The rectangle methods settle null first and then work on standardised copies, so
 * negative sizes may be passed in; insetRect instead uses the size as given. Containment of a
 * rectangle and intersects rest on unionWith and intersection, so a change to those shows there
 * too. Transforms chain through concat, where the left side happens first.
 */
#include "Geometry.h"

#include <algorithm>
#include <cstdio>

namespace cg {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMaxFinite = std::numeric_limits<double>::max();
}  // namespace

Rect Rect::null() { return Rect(kInf, kInf, 0, 0); }
// Half the largest double on each side keeps the origin finite, so this is not taken for null, and
// the max edges do not overflow.
Rect Rect::infinite() { return Rect(-kMaxFinite / 2, -kMaxFinite / 2, kMaxFinite, kMaxFinite); }

bool Rect::isInfinite() const { return *this == infinite(); }

Rect Rect::standardized() const {
  if (isNull()) return null();
  Rect r = *this;
  if (r.size.width < 0) {
    // With x 10 and width -4 the min edge is 6: the origin moves while the width still has its
    // sign.
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

Rect Rect::insetBy(double dx, double dy) const {
  if (isNull()) return null();
  Rect s = standardized();
  s.origin.x += dx;
  s.origin.y += dy;
  s.size.width -= 2 * dx;
  s.size.height -= 2 * dy;
  // Zero is allowed: width 4 inset by 2 leaves an empty rectangle, inset by 3 leaves -2 and gives
  // null.
  if (s.size.width < 0 || s.size.height < 0) return null();
  return s;
}

Rect Rect::offsetBy(double dx, double dy) const {
  if (isNull()) return null();
  Rect s = standardized();
  s.origin.x += dx;
  s.origin.y += dy;
  return s;
}

Rect Rect::integral() const {
  if (isNull()) return null();
  Rect s = standardized();
  // Rounds the edges, not the size: x 0.5 with width 10 ends at 10.5, so it becomes 0 to 11.
  double x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
  double x1 = std::ceil(s.origin.x + s.size.width), y1 = std::ceil(s.origin.y + s.size.height);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& r) const {
  // Null adds nothing, so a union can be built up starting from null().
  if (isNull()) return r.standardized();
  if (r.isNull()) return standardized();
  Rect a = standardized(), b = r.standardized();
  double x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
  double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& r) const {
  if (isNull() || r.isNull()) return null();
  Rect a = standardized(), b = r.standardized();
  double x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  // Touching edges give a zero-sized (not null) rectangle, as on the platform.
  if (x1 < x0 || y1 < y0) return null();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& r) const {
  Rect i = intersection(r);
  return !i.isEmpty();
}

bool Rect::contains(Point p) const {
  if (isNull()) return false;
  Rect s = standardized();
  return p.x >= s.origin.x && p.x < s.maxX() && p.y >= s.origin.y && p.y < s.maxY();
}

bool Rect::contains(const Rect& r) const {
  if (isNull() || r.isNull()) return false;
  // Inside means that the union does not grow. The comparison is exact, and a shared max edge
  // counts as inside, unlike for a point.
  return unionWith(r) == standardized();
}

std::string Rect::description() const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "{{%g, %g}, {%g, %g}}", origin.x, origin.y, size.width, size.height);
  return buf;
}

Rect insetRect(const Rect& r, const EdgeInsets& in) {
  return Rect(r.origin.x + in.left, r.origin.y + in.top, r.size.width - in.left - in.right,
              r.size.height - in.top - in.bottom);
}

AffineTransform AffineTransform::rotation(double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  // Translation (10, 20) followed by scale (2, 3) gives tx = 10 * 2 = 20 and ty = 20 * 3 = 60.
  return {a * t.a + b * t.c,           a * t.b + b * t.d,           c * t.a + d * t.c,
          c * t.b + d * t.d,           tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::translated(double x, double y) const {
  return translation(x, y).concat(*this);
}
AffineTransform AffineTransform::scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
AffineTransform AffineTransform::rotated(double angle) const { return rotation(angle).concat(*this); }

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  // No inverse exists here, as for scale(0, 1); dividing would give infinities and NaN.
  if (det == 0) return *this;
  AffineTransform r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  r.tx = (c * ty - d * tx) / det;
  r.ty = (b * tx - a * ty) / det;
  return r;
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
// A size has no position, so the translation is left out. A rotation can make the results
// negative.
Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

Rect AffineTransform::apply(const Rect& r) const {
  if (r.isNull()) return Rect::null();
  Rect s = r.standardized();
  // Needs all four corners, since a rotation can make any of them the outermost.
  Point p[4] = {apply(s.origin), apply(Point{s.maxX(), s.origin.y}), apply(Point{s.origin.x, s.maxY()}),
                apply(Point{s.maxX(), s.maxY()})};
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace cg
