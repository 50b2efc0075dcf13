/*
 * Holds an attributed string, a selection in UTF-16 units and a cache of laid-out text blocks, and
 * turns typing, taps and program edits into changes of these. User edits pass through
 * replaceRange, where the delegate can refuse them, then applyUserEdit; the program's edits change
 * the text directly. Both then drop the blocks from the edit onward and request layout.
 * layoutSubviews sizes the content, scrolls to the caret if followCaret_ is set, and lays the
 * drawing subview over the visible part. Drawing, caret placement and hit testing read the same
 * blocks, so they agree on where each line stands.
 */
#include "RichTextView.h"

#include <pango/pango.h>

#include <algorithm>

#include "Window.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Context.h"

namespace ui {

using cg::Rect;

namespace {

// The sender must already be owned by a shared_ptr, since shared_from_this throws otherwise.
void richTextPost(const char* name, ns::Object* sender) {
  ns::NotificationCenter::defaultCenter().postNotificationName(
      name, ns::Value(std::static_pointer_cast<ns::Object>(sender->shared_from_this())));
}

// The UTF-16 range of the code point that ends at the index.
ns::Range codePointBefore(const std::string& s, size_t index16) {
  if (index16 == 0) return {0, 0};
  size_t byte = cg::utf16ToByteOffset(s, index16);
  // Steps back over UTF-8 continuation bytes (10xxxxxx), then over the lead byte. For "a😀" at
  // index 3, byte is 5 and i ends at 1; those four bytes are two UTF-16 units, so the range is {1,
  // 2}.
  size_t i = byte;
  while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
  if (i > 0) --i;
  size_t len = ns::utf16Length(std::string_view(s).substr(i, byte - i));
  // At least one unit, so a deletion makes progress, and at most index16, so the unsigned
  // subtraction below cannot wrap.
  len = std::max<size_t>(1, std::min(len, index16));
  return {index16 - len, len};
}

// The UTF-16 range of the code point that starts at the index (before the text's end).
ns::Range codePointAfter(const std::string& s, size_t index16) {
  const size_t byte = cg::utf16ToByteOffset(s, index16);
  size_t end = byte + 1;
  while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  return {index16, std::max<size_t>(1, ns::utf16Length(std::string_view(s).substr(byte, end - byte)))};
}

}  // namespace

// Draws the text, the selection behind it and the caret while editing. It covers only what
// the view shows (it moves with the content offset), so a long text keeps a backing of the
// view's size and a key redraws no more than that.
class RichTextView::Content : public View {
 public:
  explicit Content(RichTextView* owner) : owner_(owner) {
    // Touches are left to the text view, whose touchesEnded places the caret.
    setUserInteractionEnabled(false);
    setOpaque(false);
  }
  void drawRect(const Rect&) override {
    cg::Context* c = cg::currentContext();
    if (!c) return;
    const ns::Range sel = owner_->selection_;
    // The owner's content coordinates, shifted to where this view stands in them.
    const double dy = -frame().y();
    // With the content scrolled by 100 and a top inset of 8, o.y is -92, so a block whose top is
    // 120 is drawn at 28.
    const cg::Point o(owner_->textOrigin().x, owner_->textOrigin().y + dy);
    // Only the blocks this view shows: a long text draws what is on screen.
    for (const TextBlocks::Block& b : owner_->blocks()) {
      const double top = o.y + b.top;
      if (top + b.height < 0 || top > bounds().height()) continue;
      // The part of the selection inside this block, empty when e <= s. A selection {3, 6} over a
      // block {5, 10} gives 5 to 9, passed to the layout as {0, 4} because its indexes start at
      // the block.
      const size_t s = std::max(sel.location, b.location),
                   e = std::min(sel.location + sel.length, b.location + b.length);
      if (owner_->editing_ && sel.length > 0 && s < e) {
        c->setFillColor(cg::Color(0.0, 0.48, 1.0, 0.2));
        for (Rect r : b.layout->rectsForRange(s - b.location, e - s)) c->fillRect(r.offsetBy(o.x, top));
      }
      if (b.length > 0) b.layout->draw(*c, cg::Point(o.x, top), owner_->textColor_);
    }
    if (owner_->editing_ && owner_->editable && sel.length == 0) {
      c->setFillColor(cg::Color(0.0, 0.48, 1.0, 1));
      // The caret rectangle already includes the text origin, so only the scroll shift is added.
      c->fillRect(owner_->caretRectForPosition(sel.location).offsetBy(0, dy));
    }
  }

 private:
  RichTextView* owner_;
};

RichTextView::RichTextView(const Rect& frame) : ScrollView(frame) {
  content_ = std::make_shared<Content>(this);
  addSubview(content_);
  setBackgroundColor(cg::Color::white());
  showsHorizontalScrollIndicator = false;
}

cg::TextAttributes RichTextView::typingAttributes() const {
  cg::TextAttributes a;
  a.font = font_;
  a.foregroundColor = textColor_;
  return a;
}

void RichTextView::setAttributedText(const cg::AttributedString& a) {
  const ns::Range old = selection_;
  text_ = a;
  selection_ = {text_.length(), 0};
  // The text, selection and blocks are all updated before selectionChanged calls the delegate,
  // which may read any of them.
  textChanged();
  selectionChanged(old);
}

void RichTextView::setText(const std::string& t) { setAttributedText(cg::AttributedString(t, typingAttributes())); }

void RichTextView::setFont(const cg::Font& f) {
  font_ = f;
  cg::TextAttributes a;
  a.font = f;
  if (text_.length() > 0) text_.addAttributes(a, 0, text_.length());
  textChanged();
}

void RichTextView::setTextColor(const cg::Color& c) {
  textColor_ = c;
  cg::TextAttributes a;
  a.foregroundColor = c;
  if (text_.length() > 0) text_.addAttributes(a, 0, text_.length());
  textChanged();
}

// The location is limited first, so that len - r.location cannot wrap. In a text of length 5, {9,
// 4} becomes {5, 0} and {3, 9} becomes {3, 2}.
ns::Range RichTextView::clampRange(ns::Range r) const {
  const size_t len = text_.length();
  r.location = std::min(r.location, len);
  r.length = std::min(r.length, len - r.location);
  return r;
}

void RichTextView::setSelectedRange(ns::Range r) {
  const ns::Range old = selection_;
  selection_ = clampRange(r);
  content_->setNeedsDisplay();
  selectionChanged(old);
}

// Callers pass the selection they saved before the change; an equal one ends here with no report
// and no scrolling.
void RichTextView::selectionChanged(ns::Range old) {
  if (old == selection_) return;
  followCaret_ = true;
  setNeedsLayout();
  content_->setNeedsDisplay();
  // Keeps the view alive through the callback, in case the delegate lets go of its last owner.
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->textViewDidChangeSelection(*this);
}

void RichTextView::textChanged() {
  blocks_.clear();
  content_->setNeedsDisplay();
  setNeedsLayout();
}

double RichTextView::layoutWidth() const {
  const double w = bounds().width() - textContainerInset.left - textContainerInset.right - 2 * lineFragmentPadding;
  // A view 220 wide with the default insets and padding gives 210. The floor of 1 keeps the width
  // positive when the insets exceed the view.
  return std::max(1.0, w);
}

std::unique_ptr<cg::TextLayout> RichTextView::makeLayout() const {
  // An empty text still lays out one line of the view's font (the caret's line).
  auto layout = std::make_unique<cg::TextLayout>(text_, font_);
  layout->setWidth(layoutWidth());
  layout->setLineBreakMode(cg::LineBreakMode::WordWrap);
  return layout;
}

// Call this after text_ has changed, with the start of the edit: the text before that index is the
// same as it was.
void RichTextView::layoutChangedFrom(size_t index) {
  blocks_.changedFrom(index);
  content_->setNeedsDisplay();
  setNeedsLayout();
}

// Text, font and width are passed on each call, so the blocks are brought up to date when read and
// a changed width needs no separate notice.
const std::vector<TextBlocks::Block>& RichTextView::blocks() const { return blocks_.of(text_, font_, layoutWidth()); }

cg::Point RichTextView::textOrigin() const {
  return cg::Point(textContainerInset.left + lineFragmentPadding, textContainerInset.top);
}

Rect RichTextView::caretRectForPosition(size_t index) const {
  index = std::min(index, text_.length());
  // Called for its effect: blocks_.at reads the cache, which an edit may have cut short.
  blocks();
  const TextBlocks::Block& b = blocks_.at(index);
  PangoRectangle strong{};
  PangoLayout* pl = b.layout->pangoLayout();
  const char* t = pango_layout_get_text(pl);
  // Pango counts UTF-8 bytes from the start of its own text. For index 102 in a block that starts
  // at 100 with "一二三", the offset is 2 and the byte is 6.
  const int byte = static_cast<int>(cg::utf16ToByteOffset(t ? t : "", index - b.location));
  pango_layout_get_cursor_pos(pl, byte, &strong, nullptr);
  const cg::Point o = textOrigin();
  // Pango's rectangle holds integers in units of 1/PANGO_SCALE; dividing by a double keeps the
  // fractions.
  const double scale = PANGO_SCALE;
  double h = strong.height / scale;
  if (h <= 0) h = font_.lineHeight();
  return Rect(o.x + strong.x / scale, o.y + b.top + strong.y / scale, 2, h);
}

// Narrows the point down to a block, then a line, then a character. Blocks and lines are compared
// by their bottom edges alone, so a point above the text lands on the first line and one below it
// on the last.
size_t RichTextView::characterIndexAtPoint(cg::Point p) const {
  const cg::Point o = textOrigin();
  const auto& all = blocks();
  // The block level with the point (the last one below the text).
  size_t bi = all.size() - 1;
  for (size_t i = 0; i < all.size(); ++i)
    if (p.y - o.y < all[i].top + all[i].height) {
      bi = i;
      break;
    }
  const TextBlocks::Block& b = all[bi];
  cg::TextLayout& layout = *b.layout;
  // From here on the point is relative to the block, as are the layout's lines and indexes;
  // b.location is added back to each result.
  cg::Point q(p.x - o.x, p.y - o.y - b.top);
  auto lines = layout.lines();
  if (lines.empty()) return b.location;
  size_t li = lines.size() - 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (q.y < lines[i].rect().maxY()) {
      li = i;
      break;
    }
  }
  const auto& line = lines[li];
  if (q.x >= line.rect().maxX()) {
    // Past a line's end: before its break, or the text's end on the last line.
    size_t end = b.location + line.location + line.length;
    // Where the line's range includes its break, the caret must stop before it or it would show on
    // the next line. For "一二三\n", an end of 4 becomes 3.
    if (end > b.location + line.location && text_.substring(end - 1, 1) == "\n") --end;
    return std::min(end, text_.length());
  }
  auto at = layout.characterIndexInLine(li, q.x - line.origin.x);
  if (!at) return text_.length();
  // The nearer edge of the character under the point.
  auto rects = layout.rectsForRange(*at, 1);
  // With the character at index 1 of the first block, a point in its right half gives 2 and one in
  // its left half gives 1.
  if (!rects.empty() && q.x > rects.front().midX()) return std::min(b.location + *at + 1, text_.length());
  return b.location + *at;
}

bool RichTextView::replaceRange(ns::Range r, const std::string& s) {
  return replaceRange(r, cg::AttributedString(s, typingAttributes()), s);
}

bool RichTextView::replaceRange(ns::Range r, const cg::AttributedString& with, const std::string& asked) {
  if (!editable) return false;
  const size_t len = text_.length();
  // Unlike clampRange, a start past the end is refused, not moved to the end.
  if (r.location > len) return false;
  // Trimmed before the delegate is asked, so it sees the range that would really be replaced.
  r.length = std::min(r.length, len - r.location);
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock(); d && !d->textViewShouldChangeText(*this, r, asked)) return false;
  applyUserEdit(r, with);
  return true;
}

void RichTextView::applyUserEdit(ns::Range r, const cg::AttributedString& with) {
  const ns::Range old = selection_;
  // Clamped again because the delegate may have shortened the text while it was being asked.
  r = clampRange(r);
  text_.replaceCharacters(r.location, r.length, with);
  selection_ = {r.location + with.length(), 0};
  layoutChangedFrom(r.location);
  // Set here as well as in selectionChanged, which returns early when the caret stays put, as
  // after a forward delete.
  followCaret_ = true;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
  richTextPost(TextViewTextDidChangeNotification, this);
  selectionChanged(old);
}

void RichTextView::insertText(const std::string& s) { replaceRange(selection_, s); }

void RichTextView::deleteBackward() {
  if (selection_.length > 0) {
    replaceRange(selection_, "");
    return;
  }
  if (selection_.location == 0) return;
  replaceRange(codePointBefore(text_.string(), selection_.location), "");
}

void RichTextView::deleteForward() {
  if (selection_.length > 0) {
    replaceRange(selection_, "");
    return;
  }
  if (selection_.location >= text_.length()) return;
  replaceRange(codePointAfter(text_.string(), selection_.location), "");
}

void RichTextView::paste() {
  auto s = Pasteboard::generalPasteboard().string();
  // An empty pasteboard leaves the selected text in place and does not ask the delegate.
  if (s && !s->empty()) replaceRange(selection_, *s);
}

void RichTextView::replaceCharacters(ns::Range r, const cg::AttributedString& with) {
  r = clampRange(r);
  const ns::Range old = selection_;
  text_.replaceCharacters(r.location, r.length, with);
  // The selection keeps its place before the edit and moves with the text after it.
  ns::Range sel = selection_;
  // A selection that starts at or after the end of the replaced range shifts by the difference in
  // length: a caret at 3 moves to 4 when one unit is inserted at 1. A caret exactly at an
  // insertion point ends up after the new text.
  if (sel.location >= r.location + r.length) {
    sel.location = sel.location - r.length + with.length();
  } else if (sel.location > r.location) {
    // The selection began inside the replaced text, so it collapses to a caret after the
    // replacement.
    sel = {r.location + with.length(), 0};
  }
  // A selection that starts before the edit keeps its location and length, which may now be too
  // long: {0, 5} over five units becomes {0, 2} once {1, 3} is deleted.
  selection_ = clampRange(sel);
  layoutChangedFrom(r.location);
  followCaret_ = true;
  selectionChanged(old);
}

void RichTextView::addCustomAttribute(const std::string& name, std::any value, ns::Range r) {
  r = clampRange(r);
  if (r.length == 0) return;
  text_.addCustomAttribute(name, std::move(value), r.location, r.length);
  layoutChangedFrom(r.location);
}

void RichTextView::addAttributes(const cg::TextAttributes& attrs, ns::Range r) {
  r = clampRange(r);
  if (r.length == 0) return;
  text_.addAttributes(attrs, r.location, r.length);
  layoutChangedFrom(r.location);
  // New attributes can change line heights and move the caret out of sight, although the selection
  // is the same.
  followCaret_ = true;
}

double RichTextView::textHeight() const {
  // Refreshes the cache before blocks_.height() reads it.
  blocks();
  double h = text_.length() == 0 ? font_.lineHeight() : blocks_.height();
  return h + textContainerInset.top + textContainerInset.bottom;
}

void RichTextView::layoutSubviews() {
  const double needed = textHeight();
  // The content size is set before scrolling so that a line just added at the bottom is within
  // reach.
  setContentSize({bounds().width(), needed});
  // While editing, the caret stays in sight (with the insets around its line), as the text
  // grows or the caret moves.
  if (followCaret_ && editing_) {
    const Rect caret = caretRectForPosition(selection_.location);
    // With insets of 8, a caret at y 108 and 18 high asks for 100 to 134.
    scrollRectToVisible(Rect(0, caret.y() - textContainerInset.top, 1,
                             caret.height() + textContainerInset.top + textContainerInset.bottom),
                        false);
  }
  // Cleared even when not editing, so that later layout passes do not pull the view back after the
  // user scrolls.
  followCaret_ = false;
  placeContent();
}

void RichTextView::placeContent() {
  // The bounds origin is the scroll offset, so this frame stays over the visible part: at offset
  // 100, a 220 by 34 view gives (0, 100, 220, 34).
  const Rect f(0, bounds().y(), bounds().width(), bounds().height());
  if (content_->frame() == f) return;
  content_->setFrame(f);
  content_->setNeedsDisplay();
}

void RichTextView::contentOffsetChanged() {
  ScrollView::contentOffsetChanged();
  placeContent();
}

bool RichTextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto keep = weak_from_this().lock();
  // Locked once, so the delegate that was asked is also the one told, and it lives until then.
  auto d = delegate_.lock();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!ScrollView::becomeFirstResponder()) return false;
  // A view that is not editable still becomes first responder, but shows neither caret nor
  // selection tint.
  editing_ = editable;
  content_->setNeedsDisplay();
  if (d) d->textViewDidBeginEditing(*this);
  richTextPost(TextViewTextDidBeginEditingNotification, this);
  return true;
}

bool RichTextView::resignFirstResponder() {
  if (!isFirstResponder()) return ScrollView::resignFirstResponder();
  auto keep = weak_from_this().lock();
  auto d = delegate_.lock();
  // A forced end skips the question, so the delegate cannot hold it up.
  if (d && !isForcingEndEditing() && !d->textViewShouldEndEditing(*this)) return false;
  if (!ScrollView::resignFirstResponder()) return false;
  editing_ = false;
  content_->setNeedsDisplay();
  if (d) d->textViewDidEndEditing(*this);
  richTextPost(TextViewTextDidEndEditingNotification, this);
  return true;
}

std::string RichTextView::copiedText(ns::Range r) const {
  std::string out = text_.substring(r.location, r.length);
  // A picture is U+FFFC in the text: nothing a paste elsewhere could show.
  static const std::string kObject = "\xEF\xBF\xBC";
  // The search resumes at the erased position, so adjacent pictures are all removed.
  for (size_t at = out.find(kObject); at != std::string::npos; at = out.find(kObject, at))
    out.erase(at, kObject.size());
  return out;
}

std::optional<std::string> RichTextView::selectedTextToCopy() const {
  // No value means nothing is selected; a selection of pictures alone gives an empty string
  // instead.
  if (selection_.length == 0) return std::nullopt;
  return copiedText(selection_);
}

void RichTextView::touchesEnded(const TouchSet& t, const Event& e) {
  ScrollView::touchesEnded(t, e);
  if (t.empty()) return;
  const cg::Point p = t.front()->locationInView(this);
  if (!bounds().contains(p)) return;
  // If the delegate refuses editing, the tap leaves the selection as it was.
  if (!becomeFirstResponder()) return;
  // The point in content coordinates is the point in bounds coordinates.
  setSelectedRange({characterIndexAtPoint(p), 0});
}

}  // namespace ui
