/*
 * Keeps one overlay view tree and moves it between host views. showLoading attaches the tree to a
 * host and fades it in; hideLoading fades it out and detaches it when the animation ends. The two
 * share a generation number, which lets the end of an old fade-out see that a newer show has taken
 * over.
 */
#include "JQIMImageLayerUtil.h"

#include "dispatch/TestReset.h"
#include "ui/Window.h"

namespace {

std::shared_ptr<JQIMImageLayerUtil> gImageLayerShared;

[[maybe_unused]] const bool kImageLayerReset =
    gcd::registerTestReset("JQIMImageLayerUtil", JQIMImageLayerUtil::resetForTests);

constexpr double kFade = 0.25;

cg::Color overlayColour(double alpha) { return cg::Color(0.16, 0.17, 0.21, alpha); }

}  // namespace

std::shared_ptr<JQIMImageLayerUtil> JQIMImageLayerUtil::shareInstance() {
  if (!gImageLayerShared) gImageLayerShared = std::make_shared<JQIMImageLayerUtil>();
  return gImageLayerShared;
}

void JQIMImageLayerUtil::resetForTests() {
  // The host view holds its own reference to the overlay, so dropping the shared object alone
  // would leave the overlay on screen.
  if (gImageLayerShared) gImageLayerShared->contentView_->removeFromSuperview();
  gImageLayerShared.reset();
}

JQIMImageLayerUtil::JQIMImageLayerUtil() {
  contentView_ = std::make_shared<ui::View>(cg::Rect(0, 0, 80, 80));
  contentView_->setBackgroundColor(cg::Color::clear());
  layerView_ = std::make_shared<ui::View>(cg::Rect(0, 0, 80, 80));
  layerView_->setBackgroundColor(overlayColour(1));
  // The dimming is a sibling of the tip box, not its parent, so this alpha does not make the box
  // and its text translucent.
  layerView_->setAlpha(0.5);
  tipContentView_ = std::make_shared<ui::View>(cg::Rect(0, 0, 80, 80));
  tipContentView_->setBackgroundColor(overlayColour(1));
  tipContentView_->layer()->setCornerRadius(5);
  tipContentView_->setClipsToBounds(true);
  activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  activityView_->setFrame(cg::Rect(20, 10, 40, 40));
  activityView_->startAnimating();
  tipLabel_ = std::make_shared<ui::Label>(cg::Rect(0, 50, 80, 20));
  tipLabel_->setTextAlignment(cg::TextAlignment::Center);
  tipLabel_->setFont(cg::Font::systemFont(13));
  tipLabel_->setTextColor(cg::Color::white());
  tipLabel_->setBackgroundColor(cg::Color::clear());
  tipContentView_->addSubview(activityView_);
  tipContentView_->addSubview(tipLabel_);
  contentView_->addSubview(layerView_);
  contentView_->addSubview(tipContentView_);
}

void JQIMImageLayerUtil::showLoading(const std::string& text, const std::shared_ptr<ui::View>& view) {
  std::shared_ptr<ui::View> on = view;
  if (!on) on = ui::Application::shared().sharedKeyWindow();
  // With no host at all nothing has been changed yet, so an overlay already shown stays as it is.
  if (!on) return;
  // For example, a hide started at generation 1 is overtaken by a show that makes it 2; the hide's
  // completion compares 2 with 1 and leaves the overlay attached.
  ++generation_;
  if (contentView_->superviewPtr()) contentView_->removeFromSuperview();
  tipLabel_->setText(text);
  contentView_->setAlpha(0);
  const cg::Rect whole(0, 0, on->bounds().width(), on->bounds().height());
  contentView_->setFrame(whole);
  layerView_->setFrame(whole);
  on->addSubview(contentView_);
  // The frame starts at 0, 0, but a scrolled host's bounds do not. With bounds from y 100 and
  // height 600 the centre is 400, so the overlay covers 100 to 700. The tip box is centred at 300,
  // in the overlay's own coordinates.
  contentView_->setCenter(cg::Point(on->bounds().midX(), on->bounds().midY()));
  tipContentView_->setCenter(cg::Point(whole.midX(), whole.midY()));
  auto overlay = contentView_;
  ui::View::animate(kFade, [overlay] { overlay->setAlpha(1); });
}

void JQIMImageLayerUtil::hideLoading() {
  if (!contentView_->superviewPtr()) return;
  auto overlay = contentView_;
  const uint64_t generation = generation_;
  std::weak_ptr<JQIMImageLayerUtil> weak = std::static_pointer_cast<JQIMImageLayerUtil>(shared_from_this());
  overlay->setAlpha(1);
  ui::View::animate(
      kFade, [overlay] { overlay->setAlpha(0); },
      [weak, overlay, generation](bool) {
        auto self = weak.lock();
        // If the owner is gone there is no generation to compare, and the captured overlay is
        // still removed.
        if (self && self->generation_ != generation) return;
        overlay->removeFromSuperview();
      });
}
