#pragma once
// Network reachability monitor. The status is 0 not reachable, 1 Wi-Fi, 2 mobile of
// unknown kind, 3 2G, 4 3G, 5 4G. The real status comes from the machine's interfaces
// (an up, non-loopback interface with an address counts as Wi-Fi; without one, the
// telephony radio technology decides); tests set it. A started monitor posts
// kKVXNetworkReachabilityChangedNotification, with itself as object, on the main queue
// after every change.
//
//   auto reach = net::Reachability::reachabilityForInternetConnection();
//   ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { update(); },
//                                                       net::kKVXNetworkReachabilityChangedNotification);
//   reach->startNotifier();  // polls every 2 s on the dispatch clock
//   if (!reach->isReachable()) showOffline();
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "dispatch/Queue.h"
#include "dispatch/Timer.h"
#include "foundation/Value.h"

namespace net {

inline constexpr const char* kKVXNetworkReachabilityChangedNotification =
    "kKVXNetworkReachabilityChangedNotification";

enum NetworkStatus : int64_t {
  NotReachable = 0,
  ReachableViaWiFi = 1,
  ReachableViaWWAN = 2,
  ReachableVia2G = 3,
  ReachableVia3G = 4,
  ReachableVia4G = 5,
};

class Reachability : public ns::Object {
 public:
  static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& host);
  static std::shared_ptr<Reachability> reachabilityForInternetConnection();
  ~Reachability() override;
  std::string className() const override { return "Reachability"; }

  const std::string& hostName() const { return host_; }
  int64_t currentReachabilityStatus() const;
  bool isReachable() const { return currentReachabilityStatus() != NotReachable; }

  // Starts watching (the interfaces are read again every pollInterval seconds, on the
  // dispatch clock); idempotent. Only a started monitor posts changes.
  bool startNotifier(double pollIntervalSeconds = 2.0);
  void stopNotifier();
  bool isNotifying() const;

  // Reads the status again and posts the notification when it changed.
  void refresh();

  // Tests: every monitor reports this status (nullopt: the machine's again); started
  // monitors post the change.
  static void setStatusForTesting(std::optional<int64_t> status);
  static void resetForTesting();
  // The status the machine's interfaces and radio give, without a test status.
  static int64_t probeSystemStatus();
  // Tests: answers whether the machine has an up, non-loopback interface with an address
  // in place of reading the interfaces (null: read them again). resetForTesting clears it.
  static void setInterfaceProbeForTesting(std::function<bool()> hasInterface);

 private:
  explicit Reachability(std::string host) : host_(std::move(host)) {}

  std::string host_;
  mutable std::mutex mutex_;
  bool notifying_ = false;
  int64_t lastStatus_ = -1;
  gcd::QueuePtr queue_;
  gcd::TimerSource timer_;
};

}  // namespace net
