/*
 * Turns a tree of dynamic values into a marked tree that a binary property list can hold, and back
 * again. archivedDataWithRootObject runs the recursive encode and stores the result under $top
 * beside the archiver name and a version; unarchiveObjectWithData checks that envelope and runs
 * decode, which mirrors encode marker by marker. Objects are rebuilt through factories in a
 * registry keyed by class name, the one piece of shared mutable state, guarded by one mutex. A
 * class has to be registered before decode meets its name, or the whole read fails.
 */
#include "JQKeyedArchiver.h"

#include <cmath>
#include <map>
#include <mutex>

#include "foundation/Plist.h"

namespace {

constexpr const char* kArchiver = "JQKeyedArchiver";

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
// Built on first use, so registerClass also works during static initialisation of another source
// file. Callers hold registryMutex while they touch the map.
std::map<std::string, JQKeyedArchiver::Factory>& registry() {
  static std::map<std::string, JQKeyedArchiver::Factory> r;
  return r;
}

// Every dictionary is wrapped, so user keys can never be mistaken for the markers.
bool encode(const ns::Value& v, ns::Value& out, int depth) {
  // The root has depth 0, and an array element, dictionary entry or field dictionary goes one
  // deeper; objects that refer to each other in a circle end here instead of exhausting the stack.
  // decode counts the same way, so it does not refuse for depth what encode accepted.
  if (depth > 256) return false;
  switch (v.type()) {
    case ns::Value::Type::Null: out = ns::Dictionary{{"$null", true}}; return true;
    case ns::Value::Type::Double:
      if (!std::isfinite(v.doubleValue())) return false;
      out = v;
      return true;
    case ns::Value::Type::Array: {
      ns::Array a;
      a.reserve(v.array().size());
      for (const auto& e : v.array()) {
        ns::Value ev;
        if (!encode(e, ev, depth + 1)) return false;
        a.push_back(std::move(ev));
      }
      out = std::move(a);
      return true;
    }
    case ns::Value::Type::Dictionary: {
      ns::Dictionary d;
      for (const auto& [k, e] : v.dictionary()) {
        ns::Value ev;
        if (!encode(e, ev, depth + 1)) return false;
        d.set(k, std::move(ev));
      }
      // {"code": "600000"} becomes {"$dict": {"code": "600000"}}.
      out = ns::Dictionary{{"$dict", std::move(d)}};
      return true;
    }
    case ns::Value::Type::Object: {
      auto obj = v.objectAs<JQCoding>();
      if (!obj) return false;
      ns::Dictionary fields;
      obj->encodeWithCoder(fields);
      ns::Value ef;
      // The object wrote plain values into fields; encoding them as one dictionary wraps them in
      // $dict and lets a field hold further objects.
      if (!encode(ns::Value(std::move(fields)), ef, depth + 1)) return false;
      out = ns::Dictionary{{"$class", obj->className()}, {"$fields", std::move(ef)}};
      return true;
    }
    default: out = v; return true;
  }
}

bool decode(const ns::Value& v, ns::Value& out, int depth) {
  if (depth > 256) return false;
  if (const auto* a = v.ifArray()) {
    ns::Array r;
    r.reserve(a->size());
    for (const auto& e : *a) {
      ns::Value dv;
      if (!decode(e, dv, depth + 1)) return false;
      r.push_back(std::move(dv));
    }
    out = std::move(r);
    return true;
  }
  const auto* d = v.ifDictionary();
  if (!d) {
    out = v;
    return true;
  }
  if (d->contains("$null")) {
    out = ns::Value();
    return true;
  }
  if (const auto* inner = d->find("$dict")) {
    const auto* id = inner->ifDictionary();
    if (!id) return false;
    ns::Dictionary r;
    for (const auto& [k, e] : *id) {
      ns::Value dv;
      if (!decode(e, dv, depth + 1)) return false;
      r.set(k, std::move(dv));
    }
    out = std::move(r);
    return true;
  }
  // With $null and $dict ruled out, an object is the one marked form left, so a bare dictionary
  // fails here.
  const auto* cls = d->find("$class");
  if (!cls || !cls->isText()) return false;
  JQKeyedArchiver::Factory factory;
  {
    std::lock_guard lock(registryMutex());
    auto it = registry().find(cls->text());
    if (it == registry().end()) return false;
    // Copied so that the lock is released before the fields are decoded: a nested object takes the
    // same non-recursive mutex again and would deadlock.
    factory = it->second;
  }
  ns::Value fields;
  // Fields are decoded first, so initWithCoder receives nested objects already rebuilt.
  if (!decode(d->get("$fields"), fields, depth + 1) || !fields.isDictionary()) return false;
  auto obj = factory();
  if (!obj) return false;
  obj->initWithCoder(fields.dictionary());
  out = ns::ObjectRef(obj);
  return true;
}

}  // namespace

namespace JQKeyedArchiver {

std::shared_ptr<JQCoding> instantiate(const std::string& className) {
  Factory factory;
  {
    std::lock_guard lock(registryMutex());
    auto it = registry().find(className);
    if (it == registry().end()) return nullptr;
    factory = it->second;
  }
  return factory ? factory() : nullptr;
}

// Registering a name again replaces its earlier factory.
bool registerClass(const std::string& className, Factory factory) {
  std::lock_guard lock(registryMutex());
  registry()[className] = std::move(factory);
  return true;
}

std::optional<ns::Data> archivedDataWithRootObject(const ns::Value& root) {
  ns::Value top;
  if (!encode(root, top, 0)) return std::nullopt;
  ns::Dictionary archive{{"$archiver", kArchiver}, {"$version", 1}, {"$top", std::move(top)}};
  return ns::plistToBinary(ns::Value(std::move(archive)));
}

std::optional<ns::Value> unarchiveObjectWithData(const ns::Data& data) {
  auto plist = ns::plistFromBytes(data);
  if (!plist || !plist->isDictionary()) return std::nullopt;
  const auto& d = plist->dictionary();
  if (d.get("$archiver").text() != kArchiver || !d.contains("$top")) return std::nullopt;
  ns::Value out;
  if (!decode(d.get("$top"), out, 0)) return std::nullopt;
  return out;
}

}  // namespace JQKeyedArchiver
