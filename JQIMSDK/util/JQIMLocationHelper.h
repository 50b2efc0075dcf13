#pragma once
// The user's position for a location message, its address text, and places marked on a
// map. Main thread only; listener reports come on the main queue.
// The helper holds its listener weakly and its map view strongly.
// Example:
//   auto where = JQIMLocationHelper::create();
//   where->setDelegate(screen);  // screen: std::shared_ptr<JQIMLocationDelegate>
//   auto map = where->getMapView(cg::Rect(0, 0, 375, 300));
//   where->startLocation();      // didReceiveUserLocation with "address"
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kits/Location.h"

// A place marked on the map: its coordinate (fixed at creation), a title and an icon name.
class MyPoint : public kits::Annotation {
 public:
  MyPoint(kits::Coordinate coordinate, std::optional<std::string> title)
      : coordinate_(coordinate), title_(std::move(title)) {}
  std::string className() const override { return "MyPoint"; }
  kits::Coordinate coordinate() const override { return coordinate_; }
  std::optional<std::string> title() const override { return title_; }
  void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
  const std::optional<std::string>& icon() const { return icon_; }
  void setIcon(std::optional<std::string> i) { icon_ = std::move(i); }

 private:
  kits::Coordinate coordinate_;
  std::optional<std::string> title_, icon_;
};

// The listener; both operations are optional.
class JQIMLocationDelegate {
 public:
  virtual ~JQIMLocationDelegate() = default;
  // "address", "latitude", "longitude".
  virtual void didReceiveUserLocation(const ns::Dictionary& /*location*/) {}
  virtual void didFailToLocateUserWithError(const std::string& /*message*/) {}
};

class JQIMLocationHelper : public kits::MapViewDelegate,
                           public kits::LocationManagerDelegate,
                           public std::enable_shared_from_this<JQIMLocationHelper> {
 public:
  static std::shared_ptr<JQIMLocationHelper> create();

  void setDelegate(std::weak_ptr<JQIMLocationDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<kits::MapView>& mapView() const { return mapView_; }
  void setMapView(std::shared_ptr<kits::MapView> m) { mapView_ = std::move(m); }
  const std::shared_ptr<kits::LocationManager>& locationManager() const { return locationManager_; }
  kits::Geocoder& geocoder() { return *geocoder_; }
  const std::shared_ptr<MyPoint>& myPoint() const { return myPoint_; }

  std::shared_ptr<kits::MapView> getMapView(const cg::Rect& frame);
  void startLocation();
  void getAddressByLatitude(double latitude, double longitude);
  void addAnnotation(double latitude, double longitude, const std::optional<std::string>& title);
  void getCoordinateByAddress(const std::string& address);

  void mapViewDidUpdateUserLocation(kits::MapView& map, kits::Coordinate c) override;
  void mapViewDidFailToLocateUserWithError(kits::MapView& map, const kits::LocationError& e) override;
  void locationManagerDidFailWithError(kits::LocationManager& m, const kits::LocationError& e) override;

 private:
  JQIMLocationHelper() : geocoder_(std::make_unique<kits::Geocoder>()) {}
  void selectLater(const std::shared_ptr<MyPoint>& point);

  std::weak_ptr<JQIMLocationDelegate> delegate_;
  std::shared_ptr<kits::MapView> mapView_;
  std::shared_ptr<kits::LocationManager> locationManager_;
  std::unique_ptr<kits::Geocoder> geocoder_;
  std::shared_ptr<MyPoint> myPoint_;
};
