#pragma once
// Picture makers of the brokerage layer (UIImage(Additions)): input and button backgrounds
// stretched by fixed edges, plain colour pictures and a snapshot of a view. Main thread.
//
//   field->setBackground(PLWAImageInputImageWithType(0));
//   auto dot = PLWAImageWithColorAndSize(PLWATheme::redColor(), {6, 6});
#include <cstdint>
#include <string_view>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

namespace ui {
class View;
}

// Type 0 "bg_Input_White", 1 "bg_Input_Gray", stretchable with the edges top 0, left 10,
// bottom 3, right 9; nullptr for other types or a missing picture.
cg::ImagePtr PLWAImageInputImageWithType(int64_t type);
// The named picture, stretchable with the edges top 0, left 5, bottom 0, right 5.
cg::ImagePtr PLWAImageButtonImageWithName(std::string_view name);
// A 1 × 1 picture of the colour.
cg::ImagePtr PLWAImageWithColor(const cg::Color& color);
// A picture of the size (scale 1, not opaque) filled with the colour.
cg::ImagePtr PLWAImageWithColorAndSize(const cg::Color& color, cg::Size size);
cg::ImagePtr PLWAImageSolidColorImageWithSize(cg::Size size, const cg::Color& color);
// The view's layer drawn into a picture of the view's frame size (scale 1, not opaque).
cg::ImagePtr PLWAImageWithView(ui::View& view);
