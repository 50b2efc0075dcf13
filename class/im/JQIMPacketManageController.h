#pragma once
// "分组管理": add, delete, reorder and rename friend groups. Adding and deleting go to the
// server at once (the view); renames are collected per group and, with the new order when
// the rows were moved (1003038 "ids"), sent when the user taps "完成". Each refusal shows
// the server's text; the screen closes after the last reply (at once when nothing is
// pending). A blank new name renames nothing. Main thread; replies arrive there.
//
//   auto manage = std::make_shared<JQIMPacketManageController>();
//   manage->setFriendGroups(groups);
//   presentViewController(std::make_shared<ui::NavigationController>(manage), true);
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JQIMPacketManageView.h"
#include "JQIMRecords.h"
#include "chat/JQIMRouterEvent.h"
#include "ui/ViewController.h"

class JQIMRequestService;

class JQIMPacketManageController : public ui::ViewController, public JQIMRouterEventResponder {
 public:
  JQIMPacketManageController();
  ~JQIMPacketManageController() override;
  std::string className() const override { return "JQIMPacketManageController"; }

  void loadView() override;
  void viewDidLoad() override;
  // The screen's views raise nothing that goes further.
  bool routerEventWithName(const std::string&, const ns::Value&) override { return true; }

  const std::vector<std::shared_ptr<JQIMUserGroup>>& friendGroups() const { return friendGroups_; }
  void setFriendGroups(std::vector<std::shared_ptr<JQIMUserGroup>> groups) { friendGroups_ = std::move(groups); }
  std::shared_ptr<JQIMPacketManageView> packetManageView() const { return packetManageView_.lock(); }
  // Pending renames: group id to the new name.
  const std::map<std::string, std::string>& userGroupDic() const { return userGroupDic_; }
  // Replies still awaited after "完成".
  int pendingReplies() const { return pending_; }

  void managedFinish();
  void goBack();

 private:
  void replied(const std::string& errorInfo, bool failed);
  std::vector<std::shared_ptr<JQIMUserGroup>> friendGroups_;
  std::weak_ptr<JQIMPacketManageView> packetManageView_;
  std::map<std::string, std::string> userGroupDic_;
  std::string originalOrder_;
  bool moved_ = false;
  int pending_ = 0;
  std::shared_ptr<JQIMRequestService> requests_;
};
