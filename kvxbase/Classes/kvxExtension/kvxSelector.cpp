#include "kvxSelector.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

struct Registry {
  std::mutex mu;
  std::map<std::pair<std::string, std::string>, kvxSelectorFunction, std::less<>> table;
};

Registry& registry() {
  static Registry r;
  return r;
}

kvxSelectorFunction find(const ns::Object* object, std::string_view selector) {
  if (!object) return {};
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.table.find(std::make_pair(object->className(), std::string(selector)));
  return it == r.table.end() ? kvxSelectorFunction{} : it->second;
}

std::optional<ns::Value> perform(ns::Object* object, const ns::Value& selector, ns::Array args) {
  // The function runs outside the lock: it may register or call further operations.
  auto fn = find(object, selector.description());
  if (!fn) return std::nullopt;
  return fn(*object, args);
}

}  // namespace

bool kvxRegisterSelector(std::string_view className, std::string_view selector, kvxSelectorFunction fn) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.table[std::make_pair(std::string(className), std::string(selector))] = std::move(fn);
  return true;
}

void kvxUnregisterSelector(std::string_view className, std::string_view selector) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.table.erase(std::make_pair(std::string(className), std::string(selector)));
}

bool kvxRespondsToSelector(const ns::Object* object, std::string_view selector) {
  return static_cast<bool>(find(object, selector));
}

std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector) {
  return perform(object, selector, {});
}

std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector,
                                            const ns::Value& argument) {
  return perform(object, selector, {argument});
}

std::optional<ns::Value> kvxperformSelector(ns::Object* object, const ns::Value& selector,
                                            const ns::Value& first, const ns::Value& second) {
  return perform(object, selector, {first, second});
}
