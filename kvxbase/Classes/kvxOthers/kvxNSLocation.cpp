#include "kvxNSLocation.h"

#include <cstdio>
#include <mutex>

#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "kvxLogFile.h"

namespace {

std::mutex gMutex;
std::shared_ptr<kvxNSLocation> gShared;

const bool kNSLocationReset = gcd::registerTestReset("kvxNSLocation", [] { kvxNSLocation::resetForTests(); });

std::string fixed6(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

}  // namespace

std::shared_ptr<kvxNSLocation> kvxNSLocation::initShareClass() {
  (void)kNSLocationReset;
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gShared) gShared = std::make_shared<kvxNSLocation>();
  return gShared;
}

std::shared_ptr<kvxNSLocation> kvxNSLocation::getShareInstance() {
  auto s = initShareClass();
  s->initData();
  s->CheckUserLocationRights();
  return s;
}

void kvxNSLocation::resetForTests() {
  std::lock_guard<std::mutex> lock(gMutex);
  gShared.reset();
}

void kvxNSLocation::initData() {
  bHiddenTips_ = false;
  isFinish_ = false;
  bGetOk_ = false;
  strGpsX_.clear();
  strGpsY_.clear();
}

void kvxNSLocation::CheckUserLocationRights() {
  if (!dev::LocationManager::locationServicesEnabled()) return;
  if (dev::LocationManager::authorizationStatus() == dev::AuthorizationStatus::Denied) {
    kvxLogIf(kvxLogBitTrace, bHiddenTips_ ? "用户未允许定位功能--不用提示" : "用户未允许定位功能--提示");
  }
  if (!LocationManager_) {
    LocationManager_ = dev::LocationManager::make();
    LocationManager_->desiredAccuracy = dev::kLocationAccuracyNearestTenMeters;
    std::shared_ptr<dev::LocationManagerDelegate> self =
        std::static_pointer_cast<kvxNSLocation>(shared_from_this());
    LocationManager_->setDelegate(self);
  }
  if (dev::systemVersionNumber() < 8) {
    startUpdatingLocation();
    return;
  }
  const ns::Dictionary empty;
  auto bundle = ns::Bundle::mainBundle();
  const ns::Dictionary& info = bundle ? bundle->infoDictionary() : empty;
  if (info.contains("NSLocationWhenInUseUsageDescription")) {
    LocationManager_->requestWhenInUseAuthorization();
  } else if (info.contains("NSLocationAlwaysUsageDescription")) {
    LocationManager_->requestAlwaysAuthorization();
  }
}

void kvxNSLocation::startUpdatingLocation() {
  if (LocationManager_) LocationManager_->startUpdatingLocation();
}

void kvxNSLocation::stopUpdatingLocation() {
  isFinish_ = true;
  if (LocationManager_) LocationManager_->stopUpdatingLocation();
}

void kvxNSLocation::getLocation(FinishBlock block) {
  startUpdatingLocation();
  locationFinishBlock_ = std::move(block);
  if (!dev::LocationManager::locationServicesEnabled()) {
    strGpsX_.clear();
    strGpsY_.clear();
    if (locationFinishBlock_) locationFinishBlock_(strGpsX_, strGpsY_);
  }
}

void kvxNSLocation::didUpdateLocations(dev::LocationManager&, const std::vector<dev::Location>& locations) {
  if (isFinish_ || locations.empty()) return;
  const dev::Location& last = locations.back();
  if (kvxLogEnabled(kvxLogBitTrace)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "纬度=%f 经度=%f 高度=%f", last.latitude, last.longitude, last.altitude);
    kvxLogIf(kvxLogBitTrace, buf);
  }
  strGpsX_ = fixed6(last.longitude);
  strGpsY_ = fixed6(last.latitude);
  // The block may fetch the service again; keep it alive while it runs.
  auto block = locationFinishBlock_;
  if (block) block(strGpsX_, strGpsY_);
  bGetOk_ = true;
  stopUpdatingLocation();
}

void kvxNSLocation::didFailWithError(dev::LocationManager& manager, int64_t code) {
  if (isFinish_) return;
  manager.stopUpdatingLocation();
  bGetOk_ = false;
  const char* message = "定位发生未知错误";
  switch (code) {
    case dev::kLocationErrorLocationUnknown: message = "未知位置信息"; break;
    case dev::kLocationErrorDenied: message = "用户选择不允许定位"; break;
    case dev::kLocationErrorNetwork: message = "网络连接错误"; break;
    default: break;
  }
  strGpsX_.clear();
  strGpsY_.clear();
  auto block = locationFinishBlock_;
  if (block) block(strGpsX_, strGpsY_);
  stopUpdatingLocation();
  kvxLogIf(kvxLogBitTrace, message);
}
