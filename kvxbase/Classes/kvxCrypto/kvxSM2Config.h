#pragma once
// The fixed material of the SM2 key agreement: the client's static key pair, the server's
// static public key, the two identities and the key index, read from the bundle resource
// "kvxSM2Secret" (base64 of the framework stream cipher, under the resource key of the SM2
// settings, of a text of tagged values). Missing or unreadable material leaves nil values.
//
// One object per user, used on one thread at a time; install the resource locator at
// start-up, before the first object is made.
//
//   kvxSM2Config config;  // loads "kvxSM2Secret"
//   if (!config.clientPrivateKey() || !config.serverPublicKeyX()) return;  // no agreement
//   auto key = kvxSM2Config::convertToData("0a1B");  // {0x0a, 0x1b}; nil for "0a1"
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class kvxSM2Config : public ns::Object {
 public:
  // init: creates the object and loads the configuration.
  kvxSM2Config();
  std::string className() const override { return "kvxSM2Config"; }

  // Reads the resource and sets all eight properties.
  void loadConfig();
  // Two hexadecimal digits per byte, either case; nil for empty text, and for text that is
  // not hexadecimal or has a lone last digit (no key is better than a wrong one).
  static std::optional<ns::Data> convertToData(std::string_view hex);

  const std::optional<std::string>& keyIndex() const { return keyIndex_; }
  void setKeyIndex(std::optional<std::string> v) { keyIndex_ = std::move(v); }
  const std::optional<ns::Data>& clientPrivateKey() const { return clientPrivateKey_; }
  void setClientPrivateKey(std::optional<ns::Data> v) { clientPrivateKey_ = std::move(v); }
  const std::optional<ns::Data>& clientPublicKeyX() const { return clientPublicKeyX_; }
  void setClientPublicKeyX(std::optional<ns::Data> v) { clientPublicKeyX_ = std::move(v); }
  const std::optional<ns::Data>& clientPublicKeyY() const { return clientPublicKeyY_; }
  void setClientPublicKeyY(std::optional<ns::Data> v) { clientPublicKeyY_ = std::move(v); }
  const std::optional<ns::Data>& serverPublicKeyX() const { return serverPublicKeyX_; }
  void setServerPublicKeyX(std::optional<ns::Data> v) { serverPublicKeyX_ = std::move(v); }
  const std::optional<ns::Data>& serverPublicKeyY() const { return serverPublicKeyY_; }
  void setServerPublicKeyY(std::optional<ns::Data> v) { serverPublicKeyY_ = std::move(v); }
  const std::optional<std::string>& iDA() const { return iDA_; }
  void setIDA(std::optional<std::string> v) { iDA_ = std::move(v); }
  const std::optional<std::string>& iDB() const { return iDB_; }
  void setIDB(std::optional<std::string> v) { iDB_ = std::move(v); }

  // Where the resource is found: by default "kvxSM2Secret" in the sub-bundle "kvx" of the main
  // bundle, else in the main bundle itself. The resource layer installs its own lookup; an
  // empty function restores the default.
  using ResourceLocator = std::function<std::optional<std::string>(std::string_view name)>;
  static void setResourceLocator(ResourceLocator locator);
  static std::optional<std::string> resourcePath(std::string_view name);

 private:
  std::optional<std::string> keyIndex_;
  std::optional<ns::Data> clientPrivateKey_;
  std::optional<ns::Data> clientPublicKeyX_;
  std::optional<ns::Data> clientPublicKeyY_;
  std::optional<ns::Data> serverPublicKeyX_;
  std::optional<ns::Data> serverPublicKeyY_;
  std::optional<std::string> iDA_;
  std::optional<std::string> iDB_;
};

// The resource name.
inline constexpr const char* kKvxSM2SecretName = "kvxSM2Secret";
