#include "kvxInitAppParams.h"

#include <filesystem>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxFuctionListObj.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxTechSetting.h"
#include "kvxThemeIndex.h"

namespace {

// The framework resources the app bundle ships (resources/kvx.bundle).
constexpr const char* kBundleName = "kvx";
constexpr int32_t kRefreshSeconds = 3;

std::string bundleVersion() { return ns::Bundle::mainBundle()->bundleVersion(); }

bool firstFor(const char* key) {
  auto d = ns::UserDefaults::standardUserDefaults();
  std::string version = bundleVersion();
  if (auto stored = d->stringForKey(key); stored && *stored == version) return false;
  d->setObject(ns::Value(version), key);
  return true;
}

void copyKeys(const ns::Dictionary& from, std::initializer_list<const char*> keys) {
  auto d = ns::UserDefaults::standardUserDefaults();
  for (const char* k : keys)
    if (const ns::Value* v = from.find(k)) d->setObject(*v, k);
}

ns::Dictionary readKeys(std::initializer_list<const char*> keys) {
  auto d = ns::UserDefaults::standardUserDefaults();
  ns::Dictionary out;
  for (const char* k : keys)
    if (ns::Value v = d->objectForKey(k); !v.isNull()) out.set(k, v);
  return out;
}

// The wrapper mirrors every save into its file store; values of earlier versions are
// emptied in the keychain item alone.
void saveInChainOnly(std::string_view key, const ns::Value& value) {
  auto q = kvxKeyChain::getKeychainQuery(kvxKeyChain::itemName(key));
  sec::itemDelete(q);
  sec::itemAdd(q, kvxKeyChain::archive(value), sec::Accessibility::AfterFirstUnlock);
}

}  // namespace

std::shared_ptr<kvxFuctionListObj> kvxInitAppParams() {
  auto params = kvxMobileInitParams::getShareInstance();
  params->setBDefaultDescrypt(true);
  params->setG_nsBundlename(kBundleName);
  params->setG_Http_MAX_AGE(0);

  // The custom chart settings of older versions go once per installation. Preferences that
  // were damaged (and so started empty) do not make a first run: the settings stay.
  auto saved = kvxUserSaveDataObj::getShareInstance();
  if (ns::textIntValue(saved->getUserDataValueForKey("kvxTechSettingChange").value_or("")) != 1) {
    if (auto path = kvxDocumentsPlistPath("kvxCustomSetting", false);
        path && !ns::UserDefaults::standardUserDefaults()->recoveredFromDamage()) {
      std::error_code ec;
      std::filesystem::remove(*path, ec);
    }
    saved->setUserDataValue(std::string("1"), "kvxTechSettingChange");
  }

  KVXCSystermConfig::setInternalVersionText(kvxInternalVersionTag);
  ns::setLogFlags(1);
  if (ns::logEnabled(8)) ns::logLine(kvxVersionHistoryText());

  auto app = KVXAppObj::currentShareInstance();
  if (app) app->bLeftPanelEnabled = true;
  kvxSetCurrentThemeIndex(1);
  kvxAutoPushSwitch.store(1);
  g_nRequestTimer.store(kRefreshSeconds);

  // Every start resets the quote refresh interval.
  auto tech = kvxTechSetting::getInstance();
  tech->setNRequestTimer(kRefreshSeconds);
  tech->SaveData();
  tech->setValueForKeyPath(ns::Value("3"), "_nRequestTimer");

  // The holdings switch: on until the user turns it off, and the user's choice outlives the
  // start (writing "0" at every start hid the detail screen's holding strip for good).
  if (saved->getUserDataValueForKey("kvxtradestockshow").value_or("").empty())
    saved->setUserDataValue(std::string("1"), "kvxtradestockshow");
  // The wrapper's plain save and load go to its sealed file store from now on.
  g_bUseChainData.store(false);

  // Values of earlier versions are emptied in the keychain itself; the file store keeps
  // the current ones.
  ns::Value info = kvxKeyChain::loadFromChain("com.kvx.userinfo");
  ns::Value mobile = kvxKeyChain::loadFromChain("com.kvx.logmobile");
  if (!mobile.stringValue().empty()) saveInChainOnly("com.kvx.logmobile", ns::Value(std::string()));
  if (const ns::Dictionary* d = info.ifDictionary(); d && !d->empty())
    saveInChainOnly("com.kvx.userinfo", ns::Value(ns::Dictionary()));

  if (app) {
    app->bLeftPanelEnabled = false;
    app->bRightPanelEnabled = false;
  }
  return kvxFuctionListObj::getShareInstance();
}

bool kvxIsFirstLoad() { return firstFor("lastVersion"); }
bool kvxIsFirstLoadHome() { return firstFor("lastVersionhome"); }
bool kvxIsFirstLoadCustomer() { return firstFor("lastVersioncustomer"); }
bool kvxIsFirstLoadFind() { return firstFor("lastVersionFind"); }

bool kvxIsFirstLaunch() {
  auto d = ns::UserDefaults::standardUserDefaults();
  if (!d->objectForKey("lastLaunch").isNull()) return false;
  d->setObject(ns::Value(bundleVersion()), "lastLaunch");
  return true;
}

void kvxLaunchStatus(const ns::Dictionary& status) { copyKeys(status, {"jumpFlag", "title", "url"}); }
ns::Dictionary kvxGetLaunchStatus() { return readKeys({"jumpFlag", "title", "url"}); }
void kvxRemoveLaunchStatus() {
  auto d = ns::UserDefaults::standardUserDefaults();
  for (const char* k : {"jumpFlag", "title", "url"}) d->setObject(ns::Value(std::string()), k);
}
void kvxSaveLaunchValue(const ns::Dictionary& value) { copyKeys(value, {"img_id", "ad_url", "ad_title"}); }
ns::Dictionary kvxGetLaunchValue() { return readKeys({"img_id", "ad_url", "ad_title"}); }
void kvxSaveImage(const ns::Value& picture) { ns::UserDefaults::standardUserDefaults()->setObject(picture, "launchImage"); }
