/*
 * Shows the members of one room in a plain table and hands a tapped member to
 * JQIMGroupMemberToChat. Rows are read straight from the room's member list at each request, with
 * no copy kept here, and numberOfRowsInSection is the bound that both drawing and tapping check.
 * The table is made on first use and gets its data source in viewDidLoad.
 */
#include "JQIMGroupAllUserViewController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMGroupInformationView.h"
#include "JQIMGroupInformationController.h"
#include "JQIMUITableViewCell.h"

const std::shared_ptr<ui::TableView>& JQIMGroupAllUserViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->rowHeight = 60;
  }
  return tableView_;
}

void JQIMGroupAllUserViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->addSubview(tableView());
}

void JQIMGroupAllUserViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Without a room set, an empty record stands in and the list simply has no rows.
  if (!room_) room_ = std::make_shared<JQIMRoom>();
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  navigationItem()->title = "群成员";
  JQIMSetBackItem(*this);
  // The table is given shared pointers, so the controller itself must be owned by a shared_ptr.
  auto self = std::dynamic_pointer_cast<JQIMGroupAllUserViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMGroupAllUserViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

int64_t JQIMGroupAllUserViewController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return room_ && room_->members() ? static_cast<int64_t>(room_->members()->size()) : 0;
}

ui::TableViewCellPtr JQIMGroupAllUserViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMUITableViewCell>("cell");
  if (!cell) cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "cell");
  // With three members, rows 0 to 2 pass and row 3 gets a bare cell, since a cell has to be
  // returned in any case.
  if (ip.row < 0 || ip.row >= numberOfRowsInSection(table, 0)) return cell;
  const ns::Value& member = (*room_->members())[static_cast<size_t>(ip.row)];
  const std::string nickname = JQIMMemberField(member, "nickname");
  cell->showPerson(JQIMMemberField(member, "thumbpic"), nickname.empty() ? JQIMMemberField(member, "username") : nickname,
                   ip.row);
  return cell;
}

void JQIMGroupAllUserViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  // Also guards the dereferences below: a null room or member list counts as zero rows, so any row
  // returns here.
  if (ip.row < 0 || ip.row >= numberOfRowsInSection(table, 0)) return;
  JQIMGroupMemberToChat(navigationController(), *room_, (*room_->members())[static_cast<size_t>(ip.row)]);
}
