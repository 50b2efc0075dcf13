#pragma once
// The mobile-number verification screen: hosts the verification form under the title
// "手机号码验证", logs in by itself when a number is stored (not for 8808 or a level-2
// login), and after success closes, merges the cloud watch list when the settings ask for
// it, replays the message the gate held back (not for a server path) and tells the gate's
// caller. The router's system-login gate and messages 5804, 10301 and 8808 make it by name.
// Main queue only.
//
//   auto vc = kvxMakeScreen("kvxUISysLoginViewController");
//   kvxTell(vc, "setMsgID:MsgInfo:LPARAM:", {ns::Value(12310), ns::Value(), ns::Value()});
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxUISysLoginView.h"

class kvxUISysLoginViewController : public KVXUIBaseViewController, public kvxUISysLoginViewDelegate {
 public:
  ~kvxUISysLoginViewController() override;
  std::string className() const override { return "kvxUISysLoginViewController"; }

  void setMsgID(int64_t msg, ns::Value info, ns::Value lParam);
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnReturnBack() override;
  void OnLoginSucc() override;
  void OnLoginFail() {}

  std::shared_ptr<kvxUISysLoginView> pLoginView;
  int64_t msgID = 0;
  ns::Value msgInfo, msgLParam;
  ns::Value delegate;
  bool bIsServer = false;
  bool nLevel2Login = false;
  std::string isNoFirstTime;
  bool isRegister = false;
};

// Registers the screen and the operations the router tells it by name.
void kvxRegisterSysLoginScreens();
