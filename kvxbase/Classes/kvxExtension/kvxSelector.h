#pragma once
// The name registry: classes and operations that configuration, pages or higher layers name
// as text. The platform stand-ins have no run-time lookup, so a class registers here its
// maker, the name of its base class and the operations that may be called by name (instance
// operations and class operations). Lookups of an instance operation walk the registered
// base classes; a class or operation that nobody registered makes nothing and answers
// nullopt ("does not respond"). Thread-safe; the functions run outside the registry's lock,
// so they may register or call further names.
//
//   kvxRegisterClass("kvxWebViewController", "KVXUIBaseViewController",
//                    [] { return std::make_shared<kvxWebViewController>(); });
//   kvxRegisterSelector("kvxWebViewController", "setNWebType:", [](ns::Object& self, const ns::Array& a) {
//     static_cast<kvxWebViewController&>(self).setNWebType(a.at(0).integerValue());
//     return ns::Value();
//   });
//   auto screen = kvxCreateObjectAs<ui::ViewController>("kvxWebViewController");  // nullptr if unknown
//   kvxperformSelector(screen, "setNWebType:", 8);
//   kvxIsKindOfClass(screen.get(), "KVXUIBaseViewController");                  // true
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/Value.h"

using kvxSelectorFunction = std::function<ns::Value(ns::Object& self, const ns::Array& arguments)>;

// Registers (or replaces) the operation of the class (ns::Object::className()). Returns true,
// so a registration can initialise a static.
bool kvxRegisterSelector(std::string_view className, std::string_view selector, kvxSelectorFunction fn);
void kvxUnregisterSelector(std::string_view className, std::string_view selector);

bool kvxRespondsToSelector(const ns::Object* object, std::string_view selector);
// The operation itself (empty when the object has none), for a caller that asks the same
// operation many times in one pass; call it as fn(*object, arguments).
kvxSelectorFunction kvxFindSelector(const ns::Object* object, std::string_view selector);
// Moves on at every change of what kvxFindSelector answers (an operation or a class
// registered or removed, a test's registry restored): a caller that keeps an operation it
// found reads this before the look-up and looks again once it moved.
uint64_t kvxSelectorGeneration();

// The operation's result, or nullopt when the object is null or has no such operation. The
// selector is taken as text ("%@" of the value).
// Any number of arguments (operations with more keywords than two).
std::optional<ns::Value> kvxperformSelectorWithArguments(ns::Object* object, std::string_view selector,
                                                         const ns::Array& arguments);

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

// A block handed to an operation by name (a completion, a result callback).
class kvxBlock : public ns::Object {
 public:
  using Fn = std::function<ns::Value(const ns::Array& arguments)>;
  explicit kvxBlock(Fn fn) : fn_(std::move(fn)) {}
  std::string className() const override { return "NSBlock"; }
  ns::Value operator()(const ns::Array& arguments) const { return fn_ ? fn_(arguments) : ns::Value(); }

 private:
  Fn fn_;
};
std::shared_ptr<kvxBlock> kvxMakeBlock(kvxBlock::Fn fn);
// Runs the block a value holds; nullopt when it holds none.
std::optional<ns::Value> kvxCallBlock(const ns::Value& block, const ns::Array& arguments = {});

// --- classes by name ---

using kvxClassMaker = std::function<ns::ObjectRef()>;
// Registers (or replaces) a class: its maker and the name of its base class ("" for none).
// Returns true, so a registration can initialise a static.
bool kvxRegisterClass(std::string_view className, std::string_view baseClassName, kvxClassMaker maker);
// Forgets the class, its instance operations and its class operations.
void kvxUnregisterClass(std::string_view className);
bool kvxClassIsRegistered(std::string_view className);
// A new instance, or nullptr when the class is not registered (or its maker made nothing).
ns::ObjectRef kvxCreateObject(std::string_view className);
template <class T>
std::shared_ptr<T> kvxCreateObjectAs(std::string_view className) {
  return std::dynamic_pointer_cast<T>(kvxCreateObject(className));
}
// The registered base of a class; "" for none or an unknown class.
std::string kvxSuperclassName(std::string_view className);
// Whether the class is the named one or reaches it through its registered bases.
bool kvxIsSubclassOfClass(std::string_view className, std::string_view ofClass);
// isKindOfClass: the object's className() tested as above; false for null.
bool kvxIsKindOfClass(const ns::Object* object, std::string_view className);
inline bool kvxIsKindOfClass(const ns::ObjectRef& object, std::string_view className) {
  return kvxIsKindOfClass(object.get(), className);
}
// Whether the value holds an object of that class (or a subclass).
bool kvxIsKindOfClass(const ns::Value& value, std::string_view className);

// Class operations (the "+" operations: shared instances, page addresses, makers with
// arguments). Lookups walk the registered bases like instance operations.
using kvxClassSelectorFunction = std::function<ns::Value(const ns::Array& arguments)>;
bool kvxRegisterClassSelector(std::string_view className, std::string_view selector, kvxClassSelectorFunction fn);
bool kvxClassRespondsToSelector(std::string_view className, std::string_view selector);
std::optional<ns::Value> kvxperformClassSelector(std::string_view className, std::string_view selector,
                                                 const ns::Array& arguments = {});

// Tests: keeps the registry as it was at construction and puts it back at destruction, so
// fakes registered under real class names do not outlive the test.
class kvxRegistryScope {
 public:
  kvxRegistryScope();
  ~kvxRegistryScope();
  kvxRegistryScope(const kvxRegistryScope&) = delete;
  kvxRegistryScope& operator=(const kvxRegistryScope&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};
