/*
 * Splits a launch dictionary into plain entries and weak references to the objects in its "APP"
 * array, and joins the two again on request.
 */
#include "kvxLaunchDictionary.h"

void kvxLaunchDictionary::assign(const ns::Dictionary& launch) {
  entries_ = launch;
  objects_.clear();
  ns::Value* app = entries_.find("APP");
  if (!app || !app->isArray()) return;
  ns::Array items = app->array();
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].isObject()) continue;
    // The index is kept with the weak reference: [window, "x"] becomes [null, "x"] plus (0,
    // window), so dictionary() can refill the same slot.
    objects_.emplace_back(i, items[i].object());
    items[i] = ns::Value();
  }
  *app = ns::Value(std::move(items));
}

ns::Dictionary kvxLaunchDictionary::dictionary() const {
  ns::Dictionary out = entries_;
  if (objects_.empty()) return out;
  // A recorded object proves "APP" is an array here, as assign records none otherwise and entries_
  // is handed out as const.
  ns::Value* app = out.find("APP");
  ns::Array items = app->array();
  for (const auto& [i, weak] : objects_)
    if (auto o = weak.lock()) items[i] = ns::Value(std::move(o));
  *app = ns::Value(std::move(items));
  return out;
}
