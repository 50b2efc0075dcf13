/*
 * Keeps the ticked friends in selectedArray_ and draws the list's check marks from it and from the
 * member flag on each friend. A tap on a friend who is not a member changes the selection and
 * redraws that row, which brings cellForRowAtIndexPath to choose the mark again. The selection
 * then goes to the block, so the owner holds a copy of the state rather than asking for it.
 */
#include "JQIMGroupInviteFriendView.h"

#include <algorithm>

#include "JQIMSourceHelper.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"
#include "kits/WebImage.h"

std::shared_ptr<JQIMGroupInviteFriendView> JQIMGroupInviteFriendView::initWithFrame(
    const cg::Rect& frame, const std::shared_ptr<JQIMFriendSearchDelegate>& delegate) {
  auto view = create<JQIMGroupInviteFriendView>(frame, delegate);
  view->footLabel()->setBackgroundColor(cg::Color::clear());
  addCssClass(view->tableView(), ".IMBground");
  return view;
}

const cg::Color& JQIMGroupInviteFriendView::memberTint() {
  static const cg::Color grey = cg::Color::gray();
  return grey;
}

const cg::Color& JQIMGroupInviteFriendView::tickTint() {
  static const cg::Color red = cg::Color::red();
  return red;
}

void JQIMGroupInviteFriendView::reloadData(const std::optional<JQIMUserList>& users) {
  JQIMFriendBaseListView::reloadData(users);
  // No list and an empty list show the same text; a later list with friends clears it.
  footLabel()->setText(users && !users->empty() ? "" : "暂无可邀请的好友");
}

bool JQIMGroupInviteFriendView::isTicked(const JQIMUser& user) const {
  // Compares the objects, not the user ids: two JQIMUser objects with the same id count as
  // different friends.
  return std::any_of(selectedArray_.begin(), selectedArray_.end(), [&](const JQIMUserRef& u) { return u.get() == &user; });
}

ui::TableViewCellPtr JQIMGroupInviteFriendView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("cell"));
  // Skin and font are set once, when a cell is made. Text, picture, mark and tint are set for each
  // friend, because a reused cell still carries those of the row it showed before.
  if (!cell) {
    cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "cell");
    cell->followSkin();
    cell->title()->setFont(cg::Font::systemFont(15.5));
  }
  JQIMUserRef user = userAtIndexPath(ip);
  if (!user) return cell;
  cell->title()->setText(user->nickName().empty() ? user->userID() : user->nickName());
  kits::WebImage::setImageWithURL(cell->headView(), user->thumbPhotoUrl(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  // Membership is tested first, so a member gets the grey mark whatever the selection holds.
  if (user->isMember()) {
    cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
    cell->setTintColor(memberTint());
  } else if (isTicked(*user)) {
    cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
    cell->setTintColor(tickTint());
  } else {
    cell->accessoryType = ui::TableViewCellAccessoryType::None;
    cell->setTintColor(std::nullopt);
  }
  cell->setNeedsDisplay();
  return cell;
}

void JQIMGroupInviteFriendView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  JQIMUserRef user = userAtIndexPath(ip);
  if (!user) return;
  if (!user->isMember()) {
    // Toggles the friend and keeps the order of ticking. Tapping carol, dave and carol again
    // leaves {dave}; one more tap on carol gives {dave, carol}.
    auto it = std::find(selectedArray_.begin(), selectedArray_.end(), user);
    if (it == selectedArray_.end()) {
      selectedArray_.push_back(user);
    } else {
      selectedArray_.erase(it);
    }
    table.reloadRowsAtIndexPaths({ip});
  }
  // Every tap reports, a member's too.
  if (inviteFriendBlock_) inviteFriendBlock_(selectedArray_);
}
