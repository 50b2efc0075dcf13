#pragma once
// Facts about the device that the system reads of the phone's platform: hardware
// identifier, model, name, system, screen, status bar, orientation, battery, the status
// bar's data network number, the vendor identifier, locale and time zone. Real values
// where Linux has them, phone-like defaults elsewhere; tests set any of them.
//
// Any thread: the facts are kept under a lock and read as a copy.
//
//   dev::DeviceFacts f = dev::facts();
//   bool pad = f.idiom == dev::InterfaceIdiom::Pad;
//   dev::modifyFacts([](dev::DeviceFacts& d) { d.dataNetworkType = 5; });  // a test on Wi-Fi
//   std::string vendor = dev::identifierForVendor();  // kept in the app home
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace dev {

enum class InterfaceIdiom : int32_t { Phone = 0, Pad = 1 };

// Numbered as the platform numbers them.
enum class DeviceOrientation : int32_t {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};
enum class InterfaceOrientation : int32_t {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};
inline bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

enum class BatteryState : int32_t { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

using HardwareAddress = std::array<uint8_t, 6>;

struct DeviceFacts {
  std::string machine;          // the machine field of uname ("x86_64", "iPhone9,1")
  std::string model;            // "iPhone", "iPad"
  std::string localizedModel;
  std::string name;             // the name the user gave the device: the host name
  std::string systemName;       // the sysname field of uname
  std::string systemVersion;    // phone-style version text; the code compares it with 7 and 8
  InterfaceIdiom idiom = InterfaceIdiom::Phone;
  Size screenSize{375, 667};    // main screen bounds, in points
  double screenScale = 2;
  bool statusBarHidden = false;
  double statusBarHeight = 20;  // points, in portrait
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  InterfaceOrientation interfaceOrientation = InterfaceOrientation::Portrait;
  float batteryLevel = -1;      // 0 to 1; -1 when unknown
  BatteryState batteryState = BatteryState::Unknown;
  // The status bar's data network type: 0 none, 1 2G, 2 3G, 3 4G, 4 LTE, 5 Wi-Fi.
  int32_t dataNetworkType = 0;
  std::string localeIdentifier;  // "zh_CN"
  std::string timeZoneName;      // "Asia/Shanghai"
  // Set by tests; otherwise the identifier kept in the app home is used.
  std::optional<std::string> identifierForVendor;
  // Set by tests, by interface name; otherwise read from the machine's interfaces.
  std::map<std::string, HardwareAddress> hardwareAddresses;
};

// The current facts (a copy).
DeviceFacts facts();
// Replaces the facts, or changes some of them.
void setFacts(const DeviceFacts& f);
void modifyFacts(const std::function<void(DeviceFacts&)>& change);
// Tests: back to the defaults read from this machine, and the vendor identifier forgotten.
void resetForTests();

// The defaults as read from this machine now (what facts() starts with).
DeviceFacts machineDefaults();

// Convenience readers.
inline std::string machine() { return facts().machine; }
inline std::string systemVersion() { return facts().systemVersion; }
// The leading number of the system version ("12.4" gives 12.4; unparsable text gives 0).
double systemVersionNumber();
// The main screen's size in pixels: bounds times scale.
Size screenPixelSize();
// The status bar's frame as the older platform reported it: in portrait (0, 0, screen
// width, height); in landscape the bar's height is its frame's width. Zero when hidden.
Rect statusBarFrame();

// A UUID text that stays the same for this installation: kept in the app home
// (Library/Device/identifierForVendor) and made on first use. Empty only when no
// random source is available.
std::string identifierForVendor();

// The hardware address of a network interface. "en0", the phone's first interface, is the
// first interface of this machine with an address; absent when there is none.
std::optional<HardwareAddress> hardwareAddress(const std::string& interfaceName);

}  // namespace dev
