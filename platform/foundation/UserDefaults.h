#pragma once
// The user-defaults store: the standard suite (named after the main bundle's identifier) and
// named suites (an app group), each kept in "<app home>/Library/Preferences/<suite>.plist".
// Every change is written through to the file (binary plist, atomic), so a second instance or
// the next run reads it; synchronize() also picks up what another instance wrote. A damaged
// file is logged and kept beside as "<suite>.plist.corrupt-<time>".
// Thread-safe.
//
// A suite is shared by everyone who asks for it; hold the pointer as long as you like.
//
//   auto defaults = ns::UserDefaults::standardUserDefaults();
//   defaults->registerDefaults({{"kvxRefreshSeconds", 5}});
//   defaults->setObject(ns::Value("600000"), "kvxLastCode");  // written through to the file
//   int64_t seconds = defaults->integerForKey("kvxRefreshSeconds");  // 5 until set
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace ns {

class UserDefaults {
 public:
  static std::shared_ptr<UserDefaults> standardUserDefaults();
  // The shared instance of a suite (initWithSuiteName:); nullptr for a name that is no
  // single file name. A changed app home gives fresh instances.
  static std::shared_ptr<UserDefaults> suite(std::string_view suiteName);
  // Drops every shared instance (tests); files stay.
  static void resetForTests();

  // An unshared instance reading the suite's file now (what a new process would see).
  explicit UserDefaults(std::string suiteName);

  const std::string& suiteName() const { return suite_; }
  const std::string& filePath() const { return path_; }

  // The stored value, else the registered default, else null.
  Value objectForKey(std::string_view key) const;
  // Text, or a number's text; nullopt for anything else (as the platform answers).
  std::optional<std::string> stringForKey(std::string_view key) const;
  int64_t integerForKey(std::string_view key) const;  // numbers and number texts; else 0
  double doubleForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;        // numbers and "YES"/"true"/"1" texts
  std::optional<Data> dataForKey(std::string_view key) const;
  std::optional<Array> arrayForKey(std::string_view key) const;
  std::optional<Dictionary> dictionaryForKey(std::string_view key) const;

  // A null value removes the key. Values without a property-list form (objects, nested
  // nulls) are refused: false, and the store is unchanged.
  bool setObject(const Value& value, std::string_view key);
  bool setInteger(int64_t value, std::string_view key) { return setObject(Value(value), key); }
  bool setDouble(double value, std::string_view key) { return setObject(Value(value), key); }
  bool setBool(bool value, std::string_view key) { return setObject(Value(value), key); }
  void removeObjectForKey(std::string_view key);
  // Values answered for keys that are not stored; never written to the file.
  void registerDefaults(const Dictionary& defaults);
  // Stored values over registered ones.
  Dictionary dictionaryRepresentation() const;
  // The same, only the keys that begin with the prefix (one pass, for a family of keys).
  Dictionary valuesWithKeyPrefix(std::string_view prefix) const;

  // Writes a change that could not be written earlier, otherwise reads the file again.
  bool synchronize();

  // True when the file was damaged as this store first read it (it was logged and kept
  // aside, and the store started empty): a missing key then says nothing about a first run.
  bool recoveredFromDamage() const;

 private:
  bool writeLocked();
  // False when the file was damaged (values_ unchanged).
  bool loadLocked();

  std::string suite_;
  std::string path_;
  mutable std::mutex mutex_;
  Dictionary values_;
  Dictionary registered_;
  bool dirty_ = false;
  bool recoveredFromDamage_ = false;
};

}  // namespace ns
