#pragma once
// The messaging login screen, the root of the messaging root screen's login branch (shown
// after a logout). It waits for the engine's login: status 0 raises "JQIMLoginSucEvent",
// which climbs to the root screen and shows the conversation list; "登录" binds the push
// platform's guest account, which logs the engine in. "JQIMLoginOutEvent" pops it; every
// other event goes on up the chain. An engine listener only while it is shown. Main thread.
#include <memory>
#include <string>

#include "JQIMBaseViewController.h"
#include "JQIMManagerDelegate.h"
#include "JQIMRouterEvent.h"
#include "ui/Controls.h"

class JQIMLoginViewController : public JQIMBaseViewController,
                                public JQIMManagerDelegate,
                                public JQIMRouterEventResponder {
 public:
  std::string className() const override { return "JQIMLoginViewController"; }
  ~JQIMLoginViewController() override;

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // The login button's action: the guest binding.
  void loginOrRegister();

  bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveServerStatus; }
  void didReceiveServerStatus(const JQIMStatusRef& status) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

  const std::shared_ptr<ui::Button>& loginButton() const { return loginButton_; }

 private:
  std::shared_ptr<ui::Label> tip_;
  std::shared_ptr<ui::Button> loginButton_;
};
