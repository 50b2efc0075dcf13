/*
 * Runs a group's information screen, from asking the group service for the details to opening the
 * screens reached from it. requestGroupDetailData sends the request, showGroupDetail draws its
 * answer, and showStored falls back on the saved group when the answer is late or the server is
 * out of reach. room_ is the state they share: a good answer or a stored copy replaces it, and the
 * pushed screens are given it. Taps in the views arrive as named events at routerEventWithName.
 * The service callbacks hold the screen weakly, so an answer that comes after the screen is gone
 * does nothing.
 */
#include "JQIMGroupInformationController.h"

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMEngineServices.h"
#include "JQIMGroupAllUserViewController.h"
#include "JQIMGroupBanMembersController.h"
#include "JQIMGroupInformationView.h"
#include "JQIMGroupIntroModifyController.h"
#include "JQIMGroupNameModifyController.h"
#include "JQIMGroupSettingController.h"
#include "JQIMManageGroupController.h"
#include "JQIMManager.h"
#include "JQIMMessage.h"
#include "JQIMNetHelper.h"
#include "JQIMSDKHelper.h"
#include "JQViewTheme.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "kvxSelector.h"

namespace {

// Puts the name in place of the first "%@" and skips the marker's two bytes: with the name "A",
// "你确定要退出群“ %@ ”吗?" becomes "你确定要退出群“ A ”吗?". The name goes in after the search, so a "%@" inside
// it stays as it is. A format without the marker comes back unchanged.
std::string quoted(const std::string& format, const std::string& name) {
  const size_t at = format.find("%@");
  return at == std::string::npos ? format : format.substr(0, at) + name + format.substr(at + 2);
}

}  // namespace

void JQIMGroupMemberToChat(ui::NavigationController* nav, const JQIMRoom& room, const ns::Value& member) {
  // Tested before ownership, so a plain member who taps his own tile is told he cannot chat with
  // himself, not that he lacks the owner's right.
  const std::string userId = JQIMMemberField(member, "username");
  if (userId == JQIMSDKHelper::getLoginUserName().value_or("")) {
    JQIMLayerUtils::instance()->showTip("不能和自己聊天");
    return;
  }
  if (!JQIMIsGroupOwner(room)) {
    JQIMLayerUtils::instance()->showTip("您不是群主");
    return;
  }
  // The stored user wins over the member record. The one made below is handed to the chat and not
  // saved here.
  std::shared_ptr<JQIMUser> user = JQIMManager::shareInstance()->userImpl()->queryAHisUserByUserId(userId);
  if (!user) {
    user = std::make_shared<JQIMUser>();
    user->setUserID(userId);
    user->setNickName(JQIMMemberField(member, "nickname"));
    user->setThumbPhotoUrl(JQIMMemberField(member, "thumbpic"));
    user->setUserType(0);
  }
  auto chat = std::make_shared<JQIMChatViewController>();
  chat->setUser(user);
  chat->hidesBottomBarWhenPushed = true;
  if (nav) nav->pushViewController(chat, true);
}

JQIMGroupInformationController::~JQIMGroupInformationController() {
  // Takes back the registration made in viewWillAppear, so that the manager keeps no entry for a
  // destroyed screen.
  JQIMManager::shareInstance()->unRegisterDelegate(this);
}

const std::shared_ptr<JQIMGroupDetailView>& JQIMGroupInformationController::groupDetailView() {
  if (!groupDetailView_) {
    const cg::Rect b = view()->bounds();
    // The height is set once, at the first call: a view 667 high gives 603, one 50 high gives 0
    // instead of -14. Only the width follows the view later.
    groupDetailView_ = std::make_shared<JQIMGroupDetailView>(cg::Rect(0, 0, b.width(), std::max(0.0, b.height() - 64)));
    groupDetailView_->setAutoresizingMask(ui::FlexibleWidth);
  }
  return groupDetailView_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMGroupInformationController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMGroupInformationController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // The rest of the class dereferences room_ without a test, so a screen opened without a room
  // gets an empty one.
  if (!room_) room_ = std::make_shared<JQIMRoom>();
  setTitle(room_->roomName());
  navigationItem()->title = room_->roomName();
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("●●●", [this](ui::BarButtonItem&) { showActionSheet(); }));
}

void JQIMGroupInformationController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  addCssClass(view(), ".IMBground");
  view()->addSubview(groupDetailView());
  // Never a blank page while the server is asked: the stored group first, when there is one.
  if (JQIMManager::shareInstance()->roomImpl()->queryAHisRoomById(room_->roomId())) showStored("");
  // Comes after the stored group is drawn: the engine may answer within this very call, and
  // showStored run later would put the older copy over that answer.
  requestGroupDetailData();
}

void JQIMGroupInformationController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  // The screen appears again each time a pushed one is closed; taking the old registration out
  // first keeps it from being registered twice.
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMGroupInformationController>(sharedSelf()));
}

void JQIMGroupInformationController::requestGroupDetailData() {
  // The service drops a request identical to one still out, unanswered: this one goes once
  // that is answered. One of ours dropped as another screen's duplicate is never answered,
  // so that wait ends with the service's time limit.
  if (asking_ && gcd::monotonicNow() - askedAt_ < JQIMNetHelper::kTimeoutSeconds + 5) {
    // A flag and not a count: three calls during the wait lead to one more request, which is
    // enough because it fetches the state as it is then.
    askAgain_ = true;
    return;
  }
  // Set before the query goes out, since an error answered within the call clears asking_ again.
  // Set afterwards, it would stay true with no request out and hold back the next ones.
  asking_ = true;
  askAgain_ = false;
  askedAt_ = gcd::monotonicNow();
  layerUtils()->showLoading(true);
  std::weak_ptr<JQIMGroupInformationController> weak =
      std::dynamic_pointer_cast<JQIMGroupInformationController>(sharedSelf());
  // A stalled server keeps the request for the service's whole time limit: the user is told
  // well before.
  answerWait_.start([weak] {
    auto self = weak.lock();
    if (!self) return;
    // asking_ stays true here, as the request is still out. If the server answers after all, the
    // callback below draws that answer over the stored group.
    self->layerUtils()->showLoading(false);
    self->showStored(kJQIMGroupOfflineNotice);
  });
  // The engine may answer twice: its kept copy at once (within this call), then the server's.
  auto calling = std::make_shared<bool>(true);
  // calling is held by a shared pointer because the callback outlives this function. It is true
  // while queryGroupDetailInfo runs and false from its return on, which tells a kept copy from the
  // server's answer.
  auto answered = [weak, calling](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils()->showLoading(false);
    // A good answer within the call is the kept copy: calling is true and errorNo is 0, so last is
    // false and the wait goes on for the server. An answer after the call, a null one or an error
    // ends the request, and last is true.
    const bool last = !*calling || !r || r->errorNo != 0;
    if (last) {
      self->asking_ = false;
      self->answerWait_.stop();
    }
    self->showGroupDetail(r);
    // After the answer's own callback: the service counts a request made within it as a
    // duplicate still.
    if (last && std::exchange(self->askAgain_, false))
      gcd::async(gcd::mainQueue(), [weak] {
        // The screen may be gone by the time the queue gets here, hence the second lock. The
        // exchange has already cleared askAgain_, so one wish to ask again sends one request.
        if (auto again = weak.lock()) again->requestGroupDetailData();
      });
  };
  JQIMManager::shareInstance()->roomImpl()->queryGroupDetailInfo(room_->roomId(), answered);
  *calling = false;
}

// Three outcomes: a good answer replaces the room, an error from a server that was reached is only
// a tip over the unchanged page, and a lost connection or a late failure shows the stored group
// under the offline line. A null result leaves the page as it is.
void JQIMGroupInformationController::showGroupDetail(const JQIMResultVoRef& r) {
  if (!r) return;
  if (r->errorNo != 0) {
    const std::string why = r->errorInfo.value_or("");
    // Once the wait has run out, any error counts as unreachable, whatever its number. The offline
    // line is already up by then, and a later error keeps it there.
    const bool unreachable = answerWait_.late() || JQIMIsTransportFailure(r->errorNo);
    if (JQIMManager::shareInstance()->isAuthenticate() && !unreachable) {
      layerUtils()->showTip(why);
      return;
    }
    // Not connected, or the server not reachable: said so, over what is stored of the group.
    if (!JQIMManager::shareInstance()->isAuthenticate())
      layerUtils()->showTip(why.empty() ? std::string("IM服务器未连接") : why);
    showStored(kJQIMGroupOfflineNotice);
    return;
  }
  auto rooms = JQIMObjectsOf<JQIMRoom>(r->results);
  // A success that carries no room is not drawn, so room_ never becomes null here.
  if (rooms.empty()) return;
  // This changes the pointer, not the old object: whoever was given the earlier room still holds
  // that one.
  room_ = rooms.front();
  groupDetailView()->setNotice("");
  groupDetailView()->setRoom(room_);
}

void JQIMGroupInformationController::showStored(const std::string& notice) {
  // Without a stored copy room_ stays as it was, so there is always a room to draw.
  if (auto stored = JQIMManager::shareInstance()->roomImpl()->queryAHisRoomById(room_->roomId())) room_ = stored;
  groupDetailView()->setNotice(notice);
  groupDetailView()->setRoom(room_);
}

void JQIMGroupInformationController::push(const ui::ViewControllerPtr& vc) {
  if (!vc) return;
  // Set before the push, as the navigation controller looks at it while pushing.
  vc->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

void JQIMGroupInformationController::backToRoot() {
  if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void JQIMGroupInformationController::showActionSheet() {
  const bool owner = JQIMIsGroupOwner(*room_);
  sheet_ = std::make_shared<ui::ActionSheet>(
      "", std::dynamic_pointer_cast<JQIMGroupInformationController>(sharedSelf()), std::string("取消"),
      std::string(owner ? "解散群组" : "退出群组"));
  // The tag carries the choice through to the confirmation: 2 dissolves, 1 quits. An answer that
  // replaces room_ while the sheet is open therefore cannot turn the action offered into the other
  // one.
  sheet_->setTag(owner ? 2 : 1);
  sheet_->showInView(view().get());
}

void JQIMGroupInformationController::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  // Index 0 is the sheet's destructive button, the only one that goes on to the confirmation.
  if (index != 0) return;
  tag_ = sheet.tag();
  const bool destroy = tag_ == 2;
  alert_ = std::make_shared<ui::AlertView>(
      destroy ? "解散群" : "退出群",
      quoted(destroy ? "你确定要解散群“ %@ ”吗?" : "你确定要退出群“ %@ ”吗?", room_->roomName()),
      std::dynamic_pointer_cast<JQIMGroupInformationController>(sharedSelf()), std::string("取消"),
      std::vector<std::string>{"确定"});
  alert_->setTag(tag_);
  alert_->show();
}

void JQIMGroupInformationController::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  // The alert counts differently from the sheet: 0 is "取消" here and 1 is "确定".
  if (index != 1) return;
  layerUtils()->showLoading(true);
  std::weak_ptr<JQIMGroupInformationController> weak =
      std::dynamic_pointer_cast<JQIMGroupInformationController>(sharedSelf());
  // Serves both leaving and dissolving. On failure the screen stays open with the server's text as
  // a tip, so the user can try again.
  auto done = [weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils()->showLoading(false);
    if (!r || r->errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    // A group left or dissolved is no conversation any more: its row and its unread count go.
    auto row = std::make_shared<JQIMConverseMessage>();
    // The row is built only to name the conversation to remove: the group's id stands where a
    // one-to-one chat has the user's.
    row->setTargetUser(self->room_->roomId());
    JQIMManager::shareInstance()->removeConverse(row);
    // To the root and not one step back, because the screen below is the chat of the group just
    // left.
    self->backToRoot();
  };
  // This screen's group, whichever room the engine joined last.
  auto rooms = JQIMManager::shareInstance()->roomImpl();
  if (alert.tag() == 2) {
    rooms->destroyGroup(room_->roomId(), done);
  } else {
    rooms->leaveGroup(room_->roomId(), done);
  }
}

void JQIMGroupInformationController::modifyGroupName() {
  auto editor = std::make_shared<JQIMGroupNameModifyController>();
  editor->setRoom(room_);
  std::weak_ptr<JQIMGroupInformationController> weak =
      std::dynamic_pointer_cast<JQIMGroupInformationController>(sharedSelf());
  editor->setGroupNameModifySuccessBlock([weak](const std::string& name) {
    auto self = weak.lock();
    if (!self) return;
    // room_ is read when the name is saved, not when the editor opens, so the name goes into the
    // room shown at that moment even if an answer has replaced it meanwhile.
    self->room_->setRoomName(name);
    self->setTitle(name);
    self->navigationItem()->title = name;
    // Assigning title tells nobody, so the item's listener, when there is one, is called by hand.
    if (self->navigationItem()->changed) self->navigationItem()->changed();
    self->groupDetailView()->setRoom(self->room_);
    if (self->nameBlock_) self->nameBlock_(name);
  });
  push(editor);
}

void JQIMGroupInformationController::pushGroupModifyVc() {
  auto editor = std::make_shared<JQIMGroupIntroModifyController>();
  editor->setRoom(room_);
  std::shared_ptr<JQIMRoom> room = room_;
  // The callback holds the room the editor was given, not this screen: the text goes into that
  // object and nothing is redrawn here.
  editor->setGroupIntroModifySuccessBlock([room](const std::string& text) { room->setRoomDescription(text); });
  push(editor);
}

void JQIMGroupInformationController::inviteFriend() {
  // Made by class name, so this file needs no header of it; when the name yields no view
  // controller the tap does nothing.
  auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMGroupInviteFriendController");
  if (!vc) return;
  ns::Array names;
  if (room_->members())
    for (const auto& m : *room_->members()) names.push_back(ns::Value(JQIMMemberField(m, "username")));
  // Names and room are handed over before the push, so they are in place when the new screen loads
  // its view. A group without members gives an empty array.
  kvxperformSelectorWithArguments(vc.get(), "setGroupMembers:", {ns::Value(std::move(names))});
  kvxperformSelectorWithArguments(vc.get(), "setRoom:", {ns::Value(std::static_pointer_cast<ns::Object>(room_))});
  push(vc);
}

void JQIMGroupInformationController::deleteGroupMembers(const ns::Value& group) {
  // The event may carry a room, whose members then fill the list; otherwise this screen's room
  // does. The group acted on is room_ in both cases.
  auto room = group.objectAs<JQIMRoom>();
  if (!room) room = room_;
  auto vc = std::make_shared<JQIMGroupBanMembersController>();
  vc->setGroupMembers(room->members() ? *room->members() : ns::Array());
  vc->setGroup(room_);
  std::weak_ptr<JQIMGroupInformationController> weak =
      std::dynamic_pointer_cast<JQIMGroupInformationController>(sharedSelf());
  vc->setBanGroupMembersSuccessBlock([weak] {
    // Goes the usual way, so if a request is already out the refresh waits for its answer.
    if (auto self = weak.lock()) self->requestGroupDetailData();
  });
  push(vc);
}

void JQIMGroupInformationController::clickMemberToChat(const ns::Value& member) {
  JQIMGroupMemberToChat(navigationController(), *room_, member);
}

// True means the event is used up here. Only member removal and the member chat read userInfo.
bool JQIMGroupInformationController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMGroupNameModifyEvent") {
    modifyGroupName();
  } else if (name == "JQIMGroupInfoModifyEvent") {
    pushGroupModifyVc();
  } else if (name == "JQIMGroupSettingEvent") {
    auto vc = std::make_shared<JQIMGroupSettingController>();
    vc->setRoom(room_);
    push(vc);
  } else if (name == "JQIMManageGroupEvent") {
    auto vc = std::make_shared<JQIMManageGroupController>();
    vc->setGroup(room_);
    push(vc);
  } else if (name == "JQIMGroupToAllUserEvent") {
    auto vc = std::make_shared<JQIMGroupAllUserViewController>();
    vc->setRoom(room_);
    push(vc);
  } else if (name == "JQIMGroupStartChatEvent") {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  } else if (name == "JQIMInviteGroupMembersEvent") {
    inviteFriend();
  } else if (name == "JQIMDeleteGroupMembersEvent") {
    deleteGroupMembers(userInfo);
  } else if (name == "JQIMGroupClickMemberToChatEvent") {
    clickMemberToChat(userInfo);
  } else {
    // The leading :: is needed: without it the member function of the same name would be found
    // instead of the free one that passes the event on.
    return ::routerEventWithName(*this, name, userInfo);
  }
  return true;
}

// Has to match the notices overridden below: a new override needs its operation added here, or the
// screen reports that it does not take it.
bool JQIMGroupInformationController::respondsTo(JQIMListenerOp op) const {
  return op == JQIMListenerOp::didReceiveBeBanFromGroup || op == JQIMListenerOp::didReceiveGroupDestroy ||
         op == JQIMListenerOp::didReceiveNotification;
}

// A person invited joined this group: the server counts him in its members by then.
void JQIMGroupInformationController::didReceiveNotification(const JQIMNotifyRef& notify) {
  // The view must be loaded because the request shows its loading sign on it, and asking for the
  // view earlier would load it.
  if (!notify || notify->type() != kInvitationAcceptedNotice || !room_ || !isViewLoaded()) return;
  const auto& info = notify->userInfo();
  if (!info || info->get("roomId").stringValue() != room_->roomId()) return;
  requestGroupDetailData();
}

// Whatever group the notice names: the stack under this screen may show it.
void JQIMGroupInformationController::didReceiveBeBanFromGroup(const std::shared_ptr<JQIMRoom>&) { backToRoot(); }

void JQIMGroupInformationController::didReceiveGroupDestroy(const std::shared_ptr<JQIMRoom>&) { backToRoot(); }
