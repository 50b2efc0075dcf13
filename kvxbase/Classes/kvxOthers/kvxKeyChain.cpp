#include "kvxKeyChain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/FileWatch.h"
#include "foundation/Plist.h"
#include "kvxLogFile.h"
#include "kvxResourcePath.h"
#include "security/Cipher.h"
#include "security/SecRandom.h"
#include "security/SecretBytes.h"

std::atomic<bool> g_bUseChainData{true};

namespace {

constexpr const char* kMirrorName = "kvxKeyChainFile";
// Sealed mirror: this magic, then nonce || ciphertext || tag.
constexpr std::string_view kMagic = "KVXKC1\n";
constexpr std::string_view kAssociated = "kvxKeyChainFile";

std::atomic<uint64_t> g_kvxKeyChainChanges{0};

std::mutex& storeMutex() {
  static std::mutex m;
  return m;
}

void traceStatus(const char* what, sec::OSStatus status) {
  if (status == sec::errSecSuccess) return;
  char line[160];
  std::snprintf(line, sizeof line, "----------kvxKeyChain Error!!!!! %s errorNO:%d------------", what,
                static_cast<int>(status));
  kvxLogIf(kvxLogBitTrace, line);
}

// The mirror's key; created when asked to and missing.
std::optional<sec::Bytes> mirrorKey(bool create) {
  sec::Bytes key;
  sec::OSStatus st = sec::itemCopyMatching(kvxKeyChain::mirrorKeyQuery(), &key);
  if (st == sec::errSecSuccess && key.size() == 32) return key;
  if (!create) return std::nullopt;
  key.assign(32, 0);
  if (!sec::randomBytes(key.data(), key.size())) return std::nullopt;
  sec::itemDelete(kvxKeyChain::mirrorKeyQuery());
  if (sec::itemAdd(kvxKeyChain::mirrorKeyQuery(), key, sec::Accessibility::AfterFirstUnlockThisDeviceOnly) !=
      sec::errSecSuccess)
    return std::nullopt;
  return key;
}

// A file that can no longer be read is moved aside, never overwritten.
void setAside(const std::string& path) {
  for (int i = 1; i < 1000; ++i) {
    std::string aside = path + ".unreadable-" + std::to_string(i);
    if (ns::FileManager::fileExists(aside)) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) {
      kvxLogIf(kvxLogBitTrace, "kvxKeyChain: unreadable store moved to " + aside);
    }
    return;
  }
}

// The mirror's entries; empty for a missing or empty file. An older plain mirror is read as
// it is (and sealed by the next write).
ns::Dictionary decodeMirror(const std::string& path, const std::optional<ns::Data>& bytes) {
  if (!bytes || bytes->empty()) return {};
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (text.starts_with(kMagic)) {
    if (auto key = mirrorKey(false)) {
      auto opened = sec::aesGcmOpen(*key, bytes->data() + kMagic.size(), bytes->size() - kMagic.size(), kAssociated);
      if (opened.ok()) {
        if (auto v = ns::plistFromBytes(opened.data); v && v->isDictionary()) return v->dictionary();
      }
    }
  } else if (auto v = ns::plistFromBytes(*bytes); v && v->isDictionary()) {
    return v->dictionary();
  }
  setAside(path);
  return {};
}

// Owner-only, atomic: a temporary file made 0600, flushed, renamed over the mirror.
bool writeOwnerOnly(const std::string& path, const sec::Bytes& bytes) {
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

bool writeMirror(const std::string& path, const ns::Dictionary& entries) {
  auto plist = ns::plistToBinary(ns::Value(entries));
  auto key = mirrorKey(true);
  if (!plist || !key) return false;
  auto sealed = sec::aesGcmSeal(*key, plist->data(), plist->size(), kAssociated);
  if (!sealed.ok()) return false;
  sec::Bytes out(kMagic.size() + sealed.data.size());
  std::memcpy(out.data(), kMagic.data(), kMagic.size());
  std::memcpy(out.data() + kMagic.size(), sealed.data.data(), sealed.data.size());
  return writeOwnerOnly(path, out);
}

std::optional<std::string> mirrorPath() { return kvxDocumentsPath(kMirrorName, true); }

// The mirror as last decoded, kept while its file is unchanged and the key is the same: the
// channels read head fields from the store on every request (storeMutex held).
struct KeptMirror {
  bool have = false;
  ns::FileWatch file;
  sec::Bytes key;
  ns::Dictionary entries;
  void drop() {
    sec::wipeSecret(key);
    file.forget();
    entries = {};
    have = false;
  }
};
KeptMirror& keptMirror() {
  static KeptMirror k;
  return k;
}

const ns::Dictionary& readMirror(const std::string& path) {
  KeptMirror& k = keptMirror();
  sec::Bytes key = mirrorKey(false).value_or(sec::Bytes{});
  if (!(k.have && k.key == key && k.file.unchanged(path))) {
    k.drop();
    k.entries = decodeMirror(path, ns::FileManager::contentsAtPath(path));
    // Marked after decoding: an unreadable file has been moved aside by then.
    k.have = k.file.mark(path);
    k.key = key;
  }
  sec::wipeSecret(key);
  return k.entries;
}

ns::Value mirrorEntry(const std::string& item) {
  std::lock_guard<std::mutex> lock(storeMutex());
  auto path = mirrorPath();
  if (!path) return {};
  const ns::Value* v = readMirror(*path).find(item);
  return v ? *v : ns::Value();
}

void changeMirror(const std::string& item, const ns::Value* value) {
  std::lock_guard<std::mutex> lock(storeMutex());
  ++g_kvxKeyChainChanges;
  auto path = mirrorPath();
  if (!path) return;
  ns::Dictionary d = readMirror(*path);
  keptMirror().drop();
  if (value && !value->isNull())
    d.set(item, *value);
  else
    d.remove(item);
  if (!writeMirror(*path, d)) kvxLogIf(kvxLogBitTrace, "write File Failed!! Path:" + *path + " !");
}

std::optional<sec::Bytes> chainData(const std::string& item, bool trace) {
  sec::Bytes data;
  sec::OSStatus st = sec::itemCopyMatching(kvxKeyChain::getKeychainQuery(item), &data);
  if (st != sec::errSecSuccess) {
    if (trace) traceStatus("SecItemCopyMatching", st);
    return std::nullopt;
  }
  return data;
}

ns::Value unarchiveLogged(const std::string& item, const sec::Bytes& data) {
  auto v = kvxKeyChain::unarchive(data);
  if (!v) {
    kvxLogIf(kvxLogBitDump, "Unarchive of " + item + " failed: not an archive");
    return {};
  }
  return *v;
}

}  // namespace

sec::KeychainQuery kvxKeyChain::getKeychainQuery(std::string_view service) {
  sec::KeychainQuery q;
  q.service = std::string(service);
  q.account = std::string(service);
  return q;
}

std::string kvxKeyChain::itemName(std::string_view key) {
  auto main = ns::Bundle::mainBundle();
  std::string id = main ? main->bundleIdentifier() : std::string();
  return std::string(key) + "-" + id;
}

std::string kvxKeyChain::mirrorFilePath() { return ns::documentsDirectory() + "/" + kMirrorName; }

sec::KeychainQuery kvxKeyChain::mirrorKeyQuery() {
  sec::KeychainQuery q;
  q.service = std::string("kvxKeyChainFile.key");
  q.account = itemName("kvxKeyChainFile");
  return q;
}

sec::Bytes kvxKeyChain::archive(const ns::Value& value) {
  ns::Dictionary root;
  if (!value.isNull()) root.set("$root", value);
  auto bytes = ns::plistToBinary(ns::Value(root));
  return bytes ? *bytes : sec::Bytes{};
}

std::optional<ns::Value> kvxKeyChain::unarchive(const sec::Bytes& bytes) {
  auto v = ns::plistFromBytes(bytes);
  if (!v || !v->isDictionary()) return std::nullopt;
  const ns::Value* root = v->dictionary().find("$root");
  return root ? *root : ns::Value();
}

void kvxKeyChain::saveEx(std::string_view key, const ns::Value& data, bool bFile) {
  std::string item = itemName(key);
  changeMirror(item, &data);
  if (bFile) return;
  auto q = getKeychainQuery(item);
  sec::OSStatus st = sec::itemDelete(q);
  traceStatus("SecItemDelete", st);
  traceStatus("SecItemAdd", sec::itemAdd(q, archive(data), sec::Accessibility::AfterFirstUnlock));
}

void kvxKeyChain::save(std::string_view key, const ns::Value& data) { saveEx(key, data, !g_bUseChainData); }

ns::Value kvxKeyChain::loadEx(std::string_view key, bool bFile) {
  std::string item = itemName(key);
  if (bFile) return mirrorEntry(item);
  if (auto data = chainData(item, true)) return unarchiveLogged(item, *data);
  return mirrorEntry(item);
}

ns::Value kvxKeyChain::load(std::string_view key) { return loadEx(key, !g_bUseChainData); }

ns::Value kvxKeyChain::loadFromChain(std::string_view key) {
  std::string item = itemName(key);
  if (auto data = chainData(item, true)) return unarchiveLogged(item, *data);
  return {};
}

void kvxKeyChain::deleteEx(std::string_view key, bool bFile) {
  if (!bFile) {
    delete_(key);
    return;
  }
  changeMirror(itemName(key), nullptr);
}

void kvxKeyChain::delete_(std::string_view key) {
  sec::OSStatus st = sec::itemDelete(getKeychainQuery(itemName(key)));
  if (st != sec::errSecSuccess) traceStatus("delete SecItemDelete", st);
}

kvxKeyChain::Version kvxKeyChain::version() {
  // The switch decides where load() reads, so it is part of the version.
  return Version{g_kvxKeyChainChanges.load(), sec::Keychain::changeCount(), g_bUseChainData.load()};
}

void kvxKeyChain::resetForTests() {
  g_bUseChainData = true;
  ++g_kvxKeyChainChanges;
  std::lock_guard<std::mutex> lock(storeMutex());
  keptMirror().drop();
}
