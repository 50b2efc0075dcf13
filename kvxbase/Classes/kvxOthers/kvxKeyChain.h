#pragma once
// Small values (the login mobile number, device identifiers, the saved user record) kept in
// the keychain under "<key>-<bundle identifier>", and mirrored on every save into the
// documents file "kvxKeyChainFile", which is the only store while g_bUseChainData is off.
// The mirror holds the same values as the keychain, so it is sealed (AES-256-GCM) with a
// per-installation key that lives in the keychain, and is readable by the owner only.
// The mirror file is read and written under one lock and the platform keychain is
// thread-safe: any thread.
//
//   kvxKeyChain::save("kvxLoginMobile", ns::Value("13800000000"));  // keychain and sealed mirror
//   ns::Value mobile = kvxKeyChain::load("kvxLoginMobile");          // null when none was saved
//   kvxKeyChain::delete_("kvxLoginMobile");
#include <atomic>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "security/Keychain.h"

// Keychain switch: true before start-up; the application's start-up turns it off.
extern std::atomic<bool> g_bUseChainData;

class kvxKeyChain {
 public:
  // Generic-password attributes whose service and account are the name (items are added
  // accessible after first unlock).
  static sec::KeychainQuery getKeychainQuery(std::string_view service);

  // A null value is nil: it removes the mirror entry and stores an archive of nothing.
  static void saveEx(std::string_view key, const ns::Value& data, bool bFile);
  static void save(std::string_view key, const ns::Value& data);
  // The value, or null (nil).
  static ns::Value loadEx(std::string_view key, bool bFile);
  static ns::Value load(std::string_view key);
  static ns::Value loadFromChain(std::string_view key);
  static void deleteEx(std::string_view key, bool bFile);
  // delete: of the system (a keyword here): deletes the keychain item of the key.
  static void delete_(std::string_view key);

  // "<key>-<bundle identifier>".
  static std::string itemName(std::string_view key);
  // The mirror file's path (documents folder).
  static std::string mirrorFilePath();
  // The keychain attributes of the mirror's key.
  static sec::KeychainQuery mirrorKeyQuery();

  // Keyed archive of a value and back (a binary property list with a "$root" entry; an
  // archive without it is nil). nullopt when the bytes are no archive.
  static sec::Bytes archive(const ns::Value& value);
  static std::optional<ns::Value> unarchive(const sec::Bytes& bytes);

  // Tests: the switch back to its start value.
  static void resetForTests();
  // Changes when anything in this process saves or deletes through this class or the
  // keychain store, or flips the store switch: values read before may be kept while it
  // stays the same.
  struct Version {
    uint64_t mirrorChanges = 0;
    uint64_t storeChanges = 0;
    bool useChain = true;
    bool operator==(const Version&) const = default;
  };
  static Version version();
};
