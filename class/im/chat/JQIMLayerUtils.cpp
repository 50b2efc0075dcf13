/*
 * Shows a loading indicator and short toasts, either over a given content view or over the key
 * window. The shared instance works on the key window; one built with a content view stays with
 * that view.
 */
#include "JQIMLayerUtils.h"

#include "dispatch/TestReset.h"
#include "ui/Window.h"

namespace {

std::shared_ptr<JQIMLayerUtils> gLayerShared;

[[maybe_unused]] const bool kLayerReset = gcd::registerTestReset("JQIMLayerUtils", JQIMLayerUtils::resetForTests);

std::shared_ptr<ui::View> layerKeyWindow() {
  ui::Window* w = ui::Application::shared().keyWindow();
  return w ? std::static_pointer_cast<ui::View>(w->shared_from_this()) : nullptr;
}

}  // namespace

std::shared_ptr<JQIMLayerUtils> JQIMLayerUtils::instance() {
  if (!gLayerShared) gLayerShared = std::make_shared<JQIMLayerUtils>();
  return gLayerShared;
}

void JQIMLayerUtils::resetForTests() { gLayerShared.reset(); }

JQIMLayerUtils::JQIMLayerUtils() {
  if (auto w = layerKeyWindow()) w->addSubview(hud());
}

JQIMLayerUtils::JQIMLayerUtils(const std::shared_ptr<ui::View>& contentView) : hasContent_(true), contentView_(contentView) {
  if (contentView) contentView->addSubview(hud());
}

const std::shared_ptr<kits::ProgressHUD>& JQIMLayerUtils::hud() {
  if (!hud_) {
    // The content view is held weakly, so it may be gone by now; the screen's bounds then serve as
    // the size.
    auto over = contentView_.lock();
    hud_ = std::make_shared<kits::ProgressHUD>(over ? over->bounds() : ui::Screen::mainScreen().bounds());
  }
  return hud_;
}

ui::View* JQIMLayerUtils::window() const { return ui::Application::shared().keyWindow(); }

void JQIMLayerUtils::showLoading(bool show, const std::optional<std::string>& label) {
  auto& h = hud();
  if (!hasContent_) {
    auto w = layerKeyWindow();
    // The key window may have changed, or not existed, when the indicator was first added, so it
    // is moved to the current one.
    if (w && h->superview() != w) {
      h->removeFromSuperview();
      w->addSubview(h);
    }
  }
  h->setUserInteractionEnabled(isLockScreen_);
  h->setLabelText(label ? *label : "请等待...");
  if (show) {
    // Calls are not counted: showing twice only updates the label, and a single hide ends both.
    if (isShowing_) return;
    isShowing_ = true;
    if (auto parent = h->superview()) parent->bringSubviewToFront(h.get());
    h->show(true);
  } else {
    if (!isShowing_) return;
    isShowing_ = false;
    h->hide(false);
  }
}

void JQIMLayerUtils::showTip(const std::string& text, int64_t position, double seconds) {
  std::shared_ptr<ui::View> on = hasContent_ ? contentView_.lock() : nullptr;
  // Once the content view is gone, the tip falls back to the key window; with neither, nothing is
  // shown.
  if (!on) on = layerKeyWindow();
  if (!on) return;
  kits::ToastPosition where = position == 0 ? kits::ToastPosition::Top
                              : position == 1 ? kits::ToastPosition::Center
                                              : kits::ToastPosition::Bottom;
  kits::makeToast(*on, text, seconds, where);
}
