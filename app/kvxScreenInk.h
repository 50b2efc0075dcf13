#pragma once
// Ink in an area of a picture of the screen: the pixels that stand out from the area's
// commonest colour (text, lines, marks). A pane whose data is not drawn yet has none. The
// steps' --wait-ink waits for kvxInkShown of them, and the route tests check the same count,
// so a check never reads an area before the wait saw it drawn.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/Geometry.h"
#include "graphics/Image.h"

constexpr int kvxInkShown = 15;

inline int kvxInkIn(const cg::Image& img, const cg::Rect& area) {
  const double s = img.scale();
  const std::vector<cg::Pixel> pixels =
      img.pixelsIn(static_cast<int>(area.minX() * s), static_cast<int>(area.minY() * s),
                   static_cast<int>(area.maxX() * s), static_cast<int>(area.maxY() * s));
  if (pixels.empty()) return 0;
  // Colours counted at 5 bits a channel, so a gradient's neighbours count as one background.
  // Plain loops over the buffer: the tests' builds are not optimised.
  std::vector<int> counts(1 << 15);
  const cg::Pixel *from = pixels.data(), *end = from + pixels.size();
  for (const cg::Pixel* p = from; p != end; ++p) ++counts[(p->r >> 3) << 10 | (p->g >> 3) << 5 | (p->b >> 3)];
  const auto common = static_cast<uint32_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  const int r = static_cast<int>((common >> 10) << 3), g = static_cast<int>(((common >> 5) & 31) << 3),
            b = static_cast<int>((common & 31) << 3);
  int ink = 0;
  for (const cg::Pixel* p = from; p != end; ++p)
    ink += std::abs(p->r - r) + std::abs(p->g - g) + std::abs(p->b - b) > 90;
  return ink;
}
