#pragma once
// Optional operations called by name (kvxperformSelector and its siblings). The platform
// stand-ins have no run-time lookup of operations, so classes register the operations that
// may be called by name here: one table from class name and operation name to a function.
// An object that has no entry does not respond, and the call answers nullopt.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

using kvxSelectorFunction = std::function<ns::Value(ns::Object& self, const ns::Array& arguments)>;

// Registers (or replaces) the operation of the class (ns::Object::className()). Returns true,
// so a registration can initialise a static.
bool kvxRegisterSelector(std::string_view className, std::string_view selector, kvxSelectorFunction fn);
void kvxUnregisterSelector(std::string_view className, std::string_view selector);

bool kvxRespondsToSelector(const ns::Object* object, std::string_view selector);

// The operation's result, or nullopt when the object is null or has no such operation. The
// selector is taken as text ("%@" of the value).
std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector);
std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector,
                                            const ns::Value& argument);
std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector,
                                            const ns::Value& first, const ns::Value& second);
inline std::optional<ns::Value> kvxperformSelector(const ns::ObjectRef& object, const ns::Value& selector) {
  return kvxperformSelector(object.get(), selector);
}
inline std::optional<ns::Value> kvxperformSelector(const ns::ObjectRef& object, const ns::Value& selector,
                                                   const ns::Value& argument) {
  return kvxperformSelector(object.get(), selector, argument);
}
inline std::optional<ns::Value> kvxperformSelector(const ns::ObjectRef& object, const ns::Value& selector,
                                                   const ns::Value& first, const ns::Value& second) {
  return kvxperformSelector(object.get(), selector, first, second);
}
