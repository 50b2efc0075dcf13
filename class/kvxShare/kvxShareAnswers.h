#pragma once
// What the share panel and the fixed-content share delegate answer the chat and social
// apps' kits: WeChat's requests and send results, QQ's send result codes and login events,
// and the (absent) Tencent Weibo interface's authorisation and request events. Every answer
// is a platform alert in fixed texts; two continue a share (the QQ-zone topic after a QQ
// login, the Tencent Weibo post after its authorisation), which the two classes do each in
// their own way. Main queue only. Diagnostic lines never carry a token, an open id, a key
// or a secret.
#include <cstdint>
#include <memory>
#include <string>

#include "ShareKit.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

// The operations of a share target, called by the panel's buttons. Each answers whether the
// receiver implements it.
class shareDelegate {
 public:
  virtual ~shareDelegate() = default;
  virtual bool share2Weibo() { return false; }
  virtual bool share2TCWeiboPic() { return false; }
  virtual bool share2QQZone() { return false; }
  virtual bool sendWeixinAppContentwithScene(int32_t /*scene*/) { return false; }
  virtual bool sendQQNewsMessage() { return false; }
  virtual bool sendQQFriendMessage() { return false; }
};

class kvxShareAnswers : public shareDelegate,
                        public kits::WXApiDelegate,
                        public kits::TencentSessionDelegate,
                        public kits::WeiboSDKDelegate,
                        public ui::AlertViewDelegate {
 public:
  static constexpr int64_t kWXContentAlertTag = 1000;
  static constexpr int64_t kTCAuthAlertTag = 1001;

  // WeChat.
  void onReq(const kits::WXBaseReq& req) override;
  void onResp(const kits::WXBaseResp& resp) override;
  // QQ.
  void handleSendResult(int32_t code);
  void tencentDidLogin() override;
  void tencentDidNotLogin(bool cancelled) override;
  void tencentDidNotNetWork() override;
  // Tencent Weibo: its interface object is never made, so only tests reach these.
  void didReceiveRawData(const ns::Data& data, int64_t reqNo);
  void didFailWithError(const std::string& userInfo, int64_t reqNo);
  void DidAuthRefreshed();
  void DidAuthRefreshFail();
  void DidAuthFinished();
  void DidAuthCanceled() {}
  void DidAuthFailWithError();
  void request_didFinishLoadingWithResult(const std::string& resultDescription);
  void request_didFailWithError(const std::string& errorDescription);
  // Alerts.
  void showMessage(const std::string& text);
  void showAuthMessage();
  void showInvalidTokenOrOpenIDMessage();
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

  // The continuations, each class its own.
  virtual void sendQQZoneTopic() = 0;
  virtual void share2TCWeiboPicContent() = 0;
  virtual void respAppContent() = 0;

 protected:
  // The shared QQ authorisation object this receiver was registered with; may be null.
  virtual std::shared_ptr<kits::TencentOAuth> tencentOAuth() const = 0;
  // This object as the alerts' delegate.
  virtual std::weak_ptr<ui::AlertViewDelegate> alertDelegate() = 0;
  void showAlert(const std::string& title, const std::string& message, const std::string& button,
                 int64_t tag = 0, std::vector<std::string> others = {});
};

// Tests: the alerts an answer showed, newest last (title and message).
struct kvxShareAlertRecord {
  std::string title, message;
  int64_t tag = 0;
};
const std::vector<kvxShareAlertRecord>& kvxShareShownAlerts();
