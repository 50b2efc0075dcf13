/*
 * Implements a single-line text field and a scrolling multi-line text view that edit at the end of
 * their text. Insertions and deletions go through replaceRange, which clamps the range, asks the
 * delegate, stores the new text and calls changed() to refresh the view and tell listeners.
 * Setters called by the program skip that path and only mark the view for redrawing or layout.
 * Gaining or losing first responder status follows a fixed order: the delegate's consent, the base
 * class, the editing flag, then the announcements. Ranges and lengths count UTF-16 units, while
 * the strings themselves are UTF-8.
 */
#include "TextInput.h"

#include <algorithm>

#include "foundation/NotificationCenter.h"
#include "graphics/Context.h"

namespace ui {

using cg::Color;
using cg::Rect;
using cg::Size;

namespace {
// The notification holds a shared pointer to its sender, so the sender must already be owned by a
// shared_ptr; shared_from_this throws otherwise.
void post(const char* name, ns::Object* sender) {
  ns::NotificationCenter::defaultCenter().postNotificationName(
      name, ns::Value(std::static_pointer_cast<ns::Object>(sender->shared_from_this())));
}

// Drops the last character (a whole UTF-8 sequence, or a UTF-16 surrogate pair).
ns::Range lastCharRange(const std::string& s) {
  // Steps back over continuation bytes to the lead byte of the last sequence, then measures that
  // tail in UTF-16. For "aé" the result is {1, 1}; for "a" followed by an emoji outside the basic
  // plane it is {1, 2}, so both surrogates go together.
  size_t n = ns::utf16Length(s);
  if (n == 0) return {0, 0};
  size_t i = s.size();
  while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
  if (i > 0) --i;
  size_t len = ns::utf16Length(std::string_view(s).substr(i));
  return {n - len, len};
}

std::string replaceUtf16(const std::string& text, ns::Range r, const std::string& s) {
  std::string before = ns::utf16Substring(text, 0, r.location);
  std::string after = ns::utf16Substring(text, r.location + r.length, ns::utf16Length(text));
  return before + s + after;
}
}  // namespace

// --- text field ------------------------------------------------------------------

TextField::TextField(const Rect& frame) : Control(frame) { setOpaque(false); }

// Text set by the program bypasses replaceRange and changed(): the delegate is not asked, and no
// editing event or notification is sent. The selection is dropped because it referred to the old
// text.
void TextField::setText(const std::string& t) {
  text_ = t;
  allSelected_ = false;
  setNeedsDisplay();
}

// Selection is all or nothing here; there is no partial range. An unchanged value returns early
// and avoids a redraw.
void TextField::setAllSelected(bool on) {
  if (allSelected_ == on) return;
  allSelected_ = on;
  setNeedsDisplay();
}
void TextField::setPlaceholder(const std::string& p) {
  placeholder_ = p;
  setNeedsDisplay();
}
void TextField::setFont(const cg::Font& f) {
  font_ = f;
  setNeedsDisplay();
}

void TextField::setLeftView(ViewPtr v, TextFieldViewMode mode) {
  // The old view has to leave the hierarchy before left_ is overwritten, or it would stay on as a
  // subview the field no longer lays out. Passing null just removes it.
  if (left_) left_->removeFromSuperview();
  left_ = std::move(v);
  leftMode_ = mode;
  if (left_) addSubview(left_);
  setNeedsLayout();
}
void TextField::setRightView(ViewPtr v, TextFieldViewMode mode) {
  if (right_) right_->removeFromSuperview();
  right_ = std::move(v);
  rightMode_ = mode;
  if (right_) addSubview(right_);
  setNeedsLayout();
}

// Two of the modes depend on editing_, which is why gaining and losing focus both ask for a new
// layout.
bool TextField::modeShows(TextFieldViewMode m) const {
  switch (m) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
  }
  return false;
}

bool TextField::clearButtonVisible() const { return !text_.empty() && modeShows(clearButtonMode); }

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // Holds the field alive through the callbacks below, since a delegate or an action may release
  // the last outside reference to it.
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  // Set only after the delegate and the base class have both agreed, and before the announcements,
  // so listeners already see the field as editing. Either refusal leaves the state untouched.
  editing_ = true;
  if (clearsOnBeginEditing) {
    text_.clear();
    allSelected_ = false;
  }
  setNeedsLayout();
  setNeedsDisplay();
  // The delegate is looked up again because earlier callbacks may have released it. Listeners hear
  // in a fixed order: delegate, control actions, notification.
  if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  post(TextFieldTextDidBeginEditingNotification, this);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return Control::resignFirstResponder();
  auto keep = weak_from_this().lock();
  // A forced end of editing skips the delegate's question, so the delegate cannot veto it.
  if (auto d = delegate_.lock(); d && !isForcingEndEditing() && !d->textFieldShouldEndEditing(*this)) return false;
  if (!Control::resignFirstResponder()) return false;
  editing_ = false;
  setNeedsLayout();
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  post(TextFieldTextDidEndEditingNotification, this);
  return true;
}

// Layout is needed as well as drawing. The callers replaceRange and clearText hold the field alive
// while the actions and the notification run.
void TextField::changed() {
  setNeedsDisplay();
  setNeedsLayout();
  sendActionsForControlEvents(ControlEventEditingChanged);
  post(TextFieldTextDidChangeNotification, this);
}

bool TextField::replaceRange(ns::Range r, const std::string& s) {
  size_t len = ns::utf16Length(text_);
  // A location equal to the length is valid and means appending; anything beyond is refused. The
  // length is cut to what remains without adding it to the location, so a huge length cannot
  // overflow: {2, 5} on "abc" becomes {2, 1}. The delegate is given this clamped range.
  if (r.location > len) return false;
  r.length = std::min(r.length, len - r.location);
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock(); d && !d->textFieldShouldChangeCharacters(*this, r, s)) return false;
  text_ = replaceUtf16(text_, r, s);
  allSelected_ = false;
  changed();
  return true;
}

void TextField::insertText(const std::string& s) {
  // Only a string that is exactly one newline counts as the return key; a longer string containing
  // newlines is inserted as it is.
  if (s == "\n") return pressReturn();
  if (allSelected_) {
    replaceRange({0, ns::utf16Length(text_)}, s);
    return;
  }
  // Without a selection the text goes at the end, as a zero-length range at the text's length.
  replaceRange({ns::utf16Length(text_), 0}, s);
}

void TextField::deleteBackward() {
  if (text_.empty()) return;
  // With everything selected the whole text goes, otherwise just the last character. Either way
  // the delegate can refuse.
  replaceRange(allSelected_ ? ns::Range{0, ns::utf16Length(text_)} : lastCharRange(text_), "");
}

std::optional<std::string> TextField::selectedTextToCopy() const {
  // A secure field never gives its text out for copying, even when all of it is selected.
  if (!allSelected_ || text_.empty() || secureTextEntry) return std::nullopt;
  return text_;
}

void TextField::deleteSelection() {
  if (allSelected_) replaceRange({0, ns::utf16Length(text_)}, "");
}

void TextField::pressReturn() {
  auto keep = weak_from_this().lock();
  // With no delegate the return is accepted. The method itself changes neither the text nor the
  // focus; it only sends EditingDidEndOnExit.
  bool ok = true;
  if (auto d = delegate_.lock()) ok = d->textFieldShouldReturn(*this);
  if (ok) sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clearText() {
  auto keep = weak_from_this().lock();
  // Clearing has its own delegate question, textFieldShouldClear, and does not go through
  // replaceRange, so textFieldShouldChangeCharacters is not asked.
  if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return;
  text_.clear();
  allSelected_ = false;
  changed();
}

std::string TextField::displayedText() const {
  if (!secureTextEntry) return text_;
  std::string out;
  // Adds one mark per UTF-16 unit, so "abc" shows three marks and the real characters never reach
  // the drawing code.
  for (size_t i = 0; i < ns::utf16Length(text_); ++i) out += "\xE2\x80\xA2";
  return out;
}

Rect TextField::textRectForBounds(const Rect& b) const {
  // Takes space off step by step. A 200-point field with a border, a 30-point left view and a
  // visible clear button goes from x 7, width 186, to x 37, width 156, and ends at width 137.
  // Widths stop at 0, so a narrow field never gets a negative rectangle.
  Rect r = borderStyle == TextBorderStyle::None ? b : b.insetBy(7, 0);
  if (left_ && modeShows(leftMode_)) {
    double w = left_->frame().width();
    r = Rect(r.x() + w, r.y(), std::max(0.0, r.width() - w), r.height());
  }
  double rw = 0;
  if (right_ && modeShows(rightMode_)) rw = right_->frame().width();
  if (clearButtonVisible()) rw = std::max(rw, 19.0);
  return Rect(r.origin, {std::max(0.0, r.width() - rw), r.height()});
}

void TextField::layoutSubviews() {
  Rect b = bounds();
  if (left_) {
    // Side views are hidden, not removed, so they can come back when editing starts or ends. They
    // keep their own size and are centred vertically.
    left_->setHidden(!modeShows(leftMode_));
    Rect f = left_->frame();
    left_->setFrame(Rect(b.x(), b.y() + (b.height() - f.height()) / 2, f.width(), f.height()));
  }
  if (right_) {
    right_->setHidden(!modeShows(rightMode_));
    Rect f = right_->frame();
    right_->setFrame(Rect(b.maxX() - f.width(), b.y() + (b.height() - f.height()) / 2, f.width(), f.height()));
  }
}

void TextField::drawRect(const Rect&) {
  cg::Context* c = cg::currentContext();
  if (!c) return;
  Rect b = bounds();
  if (borderStyle == TextBorderStyle::RoundedRect) {
    c->setFillColor(Color::white());
    // The half-point inset keeps a one-point stroke, which straddles its path, inside the bounds.
    c->addPath(cg::Path::roundedRect(b.insetBy(0.5, 0.5), 5));
    c->fillPath();
    c->setStrokeColor(Color::white(0.8));
    c->setLineWidth(1);
    c->addPath(cg::Path::roundedRect(b.insetBy(0.5, 0.5), 5));
    c->strokePath();
  } else if (borderStyle == TextBorderStyle::Line || borderStyle == TextBorderStyle::Bezel) {
    c->setStrokeColor(Color::black());
    c->strokeRect(b.insetBy(0.5, 0.5));
  }
  Rect tr = textRectForBounds(b);
  bool empty = text_.empty();
  std::string shown = empty ? placeholder_ : displayedText();
  if (!shown.empty()) {
    Size s = cg::sizeWithFont(shown, font_);
    Rect line(tr.x(), tr.y() + (tr.height() - s.height) / 2, tr.width(), s.height);
    c->saveGState();
    // Text wider than the field is cut at the text rectangle and does not run under the side views
    // or the border. The saved state is restored before the clear button is drawn, because that
    // lies outside this clip.
    c->clipToRect(tr);
    if (allSelected_ && !empty) {
      // The highlight follows the alignment and is no wider than the visible text area: text 40
      // points wide, centred in 100, is marked from 20 points left of the middle, plus one point
      // on each side.
      double w = std::min(s.width, tr.width());
      double x = textAlignment == cg::TextAlignment::Center  ? tr.midX() - w / 2
                 : textAlignment == cg::TextAlignment::Right ? tr.maxX() - w
                                                             : tr.x();
      c->setFillColor(Color::rgb255(120, 170, 255).withAlpha(0.45));
      c->fillRect(Rect(x - 1, line.y(), w + 2, line.height()));
    }
    cg::drawText(*c, shown, line, font_, empty ? Color::white(0.7) : textColor, cg::LineBreakMode::Clip,
                 textAlignment);
    c->restoreGState();
  }
  if (clearButtonVisible()) {
    Rect cb(b.maxX() - 19 - (right_ && modeShows(rightMode_) ? right_->frame().width() : 0), b.midY() - 7, 14, 14);
    c->setFillColor(Color::white(0.7));
    c->fillEllipseInRect(cb);
  }
}

void TextField::touchesEnded(const TouchSet& t, const Event& e) {
  Control::touchesEnded(t, e);
  if (t.empty() || !isEnabled()) return;
  cg::Point p = t.front()->locationInView(this);
  // Tested before focusing, so a touch in the last 30 points clears the text and returns without
  // making the field first responder.
  if (clearButtonVisible() && p.x >= bounds().maxX() - 30 && bounds().contains(p)) {
    clearText();
    return;
  }
  if (bounds().contains(p)) becomeFirstResponder();
}

// --- text view -------------------------------------------------------------------

class TextView::Content : public View {
 public:
  // Takes no touches itself; the owning TextView handles them in touchesEnded.
  explicit Content(TextView* owner) : owner_(owner) { setUserInteractionEnabled(false); }
  void drawRect(const Rect&) override {
    cg::Context* c = cg::currentContext();
    if (!c || owner_->text_.empty()) return;
    // These 5 points on each side are the 10 that textHeight subtracts from the width. The two
    // must change together, or the text would wrap differently from how it was measured.
    Rect r = cg::insetRect(bounds(), owner_->textContainerInset).insetBy(5, 0);
    if (owner_->attributed_) {
      cg::TextLayout l(owner_->framedAttributed(), owner_->font_);
      l.setWidth(r.width());
      l.draw(*c, r.origin, owner_->textColor);
      return;
    }
    // The very tall rectangle lets all lines be drawn; the visible part is left to the scroll
    // view.
    cg::drawText(*c, owner_->text_, Rect(r.origin, {r.width(), 1e6}), owner_->font_, owner_->textColor,
                 cg::LineBreakMode::WordWrap, owner_->textAlignment);
  }

 private:
  TextView* owner_;
};

TextView::TextView(const Rect& frame) : ScrollView(frame) {
  content_ = std::make_shared<Content>(this);
  addSubview(content_);
  setBackgroundColor(Color::white());
}

void TextView::setText(const std::string& t) {
  text_ = t;
  // Plain and attributed text exclude each other: drawing and measuring prefer attributed_ when it
  // is set, so a leftover one would hide the new text.
  attributed_.reset();
  content_->setNeedsDisplay();
  setNeedsLayout();
}
void TextView::setAttributedText(std::optional<cg::AttributedString> a) {
  attributed_ = std::move(a);
  // text_ mirrors the attributed string, because the empty checks and the edits read only text_.
  // Passing nullopt empties the view.
  text_ = attributed_ ? attributed_->string() : std::string();
  content_->setNeedsDisplay();
  setNeedsLayout();
}
cg::AttributedString TextView::framedAttributed() const {
  cg::AttributedString a = *attributed_;
  auto p = a.paragraphStyle();
  // The view's alignment applies only where the text leaves its own as Natural. The change is made
  // on a copy, and attributed_ must be set before calling. Measuring and drawing both use this
  // version, so their line breaks agree.
  if (p.alignment == cg::TextAlignment::Natural) p.alignment = textAlignment;
  a.setParagraphStyle(p);
  return a;
}
void TextView::setFont(const cg::Font& f) {
  font_ = f;
  content_->setNeedsDisplay();
  setNeedsLayout();
}

double TextView::textHeight() const {
  double w = bounds().width() - textContainerInset.left - textContainerInset.right - 10;
  // Empty text still measures one line of the font. The width passed on is at least 1, even when
  // the insets exceed the view's width.
  Size s = text_.empty()  ? Size{0, font_.lineHeight()}
           : attributed_ ? cg::boundingSize(framedAttributed(), font_, {std::max(1.0, w), 0})
                         : cg::sizeWithFont(text_, font_, {std::max(1.0, w), 0}, cg::LineBreakMode::WordWrap);
  return s.height + textContainerInset.top + textContainerInset.bottom;
}

void TextView::layoutSubviews() {
  // The content view fills at least the visible area, while the scrollable size set below follows
  // the text alone. With 100 points of text in a 300-point view, the frame is 300 high and the
  // content size 100.
  double h = std::max(bounds().height(), textHeight());
  Rect f(0, 0, bounds().width(), h);
  // An unchanged frame is left alone, so a layout pass by itself causes no redraw; text changes
  // request their own.
  if (content_->frame() != f) {
    content_->setFrame(f);
    content_->setNeedsDisplay();
  }
  setContentSize({bounds().width(), textHeight()});
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto keep = weak_from_this().lock();
  auto d = tvDelegate_.lock();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!ScrollView::becomeFirstResponder()) return false;
  // A view that is not editable can still become first responder, but it does not count as
  // editing.
  editing_ = editable;
  if (d) d->textViewDidBeginEditing(*this);
  post(TextViewTextDidBeginEditingNotification, this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return ScrollView::resignFirstResponder();
  auto keep = weak_from_this().lock();
  auto d = tvDelegate_.lock();
  // As in the text field, a forced end skips the delegate's veto.
  if (d && !isForcingEndEditing() && !d->textViewShouldEndEditing(*this)) return false;
  if (!ScrollView::resignFirstResponder()) return false;
  editing_ = false;
  if (d) d->textViewDidEndEditing(*this);
  post(TextViewTextDidEndEditingNotification, this);
  return true;
}

void TextView::changed() {
  content_->setNeedsDisplay();
  setNeedsLayout();
  if (auto d = tvDelegate_.lock()) d->textViewDidChange(*this);
  post(TextViewTextDidChangeNotification, this);
}

bool TextView::replaceRange(ns::Range r, const std::string& s) {
  // Insertions and deletions both end up here, so this one test makes the view read-only for them;
  // setText still works.
  if (!editable) return false;
  size_t len = ns::utf16Length(text_);
  if (r.location > len) return false;
  r.length = std::min(r.length, len - r.location);
  auto keep = weak_from_this().lock();
  if (auto d = tvDelegate_.lock(); d && !d->textViewShouldChangeText(*this, r, s)) return false;
  text_ = replaceUtf16(text_, r, s);
  // An edit leaves plain text: the attributed string no longer matches text_ and would otherwise
  // still be the one drawn.
  attributed_.reset();
  changed();
  return true;
}

void TextView::insertText(const std::string& s) { replaceRange({ns::utf16Length(text_), 0}, s); }
void TextView::deleteBackward() {
  if (!text_.empty()) replaceRange(lastCharRange(text_), "");
}

void TextView::touchesEnded(const TouchSet& t, const Event& e) {
  ScrollView::touchesEnded(t, e);
  if (!t.empty() && bounds().contains(t.front()->locationInView(this))) becomeFirstResponder();
}

}  // namespace ui
