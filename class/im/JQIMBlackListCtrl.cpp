/*
 * Shows the locally stored shielded users in a table and lets each be taken off the list. loadView
 * reads them once into dataSource_, which the row count and the cells are both answered from. A
 * row's button calls removeUser, which looks up the user's present row and passes it to
 * commitEditingStyle; that clears the flag, shortens dataSource_ and only then tells the table.
 */
#include "JQIMBlackListCtrl.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMDBManager.h"
#include "JQIMHelper.h"
#include "JQIMSDKConfig.h"
#include "JQViewTheme.h"
#include "ui/Controls.h"
#include "ui/Layer.h"

JQIMBlackListCtrl::JQIMBlackListCtrl() {
  navigationItem()->title = "黑名单";
  JQIMSetBackItem(*this);
}

// The users are read before the table is made, so its first load already finds them. Without a
// store the list is simply empty.
void JQIMBlackListCtrl::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // Friends are stored with the configured "default" kind; the shield flag is what the
  // friend settings set and the incoming-message path drops by.
  if (auto store = JQIMDBManager::shareInstance())
    dataSource_ = store->queryUserBlackList(JQIMSDKConfig::shareInstance()->getUserType("default"));
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  addCssClass(tableView_, ".IMCellBground");
  view()->addSubview(tableView_);
  auto self = std::dynamic_pointer_cast<JQIMBlackListCtrl>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  tableView_->setEditing(true, false);
}

void JQIMBlackListCtrl::viewWillLayoutSubviews() {
  // The guard covers a layout pass that comes before loadView has made the table.
  if (tableView_) tableView_->setFrame(view()->bounds());
}

ui::TableViewCellPtr JQIMBlackListCtrl::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // The button is built once for each new cell, while the name and the button's action are set on
  // every call, because a reused cell comes from another row.
  auto cell = table.dequeueReusableCellWithIdentifier("cell");
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    addCssClass(cell, ".IMCellBground");
    addCssClass(std::static_pointer_cast<ui::View>(cell->textLabel()->shared_from_this()), ".IMCellTitle");
    // Each row's own delete control: the table's editing mode only indents the rows.
    auto remove = std::make_shared<ui::Button>(cg::Rect(0, 0, 64, 30));
    remove->setTitle("移除", ui::ControlStateNormal);
    remove->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    remove->setBackgroundColor(cg::Color::rgb255(230, 72, 60));
    remove->titleLabel()->setFont(cg::Font::systemFont(15));
    remove->layer()->setCornerRadius(4);
    remove->setClipsToBounds(true);
    cell->accessoryView = remove;
  }
  // An index outside the list gives a null user instead of reading past the end.
  const JQIMUserRef user = ip.row >= 0 && ip.row < static_cast<int64_t>(dataSource_.size())
                               ? dataSource_[static_cast<size_t>(ip.row)]
                               : nullptr;
  if (user) cell->textLabel()->setText(showName(*user));
  if (auto* remove = dynamic_cast<ui::Button*>(cell->accessoryView.get())) {
    // A reused button still carries the handler for its former user. Without this line one tap
    // would run the old removal as well as the new one.
    remove->removeTarget(this);
    // Captured by value in the handler, so it stays valid after this call and doesn't depend on
    // the row number.
    const std::string id = user ? user->userID() : std::string();
    remove->addTarget(this, [this, id](ui::Control&, const ui::Event*) { removeUser(id); },
                      ui::ControlEventTouchUpInside);
  }
  return cell;
}

// A show name equal to the user ID counts as no name. For a user "u1" shown as "u1", the store is
// asked for the target name; a missing or empty one, or the literal text "null", is refused and
// "u1" stays.
std::string JQIMBlackListCtrl::showName(const JQIMUser& user) {
  std::string name = JQIMHelper::getShowNameWithUser(user);
  // A user stored bare (a chat's partner) has no name of its own: the name its messages
  // and conversation carry.
  if (name == user.userID())
    if (auto store = JQIMDBManager::shareInstance())
      if (auto known = store->queryTargetNameById(user.userID()); known && !known->empty() && *known != "null")
        name = *known;
  return name;
}

// With rows A, B and C, once A is gone a tap on C finds it at index 1 and deletes that row. An ID
// no longer in the list does nothing. The loop returns right after the deletion, because the list
// it walks has just been shortened.
void JQIMBlackListCtrl::removeUser(const std::string& userId) {
  // By the user, not the row the cell was made for: rows above may have gone since.
  for (size_t i = 0; i < dataSource_.size(); ++i)
    if (dataSource_[i] && dataSource_[i]->userID() == userId) {
      commitEditingStyle(*tableView_, ui::TableViewCellEditingStyle::Delete, {0, static_cast<int64_t>(i)});
      return;
    }
}

void JQIMBlackListCtrl::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                           const ui::IndexPath& ip) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return;
  JQIMUserRef user = dataSource_[static_cast<size_t>(ip.row)];
  if (user) {
    // The flag is cleared on the object first, as the store is handed the whole user and not a
    // separate value.
    user->setIsShield(false);
    if (auto store = JQIMDBManager::shareInstance()) store->updateUserIsShield(user);
  }
  // Must come before deleteRowsAtIndexPaths: the table takes its row count from dataSource_, so
  // deleting one of three rows has to find two left.
  dataSource_.erase(dataSource_.begin() + ip.row);
  table.deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Automatic);
}
