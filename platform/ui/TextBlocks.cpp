#include "TextBlocks.h"

#include <algorithm>

namespace ui {

namespace {

// A block's share of the text to lay out at a time: its lines but the last are kept.
constexpr size_t kBlockCharacters = 400;

bool blocksApply(const cg::ParagraphStyle& p) {
  return p.firstLineHeadIndent == p.headIndent && p.lineSpacing == 0 && p.minimumLineHeight == 0 &&
         p.alignment != cg::TextAlignment::Justified;
}

}  // namespace

void TextBlocks::clear() {
  blocks_.clear();
  whole_ = false;
}

void TextBlocks::changedFrom(size_t index) {
  size_t keep = 0;
  while (keep < blocks_.size() && blocks_[keep].location + blocks_[keep].length < index) ++keep;
  blocks_.resize(keep > 0 ? keep - 1 : 0);
  whole_ = false;
}

const std::vector<TextBlocks::Block>& TextBlocks::of(const cg::AttributedString& text, const cg::Font& font,
                                                     double width) {
  if (width_ != width) {
    clear();
    width_ = width;
  }
  if (whole_) return blocks_;
  const size_t total = text.length();
  const bool chunked = blocksApply(text.paragraphStyle());
  size_t at = blocks_.empty() ? 0 : blocks_.back().location + blocks_.back().length;
  double top = height();
  while (at < total || blocks_.empty()) {
    size_t n = chunked ? std::min(kBlockCharacters, total - at) : total - at;
    const bool last = at + n >= total;
    // Never half a surrogate pair: a pair's first half makes a one-unit substring of four bytes.
    if (!last && n > 0 && text.substring(at + n - 1, 1).size() > 3) ++n;
    auto layout = std::make_unique<cg::TextLayout>(text.attributedSubstring(at, n), font);
    layout->setWidth(width);
    layout->setLineBreakMode(cg::LineBreakMode::WordWrap);
    if (!last) {
      // Its lines but the last: that one is cut where the piece ends, not where the text breaks.
      auto lines = layout->lines();
      if (lines.size() >= 2 && lines.back().location > 0) {
        n = lines.back().location;
        layout->setMaxLines(static_cast<int>(lines.size()) - 1);
      }
    }
    Block b;
    b.location = at;
    b.length = n;
    b.top = top;
    b.height = layout->size().height;
    b.layout = std::move(layout);
    top += b.height;
    at += n;
    blocks_.push_back(std::move(b));
    if (n == 0) break;
  }
  whole_ = true;
  return blocks_;
}

const TextBlocks::Block& TextBlocks::at(size_t index) const {
  auto it =
      std::upper_bound(blocks_.begin(), blocks_.end(), index, [](size_t i, const Block& b) { return i < b.location; });
  return it == blocks_.begin() ? blocks_.front() : *(it - 1);
}

}  // namespace ui
