/*
 * Finds the app's files and reads or saves its property lists and string tables. Shipped files are
 * looked up in the configured resource bundle and then in the "kvx" bundle; a list saved in the
 * documents folder goes before a shipped one. Names, opened bundles and the documents path sit in
 * one shared state behind a mutex that is not recursive, so helpers release it before they call
 * each other. The bundle name has to be set before the first look-up, because the opened bundle is
 * then kept.
 */
#include "kvxResourcePath.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"

namespace {

// The mutex guards all the other fields. The bundle, the documents path and the tables are filled
// on first use and stay until the test reset.
struct ResourceState {
  std::mutex mu;
  std::string bundleName = kvxDefaultBundleName;
  std::string versionSuffix;
  std::shared_ptr<ns::Bundle> resourceBundle;
  std::optional<std::string> documents;
  // Table name -> reader over the folder holding the table file.
  std::map<std::string, std::shared_ptr<ns::Bundle>, std::less<>> tables;
};

ResourceState& state() {
  // A local static is built on first call, and the language makes that safe when threads race for
  // it.
  static ResourceState s;
  return s;
}

std::shared_ptr<ns::Bundle> resourceBundle() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.resourceBundle) {
    // A failed opening leaves the pointer empty, so the next call tries again.
    if (auto main = ns::Bundle::mainBundle()) s.resourceBundle = main->subBundle(s.bundleName);
  }
  return s.resourceBundle;
}

bool climbsOut(std::string_view name) {
  // Compares whole path parts: "a/../b" is refused, while "a..b" is an ordinary name.
  for (const auto& part : ns::componentsSeparatedByString(name, "/"))
    if (part == "..") return true;
  return false;
}

std::optional<std::string> documentsFolder() {
  auto& s = state();
  std::unique_lock<std::mutex> lock(s.mu);
  if (s.documents) return s.documents;
  std::string docs = ns::documentsDirectory();
  // An empty answer is not stored, so a later call can still succeed.
  if (docs.empty()) return std::nullopt;
  s.documents = docs;
  // Logging runs without the lock, so a log call that needs this state cannot block on it. The
  // path is already stored, so the line is logged once rather than on each call.
  lock.unlock();
  kvxLogIf(kvxLogBitTrace, "document路径:" + docs);
  return docs;
}

std::shared_ptr<ns::Bundle> openTable(std::string_view table) {
  auto path = kvxResourcePath(table, "strings");
  if (!path) return nullptr;
  // The bundle covers the folder that holds the table, not the file; lookup names the table again
  // when it reads a key.
  return ns::Bundle::bundleWithPath(ns::deletingLastPathComponent(*path));
}

std::string lookup(const ns::Bundle& bundle, std::string_view table, std::string_view key,
                   std::string_view def) {
  std::string answer = bundle.localizedStringForKey(key, def, table);
  // The bundle answers with the key itself when it has no entry. An entry whose text equals its
  // key therefore also gives the default.
  if (answer == key) return std::string(def);
  return answer;
}

std::shared_ptr<ns::Bundle> table(std::string_view name) {
  auto& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.tables.empty()) {
      // The map's std::less<> lets a string_view be searched without building a string.
      auto it = s.tables.find(name);
      if (it != s.tables.end()) return it->second;
    }
  }
  // Fill the empty cache with the system table and the tables it names.
  bool fill;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    fill = s.tables.empty();
  }
  if (fill) {
    // Tables are opened without the lock because openTable reaches resourceBundle, which takes the
    // same mutex and would deadlock.
    if (auto sys = openTable("kvxappsys")) {
      std::map<std::string, std::shared_ptr<ns::Bundle>, std::less<>> opened;
      opened.emplace("kvxappsys", sys);
      std::string more = lookup(*sys, "kvxappsys", "kvxapp_strings", "");
      for (const auto& part : ns::componentsSeparatedByString(more, "|")) {
        // With "a||a|b" the empty piece and the second "a" are skipped, and "a" and "b" are opened
        // once each.
        if (part.empty() || opened.count(part)) continue;
        if (auto t = openTable(part)) opened.emplace(part, t);
      }
      std::lock_guard<std::mutex> lock(s.mu);
      // Two threads may both fill the cache; emplace keeps the entry that came first, so readers
      // share one bundle per table.
      for (auto& [k, v] : opened) s.tables.emplace(k, v);
    }
  }
  {
    // Looks again, since the fill may just have brought in the wanted table.
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.tables.find(name);
    if (it != s.tables.end()) return it->second;
  }
  auto t = openTable(name);
  // A missing table is not remembered, so it is searched for again on the next request.
  if (!t) return nullptr;
  std::lock_guard<std::mutex> lock(s.mu);
  // If another thread stored this table in the meantime, emplace returns that entry and the bundle
  // opened here is dropped.
  return s.tables.emplace(std::string(name), t).first->second;
}

template <class T>
std::optional<T> valueAs(ns::Value& v) {
  if constexpr (std::is_same_v<T, ns::Dictionary>) {
    // Moves the content out, so the value passed in must not be used for it afterwards.
    if (v.isDictionary()) return std::move(v.mutableDictionary());
  } else {
    if (v.isArray()) return std::move(v.mutableArray());
  }
  return std::nullopt;
}

// A file of the app's own (documents): one that does not read is logged and kept aside, so
// the next save cannot replace what it held. A shipped file (the bundle) is logged only. A
// list of the other kind is only not found (callers ask for both kinds of some names).
template <class T>
std::optional<T> readPlistAs(const std::string& path, bool own, bool kindIsDamage = false) {
  const auto root = std::is_same_v<T, ns::Dictionary> ? ns::Value::Type::Dictionary : ns::Value::Type::Array;
  ns::PlistFileRead r =
      ns::readKeptPlistFile(path, kindIsDamage ? std::optional(root) : std::nullopt, own, own && kindIsDamage);
  // A file that is missing and one that could not be read look the same to the caller.
  if (r.state != ns::PlistFileState::Read) return std::nullopt;
  return valueAs<T>(*r.value);
}

template <class T>
std::optional<T> loadOne(std::string_view name, bool kindIsDamage = false) {
  if (name.empty()) return std::nullopt;
  // The order is the app's own copy, then the shipped one, then the name taken as a path just as
  // written. A copy that does not give the wanted kind falls through to the next place. The
  // stricter kind check applies to the app's own copy only.
  if (auto p = kvxDocumentsPlistPath(name, false))
    if (auto v = readPlistAs<T>(*p, true, kindIsDamage)) return v;
  if (auto p = kvxPlistResourcePath(name))
    if (auto v = readPlistAs<T>(*p, false)) return v;
  const std::string path(name);
  if (!ns::FileManager::fileExists(path)) return std::nullopt;
  return readPlistAs<T>(path, false);
}

}  // namespace

void kvxSetResourceBundleName(std::string name) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  // Changes only the name: a bundle that is already open stays in use.
  s.bundleName = std::move(name);
}

std::string kvxResourceBundleName() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.bundleName;
}

void kvxSetVersionSuffix(std::string suffix) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  // Read again at each dictionary load, so a change takes effect with the next one.
  s.versionSuffix = std::move(suffix);
}

std::string kvxVersionSuffix() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.versionSuffix;
}

std::optional<std::string> kvxResourcePath(std::string_view name, std::string_view type,
                                           std::string_view directory) {
  if (auto bundle = resourceBundle()) {
    auto p = bundle->pathForResource(name, type, directory);
    if (p && !p->empty()) return p;
  }
  auto main = ns::Bundle::mainBundle();
  if (!main) return std::nullopt;
  auto fallback = main->subBundle("kvx");
  if (!fallback) return std::nullopt;
  return fallback->pathForResource(name, type, directory);
}

std::optional<std::string> kvxPlistResourcePath(std::string_view name) {
  // Asks for the type "plist" inside a folder that is also called "plist".
  return kvxResourcePath(name, "plist", "plist");
}

std::optional<std::string> kvxDocumentsPath(std::string_view fileName, bool bCreate) {
  auto docs = documentsFolder();
  if (!docs) return std::nullopt;
  // A name from a page or a file must not reach outside the documents folder.
  if (climbsOut(fileName)) return std::nullopt;
  // A leading "/" names a place in the documents folder, as the platform's path joining
  // reads it ("/kvxHomePage/kvxHomePage.png").
  while (!fileName.empty() && fileName.front() == '/') fileName.remove_prefix(1);
  // A name made only of slashes ends up empty here and would otherwise stand for the documents
  // folder itself.
  if (fileName.empty()) return std::nullopt;
  std::string path = ns::appendingPathComponent(*docs, fileName);
  // An existing file is returned untouched, also when creation was asked for.
  if (ns::FileManager::fileExists(path)) return path;
  if (!bCreate) return std::nullopt;
  // Names with folders need their folders, or every later write to the path fails.
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(path), true);
  // Creates an empty file, so the returned path exists before the caller has written anything.
  if (!ns::FileManager::createFile(path, {})) return std::nullopt;
  return path;
}

std::string kvxSafeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    // Without the cast, bytes above 0x7F would be negative where char is signed and would fall
    // under the 0x20 test, turning UTF-8 letters into "_".
    unsigned char u = static_cast<unsigned char>(c);
    out += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
  }
  // "../a" first becomes ".._a" and then "__a". Each round shortens the text by one, so the loop
  // ends. Different names can give the same result: "a/b" and "a_b" both become "a_b".
  for (size_t at; (at = out.find("..")) != std::string::npos;) out.replace(at, 2, "_");
  return (out.empty() || out == ".") ? "_" : out;
}

std::optional<std::string> kvxDocumentsPlistPath(std::string_view name, bool bCreate) {
  // Without this test an empty name would become a file called ".plist".
  if (name.empty()) return std::nullopt;
  return kvxDocumentsPath(std::string(name) + ".plist", bCreate);
}

void kvxRemoveDocumentsPlist(std::string_view name) {
  if (auto p = kvxDocumentsPlistPath(name, false)) {
    std::error_code ec;
    // The error_code form does not throw, and a file that is already gone is no error.
    std::filesystem::remove(*p, ec);
  }
}

bool kvxWriteToDocuments(const ns::Value& plist, std::string_view fileName) {
  // Tested before the path is asked for, so a refused value leaves no empty file behind.
  if (!plist.isDictionary() && !plist.isArray()) return false;
  auto path = kvxDocumentsPath(fileName, true);
  return path && ns::writePlistFile(*path, plist, ns::PlistFormat::Xml, true);
}

std::optional<ns::Dictionary> kvxReadDictionaryFromDocuments(std::string_view fileName) {
  auto path = kvxDocumentsPath(fileName, false);
  if (!path) return std::nullopt;
  return readPlistAs<ns::Dictionary>(*path, true);
}

bool kvxSaveDictionaryPlist(const ns::Dictionary& dict, std::string_view name) {
  auto path = kvxDocumentsPlistPath(name, true);
  return path && ns::writePlistFile(*path, ns::Value(dict), ns::PlistFormat::Xml, true);
}

bool kvxSaveArrayPlist(const ns::Array& array, std::string_view name) {
  auto path = kvxDocumentsPlistPath(name, true);
  return path && ns::writePlistFile(*path, ns::Value(array), ns::PlistFormat::Xml, true);
}

bool kvxSaveTextPlist(std::string_view text, std::string_view name) {
  auto path = kvxDocumentsPlistPath(name, true);
  return path && ns::writePlistFile(*path, ns::Value(text), ns::PlistFormat::Xml, true);
}

std::optional<std::string> kvxReadTextPlist(const std::string& path) {
  auto bytes = ns::readFileText(path);
  if (!bytes) return std::nullopt;
  // Only a property list whose root is text or a number is decoded; a file with another root comes
  // back as its raw bytes.
  if (auto v = ns::plistFromBytes(*bytes); v && (v->isText() || v->isNumber())) return v->stringValue();
  return *bytes;
}

std::optional<ns::Dictionary> kvxLoadDictionaryPlist(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string suffix = kvxVersionSuffix();
  if (!suffix.empty()) {
    // The suffixed name is tried in all places before the plain one. With suffix "v2", a shipped
    // "menu_v2" goes before a "menu" saved in the documents folder.
    if (auto v = loadOne<ns::Dictionary>(std::string(name) + "_" + suffix)) return v;
  }
  return loadOne<ns::Dictionary>(name);
}

std::optional<ns::Array> kvxLoadArrayPlist(std::string_view name, bool listOnly) {
  // No version suffix is tried for arrays, unlike dictionaries.
  return loadOne<ns::Array>(name, listOnly);
}

std::string kvxTableString(std::string_view tableName, std::string_view key, std::string_view def) {
  auto t = table(tableName);
  if (!t) return std::string(def);
  return lookup(*t, tableName, key, def);
}

int32_t kvxTableInt(std::string_view tableName, std::string_view key, int32_t def) {
  std::string defText = std::to_string(def);
  std::string v = kvxTableString(tableName, key, defText);
  // Empty text gives the default instead of being parsed. A missing key returns the default as
  // text, which is then read back as the number.
  if (v.empty()) return def;
  return ns::textIntValue(v);
}

std::string kvxAppSysString(std::string_view key, std::string_view def) {
  return kvxTableString("kvxappsys", key, def);
}

int32_t kvxAppSysInt(std::string_view key, int32_t def) { return kvxTableInt("kvxappsys", key, def); }

void kvxResetResourceCachesForTests() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.bundleName = kvxDefaultBundleName;
  s.versionSuffix.clear();
  // Drops only the shared reference; a caller still holding the bundle can go on using it.
  s.resourceBundle.reset();
  s.documents.reset();
  s.tables.clear();
}
