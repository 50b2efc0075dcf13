#pragma once
// Small pieces the screen base needs from the framework's view extensions: reading a colour
// text and finding a named picture in the resource bundles. Kept private to this folder.
#include <string_view>

#include "graphics/Color.h"
#include "graphics/Image.h"

namespace kvxcontrols {

// "R,G,B[,A]": R, G and B read as leading integers (a missing one is 255), A as a decimal
// (missing: 1); the empty text is one empty part (red 0, green and blue 255).
cg::Color colorFromRGBText(std::string_view text);
// "R,G,B" with a missing component taken from the defaults given.
cg::Color colorFromRGBText(std::string_view text, double r, double g, double b, double a);
// The opaque colour of a 0xRRGGBB value.
cg::Color colorFromRGB(unsigned long rgb);

// The named picture of the current theme (the "_<index>" variant first for the white
// theme) from the "image" folder of the resource bundles, then from the main bundle;
// nullptr when none loads.
cg::ImagePtr imageNamed(std::string_view name);

}  // namespace kvxcontrols
