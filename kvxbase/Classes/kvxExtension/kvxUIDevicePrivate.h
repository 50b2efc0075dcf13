#pragma once
// The device facts the framework reports to the servers and to pages: model, name, system
// name and version, the marketing name of the hardware, the screen size in pixels.
//
// Reads the device facts only: any thread.
//
//   ns::Dictionary device = kvxDeviceInfo();  // "devicemodel", "systemversion", ...
//   kvxDeviceMarketingName("iPhone4,1");       // "iPhone4S"
#include <string>
#include <string_view>

#include "foundation/Value.h"

// {"devicemodel", "devicename", "systemname", "systemversion", "systemnameex",
// "screensize"}; a new dictionary per call.
ns::Dictionary kvxDeviceInfo();
// The marketing name of a hardware identifier ("iPhone4,1" gives "iPhone4S"); the
// identifier itself when unknown.
std::string kvxDeviceMarketingName(std::string_view machine);
