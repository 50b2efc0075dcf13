/*
 * Builds a full-cover progress overlay and short self-removing toasts. The overlay keeps its
 * wanted state in shown_, which show() and hide() set at once, while alpha and hidden follow
 * through a fade; the end of a fade checks shown_ before it hides anything. A toast has no such
 * state: a timer on the main queue starts its fade, and the fade's end removes it from its parent.
 */
#include "ProgressHUD.h"

#include <algorithm>

#include "dispatch/Queue.h"
#include "graphics/Font.h"
#include "graphics/Text.h"

namespace kits {
namespace {

constexpr double kToastMargin = 10;
constexpr double kToastPadding = 10;
constexpr double kToastFade = 0.2;

class ToastView : public ui::View {
 public:
  std::string className() const override { return "ToastView"; }
};

}  // namespace

ProgressHUD::ProgressHUD(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::clear());
  setHidden(true);
  setAlpha(0);
  panel_ = std::make_shared<ui::View>();
  panel_->setBackgroundColor(cg::Color::white(0, 0.8));
  panel_->layer()->setCornerRadius(10);
  indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  // The overlay is hidden as a whole, so the spinner need not vanish by itself when it stops.
  indicator_->hidesWhenStopped = false;
  label_ = std::make_shared<ui::Label>();
  label_->setFont(cg::Font::boldSystemFont(15));
  label_->setTextColor(cg::Color::white());
  label_->setTextAlignment(cg::TextAlignment::Center);
  panel_->addSubview(indicator_);
  panel_->addSubview(label_);
  addSubview(panel_);
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithView(const ui::View& view) {
  return std::make_shared<ProgressHUD>(view.bounds());
}

void ProgressHUD::setLabelText(const std::string& text) {
  text_ = text;
  label_->setText(text);
  setNeedsLayout();
}

void ProgressHUD::show(bool animated) {
  shown_ = true;
  // The parent may have changed size since the overlay was made, so its bounds are taken again at
  // each show.
  if (auto parent = superview()) setFrame(parent->bounds());
  setHidden(false);
  indicator_->startAnimating();
  // Places the panel before the fade block, so that its move to a new position is not part of the
  // animation.
  layoutIfNeeded();
  if (!animated) {
    setAlpha(1);
    return;
  }
  setAlpha(0);
  ui::View::animate(kFadeSeconds, [this] { setAlpha(1); });
}

void ProgressHUD::hide(bool animated) {
  shown_ = false;
  if (!animated) {
    indicator_->stopAnimating();
    setAlpha(0);
    setHidden(true);
    return;
  }
  // The completion may run after the overlay is gone, so it holds a weak pointer and gives up if
  // the lock fails.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(weak_from_this().lock());
  ui::View::animate(kFadeSeconds, [this] { setAlpha(0); }, [weak](bool) {
    auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
    // A show() during the fade has set shown_ again; hiding now would take away an overlay that is
    // wanted.
    if (!self || self->shown_) return;
    self->indicator_->stopAnimating();
    self->setHidden(true);
  });
}

void ProgressHUD::layoutSubviews() {
  const cg::Rect b = bounds();
  // Leaves 80 points for margins: in a 375-wide view the text gets at most 295 and the panel at
  // most 335.
  const double textW = text_.empty() ? 0 : std::min(cg::sizeWithFont(text_, label_->font()).width, b.width() - 80);
  const double w = std::max(100.0, textW + 40), h = text_.empty() ? 100 : 110;
  panel_->setFrame({(b.width() - w) / 2, (b.height() - h) / 2, w, h});
  // Without text the 37-point spinner is centred in the 100-high panel at y 31.5; with text it
  // moves up to 20, ending at 57, clear of the label at 70.
  indicator_->setFrame({(w - 37) / 2, text_.empty() ? (h - 37) / 2 : 20, 37, 37});
  label_->setFrame({20, 70, w - 40, 22});
  label_->setHidden(text_.empty());
}

std::shared_ptr<ui::View> makeToast(ui::View& view, const std::string& text, double seconds, ToastPosition position) {
  auto toast = std::make_shared<ToastView>();
  toast->setBackgroundColor(cg::Color::white(0, 0.8));
  toast->layer()->setCornerRadius(8);
  toast->setUserInteractionEnabled(false);
  auto label = std::make_shared<ui::Label>();
  label->setFont(cg::Font::systemFont(14));
  label->setTextColor(cg::Color::white());
  label->setNumberOfLines(0);
  label->setTextAlignment(cg::TextAlignment::Center);
  label->setText(text);
  const cg::Rect b = view.bounds();
  // The text may take 80% of the view less the padding, 280 of 375 points, and never less than 40
  // in a very narrow view.
  const double maxW = std::max(40.0, b.width() * 0.8 - 2 * kToastPadding);
  cg::Size s = label->sizeThatFits({maxW, 0});
  s.width = std::min(s.width, maxW);
  const double w = s.width + 2 * kToastPadding, h = s.height + 2 * kToastPadding;
  double y = position == ToastPosition::Top      ? kToastMargin
             : position == ToastPosition::Center ? (b.height() - h) / 2
                                                 : b.height() - h - kToastMargin;
  toast->setFrame({(b.width() - w) / 2, y, w, h});
  label->setFrame({kToastPadding, kToastPadding, s.width, s.height});
  toast->addSubview(label);
  view.addSubview(toast);
  std::weak_ptr<ui::View> weak = toast;
  // A negative time counts as 0. The weak pointer lets the toast go early if its parent drops it,
  // and the timer then does nothing.
  gcd::after(gcd::seconds(std::max(0.0, seconds)), gcd::mainQueue(), [weak] {
    auto t = weak.lock();
    if (!t) return;
    ui::View::animate(kToastFade, [t] { t->setAlpha(0); }, [weak](bool) {
      if (auto gone = weak.lock()) gone->removeFromSuperview();
    });
  });
  return toast;
}

}  // namespace kits
