#pragma once
// Colours: RGBA components (0 to 1, not clamped, as the platform hands them over) or a
// pattern of a tiled image.
//
// Plain values: any thread (a pattern's image is shared, and never changed).
//
//   cg::Color up = cg::Color::rgb255(0xE6, 0x3C, 0x3C);  // a rising price
//   cg::Color dim = up.withAlpha(0.5);
//   cg::Color line = cg::Color::white(0.85);
#include <memory>
#include <string>

namespace cg {

class Image;

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  // Set for a pattern colour; the components then mean nothing.
  std::shared_ptr<const Image> pattern;

  Color() = default;
  Color(double red, double green, double blue, double alpha = 1) : r(red), g(green), b(blue), a(alpha) {}

  static Color rgb255(int red, int green, int blue, double alpha = 1) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
  }
  static Color white(double w, double alpha = 1) { return Color(w, w, w, alpha); }
  static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1);
  static Color withPatternImage(std::shared_ptr<const Image> image);

  // Named platform colours.
  static Color clear() { return Color(0, 0, 0, 0); }
  static Color black() { return Color(0, 0, 0); }
  static Color white() { return Color(1, 1, 1); }
  static Color red() { return Color(1, 0, 0); }
  static Color green() { return Color(0, 1, 0); }
  static Color blue() { return Color(0, 0, 1); }
  static Color yellow() { return Color(1, 1, 0); }
  static Color cyan() { return Color(0, 1, 1); }
  static Color magenta() { return Color(1, 0, 1); }
  static Color orange() { return Color(1, 0.5, 0); }
  static Color purple() { return Color(0.5, 0, 0.5); }
  static Color brown() { return Color(0.6, 0.4, 0.2); }
  static Color gray() { return Color(0.5, 0.5, 0.5); }
  static Color darkGray() { return Color(1.0 / 3, 1.0 / 3, 1.0 / 3); }
  static Color lightGray() { return Color(2.0 / 3, 2.0 / 3, 2.0 / 3); }
  static Color groupTableViewBackground() { return Color(0.937, 0.937, 0.957); }

  bool isPattern() const { return pattern != nullptr; }
  Color withAlpha(double alpha) const;
  std::string description() const;
  friend bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a && x.pattern == y.pattern;
  }
};

}  // namespace cg
