#pragma once
// The service chat: the notices of a service account, newest first, with no input bar.
// The user reads them, opens the page behind a card, deletes notices (a swipe, the
// long-press menu, or "管理" for several at once) and pulls older ones in from storage and
// the server. Every appearance and disappearance sets the conversation's unread count to
// 0; leaving sends the unread total to the server and puts it on the app's badge; the first
// appearance of an opening with unread notices reports them read (again after a failure),
// and a notice's first tap reports its click once. Main thread: the engine's, storage's and
// the HTTP answers reach it there (the push platform's completions are moved there).
//
//   auto chat = std::make_shared<JQIMSMSChatViewController>();
//   chat->setUser(stored);                  // the service account
//   chat->setIsNeedSetState(row->msgCount() > 0);
//   nav->pushViewController(chat, true);
#include <memory>
#include <string>

#include "JQIMManagerDelegate.h"
#include "JQIMRecords.h"
#include "JQIMRouterEvent.h"
#include "JQIMSMSChatView.h"
#include "ui/ViewController.h"

class JQIMSMSChatViewController : public ui::ViewController,
                                  public JQIMMessageDelegate,
                                  public JQIMManagerDelegate,
                                  public JQIMRouterEventResponder {
 public:
  ~JQIMSMSChatViewController() override;
  std::string className() const override { return "JQIMSMSChatViewController"; }

  void setUser(JQIMUserRef user) { user_ = std::move(user); }
  const JQIMUserRef& user() const { return user_; }
  void setIsNeedSetState(bool v) { isNeedSetState_ = v; }
  bool isNeedSetState() const { return isNeedSetState_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- the list's owner ----
  void sendMessage(const JQIMMessageRef& msg) override;
  void requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) override;

  // ---- the engine ----
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveMessage(const JQIMMessageRef& msg) override;
  void didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) override;
  void didReceiveMessageClean(const ns::Value&) override;
  void didReceiveAppInterruption() override;
  void didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& chat, const JQIMError& error) override;

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

  // ---- the bar side of the selection mode ----
  void dochoice();
  void dochoiceAll();
  // Yes: the mode is off.
  void doStateChange(bool off);

  // The card's page: by its action kind.
  void openItem(const JQIMSrvRichItemRef& item);
  // The first tap on a notice reports its click.
  void reportClick(const JQIMMessageRef& msg);

  const std::shared_ptr<JQIMSMSChatView>& chatView() const { return chatView_; }
  const JQIMMessageList& msgArray() const { return msgArray_; }
  // A page's start: the oldest message's sequence number, 1 when there is none.
  static int64_t startIndexOf(const JQIMMessageList& oldestFirst);
  // The stored messages have come.
  bool isLoaded() const { return loaded_; }

 private:
  void pushScreen(const ui::ViewControllerPtr& vc);
  JQIMUserRef user_;
  bool isNeedSetState_ = false;
  std::shared_ptr<JQIMSMSChatView> chatView_;
  JQIMMessageList msgArray_;
  // Arrivals before the stored messages came: kept when those replace the list.
  JQIMMessageList early_;
  bool loaded_ = false;
};
