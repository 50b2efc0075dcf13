#pragma once
// "选择成员": the members of a group chat but the user (1003036, answered from the memory
// cache first, then by the server), to mention in the message being written. Picking one
// writes "<name> " after the typed "@" of the chat's input, the "@" and the name bound into
// one unit that one backspace deletes, puts the caret after the blank, goes back and tells
// the callback. "取消" goes back and writes nothing. Either way the chat's input has the
// keyboard again once the chat is back. Leaving cancels a pending request.
// Made by name ("JQIMRemindListViewCtrl", with "setGroup:", "setInput:" and "setCallBack:",
// the callback a block given the JQIMUser). Main thread.
//
//   auto picker = std::make_shared<JQIMRemindListViewCtrl>();
//   picker->setGroup(room);
//   picker->setInput(toolBar->input());     // the caret right after the "@"
//   picker->setCallBack([](const JQIMUserRef& u) { ... });
//   nav->pushViewController(picker, true);
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JQIMFriendViewDelegate.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMReminListView.h"
#include "JQIMRoomService.h"
#include "JQIMRecords.h"
#include "foundation/Value.h"
#include "ui/RichTextView.h"
#include "ui/ViewController.h"

class JQIMRemindListViewCtrl : public ui::ViewController, public JQIMFriendSearchDelegate {
 public:
  using CallBack = std::function<void(const JQIMUserRef&)>;
  JQIMRemindListViewCtrl();
  std::string className() const override { return "JQIMRemindListViewCtrl"; }

  void setGroup(JQIMRoomRef group) { group_ = std::move(group); }
  const JQIMRoomRef& group() const { return group_; }
  // Keeps the input weakly, with its selection as it is now (the caret after the "@").
  void setInput(const std::shared_ptr<ui::RichTextView>& input);
  std::shared_ptr<ui::RichTextView> input() const { return input_.lock(); }
  void setCallBack(CallBack cb) { callBack_ = std::move(cb); }
  const JQIMUserList& dataSource() const { return dataSource_; }
  const std::shared_ptr<JQIMReminListView>& remindListView() const { return remindListView_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  const std::shared_ptr<JQIMRoomService>& service() const { return service_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void loadGroupMembers();
  void cancel();

  std::optional<JQIMUserList> textDidChange(const std::string& text) override;
  void toChat(const JQIMUserRef& user) override;

 private:
  // The time the pop takes before the chat's input can take the keyboard again.
  static constexpr double kRefocusSeconds = 0.5;
  void refocusInput();
  JQIMRoomRef group_;
  std::weak_ptr<ui::RichTextView> input_;
  ns::Range opened_{0, 0};
  CallBack callBack_;
  JQIMUserList dataSource_;
  std::shared_ptr<JQIMReminListView> remindListView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<JQIMRoomService> service_;
};
