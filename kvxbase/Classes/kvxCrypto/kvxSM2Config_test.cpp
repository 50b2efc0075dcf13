#include "kvxSM2Config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "KvxCryptoTestUtil.h"
#include "foundation/Bundle.h"
#include "kvxBase64.h"
#include "kvxRC4Zlib.h"
#include "kvxSM2Settings.h"
#include "kvx_testing.h"

namespace fs = std::filesystem;

namespace {

const bool kResetLocator = kvx::testing::registerReset("kvxSM2Config", [] {
  kvxSM2Config::setResourceLocator(nullptr);
  kvxResetSM2Settings();
});

const char* kPrivate = "3945208F7B2144B13F36E38AC6D39F95889393692860B51A42FB81EF4DF7C5B8";
const char* kClientX = "09f9df311e5421a150dd7d161e4bc5c672179fad1833fc076bb08ff356f35020";
const char* kClientY = "CCEA490CE26775A52DC6EA718CC1AA600AED05FBF35E084A6632F6072DA9AD13";
const char* kServerX = "245493D446C38D8CC0F118374690E7DF633A8A4BFB3329B5ECE604B2B4F37F43";
const char* kServerY = "53C0869F4B9E17773DE68FEC45E14904E0DEA45BF6CECF9918C85EA047C60A4C";

std::string fullText() {
  return std::string("header <iDB>server@kvx</iDB>\n<Client_Kx>") + kClientX +
         "</Client_Kx><KeyIndex>7</KeyIndex> noise <Client_PrivateKey>" + kPrivate +
         "</Client_PrivateKey><Client_Ky>" + kClientY + "</Client_Ky><Server_Kx>" + kServerX +
         "</Server_Kx>\n<Server_Ky>" + kServerY + "</Server_Ky><iDA>client@kvx</iDA> trailer";
}

class kvxSM2ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = kvx::testing::appHome() / "bundle";
    fs::create_directories(bundle_ / "kvx.bundle");
    setenv("KVX_BUNDLE_DIR", bundle_.c_str(), 1);
    ns::Bundle::resetForTests();
  }
  // Writes the resource as the deployment makes it: the stream cipher under key, then base64.
  void writeResource(const std::string& text, const std::string& key,
                     const fs::path& where = "kvx.bundle") {
    ns::Data out(text.size());
    ASSERT_TRUE(kvxRC4Crypt(key.c_str(), reinterpret_cast<const uint8_t*>(text.data()), out.data(),
                            out.size()));
    std::ofstream(bundle_ / where / kKvxSM2SecretName, std::ios::binary) << kvxbase64EncodedString(out);
  }
  std::string key() const { return kvxCurrentSM2Settings()->resourceKey; }
  fs::path bundle_;
};

TEST_F(kvxSM2ConfigTest, ReadsEveryTaggedValue) {
  writeResource(fullText(), key());
  kvxSM2Config c;
  EXPECT_EQ(c.keyIndex(), "7");
  EXPECT_EQ(c.iDA(), "client@kvx");
  EXPECT_EQ(c.iDB(), "server@kvx");
  ASSERT_TRUE(c.clientPrivateKey());
  EXPECT_EQ(kvxtest::tohex(*c.clientPrivateKey()), kvxtest::tohex(kvxtest::unhex(kPrivate)));
  // Lower- and upper-case digits alike.
  EXPECT_EQ(kvxtest::tohex(*c.clientPublicKeyX()), kClientX);
  EXPECT_EQ(c.clientPublicKeyY()->size(), 32u);
  EXPECT_EQ(c.serverPublicKeyX()->size(), 32u);
  EXPECT_EQ(c.serverPublicKeyY()->size(), 32u);
}

TEST_F(kvxSM2ConfigTest, ResourceInTheMainBundleItself) {
  writeResource("<iDA>a</iDA>", key(), ".");
  kvxSM2Config c;
  EXPECT_EQ(c.iDA(), "a");
}

TEST_F(kvxSM2ConfigTest, MissingAndEmptyTags) {
  writeResource("<iDA>only-a</iDA><KeyIndex></KeyIndex><Client_Kx></Client_Kx>", key());
  kvxSM2Config c;
  EXPECT_EQ(c.iDA(), "only-a");
  EXPECT_FALSE(c.iDB());
  EXPECT_FALSE(c.keyIndex());
  EXPECT_FALSE(c.clientPublicKeyX());
  EXPECT_FALSE(c.clientPrivateKey());
}

TEST_F(kvxSM2ConfigTest, NoResourceLeavesEverythingNil) {
  kvxSM2Config c;
  EXPECT_FALSE(c.keyIndex());
  EXPECT_FALSE(c.iDA());
  EXPECT_FALSE(c.iDB());
  EXPECT_FALSE(c.clientPrivateKey());
  EXPECT_FALSE(c.serverPublicKeyY());
}

TEST_F(kvxSM2ConfigTest, WrongResourceKeyOrDamagedFileGivesNothing) {
  writeResource(fullText(), "11111111111111111111111111111111");
  kvxSM2Config c;
  EXPECT_FALSE(c.iDA());
  EXPECT_FALSE(c.clientPrivateKey());
  std::ofstream(bundle_ / "kvx.bundle" / kKvxSM2SecretName, std::ios::binary) << "\xff\xfe not base64";
  c.loadConfig();
  EXPECT_FALSE(c.iDA());
}

TEST_F(kvxSM2ConfigTest, TheResourceKeyIsASetting) {
  const std::string other = "27182818284590452353602874713526";
  writeResource(fullText(), other);
  ns::Dictionary d;
  d.set(kKvxSM2ResourceKey, ns::Value(other));
  ASSERT_TRUE(kvxApplySM2Settings(d));
  kvxSM2Config c;
  EXPECT_EQ(c.iDB(), "server@kvx");
}

TEST_F(kvxSM2ConfigTest, ResourceLocatorSeam) {
  fs::path elsewhere = kvx::testing::appHome() / "elsewhere";
  fs::create_directories(elsewhere);
  std::string text = "<iDA>found</iDA>";
  ns::Data out(text.size());
  kvxRC4Crypt(key().c_str(), reinterpret_cast<const uint8_t*>(text.data()), out.data(), out.size());
  std::ofstream(elsewhere / "secret") << kvxbase64EncodedString(out);
  kvxSM2Config::setResourceLocator([&](std::string_view name) -> std::optional<std::string> {
    EXPECT_EQ(name, kKvxSM2SecretName);
    return (elsewhere / "secret").string();
  });
  kvxSM2Config c;
  EXPECT_EQ(c.iDA(), "found");
}

TEST(kvxSM2ConfigHex, ConvertToData) {
  struct {
    const char* in;
    const char* out;  // nullptr: nil
  } cases[] = {{"", nullptr},     {"0a", "0a"},   {"0A", "0a"},    {"FfEe01", "ffee01"},
               {"abc", nullptr},  {"zz", nullptr}, {"0g", nullptr}, {"-1", nullptr}};
  for (auto& c : cases) {
    auto d = kvxSM2Config::convertToData(c.in);
    if (c.out) {
      ASSERT_TRUE(d) << c.in;
      EXPECT_EQ(kvxtest::tohex(*d), c.out);
    } else {
      EXPECT_FALSE(d) << c.in;
    }
  }
}

}  // namespace
