#include "JQIMBlackListCtrl.h"

#include "JQIMChatScreens.h"
#include "JQIMDBManager.h"
#include "JQIMHelper.h"
#include "JQIMSDKConfig.h"

JQIMBlackListCtrl::JQIMBlackListCtrl() {
  navigationItem()->title = "黑名单";
  JQIMSetBackItem(*this);
}

void JQIMBlackListCtrl::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // Friends are stored with the configured "default" kind; the shield flag is what the
  // friend settings set and the incoming-message path drops by.
  if (auto store = JQIMDBManager::shareInstance())
    dataSource_ = store->queryUserBlackList(JQIMSDKConfig::shareInstance()->getUserType("default"));
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  view()->addSubview(tableView_);
  auto self = std::dynamic_pointer_cast<JQIMBlackListCtrl>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  tableView_->setEditing(true, false);
}

void JQIMBlackListCtrl::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

ui::TableViewCellPtr JQIMBlackListCtrl::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("cell");
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(dataSource_.size()) && dataSource_[static_cast<size_t>(ip.row)])
    cell->textLabel()->setText(JQIMHelper::getShowNameWithUser(*dataSource_[static_cast<size_t>(ip.row)]));
  return cell;
}

void JQIMBlackListCtrl::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                           const ui::IndexPath& ip) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return;
  JQIMUserRef user = dataSource_[static_cast<size_t>(ip.row)];
  if (user) {
    user->setIsShield(false);
    if (auto store = JQIMDBManager::shareInstance()) store->updateUserIsShield(user);
  }
  dataSource_.erase(dataSource_.begin() + ip.row);
  table.deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Automatic);
}
