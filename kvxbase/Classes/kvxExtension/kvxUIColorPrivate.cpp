/*
 * Converts colours between texts, packed integers, palette bytes and cg::Color by arithmetic on
 * components where 1 stands for 255. The text readers fill in defaults for missing parts, while
 * the hex reader can return nullopt. The writers and colorXORUIColor first go through getKvxRed,
 * which singles out pattern colours.
 */
#include "kvxUIColorPrivate.h"

#include <algorithm>

#include "kvxUtility.h"

#include "foundation/Text.h"
#include "foundation/Value.h"

namespace {

// nullopt gives no parts, but "" gives one empty part, so colorWithKvxRGBStr("") has red 0 and not
// the default 255.
std::vector<std::string> parts(std::optional<std::string_view> text) {
  if (!text) return {};
  return ns::componentsSeparatedByString(*text, ",");
}

}  // namespace

cg::Color colorWithChar(int8_t code) {
  // Read as unsigned: -1 is 0xFF, levels 7, 7 and 3, which give 236, 236 and 212 out of 255.
  unsigned c = static_cast<uint8_t>(code);
  unsigned r = (c >> 5) & 7, g = (c >> 2) & 7, b = c & 3;
  // The lowest level of each component would be negative (-16 or -40 out of 255): it is
  // black, not a colour outside the range that drawing code clamps differently.
  float red = std::max(0.0f, 36.0f * r - 16.0f) / 255.0f;
  float green = std::max(0.0f, 36.0f * g - 16.0f) / 255.0f;
  // Blue has two bits, hence the wider step: level 1 gives 44, level 3 gives 212.
  float blue = std::max(0.0f, 84.0f * b - 40.0f) / 255.0f;
  return cg::Color(red, green, blue, 1);
}

cg::Color colorWithRGBULong(uint64_t value) {
  return cg::Color(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1);
}

std::optional<cg::Color> colorWithHexString(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  uint64_t value = 0;
  size_t digits = 0;
  for (char c : text) {
    int d = kvxHexDigitValue(c);
    if (d < 0 || d > 15) break;
    // Like the platform's scanner, a value past 32 bits saturates.
    value = std::min<uint64_t>(value * 16 + uint64_t(d), 0xFFFFFFFFull);
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return colorWithRGBULong(value);
}

cg::Color colorWithKvxRGBStr(std::optional<std::string_view> text) {
  auto p = parts(text);
  auto component = [&](size_t i) { return i < p.size() ? ns::textIntValue(p[i]) : 255; };
  // A fourth part that is no number reads as 0: "10,20,30,abc" is fully transparent.
  double alpha = p.size() > 3 ? ns::textDoubleValue(p[3]) : 1.0;
  return cg::Color(static_cast<float>(component(0)) / 255.0f, static_cast<float>(component(1)) / 255.0f,
                   static_cast<float>(component(2)) / 255.0f, alpha);
}

cg::Color colorXORWithKvxRGBStr(std::optional<std::string_view> text) {
  auto p = parts(text);
  auto inverse = [&](size_t i) {
    int v = i < p.size() ? ns::textIntValue(p[i]) : 255;
    return static_cast<float>(255 - v) / 255.0f;
  };
  return cg::Color(inverse(0), inverse(1), inverse(2), 1);
}

cg::Color colorXORUIColor(const cg::Color& color) {
  double r, g, b, a;
  if (!getKvxRed(color, &r, &g, &b, &a)) return color;
  return cg::Color(1 - r, 1 - g, 1 - b, a);
}

bool getKvxRed(const cg::Color& color, double* red, double* green, double* blue, double* alpha) {
  double r = 0, g = 0, b = 0, a = 1;
  bool ok = !color.isPattern();
  if (ok) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
  }
  // Null pointers are skipped, and the outputs are written even when the result is false.
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
  if (alpha) *alpha = a;
  return ok;
}

uint64_t colorToRGBULong(const cg::Color& color) {
  double r, g, b, a;
  if (!getKvxRed(color, &r, &g, &b, &a)) return 0xFFFFFF;
  // Goes through a signed integer because converting a negative double to unsigned is undefined.
  // Values beyond 1 wrap: 2.0 gives 510, masked to 254.
  auto byte = [](double c) { return static_cast<uint64_t>(static_cast<int64_t>(c * 255) & 0xFF); };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

std::string colorToRGBStr(const cg::Color& color) {
  double r, g, b, a;
  if (!getKvxRed(color, &r, &g, &b, &a)) return "";
  // Not masked, unlike colorToRGBULong: 2.0 gives "510".
  auto part = [](double c) { return std::to_string(static_cast<long>(static_cast<float>(c) * 255.0f)); };
  return part(r) + "," + part(g) + "," + part(b);
}
