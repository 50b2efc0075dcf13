#pragma once
// The messaging login screen, the root of the messaging root screen's login branch (shown
// after a logout). "登录" with an account registers the installation for that customer
// (1102898) and binds it; with the account empty it binds the push platform's guest. The
// binding logs the engine in: status 0 raises "JQIMLoginSucEvent", which climbs to the
// root screen. "消息中心" opens the message centre without a login. "JQIMLoginOutEvent"
// pops it; every other event goes on up the chain. An engine listener only while it is
// shown. Main thread.
#include <memory>
#include <string>

#include "JQIMBaseViewController.h"
#include "JQIMLoginView.h"
#include "JQIMManagerDelegate.h"
#include "chat/JQIMRouterEvent.h"
#include "ui/Controls.h"

class JQIMLoginViewController : public JQIMBaseViewController,
                                public JQIMManagerDelegate,
                                public JQIMRouterEventResponder {
 public:
  JQIMLoginViewController();
  std::string className() const override { return "JQIMLoginViewController"; }
  ~JQIMLoginViewController() override;

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Fills the account field from the last login and wires both buttons.
  void bindEvent();
  // The one action of both buttons, told apart by their tags (1 the message centre, 0 login).
  void loginOrRegister(const ui::Button& sender);

  bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveServerStatus; }
  void didReceiveServerStatus(const JQIMStatusRef& status) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

  const std::shared_ptr<JQIMLoginView>& loginView() const { return loginView_; }
  const std::shared_ptr<ui::Button>& loginButton() const { return loginView_->loginButton(); }

 private:
  std::shared_ptr<JQIMLoginView> loginView_;
};
