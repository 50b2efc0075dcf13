/*
 * Shows a toast in the key window and adds a corner close button to one kind of alert. ShowForView
 * measures the text, places the label, puts a dimming view under the toast, fades it in and
 * schedules hide on the main queue. That timer and a tap both lead to hide, whose fade ends in
 * animationDidStop, where the toast leaves the window. The alert places its button in setFrame, so
 * creation and later frame changes take the same path.
 */
#include "kvxMessageLabel.h"

#include "kvxLogFile.h"
#include "kvxUIImagePrivate.h"

#include <cmath>

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvxSize.h"
#include "kvxUtility.h"
#include "ui/Window.h"

namespace {
constexpr int64_t kDimTag = 629145;

double rotationFor(ui::InterfaceOrientation o) {
  switch (o) {
    case ui::InterfaceOrientation::PortraitUpsideDown: return M_PI;
    case ui::InterfaceOrientation::LandscapeLeft: return M_PI / 2;
    case ui::InterfaceOrientation::LandscapeRight: return -M_PI / 2;
    default: return 0;
  }
}
}  // namespace

kvxMessageLabel::kvxMessageLabel(const cg::Rect& frame) : ui::View(frame) {}

// Fields left unset keep the current value. Call this before the first ShowForView: font, colours
// and radius reach the label only when it is created there.
void kvxMessageLabel::setArrtibuteForShow(const kvxToastAttributes& a) {
  if (a.kvxLabelContentFont) pContentFont_ = *a.kvxLabelContentFont;
  if (a.kvxLabelTextColor) pTextColor_ = *a.kvxLabelTextColor;
  if (a.kvxLabelBackgroudnColor) pBackColor_ = *a.kvxLabelBackgroudnColor;
  if (a.kvxLabelTextAligment) nTextAlignment_ = *a.kvxLabelTextAligment;
  if (a.kvxLabelCornRadius) fCornRadius_ = *a.kvxLabelCornRadius;
  if (a.kvxLabelShowPosition) nShowPosition_ = *a.kvxLabelShowPosition;
}

void kvxMessageLabel::ShowForView(ui::View*) {
  if (nsContent_.empty()) return;
  auto orientation = ui::Application::shared().statusBarOrientation();
  if (orientation == ui::InterfaceOrientation::Unknown) return;
  ui::WindowPtr key = ui::Application::shared().sharedKeyWindow();
  if (!key) return;
  setTransform(cg::AffineTransform::rotation(rotationFor(orientation)));
  setFrame(key->frame());

  const double Wa = bounds().size.width - 64 - 4;
  const double Ha = frame().size.height - kvxStatusBarHeight() - 84;
  int64_t L = static_cast<int64_t>(pContentFont_.lineHeight());
  if (L < 1) L = 1;
  cg::Size measured = kvxSizeWithFont(nsContent_, pContentFont_, cg::Size(Wa, Ha), cg::LineBreakMode::CharWrap);
  int64_t mh = static_cast<int64_t>(measured.height);
  // Rounds up to whole lines: height 33 with L = 16 gives (33 + 15) / 16 = 3. L is at least 1, so
  // the division is defined.
  int64_t n = (mh + L - 1) / L;
  double h;
  if (n <= 1) h = std::max<double>(static_cast<double>(L + 39), 62);
  else if (n <= 4) h = static_cast<double>((n + 1) * (L + 3));
  else h = static_cast<double>(20 * n);
  // Position 1 is the bottom, 2 a fixed spot near the top, other values roughly the middle: Ha =
  // 563 and h = 62 give 250.5 + 39 = 289.5.
  double y = nShowPosition_ == 1 ? Ha - h : nShowPosition_ == 2 ? 83 : (Ha - h) / 2 + 39;

  if (!pLabel_) {
    pLabel_ = std::make_shared<ui::Label>(cg::Rect(34, y, Wa, h));
    pLabel_->setFont(pContentFont_);
    pLabel_->setNumberOfLines(0);
    pLabel_->setClipsToBounds(true);
    pLabel_->layer()->setCornerRadius(fCornRadius_);
    pLabel_->setTextAlignment(cg::TextAlignment::Center);
    pLabel_->setTextColor(pTextColor_);
    pLabel_->setBackgroundColor(pBackColor_);
    addSubview(pLabel_);
    layer()->setCornerRadius(fCornRadius_);
  }
  pLabel_->setText(nsContent_);
  // -1 and 0 both mean automatic: centred for one line, left for more.
  if (nTextAlignment_ >= 1) pLabel_->setTextAlignment(static_cast<cg::TextAlignment>(nTextAlignment_));
  else pLabel_->setTextAlignment(n <= 1 ? cg::TextAlignment::Center : cg::TextAlignment::Left);
  setCenter(key->center());

  // A toast already on screen may have added the dimming view; finding it by tag avoids darkening
  // the screen twice.
  if (!key->viewWithTag(kDimTag)) {
    pBackView_ = std::make_shared<ui::View>(bounds());
    pBackView_->setBackgroundColor(cg::Color(0, 0, 0, 0.3));
    pBackView_->setTag(kDimTag);
    pBackView_->setUserInteractionEnabled(true);
    key->addSubview(pBackView_);
  } else {
    pBackView_ = key->sharedViewWithTag(kDimTag);
  }
  auto self = std::static_pointer_cast<kvxMessageLabel>(shared_from_this());
  setAlpha(0);
  key->addSubview(self);
  // Weak, so the fade-in and the timer do not keep alive a toast that has been closed early.
  std::weak_ptr<kvxMessageLabel> weak = self;
  ui::View::animate(0.5, [weak] {
    if (auto s = weak.lock()) s->setAlpha(1);
  });
  key->bringSubviewToFront(this);
  gcd::after(std::chrono::duration<double>(2.0), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->hide();
  });
}

void kvxMessageLabel::hide() {
  // A tap and the timer can both arrive; hiding_ lets only the first start a fade.
  if (hiding_ || !superview()) return;
  hiding_ = true;
  ns::logIf(kvxLogBitDump, "MessageLabel = hide");
  if (pBackView_) pBackView_->removeFromSuperview();
  auto self = std::static_pointer_cast<kvxMessageLabel>(shared_from_this());
  std::weak_ptr<kvxMessageLabel> weak = self;
  // The completion holds a strong reference, so the toast lives until animationDidStop has run.
  ui::View::animate(
      0.2, [weak] {
        if (auto s = weak.lock()) s->setAlpha(0.1);
      },
      [self](bool) { self->animationDidStop(); });
}

void kvxMessageLabel::animationDidStop() {
  ns::logIf(kvxLogBitDump, "MessageBox = animationDidStop");
  if (pBackView_) pBackView_->removeFromSuperview();
  pBackView_.reset();
  removeFromSuperview();
}

void kvxMessageLabel::touchesEnded(const ui::TouchSet&, const ui::Event&) { hide(); }

std::shared_ptr<kvxMessageLabel> kvxShowToast(const std::string& text,
                                              const std::optional<kvxToastAttributes>& attributes) {
  auto toast = std::make_shared<kvxMessageLabel>(ui::Screen::mainScreen().bounds());
  toast->setNsContent(text);
  if (attributes) toast->setArrtibuteForShow(*attributes);
  toast->ShowForView(ui::Application::shared().keyWindow());
  return toast;
}

// --- alert view ---

kvxUIAlertView::kvxUIAlertView(const std::string& title, const std::string& message,
                               std::weak_ptr<ui::AlertViewDelegate> delegate, const std::string& leftBtnTitle,
                               const std::string& rightBtnTitle, int32_t alertType)
    : ui::AlertView(title, message, std::move(delegate), leftBtnTitle, std::vector<std::string>{rightBtnTitle}),
      nType_(alertType) {
  // A virtual call made inside the base constructor cannot reach the override below, so this call
  // is what adds the close button.
  setFrame(frame());
}

void kvxUIAlertView::setFrame(const cg::Rect& f) {
  ui::AlertView::setFrame(f);
  if (nType_ != 0) return;
  // Looking the button up by tag keeps repeated frame changes from adding a second one.
  auto* existing = dynamic_cast<ui::Button*>(viewWithTag(kCloseTag));
  if (!existing) {
    auto btn = std::make_shared<ui::Button>();
    if (auto img = imageKvxNamed("KVXButtonClose.png")) btn->setBackgroundImage(img, ui::ControlStateNormal);
    btn->setTag(kCloseTag);
    btn->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnBtn(dynamic_cast<ui::Button*>(&c)); },
                   ui::ControlEventTouchUpInside);
    addSubview(btn);
    existing = btn.get();
  }
  existing->setFrame(cg::Rect(254, 4, 20, 20));
  bringSubviewToFront(existing);
}

void kvxUIAlertView::OnBtn(ui::Button* button) {
  if (button && button->tag() == kCloseTag) dismissWithClickedButtonIndex(0, true);
}
