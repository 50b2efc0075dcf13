#include "PLWALabel.h"

#include <limits>

#include "PLWAUtils.h"
#include "ui/Layer.h"

PLWALabel::PLWALabel(const cg::Rect& frame) : ui::Label(frame) { setAdjustsFontSizeToFitWidth(true); }

std::shared_ptr<PLWALabel> PLWALabel::createPLWALabel(const cg::Rect& frame, const cg::Font& font,
                                                      cg::TextAlignment textAlignment, const cg::Color& textColor) {
  auto label = std::make_shared<PLWALabel>(frame);
  label->setFont(font);
  label->setTextAlignment(textAlignment);
  label->setTextColor(textColor);
  label->setLbInitWidth(frame.size.width);
  return label;
}

cg::Size PLWALabel::getSizeWithString(const std::string& text, const cg::Font& font) {
  return PLWAUtils::getSizeWithString(text, font);
}

void PLWALabel::setIsShowRollAnimation(bool on) {
  isShowRollAnimation_ = on;
  if (on) setAdjustsFontSizeToFitWidth(false);
}

void PLWALabel::setText(const std::string& text) {
  if (allowShowLine_ && text.empty()) {
    setText("--");
    return;
  }
  ui::Label::setText(text);
  if (isShowRollAnimation_ && !ui::Label::text().empty()) roll();
}

void PLWALabel::roll() {
  const double w = getSizeWithString(ui::Label::text(), font()).width;
  if (lbInitWidth_ == 0) lbInitWidth_ = frame().size.width;
  if (w <= lbInitWidth_) {
    layer()->removeAllAnimations();
    return;
  }
  cg::Rect f = frame();
  f.size.width = w;
  setFrame(f);
  layer()->removeAllAnimations();
  const cg::Point c = center();
  auto move = std::make_shared<ui::BasicAnimation>("position");
  move->fromValue = c;
  move->toValue = cg::Point(c.x - (w - lbInitWidth_), c.y);
  move->duration = kRollSeconds;
  move->timing = ui::TimingFunction::easeInEaseOut();
  move->autoreverses = true;
  move->repeatCount = std::numeric_limits<double>::infinity();
  move->removedOnCompletion = false;
  move->fillMode = ui::FillMode::Forwards;
  if (auto self = weak_from_this().lock())
    move->delegate = std::static_pointer_cast<ui::AnimationDelegate>(std::static_pointer_cast<ui::View>(self));
  layer()->addAnimation(move, kRollAnimationKey);
}

void PLWALabel::animationDidStart(ui::Animation&) { animationStart_ = true; }

void PLWALabel::animationDidStop(ui::Animation&, bool) { animationStart_ = false; }
