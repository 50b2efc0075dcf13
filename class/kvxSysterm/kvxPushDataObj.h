#pragma once
// The framework's push object, on the information channel (bit 4): registration for remote
// notifications and the device token text; the device's unique id (44802, kept in the
// keychain) as a start-up step; the device report (44804), the account report (44800: the
// PID goes into the sealed key store and is never logged) and the trade sign-out (44801);
// received pushes (badge, the open page's red dot, the order screens' refresh, the banner or
// the details at once) and the details answer (41048) turned into a screen through the
// router, whose allow-list for pushed details applies. Every payload and answer is checked
// level by level: a missing level, a wrong type or a short field list ends the handling.
// One shared instance, registered on the channel while it lives; main queue only.
//
//   auto push = kvxPushDataObj::getShareInstance();
//   push->kvxRegistPush();                          // at launch
//   push->kvxRequestUniqueId();                     // "KVX_OnInitFinish" when in
//   push->kvxDidRecivePushData(payload);            // banner, or 41048 when opened
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"
#include "kvxStatusBar.h"

class kvxLinkWatch;

class kvxPushDataObj : public ns::Object, public kvxSocketDataDelegate, public kvxStatusBarDelegate {
 public:
  std::string className() const override { return "kvxPushDataObj"; }
  static std::shared_ptr<kvxPushDataObj> getShareInstance();
  static void freeShareInstance();
  ~kvxPushDataObj() override;

  // Tells the information server that the account left trading; nothing for an empty one.
  void kvxRequestSignOutTrade(const std::string& account);

  // Registers for remote notifications (alert, badge, sound).
  void kvxRegistPush();
  // The device token: kept as text (groups of eight hex digits); the device report follows
  // once the start-up has ended.
  void kvxRegistPushSucc(const ns::Data& token);
  // "KVX_OnSendDeviceToken": the start-up has ended.
  void OnGetDeviceToken();
  // A push the application received.
  void kvxDidRecivePushData(const ns::Dictionary& payload);
  const ns::Dictionary& lastPushData() const { return pushInfo_; }
  // The unique id: with one stored in the keychain, logs in with it (the rights manager's
  // "kvxLoginUniqueID" by name) and posts "KVX_OnInitFinish" "KVXOnInitReqUniqueId" before
  // returning; otherwise asks the server (44802) and does the same when the answer is in.
  void kvxRequestUniqueId();
  // 44804, when a token and a unique id are there and no report is pending.
  void kvxSendUniqueIdWithDeviceToken();
  // 44800 with "account" and "khbranch" of the login.
  void kvxSendUniqueIdWithAccount(const ns::Dictionary& account);
  // 41048 for a details key of at least two "|" fields.
  void kvxRequestDetailOfPushInfo(const std::string& att);
  void kvxSendDeviceToken() {}
  void kvxLoginUniqID() {}
  void kvxRequestOnLine() {}
  void kvxStatusBarClicked(kvxStatusBar* banner) override;

  // The process-wide device token text ("" until registered).
  static const std::string& deviceTokenText();
  void setDeviceToken(const std::string& hex);
  const std::string& deviceToken() const { return deviceTokenText(); }
  // The "certtype" of the device report: 3 tablet, 4 the other editions' bundles, else 1.
  static std::string certTypeFor(bool tablet, const std::optional<std::string>& bundleIdentifier);

  uint16_t nkvxReqNo() const { return nkvxReqNo_; }
  bool bNotOpenPush() const { return bNotOpenPush_; }
  bool bIsJHFinished() const { return bIsJHFinished_; }
  const std::string& strPushInfo() const { return strPushInfo_; }

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

 private:
  void observe();
  void uniqueIdReady();
  void detailsAnswer(kvxNewMSParse& answer);
  void openPushInfoPage();
  uint16_t nkvxReqNo_ = 0;
  bool bNotOpenPush_ = false;
  bool bIsJHFinished_ = false;
  bool bSendUniqueId_ = false;
  ns::Dictionary pushInfo_;
  std::string strPushInfo_;
  std::shared_ptr<kvxLinkWatch> uniqueIdWatch_;
};
