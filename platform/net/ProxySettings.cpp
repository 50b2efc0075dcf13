#include "ProxySettings.h"

#include <cstdlib>
#include <mutex>

namespace net {
namespace {

struct Override {
  bool active = false;
  std::optional<ProxySettings> value;
};

std::mutex& overrideMutex() {
  static std::mutex m;
  return m;
}

Override& overrideSlot() {
  static Override o;
  return o;
}

}  // namespace

ProxySettings proxySettingsFromText(const std::string& text) {
  ProxySettings s;
  s.httpEnable = 0;
  std::string t = text;
  if (auto p = t.find("://"); p != std::string::npos) t = t.substr(p + 3);
  if (auto at = t.rfind('@'); at != std::string::npos) t = t.substr(at + 1);  // drop credentials
  if (auto slash = t.find('/'); slash != std::string::npos) t = t.substr(0, slash);
  if (t.empty()) return s;
  std::string host = t;
  int32_t port = 80;
  if (t.front() == '[') {  // [v6]:port
    auto close = t.find(']');
    if (close == std::string::npos) return s;
    host = t.substr(1, close - 1);
    if (close + 1 < t.size()) {
      if (t[close + 1] != ':') return s;
      t = t.substr(close + 2);
    } else {
      t.clear();
    }
  } else if (auto colon = t.rfind(':'); colon != std::string::npos) {
    host = t.substr(0, colon);
    t = t.substr(colon + 1);
  } else {
    t.clear();
  }
  if (!t.empty()) {
    long v = 0;
    for (char c : t) {
      if (c < '0' || c > '9') return s;
      v = v * 10 + (c - '0');
      if (v > 65535) return s;
    }
    port = static_cast<int32_t>(v);
  }
  if (host.empty()) return s;
  s.httpEnable = 1;
  s.httpProxy = host;
  s.httpPort = port;
  return s;
}

std::optional<ProxySettings> copySystemProxySettings() {
  {
    std::lock_guard<std::mutex> lock(overrideMutex());
    if (overrideSlot().active) return overrideSlot().value;
  }
  const char* v = std::getenv("http_proxy");
  if (!v || !*v) v = std::getenv("HTTP_PROXY");
  return proxySettingsFromText(v ? v : "");
}

void setSystemProxySettingsForTesting(std::optional<ProxySettings> settings) {
  std::lock_guard<std::mutex> lock(overrideMutex());
  overrideSlot() = {true, std::move(settings)};
}

void resetSystemProxySettingsForTesting() {
  std::lock_guard<std::mutex> lock(overrideMutex());
  overrideSlot() = {};
}

}  // namespace net
