#pragma once
// A trade login: the identity, rights and settings the counter returned for one trading
// account. The class keeps the login registry: one list of logins per login type 0..10 with
// a current login each; the trade head of every request reads the current login's slot.
//
// The registry is kept under one lock, so the channels may look up the current login from
// any thread; a login record's fields are written on the main thread.
//
//   if (!kvxJYLoginInfo::SetLoginInAccount(answer, password, &account, 0))
//     showError(kvxJYLoginInfo::GetLastLoginError());
//   auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);  // nullptr when none
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxCardBankTransform.h"
#include "kvxZJAccountInfo.h"

class kvxNewMSParse;

#define KVX_LOGIN_TEXT(name, Name)                         \
  const std::string& name() const { return name##_; }      \
  void set##Name(std::string v) { name##_ = std::move(v); }
#define KVX_LOGIN_VALUE(type, name, Name)  \
  type name() const { return name##_; }    \
  void set##Name(type v) { name##_ = v; }

class kvxJYLoginInfo : public ns::Object {
 public:
  static constexpr int64_t kLoginTypeCount = 11;

  kvxJYLoginInfo();
  ~kvxJYLoginInfo() override;
  std::string className() const override { return "kvxJYLoginInfo"; }

  // Registry.
  // Records a login from the counter's answer. NO (see GetLastLoginError) for a type outside
  // 0..10 or when every token slot of the type is taken by other logins.
  static bool SetLoginInAccount(const kvxNewMSParse& answer, const std::string& password,
                                const kvxZJAccountInfo* accountInfo, int64_t type);
  static const std::string& GetLastLoginError();
  // The current login of the type; type 10 without one gives a fresh login record whose
  // account comes from "kvxCustomerFile". nullptr otherwise.
  static std::shared_ptr<kvxJYLoginInfo> GetCurJYLoginInfo(int64_t type);
  static bool SetCurJYLoginInfo(int64_t type, int64_t index);
  // Puts the login into the type's list (when absent) and makes it current; nullptr leaves
  // the type without a current login.
  static void SetCurJYLoginInfo(int64_t type, std::shared_ptr<kvxJYLoginInfo> info);
  // A copy of the type's list; nullopt while the registry does not exist.
  static std::optional<std::vector<std::shared_ptr<kvxJYLoginInfo>>> GetAccountListByType(int64_t type);
  static int64_t GetLoginIndexOfAyJYLoginEx(const std::string& fundAccount, int64_t loginType, int64_t* forType);
  static int64_t GetLoginIndexOfAyJYLogin(const std::string& fundAccount, int64_t* forType);
  static bool SetLoginOutAccount(const std::string& fundAccount, int64_t type);
  static bool SetLoginOutAccount(const std::string& fundAccount);
  static bool SetLoginOutAccountWithType(int64_t type);
  static bool SetLoginAllOut(bool unused = false);
  static bool HaveLoginAccount();
  static bool iscreditfund(const kvxNewMSParse& answer);
  static void resetForTests();

  // Lookups.
  static std::string GetAccountNameWithType(const std::string& accountType, int64_t type);
  static std::optional<std::string> GetDefaultAccount(bool unused, int64_t type);
  static std::optional<std::string> GetDefaultAccount(int64_t type) { return GetDefaultAccount(false, type); }
  static void SetDefaultAccount(const std::optional<std::string>& account, int64_t type);
  static std::string DefaultAccountKey(int64_t type);
  static std::optional<std::string> GetUserNameAndAccount(int64_t type);
  static int64_t getcreditfund();
  static bool getZRTRight();
  static void SetCurJyLoginInfoScore(const kvxNewMSParse& answer);
  static void SetCurJyLoginInfoFundFxdj(int64_t level, const std::string& name);
  static void setTradeStockData(const ns::Array& holdings);
  static bool IsTradeCCShow();
  static bool IsTradeStockInfo(const std::string& code);
  static std::optional<ns::Dictionary> GetTradeStockData(const std::string& code);
  static bool IsHaveHKAccount() { return false; }
  static std::string HideFund(const std::optional<std::string>& account);
  static bool SetAccountList(const kvxNewMSParse& answer);
  static void AddAccountToList(const kvxZJAccountInfo* account);
  static bool DelAccountIndex(int64_t index);
  static bool GetJyAccountList(std::vector<std::string>* out);

  // Instance.
  // The slot of the login; one outside 1..10 is replaced by a free slot of its kind (0 when
  // every slot of the kind is taken).
  int64_t GetTokenIndex();
  bool SetAccountInfo(const kvxZJAccountInfo* info);
  void RemoveAllInfo();
  // The bank-securities transfer model of the login answer (made on the first call, emptied
  // each time), and the multi-account model of the further-fund-accounts answer (340).
  void saveBankToDealerInfo(const kvxNewMSParse& answer);
  void saveMoreAccountToDealerInfo(const kvxNewMSParse& answer);
  // Empties both models (their passwords with them); the registry calls it when the login ends.
  void WipeTransferModels();
  const std::shared_ptr<kvxCardBankTransform>& pBDTranseInfo() const { return pBDTranseInfo_; }
  const std::shared_ptr<kvxCardBankTransform>& pMoreAccountTranseInfo() const { return pMoreAccountTranseInfo_; }

  KVX_LOGIN_VALUE(bool, bGetInfoSuc, BGetInfoSuc)
  KVX_LOGIN_TEXT(nsAccount, NsAccount)
  KVX_LOGIN_TEXT(nsPassword, NsPassword)
  KVX_LOGIN_TEXT(nsFundAccount, NsFundAccount)
  KVX_LOGIN_TEXT(nsUserCode, NsUserCode)
  KVX_LOGIN_TEXT(nsKHBranch, NsKHBranch)
  KVX_LOGIN_TEXT(nsUserName, NsUserName)
  KVX_LOGIN_TEXT(nsManagerName, NsManagerName)
  KVX_LOGIN_TEXT(nsManagerMobile, NsManagerMobile)
  KVX_LOGIN_TEXT(nsLastAddr, NsLastAddr)
  KVX_LOGIN_TEXT(nsLastTime, NsLastTime)
  KVX_LOGIN_TEXT(nsYLXX, NsYLXX)
  KVX_LOGIN_TEXT(nsLoginEcho, NsLoginEcho)
  KVX_LOGIN_TEXT(nsOsKey, NsOsKey)
  KVX_LOGIN_TEXT(nsScore, NsScore)
  KVX_LOGIN_TEXT(nsUserLevel, NsUserLevel)
  KVX_LOGIN_TEXT(nsSysNodeID, NsSysNodeID)
  KVX_LOGIN_TEXT(nsRights, NsRights)
  KVX_LOGIN_TEXT(kvxtraderights, Kvxtraderights)
  KVX_LOGIN_TEXT(FundTradefxmc, FundTradefxmc)
  KVX_LOGIN_VALUE(int64_t, FundTradefxjb, FundTradefxjb)
  KVX_LOGIN_VALUE(int64_t, tokenType, TokenType)
  int64_t tokenIndex() const { return tokenIndex_; }
  // Setting a slot takes it: this record gives it back on logout or when it goes away.
  void setTokenIndex(int64_t v) {
    tokenIndex_ = v;
    slot_.owned = v >= 1;
  }
  KVX_LOGIN_VALUE(int64_t, otherType, OtherType)
  KVX_LOGIN_VALUE(bool, bCheckFXCP, BCheckFXCP)
  KVX_LOGIN_VALUE(bool, haveZRTRight, HaveZRTRight)
  KVX_LOGIN_VALUE(int64_t, nLoginType, NLoginType)
  kvxZJAccountInfo& ZjAccountInfo() { return ZjAccountInfo_; }
  const kvxZJAccountInfo& ZjAccountInfo() const { return ZjAccountInfo_; }
  ns::Dictionary& dictLoginInfo() { return dictLoginInfo_; }
  const ns::Dictionary& dictLoginInfo() const { return dictLoginInfo_; }
  ns::Array& ayAccountList() { return ayAccountList_; }
  ns::Array& ayTradeStockData() { return ayTradeStockData_; }
  const ns::Array& ayTradeStockData() const { return ayTradeStockData_; }

 private:
  bool bGetInfoSuc_ = false;
  std::string nsAccount_, nsPassword_, nsFundAccount_, nsUserCode_, nsKHBranch_, nsUserName_, nsManagerName_,
      nsManagerMobile_, nsLastAddr_, nsLastTime_, nsYLXX_, nsLoginEcho_, nsOsKey_, nsScore_, nsUserLevel_,
      nsSysNodeID_, nsRights_, kvxtraderights_, FundTradefxmc_;
  int64_t FundTradefxjb_ = -1;
  int64_t tokenType_ = 0;
  int64_t tokenIndex_ = -1;
  // Whether this record took its token slot. A copy (a snapshot handed to a page, a list
  // copied for a screen) reads the same slot but never frees it: dropping the copy must not
  // log the account's token out.
  struct SlotOwnership {
    bool owned = false;
    SlotOwnership() = default;
    SlotOwnership(const SlotOwnership&) {}
    SlotOwnership& operator=(const SlotOwnership&) {
      owned = false;
      return *this;
    }
  } slot_;
  int64_t otherType_ = 0;
  bool bCheckFXCP_ = false, haveZRTRight_ = false;
  int64_t nLoginType_ = 0;
  kvxZJAccountInfo ZjAccountInfo_;
  ns::Dictionary dictLoginInfo_;
  ns::Array ayAccountList_, ayTradeStockData_;
  std::shared_ptr<kvxCardBankTransform> pBDTranseInfo_, pMoreAccountTranseInfo_;
};

#undef KVX_LOGIN_TEXT
#undef KVX_LOGIN_VALUE

// The Hong Kong price levels the level-2 screens show.
int64_t kvxHKQuoteRights();
std::shared_ptr<kvxZJAccountInfo> kvxCurrentLoginAccount();
// The logged-in account's Hong Kong quote fields ("Account", "Ggt_rights",
// "Ggt_rightsEndDate"), those that are set, into a quote request.
void kvxAddHKAccountFields(ns::Dictionary& request);
int64_t kvxHKQuoteLevelCount();
std::string kvxHKQuoteLevelName();
void kvxSetHKQuoteLevelCount(int64_t count);
int64_t kvxTakeHKQuoteLevelCount(const kvxZJAccountInfo* account);
void kvxResetHKQuoteLevelCountForTests();
