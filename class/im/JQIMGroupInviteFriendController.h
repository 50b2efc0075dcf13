#pragma once
// "邀请好友": the user's stored friends, those already in the group marked and inert, the
// others ticked and unticked; "确定" (enabled only while one is ticked) sends one mediated
// invitation per ticked friend through the group's room and, once the engine answers, goes
// back with "邀请已发送，成员同意后可直接入群" shown once. A failure (the stream gone before
// the invitations went out) shows its text and keeps the ticks. Opened by the group
// information screen with the members' user ids and the group. Main thread.
//
//   auto invite = std::make_shared<JQIMGroupInviteFriendController>();
//   invite->setGroupMembers({"alice", "bob"});
//   invite->setRoom(group);
//   nav->pushViewController(invite, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMFriendViewDelegate.h"
#include "JQIMGroupInviteFriendView.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMRoomDB.h"
#include "ui/ViewController.h"

class JQIMGroupInviteFriendController : public ui::ViewController, public JQIMFriendSearchDelegate {
 public:
  JQIMGroupInviteFriendController() {
    edgesForExtendedLayout = ui::RectEdgeNone;
    navigationItem()->title = "邀请好友";
  }
  std::string className() const override { return "JQIMGroupInviteFriendController"; }
  void loadView() override;
  void viewDidLoad() override;

  const std::vector<std::string>& groupMembers() const { return groupMembers_; }
  // Stores the ids and reads the stored friends; the list shows them when they come.
  void setGroupMembers(std::vector<std::string> members);
  const JQIMRoomRef& room() const { return room_; }
  void setRoom(JQIMRoomRef room) { room_ = std::move(room); }
  const std::shared_ptr<JQIMGroupInviteFriendView>& inviteFriendView();
  const JQIMUserList& selectedArray() const { return selectedArray_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  const ui::BarButtonItemPtr& confirmItem() const { return confirmItem_; }
  void inviteMembers();

 private:
  std::vector<std::string> groupMembers_;
  JQIMRoomRef room_;
  std::shared_ptr<JQIMGroupInviteFriendView> inviteFriendView_;
  JQIMUserList selectedArray_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  ui::BarButtonItemPtr confirmItem_;
  // The answer of the last "确定" has come (one tip, one going back per press).
  bool inviting_ = false;
};
