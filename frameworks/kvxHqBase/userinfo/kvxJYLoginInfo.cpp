#include "kvxJYLoginInfo.h"

#include <algorithm>

#include <array>

#include "KVXUserInfoDeal.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "kvxNewMSParse.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxUserData.h"
#include "kvxUserinfoEnv.h"

namespace {
using LoginPtr = std::shared_ptr<kvxJYLoginInfo>;

struct Registry {
  std::array<std::vector<LoginPtr>, kvxJYLoginInfo::kLoginTypeCount> lists;
  std::array<int64_t, kvxJYLoginInfo::kLoginTypeCount> current;
  Registry() { current.fill(-1); }
};

std::recursive_mutex g_jYLoginInfoMutex;
// Never destroyed: logins free their token slots when destroyed, which must not happen
// after the token table is gone at exit.
std::unique_ptr<Registry>& g_registry = *new std::unique_ptr<Registry>();
std::string g_lastLoginError;
const bool kJYLoginInfoReset = gcd::registerTestReset("kvxJYLoginInfo", [] { kvxJYLoginInfo::resetForTests(); });

bool validType(int64_t t) { return t >= 0 && t < kvxJYLoginInfo::kLoginTypeCount; }

Registry& registry() {
  if (!g_registry) g_registry = std::make_unique<Registry>();
  return *g_registry;
}

uint64_t maskBitOf(int64_t type) {
  static constexpr uint64_t kBits[10] = {1, 8, 0, 0, 0, 0, 0, 0, 64, 32};
  return type >= 0 && type <= 9 ? kBits[type] : 0;
}

std::string answerText(const kvxNewMSParse& a, std::string_view name) { return a.GetByName(name).value_or(""); }

// Bytes of a text field: no zero byte before the trailing ones.
bool isTextField(const ns::Data& d) {
  size_t n = d.size();
  while (n > 0 && d[n - 1] == 0) --n;
  return std::find(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n), 0) == d.begin() + static_cast<std::ptrdiff_t>(n);
}

std::string replaceControls(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c >= 1 && c <= 9)
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

LoginPtr currentLocked(int64_t type) {
  if (!g_registry || !validType(type)) return nullptr;
  auto& list = g_registry->lists[size_t(type)];
  int64_t i = g_registry->current[size_t(type)];
  return i >= 0 && i < int64_t(list.size()) ? list[size_t(i)] : nullptr;
}

// Removes the entry at (type, index); the current index follows the list.
void removeAt(int64_t type, size_t index) {
  auto& r = *g_registry;
  auto& list = r.lists[size_t(type)];
  LoginPtr login = list[index];
  // The models hold the trade password: nothing of them outlives the login.
  login->WipeTransferModels();
  int64_t& cur = r.current[size_t(type)];
  bool wasCurrent = cur == int64_t(index);
  if (wasCurrent) cur = -1;
  if (login->tokenIndex() >= 1) {
    kvxUserData::getShareClass()->setAccountToken("", uint64_t(type), uint64_t(login->tokenIndex()));
    // The slot is free now; the record must not free it again when it is destroyed later.
    login->setTokenIndex(0);
  }
  list.erase(list.begin() + int64_t(index));
  if (wasCurrent) {
    if (!list.empty()) cur = index == 0 ? int64_t(list.size()) - 1 : int64_t(index) - 1;
  } else if (cur > int64_t(index)) {
    --cur;
  }
}
}  // namespace

kvxJYLoginInfo::kvxJYLoginInfo() = default;

kvxJYLoginInfo::~kvxJYLoginInfo() { RemoveAllInfo(); }

const std::string& kvxJYLoginInfo::GetLastLoginError() { return g_lastLoginError; }

bool kvxJYLoginInfo::iscreditfund(const kvxNewMSParse& answer) {
  std::string v = answerText(answer, "creditfund");
  return !v.empty() && ns::textIntValue(v) == 1;
}

bool kvxJYLoginInfo::SetLoginInAccount(const kvxNewMSParse& answer, const std::string& password,
                                       const kvxZJAccountInfo* accountInfo, int64_t type) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  g_lastLoginError.clear();
  if (!validType(type)) {
    g_lastLoginError = "无效的登录类型";
    return false;
  }
  auto& reg = registry();
  std::string fund = answerText(answer, "FundAccount");
  LoginPtr login;
  int64_t index = -1;
  if (!fund.empty()) {
    int64_t forType = -1;
    int64_t i = GetLoginIndexOfAyJYLoginEx(fund, type, &forType);
    if (i >= 0 && forType == type) {
      login = reg.lists[size_t(type)][size_t(i)];
      index = i;
    }
  }
  if (!login) {
    login = std::make_shared<kvxJYLoginInfo>();
    login->tokenType_ = type;
    if (login->GetTokenIndex() < 1) {
      // Ten logins of this kind hold every slot; an eleventh would share another's token.
      g_lastLoginError = "同类交易账号登录已达上限，请先退出其他账号";
      return false;
    }
  }
  login->tokenType_ = type;
  login->nLoginType_ = type;
  login->nsPassword_ = password;
  login->nsFundAccount_ = fund;

  login->dictLoginInfo_.clear();
  static const char* const kSkip[] = {"token", "password", "MOBILECODE", "Reqno", "Action", "iPhoneKey", "ErrorNo"};
  for (const auto& [key, value] : answer.dictvalue()) {
    bool skip = false;
    for (const char* s : kSkip) skip = skip || ns::equalsIgnoreCase(key, s);
    if (skip) continue;
    // Stored answer values are the bytes as received: a text field keeps its text (the
    // parser's own decoding), so readers that ask for text find it; binary fields stay bytes.
    std::optional<std::string> text;
    if (value.isData() && isTextField(value.data())) {
      text = answer.GetByName(key);
      while (text && !text->empty() && text->back() == '\0') text->pop_back();
    }
    if (text)
      login->dictLoginInfo_.set(key, ns::Value(replaceControls(*text)));
    else
      login->dictLoginInfo_.set(key, value.isText() ? ns::Value(replaceControls(value.text())) : value);
  }
  if (type == 8) {
    ns::Dictionary accounts;
    std::string rowsText;
    // From the answer's text: its stored values are the bytes as received.
    std::string list = replaceControls(answerText(answer, "AccountList"));
    for (const auto& row : ns::componentsSeparatedByString(list, "\r\n")) {
      if (row.empty()) continue;
      auto cols = ns::componentsSeparatedByString(row, "|");
      if (cols.size() < 2 || cols[0].empty() || cols[1].empty()) continue;
      accounts.set(cols[0], cols[1]);
      if (!rowsText.empty()) rowsText += "\r\n";
      rowsText += cols[0] + "|" + cols[1];
    }
    login->dictLoginInfo_.set("kvxggqqwtaccount", ns::Value(std::move(accounts)));
    login->dictLoginInfo_.set("kvxGGQQ_WTAccountList", rowsText);
  }
  std::string token = answer.GetToken();
  if (!token.empty()) {
    int64_t slot = login->GetTokenIndex();
    if (slot >= 1) kvxUserData::getShareClass()->setAccountToken(token, uint64_t(type), uint64_t(slot));
  }
  if (iscreditfund(answer)) login->otherType_ = 1;
  KVXUserInfoDeal::SetTradeLogState(1, maskBitOf(type));

  auto take = [&](const char* name, std::string& field) {
    std::string v = answerText(answer, name);
    if (!v.empty()) field = v;
  };
  take("UserCode", login->nsUserCode_);
  take("KHBranch", login->nsKHBranch_);
  std::string rights = answer.GetByNameGBK("CLIENT_RIGHTS").value_or("");
  if (rights.empty()) rights = answer.GetByNameGBK("Rights").value_or("");
  if (!rights.empty()) {
    login->nsRights_ = rights;
    login->kvxtraderights_ = rights;
  }
  kvxZJAccountInfo account;
  account.SetZJAccountInfo(accountInfo);
  std::string name = answer.GetByNameGBK("UserName").value_or("");
  if (!name.empty()) {
    login->nsUserName_ = name;
    account.setNsAccountName(name);
  }
  take("Score", login->nsScore_);
  take("UserLevel", login->nsUserLevel_);
  take("LastLoginTime", login->nsLastTime_);
  take("lastnetAddr", login->nsLastAddr_);
  take("YLXX", login->nsYLXX_);
  take("LoginEcho", login->nsLoginEcho_);
  take("OsKey", login->nsOsKey_);
  take("sysnodeid", login->nsSysNodeID_);
  login->SetAccountInfo(accountInfo ? &account : nullptr);
  login->bGetInfoSuc_ = true;
  login->saveBankToDealerInfo(answer);

  auto& list = reg.lists[size_t(type)];
  if (index < 0) {
    list.push_back(login);
    index = int64_t(list.size()) - 1;
  }
  SetCurJYLoginInfo(type, index);
  return true;
}

std::shared_ptr<kvxJYLoginInfo> kvxJYLoginInfo::GetCurJYLoginInfo(int64_t type) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (auto l = currentLocked(type)) return l;
  if (type == 10) {
    auto l = std::make_shared<kvxJYLoginInfo>();
    l->tokenIndex_ = 0;
    l->ZjAccountInfo_.ReadLastSaveData(10, "kvxCustomerFile");
    l->nsAccount_ = l->ZjAccountInfo_.nsAccount();
    return l;
  }
  return nullptr;
}

bool kvxJYLoginInfo::SetCurJYLoginInfo(int64_t type, int64_t index) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (!validType(type)) return false;
  auto& reg = registry();
  if (index < 0 || index >= int64_t(reg.lists[size_t(type)].size())) return false;
  reg.current[size_t(type)] = index;
  return true;
}

void kvxJYLoginInfo::SetCurJYLoginInfo(int64_t type, std::shared_ptr<kvxJYLoginInfo> info) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (!validType(type)) return;
  auto& reg = registry();
  if (!info) {
    reg.current[size_t(type)] = -1;
    return;
  }
  info->nLoginType_ = type;
  info->tokenType_ = type;
  auto& list = reg.lists[size_t(type)];
  auto it = std::find(list.begin(), list.end(), info);
  if (it == list.end()) it = list.insert(list.end(), std::move(info));
  reg.current[size_t(type)] = it - list.begin();
}

std::optional<std::vector<std::shared_ptr<kvxJYLoginInfo>>> kvxJYLoginInfo::GetAccountListByType(int64_t type) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (!g_registry || !validType(type)) return std::nullopt;
  return g_registry->lists[size_t(type)];
}

int64_t kvxJYLoginInfo::GetLoginIndexOfAyJYLoginEx(const std::string& fundAccount, int64_t loginType,
                                                   int64_t* forType) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (forType) *forType = -1;
  if (!g_registry || fundAccount.empty()) return -1;
  for (int64_t t = 0; t < kLoginTypeCount; ++t) {
    const auto& list = g_registry->lists[size_t(t)];
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& l = list[i];
      if (l->bGetInfoSuc_ && !l->nsFundAccount_.empty() && l->nsFundAccount_ == fundAccount &&
          (loginType < 0 || l->nLoginType_ == loginType)) {
        if (forType) *forType = t;
        return int64_t(i);
      }
    }
  }
  return -1;
}

int64_t kvxJYLoginInfo::GetLoginIndexOfAyJYLogin(const std::string& fundAccount, int64_t* forType) {
  return GetLoginIndexOfAyJYLoginEx(fundAccount, -1, forType);
}

bool kvxJYLoginInfo::SetLoginOutAccount(const std::string& fundAccount, int64_t type) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (!g_registry) return false;
  int64_t forType = -1;
  int64_t i = GetLoginIndexOfAyJYLoginEx(fundAccount, type, &forType);
  if (i < 0 || forType < 0) return false;
  removeAt(forType, size_t(i));
  return true;
}

bool kvxJYLoginInfo::SetLoginOutAccount(const std::string& fundAccount) { return SetLoginOutAccount(fundAccount, -1); }

bool kvxJYLoginInfo::SetLoginOutAccountWithType(int64_t type) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (!validType(type)) return true;
  auto& reg = registry();
  if (reg.lists[size_t(type)].size() < 2) {
    if (type == 8) KVXUserInfoDeal::SetTradeLogState(0, 64);
    if (type == 1) KVXUserInfoDeal::SetTradeLogState(0, 8);
    if (type == 0) KVXUserInfoDeal::SetTradeLogState(0, 1);
  }
  // Every collateral login goes with a margin logout below, so its bit goes too, even while
  // another margin login stays.
  if (type == 1) KVXUserInfoDeal::SetTradeLogState(0, 32);
  int64_t cur = reg.current[size_t(type)];
  auto& list = reg.lists[size_t(type)];
  if (cur >= 0 && cur < int64_t(list.size())) removeAt(type, size_t(cur));
  if (type == 1) {
    auto& coll = reg.lists[9];
    for (auto& l : coll) {
      if (l->tokenIndex() >= 1) {
        kvxUserData::getShareClass()->setAccountToken("", 9, uint64_t(l->tokenIndex()));
        l->setTokenIndex(0);
      }
      l->WipeTransferModels();
    }
    reg.current[9] = -1;
    coll.clear();
  }
  return true;
}

bool kvxJYLoginInfo::SetLoginAllOut(bool) {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  KVXUserInfoDeal::SetTradeLogState(0, KVXUserInfoDeal::kTradeBits);
  auto user = kvxUserData::getShareClass();
  if (g_registry) {
    for (auto& list : g_registry->lists) {
      for (auto& l : list) {
        l->setTokenIndex(0);
        l->WipeTransferModels();
      }
      list.clear();
    }
  }
  for (uint64_t k = 0; k < uint64_t(kLoginTypeCount); ++k) user->delAccountToken(k);
  return true;
}

bool kvxJYLoginInfo::HaveLoginAccount() {
  std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
  if (!g_registry) return false;
  for (int64_t c : g_registry->current)
    if (c >= 0) return true;
  return false;
}

void kvxJYLoginInfo::resetForTests() {
  std::unique_ptr<Registry> old;
  {
    std::lock_guard<std::recursive_mutex> lock(g_jYLoginInfoMutex);
    old = std::move(g_registry);
    g_lastLoginError.clear();
  }
  kvxResetHKQuoteLevelCountForTests();
  if (old)
    for (auto& list : old->lists)
      for (auto& l : list) l->setTokenIndex(0);
}

int64_t kvxJYLoginInfo::GetTokenIndex() {
  if (tokenIndex_ >= 1 && tokenIndex_ <= 10) return tokenIndex_;
  setTokenIndex(kvxUserData::getShareClass()->getCanUseTokenOfKind(uint64_t(tokenType_)));
  return tokenIndex_;
}

bool kvxJYLoginInfo::SetAccountInfo(const kvxZJAccountInfo* info) {
  if (!info) {
    nsAccount_.clear();
    return false;
  }
  ZjAccountInfo_.SetZJAccountInfo(info);
  nsAccount_ = info->nsAccount();
  return true;
}

void kvxJYLoginInfo::RemoveAllInfo() {
  for (std::string* s : {&nsAccount_, &nsPassword_, &nsFundAccount_, &nsUserCode_, &nsKHBranch_, &nsUserName_,
                         &nsManagerName_, &nsManagerMobile_, &nsLastAddr_, &nsLastTime_, &nsYLXX_, &nsLoginEcho_,
                         &nsOsKey_, &nsScore_, &nsUserLevel_, &nsSysNodeID_, &nsRights_, &kvxtraderights_,
                         &FundTradefxmc_})
    s->clear();
  bGetInfoSuc_ = false;
  ZjAccountInfo_.SetZJAccountInfo(nullptr);
  dictLoginInfo_.clear();
  ayTradeStockData_.clear();
  ayAccountList_.clear();
  FundTradefxjb_ = -1;
  if (tokenIndex_ >= 1 && slot_.owned)
    if (auto user = kvxUserData::peekShareClass())
      user->setAccountToken("", uint64_t(tokenType_), uint64_t(tokenIndex_));
  setTokenIndex(0);
  tokenType_ = 0;
  WipeTransferModels();
}

namespace {
// Makes the model when missing and empties it with the login's token, fund account and password.
kvxCardBankTransform& kvxLoginTransferModel(std::shared_ptr<kvxCardBankTransform>& model, const kvxNewMSParse& answer,
                                            const std::string& loginFund, const std::string& password) {
  if (!model) model = std::make_shared<kvxCardBankTransform>();
  model->RemoveAllInfo();
  model->SetToken(answer.GetToken());
  std::string fund = answer.GetByName("FundAccount").value_or("");
  model->setFundAccount(fund.empty() ? loginFund : fund);
  if (!password.empty()) model->SetAccountPassword(password);
  return *model;
}
}  // namespace

void kvxJYLoginInfo::saveBankToDealerInfo(const kvxNewMSParse& answer) {
  auto& m = kvxLoginTransferModel(pBDTranseInfo_, answer, nsFundAccount_, nsPassword_);
  // The transfer requests carry the trade account: this model gets it as the multi-account one does.
  m.SetAccount(nsAccount_);
  m.FillFromAnswer(answer, std::nullopt, 0, 1, 2, 3, 4, 3);
}

void kvxJYLoginInfo::saveMoreAccountToDealerInfo(const kvxNewMSParse& answer) {
  auto& m = kvxLoginTransferModel(pMoreAccountTranseInfo_, answer, nsFundAccount_, nsPassword_);
  m.SetAccount(nsAccount_);
  m.FillFromAnswer(answer, 0, 1, 2, 3, 4, std::nullopt, 4);
}

void kvxJYLoginInfo::WipeTransferModels() {
  if (pBDTranseInfo_) pBDTranseInfo_->RemoveAllInfo();
  if (pMoreAccountTranseInfo_) pMoreAccountTranseInfo_->RemoveAllInfo();
}
