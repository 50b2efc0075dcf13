#pragma once
// Filling model records from dictionaries by field name (the brokerage's dictionary-to-model
// walk). C++ has no run-time list of a class's fields, so each model class describes the
// fields it declares itself in a field table (storage name, kind, declared class, reader
// and writer); the walk goes from the class up its bases, in declaration order, and for
// each field looks up the key named like the field without its leading underscore:
// - a missing key (or a null for a number field) leaves the field as it was;
// - number fields take the number or numeric text converted;
// - a field declared as a platform class ("NS...") other than NSArray takes the value
//   unchanged: a number where a text is expected stays a number;
// - an NSArray field takes one model per dictionary element when the record names the
//   element class (getModelClass), else the array unchanged;
// - a field of a model class takes a model made from the dictionary (nothing stored for
//   a value that is no dictionary).
// Model classes register under their name, so element and nested classes are found by name.
//
//   class Item : public PLWARuntimeObject {
//    public:
//     std::string className() const override { return "Item"; }
//     const PLWAClassFields* runtimeFields() const override { return &fields(); }
//     static const PLWAClassFields& fields();   // {"Item", "", {PLWAObjectField<Item>("_title", "NSString", &Item::title_)}}
//     ns::Value title_;
//   };
//   auto item = PLWAObjectWithDict<Item>(dict);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class PLWARuntimeObject;

struct PLWAField {
  enum class Kind { Object, Integer, Double, Bool };
  std::string name;       // storage name, with its leading underscore ("_funcId")
  Kind kind = Kind::Object;
  std::string className;  // declared class of an object field ("NSString", "NSArray", a model); "" untyped
  std::function<ns::Value(const PLWARuntimeObject&)> get;
  std::function<void(PLWARuntimeObject&, const ns::Value&)> set;
  // The key in a dictionary: the name without its first character.
  std::string key() const { return name.empty() ? name : name.substr(1); }
};

// The fields one class declares itself, and the name of its base model class ("" when its
// base is the root object).
struct PLWAClassFields {
  std::string className;
  std::string superclassName;
  std::vector<PLWAField> fields;
};

class PLWARuntimeObject : public ns::Object {
 public:
  // The field table of the receiver's own class.
  virtual const PLWAClassFields* runtimeFields() const = 0;
  // The element class of the record's arrays of models; nullopt when the record names none.
  virtual std::optional<std::string> getModelClass() const { return std::nullopt; }
};
using PLWARuntimeObjectPtr = std::shared_ptr<PLWARuntimeObject>;

// Registers a model class: its field table and its maker. Returns true, so it can
// initialise a static.
bool PLWARegisterModelClass(const PLWAClassFields* fields, std::function<PLWARuntimeObjectPtr()> maker);
// The field table of a registered class; nullptr for an unknown one.
const PLWAClassFields* PLWAModelClassFields(std::string_view className);
// The field tables of the class and its bases, the class's own first.
std::vector<const PLWAClassFields*> PLWAModelClassChain(const PLWARuntimeObject& object);

// NSObject(Runtime)::runtimeToModelWithDictionary:
void PLWARuntimeToModelWithDictionary(PLWARuntimeObject& object, const ns::Dictionary& dict);
// objectWithDict: of the class named: a plain instance filled from the dictionary; nullptr
// for an unknown class or a value that is no dictionary.
PLWARuntimeObjectPtr PLWAObjectWithDict(std::string_view className, const ns::Value& dict);
template <class T>
std::shared_ptr<T> PLWAObjectWithDict(const ns::Dictionary& dict) {
  auto object = std::make_shared<T>();
  PLWARuntimeToModelWithDictionary(*object, dict);
  return object;
}

// Field-table entries for members of a model class T.
template <class T>
PLWAField PLWAObjectField(std::string name, std::string className, ns::Value T::*member) {
  PLWAField f;
  f.name = std::move(name);
  f.kind = PLWAField::Kind::Object;
  f.className = std::move(className);
  f.get = [member](const PLWARuntimeObject& o) { return static_cast<const T&>(o).*member; };
  f.set = [member](PLWARuntimeObject& o, const ns::Value& v) { static_cast<T&>(o).*member = v; };
  return f;
}
template <class T>
PLWAField PLWAIntegerField(std::string name, int64_t T::*member) {
  PLWAField f;
  f.name = std::move(name);
  f.kind = PLWAField::Kind::Integer;
  f.get = [member](const PLWARuntimeObject& o) { return ns::Value(static_cast<const T&>(o).*member); };
  f.set = [member](PLWARuntimeObject& o, const ns::Value& v) { static_cast<T&>(o).*member = v.integerValue(); };
  return f;
}
template <class T>
PLWAField PLWADoubleField(std::string name, double T::*member) {
  PLWAField f;
  f.name = std::move(name);
  f.kind = PLWAField::Kind::Double;
  f.get = [member](const PLWARuntimeObject& o) { return ns::Value(static_cast<const T&>(o).*member); };
  f.set = [member](PLWARuntimeObject& o, const ns::Value& v) { static_cast<T&>(o).*member = v.doubleValue(); };
  return f;
}
template <class T>
PLWAField PLWABoolField(std::string name, bool T::*member) {
  PLWAField f;
  f.name = std::move(name);
  f.kind = PLWAField::Kind::Bool;
  f.get = [member](const PLWARuntimeObject& o) { return ns::Value(static_cast<const T&>(o).*member); };
  f.set = [member](PLWARuntimeObject& o, const ns::Value& v) { static_cast<T&>(o).*member = v.boolValue(); };
  return f;
}

// The models an array value holds (elements that are no T are left out).
template <class T>
std::vector<std::shared_ptr<T>> PLWAModelsOf(const ns::Value& array) {
  std::vector<std::shared_ptr<T>> out;
  for (const auto& v : array.array())
    if (auto m = v.objectAs<T>()) out.push_back(std::move(m));
  return out;
}
template <class T>
ns::Value PLWAModelArray(const std::vector<std::shared_ptr<T>>& models) {
  ns::Array out;
  for (const auto& m : models) out.emplace_back(ns::ObjectRef(m));
  return ns::Value(std::move(out));
}
