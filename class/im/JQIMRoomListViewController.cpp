/*
 * Shows the chat rooms as a table, asks for them again each time the screen appears, and pushes a
 * room chat for the tapped row. The reply replaces groupArray_ and then reloads the table; the row
 * count, the cells and the tap handler all read that one vector by row index. The table is made in
 * loadView, and the later steps work on it.
 */
#include "JQIMRoomListViewController.h"

#include "JQIMColorHelper.h"
#include "JQIMEngineServices.h"
#include "JQIMManager.h"
#include "chat/JQIMRoomChatViewController.h"
#include "JQViewTheme.h"

void JQIMRoomListViewController::loadView() {
  ui::ViewController::loadView();
  // The table is the screen's content, as a table screen's.
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), style_);
  // sharedSelf() hands out a shared pointer to this object, so the controller must already be
  // owned by one when its view loads.
  auto self = std::dynamic_pointer_cast<JQIMRoomListViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  view()->addSubview(tableView_);
  if (auto* nav = navigationController()) nav->navigationBar()->setTintColor(cg::Color::white());
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  tableView_->rowHeight = 50;
  addCssClass(tableView_, ".IMCellBground");
  tableView_->separatorColor = JQIMColorHelper::stringToColor(std::string("#cccccc")).value_or(cg::Color::lightGray());
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
}

void JQIMRoomListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // No separators under the last room.
  tableView_->setTableFooterView(std::make_shared<ui::View>());
}

void JQIMRoomListViewController::viewWillLayoutSubviews() {
  ui::ViewController::viewWillLayoutSubviews();
  if (tableView_) tableView_->setFrame(view()->bounds());
}

void JQIMRoomListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  std::weak_ptr<JQIMRoomListViewController> weak = std::dynamic_pointer_cast<JQIMRoomListViewController>(sharedSelf());
  // The request can outlive the screen, so the callback holds it weakly: a reply that comes after
  // the screen is gone does nothing.
  JQIMManager::shareInstance()->roomImpl()->getRoomList([weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self || !r) return;
    if (r->errorNo != 0) {
      // Whatever went wrong; the rooms shown before stay.
      JQIMLayerUtils::instance()->showTip("请求超时");
      return;
    }
    // Replaced before the reload, because reloading makes the table ask for the count and the
    // cells again. A successful reply without rooms empties the list.
    self->groupArray_ = JQIMObjectsOf<JQIMRoom>(r->results);
    self->tableView_->reloadData();
  });
}

ui::TableViewCellPtr JQIMRoomListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("cell");
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    addCssClass(cell, ".IMCellBground");
  }
  const auto row = static_cast<size_t>(ip.row);
  auto* label = cell->textLabel();
  // A reused cell still carries another room's name, so the text is set on every pass, blank when
  // the row has no room.
  label->setText(row < groupArray_.size() && groupArray_[row] ? groupArray_[row]->roomName() : "");
  addCssClass(std::static_pointer_cast<ui::View>(label->shared_from_this()), ".IMListTitle");
  label->setFont(cg::Font::systemFont(15.5));
  addCssClass(std::static_pointer_cast<ui::View>(cell->imageView()->shared_from_this()), ".IMIconRoom");
  return cell;
}

void JQIMRoomListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  const auto row = static_cast<size_t>(ip.row);
  // A negative row turns into a huge size_t, so this one comparison refuses it too.
  if (row >= groupArray_.size() || !groupArray_[row]) return;
  auto chat = std::make_shared<JQIMRoomChatViewController>();
  // The room is set before the push, so the chat has it when it comes on screen.
  chat->setRoom(groupArray_[row]);
  if (auto* nav = navigationController()) nav->pushViewController(chat, true);
}
