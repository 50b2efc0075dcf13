#pragma once
// Geometry in doubles with the phone platform's semantics: rectangles may have negative
// sizes (standardised by the operations), the null rectangle (infinite origin) is what an
// empty intersection gives, and the empty rectangle is any with zero width or height.
//
// Plain values: any thread.
//
//   cg::Rect cell(0, 0, 375, 44);
//   cg::Rect text = cell.insetBy(15, 0);            // (15, 0, 345, 44)
//   bool hit = cell.contains(cg::Point(10, 43.5));  // true; y 44 is outside
//   cg::Rect none = cell.intersection(cg::Rect(0, 50, 10, 10));  // none.isNull()
//   auto t = cg::AffineTransform::scale(2, 2).concat(cg::AffineTransform::translation(10, 0));
#include <cmath>
#include <limits>
#include <string>

namespace cg {

// Constructors rather than aggregates, so `Point(x, y)` compiles on compilers without C++20's
// parenthesised aggregate initialisation.
struct Point {
  double x = 0, y = 0;
  constexpr Point() = default;
  constexpr Point(double px, double py) : x(px), y(py) {}
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}
  friend bool operator==(const Rect&, const Rect&) = default;

  static Rect null();
  static Rect infinite();
  static Rect zero() { return {}; }

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // The Get functions standardise first (asked many times a frame: inline).
  double minX() const { return isNull() ? kInfinity : size.width < 0 ? origin.x + size.width : origin.x; }
  double midX() const { return isNull() ? kInfinity : origin.x + size.width / 2; }
  double maxX() const { return isNull() ? kInfinity : size.width < 0 ? origin.x : origin.x + size.width; }
  double minY() const { return isNull() ? kInfinity : size.height < 0 ? origin.y + size.height : origin.y; }
  double midY() const { return isNull() ? kInfinity : origin.y + size.height / 2; }
  double maxY() const { return isNull() ? kInfinity : size.height < 0 ? origin.y : origin.y + size.height; }
  double absWidth() const { return std::fabs(size.width); }
  double absHeight() const { return std::fabs(size.height); }

  bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  // Null, or zero width or height.
  bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }
  bool isInfinite() const;
  Rect standardized() const;
  // Positive d shrinks; negative d enlarges. A result with negative size is null.
  Rect insetBy(double dx, double dy) const;
  Rect offsetBy(double dx, double dy) const;
  // Origin and size rounded outwards to whole numbers.
  Rect integral() const;
  Rect unionWith(const Rect& r) const;
  Rect intersection(const Rect& r) const;
  bool intersects(const Rect& r) const;
  // Half-open: the max edges are outside.
  bool contains(Point p) const;
  bool contains(const Rect& r) const;
  std::string description() const;
};

inline bool rectEqualToRect(const Rect& a, const Rect& b) {
  return a.standardized() == b.standardized() || (a.isNull() && b.isNull());
}

// Edge insets (top, left, bottom, right) as the view layer keeps them.
struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  constexpr EdgeInsets() = default;
  constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};
// The rectangle with the insets removed.
Rect insetRect(const Rect& r, const EdgeInsets& in);

// The 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double angle);

  bool isIdentity() const { return *this == AffineTransform{}; }
  // this, then t (the platform's Concat(this, t)).
  AffineTransform concat(const AffineTransform& t) const;
  // The platform's Translate/Scale/Rotate(t, ...): the new step happens first.
  AffineTransform translated(double tx, double ty) const;
  AffineTransform scaled(double sx, double sy) const;
  AffineTransform rotated(double angle) const;
  // The identity-preserving inverse; a singular transform returns itself.
  AffineTransform inverted() const;
  Point apply(Point p) const;
  Size apply(Size s) const;
  // The bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;
};

}  // namespace cg
