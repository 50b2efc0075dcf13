#pragma once
// The keychain stand-in: generic-password items keyed by service, account and access group,
// kept in one file under Library of the app home. The file is encrypted at rest
// (AES-256-GCM) with a per-installation key in a file of its own; both are owner-only
// (0600, in a 0700 folder) and replaced atomically. Status numbers are the platform's.
//
// Reads are served from the items last read or written while the store and key files are
// unchanged (foundation/FileWatch.h): a read then costs two stat calls and no file read,
// decryption, parse or lock file, and whatever changes a file (this object, another
// process, an edit in place) is seen at the next read. The kept items are wiped when dropped.
// Thread-safe: every operation holds the object's mutex, and writes (and reads that go to
// the file) the lock file beside the store, which other processes take too.
//
//   auto kc = sec::Keychain::shared();
//   sec::KeychainQuery q{"com.kvx.demo", "token", std::nullopt};
//   if (kc->add(q, bytes) == sec::errSecDuplicateItem) kc->update(q, bytes);
//   sec::Bytes back;
//   if (kc->copyMatching(q, &back) == sec::errSecSuccess) use(back);  // else errSecItemNotFound
//   sec::wipeSecret(back);  // a secret read out: wiped once used (SecretBytes.h)
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileWatch.h"
#include "security/SecStatus.h"

namespace sec {

using Bytes = std::vector<uint8_t>;

// When the item may be read; kept with the item (the desktop has no lock state).
enum class Accessibility : uint8_t {
  WhenUnlocked = 0,
  AfterFirstUnlock = 1,
  Always = 2,
  WhenPasscodeSetThisDeviceOnly = 3,
  WhenUnlockedThisDeviceOnly = 4,
  AfterFirstUnlockThisDeviceOnly = 5,
  AlwaysThisDeviceOnly = 6,
};

// Attributes of a query. In a search an absent attribute matches any value; when adding,
// an absent service or account is the empty text and an absent group the default group.
struct KeychainQuery {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> accessGroup;
};

struct KeychainItem {
  std::string service;
  std::string account;
  std::string accessGroup;  // empty: the default group
  Accessibility accessible = Accessibility::AfterFirstUnlock;
  Bytes data;
  int64_t created = 0;   // seconds since 1970
  int64_t modified = 0;
};

class Keychain {
 public:
  // A store in the given folder (created 0700 when missing).
  explicit Keychain(std::filesystem::path folder);
  ~Keychain();
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // The app's store in <app home>/Library/Keychains, made on first use; a new app home
  // (each test has its own) gives a new store.
  static std::shared_ptr<Keychain> shared();
  // Tests: forget the shared store so the next use opens the current app home's.
  static void resetSharedForTests();
  // Counts every change made through a store of this process (and every reset): a caller
  // that keeps values it read may keep them while the count stays the same, as long as
  // nothing outside the process writes the store.
  static uint64_t changeCount();

  // errSecDuplicateItem when an item of the same service, account and group exists.
  OSStatus add(const KeychainQuery& attributes, const Bytes& data,
               Accessibility accessible = Accessibility::AfterFirstUnlock);
  // Replaces the data of every matching item.
  OSStatus update(const KeychainQuery& query, const Bytes& data);
  // The data of the first matching item.
  OSStatus copyMatching(const KeychainQuery& query, Bytes* data);
  // Every matching item, in the order they were added.
  OSStatus copyAllMatching(const KeychainQuery& query, std::vector<KeychainItem>* items);
  // Deletes every matching item.
  OSStatus remove(const KeychainQuery& query);

  // Tests: drops every item and the key, as on a new installation.
  void removeAllForTests();

  const std::filesystem::path& storePath() const { return storePath_; }
  const std::filesystem::path& keyPath() const { return keyPath_; }

 private:
  struct Locked;
  OSStatus load(std::vector<KeychainItem>* items, Bytes* key, bool createKey);
  OSStatus save(const std::vector<KeychainItem>& items, const Bytes& key);
  OSStatus saveAndKeep(const std::vector<KeychainItem>& items, const Bytes& key);
  // The kept items when neither file changed since they were kept (mu_ held).
  const std::vector<KeychainItem>* keptItems();
  // Keeps a copy of the items and marks the files as they are now (mu_ held, and the lock
  // file, so no writer comes between the read and the marks).
  void keep(const std::vector<KeychainItem>& items);
  void dropKept();

  std::vector<KeychainItem> kept_;
  bool haveKept_ = false;
  ns::FileWatch storeWatch_;
  ns::FileWatch keyWatch_;

  std::filesystem::path folder_;
  std::filesystem::path storePath_;
  std::filesystem::path keyPath_;
  std::filesystem::path lockPath_;
  std::mutex mu_;
};

// The platform's item operations on the shared store. A query must name a service or an
// account (errSecParam otherwise); out pointers must not be null.
OSStatus itemAdd(const KeychainQuery& attributes, const Bytes& data,
                 Accessibility accessible = Accessibility::AfterFirstUnlock);
OSStatus itemUpdate(const KeychainQuery& query, const Bytes& data);
OSStatus itemCopyMatching(const KeychainQuery& query, Bytes* data);
OSStatus itemDelete(const KeychainQuery& query);

}  // namespace sec
