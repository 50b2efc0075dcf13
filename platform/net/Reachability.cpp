#include "Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

#include "Telephony.h"
#include "foundation/NotificationCenter.h"

namespace net {
namespace {

struct Registry {
  std::mutex mutex;
  std::optional<int64_t> override;
  std::function<bool()> interfaceProbe;
  std::vector<std::weak_ptr<Reachability>> started;
};

Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

std::vector<std::shared_ptr<Reachability>> startedMonitors() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto& v = registry().started;
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& w) { return w.expired(); }), v.end());
  std::vector<std::shared_ptr<Reachability>> out;
  for (auto& w : v)
    if (auto s = w.lock()) out.push_back(std::move(s));
  return out;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& host) {
  return std::shared_ptr<Reachability>(new Reachability(host));
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
  return std::shared_ptr<Reachability>(new Reachability(""));
}

Reachability::~Reachability() = default;

namespace {

bool hasUpInterface() {
  bool up = false;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
      if ((a->ifa_flags & IFF_RUNNING) == 0) continue;
      int family = a->ifa_addr->sa_family;
      if (family == AF_INET || family == AF_INET6) {
        up = true;
        break;
      }
    }
    freeifaddrs(list);
  }
  return up;
}

}  // namespace

int64_t Reachability::probeSystemStatus() {
  std::function<bool()> probe;
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    probe = registry().interfaceProbe;
  }
  if (probe ? probe() : hasUpInterface()) return ReachableViaWiFi;
  return radioGenerationStatus(currentRadioAccessTechnology());
}

void Reachability::setInterfaceProbeForTesting(std::function<bool()> hasInterface) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().interfaceProbe = std::move(hasInterface);
}

int64_t Reachability::currentReachabilityStatus() const {
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (registry().override) return *registry().override;
  }
  return probeSystemStatus();
}

bool Reachability::startNotifier(double pollIntervalSeconds) {
  auto self = std::static_pointer_cast<Reachability>(shared_from_this());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (notifying_) return true;
    notifying_ = true;
    lastStatus_ = -1;
    if (!queue_) queue_ = gcd::createSerialQueue("net.reachability." + host_);
  }
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().started.push_back(self);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastStatus_ = currentReachabilityStatus();
  }
  std::weak_ptr<Reachability> w = self;
  auto interval = gcd::seconds(pollIntervalSeconds > 0 ? pollIntervalSeconds : 2.0);
  gcd::TimerSource t(queue_, interval, interval, [w] {
    if (auto s = w.lock()) s->refresh();
  });
  std::lock_guard<std::mutex> lock(mutex_);
  timer_ = std::move(t);
  return true;
}

void Reachability::stopNotifier() {
  gcd::TimerSource old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notifying_ = false;
    old = std::move(timer_);
  }
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto& v = registry().started;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [this](const auto& w) {
                           auto s = w.lock();
                           return !s || s.get() == this;
                         }),
          v.end());
}

bool Reachability::isNotifying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notifying_;
}

void Reachability::refresh() {
  int64_t now = currentReachabilityStatus();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!notifying_ || now == lastStatus_) return;
    lastStatus_ = now;
  }
  std::weak_ptr<Reachability> w = std::static_pointer_cast<Reachability>(shared_from_this());
  gcd::async(gcd::mainQueue(), [w] {
    auto s = w.lock();
    if (!s || !s->isNotifying()) return;
    ns::NotificationCenter::defaultCenter().postNotificationName(kKVXNetworkReachabilityChangedNotification,
                                                                 ns::Value(s));
  });
}

void Reachability::setStatusForTesting(std::optional<int64_t> status) {
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().override = status;
  }
  for (auto& s : startedMonitors()) s->refresh();
}

void Reachability::resetForTesting() {
  auto monitors = startedMonitors();
  for (auto& s : monitors) s->stopNotifier();
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().override.reset();
  registry().interfaceProbe = nullptr;
  registry().started.clear();
}

}  // namespace net
