#pragma once
// The chat window with one other party (a customer-service agent, an adviser or friend, a
// service account): the message list view (JQIMChatView) filled with the newest stored
// messages, sending through the engine, older history paged in from storage and the
// server, the engine's reports of new messages and send results, the bubbles' and menus'
// named events turned into screens, and the unread count set back to 0 when the user leaves
// (disappearing, the application resigning active or terminating; not on appearing). A
// customer-service chat (isKeFu) sends the opening command once per prompt cycle and adds
// the platform's fields to every message; a service account (user type 1) gets its menu
// bar. A message from another conversation lights the red dot of the back button.
//
// Promises: main thread only; registered with the engine from the view's loading until it
// goes; msgArray holds every message loaded so far, oldest first, with those sent and
// received since and without those deleted or withdrawn. Made by name
// ("JQIMChatViewController", with "setUser:" and "setIsKeFu:"), or directly:
//
//   auto chat = std::make_shared<JQIMChatViewController>();
//   chat->setUser(user);            // before it is shown
//   chat->setIsKeFu(row->channel() == 1);
//   nav->pushViewController(chat, true);
//
// A room given with setRoom (where the app has no room chat screen) is shown the same way:
// its stored messages, its messages appended, sends addressed to it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "JQIMChatView.h"
#include "JQIMManagerDelegate.h"
#include "JQIMMessage.h"
#include "JQIMRouterEvent.h"
#include "foundation/NotificationCenter.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

// Said when a message is written while the messaging server is not reached.
inline constexpr const char* kJQIMChatOfflineTip = "网络未连接，消息未发出，可长按消息重发";

class JQIMRequestService;

class JQIMChatViewController : public ui::ViewController,
                               public JQIMManagerDelegate,
                               public JQIMMessageDelegate,
                               public JQIMRouterEventResponder {
 public:
  // User-defaults keys of the customer-service opening command.
  static constexpr const char* kLastInitTimeKey = "kLASTSENDINITMSG_TIME";
  static constexpr const char* kCommonAllocationKey = "SDK_CommonAllocation";

  JQIMChatViewController();
  ~JQIMChatViewController() override;
  std::string className() const override { return "JQIMChatViewController"; }

  // The partner, before the screen is shown.
  void setUser(JQIMUserRef user);
  const JQIMUserRef& user() const { return user_; }
  void setRoom(JQIMRoomRef room);
  const JQIMRoomRef& room() const { return room_; }
  void setIsKeFu(bool keFu) { isKeFu_ = keFu; }
  bool isKeFu() const { return isKeFu_; }
  // The conversation's channel, which sent messages take (unset: the configured one).
  void setChannel(int64_t channel) { channel_ = channel; }
  // The partner's user id or the room id.
  std::string conversationId() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // ---- customer service ----
  // The opening command ("window_init"), without recipient.
  static JQIMMessageRef keFuinitMsg();
  // Adds the customer-service fields to an outgoing message; the same message.
  static JQIMMessage& keFuSendMsgExt(JQIMMessage& msg);
  // The prompt cycle in seconds (3600 without a stored one).
  static double promptCycleSeconds();
  // Sends the opening command when due (no session yet, the cycle passed); true when sent.
  bool sendInitMsgIfDue();

  // ---- JQIMMessageDelegate ----
  void sendMessage(const JQIMMessageRef& msg) override;
  void requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) override;
  void didRemoveMessage(const JQIMMessageRef& msg) override;

  // ---- the engine's reports ----
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveMessage(const JQIMMessageRef& msg) override;
  void didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) override;
  // The partner's read receipt: the row shows the message acknowledged.
  void didReadMessage(const JQIMMessageRef& msg, const JQIMError& error) override;
  void didReceiveMessageClean(const ns::Value&) override;
  void didReceiveAppInterruption() override;
  // The stored rows changed: a row of this chat counting unread while the chat is shown is
  // read at once (the count is stored, not only reset when the chat is left).
  void didReceiveConverse(const JQIMConverseList& rows) override;
  void didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& chat, const JQIMError& error) override;

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

  // ---- title bar and notices ----
  void backClick();
  void callPhone();
  void modifyNickname();
  void modifyUnreadNumber();

  const std::shared_ptr<JQIMChatView>& chatView() const { return chatView_; }
  // Made on first use, hidden.
  const std::shared_ptr<ui::Label>& reddot();
  bool hasReddot() const { return reddot_ != nullptr; }
  const JQIMMessageList& msgArray() const { return msgArray_; }
  const JQIMMessageRef& msgInit() const { return msgInit_; }

 private:
  // The service account menu's request: the screen owns it, its answer holds the screen weakly
  // (a request that never ends leaves no cycle behind).
  std::shared_ptr<JQIMRequestService> menuService_;
  bool isRoom() const { return room_ != nullptr; }
  bool belongsHere(const JQIMMessage& msg) const;
  // A withdrawal or deletion command for a listed message: its row and its entry go.
  bool dropRevoked(const JQIMMessage& cmd);
  void loadStored(bool replaceRows);
  void pushDetail(const ui::ViewControllerPtr& vc);
  std::string showName() const;
  JQIMUserRef user_;
  JQIMRoomRef room_;
  bool isKeFu_ = false;
  std::optional<int64_t> channel_;
  std::shared_ptr<JQIMChatView> chatView_;
  std::shared_ptr<ui::Label> reddot_;
  JQIMMessageList msgArray_;
  JQIMMessageRef msgInit_;
  bool registered_ = false;
  // On screen: between its appearance and its leaving.
  bool shown_ = false;
};
