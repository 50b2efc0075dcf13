/*
 * Turns the position shown by a map view into an address, marks it on the map and reports both to
 * the listener. startLocation makes the map show the user; each position it reports recentres the
 * map and starts a reverse lookup, whose answer replaces the marker. The map view must therefore
 * be in place before startLocation.
 */
#include "JQIMLocationHelper.h"

#include "dispatch/Queue.h"
#include "foundation/Log.h"

namespace {
constexpr const char* kFailed = "定位失败";
constexpr double kRegionMeters = 250;
}  // namespace

std::shared_ptr<JQIMLocationHelper> JQIMLocationHelper::create() {
  // The constructor is private, which rules out make_shared. Shared ownership is needed because
  // weak_from_this supplies the delegates and the lookup's callback.
  return std::shared_ptr<JQIMLocationHelper>(new JQIMLocationHelper());
}

std::shared_ptr<kits::MapView> JQIMLocationHelper::getMapView(const cg::Rect& frame) {
  mapView_ = std::make_shared<kits::MapView>(frame);
  mapView_->setMapType(0);
  mapView_->setDelegate(weak_from_this());
  return mapView_;
}

void JQIMLocationHelper::startLocation() {
  locationManager_ = kits::LocationManager::create();
  locationManager_->setDelegate(weak_from_this());
  locationManager_->setDesiredAccuracy(kits::kLocationAccuracyBest);
  locationManager_->setDistanceFilter(1000);
  if (!kits::LocationManager::locationServicesEnabled() ||
      kits::LocationManager::authorizationStatus() != kits::AuthorizationStatus::WhenInUse)
    locationManager_->requestWhenInUseAuthorization();
  // The address lookup hangs on the map's position reports; without a map view this method ends
  // after the permission request.
  if (mapView_) mapView_->setShowsUserLocation(true);
}

void JQIMLocationHelper::mapViewDidUpdateUserLocation(kits::MapView& map, kits::Coordinate c) {
  map.setRegion({c, kRegionMeters, kRegionMeters}, true);
  getAddressByLatitude(c.latitude, c.longitude);
}

void JQIMLocationHelper::mapViewDidFailToLocateUserWithError(kits::MapView&, const kits::LocationError& e) {
  ns::logLine(e.description);
  if (auto d = delegate_.lock()) d->didFailToLocateUserWithError(kFailed);
}

void JQIMLocationHelper::locationManagerDidFailWithError(kits::LocationManager&, const kits::LocationError& e) {
  ns::logLine(e.description);
}

void JQIMLocationHelper::getAddressByLatitude(double latitude, double longitude) {
  // One lookup at a time: a request made during another is dropped without a report.
  if (geocoder_->isGeocoding()) return;
  std::weak_ptr<JQIMLocationHelper> weak = weak_from_this();
  kits::Coordinate c{latitude, longitude};
  geocoder_->reverseGeocodeLocation(c, [weak, c](const std::vector<kits::Placemark>& places,
                                                 const std::optional<kits::LocationError>& error) {
    // The weak reference lets the helper go while a lookup is pending; its answer is then ignored.
    auto self = weak.lock();
    if (!self) return;
    if (error || places.empty()) {
      if (auto d = self->delegate_.lock()) d->didFailToLocateUserWithError(kFailed);
      return;
    }
    ns::Dictionary entries = places.front().addressDictionary();
    std::string address;
    // Joined from the largest area to the smallest, without separators.
    for (const char* key : {"State", "City", "SubLocality", "Thoroughfare"}) address += entries.get(key).stringValue();
    // Must come before myPoint_ is overwritten, or the old marker could no longer be removed.
    if (self->mapView_ && self->myPoint_) self->mapView_->removeAnnotation(self->myPoint_);
    self->myPoint_ = std::make_shared<MyPoint>(c, address);
    if (self->mapView_) {
      self->mapView_->addAnnotation(self->myPoint_);
      self->mapView_->setShowsUserLocation(false);
    }
    self->selectLater(self->myPoint_);
    ns::Dictionary report;
    report.set("address", address);
    report.set("latitude", c.latitude);
    report.set("longitude", c.longitude);
    // Sent last, when the marker is in place, and also when there is no map view.
    if (auto d = self->delegate_.lock()) d->didReceiveUserLocation(report);
  });
}

void JQIMLocationHelper::addAnnotation(double latitude, double longitude, const std::optional<std::string>& title) {
  // Not kept in myPoint_, so later lookups leave this marker on the map.
  auto point = std::make_shared<MyPoint>(kits::Coordinate{latitude, longitude}, title);
  if (!mapView_) return;
  mapView_->addAnnotation(point);
  mapView_->setRegion({{latitude, longitude}, kRegionMeters, kRegionMeters}, true);
  selectLater(point);
}

void JQIMLocationHelper::getCoordinateByAddress(const std::string& address) {
  geocoder_->geocodeAddressString(address, [](const auto&, const auto&) {});
}

void JQIMLocationHelper::selectLater(const std::shared_ptr<MyPoint>& point) {
  // Held weakly, so the one-second delay does not keep a closed map alive; the point is held
  // strongly until then.
  std::weak_ptr<kits::MapView> map = mapView_;
  gcd::after(gcd::seconds(1), gcd::mainQueue(), [map, point] {
    if (auto m = map.lock()) m->selectAnnotation(point, false);
  });
}
