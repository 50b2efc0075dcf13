#include "KVXUserInfoDeal.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxUserData.h"
#include "kvxUserinfoEnv.h"
#include "kvxZJAccountInfo.h"

namespace {
std::atomic<uint64_t> g_mask{0};
std::string g_lastError;
const bool kUserInfoDealReset = gcd::registerTestReset("KVXUserInfoDeal", [] { KVXUserInfoDeal::resetForTests(); });

std::string numText(int64_t v) { return std::to_string(v); }

std::string textOf(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(d, key);
  return v && !v->isNull() ? v->stringValue() : std::string();
}
}  // namespace

uint64_t KVXUserInfoDeal::loginMask() { return g_mask.load(); }
bool KVXUserInfoDeal::IsTradeLogin(uint64_t bits) { return (g_mask.load() & bits) == bits; }
bool KVXUserInfoDeal::IsHaveTradeLogin(uint64_t bits) { return (g_mask.load() & bits) != 0; }

void KVXUserInfoDeal::SetTradeLogState(int64_t state, uint64_t bits, bool withNotifi) {
  auto& center = ns::NotificationCenter::defaultCenter();
  // The flag only decides whether observers hear of the change; the mask changes either way.
  if (state == 1) {
    // Observers still see the old mask.
    if (withNotifi)
      center.postNotificationName(KVXNotifi_ChangeLoginState, ns::Value(numText(int64_t(bits)) + "|1"));
    g_mask.fetch_or(bits);
  } else if ((g_mask.load() & bits) != 0) {
    g_mask.fetch_and(~bits);
    if (withNotifi) {
      center.postNotificationName(KVXNotifi_ChangeLoginState,
                                  ns::Value(numText(int64_t(bits)) + "|" + numText(state)));
      center.postNotificationName(KVXNotifi_CheckTradeGrid, ns::Value(ns::Dictionary{{"ShowAll", "1"}}));
    }
  }
  if (state != 1 && (bits & 1) != 0) {
    auto& env = kvxUserinfoEnvironment();
    if (env.hostCallback) {
      kvxLogIf(kvxLogBitTrace, (g_mask.load() & 1) ? "StockTrade_Log Exist ISBUG" : "StockTrade_Log NO Exist ISOK!");
      env.hostCallback(ns::Dictionary{{"JYLOGOUT", ns::Array{ns::Value("0")}}});
    }
  }
  if (bits == 1) center.postNotificationName(KVXNotifi_ChangeShortCut, ns::Value("LoginOnLoad();"));
}

bool KVXUserInfoDeal::SaveAndLoadLogin(bool read, int64_t) {
  kvxUserData::getShareClass();
  return read ? readKvxUserData() : writeKvxUserData();
}

std::map<std::string, std::string> KVXUserInfoDeal::ReadOldConfigFile() {
  std::map<std::string, std::string> out;
  auto path = kvxDocumentsPath("KvxData/Config/Systerm.cfg", false);
  if (!path) return out;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return out;
  std::stringstream ss;
  ss << in.rdbuf();
  for (const auto& line : ns::componentsSeparatedByString(ss.str(), "\r\n")) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    out.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

bool KVXUserInfoDeal::readKvxUserData() {
  kvxLogIf(kvxLogBitTrace, "SaveAndLoadLogin -- Read");
  auto user = kvxUserData::getShareClass();
  user->reSetUserData();
  std::optional<ns::Dictionary> dict;
  ns::Value stored = kvxKeyChain::load("com.kvx.userinfo");
  if (stored.isDictionary()) dict = stored.dictionary();
  if (!dict) dict = kvxLoadDictionaryPlist("kvxUserSysternInfo");
  if (dict) {
    std::string fields[8] = {textOf(*dict, "kvxMobileCode"),    textOf(*dict, "kvxCheckKEY"),
                             textOf(*dict, "kvxUserType"),      textOf(*dict, "kvxMZTKFLAG"),
                             textOf(*dict, "kvxRememberPWD"),   textOf(*dict, "kvxPassword"),
                             textOf(*dict, "kvxLockTradeTime"), textOf(*dict, "kvxSecure")};
    std::string value = textOf(*dict, "kvxUserDataValue");
    if (ns::textIntValue(textOf(*dict, "kvxUserDataVersion")) == 1 && !value.empty()) {
      if (auto plain = kvxDecryptLocalString(value)) {
        auto parts = ns::componentsSeparatedByString(*plain, "|");
        if (parts.size() > 3)
          for (size_t i = 0; i < 8 && i < parts.size(); ++i) fields[i] = parts[i];
      }
    }
    user->setNsMobileCode(fields[0]);
    user->setNsCheckKEY(fields[1]);
    if (!fields[2].empty()) user->setIUserType(ns::textIntegerValue(fields[2]));
    if (!fields[3].empty()) user->setNMZTKFlag(ns::textIntegerValue(fields[3]));
    if (!fields[4].empty()) user->setBRememberPWD(ns::textBoolValue(fields[4]));
    user->setNsPassword(fields[5]);
    user->setNsLockTradeTime(fields[6].empty() ? "20" : fields[6]);
    user->setNsSecure(fields[7].empty() ? "1" : fields[7]);
  } else {
    auto cfg = ReadOldConfigFile();
    if (auto it = cfg.find("SysAccount"); it != cfg.end()) user->setNsMobileCode(it->second);
    if (auto it = cfg.find("SysAccountPW"); it != cfg.end()) user->setNsCheckKEY(it->second);
  }
  return true;
}

namespace {
ns::Dictionary userRecord(const kvxUserData& u, bool withSecrets) {
  std::string lock = u.nsLockTradeTime().empty() ? "20" : u.nsLockTradeTime();
  std::string secure = u.nsSecure().empty() ? "1" : u.nsSecure();
  std::string text = u.nsMobileCode() + "|" + (withSecrets ? u.nsCheckKEY() : "") + "|" +
                     std::to_string(u.iUserType()) + "|" + std::to_string(u.nMZTKFlag()) + "|" +
                     (u.bRememberPWD() ? "1" : "0") + "|" + (withSecrets ? u.nsPassword() : "") + "|" + lock +
                     "|" + secure + "|";
  return ns::Dictionary{{"kvxUserDataVersion", "1"}, {"kvxUserDataValue", kvxEncryptLocalString(text).value_or("")}};
}
}  // namespace

bool KVXUserInfoDeal::writeKvxUserData() {
  auto user = kvxUserData::getShareClass();
  if (user->nsMobileCode().empty()) SetTradeLogState(0, kAllBits);
  // The check key and the password stay in the keychain; the documents copy lacks them.
  kvxKeyChain::save("com.kvx.userinfo", ns::Value(userRecord(*user, true)));
  if (kvxSaveDictionaryPlist(userRecord(*user, false), "kvxUserSysternInfo")) {
    g_lastError.clear();
  } else {
    // No number, password or record in the diagnostic: it goes to the log.
    g_lastError = "写入用户失败";
    kvxWriteErrorRecord("KVXUserInfoDeal", "+[KVXUserInfoDeal writeKvxUserData]", 397, g_lastError);
  }
  return true;
}

const std::string& KVXUserInfoDeal::lastError() { return g_lastError; }

bool KVXUserInfoDeal::SaveAndLoadJYAccountList(bool save) {
  auto& list = kvxZJAccountInfo::savedAccountList();
  if (save) {
    ns::Array out;
    for (const auto& a : list) {
      ns::Dictionary d;
      auto put = [&](const char* k, const std::string& v) {
        if (!v.empty()) d.set(k, v);
      };
      put("nsAccount", a->nsAccount());
      put("nsAccountType", a->nsAccountType());
      put("nsCellIndex", a->nsCellIndex());
      put("nsCellName", a->nsCellName());
      put("nsCustomID", a->nsCustomID());
      d.set("nNeedComPwd", std::to_string(a->nNeedComPwd()));
      // The password goes to the keychain, never into the list file.
      kvxZJAccountInfo::StoreSecret("kvxLoginUserList", a->nsAccount(), a->nsAccountType(), a->nsPassword());
      out.push_back(ns::Value(std::move(d)));
    }
    return kvxSaveArrayPlist(out, "kvxLoginUserList");
  }
  list.clear();
  auto arr = kvxLoadArrayPlist("kvxLoginUserList");
  if (!arr) return true;
  for (const auto& v : *arr) {
    if (!v.isDictionary()) continue;
    const auto& d = v.dictionary();
    auto a = std::make_shared<kvxZJAccountInfo>();
    a->setNsAccount(textOf(d, "nsAccount"));
    a->setNsAccountType(textOf(d, "nsAccountType"));
    a->setNsCellIndex(textOf(d, "nsCellIndex"));
    a->setNsCellName(textOf(d, "nsCellName"));
    a->setNsCustomID(textOf(d, "nsCustomID"));
    a->setNNeedComPwd(ns::textIntegerValue(textOf(d, "nNeedComPwd")));
    std::string pw = textOf(d, "nsPassword");  // older files kept it protected in the list
    if (!pw.empty()) {
      a->setNsPassword(kvxDecryptLocalString(pw).value_or(pw));
    } else {
      a->setNsPassword(kvxZJAccountInfo::LoadSecret("kvxLoginUserList", a->nsAccount(), a->nsAccountType()));
    }
    list.push_back(a);
  }
  return true;
}

std::optional<int64_t> KVXUserInfoDeal::SaveAddLoadJYAccountList(bool save, const ns::Array& list) {
  if (list.empty()) return std::nullopt;
  ns::Array stored = kvxLoadArrayPlist("kvxTradeAccountInfo").value_or(ns::Array{});
  if (save) kvxSaveArrayPlist(stored, "kvxTradeAccountInfo");
  return int64_t(stored.size());
}

void KVXUserInfoDeal::resetForTests() {
  g_mask.store(0);
  g_lastError.clear();
}
