/*
 * Shows one contact with a button that leads to a friend request. Setting the contact fills the
 * views, which are created on first use, and picks the button's state by role. A tap on the button
 * opens a dialog with the cell as its delegate; the dialog's answer comes back to the cell, which
 * sends the request to the contact's number and reports the result as a tip.
 */
#include "JQIMAddContactCell.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMFriendRequest.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "dispatch/Queue.h"
#include "ui/Layer.h"

const std::shared_ptr<ui::ImageView>& JQIMAddContactCell::iconView() {
  if (!iconView_) {
    iconView_ = std::make_shared<ui::ImageView>();
    iconView_->setClipsToBounds(true);
    contentView()->addSubview(iconView_);
  }
  return iconView_;
}

const std::shared_ptr<ui::Label>& JQIMAddContactCell::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<ui::Label>();
    nameLabel_->setFont(cg::Font::systemFont(15));
    contentView()->addSubview(nameLabel_);
  }
  return nameLabel_;
}

const std::shared_ptr<ui::Button>& JQIMAddContactCell::addButton() {
  if (!addButton_) {
    addButton_ = std::make_shared<ui::Button>();
    addButton_->titleLabel()->setFont(cg::Font::systemFont(14));
    addButton_->layer()->setCornerRadius(5);
    addButton_->setClipsToBounds(true);
    // The callback keeps a bare pointer to the cell, which owns the button; a shared pointer here
    // would form a cycle and keep both alive.
    addButton_->addTarget(
        this, [this](ui::Control&, const ui::Event*) { addFriend(); }, ui::ControlEventTouchUpInside);
    contentView()->addSubview(addButton_);
  }
  return addButton_;
}

void JQIMAddContactCell::setContact(JQIMContactRef contact) {
  contact_ = std::move(contact);
  if (!contact_) return;
  // Name "Li" with nickname "Bo" reads "Li(Bo)"; without a nickname the name stands alone, and
  // without either the phone number does.
  if (!contact_->nickname.empty())
    nameLabel()->setText(contact_->name + "(" + contact_->nickname + ")");
  else if (!contact_->name.empty())
    nameLabel()->setText(contact_->name);
  else
    nameLabel()->setText(contact_->tel);
  iconView()->setImage(contact_->image ? contact_->image : JQIMSourceHelper::getImage("im_icon_userDefault"));
  const auto& button = addButton();
  if (contact_->role == 1) {
    button->setTitle("已添加", ui::ControlStateNormal);
    button->setUserInteractionEnabled(false);
    // The earlier style comes off first, since a reused cell may carry the one for the other role.
    removeCss(button);
    addCssClass(button, ".IMBtnEnableBground");
  } else if (contact_->role == 2) {
    button->setTitle("添加", ui::ControlStateNormal);
    button->setUserInteractionEnabled(true);
    removeCss(button);
    addCssClass(button, ".IMBtnBground");
  }
  setNeedsLayout();
}

void JQIMAddContactCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double W = frame().width(), H = frame().height();
  // In a cell 320 by 55 the head is 35 square with radius 17.5, the button runs from 235 to 290 at
  // top 13.5, and the name gets 170 from 65 on. The clamps at 0 keep small cells from getting
  // negative sizes.
  const double side = std::max(0.0, H - 20);
  iconView()->setFrame(cg::Rect(20, 10, side, side));
  iconView()->layer()->setCornerRadius(side / 2);
  const double bx = W - 30 - 55;
  addButton()->setFrame(cg::Rect(bx, (H - 28) / 2, 55, 28));
  const double nx = 20 + side + 10;
  nameLabel()->setFrame(cg::Rect(nx, 0, std::max(0.0, bx - nx), H));
}

void JQIMAddContactCell::addFriend() {
  // shared_from_this needs the cell to be owned by a shared pointer, as it is when made with
  // make_shared.
  alert_ = JQIMShowSaySomethingAlert(std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
}

void JQIMAddContactCell::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  alert_ = nullptr;
  if (index == alert.cancelButtonIndex() || !contact_) return;
  ui::TextField* field = alert.textFieldAtIndex(0);
  // A dialog without a text field counts as an empty greeting; the request is still sent.
  const std::string text = field ? field->text() : std::string();
  // Shown once the dialog has gone, on the window the user sees.
  auto tips = [](std::string text) {
    // The text is captured by value because the block runs after this method has returned.
    gcd::async(gcd::mainQueue(), [text] { JQIMLayerUtils::instance()->showTip(text); });
  };
  switch (JQIMSendFriendRequest(contact_->tel, text)) {
    case JQIMFriendRequestResult::Sent:
      tips("申请发送成功");
      break;
    case JQIMFriendRequestResult::NotConnected:
      tips(kJQIMNotConnectedTip);
      break;
    // No tip is shown from here for this result.
    case JQIMFriendRequestResult::Refused:
      break;
  }
}
