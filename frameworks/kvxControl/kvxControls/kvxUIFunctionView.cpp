/*
 * Lays out a strip of equal buttons by hand, with separators, a fixed button at the right end and
 * an arrow over it. setAyBtnData stores the buttons, and setFrame sizes them and adds them to the
 * view. Separators are found again by tag, so repeated calls reuse them. layoutSubviews moves
 * nothing itself and refreshes switch states and separator colours.
 */
#include "kvxUIFunctionView.h"

#include <cmath>
#include <numbers>

#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"

namespace {
// Hands a switch its own state again, so that what setChecked applies is applied afresh while the
// state stays the same. Null and other kinds of view are skipped.
void reapply(ui::View* v) {
  if (auto* s = dynamic_cast<kvxUISwitch*>(v)) s->setChecked(s->checked);
}

// Compares with a tolerance because a quarter turn built from sine and cosine leaves tiny
// remainders where exact zeros are expected.
bool nearlyEqual(const cg::AffineTransform& a, const cg::AffineTransform& b) {
  auto n = [](double x, double y) { return std::fabs(x - y) < 1e-9; };
  return n(a.a, b.a) && n(a.b, b.b) && n(a.c, b.c) && n(a.d, b.d) && n(a.tx, b.tx) && n(a.ty, b.ty);
}
}  // namespace

// With the default empty frame setFrame returns at once, so fixArrow stays null until a real frame
// arrives.
kvxUIFunctionView::kvxUIFunctionView(const cg::Rect& frame) : KVXUIBaseView(cg::Rect()) { setFrame(frame); }

void kvxUIFunctionView::setAyBtnData(std::vector<ui::ViewPtr> buttons) {
  for (auto& b : ayBtnData_)
    if (b) b->removeFromSuperview();
  // fixBtn is taken off the view but the pointer is kept, so the next setFrame adds it again.
  if (fixBtn) fixBtn->removeFromSuperview();
  ayBtnData_ = std::move(buttons);
  setNeedsLayout();
}

// A null or foreign pointer matches no entry and so unchecks the switches in the strip.
void kvxUIFunctionView::setBtnState(ui::View* button) {
  for (auto& b : ayBtnData_)
    if (auto* s = dynamic_cast<kvxUISwitch*>(b.get())) s->setChecked(b.get() == button);
}

ui::View* kvxUIFunctionView::setBtnSelectWithFunctionID(int64_t functionId) const {
  for (auto& b : ayBtnData_)
    if (b && b->tag() == functionId) return b.get();
  return nullptr;
}

void kvxUIFunctionView::setFrame(const cg::Rect& frame) {
  // An empty frame keeps the last layout.
  if (frame.isNull() || frame.isEmpty()) return;
  KVXUIBaseView::setFrame(frame);
  const cg::Rect B = bounds();
  const double h = bNeedSepLine ? B.size.height - 1 : B.size.height;
  const auto n = static_cast<int64_t>(ayBtnData_.size());
  // For width 320 and four buttons this is (320 - 40 - 8) / 4 = 68; the separator takes 1, leaving
  // 67 for the button.
  double bw = n < 1 ? 55 : (B.size.width - nFixBtnWidth - nArrowWidth) / static_cast<double>(n);
  if (bNeedSepLine) bw -= 1;
  if (ui::View* v = viewWithTag(kTagHidden)) v->setHidden(true);
  auto separator = [this](int64_t tag) {
    ui::View* v = viewWithTag(tag);
    if (!v) {
      auto made = std::make_shared<ui::View>();
      made->setTag(tag);
      made->setBackgroundColor(kvxThemeBorderColorGrid());
      addSubview(made);
      v = made.get();
    }
    return v;
  };
  double x = 0;
  for (int64_t i = 0; i < n; ++i) {
    auto& b = ayBtnData_[static_cast<size_t>(i)];
    if (!b) continue;
    // The extra half point laps over the separator's edge: 67.5 wide, with the line at 67.
    b->setFrame(cg::Rect(x, B.origin.y, bw + 0.5, h));
    reapply(b.get());
    if (b->superview().get() != this) addSubview(b);
    if (bNeedSepLine) {
      separator(kTagSepBase + i)->setFrame(cg::Rect(x + bw, B.origin.y, 1, h));
      x += bw + 1;
    } else if (i == n - 1) {
      // This tag equals kTagSepBase + n - 1, so the last button's separator is the same view in
      // both modes.
      separator(n + kTagHidden)->setFrame(cg::Rect(x + bw, B.origin.y + (h - 18) / 2, 1, 18));
      x += bw + 1;
    } else {
      x += bw;
    }
  }
  if (fixBtn) {
    fixBtn->setFrame(cg::Rect(B.size.width - nFixBtnWidth - nArrowWidth, B.origin.y, nFixBtnWidth + nArrowWidth, h));
    if (auto* btn = dynamic_cast<ui::Button*>(fixBtn.get())) btn->showsTouchWhenHighlighted = true;
    fixBtn->setBackgroundColor(cg::Color::red());
    reapply(fixBtn.get());
    if (!viewWithTag(fixBtn->tag()) || fixBtn->superview().get() != this) addSubview(fixBtn);
  }
  if (!fixArrow_) {
    fixArrow_ = kvxUISwitch::init();
    auto img = imageKvxNamed("kvxFixArrow.png");
    fixArrow_->yesImage = img;
    // Both states share one image, and touches are off so that taps reach the fixed button below.
    fixArrow_->noImage = img;
    fixArrow_->setChecked(false);
    fixArrow_->setUserInteractionEnabled(false);
    addSubview(fixArrow_);
  }
  // Centres the arrow on the fixed area: 320 - 8 - 20 = 292, the middle of 272 to 320 being 296.
  const double ax = B.size.width - nArrowWidth - static_cast<double>(nFixBtnWidth / 2);
  const double ay = B.origin.y + (B.size.height - 12) / 2;
  const auto t = fixArrow_->transform();
  const bool turned = nearlyEqual(t, cg::AffineTransform::rotation(std::numbers::pi / 2)) ||
                      nearlyEqual(t, cg::AffineTransform::rotation(-std::numbers::pi / 2));
  fixArrow_->setFrame(turned ? cg::Rect(ax, ay, 12, nArrowWidth) : cg::Rect(ax, ay, nArrowWidth, 12));
  // A fixed button added after the arrow would otherwise cover it.
  bringSubviewToFront(fixArrow_.get());
}

void kvxUIFunctionView::layoutSubviews() {
  KVXUIBaseView::layoutSubviews();
  for (auto& b : ayBtnData_) reapply(b.get());
  const auto n = static_cast<int64_t>(ayBtnData_.size());
  if (bNeedSepLine) {
    for (int64_t i = 0; i < n; ++i)
      if (ui::View* v = viewWithTag(kTagSepBase + i)) v->setBackgroundColor(kvxThemeBorderColorGrid());
  } else if (ui::View* v = viewWithTag(n + kTagHidden)) {
    v->setBackgroundColor(kvxThemeBorderColorGrid());
  }
}
