#pragma once
// Fonts by the platform's names and sizes, mapped through fontconfig to installed faces:
// "HelveticaNeue" and the system font to DejaVu Sans, bold names to its bold face, with
// WenQuanYi Micro Hei behind both for Chinese. Sizes are in points.
//
// Any thread: the pango context and the metrics cache are kept per thread.
//
//   cg::Font price = cg::Font::boldSystemFont(17);
//   cg::Font code = cg::Font::named("HelveticaNeue", 12);
//   double rowHeight = price.lineHeight() + 8;
#include <string>
#include <string_view>

namespace cg {

enum class FontWeight { Light = 300, Regular = 400, Medium = 500, Semibold = 600, Bold = 700 };

class Font {
 public:
  Font() = default;
  // Any name gives a font; unknown names fall back to the regular sans face.
  Font(std::string name, double pointSize);
  static Font named(std::string_view name, double pointSize) { return Font(std::string(name), pointSize); }
  static Font systemFont(double size);
  static Font boldSystemFont(double size);
  static Font systemFont(double size, FontWeight weight);
  // The system font size of labels (17) and of small system text (12, 14).
  static double labelFontSize() { return 17; }
  static double systemFontSize() { return 14; }
  static double smallSystemFontSize() { return 12; }

  const std::string& fontName() const { return name_; }
  std::string familyName() const;
  double pointSize() const { return size_; }
  Font withSize(double size) const { return Font(name_, size); }
  bool isBold() const;
  bool isItalic() const;
  bool isMonospace() const;
  FontWeight weight() const;

  // Metrics of the mapped face, in points.
  double ascender() const;
  double descender() const;  // negative, as the platform reports it
  double lineHeight() const;
  double capHeight() const;
  double xHeight() const;

  // A fontconfig family list, for pango: "DejaVu Sans,WenQuanYi Micro Hei".
  std::string fontconfigFamilies() const;

  // Reads the installed fonts (fontconfig's set-up) and lays out a first text: run on a
  // background queue early in a program's start, the first text measured waits less.
  static void prepare();

  friend bool operator==(const Font& a, const Font& b) { return a.name_ == b.name_ && a.size_ == b.size_; }

 private:
  std::string name_ = "HelveticaNeue";
  double size_ = 15;
};

}  // namespace cg
