#include "kvxCipherSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "kvxBodyCoder.h"
#include "kvxRSASecurity.h"
#include "kvxSM2Settings.h"
#include "kvx_testing.h"

namespace {

const char* const kStartBundle = std::getenv("KVX_BUNDLE_DIR");
const std::string kStartBundleDir = kStartBundle ? kStartBundle : "";

const bool registered = kvx::testing::registerReset("kvxCrypto", [] {
  if (kStartBundle) {
    setenv("KVX_BUNDLE_DIR", kStartBundleDir.c_str(), 1);
  } else {
    unsetenv("KVX_BUNDLE_DIR");
  }
  ns::Bundle::resetForTests();
  ns::resetLogForTests();
  kvxResetCipherSettings();
  kvxRSASecurity::resetShareInstance();
  kvxSetBodyEncodeForm(true, 2013);
});

TEST(kvxCipherSettings, DefaultsAreTheDeployedValues) {
  auto s = kvxCurrentCipherSettings();
  ASSERT_EQ(s->sm4HandshakeKey.size(), 32u);
  EXPECT_EQ(kvxHexString(s->sm4HandshakeKey.data(), 4), "16081320");
  for (size_t i = 4; i < 32; ++i) EXPECT_EQ(s->sm4HandshakeKey[i], 0) << i;
  EXPECT_EQ(s->bodySaltedKey.size(), 32u);
  EXPECT_EQ(s->bodyShortKey.size(), 8u);
  EXPECT_EQ(s->localStorageKey.size(), 20u);
  EXPECT_EQ(s->streamKeyText.size(), 32u);
  EXPECT_EQ(s->rsaPassphrase.size(), 8u);
}

TEST(kvxCipherSettings, DictionaryOverridesPresentKeys) {
  ns::Dictionary d{{kKvxBodyShortKey, "12345678"},
                   {kKvxBodyMasks, ns::Array{1, 2, 3}},
                   {kKvxSM4HandshakeKey, std::string(64, 'a')}};
  ASSERT_TRUE(kvxApplyCipherSettings(d));
  auto s = kvxCurrentCipherSettings();
  EXPECT_EQ(s->bodyShortKey, "12345678");
  EXPECT_EQ(s->bodyMaskA, 1);
  EXPECT_EQ(s->bodyMaskC, 3);
  EXPECT_EQ(s->sm4HandshakeKey, ns::Data(32, 0xaa));
  EXPECT_EQ(s->bodySaltedKey, kvxCipherSettingsDefaults().bodySaltedKey);
}

TEST(kvxCipherSettings, RejectsMisshapenValuesAndKeepsTheOldOnes) {
  struct Case {
    const char* name;
    ns::Dictionary dict;
  } cases[] = {
      {"short key not digits", {{kKvxBodyShortKey, "1234567x"}}},
      {"short key too long", {{kKvxBodyShortKey, "123456789"}}},
      {"salted key length", {{kKvxBodySaltedKey, "123"}}},
      {"salt position out of range", {{kKvxBodySaltPositions, ns::Array{0, 1, 2, 32}}}},
      {"salt position repeated", {{kKvxBodySaltPositions, ns::Array{0, 1, 1, 3}}}},
      {"handshake key not hex", {{kKvxSM4HandshakeKey, std::string(64, 'z')}}},
      {"handshake key length", {{kKvxSM4HandshakeKey, std::string(62, '0')}}},
      {"mask out of range", {{kKvxBodyMasks, ns::Array{1, 2, 256}}}},
      {"wrong type", {{kKvxStreamKeyText, 5}}},
      {"empty storage key", {{kKvxLocalStorageKey, ""}}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(kvxApplyCipherSettings(c.dict)) << c.name;
    auto s = kvxCurrentCipherSettings();
    auto d = kvxCipherSettingsDefaults();
    EXPECT_EQ(s->bodyShortKey, d.bodyShortKey) << c.name;
    EXPECT_EQ(s->bodySaltPositions, d.bodySaltPositions) << c.name;
    EXPECT_EQ(s->sm4HandshakeKey, d.sm4HandshakeKey) << c.name;
  }
}

// A bundle of the test's own with the given configuration file text.
void bundleWithConfig(const std::string& xml) {
  std::filesystem::path dir = kvx::testing::appHome() / "bundle";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "kvxCipherConfig.plist") << xml;
  setenv("KVX_BUNDLE_DIR", dir.c_str(), 1);
  ns::Bundle::resetForTests();
  kvxResetCipherSettings();
}

TEST(kvxCipherSettings, ReadsTheBundlesConfigurationFile) {
  ns::Dictionary d{{kKvxBodyShortKey, "87654321"},
                   {kKvxLocalStorageKey, "another storage key!"},
                   {kKvxBodySaltPositions, ns::Array{0, 1, 2, 3}}};
  bundleWithConfig(*ns::plistToXml(ns::Value(d)));
  auto s = kvxCurrentCipherSettings();
  EXPECT_EQ(s->bodyShortKey, "87654321");
  EXPECT_EQ(s->localStorageKey, "another storage key!");
  EXPECT_EQ(s->bodySaltPositions, (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(s->bodySaltedKey, kvxCipherSettingsDefaults().bodySaltedKey);
}

TEST(kvxCipherSettings, MisshapenOrBrokenConfigurationFileKeepsTheDefaults) {
  for (std::string xml : {*ns::plistToXml(ns::Value(ns::Dictionary{{kKvxBodyShortKey, "87654321"},
                                                                     {kKvxBodyMasks, ns::Array{1, 2}}})),
                          std::string("<plist><dict><key>kvxBodyShortKey</key>"), std::string("not a plist")}) {
    bundleWithConfig(xml);
    EXPECT_EQ(kvxCurrentCipherSettings()->bodyShortKey, kvxCipherSettingsDefaults().bodyShortKey) << xml;
  }
}

TEST(kvxSM2Settings, ReadsTheCipherConfigurationFileToo) {
  bundleWithConfig(*ns::plistToXml(ns::Value(ns::Dictionary{{kKvxSM2ResourceKey, "27182818284590452353602874713526"}})));
  kvxResetSM2Settings();
  EXPECT_EQ(kvxCurrentSM2Settings()->resourceKey, "27182818284590452353602874713526");
  EXPECT_EQ(kvxCurrentSM2Settings()->sealingKey, kvxSM2SettingsDefaults().sealingKey);

  bundleWithConfig(*ns::plistToXml(ns::Value(ns::Dictionary{{kKvxSM2ResourceKey, "not digits"}})));
  kvxResetSM2Settings();
  EXPECT_EQ(kvxCurrentSM2Settings()->resourceKey, kvxSM2SettingsDefaults().resourceKey);
  kvxResetSM2Settings();
}

TEST(kvxCipherSettings, HexRoundTrip) {
  ns::Data d{0x00, 0x7f, 0x80, 0xff};
  EXPECT_EQ(kvxHexString(d.data(), d.size()), "007f80ff");
  ns::Data back;
  ASSERT_TRUE(kvxHexDecode("007F80ff", back));
  EXPECT_EQ(back, d);
  EXPECT_FALSE(kvxHexDecode("abc", back));
}

}  // namespace
