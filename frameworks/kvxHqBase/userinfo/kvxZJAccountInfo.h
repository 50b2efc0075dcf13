#pragma once
// One trade account as entered on the trade login screen, and the accounts remembered on the
// device: the recent account per login type, the saved-account file and the in-memory saved
// account list. Identifying values are stored protected; the communication password is kept
// in the keychain only, never in the files.
//
// Main thread only: the saved account list and the current index are process-wide.
//
//   kvxZJAccountInfo account;
//   account.ReadLastSaveData(0);  // the recent ordinary account
//   kvxZJAccountInfo::ReadAccountInfo();
//   auto current = kvxZJAccountInfo::GetCurAccount();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

class kvxZJAccountInfo : public ns::Object {
 public:
  std::string className() const override { return "kvxZJAccountInfo"; }

  // Copies every field but nGGShowLevel; nullptr resets them.
  void SetZJAccountInfo(const kvxZJAccountInfo* other);
  void SaveCurrentData(int64_t loginType) { SaveCurrentData(loginType, "kvxRecentAccountEx"); }
  void SaveCurrentData(int64_t loginType, const std::string& fileName);
  void ReadLastSaveData(int64_t loginType) { ReadLastSaveData(loginType, "kvxRecentAccountEx"); }
  void ReadLastSaveData(int64_t loginType, const std::string& fileName);
  void ClearLastSaveData(int64_t loginType) { ClearLastSaveData(loginType, "kvxRecentAccountEx"); }
  void ClearLastSaveData(int64_t loginType, const std::string& fileName);
  void SaveAccountInfo() { SaveAccountInfo("kvxAccountData"); }
  void SaveAccountInfo(const std::string& fileName);
  void DeLAccount(const std::string& account) { DeLAccount(account, "kvxAccountData"); }
  void DeLAccount(const std::string& account, const std::string& fileName);

  static void ReadAccountInfo();
  static void ReadAccountInfo(const std::string& fileName, std::vector<std::shared_ptr<kvxZJAccountInfo>>& list);
  static std::shared_ptr<kvxZJAccountInfo> GetCurAccount();
  static std::string GetWebAccountList();

  // The process-wide saved account list and the current account index (-1: none).
  static std::vector<std::shared_ptr<kvxZJAccountInfo>>& savedAccountList();
  static int64_t currentAccountIndex();
  static void setCurrentAccountIndex(int64_t index);
  // The key of a login type in the recent-account files; "" for types without one.
  static std::string LoginTypeKey(int64_t loginType);

  // A secret of an account in the keychain (an empty secret removes it).
  static void StoreSecret(const std::string& scope, const std::string& account, const std::string& type,
                          const std::string& secret);
  static std::string LoadSecret(const std::string& scope, const std::string& account, const std::string& type);
  static void resetForTests();

  // Fields.
  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string v) { nsAccount_ = std::move(v); }
  const std::string& nsAccountType() const { return nsAccountType_; }
  void setNsAccountType(std::string v) { nsAccountType_ = std::move(v); }
  const std::string& nsCompType() const { return nsCompType_; }
  void setNsCompType(std::string v) { nsCompType_ = std::move(v); }
  const std::string& nsPassword() const { return nsPassword_; }
  void setNsPassword(std::string v) { nsPassword_ = std::move(v); }
  const std::string& nsCellName() const { return nsCellName_; }
  void setNsCellName(std::string v) { nsCellName_ = std::move(v); }
  const std::string& nsCellIndex() const { return nsCellIndex_; }
  void setNsCellIndex(std::string v) { nsCellIndex_ = std::move(v); }
  const std::string& nsCustomID() const { return nsCustomID_; }
  void setNsCustomID(std::string v) { nsCustomID_ = std::move(v); }
  const std::string& nsComPwd() const { return nsComPwd_; }
  void setNsComPwd(std::string v) { nsComPwd_ = std::move(v); }
  int64_t nNeedComPwd() const { return nNeedComPwd_; }
  void setNNeedComPwd(int64_t v) { nNeedComPwd_ = v; }
  int64_t nAutoLogin() const { return nAutoLogin_; }
  void setNAutoLogin(int64_t v) { nAutoLogin_ = v; }
  int64_t nGGShowLevel() const { return nGGShowLevel_; }
  void setNGGShowLevel(int64_t v) { nGGShowLevel_ = v; }
  const std::string& nsAccountName() const { return nsAccountName_; }
  void setNsAccountName(std::string v) { nsAccountName_ = std::move(v); }
  const std::string& Ggt_rights() const { return Ggt_rights_; }
  void setGgt_rights(std::string v) { Ggt_rights_ = std::move(v); }
  const std::string& Ggt_rightsEndDate() const { return Ggt_rightsEndDate_; }
  void setGgt_rightsEndDate(std::string v) { Ggt_rightsEndDate_ = std::move(v); }
  int64_t nLogVolume() const { return nLogVolume_; }
  void setNLogVolume(int64_t v) { nLogVolume_ = v; }

 private:
  ns::Dictionary accountRow(bool plainWhenEmpty) const;
  void fillFromRow(const ns::Dictionary& row, bool protectedValues);
  void clearFields();

  std::string nsAccount_, nsAccountType_, nsCompType_, nsPassword_, nsCellName_, nsCellIndex_, nsCustomID_,
      nsComPwd_;
  int64_t nNeedComPwd_ = 0, nAutoLogin_ = 0, nGGShowLevel_ = 1;
  std::string nsAccountName_, Ggt_rights_, Ggt_rightsEndDate_;
  int64_t nLogVolume_ = 0;
};
