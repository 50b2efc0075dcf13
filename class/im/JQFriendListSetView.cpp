/*
 * Lists users with a reminder switch each and carries a flip of that switch to the push service
 * and the local store. setUserData fills userData_, cellForRowAtIndexPath passes an entry to a
 * cell, and the cell keeps the same shared pointer, so a change made in acceptChanged is what the
 * list shows when the row is drawn again. The table is built in the constructor but gets its data
 * source later, through bind().
 */
#include "JQFriendListSetView.h"

#include <algorithm>
#include <cmath>

#include "JQHttpService.h"
#include "JQIMColorHelper.h"
#include "JQIMDBManager.h"
#include "JQIMHelper.h"
#include "chat/JQIMLayerUtils.h"
#include "JQViewTheme.h"

JQFriendListSetCell::JQFriendListSetCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  accessoryType = ui::TableViewCellAccessoryType::None;
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  username_ = std::make_shared<ui::Label>();
  username_->setFont(cg::Font::systemFont(15));
  accept_ = std::make_shared<ui::Switch>();
  // The platform's own "on" colour: on a pale blue tint an "on" switch read as off.
  accept_->addTarget(this, [this](ui::Control&, const ui::Event*) { acceptChanged(); }, ui::ControlEventValueChanged);
  line_ = std::make_shared<ui::Label>();
  // The parse may yield no colour, and then the fallback applies: e5 is 229 of 255, about 0.898,
  // so white at 0.9 looks nearly the same.
  line_->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#e5e5e5")).value_or(cg::Color::white(0.9)));
  contentView()->addSubview(username_);
  contentView()->addSubview(accept_);
  contentView()->addSubview(line_);
}

std::shared_ptr<JQFriendListSetCell> JQFriendListSetCell::cellWithTableView(ui::TableView& table) {
  // The identifier must match the constructor's default reuseIdentifier, or cells made below would
  // not be found again here.
  auto cell = table.dequeueAs<JQFriendListSetCell>("JQFriendListSetCell");
  if (!cell) {
    cell = std::make_shared<JQFriendListSetCell>();
    // The aliasing pointer shares ownership of the cell while pointing at its content view. Style
    // classes are added only to new cells; a reused one already has them.
    addCssClass(std::shared_ptr<ui::View>(cell, cell->contentView()), ".IMCellBground");
    addCssClass(cell->username(), ".IMCellTitle");
    addCssClass(cell->line(), ".IMListBottomLine");
  }
  return cell;
}

void JQFriendListSetCell::setUser(const std::shared_ptr<JQIMUser>& user) {
  if (!user) return;
  // Kept for acceptChanged, which needs the record behind the switch and compares this pointer
  // when the reply comes.
  user_ = user;
  // The push platform's record carries the account's own name: a remark given him wins.
  const std::string remark = JQIMHelper::remarkOfUserId(user->userID());
  username_->setText(remark.empty() ? JQIMHelper::getShowNameWithUser(*user) : remark);
  accept_->setOn(user->isAcceptPush());
}

void JQFriendListSetCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = bounds();
  // 15 in from top and bottom, but never lower than one line of the name: a 44-point row
  // leaves 14 points, which would cut the glyphs; the taller label keeps the same centre.
  const double nameHeight = std::max(b.height() - 30, std::ceil(username_->font().lineHeight()));
  // The 80 points left out are the 10 before the name, the 10 gap, the 50 of the switch and 10 at
  // the right edge. In a row 320 wide the name spans 10 to 250 and the switch 260 to 310.
  username_->setFrame({10, (b.height() - nameHeight) / 2, b.width() - 80, nameHeight});
  accept_->setFrame({username_->frame().maxX() + 10, 7, 50, b.height() - 14});
  line_->setFrame({10, b.height() - 1, b.width() - 10, 1});
}

void JQFriendListSetCell::acceptChanged() {
  // Held by its own pointer, since the cell may be given another user before the reply; the reply
  // then still changes the user whose switch was flipped.
  auto user = user_;
  if (!user) return;
  // The switch has already moved, so this is the new choice, and !on is the state to restore on
  // failure.
  const bool on = accept_->isOn();
  // Weak, so a pending request does not keep the cell alive.
  std::weak_ptr<JQFriendListSetCell> weak = std::static_pointer_cast<JQFriendListSetCell>(shared_from_this());
  // The flag is sent inverted: on gives !on = false and the text "0", off gives "1".
  JQHttpService::sharedInstance()->setAccpetMsg(
      JQHttpService::app_key(), JQHttpService::cust_code(), user->msgtypeid().stringValue(), std::to_string(!on),
      [weak, user, on](const JQIMResultVo& reply) {
        if (reply.errorNo != 0) {
          JQIMLayerUtils::instance()->showTip(reply.errorInfo);
          // The row may show another source by now: only its own switch goes back.
          auto self = weak.lock();
          if (self && self->user_ == user) self->accept_->setOn(!on);
          return;
        }
        // Set only after success, and whether or not the cell still exists, because the user is
        // captured by itself.
        user->setIsAcceptPush(on);
        auto store = JQIMDBManager::shareInstance();
        if (!store) return;
        // The stored record is changed by its flag alone and written back; this list's user is
        // inserted only when the store has none under that id.
        if (auto stored = store->queryAHisUserByUserId(user->userID())) {
          stored->setIsAcceptPush(on);
          store->updateUserIsAcceptPush(stored);
        } else {
          store->insertUser(user);
        }
      });
}

// No shared_ptr owns the view during construction, so shared_from_this() cannot be used yet and
// only the table itself is made.
JQFriendListSetView::JQFriendListSetView(const cg::Rect& frame) : ui::View(frame) { tableview(); }

const std::shared_ptr<ui::TableView>& JQFriendListSetView::tableview() {
  if (!tableview_) {
    tableview_ = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
    tableview_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableview_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableview_->rowHeight = 44;
    addCssClass(tableview_, ".IMBground");
    tableview_->setTableFooterView(std::make_shared<ui::View>());
    addSubview(tableview_);
  }
  return tableview_;
}

const std::shared_ptr<ui::View>& JQFriendListSetView::headerView() {
  if (!headerView_) {
    headerView_ = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), 35));
    auto label = std::make_shared<ui::Label>(cg::Rect(10, 0, bounds().width() - 20, 35));
    label->setText("消息提醒设置");
    label->setFont(cg::Font::systemFont(14));
    label->setTextColor(cg::Color::white(0.4));
    headerView_->addSubview(label);
  }
  return headerView_;
}

// No value keeps the rows already shown, while an empty vector is a value and clears them.
void JQFriendListSetView::setUserData(const std::optional<std::vector<std::shared_ptr<JQIMUser>>>& users) {
  if (!users) return;
  // Stored before the reload or bind, so the table counts and reads the new rows.
  userData_ = *users;
  if (tableview()->dataSource()) {
    tableview_->reloadData();
  } else {
    bind();
  }
}

// The data source and delegate need the shared view: set when it is placed or first filled.
void JQFriendListSetView::bind() {
  // Both setUserData and didMoveToSuperview come here, in either order; the first call binds and
  // later ones do nothing.
  if (tableview()->dataSource()) return;
  auto self = std::static_pointer_cast<JQFriendListSetView>(shared_from_this());
  tableview_->setTableDelegate(self);
  tableview_->setDataSource(self);
}

ui::TableViewCellPtr JQFriendListSetView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = JQFriendListSetCell::cellWithTableView(table);
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(userData_.size())) cell->setUser(userData_[static_cast<size_t>(ip.row)]);
  return cell;
}

void JQFriendListSetView::layoutSubviews() {
  ui::View::layoutSubviews();
  tableview()->setFrame(bounds());
}
