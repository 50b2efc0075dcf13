/*
 * Turns hexadecimal colour text into an opaque colour.
 */
#include "JQIMColorHelper.h"

#include <cstdlib>

namespace {
int pair(const std::string& s, size_t at) {
  if (at + 2 > s.size()) return 0;
  std::string p = s.substr(at, 2);
  char* end = nullptr;
  // Parsing stops at the first bad digit, so "1G" gives 1.
  long v = std::strtol(p.c_str(), &end, 16);
  return end == p.c_str() ? 0 : static_cast<int>(v);
}
}  // namespace

std::optional<cg::Color> JQIMColorHelper::stringToColor(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  // Offset 0 is skipped unchecked; "DC" is 220, giving about 0.863.
  return cg::Color(pair(*text, 1) / 255.0, pair(*text, 3) / 255.0, pair(*text, 5) / 255.0, 1);
}
