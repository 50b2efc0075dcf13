#pragma once
// A two-choice selector: a left and a right text with a thin separator between them; the
// chosen side is drawn larger, and a tap on the other side chooses it. It keeps the state
// and texts of a text switch (on: the right side) without its sliding look.
//
// Main thread only.
//
//   auto choice = kvxUISegment::initWithFrame(cg::Rect(0, 0, 120, 30));
//   choice->onText = "限价";
//   choice->offText = "市价";
//   choice->setOn(true, false);  // the right side
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "ui/Controls.h"

class kvxUISegment : public ui::Control {
 public:
  kvxUISegment();
  std::string className() const override { return "kvxUISegment"; }
  static std::shared_ptr<kvxUISegment> initWithFrame(const cg::Rect& frame);

  void InitFrame(const cg::Rect& rect);
  void layoutSubviews() override;
  void setTextColor();
  void setOn(bool on) { setOn(on, true); }
  void setOn(bool on, bool animated);
  bool isOn() const { return on_; }
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override {}
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
  void setMiddleSeperator(cg::ImagePtr image);
  void setSegmentProperties(const std::optional<ns::Dictionary>& props);

  std::string onText = "ON";    // left
  std::string offText = "OFF";  // right
  std::optional<cg::Color> textColor, sliderTextColor;
  std::shared_ptr<ui::Label> lblOn, lblOff;
  double fLineSepWidth = 4;
  std::optional<cg::Color> clBackOn, clBackOff;
  int64_t nFontOn() const { return nFontOn_; }
  int64_t nFontOff() const { return nFontOff_; }

 private:
  bool on_ = false;
  int64_t nFontOn_ = 0, nFontOff_ = 0;
};
