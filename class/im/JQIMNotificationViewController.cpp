/*
 * Runs the list of stored notices from loading to answer. Each appearance reads the store into
 * dataSource_, which the table methods draw from. A cell's button event puts its notice in
 * selectNotify_ and opens the answer dialog; the click handler then reads selectNotify_ to decide
 * which request to send. Both dialogs report to that one handler, which tells them apart by
 * pointer. removeNotify ends an answered notice in the list and the store together.
 */
#include "JQIMNotificationViewController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMNotifyCell.h"
#include "JQIMSDKHelper.h"
#include "JQUIHelper.h"
#include "JQViewTheme.h"

namespace {

// Gives an empty string when the notice has no userInfo, so callers need no null check of their
// own.
std::string infoText(const JQIMNotify& n, const char* key) {
  return n.userInfo() ? n.userInfo()->get(key).stringValue() : std::string();
}

// The asker by the name his request gave, else the one he is known by here.
std::string nameOf(const JQIMNotify& n) {
  const std::string nick = infoText(n, "nickName");
  return nick.empty() ? JQIMHelper::showNameOfUserId(infoText(n, "userId")) : nick;
}

JQIMRoomRef roomOf(const JQIMNotify& n) {
  auto room = std::make_shared<JQIMRoom>();
  room->setRoomId(infoText(n, "roomId"));
  room->setRoomName(infoText(n, "roomName"));
  return room;
}

// Each argument replaces the first marker still left, so order matters: "是否同意%@加入%@群？" with {"Li",
// "Chess"} becomes "是否同意Li加入Chess群？". Surplus arguments are dropped and surplus markers stay in
// the text.
std::string fill(std::string format, const std::vector<std::string>& args) {
  for (const auto& a : args) {
    auto at = format.find("%@");
    if (at == std::string::npos) break;
    format.replace(at, 2, a);
  }
  return format;
}

}  // namespace

JQIMNotificationViewController::JQIMNotificationViewController() {
  navigationItem()->title = "申请与通知";
  JQIMSetBackItem(*this);
}

JQIMNotificationViewController::~JQIMNotificationViewController() = default;

void JQIMNotificationViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->separatorColor = JQUIHelper::colorWithHexString("#cccccc");
  tableView_->separatorInset = cg::EdgeInsets{0, 0, 0, 0};
  addCssClass(tableView_, ".IMCellBground");
  view()->addSubview(tableView_);
  auto self = std::dynamic_pointer_cast<JQIMNotificationViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMNotificationViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

void JQIMNotificationViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  loadNotifies();
}

void JQIMNotificationViewController::loadNotifies() {
  auto notices = JQIMManager::shareInstance()->notifyImpl();
  dataSource_ = notices->queryNotify();
  for (const auto& n : dataSource_) {
    // Types 0 and 4 are skipped so that merely opening the screen does not count as an answer.
    if (!n || n->type() == 0 || n->type() == 4) continue;
    n->setState(0);
    notices->updateNotify(n);
  }
  if (tableView_) tableView_->reloadData();
}

ui::TableViewCellPtr JQIMNotificationViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMNotifyCell>("cell");
  if (!cell) {
    cell = std::make_shared<JQIMNotifyCell>(ui::TableViewCellStyle::Default, "cell");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    addCssClass(cell, ".IMCellBground");
  }
  cell->contentView()->setTag(ip.row);
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return cell;
  const auto& n = dataSource_[static_cast<size_t>(ip.row)];
  cell->setLayout(n);
  // The colour is set on both branches because a dequeued cell still carries the one from its
  // former row.
  const bool waiting = n && (n->type() == 0 || n->type() == 4);
  // A waiting request stands out in yellow; an answered one has the row's colour of the skin.
  cell->contentView()->setBackgroundColor(waiting ? JQUIHelper::colorWithHexString("#FFF0B0") : cg::Color::clear());
  return cell;
}

std::optional<double> JQIMNotificationViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return 0;
  // A throwaway cell does the measuring, so the height follows the cell's own layout rules and no
  // visible row is touched.
  return JQIMNotifyCell(ui::TableViewCellStyle::Default, "cell").heightForRow(dataSource_[static_cast<size_t>(ip.row)]);
}

bool JQIMNotificationViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  // The leading :: picks the free function that handles other events; without it the name would
  // resolve to this member.
  if (name != kJQIMNotifyCellDealNotify) return ::routerEventWithName(*this, name, userInfo);
  auto cell = userInfo.objectAs<JQIMNotifyCell>();
  if (!cell || !cell->notify()) return true;
  // Must be set before dealNotify(), which returns at once when no notice is selected.
  selectNotify_ = cell->notify();
  dealNotify();
  return true;
}

std::string JQIMNotificationViewController::dealMessage(const JQIMNotify& n) {
  switch (n.type()) {
    case 0: return fill("是否同意添加%@为好友？", {nameOf(n)});
    case 4: return fill("是否同意%@加入%@群？", {nameOf(n), infoText(n, "roomName")});
    default: return fill("是否同意加入%@群？", {infoText(n, "roomName")});
  }
}

void JQIMNotificationViewController::dealNotify() {
  if (!selectNotify_) return;
  dealAlert_ = std::make_shared<ui::AlertView>("提示", dealMessage(*selectNotify_),
                                               std::dynamic_pointer_cast<JQIMNotificationViewController>(sharedSelf()),
                                               std::string("同意"), std::vector<std::string>{"拒绝"});
  dealAlert_->show();
}

void JQIMNotificationViewController::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  // A local copy keeps this notice alive and unchanged through the handler, whatever happens to
  // selectNotify_.
  auto notify = selectNotify_;
  if (!notify) return;
  auto im = JQIMManager::shareInstance();
  const std::string userId = infoText(*notify, "userId");
  // Tested first because index 1 differs by dialog: here it sends the refusal, in the answer
  // dialog it means "拒绝".
  if (declineAlert_ && &alert == declineAlert_.get()) {
    if (index != 1) return;  // "取消": the application keeps waiting
    ui::TextField* field = alert.textFieldAtIndex(0);
    im->roomImpl()->declineUser(userId, roomOf(*notify), field ? field->text() : std::string());
    removeNotify(notify);
    return;
  }
  // Index 0 is "同意"; every other index counts as a refusal.
  const bool agree = index == 0;
  switch (notify->type()) {
    case 0:
      im->dealFriendRequest(userId, agree);
      break;
    case 4:
      if (!agree) {
        // Nothing is sent or removed yet. The second dialog's click comes back to this method and
        // finds the same notice in selectNotify_.
        declineAlert_ = JQIMShowSaySomethingAlert(std::dynamic_pointer_cast<JQIMNotificationViewController>(sharedSelf()));
        return;
      }
      im->roomImpl()->acceptUser(userId, roomOf(*notify));
      break;
    // All remaining types are treated as group invitations. Refusing one sends nothing and just
    // falls through to the removal below.
    default:
      if (agree) {
        JQIMLayerUtils::instance()->showLoading(true);
        // The pending join holds the controller weakly, so it does not prolong the screen's life;
        // the loading sign and tip are handled even if the screen has gone.
        std::weak_ptr<JQIMNotificationViewController> weak =
            std::dynamic_pointer_cast<JQIMNotificationViewController>(sharedSelf());
        im->roomImpl()->joinGroup(roomOf(*notify), JQIMSDKHelper::getLoginUserName().value_or(""),
                                  [weak, notify](const JQIMResultVoRef& r) {
                                    JQIMLayerUtils::instance()->showLoading(false);
                                    JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
                                    // Only a joined group's invitation is done with; a failed
                                    // join leaves it to be tried again.
                                    auto self = weak.lock();
                                    if (self && r && r->errorNo == 0) self->removeNotify(notify);
                                  });
        // Skips the shared removal below, since the outcome is known only in the callback.
        return;
      }
      break;
  }
  removeNotify(notify);
}

// Callers pass their own reference, not an element of dataSource_, because the erase would shift
// that element before the store call uses it. A notice no longer in the list is still removed from
// the store.
void JQIMNotificationViewController::removeNotify(const JQIMNotifyRef& notify) {
  auto it = std::find(dataSource_.begin(), dataSource_.end(), notify);
  if (it != dataSource_.end()) {
    const int64_t row = it - dataSource_.begin();
    // Erased before the table is told, so that numberOfRowsInSection already gives the new count:
    // removing the third of five notices deletes row 2 and leaves 4.
    dataSource_.erase(it);
    if (tableView_) tableView_->deleteRowsAtIndexPaths({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::Fade);
  }
  JQIMManager::shareInstance()->notifyImpl()->removeNotify(notify);
}
