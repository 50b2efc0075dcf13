/*
 * Runs one room's conversation by passing between a shared list view and the messaging manager.
 * Loading settles the room record, builds the list, then fills it from stored history; appearing
 * registers for manager callbacks and joins the room. What the user sends goes from the list
 * through sendMessage to the manager, and callbacks bring arrivals and send results back to the
 * list. Taps come in as named events and open other screens, which return mentions or a new name
 * through blocks. Answers hold the screen weakly, and most steps rely on room_, which loadView
 * makes non-null.
 */
#include "JQIMRoomChatViewController.h"

#include <utility>

#include "JQIMChatScreens.h"
#include "JQIMLocationViewController.h"
#include "JQIMManager.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"

JQIMRoomChatViewController::~JQIMRoomChatViewController() {
  // The nickname observer from viewDidLoad is keyed by this pointer, so it has to go before the
  // object does.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  auto im = JQIMManager::shareInstance();
  im->unRegisterDelegate(this);
  // A chat room is left only now; groups stay joined.
  if (room_ && room_->roomType() == 3) im->roomImpl()->leaveRoom();
}

// The room must be final before the title, the list and the bar button are built, since all of
// them follow from its name or kind.
void JQIMRoomChatViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->setBackgroundColor(cg::Color::white());
  // With no room set, an empty one takes its place, because later methods use room_ without a null
  // check.
  if (!room_) room_ = std::make_shared<JQIMRoom>();
  remindList_.clear();
  // The stored record replaces the one given to setRoom, so from here the name and kind are the
  // stored ones, and the caller's object may no longer be the one in use.
  if (auto stored = JQIMManager::shareInstance()->queryAHisRoomById(room_->roomId())) room_ = stored;
  setTitle(room_->roomName());
  navigationItem()->title = room_->roomName();
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  JQIMSetBackItem(*this);
  const cg::Rect b = view()->bounds();
  // The height is the view's less 64 and not below zero: a view 667 high gives a list of 603, one
  // 50 high gives 0.
  chatView_ = JQIMChatView::initWithFrame(cg::Rect(0, 0, b.width(), std::max(0.0, b.height() - 64)), false, 0);
  chatView_->setDelegate(std::dynamic_pointer_cast<JQIMRoomChatViewController>(sharedSelf()));
  // The screen's full height less the bars, as the service chat lays its list out.
  chatView_->setAutoresizingMask(ui::FlexibleWidth);
  view()->addSubview(chatView_);
  if (room_->roomType() == 4)
    navigationItem()->setRightBarButtonItem(JQIMBarItem("●●●", [this](ui::BarButtonItem&) { showGroupInfo(); }));
}

void JQIMRoomChatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<JQIMRoomChatViewController> weak = std::dynamic_pointer_cast<JQIMRoomChatViewController>(sharedSelf());
  // One closure serves both the first load and the nickname notification. It holds the screen
  // weakly, so the registered observer does not keep a closed chat alive.
  auto reload = [weak] {
    auto self = weak.lock();
    if (!self) return;
    JQIMManager::shareInstance()->chatImpl()->asyncQueryRoomHisMessageById(
        self->room_->roomId(), [weak](const JQIMMessageList& list) {
          // The list is touched on the main queue only, and the screen is looked up again there
          // because it may have gone while the query ran.
          gcd::asyncOrRunNow(gcd::mainQueue(), [weak, list] {
            if (auto me = weak.lock()) me->chatView_->reloadList(list, true);
          });
        });
  };
  reload();
  // The text typed and left unsent is there again.
  chatView_->restoreDraft(room_->roomId());
  // Changed names show in the history.
  ns::NotificationCenter::defaultCenter().addObserver(this, [reload](const ns::Notification&) { reload(); },
                                                      "JQIMModifyNicknameNotification");
}

void JQIMRoomChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  // This method runs again after each return from a pushed screen, and disappearing does not
  // unregister. Removing first keeps the screen from being registered twice, and messages still
  // reach the list while it is covered.
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMRoomChatViewController>(sharedSelf()));
  const std::string nick = JQIMSDKHelper::getLoginUserName().value_or("");
  // Kind 3 is joined as a chat room and whatever else as a group. The destructor makes the same
  // test for kind 3, so the two must change together.
  if (room_->roomType() == 3) {
    im->roomImpl()->joinChatRoom(room_, nick, nullptr);
  } else {
    im->roomImpl()->joinGroup(room_, nick, nullptr);
  }
}

void JQIMRoomChatViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Opens the gate in didReceiveConverse: from now on unread counts for this room are cleared as
  // they are reported.
  shown_ = true;
  // Read as soon as it is seen: an app ended while the room is open keeps it read.
  JQIMManager::shareInstance()->resetUserConverseCount(room_->roomId());
}

void JQIMRoomChatViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // From here didReceiveConverse ignores the rows, so messages that arrive while the chat is
  // covered stay unread. The reset below clears what was counted up to now.
  shown_ = false;
  JQIMManager::shareInstance()->resetUserConverseCount(room_->roomId());
  // What is typed and not sent stays for the next visit (and the next start).
  if (chatView_) chatView_->keepDraft(room_->roomId());
}

void JQIMRoomChatViewController::sendMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  // The kind comes from the room, whatever the message carried before.
  msg->setChatUserType(room_->roomType());
  if (!remindList_.empty()) {
    // The whole extension is replaced, not merged: a message holding {"own": "x"} leaves with
    // "remind" alone. Without mentions its extension is untouched.
    msg->setExt(ns::Dictionary{{"remind", ns::Value(remindList_)}});
    remindList_.clear();
  }
  // Addressed to this room: the engine keeps no room of its own to fall back on.
  if (!msg->toUser() || msg->toUser()->empty()) msg->setToUser(room_->roomId());
  JQIMManager::shareInstance()->sendMessage(msg);
}

// The list's block runs on the main queue and only while this screen still exists; an answer that
// comes later is dropped without calling it.
void JQIMRoomChatViewController::requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) {
  std::weak_ptr<JQIMRoomChatViewController> weak = std::dynamic_pointer_cast<JQIMRoomChatViewController>(sharedSelf());
  JQIMManager::shareInstance()->chatImpl()->asyncQueryRoomHisMessageById(
      room_->roomId(), count, [weak, block](const JQIMMessageList& list) {
        gcd::asyncOrRunNow(gcd::mainQueue(), [weak, block, list] {
          if (weak.lock() && block) block(list);
        });
      });
}

// Must agree with the callbacks this class overrides: a new handler needs its case here, or the
// class reports that it does not handle it.
bool JQIMRoomChatViewController::respondsTo(JQIMListenerOp op) const {
  switch (op) {
    case JQIMListenerOp::didReceiveMessage:
    case JQIMListenerOp::didSendMessage:
    case JQIMListenerOp::didReceiveMessageClean:
    case JQIMListenerOp::didReceiveBeBanFromGroup:
    case JQIMListenerOp::didReceiveGroupDestroy:
    case JQIMListenerOp::didReceiveAppInterruption:
    case JQIMListenerOp::didReceiveConverse: return true;
    default:
      return false;
  }
}

void JQIMRoomChatViewController::didReceiveConverse(const JQIMConverseList& rows) {
  if (!shown_) return;
  // One matching row is enough, as the reset goes by room id. Requiring a count above 0 means that
  // rows showing the room as already read cause no further reset.
  for (const auto& row : rows)
    if (row && row->targetUser() == room_->roomId() && row->msgCount() > 0) {
      JQIMManager::shareInstance()->resetUserConverseCount(room_->roomId());
      return;
    }
}

void JQIMRoomChatViewController::didReceiveMessage(const JQIMMessageRef& msg) {
  // The kind is tested as well as the id, because a single chat could carry the same id. Either
  // room kind passes, so the id below decides which room it is.
  if (!msg || (msg->chatUserType() != 3 && msg->chatUserType() != 4)) return;
  if (msg->targetId() != room_->roomId()) return;
  chatView_->receiveMsg(msg);
}

// The error is not handed on, so whatever the list shows of a failed send has to come from the
// message itself.
void JQIMRoomChatViewController::didSendMessage(const JQIMMessageRef& msg, const JQIMError&) {
  chatView_->updateMsg(msg);
}

void JQIMRoomChatViewController::didReceiveMessageClean(const ns::Value&) {
  chatView_->reloadList(JQIMMessageList(), true);
}

void JQIMRoomChatViewController::didReceiveBeBanFromGroup(const JQIMRoomRef&) {
  if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void JQIMRoomChatViewController::didReceiveGroupDestroy(const JQIMRoomRef&) {
  if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void JQIMRoomChatViewController::didReceiveAppInterruption() {
  // The same two steps as in viewWillDisappear, for an interruption that arrives while the chat is
  // still open.
  JQIMManager::shareInstance()->resetUserConverseCount(room_->roomId());
  if (chatView_) chatView_->keepDraft(room_->roomId());
}

void JQIMRoomChatViewController::addRemind(const std::string& userId) {
  if (userId.empty()) return;
  // The list is scanned for the id, so order of picking is kept: adding a, b, a leaves a, b. An
  // empty id is refused above.
  for (const auto& e : remindList_)
    if (const ns::Dictionary* d = e.ifDictionary(); d && d->get("jid").stringValue() == userId) return;
  remindList_.push_back(ns::Value(ns::Dictionary{{"jid", userId}}));
}

// Takes null, so callers may pass the result of a creation by name unchecked. The bottom bar flag
// is set before the push, which is when it counts.
void JQIMRoomChatViewController::pushScreen(const ui::ViewControllerPtr& vc) {
  if (!vc) return;
  vc->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

void JQIMRoomChatViewController::msgHeadImageOnTap(const JQIMMessageRef& msg) {
  if (!msg) return;
  const std::string sender = msg->fromUser().value_or("");
  if (sender == JQIMSDKHelper::getLoginUserName().value_or("")) {
    pushScreen(kvxCreateObjectAs<ui::ViewController>("JQIMAccountDeatilViewController"));
    return;
  }
  auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMRoomMemberInformationController");
  if (!vc) return;
  JQIMUserRef user = JQIMManager::shareInstance()->userImpl()->queryAHisUserByUserId(sender);
  // Taken before the fallback below fills user in; afterwards the pointer is non-null in both
  // cases and everybody would pass for a friend.
  const bool isFriend = user != nullptr;
  // Someone without a stored record is described from the message itself: id, sender name and
  // photo, with empty text for what it lacks.
  if (!user) {
    user = std::make_shared<JQIMUser>();
    user->setUserID(sender);
    user->setNickName(msg->senderName().value_or(""));
    user->setThumbPhotoUrl(msg->photoUrl().value_or(""));
  }
  kvxperformSelectorWithArguments(vc.get(), "setUser:isFriend:",
                                  {ns::Value(std::static_pointer_cast<ns::Object>(user)), ns::Value(isFriend)});
  pushScreen(vc);
}

void JQIMRoomChatViewController::jumpToMap(const JQIMMessageRef& location) {
  auto vc = std::make_shared<JQIMLocationViewController>();
  // A null message or one of another type fails the cast, and the map then opens with no location
  // set.
  if (auto loc = std::dynamic_pointer_cast<JQIMLocationMessage>(location)) vc->setLocation(loc);
  // The list view, not this screen, is the map's delegate, so what the map reports goes straight
  // to the list.
  vc->setDelegate(chatView_);
  pushScreen(vc);
}

void JQIMRoomChatViewController::jumpToRemind(const ns::Value& textView) {
  auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMRemindListViewCtrl");
  if (!vc) return;
  kvxperformSelectorWithArguments(vc.get(), "setGroup:", {ns::Value(std::static_pointer_cast<ns::Object>(room_))});
  kvxperformSelectorWithArguments(vc.get(), "setInput:", {textView});
  std::weak_ptr<JQIMRoomChatViewController> weak = std::dynamic_pointer_cast<JQIMRoomChatViewController>(sharedSelf());
  // Only the first element of the answer is used, and an empty answer adds nothing. The weak
  // handle lets the picker outlast this chat.
  auto picked = kvxMakeBlock([weak](const ns::Array& a) {
    auto self = weak.lock();
    auto user = a.empty() ? nullptr : a[0].objectAs<JQIMUser>();
    if (self && user) self->addRemind(user->userID());
    return ns::Value();
  });
  kvxperformSelectorWithArguments(vc.get(), "setCallBack:", {ns::Value(std::static_pointer_cast<ns::Object>(picked))});
  pushScreen(vc);
}

void JQIMRoomChatViewController::showGroupInfo() {
  auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMGroupInformationController");
  if (!vc) return;
  // The room goes over as a shared pointer, so both screens work on the same record.
  kvxperformSelectorWithArguments(vc.get(), "setRoom:", {ns::Value(std::static_pointer_cast<ns::Object>(room_))});
  // A rename there retitles this chat.
  std::weak_ptr<JQIMRoomChatViewController> weak = std::dynamic_pointer_cast<JQIMRoomChatViewController>(sharedSelf());
  auto renamed = kvxMakeBlock([weak](const ns::Array& a) {
    auto self = weak.lock();
    if (!self || a.empty()) return ns::Value();
    const std::string name = a[0].stringValue();
    // The shared record is renamed along with both titles, so code that reads the room later sees
    // the new name too.
    self->room_->setRoomName(name);
    self->setTitle(name);
    self->navigationItem()->title = name;
    // The callback is optional, hence the test before the call.
    if (self->navigationItem()->changed) self->navigationItem()->changed();
    return ns::Value();
  });
  kvxperformSelectorWithArguments(vc.get(), "setGroupNameModifySuccessBlock:",
                                  {ns::Value(std::static_pointer_cast<ns::Object>(renamed))});
  pushScreen(vc);
}

void JQIMRoomChatViewController::invite() {
  auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMInviteFriendViewController");
  if (!vc) return;
  kvxperformSelectorWithArguments(vc.get(), "setRoom:", {ns::Value(std::static_pointer_cast<ns::Object>(room_))});
  pushScreen(vc);
}

// The payload differs by event: the first two carry a message, while the mention event's value is
// passed on untouched as the picker's input.
bool JQIMRoomChatViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMLocationClickEvent") {
    jumpToMap(userInfo.objectAs<JQIMMessage>());
  } else if (name == "JQIMMsgHeadImageTapEvent") {
    msgHeadImageOnTap(userInfo.objectAs<JQIMMessage>());
  } else if (name == "JQIMRemindEvent") {
    jumpToRemind(userInfo);
  }
  // Every other event ends here.
  return true;
}
