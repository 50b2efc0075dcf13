#pragma once
// Location services, geocoder and map view. There is no positioning hardware and no map
// service behind them: a fix is what a test (or the demo) delivers, addresses come from a
// table the test fills, and the map view keeps its region, annotations and selection and
// draws a plain street grid with a pin for each annotation inside the region (the selected
// one with its title) and a blue dot at the user's position while it is shown. Reports
// come on the main queue.
//
// Managers and geocoders are used on the main thread and hold their delegates weakly; the
// shared test state is kept under a lock.
//
//   auto where = kits::LocationManager::create();
//   where->setDelegate(map);  // positions and errors on the main queue
//   where->requestWhenInUseAuthorization();
//   where->startUpdatingLocation();
//   kits::Geocoder geo;
//   geo.reverseGeocodeLocation({31.23, 121.47}, [](const auto& places, const auto& error) {
//     if (!error && !places.empty()) showCity(places[0].locality.value_or(""));
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/View.h"

namespace kits {

struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

struct LocationError {
  int64_t code = 0;  // 0 unknown location, 1 denied, 2 network
  std::string description;
};

// Numbered as the platform numbers them.
enum class AuthorizationStatus : int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, Always = 3, WhenInUse = 4 };

inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyHundredMeters = 100;

struct Placemark {
  Coordinate coordinate;
  std::optional<std::string> locality;
  std::optional<std::string> administrativeArea;
  std::optional<std::string> subLocality;
  std::optional<std::string> thoroughfare;
  std::optional<std::string> subThoroughfare;
  // "State", "City", "SubLocality", "Thoroughfare", ... as the platform's address book keys.
  ns::Dictionary addressDictionary() const;
};

class LocationManager;
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Coordinate>&) {}
  virtual void locationManagerDidFailWithError(LocationManager&, const LocationError&) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static std::shared_ptr<LocationManager> create();
  void setDelegate(std::weak_ptr<LocationManagerDelegate> d) { delegate_ = std::move(d); }
  void setDesiredAccuracy(double metres) { accuracy_ = metres; }
  double desiredAccuracy() const { return accuracy_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }
  double distanceFilter() const { return distanceFilter_; }
  void requestWhenInUseAuthorization();
  void requestAlwaysAuthorization();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }

  static bool locationServicesEnabled();
  static AuthorizationStatus authorizationStatus();
  static int authorizationRequestsForTesting();

  // Tests: the status the user's answer gives (applied to later requests and now).
  static void setAuthorizationStatusForTesting(AuthorizationStatus s);
  static void setServicesEnabledForTesting(bool on);
  // Tests: every updating manager reports this fix (or this failure) on the main queue.
  static void deliverLocationForTesting(Coordinate c);
  static void failForTesting(const LocationError& e);
  static void resetForTesting();

  // The device's own position (a desktop has none: the host gives one, the demo's). While
  // one is set, a question for authorisation that is still open is answered "when in use",
  // a manager that starts updating and a map that starts showing the user's position get
  // it after kDeviceFixSeconds (while authorised), and the geocoder knows its place.
  static constexpr double kDeviceFixSeconds = 0.5;
  static void setDevicePosition(std::optional<Placemark> place);
  static std::optional<Placemark> devicePosition();
  // "latitude,longitude,state,city,sub-locality,thoroughfare" (the address parts may be
  // empty or left out); nullopt for anything else or a position off the globe.
  static std::optional<Placemark> parsePosition(const std::string& text);

 private:
  std::weak_ptr<LocationManagerDelegate> delegate_;
  double accuracy_ = kLocationAccuracyBest;
  double distanceFilter_ = -1;
  bool updating_ = false;
};


class Geocoder {
 public:
  using Completion = std::function<void(const std::vector<Placemark>&, const std::optional<LocationError>&)>;
  // Ignored while a lookup runs; the completion comes on the main queue.
  void reverseGeocodeLocation(Coordinate c, Completion completion);
  void geocodeAddressString(const std::string& address, Completion completion);
  bool isGeocoding() const { return *busy_; }

  // Tests: the places a position resolves to (the nearest entry within 0.01 degrees).
  static void addPlacemarkForTesting(Placemark p);
  // Tests: lookups fail with this error until cleared.
  static void setErrorForTesting(std::optional<LocationError> e);
  // Tests: lookups stay running until released (to test a busy geocoder).
  static void setHoldForTesting(bool hold);
  static void releaseHeldForTesting();
  static void resetForTesting();

 private:
  std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

// A place marked on a map.
class Annotation : public ns::Object {
 public:
  virtual Coordinate coordinate() const = 0;
  virtual std::optional<std::string> title() const { return std::nullopt; }
};
using AnnotationPtr = std::shared_ptr<Annotation>;

struct Region {
  Coordinate center;
  double latitudinalMeters = 0;
  double longitudinalMeters = 0;
};

class MapView;
class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  virtual void mapViewDidUpdateUserLocation(MapView&, Coordinate) {}
  virtual void mapViewDidFailToLocateUserWithError(MapView&, const LocationError&) {}
};

class MapView : public ui::View {
 public:
  explicit MapView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "MKMapView"; }
  void setDelegate(std::weak_ptr<MapViewDelegate> d) { delegate_ = std::move(d); }
  void setMapType(int64_t t) { mapType_ = t; }
  int64_t mapType() const { return mapType_; }
  // While on, every fix the location services deliver is reported to the delegate.
  void setShowsUserLocation(bool on);
  bool showsUserLocation() const { return showsUser_; }
  void setRegion(const Region& r, bool animated);
  const std::optional<Region>& region() const { return region_; }
  void addAnnotation(AnnotationPtr a);
  void removeAnnotation(const AnnotationPtr& a);
  const std::vector<AnnotationPtr>& annotations() const { return annotations_; }
  void selectAnnotation(const AnnotationPtr& a, bool animated);
  const AnnotationPtr& selectedAnnotation() const { return selected_; }

  // Tests: the user's position is found, or cannot be (only while showing it).
  void deliverUserLocationForTesting(Coordinate c);
  void failToLocateUserForTesting(const LocationError& e);

  // Where a coordinate lies in the view's bounds for the region shown; nullopt without one.
  std::optional<cg::Point> pointForCoordinate(Coordinate c) const;
  void drawRect(const cg::Rect& rect) override;

 private:
  std::weak_ptr<MapViewDelegate> delegate_;
  int64_t mapType_ = 0;
  bool showsUser_ = false;
  std::optional<Region> region_;
  std::optional<Coordinate> userLocation_;
  std::vector<AnnotationPtr> annotations_;
  AnnotationPtr selected_;
};

}  // namespace kits
