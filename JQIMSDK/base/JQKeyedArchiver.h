#pragma once
// A self-describing archive of dynamic values and archivable objects: a binary property
// list that records each object's class name with its encoded fields. Nulls, nested
// dictionaries and archivable objects survive a round trip; classes are found again
// through a small registry of factories by name.
// Any thread: the class registry is locked; archiving itself keeps no state.
// Example:
//   ns::Dictionary fields{{"code", "600000"}, {"name", ns::Value()}};
//   auto bytes = JQKeyedArchiver::archivedDataWithRootObject(fields);
//   auto back = bytes ? JQKeyedArchiver::unarchiveObjectWithData(*bytes) : std::nullopt;
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"

// An object that can be archived: it writes its fields into the coder dictionary and
// restores them from it.
class JQCoding : public ns::Object {
 public:
  virtual void encodeWithCoder(ns::Dictionary& coder) const = 0;
  virtual void initWithCoder(const ns::Dictionary& coder) = 0;
};

namespace JQKeyedArchiver {
using Factory = std::function<std::shared_ptr<JQCoding>()>;
// Classes must be registered before their archives can be read back.
bool registerClass(const std::string& className, Factory factory);
// A new instance of a registered class (the class-by-name lookup of the base library);
// nullptr for a name nobody registered.
std::shared_ptr<JQCoding> instantiate(const std::string& className);

// nullopt when the value holds something without an archive form (a foreign object,
// a non-finite number).
std::optional<ns::Data> archivedDataWithRootObject(const ns::Value& root);
// nullopt for bytes that are no archive of ours, or that name an unknown class.
std::optional<ns::Value> unarchiveObjectWithData(const ns::Data& data);
}  // namespace JQKeyedArchiver
