#include "ProxySettings.h"
#include "Telephony.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace net {
namespace {

TEST(ProxySettings, ParsesProxyTexts) {
  struct Case {
    const char* text;
    int64_t enable;
    const char* host;
    int32_t port;
  } cases[] = {
      {"", 0, "", 0},
      {"http://proxy.local:3128/", 1, "proxy.local", 3128},
      {"proxy.local:8080", 1, "proxy.local", 8080},
      {"proxy.local", 1, "proxy.local", 80},
      {"http://user:secret@10.0.0.1:3128", 1, "10.0.0.1", 3128},
      {"http://[::1]:9000/", 1, "::1", 9000},
      {"http://proxy:99999", 0, "", 0},
      {"http://proxy:12ab", 0, "", 0},
      {"http://:80", 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ProxySettings s = proxySettingsFromText(c.text);
    ASSERT_TRUE(s.httpEnable.has_value());
    EXPECT_EQ(*s.httpEnable, c.enable);
    EXPECT_EQ(s.httpProxy, c.host);
    EXPECT_EQ(s.httpPort, c.port);
  }
}

TEST(ProxySettings, ReadsTheEnvironmentUnlessReplaced) {
  const char* saved = std::getenv("http_proxy");
  std::string keep = saved ? saved : "";
  ::setenv("http_proxy", "http://envproxy:8888", 1);
  auto s = copySystemProxySettings();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->httpEnable, 1);
  EXPECT_EQ(s->httpProxy, "envproxy");
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  s = copySystemProxySettings();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->httpEnable, 0);

  ProxySettings lacking;  // no enable entry at all
  setSystemProxySettingsForTesting(lacking);
  EXPECT_FALSE(copySystemProxySettings()->httpEnable.has_value());
  setSystemProxySettingsForTesting(std::nullopt);
  EXPECT_FALSE(copySystemProxySettings().has_value());
  if (saved) ::setenv("http_proxy", keep.c_str(), 1);
}

TEST(Telephony, NoCarrierByDefaultAndConfigurable) {
  EXPECT_FALSE(subscriberCellularProvider().has_value());
  EXPECT_EQ(currentRadioAccessTechnology(), "");
  setSubscriberCellularProvider(CarrierInfo{"Carrier A", "460", "01", "cn", true});
  setCurrentRadioAccessTechnology(kRadioAccessTechnologyLTE);
  auto c = subscriberCellularProvider();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->carrierName, "Carrier A");
  EXPECT_EQ(c->mobileNetworkCode, "01");
  EXPECT_EQ(radioGenerationStatus(currentRadioAccessTechnology()), 5);
}

TEST(Telephony, RadioGenerations) {
  EXPECT_EQ(radioGenerationStatus(""), 0);
  EXPECT_EQ(radioGenerationStatus(kRadioAccessTechnologyEdge), 3);
  EXPECT_EQ(radioGenerationStatus(kRadioAccessTechnologyGPRS), 3);
  EXPECT_EQ(radioGenerationStatus(kRadioAccessTechnologyHSDPA), 4);
  EXPECT_EQ(radioGenerationStatus(kRadioAccessTechnologyeHRPD), 4);
  EXPECT_EQ(radioGenerationStatus("CTRadioAccessTechnologyNR"), 2);
}

}  // namespace
}  // namespace net
