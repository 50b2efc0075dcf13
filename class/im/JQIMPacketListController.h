#pragma once
// "好友", the contacts tab of the messaging main screen: the user's friends by friend group.
// It shows the stored groups at once, then asks the server (1003026; the engine stores
// them) on every appearance, with its own loading layer only until the first success for
// the login user ("<user>JQIMPacketListExist"). Each group's online members come first;
// the engine's group reports (on presence changes) rebuild the list while it is visible.
// Which groups are open is kept per login user ("<user>JQIMPacketStatus") and written when
// the screen goes. A tapped friend opens the chat; "分组管理" presents the management of
// the list's groups. Main thread; the engine calls back there.
#include <memory>
#include <string>
#include <vector>

#include "chat/JQIMLayerUtils.h"
#include "JQIMManagerDelegate.h"
#include "JQIMPacketListView.h"
#include "chat/JQIMRouterEvent.h"
#include "ui/ViewController.h"

class JQIMPacketListController : public ui::ViewController,
                                 public JQIMManagerDelegate,
                                 public JQIMRouterEventResponder {
 public:
  JQIMPacketListController();
  ~JQIMPacketListController() override;
  std::string className() const override { return "JQIMPacketListController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveFriendGroupList; }
  void didReceiveFriendGroupList(const JQIMUserGroupList& groups) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;
  // Pushes the login user's own profile (the right bar item "我的").
  void personInformation();

  // The online users first, each part in its order: the same vector, emptied and refilled.
  static std::vector<std::shared_ptr<JQIMUser>>& sortoutOnlineUsers(std::vector<std::shared_ptr<JQIMUser>>& users);
  JQIMPacketGroupEntryRef datasourceWithUserGroup(const std::shared_ptr<JQIMUserGroup>& group);

  const std::shared_ptr<JQIMPacketListView>& packetListView() const { return packetListView_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  const JQIMPacketStatusMap& statusDic();
  const std::vector<JQIMPacketGroupEntryRef>& dataSource() const { return dataSource_; }

  // The user-defaults keys of the login user.
  static std::string statusKey();
  static std::string existKey();

 private:
  void showGroups(const JQIMUserGroupList& groups);
  void saveStatus();
  std::shared_ptr<JQIMPacketListView> packetListView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  JQIMPacketStatusMap statusDic_;
  std::vector<JQIMPacketGroupEntryRef> dataSource_;
  bool loadingShown_ = false;
  bool fetched_ = false;
};
