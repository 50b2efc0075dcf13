/*
 * Builds a text label from a property string and keeps its look in step with the theme.
 * setProperty resets the basic look, applies the keys present and ends by computing the frame. The
 * colour texts are stored as well, because layoutSubviews sets both colours from them at each
 * layout.
 */
#include "kvxUILabel.h"

#include "kvxThemeColor.h"

kvxUILabel::kvxUILabel() : ui::Label(cg::Rect()) {}

std::shared_ptr<kvxUILabel> kvxUILabel::initWithProperty(std::string_view property) {
  auto l = std::make_shared<kvxUILabel>();
  l->setProperty(property);
  return l;
}

std::shared_ptr<kvxUILabel> kvxUILabel::initWithProperty(std::string_view property, float cellWidth,
                                                         float cellHeight) {
  auto l = std::make_shared<kvxUILabel>();
  l->fCellWidth_ = cellWidth;
  // A height of 44 gives 44 - 11 = 33, and 0 gives 30. Both cell sizes must be set before
  // setProperty, which uses them for the frame.
  l->fCellHeight_ = (cellHeight > 0 ? cellHeight : 30.0f) - cellHeight / 4;
  l->setProperty(property);
  return l;
}

void kvxUILabel::setProperty(std::string_view property) {
  tag_.reset();
  insets_ = {};
  setBackgroundColor(cg::Color::clear());
  setTextColor(kvxThemeTextColorLabel());
  setFont(kvxStandardFont());
  setTextAlignment(cg::TextAlignment::Center);
  ns::Dictionary p = kvxReadProperty(property);
  std::optional<std::string> rect;
  if (!p.empty()) {
    if (auto t = kvxPropNonEmpty(p, "tag")) tag_ = t;
    rect = kvxPropText(p, "rect");
    if (p.contains("lines")) setNumberOfLines(static_cast<int>(kvxPropInt(p, "lines")));
    // An empty value clears the stored text, which means the default colour here and at later
    // layouts.
    if (auto c = kvxPropText(p, "backgroundcolor")) {
      strBackgroundColor_ = *c;
      if (!c->empty()) setBackgroundColor(kvxColorFromText(*c));
    }
    setText(kvxPropText(p, "text").value_or(""));
    if (auto c = kvxPropText(p, "textcolor")) {
      strTextColor_ = *c;
      if (!c->empty()) setTextColor(kvxColorFromText(*c));
    } else {
      setTextColor(kvxThemeTextColorLabel());
    }
    if (auto a = kvxPropText(p, "textalignment")) setTextAlignment(kvxAlignmentFromText(*a, false));
    if (p.contains("font")) setFont(kvxStandardFont(kvxPropDouble(p, "font")));
    if (p.contains("enabled")) setEnabled(kvxPropInt(p, "enabled") != 0);
    // Fitting the font to the width forces a single line, overriding a lines value read above.
    if (kvxPropInt(p, "adjustsfontsizetofitwidth") != 0) {
      setAdjustsFontSizeToFitWidth(true);
      setNumberOfLines(1);
    }
    // Read before the default frame is built, so it sets that frame's height; it also stays for
    // later calls.
    if (p.contains("height")) fCellHeight_ = static_cast<float>(kvxPropDouble(p, "height"));
  }
  cg::Rect def(5, kvxIsTablet() ? 2 : 7, 90, fCellHeight_);
  setFrame(kvxRectFromText(rect, def, fCellWidth_));
  setNeedsLayout();
}

// A colour set directly on the label lasts until the next layout; a lasting one has to come
// through the property string.
void kvxUILabel::layoutSubviews() {
  ui::Label::layoutSubviews();
  setBackgroundColor(strBackgroundColor_.empty() ? cg::Color::clear() : kvxColorFromText(strBackgroundColor_));
  setTextColor(strTextColor_.empty() ? kvxThemeTextColorLabel() : kvxColorFromText(strTextColor_));
}

void kvxUILabel::drawTextInRect(const cg::Rect& rect) {
  cg::Rect r(rect.origin.x + insets_.left, rect.origin.y + insets_.top,
             rect.size.width - insets_.left - insets_.right, rect.size.height - insets_.top - insets_.bottom);
  ui::Label::drawTextInRect(r);
}
