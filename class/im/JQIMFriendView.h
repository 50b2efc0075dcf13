#pragma once
// The friend list of the contacts screen "通讯录": four entry rows (requests and notices
// with a red dot while notices are pending, chat rooms, service accounts, groups), then the
// login user's friends by initial letter, each titled "name(online state)(source)". A tap
// opens the chat (never with oneself: "不能和自己聊天"); a swipe offers "备注", which
// saves a remark for the friend (1003029) and tells the chat screens; a long press offers
// "删除用户", which removes the friend from the roster (never oneself: "不能删除自己").
// The foot reads "%ld位联系人", or "暂无联系人" for an empty list. Main thread.
//
//   auto view = JQIMFriendView::initWithFrame(frame, owner);   // owner: JQIMFriendViewDelegate
//   view->reloadData(friends);        // sections built on "friendQueue"
//   view->reloadData(std::nullopt);   // entry rows and red dot redrawn, nothing else
#include <memory>
#include <optional>
#include <string>

#include "JQIMFriendBaseListView.h"
#include "JQIMFriendViewDelegate.h"
#include "ui/Alert.h"
#include "ui/Gesture.h"

class JQIMFriendView : public JQIMFriendBaseListView {
 public:
  static std::shared_ptr<JQIMFriendView> initWithFrame(const cg::Rect& frame,
                                                       const std::shared_ptr<JQIMFriendViewDelegate>& delegate);
  using JQIMFriendBaseListView::JQIMFriendBaseListView;
  std::string className() const override { return "JQIMFriendView"; }

  void reloadData(const std::optional<JQIMUserList>& users) override;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { return ip.section >= 1; }
  std::vector<ui::TableViewRowActionPtr> editActionsForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle, const ui::IndexPath&) override;
  bool implementsCommitEditingStyle() const override { return true; }
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  void didDismissWithButtonIndex(ui::ActionSheet& sheet, int64_t index) override;

  void longPress(ui::GestureRecognizer& press);
  // The remark alert of the last swipe, and the delete sheet of the last long press.
  const std::shared_ptr<ui::AlertController>& remarkAlert() const { return remarkAlert_; }
  const std::shared_ptr<ui::ActionSheet>& deleteSheet() const { return deleteSheet_; }

 private:
  std::shared_ptr<JQIMFriendViewDelegate> owner() const;
  void showRemarkAlert();
  void saveRemark(const JQIMUserRef& user, const std::string& remark);
  std::shared_ptr<ui::AlertController> remarkAlert_;
  std::shared_ptr<ui::ActionSheet> deleteSheet_;
  std::string pendingTip_;
};
