/*
 * Reads colours from comma-separated text or a packed integer, and resolves a picture name to a
 * loaded image. The picture lookup builds an ordered list of candidate names from the current
 * theme index, then tries the whole list against the resource bundles before the image library's
 * own named lookup.
 */
#include "kvxControlsSupport.h"

#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxResourcePath.h"
#include "kvxThemeIndex.h"

namespace kvxcontrols {

namespace {
std::vector<std::string_view> splitComma(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(',', start);
    // Empty parts are kept, so "" gives one part and "1,,3" gives three. The views point into
    // text, which must outlive them.
    parts.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return parts;
}
}  // namespace

cg::Color colorFromRGBText(std::string_view text, double r, double g, double b, double a) {
  auto parts = splitComma(text);
  double c[4] = {r, g, b, a};
  for (size_t i = 0; i < parts.size() && i < 4; ++i) {
    if (i < 3) {
      // Defaults are already on the 0 to 1 scale, while text components are divided by 255: "51"
      // gives red 0.2 and leaves the other defaults. Alpha is taken undivided.
      c[i] = static_cast<double>(static_cast<float>(ns::textIntValue(parts[i])) / 255.0f);
    } else {
      c[i] = static_cast<double>(static_cast<float>(ns::textDoubleValue(parts[i])));
    }
  }
  return cg::Color(c[0], c[1], c[2], c[3]);
}

cg::Color colorFromRGBText(std::string_view text) { return colorFromRGBText(text, 1, 1, 1, 1); }

cg::Color colorFromRGB(unsigned long rgb) {
  return cg::Color::rgb255(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>(rgb & 0xFF));
}

cg::ImagePtr imageNamed(std::string_view name) {
  if (name.empty()) return nullptr;
  std::string base(name), type = "png";
  if (auto dot = base.rfind('.'); dot != std::string::npos) {
    type = base.substr(dot + 1);
    base = base.substr(0, dot);
  }
  if (base.empty()) return nullptr;
  std::vector<std::string> candidates;
  int32_t index = kvxCurrentThemeIndex();
  auto add = [&](const std::string& b) {
    candidates.push_back(b);
    candidates.push_back(b + "@2x");
  };
  // For "ok.png" with index 1 the order is ok_1, ok_1@2x, ok, ok@2x.
  if (index >= 1) add(base + "_" + std::to_string(index));
  add(base);
  for (const auto& c : candidates) {
    if (auto path = kvxResourcePath(c, type, "image")) {
      if (auto img = cg::Image::fromFile(*path)) return img;
    }
  }
  for (const auto& c : candidates) {
    if (auto img = cg::Image::named(c + "." + type)) return img;
  }
  return nullptr;
}

}  // namespace kvxcontrols
