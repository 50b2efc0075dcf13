#pragma once
// The least chat window of the messaging client: the stored messages of one conversation
// (a user, or a group or chat room) as bubbles (JQIMChatViewCell), oldest first, and an
// input line that sends a text. Incoming messages of the conversation are appended as they
// come; the sent ones show their state (sending, failed). The open conversation's unread
// count goes to 0. A tapped link of a bubble ("JQIMLinkOnClick") is opened.
// The one-to-one chat, service and room chat screens of later work take its place; the
// conversation list opens this one for what the app has no other screen for.
#include <memory>
#include <optional>
#include <string>

#include "JQIMManagerDelegate.h"
#include "JQIMMessage.h"
#include "JQIMRouterEvent.h"
#include "JQIMTableView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

class JQIMChatViewController : public ui::ViewController,
                               public JQIMManagerDelegate,
                               public ui::TableViewDataSource,
                               public JQIMTableViewDelegate,
                               public ui::TextFieldDelegate,
                               public JQIMRouterEventResponder {
 public:
  JQIMChatViewController();
  ~JQIMChatViewController() override;
  std::string className() const override { return "JQIMChatViewController"; }

  // The partner (a user), or the room: one of the two before the screen is shown.
  void setUser(JQIMUserRef user);
  const JQIMUserRef& user() const { return user_; }
  void setRoom(JQIMRoomRef room);
  const JQIMRoomRef& room() const { return room_; }
  // A customer-service conversation (channel 1): the messages carry that channel and the
  // service platform's extension fields; other chats mark theirs "intercept" = "0".
  void setIsKeFu(bool keFu) { isKeFu_ = keFu; }
  bool isKeFu() const { return isKeFu_; }
  // The conversation's channel, which sent messages take (unset: the configured chat channel).
  void setChannel(int64_t channel) { channel_ = channel; }
  // The customer-service fields of a message sent in this chat.
  static void keFuSendMsgExt(JQIMMessage& msg);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Sends the text to the conversation; false when there is nothing to send or the
  // engine is not logged in (said on the status line).
  bool sendText(const std::string& text);
  // The conversation's id: the partner's user id or the room id.
  std::string conversationId() const;
  const JQIMMessageList& messages() const { return messages_; }
  ui::TextField* inputField() const { return input_.get(); }
  ui::Button* sendButton() const { return send_.get(); }
  ui::TableView* tableView() const { return table_.get(); }

  // ---- the engine's reports ----
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveMessage(const JQIMMessageRef& msg) override;
  void didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) override;

  // ---- the list and the input ----
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  bool shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
  bool textFieldShouldReturn(ui::TextField& field) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

 private:
  bool isRoom() const { return room_ != nullptr; }
  bool belongsHere(const JQIMMessage& msg) const;
  void reloadHistory();
  void showTip(const std::string& text);
  void scrollToBottom();
  JQIMUserRef user_;
  JQIMRoomRef room_;
  bool isKeFu_ = false;
  std::optional<int64_t> channel_;
  JQIMMessageList messages_;
  std::shared_ptr<JQIMTableView> table_;
  std::shared_ptr<ui::View> bar_;
  std::shared_ptr<ui::TextField> input_;
  std::shared_ptr<ui::Button> send_;
  std::shared_ptr<ui::Label> tip_;
};
