#pragma once
// The message centre ("消息中心"): the conversations of the messaging client in a
// JQIMConverseView, kept current from storage, the server and the engine's reports; it runs
// the push action handed in as view data and opens the chat screen of a tapped
// conversation (the service chat for channel 2, the room chat for rooms and groups while
// logged in, else the one-to-one chat). Its back button leaves the module
// ("JQIMSDK_BACK_ACTION"). The first tab of the stand-alone main screen too. Main thread;
// the emoji names of the rows are made on its serial queue "JQIMConverseViewQueue" and the
// list reloads on the main queue in the order the refreshes were asked for.
#include <memory>
#include <optional>
#include <string>

#include "JQIMBaseViewController.h"
#include "JQIMConverseView.h"
#include "JQIMManagerDelegate.h"
#include "dispatch/Queue.h"
#include "foundation/Value.h"

class JQIMConverseViewController : public JQIMBaseViewController,
                                   public JQIMManagerDelegate,
                                   public JQIMConverseViewDelegate {
 public:
  JQIMConverseViewController();
  ~JQIMConverseViewController() override;
  std::string className() const override { return "JQIMConverseViewController"; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Stores it; a non-empty one runs its push action.
  void setViewDataInfo(std::optional<ns::Dictionary> info) override;
  void doNotisAction(const ns::Dictionary& action);

  // Posts "JQIMSDK_BACK_ACTION": the page router pops the messaging root.
  void back();
  // The stored conversations.
  void showData();
  void toChat(JQIMUserRef user, const JQIMConverseRef& row) override;
  void toGroup(const JQIMRoomRef& room) override;
  void toLogin();
  // The contacts ("通讯录"): requests and notices, chat rooms, service accounts, groups and
  // the friends.
  void goContacts();

  const std::shared_ptr<JQIMConverseView>& converseView() const { return converseView_; }
  // The serial queue the rows are prepared on ("JQIMConverseViewQueue"); none before the view.
  const gcd::QueuePtr& updateQueue() const { return queue_; }
  // The rows shown now (the price-alert row included).
  const JQIMConverseList& rows() const;

  // ---- the engine's reports ----
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveServerStatus(const JQIMStatusRef& status) override;
  void didReceiveConverse(const JQIMConverseList& rows) override;
  void didReceiveBeBanFromGroup(const JQIMRoomRef& room) override;
  void didReceiveGroupDestroy(const JQIMRoomRef& room) override;
  void didReceiveGroupList(const JQIMRoomList& groups) override;

  // A push action's page: only http and https addresses open.
  static bool isOpenableURL(const std::string& url);

 private:
  void doNotisNavAction(const ns::Dictionary& action);
  void goFriendSet();
  void pushScreen(const ui::ViewControllerPtr& vc);
  void showAlert(const std::string& text);
  std::shared_ptr<JQIMConverseView> converseView_;
  // The status head's connection state and retries.
  std::shared_ptr<class JQIMConnectionHead> connectionHead_;
  gcd::QueuePtr queue_;
};
