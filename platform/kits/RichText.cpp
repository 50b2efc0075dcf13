/*
 * Lays out attributed text and shows it in a label with tappable runs and embedded views.
 * Highlights and views travel inside the text as custom attributes and attachment contents;
 * RichTextLayout turns the text into lines and rectangles, and RichTextLabel draws them, places
 * the views and maps touches back to highlights. The label's layout is either handed in whole or
 * built from its own text, and ownText_ tells which: only an own layout is rebuilt when the font,
 * line limit, break mode or size changes. Layout coordinates become label coordinates by adding
 * textOrigin().
 */
#include "RichText.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "graphics/Context.h"

namespace kits {
namespace {

// A height this large is no limit (callers pass the largest float).
constexpr double kRichTextUnbounded = 1e30;

// Gives a view its own type inside the attachment's std::any, so the cast in
// attachmentContentView() succeeds only for contents stored here.
struct RichTextViewHolder {
  ui::ViewPtr view;
};

}  // namespace

void setTextHighlight(cg::AttributedString& text, size_t location, size_t length, std::optional<cg::Color> color,
                      std::optional<cg::Color> pressedBackgroundColor, RichTextHighlight::TapAction tapAction) {
  cg::TextAttributes a;
  if (color) a.foregroundColor = color;
  auto h = std::make_shared<RichTextHighlight>();
  h->pressedBackgroundColor = pressedBackgroundColor;
  h->tapAction = std::move(tapAction);
  // Converted to RichTextHighlightPtr on purpose: std::any_cast in textHighlightAt() matches the
  // exact stored type, and a pointer of another type would not be found.
  a.custom[kRichTextHighlightAttributeName] = RichTextHighlightPtr(h);
  text.addAttributes(a, location, length);
}

// Location and length are those of the whole run that set the highlight, even if a later run
// covers part of it. They are written only when a highlight is returned.
RichTextHighlightPtr textHighlightAt(const cg::AttributedString& text, size_t index, size_t* location, size_t* length) {
  // The run that set the highlight in effect at the index (later runs win).
  const cg::AttributedString::Run* found = nullptr;
  RichTextHighlightPtr highlight;
  for (const auto& r : text.runs()) {
    // The end is exclusive: a run at 5 of length 3 covers 5, 6 and 7, not 8.
    if (index < r.location || index >= r.location + r.length) continue;
    auto it = r.attributes.custom.find(kRichTextHighlightAttributeName);
    if (it == r.attributes.custom.end()) continue;
    if (const auto* h = std::any_cast<RichTextHighlightPtr>(&it->second)) {
      // No break here, as the search must go on for a later run over the same index.
      found = &r;
      highlight = *h;
    }
  }
  // A later run may carry a null highlight, which switches off an earlier one at this index.
  if (!found || !highlight) return nullptr;
  if (location) *location = found->location;
  if (length) *length = found->length;
  return highlight;
}

// Content may be null: the attachment then still has its bounds in the text but no view to place.
cg::AttributedString attachmentStringWithContent(const ui::ViewPtr& content, ui::ContentMode contentMode, cg::Size size,
                                                 const cg::Font& alignToFont, cg::TextVerticalAlignment alignment) {
  auto att = std::make_shared<cg::TextAttachment>();
  att->bounds = cg::attachmentBoundsAlignedToFont(size, alignToFont, alignment);
  if (content) content->setContentMode(contentMode);
  att->content = RichTextViewHolder{content};
  cg::AttributedString s;
  s.appendAttachment(att);
  return s;
}

ui::ViewPtr attachmentContentView(const cg::TextAttachment& attachment) {
  if (const auto* h = std::any_cast<RichTextViewHolder>(&attachment.content)) return h->view;
  return nullptr;
}

// --- layout ---

RichTextLayout::RichTextLayout(const RichTextContainer& container, const cg::AttributedString& text)
    : container_(container), text_(text) {
  layout_ = std::make_unique<cg::TextLayout>(text_, cg::Font::systemFont(12));
  // The text gets what the insets leave: a width of 200 with 10 on each side gives 180. Insets
  // wider than the container would make this negative, so it is raised to 1 below.
  const double w = container.size.width - container.insets.left - container.insets.right;
  const double h = container.size.height - container.insets.top - container.insets.bottom;
  // A container width of 0 sets no width on the layout; ownLayout() relies on this to measure text
  // at its natural width.
  if (container.size.width > 0) layout_->setWidth(std::max(1.0, w));
  if (container.size.height > 0 && container.size.height < kRichTextUnbounded) layout_->setHeight(std::max(1.0, h));
  if (container.maximumNumberOfRows > 0) layout_->setMaxLines(container.maximumNumberOfRows);
  if (container.lineBreakMode) layout_->setLineBreakMode(*container.lineBreakMode);
  // Empty text keeps the default bounding size, without even the insets added.
  if (text_.length() == 0) return;
  cg::Size s = layout_->size();
  bounding_ = cg::Size(s.width + container.insets.left + container.insets.right,
                       s.height + container.insets.top + container.insets.bottom);
}

RichTextLayout::~RichTextLayout() = default;

std::shared_ptr<RichTextLayout> RichTextLayout::layoutWithContainer(const RichTextContainer& container,
                                                                    const cg::AttributedString& text) {
  return std::shared_ptr<RichTextLayout>(new RichTextLayout(container, text));
}

// Results leave this class moved by shift(), and points that come in have it subtracted, so
// callers deal in the container's coordinates throughout.
std::vector<cg::TextLayout::Line> RichTextLayout::lines() const {
  auto out = layout_->lines();
  for (auto& l : out) l.origin = cg::Point(l.origin.x + shift().x, l.origin.y + shift().y);
  return out;
}

std::optional<size_t> RichTextLayout::characterIndexAtPoint(cg::Point p) const {
  return layout_->characterIndexAtPoint(cg::Point(p.x - shift().x, p.y - shift().y));
}

std::vector<cg::Rect> RichTextLayout::rectsForRange(size_t location, size_t length) const {
  auto out = layout_->rectsForRange(location, length);
  for (auto& r : out) r = r.offsetBy(shift().x, shift().y);
  return out;
}

std::vector<std::pair<size_t, cg::Rect>> RichTextLayout::attachmentRects() const {
  auto out = layout_->attachmentRects();
  for (auto& [i, r] : out) r = r.offsetBy(shift().x, shift().y);
  return out;
}

void RichTextLayout::draw(cg::Context& ctx, cg::Point p, const cg::Color& color) const {
  if (text_.length() == 0) return;
  layout_->draw(ctx, cg::Point(p.x + shift().x, p.y + shift().y), color);
}

// --- label ---

RichTextLabel::RichTextLabel(const cg::Rect& frame) : ui::View(frame) {
  // Touches are needed for the highlights to be tapped.
  setUserInteractionEnabled(true);
  setContentMode(ui::ContentMode::Redraw);
}

// Clearing ownText_ makes later font or line settings leave this layout as it is. The pressed
// range is dropped because it indexes the former text.
void RichTextLabel::setTextLayout(RichTextLayoutPtr layout) {
  layout_ = std::move(layout);
  ownText_ = false;
  pressed_.reset();
  pressedHighlight_.reset();
  placeAttachments();
  setNeedsDisplay();
}

const cg::AttributedString& RichTextLabel::attributedText() const {
  // A static empty string, so that the returned reference stays valid when there is neither a
  // layout nor own text.
  static const cg::AttributedString kEmpty;
  return layout_ ? layout_->text() : ownText_ ? text_ : kEmpty;
}

void RichTextLabel::setAttributedText(const cg::AttributedString& text) {
  text_ = text;
  ownText_ = true;
  relayout();
}

void RichTextLabel::setText(const std::string& text) {
  cg::TextAttributes a;
  a.font = font_;
  a.foregroundColor = textColor_;
  setAttributedText(cg::AttributedString(text, a));
}

void RichTextLabel::setFont(const cg::Font& f) {
  font_ = f;
  if (ownText_) relayout();
}
void RichTextLabel::setTextColor(const cg::Color& c) {
  // The colour is handed to the layout at draw time, so a redraw is enough and no line moves.
  textColor_ = c;
  setNeedsDisplay();
}
void RichTextLabel::setNumberOfLines(int n) {
  // Negative counts become 0, which the layout takes as no limit.
  lines_ = std::max(0, n);
  if (ownText_) relayout();
}
void RichTextLabel::setLineBreakMode(cg::LineBreakMode m) {
  mode_ = m;
  if (ownText_) relayout();
}
void RichTextLabel::setTextVerticalAlignment(cg::TextVerticalAlignment a) {
  // Alignment only shifts the finished layout within the label, so the views move with it and the
  // lines are kept.
  vertical_ = a;
  placeAttachments();
  setNeedsDisplay();
}

RichTextLayoutPtr RichTextLabel::ownLayout(double width) const {
  RichTextContainer c;
  // Height 0 leaves the layout unbounded downwards; only the width and the line count restrict it.
  c.size = cg::Size(width, 0);
  c.maximumNumberOfRows = lines_;
  c.lineBreakMode = mode_;
  cg::AttributedString t = text_;
  // Runs without a font or colour take the label's.
  cg::TextAttributes base;
  base.font = font_;
  cg::AttributedString withBase(t.string(), base, t.paragraphStyle());
  // Added after the base, in their original order, so that a run's own font wins over the label's
  // and later runs still win over earlier ones.
  for (const auto& r : t.runs()) withBase.addAttributes(r.attributes, r.location, r.length);
  return RichTextLayout::layoutWithContainer(c, withBase);
}

void RichTextLabel::relayout() {
  if (!ownText_) return;
  layout_ = ownLayout(bounds().width());
  ownText_ = true;
  pressed_.reset();
  pressedHighlight_.reset();
  placeAttachments();
  setNeedsDisplay();
}

void RichTextLabel::setFrame(const cg::Rect& f) {
  // Compared before the base class stores the new frame. A pure move ends early, since line breaks
  // and view positions depend on the size alone.
  const bool resized = f.size.width != frame().size.width || f.size.height != frame().size.height;
  ui::View::setFrame(f);
  if (!resized) return;
  if (ownText_) {
    relayout();
  } else {
    placeAttachments();
  }
}

void RichTextLabel::layoutSubviews() { placeAttachments(); }

// In a label 100 high, text 40 high starts at 30 when centred and at 60 at the bottom. Taller text
// gives a negative origin: 140 centred starts at -20 and overflows equally at both ends.
cg::Point RichTextLabel::textOrigin() const {
  if (!layout_) return cg::Point(0, 0);
  const double h = layout_->textBoundingSize().height, free = bounds().height() - h;
  switch (vertical_) {
    case cg::TextVerticalAlignment::Top: return cg::Point(0, 0);
    case cg::TextVerticalAlignment::Center: return cg::Point(0, free / 2);
    case cg::TextVerticalAlignment::Bottom: return cg::Point(0, free);
  }
  return cg::Point(0, 0);
}

// Safe to repeat in effect: it works out which views the current layout wants, removes the ones it
// no longer wants and adds only those not yet here, so layoutSubviews() can call it each time.
void RichTextLabel::placeAttachments() {
  std::vector<ui::ViewPtr> wanted;
  if (layout_) {
    const cg::Point o = textOrigin();
    auto atts = layout_->text().attachments();
    for (const auto& [index, rect] : layout_->attachmentRects()) {
      for (const auto& [at, att] : atts) {
        // The two lists are matched by character index, since one knows the rectangle and the
        // other the attachment.
        if (at != index || !att) continue;
        if (auto v = attachmentContentView(*att)) {
          v->setFrame(rect.offsetBy(o.x, o.y));
          wanted.push_back(v);
        }
      }
    }
  }
  // A former view is removed only while it is still this label's child; it may since have been
  // given to another parent, and it must stay there.
  for (const auto& v : attachmentViews_)
    if (std::find(wanted.begin(), wanted.end(), v) == wanted.end() && v->superview().get() == this) v->removeFromSuperview();
  for (const auto& v : wanted)
    if (v->superview().get() != this) addSubview(v);
  attachmentViews_ = std::move(wanted);
}

void RichTextLabel::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx || !layout_) return;
  const cg::Point o = textOrigin();
  // The pressed background is painted before the text so that the glyphs lie on top of it. A
  // highlight without such a colour gets no visible press.
  if (pressed_ && pressedHighlight_ && pressedHighlight_->pressedBackgroundColor) {
    ctx->saveGState();
    ctx->setFillColor(*pressedHighlight_->pressedBackgroundColor);
    // One rectangle for each piece of the range, so a highlight that wraps is painted as separate
    // rounded boxes.
    for (const auto& r : layout_->rectsForRange(pressed_->first, pressed_->second)) {
      ctx->beginPath();
      ctx->addPath(cg::Path::roundedRect(r.offsetBy(o.x, o.y), 3));
      ctx->fillPath();
    }
    ctx->restoreGState();
  }
  layout_->draw(*ctx, o, textColor_);
}

// A layout handed in reports its own size whatever room is offered; only own text is measured
// again.
cg::Size RichTextLabel::sizeThatFits(cg::Size size) const {
  if (!ownText_) return layout_ ? layout_->textBoundingSize() : cg::Size();
  // A single-line label is measured without a width, so it reports the full length of its text
  // even when that exceeds the offer.
  auto l = ownLayout(size.width > 0 && lines_ != 1 ? size.width : 0);
  cg::Size s = l->textBoundingSize();
  // Rounded up, 50.2 to 51, because a frame cut to less than the text's width would make it wrap.
  return cg::Size(std::ceil(s.width), std::ceil(s.height));
}

std::optional<std::pair<size_t, size_t>> RichTextLabel::highlightRangeAt(cg::Point p, RichTextHighlightPtr* highlight) const {
  if (!layout_) return std::nullopt;
  const cg::Point o = textOrigin();
  // The touch is in label coordinates, so the origin is taken off before the layout is asked.
  auto index = layout_->characterIndexAtPoint(cg::Point(p.x - o.x, p.y - o.y));
  if (!index) return std::nullopt;
  size_t at = 0, n = 0;
  auto h = textHighlightAt(layout_->text(), *index, &at, &n);
  if (!h) return std::nullopt;
  if (highlight) *highlight = h;
  return std::make_pair(at, n);
}

// Only the first touch counts. One that misses every highlight goes on to the base class, and with
// tracking_ false so do its later phases.
void RichTextLabel::touchesBegan(const ui::TouchSet& touches, const ui::Event& e) {
  tracking_ = false;
  if (!touches.empty()) {
    RichTextHighlightPtr h;
    if (auto range = highlightRangeAt(touches.front()->locationInView(this), &h)) {
      tracking_ = true;
      pressed_ = range;
      pressedHighlight_ = h;
      setNeedsDisplay();
      return;
    }
  }
  ui::View::touchesBegan(touches, e);
}

void RichTextLabel::touchesMoved(const ui::TouchSet& touches, const ui::Event& e) {
  if (!tracking_) return ui::View::touchesMoved(touches, e);
  if (touches.empty()) return;
  RichTextHighlightPtr h;
  auto range = highlightRangeAt(touches.front()->locationInView(this), &h);
  // Pressed only while the finger stays on its run.
  auto now = range && h == pressedHighlight_ ? range : std::nullopt;
  if (now != pressed_) {
    pressed_ = now;
    setNeedsDisplay();
  }
}

void RichTextLabel::touchesEnded(const ui::TouchSet& touches, const ui::Event& e) {
  if (!tracking_) return ui::View::touchesEnded(touches, e);
  tracking_ = false;
  // Copied before the state is cleared: the label is already back at rest when the action runs,
  // and the local pointer keeps the highlight alive if the action changes the text.
  auto range = pressed_;
  auto h = pressedHighlight_;
  pressed_.reset();
  pressedHighlight_.reset();
  setNeedsDisplay();
  // A finger lifted away from its run has left pressed_ empty, so nothing is triggered.
  if (!range || !h || !h->tapAction || !layout_) return;
  auto rects = layout_->rectsForRange(range->first, range->second);
  const cg::Point o = textOrigin();
  // For a highlight that wraps, the action gets the first piece's rectangle in label coordinates,
  // or an empty one if the layout gives none.
  cg::Rect first = rects.empty() ? cg::Rect() : rects.front().offsetBy(o.x, o.y);
  // The layout stays alive while its action runs, even if the action replaces it.
  auto keep = layout_;
  h->tapAction(*this, keep->text(), range->first, range->second, first);
}

// Resets the same state as a lift, but the tap action is not run.
void RichTextLabel::touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) {
  if (!tracking_) return ui::View::touchesCancelled(touches, e);
  tracking_ = false;
  pressed_.reset();
  pressedHighlight_.reset();
  setNeedsDisplay();
}

}  // namespace kits
