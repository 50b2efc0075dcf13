/*
 * Builds a bar with two buttons and a count badge, and passes their taps on as routed events. The
 * constructor places the three views from the frame it is given, and layoutSubviews places the
 * right-hand pair again from the current bounds. setCount switches badge and buttons together;
 * until it is given a count, the badge is hidden and both buttons are disabled.
 */
#include "JQIMImageFooterView.h"

#include "JQIMRouterEvent.h"

namespace {
cg::Color pickerBlue() { return cg::Color(0.23, 0.64, 0.93, 1); }
}  // namespace

JQIMImageFooterView::JQIMImageFooterView(const cg::Rect& frame) : ui::View(frame) {
  previewButton_ = std::make_shared<ui::Button>(cg::Rect(10, 2, 50, 40));
  previewButton_->setBackgroundColor(cg::Color::clear());
  previewButton_->setEnabled(false);
  previewButton_->setTitle(std::string("预览"), ui::ControlStateNormal);
  previewButton_->setTitleColor(pickerBlue(), ui::ControlStateNormal);
  previewButton_->setTitleColor(cg::Color::lightGray(), ui::ControlStateDisabled);
  previewButton_->titleLabel()->setFont(cg::Font::systemFont(16));
  previewButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { preview(); }, ui::ControlEventTouchUpInside);

  confirmButton_ = std::make_shared<ui::Button>(cg::Rect(frame.width() - 75, 7, 60, 30));
  confirmButton_->setEnabled(false);
  confirmButton_->setBackgroundColor(pickerBlue());
  confirmButton_->setTitle(std::string("发送"), ui::ControlStateNormal);
  confirmButton_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  confirmButton_->setTitleColor(cg::Color::lightGray(), ui::ControlStateDisabled);
  confirmButton_->layer()->setCornerRadius(3);
  confirmButton_->setClipsToBounds(true);
  confirmButton_->titleLabel()->setFont(cg::Font::systemFont(16));
  confirmButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { confirm(); }, ui::ControlEventTouchUpInside);

  // The badge overlaps the button's top right corner. In a bar 375 wide the button spans 300 to
  // 360, so the badge spans 348 to 368. The radius of 10 set below is half its side, which makes
  // it a circle.
  photoCount_ = std::make_shared<ui::Label>(cg::Rect(confirmButton_->frame().maxX() - 12, 2, 20, 20));
  photoCount_->setFont(cg::Font::systemFont(13));
  photoCount_->setTextColor(cg::Color::white());
  photoCount_->setBackgroundColor(cg::Color::red());
  photoCount_->layer()->setCornerRadius(10);
  photoCount_->setClipsToBounds(true);
  photoCount_->setTextAlignment(cg::TextAlignment::Center);
  photoCount_->setHidden(true);

  addSubview(previewButton_);
  addSubview(confirmButton_);
  // Added after the send button so that it is drawn above the corner it overlaps.
  addSubview(photoCount_);
}

// Uses the constructor's numbers, so a change to one place belongs in both. The preview button has
// a fixed left position and is not moved.
void JQIMImageFooterView::layoutSubviews() {
  // The send button and its badge keep to the right edge.
  confirmButton_->setFrame(cg::Rect(bounds().width() - 75, 7, 60, 30));
  // Reads the button's new frame, so it has to follow the line that sets it.
  photoCount_->setFrame(cg::Rect(confirmButton_->frame().maxX() - 12, 2, 20, 20));
}

void JQIMImageFooterView::setCount(int64_t n) {
  // Set first, because the enabled state below is read back from the badge's visibility.
  photoCount_->setHidden(n == 0);
  photoCount_->setText(std::to_string(n));
  const bool on = !photoCount_->isHidden();
  previewButton_->setEnabled(on);
  confirmButton_->setEnabled(on);
}

void JQIMImageFooterView::preview() { JQIMRouterEvent(*this, "JQIMImagePreviewEvent"); }

void JQIMImageFooterView::confirm() { JQIMRouterEvent(*this, "JQIMImageConfirmEvent"); }
