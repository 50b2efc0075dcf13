#include "JQIMSDKDeviceHelper.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "JQIMCacheHelper.h"
#include "JQStringHelper.h"
#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "net/Reachability.h"
#include "net/Telephony.h"

namespace {

constexpr const char* kLongitude = "SDK_CommonLongitude";
constexpr const char* kLatitude = "SDK_CommonLatitude";
constexpr const char* kAddressName = "SDK_CommonAddressName";
constexpr const char* kAddressCity = "SDK_CommonAddressCity";
constexpr const char* kAppVersion = "JQIMSDKAppVersion";

std::mutex& instanceMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<JQIMSDKDeviceHelper>& instanceSlot() {
  static std::shared_ptr<JQIMSDKDeviceHelper> s;
  return s;
}

const bool kSDKDeviceHelperRegistered =
    gcd::registerTestReset("JQIMSDKDeviceHelper", [] { JQIMSDKDeviceHelper::resetInstanceForTesting(); });

std::optional<std::string> storedText(const char* key) {
  ns::Value v = JQIMCacheHelper::valueForKey(key);
  if (!v.isText()) return std::nullopt;
  return v.text();
}

std::string formatAddress(const dev::HardwareAddress& a, const char* fmt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, a[0], a[1], a[2], a[3], a[4], a[5]);
  std::string s = buf;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::shared_ptr<JQIMSDKDeviceHelper> JQIMSDKDeviceHelper::instance() {
  std::lock_guard lock(instanceMutex());
  if (!instanceSlot()) instanceSlot() = std::make_shared<JQIMSDKDeviceHelper>();
  return instanceSlot();
}

void JQIMSDKDeviceHelper::resetInstanceForTesting() {
  std::lock_guard lock(instanceMutex());
  instanceSlot().reset();
}

std::string JQIMSDKDeviceHelper::deviceId() {
  if (dev::systemVersionNumber() >= 7) return dev::identifierForVendor();
  auto defaults = ns::UserDefaults::standardUserDefaults();
  ns::Value stored = defaults->objectForKey("DEVICE_MAC_ADDR");
  if (JQStringHelper::isNotEmpty(stored)) return stored.stringValue();
  auto a = dev::hardwareAddress("en0");
  if (!a) return "";
  std::string id = formatAddress(*a, "%02x-%02x-%02x-%02x-%02x-%02x");
  defaults->setObject(ns::Value(id), "DEVICE_MAC_ADDR");
  return id;
}

std::string JQIMSDKDeviceHelper::osVersion() { return dev::systemVersion(); }

std::string JQIMSDKDeviceHelper::appVersion() { return ns::Bundle::mainBundle()->shortVersionString(); }

void JQIMSDKDeviceHelper::getLoc() { instance()->startLocating(); }

void JQIMSDKDeviceHelper::startLocating() {
  lManager_ = kits::LocationManager::create();
  lManager_->setDelegate(weak_from_this());
  lManager_->setDesiredAccuracy(kits::kLocationAccuracyHundredMeters);
  if (dev::systemVersionNumber() >= 8) {
    lManager_->requestWhenInUseAuthorization();
    lManager_->requestAlwaysAuthorization();
  }
  lManager_->startUpdatingLocation();
}

void JQIMSDKDeviceHelper::locationManagerDidUpdateLocations(kits::LocationManager& m,
                                                           const std::vector<kits::Coordinate>& locations) {
  if (locations.empty()) return;
  kits::Coordinate c = locations.back();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lf", c.longitude);
  JQIMCacheHelper::setValue(ns::Value(std::string(buf)), kLongitude);
  std::snprintf(buf, sizeof buf, "%lf", c.latitude);
  JQIMCacheHelper::setValue(ns::Value(std::string(buf)), kLatitude);
  geocoder_.reverseGeocodeLocation(c, [](const std::vector<kits::Placemark>& places,
                                         const std::optional<kits::LocationError>& error) {
    if (places.empty()) {
      if (error)
        ns::logLine("An error occurred = " + error->description);
      else
        ns::logLine("No results were returned.");
      return;
    }
    const kits::Placemark& p = places.front();
    std::string city = p.locality.value_or(p.administrativeArea.value_or(""));
    ns::logLine("city = " + city);
    std::string address = city + p.subLocality.value_or("") + p.thoroughfare.value_or("") +
                          p.subThoroughfare.value_or("");
    JQIMCacheHelper::setValue(ns::Value(address), kAddressName);
    JQIMCacheHelper::setValue(ns::Value(city), kAddressCity);
  });
  m.stopUpdatingLocation();
}

std::optional<std::string> JQIMSDKDeviceHelper::longitude() { return storedText(kLongitude); }
std::optional<std::string> JQIMSDKDeviceHelper::latitude() { return storedText(kLatitude); }
std::optional<std::string> JQIMSDKDeviceHelper::addressName() { return storedText(kAddressName); }
std::optional<std::string> JQIMSDKDeviceHelper::addressCity() { return storedText(kAddressCity); }

std::string JQIMSDKDeviceHelper::getNetWorkType() {
  std::string type = "未知";
  int64_t status = net::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus();
  if (status != net::NotReachable) {
    // A reachable route needs no connection first: the platform's rules call it Wi-Fi,
    // and a cellular one is then refined by its radio technology.
    type = "WIFI";
    if (status != net::ReachableViaWiFi) {
      std::string tech = net::currentRadioAccessTechnology();
      if (tech == net::kRadioAccessTechnologyLTE)
        type = "4G";
      else if (tech == net::kRadioAccessTechnologyEdge || tech == net::kRadioAccessTechnologyGPRS)
        type = "2G";
      else if (!tech.empty())
        type = "3G";
    }
  }
  ns::logLine("GetNetWorkType() strNetworkType :  " + type);
  return type;
}

std::optional<std::string> JQIMSDKDeviceHelper::getMacAddress() {
  auto a = dev::hardwareAddress("en0");
  if (!a) return std::nullopt;
  return formatAddress(*a, "%02x%02x%02x%02x%02x%02x");
}

std::string JQIMSDKDeviceHelper::iphoneType() { return iphoneType(dev::machine()); }

std::string JQIMSDKDeviceHelper::iphoneType(const std::string& machine) {
  static const std::map<std::string, std::string> names = {
      {"iPhone1,1", "iPhone 2G"},      {"iPhone1,2", "iPhone 3G"},      {"iPhone2,1", "iPhone 3GS"},
      {"iPhone3,1", "iPhone 4"},       {"iPhone3,2", "iPhone 4"},       {"iPhone3,3", "iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},      {"iPhone5,1", "iPhone 5"},       {"iPhone5,2", "iPhone 5"},
      {"iPhone5,3", "iPhone 5c"},      {"iPhone5,4", "iPhone 5c"},      {"iPhone6,1", "iPhone 5s"},
      {"iPhone6,2", "iPhone 5s"},      {"iPhone7,1", "iPhone 6 Plus"},  {"iPhone7,2", "iPhone 6"},
      {"iPhone8,1", "iPhone 6s"},      {"iPhone8,2", "iPhone 6s Plus"}, {"iPhone8,4", "iPhone SE"},
      {"iPhone9,1", "iPhone 7"},       {"iPhone9,2", "iPhone 7 Plus"},  {"iPod1,1", "iPod Touch 1G"},
      {"iPod2,1", "iPod Touch 2G"},    {"iPod3,1", "iPod Touch 3G"},    {"iPod4,1", "iPod Touch 4G"},
      {"iPod5,1", "iPod Touch 5G"},    {"iPad1,1", "iPad 1G"},          {"iPad2,1", "iPad 2"},
      {"iPad2,2", "iPad 2"},           {"iPad2,3", "iPad 2"},           {"iPad2,4", "iPad 2"},
      {"iPad2,5", "iPad Mini 1G"},     {"iPad2,6", "iPad Mini 1G"},     {"iPad2,7", "iPad Mini 1G"},
      {"iPad3,1", "iPad 3"},           {"iPad3,2", "iPad 3"},           {"iPad3,3", "iPad 3"},
      {"iPad3,4", "iPad 4"},           {"iPad3,5", "iPad 4"},           {"iPad3,6", "iPad 4"},
      {"iPad4,1", "iPad Air"},         {"iPad4,2", "iPad Air"},         {"iPad4,3", "iPad Air"},
      {"iPad4,4", "iPad Mini 2G"},     {"iPad4,5", "iPad Mini 2G"},     {"iPad4,6", "iPad Mini 2G"},
      {"i386", "iPhone Simulator"},    {"x86_64", "iPhone Simulator"}};
  auto it = names.find(machine);
  return it == names.end() ? machine : it->second;
}

bool JQIMDeviceHelper::isFirstInstall() { return JQIMCacheHelper::valueForKey(kAppVersion).isNull(); }

bool JQIMDeviceHelper::isFirstLaunch() {
  ns::Value recorded = JQIMCacheHelper::valueForKey(kAppVersion);
  std::string current = JQIMSDKDeviceHelper::appVersion();
  if (recorded.isText() && recorded.text() == current) return false;
  JQIMCacheHelper::setValue(ns::Value(current), kAppVersion);
  return true;
}
