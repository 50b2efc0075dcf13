#pragma once
// The notification centre: observers by name (or every name) and by object (or any object),
// posts delivered synchronously on the posting thread, or handed to the observer's queue.
// Thread-safe; observers may add, remove and post from inside a callback, and an observer
// removed while a post is under way is not called after the removal.
//
// The callback is held until its observation is removed: capture the observer weakly, or
// remove it before the observer dies.
//
//   auto& nc = ns::NotificationCenter::defaultCenter();
//   nc.addObserver(this, [this](const ns::Notification& n) { onLogin(n.userInfo); }, "kvxLoginDone",
//                  ns::Value(), gcd::mainQueue());  // delivered on the main queue
//   nc.postNotificationName("kvxLoginDone", ns::Value(), {{"account", "0100001"}});
//   nc.removeObserver(this);  // in the observer's destructor
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dispatch/Queue.h"

#include "foundation/Value.h"

namespace ns {

struct Notification {
  std::string name;
  Value object;
  Dictionary userInfo;
};

using NotificationCallback = std::function<void(const Notification&)>;

// Where an observer wants its notifications: none (the default, or a null queue) means at
// once on the posting thread; a dispatch queue gets each delivery as an async block; any
// other submit function receives the delivery block itself.
class NotificationQueue {
 public:
  NotificationQueue() = default;
  NotificationQueue(std::nullptr_t) {}
  NotificationQueue(gcd::QueuePtr queue);
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, std::function<void()>>>>
  NotificationQueue(F submit) : submit_(std::move(submit)) {}

  explicit operator bool() const { return static_cast<bool>(submit_); }
  void operator()(std::function<void()> delivery) const { submit_(std::move(delivery)); }

 private:
  std::function<void(std::function<void()>)> submit_;
};

struct ObserverToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(ObserverToken, ObserverToken) = default;
};

class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();
  // Removes every observer (tests).
  static void resetForTests();

  // addObserver:selector:name:object: — owner identifies the observer for removal (usually
  // `this`). An empty name observes every name; a null object any object (objects compare
  // as values: texts by content, object references by identity).
  ObserverToken addObserver(const void* owner, NotificationCallback callback, std::string_view name,
                            const Value& object = Value(), NotificationQueue queue = {});
  // addObserverForName:object:queue:usingBlock: — removed through its token.
  ObserverToken addObserverForName(std::string_view name, const Value& object, NotificationQueue queue,
                                   NotificationCallback callback);

  void removeObserver(ObserverToken token);
  // Every observation of this owner.
  void removeObserver(const void* owner);
  // The owner's observations of this name (empty: all names) and object (null: any object).
  void removeObserver(const void* owner, std::string_view name, const Value& object = Value());

  void postNotificationName(std::string_view name, const Value& object = Value(),
                            const Dictionary& userInfo = {});
  void postNotification(const Notification& n);

  size_t observerCount() const;

 private:
  struct Entry {
    uint64_t id;
    const void* owner;
    std::string name;
    Value object;
    NotificationQueue queue;
    NotificationCallback callback;
    std::atomic<bool> removed{false};
  };
  void clear();

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace ns
