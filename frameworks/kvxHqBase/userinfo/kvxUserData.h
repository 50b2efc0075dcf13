#pragma once
// The device user registered by mobile number and the token table: 11 token kinds (the login
// types) by 11 slots, where the trade channel finds the session token of a request's slot
// and stores the refreshed one. Slot 0 is never handed to a login.
//
// The token table is kept under its own lock (the channels read and refresh tokens); the
// other fields are the main thread's.
//
//   auto user = kvxUserData::getShareClass();
//   int64_t slot = user->getCanUseTokenOfKind(0);  // 0: every slot taken
//   user->setAccountToken(token, 0, static_cast<uint64_t>(slot));
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Value.h"

class kvxUserData : public ns::Object {
 public:
  static constexpr uint64_t kMaxTokenIndex = 10;

  kvxUserData();
  std::string className() const override { return "kvxUserData"; }
  static std::shared_ptr<kvxUserData> getShareClass();
  static void freeShareClass();
  // The shared record when it exists (no creation).
  static std::shared_ptr<kvxUserData> peekShareClass();
  static void resetForTests();

  void initData();
  // Every field to its reset value, an empty token table, and every mask bit cleared.
  void reSetUserData();

  // The stored token; "" when kind or slot is above 10 or nothing is stored there.
  std::string getAccountTokenOfKind(uint64_t kind, uint64_t index) const;
  // Replaces the token when kind and slot are both at most 10; otherwise nothing.
  void setAccountToken(const std::string& token, uint64_t kind, uint64_t index);
  // Empties every slot of the kind (a kind above 10 is ignored).
  void delAccountToken(uint64_t kind);
  // Reserves the first free slot of the kind from 1 on (marked "1") and answers it; 1 for a
  // kind above 10; 0 when all ten slots are taken, so no two logins ever share a token.
  int64_t getCanUseTokenOfKind(uint64_t kind);

  const std::string& nsMobileCode() const { return nsMobileCode_; }
  void setNsMobileCode(std::string v) { nsMobileCode_ = std::move(v); }
  const std::string& nsCheckKEY() const { return nsCheckKEY_; }
  void setNsCheckKEY(std::string v) { nsCheckKEY_ = std::move(v); }
  const std::string& nsPassword() const { return nsPassword_; }
  void setNsPassword(std::string v) { nsPassword_ = std::move(v); }
  int64_t nMobileType() const { return nMobileType_; }
  void setNMobileType(int64_t v) { nMobileType_ = v; }
  int64_t isRegist() const { return isRegist_; }
  void setIsRegist(int64_t v) { isRegist_ = v; }
  int64_t iUserType() const { return iUserType_; }
  void setIUserType(int64_t v) { iUserType_ = v; }
  int64_t nMZTKFlag() const { return nMZTKFlag_; }
  void setNMZTKFlag(int64_t v) { nMZTKFlag_ = v; }
  bool bRememberPWD() const { return bRememberPWD_; }
  void setBRememberPWD(bool v) { bRememberPWD_ = v; }
  const std::string& nsLockTradeTime() const { return nsLockTradeTime_; }
  void setNsLockTradeTime(std::string v) { nsLockTradeTime_ = std::move(v); }
  const std::string& nsSecure() const { return nsSecure_; }
  void setNsSecure(std::string v) { nsSecure_ = std::move(v); }
  bool bNeedShowLock() const { return bNeedShowLock_; }
  void setBNeedShowLock(bool v) { bNeedShowLock_ = v; }
  bool bCGFenXiang() const { return bCGFenXiang_; }
  void setBCGFenXiang(bool v) { bCGFenXiang_ = v; }

 private:
  mutable std::mutex mutex_;
  std::array<std::array<std::string, kMaxTokenIndex + 1>, kMaxTokenIndex + 1> tokens_;
  std::string nsMobileCode_, nsCheckKEY_, nsPassword_;
  int64_t nMobileType_ = 3;
  int64_t isRegist_ = 1;
  int64_t iUserType_ = 0;
  int64_t nMZTKFlag_ = 0;
  bool bRememberPWD_ = false;
  std::string nsLockTradeTime_, nsSecure_;
  bool bNeedShowLock_ = false;
  bool bCGFenXiang_ = true;
};
