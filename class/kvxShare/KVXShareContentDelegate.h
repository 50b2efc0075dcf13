#pragma once
// A shared share delegate that shares fixed content about the app (its display name and
// home page, both settings) instead of a caller's share info, with the panel's answers to
// the kits. No screen makes it: a caller that wants it takes `shareDelegate()` and hands it
// to the kits as their delegate. Main queue only.
#include <memory>
#include <string>

#include "kvxShareAnswers.h"
#include "ui/ViewController.h"

class KVXShareContentDelegate : public ui::ViewController, public kvxShareAnswers {
 public:
  std::string className() const override { return "KVXShareContentDelegate"; }
  // The shared instance, made on first use with the QQ authorisation object.
  static std::shared_ptr<KVXShareContentDelegate> shareDelegate();
  static void resetForTests();

  // Settings "kvxShareAppName" (default the main title), "kvxShareHomePage" (default the
  // default share address) and "kvxQQAppID".
  static std::string displayName();
  static std::string homePage();
  static std::string qqAppId();

  bool sendWeixinAppContentwithScene(int32_t scene) override;
  bool sendQQNewsMessage() override;
  bool share2QQZone() override;
  bool share2Weibo() override;
  bool share2TCWeiboPic() override { return true; }
  void sendQQZoneTopic() override;
  void share2TCWeiboPicContent() override;
  void respAppContent() override;
  kits::WBMessageObject weiboMessageToShare() const;
  // The content of a post to the (absent) Tencent Weibo interface.
  ns::Dictionary tcWeiboPostParams() const;

 protected:
  std::shared_ptr<kits::TencentOAuth> tencentOAuth() const override { return tencentOAuth_; }
  std::weak_ptr<ui::AlertViewDelegate> alertDelegate() override;

 private:
  kits::WXMediaMessage appMessage(const char* iconName) const;
  kits::QQApiNewsObject newsObject() const;
  std::shared_ptr<kits::TencentOAuth> tencentOAuth_;
};
