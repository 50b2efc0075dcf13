/*
 * Draws the contact table and carries out what a tap, swipe or long press on a row asks for.
 * Section 0 holds the entry rows taken from setGroup(); the sections after it hold friends, looked
 * up by index path. Taps are passed to the owner, while remarks and removals go to JQIMManager.
 * The friend a dialog is about travels from gesture to answer in selectUser(), so it must be set
 * before the dialog opens, and the answer handlers take it and clear it.
 */
#include "JQIMFriendView.h"

#include <string>
#include <vector>

#include "JQIMHelper.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "chat/JQIMNotifyTipCell.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "kits/WebImage.h"

namespace {

// With no login name, or an empty one, nobody counts as oneself, so two empty ids never match by
// accident.
bool isLoginUser(const JQIMUser& user) {
  auto me = JQIMSDKHelper::getLoginUserName();
  return me && !me->empty() && user.userID() == *me;
}

// Climbs the responder chain starting above the view. Returns null while the view hangs under no
// controller; the pointer is borrowed, not owned.
ui::ViewController* controllerOf(ui::View& view) {
  for (ui::Responder* r = view.nextResponder(); r; r = r->nextResponder())
    if (auto* vc = dynamic_cast<ui::ViewController*>(r)) return vc;
  return nullptr;
}

}  // namespace

std::shared_ptr<JQIMFriendView> JQIMFriendView::initWithFrame(const cg::Rect& frame,
                                                             const std::shared_ptr<JQIMFriendViewDelegate>& delegate) {
  auto view = create<JQIMFriendView>(frame, delegate);
  // Has to be set before the table asks for cells: section 0 reads setGroup()->items() without a
  // null check.
  view->setSetGroup(JQIMHelper::getFriensListItemsGroup());
  return view;
}

// Null when there is no delegate or it is of another kind, so callers test the result before use.
std::shared_ptr<JQIMFriendViewDelegate> JQIMFriendView::owner() const {
  return std::dynamic_pointer_cast<JQIMFriendViewDelegate>(delegate());
}

// No list at all means a redraw by the base class with the foot text left as it was. An empty list
// is different: it picks one of two texts by whether the login is authenticated. Twelve friends
// give "12位联系人".
void JQIMFriendView::reloadData(const std::optional<JQIMUserList>& users) {
  JQIMFriendBaseListView::reloadData(users);
  if (!users) return;
  // An empty list while the server is not reached says so: the friends may not be stored yet.
  const bool away = users->empty() && !JQIMManager::shareInstance()->isAuthenticate();
  footLabel()->setText(users->empty() ? (away ? "IM服务器未连接，联系人未能获取" : "暂无联系人")
                                      : std::to_string(users->size()) + "位联系人");
}

ui::TableViewCellPtr JQIMFriendView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.section == 0) {
    const auto& items = setGroup()->items();
    // A row beyond the configured items gives a null item; its cell then uses the plain id "cell2"
    // and gets neither title nor icon.
    const JQIMSettingItem* item =
        ip.row >= 0 && ip.row < static_cast<int64_t>(items.size()) ? items[static_cast<size_t>(ip.row)].get() : nullptr;
    // Entry cells are reused by icon class: a reload hands each row a cell already showing
    // its icon (applying a class looks its image up on disk), whatever order the table
    // hands cells back in.
    const std::string reuseId = "cell2" + (item ? item->cssClass() : std::string());
    auto cell = std::dynamic_pointer_cast<JQIMNotifyTipCell>(table.dequeueReusableCellWithIdentifier(reuseId));
    if (!cell) {
      cell = std::make_shared<JQIMNotifyTipCell>(ui::TableViewCellStyle::Default, reuseId);
      // This pointer shares ownership of the cell but points at its content view, so holding it
      // keeps the whole cell alive, not just a part of it.
      addCssClass(std::shared_ptr<ui::View>(cell, cell->contentView()), ".IMCellBground");
      cell->title()->setBackgroundColor(cg::Color::clear());
      addCssClass(cell->title(), ".IMListTitle");
      cell->title()->setFont(cg::Font::systemFont(15.5));
    }
    if (item) {
      cell->title()->setText(item->title());
      // A cell of another row drops that row's icon first.
      if (cssClassesOf(cell->headView()) != std::vector<std::string>{item->cssClass()}) {
        removeCss(cell->headView());
        addCssClass(cell->headView(), item->cssClass());
      }
    }
    cell->contentView()->setTag(ip.row);
    // Set on every draw, because a reused cell may still show the dot. The pending notices are
    // queried for row 0 alone, as the row test comes first.
    cell->redDot()->setHidden(!(ip.row == 0 && !JQIMManager::shareInstance()->notifyImpl()->queryPendingNotify().empty()));
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) {
    cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "cell");
    // The row's colour follows the skin, as its title's does.
    addCssClass(std::shared_ptr<ui::View>(cell, cell->contentView()), ".IMCellBground");
    addCssClass(cell->title(), ".IMListTitle");
    cell->title()->setFont(cg::Font::systemFont(15.5));
    // One recogniser per cell, kept when the cell is reused.
    std::weak_ptr<JQIMFriendView> weak = std::static_pointer_cast<JQIMFriendView>(shared_from_this());
    // The view reaches its cells through the table, so a strong capture here would keep view and
    // cell alive in a circle. The handler finds its row from the touch point, not from the cell,
    // which is why one recogniser stays right after reuse.
    cell->contentView()->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto self = weak.lock()) self->longPress(g);
    }));
  }
  cell->contentView()->setTag(ip.row);
  // May be null when the path matches no friend; title and picture are then still written, blank
  // and default, so a reused cell does not show its former friend. Only the exact state
  // "available" reads as online.
  JQIMUserRef user = userAtIndexPath(ip);
  // The name and whether he is online, in words (not the presence's raw state and resource).
  cell->title()->setText(user ? JQIMHelper::getShowNameWithUser(*user) +
                                    (user->onlineState() == "available" ? "(在线)" : "(离线)")
                              : std::string());
  kits::WebImage::setImageWithURL(cell->headView(), user ? user->thumbPhotoUrl() : std::string(),
                                  JQIMSourceHelper::getImage("im_icon_userDefault"));
  return cell;
}

void JQIMFriendView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  auto d = owner();
  if (ip.section == 0) {
    if (!d) return;
    // The targets are fixed by row number while the titles come from the settings group, so
    // reordering the items there means changing this switch, and the red dot's row 0, with it.
    switch (ip.row) {
      case 0: d->toRequest(); break;
      case 1: d->toGroup(); break;
      case 2: d->toOfficialAccounts(); break;
      case 3: d->toRoom(); break;
      default: break;
    }
    return;
  }
  JQIMUserRef user = userAtIndexPath(ip);
  if (!user) return;
  setSelectUser(user);
  if (isLoginUser(*user)) {
    JQIMLayerUtils::instance()->showTip("不能和自己聊天");
    return;
  }
  if (d) d->toChat(user);
}

std::vector<ui::TableViewRowActionPtr> JQIMFriendView::editActionsForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath& ip) {
  // Agrees with canEditRowAtIndexPath: the entry rows of section 0 offer no swipe.
  if (ip.section < 1) return {};
  std::weak_ptr<JQIMFriendView> weak = std::static_pointer_cast<JQIMFriendView>(shared_from_this());
  return {std::make_shared<ui::TableViewRowAction>(
      ui::TableViewRowAction::Style::Normal, "备注", [weak](ui::TableViewRowAction&, const ui::IndexPath& at) {
        auto self = weak.lock();
        if (!self) return;
        // Closes the swiped row first; the friend is then selected before the alert opens, because
        // its confirm button saves for whoever is selected.
        self->tableView()->setEditing(false);
        if (auto user = self->userAtIndexPath(at)) self->setSelectUser(user);
        self->showRemarkAlert();
      })};
}

// The swipe's work is done in the row action's own handler, so all that is left here is to leave
// editing mode.
void JQIMFriendView::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle, const ui::IndexPath&) {
  table.setEditing(false);
}

void JQIMFriendView::showRemarkAlert() {
  remarkAlert_ = ui::AlertController::alertControllerWithTitle("输入备注", "", ui::AlertControllerStyle::Alert);
  remarkAlert_->addTextFieldWithConfigurationHandler();
  std::weak_ptr<JQIMFriendView> weak = std::static_pointer_cast<JQIMFriendView>(shared_from_this());
  remarkAlert_->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
    if (auto self = weak.lock()) self->setSelectUser(nullptr);
  }));
  // The alert owns its actions and they own their handlers, so a strong capture of the alert would
  // keep it alive for good.
  std::weak_ptr<ui::AlertController> alert = remarkAlert_;
  remarkAlert_->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [weak, alert](ui::AlertAction&) {
    auto self = weak.lock();
    auto shown = alert.lock();
    if (!self) return;
    JQIMUserRef user = self->selectUser();
    // Cleared before saving, which is fine because the local `user` keeps the friend; a later
    // dialog then starts without a leftover selection.
    self->setSelectUser(nullptr);
    if (user && shown && !shown->textFields().empty()) self->saveRemark(user, shown->textFields()[0]->text());
  }));
  if (auto* vc = controllerOf(*this)) vc->presentViewController(remarkAlert_, true);
}

// A remark, not the friend's own nickname: kept on the server and in the store, and the
// chat screens are told to show the new name.
void JQIMFriendView::saveRemark(const JQIMUserRef& user, const std::string& remark) {
  // The remark is changed on the shared user object before the server agrees, so the old one is
  // kept for undoing it. Changing "Bob" to "Bobby" and being refused puts "Bob" back.
  const std::string before = user->remark();
  user->setRemark(remark);
  std::weak_ptr<JQIMFriendView> weak = std::static_pointer_cast<JQIMFriendView>(shared_from_this());
  // The user is captured strongly and the view weakly: the outcome is applied even if the list has
  // gone by then, and only the redraw is skipped.
  JQIMManager::shareInstance()->userImpl()->modifyFriendRemark(user, [weak, user, before](const JQIMResultVoRef& r) {
    // A missing result counts as a failure too. The tip prefers the result's own text and falls
    // back to a general one when that is absent or empty.
    if (!r || r->errorNo != 0) {
      user->setRemark(before);
      JQIMLayerUtils::instance()->showTip(r && r->errorInfo && !r->errorInfo->empty() ? *r->errorInfo : "备注修改失败");
    } else {
      JQIMHelper::rememberGivenRemark(user->userID(), user->remark());
      ns::NotificationCenter::defaultCenter().postNotificationName("JQIMModifyNicknameNotification", ns::Value(user));
    }
    if (auto self = weak.lock()) self->tableView()->reloadData();
  });
}

void JQIMFriendView::longPress(ui::GestureRecognizer& press) {
  // A long press goes on reporting as the finger moves and lifts; without this check each report
  // would open another sheet.
  if (press.state() != ui::GestureState::Began) return;
  // The row under the finger, whether or not it was highlighted first.
  if (auto ip = tableView()->indexPathForRowAtPoint(press.locationInView(tableView().get())))
    if (auto user = userAtIndexPath(*ip)) setSelectUser(user);
  if (!selectUser()) return;
  deleteSheet_ = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<JQIMFriendView>(shared_from_this()),
                                                   std::string("取消"), std::string("删除用户"));
  deleteSheet_->showInView(this);
}

void JQIMFriendView::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  // The base class may have sheets of its own, so the sheet is told apart by address and any other
  // is handed up.
  if (&sheet != deleteSheet_.get()) return JQIMFriendBaseListView::clickedButtonAtIndex(sheet, index);
  // Taken and cleared whichever button was pressed, so cancelling also drops the selection.
  JQIMUserRef user = selectUser();
  setSelectUser(nullptr);
  if (index != sheet.destructiveButtonIndex() || !user) return;
  if (isLoginUser(*user)) {
    // Shown once the sheet is gone: its window would take the tip with it.
    pendingTip_ = "不能删除自己";
    return;
  }
  JQIMManager::shareInstance()->removeFriend(user->userID(), [](const JQIMResultVoRef&) {});
}

// Runs after the button handler, for every way the sheet closes. An empty pendingTip_ means
// nothing is owed, and clearing it after use keeps the tip from coming back with the next sheet.
void JQIMFriendView::didDismissWithButtonIndex(ui::ActionSheet& sheet, int64_t) {
  if (&sheet != deleteSheet_.get() || pendingTip_.empty()) return;
  JQIMLayerUtils::instance()->showTip(pendingTip_);
  pendingTip_.clear();
}
