#pragma once
// Key material of the SM2 agreement that used to be built into the code: the sealing key of
// the temporary private key (sealed keys are stored on devices, so it must stay stable) and
// the key text of the "kvxSM2Secret" resource (it must match the key the resource was made
// with). The defaults are the built-in values; a deployment overrides them from the bundle's
// configuration: the keys below in "kvxCipherConfig.plist" of the main bundle (read on first
// use), or kvxApplySM2Settings at start-up.
//
// Any thread: readers get a read-only snapshot; a change replaces it whole under a lock.
//
//   auto sm2 = kvxCurrentSM2Settings();
//   if (sm2->sealingKey.size() != 16) ...  // cannot happen: a wrong shape is never set
#include <memory>
#include <string>

#include "foundation/Value.h"

struct kvxSM2Settings {
  ns::Data sealingKey;      // 16 bytes, AES-128
  std::string resourceKey;  // 32 decimal digits, the stream cipher key of the resource
};

// Keys of the configuration dictionary; the sealing key is lowercase hexadecimal text.
inline constexpr const char* kKvxSM2SealingKey = "kvxSM2SealingKey";
inline constexpr const char* kKvxSM2ResourceKey = "kvxSM2ResourceKey";

kvxSM2Settings kvxSM2SettingsDefaults();
// The settings in force (a snapshot, safe from any thread).
std::shared_ptr<const kvxSM2Settings> kvxCurrentSM2Settings();
// False, and nothing changed, for a value of the wrong shape.
bool kvxSetSM2Settings(const kvxSM2Settings& settings);
bool kvxApplySM2Settings(const ns::Dictionary& dict);
// Back to the defaults (tests).
void kvxResetSM2Settings();
