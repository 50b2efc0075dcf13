/*
 * Reports positions, errors and permission changes to location managers on the main queue, from
 * settings shared by the whole process. One LocationState, guarded by its mutex, holds the
 * settings and a raw pointer to each live manager, which the constructor adds and the destructor
 * removes. Deliveries first collect the updating managers under the lock, then post one block per
 * manager with the lock released. Each block holds its manager weakly and checks again that it is
 * alive and, for positions and errors, still updating, so a stop or a destruction between posting
 * and running silences the report.
 */
#include "Location.h"

#include <algorithm>
#include <mutex>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"

namespace dev {

namespace {

struct LocationState {
  std::mutex mu;
  bool servicesEnabled = true;
  AuthorizationStatus status = AuthorizationStatus::NotDetermined;
  // Used up by no question: it stays set and answers again if the status is put back to
  // NotDetermined.
  std::optional<AuthorizationStatus> answer;
  AuthorizationRequest lastRequest = AuthorizationRequest::None;
  int requests = 0;
  // Not owning. An entry stays valid while mu is held, because the destructor needs the same lock
  // to remove it.
  std::vector<LocationManager*> managers;
};

// Built on first use, so it is ready even when another static initialiser makes the first call.
LocationState& locationState() {
  static LocationState s;
  return s;
}

// The value carries nothing; the initialiser runs for its side effect, which is to register the
// reset.
const bool kLocationReset = gcd::registerTestReset("dev::LocationManager", [] { LocationManager::resetForTests(); });

// The updating managers, held while their reports are posted.
std::vector<LocationManagerPtr> updatingManagers() {
  std::vector<LocationManagerPtr> out;
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  for (auto* m : s.managers) {
    if (!m->isUpdatingLocation()) continue;
    // A manager still in its constructor, or already being destroyed, is listed but gives null
    // here and is left out. The strong references outlive the lock, so if one turns out to be the
    // last, the destructor runs in the caller and can take mu.
    auto sp = std::static_pointer_cast<LocationManager>(m->weak_from_this().lock());
    if (sp) out.push_back(std::move(sp));
  }
  return out;
}

void postError(const LocationManagerPtr& m, int64_t code) {
  std::weak_ptr<LocationManager> weak = m;
  // The weak capture keeps a queued report from prolonging the manager's life.
  gcd::async(gcd::mainQueue(), [weak, code] {
    auto mgr = weak.lock();
    if (!mgr || !mgr->isUpdatingLocation()) return;
    if (auto d = mgr->delegate()) d->didFailWithError(*mgr, code);
  });
}

}  // namespace

LocationManager::LocationManager() {
  (void)kLocationReset;
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.managers.push_back(this);
}

LocationManager::~LocationManager() {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  std::erase(s.managers, this);
}

std::shared_ptr<LocationManager> LocationManager::make() { return std::make_shared<LocationManager>(); }

bool LocationManager::locationServicesEnabled() {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.servicesEnabled;
}

AuthorizationStatus LocationManager::authorizationStatus() {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.status;
}

void LocationManager::startUpdatingLocation() {
  updating_ = true;
  auto st = authorizationStatus();
  // NotDetermined starts without an error; if the user then refuses, request() posts it. The
  // shared_from_this call needs a manager owned by a shared_ptr, as make() returns.
  if (st == AuthorizationStatus::Denied || st == AuthorizationStatus::Restricted) {
    postError(std::static_pointer_cast<LocationManager>(shared_from_this()), kLocationErrorDenied);
  }
}

void LocationManager::stopUpdatingLocation() { updating_ = false; }

void LocationManager::requestWhenInUseAuthorization() { request(AuthorizationRequest::WhenInUse); }
void LocationManager::requestAlwaysAuthorization() { request(AuthorizationRequest::Always); }

void LocationManager::request(AuthorizationRequest kind) {
  std::optional<AuthorizationStatus> answer;
  {
    auto& s = locationState();
    std::lock_guard<std::mutex> lock(s.mu);
    // Check and change happen under one lock, so two callers cannot both have the same question
    // answered. With Denied configured, the first call raises requests from 0 to 1 and sets the
    // status; a second call stops here and leaves the count at 1.
    if (s.status != AuthorizationStatus::NotDetermined) return;
    s.lastRequest = kind;
    ++s.requests;
    answer = s.answer;
    if (answer) s.status = *answer;
  }
  // The question was counted but stays open, so a later call may ask again.
  if (!answer) return;
  std::weak_ptr<LocationManager> weak = std::static_pointer_cast<LocationManager>(shared_from_this());
  AuthorizationStatus st = *answer;
  gcd::async(gcd::mainQueue(), [weak, st] {
    auto mgr = weak.lock();
    if (!mgr) return;
    if (auto d = mgr->delegate()) d->didChangeAuthorizationStatus(*mgr, st);
    // The delegate has just run and may have stopped the updates, so the flag is read after it.
    // postError queues a further block, which puts the error after the status change.
    if (mgr->isUpdatingLocation() && (st == AuthorizationStatus::Denied || st == AuthorizationStatus::Restricted))
      postError(mgr, kLocationErrorDenied);
  });
}

// Changes only what locationServicesEnabled returns; no manager is stopped or told.
void LocationManager::setLocationServicesEnabled(bool on) {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.servicesEnabled = on;
}

// Silent: delegates hear of status changes only through request(), and managers already updating
// get no error from this call.
void LocationManager::setAuthorizationStatus(AuthorizationStatus st) {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.status = st;
}

void LocationManager::setAuthorizationAnswer(std::optional<AuthorizationStatus> answer) {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.answer = answer;
}

AuthorizationRequest LocationManager::lastAuthorizationRequest() {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.lastRequest;
}

int LocationManager::authorizationRequestCount() {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.requests;
}

size_t LocationManager::managerCount() {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.managers.size();
}

void LocationManager::deliverLocation(const Location& location) {
  for (auto& m : updatingManagers()) {
    std::weak_ptr<LocationManager> weak = m;
    // The location is captured by value, as the caller's object may be gone when the block runs.
    gcd::async(gcd::mainQueue(), [weak, location] {
      auto mgr = weak.lock();
      if (!mgr || !mgr->isUpdatingLocation()) return;
      if (auto d = mgr->delegate()) d->didUpdateLocations(*mgr, {location});
    });
  }
}

void LocationManager::deliverError(int64_t code) {
  for (auto& m : updatingManagers()) postError(m, code);
}

// The managers list is kept, since its entries belong to live objects that remove themselves.
// Their updating flags and blocks already queued are not touched either.
void LocationManager::resetForTests() {
  auto& s = locationState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.servicesEnabled = true;
  s.status = AuthorizationStatus::NotDetermined;
  s.answer.reset();
  s.lastRequest = AuthorizationRequest::None;
  s.requests = 0;
}

}  // namespace dev
