#pragma once
// A text laid out at a width in blocks of whole lines, one under the other, each a layout of
// its own, made when asked for: an edit drops only the block it falls in, the one before (its
// last line may take back a word made shorter) and those after, so a key at the end of a long
// text lays out two blocks, not the whole text (pango lays a line with no place to break out
// in time growing with its square). The lines are those one layout of the whole text makes.
// A paragraph style whose lines depend on the paragraph's others (a first-line indent, line
// spacing, a minimum line height, justified lines) keeps the text in one block.
//
//   ui::TextBlocks blocks;
//   for (const auto& b : blocks.of(text, font, width)) b.layout->draw(ctx, {x, y + b.top}, colour);
//   blocks.changedFrom(edit.location);  // after the text changed there
#include <cstddef>
#include <memory>
#include <vector>

#include "graphics/Text.h"

namespace ui {

class TextBlocks {
 public:
  struct Block {
    size_t location = 0, length = 0;  // UTF-16, of the text
    double top = 0, height = 0;       // in the text's layout box
    std::unique_ptr<cg::TextLayout> layout;
  };
  // The blocks of the text at the width (word wrapping), those missing made now. An empty
  // text has one block, an empty line of the font.
  const std::vector<Block>& of(const cg::AttributedString& text, const cg::Font& font, double width);
  // Of the blocks `of` made: the one holding the index (the last for the text's end).
  const Block& at(size_t index) const;
  // Of the blocks `of` made: their height.
  double height() const { return blocks_.empty() ? 0 : blocks_.back().top + blocks_.back().height; }
  // The text changed from the index on.
  void changedFrom(size_t index);
  void clear();

 private:
  std::vector<Block> blocks_;
  bool whole_ = false;  // the blocks reach the text's end
  double width_ = 0;
};

}  // namespace ui
