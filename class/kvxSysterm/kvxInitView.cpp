#include "kvxInitView.h"

#include "dispatch/Queue.h"
#include "kvxUIImagePrivate.h"
#include "ui/Gesture.h"

namespace {
constexpr double kJumpWidth = 64, kJumpHeight = 28, kTipHeight = 24;
}

kvxInitView::kvxInitView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::black());
  picture_ = std::make_shared<ui::ImageView>(bounds());
  picture_->setImage(imageKvxNamed("Default.png"));
  picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture_->setClipsToBounds(true);
  addSubview(picture_);

  busy_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
  addSubview(busy_);
  tip_ = std::make_shared<ui::Label>();
  tip_->setTextColor(cg::Color::white());
  tip_->setFont(cg::Font::systemFont(14));
  tip_->setTextAlignment(cg::TextAlignment::Center);
  addSubview(tip_);

  jump_ = std::make_shared<ui::Button>();
  jump_->setBackgroundColor(cg::Color(0, 0, 0, 0.45));
  // Visible over a dark picture too.
  jump_->layer()->setBorderWidth(1);
  jump_->layer()->setBorderColor(cg::Color(1, 1, 1, 0.7));
  jump_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  jump_->titleLabel()->setFont(cg::Font::systemFont(13));
  jump_->layer()->setCornerRadius(kJumpHeight / 2);
  jump_->setHidden(true);
  jump_->addTarget(this, [this](ui::Control&, const ui::Event*) { skip(); }, ui::ControlEventTouchUpInside);
  addSubview(jump_);

  picture_->setUserInteractionEnabled(true);
  picture_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    if (adAddress_.empty()) return;
    if (auto d = kvxdelegate()) d->OnADURLClick(adAddress_);
  }));
}

kvxInitView::~kvxInitView() {
  initTimer_.cancel();
  jumpTimer_.cancel();
}

void kvxInitView::setTipText(const std::string& text) { tip_->setText(text); }
const std::string& kvxInitView::tipText() const { return tip_->text(); }

void kvxInitView::setupInitTimerWithTimeout(double seconds) {
  initTimer_.cancel();
  initTimerRunning_ = true;
  busy_->startAnimating();
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  initTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(seconds), gcd::kOneShot, [this, weak] {
    auto self = weak.lock();
    if (!self) return;
    initTimer_.cancel();
    initTimerRunning_ = false;
    if (auto d = kvxdelegate()) d->kvxInitViewTimeOut(*this);
  });
}

void kvxInitView::endInitTimer() {
  initTimer_.cancel();
  initTimerRunning_ = false;
  busy_->stopAnimating();
}

void kvxInitView::setJumpBtnText() {
  if (counting_) return;
  counting_ = true;
  left_ = jumpSeconds_;
  jump_->setHidden(false);
  jump_->setTitle("跳过 " + std::to_string(left_), ui::ControlStateNormal);
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  jumpTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(1), gcd::seconds(1), [this, weak] {
    if (weak.lock()) tick();
  });
}

void kvxInitView::tick() {
  if (--left_ > 0) {
    jump_->setTitle("跳过 " + std::to_string(left_), ui::ControlStateNormal);
    return;
  }
  jumpTimer_.cancel();
  jump_->setHidden(true);
  if (auto d = kvxdelegate()) d->OnADTimeOut(true);
}

void kvxInitView::skip() {
  jumpTimer_.cancel();
  jump_->setHidden(true);
  if (auto d = kvxdelegate()) d->OnADTimeOut(false);
}

void kvxInitView::setAdvertisement(cg::ImagePtr picture, const std::string& address) {
  if (picture) picture_->setImage(std::move(picture));
  adAddress_ = address;
}

void kvxInitView::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Rect b = bounds();
  picture_->setFrame(b);
  jump_->setFrame(cg::Rect(b.maxX() - kJumpWidth - 16, b.origin.y + 28, kJumpWidth, kJumpHeight));
  tip_->setFrame(cg::Rect(b.origin.x + 10, b.maxY() - 60, b.size.width - 20, kTipHeight));
  busy_->setFrame(cg::Rect(b.midX() - 10, b.maxY() - 92, 20, 20));
}
