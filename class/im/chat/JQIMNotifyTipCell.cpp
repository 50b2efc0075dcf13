/*
 * Builds the row's dot on first request and puts it back in the middle of the row at each layout.
 */
#include "JQIMNotifyTipCell.h"

#include <utility>

#include "JQIMColorHelper.h"
#include "ui/Window.h"

JQIMNotifyTipCell::JQIMNotifyTipCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : JQIMUITableViewCell(style, std::move(reuseIdentifier)) {}

const std::shared_ptr<ui::Button>& JQIMNotifyTipCell::redDot() {
  if (!redDot_) {
    const double W = ui::Screen::mainScreen().bounds().width();
    redDot_ = std::make_shared<ui::Button>(cg::Rect(W - 40, 20, 12, 12));
    // The fallback keeps the dot red should the string yield no colour.
    redDot_->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#ff0000")).value_or(cg::Color::red()));
    // Half of the 12-point side, which makes the square a circle.
    redDot_->layer()->setCornerRadius(6);
    redDot_->setClipsToBounds(true);
    redDot_->setHidden(true);
    // A mark, not a control: taps select the row beneath.
    redDot_->setUserInteractionEnabled(false);
    contentView()->insertSubviewAbove(redDot_, textLabel());
  }
  return redDot_;
}

void JQIMNotifyTipCell::layoutSubviews() {
  JQIMUITableViewCell::layoutSubviews();
  const double W = ui::Screen::mainScreen().bounds().width();
  // Goes through redDot(), so the first layout makes the dot even if the owner never asked for it.
  redDot()->setFrame(cg::Rect(W - 40, (bounds().height() - 12) / 2, 12, 12));
}
