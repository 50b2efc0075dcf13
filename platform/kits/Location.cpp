/*
 * Simulates location, geocoding and a map view over one process-wide State. With services on, a
 * granted permission and a device position together make a fix, which a manager that starts
 * updating or a map that starts showing the user reports to its delegate after a delay on the main
 * queue; tests can also push locations directly. The geocoder searches the places kept in State.
 * Delegates and completions are called from queued blocks with the State lock released.
 */
#include "Location.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "graphics/Context.h"
#include "graphics/Text.h"

namespace kits {
namespace {

// managers holds weak references, so being listed keeps no manager alive. device serves twice: as
// the position to report and as a place the reverse lookup can find.
struct State {
  std::mutex mu;
  AuthorizationStatus status = AuthorizationStatus::NotDetermined;
  std::optional<AuthorizationStatus> answer;
  bool enabled = true;
  int requests = 0;
  std::vector<std::weak_ptr<LocationManager>> managers;
  std::vector<Placemark> places;
  std::optional<LocationError> geocodeError;
  bool hold = false;
  std::vector<std::function<void()>> held;
  std::optional<Placemark> device;
};
State& state() {
  static State s;
  return s;
}

const bool kLocationRegistered = gcd::registerTestReset("kits.location", [] {
  LocationManager::resetForTesting();
  Geocoder::resetForTesting();
});

std::vector<std::shared_ptr<LocationManager>> updatingManagers() {
  std::lock_guard lock(state().mu);
  std::vector<std::shared_ptr<LocationManager>> out;
  for (auto& w : state().managers)
    if (auto m = w.lock(); m && m->isUpdating()) out.push_back(m);
  return out;
}

bool authorised(AuthorizationStatus s) {
  return s == AuthorizationStatus::WhenInUse || s == AuthorizationStatus::Always;
}

// The device's position as a fix, when there is one and the app may have it.
std::optional<Coordinate> deviceFix() {
  // Takes the lock itself, so it must not be called with the lock held: std::mutex is not
  // recursive.
  std::lock_guard lock(state().mu);
  if (!state().device || !state().enabled || !authorised(state().status)) return std::nullopt;
  return state().device->coordinate;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() {
  auto m = std::make_shared<LocationManager>();
  std::lock_guard lock(state().mu);
  std::erase_if(state().managers, [](auto& w) { return w.expired(); });
  state().managers.push_back(m);
  return m;
}

void LocationManager::requestWhenInUseAuthorization() {
  std::lock_guard lock(state().mu);
  ++state().requests;
  if (state().status == AuthorizationStatus::NotDetermined && state().answer) state().status = *state().answer;
  // With a device position an undecided question is settled at once as allowed; without one it
  // stays open. A decided status, such as Denied, is left alone.
  if (state().status == AuthorizationStatus::NotDetermined && state().device)
    state().status = AuthorizationStatus::WhenInUse;
}

void LocationManager::requestAlwaysAuthorization() { requestWhenInUseAuthorization(); }

void LocationManager::startUpdatingLocation() {
  updating_ = true;
  // With no fix to give now, nothing is scheduled: a position set later is reported only after
  // another start.
  if (!deviceFix()) return;
  std::weak_ptr<LocationManager> weak = weak_from_this();
  gcd::after(gcd::seconds(kDeviceFixSeconds), gcd::mainQueue(), [weak] {
    auto m = weak.lock();
    // The fix is read again after the wait, so a manager stopped, a permission withdrawn or a
    // position removed meanwhile reports nothing, and a changed position is reported as it now
    // stands.
    auto fix = deviceFix();
    if (!m || !m->updating_ || !fix) return;
    if (auto d = m->delegate_.lock()) d->locationManagerDidUpdateLocations(*m, {*fix});
  });
}

void LocationManager::setDevicePosition(std::optional<Placemark> place) {
  std::lock_guard lock(state().mu);
  state().device = std::move(place);
}

std::optional<Placemark> LocationManager::devicePosition() {
  std::lock_guard lock(state().mu);
  return state().device;
}

// Splits at commas, keeping empty parts, then reads latitude, longitude and up to four address
// fields. "31.23,121.47,,上海市" gives four parts: the empty third leaves administrativeArea unset
// and the fourth becomes locality.
std::optional<Placemark> LocationManager::parsePosition(const std::string& text) {
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    const size_t comma = text.find(',', at);
    parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // The upper bound also keeps fields[i - 2] inside its four entries: six parts give a highest
  // index of 3.
  if (parts.size() < 2 || parts.size() > 6) return std::nullopt;
  auto number = [](const std::string& t) -> std::optional<double> {
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // *end must be the final zero byte, so "12abc" is refused. strtod accepts "nan", and a nan
    // would pass the range check below, so isfinite is needed too.
    if (!end || *end || !std::isfinite(v)) return std::nullopt;
    return v;
  };
  const auto lat = number(parts[0]), lon = number(parts[1]);
  if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
  Placemark p;
  p.coordinate = {*lat, *lon};
  std::optional<std::string>* fields[] = {&p.administrativeArea, &p.locality, &p.subLocality, &p.thoroughfare};
  for (size_t i = 2; i < parts.size(); ++i)
    if (!parts[i].empty()) *fields[i - 2] = parts[i];
  return p;
}
void LocationManager::stopUpdatingLocation() { updating_ = false; }

bool LocationManager::locationServicesEnabled() {
  std::lock_guard lock(state().mu);
  return state().enabled;
}

AuthorizationStatus LocationManager::authorizationStatus() {
  std::lock_guard lock(state().mu);
  return state().status;
}

int LocationManager::authorizationRequestsForTesting() {
  std::lock_guard lock(state().mu);
  return state().requests;
}

void LocationManager::setAuthorizationStatusForTesting(AuthorizationStatus s) {
  std::lock_guard lock(state().mu);
  state().answer = s;
  state().status = s;
}

void LocationManager::setServicesEnabledForTesting(bool on) {
  std::lock_guard lock(state().mu);
  state().enabled = on;
}

// Does not look at the permission or the device position: the managers that are updating get c.
// Each is checked again in the block, as it may be stopped before the block runs.
void LocationManager::deliverLocationForTesting(Coordinate c) {
  for (auto& m : updatingManagers()) {
    gcd::async(gcd::mainQueue(), [m, c] {
      if (!m->updating_) return;
      if (auto d = m->delegate_.lock()) d->locationManagerDidUpdateLocations(*m, {c});
    });
  }
}

void LocationManager::failForTesting(const LocationError& e) {
  for (auto& m : updatingManagers()) {
    gcd::async(gcd::mainQueue(), [m, e] {
      if (auto d = m->delegate_.lock()) d->locationManagerDidFailWithError(*m, e);
    });
  }
}

void LocationManager::resetForTesting() {
  std::lock_guard lock(state().mu);
  state().status = AuthorizationStatus::NotDetermined;
  state().answer.reset();
  state().enabled = true;
  state().requests = 0;
  // Managers made earlier are forgotten, so later test deliveries do not reach them, even if they
  // are still updating.
  state().managers.clear();
  state().device.reset();
}

// A part that is not set leaves its key out instead of storing an empty string, so locality alone
// gives a dictionary with just City.
ns::Dictionary Placemark::addressDictionary() const {
  ns::Dictionary d;
  if (administrativeArea) d.set("State", *administrativeArea);
  if (locality) d.set("City", *locality);
  if (subLocality) d.set("SubLocality", *subLocality);
  if (thoroughfare) d.set("Thoroughfare", *thoroughfare);
  if (subThoroughfare) d.set("SubThoroughfare", *subThoroughfare);
  return d;
}

void Geocoder::reverseGeocodeLocation(Coordinate c, Completion completion) {
  // One lookup at a time for each geocoder: a call made while another is unfinished returns at
  // once and its completion is never run.
  if (*busy_) return;
  *busy_ = true;
  std::vector<Placemark> found;
  std::optional<LocationError> error;
  bool hold;
  {
    std::lock_guard lock(state().mu);
    error = state().geocodeError;
    hold = state().hold;
    const Placemark* best = nullptr;
    // The limit is in degrees, taken as flat: a place at 31.23, 121.47 is about 0.0014 from
    // 31.231, 121.471 and is found. Each hit lowers the limit, so the nearest is left; on a tie
    // the later wins, and the device comes last.
    double bestDistance = 0.01;
    std::vector<const Placemark*> known;
    for (const auto& p : state().places) known.push_back(&p);
    if (state().device) known.push_back(&*state().device);
    for (const Placemark* pp : known) {
      const Placemark& p = *pp;
      double d = std::hypot(p.coordinate.latitude - c.latitude, p.coordinate.longitude - c.longitude);
      if (d <= bestDistance) {
        bestDistance = d;
        best = &p;
      }
    }
    if (best) found.push_back(*best);
  }
  if (!error && found.empty()) error = LocationError{0, "No place is known at this position"};
  // The lambda copies busy_ instead of using this, so it does not depend on the Geocoder still
  // existing. The flag is cleared before the completion runs, which lets the completion start the
  // next lookup.
  auto finish = [busy = busy_, completion = std::move(completion), found, error] {
    *busy = false;
    completion(error ? std::vector<Placemark>{} : found, error);
  };
  // A held lookup keeps its geocoder busy until releaseHeldForTesting queues it and it runs.
  if (hold) {
    std::lock_guard lock(state().mu);
    state().held.push_back(std::move(finish));
    return;
  }
  gcd::async(gcd::mainQueue(), std::move(finish));
}

void Geocoder::geocodeAddressString(const std::string& address, Completion completion) {
  if (*busy_) return;
  *busy_ = true;
  std::vector<Placemark> found;
  {
    std::lock_guard lock(state().mu);
    // The address parts are joined without separators and searched as one text, so "深圳市福田区" finds
    // a place with that locality and subLocality. find() matches an empty address everywhere,
    // hence the extra check.
    for (const auto& p : state().places) {
      std::string text;
      for (const auto* part : {&p.administrativeArea, &p.locality, &p.subLocality, &p.thoroughfare})
        if (*part) text += **part;
      if (!address.empty() && text.find(address) != std::string::npos) found.push_back(p);
    }
  }
  std::optional<LocationError> error;
  if (found.empty()) error = LocationError{0, "No place is known by this address"};
  gcd::async(gcd::mainQueue(), [busy = busy_, completion = std::move(completion), found, error] {
    *busy = false;
    completion(found, error);
  });
}

void Geocoder::addPlacemarkForTesting(Placemark p) {
  std::lock_guard lock(state().mu);
  state().places.push_back(std::move(p));
}

void Geocoder::setErrorForTesting(std::optional<LocationError> e) {
  std::lock_guard lock(state().mu);
  state().geocodeError = std::move(e);
}

void Geocoder::setHoldForTesting(bool hold) {
  std::lock_guard lock(state().mu);
  state().hold = hold;
}

void Geocoder::releaseHeldForTesting() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard lock(state().mu);
    // Swapped out so that the functions are queued with the lock released.
    held.swap(state().held);
    state().hold = false;
  }
  for (auto& f : held) gcd::async(gcd::mainQueue(), std::move(f));
}

void Geocoder::resetForTesting() {
  std::lock_guard lock(state().mu);
  state().places.clear();
  state().geocodeError.reset();
  state().hold = false;
  state().held.clear();
}

void MapView::setShowsUserLocation(bool on) {
  // Only the change from off to on asks for a fix; setting true again just redraws.
  const bool started = on && !showsUser_;
  showsUser_ = on;
  setNeedsDisplay();
  if (!started || !deviceFix()) return;
  // shared_from_this needs the map to be owned by a shared_ptr. The weak copy keeps the waiting
  // block from holding the map alive.
  std::weak_ptr<MapView> weak = std::static_pointer_cast<MapView>(shared_from_this());
  gcd::after(gcd::seconds(LocationManager::kDeviceFixSeconds), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    auto fix = deviceFix();
    if (!self || !self->showsUser_ || !fix) return;
    self->userLocation_ = *fix;
    self->setNeedsDisplay();
    if (auto d = self->delegate_.lock()) d->mapViewDidUpdateUserLocation(*self, *fix);
  });
}

void MapView::setRegion(const Region& r, bool) {
  region_ = r;
  setNeedsDisplay();
}

void MapView::addAnnotation(AnnotationPtr a) {
  if (a) annotations_.push_back(std::move(a));
  setNeedsDisplay();
}

void MapView::removeAnnotation(const AnnotationPtr& a) {
  // Erases every entry equal to a, so one added twice goes completely, and a selected one loses
  // its title bubble with it.
  std::erase(annotations_, a);
  if (selected_ == a) selected_.reset();
  setNeedsDisplay();
}

void MapView::selectAnnotation(const AnnotationPtr& a, bool) {
  if (std::find(annotations_.begin(), annotations_.end(), a) != annotations_.end()) selected_ = a;
  setNeedsDisplay();
}

std::optional<cg::Point> MapView::pointForCoordinate(Coordinate c) const {
  if (!region_ || region_->latitudinalMeters <= 0 || region_->longitudinalMeters <= 0) return std::nullopt;
  constexpr double kMetersPerDegree = 111320;
  const cg::Rect b = bounds();
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half of
  // 111320 m. The centre's latitude is used for all points, which suits small regions.
  const double dx = (c.longitude - region_->center.longitude) * kMetersPerDegree *
                    std::cos(region_->center.latitude * M_PI / 180);
  const double dy = (c.latitude - region_->center.latitude) * kMetersPerDegree;
  // The region's shorter span fills the view's shorter side, as the platform fits it.
  const double perPoint = std::max(region_->longitudinalMeters / b.width(), region_->latitudinalMeters / b.height());
  // perPoint is the larger scale, so the whole region fits: 1000 m each way in a 100 by 200 point
  // view gives 10 and 5, and 10 is taken. North is up while y grows downwards, hence the minus.
  return cg::Point(b.midX() + dx / perPoint, b.midY() - dy / perPoint);
}

// Paints back to front, each layer over the last: ground, streets, park, road, the user's dot,
// then the pins in list order.
void MapView::drawRect(const cg::Rect&) {
  auto* ctx = cg::currentContext();
  if (!ctx) return;
  const cg::Rect b = bounds();
  ctx->setFillColor(cg::Color::rgb255(0xf2, 0xef, 0xe6));
  ctx->fillRect(b);
  // Streets every 60 points, a park between two of them, a wider road across.
  ctx->setStrokeColor(cg::Color::white());
  ctx->setLineWidth(6);
  for (double x = 30; x < b.width(); x += 60) ctx->strokeLineSegments({{x, 0}, {x, b.height()}});
  for (double y = 30; y < b.height(); y += 60) ctx->strokeLineSegments({{0, y}, {b.width(), y}});
  ctx->setFillColor(cg::Color::rgb255(0xc8, 0xe6, 0xb4));
  ctx->fillRect(cg::Rect(b.width() * 0.62, b.height() * 0.14, b.width() * 0.22, b.height() * 0.16));
  ctx->setStrokeColor(cg::Color::rgb255(0xf7, 0xd5, 0x8b));
  ctx->setLineWidth(12);
  ctx->strokeLineSegments({{0, b.height() * 0.45}, {b.width(), b.height() * 0.55}});
  if (showsUser_ && userLocation_) {
    if (auto p = pointForCoordinate(*userLocation_)) {
      ctx->setFillColor(cg::Color::white());
      ctx->fillEllipseInRect(cg::Rect(p->x - 9, p->y - 9, 18, 18));
      ctx->setFillColor(cg::Color::rgb255(0x1e, 0x7c, 0xf0));
      ctx->fillEllipseInRect(cg::Rect(p->x - 6, p->y - 6, 12, 12));
    }
  }
  for (const auto& a : annotations_) {
    auto p = pointForCoordinate(a->coordinate());
    if (!p) continue;
    // A red pin whose point is the place.
    ctx->setStrokeColor(cg::Color::rgb255(0x55, 0x55, 0x55));
    ctx->setLineWidth(2);
    ctx->strokeLineSegments({{p->x, p->y}, {p->x, p->y - 18}});
    ctx->setFillColor(cg::Color::rgb255(0xe8, 0x3b, 0x30));
    ctx->fillEllipseInRect(cg::Rect(p->x - 8, p->y - 32, 16, 16));
    if (a != selected_ || !a->title() || a->title()->empty()) continue;
    const cg::Font font = cg::Font::systemFont(13);
    const cg::Size size = cg::sizeWithFont(*a->title(), font);
    const double w = std::min(size.width + 16, b.width() - 10);
    // Centred on the pin, then pushed inside the view: with w 100 in a view 320 wide, a pin at x
    // 20 moves the box from -30 to 5. std::clamp needs a lower bound not above the upper, which
    // the inner max ensures.
    cg::Rect box(std::clamp(p->x - w / 2, 5.0, std::max(5.0, b.width() - w - 5)), p->y - 70, w, 30);
    cg::Path bubble;
    bubble.addRoundedRect(box, 6);
    ctx->setFillColor(cg::Color::white());
    ctx->addPath(bubble);
    ctx->fillPath();
    cg::drawText(*ctx, *a->title(), box.insetBy(8, 7), font, cg::Color::black(), cg::LineBreakMode::TruncateTail);
  }
}

void MapView::deliverUserLocationForTesting(Coordinate c) {
  // Checked now and again in the block, so a map that stops showing the user in between neither
  // moves its dot nor reports.
  if (!showsUser_) return;
  auto self = std::static_pointer_cast<MapView>(shared_from_this());
  gcd::async(gcd::mainQueue(), [self, c] {
    if (!self->showsUser_) return;
    self->userLocation_ = c;
    self->setNeedsDisplay();
    if (auto d = self->delegate_.lock()) d->mapViewDidUpdateUserLocation(*self, c);
  });
}

void MapView::failToLocateUserForTesting(const LocationError& e) {
  if (!showsUser_) return;
  auto self = std::static_pointer_cast<MapView>(shared_from_this());
  gcd::async(gcd::mainQueue(), [self, e] {
    if (auto d = self->delegate_.lock()) d->mapViewDidFailToLocateUserWithError(*self, e);
  });
}

}  // namespace kits
