#pragma once
// "群组": the user's groups with the entries to create a group and to find public ones.
// Each appearance shows the stored groups at once and asks the server for its list; the
// server's answer, a ban from a group or a group dissolved (which fetch the list again)
// arrive as engine reports. The screen stays registered as a listener, once, while it lives.
// Rows open the creation, the public search and the group chat. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMGroupListController>(), true);
#include <memory>
#include <string>

#include "JQIMGroupListView.h"
#include "JQIMManagerDelegate.h"
#include "chat/JQIMRouterEvent.h"
#include "ui/ViewController.h"

class JQIMGroupListController : public ui::ViewController,
                                public JQIMManagerDelegate,
                                public JQIMRouterEventResponder {
 public:
  JQIMGroupListController();
  ~JQIMGroupListController() override;
  std::string className() const override { return "JQIMGroupListController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const std::shared_ptr<JQIMGroupListView>& groupListView();
  const JQIMRoomList& groupsArray() const { return groupsArray_; }

  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveGroupList(const JQIMRoomList& groups) override;
  void didReceiveBeBanFromGroup(const JQIMRoomRef& room) override;
  void didReceiveGroupDestroy(const JQIMRoomRef& room) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

 private:
  void push(const ui::ViewControllerPtr& vc);
  std::shared_ptr<JQIMGroupListView> groupListView_;
  JQIMRoomList groupsArray_;
};
