/*
 * Adds a placeholder to the multi-line text view and an optional underline to the single-line
 * field, both painted in drawRect. Each setter that affects the drawing therefore asks for a
 * redraw. Typing does not pass through setText, so the text view also listens for the text-changed
 * notification.
 */
#include "JQIMTextView.h"

#include "foundation/NotificationCenter.h"
#include "graphics/Context.h"
#include "ui/Window.h"

JQIMTextView::JQIMTextView(const cg::Rect& frame) : ui::TextView(frame) {}

JQIMTextView::~JQIMTextView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void JQIMTextView::observe() {
  // didMoveToSuperview can run many times; the flag keeps the view to one registration.
  if (observing_) return;
  observing_ = true;
  // Held weakly: the view stops being told once it goes (and removes itself then).
  std::weak_ptr<ns::Object> weak = shared_from_this();
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [weak](const ns::Notification& n) {
        auto self = std::dynamic_pointer_cast<JQIMTextView>(weak.lock());
        // The observer is not tied to one sender, so changes in other text views are filtered out
        // here.
        if (self && n.object.object().get() == self.get()) self->setNeedsDisplay();
      },
      ui::TextViewTextDidChangeNotification);
}

void JQIMTextView::didMoveToSuperview() { observe(); }

void JQIMTextView::setPlaceHolder(const std::string& p) {
  placeHolder_ = p;
  setNeedsDisplay();
}

void JQIMTextView::setPlaceHolderColor(std::optional<cg::Color> c) {
  placeHolderColor_ = std::move(c);
  setNeedsDisplay();
}

void JQIMTextView::setText(const std::string& t) {
  ui::TextView::setText(t);
  setNeedsDisplay();
}

void JQIMTextView::setFont(const cg::Font& f) {
  ui::TextView::setFont(f);
  setNeedsDisplay();
}

void JQIMTextView::drawRect(const cg::Rect& rect) {
  cg::Context* c = cg::currentContext();
  if (!c || !text().empty() || placeHolder_.empty()) return;
  // Insets of 5 at the sides and 8 above and below: a 200 by 36 rect leaves 190 by 20.
  const cg::Rect r(rect.x() + 5, rect.y() + 8, rect.width() - 10, rect.height() - 16);
  cg::drawText(*c, placeHolder_, r, font(), placeHolderColor_.value_or(cg::Color::gray()));
}

JQIMTextField::JQIMTextField(const cg::Rect& frame) : ui::TextField(frame) {}

void JQIMTextField::setShowUnderline(bool s) {
  showUnderline_ = s;
  setNeedsDisplay();
}

void JQIMTextField::setUnderlineColor(const cg::Color& c) {
  underlineColor_ = c;
  setNeedsDisplay();
}

void JQIMTextField::drawRect(const cg::Rect& rect) {
  ui::TextField::drawRect(rect);
  if (!showUnderline_) return;
  cg::Context* c = cg::currentContext();
  if (!c) return;
  const double s = ui::Screen::mainScreen().scale();
  // One device pixel in points, 0.5 at scale 2; a scale of 0 falls back to 1 instead of dividing
  // by it.
  const double px = s > 0 ? 1 / s : 1;
  c->setFillColor(underlineColor_);
  c->fillRect(cg::Rect(0, bounds().height() - px, bounds().width(), 3));
}

bool JQIMTextField::textFieldShouldReturn(ui::TextField& f) {
  // Giving up first responder is what closes the keyboard on return.
  f.resignFirstResponder();
  return true;
}
