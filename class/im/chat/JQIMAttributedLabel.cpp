/*
 * Draws rich text and turns a tap on it into a link callback. drawRect builds a text layout when
 * none is held, urlForPoint reads that layout to map a point to a character and its link record,
 * and tapped hands the record to the delegate. New text or a new size drops the layout, so taps
 * find nothing until the next draw.
 */
#include "JQIMAttributedLabel.h"

#include <any>

JQIMAttributedLabel::JQIMAttributedLabel(const cg::Rect& frame) : ui::Label(frame) {}

void JQIMAttributedLabel::setAttributedText(const cg::AttributedString& text) {
  ui::Label::setAttributedText(text);
  layout_.reset();
  // The tap_ test keeps a second marked text from adding another recogniser, which would report
  // each tap twice.
  if (text.length() == 0 || !text.customAttributeAt(kJQIMHasAttributedLabelLink, 0) || tap_) return;
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget([this](ui::GestureRecognizer& g) { tapped(g); });
  setUserInteractionEnabled(true);
  addGestureRecognizer(tap_);
}

void JQIMAttributedLabel::setFrame(const cg::Rect& f) {
  // Compared before the base call, after which frame() already holds the new size.
  const bool resized = f.size.width != frame().size.width || f.size.height != frame().size.height;
  ui::Label::setFrame(f);
  if (resized) layout_.reset();
  setNeedsDisplay();
}

void JQIMAttributedLabel::drawRect(const cg::Rect& rect) {
  ui::Label::drawRect(rect);
  if (layout_ || !attributedText()) return;
  // Laid out over the bounds from their top-left, as the taps read it.
  layout_ = std::make_unique<cg::TextLayout>(*attributedText(), font());
  layout_->setWidth(bounds().width());
  layout_->setHeight(bounds().height());
}

JQIMAttributedLabelURLRef JQIMAttributedLabel::urlForPoint(cg::Point p) {
  if (!layout_ || !attributedText() || !bounds().contains(p)) return nullptr;
  auto lines = layout_->lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    // The line's glyphs: from its origin lowered by the descent, as wide as the line and
    // as high as ascent plus descent.
    const cg::Rect r = lines[i].rect();
    if (!r.contains(p)) continue;
    // The x passed is relative to the line's left edge: a tap at 50 on a line starting at 20 asks
    // for 30.
    auto index = layout_->characterIndexInLine(i, p.x - r.minX());
    if (!index) continue;
    if (const std::any* v = attributedText()->customAttributeAt(kJQIMAttributedLabelLink, *index))
      if (const auto* link = std::any_cast<JQIMAttributedLabelURLRef>(v); link && *link) return *link;
  }
  return nullptr;
}

void JQIMAttributedLabel::tapped(ui::GestureRecognizer& g) {
  auto link = urlForPoint(g.locationInView(this));
  auto d = delegate();
  if (!link || !d) return;
  if (link->type() == 0) {
    d->clickedOnLink(link->linkData());
  } else if (link->type() == 1) {
    d->clickedOnPhoneNum(link->linkData());
  }
}
