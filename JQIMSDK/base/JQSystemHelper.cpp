/*
 * Loads the app's configuration into one process-wide dictionary, keeps a copy of it on disk, and
 * serves app facts from the Info.plist and a separate memory cache. A configuration call takes the
 * lock, fills the map if it is absent (cache file first, then the bundle) and works in memory;
 * changes reach the file later, as snapshots on a serial queue. Blocks on that queue must not take
 * the configuration lock, because refreshConfig and resetForTests wait for the queue while holding
 * it. The memory cache has its own lock.
 */
#include "JQSystemHelper.h"

#include "dispatch/TestReset.h"

#include <functional>
#include <mutex>

#include "JQCacheHelper.h"
#include "JQDataRow.h"
#include "JQFileHelper.h"
#include "JQStringHelper.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"

namespace {

constexpr const char* kCacheVersionKey = "JQConfigVersion";
constexpr const char* kCacheMapKey = "JQConfig";

struct ConfigState {
  std::recursive_mutex lock;
  // Absent means not loaded yet, so the next call tries the sources again; a present map is used
  // as it is, even when removals have emptied it.
  std::optional<ns::Dictionary> map;
  // Carries every write and removal of the cache file, in the order they were asked for.
  gcd::QueuePtr queue = gcd::createSerialQueue("JQSystemConfigQueue");
};
ConfigState& cfg() {
  static ConfigState s;
  return s;
}

struct MemState {
  std::recursive_mutex lock;
  std::optional<ns::Dictionary> map;
};
MemState& mem() {
  static MemState s;
  return s;
}

void flatten(const ns::Dictionary& x, ns::Dictionary& out) {
  for (const auto& [k, v] : x) {
    if (const auto* d = v.ifDictionary()) {
      for (const auto& [ik, iv] : *d) out.set(k + "." + ik, iv);
    } else {
      out.set(k, v);
    }
  }
}

ns::Dictionary readBundleConfig() {
  std::string env = JQSystemHelper::getEnvironment();
  ns::Dictionary m;
  // With environment _test this asks for Configuration_test.xml. The property list is tried when
  // the XML gives no result at all; XML that reads as an empty dictionary still counts as a
  // result.
  std::optional<ns::Dictionary> x = JQFileHelper::readSystemConfigXml("Configuration" + env + ".xml");
  if (!x) {
    std::string plist = JQFileHelper::bundleFolder() + "/Configuration" + env + ".plist";
    if (ns::FileManager::fileExists(plist)) {
      auto v = ns::readPlistFile(plist);
      if (v && v->isDictionary()) x = v->dictionary();
    }
  }
  if (x) flatten(*x, m);
  return m;
}

// The cached map, only when the same app version wrote it and it holds entries.
std::optional<ns::Dictionary> readCache() {
  auto v = ns::readPlistFile(JQSystemHelper::configCachePath());
  if (!v || !v->isDictionary()) return std::nullopt;
  const auto& d = v->dictionary();
  if (d.get(kCacheVersionKey).stringValue() != JQSystemHelper::getAppVersion()) return std::nullopt;
  const auto* m = d.get(kCacheMapKey).ifDictionary();
  if (!m || m->empty()) return std::nullopt;
  return *m;
}

void queueCacheWrite(ns::Dictionary snapshot) {
  std::string version = JQSystemHelper::getAppVersion();
  // The block owns a copy of the map and the version read at call time, so it needs no lock and
  // later changes cannot alter what it writes. Serial order makes the last snapshot queued the
  // last one written.
  gcd::async(cfg().queue, [snapshot = std::move(snapshot), version] {
    std::string path = JQSystemHelper::configCachePath();
    if (snapshot.empty()) return;  // an empty cache would hide the bundle's configuration
    ns::FileManager::createDirectory(ns::deletingLastPathComponent(path), true);
    ns::Dictionary file{{kCacheVersionKey, version}, {kCacheMapKey, snapshot}};
    if (!ns::writePlistFile(path, ns::Value(std::move(file)), ns::PlistFormat::Xml, true))
      ns::logLine("配置缓存写入失败: " + path);
  });
}

// Under the lock. Builds from the cache of this version, else from the bundle.
void ensureConfigLocked(bool useCache) {
  auto& s = cfg();
  if (s.map) return;
  if (useCache) {
    if (auto cached = readCache()) {
      s.map = std::move(*cached);
      return;
    }
  }
  ns::Dictionary m = readBundleConfig();
  if (m.empty()) return;  // nothing found: try again at the next call
  s.map = m;
  queueCacheWrite(std::move(m));
}

const ns::Dictionary& infoDictionary() { return ns::Bundle::mainBundle()->infoDictionary(); }

const ns::Value& firstURLType() {
  const ns::Value& types = infoDictionary().get("CFBundleURLTypes");
  return types.at(0);
}

bool givenKey(const ns::Value& key) { return key.isText() && JQStringHelper::isNotEmpty(key); }


[[maybe_unused]] const bool gSystemHelperResetRegistered = gcd::registerTestReset("JQSystemHelper", JQSystemHelper::resetForTests);
}  // namespace

std::string JQSystemHelper::configCachePath() {
  return JQFileHelper::documentFolder() + "/vantorel/Configuration.plist";
}

std::optional<ns::Dictionary> JQSystemHelper::config() {
  auto& s = cfg();
  std::lock_guard lock(s.lock);
  ensureConfigLocked(true);
  return s.map;
}

std::optional<ns::Value> JQSystemHelper::getConfigByKey(const std::string& key) {
  auto& s = cfg();
  std::lock_guard lock(s.lock);
  ensureConfigLocked(true);
  if (!s.map) return std::nullopt;
  const ns::Value* v = s.map->find(key);
  if (!v) return std::nullopt;
  return *v;
}

bool JQSystemHelper::setConfigWithKey(const std::string& key, const ns::Value& value) {
  auto& s = cfg();
  std::lock_guard lock(s.lock);
  ensureConfigLocked(true);
  if (!s.map) s.map.emplace();
  if (value.isNull())
    s.map->remove(key);
  else
    s.map->set(key, value);
  // The whole map is queued, not the one key, and still under the lock, so snapshots enter the
  // queue in the order the changes were made.
  queueCacheWrite(*s.map);
  return true;
}

void JQSystemHelper::refreshConfig() {
  auto& s = cfg();
  std::lock_guard lock(s.lock);
  // Dropped first because ensureConfigLocked returns early while a map is present.
  s.map.reset();
  // After the writes already queued, so none of them brings the old file back.
  gcd::sync(s.queue, [] { JQFileHelper::removeFile(configCachePath()); });
  // False skips the cache file; entries found in the bundle queue a fresh file, which is written
  // after the removal above.
  ensureConfigLocked(false);
}

void JQSystemHelper::flushConfigWrites() { gcd::sync(cfg().queue, [] {}); }

std::string JQSystemHelper::getEnvironment() {
  std::string path = JQFileHelper::bundleFolder() + "/env.plist";
  if (!ns::FileManager::fileExists(path)) return {};
  auto v = ns::readPlistFile(path);
  if (!v || !v->isDictionary()) return {};
  const ns::Value* e = v->dictionary().find("environment");
  if (!e || !JQStringHelper::isNotEmpty(*e)) return {};
  // The underscore is part of the result so that it fits straight into a file name: test gives
  // _test, and no setting leaves plain Configuration.xml.
  return "_" + jqTextForm(*e);
}

// Reading can also write: without a configured value the app version is stored under the key and
// queued for the cache file.
std::string JQSystemHelper::getVersion() {
  auto v = getConfigByKey("update.version");
  if (v && JQStringHelper::isNotEmpty(*v)) return jqTextForm(*v);
  std::string app = getAppVersion();
  setConfigWithKey("update.version", app);
  return app;
}

std::string JQSystemHelper::getVersionSn() {
  auto v = getConfigByKey("update.versionSn");
  if (v && JQStringHelper::isNotEmpty(*v)) return jqTextForm(*v);
  setConfigWithKey("update.versionSn", "0");
  return "0";
}

std::string JQSystemHelper::getAppVersion() { return infoDictionary().get("CFBundleShortVersionString").stringValue(); }
std::string JQSystemHelper::getAppName() { return infoDictionary().get("CFBundleName").stringValue(); }
std::string JQSystemHelper::getAppDisplayName() { return infoDictionary().get("CFBundleDisplayName").stringValue(); }
std::string JQSystemHelper::getAppIdentifier() { return infoDictionary().get("CFBundleIdentifier").stringValue(); }
std::string JQSystemHelper::getAppLowerSystemVersion() {
  return infoDictionary().get("CFBundleInfoDictionaryVersion").stringValue();
}
std::string JQSystemHelper::getAppURLName() { return firstURLType()["CFBundleURLName"].stringValue(); }
std::string JQSystemHelper::getAppURLScheme() { return firstURLType()["CFBundleURLSchemes"].at(0).stringValue(); }

void JQSystemHelper::setMemcache(const ns::Value& object, const ns::Value& key) {
  auto& m = mem();
  std::lock_guard lock(m.lock);
  if (!m.map) m.map.emplace();
  // A null object is ignored here and leaves an older entry in place; removal has its own call.
  if (givenKey(key) && !object.isNull()) m.map->set(key.text(), object);
}

std::optional<ns::Value> JQSystemHelper::getMemcacheWithKey(const ns::Value& key) {
  if (!givenKey(key)) return std::nullopt;
  auto& m = mem();
  std::lock_guard lock(m.lock);
  if (!m.map) m.map.emplace();
  const ns::Value* v = m.map->find(key.text());
  if (!v) return std::nullopt;
  // A JQCacheVo is unwrapped to the data it carries. When that gives nothing the entry is dropped
  // now, so v must not be used after the removal.
  if (auto item = v->objectAs<JQCacheVo>()) {
    auto d = getDataFromCacheVo(item.get());
    if (!d) m.map->remove(key.text());
    return d;
  }
  return *v;
}

void JQSystemHelper::removeMemcacheWithKey(const ns::Value& key) {
  auto& m = mem();
  std::lock_guard lock(m.lock);
  if (m.map && !m.map->empty() && key.isText()) m.map->remove(key.text());
}

void JQSystemHelper::removeAllMemecache() {
  auto& m = mem();
  std::lock_guard lock(m.lock);
  if (m.map && !m.map->empty()) m.map->clear();
}

// An empty cache gives nullopt, not an empty list. Items are not checked for expiry here, so a
// listed key may still read as nullopt.
std::optional<std::vector<std::string>> JQSystemHelper::getAllMemecacheKeys() {
  auto& m = mem();
  std::lock_guard lock(m.lock);
  if (!m.map || m.map->empty()) return std::nullopt;
  return m.map->keys();
}

std::optional<ns::Value> JQSystemHelper::getDataFromCacheVo(const JQCacheVo* item) {
  return JQCacheHelper::getDataFromCacheVo(item);
}

void JQSystemHelper::resetForTests() {
  {
    auto& s = cfg();
    std::lock_guard lock(s.lock);
    // Waits for queued writes while the lock keeps setters out, so the next load finds a finished
    // file.
    gcd::sync(s.queue, [] {});
    s.map.reset();
  }
  std::lock_guard lock(mem().lock);
  mem().map.reset();
}
