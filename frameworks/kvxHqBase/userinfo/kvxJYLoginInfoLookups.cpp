// Lookups over the login registry for trade, quote and hybrid screens: account names,
// default accounts, title texts, holdings, the saved account list and the HK price levels.
#include "KVXUserInfoDeal.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxNewMSParse.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxUserinfoEnv.h"

namespace {
int64_t g_levelCount = 1;

std::shared_ptr<kvxJYLoginInfo> ordinaryWithInfo() {
  auto l = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  return l && l->bGetInfoSuc() ? l : nullptr;
}

std::shared_ptr<kvxJYLoginInfo> currentOrdinary() {
  // Type 0 has no fallback record: nullptr unless someone is logged in.
  return kvxJYLoginInfo::GetCurJYLoginInfo(0);
}

std::string typeLabel(int64_t type) {
  switch (type) {
    case 1: return "--信用账号";
    case 2: return "--期货账号";
    case 3: return "--港股账号";
    default: return {};
  }
}
}  // namespace

std::string kvxJYLoginInfo::GetAccountNameWithType(const std::string& accountType, int64_t type) {
  auto l = GetCurJYLoginInfo(type);
  if (!l) return accountType;
  const ns::Value* list = kvxObjectForKey(l->dictLoginInfo(), "AccountList");
  if (!list) return accountType;
  for (const auto& row : ns::componentsSeparatedByString(list->stringValue(), "\r\n")) {
    auto cols = ns::componentsSeparatedByString(row, "|");
    if (cols.size() < 2 || cols[0].empty() || !ns::equalsIgnoreCase(cols[0], accountType)) continue;
    return cols.size() > 2 && !cols[2].empty() ? cols[2] : cols[0];
  }
  return accountType;
}

std::string kvxJYLoginInfo::DefaultAccountKey(int64_t type) {
  switch (type) {
    case 0: return "KVXAccountPTType";
    case 1: return "KVXAccountRZRQType";
    case 2: return "KVXAccountQHType";
    case 3: return "KVXAccountHKType";
    case 8: return "KVXAccountGGQQType";
    default: return "LoginType:" + std::to_string(type);
  }
}

std::optional<std::string> kvxJYLoginInfo::GetDefaultAccount(bool, int64_t type) {
  auto file = kvxLoadDictionaryPlist("kvxDefalutAccount");
  if (!file) return std::nullopt;
  const ns::Value* v = file->find(DefaultAccountKey(type));
  if (!v || !v->isText()) return std::nullopt;
  return kvxDecryptLocalString(v->text());
}

void kvxJYLoginInfo::SetDefaultAccount(const std::optional<std::string>& account, int64_t type) {
  if (!account || !kvxDocumentsPlistPath("kvxDefalutAccount", true)) return;
  ns::Dictionary file = kvxLoadDictionaryPlist("kvxDefalutAccount").value_or(ns::Dictionary{});
  if (auto p = kvxEncryptLocalString(*account)) file.set(DefaultAccountKey(type), *p);
  kvxSaveDictionaryPlist(file, "kvxDefalutAccount");
}

std::optional<std::string> kvxJYLoginInfo::GetUserNameAndAccount(int64_t type) {
  uint64_t bit = type == 1 ? 8 : type == 8 ? 64 : 1;
  if (!KVXUserInfoDeal::IsTradeLogin(bit)) return std::nullopt;
  auto l = GetCurJYLoginInfo(type);
  if (!l) return std::nullopt;
  std::string account = l->nsUserCode();
  if (type == 1 || kvxUserinfoSettingInt("titleshowaccount") == 1) account = l->nsFundAccount();
  std::string name = l->nsUserName().empty() ? std::string() : ns::utf16Substring(l->nsUserName(), 0, 1) + "**";
  auto& env = kvxUserinfoEnvironment();
  std::string masked = env.secureTextEx ? env.secureTextEx(account) : HideFund(account);
  std::string word = type == 1 ? "信用" : type == 8 ? "期权" : "";
  if (!name.empty() && !masked.empty()) return name + "    " + word + "资金账号:" + masked;
  if (!name.empty()) return name;
  return word + "资金账号:" + masked;
}

int64_t kvxJYLoginInfo::getcreditfund() {
  auto l = ordinaryWithInfo();
  return l ? l->otherType() : 0;
}

bool kvxJYLoginInfo::getZRTRight() {
  auto l = ordinaryWithInfo();
  return l && l->otherType() != 0 && l->haveZRTRight();
}

void kvxJYLoginInfo::SetCurJyLoginInfoScore(const kvxNewMSParse& answer) {
  auto l = ordinaryWithInfo();
  if (!l) return;
  if (auto v = answer.GetByName("Score"); v && !v->empty()) l->setNsScore(*v);
  if (auto v = answer.GetByName("UserLevel"); v && !v->empty()) l->setNsUserLevel(*v);
}

void kvxJYLoginInfo::SetCurJyLoginInfoFundFxdj(int64_t level, const std::string& name) {
  if (auto l = ordinaryWithInfo()) {
    l->setFundTradefxjb(level);
    l->setFundTradefxmc(name);
  }
}

void kvxJYLoginInfo::setTradeStockData(const ns::Array& holdings) {
  auto l = currentOrdinary();
  if (!KVXUserInfoDeal::IsTradeLogin(1) || !l) return;
  l->ayTradeStockData() = holdings;
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxRefreshTradeData");
}

bool kvxJYLoginInfo::IsTradeCCShow() {
  if (!KVXUserInfoDeal::IsTradeLogin(1)) return false;
  auto& env = kvxUserinfoEnvironment();
  std::string v = env.userValue ? env.userValue("kvxtradestockshow").value_or("") : "";
  return ns::textIntegerValue(v) > 0;
}

std::optional<ns::Dictionary> kvxJYLoginInfo::GetTradeStockData(const std::string& code) {
  if (code.empty() || !IsTradeCCShow()) return std::nullopt;
  auto l = currentOrdinary();
  if (!l) return std::nullopt;
  for (const auto& v : l->ayTradeStockData()) {
    if (!v.isDictionary()) continue;
    const ns::Value* c = kvxObjectForKey(v.dictionary(), "Stock_Code");
    if (c && ns::equalsIgnoreCase(c->stringValue(), code)) return v.dictionary();
  }
  return std::nullopt;
}

bool kvxJYLoginInfo::IsTradeStockInfo(const std::string& code) { return GetTradeStockData(code).has_value(); }

std::string kvxJYLoginInfo::HideFund(const std::optional<std::string>& account) {
  if (!account) return {};
  const std::string& a = *account;
  size_t n = ns::utf16Length(a);
  std::string out;
  if (n == 0) {
    out = a;
  } else if (n <= 4) {
    // Showing two at each end would show every character: keep only the end visible.
    size_t visible = std::min<size_t>(2, n - 1);
    out = std::string(n - visible, '*') + ns::utf16Substring(a, n - visible, visible);
  } else {
    out = ns::utf16Substring(a, 0, 2) + std::string(n - 4, '*') + ns::utf16Substring(a, n - 2, 2);
  }
  kvxLogIf(kvxLogBitTrace, "HideFund:" + out);
  return out;
}

bool kvxJYLoginInfo::SetAccountList(const kvxNewMSParse& answer) {
  auto rows = answer.GetArrayByName("Grid");
  if (!rows || rows->empty()) return false;
  auto& list = kvxZJAccountInfo::savedAccountList();
  list.clear();
  for (const auto& cols : *rows) {
    if (cols.size() < 4) continue;
    auto a = std::make_shared<kvxZJAccountInfo>();
    a->setNsAccount(cols[0]);
    a->setNsAccountType(cols[1]);
    a->setNsCellIndex(cols[2]);
    a->setNsCellName(cols[3]);
    if (cols.size() >= 5) a->setNNeedComPwd(ns::textIntegerValue(cols[4]));
    if (cols.size() >= 6) a->setNsCustomID(cols[cols.size() - 2]);
    list.push_back(a);
  }
  return true;
}

void kvxJYLoginInfo::AddAccountToList(const kvxZJAccountInfo* account) {
  if (!account) return;
  auto& list = kvxZJAccountInfo::savedAccountList();
  std::string upper = ns::uppercaseString(account->nsAccount());
  for (const auto& a : list)
    if (ns::uppercaseString(a->nsAccount()) == upper) return;
  auto copy = std::make_shared<kvxZJAccountInfo>();
  copy->SetZJAccountInfo(account);
  list.push_back(copy);
}

bool kvxJYLoginInfo::DelAccountIndex(int64_t index) {
  auto& list = kvxZJAccountInfo::savedAccountList();
  if (index < 0 || index >= int64_t(list.size())) return false;
  list.erase(list.begin() + index);
  return true;
}

bool kvxJYLoginInfo::GetJyAccountList(std::vector<std::string>* out) {
  if (!out) return false;
  out->clear();
  for (int64_t t = 0; t < kLoginTypeCount; ++t) {
    auto list = GetAccountListByType(t);
    if (!list) continue;
    for (const auto& l : *list) {
      if (!l->bGetInfoSuc()) continue;
      out->push_back((l->nsUserName().empty() ? std::string("     ") : l->nsUserName()) + "--" + l->nsFundAccount() +
                     typeLabel(t));
    }
  }
  return true;
}

std::shared_ptr<kvxZJAccountInfo> kvxCurrentLoginAccount() {
  auto l = currentOrdinary();
  return l ? std::shared_ptr<kvxZJAccountInfo>(l, &l->ZjAccountInfo()) : nullptr;
}

void kvxAddHKAccountFields(ns::Dictionary& request) {
  auto account = kvxCurrentLoginAccount();
  if (!account) return;
  if (!account->nsAccount().empty()) request.set("Account", account->nsAccount());
  if (!account->Ggt_rights().empty()) request.set("Ggt_rights", account->Ggt_rights());
  if (!account->Ggt_rightsEndDate().empty()) request.set("Ggt_rightsEndDate", account->Ggt_rightsEndDate());
}

int64_t kvxHKQuoteRights() {
  auto l = currentOrdinary();
  if (!KVXUserInfoDeal::IsTradeLogin(1) || !l) return 0;
  g_levelCount = l->ZjAccountInfo().nGGShowLevel();
  return ns::textIntegerValue(l->ZjAccountInfo().Ggt_rights());
}

int64_t kvxHKQuoteLevelCount() {
  if (auto l = currentOrdinary()) g_levelCount = l->ZjAccountInfo().nGGShowLevel();
  return g_levelCount;
}

std::string kvxHKQuoteLevelName() {
  static const char* const kNames[] = {"一档", "二档", "三档", "四档", "五档", "六档", "七档", "八档", "九档", "十档"};
  int64_t c = g_levelCount;
  return c >= 1 && c <= 10 ? kNames[c - 1] : kNames[0];
}

void kvxSetHKQuoteLevelCount(int64_t count) { g_levelCount = count; }

int64_t kvxTakeHKQuoteLevelCount(const kvxZJAccountInfo* account) {
  if (!account) return 0;
  g_levelCount = account->nGGShowLevel();
  return g_levelCount;
}

void kvxResetHKQuoteLevelCountForTests() { g_levelCount = 1; }
