/*
 * Builds colours from hue, saturation and brightness or from an image, copies one with another
 * alpha, and prints one as text.
 */
#include "Color.h"

#include <cmath>
#include <cstdio>

namespace cg {

Color Color::fromHSB(double h, double s, double v, double alpha) {
  // The hue wraps around: 1.25 and -0.75 both become 0.25, which gives sector 1 with f = 0.5.
  h = h - std::floor(h);
  double i = std::floor(h * 6), f = h * 6 - i;
  double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (static_cast<int>(i) % 6) {
    case 0: return Color(v, t, p, alpha);
    case 1: return Color(q, v, p, alpha);
    case 2: return Color(p, v, t, alpha);
    case 3: return Color(p, q, v, alpha);
    case 4: return Color(t, p, v, alpha);
    default: return Color(v, p, q, alpha);
  }
}

Color Color::withPatternImage(std::shared_ptr<const Image> image) {
  Color c(0, 0, 0, 1);
  c.pattern = std::move(image);
  return c;
}

Color Color::withAlpha(double alpha) const {
  Color c = *this;
  c.a = alpha;
  return c;
}

std::string Color::description() const {
  // A pattern's components are only placeholders, so they are not printed.
  if (pattern) return "pattern";
  char buf[96];
  std::snprintf(buf, sizeof buf, "rgba(%.3f,%.3f,%.3f,%.3f)", r, g, b, a);
  return buf;
}

}  // namespace cg
