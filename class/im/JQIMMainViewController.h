#pragma once
// The stand-alone main screen of the messaging client (the "service" app type): three tabs
// (消息: the conversation list; 联系人: the contacts; 设置: the account settings), the
// automatic login with the saved credentials when it loads and the engine is not
// connected, an alert for a connection failure with a retry, and a local notification for
// each incoming message while it is listening. The saved password comes from the keychain
// (JQIMSecretStore, through JQIMSDKHelper) and is never logged.
#include <memory>
#include <string>

#include "JQIMManagerDelegate.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class JQIMAccountTableViewController;
class JQIMConverseViewController;
class JQIMPacketListController;

class JQIMMainViewController : public ui::ViewController, public JQIMManagerDelegate {
 public:
  JQIMMainViewController();
  ~JQIMMainViewController() override;
  std::string className() const override { return "JQIMMainViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  const std::shared_ptr<ui::TabBarController>& tabBarCtl() const { return tabBarCtl_; }
  const std::shared_ptr<JQIMConverseViewController>& converse() const { return converse_; }
  const std::shared_ptr<JQIMPacketListController>& friendgroup() const { return friendgroup_; }
  const std::shared_ptr<JQIMAccountTableViewController>& set() const { return set_; }
  // The status alert on screen, or none.
  const std::shared_ptr<ui::AlertController>& alert() const { return alert_; }

  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveServerStatus(const JQIMStatusRef& status) override;
  void didReceiveMessage(const JQIMMessageRef& msg) override;
  // The preview of a message in a local notification.
  static std::string previewText(const JQIMMessage& msg);

 private:
  void setupSubviews();
  void alertButton(size_t index);
  void showLoading(const std::string& text);
  std::shared_ptr<ui::TabBarController> tabBarCtl_;
  std::shared_ptr<JQIMConverseViewController> converse_;
  std::shared_ptr<JQIMPacketListController> friendgroup_;
  std::shared_ptr<JQIMAccountTableViewController> set_;
  std::shared_ptr<ui::NavigationController> converseNav_, friendgroupNav_, setNav_;
  std::shared_ptr<ui::AlertController> alert_;
  std::shared_ptr<ui::Label> loading_;
  bool listening_ = false;
};
