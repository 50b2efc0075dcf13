#pragma once
// An on/off switch drawn from two images with a text on each half; a touch flips it with a
// sliding animation and reports a value change. Subclasses replace the look through
// InitFrame and setSwitchTextColor while keeping the state, texts and colours.
//
// Main thread only, like every view.
//
//   auto sw = CUCustomSwitch::initWithFrame(cg::Rect(0, 0, 80, 30));
//   sw->setOnText("开");
//   sw->setOffText("关");
//   sw->setOn(true, false);  // no slide
//   if (sw->on()) ...
#include <memory>
#include <optional>
#include <string>

#include "ui/Controls.h"

class CUCustomSwitch : public ui::Control {
 public:
  explicit CUCustomSwitch(const cg::Rect& frame = cg::Rect());
  // Two-step creation, so the overridable steps run through the subclass.
  template <class T = CUCustomSwitch>
  static std::shared_ptr<T> initWithFrame(const cg::Rect& frame) {
    auto s = std::make_shared<T>(frame);
    s->initData();
    return s;
  }
  std::string className() const override { return "CUCustomSwitch"; }

  bool on() const { return on_; }
  void setOn(bool on) { setOn(on, true); }
  void setOn(bool on, bool animated);
  // The label's text; the stored onText/offText keep their first values.
  void setOnText(const std::string& t);
  void setOffText(const std::string& t);
  void setTextColor(std::optional<cg::Color> c);
  void setSliderTextColor(std::optional<cg::Color> c);

  virtual void initData();
  virtual void InitFrame(const cg::Rect& bounds);
  virtual void setSwitchTextColor();
  void layoutSubviews() override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;

  std::string onText = "ON", offText = "OFF";
  std::optional<cg::Color> textColor, sliderTextColor;
  std::shared_ptr<ui::ImageView> imgViewBG, imgSlider;
  std::shared_ptr<ui::Label> lblOn, lblOff;
  double fLineSepWidth = 4;

 protected:
  bool on_ = false;
};
