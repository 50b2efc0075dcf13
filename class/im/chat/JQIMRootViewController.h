#pragma once
// The entry screen of the messaging client inside the brokerage app: the application
// delegate keeps one, the page router pushes it (5813). It holds the login branch (the
// messaging login screen, when the app has one) and the main branch (the conversation
// list), each in a navigation controller of its own, shows exactly one of them, and comes
// on screen with the main branch. It hides the holding navigation bar while it is shown.
// "JQIMLoginOutEvent" (the engine logs out, then the login branch; a failure says "退出失败") and "JQIMLoginSucEvent"
// (the main branch) end here, as does every other named event.
#include <memory>
#include <optional>
#include <string>

#include "JQIMBaseViewController.h"
#include "JQIMRouterEvent.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

class JQIMConverseViewController;

class JQIMRootViewController : public JQIMBaseViewController, public JQIMRouterEventResponder {
 public:
  JQIMRootViewController();
  ~JQIMRootViewController() override;
  std::string className() const override { return "JQIMRootViewController"; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotate() const override { return false; }

  // The view data (a push action) is handed on to the conversation list.
  void setViewDataInfo(std::optional<ns::Dictionary> info) override;

  // Shows the target branch at once; nothing when it is none or already shown.
  void switchToCtl(const ui::ViewControllerPtr& target);
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

  const std::shared_ptr<JQIMConverseViewController>& main() const { return main_; }
  const ui::ViewControllerPtr& login() const { return login_; }
  const std::shared_ptr<ui::NavigationController>& mainNav() const { return mainNav_; }
  const std::shared_ptr<ui::NavigationController>& loginNav() const { return loginNav_; }
  const ui::ViewControllerPtr& currentCtl() const { return currentCtl_; }

 private:
  void goH5(const ns::Dictionary& userInfo);
  std::shared_ptr<JQIMConverseViewController> main_;
  ui::ViewControllerPtr login_;
  std::shared_ptr<ui::NavigationController> mainNav_, loginNav_;
  ui::ViewControllerPtr currentCtl_;
  bool holderBarWasHidden_ = false;
};
