/*
 * Adds person rows, a counting footer and tap handling to the base class's list. Where the base
 * finds no user for an index path, the cell comes from the base and a tap only clears the
 * selection.
 */
#include "JQIMReminListView.h"

#include "JQIMHelper.h"
#include "JQIMUITableViewCell.h"

std::shared_ptr<JQIMReminListView> JQIMReminListView::initWithFrame(
    const cg::Rect& frame, const std::shared_ptr<JQIMFriendSearchDelegate>& delegate) {
  return create<JQIMReminListView>(frame, delegate);
}

void JQIMReminListView::reloadData(const std::optional<JQIMUserList>& users) {
  JQIMFriendBaseListView::reloadData(users);
  // No value leaves the footer as it is, while an empty list is an answer of its own and gets the
  // text for nobody.
  if (!users) return;
  footLabel()->setText(users->empty() ? std::string("暂无联系人") : std::to_string(users->size()) + "位联系人");
}

ui::TableViewCellPtr JQIMReminListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto user = userAtIndexPath(ip);
  if (!user) return JQIMFriendBaseListView::cellForRowAtIndexPath(table, ip);
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "cell");
  cell->showPerson(user->thumbPhotoUrl(), JQIMHelper::getShowNameWithUser(*user), ip.row);
  return cell;
}

void JQIMReminListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  auto user = userAtIndexPath(ip);
  if (!user) return;
  if (auto d = delegate()) d->toChat(user);
}
