/*
 * Passes both measurements on to the graphics library, the constrained one as attributed text, and
 * keeps no state.
 */
#include "kvxSize.h"

cg::Size kvxSizeWithFont(const std::string& text, const cg::Font& font) { return cg::sizeWithFont(text, font); }

cg::Size kvxSizeWithFont(const std::string& text, const cg::Font& font, cg::Size constrainedToSize,
                         cg::LineBreakMode /*lineBreakMode*/) {
  return cg::boundingSize(cg::AttributedString(text), font, constrainedToSize);
}
