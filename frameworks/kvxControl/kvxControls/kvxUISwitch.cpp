/*
 * Turns a property text or a tap into one boolean, checked, and shows it through title, font,
 * colour and background. Taps, form values and setProperty all end in setChecked, which stores the
 * state, restyles the button, tells the delegate and then sends the value-changed event. When
 * bUnderLine is set, drawRect adds a line under the title of a checked button.
 */
#include "kvxUISwitch.h"

#include "graphics/Context.h"

kvxUISwitch::kvxUISwitch() : ui::Button(cg::Rect(), ui::ButtonType::Custom) {}

std::shared_ptr<kvxUISwitch> kvxUISwitch::init() {
  auto s = std::make_shared<kvxUISwitch>();
  // The handler holds a raw pointer because the control owns its own targets; a shared pointer
  // here would keep the control alive for ever.
  s->addTarget(s.get(), [raw = s.get()](ui::Control&, const ui::Event*) { raw->checkboxButton(); },
               ui::ControlEventTouchUpInside);
  return s;
}

std::shared_ptr<kvxUISwitch> kvxUISwitch::initWithProperty(std::string_view property) {
  auto s = init();
  s->setProperty(property);
  return s;
}

void kvxUISwitch::setProperty(std::string_view property) {
  titleLabel()->setFont(kvxStandardFont(15));
  ns::Dictionary p = kvxReadProperty(property);
  std::optional<std::string> rect;
  if (!p.empty()) {
    // Tag, text, font, enabled and checkdata keep their earlier values when absent, while titles,
    // images and type are reset on each call with a non-empty property.
    if (auto t = kvxPropNonEmpty(p, "tag")) tag_ = t;
    rect = kvxPropText(p, "rect");
    switched = kvxPropNonEmpty(p, "type").value_or("switch") == "switch";
    notitle = kvxPropNonEmpty(p, "notitle");
    // Titles fall back in order: notitle to title, then yestitle to notitle. With only "title=A",
    // both states show A.
    if (!notitle) notitle = kvxPropNonEmpty(p, "title");
    yestitle = kvxPropNonEmpty(p, "yestitle");
    if (!yestitle) yestitle = notitle;
    if (auto t = kvxPropNonEmpty(p, "text")) checked = ns::textIntegerValue(*t) != 0;
    if (auto a = kvxPropNonEmpty(p, "textalignment")) titleLabel()->setTextAlignment(kvxAlignmentFromText(*a, false));
    if (auto f = kvxPropNonEmpty(p, "font")) {
      fontSize = ns::textDoubleValue(*f);
      titleLabel()->setFont(kvxStandardFont(fontSize));
    }
    if (auto e = kvxPropNonEmpty(p, "enabled")) setEnabled(ns::textIntegerValue(*e) != 0);
    if (auto c = kvxPropNonEmpty(p, "checkdata")) kvxcheckdate = ns::textIntegerValue(*c) != 0;
    auto yi = kvxPropNonEmpty(p, "yesimage");
    yesImage = yi ? kvxNamedImage(*yi) : nullptr;
    auto ni = kvxPropNonEmpty(p, "noimage");
    noImage = ni ? kvxNamedImage(*ni) : nullptr;
  }
  setFrame(kvxRectFromText(rect, kvxDefaultControlRect(30), kvxScreenWidth() - 20));
  // Runs last because it needs the titles, images and font size read above. It also notifies, so
  // setting properties on a live control reaches its delegate.
  setChecked(checked);
}

void kvxUISwitch::setChecked(bool c) {
  // The delegate or an event handler may drop the last reference to this button; keep holds it
  // until the method ends.
  auto keep = weak_from_this().lock();
  checked = c;
  const cg::ImagePtr& bg = c ? yesImage : noImage;
  // In underline mode the image is painted as a pattern colour behind the title instead of being
  // set as the button's background image.
  if (bUnderLine) ui::Button::setBackgroundColor(bg ? std::optional<cg::Color>(cg::Color::withPatternImage(bg))
                                                    : std::nullopt);
  else setBackgroundImage(bg, ui::ControlStateNormal);
  const auto& t = c ? yestitle : notitle;
  if (t) {
    // The checked title is bold and 2 points larger: with fontSize 14, 16 when on and 14 when off.
    // Without a title for the new state, the old text and font stay.
    double size = c ? fontSize + 2 : fontSize;
    titleLabel()->setFont(cg::Font(c ? "HelveticaNeue-Bold" : "HelveticaNeue", size > 0 ? size : 15));
    setTitle(*t, ui::ControlStateNormal);
    setTitle(*t, ui::ControlStateHighlighted);
  }
  setTitleColor(c ? pNormalColor : pUnCheckedColor, ui::ControlStateNormal);
  if (auto d = kvxDelegateAs<kvxUIBaseViewCheckDelegate>(delegate_)) d->kvxUIBaseView_checked(*this, c);
  sendActionsForControlEvents(ui::ControlEventValueChanged);
  if (bUnderLine) setNeedsDisplay();
}

// In radio mode a tap on a button that is already on calls setChecked(true) again, so the delegate
// hears of every tap.
void kvxUISwitch::checkboxButton() { setChecked(switched ? !checked : true); }

void kvxUISwitch::setKvxTitleColor(const cg::Color& c) {
  pNormalColor = c;
  setTitleColor(c, ui::ControlStateNormal);
  setTitleColor(c, ui::ControlStateHighlighted);
}

// Reports true whatever the base class answers; resignFirstResponder passes the base result on.
bool kvxUISwitch::becomeFirstResponder() {
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  ui::Button::becomeFirstResponder();
  return true;
}

bool kvxUISwitch::resignFirstResponder() {
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  return ui::Button::resignFirstResponder();
}

void kvxUISwitch::drawRect(const cg::Rect& rect) {
  ui::Button::drawRect(rect);
  if (!checked || !bUnderLine) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  cg::Color colour = currentTitleColor();
  // The text is tried as an image name first and read as a colour only when no image loads.
  if (!nsUnderLineColor.empty()) {
    if (auto img = kvxNamedImage(nsUnderLineColor)) colour = cg::Color::withPatternImage(img);
    else colour = kvxColorFromText(nsUnderLineColor);
  }
  double W = bounds().size.width, H = bounds().size.height;
  cg::Size ts = cg::sizeWithFont(currentTitle(), titleLabel()->font(), titleLabel()->bounds().size,
                                 titleLabel()->lineBreakMode());
  // The line spans the measured title, placed by the alignment. For a width of 100 and a title of
  // 40: left 0 to 40, centre 30 to 70, right 60 to 100, fill 0 to 100.
  double x0 = 0, x1 = ts.width;
  switch (contentHorizontalAlignment) {
    case ui::ContentHorizontalAlignment::Fill: x1 = W; break;
    case ui::ContentHorizontalAlignment::Right: x0 = W - ts.width; x1 = W; break;
    case ui::ContentHorizontalAlignment::Center: x0 = (W - ts.width) / 2; x1 = (W + ts.width) / 2; break;
    case ui::ContentHorizontalAlignment::Left: break;
  }
  // This is the lower edge of a vertically centred title: with a height of 30 and text 18 high,
  // (18 + 30) / 2 = 24.
  double y = contentVerticalAlignment == ui::ContentVerticalAlignment::Bottom ? H : (ts.height + H) / 2;
  ctx->setStrokeColor(colour);
  ctx->setLineWidth(2);
  ctx->beginPath();
  ctx->moveToPoint(x0, y);
  ctx->addLineToPoint(x1, y);
  ctx->strokePath();
}
