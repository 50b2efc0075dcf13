/*
 * Keeps a list of observers and calls or queues the matching ones for each post. A post copies the
 * matching entries under the mutex and delivers after releasing it, so a callback can add, remove
 * or post without deadlock. Entries are shared pointers with a removed flag: erasing one from the
 * list does not reach copies already taken, so delivery checks the flag before each call.
 * Observers are served in the order they were added.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace ns {

NotificationQueue::NotificationQueue(gcd::QueuePtr queue) {
  if (queue) submit_ = [q = std::move(queue)](std::function<void()> f) { gcd::async(q, std::move(f)); };
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* c = new NotificationCenter;  // observers may post during exit
  return *c;
}

void NotificationCenter::resetForTests() { defaultCenter().clear(); }

void NotificationCenter::clear() {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) e->removed = true;
  entries_.clear();
}

ObserverToken NotificationCenter::addObserver(const void* owner, NotificationCallback callback,
                                              std::string_view name, const Value& object,
                                              NotificationQueue queue) {
  // The empty token has id 0, which removeObserver ignores; real ids start at 1.
  if (!callback) return {};
  auto e = std::make_shared<Entry>();
  e->owner = owner;
  e->name = std::string(name);
  e->object = object;
  e->queue = std::move(queue);
  e->callback = std::move(callback);
  std::lock_guard lock(mutex_);
  e->id = nextId_++;
  entries_.push_back(e);
  return ObserverToken{e->id};
}

ObserverToken NotificationCenter::addObserverForName(std::string_view name, const Value& object,
                                                     NotificationQueue queue, NotificationCallback callback) {
  // No owner is stored, so removal by owner cannot find this observation.
  return addObserver(nullptr, std::move(callback), name, object, std::move(queue));
}

void NotificationCenter::removeObserver(ObserverToken token) {
  if (!token) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    if (e->id != token.id) return false;
    e->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* owner) {
  // Observations made with addObserverForName have a null owner; without this check a null
  // argument would remove all of them.
  if (!owner) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    if (e->owner != owner) return false;
    e->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name, const Value& object) {
  if (!owner) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    // An empty name or null object matches everything here, but not the other way round: removing
    // "A" leaves an observation registered for every name in place.
    if (e->owner != owner || (!name.empty() && e->name != name) || (!object.isNull() && !(e->object == object)))
      return false;
    e->removed = true;
    return true;
  });
}

namespace {

// The observers of that name and object, as they are now.
template <class Entries>
Entries observersOf(const Entries& entries, std::string_view name, const Value& object) {
  // The list type is a template parameter because Entry is private to NotificationCenter and
  // cannot be named here.
  Entries targets;
  for (const auto& e : entries)
    if ((e->name.empty() || e->name == name) && (e->object.isNull() || e->object == object)) targets.push_back(e);
  return targets;
}

// Calls or queues each observer's callback (an observer removed meanwhile is skipped).
template <class Entries>
void deliver(const Entries& targets, const Notification& n) {
  std::shared_ptr<const Notification> queued;
  for (const auto& e : targets) {
    if (e->removed) continue;
    if (!e->queue) {
      e->callback(n);
      continue;
    }
    // One copy serves all queued observers; it is made at the first one, as n may be gone when the
    // blocks run.
    if (!queued) queued = std::make_shared<const Notification>(n);
    e->queue([e, queued] {
      // Checked again, since the removal may come between queueing and running.
      if (!e->removed) e->callback(*queued);
    });
  }
}

}  // namespace

void NotificationCenter::postNotificationName(std::string_view name, const Value& object,
                                              const Dictionary& userInfo) {
  std::vector<std::shared_ptr<Entry>> targets;
  {
    std::lock_guard lock(mutex_);
    targets = observersOf(entries_, name, object);
  }
  // Nobody to tell (many notices have no observer): the notice is not built at all.
  if (targets.empty()) return;
  deliver(targets, Notification{std::string(name), object, userInfo});
}

void NotificationCenter::postNotification(const Notification& n) {
  std::vector<std::shared_ptr<Entry>> targets;
  {
    std::lock_guard lock(mutex_);
    targets = observersOf(entries_, n.name, n.object);
  }
  deliver(targets, n);
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace ns
