#include "kvxAssociated.h"

#include <map>
#include <memory>
#include <mutex>

#include "dispatch/TestReset.h"

namespace {

struct Entry {
  std::weak_ptr<const ns::Object> owner;
  bool tracked = false;  // held by a shared pointer when marked
  std::map<std::string, std::string, std::less<>> values;
  bool expired() const { return tracked && owner.expired(); }
};

struct Store {
  std::mutex mu;
  std::map<const ns::Object*, Entry> entries;
  size_t setsSinceSweep = 0;
};

Store& store() {
  static Store s;
  return s;
}

const bool kAssociatedReset = gcd::registerTestReset("kvxAssociated", [] { kvxResetAssociatedForTests(); });

}  // namespace

void kvxSetAssociated(const ns::Object* object, std::string_view key, std::optional<std::string> value) {
  if (!object) return;
  (void)kAssociatedReset;
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mu);
  // Destroyed objects leave entries behind; drop them now and then.
  if (++s.setsSinceSweep >= 256) {
    s.setsSinceSweep = 0;
    std::erase_if(s.entries, [](const auto& kv) { return kv.second.expired(); });
  }
  auto it = s.entries.find(object);
  if (it != s.entries.end() && it->second.expired()) {
    s.entries.erase(it);
    it = s.entries.end();
  }
  if (!value) {
    if (it != s.entries.end()) it->second.values.erase(std::string(key));
    return;
  }
  if (it == s.entries.end()) {
    Entry e;
    e.owner = object->weak_from_this();
    e.tracked = !e.owner.expired();
    it = s.entries.emplace(object, std::move(e)).first;
  }
  it->second.values[std::string(key)] = std::move(*value);
}

std::optional<std::string> kvxGetAssociated(const ns::Object* object, std::string_view key) {
  if (!object) return std::nullopt;
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = s.entries.find(object);
  if (it == s.entries.end()) return std::nullopt;
  if (it->second.expired()) {
    s.entries.erase(it);
    return std::nullopt;
  }
  auto v = it->second.values.find(key);
  if (v == it->second.values.end()) return std::nullopt;
  return v->second;
}

void kvxResetAssociatedForTests() {
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mu);
  s.entries.clear();
  s.setsSinceSweep = 0;
}
