#pragma once
// Facts about the phone that the push platform puts into its requests (device type,
// versions, model, network type, hardware address) and the last known position with its
// address, kept in the persistent store by one location fix per getLoc.
//
// Threads: the static facts keep no state (any thread); instance() is made under a lock;
// getLoc and the locating run on the main thread, where the fixes arrive.
// Example:
//   std::string net = JQIMSDKDeviceHelper::getNetWorkType();  // "WIFI", "4G" ...
//   JQIMSDKDeviceHelper::getLoc();
//   auto city = JQIMSDKDeviceHelper::addressCity();            // after the fix
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kits/Location.h"

class JQIMSDKDeviceHelper : public kits::LocationManagerDelegate,
                            public std::enable_shared_from_this<JQIMSDKDeviceHelper> {
 public:
  static std::shared_ptr<JQIMSDKDeviceHelper> instance();
  static void resetInstanceForTesting();

  static std::string deviceType() { return "ios"; }
  static std::string deviceId();
  static std::string osVersion();
  static std::string appVersion();
  static std::string sdkVersion() { return "34"; }
  // Starts one location fix; the result is stored when it and its address arrive.
  static void getLoc();
  static std::optional<std::string> longitude();
  static std::optional<std::string> latitude();
  static std::optional<std::string> addressName();
  static std::optional<std::string> addressCity();
  // "WIFI", "4G", "3G", "2G" or "未知".
  static std::string getNetWorkType();
  // Twelve upper-case hexadecimal digits of "en0"; nullopt when it cannot be read.
  static std::optional<std::string> getMacAddress();
  static std::string iphoneType();
  static std::string iphoneType(const std::string& machine);

  void startLocating();
  void locationManagerDidUpdateLocations(kits::LocationManager& m, const std::vector<kits::Coordinate>& l) override;
  const std::shared_ptr<kits::LocationManager>& lManager() const { return lManager_; }

 private:
  std::shared_ptr<kits::LocationManager> lManager_;
  kits::Geocoder geocoder_;
};

// Whether the application runs for the first time after installation or an update.
class JQIMDeviceHelper {
 public:
  static bool isFirstInstall();
  // Records the current version.
  static bool isFirstLaunch();
};
