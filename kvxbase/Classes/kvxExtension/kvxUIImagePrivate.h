#pragma once
// Named images of the framework: a plain name (with or without an extension) is looked up
// in the framework's resource bundles, with the current theme's variant and the
// high-resolution and stretchable variants, then among the app bundle's own images.
// The image cache is locked; the look-up follows the theme the main thread sets, so call it
// from there.
//
//   auto icon = imageKvxNamed("KVXNavAddStockTrade");  // "_1" variant first in the white theme
//   auto variant = imageKvxNamed("KVXNavAddStockTrade", suffix);  // "KVXNavAddStockTrade<suffix>"
#include <cstdint>
#include <string_view>

#include "graphics/Color.h"
#include "graphics/Image.h"

// The current theme index (0 dark, 1 white); from 1 up the lookup tries "<name>_<index>"
// first. The application object sets it when the theme changes.
void kvxSetThemeIndex(int32_t index);
int32_t kvxThemeIndex();

// The image of that name with the suffix appended to its base; nullptr when none is found.
cg::ImagePtr imageKvxNamed(std::string_view name, std::string_view add);
inline cg::ImagePtr imageKvxNamed(std::string_view name) { return imageKvxNamed(name, {}); }
// A 1x1 image (scale 1) of the colour.
cg::ImagePtr kvxCreateImageWithColor(const cg::Color& color);
