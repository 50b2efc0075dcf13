/*
 * Turns the base list into a screen part with two states, chosen on each reload: a count in the
 * footer, or a gray label laid over the empty table. Rows and taps both resolve their account
 * through userAtIndexPath, so an index path without one gets the base's cell and its tap does
 * nothing more than deselect. A tap stores the selection before the delegate hears of it.
 */
#include "JQIMOfficalListView.h"

#include <algorithm>

#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"

std::shared_ptr<JQIMOfficalListView> JQIMOfficalListView::initWithFrame(
    const cg::Rect& frame, const std::shared_ptr<JQIMFriendSearchDelegate>& delegate) {
  auto view = create<JQIMOfficalListView>(frame, delegate);
  view->footLabel()->setBackgroundColor(cg::Color::clear());
  addCssClass(view->tableView(), ".IMBground");
  return view;
}

const std::shared_ptr<ui::Label>& JQIMOfficalListView::tipLabel() {
  if (!tipLabel_) {
    const cg::Rect b = bounds();
    // The max keeps the height from going negative: a view 568 high gives 418, one 100 high gives
    // 0.
    tipLabel_ = std::make_shared<ui::Label>(cg::Rect(0, 0, b.width(), std::max(0.0, b.height() - 150)));
    tipLabel_->setText("暂无公众号");
    tipLabel_->setTextAlignment(cg::TextAlignment::Center);
    tipLabel_->setTextColor(cg::Color::gray());
  }
  return tipLabel_;
}

void JQIMOfficalListView::reloadData(const std::optional<JQIMUserList>& users) {
  JQIMFriendBaseListView::reloadData(users);
  if (users && !users->empty()) {
    // Reads the field, not the getter, which would build a label just to remove it.
    if (tipLabel_) tipLabel_->removeFromSuperview();
    footLabel()->setText(std::to_string(users->size()) + "个公众号");
    return;
  }
  footLabel()->setText("");
  if (!tipLabel()->superviewPtr()) tableView()->addSubview(tipLabel());
}

ui::TableViewCellPtr JQIMOfficalListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto user = userAtIndexPath(ip);
  if (!user) return JQIMFriendBaseListView::cellForRowAtIndexPath(table, ip);
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "cell");
  cell->showPerson(user->thumbPhotoUrl(), user->remark(), ip.row);
  return cell;
}

void JQIMOfficalListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  auto user = userAtIndexPath(ip);
  if (!user) return;
  setSelectUser(user);
  if (auto d = delegate()) d->toChat(user);
}
