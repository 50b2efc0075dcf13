/*
 * Lets the user tick stored friends and invites them to the room set through setRoom. The
 * constructor reads the friends, loadView builds the list and the confirm button, and row taps
 * keep the tick marks and selectArray_ in step. Confirming goes through invite(), which asks for a
 * message, to the alert's delegate call, which checks the connection and hands the selection to
 * the room engine. The engine's first answer is shown as a tip and closes the screen.
 */
#include "JQIMInviteFriendViewController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMColorHelper.h"
#include "JQIMFriendRequest.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMRoomImpl.h"
#include "JQIMSourceHelper.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"
#include "dispatch/Queue.h"
#include "kits/WebImage.h"

JQIMInviteFriendViewController::JQIMInviteFriendViewController(ui::TableViewStyle style)
    : style_(style), friendsArray_(JQIMManager::shareInstance()->queryHistoryFriend()) {
  navigationItem()->title = "选择好友";
  JQIMSetBackItem(*this);
}

void JQIMInviteFriendViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // The screen owns its navigation item and so this button; a strong capture would form a cycle
  // and keep the screen alive.
  std::weak_ptr<JQIMInviteFriendViewController> weak =
      std::static_pointer_cast<JQIMInviteFriendViewController>(sharedSelf());
  auto done = ui::BarButtonItem::withTitle("确定", [weak](ui::BarButtonItem&) {
    if (auto s = weak.lock()) s->invite();
  });
  done->tintColor = cg::Color::white();
  navigationItem()->setRightBarButtonItem(done);
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), style_);
  tableView_->rowHeight = 55;
  tableView_->separatorColor = JQIMColorHelper::stringToColor(std::string("#cccccc")).value_or(cg::Color::lightGray());
  tableView_->separatorInset = {0, 0, 0, 0};
  auto self = std::dynamic_pointer_cast<JQIMInviteFriendViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  view()->addSubview(tableView_);
}

void JQIMInviteFriendViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  tableView_->setTableFooterView(std::make_shared<ui::View>());
}

void JQIMInviteFriendViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

// Compares the record references, not user IDs. That works because selectArray_ is filled from
// friendsArray_, which is not read again after construction.
bool JQIMInviteFriendViewController::isSelected(const JQIMUserRef& user) const {
  return std::find(selectArray_.begin(), selectArray_.end(), user) != selectArray_.end();
}

ui::TableViewCellPtr JQIMInviteFriendViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("cell"));
  // What is the same for all rows is set once, on creation; the picture, name and mark below are
  // set again at each reuse.
  if (!cell) {
    cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "cell");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    addCssClass(cell->title(), ".IMListTitle");
    cell->title()->setFont(cg::Font::systemFont(15.5));
  }
  cell->contentView()->setTag(ip.row);
  JQIMUserRef user;
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(friendsArray_.size()))
    user = friendsArray_[static_cast<size_t>(ip.row)];
  if (user) {
    kits::WebImage::setImageWithURL(cell->headView(), user->thumbPhotoUrl(),
                                    JQIMSourceHelper::getImage("im_icon_userDefault"));
    cell->title()->setText(user->userID());
  }
  // A reused cell carries no mark of the friend it showed before.
  cell->accessoryType =
      user && isSelected(user) ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None;
  return cell;
}

// Toggles one friend. A cell on hand decides by its mark, otherwise selectArray_ does. Ticking
// rows 2, 0 and 5 and then tapping 0 again leaves the friends of rows 2 and 5, in that order.
void JQIMInviteFriendViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(friendsArray_.size())) return;
  const JQIMUserRef& user = friendsArray_[static_cast<size_t>(ip.row)];
  auto cell = table.cellForRowAtIndexPath(ip);
  const bool marked = cell ? cell->accessoryType == ui::TableViewCellAccessoryType::Checkmark : isSelected(user);
  if (marked) {
    if (cell) cell->accessoryType = ui::TableViewCellAccessoryType::None;
    selectArray_.erase(std::remove(selectArray_.begin(), selectArray_.end(), user), selectArray_.end());
  } else {
    if (cell) cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
    // Keeps a friend from standing twice in the selection, and so from being passed twice to the
    // engine.
    if (!isSelected(user)) selectArray_.push_back(user);
  }
  if (cell) cell->setNeedsLayout();
}

// Only opens the message dialog; the sending happens in clickedButtonAtIndex. An empty selection
// ends here with a tip, so the dialog's handler can count on at least one friend.
void JQIMInviteFriendViewController::invite() {
  if (selectArray_.empty()) {
    JQIMLayerUtils::instance()->showTip("请选择好友");
    return;
  }
  alert_ = std::make_shared<ui::AlertView>("提示", "说些什么吧",
                                           std::dynamic_pointer_cast<ui::AlertViewDelegate>(sharedSelf()), "取消",
                                           std::vector<std::string>{"确定"});
  alert_->alertViewStyle = ui::AlertViewStyle::PlainTextInput;
  alert_->show();
}

void JQIMInviteFriendViewController::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  alert_ = nullptr;
  if (index == alert.cancelButtonIndex()) return;
  // A missing field counts as an empty message, and an empty message does not stop the invitation.
  ui::TextField* field = alert.textFieldAtIndex(0);
  const std::string text = field ? field->text() : std::string();
  auto im = JQIMManager::shareInstance();
  // This may be null, so the test below checks it before asking for the current chat room. When a
  // condition fails, the screen stays open with its ticks and the user can confirm again.
  auto rooms = im->roomImpl();
  // Invitations go through the room the engine has joined; without it nothing can be sent.
  if (!room_ || !im->isAuthenticate() || !rooms || !rooms->currentChatRoom()) {
    // After the dialog has gone, on the window the user sees.
    gcd::async(gcd::mainQueue(), [] { JQIMLayerUtils::instance()->showTip(kJQIMNotConnectedTip); });
    return;
  }
  // The answer may come after the user has left. The tip is shown even then, but going back needs
  // the screen to be alive.
  std::weak_ptr<JQIMInviteFriendViewController> weak =
      std::static_pointer_cast<JQIMInviteFriendViewController>(sharedSelf());
  // The flag lives on the heap because copies of the callback must share it; a bool captured by
  // value would be separate in each copy. With three friends and three calls, the first sets the
  // flag and the other two return at once.
  auto answered = std::make_shared<bool>(false);
  rooms->inviteUsers(selectArray_, room_, text, [weak, answered](const JQIMResultVoRef& r) {
    // One answer for the whole invitation, however many friends it names.
    if (*answered) return;
    *answered = true;
    // A null result counts as a failure, with an empty text for the tip.
    const bool ok = r && r->errorNo == 0;
    JQIMLayerUtils::instance()->showTip(ok ? std::string("邀请已经发送")
                                           : (r ? r->errorInfo.value_or("") : std::string()));
    // Going back does not depend on the outcome: a refused invitation closes the screen too.
    if (auto s = weak.lock())
      if (auto* nav = s->navigationController()) nav->popViewControllerAnimated(true);
  });
}
