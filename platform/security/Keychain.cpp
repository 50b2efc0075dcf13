/*
 * Stores secret items as one encrypted file next to its key file, and rewrites the whole item list
 * on every change. A write takes the object's mutex and then the lock file, loads and decrypts the
 * list, edits it in memory, and goes through saveAndKeep, which seals it, replaces the file and
 * refreshes the kept copy. A read first tries the kept copy and goes to the files only when one of
 * them has changed. The mutex is taken before the lock file, and load, save and keep rely on their
 * caller holding both. The free functions at the end forward to the shared store of the current
 * app home.
 */
#include "security/Keychain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "foundation/AppHome.h"
#include "security/Cipher.h"
#include "security/SecRandom.h"
#include "security/SecretBytes.h"

namespace sec {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'K', 'V', 'X', 'K', 'C', 'H', 0x01, 0x00};
// The length is given explicitly because the magic ends in a zero byte and has no terminator.
// Sealing and opening both pass this view, so the two calls must keep agreeing on it.
constexpr std::string_view kMagicView(kMagic, sizeof kMagic);
constexpr size_t kKeySize = 32;
constexpr uint32_t kFormatVersion = 1;

int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Wipes a buffer that held secrets before it is released.
struct Wiped {
  // Holding the bytes in a local of this type means that early returns wipe them too.
  Bytes bytes;
  ~Wiped() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// An flock lock belongs to the open file description, so two FileLock objects exclude each other
// even inside one process, and the kernel drops the lock if the process dies.
class FileLock {
 public:
  explicit FileLock(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads a whole file into out. On failure, missing tells a file that does not exist from one that
// could not be opened or read, which load treats very differently. A failed read can leave part of
// the file in out.
bool readWhole(const fs::path& path, Bytes* out, bool* missing) {
  *missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return false;
  }
  out->clear();
  uint8_t buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->insert(out->end(), buf, buf + n);
  }
  ::close(fd);
  return true;
}

// Writes through a 0600 temporary file beside the target, flushed, then renamed over it.
bool writeAtomically(const fs::path& path, const uint8_t* data, size_t len) {
  // The temporary file sits in the target's folder so that the rename stays within one file system
  // and swaps the file in a single step. mkostemp overwrites the X characters in place, hence the
  // mutable string.
  std::string tmpl = path.string() + ".XXXXXX";
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  size_t done = 0;
  // write may accept fewer bytes than asked, so the loop continues from done until the whole
  // buffer is out.
  while (ok && done < len) {
    ssize_t n = ::write(fd, data + done, len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even after an earlier
  // step failed.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself durable. A failure here is ignored because the new
  // file is already in place.
  int dfd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool ensureFolder(const fs::path& folder) {
  std::error_code ec;
  // The result is judged by is_directory, since create_directories also returns false when the
  // folder already exists. The chmod then narrows a folder that was there with wider permissions.
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return false;
  return ::chmod(folder.c_str(), 0700) == 0;
}

// Plain form of the item list: little-endian integers, texts and data with a 32-bit length.
void putU32(Bytes& b, uint32_t v) {
  // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putI64(Bytes& b, int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void putBytes(Bytes& b, const uint8_t* p, size_t n) {
  putU32(b, static_cast<uint32_t>(n));
  b.insert(b.end(), p, p + n);
}
void putText(Bytes& b, const std::string& s) {
  putBytes(b, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Cursor over bytes it does not own. pos_ never passes n_, so n_ - pos_ cannot wrap, and comparing
// a length with that remainder avoids the overflow that pos_ + len could have. After a failed read
// the cursor may already be past a length prefix, so the caller must give up.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool u8(uint8_t* v) {
    if (n_ - pos_ < 1) return false;
    *v = p_[pos_++];
    return true;
  }
  bool u32(uint32_t* v) {
    if (n_ - pos_ < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(p_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool i64(int64_t* v) {
    if (n_ - pos_ < 8) return false;
    uint64_t u = 0;
    // The cast must come before the shift: a byte promotes only to int, which is too narrow for
    // shifts up to 56.
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p_[pos_ + i]) << (8 * i);
    pos_ += 8;
    *v = static_cast<int64_t>(u);
    return true;
  }
  bool bytes(Bytes* out) {
    uint32_t len = 0;
    if (!u32(&len) || n_ - pos_ < len) return false;
    out->assign(p_ + pos_, p_ + pos_ + len);
    pos_ += len;
    return true;
  }
  bool text(std::string* out) {
    uint32_t len = 0;
    if (!u32(&len) || n_ - pos_ < len) return false;
    out->assign(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len;
    return true;
  }
  bool atEnd() const { return pos_ == n_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// The field order here must match parse exactly. An empty list takes 8 bytes (version and count);
// one item with service "s", account "a", no group and data "v" adds 36, for 44 in all.
Bytes serialize(const std::vector<KeychainItem>& items) {
  Bytes b;
  putU32(b, kFormatVersion);
  putU32(b, static_cast<uint32_t>(items.size()));
  for (const auto& it : items) {
    putText(b, it.service);
    putText(b, it.account);
    putText(b, it.accessGroup);
    b.push_back(static_cast<uint8_t>(it.accessible));
    putBytes(b, it.data.data(), it.data.size());
    putI64(b, it.created);
    putI64(b, it.modified);
  }
  return b;
}

// Builds the list in a local and hands it over only when everything has parsed, so a failure
// leaves items untouched. Leftover bytes after the last item are also a failure.
bool parse(const Bytes& plain, std::vector<KeychainItem>* items) {
  Reader r(plain.data(), plain.size());
  uint32_t version = 0, count = 0;
  if (!r.u32(&version) || version != kFormatVersion || !r.u32(&count)) return false;
  std::vector<KeychainItem> out;
  // count is not used to reserve memory, so a count that is too large simply ends at the first
  // read past the data.
  for (uint32_t i = 0; i < count; ++i) {
    KeychainItem it;
    uint8_t acc = 0;
    // The stored byte is range-checked before it becomes an enum value, so 7 and above are
    // rejected. A new enumerator after AlwaysThisDeviceOnly needs this bound raised.
    if (!r.text(&it.service) || !r.text(&it.account) || !r.text(&it.accessGroup) || !r.u8(&acc) ||
        acc > static_cast<uint8_t>(Accessibility::AlwaysThisDeviceOnly) || !r.bytes(&it.data) ||
        !r.i64(&it.created) || !r.i64(&it.modified)) {
      return false;
    }
    it.accessible = static_cast<Accessibility>(acc);
    out.push_back(std::move(it));
  }
  if (!r.atEnd()) return false;
  *items = std::move(out);
  return true;
}

// A name beside the file that no earlier set-aside file has.
std::string asideName(const fs::path& p) {
  const uint32_t salt = randomWord().value_or(0);
  return p.string() + ".unreadable-" + std::to_string(nowSeconds()) + "-" + std::to_string(salt);
}

// An access group alone is not enough, which keeps an update or remove from hitting a whole group,
// or everything when the query is empty.
bool namesSomething(const KeychainQuery& q) { return q.service || q.account; }

// An absent attribute matches anything, but one that is present and empty matches only the empty
// text: an accessGroup of "" selects the default group alone.
bool matches(const KeychainQuery& q, const KeychainItem& it) {
  return (!q.service || *q.service == it.service) && (!q.account || *q.account == it.account) &&
         (!q.accessGroup || *q.accessGroup == it.accessGroup);
}

bool sameKey(const KeychainItem& a, const KeychainItem& b) {
  return a.service == b.service && a.account == b.account && a.accessGroup == b.accessGroup;
}

std::atomic<uint64_t> g_keychainChanges{0};

// The mutex and the slot are made on first use, so code running during static initialization finds
// them constructed. The slot may be touched only with this mutex held.
std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Keychain>& sharedSlot() {
  static std::shared_ptr<Keychain> k;
  return k;
}

}  // namespace

// Touches no disk. The paths are built from folder_, so it must stay declared before them in the
// class.
Keychain::Keychain(std::filesystem::path folder)
    : folder_(std::move(folder)),
      storePath_(folder_ / "keychain.db"),
      keyPath_(folder_ / "keychain.key"),
      lockPath_(folder_ / "keychain.lock") {}

Keychain::~Keychain() { dropKept(); }

void Keychain::dropKept() {
  for (auto& it : kept_) wipeSecret(it.data);
  kept_.clear();
  storeWatch_.forget();
  keyWatch_.forget();
  haveKept_ = false;
}

// items must not be kept_ itself, because dropKept wipes and clears that list first. If either
// file cannot be marked, nothing is kept and the next read goes to the files.
void Keychain::keep(const std::vector<KeychainItem>& items) {
  dropKept();
  if (!storeWatch_.mark(storePath_.string()) || !keyWatch_.mark(keyPath_.string())) {
    dropKept();
    return;
  }
  kept_ = items;
  haveKept_ = true;
}

// The returned pointer is good only while mu_ is held, since a later dropKept empties the list
// behind it.
const std::vector<KeychainItem>* Keychain::keptItems() {
  if (!haveKept_) return nullptr;
  if (keyWatch_.unchanged(keyPath_.string()) && storeWatch_.unchanged(storePath_.string())) return &kept_;
  dropKept();
  return nullptr;
}

std::shared_ptr<Keychain> Keychain::shared() {
  const fs::path folder = fs::path(ns::libraryDirectory()) / "Keychains";
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  // A caller still holding the previous folder's store keeps it alive through its own shared_ptr.
  if (!slot || slot->folder_ != folder) slot = std::make_shared<Keychain>(folder);
  return slot;
}

void Keychain::resetSharedForTests() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  sharedSlot().reset();
  ++g_keychainChanges;
}

uint64_t Keychain::changeCount() { return g_keychainChanges.load(); }

// Reads the key and the items. A store that cannot be read (wrong or missing key,
// damaged file) counts as empty; a writer first moves it aside, so nothing is lost
// and nothing damaged is ever decrypted into an item.
OSStatus Keychain::load(std::vector<KeychainItem>* items, Bytes* key, bool forWriting) {
  items->clear();
  bool keyMissing = false;
  const bool keyRead = readWhole(keyPath_, key, &keyMissing);
  if (!keyRead && !keyMissing) return errSecIO;  // there but unreadable: touch nothing
  // A key of the wrong length, say 31 bytes, reads as an empty store and is left where it is. A
  // writer moves it aside and makes a fresh key, under which the old store will not open, so that
  // file is moved aside further down.
  if (!keyRead || key->size() != kKeySize) {
    if (keyRead) {
      if (!forWriting) return errSecSuccess;
      std::error_code ec;
      fs::rename(keyPath_, asideName(keyPath_), ec);
    }
    key->clear();
    if (forWriting) {
      Bytes fresh(kKeySize);
      if (!randomBytes(fresh.data(), fresh.size())) return errSecIO;
      if (!writeAtomically(keyPath_, fresh.data(), fresh.size())) return errSecIO;
      *key = std::move(fresh);
    }
  }
  Bytes file;
  bool storeMissing = false;
  // No store file is the normal state before the first add, so it gives an empty list and success.
  if (!readWhole(storePath_, &file, &storeMissing)) return storeMissing ? errSecSuccess : errSecIO;
  // When reading without a key file the key is empty here, so the size test also keeps it from
  // reaching aesGcmOpen. The file length is checked before memcmp looks at the magic.
  bool ok = key->size() == kKeySize && file.size() >= sizeof kMagic &&
            std::memcmp(file.data(), kMagic, sizeof kMagic) == 0;
  if (ok) {
    auto opened = aesGcmOpen(*key, file.data() + sizeof kMagic, file.size() - sizeof kMagic, kMagicView);
    Wiped plain{std::move(opened.data)};
    ok = opened.ok() && parse(plain.bytes, items);
  }
  if (!ok) {
    items->clear();
    // Readers leave a damaged file in place; only a writer, about to replace it, moves it.
    if (forWriting) {
      std::error_code ec;
      fs::rename(storePath_, asideName(storePath_), ec);
    }
  }
  return errSecSuccess;
}

OSStatus Keychain::save(const std::vector<KeychainItem>& items, const Bytes& key) {
  Wiped plain{serialize(items)};
  auto sealed = aesGcmSeal(key, plain.bytes.data(), plain.bytes.size(), kMagicView);
  if (!sealed.ok()) return errSecIO;
  Bytes file(kMagic, kMagic + sizeof kMagic);
  file.insert(file.end(), sealed.data.begin(), sealed.data.end());
  return writeAtomically(storePath_, file.data(), file.size()) ? errSecSuccess : errSecIO;
}

namespace {
void wipeKeychainItems(std::vector<KeychainItem>& items) {
  for (auto& it : items) wipeSecret(it.data);
}
}  // namespace

OSStatus Keychain::saveAndKeep(const std::vector<KeychainItem>& items, const Bytes& key) {
  OSStatus s = save(items, key);
  // Counted even when the save failed, which at worst makes callers of changeCount read again.
  ++g_keychainChanges;
  if (s == errSecSuccess)
    keep(items);
  else
    dropKept();
  return s;
}

// Holds both locks for one write. Members are built in declaration order: the mutex, then the
// folder, then the lock file, which needs the folder to exist. They are released in reverse, so
// the file lock goes before the mutex.
struct Keychain::Locked {
  explicit Locked(Keychain& k) : guard(k.mu_), ok(ensureFolder(k.folder_)), file(k.lockPath_) {
    ok = ok && file.ok();
  }
  std::lock_guard<std::mutex> guard;
  bool ok;
  FileLock file;
};

OSStatus Keychain::add(const KeychainQuery& attributes, const Bytes& data, Accessibility accessible) {
  if (!namesSomething(attributes)) return errSecParam;
  Locked lock(*this);
  if (!lock.ok) return errSecIO;
  std::vector<KeychainItem> items;
  Wiped key;
  if (OSStatus s = load(&items, &key.bytes, true); s != errSecSuccess) return s;
  KeychainItem it;
  it.service = attributes.service.value_or("");
  it.account = attributes.account.value_or("");
  it.accessGroup = attributes.accessGroup.value_or("");
  it.accessible = accessible;
  it.data = data;
  it.created = it.modified = nowSeconds();
  for (const auto& existing : items) {
    // Nothing is saved here, but load may already have made a key or set a damaged file aside.
    if (sameKey(existing, it)) return errSecDuplicateItem;
  }
  // Appending keeps the list in the order of adding, which decides the item copyMatching returns.
  items.push_back(std::move(it));
  return saveAndKeep(items, key.bytes);
}

OSStatus Keychain::update(const KeychainQuery& query, const Bytes& data) {
  if (!namesSomething(query)) return errSecParam;
  Locked lock(*this);
  if (!lock.ok) return errSecIO;
  std::vector<KeychainItem> items;
  Wiped key;
  if (OSStatus s = load(&items, &key.bytes, true); s != errSecSuccess) return s;
  bool found = false;
  for (auto& it : items) {
    if (!matches(query, it)) continue;
    it.data = data;
    it.modified = nowSeconds();
    found = true;
  }
  if (!found) return errSecItemNotFound;
  return saveAndKeep(items, key.bytes);
}

OSStatus Keychain::copyMatching(const KeychainQuery& query, Bytes* data) {
  if (!data || !namesSomething(query)) return errSecParam;
  std::vector<KeychainItem> items;
  OSStatus s = copyAllMatching(query, &items);
  // Success means at least one match, so front() below is valid; on failure data is left as it
  // was.
  if (s != errSecSuccess) return s;
  *data = std::move(items.front().data);
  return errSecSuccess;
}

OSStatus Keychain::copyAllMatching(const KeychainQuery& query, std::vector<KeychainItem>* out) {
  if (!out || !namesSomething(query)) return errSecParam;
  std::lock_guard<std::mutex> guard(mu_);
  const std::vector<KeychainItem>* items = keptItems();
  // Declared outside the block because items may point to it after the file lock is released.
  std::vector<KeychainItem> loaded;
  if (!items) {
    if (!ensureFolder(folder_)) return errSecIO;
    FileLock file(lockPath_);
    if (!file.ok()) return errSecIO;
    Wiped key;
    if (OSStatus s = load(&loaded, &key.bytes, false); s != errSecSuccess) return s;
    // Must run while the file lock is held, so the marks belong to the content just read. The
    // search then uses loaded, as keep may have kept nothing.
    keep(loaded);
    items = &loaded;
  }
  out->clear();
  for (const auto& it : *items) {
    if (matches(query, it)) out->push_back(it);
  }
  // Empty when the kept items were used, so this does work only after a read from the files.
  wipeKeychainItems(loaded);
  return out->empty() ? errSecItemNotFound : errSecSuccess;
}

OSStatus Keychain::remove(const KeychainQuery& query) {
  if (!namesSomething(query)) return errSecParam;
  Locked lock(*this);
  if (!lock.ok) return errSecIO;
  std::vector<KeychainItem> items;
  Wiped key;
  if (OSStatus s = load(&items, &key.bytes, true); s != errSecSuccess) return s;
  const size_t before = items.size();
  std::erase_if(items, [&](const KeychainItem& it) { return matches(query, it); });
  if (items.size() == before) return errSecItemNotFound;
  return saveAndKeep(items, key.bytes);
}

void Keychain::removeAllForTests() {
  std::lock_guard<std::mutex> guard(mu_);
  dropKept();
  ++g_keychainChanges;
  std::error_code ec;
  fs::remove(storePath_, ec);
  fs::remove(keyPath_, ec);
}

OSStatus itemAdd(const KeychainQuery& attributes, const Bytes& data, Accessibility accessible) {
  return Keychain::shared()->add(attributes, data, accessible);
}
OSStatus itemUpdate(const KeychainQuery& query, const Bytes& data) {
  return Keychain::shared()->update(query, data);
}
OSStatus itemCopyMatching(const KeychainQuery& query, Bytes* data) {
  return Keychain::shared()->copyMatching(query, data);
}
OSStatus itemDelete(const KeychainQuery& query) { return Keychain::shared()->remove(query); }

}  // namespace sec
