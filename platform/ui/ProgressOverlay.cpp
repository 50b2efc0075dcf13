/*
 * Shows one short-lived status panel at a time over the key window. Each request goes through
 * show(), which removes the previous overlay, builds a new one sized to the window and records it
 * in a function-local weak pointer. The view hierarchy is what keeps the overlay alive; the shared
 * state and the timer refer to it only weakly. Errors and successes also schedule a fade on the
 * main queue, while a busy overlay stays until dismiss() or the next request.
 */
#include "ui/ProgressOverlay.h"

#include <algorithm>
#include <cmath>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "ui/Window.h"

namespace ui {

namespace {

constexpr double kPanelWidthMax = 220, kPanelPadding = 14, kMarkSide = 28, kFade = 0.15;

std::weak_ptr<ProgressOverlay>& shown() {
  static std::weak_ptr<ProgressOverlay> s;
  return s;
}
uint64_t& serial() {
  static uint64_t s = 0;
  return s;
}
[[maybe_unused]] const bool kOverlayReset = gcd::registerTestReset("ui progress overlay", [] { shown().reset(); });

// The cross of an error or the tick of a success, white on the panel.
class OverlayMark : public View {
 public:
  explicit OverlayMark(ProgressOverlay::Kind kind) : kind_(kind) {
    setBackgroundColor(cg::Color::clear());
    setUserInteractionEnabled(false);
  }
  std::string className() const override { return "ProgressOverlayMark"; }
  void drawRect(const cg::Rect&) override {
    cg::Context* ctx = cg::currentContext();
    if (!ctx) return;
    // In the 28-point mark this leaves a 22-point circle, and the inset leaves room for the half
    // of the 2.5-point stroke that falls outside the path.
    const cg::Rect b = bounds().insetBy(3, 3);
    ctx->saveGState();
    ctx->setStrokeColor(cg::Color::white());
    ctx->setLineWidth(2.5);
    ctx->setLineCap(cg::LineCap::Round);
    cg::Path path;
    path.addEllipse(b);
    if (kind_ == ProgressOverlay::Kind::Error) {
      // For a width of 22, d is 6.16, so the cross spans 7.84 to 20.16 around the centre at 14 and
      // stays inside the circle.
      const double d = b.width() * 0.28;
      path.moveTo({b.midX() - d, b.midY() - d});
      path.lineTo({b.midX() + d, b.midY() + d});
      path.moveTo({b.midX() + d, b.midY() - d});
      path.lineTo({b.midX() - d, b.midY() + d});
    } else {
      path.moveTo({b.minX() + b.width() * 0.26, b.midY()});
      path.lineTo({b.minX() + b.width() * 0.44, b.minY() + b.height() * 0.68});
      path.lineTo({b.minX() + b.width() * 0.76, b.minY() + b.height() * 0.34});
    }
    ctx->addPath(path);
    ctx->strokePath();
    ctx->restoreGState();
  }

 private:
  ProgressOverlay::Kind kind_;
};

}  // namespace

ProgressOverlay::ProgressOverlay(Kind kind, const std::string& status) : kind_(kind), status_(status) {
  setBackgroundColor(cg::Color::clear());
  panel_ = std::make_shared<View>();
  panel_->setBackgroundColor(cg::Color::white(0, 0.8));
  panel_->layer()->setCornerRadius(10);
  panel_->setUserInteractionEnabled(false);
  if (kind == Kind::Busy) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    spinner->startAnimating();
    mark_ = spinner;
  } else {
    mark_ = std::make_shared<OverlayMark>(kind);
  }
  label_ = std::make_shared<Label>();
  label_->setFont(cg::Font::systemFont(15));
  label_->setTextColor(cg::Color::white());
  label_->setTextAlignment(cg::TextAlignment::Center);
  // Zero lifts the line limit, so long text wraps and the panel grows in height.
  label_->setNumberOfLines(0);
  label_->setText(status);
  panel_->addSubview(mark_);
  panel_->addSubview(label_);
  addSubview(panel_);
}

void ProgressOverlay::layoutSubviews() {
  View::layoutSubviews();
  const cg::Rect b = bounds();
  const double textWidth = kPanelWidthMax - 2 * kPanelPadding;
  // Text may use 220 - 2 * 14 = 192 points of width. An empty status measures as zero, which also
  // drops the 8-point gap below: the panel is then 100 by 56.
  cg::Size text = status_.empty() ? cg::Size() : label_->sizeThatFits(cg::Size(textWidth, 1e6));
  text.width = std::min(std::ceil(text.width), textWidth);
  text.height = std::ceil(text.height);
  const double w = std::max(100.0, text.width + 2 * kPanelPadding);
  const double h = kPanelPadding + kMarkSide + (text.height > 0 ? 8 + text.height : 0) + kPanelPadding;
  panel_->setFrame(cg::Rect(std::round((b.width() - w) / 2), std::round((b.height() - h) / 2), w, h));
  mark_->setFrame(cg::Rect((w - kMarkSide) / 2, kPanelPadding, kMarkSide, kMarkSide));
  label_->setFrame(cg::Rect((w - text.width) / 2, kPanelPadding + kMarkSide + 8, text.width, text.height));
}

// The overlay covers the whole window, so it must refuse every hit, its subviews' included, for
// touches to reach the screen below.
View* ProgressOverlay::hitTest(cg::Point, const Event*) { return nullptr; }

double ProgressOverlay::displayDurationForString(const std::string& status) {
  // Counts UTF-16 units, not UTF-8 bytes: 10 units give 1.1, raised to 1.5 s; 30 give 2.3 s; 75 or
  // more give 5 s.
  return std::clamp(static_cast<double>(ns::utf16Length(status)) * 0.06 + 0.5, 1.5, 5.0);
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::current() { return shown().lock(); }

void ProgressOverlay::show(Kind kind, const std::string& status) {
  // Runs before the window check, so without a key window the old overlay still goes and nothing
  // replaces it.
  dismiss();
  Window* window = Application::shared().keyWindow();
  if (!window) return;
  auto overlay = std::make_shared<ProgressOverlay>(kind, status);
  overlay->setFrame(window->bounds());
  overlay->serial_ = ++serial();
  window->addSubview(overlay);
  shown() = overlay;
  if (kind == Kind::Busy) return;
  const uint64_t mine = overlay->serial_;
  // A strong capture would keep a replaced overlay alive until its timer fired; with a weak one
  // the callback finds nothing and returns.
  std::weak_ptr<ProgressOverlay> weak = overlay;
  gcd::after(gcd::seconds(displayDurationForString(status)), gcd::mainQueue(), [weak, mine] {
    auto o = weak.lock();
    if (!o || o->serial_ != mine) return;
    View::animate(kFade, [weak] {
      if (auto v = weak.lock()) v->setAlpha(0);
    }, [weak](bool) {
      auto v = weak.lock();
      if (!v) return;
      // A newer overlay may have been recorded during the fade, so the record is cleared only if
      // it still names this one.
      if (shown().lock() == v) shown().reset();
      v->removeFromSuperview();
    });
  });
}

void ProgressOverlay::showWithStatus(const std::string& status) { show(Kind::Busy, status); }
void ProgressOverlay::showErrorWithStatus(const std::string& status) { show(Kind::Error, status); }
void ProgressOverlay::showSuccessWithStatus(const std::string& status) { show(Kind::Success, status); }

void ProgressOverlay::dismiss() {
  // The local strong reference keeps the overlay alive while it is detached. With nothing shown
  // this is a no-op.
  auto o = shown().lock();
  shown().reset();
  if (o) o->removeFromSuperview();
}

}  // namespace ui
