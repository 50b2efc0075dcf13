#pragma once
// The friends a group member can invite: the people list (by initial, no entry rows) with a
// grey check mark on friends already in the group, who do not react, and a red one on the
// friends ticked, in the order ticked. Every tap on a friend reports the ticked friends to
// the block. An empty list says "暂无可邀请的好友". Main thread.
//
//   auto list = JQIMGroupInviteFriendView::initWithFrame(view()->bounds(), owner);
//   list->setGroupInviteFriendsBlock([](const JQIMUserList& ticked) { ... });
//   list->reloadData(friends);              // isMember set on those in the group
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JQIMFriendBaseListView.h"

class JQIMGroupInviteFriendView : public JQIMFriendBaseListView {
 public:
  using InviteFriendBlock = std::function<void(const JQIMUserList&)>;
  static std::shared_ptr<JQIMGroupInviteFriendView> initWithFrame(
      const cg::Rect& frame, const std::shared_ptr<JQIMFriendSearchDelegate>& delegate);
  using JQIMFriendBaseListView::JQIMFriendBaseListView;
  std::string className() const override { return "JQIMGroupInviteFriendView"; }

  void setGroupInviteFriendsBlock(InviteFriendBlock block) { inviteFriendBlock_ = std::move(block); }
  const JQIMUserList& selectedArray() const { return selectedArray_; }
  static const cg::Color& memberTint();
  static const cg::Color& tickTint();

  void reloadData(const std::optional<JQIMUserList>& users) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  bool isTicked(const JQIMUser& user) const;
  InviteFriendBlock inviteFriendBlock_;
  JQIMUserList selectedArray_;
};
