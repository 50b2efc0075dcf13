/*
 * Runs the screen for managing friend groups and holds back renames and a new order until the user
 * finishes. The manage view reports edits through onRename and onMove, which fill userGroupDic_
 * and moved_. managedFinish turns these into requests and counts them in pending_, and replied
 * counts them down and leaves the screen at zero.
 */
#include "JQIMPacketManageController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMRequestService.h"
#include "JQViewTheme.h"

JQIMPacketManageController::JQIMPacketManageController() { navigationItem()->title = "分组管理"; }
JQIMPacketManageController::~JQIMPacketManageController() = default;

void JQIMPacketManageController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  std::weak_ptr<JQIMPacketManageController> weak =
      std::dynamic_pointer_cast<JQIMPacketManageController>(sharedSelf());
  navigationItem()->setRightBarButtonItem(JQIMBarItem("完成", [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->managedFinish();
  }));
}

void JQIMPacketManageController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  addCssClass(view(), ".IMBground");
  if (auto* nav = navigationController()) JQIMSetNavStyle(*nav);
  auto manageView = std::make_shared<JQIMPacketManageView>(view()->bounds());
  manageView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  view()->addSubview(manageView);
  packetManageView_ = manageView;
  std::weak_ptr<JQIMPacketManageController> weak =
      std::dynamic_pointer_cast<JQIMPacketManageController>(sharedSelf());
  // Keyed by group id, so each further edit overwrites the last and one group yields at most one
  // rename.
  manageView->onRename = [weak](const std::string& id, const std::string& name) {
    if (auto self = weak.lock()) self->userGroupDic_[id] = name;
  };
  manageView->onMove = [weak] {
    if (auto self = weak.lock()) self->moved_ = true;
  };
  manageView->setFriendGroups(friendGroups_);
  // Must follow setFriendGroups, because the ids are read from the view's own list.
  originalOrder_ = manageView->groupIdsInOrder();
}

void JQIMPacketManageController::managedFinish() {
  // A second tap while replies are outstanding would send everything again.
  if (pending_ > 0) return;
  auto manageView = packetManageView();
  auto groups = JQIMManager::shareInstance()->friendGroups();
  // A name left blank, or as it was, is no rename.
  std::vector<std::pair<std::string, std::string>> renames;
  for (const auto& [id, name] : userGroupDic_) {
    if (name.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    bool same = false;
    if (manageView)
      for (const auto& g : manageView->friendGroups())
        if (g && g->groupId() == id) {
          same = g->groupName() == name;
          break;
        }
    if (!same) renames.emplace_back(id, name);
  }
  const std::string order = manageView ? manageView->groupIdsInOrder() : originalOrder_;
  // Both tests are needed. Adding a group alters the id text without a move, and moving a row away
  // and back sets moved_ but restores the text; neither sends an order.
  const bool sendOrder = moved_ && order != originalOrder_;
  if ((renames.empty() || !groups) && !sendOrder) {
    goBack();
    return;
  }
  std::weak_ptr<JQIMPacketManageController> weak =
      std::dynamic_pointer_cast<JQIMPacketManageController>(sharedSelf());
  if (groups) {
    for (const auto& [id, name] : renames) {
      // Raised before the request so that its reply finds itself counted.
      ++pending_;
      groups->renameUserPacket(id, name, [weak](const JQIMResultVoRef& r) {
        if (auto self = weak.lock()) self->replied(r ? r->errorInfo.value_or("") : std::string(), !r || r->errorNo != 0);
      });
    }
  }
  if (sendOrder) {
    ++pending_;
    if (!requests_) requests_ = std::make_shared<JQIMRequestService>();
    requests_->moveGroupWithGroupId(ns::Value(order), [weak](const JQIMResultVo& r) {
      if (auto self = weak.lock()) self->replied(r.errorInfo, r.errorNo != 0);
    });
  }
}

void JQIMPacketManageController::replied(const std::string& errorInfo, bool failed) {
  if (failed) JQIMLayerUtils::instance()->showTip(errorInfo);
  // Failed replies count down too, so two renames and an order close the screen on the third
  // reply, whatever the results.
  if (pending_ > 0 && --pending_ == 0) goBack();
}

void JQIMPacketManageController::goBack() {
  // Inside a navigation controller it is that controller which was presented, so it is the one to
  // ask and dismiss. A screen that was pushed is popped instead.
  ui::ViewController* shown = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
  if (shown->presentingViewController()) {
    shown->dismissViewControllerAnimated(true);
  } else if (auto* nav = navigationController()) {
    nav->popViewControllerAnimated(true);
  }
}
