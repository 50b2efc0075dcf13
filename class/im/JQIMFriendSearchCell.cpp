/*
 * Builds the result row's button on the first call to the accessor and keeps it at the right edge
 * whenever the row is laid out.
 */
#include "JQIMFriendSearchCell.h"

#include "JQIMColorHelper.h"
#include "ui/Layer.h"

const std::shared_ptr<ui::Button>& JQIMFriendSearchCell::add() {
  if (!add_) {
    add_ = std::make_shared<ui::Button>(cg::Rect(0, 0, 50, 30));
    add_->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#E86D6F")).value_or(cg::Color::red()));
    add_->layer()->setCornerRadius(5);
    add_->titleLabel()->setFont(cg::Font::systemFont(15));
    add_->setTitle("添加", ui::ControlStateNormal);
    add_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    add_->setTitleColor(cg::Color::lightGray(), ui::ControlStateHighlighted);
    contentView()->addSubview(add_);
  }
  return add_;
}

void JQIMFriendSearchCell::layoutSubviews() {
  JQIMUITableViewCell::layoutSubviews();
  // Layout can run before the button exists and doesn't create it. In a 320 x 60 row the frame is
  // x 250, y 15, which leaves 20 points to the right.
  if (add_) add_->setFrame(cg::Rect(frame().width() - 70, (frame().height() - 30) / 2, 50, 30));
}
