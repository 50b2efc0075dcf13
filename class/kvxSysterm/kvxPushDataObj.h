#pragma once
// The framework's push object: registration for remote notifications, the pushes the
// application hands on, the device's unique id (function 44802, kept in the keychain) and
// the trade sign-out (function 44801), on the information channel. One shared instance,
// registered as a receiver of that channel while it lives; main queue only. The push
// detail request, red dot and banner come with the push screens.
//
//   kvxPushDataObj::getShareInstance()->kvxRequestUniqueId();   // "KVX_OnInitFinish" when in
//   kvxPushDataObj::getShareInstance()->kvxRequestSignOutTrade(login->nsAccount());
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxPushDataObj : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "kvxPushDataObj"; }
  static std::shared_ptr<kvxPushDataObj> getShareInstance();
  static void freeShareInstance();
  ~kvxPushDataObj() override;

  // Tells the information server that the account left trading; nothing for an empty one.
  void kvxRequestSignOutTrade(const std::string& account);

  // Registers for remote notifications (alert, badge, sound).
  void kvxRegistPush();
  // A push the application received; the last one is kept for the push screens.
  void kvxDidRecivePushData(const ns::Dictionary& payload);
  const ns::Dictionary& lastPushData() const { return lastPush_; }
  // The unique id: with one stored in the keychain, logs in with it (the rights manager's
  // "kvxLoginUniqueID" by name) and posts "KVX_OnInitFinish" "KVXOnInitReqUniqueId" before
  // returning; otherwise asks the server (44802) and does the same when the answer is in.
  void kvxRequestUniqueId();
  // The device token the application was given, as hex text.
  void setDeviceToken(const std::string& hex) { deviceToken_ = hex; }
  const std::string& deviceToken() const { return deviceToken_; }

  // The request number of every request (0, never changed).
  uint16_t nkvxReqNo() const { return nkvxReqNo_; }

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

 private:
  void uniqueIdReady();
  uint16_t nkvxReqNo_ = 0;
  ns::Dictionary lastPush_;
  std::string deviceToken_;
};
