#pragma once
// A label on a pill: one of five colours, picked at random when it is made, fills a
// rounded rectangle (corner radius half the height) of the label's size at creation behind
// its text. Main thread.
#include <string>

#include "graphics/Color.h"
#include "ui/Controls.h"

class JQIMLabel : public ui::Label {
 public:
  explicit JQIMLabel(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMLabel"; }
  const cg::Color& pillColor() const { return pill_; }
  const cg::Size& pillSize() const { return pillSize_; }
  // "#4FBDF2", "#3BC2B4", "#77BF6D", "#BD84CD", "#F6BF26".
  static const char* const kPillColors[5];
  void drawRect(const cg::Rect& rect) override;

 private:
  cg::Color pill_;
  cg::Size pillSize_;
};
