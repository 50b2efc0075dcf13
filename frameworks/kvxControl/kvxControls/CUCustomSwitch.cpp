/*
 * Keeps one flag, on_, and derives both the slider position and the label colours from it.
 * InitFrame builds the images and labels on its first run and afterwards only places them, so
 * every layout pass can call it. A touch goes through setOn, which updates the flag and colours at
 * once and moves the slider.
 */
#include "CUCustomSwitch.h"

#include "kvxUIBaseViewDelegate.h"

CUCustomSwitch::CUCustomSwitch(const cg::Rect& frame) : ui::Control(frame) {}

void CUCustomSwitch::initData() {
  onText = "ON";
  offText = "OFF";
  textColor = cg::Color::white();
  sliderTextColor = cg::Color::gray();
  InitFrame(bounds());
}

void CUCustomSwitch::InitFrame(const cg::Rect& b) {
  double W = b.size.width, H = b.size.height;
  if (!imgViewBG) {
    imgViewBG = std::make_shared<ui::ImageView>(kvxNamedImage("CUSwitch-A.png"));
    addSubview(imgViewBG);
    imgSlider = std::make_shared<ui::ImageView>(kvxNamedImage("CUSwitch-B.png"));
    addSubview(imgSlider);
  }
  imgViewBG->setFrame(cg::Rect(0, 0, W, H));
  // With a width of 80 the slider covers 0 to 40 when off and 40 to 80 when on.
  imgSlider->setFrame(cg::Rect(on_ ? W / 2 : 0, 0, W / 2, H));
  auto make = [this](const std::string& text) {
    auto l = std::make_shared<ui::Label>(cg::Rect());
    l->setBackgroundColor(cg::Color::clear());
    l->setTextAlignment(cg::TextAlignment::Center);
    l->baselineAdjustment = ui::BaselineAdjustment::AlignCenters;
    l->setFont(cg::Font::boldSystemFont(13));
    l->setText(text);
    addSubview(l);
    return l;
  };
  if (!lblOn) lblOn = make(onText);
  if (!lblOff) lblOff = make(offText);
  lblOn->setFrame(cg::Rect(0, 0, W / 2, H));
  lblOff->setFrame(cg::Rect(W / 2, 0, W / 2, H));
  setBackgroundColor(cg::Color::clear());
  setSwitchTextColor();
}

void CUCustomSwitch::layoutSubviews() { InitFrame(bounds()); }

// textColor goes to the label under the slider, sliderTextColor to the other one: when on, the
// slider covers lblOff.
void CUCustomSwitch::setSwitchTextColor() {
  if (!lblOn || !lblOff) return;
  cg::Color onSlider = textColor ? *textColor : cg::Color::white();
  cg::Color other = sliderTextColor ? *sliderTextColor : cg::Color::gray();
  (on_ ? lblOff : lblOn)->setTextColor(onSlider);
  (on_ ? lblOn : lblOff)->setTextColor(other);
}

void CUCustomSwitch::setOn(bool on, bool animated) {
  on_ = on;
  setSwitchTextColor();
  double W = bounds().size.width, H = bounds().size.height;
  cg::Rect to(on ? W / 2 : 0, 0, W / 2, H);
  // Before InitFrame has run there is nothing to move; the stored flag places the slider later.
  if (!imgSlider) return;
  if (!animated) {
    imgSlider->setFrame(to);
    return;
  }
  // The completion may outlive the switch, hence the weak pointer. Only the animated path sends
  // the event.
  auto weak = std::weak_ptr<ns::Object>(shared_from_this());
  ui::View::animate(0.3, [this, to] { imgSlider->setFrame(to); }, [weak](bool) {
    if (auto self = std::dynamic_pointer_cast<CUCustomSwitch>(weak.lock()))
      self->sendActionsForControlEvents(ui::ControlEventValueChanged);
  });
}

void CUCustomSwitch::setOnText(const std::string& t) {
  if (lblOn) lblOn->setText(t);
}
void CUCustomSwitch::setOffText(const std::string& t) {
  if (lblOff) lblOff->setText(t);
}
void CUCustomSwitch::setTextColor(std::optional<cg::Color> c) {
  textColor = c;
  // Clearing the colour repaints nothing now; the next InitFrame applies the fallback.
  if (c) setSwitchTextColor();
}
void CUCustomSwitch::setSliderTextColor(std::optional<cg::Color> c) {
  sliderTextColor = c;
  if (c) setSwitchTextColor();
}

void CUCustomSwitch::touchesBegan(const ui::TouchSet&, const ui::Event&) { setOn(!on_, true); }
