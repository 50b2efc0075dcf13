/*
 * Builds model objects from dictionaries by mutual recursion: plwaMake looks a class up by name
 * and runs its maker, and plwaFill walks the object's field tables, calling plwaMake again for
 * nested models. Both rely on one registry behind a mutex, so a class has to be registered before
 * a dictionary value can become one of its instances.
 */
#include "PLWARuntime.h"

#include <map>
#include <mutex>

namespace {

struct PLWAModelClass {
  const PLWAClassFields* fields = nullptr;
  std::function<PLWARuntimeObjectPtr()> maker;
};

// Function-local statics are built on first use, so registering from another file's static
// initialiser works in whatever order those run.
std::mutex& plwaModelMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, PLWAModelClass, std::less<>>& plwaModelClasses() {
  static std::map<std::string, PLWAModelClass, std::less<>> classes;
  return classes;
}

// Hands back a copy, so the lock is released before a maker runs and nested lookups can take it
// again. An unknown name gives null fields and an empty maker.
PLWAModelClass plwaModelClass(std::string_view name) {
  std::lock_guard<std::mutex> lock(plwaModelMutex());
  auto& classes = plwaModelClasses();
  auto it = classes.find(name);
  return it == classes.end() ? PLWAModelClass{} : it->second;
}

// Deep classes or a base naming itself end the walk instead of looping.
constexpr int kPLWAMaxChain = 32;
// Depth 64 still makes an object; at 65 plwaMake returns nullptr and the nested value is dropped.
constexpr int kPLWAMaxDepth = 64;

void plwaFill(PLWARuntimeObject& object, const ns::Dictionary& dict, int depth);

PLWARuntimeObjectPtr plwaMake(std::string_view className, const ns::Value& value, int depth) {
  const auto* dict = value.ifDictionary();
  if (!dict || depth > kPLWAMaxDepth) return nullptr;
  auto cls = plwaModelClass(className);
  if (!cls.maker) return nullptr;
  auto object = cls.maker();
  if (object) plwaFill(*object, *dict, depth + 1);
  return object;
}

void plwaFill(PLWARuntimeObject& object, const ns::Dictionary& dict, int depth) {
  for (const PLWAClassFields* cls : PLWAModelClassChain(object)) {
    for (const PLWAField& field : cls->fields) {
      const ns::Value* v = dict.find(field.key());
      if (!v) continue;
      if (field.kind != PLWAField::Kind::Object) {
        // A null has no number to convert; the field keeps its value.
        if (!v->isNull()) field.set(object, *v);
        continue;
      }
      const std::string& type = field.className;
      // The element class comes from the object, not the field, so the array fields of one object
      // share it.
      if (type == "NSArray") {
        auto element = object.getModelClass();
        if (!element || !v->isArray()) {
          field.set(object, *v);
          continue;
        }
        // Elements that yield no model are skipped: {..}, 5, {..} stores two models, and indexes
        // may shift.
        ns::Array models;
        for (const ns::Value& e : v->array())
          if (auto m = plwaMake(*element, e, depth)) models.emplace_back(ns::ObjectRef(m));
        field.set(object, ns::Value(std::move(models)));
      } else if (type.empty() || type.rfind("NS", 0) == 0) {
        // A null is stored here, whereas number and model fields keep their old value.
        field.set(object, *v);
      } else if (auto nested = plwaMake(type, *v, depth)) {
        field.set(object, ns::Value(ns::ObjectRef(nested)));
      }
    }
  }
}

}  // namespace

bool PLWARegisterModelClass(const PLWAClassFields* fields, std::function<PLWARuntimeObjectPtr()> maker) {
  if (!fields) return false;
  std::lock_guard<std::mutex> lock(plwaModelMutex());
  // Registering a name again replaces its entry. The table is kept by pointer and must outlive the
  // registry's use of it.
  plwaModelClasses()[fields->className] = {fields, std::move(maker)};
  return true;
}

const PLWAClassFields* PLWAModelClassFields(std::string_view className) { return plwaModelClass(className).fields; }

std::vector<const PLWAClassFields*> PLWAModelClassChain(const PLWARuntimeObject& object) {
  std::vector<const PLWAClassFields*> chain;
  const PLWAClassFields* cls = object.runtimeFields();
  // The first table comes from the object itself, so only its bases need registering; an
  // unregistered base ends the walk.
  while (cls && static_cast<int>(chain.size()) < kPLWAMaxChain) {
    chain.push_back(cls);
    if (cls->superclassName.empty()) break;
    cls = PLWAModelClassFields(cls->superclassName);
  }
  return chain;
}

void PLWARuntimeToModelWithDictionary(PLWARuntimeObject& object, const ns::Dictionary& dict) {
  plwaFill(object, dict, 0);
}

PLWARuntimeObjectPtr PLWAObjectWithDict(std::string_view className, const ns::Value& dict) {
  return plwaMake(className, dict, 0);
}
