#include "foundation/Bundle.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/StringsTable.h"

namespace ns {
namespace fs = std::filesystem;
namespace {

const char* const kLocalisations[] = {"zh-Hans.lproj", "Base.lproj", "en.lproj"};

bool climbsOut(std::string_view part) {
  if (part.find('\0') != std::string_view::npos) return true;
  size_t start = 0;
  while (start <= part.size()) {
    size_t end = part.find('/', start);
    if (end == std::string_view::npos) end = part.size();
    if (part.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string findMainBundlePath() {
  if (const char* env = std::getenv("KVX_BUNDLE_DIR"); env && *env) return env;
  std::string dir = executableFolder();
  for (int i = 0; i < 6 && !dir.empty(); ++i) {
    std::string candidate = dir + "/resources";
    if (FileManager::isDirectory(candidate)) return candidate;
    std::string parent = deletingLastPathComponent(dir);
    if (parent == dir) break;
    dir = parent;
  }
  if (const char* src = std::getenv("KVX_SOURCE_DIR"); src && *src) {
    std::string candidate = std::string(src) + "/resources";
    if (FileManager::isDirectory(candidate)) return candidate;
  }
  std::error_code ec;
  return (fs::current_path(ec) / "resources").string();
}

std::mutex& mainMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Bundle>& mainSlot() {
  static std::shared_ptr<Bundle> b;
  return b;
}
std::string& mainEnvSeen() {
  static std::string s;
  return s;
}

std::string textOr(const Value& v, std::string fallback) {
  if (v.isText() && !v.text().empty()) return v.text();
  if (v.isNumber()) return v.stringValue();
  return fallback;
}

}  // namespace

Bundle::Bundle(std::string path) : path_(std::move(path)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  if (auto info = readPlistFile(path_ + "/Info.plist"); info && info->isDictionary())
    info_ = info->dictionary();
}

std::shared_ptr<Bundle> Bundle::mainBundle() {
  std::lock_guard lock(mainMutex());
  // A changed KVX_BUNDLE_DIR (tests) selects a new main bundle.
  const char* env = std::getenv("KVX_BUNDLE_DIR");
  std::string seen = env ? env : "";
  if (!mainSlot() || seen != mainEnvSeen()) {
    mainEnvSeen() = seen;
    mainSlot() = std::make_shared<Bundle>(findMainBundlePath());
  }
  return mainSlot();
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
  if (!FileManager::isDirectory(path)) return nullptr;
  return std::make_shared<Bundle>(path);
}

void Bundle::resetForTests() {
  std::lock_guard lock(mainMutex());
  mainSlot().reset();
  mainEnvSeen().clear();
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdir) const {
  if (name.empty() || climbsOut(name) || climbsOut(type) || climbsOut(subdir)) return std::nullopt;
  std::string file(name);
  if (!type.empty()) {
    if (type.front() != '.') file += '.';
    file += type;
  }
  std::string folder = subdir.empty() ? path_ : appendingPathComponent(path_, subdir);
  std::string direct = appendingPathComponent(folder, file);
  if (FileManager::fileExists(direct)) return direct;
  for (const char* loc : kLocalisations) {
    std::string base = appendingPathComponent(path_, loc);
    std::string p = appendingPathComponent(subdir.empty() ? base : appendingPathComponent(base, subdir), file);
    if (FileManager::fileExists(p)) return p;
  }
  return std::nullopt;
}

std::vector<std::string> Bundle::pathsForResources(std::string_view type, std::string_view subdir) const {
  std::vector<std::string> out;
  if (climbsOut(type) || climbsOut(subdir)) return out;
  std::string folder = subdir.empty() ? path_ : appendingPathComponent(path_, subdir);
  auto names = FileManager::contentsOfDirectory(folder);
  if (!names) return out;
  for (const auto& n : *names)
    if (type.empty() || pathExtension(n) == type) out.push_back(appendingPathComponent(folder, n));
  return out;
}

std::shared_ptr<Bundle> Bundle::subBundle(std::string_view name) const {
  auto p = pathForResource(name, "bundle");
  return p ? bundleWithPath(*p) : nullptr;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const { return info_.get(key); }

std::string Bundle::bundleIdentifier() const {
  return textOr(info_.get("CFBundleIdentifier"), "com.kvx.kvxapp");
}
std::string Bundle::shortVersionString() const {
  return textOr(info_.get("CFBundleShortVersionString"), "1.0.0");
}
std::string Bundle::bundleVersion() const { return textOr(info_.get("CFBundleVersion"), "1"); }
std::string Bundle::bundleName() const {
  return textOr(info_.get("CFBundleName"), deletingPathExtension(lastPathComponent(path_)));
}
std::string Bundle::usageDescription(std::string_view key) const { return textOr(info_.get(key), ""); }

std::shared_ptr<const Dictionary> Bundle::stringsTable(std::string_view table) const {
  std::string name = table.empty() ? std::string("Localizable") : std::string(table);
  {
    std::lock_guard lock(mutex_);
    if (auto it = tables_.find(name); it != tables_.end()) return it->second;
  }
  auto path = pathForResource(name, "strings");
  if (!path) return nullptr;
  auto parsed = readStringsFile(*path);
  if (!parsed) {
    logLine("strings table " + name + ": " + parsed.error);
    return nullptr;
  }
  auto dict = std::make_shared<const Dictionary>(std::move(*parsed.entries));
  std::lock_guard lock(mutex_);
  return tables_.emplace(name, dict).first->second;
}

std::optional<std::string> Bundle::stringForKey(std::string_view key, std::string_view table) const {
  auto t = stringsTable(table);
  if (!t) return std::nullopt;
  const Value* v = t->find(key);
  if (!v) return std::nullopt;
  return v->text();
}

std::string Bundle::localizedStringForKey(std::string_view key, std::string_view value,
                                          std::string_view table) const {
  if (auto s = stringForKey(key, table)) return *s;
  return value.empty() ? std::string(key) : std::string(value);
}

}  // namespace ns
