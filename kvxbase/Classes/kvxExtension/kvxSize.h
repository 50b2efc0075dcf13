#pragma once
// Text measuring of the framework (NSString(kvxSize)): the size of a text drawn in a font.
// Main thread only, with the views whose texts it measures.
//
//   cg::Size one = kvxSizeWithFont("浦发银行", cg::Font::systemFont(15));
//   cg::Size box = kvxSizeWithFont(text, font, cg::Size(280, 1000), cg::LineBreakMode::WordWrap);
#include <string>

#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Text.h"

// Width and height of the text drawn on one line.
cg::Size kvxSizeWithFont(const std::string& text, const cg::Font& font);
// The bounding box of the text drawn within the maximum size: wrapped at its width, the last
// visible line truncated at its height. The line-break mode takes no part; not rounded.
cg::Size kvxSizeWithFont(const std::string& text, const cg::Font& font, cg::Size constrainedToSize,
                         cg::LineBreakMode lineBreakMode);
