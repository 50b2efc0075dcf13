/*
 * Turns touches into control events and draws the stock controls and simple display views. Touches
 * enter through the four touch handlers of the base control, which keep the tracking and highlight
 * state, call the tracking hooks that subclasses override, and send event masks to the registered
 * actions. The hook for a release runs before the touch-up event, so a switch or slider reports
 * its new value first. Setters typically store state and ask for a redraw, and drawRect paints
 * later into the current graphics context. Labels keep measured layouts between calls, and buttons
 * leave title and picture to a label and an image view made on demand.
 */
#include "Controls.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Window.h"
#include "dispatch/Queue.h"
#include "graphics/Context.h"

namespace ui {

using cg::Color;
using cg::Point;
using cg::Rect;
using cg::Size;

namespace {
cg::Context* cur() { return cg::currentContext(); }
// Touches that stray this far from a control still count as inside.
constexpr double kTrackingSlop = 70;
}  // namespace

// --- control ---------------------------------------------------------------------

void Control::addTarget(const void* target, Action action, unsigned events) {
  // An empty std::function would throw when called, and a zero mask could match no event, so
  // neither is stored.
  if (!action || events == 0) return;
  targets_.push_back({target, std::move(action), events});
}

// A null target matches every registration. Only the given event bits are cleared, so an action
// registered for touch-down and value-changed stays registered for value-changed when touch-down
// is removed. Entries left with no bits are then erased.
void Control::removeTarget(const void* target, unsigned events) {
  for (auto& t : targets_)
    if (!target || t.target == target) t.events &= ~events;
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](auto& t) { return t.events == 0; }),
                 targets_.end());
}

void Control::sendActionsForControlEvents(unsigned events, const Event* e) {
  // An action may drop the last outside reference to this control. Holding one here keeps the
  // object alive until the loop ends; the pointer is empty if no shared_ptr owns the control.
  auto keep = weak_from_this().lock();
  // The loop runs over a copy because an action may add or remove targets, which would invalidate
  // iterators into targets_. A target removed by an earlier action in the same pass is therefore
  // still called once.
  auto ts = targets_;
  for (auto& t : ts)
    if (t.events & events) t.action(*this, e);
}

// Counts registrations, not distinct targets: the same target added twice for an event counts as
// two.
size_t Control::targetCount(unsigned events) const {
  return static_cast<size_t>(std::count_if(targets_.begin(), targets_.end(), [&](auto& t) { return t.events & events; }));
}

void Control::setEnabled(bool e) {
  enabled_ = e;
  setNeedsDisplay();
}
void Control::setSelected(bool s) {
  selected_ = s;
  setNeedsDisplay();
}
void Control::setHighlighted(bool h) {
  highlighted_ = h;
  setNeedsDisplay();
}
// Builds the bit mask that Button uses as a key for its per-state tables. A control that is both
// selected and highlighted yields both bits together.
unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

View* Control::hitTest(Point p, const Event* e) {
  // Returning null here skips the base search altogether, so the subviews of a disabled control
  // cannot be hit through it either.
  if (!enabled_) return nullptr;
  return View::hitTest(p, e);
}

bool Control::beginTracking(Touch&, const Event&) { return true; }
bool Control::continueTracking(Touch&, const Event&) { return true; }
void Control::endTracking(Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {}

void Control::touchesBegan(const TouchSet& ts, const Event& e) {
  if (!enabled_ || ts.empty()) return;
  // Tracking follows the first touch of the set; the others are ignored.
  Touch& t = *ts.front();
  touchInside_ = true;
  // The result decides whether the later continue, end and cancel hooks run. Touch events are sent
  // to the targets whatever it returns.
  tracking_ = beginTracking(t, e);
  setHighlighted(true);
  unsigned ev = ControlEventTouchDown;
  // Both bits go out in one send, so an action registered for both runs once for a second tap, not
  // twice.
  if (t.tapCount > 1) ev |= ControlEventTouchDownRepeat;
  sendActionsForControlEvents(ev, &e);
}

void Control::touchesMoved(const TouchSet& ts, const Event& e) {
  if (!enabled_ || ts.empty()) return;
  Touch& t = *ts.front();
  // A negative inset enlarges the rectangle. A control 100 wide with bounds from 0 accepts x from
  // -70 to about 170.
  bool inside = bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(t.locationInView(this));
  bool was = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  // Once the hook returns false it is not asked again during this touch, and the end and cancel
  // hooks are skipped too.
  if (tracking_) tracking_ = continueTracking(t, e);
  unsigned ev = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
  // Enter and exit are sent on the move that crosses the enlarged edge, joined with the plain drag
  // bit. Going from inside to outside sends drag-outside and drag-exit together; the next move
  // outside sends drag-outside alone.
  if (inside != was) ev |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
  sendActionsForControlEvents(ev, &e);
}

void Control::touchesEnded(const TouchSet& ts, const Event& e) {
  // The enabled flag is not tested here, so that a control disabled in mid-touch still ends its
  // tracking and loses its highlight. The flag is tested further down, where it holds back the
  // touch-up event.
  if (ts.empty()) return;
  Touch& t = *ts.front();
  bool inside = bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(t.locationInView(this));
  touchInside_ = inside;
  // The hook runs before the touch-up event is sent, so actions for touch-up already see the value
  // that the hook settled.
  if (tracking_) endTracking(&t, &e);
  tracking_ = false;
  setHighlighted(false);
  if (enabled_) sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, &e);
}

void Control::touchesCancelled(const TouchSet&, const Event& e) {
  // The hook is called before the flag is cleared, and the state is reset before the event is
  // sent, so an action for the cancel sees a control that is no longer highlighted.
  if (tracking_) cancelTracking(&e);
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchCancel, &e);
}

// --- label -----------------------------------------------------------------------

Label::Label(const Rect& frame) : View(frame) {
  // Touches pass a label by unless a user of it turns interaction on.
  setUserInteractionEnabled(false);
  setOpaque(false);
  setContentMode(ContentMode::Redraw);
}

// The test on attributed_ matters when the new plain text equals the characters of the attributed
// text: the attributes must still be dropped and the text laid out again.
void Label::setText(const std::string& t) {
  // The same text again (a row configured anew) lays out and draws nothing new.
  if (t == text_ && !attributed_) return;
  text_ = t;
  attributed_.reset();
  textLayoutChanged();
}
void Label::setAttributedText(std::optional<cg::AttributedString> a) {
  attributed_ = std::move(a);
  // text_ mirrors the characters of the attributed text, so the emptiness checks in measuring and
  // drawing work for both kinds. Clearing the attributed text also leaves the plain text empty.
  text_ = attributed_ ? attributed_->string() : std::string();
  textLayoutChanged();
}
void Label::setFont(const cg::Font& f) {
  font_ = f;
  textLayoutChanged();
}
void Label::setTextColor(const Color& c) {
  // A colour is handed over when the layout is drawn and is no part of it, so a change needs a
  // redraw but leaves the kept layouts valid.
  if (c == textColor_) return;
  textColor_ = c;
  setNeedsDisplay();
}
void Label::setHighlighted(bool h) {
  if (h == highlighted_) return;
  highlighted_ = h;
  setNeedsDisplay();
}
void Label::setEnabled(bool e) {
  enabled_ = e;
  setNeedsDisplay();
}
void Label::setTextAlignment(cg::TextAlignment a) {
  alignment_ = a;
  textLayoutChanged();
}
void Label::setNumberOfLines(int n) {
  // Negative counts become 0 before they reach the layout.
  lines_ = std::max(0, n);
  textLayoutChanged();
}
void Label::setLineBreakMode(cg::LineBreakMode m) {
  mode_ = m;
  textLayoutChanged();
}
void Label::setAdjustsFontSizeToFitWidth(bool a) {
  adjusts_ = a;
  textLayoutChanged();
}
void Label::setMinimumScaleFactor(double s) {
  // The factor is held within 0 to 1. Zero means that no factor is set, and fit then looks at the
  // minimum font size instead.
  minScale_ = std::clamp(s, 0.0, 1.0);
  textLayoutChanged();
}
void Label::setMinimumFontSize(double s) {
  minFontSize_ = std::max(0.0, s);
  textLayoutChanged();
}
void Label::setShadowColor(std::optional<Color> c) {
  shadowColor_ = std::move(c);
  setNeedsDisplay();
}
void Label::setShadowOffset(Size s) {
  shadowOffset_ = s;
  setNeedsDisplay();
}

// Any setter whose value feeds makeLayout or fit must end here. Without it the kept layouts and
// the kept fit would go on describing the old text, since their keys hold sizes and not the text
// or its settings.
void Label::textLayoutChanged() {
  for (auto& k : kept_) k = KeptLayout{};
  keptFit_.reset();
  setNeedsDisplay();
}

// Keeps the two latest layouts, found by exact equality of font size, width and height. Two slots
// let a measuring pass without a height and a drawing pass in the real box alternate without
// laying out again. The reference is good until later misses or textLayoutChanged push the layout
// out, so callers should use it at once and not store it.
cg::TextLayout& Label::layoutFor(double fontSize, double width, double height) const {
  for (auto& k : kept_)
    if (k.layout && k.fontSize == fontSize && k.width == width && k.height == height) return *k.layout;
  // The older of the two goes.
  kept_[1] = std::move(kept_[0]);
  // The newest layout takes slot 0, which the move above has just emptied into slot 1.
  kept_[0] = KeptLayout{fontSize, width, height, makeLayout(font_.withSize(fontSize), width, height)};
  return *kept_[0].layout;
}

std::shared_ptr<cg::TextLayout> Label::makeLayout(const cg::Font& f, double width, double height) const {
  std::unique_ptr<cg::TextLayout> l;
  if (attributed_) {
    // Works on a copy, so the paragraph style changed below does not alter the text the caller
    // set.
    cg::AttributedString a = *attributed_;
    // The label's own settings frame the attributed text.
    auto p = a.paragraphStyle();
    // An alignment set in the text itself wins; the label's alignment fills in where the text
    // leaves it natural.
    if (p.alignment == cg::TextAlignment::Natural) p.alignment = alignment_;
    a.setParagraphStyle(p);
    l = std::make_unique<cg::TextLayout>(a, f);
  } else {
    // Labels of the same text, font and box (a screen made again) share one layout.
    return cg::sharedTextLayout(text_, f, width, height, lines_, mode_, alignment_);
  }
  l->setWidth(width);
  // A height of 0 stands for no height limit, which is what sizeThatFits passes to learn the full
  // height.
  if (height > 0) l->setHeight(height);
  l->setMaxLines(lines_);
  l->setLineBreakMode(mode_);
  return l;
}

// Finds the font size, text size, line count and truncation for a box. The accessors and the
// drawing all go through it, so what they report agrees with what is drawn.
Label::Fit Label::fit(const Rect& b) const {
  // For empty text the answer is the unshrunk font size with a zero size and no lines.
  Fit r{font_.pointSize(), {0, 0}, 0, false};
  if (text_.empty()) return r;
  // The kept result depends on the size of the box alone, so moving the label does not measure
  // again.
  if (keptFit_ && keptFit_->first == b.size) return keptFit_->second;
  double size = font_.pointSize();
  // Shrinking applies to labels of exactly one line, and needs a width to shrink to.
  if (adjusts_ && lines_ == 1 && b.width() > 0) {
    // The scale factor takes precedence over the minimum size, and 4 points is the floor when
    // neither is set. A 17 point font with a factor of 0.5 may go down to 8.5.
    double minimum = minScale_ > 0 ? size * minScale_ : (minFontSize_ > 0 ? minFontSize_ : 4);
    double w = attributed_ ? cg::boundingSize(*attributed_, font_, {0, 0}).width : cg::sizeWithFont(text_, font_).width;
    if (w > b.width()) {
      if (attributed_) {
        // Scales by the ratio of widths and rounds down to half a point, so that rounding does not
        // widen the text again. At 17 points, text 200 wide in a box of 150 gives 12.75, which
        // becomes 12.5.
        size = std::max(minimum, std::floor(size * b.width() / w * 2) / 2);
      } else {
        size = cg::shrinkFontSizeToFit(text_, font_, b.width(), minimum);
      }
    }
  }
  // Laid out at the final size and in the real box, because line count and truncation depend on
  // both.
  cg::TextLayout& l = layoutFor(size, b.width(), b.height());
  r.fontSize = size;
  r.size = l.size();
  r.lines = l.lineCount();
  r.truncated = l.isTruncated();
  keptFit_.emplace(b.size, r);
  return r;
}

double Label::actualFontSize() const { return fit(bounds()).fontSize; }
Size Label::textSize() const { return fit(bounds()).size; }
int Label::displayedLineCount() const { return fit(bounds()).lines; }
bool Label::isTruncated() const { return fit(bounds()).truncated; }

// Places the measured text in the box, clipped to its size and centred vertically. Text 60 wide in
// a box of 100 starts 20 in when centred and 40 in when right aligned. Other alignments start at
// the left edge.
Rect Label::textRectForBounds(const Rect& b, int) const {
  Fit f = fit(b);
  double w = std::min(f.size.width, b.width());
  double x = b.x();
  cg::TextAlignment a = alignment_;
  if (a == cg::TextAlignment::Center) x += (b.width() - w) / 2;
  if (a == cg::TextAlignment::Right) x += b.width() - w;
  return Rect(x, b.y() + std::max(0.0, (b.height() - f.size.height) / 2), w, std::min(f.size.height, b.height()));
}

void Label::drawTextInRect(const Rect& r) {
  cg::Context* c = cur();
  if (!c || text_.empty()) return;
  // fit leaves the layout for this box among the kept ones, so the layoutFor call below usually
  // finds it instead of making it again.
  Fit f = fit(r);
  cg::Font font = font_.withSize(f.fontSize);
  cg::TextLayout& l = layoutFor(f.fontSize, r.width(), r.height());
  double y = r.y() + (r.height() - f.size.height) / 2;
  if (f.size.height > r.height()) y = r.y();
  // A shrunk single line keeps the baseline of the original font when asked to.
  if (f.fontSize != font_.pointSize() && baselineAdjustment == BaselineAdjustment::AlignBaselines && lines_ == 1) {
    double full = font_.lineHeight();
    // Centres a line of the full-size font, then lowers the smaller one by the difference in
    // ascent. In a box 40 high with a line height of 20 and ascents of 16 and 12, y is 10 + 4 =
    // 14, and the baseline lies at 14 + 12 = 26, just where the full-size text has it at 10 + 16.
    y = r.y() + (r.height() - full) / 2 + (font_.ascender() - font.ascender());
  }
  Color color = highlighted_ && highlightedTextColor ? *highlightedTextColor : textColor_;
  if (!enabled_) color = color.withAlpha(color.a * 0.5);
  // The shadow goes first so that the text covers it. Both use the same layout, shifted by the
  // offset.
  if (shadowColor_) l.draw(*c, {r.x() + shadowOffset_.width, y + shadowOffset_.height}, *shadowColor_);
  l.draw(*c, {r.x(), y}, color);
}

void Label::drawRect(const Rect&) { drawTextInRect(bounds()); }

// Subclasses may draw more than the text, or draw it differently: drawn once and moved.
bool Label::drawsWhereShown() const { return typeid(*this) == typeid(Label); }

// Measures at the original font size, without shrinking, so a label sized by this needs no
// shrinking.
Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  double w = size.width > 0 ? size.width : 0;
  // A single line does not wrap, so the offered width is dropped and the natural width is
  // reported, even if it is wider than the offer.
  if (lines_ == 1) w = 0;
  Size s = layoutFor(font_.pointSize(), w, 0).size();
  // Rounded up because a frame cut to 41 for text 41.2 wide would be too narrow; this gives 42.
  return {std::ceil(s.width), std::ceil(s.height)};
}

// --- image view ------------------------------------------------------------------

ImageView::ImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  // This runs the override below, which also sets the layer's gravity to match.
  setContentMode(ContentMode::ScaleToFill);
}

// Takes its frame from the image size, or an empty one for a null image. The image is read for the
// frame first and moved from afterwards in the body.
ImageView::ImageView(cg::ImagePtr image) : ImageView(Rect(cg::Point{0, 0}, image ? image->size() : Size{})) {
  setImage(std::move(image));
}

void ImageView::setImage(cg::ImagePtr img) {
  image_ = std::move(img);
  refresh();
}
void ImageView::setHighlightedImage(cg::ImagePtr img) {
  highlightedImage_ = std::move(img);
  refresh();
}
void ImageView::setHighlighted(bool h) {
  highlighted_ = h;
  refresh();
}

// The layer places the picture, so the view's mode has to be turned into a gravity. Modes without
// a case of their own, ScaleToFill among them, keep Resize.
void ImageView::setContentMode(ContentMode m) {
  View::setContentMode(m);
  ContentsGravity g = ContentsGravity::Resize;
  switch (m) {
    case ContentMode::ScaleAspectFit: g = ContentsGravity::ResizeAspect; break;
    case ContentMode::ScaleAspectFill: g = ContentsGravity::ResizeAspectFill; break;
    case ContentMode::Center: g = ContentsGravity::Center; break;
    case ContentMode::Top: g = ContentsGravity::Top; break;
    case ContentMode::Bottom: g = ContentsGravity::Bottom; break;
    case ContentMode::Left: g = ContentsGravity::Left; break;
    case ContentMode::Right: g = ContentsGravity::Right; break;
    case ContentMode::TopLeft: g = ContentsGravity::TopLeft; break;
    case ContentMode::TopRight: g = ContentsGravity::TopRight; break;
    case ContentMode::BottomLeft: g = ContentsGravity::BottomLeft; break;
    case ContentMode::BottomRight: g = ContentsGravity::BottomRight; break;
    default: break;
  }
  layer()->setContentsGravity(g);
}

// Picks the picture in order of precedence: the running animation, the highlighted image, the
// first frame of an image that has frames, then the image itself. The remainder keeps the index
// valid if animationImages was shortened while animating, and the empty test before it prevents a
// division by zero.
cg::ImagePtr ImageView::displayedImage() const {
  if (animating_ && !animationImages.empty()) return animationImages[frame_ % animationImages.size()];
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  if (image_ && !image_->frames().empty()) return image_->frames().front();
  return image_;
}

void ImageView::refresh() {
  auto img = displayedImage();
  // Stretchable images are drawn (their caps need the drawing path), others are contents.
  if (img && img->isResizable()) {
    // The layer's picture is taken away first, since drawRect now supplies the display.
    layer()->setContents(nullptr);
    setNeedsDisplay();
  } else {
    layer()->setContents(img);
  }
}

void ImageView::drawRect(const Rect&) {
  auto img = displayedImage();
  // Plain images are already the layer's contents, so nothing is drawn for them here.
  if (img && img->isResizable() && cur()) cur()->drawImage(*img, bounds());
}

void ImageView::startAnimating() {
  std::vector<cg::ImagePtr> frames = animationImages;
  if (frames.empty() && image_ && !image_->frames().empty()) {
    // With no list given, the frames of the image itself are used. They are stored in the member
    // because displayedImage and the timer read it there.
    animationImages = image_->frames();
    if (animationDuration <= 0) animationDuration = image_->duration();
    frames = animationImages;
  }
  if (frames.empty()) return;
  animating_ = true;
  frame_ = 0;
  cycles_ = 0;
  // The duration covers one full cycle: 10 frames in 0.5 seconds change every 0.05 seconds.
  // Without a duration a frame lasts 1/30 second.
  double per = animationDuration > 0 ? animationDuration / frames.size() : 1.0 / 30;
  // The timer belongs to the view, so a strong reference in its handler would keep the view alive
  // for good. The view must be owned by a shared_ptr, or the handler finds nothing and the frames
  // stand still.
  std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(weak_from_this().lock());
  timer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(per), gcd::seconds(per), [weak] {
    auto self = weak.lock();
    // A tick that arrives after the view is gone or the animation has stopped does nothing.
    if (!self || !self->animating_) return;
    self->frame_++;
    if (self->frame_ >= self->animationImages.size()) {
      self->frame_ = 0;
      // A count of 0 or less repeats without end, and the cycles are then not counted. With 3
      // frames and a count of 2, the sixth tick completes the second cycle and stops.
      if (self->animationRepeatCount > 0 && ++self->cycles_ >= self->animationRepeatCount) {
        self->stopAnimating();
        return;
      }
    }
    self->refresh();
  });
  refresh();
}

void ImageView::stopAnimating() {
  // The flag must be cleared before refresh, which would otherwise choose an animation frame again
  // instead of the still image.
  animating_ = false;
  timer_.cancel();
  refresh();
}

// Ignores the offered size and reports that of the picture now shown, which can change with the
// highlight.
Size ImageView::sizeThatFits(Size) const {
  auto img = displayedImage();
  return img ? img->size() : Size{0, 0};
}

// --- button ----------------------------------------------------------------------

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
  setOpaque(false);
  if (type == ButtonType::System) setTitleColor(Color(0, 0.478, 1), ControlStateNormal);
}

template <class T>
const T* Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  // An exact entry for the combined state wins over its parts. With entries for normal and
  // highlighted, the state disabled plus highlighted gives the highlighted one. The pointer leads
  // into the map, so it is to be read before that entry is erased.
  auto it = m.find(state);
  if (it != m.end()) return &it->second;
  // Combined states fall back to their strongest part, then to normal.
  for (unsigned part : {unsigned(ControlStateDisabled), unsigned(ControlStateSelected), unsigned(ControlStateHighlighted)}) {
    if (state & part) {
      auto p = m.find(part);
      if (p != m.end()) return &p->second;
    }
  }
  auto n = m.find(ControlStateNormal);
  return n == m.end() ? nullptr : &n->second;
}

// An empty optional erases the entry, which lets the state fall back through lookup. An empty
// string is stored as a title of its own and hides the fallback.
void Button::setTitle(std::optional<std::string> t, unsigned s) {
  if (t)
    titles_[s] = *t;
  else
    titles_.erase(s);
  refresh();
}
std::optional<std::string> Button::titleForState(unsigned s) const {
  auto p = lookup(titles_, s);
  return p ? std::optional<std::string>(*p) : std::nullopt;
}
std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }
void Button::setTitleColor(std::optional<Color> c, unsigned s) {
  if (c)
    titleColors_[s] = *c;
  else
    titleColors_.erase(s);
  refresh();
}
std::optional<Color> Button::titleColorForState(unsigned s) const {
  auto p = lookup(titleColors_, s);
  return p ? std::optional<Color>(*p) : std::nullopt;
}
// Where neither the state nor normal has a colour, the title is white.
Color Button::currentTitleColor() const { return titleColorForState(state()).value_or(Color::white()); }
void Button::setTitleShadowColor(std::optional<Color> c, unsigned s) {
  if (c)
    shadowColors_[s] = *c;
  else
    shadowColors_.erase(s);
  refresh();
}
void Button::setAttributedTitle(std::optional<cg::AttributedString> t, unsigned s) {
  if (t)
    attributed_[s] = *t;
  else
    attributed_.erase(s);
  refresh();
}
void Button::setImage(cg::ImagePtr img, unsigned s) {
  if (img)
    images_[s] = img;
  else
    images_.erase(s);
  refresh();
}
cg::ImagePtr Button::imageForState(unsigned s) const {
  auto p = lookup(images_, s);
  return p ? *p : nullptr;
}
cg::ImagePtr Button::currentImage() const { return imageForState(state()); }
void Button::setBackgroundImage(cg::ImagePtr img, unsigned s) {
  if (img)
    backgrounds_[s] = img;
  else
    backgrounds_.erase(s);
  refresh();
}
cg::ImagePtr Button::backgroundImageForState(unsigned s) const {
  auto p = lookup(backgrounds_, s);
  return p ? *p : nullptr;
}
cg::ImagePtr Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

// Makes the label on first use, so a button without a title has no label until somebody asks for
// it.
Label* Button::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(cg::Font::systemFont(type_ == ButtonType::Custom ? 15 : 15));
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    addSubview(titleLabel_);
    // titleLabel_ is set by now, so refresh fills the label in and does not come back here to make
    // another.
    refresh();
  }
  return titleLabel_.get();
}

ImageView* Button::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::Center);
    // Inserted at the bottom of the subviews, so that the title lies over the picture whichever of
    // the two is made first.
    insertSubview(imageView_, 0);
    refresh();
  }
  return imageView_.get();
}

// The title, colours and pictures depend on the state, so each of the three state setters must
// refresh after the base class has stored the flag.
void Button::setEnabled(bool e) {
  Control::setEnabled(e);
  refresh();
}
void Button::setSelected(bool s) {
  Control::setSelected(s);
  refresh();
}
void Button::setHighlighted(bool h) {
  Control::setHighlighted(h);
  refresh();
}

// Brings the subviews up to date with the state. The setters of this class end here, so it must
// bear being called repeatedly with nothing changed.
void Button::refresh() {
  unsigned s = state();
  if (titleLabel_ || !titles_.empty() || !attributed_.empty()) {
    if (!titleLabel_) {
      // Making the label calls refresh again, and that nested call does the whole job, the picture
      // included. Going on after it would repeat the work.
      titleLabel();
      return;
    }
    // An attributed title found for the state, directly or by fallback, takes precedence over a
    // plain one.
    if (auto a = lookup(attributed_, s))
      titleLabel_->setAttributedText(*a);
    else
      titleLabel_->setText(titleForState(s).value_or(""));
    titleLabel_->setTextColor(currentTitleColor());
    if (auto sc = lookup(shadowColors_, s)) titleLabel_->setShadowColor(*sc);
  }
  if (imageView_ || !images_.empty()) {
    if (!imageView_) {
      imageView();
      return;
    }
    imageView_->setImage(currentImage());
    imageView_->setAlpha(!isEnabled() && adjustsImageWhenDisabled ? 0.5 : 1);
  }
  // A new title or picture changes the widths that both rectangles are computed from.
  setNeedsLayout();
  // Its own drawing (the background picture, the highlight's shade) again only when that
  // changed: a row configured anew with the same titles draws nothing new.
  auto bg = currentBackgroundImage();
  // The shade condition must stay the same as the one in drawRect. If the two differ, a change of
  // shade may not bring about a redraw.
  const Drawn now{bg, isHighlighted() && (bg || type_ == ButtonType::System) && adjustsImageWhenHighlighted};
  if (drawn_ != now) {
    drawn_ = now;
    setNeedsDisplay();
  }
}

// Picture and title are placed side by side as one group. In a content 200 wide, a picture of 20
// and a title of 60 make 80, so the picture starts at 60 and titleRectForContentRect starts the
// title at 80.
Rect Button::imageRectForContentRect(const Rect& content) const {
  auto img = currentImage();
  // Without a picture the result is an empty rectangle in the middle of the content.
  if (!img) return Rect(content.midX(), content.midY(), 0, 0);
  Size is = img->size();
  Size ts{0, 0};
  std::string t = currentTitle();
  if (titleLabel_ && !t.empty()) ts = titleLabel_->sizeThatFits({0, 0});
  double total = is.width + ts.width;
  double x = content.x() + (content.width() - total) / 2;
  if (contentHorizontalAlignment == ContentHorizontalAlignment::Left) x = content.x();
  if (contentHorizontalAlignment == ContentHorizontalAlignment::Right) x = content.maxX() - total;
  Rect r(x, content.y() + (content.height() - is.height) / 2, is.width, is.height);
  return cg::insetRect(r, imageEdgeInsets);
}

Rect Button::titleRectForContentRect(const Rect& full) const {
  std::string t = currentTitle();
  if (!titleLabel_ || t.empty()) return Rect(full.midX(), full.midY(), 0, 0);
  // The side insets narrow the room the title is placed in (a title that fits stays whole);
  // the top and bottom ones move the placed title.
  Rect content(full.x() + titleEdgeInsets.left, full.y(),
               std::max(0.0, full.width() - titleEdgeInsets.left - titleEdgeInsets.right), full.height());
  Size ts = titleLabel_->sizeThatFits({0, 0});
  auto img = currentImage();
  double iw = img ? img->size().width : 0;
  // Limited to the room there is, so that a long title does not push the group past the left edge.
  // With a content of 100, a picture of 20 and a title of 120, the total is 100, the title starts
  // at 20 and gets a width of 80.
  double total = std::min(content.width(), iw + ts.width);
  double x = content.x() + (content.width() - total) / 2 + iw;
  double w = std::max(0.0, std::min(ts.width, content.width() - iw));
  if (contentHorizontalAlignment == ContentHorizontalAlignment::Left) x = content.x() + iw;
  if (contentHorizontalAlignment == ContentHorizontalAlignment::Right) x = content.maxX() - w;
  // Fill gives the title all the room to the right of the picture, whatever its own width.
  if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill) {
    x = content.x() + iw;
    w = content.width() - iw;
  }
  double h = std::min(ts.height, content.height());
  double y = content.y() + (content.height() - h) / 2;
  if (contentVerticalAlignment == ContentVerticalAlignment::Top) y = content.y();
  if (contentVerticalAlignment == ContentVerticalAlignment::Bottom) y = content.maxY() - h;
  // The side insets are 0 here because they have already narrowed the content above; applying them
  // again would count them twice.
  return cg::insetRect(Rect(x, y, w, h), cg::EdgeInsets{titleEdgeInsets.top, 0, titleEdgeInsets.bottom, 0});
}

void Button::layoutSubviews() {
  // Both rectangles are computed from the same inset content, which keeps picture and title
  // aligned with each other.
  Rect content = cg::insetRect(bounds(), contentEdgeInsets);
  if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
  if (titleLabel_) titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::drawRect(const Rect&) {
  auto bg = currentBackgroundImage();
  cg::Context* c = cur();
  if (!c) return;
  bool drew = false;
  if (bg) {
    c->drawImage(*bg, bounds());
    drew = true;
  }
  // The shade is painted over the background picture, so it has to come second. A custom button
  // without a background gets none.
  if (isHighlighted() && (bg || type_ == ButtonType::System) && adjustsImageWhenHighlighted) {
    c->setFillColor(Color::black().withAlpha(0.2));
    c->fillRect(bounds());
    drew = true;
  }
  // Falls back to the base drawing when neither a picture nor a shade was painted.
  if (!drew) View::drawRect(bounds());
}

Size Button::sizeThatFits(Size) const {
  Size ts{0, 0};
  if (titleLabel_) ts = titleLabel_->sizeThatFits({0, 0});
  auto img = currentImage();
  Size is = img ? img->size() : Size{0, 0};
  auto bg = currentBackgroundImage();
  // Title and picture stand side by side, so their widths add up while the larger height counts.
  // With 60 and 20 wide and content insets of 10 on both sides, the width is 100.
  Size s{ts.width + is.width + contentEdgeInsets.left + contentEdgeInsets.right,
         std::max(ts.height, is.height) + contentEdgeInsets.top + contentEdgeInsets.bottom};
  // The background picture sets a least size, so the button is not made smaller than its picture.
  if (bg) {
    s.width = std::max(s.width, bg->size().width);
    s.height = std::max(s.height, bg->size().height);
  }
  return s;
}

// --- switch ----------------------------------------------------------------------

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, {51, 31})) { setOpaque(false); }

// Sends no event, so setting the switch from code stays silent; endTracking sends the value event
// for a user's change. The second argument has no effect here.
void Switch::setOn(bool on, bool) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::endTracking(Touch* t, const Event*) {
  // A release beyond the tracking margin leaves the switch as it was.
  if (!t || !bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(t->locationInView(this))) return;
  setOn(!on_, true);
  sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::drawRect(const Rect&) {
  cg::Context* c = cur();
  if (!c) return;
  Rect b = bounds();
  c->setFillColor(on_ ? onTintColor.value_or(Color(0.3, 0.85, 0.39)) : tintColorOff.value_or(Color::white(0.9)));
  c->addPath(cg::Path::roundedRect(b, b.height() / 2));
  c->fillPath();
  // The thumb leaves a margin of 2 on each side. At the fixed size of 51 by 31 it is 27 across and
  // starts at x = 2 when off and at 51 - 27 - 2 = 22 when on.
  double d = b.height() - 4;
  Rect thumb(on_ ? b.maxX() - d - 2 : b.x() + 2, b.y() + 2, d, d);
  c->setFillColor(thumbTintColor.value_or(Color::white()));
  c->fillEllipseInRect(thumb);
}

// --- slider ----------------------------------------------------------------------

Slider::Slider(const Rect& frame) : Control(frame) { setOpaque(false); }

void Slider::setValue(double v, bool) {
  // std::clamp requires min_ to be no greater than max_, which both limit setters see to before
  // they call this.
  value_ = std::clamp(v, min_, max_);
  setNeedsDisplay();
}
void Slider::setMinimumValue(double v) {
  min_ = v;
  // Raising the minimum above the maximum drags the maximum along, and the value is then clamped
  // anew. From 0 to 1 with a new minimum of 5, limits and value all become 5.
  if (max_ < min_) max_ = min_;
  setValue(value_);
}
void Slider::setMaximumValue(double v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

// Maps the touch to a value so that the centre of the thumb lies under the finger. At 228 wide the
// thumb centre can travel 200, so a touch at x = 114 gives 100 / 200, halfway between the limits.
void Slider::track(Touch& t) {
  Rect b = bounds();
  double thumb = 28;
  // At least 1, so that a slider no wider than its thumb does not divide by zero.
  double usable = std::max(1.0, b.width() - thumb);
  double x = std::clamp(t.locationInView(this).x - b.x() - thumb / 2, 0.0, usable);
  double old = value_;
  setValue(min_ + (max_ - min_) * x / usable);
  // Compared after clamping, so dragging on beyond an end sends no further events.
  if (value_ != old) {
    changedWhileTracking_ = true;
    if (continuous) sendActionsForControlEvents(ControlEventValueChanged);
  }
}

bool Slider::beginTracking(Touch& t, const Event&) {
  changedWhileTracking_ = false;
  // The value jumps to the point touched at once; the thumb need not be grabbed.
  track(t);
  return true;
}
bool Slider::continueTracking(Touch& t, const Event&) {
  track(t);
  return true;
}
void Slider::endTracking(Touch* t, const Event*) {
  if (t) track(*t);
  // A slider that is not continuous reports once on release, and just when some step of the drag
  // changed the value.
  if (!continuous && changedWhileTracking_) sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::drawRect(const Rect&) {
  cg::Context* c = cur();
  if (!c) return;
  Rect b = bounds();
  double thumb = 28;
  // Equal limits would give 0 / 0, so the thumb then rests at the left end.
  double frac = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  // The inverse of the mapping in track. The thumb size in both places must agree, or the thumb is
  // drawn away from the finger.
  double cx = b.x() + thumb / 2 + frac * (b.width() - thumb);
  double cy = b.midY();
  c->setFillColor(minimumTrackTintColor.value_or(Color(0, 0.478, 1)));
  c->fillRect(Rect(b.x() + 2, cy - 1, cx - b.x() - 2, 2));
  c->setFillColor(maximumTrackTintColor.value_or(Color::white(0.72)));
  c->fillRect(Rect(cx, cy - 1, b.maxX() - 2 - cx, 2));
  c->setFillColor(thumbTintColor.value_or(Color::white()));
  c->fillEllipseInRect(Rect(cx - thumb / 2, cy - thumb / 2, thumb, thumb));
  c->setStrokeColor(Color::white(0.8));
  c->setLineWidth(0.5);
  c->strokeEllipseInRect(Rect(cx - thumb / 2, cy - thumb / 2, thumb, thumb));
}

// --- segmented control -----------------------------------------------------------

SegmentedControl::SegmentedControl(const std::vector<std::string>& items) : Control(Rect(0, 0, 0, 29)) {
  for (auto& i : items) insertSegment(i, numberOfSegments());
  setOpaque(false);
}

void SegmentedControl::insertSegment(const std::string& title, size_t index, bool) {
  // An index past the end appends. Titles, images and enabled flags are parallel arrays with one
  // entry for each segment, so an insertion or removal must touch all three.
  index = std::min(index, titles_.size());
  titles_.insert(titles_.begin() + static_cast<std::ptrdiff_t>(index), title);
  images_.insert(images_.begin() + static_cast<std::ptrdiff_t>(index), nullptr);
  enabled_.insert(enabled_.begin() + static_cast<std::ptrdiff_t>(index), true);
  // Keeps the same segment selected when one is inserted at or before it: selection 1 becomes 2
  // after an insertion at 0.
  if (selected_ >= static_cast<int64_t>(index)) ++selected_;
  if (selected_ == 0 && titles_.size() == 1) selected_ = NoSegment;
  setNeedsDisplay();
}
void SegmentedControl::removeSegment(size_t index, bool) {
  if (index >= titles_.size()) return;
  titles_.erase(titles_.begin() + static_cast<std::ptrdiff_t>(index));
  images_.erase(images_.begin() + static_cast<std::ptrdiff_t>(index));
  enabled_.erase(enabled_.begin() + static_cast<std::ptrdiff_t>(index));
  // Removing the selected segment clears the selection, and removing one before it moves the index
  // down so that it still names the same segment.
  if (selected_ == static_cast<int64_t>(index))
    selected_ = NoSegment;
  else if (selected_ > static_cast<int64_t>(index))
    --selected_;
  setNeedsDisplay();
}
void SegmentedControl::removeAllSegments() {
  titles_.clear();
  images_.clear();
  enabled_.clear();
  selected_ = NoSegment;
  setNeedsDisplay();
}
void SegmentedControl::setTitle(const std::string& t, size_t i) {
  if (i < titles_.size()) titles_[i] = t;
  setNeedsDisplay();
}
std::string SegmentedControl::titleForSegment(size_t i) const { return i < titles_.size() ? titles_[i] : ""; }
void SegmentedControl::setImage(cg::ImagePtr img, size_t i) {
  if (i < images_.size()) images_[i] = std::move(img);
  setNeedsDisplay();
}
void SegmentedControl::setEnabledForSegment(bool e, size_t i) {
  if (i < enabled_.size()) enabled_[i] = e;
  setNeedsDisplay();
}
bool SegmentedControl::isEnabledForSegment(size_t i) const { return i < enabled_.size() && enabled_[i]; }
void SegmentedControl::setSelectedSegmentIndex(int64_t i) {
  // An index outside the segments clears the selection. No event is sent, as this is a change made
  // by code.
  selected_ = (i >= 0 && i < static_cast<int64_t>(titles_.size())) ? i : NoSegment;
  setNeedsDisplay();
}

void SegmentedControl::endTracking(Touch* t, const Event*) {
  if (!t || titles_.empty()) return;
  Point p = t->locationInView(this);
  // Unlike the base class with its wide margin, this wants the release within the bounds
  // themselves.
  if (!bounds().contains(p)) return;
  // Divides by the width of a segment and cuts off the fraction: with 3 segments in 300, x = 250
  // gives 2.5, so segment 2. The clamp keeps the index within the arrays at the outer edges.
  auto i = static_cast<size_t>(std::clamp(p.x / (bounds().width() / titles_.size()), 0.0, titles_.size() - 1.0));
  if (!enabled_[i]) return;
  int64_t old = selected_;
  selected_ = static_cast<int64_t>(i);
  // A momentary control reports a tap even on the segment that is already selected. The selection
  // is cleared after the event, so the action can still read which segment was tapped.
  if (selected_ != old || momentary) sendActionsForControlEvents(ControlEventValueChanged);
  if (momentary) selected_ = NoSegment;
  setNeedsDisplay();
}

void SegmentedControl::drawRect(const Rect&) {
  cg::Context* c = cur();
  if (!c || titles_.empty()) return;
  Rect b = bounds();
  // The control's own segment colour wins, then the view's tint, then the default blue.
  Color tint = segmentTintColor.value_or(tintColor().value_or(Color(0, 0.478, 1)));
  double w = b.width() / titles_.size();
  cg::Font f = cg::Font::systemFont(13);
  for (size_t i = 0; i < titles_.size(); ++i) {
    Rect seg(b.x() + i * w, b.y(), w, b.height());
    bool sel = static_cast<int64_t>(i) == selected_;
    if (sel) {
      c->setFillColor(tint);
      c->fillRect(seg);
    }
    Size ts = cg::sizeWithFont(titles_[i], f);
    cg::drawText(*c, titles_[i], Rect(seg.x(), seg.midY() - ts.height / 2, seg.width(), ts.height), f,
                 sel ? Color::white() : tint, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Center);
  }
  c->setStrokeColor(tint);
  c->setLineWidth(1);
  c->addPath(cg::Path::roundedRect(b.insetBy(0.5, 0.5), 4));
  c->strokePath();
}

// --- page control ----------------------------------------------------------------

namespace {

// The dots stand centred on the control and, as on the platform, beyond its edges when the
// control is narrower than they are: a view of their own reaching past both sides.
constexpr double kPageDotsOverhang = 200;

class PageDotsView : public View {
 public:
  explicit PageDotsView(const Rect& frame) : View(frame) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    // With both dimensions flexible the view grows along with the control, so the overhang stays
    // the same on both sides and the dots stay centred.
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  }
  std::string className() const override { return "_UIPageDots"; }
  void drawRect(const Rect&) override {
    // The view holds no page state of its own and reads it from the parent while drawing. Under
    // any other parent it draws nothing.
    auto* owner = dynamic_cast<PageControl*>(superview().get());
    cg::Context* c = cur();
    if (!owner || !c) return;
    const int64_t pages = owner->numberOfPages();
    if (pages == 0 || (owner->hidesForSinglePage && pages == 1)) return;
    Rect b = bounds();
    // Dots are 7 wide and start 16 apart, so the gap of 9 after the last one is taken off: 3 pages
    // take 39.
    double total = static_cast<double>(pages) * 16.0 - 9;
    double x = b.midX() - total / 2;
    for (int64_t i = 0; i < pages; ++i) {
      c->setFillColor(i == owner->currentPage() ? owner->currentPageIndicatorTintColor : owner->pageIndicatorTintColor);
      c->fillEllipseInRect(Rect(x + static_cast<double>(i) * 16.0, b.midY() - 3.5, 7, 7));
    }
  }
};

// Finds the dots by their type, so other subviews added to the control are left alone.
void redrawPageDots(View& control) {
  for (const auto& s : control.subviews())
    if (dynamic_cast<PageDotsView*>(s.get())) s->setNeedsDisplay();
}

}  // namespace

PageControl::PageControl(const Rect& frame) : Control(frame) {
  setOpaque(false);
  Rect b = bounds();
  // Starting 200 to the left and 400 wider than the control, the view has the same centre as the
  // control.
  addSubview(std::make_shared<PageDotsView>(
      Rect(-kPageDotsOverhang, 0, b.width() + 2 * kPageDotsOverhang, b.height())));
}

void PageControl::setNumberOfPages(int64_t n) {
  pages_ = std::max<int64_t>(0, n);
  // Must follow the new count: going from 5 pages to 3 with page 4 current gives page 2. The inner
  // maximum keeps the upper bound at 0 when there are no pages, as std::clamp needs.
  current_ = std::clamp<int64_t>(current_, 0, std::max<int64_t>(0, pages_ - 1));
  setNeedsDisplay();
  redrawPageDots(*this);
}
void PageControl::setCurrentPage(int64_t p) {
  current_ = std::clamp<int64_t>(p, 0, std::max<int64_t>(0, pages_ - 1));
  setNeedsDisplay();
  redrawPageDots(*this);
}
// The width is that of the row of dots plus 16 of room, so 3 pages give 39 + 16 = 55. The height
// is fixed.
Size PageControl::sizeForNumberOfPages(int64_t n) const { return {n > 0 ? n * 16.0 - 9 + 16 : 0, 37}; }

void PageControl::endTracking(Touch* t, const Event*) {
  if (!t || pages_ <= 1) return;
  Point p = t->locationInView(this);
  int64_t old = current_;
  // A tap on the left half goes back one page and one on the right half goes forward. The setter
  // clamps at both ends, so a tap there changes nothing and sends no event.
  setCurrentPage(p.x < bounds().midX() ? current_ - 1 : current_ + 1);
  if (current_ != old) sendActionsForControlEvents(ControlEventValueChanged);
}

// The dots are drawn by their own view (above); whatever redraws the control (a tint set
// directly, say) redraws them.
void PageControl::drawRect(const Rect&) { redrawPageDots(*this); }

// --- activity indicator and progress ---------------------------------------------

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle s)
    : View(Rect(0, 0, s == ActivityIndicatorStyle::WhiteLarge ? 37 : 20, s == ActivityIndicatorStyle::WhiteLarge ? 37 : 20)),
      style(s) {
  setOpaque(false);
  // Stays hidden until startAnimating shows it.
  setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  auto spin = std::make_shared<BasicAnimation>("transform.rotation");
  spin->fromValue = 0.0;
  spin->toValue = 2 * M_PI;
  spin->duration = 1;
  // An infinite count, so the turn of one second goes on until stopAnimating removes the animation
  // by the same key.
  spin->repeatCount = HUGE_VAL;
  layer()->addAnimation(spin, "kvx.spin");
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  layer()->removeAnimation("kvx.spin");
  // With the flag off, the spokes stay visible and stand still.
  if (hidesWhenStopped) setHidden(true);
}

void ActivityIndicatorView::drawRect(const Rect&) {
  cg::Context* c = cur();
  if (!c) return;
  Rect b = bounds();
  Color col = color.value_or(style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white());
  double r = std::min(b.width(), b.height()) / 2;
  c->setLineWidth(r / 5);
  c->setLineCap(cg::LineCap::Round);
  for (int i = 0; i < 12; ++i) {
    // The 12 spokes stand 30 degrees apart. Their opacity climbs from 0.25 at the first to 1 at
    // the last, and the layer's rotation makes this look like a running trail.
    double a = i * M_PI / 6;
    c->setStrokeColor(col.withAlpha(0.25 + 0.75 * i / 11));
    c->beginPath();
    c->moveToPoint(b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5);
    // A spoke ends at 0.9 of the radius because its round cap, half the line width of r / 5, adds
    // the last tenth and just reaches the edge.
    c->addLineToPoint(b.midX() + std::cos(a) * r * 0.9, b.midY() + std::sin(a) * r * 0.9);
    c->strokePath();
  }
}

// The given height is ignored; the bar is 2 high.
ProgressView::ProgressView(const Rect& frame) : View(Rect(frame.origin, {frame.width(), 2})) { setOpaque(false); }

void ProgressView::setProgress(double p, bool) {
  // Clamped so that the bar drawn from it stays within the track.
  progress_ = std::clamp(p, 0.0, 1.0);
  setNeedsDisplay();
}

void ProgressView::drawRect(const Rect&) {
  cg::Context* c = cur();
  if (!c) return;
  Rect b = bounds();
  c->setFillColor(trackTintColor);
  c->fillRect(b);
  c->setFillColor(progressTintColor);
  // Painted over the full-width track, so the order of the two fills matters. A progress of 0.25
  // in a width of 200 covers 50.
  c->fillRect(Rect(b.x(), b.y(), b.width() * progress_, b.height()));
}

}  // namespace ui
