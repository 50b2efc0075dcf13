#pragma once
// "通讯录", the flat contacts screen: the friend list (entry rows, friends by letter, search)
// with a "+" that opens the friend-adding screen. It loads the stored friends each time it
// appears and follows the engine while it lives: a new friend list reloads the sections, a
// notice or a friend request only redraws (the red dot of "申请与通知"). With the server
// fetch on, a server that has not answered within kJQIMServerAnswerWait seconds (dispatch
// clock), or cannot be reached, or a login not done by then, leaves the stored friends shown
// under kJQIMContactsOfflineNotice; a fetch the transport failed is tried again after the
// same wait while the list shows, and the server's list takes the line away. Screens it
// opens come by name and are pushed with the bottom bar hidden. Main thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAnswerWait.h"
#include "JQIMFriendView.h"
#include "JQIMFriendViewDelegate.h"
#include "JQIMManagerDelegate.h"
#include "ui/ViewController.h"

inline constexpr const char* kJQIMContactsOfflineNotice = "服务器连接异常，显示的是已保存的联系人";

class JQFriendListViewController : public ui::ViewController,
                                   public JQIMManagerDelegate,
                                   public JQIMFriendViewDelegate {
 public:
  JQFriendListViewController();
  ~JQFriendListViewController() override;
  std::string className() const override { return "JQFriendListViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const std::shared_ptr<JQIMFriendView>& friendView() const { return friendView_; }
  // Also asks the server for the friends each time it appears (then shows them stored), for an
  // app whose friends live on the HTTP service and that has no contacts tab fetching them.
  // Made by name, set with "setFetchesFriendsFromServer:".
  void setFetchesFriendsFromServer(bool f) { fetchesFriends_ = f; }
  std::vector<JQIMUserRef>& dataSource() { return dataSource_; }
  // The line over the list ("" when none).
  std::string notice() const;
  // A server fetch of this screen is out.
  bool isFetching() const { return fetching_; }

  // ---- the engine ----
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveFriendList(const JQIMUserList& users) override;
  // A notice redraws; with the server fetch on, the notice that a request was accepted
  // (type 2) also fetches the friends again.
  void didReceiveNotification(const JQIMNotifyRef& notice) override;
  static constexpr int64_t kAcceptedNotice = 2;
  using JQIMManagerDelegate::didReceiveFriendRequest;
  void didReceiveFriendRequest(const std::string&, const std::optional<std::string>&) override;
  // The server changed the friends (a request the user accepted went through, say): shown
  // again, fetched first with the server fetch on.
  void didReceiveFriendListChange() override;
  // A presence came, or the connection went and with it every presence: the stored friends
  // are shown again with theirs.
  void didReceiveFriendGroupList(const JQIMUserGroupList& groups) override;
  // The login ended: with the server fetch on, a list that appeared before it (the servers
  // still starting) fetches the friends it could not ask for then.
  using JQIMManagerDelegate::didReceiveServerStatus;
  void didReceiveServerStatus(int64_t statusCode) override;

  // ---- the friend view ----
  void toChat(const JQIMUserRef& user) override;
  void toGroup() override;
  void toRequest() override;
  void toOfficialAccounts() override;
  void toRoom() override;
  std::optional<JQIMUserList> textDidChange(const std::string& text) override;

 private:
  // The stored friends shown, then (with the server fetch on) the server's stored and shown.
  void refresh();
  void showStored();
  void fetchFromServer();
  // The server's answer to a fetch: the line set or taken away, and a fetch the transport
  // failed tried again.
  void fetched(int64_t errorNo);
  void setNotice(const std::string& text);
  void jumpmTo(const ui::ViewControllerPtr& vc);
  void open(const char* className);
  std::shared_ptr<JQIMFriendView> friendView_;
  std::vector<JQIMUserRef> dataSource_;
  bool listening_ = false;
  bool fetchesFriends_ = false;
  bool presenceReload_ = false;  // a showing of the stored friends queued for presences
  // The server fetch out, and whether a refresh asked meanwhile wants another (main thread).
  bool fetching_ = false;
  bool fetchAgain_ = false;
  uint64_t fetchRound_ = 0;
  std::chrono::steady_clock::time_point fetchSent_;
  JQIMAnswerWait answerWait_;
  std::shared_ptr<ui::Label> noticeLabel_;
};
