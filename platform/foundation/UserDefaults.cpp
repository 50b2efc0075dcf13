#include "foundation/UserDefaults.h"

#include <map>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"

namespace ns {
namespace {

bool validSuiteName(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

struct Shared {
  std::mutex mutex;
  std::string home;
  std::map<std::string, std::shared_ptr<UserDefaults>, std::less<>> suites;
};

Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}

}  // namespace

UserDefaults::UserDefaults(std::string suiteName) : suite_(std::move(suiteName)) {
  if (!validSuiteName(suite_)) suite_ = "invalid";
  path_ = preferencesDirectory() + "/" + suite_ + ".plist";
  std::lock_guard lock(mutex_);
  if (!loadLocked()) {
    recoveredFromDamage_ = true;
    logLine("user defaults: " + path_ + " was damaged, starting empty");
  }
}

bool UserDefaults::recoveredFromDamage() const {
  std::lock_guard lock(mutex_);
  return recoveredFromDamage_;
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
  return suite(Bundle::mainBundle()->bundleIdentifier());
}

std::shared_ptr<UserDefaults> UserDefaults::suite(std::string_view suiteName) {
  if (!validSuiteName(suiteName)) return nullptr;
  auto& s = shared();
  // A new suite's constructor makes its folders; a known one only needs to know the home.
  std::string home = homeDirectoryPath();
  std::lock_guard lock(s.mutex);
  if (home != s.home) {
    s.suites.clear();
    s.home = home;
  }
  auto it = s.suites.find(suiteName);
  if (it != s.suites.end()) return it->second;
  auto d = std::make_shared<UserDefaults>(std::string(suiteName));
  s.suites.emplace(std::string(suiteName), d);
  return d;
}

void UserDefaults::resetForTests() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  s.suites.clear();
  s.home.clear();
}

bool UserDefaults::loadLocked() {
  // A damaged file is logged and set aside by the reader: what it held stays on disk.
  PlistFileRead r = readKeptPlistFile(path_, Value::Type::Dictionary, true);
  if (r.state == PlistFileState::Read) values_ = r.value->dictionary();
  return r.state != PlistFileState::Damaged;
}

bool UserDefaults::writeLocked() {
  // A value without a form is left out (and logged) by the writer; the others are saved.
  dirty_ = !writePlistFile(path_, Value(values_), PlistFormat::Binary, true);
  if (dirty_) logLine("user defaults: cannot write " + path_);
  return !dirty_;
}

Value UserDefaults::objectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (const Value* v = values_.find(key)) return *v;
  if (const Value* v = registered_.find(key)) return *v;
  return Value();
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (v.isText()) return v.text();
  if (v.isNumber()) return v.stringValue();
  return std::nullopt;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isNumber() || v.isText() ? v.integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isNumber() || v.isText() ? v.doubleValue() : 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isNumber() || v.isText() ? v.boolValue() : false;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (v.isData()) return v.data();
  return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (v.isArray()) return v.array();
  return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
  Value v = objectForKey(key);
  if (v.isDictionary()) return v.dictionary();
  return std::nullopt;
}

bool UserDefaults::setObject(const Value& value, std::string_view key) {
  if (value.isNull()) {
    removeObjectForKey(key);
    return true;
  }
  if (!isPlistValue(value)) {
    logLine("user defaults: refused a value without property-list form for key " + std::string(key));
    return false;
  }
  std::lock_guard lock(mutex_);
  values_.set(key, value);
  return writeLocked();
}

void UserDefaults::removeObjectForKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (values_.remove(key)) writeLocked();
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [k, v] : defaults) registered_.set(k, v);
}

Dictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  Dictionary out = registered_;
  for (const auto& [k, v] : values_) out.set(k, v);
  return out;
}

Dictionary UserDefaults::valuesWithKeyPrefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  Dictionary out;
  for (const Dictionary* d : {&registered_, &values_})
    for (const auto& [k, v] : *d)
      if (std::string_view(k).substr(0, prefix.size()) == prefix) out.set(k, v);
  return out;
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  if (dirty_) return writeLocked();
  // A file removed behind our back gets our values again, and so does a damaged one (which
  // the reader has set aside).
  if (!FileManager::fileExists(path_)) return values_.empty() || writeLocked();
  if (!loadLocked()) return writeLocked();
  return true;
}

}  // namespace ns
