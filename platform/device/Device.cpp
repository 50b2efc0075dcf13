#include "device/Device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <mutex>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "security/SecRandom.h"

namespace dev {
namespace {

namespace fs = std::filesystem;

// Phone-style system version: the code takes version-7 and version-8 paths on it, which a
// kernel release ("6.1.0") would wrongly switch off.
constexpr const char* kDefaultSystemVersion = "12.0";
constexpr const char* kDefaultLocale = "zh_CN";
constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

std::string firstLine(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

void readBattery(DeviceFacts& f) {
  std::error_code ec;
  fs::directory_iterator it("/sys/class/power_supply", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path dir = it->path();
    if (firstLine(dir / "type") != "Battery") continue;
    const std::string cap = firstLine(dir / "capacity");
    char* stop = nullptr;
    long pct = std::strtol(cap.c_str(), &stop, 10);
    if (!cap.empty() && stop && *stop == '\0' && pct >= 0 && pct <= 100) {
      f.batteryLevel = static_cast<float>(pct) / 100.0f;
    }
    const std::string status = firstLine(dir / "status");
    if (status == "Charging") {
      f.batteryState = BatteryState::Charging;
    } else if (status == "Full") {
      f.batteryState = BatteryState::Full;
    } else if (status == "Discharging" || status == "Not charging") {
      f.batteryState = BatteryState::Unplugged;
    }
    return;
  }
}

// A desktop's working interface counts as Wi-Fi; none up means no network.
int32_t readNetworkType() {
  std::error_code ec;
  fs::directory_iterator it("/sys/class/net", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "lo") continue;
    if (firstLine(it->path() / "operstate") == "up") return 5;
  }
  return 0;
}

std::string localeFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s = v;
    if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) return kDefaultLocale;
    s = s.substr(0, s.find_first_of(".@"));
    const bool sane = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    return sane ? s : kDefaultLocale;
  }
  return kDefaultLocale;
}

std::string timeZoneFromEnvironment() {
  const char* tz = std::getenv("TZ");
  if (!tz || !*tz) return kDefaultTimeZone;
  std::string s = tz;
  if (s[0] == ':') s.erase(0, 1);
  // Only region names ("Europe/Berlin", "UTC"); POSIX rules and paths keep the default.
  const bool named = !s.empty() && s.find("..") == std::string::npos && s[0] != '/' &&
                     std::all_of(s.begin(), s.end(), [](char c) {
                       return std::isalpha(static_cast<unsigned char>(c)) || c == '/' || c == '_';
                     });
  return named ? s : kDefaultTimeZone;
}

bool validInterfaceName(const std::string& n) {
  return !n.empty() && n.size() < 64 && n != "." && n != ".." &&
         n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

std::optional<HardwareAddress> parseMac(const std::string& text) {
  HardwareAddress a{};
  unsigned v[6];
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4],
                  &v[5], &tail) != 6) {
    return std::nullopt;
  }
  bool allZero = true;
  for (int i = 0; i < 6; ++i) {
    a[i] = static_cast<uint8_t>(v[i]);
    allZero = allZero && a[i] == 0;
  }
  if (allZero) return std::nullopt;
  return a;
}

struct State {
  std::mutex mu;
  std::optional<DeviceFacts> facts;
  // The vendor identifier read or made for this app home.
  std::string vendorIdHome;
  std::string vendorId;
};

State& state() {
  static State s;
  return s;
}

DeviceFacts& current(State& s) {
  if (!s.facts) s.facts = machineDefaults();
  return *s.facts;
}

bool looksLikeUuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(s[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

DeviceFacts machineDefaults() {
  DeviceFacts f;
  struct utsname u {};
  if (::uname(&u) == 0) {
    f.machine = u.machine;
    f.systemName = u.sysname;
  }
  char host[256] = {0};
  if (::gethostname(host, sizeof host - 1) == 0) f.name = host;
  f.model = "iPhone";
  f.localizedModel = f.model;
  f.systemVersion = kDefaultSystemVersion;
  readBattery(f);
  f.dataNetworkType = readNetworkType();
  f.localeIdentifier = localeFromEnvironment();
  f.timeZoneName = timeZoneFromEnvironment();
  return f;
}

DeviceFacts facts() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return current(s);
}

void setFacts(const DeviceFacts& f) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.facts = f;
}

void modifyFacts(const std::function<void(DeviceFacts&)>& change) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  change(current(s));
}

void resetForTests() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.facts.reset();
  s.vendorIdHome.clear();
  s.vendorId.clear();
}

double systemVersionNumber() {
  const std::string v = systemVersion();
  return std::strtod(v.c_str(), nullptr);
}

Size screenPixelSize() {
  const DeviceFacts f = facts();
  return {f.screenSize.width * f.screenScale, f.screenSize.height * f.screenScale};
}

Rect statusBarFrame() {
  const DeviceFacts f = facts();
  if (f.statusBarHidden) return {};
  if (isLandscape(f.interfaceOrientation)) {
    return {0, 0, f.statusBarHeight, std::max(f.screenSize.width, f.screenSize.height)};
  }
  return {0, 0, f.screenSize.width, f.statusBarHeight};
}

std::string identifierForVendor() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  if (const auto& set = current(s).identifierForVendor) return *set;
  const std::string home = ns::homeDirectory();
  if (s.vendorIdHome == home && !s.vendorId.empty()) return s.vendorId;
  const std::string folder = ns::libraryDirectory() + "/Device";
  const std::string path = folder + "/identifierForVendor";
  std::string id;
  if (auto text = ns::readFileText(path)) {
    id = *text;
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
  }
  if (!looksLikeUuid(id)) {
    auto fresh = sec::uuidString();
    if (!fresh) return {};
    id = *fresh;
    ns::FileManager::createDirectory(folder, true);
    // Kept even if the write fails: stable for this run at least.
    ns::writeFile(path, id, true);
  }
  std::transform(id.begin(), id.end(), id.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  s.vendorIdHome = home;
  s.vendorId = id;
  return id;
}

std::optional<HardwareAddress> hardwareAddress(const std::string& interfaceName) {
  {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const auto& set = current(s).hardwareAddresses;
    if (auto it = set.find(interfaceName); it != set.end()) return it->second;
  }
  if (!validInterfaceName(interfaceName)) return std::nullopt;
  const fs::path base = "/sys/class/net";
  if (auto a = parseMac(firstLine(base / interfaceName / "address"))) return a;
  if (interfaceName != "en0") return std::nullopt;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(base, ec), end;
  for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    if (n == "lo") continue;
    if (auto a = parseMac(firstLine(base / n / "address"))) return a;
  }
  return std::nullopt;
}

}  // namespace dev
