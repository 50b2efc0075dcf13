/*
 * Turns raw device and carrier data into display texts. The overloads without a parameter read the
 * current device value and pass it to the overload that takes one, so the mapping can also be used
 * with any given value. The carrier lookup stands apart: it asks the telephony layer and logs what
 * it finds.
 */
#include "QXPhoneMessage.h"

#include <utility>

#include "device/Device.h"
#include "foundation/Log.h"
#include "net/Telephony.h"

std::string QXPhoneMessage::iphoneType() { return iphoneType(dev::machine()); }

std::string QXPhoneMessage::iphoneType(std::string_view machine) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"iPhone1,1", "iPhone 2G"},      {"iPhone1,2", "iPhone 3G"},     {"iPhone2,1", "iPhone 3GS"},
      {"iPhone3,1", "iPhone 4"},       {"iPhone3,2", "iPhone 4"},      {"iPhone3,3", "iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},      {"iPhone5,1", "iPhone 5"},      {"iPhone5,2", "iPhone 5"},
      {"iPhone5,3", "iPhone 5c"},      {"iPhone5,4", "iPhone 5c"},     {"iPhone6,1", "iPhone 5s"},
      {"iPhone6,2", "iPhone 5s"},      {"iPhone7,1", "iPhone 6 Plus"}, {"iPhone7,2", "iPhone 6"},
      {"iPhone8,1", "iPhone 6s"},      {"iPhone8,2", "iPhone 6s Plus"}, {"iPhone8,4", "iPhone SE"},
      {"iPhone9,1", "iPhone 7"},       {"iPhone9,2", "iPhone 7 Plus"},
  };
  // The whole identifier must match, not a prefix; "iPhone3,3" finds "iPhone 4".
  for (const auto& [id, name] : kNames)
    if (machine == id) return name;
  // An identifier without a table entry, such as "iPad2,1" or "x86_64", comes back unchanged, so
  // the result is still usable for new models.
  return std::string(machine);
}

std::string QXPhoneMessage::networktype() {
  // There is no status bar to read here; the device facts carry its data network type.
  return networktype(dev::facts().dataNetworkType);
}

std::string QXPhoneMessage::networktype(int32_t type) {
  switch (type) {
    case 0: return "无网络";
    case 1: return "2G";
    case 2: return "3G";
    case 3: return "4G";
    case 4: return "LTE";
    case 5: return "Wifi";
    // Negative numbers and those above 5 give an empty text, which differs from type 0, a known
    // lack of network.
    default: return "";
  }
}

std::optional<std::string> QXPhoneMessage::getcarrierName() {
  auto carrier = net::subscriberCellularProvider();
  // Without this early return the log line below would dereference an empty provider.
  if (!carrier) {
    ns::logLine("carrier: none");
    return std::nullopt;
  }
  ns::logLine("carrier: isoCountryCode=" + carrier->isoCountryCode +
              " allowsVOIP=" + (carrier->allowsVOIP ? "YES" : "NO") +
              " mobileCountryCode=" + carrier->mobileCountryCode +
              " mobileNetworkCode=" + carrier->mobileNetworkCode);
  return carrier->carrierName;
}
