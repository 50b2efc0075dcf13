#pragma once
// Facts the account-opening page gets about the phone: the marketing name of the model (its
// own table, names with blanks), the data network shown in the status bar, the carrier.
//
// Reads the device facts only: any thread.
//
//   QXPhoneMessage::iphoneType("iPhone4,1");  // "iPhone 4S"
//   QXPhoneMessage::networktype(5);            // "Wifi"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/View.h"

class QXPhoneMessage : public ui::View {
 public:
  std::string className() const override { return "QXPhoneMessage"; }
  // "iPhone 4S" for "iPhone4,1"; any other identifier as it is.
  static std::string iphoneType();
  static std::string iphoneType(std::string_view machine);
  // "无网络", "2G", "3G", "4G", "LTE", "Wifi" for the status bar's type 0 to 5; "" otherwise.
  static std::string networktype();
  static std::string networktype(int32_t dataNetworkType);
  // The carrier's name; nullopt when there is no cellular provider.
  static std::optional<std::string> getcarrierName();
};
