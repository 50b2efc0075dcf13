/*
 * Builds a button out of inner buttons described by a property string and passes their touches on
 * to a delegate. setProperty throws away the previous inner buttons, creates and styles new ones,
 * hooks up their touch events and sets the outer frame; layoutSubviews later places them inside
 * it. The image field steers both halves: zero means the value button fills everything, nonzero
 * means a picture sits beside the title and backgrounds go to the container.
 */
#include "kvxUIButton.h"

#include <cmath>

#include "foundation/Text.h"

kvxUIButton::kvxUIButton() : ui::Button(cg::Rect(), ui::ButtonType::Custom) {}

std::shared_ptr<kvxUIButton> kvxUIButton::initWithProperty(std::string_view property) {
  auto b = std::make_shared<kvxUIButton>();
  b->setProperty(property);
  return b;
}

std::shared_ptr<kvxUIButton> kvxUIButton::initWithProperty(std::string_view property, float cellWidth) {
  auto b = std::make_shared<kvxUIButton>();
  // Must be set before setProperty, which resolves percentages in "rect" against it: "rect=,,50%,"
  // with a cell width of 200 gives a width of 100.
  b->fCellWidth = cellWidth;
  b->setProperty(property);
  return b;
}

// Starts from scratch on each call: tag, font size, check flag and image name do not carry over
// from the previous string. The delegate and fCellWidth do.
void kvxUIButton::setProperty(std::string_view property) {
  // Dropping the pointers alone would leave the old buttons among the subviews, next to the new
  // ones.
  if (valuebtn) valuebtn->removeFromSuperview();
  if (imagebtn) imagebtn->removeFromSuperview();
  valuebtn.reset();
  imagebtn.reset();
  image = 0;
  fontsize = 0;
  kvxcheckdate = false;
  imagebtnname.reset();
  tag_.reset();
  ns::Dictionary p = kvxReadProperty(property);
  std::optional<std::string> rect;
  if (!p.empty()) {
    if (auto t = kvxPropNonEmpty(p, "tag")) tag_ = t;
    rect = kvxPropText(p, "rect");
    // Type words are matched exactly. A missing type gives an unclipped System button, while an
    // unknown word such as "Custom" ends in the last branch and gives a clipped one.
    std::string type = kvxPropNonEmpty(p, "type").value_or("roundedrect");
    auto make = [](ui::ButtonType t, bool clips) {
      auto b = std::make_shared<ui::Button>(cg::Rect(), t);
      b->setClipsToBounds(clips);
      return b;
    };
    if (type == "imagebutton") {
      valuebtn = make(ui::ButtonType::Custom, false);
      imagebtn = make(ui::ButtonType::Custom, false);
      // Has to be nonzero before the background keys are read, because they use it to choose
      // between container and value button. The side is settled further down.
      image = 2;
    } else if (type == "roundedrect") valuebtn = make(ui::ButtonType::System, false);
    else if (type == "custom") valuebtn = make(ui::ButtonType::Custom, true);
    else if (type == "detaildisclosure") valuebtn = make(ui::ButtonType::DetailDisclosure, false);
    else if (type == "infolight") valuebtn = make(ui::ButtonType::InfoLight, false);
    else if (type == "infodark") valuebtn = make(ui::ButtonType::InfoDark, false);
    else if (type == "contactadd") valuebtn = make(ui::ButtonType::ContactAdd, false);
    else valuebtn = make(ui::ButtonType::System, true);
    addSubview(valuebtn);
    if (imagebtn) {
      addSubview(imagebtn);
      // Needs imagebtn to exist already, since the picture is applied to it at once.
      if (auto v = kvxPropNonEmpty(p, "valueimage")) setImagebtnname(*v);
    }
    if (auto t = kvxPropText(p, "title")) {
      valuebtn->setTitle(*t, ui::ControlStateNormal);
      valuebtn->setTitle(*t, ui::ControlStateHighlighted);
    }
    if (p.contains("cornerradius")) valuebtn->layer()->setCornerRadius(kvxPropDouble(p, "cornerradius"));
    if (auto c = kvxPropNonEmpty(p, "backgroundcolor")) valuebtn->setBackgroundColor(kvxColorFromText(*c));
    if (auto a = kvxPropText(p, "textalignment")) {
      cg::TextAlignment al = kvxAlignmentFromText(*a, false);
      valuebtn->contentHorizontalAlignment = al == cg::TextAlignment::Right    ? ui::ContentHorizontalAlignment::Right
                                             : al == cg::TextAlignment::Center ? ui::ContentHorizontalAlignment::Center
                                                                               : ui::ContentHorizontalAlignment::Left;
      valuebtn->titleLabel()->setTextAlignment(al);
    }
    if (p.contains("font")) fontsize = kvxPropDouble(p, "font");
    // The size is also kept in fontsize because layoutSubviews measures the title with the same
    // font.
    valuebtn->titleLabel()->setFont(kvxStandardFont(fontsize));
    if (p.contains("enabled")) setEnabled(kvxPropInt(p, "enabled") != 0);
    if (p.contains("checkdata")) kvxcheckdate = kvxPropInt(p, "checkdata") != 0;
    if (auto c = kvxPropNonEmpty(p, "textcolor")) {
      valuebtn->setTitleColor(kvxColorFromText(*c), ui::ControlStateNormal);
      valuebtn->setTitleColor(kvxColorFromText(*c), ui::ControlStateHighlighted);
    }
    // A background image wins: "radius" and "backcolor" are read only when there is none.
    if (auto bi = kvxPropNonEmpty(p, "backimage")) {
      kvxSetBackgroundImage(kvxNamedImage(*bi));
    } else {
      if (p.contains("radius")) {
        double r = kvxPropDouble(p, "radius");
        layer()->setCornerRadius(r);
        valuebtn->layer()->setCornerRadius(r);
      }
      if (auto c = kvxPropNonEmpty(p, "backcolor")) {
        // The base method is called by name because this class's override would send the colour to
        // the value button instead of the container.
        if (image) ui::Button::setBackgroundColor(kvxColorFromText(*c));
        else valuebtn->setBackgroundColor(kvxColorFromText(*c));
      }
    }
    if (auto im = kvxPropNonEmpty(p, "image")) valuebtn->setImage(kvxNamedImage(*im), ui::ControlStateNormal);
    if (imagebtn) {
      // With no alignment given the picture goes left (1). A word other than "left" or "right"
      // keeps the 2 set above.
      std::string ia = kvxPropNonEmpty(p, "imagealignment").value_or("left");
      if (ia == "right") image = 2;
      else if (ia == "left") image = 1;
    }
    // Serves only as the default height, so a height given in "rect" takes precedence. An empty
    // property string skips this line, and a new button then keeps 0.
    nHeight = p.contains("height") ? static_cast<float>(kvxPropInt(p, "height")) : 30.0f;
    if (p.contains("showstouchwhenhighlighted")) valuebtn->showsTouchWhenHighlighted = kvxPropInt(p, "showstouchwhenhighlighted") > 0;
  }
  // Reached when the property string held no pairs; it ensures that a value button exists once
  // setProperty returns.
  if (!valuebtn) {
    valuebtn = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::System);
    valuebtn->setClipsToBounds(true);
    addSubview(valuebtn);
  }
  valuebtn->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  // The inner buttons receive the touches, so their events are forwarded here. New buttons come
  // without handlers, which is why this runs on every rebuild.
  for (const auto& b : {valuebtn, imagebtn}) {
    if (!b) continue;
    b->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClickBtnDown(); }, ui::ControlEventTouchDown);
    b->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClickBtnUp(); }, ui::ControlEventTouchUpOutside);
    b->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClickBtn(); }, ui::ControlEventTouchUpInside);
    b->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClickBtnDragIn(); }, ui::ControlEventTouchDragEnter);
    b->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClickBtnDragOut(); }, ui::ControlEventTouchDragExit);
  }
  double h = nHeight;
  setFrame(kvxRectFromText(rect, kvxDefaultControlRect(h), fCellWidth));
  // The new inner buttons still have empty frames, so a layout is needed even if the outer frame
  // stays the same.
  setNeedsLayout();
}

void kvxUIButton::kvxSetTitle(const std::string& title, unsigned state) {
  if (valuebtn) valuebtn->setTitle(title, state);
}

std::string kvxUIButton::kvxTitleForState(unsigned state) const {
  if (!valuebtn) return "";
  return valuebtn->titleForState(state).value_or("");
}

void kvxUIButton::kvxSetTitleColor(const cg::Color& c, unsigned state) {
  if (valuebtn) valuebtn->setTitleColor(c, state);
}

void kvxUIButton::setBackgroundColor(std::optional<cg::Color> c) {
  if (valuebtn) valuebtn->setBackgroundColor(c);
  else ui::Button::setBackgroundColor(c);
}

void kvxUIButton::kvxSetBackgroundImage(cg::ImagePtr img) {
  if (image || !valuebtn) ui::Button::setBackgroundImage(img, ui::ControlStateNormal);
  else valuebtn->setBackgroundImage(img, ui::ControlStateNormal);
}

void kvxUIButton::setImagebtnname(std::optional<std::string> name) {
  imagebtnname = std::move(name);
  if (imagebtn) imagebtn->setBackgroundImage(imagebtnname ? kvxNamedImage(*imagebtnname) : nullptr,
                                             ui::ControlStateNormal);
  // The picture's size enters the layout, so a new name can move the title as well.
  setNeedsLayout();
}

bool kvxUIButton::becomeFirstResponder() {
  // Asks for the keyboard to be hidden before taking over as first responder; the result is true
  // whatever the base class answers.
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  ui::Button::becomeFirstResponder();
  return true;
}

bool kvxUIButton::resignFirstResponder() {
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  return ui::Button::resignFirstResponder();
}

void kvxUIButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  if (!valuebtn) return;
  double W = bounds().size.width, H = bounds().size.height;
  if (image == 0) {
    valuebtn->setFrame(cg::Rect(0, 0, W, H));
    return;
  }
  if (W <= 0) return;
  double tw = cg::sizeWithFont(kvxTitleForState(ui::ControlStateNormal), kvxStandardFont(fontsize)).width;
  cg::Size is{0, 0};
  if (imagebtnname)
    if (auto img = kvxNamedImage(*imagebtnname)) is = img->size();
  double iw = is.width, ih = is.height;
  double y = (H - ih) / 2;
  // A picture taller than the button is shrunk in proportion: 40 by 60 in a height of 30 becomes
  // 20 by 30 at the top edge.
  if (ih > 0 && y < 0) {
    iw = iw * H / ih;
    ih = H;
    y = 0;
  }
  double cw = std::floor(tw + iw);
  // With neither title nor picture the content counts as the full width, which makes the margin
  // below zero.
  if (cw < 1) cw = W;
  if (W < cw) return;
  // A quarter of the spare width becomes the outer margin. For a width of 200, a title of 40 and a
  // picture of 20, s is 35: on the left the picture starts at 35 and the title area at 55; on the
  // right the title area is 145 wide and the picture follows it.
  double s = (W - cw) / 4;
  if (image == 1) {
    if (imagebtn) imagebtn->setFrame(cg::Rect(s, y, iw, ih));
    valuebtn->setFrame(cg::Rect(s + iw, 0, W - iw - s, H));
  } else {
    double vw = W - iw - s;
    valuebtn->setFrame(cg::Rect(0, 0, vw, H));
    if (imagebtn) imagebtn->setFrame(cg::Rect(vw, y, iw, ih));
  }
}

void kvxUIButton::OnClickBtnDown() { setHighlighted(true); }
void kvxUIButton::OnClickBtnUp() { setHighlighted(false); }

void kvxUIButton::OnClickBtn() {
  // The delegate may release the last other reference to this button during a callback, so one is
  // held until the method ends. This requires the button to be owned by a shared_ptr.
  auto keep = shared_from_this();
  setHighlighted(false);
  auto d = kvxDelegateAs<kvxUIButtonDelegate>(delegate_);
  if (!d) return;
  if (kvxcheckdate) {
    // Only an explicit false stops the click; an empty answer means the delegate has no opinion
    // and the click goes ahead.
    if (auto ok = d->OnCheckData(this); ok && !*ok) return;
  }
  d->OnButtonClick(*this);
}

void kvxUIButton::OnClickBtnDragIn() {
  setHighlighted(true);
  if (auto d = kvxDelegateAs<kvxUIButtonDelegate>(delegate_)) d->OnButtonDragIn(*this);
}

void kvxUIButton::OnClickBtnDragOut() {
  setHighlighted(false);
  if (auto d = kvxDelegateAs<kvxUIButtonDelegate>(delegate_)) d->OnButtonDragOut(*this);
}
