#pragma once
// The trade login screen: hosts the login form under a title by login type ("交易登录",
// "融资融券登录", "个股期权登录"), gives it the login type and the router message to replay,
// refreshes its saved accounts on every appearance and passes tool-bar taps to it. The
// router's trade-login gate makes it by name (message number 10401). Main queue only.
//
//   auto login = kvxCreateObjectAs<ui::ViewController>("kvxUITradeLogindViewController");
//   kvxperformSelector(login, "setNLoginType:", 1);
//   nav->pushViewController(login, true);
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"

class kvxTradeLoginView;

class kvxUITradeLogindViewController : public KVXUIBaseViewController, public kvxBaseTradeViewDelegate {
 public:
  ~kvxUITradeLogindViewController() override;
  std::string className() const override { return "kvxUITradeLogindViewController"; }

  // The title of a login type.
  static std::string TitleOfLoginType(int64_t loginType);

  void setNLoginType(int64_t t) { nLoginType = t; }
  void setMsgID(int64_t msg, ns::Value info, ns::Value lParam);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnMenuOK();

  int64_t nLoginType = 0;
  std::shared_ptr<kvxTradeLoginView> pLoginView;

 private:
  int64_t msg_ = -1;
  ns::Value info_, lParam_;
};

// Registers the screen and the operations the router tells it by name.
void kvxRegisterTradeLoginScreens();
