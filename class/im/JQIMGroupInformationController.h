#pragma once
// A group's information screen, opened from the group's chat: the member grid and the
// information table (JQIMGroupDetailView), loaded from the group service (1003019; drawn
// from the engine's kept answer first when it has one, then again from the server's), and
// the ways into the group's sub-screens, all by the named events its views raise: the name
// and description editors, settings, management, member removal, the full member list, the
// invitations (opened by name) and a one-to-one chat with a member (the owner only, never
// with oneself). "●●●" offers quitting, or dissolving for the owner, after a confirmation;
// both act on this screen's group. Removed from a group or a group dissolved: back to the
// root. The members are asked for again when the server relays that a person the user
// invited accepted (into this group): one request at a time, as the service drops a request
// identical to one still out. What is stored of the group shows at once; a server that does
// not answer within kJQIMGroupAnswerWait seconds (dispatch clock), or cannot be reached, leaves it
// shown under a line that says so (kJQIMGroupOfflineNotice). Events it does not know go on
// up the chain. Main thread.
//
//   auto info = std::make_shared<JQIMGroupInformationController>();
//   info->setRoom(room);
//   info->setGroupNameModifySuccessBlock([chat](const std::string& name) { chat->setTitle(name); });
//   nav->pushViewController(info, true);
#include <functional>
#include <memory>
#include <string>

#include "JQIMAnswerWait.h"
#include "JQIMGroupDetailView.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManagerDelegate.h"
#include "JQIMRecords.h"
#include "JQIMXmppRequestHelper.h"
#include "chat/JQIMRouterEvent.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/ViewController.h"

inline constexpr const char* kJQIMGroupOfflineNotice = "服务器连接异常，显示的是已保存的群信息";
// Seconds the group service has to answer before the page says it does not: every messaging
// server's.
inline constexpr double kJQIMGroupAnswerWait = kJQIMServerAnswerWait;

// The member chat rule of the group screens: nobody chats with himself ("不能和自己聊天"),
// only the owner opens a one-to-one chat from a group ("您不是群主"); the chat gets the
// stored user, else one made of the member record. Pushed onto the navigation controller.
void JQIMGroupMemberToChat(ui::NavigationController* nav, const JQIMRoom& room, const ns::Value& member);

class JQIMGroupInformationController : public ui::ViewController,
                                       public JQIMManagerDelegate,
                                       public JQIMRouterEventResponder,
                                       public ui::ActionSheetDelegate,
                                       public ui::AlertViewDelegate {
 public:
  using NameBlock = std::function<void(const std::string& name)>;
  ~JQIMGroupInformationController() override;
  std::string className() const override { return "JQIMGroupInformationController"; }

  const std::shared_ptr<JQIMRoom>& room() const { return room_; }
  void setRoom(std::shared_ptr<JQIMRoom> room) { room_ = std::move(room); }
  void setGroupNameModifySuccessBlock(NameBlock block) { nameBlock_ = std::move(block); }
  const std::shared_ptr<JQIMGroupDetailView>& groupDetailView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  const ui::ActionSheetPtr& actionSheet() const { return sheet_; }
  const ui::AlertViewPtr& alert() const { return alert_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void requestGroupDetailData();
  void showActionSheet();
  void modifyGroupName();
  void pushGroupModifyVc();
  void inviteFriend();
  void deleteGroupMembers(const ns::Value& group);
  void clickMemberToChat(const ns::Value& member);

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveNotification(const JQIMNotifyRef& notify) override;
  void didReceiveBeBanFromGroup(const std::shared_ptr<JQIMRoom>& room) override;
  void didReceiveGroupDestroy(const std::shared_ptr<JQIMRoom>& room) override;
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

  // A detail request of this screen is out.
  bool isAsking() const { return asking_; }

 private:
  void push(const ui::ViewControllerPtr& vc);
  void backToRoot();
  // An answer of the detail request drawn (a failure said as a tip; one of the transport, or
  // after the wait, over what is stored).
  void showGroupDetail(const JQIMResultVoRef& r);
  // What the store keeps of this group (else the group as given), under the notice (none:
  // no notice).
  void showStored(const std::string& notice);
  // The wait of the request out (late: it waited kJQIMGroupAnswerWait unanswered).
  JQIMAnswerWait answerWait_;
  // The notification the server's relay of an accepted invitation makes.
  static constexpr int64_t kInvitationAcceptedNotice = 7;
  std::shared_ptr<JQIMRoom> room_;
  // A request of this screen is out (since askedAt_, monotonic seconds) and another is to go
  // once it is answered.
  bool asking_ = false, askAgain_ = false;
  double askedAt_ = 0;
  NameBlock nameBlock_;
  std::shared_ptr<JQIMGroupDetailView> groupDetailView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  ui::ActionSheetPtr sheet_;
  ui::AlertViewPtr alert_;
  int64_t tag_ = 0;
};
