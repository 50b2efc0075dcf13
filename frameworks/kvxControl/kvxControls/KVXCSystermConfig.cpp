/*
 * Loads one property list into typed fields and answers lookups by key from the same dictionary.
 * Constructing a config resets its fields and then runs InitPath, so making the shared instance is
 * what reads the file. The static getters work on the current shared instance without creating
 * one, which is why initShareClass has to come first. One mutex guards the instance pointer, the
 * load mark, the internal version and the default registration number. A small store over the
 * standard user defaults follows at the end.
 */
#include "KVXCSystermConfig.h"

#include <mutex>

#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"
#include "kvxMobileInitParams.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"

namespace {
// Not recursive: shared(), internalVersionText() and InitPath lock it themselves, so none of them
// may be called while it is held.
std::mutex g_cSystermConfigMutex;
std::shared_ptr<KVXCSystermConfig> g_cSystermConfigShared;
bool g_loaded = false;
std::string g_internalVersion;
// Service number of the mobile-number registration when the settings name none.
const char* const kDefaultRegistNumber = "10000000";
std::string g_registNumber = kDefaultRegistNumber;

// The initialiser registers the reset during static initialisation; the constant itself is not
// read.
[[maybe_unused]] const bool kCSystermConfigReset = gcd::registerTestReset("KVXCSystermConfig", [] {
  KVXCSystermConfig::resetForTests();
});

// Only missing, null and empty text count as empty; a number 0 or an empty array does not.
bool nonEmpty(const ns::Value* v) {
  if (!v || v->isNull()) return false;
  if (v->isText()) return !v->text().empty();
  return true;
}

std::string shortVersion() {
  auto main = ns::Bundle::mainBundle();
  return main ? main->shortVersionString() : std::string();
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains the mark is not
  // replaced again. The mark must not be empty.
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

// The about text of the settings with its version marks filled.
std::string filledAboutText(const ns::Dictionary& d, const std::string& inVersion) {
  const ns::Value* v = d.find("AboutCopyright");
  std::string about = v ? v->stringValue() : std::string();
  if (about.empty()) return about;
  replaceAll(about, "[-SysVersion-]", shortVersion());
  replaceAll(about, "[-InVersion-]", inVersion.empty() ? "未指定内部版本号" : inVersion);
  return about;
}

// Hands out an owning pointer, so a caller's instance survives a freeShareClass that runs
// meanwhile.
std::shared_ptr<KVXCSystermConfig> shared() {
  std::lock_guard lock(g_cSystermConfigMutex);
  return g_cSystermConfigShared;
}

const ns::Value* onDemand(std::string_view key) {
  if (key.empty()) return nullptr;
  auto config = shared();
  if (!config || !config->pDict()) return nullptr;
  return kvxValueForKey(*config->pDict(), key);
}
}  // namespace

KVXCSystermConfig::KVXCSystermConfig() { CSystermConfig_(); }

KVXCSystermConfig::~KVXCSystermConfig() { _CSystermConfig(); }

void KVXCSystermConfig::initShareClass() {
  std::shared_ptr<KVXCSystermConfig> made;
  {
    std::lock_guard lock(g_cSystermConfigMutex);
    if (g_cSystermConfigShared) return;
  }
  // Built outside the lock because the constructor reaches InitPath, which takes the same mutex.
  // Two threads may therefore both build one; the second check keeps the first stored and drops
  // the other.
  made = std::make_shared<KVXCSystermConfig>();
  std::lock_guard lock(g_cSystermConfigMutex);
  if (!g_cSystermConfigShared) g_cSystermConfigShared = std::move(made);
}

std::shared_ptr<KVXCSystermConfig> KVXCSystermConfig::getShareClass() {
  initShareClass();
  return shared();
}

std::shared_ptr<KVXCSystermConfig> KVXCSystermConfig::currentShareClass() { return shared(); }

// Holders of the old instance keep it; the next getShareClass builds a new one and reads the file
// again.
void KVXCSystermConfig::freeShareClass() {
  std::lock_guard lock(g_cSystermConfigMutex);
  g_cSystermConfigShared.reset();
}

void KVXCSystermConfig::resetForTests() {
  std::lock_guard lock(g_cSystermConfigMutex);
  g_cSystermConfigShared.reset();
  g_loaded = false;
  g_internalVersion.clear();
  g_registNumber = kDefaultRegistNumber;
}

void KVXCSystermConfig::setInternalVersionText(std::string text) {
  {
    // This scope must end before shared() below, which locks the same mutex.
    std::lock_guard lock(g_cSystermConfigMutex);
    g_internalVersion = text;
  }
  // Something may have read the settings before start-up named the version: fill again.
  if (auto config = shared(); config && config->pDict())
    config->setStrAboutCopyright(filledAboutText(*config->pDict(), text));
}

std::string KVXCSystermConfig::internalVersionText() {
  std::lock_guard lock(g_cSystermConfigMutex);
  return g_internalVersion;
}

void KVXCSystermConfig::setDefaultRegistNumber(std::string number) {
  std::lock_guard lock(g_cSystermConfigMutex);
  g_registNumber = std::move(number);
}

std::string KVXCSystermConfig::defaultRegistNumber() {
  std::lock_guard lock(g_cSystermConfigMutex);
  return g_registNumber;
}

// The reset also drops pDict_, and that lets InitPath get past its guard and load again.
void KVXCSystermConfig::CSystermConfig_() {
  _CSystermConfig();
  InitPath("kvxSystermSetting");
}

// These values stand when the file can't be loaded. The boolean defaults and the height 49 are
// repeated as fallbacks in InitPath, so change both places together.
void KVXCSystermConfig::_CSystermConfig() {
  strMainTitle_.clear();
  strCompanyName_.clear();
  strSysFrom_.clear();
  sYYBCode_.clear();
  strMZTK_.clear();
  strAboutSoftName_.clear();
  strAboutCopyright_.clear();
  kvxiniturl_.clear();
  pDict_.reset();
  nDefaultIndex_ = 0;
  bRZRQHZLogin_ = true;
  bShowbottomTool_ = true;
  bOldDFCGPWShow_ = false;
  bJJDTWithoutModify_ = false;
  bSupportChangeFundPW_ = true;
  bSupportChangeTXPW_ = false;
  bGPAndZJ_ = false;
  nToolBarHeight_ = 49;
  nSecLength_ = 0;
  nsOrderIconString_ = "⋮";
}

void KVXCSystermConfig::InitPath(std::string_view name) {
  if (name.empty()) return;
  {
    std::lock_guard lock(g_cSystermConfigMutex);
    // Skips only when this object still holds its dictionary; after a failed load pDict_ is empty
    // and a later call tries again.
    if (g_loaded && pDict_) return;
    g_loaded = true;
  }
  auto loaded = kvxLoadDictionaryPlist("kvxSystermSetting");
  if (!loaded) return;
  pDict_ = std::move(*loaded);
  const ns::Dictionary& d = *pDict_;
  auto get = [&](std::string_view key) { return d.find(key); };
  auto text = [&](std::string_view key) {
    const ns::Value* v = get(key);
    return v ? v->stringValue() : std::string();
  };
  auto integer = [&](std::string_view key) {
    const ns::Value* v = get(key);
    return v ? v->intValue() : 0;
  };
  // The default covers a missing key, a null and an empty text.
  auto truthIfNotEmpty = [&](std::string_view key, bool def) {
    const ns::Value* v = get(key);
    return nonEmpty(v) ? v->boolValue() : def;
  };
  // Here the default covers a missing key only; an empty text is converted by boolValue.
  auto truthIfPresent = [&](std::string_view key, bool def) {
    const ns::Value* v = get(key);
    return v ? v->boolValue() : def;
  };
  // Keeps the low eight bits, so 127 stays 127 but 256 reads as 0.
  auto signedByte = [&](std::string_view key) { return static_cast<int8_t>(integer(key)); };

  nDefaultIndex_ = integer("DefaultIndex");
  strMainTitle_ = text("MainTitle");
  strCompanyName_ = text("CompanyName");
  strSysFrom_ = text("CFrom");
  if (strSysFrom_.empty()) strSysFrom_ = "kvx.iphone";
  // A version in the file wins, then one already set in the parameters, and the bundle's short
  // version comes last.
  if (auto params = kvxMobileInitParams::getShareInstance()) {
    std::string upVersion = text("SysFromVer");
    if (!upVersion.empty()) {
      params->setG_nsUpVersion(upVersion);
    } else if (params->g_nsUpVersion().empty()) {
      params->setG_nsUpVersion(shortVersion());
    }
  }
  sYYBCode_ = text("YYBCode");
  sRZRQYYBCode_ = text("RZRQYYBCode");
  sGGQQYYBCode_ = text("GGQQYYBCode");
  bRZRQHZLogin_ = truthIfNotEmpty("RZRQHZLogin", true);
  biPadPureBg_ = truthIfNotEmpty("iPadPureBg", false);
  strAboutSoftName_ = text("AboutSoftName");
  // internalVersionText() locks the mutex, which is free again here because the guard's scope
  // above has closed.
  strAboutCopyright_ = filledAboutText(d, internalVersionText());
  strMZTK_ = text("Disclaimer");
  bNeedRegist_ = signedByte("NeedRegist");
  bUserStockNeedLogin_ = signedByte("UserStockNeedLogin");
  bRegistSucToDownload_ = signedByte("RegistSucToDownload");
  // There is no fallback between the two keys: a pad without "kvxiniturlipad" gets an empty text.
  kvxiniturl_ = text(dev::facts().idiom == dev::InterfaceIdiom::Pad ? "kvxiniturlipad" : "kvxiniturl");
  kvxiniturl5_ = text("kvxiniturl5");
  bShowbottomTool_ = truthIfNotEmpty("ShowbottomTool", true);
  bOldDFCGPWShow_ = truthIfNotEmpty("OldDFCGPWShow", false);
  bJJDTWithoutModify_ = truthIfNotEmpty("JJDTWithoutModify", false);
  nsFundCode_ = text("FundCode");
  defDownColor_ = text("DefDownColor");
  bSupportChangeFundPW_ = truthIfPresent("SupportChangeFundPW", true);
  if (get("kvxXGTipMessage")) kvxXGTipMessage_ = text("kvxXGTipMessage");
  bSupportChangeTXPW_ = truthIfPresent("SupportChangeTXPW", false);
  bGPAndZJ_ = truthIfPresent("GPAndZJ", false);
  if (nonEmpty(get("ToolBarHeight"))) nToolBarHeight_ = integer("ToolBarHeight");
  // Catches zero and negative heights: 0 or -5 becomes 49, while 60 stays.
  if (nToolBarHeight_ < 1) nToolBarHeight_ = 49;
  bSBSpecialPriceType_ = integer("SBSpecialPriceType") != 0;
  bSelectFirstRow_ = signedByte("SelectFirstRow");
  bBuySellWithTrend_ = integer("BuySellWithTrend") != 0;
  bNSearchFunc_ = truthIfPresent("NSearchFunc", false);
  bNSearchFuncJY_ = truthIfPresent("NSearchFuncJY", false);
  bSelectJYTabbar_ = signedByte("SelectJYTabbar");
  bNStockNeedHQ_ = truthIfPresent("NStockNeedHQ", false);
  bWudangOnly_ = truthIfPresent("WudangOnly", false);
  etfWithdrawAction_ = text("ETFWithdrawAction");
  rzrqDRLS_ = text("RZRQDRLS");
  themeColor_ = text("ThemeColor");
  // A missing key keeps the default icon text; a key with an empty text clears it.
  if (get("kvxShowOrderIcon")) nsOrderIconString_ = text("kvxShowOrderIcon");
  nSecLength_ = integer("SecLength");
  // Put into the dictionary because it has no typed field, so getStringWithKey finds it. A value
  // from the file is kept, even an empty one.
  if (!get("Registnumber")) pDict_->set("Registnumber", defaultRegistNumber());
}

bool KVXCSystermConfig::getBoolWithKey(std::string_view key) {
  if (key.empty()) return false;
  auto config = shared();
  if (!config || !config->pDict()) return false;
  // Looks the key up directly instead of through onDemand, so a key that differs in case reads as
  // NO.
  const ns::Value* v = config->pDict()->find(key);
  return v && v->integerValue() > 0;
}

std::optional<std::string> KVXCSystermConfig::getStringWithKey(std::string_view key) {
  const ns::Value* v = onDemand(key);
  if (!v || v->isNull()) return std::nullopt;
  // An empty text comes back as an empty string, not as nullopt; arrays, dictionaries and other
  // kinds come back as their description.
  if (v->isText() || v->isNumber()) return v->stringValue();
  return v->description();
}

std::optional<ns::Array> KVXCSystermConfig::getArrayWithKey(std::string_view key) {
  const ns::Value* v = onDemand(key);
  if (!v || !v->isArray()) return std::nullopt;
  return v->array();
}

std::optional<ns::Dictionary> KVXCSystermConfig::getDictionaryWithKey(std::string_view key) {
  const ns::Value* v = onDemand(key);
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}

double KVXCSystermConfig::getFloatWithKey(std::string_view key) {
  // Going through the text lets a number and a number written as text read alike.
  auto s = getStringWithKey(key);
  if (!s || s->empty()) return 0;
  return ns::textDoubleValue(*s);
}

int32_t KVXCSystermConfig::getIntValueWithKey(std::string_view key) {
  auto s = getStringWithKey(key);
  return s ? ns::textIntValue(*s) : 0;
}

ns::Array KVXCSystermConfig::ayDefaultUserStock() const {
  if (!pDict_) return {};
  const ns::Value* v = pDict_->find("kvxDefaultUserStock");
  return v && v->isArray() ? v->array() : ns::Array{};
}

// Keeps the order and any duplicates of the settings; an entry without a code is dropped.
ns::Array KVXCSystermConfig::defaultUserStockEntries() const {
  ns::Array out;
  for (const ns::Value& v : ayDefaultUserStock()) {
    std::string code, kind, name;
    if (v.isText()) {
      // Splitting yields at least one part, so parts[0] exists. "510050|2|ETF" gives code 510050,
      // kind 2 and name ETF; further parts are ignored.
      auto parts = ns::componentsSeparatedByString(v.text(), "|");
      code = parts[0];
      if (parts.size() > 1) kind = parts[1];
      if (parts.size() > 2) name = parts[2];
    } else if (const ns::Dictionary* d = v.ifDictionary()) {
      code = d->get("Code").stringValue();
      kind = d->get("StockType").stringValue();
      name = d->get("Name").stringValue();
    }
    if (code.empty()) continue;
    // A kind that is no number counts as none.
    if (kind.empty() || kind.find_first_not_of("0123456789") != std::string::npos) kind = "0";
    // An entry without a name shows its code: "510050" gives Name 510050 and StockType 0.
    out.push_back(ns::Value(ns::Dictionary{{"Code", ns::Value(code)},
                                           {"Name", ns::Value(name.empty() ? code : name)},
                                           {"StockType", ns::Value(kind)}}));
  }
  return out;
}

bool KVXCSystermConfig::IsFundCode(std::string_view code) const {
  if (code.empty()) return false;
  if (nsFundCode_.empty()) return true;
  std::string_view all = nsFundCode_;
  size_t start = 0;
  // The bound includes size() so that a trailing "&" ends in one empty prefix, which is skipped.
  // With "51&159", code 159915 fails on "51", then start moves to 3 and "159" matches.
  while (start <= all.size()) {
    size_t amp = all.find('&', start);
    std::string_view prefix = all.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    if (!prefix.empty() && code.substr(0, prefix.size()) == prefix) return true;
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return false;
}

// Returns 1 when the row passes and 0 when it doesn't. Row indexes below 1, message types outside
// 50122 to 50137, the six types listed below and a column outside the row all pass unchecked.
int64_t KVXCSystermConfig::CheckValidRow(const ns::Array* ayRow, int64_t nRowIndex, int64_t nComIndex,
                                         int64_t nMsgType, bool bCodeCheck) const {
  if (nRowIndex < 1) return 1;
  if (nMsgType < 50122 || nMsgType > 50137) return 1;
  switch (nMsgType) {
    case 50127: case 50130: case 50131: case 50134: case 50135: case 50136:
      return 1;
    default:
      break;
  }
  if (!ayRow || nComIndex < 0 || nComIndex >= static_cast<int64_t>(ayRow->size())) return 1;
  // For the remaining types the result is 0 unless a code check is asked for. With "FundCode" set
  // to "51", type 50123 and row 2, code 510050 gives 1 and 600000 gives 0.
  if (!bCodeCheck) return 0;
  std::string code = (*ayRow)[static_cast<size_t>(nComIndex)].stringValue();
  return (!code.empty() && IsFundCode(code)) ? 1 : 0;
}

std::shared_ptr<kvxUserSaveDataObj> kvxUserSaveDataObj::getShareInstance() {
  // A function-local static is initialised once even when threads race for it, and it lives until
  // the process exits.
  static std::shared_ptr<kvxUserSaveDataObj> instance = std::make_shared<kvxUserSaveDataObj>();
  return instance;
}

void kvxUserSaveDataObj::setUserDataValue(const std::optional<std::string>& value, std::string_view key) {
  // A missing value leaves the stored one in place, so nullopt can't be used to delete; an empty
  // string is stored.
  if (!value || key.empty()) return;
  auto defaults = ns::UserDefaults::standardUserDefaults();
  defaults->setObject(*value, key);
  defaults->synchronize();
}

std::optional<std::string> kvxUserSaveDataObj::getUserDataValueForKey(std::string_view key) const {
  if (key.empty()) return std::nullopt;
  return ns::UserDefaults::standardUserDefaults()->stringForKey(key);
}
