#pragma once
// Telephony facts of the phone platform: the subscriber's cellular provider and the
// radio technology of the data connection. A desktop has neither, so by default there
// is "no carrier" and no radio technology; tests and the demo configure them.
//
// Any thread: the facts are kept under a lock.
//
//   auto carrier = net::subscriberCellularProvider();  // nullopt: no carrier
//   int gen = net::radioGenerationStatus(net::currentRadioAccessTechnology());  // 5 for LTE
#include <optional>
#include <string>

namespace net {

struct CarrierInfo {
  std::string carrierName;
  std::string mobileCountryCode;   // MCC, e.g. "460"
  std::string mobileNetworkCode;   // MNC, e.g. "00"
  std::string isoCountryCode;      // e.g. "cn"
  bool allowsVOIP = false;
};

// Radio technology names, as the platform reports them.
inline constexpr const char* kRadioAccessTechnologyGPRS = "CTRadioAccessTechnologyGPRS";
inline constexpr const char* kRadioAccessTechnologyEdge = "CTRadioAccessTechnologyEdge";
inline constexpr const char* kRadioAccessTechnologyWCDMA = "CTRadioAccessTechnologyWCDMA";
inline constexpr const char* kRadioAccessTechnologyHSDPA = "CTRadioAccessTechnologyHSDPA";
inline constexpr const char* kRadioAccessTechnologyHSUPA = "CTRadioAccessTechnologyHSUPA";
inline constexpr const char* kRadioAccessTechnologyCDMA1x = "CTRadioAccessTechnologyCDMA1x";
inline constexpr const char* kRadioAccessTechnologyCDMAEVDORev0 = "CTRadioAccessTechnologyCDMAEVDORev0";
inline constexpr const char* kRadioAccessTechnologyCDMAEVDORevA = "CTRadioAccessTechnologyCDMAEVDORevA";
inline constexpr const char* kRadioAccessTechnologyCDMAEVDORevB = "CTRadioAccessTechnologyCDMAEVDORevB";
inline constexpr const char* kRadioAccessTechnologyeHRPD = "CTRadioAccessTechnologyeHRPD";
inline constexpr const char* kRadioAccessTechnologyLTE = "CTRadioAccessTechnologyLTE";

// The subscriber's cellular provider; nullopt: no carrier.
std::optional<CarrierInfo> subscriberCellularProvider();
// The current radio technology; empty when there is no cellular data connection.
std::string currentRadioAccessTechnology();
// 3 (2G), 4 (3G), 5 (4G) for a radio technology name; 2 (mobile of unknown kind) for any
// other non-empty name; 0 for the empty text.
int radioGenerationStatus(const std::string& technology);

void setSubscriberCellularProvider(std::optional<CarrierInfo> carrier);
void setCurrentRadioAccessTechnology(std::string technology);
// Tests: back to no carrier and no radio.
void resetTelephonyForTesting();

}  // namespace net
