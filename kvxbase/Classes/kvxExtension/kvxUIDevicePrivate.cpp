/*
 * Builds a dictionary of device facts, translating the hardware identifier through a fixed table.
 * One dev::facts() result supplies the entries except the screen size, which is asked for
 * separately.
 */
#include "kvxUIDevicePrivate.h"

#include <utility>

#include "device/Device.h"
#include "kvxPrivate.h"

std::string kvxDeviceMarketingName(std::string_view machine) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"iPhone1,1", "iPhone1G"},       {"iPhone1,2", "iPhone3G"},       {"iPhone2,1", "iPhone3GS"},
      {"iPhone3,1", "iPhone4"},        {"iPhone4,1", "iPhone4S"},       {"iPhone5,2", "iPhone5"},
      {"iPhone3,2", "VerizoniPhone4"}, {"iPod1,1", "iPodTouch1G"},      {"iPod2,1", "iPodTouch2G"},
      {"iPod3,1", "iPodTouch3G"},      {"iPod4,1", "iPodTouch4G"},      {"iPad1,1", "iPad1"},
      {"iPad2,1", "iPad2(WiFi)"},      {"iPad2,2", "iPad2(GSM)"},       {"iPad2,3", "iPad2(CDMA)"},
      {"i386", "Simulator"},           {"x86_64", "Simulator"},
  };
  // The match is exact, with no prefix rule: "iPhone5,2" has a row, while "iPhone5,1" has none and
  // comes back unchanged.
  for (const auto& [id, name] : kNames)
    if (machine == id) return name;
  return std::string(machine);
}

ns::Dictionary kvxDeviceInfo() {
  dev::DeviceFacts f = dev::facts();
  ns::Dictionary info;
  setKvxObject(info, ns::Value(f.model), "devicemodel");
  setKvxObject(info, ns::Value(f.name), "devicename");
  setKvxObject(info, ns::Value(f.systemName), "systemname");
  setKvxObject(info, ns::Value(f.systemVersion), "systemversion");
  // Despite its key, this holds the name of the hardware: "iPhone4,1" is reported as "iPhone4S".
  setKvxObject(info, ns::Value(kvxDeviceMarketingName(f.machine)), "systemnameex");
  dev::Size px = dev::screenPixelSize();
  // Fractions are kept: 375 by 667 at scale 1.5 gives "{562.5, 1000.5}".
  setKvxObject(info, ns::Value("{" + ns::numberText(px.width) + ", " + ns::numberText(px.height) + "}"), "screensize");
  return info;
}
