#pragma once
// The system's proxy settings, as the phone platform reports them. On this system they
// come from the environment ("http_proxy", then "HTTP_PROXY"); tests replace them.
//
// Any thread: the tests' replacement is kept under a lock.
//
//   auto proxy = net::copySystemProxySettings();
//   bool viaProxy = proxy && proxy->httpEnable.value_or(0) > 0;  // then httpProxy:httpPort
#include <cstdint>
#include <optional>
#include <string>

namespace net {

struct ProxySettings {
  // The HTTP-proxy enable entry: absent, 0 (off) or above 0 (on).
  std::optional<int64_t> httpEnable;
  std::string httpProxy;  // host
  int32_t httpPort = 0;
};

// nullopt when the settings cannot be read.
std::optional<ProxySettings> copySystemProxySettings();

// Parses a proxy variable ("http://host:port/", "host:port", "host"); an empty or
// unparsable text gives the settings with the proxy off.
ProxySettings proxySettingsFromText(const std::string& text);

// Tests: replaces what copySystemProxySettings answers (nullopt inside: unreadable).
void setSystemProxySettingsForTesting(std::optional<ProxySettings> settings);
void resetSystemProxySettingsForTesting();

}  // namespace net
