/*
 * Keeps process-wide tables from names to functions, class makers and base names, and answers
 * look-ups by walking from a class up its registered bases. Registering writes into the tables
 * under one lock; performing or creating copies the function out under that lock, lets go and then
 * runs the copy. Changes to classes or instance operations also move a generation number, by which
 * a caller that keeps a found function sees that it must look again. A test scope copies the
 * tables and later puts them back.
 */
#include "kvxSelector.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Registered bases are followed at most this far: a chain that loops back on itself (a
// registration mistake) ends instead of spinning.
constexpr int kMaxDepth = 64;

// The base is kept as a name, not a pointer: it may be registered later, replaced or removed
// without touching this entry.
struct ClassEntry {
  std::string base;
  kvxClassMaker maker;
};

using Key = std::pair<std::string, std::string>;
using KeyView = std::pair<std::string_view, std::string_view>;

// Orders the keys and finds one by views of its names: a look-up (every request of a page
// asks a few) copies no text.
struct KeyLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return KeyView(a.first, a.second) < KeyView(b.first, b.second);
  }
};

struct Tables {
  std::map<Key, kvxSelectorFunction, KeyLess> instance;
  // Without KeyLess here, findClass builds a Key, with copies of both texts, for its look-ups.
  std::map<Key, kvxClassSelectorFunction, std::less<>> classOps;
  std::map<std::string, ClassEntry, std::less<>> classes;
};

struct Registry {
  std::mutex mu;
  Tables t;
  // Moved on (under mu) at every change of the instance operations or the classes.
  std::atomic<uint64_t> generation{1};
};

Registry& registry() {
  // Made on the first call, so registrations that initialise statics in other source files work
  // whatever order those run in.
  static Registry r;
  return r;
}

// The class and its registered bases, nearest first. Called with the lock held.
std::vector<std::string> lineage(const Tables& t, std::string_view className) {
  std::vector<std::string> out;
  std::string name(className);
  for (int i = 0; i < kMaxDepth && !name.empty(); ++i) {
    // Added before the table is asked, so an unregistered name still counts. With B registered on
    // A and A unknown, B gives {B, A}; a loop from A to B and back gives 64 names and ends.
    out.push_back(name);
    auto it = t.classes.find(name);
    if (it == t.classes.end()) break;
    name = it->second.base;
  }
  return out;
}

kvxSelectorFunction findInstance(const ns::Object* object, std::string_view selector) {
  if (!object) return {};
  auto& r = registry();
  // Asked before the lock is taken, as className() is the object's own code. The string must
  // outlive the walk, which starts with a view of it.
  const std::string className = object->className();
  std::lock_guard<std::mutex> lock(r.mu);
  // The class, then its registered bases, nearest first (as lineage walks them).
  std::string_view name = className;
  for (int i = 0; i < kMaxDepth && !name.empty(); ++i) {
    auto it = r.t.instance.find(KeyView(name, selector));
    // The nearest entry decides even when its function is empty: it then hides a base's operation,
    // and the object does not respond.
    if (it != r.t.instance.end()) return it->second;
    auto base = r.t.classes.find(name);
    if (base == r.t.classes.end()) break;
    name = base->second.base;
  }
  return {};
}

kvxClassSelectorFunction findClass(std::string_view className, std::string_view selector) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  for (const auto& name : lineage(r.t, className)) {
    auto it = r.t.classOps.find(Key(name, std::string(selector)));
    if (it != r.t.classOps.end()) return it->second;
  }
  return {};
}

std::optional<ns::Value> perform(ns::Object* object, std::string_view selector, const ns::Array& args) {
  // The function runs outside the lock: it may register or call further operations.
  auto fn = findInstance(object, selector);
  // nullopt means that no operation was found; one that has nothing to tell still gives a result,
  // holding an empty Value.
  if (!fn) return std::nullopt;
  return fn(*object, args);
}

}  // namespace

bool kvxRegisterSelector(std::string_view className, std::string_view selector, kvxSelectorFunction fn) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  // The class itself need not be registered: findInstance looks for its operations by name before
  // it asks for the class entry.
  r.t.instance[Key(std::string(className), std::string(selector))] = std::move(fn);
  r.generation.fetch_add(1);
  return true;
}

void kvxUnregisterSelector(std::string_view className, std::string_view selector) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.t.instance.erase(Key(std::string(className), std::string(selector)));
  r.generation.fetch_add(1);
}

kvxSelectorFunction kvxFindSelector(const ns::Object* object, std::string_view selector) {
  return findInstance(object, selector);
}

uint64_t kvxSelectorGeneration() { return registry().generation.load(); }

bool kvxRespondsToSelector(const ns::Object* object, std::string_view selector) {
  return static_cast<bool>(findInstance(object, selector));
}

std::optional<ns::Value> kvxperformSelectorWithArguments(ns::Object* object, std::string_view selector,
                                                         const ns::Array& arguments) {
  return perform(object, selector, arguments);
}

std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector) {
  return perform(object, selector.description(), {});
}

std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector,
                                            const ns::Value& argument) {
  return perform(object, selector.description(), {argument});
}

std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector,
                                            const ns::Value& first, const ns::Value& second) {
  return perform(object, selector.description(), {first, second});
}

std::shared_ptr<kvxBlock> kvxMakeBlock(kvxBlock::Fn fn) { return std::make_shared<kvxBlock>(std::move(fn)); }

std::optional<ns::Value> kvxCallBlock(const ns::Value& block, const ns::Array& arguments) {
  auto b = block.objectAs<kvxBlock>();
  // A block made from an empty function still counts as a block and answers an empty Value, not
  // nullopt.
  if (!b) return std::nullopt;
  return (*b)(arguments);
}

// --- classes ---

bool kvxRegisterClass(std::string_view className, std::string_view baseClassName, kvxClassMaker maker) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.t.classes[std::string(className)] = ClassEntry{std::string(baseClassName), std::move(maker)};
  r.generation.fetch_add(1);
  return true;
}

void kvxUnregisterClass(std::string_view className) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  // Subclasses keep the removed name as their base, so a walk from them still reaches it, but
  // finds no operation there and cannot go further up.
  if (auto it = r.t.classes.find(className); it != r.t.classes.end()) r.t.classes.erase(it);
  std::erase_if(r.t.instance, [&](const auto& e) { return e.first.first == className; });
  std::erase_if(r.t.classOps, [&](const auto& e) { return e.first.first == className; });
  r.generation.fetch_add(1);
}

bool kvxClassIsRegistered(std::string_view className) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.t.classes.find(className) != r.t.classes.end();
}

ns::ObjectRef kvxCreateObject(std::string_view className) {
  kvxClassMaker maker;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    auto it = r.t.classes.find(className);
    if (it == r.t.classes.end()) return nullptr;
    // Copied out so that the maker runs after the lock is released: it may itself register or
    // create by name, and the mutex is not recursive.
    maker = it->second.maker;
  }
  return maker ? maker() : nullptr;
}

std::string kvxSuperclassName(std::string_view className) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.t.classes.find(className);
  return it == r.t.classes.end() ? std::string() : it->second.base;
}

bool kvxIsSubclassOfClass(std::string_view className, std::string_view ofClass) {
  if (className.empty() || ofClass.empty()) return false;
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  // The walk starts with the class itself, so a name counts as its own subclass even when it is
  // not registered.
  for (const auto& name : lineage(r.t, className))
    if (name == ofClass) return true;
  return false;
}

bool kvxIsKindOfClass(const ns::Object* object, std::string_view className) {
  return object && kvxIsSubclassOfClass(object->className(), className);
}

bool kvxIsKindOfClass(const ns::Value& value, std::string_view className) {
  return value.isObject() && kvxIsKindOfClass(value.object().get(), className);
}

bool kvxRegisterClassSelector(std::string_view className, std::string_view selector, kvxClassSelectorFunction fn) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  // The generation stays as it is, since it covers the answers of kvxFindSelector, and those do
  // not depend on class operations.
  r.t.classOps[Key(std::string(className), std::string(selector))] = std::move(fn);
  return true;
}

bool kvxClassRespondsToSelector(std::string_view className, std::string_view selector) {
  return static_cast<bool>(findClass(className, selector));
}

std::optional<ns::Value> kvxperformClassSelector(std::string_view className, std::string_view selector,
                                                 const ns::Array& arguments) {
  auto fn = findClass(className, selector);
  if (!fn) return std::nullopt;
  return fn(arguments);
}

// --- test scope ---

struct kvxRegistryScope::Saved {
  Tables tables;
};

kvxRegistryScope::kvxRegistryScope() : saved_(std::make_unique<Saved>()) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  // A full copy, so registrations made inside the scope leave it untouched. Nested scopes have to
  // end in reverse order, or an older state is overwritten by a newer one.
  saved_->tables = r.t;
}

kvxRegistryScope::~kvxRegistryScope() {
  Tables old;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    old = std::move(r.t);
    r.t = std::move(saved_->tables);
    // Moved on, not set back with the tables: a number read during the test could otherwise come
    // up again, and a function kept from then would pass as current.
    r.generation.fetch_add(1);
  }
  // The test's functions (and what they hold) go outside the lock.
}
