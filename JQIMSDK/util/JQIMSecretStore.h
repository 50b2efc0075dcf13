#pragma once
// Where the messaging stack keeps its secrets: the chat, push and push-channel passwords
// ("JQIMPassword", "JQPushPassword", "JQMqttPassword") and the HTTP session token
// ("JQIMHttpToken"), each a keychain item (service "JQIMSDK", the key as account). Older
// installations kept them in the persistent store, the passwords under AES with a
// constant key text and the token in the clear: such a value is read once, moved into the
// keychain and removed from the store.
// Any thread: the keychain file is locked for each read or write.
// Example:
//   JQIMSecretStore::setSecret(std::string("pw"), "JQIMPassword");
//   auto pw = JQIMSecretStore::secretForKey("JQIMPassword");
//   JQIMSecretStore::removeSecret("JQIMPassword");
#include <optional>
#include <string>
#include <string_view>

class JQIMSecretStore {
 public:
  static constexpr const char* kService = "JQIMSDK";

  // Stores (replaces) the secret; an absent secret removes it. False when the keychain
  // refused.
  static bool setSecret(const std::optional<std::string>& secret, std::string_view key);
  // The secret, from the keychain, else migrated from the old store entry: bytes are
  // deciphered with legacyKeyText (the key text the old form used), a text is taken as it
  // is. nullopt when there is none or the old entry cannot be read (it is then left).
  static std::optional<std::string> secretForKey(std::string_view key,
                                                 const std::optional<std::string>& legacyKeyText = std::nullopt);
  static void removeSecret(std::string_view key);
};
