#include "kvxUserStock.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxUserinfoEnv.h"

namespace {
std::string g_lastSaveError;
const bool kUserStockReset = gcd::registerTestReset("kvxUserStock", [] { kvxUserStock::resetForTests(); });

std::string userStockTextOf(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v && !v->isNull() ? v->stringValue() : std::string();
}

std::string noBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

bool isVaildStock(const ns::Dictionary& s) { return !userStockTextOf(s, "Code").empty(); }

int64_t typeOf(const ns::Dictionary& s) { return ns::textIntegerValue(userStockTextOf(s, "StockType")); }

int64_t indexIn(const std::optional<ns::Array>& list, const ns::Dictionary& stock) {
  if (!isVaildStock(stock) || !list) return -1;
  std::string code = noBlanks(userStockTextOf(stock, "Code"));
  int64_t type = typeOf(stock);
  for (size_t i = 0; i < list->size(); ++i) {
    const ns::Value& v = (*list)[i];
    if (!v.isDictionary()) continue;
    const auto& e = v.dictionary();
    int64_t t = typeOf(e);
    if (noBlanks(userStockTextOf(e, "Code")) == code && (t == 0 || t == type)) return int64_t(i);
  }
  return -1;
}

ns::Dictionary entryOf(const ns::Dictionary& stock) {
  ns::Dictionary e;
  for (const char* k : {"Name", "Code", "StockProp", "StockType", "StockCommMode"})
    if (const ns::Value* v = stock.find(k)) e.set(k, *v);
  return e;
}

ns::Array reversed(ns::Array a) {
  std::reverse(a.begin(), a.end());
  return a;
}

void writeAppGroupCopy(const ns::Array& list) {
  std::string suite = kvxUserinfoSetting("kvxTodayData");
  auto& env = kvxUserinfoEnvironment();
  int major = env.systemMajorVersion ? env.systemMajorVersion() : 7;
  if (suite.empty() || major <= 6) return;
  auto defaults = ns::UserDefaults::suite(suite);
  defaults->setObject(ns::Value(list), "kvxTodayUserStockData");
  defaults->synchronize();
}

// The diagnostic names the failed operation only: neither the list nor any account goes
// into the log.
bool saveList(const ns::Array& list, const char* file, const char* function, int line, bool options) {
  if (kvxSaveArrayPlist(list, file)) {
    g_lastSaveError.clear();
    return true;
  }
  g_lastSaveError = options ? "本地保存个股期权自选股失败" : "本地保存自选股失败";
  kvxWriteErrorRecord("kvxUserStock", function, line, g_lastSaveError);
  return false;
}

void post(const char* name, const std::optional<ns::Dictionary>& stock, int operation) {
  ns::Dictionary obj;
  if (stock) obj.set("kvxStockInfo", ns::Value(*stock));
  obj.set("kvxOperation", std::to_string(operation));
  ns::NotificationCenter::defaultCenter().postNotificationName(name, ns::Value(std::move(obj)));
}

std::string joinCodes(const ns::Array& list, bool withTypes) {
  std::string out;
  for (const auto& v : list) {
    if (!v.isDictionary()) continue;
    if (!out.empty()) out += ",";
    out += userStockTextOf(v.dictionary(), "Code");
    if (withTypes) out += "|" + std::to_string(typeOf(v.dictionary()));
  }
  return out;
}
}  // namespace

const std::string& kvxUserStock::lastSaveError() { return g_lastSaveError; }

std::optional<ns::Array> kvxUserStock::GetUserStockArray(bool storedOrder) {
  // A damaged list is logged and kept beside (the reader's doing), never silently replaced.
  auto list = kvxLoadArrayPlist("kvxUserStock", true);
  if (storedOrder) return list;
  return list ? reversed(*list) : ns::Array{};
}

bool kvxUserStock::SaveUserStockArray(const std::optional<ns::Array>& list, bool postChange) {
  bool ok = true;
  if (list) {
    ok = saveList(*list, "kvxUserStock", "+[kvxUserStock SaveUserStockArray:post:]", 111, false);
    if (ok) writeAppGroupCopy(*list);
  }
  if (postChange && ok) postUserStockChange(std::nullopt, 0);
  return ok;
}

void kvxUserStock::postUserStockChange(const std::optional<ns::Dictionary>& stock, int operation) {
  post(kvxUserStockNotification, stock, operation);
}

bool kvxUserStock::AddUserStock(const ns::Dictionary& stock) {
  if (!isVaildStock(stock)) return false;
  ns::Array list = GetUserStockArray(true).value_or(ns::Array{});
  if (int64_t i = indexIn(list, stock); i >= 0) list.erase(list.begin() + i);
  list.push_back(ns::Value(entryOf(stock)));
  if (!saveList(list, "kvxUserStock", "+[kvxUserStock AddUserStock:]", 166, false)) return false;
  writeAppGroupCopy(list);
  if (autoSyncOn()) SendAddUserStockReq(stock, false);
  postUserStockChange(stock, 1);
  return true;
}

bool kvxUserStock::DelUserStock(const ns::Dictionary& stock) {
  if (!isVaildStock(stock)) return false;
  ns::Array list = GetUserStockArray(true).value_or(ns::Array{});
  if (int64_t i = indexIn(list, stock); i >= 0) list.erase(list.begin() + i);
  if (!saveList(list, "kvxUserStock", "+[kvxUserStock DelUserStock:]", 284, false)) return false;
  writeAppGroupCopy(list);
  postUserStockChange(stock, 2);
  if (autoSyncOn()) SendDelUserStockReq(stock);
  return true;
}

int64_t kvxUserStock::IndexUserStock(const ns::Dictionary& stock) { return indexIn(GetUserStockArray(true), stock); }

int64_t kvxUserStock::IndexUserStockIn(const std::optional<ns::Array>& list, const ns::Dictionary& stock) {
  return indexIn(list, stock);
}

std::string kvxUserStock::GetNSUserStock(bool withTypes) {
  // Only a list never saved takes the defaults: one the user emptied stays empty.
  if (std::optional<ns::Array> saved = GetUserStockArray(true)) return joinCodes(reversed(*saved), withTypes);
  if (kvxUserinfoSettingInt("kvxUserStockClearAll") > 0 || ns::textBoolValue(kvxUserinfoSetting("kvxUserStockClearAll")))
    return {};
  auto& env = kvxUserinfoEnvironment();
  ns::Array list = env.defaultUserStock ? env.defaultUserStock() : ns::Array{};
  if (list.empty()) return {};
  // The defaults come first shown first; the stored order is the reverse.
  SaveUserStockArray(reversed(list));
  return joinCodes(list, withTypes);
}

std::optional<ns::Array> kvxUserStock::GetGGQQUserStockArray(bool storedOrder) {
  auto list = kvxLoadArrayPlist("kvxUserStockGGQQ", true);
  if (storedOrder) return list;
  return list ? reversed(*list) : ns::Array{};
}

bool kvxUserStock::SaveGGQQUserStockArray(const std::optional<ns::Array>& list, bool postChange) {
  bool ok = true;
  if (list) ok = saveList(*list, "kvxUserStockGGQQ", "+[kvxUserStock SaveGGQQUserStockArray:post:]", 1236, true);
  if (postChange && ok) postGGQQUserStockChange(std::nullopt, 0);
  return ok;
}

void kvxUserStock::postGGQQUserStockChange(const std::optional<ns::Dictionary>& stock, int operation) {
  post(kvxGGQQUserStockNotification, stock, operation);
}

bool kvxUserStock::AddGGQQUserStock(const ns::Dictionary& stock) {
  if (!isVaildStock(stock)) return false;
  ns::Array list = GetGGQQUserStockArray(true).value_or(ns::Array{});
  if (int64_t i = indexIn(list, stock); i >= 0) list.erase(list.begin() + i);
  list.push_back(ns::Value(entryOf(stock)));
  if (!saveList(list, "kvxUserStockGGQQ", "+[kvxUserStock AddGGQQUserStock:]", 1283, true)) return false;
  if (autoSyncOn()) SendAddUserStockReq(stock, true);
  postGGQQUserStockChange(stock, 1);
  return true;
}

bool kvxUserStock::DelGGQQUserStock(const ns::Dictionary& stock) {
  if (!isVaildStock(stock)) return false;
  ns::Array list = GetGGQQUserStockArray(true).value_or(ns::Array{});
  if (int64_t i = indexIn(list, stock); i >= 0) list.erase(list.begin() + i);
  if (!saveList(list, "kvxUserStockGGQQ", "+[kvxUserStock DelGGQQUserStock:]", 1379, true)) return false;
  postGGQQUserStockChange(stock, 2);
  return true;
}

int64_t kvxUserStock::IndexGGQQUserStock(const ns::Dictionary& stock) {
  return indexIn(GetGGQQUserStockArray(true), stock);
}

std::string kvxUserStock::GetNSGGQQUserStock() { return joinCodes(GetGGQQUserStockArray(), true); }

namespace {
bool documentsPlistExists(const char* name) {
  auto p = kvxDocumentsPlistPath(name, false);
  return p && std::filesystem::exists(*p);
}

std::optional<ns::Array> recentList() {
  if (!documentsPlistExists("kvxRecentStockNew")) {
    auto old = kvxLoadArrayPlist("kvxRecentStock");
    if (!old) return kvxLoadArrayPlist("kvxRecentStockNew");
    ns::Array made;
    for (const auto& v : *old)
      if (v.isText()) made.push_back(ns::Value(ns::Dictionary{{"Code", v.text()}}));
    kvxRemoveDocumentsPlist("kvxRecentStock");
    kvxSaveArrayPlist(made, "kvxRecentStockNew");
    return made;
  }
  return kvxLoadArrayPlist("kvxRecentStockNew");
}
}  // namespace

std::string kvxUserStock::GetNSRecentStock() {
  std::string out;
  for (const auto& v : recentList().value_or(ns::Array{})) {
    if (!v.isDictionary()) continue;
    if (!out.empty()) out += ",";
    // An entry of the older list has no type; it goes without one.
    out += userStockTextOf(v.dictionary(), "Code");
    if (v.dictionary().contains("StockType")) out += "|" + std::to_string(typeOf(v.dictionary()));
  }
  return out;
}

void kvxUserStock::AddRecentStock(const ns::Dictionary& stock) {
  if (!isVaildStock(stock)) return;
  ns::Array list = recentList().value_or(ns::Array{});
  std::string code = userStockTextOf(stock, "Code");
  int64_t type = typeOf(stock);
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].isDictionary()) continue;
    const auto& e = list[i].dictionary();
    int64_t t = typeOf(e);
    if (userStockTextOf(e, "Code") == code && (t == 0 || t == type)) {
      list.erase(list.begin() + int64_t(i));
      break;
    }
  }
  list.insert(list.begin(), ns::Value(entryOf(stock)));
  kvxSaveArrayPlist(list, "kvxRecentStockNew");
  postRecentStockChange();
}

void kvxUserStock::ClearRecentStock() {
  if (!recentList()) return;
  kvxSaveArrayPlist(ns::Array{}, "kvxRecentStockNew");
  postRecentStockChange();
}

void kvxUserStock::postRecentStockChange() {
  auto& env = kvxUserinfoEnvironment();
  if (env.isPad && env.isPad()) ns::NotificationCenter::defaultCenter().postNotificationName(kvxRectStockNotification);
}

void kvxUserStock::readOldVersionUserStock() {
  if (!GetUserStockArray().empty()) return;
  auto path = kvxDocumentsPath("KvxData/Block/UserStock.blk", false);
  if (!path || !std::filesystem::exists(*path)) return;
  std::string bytes;
  {
    std::ifstream in(*path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ns::Array list;
  for (size_t off = 0; off + 56 <= bytes.size(); off += 56) {
    auto field = [&](size_t from, size_t len) {
      std::string s = bytes.substr(off + from, len);
      if (auto z = s.find('\0'); z != std::string::npos) s.resize(z);
      return s;
    };
    std::string code = field(2, 6);
    std::string name = ns::gb18030ToUtf8(field(8, 16)).value_or("");
    if (code.empty()) continue;
    list.push_back(ns::Value(ns::Dictionary{{"Name", name}, {"Code", code}, {"StockType", "0"}}));
  }
  if (!list.empty()) SaveUserStockArray(list);
  std::error_code ec;
  std::filesystem::remove(*path, ec);
}
