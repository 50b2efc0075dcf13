// A host's launch dictionary kept without owning the objects its "APP" array names (the
// window, the host's navigation controller and the host itself). Those objects own their
// keeper in turn (the host its launch dictionary, the window the screens that reach the
// application object), so strong copies would form a cycle that is never freed.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Value.h"

class kvxLaunchDictionary {
 public:
  kvxLaunchDictionary() = default;
  explicit kvxLaunchDictionary(const ns::Dictionary& launch) { assign(launch); }
  void assign(const ns::Dictionary& launch);
  void clear() { assign(ns::Dictionary()); }
  // The whole dictionary; an object gone since reads as null.
  ns::Dictionary dictionary() const;
  // The entries besides the "APP" array's objects, as kept (those slots are null).
  const ns::Dictionary& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  ns::Dictionary entries_;
  std::vector<std::pair<size_t, std::weak_ptr<ns::Object>>> objects_;  // index in "APP"
};
