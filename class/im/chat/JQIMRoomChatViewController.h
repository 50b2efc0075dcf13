#pragma once
// The chat window of a public chat room (kind 3) or a group (kind 4): the room's stored
// history in the shared message list, joined each time it comes on screen (a chat room is
// left only when the screen goes), incoming messages of this room only, mentions picked
// with the at sign (each member once; a sent message with mentions carries exactly
// {"remind": [{"jid": ...}, ...]} as its extension and the list starts again), and the
// group's information behind "●●●". Removed from a group or a group dissolved: back to the
// root. Main thread; the engine and storage answer there.
//
//   auto chat = std::make_shared<JQIMRoomChatViewController>();
//   chat->setRoom(room);                   // kind 3 or 4
//   nav->pushViewController(chat, true);
#include <memory>
#include <string>

#include "JQIMChatView.h"
#include "JQIMManagerDelegate.h"
#include "JQIMRecords.h"
#include "JQIMRouterEvent.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

class JQIMRoomChatViewController : public ui::ViewController,
                                   public JQIMMessageDelegate,
                                   public JQIMManagerDelegate,
                                   public JQIMRouterEventResponder {
 public:
  ~JQIMRoomChatViewController() override;
  std::string className() const override { return "JQIMRoomChatViewController"; }

  void setRoom(JQIMRoomRef room) { room_ = std::move(room); }
  const JQIMRoomRef& room() const { return room_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- the list's owner ----
  void sendMessage(const JQIMMessageRef& msg) override;
  void requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) override;

  // ---- the engine ----
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveMessage(const JQIMMessageRef& msg) override;
  void didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) override;
  void didReceiveMessageClean(const ns::Value&) override;
  void didReceiveBeBanFromGroup(const JQIMRoomRef& room) override;
  void didReceiveGroupDestroy(const JQIMRoomRef& room) override;
  void didReceiveAppInterruption() override;
  // The stored rows changed: this room's row counting unread while it is shown is read at
  // once (stored, not only when the room is left).
  void didReceiveConverse(const JQIMConverseList& rows) override;

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

  // The member picker's answer: the member joins the mentions once.
  void addRemind(const std::string& userId);
  const ns::Array& remindList() const { return remindList_; }
  void msgHeadImageOnTap(const JQIMMessageRef& msg);
  void jumpToMap(const JQIMMessageRef& location);
  void jumpToRemind(const ns::Value& textView);
  void showGroupInfo();
  // Friends to invite to this room: the screen registered as "JQIMInviteFriendViewController"
  // (given the room), when it is there.
  void invite();

  const std::shared_ptr<JQIMChatView>& chatView() const { return chatView_; }

 private:
  void pushScreen(const ui::ViewControllerPtr& vc);
  JQIMRoomRef room_;
  std::shared_ptr<JQIMChatView> chatView_;
  ns::Array remindList_;
  bool shown_ = false;
};
