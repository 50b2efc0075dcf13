#pragma once
// The level-2 rights object of the information channel: asks the server for the user's
// level-2 quote right (44800 from the level-2 login, 41094 after the unique-id login 20250
// that every (re)connection sends), keeps the process-wide switch of kvxLevel2RightObj,
// stores the granted right in the documents file "kvxLevl2RightData", keeps the device online
// every 15 s (42004) while the right is held, and takes the right away on a single-login
// kick-out (20261 push, or the own account listed online elsewhere in a 20250 answer), which
// the status banner reports.
//
// Answers are taken only when they carry this object's caller key (and, for 44800, the
// current counter); error number 0 means "no right" and clears it, a negative one (time-out,
// unreachable) changes nothing. The unique id and the mobile number come from the keychain
// and are never logged. One shared instance, registered on channel 4 while it lives; main
// queue only.
//
//   kvxLevel2RightManager::getShareInstance();              // registers; 20250 on connect
//   kvxLevel2RightManager::kvxGetLevel2RightWithDict({{"account", mobile}});   // 44800
//   if (kvxLevel2RightManager::kvxLevel2HaveRights()) ...   // the switch
//   kvxLevel2RightManager::getShareInstance()->logoutLeve2Right();             // 44801
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dispatch/Timer.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kvxLevel2RightObj.h"
#include "kvxSocketDataDelegate.h"

inline constexpr const char* kvxLevl2RightDataFile = "kvxLevl2RightData";
inline constexpr const char* kvxLevel2KickOutText = "当前账号被踢出";

class kvxLevel2RightManager : public kvxLevel2RightObj, public kvxSocketDataDelegate {
 public:
  kvxLevel2RightManager();
  ~kvxLevel2RightManager() override;
  std::string className() const override { return "kvxLevel2RightManager"; }

  static std::shared_ptr<kvxLevel2RightManager> getShareInstance();
  static void freeShareInstance();
  static void kvxGetLevel2RightWithDict(const ns::Dictionary& dict) { getShareInstance()->getLevl2RightWithDict(dict); }
  // Switch 0, rights file emptied, keep-online timer stopped; no notification. The stored
  // mobile number stays.
  static void kvxClearUserLevl2Right();

  // The rights file's contents (an empty dictionary when none).
  ns::Dictionary kvxGetLelv2Right() const;
  void saveLevel2Right(const ns::Dictionary& dict);

  void getLevl2RightWithDict(const ns::Dictionary& dict);  // 44800
  void kvxRequestRights();                                  // 41094
  void kvxLoginUniqueID();                                  // 20250
  void kvxRequestOnLine();                                  // 42004
  void logoutLeve2Right();                                  // 44801
  void kvxConfigReciveMessageWihtMessageId(const std::string& messageId);  // 20251

  void kvxReqeustOnLineTimer();
  void didEnterBakground();
  bool onLineTimerRunning() const { return static_cast<bool>(timer_); }
  // Whole days from start to end ("yyyy-MM-dd HH:mm:ss"), truncated; 0 when either does not read.
  static int64_t dateTimeDifferenceWithStartTime(const std::string& start, const std::string& end);

  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  uint16_t nkvxReqNo() const { return nkvxReqNo_; }
  int32_t nSessionType() const { return nSessionType_; }

 private:
  void send(const char* action, ns::Dictionary& dict);
  void dealRightAnswer(const kvxNewMSParse& answer);
  void dealUniqueLoginAnswer(const kvxNewMSParse& answer);
  void kickOut(const kvxNewMSParse& answer);
  void stopTimer();

  uint16_t nkvxReqNo_ = 0;
  int32_t nSessionType_ = 4;
  gcd::TimerSource timer_;
  ns::ObserverToken background_{};
};
