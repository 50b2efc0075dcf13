/*
 * Places a button's image and title by a layout kind instead of the platform's own rules. The
 * factory stores the kind, the image frame and the title font and adds the corner badge; at each
 * layout layoutSubviews turns these and the current bounds into two frames through the rectangle
 * methods. Both methods measure the title through titleSize, so for kind 1 image and title stay
 * one centred stack. The badge setters only switch the hidden and selected flags of the badge, and
 * just record the value when there is none.
 */
#include "PLWAButton.h"

#include <cmath>

#include "PLWAButtonSetting.h"
#include "PLWALayout.h"
#include "PLWAUtils.h"
#include "ui/Layer.h"

std::shared_ptr<PLWAButton> PLWAButton::buttonWithPLWAType(int32_t type, const cg::Rect& imgRect,
                                                           std::optional<cg::Font> titleFont) {
  const double H = PLWAScreenHeight();
  auto b = std::make_shared<PLWAButton>();
  b->setTintColor(cg::Color::clear());
  b->type_ = type;
  b->imgeFrame_ = imgRect;
  b->titleFont_ = titleFont;
  // Kinds other than 1 need the left alignment: their title rectangles are as wide as the button
  // and carry the position in x alone.
  b->titleLabel()->setTextAlignment(type == 1 ? cg::TextAlignment::Center : cg::TextAlignment::Left);
  if (titleFont) b->titleLabel()->setFont(*titleFont);

  // The badge counts from the image's width, not from its right edge.
  const bool small = H <= 568;
  // Sizes scale from a 667 point high screen: 667 gives 20, 5 and 14, and 736 gives 22, 5 and 15
  // after rounding down. At 568 and below they stay at 17, 4 and 11.
  const double a = small ? 17 : std::floor(H * 20 / 667);
  const double bOff = small ? 4 : std::floor(H * 5 / 667);
  const double c = small ? 11 : std::floor(H * 14 / 667);
  auto badge = std::make_shared<ui::Button>(cg::Rect(imgRect.size.width + a, imgRect.origin.y + bOff, c, c));
  PLWAButtonSetting::setNormalImage(*badge, cg::Image::named("h_sc_btn.png"));
  PLWAButtonSetting::setSelectedImage(*badge, cg::Image::named("h_tj_btn.png"));
  badge->setHidden(true);
  b->addSubview(badge);
  b->stateBtn_ = badge;
  return b;
}

cg::Size PLWAButton::titleSize() const {
  if (!titleFont_) return {0, 0};
  return PLWAUtils::getSizeWithString(currentTitle(), *titleFont_);
}

cg::Rect PLWAButton::imageRectForContentRect(const cg::Rect&) const {
  const cg::Rect B = bounds();
  const double bw = B.size.width, bh = B.size.height;
  const double iw = imgeFrame_.size.width, ih = imgeFrame_.size.height;
  if (type_ >= 1 && type_ <= 3 && iw == 0) return cg::Rect();
  switch (type_) {
    case 1: {
      const double th = titleSize().height;
      // With bounds 75 x 90, a 38 x 38 image, interval 10 and a title 18 high, the image sits at
      // (18.5, 12); the title's y comes out as 90 - 12 - 18 = 60, the interval below the image.
      return cg::Rect((bw - iw) / 2, (bh - imgTitleInterval_ - th - ih) / 2, iw, ih);
    }
    case 2:
      return cg::Rect(bw - iw - rightEdge_, (bh - ih) / 2, iw, ih);
    case 3:
      return cg::Rect(imgeFrame_.origin.x, (bh - ih) / 2, iw, ih);
    default:
      return cg::Rect(0, 0, bw, bh);
  }
}

cg::Rect PLWAButton::titleRectForContentRect(const cg::Rect&) const {
  const cg::Rect B = bounds();
  const double bw = B.size.width, bh = B.size.height;
  // Tested before the font, so these kinds give the title the whole bounds even without one.
  if (type_ >= 4) return cg::Rect(0, 0, bw, bh);
  if (!titleFont_) return cg::Rect();
  const cg::Size t = titleSize();
  const double iw = imgeFrame_.size.width, ih = imgeFrame_.size.height;
  switch (type_) {
    case 0:
      return cg::Rect((bw - t.width) / 2, (bh - t.height) / 2, bw, t.height);
    case 1:
      return cg::Rect(0, bh - (bh - imgTitleInterval_ - t.height - ih) / 2 - t.height, bw, t.height);
    case 2:
      // A rightEdge other than 0 is also the title's left inset. With 0, width 100, title 40 and
      // image 20 the title starts at 20.
      return cg::Rect(rightEdge_ != 0 ? rightEdge_ : (bw - t.width - iw) / 2, (bh - t.height) / 2, bw, t.height);
    default:  // 3
      return cg::Rect(imgeFrame_.origin.x + iw + imgTitleInterval_, (bh - t.height) / 2, bw, t.height);
  }
}

void PLWAButton::layoutSubviews() {
  // The picture and the title placed once, over the whole bounds: the button's own placing
  // (inside its content insets) first would move them to and fro at every layout.
  ui::Control::layoutSubviews();
  const cg::Rect content = bounds();
  imageView()->setFrame(imageRectForContentRect(content));
  titleLabel()->setFrame(titleRectForContentRect(content));
  // Raising a view asks its parent for another layout, so only when the badge is not on top.
  if (stateBtn_ && !subviews().empty() && subviews().back() != stateBtn_) bringSubviewToFront(stateBtn_.get());
}

void PLWAButton::setShowClickedColor(bool on) {
  showClickedColor_ = on;
  if (on) setTitleColor(cg::Color::rgb255(105, 75, 21), ui::ControlStateHighlighted);
}

void PLWAButton::setShowShadow(bool on) {
  showShadow_ = on;
  if (!on) return;
  layer()->setShadowOffset(cg::Size(1, 1));
  layer()->setShadowColor(cg::Color::lightGray());
  layer()->setShadowOpacity(0.8);
}

void PLWAButton::setShowState(bool on) {
  showState_ = on;
  if (stateBtn_) stateBtn_->setHidden(!on);
}

void PLWAButton::setIsAbleAdd(bool on) {
  isAbleAdd_ = on;
  if (stateBtn_) stateBtn_->setSelected(on);
}
