#include "kvxZJAccountInfo.h"


#include "KVXUserInfoDeal.h"
#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxKeyChain.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"

namespace {
std::vector<std::shared_ptr<kvxZJAccountInfo>> g_list;
int64_t g_current = -1;
const bool kZJAccountInfoReset = gcd::registerTestReset("kvxZJAccountInfo", [] { kvxZJAccountInfo::resetForTests(); });

enum class Mode { Decode, Plain, DecodeOrStored };

std::string valueOf(const ns::Dictionary& row, std::string_view key, Mode mode) {
  const ns::Value* v = row.find(key);
  if (!v || v->isNull()) return {};
  std::string s = v->stringValue();
  if (s.empty() || mode == Mode::Plain) return s;
  auto plain = kvxDecryptLocalString(s);
  if (plain) return *plain;
  return mode == Mode::DecodeOrStored ? s : std::string();
}

ns::Dictionary loadDict(const std::string& name) {
  if (!kvxDocumentsPlistPath(name, true)) return {};
  return kvxLoadDictionaryPlist(name).value_or(ns::Dictionary{});
}

std::string decodedAccount(const ns::Dictionary& row) { return valueOf(row, "KVXAccount", Mode::DecodeOrStored); }

const char* const kRowTextKeys[] = {"KVXAccount",  "KVXAccountType", "KVXCellName",  "KVXCellIndex",
                                    "KVXCompType", "KVXComPass",     "KVXAccountName", "KVXComPassType",
                                    "KVXAutoLogin", "KVXGgtRights",  "KVXGgtRightsEndDate"};
}  // namespace

std::string kvxZJAccountInfo::LoginTypeKey(int64_t t) {
  switch (t) {
    case 0: return "KVXAccountPTType";
    case 1: return "KVXAccountRZRQType";
    case 2: return "KVXAccountQHType";
    case 3: return "KVXAccountHKType";
    case 8: return "KVXAccountGGQQType";
    case 10: return "KVXAccountCommLoginType";
    default: return {};
  }
}

void kvxZJAccountInfo::StoreSecret(const std::string& scope, const std::string& account, const std::string& type,
                                   const std::string& secret) {
  std::string key = "kvxAccountSecret|" + scope + "|" + account + "|" + type;
  if (secret.empty())
    kvxKeyChain::delete_(key);
  else
    kvxKeyChain::save(key, ns::Value(secret));
}

std::string kvxZJAccountInfo::LoadSecret(const std::string& scope, const std::string& account,
                                         const std::string& type) {
  ns::Value v = kvxKeyChain::load("kvxAccountSecret|" + scope + "|" + account + "|" + type);
  return v.isText() ? v.text() : std::string();
}

void kvxZJAccountInfo::clearFields() {
  int64_t level = nGGShowLevel_;
  *this = kvxZJAccountInfo();
  nGGShowLevel_ = level;
}

void kvxZJAccountInfo::SetZJAccountInfo(const kvxZJAccountInfo* o) {
  if (!o) {
    clearFields();
    return;
  }
  int64_t level = nGGShowLevel_;
  *this = *o;
  nGGShowLevel_ = level;
}

ns::Dictionary kvxZJAccountInfo::accountRow(bool plainWhenEmpty) const {
  ns::Dictionary row;
  auto put = [&](const char* key, const std::string& value) {
    auto p = kvxEncryptLocalString(value);
    if (p)
      row.set(key, *p);
    else if (plainWhenEmpty)
      row.set(key, value);
  };
  put("KVXAccountType", nsAccountType_);
  put("KVXAccount", nsAccount_);
  put("KVXCellName", nsCellName_);
  put("KVXCompType", nsCompType_);
  put("KVXCellIndex", nsCellIndex_);
  put("KVXComPassType", std::to_string(nNeedComPwd_));
  put("KVXAutoLogin", std::to_string(nAutoLogin_));
  put("KVXAccountName", nsAccountName_);
  put("KVXGgtRights", Ggt_rights_);
  put("KVXGgtRightsEndDate", Ggt_rightsEndDate_);
  put("KVXLogVolume", std::to_string(nLogVolume_));
  return row;
}

void kvxZJAccountInfo::fillFromRow(const ns::Dictionary& row, bool protectedValues) {
  Mode m = protectedValues ? Mode::Decode : Mode::Plain;
  nsAccountType_ = valueOf(row, "KVXAccountType", m);
  nsAccount_ = valueOf(row, "KVXAccount", m);
  nsCellName_ = valueOf(row, "KVXCellName", m);
  nsCompType_ = valueOf(row, "KVXCompType", m);
  nsCellIndex_ = valueOf(row, "KVXCellIndex", m);
  nNeedComPwd_ = ns::textIntegerValue(valueOf(row, "KVXComPassType", m));
  nAutoLogin_ = ns::textIntegerValue(valueOf(row, "KVXAutoLogin", m));
  nsComPwd_ = valueOf(row, "KVXComPass", m);
  nsAccountName_ = valueOf(row, "KVXAccountName", m);
  Ggt_rights_ = valueOf(row, "KVXGgtRights", m);
  Ggt_rightsEndDate_ = valueOf(row, "KVXGgtRightsEndDate", m);
  nLogVolume_ = ns::textIntegerValue(valueOf(row, "KVXLogVolume", m));
}

void kvxZJAccountInfo::SaveCurrentData(int64_t loginType, const std::string& fileName) {
  if (fileName.empty()) return;
  ns::Dictionary file = loadDict(fileName);
  std::string key = LoginTypeKey(loginType);
  if (!key.empty()) {
    file.set(key, ns::Value(accountRow(true)));
    StoreSecret(fileName, key, "", nsComPwd_);
  }
  kvxSaveDictionaryPlist(file, fileName);
}

void kvxZJAccountInfo::ReadLastSaveData(int64_t loginType, const std::string& fileName) {
  if (fileName.empty()) return;
  std::string key = LoginTypeKey(loginType);
  ns::Dictionary file = loadDict(fileName);
  if (const ns::Value* row = key.empty() ? nullptr : file.find(key); row && row->isDictionary()) {
    fillFromRow(row->dictionary(), true);
    if (nsComPwd_.empty()) nsComPwd_ = LoadSecret(fileName, key, "");
    return;
  }
  auto older = kvxLoadDictionaryPlist("kvxRecentAccount");
  if (const ns::Value* row = (older && !key.empty()) ? older->find(key) : nullptr; row && row->isDictionary()) {
    fillFromRow(row->dictionary(), false);
    SaveCurrentData(loginType, fileName);
    kvxRemoveDocumentsPlist("kvxRecentAccount");
    return;
  }
  auto cfg = KVXUserInfoDeal::ReadOldConfigFile();
  if (!cfg.empty()) {
    if (auto it = cfg.find("AccountJY"); it != cfg.end()) nsAccount_ = it->second;
    if (auto it = cfg.find("AccountComPwJY"); it != cfg.end()) nsComPwd_ = it->second;
    if (auto it = cfg.find("dtPasswdOrNot"); it != cfg.end()) nNeedComPwd_ = ns::textIntegerValue(it->second) + 1;
    SaveCurrentData(0, fileName);
    return;
  }
  clearFields();
  SaveCurrentData(loginType, fileName);
  kvxRemoveDocumentsPlist("kvxRecentAccount");
}

void kvxZJAccountInfo::ClearLastSaveData(int64_t, const std::string& fileName) {
  if (fileName.empty()) return;
  ns::Dictionary file = loadDict(fileName);
  for (const auto& k : file.keys()) StoreSecret(fileName, k, "", "");
  kvxSaveDictionaryPlist(ns::Dictionary{}, fileName);
}

void kvxZJAccountInfo::SaveAccountInfo(const std::string& fileName) {
  if (fileName.empty()) return;
  ns::Dictionary file = loadDict(fileName);
  ns::Array kept;
  if (const ns::Value* grid = file.find("Grid"); grid && grid->isArray()) {
    for (const auto& v : grid->array()) {
      if (!v.isDictionary()) continue;
      ns::Dictionary row = v.dictionary();
      std::string acc = valueOf(row, "KVXAccount", Mode::Decode);
      std::string type = valueOf(row, "KVXAccountType", Mode::Decode);
      if (acc == nsAccount_ && !type.empty() && type == nsAccountType_) continue;
      const ns::Value* rawAcc = row.find("KVXAccount");
      bool plainRow = rawAcc && !rawAcc->stringValue().empty() && !kvxDecryptLocalString(rawAcc->stringValue());
      if (plainRow) {
        for (const char* k : kRowTextKeys) {
          if (const ns::Value* f = row.find(k)) {
            std::string s = f->stringValue();
            if (auto p = kvxEncryptLocalString(s)) row.set(k, *p);
          }
        }
      }
      // A communication password of an older row moves to the keychain.
      if (const ns::Value* pw = row.find("KVXComPass")) {
        std::string plain = valueOf(row, "KVXComPass", Mode::DecodeOrStored);
        StoreSecret(fileName, valueOf(row, "KVXAccount", Mode::DecodeOrStored),
                    valueOf(row, "KVXAccountType", Mode::DecodeOrStored), plain);
        (void)pw;
        row.remove("KVXComPass");
      }
      kept.push_back(ns::Value(std::move(row)));
    }
  }
  kept.push_back(ns::Value(accountRow(false)));
  StoreSecret(fileName, nsAccount_, nsAccountType_, nsComPwd_);
  file.set("Grid", ns::Value(std::move(kept)));
  kvxSaveDictionaryPlist(file, fileName);
}

void kvxZJAccountInfo::ReadAccountInfo() { ReadAccountInfo("kvxAccountData", g_list); }

void kvxZJAccountInfo::ReadAccountInfo(const std::string& fileName,
                                       std::vector<std::shared_ptr<kvxZJAccountInfo>>& list) {
  list.clear();
  if (fileName.empty()) return;
  auto file = kvxLoadDictionaryPlist(fileName);
  if (!file) {
    auto cfg = KVXUserInfoDeal::ReadOldConfigFile();
    auto it = cfg.find("JYAccountList");
    if (it == cfg.end()) return;
    ns::Array rows;
    for (const auto& entry : ns::componentsSeparatedByString(it->second, "&")) {
      auto cols = ns::componentsSeparatedByString(entry, "|");
      if (cols.empty() || cols[0].empty()) continue;
      ns::Dictionary row{{"KVXAccount", kvxEncryptLocalString(cols[0]).value_or(cols[0])}, {"KVXAccountType", ""}};
      if (cols.size() > 1 && !cols[1].empty()) StoreSecret(fileName, cols[0], "", cols[1]);
      if (cols.size() > 2 && !cols[2].empty()) row.set("KVXComPassType", kvxEncryptLocalString(cols[2]).value_or(""));
      rows.push_back(ns::Value(std::move(row)));
    }
    if (rows.empty()) return;
    file = ns::Dictionary{{"Grid", ns::Value(std::move(rows))}};
    if (!kvxDocumentsPlistPath(fileName, true)) return;
    kvxSaveDictionaryPlist(*file, fileName);
  }
  const ns::Value* grid = file->find("Grid");
  if (!grid || !grid->isArray()) return;
  for (const auto& v : grid->array()) {
    if (!v.isDictionary() || v.dictionary().empty()) continue;
    const auto& row = v.dictionary();
    auto a = std::make_shared<kvxZJAccountInfo>();
    auto t = [&](const char* k) { return valueOf(row, k, Mode::DecodeOrStored); };
    a->nsAccount_ = t("KVXAccount");
    a->nsAccountType_ = t("KVXAccountType");
    a->nsCellIndex_ = t("KVXCellIndex");
    a->nsCellName_ = t("KVXCellName");
    a->nsCompType_ = t("KVXCompType");
    a->nsComPwd_ = t("KVXComPass");
    if (a->nsComPwd_.empty()) a->nsComPwd_ = LoadSecret(fileName, a->nsAccount_, a->nsAccountType_);
    a->nsAccountName_ = t("KVXAccountName");
    a->Ggt_rights_ = t("KVXGgtRights");
    a->Ggt_rightsEndDate_ = t("KVXGgtRightsEndDate");
    a->nNeedComPwd_ = ns::textIntegerValue(t("KVXComPassType"));
    a->nAutoLogin_ = ns::textIntegerValue(t("KVXAutoLogin"));
    a->nLogVolume_ = ns::textIntegerValue(t("KVXLogVolume"));
    list.push_back(a);
  }
}

void kvxZJAccountInfo::DeLAccount(const std::string& account, const std::string& fileName) {
  if (fileName.empty()) return;
  auto file = kvxLoadDictionaryPlist(fileName);
  if (!file) return;
  ns::Array kept;
  if (const ns::Value* grid = file->find("Grid"); grid && grid->isArray()) {
    for (const auto& v : grid->array()) {
      if (!v.isDictionary()) continue;
      const ns::Value* raw = v.dictionary().find("KVXAccount");
      std::string acc = decodedAccount(v.dictionary());
      if (raw && acc == account) {
        StoreSecret(fileName, acc, valueOf(v.dictionary(), "KVXAccountType", Mode::DecodeOrStored), "");
        continue;
      }
      kept.push_back(v);
    }
  }
  const ns::Value* comm = file->find("KVXAccountCommLoginType");
  bool commMatches = comm && comm->isDictionary() &&
                     ns::equalsIgnoreCase(valueOf(comm->dictionary(), "KVXAccount", Mode::Decode), account);
  if (commMatches || kept.empty()) {
    kvxZJAccountInfo().ClearLastSaveData(0);
    if (comm) file->set("KVXAccountCommLoginType", ns::Value(ns::Dictionary{}));
  }
  file->set("Grid", ns::Value(std::move(kept)));
  kvxSaveDictionaryPlist(*file, fileName);
}

std::shared_ptr<kvxZJAccountInfo> kvxZJAccountInfo::GetCurAccount() {
  if (g_current < 0 || g_current >= static_cast<int64_t>(g_list.size())) return nullptr;
  auto a = g_list[static_cast<size_t>(g_current)];
  return a && !a->nsAccount().empty() ? a : nullptr;
}

std::string kvxZJAccountInfo::GetWebAccountList() {
  ReadAccountInfo();
  std::string out;
  for (size_t i = 0; i < g_list.size(); ++i) {
    if (i) out += "|";
    out += g_list[i]->nsAccount() + "=" + g_list[i]->nsAccountName();
  }
  return out;
}

std::vector<std::shared_ptr<kvxZJAccountInfo>>& kvxZJAccountInfo::savedAccountList() { return g_list; }
int64_t kvxZJAccountInfo::currentAccountIndex() { return g_current; }
void kvxZJAccountInfo::setCurrentAccountIndex(int64_t index) { g_current = index; }

void kvxZJAccountInfo::resetForTests() {
  g_list.clear();
  g_current = -1;
}
