#pragma once
// Text measurement without a pango layout, for plain texts in one font: each character's
// advance, face and line extents come from the same shaping engine once per font and are
// kept; lines break greedily at pango's break opportunities by the rules of its word-char
// wrapping. The answers equal a TextLayout's to the pango unit. Where they might not (a
// character outside the plain set, attributes other than the font and colours, a line
// ending where kerning or an overhanging space decides, a word wider than the line, a
// truncated last line) the functions answer nullopt and the caller lays the text out.
//
// Any thread: the caches are per thread.
//
//   cg::detail::QuickRequest box;
//   box.width = 120;
//   auto r = cg::detail::quickMeasure("600000 浦发银行", cg::Font::systemFont(14), box);
//   if (!r) return layOut();  // the caller lays the text out with a TextLayout instead
//   cg::Size s = r->size;
#include <optional>
#include <string_view>
#include <vector>

#include "Font.h"
#include "Geometry.h"

namespace cg::detail {

struct QuickRequest {
  double width = 0;   // 0 or less: unlimited, one line a paragraph
  double height = 0;  // 0 or less: unlimited; else only whole lines within it are kept
  int maxLines = 0;   // 0: no limit
  double lineSpacing = 0;
  double headIndent = 0;    // taken off the width of every line and added to the size
  bool truncating = false;  // a truncating mode: a cut last line would be ellipsized
};

struct QuickResult {
  Size size;  // as TextLayout::size()
  int lines = 0;
  int unlimitedLines = 0;
};

std::optional<QuickResult> quickMeasure(std::string_view text, const Font& font, const QuickRequest& request);

// Where each UTF-16 boundary of a one-paragraph text lies on its unwrapped line, as
// TextLayout::caretOffsets(0) answers it.
std::optional<std::vector<double>> quickCaretOffsets(std::string_view text, const Font& font);

}  // namespace cg::detail
