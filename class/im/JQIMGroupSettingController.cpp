/*
 * Shows one group's settings: two switches and a row that clears the chat history. JQIMHelper
 * supplies what the rows display, but fixed section and row numbers decide what they do, so a
 * change in the order of those items needs the same change here. Switch changes go to room_ first
 * and then on to the database or the room service.
 */
#include "JQIMGroupSettingController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMDBManager.h"
#include "JQIMFounctionCell.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQViewTheme.h"

const std::shared_ptr<ui::TableView>& JQIMGroupSettingController::tableView() {
  if (!tableView_) {
    tableView_ = JQIMMakeSettingsTable(view()->bounds(), 50);
  }
  return tableView_;
}

void JQIMGroupSettingController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "群设置";
  JQIMSetBackItem(*this);
  // The cells and handlers use room_ without a null check, so an empty room stands in when none
  // was set.
  if (!room_) room_ = std::make_shared<JQIMRoom>();
  settingGroups_ = JQIMHelper::getGroupSettingGroups();
  view()->addSubview(tableView());
  auto self = std::dynamic_pointer_cast<JQIMGroupSettingController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMGroupSettingController::viewWillLayoutSubviews() {
  // Tests the field instead of calling tableView(), so a layout pass does not create the table.
  if (tableView_) tableView_->setFrame(view()->bounds());
}

int64_t JQIMGroupSettingController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(settingGroups_.size())) return 0;
  return settingGroups_[static_cast<size_t>(section)]->itemsCount();
}

ui::TableViewCellPtr JQIMGroupSettingController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMFounctionCell>("Cell");
  if (!cell) cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, "Cell");
  auto& sw = *cell->cSwitch();
  // A reused cell still has the handler of its former row. Without this, a switch moved from row 0
  // to row 1 would run acceptPush as well as toTop.
  sw.removeTarget(this);
  // Also for reuse: a cell that came from section 1 would keep its arrow.
  cell->accessoryType = ui::TableViewCellAccessoryType::None;
  if (ip.section == 0 && ip.row == 0) {
    // Set while this controller has no handler on the switch, so filling the cell cannot run
    // acceptPush.
    sw.setOn(room_->isAcceptPush());
    sw.addTarget(this, [this](ui::Control& c, const ui::Event*) {
      if (auto* s = dynamic_cast<ui::Switch*>(&c)) acceptPush(*s);
    }, ui::ControlEventValueChanged);
  } else if (ip.section == 0 && ip.row == 1) {
    sw.setOn(room_->isToTop());
    sw.addTarget(this, [this](ui::Control& c, const ui::Event*) {
      if (auto* s = dynamic_cast<ui::Switch*>(&c)) toTop(*s);
    }, ui::ControlEventValueChanged);
  } else if (ip.section == 1) {
    cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
  }
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(settingGroups_.size()))
    cell->setItem(settingGroups_[static_cast<size_t>(ip.section)]->itemAtIndex(ip.row));
  return cell;
}

ui::ViewPtr JQIMGroupSettingController::viewForFooterInSection(ui::TableView& table, int64_t) {
  auto gap = std::make_shared<ui::View>(cg::Rect(0, 0, table.bounds().width(), 10));
  gap->setBackgroundColor(cg::Color::clear());
  return gap;
}

void JQIMGroupSettingController::acceptPush(ui::Switch& sw) {
  // The store is given the room, not the flag, so the new value has to be on the room before the
  // call.
  room_->setIsAcceptPush(sw.isOn());
  if (auto store = JQIMDBManager::shareInstance()) store->updateRoomIsAcceptPush(room_);
}

void JQIMGroupSettingController::toTop(ui::Switch& sw) {
  room_->setIsToTop(sw.isOn());
  // Takes the room service instead of the database call used in acceptPush, again after the room
  // has the new value.
  JQIMManager::shareInstance()->roomImpl()->setRoomIsToTop(room_);
}

void JQIMGroupSettingController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.section != 1 || ip.row != 0) return;
  // Tapping the row deletes nothing yet; it only asks. The member keeps the sheet alive after this
  // method returns.
  sheet_ = std::make_shared<ui::ActionSheet>("", std::dynamic_pointer_cast<JQIMGroupSettingController>(sharedSelf()),
                                             std::string("取消"), std::string("清空聊天记录"));
  sheet_->showInView(view().get());
}

void JQIMGroupSettingController::clickedButtonAtIndex(ui::ActionSheet&, int64_t index) {
  // Index 0 is the clearing button; every other index, cancel included, leaves the messages alone.
  if (index != 0) return;
  JQIMManager::shareInstance()->roomImpl()->cleanRoomMessage(room_);
}
