#pragma once
// A service account's information screen (JQIMOfficalInfoView). For a followed account the
// bar's "●●●" opens a sheet with "清空内容" (the chat's stored messages deleted) and
// "不再关注", which asks once more and then unfollows (1003008) and returns to the root of
// the stack. The switch "接收消息" is sent to the server (1003010) behind "正在设置..." and,
// when refused, goes back to the stored flag; "消息置顶" is stored at once. "进入公众号"
// returns to the chat that opened the screen (flag) or pushes a chat. The stored record is
// read again on every appearance. Made by name ("JQIMOfficalInfoViewController", with
// "setUser:" and "setFlag:"). Main thread.
//
//   auto info = std::make_shared<JQIMOfficalInfoViewController>();
//   info->setUser(account);
//   info->setFlag(true);             // opened from the chat with the account
//   nav->pushViewController(info, true);
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMOfficalInfoView.h"
#include "JQIMUserDB.h"
#include "kvxRouterEvent.h"
#include "ui/Alert.h"
#include "ui/ViewController.h"

class JQIMOfficalInfoViewController : public ui::ViewController, public kvxRouterEventResponder {
 public:
  JQIMOfficalInfoViewController();
  std::string className() const override { return "JQIMOfficalInfoViewController"; }

  void setUser(const JQIMUserRef& user);
  const JQIMUserRef& user() const { return user_; }
  void setFlag(bool flag) { flag_ = flag; }
  bool flag() const { return flag_; }
  const std::shared_ptr<JQIMOfficalInfoView>& officalInfoView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // The "●●●" sheet; tag 1, and tag 2 for the confirmation of "不再关注".
  void officalSetting();
  void actionSheetClickedButtonAtIndex(int64_t tag, int64_t index);
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

 private:
  void addSettingButton();
  void presentSheet(int64_t tag);
  void unfollow();
  JQIMUserRef user_;
  bool flag_ = false;
  std::shared_ptr<JQIMOfficalInfoView> officalInfoView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
