/*
 * Draws a pill in a randomly picked colour and then has ui::Label draw its text on top.
 */
#include "JQIMLabel.h"

#include <random>

#include "JQIMColorHelper.h"
#include "graphics/Context.h"

const char* const JQIMLabel::kPillColors[5] = {"#4FBDF2", "#3BC2B4", "#77BF6D", "#BD84CD", "#F6BF26"};

JQIMLabel::JQIMLabel(const cg::Rect& frame) : ui::Label(frame), pillSize_(frame.size) {
  // Being static, the generator is seeded once and shared by all labels.
  static std::mt19937 pick{std::random_device{}()};
  pill_ = JQIMColorHelper::stringToColor(std::string(kPillColors[pick() % 5])).value_or(cg::Color::gray());
  setBackgroundColor(cg::Color::clear());
}

void JQIMLabel::drawRect(const cg::Rect& rect) {
  if (cg::Context* ctx = cg::currentContext()) {
    ctx->saveGState();
    ctx->setFillColor(pill_);
    ctx->beginPath();
    // A 60 x 20 pill gets radius 10, so its ends are half circles.
    ctx->addPath(cg::Path::roundedRect(cg::Rect(0, 0, pillSize_.width, pillSize_.height), pillSize_.height / 2));
    ctx->fillPath();
    ctx->restoreGState();
  }
  ui::Label::drawRect(rect);
}
