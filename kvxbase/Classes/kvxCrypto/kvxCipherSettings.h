#pragma once
// Key material of the channel and of values kept on the device. Every value is shared with
// the servers or with data already stored on devices, so the defaults are the values the
// deployed clients use. A deployment overrides them in the property list "kvxCipherConfig"
// of the main bundle (read on first use), or at start-up with kvxApplyCipherSettings.
//
// The settings in force are a shared read-only snapshot: any thread may take it, and a
// replacement is seen by the next take, never half-way.
//
//   auto settings = kvxCurrentCipherSettings();
//   std::string key = settings->bodyShortKey;
//   if (!kvxApplyCipherSettings(deployment)) ...  // a misshapen value: nothing changed
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Value.h"

struct kvxCipherSettings {
  // 32 bytes of SM4 key material for the key-agreement request (key 16, IV 16).
  ns::Data sm4HandshakeKey;
  // Salted 2013 bodies: 32 decimal digits; the four salt bytes replace the digits at
  // bodySaltPositions.
  std::string bodySaltedKey;
  std::array<int, 4> bodySaltPositions{};
  // Unsalted 2013 bodies: 8 decimal digits.
  std::string bodyShortKey;
  // Masks of the check bytes of salted bodies.
  uint8_t bodyMaskA = 0, bodyMaskB = 0, bodyMaskC = 0;
  // Key text of kvxEncryptData (32 hexadecimal characters).
  std::string streamKeyText;
  // Key text of values kept on the device (20 characters; DES uses the first 8).
  std::string localStorageKey;
  // Passphrase of the PKCS#12 file "kvx.p12" of the bundle.
  std::string rsaPassphrase;
  // Largest output uncompressZippedData produces before it gives up (inflation bombs).
  size_t inflateLimit = 0;
};

// The bundle's configuration file: "kvxCipherConfig.plist", a dictionary with the keys below.
inline constexpr const char* kKvxCipherConfigName = "kvxCipherConfig";

// Keys of the configuration dictionary read by kvxApplyCipherSettings. Binary values are
// lowercase hexadecimal text.
inline constexpr const char* kKvxSM4HandshakeKey = "kvxSM4HandshakeKey";
inline constexpr const char* kKvxBodySaltedKey = "kvxBodySaltedKey";
inline constexpr const char* kKvxBodySaltPositions = "kvxBodySaltPositions";  // array of 4 ints
inline constexpr const char* kKvxBodyShortKey = "kvxBodyShortKey";
inline constexpr const char* kKvxBodyMasks = "kvxBodyMasks";  // array of 3 ints: A, B, C
inline constexpr const char* kKvxStreamKeyText = "kvxStreamKeyText";
inline constexpr const char* kKvxLocalStorageKey = "kvxLocalStorageKey";
inline constexpr const char* kKvxRSAPassphrase = "kvxRSAPassphrase";
inline constexpr const char* kKvxInflateLimit = "kvxInflateLimit";

// The values of the deployed clients.
kvxCipherSettings kvxCipherSettingsDefaults();

// The settings in force (a snapshot; cheap to take, safe from any thread). The first call
// reads the bundle's configuration file; one with a misshapen value is ignored as a whole.
std::shared_ptr<const kvxCipherSettings> kvxCurrentCipherSettings();

// Replaces the settings in force. False, and nothing changed, when a value has the wrong
// shape (key lengths, digits, salt positions out of range or repeated).
bool kvxSetCipherSettings(const kvxCipherSettings& settings);

// Overrides the settings in force with the keys present in dict (see the k* names above).
// False, and nothing changed, when a present key has a value of the wrong type or shape.
bool kvxApplyCipherSettings(const ns::Dictionary& dict);

// Forgets the settings in force, so the next use reads the bundle again (tests).
void kvxResetCipherSettings();

// Hexadecimal helpers for the configuration and for tests.
std::string kvxHexString(const uint8_t* bytes, size_t n);
bool kvxHexDecode(std::string_view hex, ns::Data& out);
