/*
 * Puts each secret into one keychain item and falls back to the persistent store when the keychain
 * has no answer. A value found there is moved on its first successful read, so later reads end at
 * the keychain. Every entry point turns an empty key away before touching either place.
 */
#include "JQIMSecretStore.h"

#include "JQIMCacheHelper.h"
#include "JQIMEncryptHelper.h"
#include "foundation/Log.h"
#include "security/Keychain.h"

namespace {

sec::KeychainQuery query(std::string_view key) {
  sec::KeychainQuery q;
  q.service = JQIMSecretStore::kService;
  q.account = std::string(key);
  return q;
}

}  // namespace

bool JQIMSecretStore::setSecret(const std::optional<std::string>& secret, std::string_view key) {
  if (key.empty()) return false;
  if (!secret) {
    removeSecret(key);
    return true;
  }
  sec::Bytes data(secret->begin(), secret->end());
  // Update comes first because the item may already exist; only "not found" leads to an add, where
  // the accessibility class is set.
  sec::OSStatus st = sec::itemUpdate(query(key), data);
  if (st == sec::errSecItemNotFound) st = sec::itemAdd(query(key), data, sec::Accessibility::AfterFirstUnlockThisDeviceOnly);
  if (st != sec::errSecSuccess) {
    ns::logLine("keychain refused the secret " + std::string(key) + ": " + std::to_string(st));
    return false;
  }
  return true;
}

std::optional<std::string> JQIMSecretStore::secretForKey(std::string_view key,
                                                         const std::optional<std::string>& legacyKeyText) {
  if (key.empty()) return std::nullopt;
  sec::Bytes data;
  if (sec::itemCopyMatching(query(key), &data) == sec::errSecSuccess) return std::string(data.begin(), data.end());
  ns::Value old = JQIMCacheHelper::valueForKey(key);
  std::optional<std::string> found;
  if (const ns::Data* bytes = old.ifData()) {
    if (legacyKeyText) found = JQIMEncryptHelper::AES256Decrypt(*bytes, ns::Value(*legacyKeyText));
  } else if (old.isText()) {
    found = old.text();
  }
  if (!found) return std::nullopt;
  // The old entry is cleared only after the keychain has accepted the value, so a refused write
  // loses nothing and the next read tries again.
  if (setSecret(found, key)) JQIMCacheHelper::setValue(ns::Value(), key);
  return found;
}

void JQIMSecretStore::removeSecret(std::string_view key) {
  if (key.empty()) return;
  sec::itemDelete(query(key));
  JQIMCacheHelper::setValue(ns::Value(), key);
}
