#pragma once
// The location stand-in: whether location services are on, the app's authorisation, the
// questions the app asks the user, and location managers that report positions and errors
// to their delegates on the main queue. A desktop has no position source: the host or a
// test supplies positions (deliverLocation) and failures (deliverError).
//
// The switches and the delivery functions may be called from any thread (state under a lock);
// a manager is used on the main thread, holds its delegate weakly and is told on the main queue.
//
//   auto where = dev::LocationManager::make();
//   where->setDelegate(branchFinder);  // didUpdateLocations on the main queue
//   where->requestWhenInUseAuthorization();
//   where->startUpdatingLocation();
//   dev::LocationManager::deliverLocation({31.23, 121.47, 0});  // the host or a test
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Value.h"

namespace dev {

// Numbered as the platform numbers them.
enum class AuthorizationStatus : int32_t {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4,
};
// Error codes of failure reports.
enum LocationErrorCode : int64_t {
  kLocationErrorLocationUnknown = 0,
  kLocationErrorDenied = 1,
  kLocationErrorNetwork = 2,
};
enum class AuthorizationRequest { None, WhenInUse, Always };

inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;
inline constexpr double kLocationAccuracyHundredMeters = 100;

struct Location {
  double latitude = 0;
  double longitude = 0;
  double altitude = 0;
};

class LocationManager;
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) {}
  virtual void didFailWithError(LocationManager&, int64_t /*code*/) {}
  virtual void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}
};

class LocationManager : public ns::Object {
 public:
  LocationManager();
  ~LocationManager() override;
  std::string className() const override { return "CLLocationManager"; }
  static std::shared_ptr<LocationManager> make();

  static bool locationServicesEnabled();
  static AuthorizationStatus authorizationStatus();

  double desiredAccuracy = kLocationAccuracyBest;
  void setDelegate(std::weak_ptr<LocationManagerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

  // Updating while denied or restricted reports kLocationErrorDenied.
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }
  // Asked only while the status is not determined; the configured answer, if any, becomes
  // the status and is reported to the delegate.
  void requestWhenInUseAuthorization();
  void requestAlwaysAuthorization();

  // --- the host and tests ---
  static void setLocationServicesEnabled(bool on);
  static void setAuthorizationStatus(AuthorizationStatus s);
  // What the user answers when asked; nullopt: the question stays open.
  static void setAuthorizationAnswer(std::optional<AuthorizationStatus> answer);
  // The last question asked, and how many were asked.
  static AuthorizationRequest lastAuthorizationRequest();
  static int authorizationRequestCount();
  // Managers made and not destroyed.
  static size_t managerCount();
  // Reports to every updating manager, on the main queue.
  static void deliverLocation(const Location& location);
  static void deliverError(int64_t code);
  static void resetForTests();

 private:
  void request(AuthorizationRequest kind);
  std::weak_ptr<LocationManagerDelegate> delegate_;
  bool updating_ = false;
};
using LocationManagerPtr = std::shared_ptr<LocationManager>;

}  // namespace dev
