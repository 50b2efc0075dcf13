/*
 * Builds two labels with a separator image between them and keeps one flag, on_, from which
 * setTextColor restyles both labels. initWithFrame creates the parts through InitFrame, and
 * layoutSubviews places them again from the current bounds. A tap goes through touchesEnded to
 * setOn, which restyles and then sends the value-changed event. InitFrame and layoutSubviews use
 * the same frame sums, so a change to one must be made in the other.
 */
#include "kvxUISegment.h"

#include "foundation/Text.h"
#include "kvxUIBaseViewDelegate.h"

namespace {
// The separator has no field of its own: it is found by this tag. A separator added without it
// would be missed by layout and added a second time.
constexpr int64_t kSeparatorTag = 4660;
const char* kSeparatorImage = "kvxTitleSepLine";
}  // namespace

kvxUISegment::kvxUISegment() : ui::Control(cg::Rect()) {}

std::shared_ptr<kvxUISegment> kvxUISegment::initWithFrame(const cg::Rect& frame) {
  auto s = std::make_shared<kvxUISegment>();
  s->setFrame(frame);
  s->InitFrame(s->bounds());
  // InitFrame has already styled the labels with the fallback colours, so the colours set here
  // need a second setTextColor to show.
  s->textColor = cg::Color::white();
  s->sliderTextColor = cg::Color::white();
  s->setTextColor();
  return s;
}

// Can be called again: the null and tag checks keep existing parts, which then keep their frames
// until layoutSubviews moves them. With a width of 120 and a gap of 4, the left label covers 0 to
// 60, the separator starts at 62 and the right label starts at 68 with a width of 56.
void kvxUISegment::InitFrame(const cg::Rect& rect) {
  double h = rect.size.width / 2;
  if (!lblOn) {
    lblOn = std::make_shared<ui::Label>(cg::Rect(rect.origin.x, rect.origin.y, h, rect.size.height));
    lblOn->setBackgroundColor(cg::Color::clear());
    lblOn->setTextAlignment(cg::TextAlignment::Right);
    lblOn->setAdjustsFontSizeToFitWidth(true);
    lblOn->setText(onText);
    // The labels take no touches themselves, so a tap lands on the control and reaches
    // touchesEnded.
    lblOn->setUserInteractionEnabled(false);
    addSubview(lblOn);
  }
  auto img = kvxNamedImage(kSeparatorImage);
  if (img && img->size().width > 0 && !viewWithTag(kSeparatorTag)) {
    auto sep = std::make_shared<ui::ImageView>(img);
    sep->setTag(kSeparatorTag);
    sep->setFrame(cg::Rect(rect.origin.x + h + 2, rect.origin.y + (rect.size.height - img->size().height) / 2,
                           img->size().width, img->size().height));
    addSubview(sep);
  }
  if (!lblOff) {
    lblOff = std::make_shared<ui::Label>(
        cg::Rect(rect.origin.x + h + 2 * fLineSepWidth, rect.origin.y, h - fLineSepWidth, rect.size.height));
    lblOff->setBackgroundColor(cg::Color::clear());
    lblOff->setTextAlignment(cg::TextAlignment::Left);
    lblOff->setAdjustsFontSizeToFitWidth(true);
    lblOff->setText(offText);
    lblOff->setUserInteractionEnabled(false);
    addSubview(lblOff);
  }
  if (ui::View* sep = viewWithTag(kSeparatorTag)) bringSubviewToFront(sep);
  setTextColor();
}

void kvxUISegment::layoutSubviews() {
  if (backgroundColor() != cg::Color::clear()) setBackgroundColor(cg::Color::clear());
  cg::Rect b = bounds();
  double h = b.size.width / 2, g = fLineSepWidth;
  if (lblOn) lblOn->setFrame(cg::Rect(b.origin.x, b.origin.y, h, b.size.height));
  ui::View* sep = viewWithTag(kSeparatorTag);
  auto img = kvxNamedImage(kSeparatorImage);
  if (sep && img && img->size().width > 0)
    sep->setFrame(cg::Rect(b.origin.x + h + 2, b.origin.y + (b.size.height - img->size().height) / 2,
                           img->size().width, img->size().height));
  if (lblOff) lblOff->setFrame(cg::Rect(b.origin.x + h + 2 * g, b.origin.y, h - g, b.size.height));
  // Only when needed: reordering asks for another layout pass.
  if (sep && subviews().back().get() != sep) bringSubviewToFront(sep);
  setTextColor();
}

void kvxUISegment::setTextColor() {
  if (!lblOn || !lblOff) return;
  // On means the right side, so the chosen label is lblOff when on_ is true. Swapping these two
  // lines would highlight the side that was not tapped.
  ui::Label* chosen = on_ ? lblOff.get() : lblOn.get();
  ui::Label* other = on_ ? lblOn.get() : lblOff.get();
  chosen->setTextColor(textColor.value_or(cg::Color::white()));
  // A size below 1 means unset: 20 for the chosen side, 16 for the other.
  chosen->setFont(kvxStandardFont(static_cast<double>(nFontOn_ < 1 ? 20 : nFontOn_)));
  if (clBackOn) chosen->setBackgroundColor(*clBackOn);
  other->setTextColor(sliderTextColor.value_or(cg::Color::white(0.67)));
  other->setFont(kvxStandardFont(static_cast<double>(nFontOff_ < 1 ? 16 : nFontOff_)));
  if (clBackOff) other->setBackgroundColor(*clBackOff);
}

// Sends the event even when the value is unchanged; touchesEnded does its own comparison, so a tap
// on the chosen side stays silent. The second argument has no effect.
void kvxUISegment::setOn(bool on, bool) {
  on_ = on;
  setTextColor();
  sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void kvxUISegment::touchesEnded(const ui::TouchSet& t, const ui::Event&) {
  if (t.empty() || !lblOn || !lblOff) return;
  // The point is taken in this view's coordinates because the label frames are in them too. A tap
  // in the gap between the labels leaves want empty and changes nothing.
  cg::Point p = t.front()->locationInView(this);
  std::optional<bool> want;
  if (lblOn->frame().contains(p)) want = false;
  else if (lblOff->frame().contains(p)) want = true;
  if (want && *want != on_) setOn(*want);
}

void kvxUISegment::setMiddleSeperator(cg::ImagePtr image) {
  if (!image) image = kvxNamedImage(kSeparatorImage);
  if (!image || image->size().width <= 0 || !lblOn) return;
  cg::Size sz = image->size();
  double lh = lblOn->font().lineHeight();
  // The separator is at least as tall as a line of the left label; a taller image keeps its
  // height.
  if (sz.height < lh) sz.height = lh;
  cg::Rect lf = lblOn->frame();
  cg::Rect f(lf.origin.x + lf.size.width + fLineSepWidth, lf.origin.y + (lf.size.height - sz.height) / 2, sz.width,
             sz.height);
  auto* sep = dynamic_cast<ui::ImageView*>(viewWithTag(kSeparatorTag));
  if (!sep) {
    auto nv = std::make_shared<ui::ImageView>(image);
    nv->setTag(kSeparatorTag);
    addSubview(nv);
    sep = nv.get();
  }
  sep->setImage(image);
  sep->setFrame(f);
  bringSubviewToFront(sep);
}

void kvxUISegment::setSegmentProperties(const std::optional<ns::Dictionary>& props) {
  if (!props || !lblOn || !lblOff) return;
  if (props->get("titlealigment").intValue() == 1) {
    lblOn->setTextAlignment(cg::TextAlignment::Center);
    lblOff->setTextAlignment(cg::TextAlignment::Center);
  }
  // Each label grows by the gap so that the two meet: with the numbers above, the left one ends at
  // 64 and the right one starts there. The gap is zeroed afterwards, or the next layout would
  // bring it back; a second call then widens nothing.
  double g = fLineSepWidth;
  cg::Rect a = lblOn->frame();
  a.size.width += g;
  lblOn->setFrame(a);
  cg::Rect b = lblOff->frame();
  b.origin.x -= g;
  b.size.width += g;
  lblOff->setFrame(b);
  if (ui::View* sep = viewWithTag(kSeparatorTag)) {
    cg::Rect s = sep->frame();
    sep->setFrame(cg::Rect(s.origin.x, 0, s.size.width, bounds().size.height));
  }
  fLineSepWidth = 0;
  if (auto t = props->get("titlefontoff").stringValue(); !t.empty()) nFontOff_ = ns::textIntegerValue(t);
  if (auto t = props->get("titlefonton").stringValue(); !t.empty()) nFontOn_ = ns::textIntegerValue(t);
  if (auto t = props->get("titlebackoff").stringValue(); !t.empty()) clBackOff = kvxColorFromText(t);
  if (auto t = props->get("titlebackon").stringValue(); !t.empty()) clBackOn = kvxColorFromText(t);
  setTextColor();
}
