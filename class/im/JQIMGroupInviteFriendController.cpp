/*
 * Loads the stored friends, marks those already in the group, and turns the ticks of the list view
 * into invitations sent through the room engine. setGroupMembers starts the query and hands its
 * flagged result to the list. A tap on a friend comes back through the block set in viewDidLoad,
 * which replaces selectedArray_ and switches the confirm button. inviteMembers sends that
 * selection; the answer either leaves the screen or shows the error with the ticks kept.
 */
#include "JQIMGroupInviteFriendController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMManager.h"
#include "XMPPStream.h"

void JQIMGroupInviteFriendController::loadView() {
  ui::ViewController::loadView();
  confirmItem_ =
      JQIMBarItem("确定", [this](ui::BarButtonItem&) { inviteMembers(); }, ui::BarButtonItemStyle::Bordered);
  confirmItem_->enabled = false;
  navigationItem()->setRightBarButtonItem(confirmItem_);
  view()->addSubview(inviteFriendView());
}

void JQIMGroupInviteFriendController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<JQIMGroupInviteFriendController> weak =
      std::dynamic_pointer_cast<JQIMGroupInviteFriendController>(sharedSelf());
  inviteFriendView()->setGroupInviteFriendsBlock([weak](const JQIMUserList& ticked) {
    auto self = weak.lock();
    if (!self) return;
    self->selectedArray_ = ticked;
    self->confirmItem_->enabled = !ticked.empty();
    // The new enabled state is passed on through changed, which may be unset.
    if (self->navigationItem()->changed) self->navigationItem()->changed();
  });
}

const std::shared_ptr<JQIMGroupInviteFriendView>& JQIMGroupInviteFriendController::inviteFriendView() {
  if (!inviteFriendView_) {
    inviteFriendView_ = JQIMGroupInviteFriendView::initWithFrame(
        view()->bounds(), std::dynamic_pointer_cast<JQIMGroupInviteFriendController>(sharedSelf()));
    inviteFriendView_->hideSearchBar();
  }
  return inviteFriendView_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMGroupInviteFriendController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMGroupInviteFriendController::setGroupMembers(std::vector<std::string> members) {
  groupMembers_ = std::move(members);
  std::weak_ptr<JQIMGroupInviteFriendController> weak =
      std::dynamic_pointer_cast<JQIMGroupInviteFriendController>(sharedSelf());
  JQIMManager::shareInstance()->userImpl()->asyncQueryHistoryFriend([weak](const JQIMUserList& friends) {
    // The rest runs on the main queue because it touches the list. The friends are copied into the
    // block, as the reference need not outlive this callback.
    gcd::asyncOrRunNow(gcd::mainQueue(), [weak, friends] {
      auto self = weak.lock();
      if (!self) return;
      for (const auto& f : friends) {
        if (!f) continue;
        // Written for members and non-members alike, so a flag left from another group is cleared.
        // With members {alice, bob}, bob gets true and carol false. This must come before
        // reloadData, since the cells read the flag.
        f->setIsMember(std::find(self->groupMembers_.begin(), self->groupMembers_.end(), f->userID()) !=
                       self->groupMembers_.end());
      }
      self->inviteFriendView()->reloadData(friends);
    });
  });
}

void JQIMGroupInviteFriendController::inviteMembers() {
  if (selectedArray_.empty()) return;
  auto im = JQIMManager::shareInstance();
  // Without the stream the invitations would never go out and no answer would come.
  const auto& stream = im->xmppStream();
  if (!stream || !stream->isConnected() || !stream->isAuthenticated()) {
    JQIMLayerUtils::instance()->showTip("IM服务器未连接");
    return;
  }
  std::weak_ptr<JQIMGroupInviteFriendController> weak =
      std::dynamic_pointer_cast<JQIMGroupInviteFriendController>(sharedSelf());
  // Set before the call, so an answer that comes before inviteUsers returns still counts. If three
  // ticks bring three answers, the first clears the flag and the other two are ignored.
  inviting_ = true;
  im->roomImpl()->inviteUsers(selectedArray_, room_, std::nullopt, [weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    // One answer per press: the engine may answer each invitation.
    if (!self || !r || !self->inviting_) return;
    self->inviting_ = false;
    if (r->errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r->errorInfo.value_or(""));
      return;
    }
    // The tip uses the shared instance, not layerUtils(), whose view goes away with this screen.
    if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
    JQIMLayerUtils::instance()->showTip("邀请已发送，成员同意后可直接入群");
  });
}
